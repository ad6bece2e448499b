// The device cache ini "KVBIDIFL.ini" of the printer work folder: one
// section per printer with the device items of the last bidirectional
// query, "BidiFlag" and "BidiFunc", for users who may not write the
// printer's data.  The next context of a user who may takes it over into
// printer data.
//
// The file lies in a folder every user can write, so it carries device
// information only: administrator locks and lock information are never
// read from it.
#include "config/cfg_device_config.h"

#include "config/cfg_files.h"
#include "config/cfg_ini_image.h"
#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_data.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_stored_items.h"
#include "config/cfg_work_folders.h"
#include "platform/kernel/file.h"
#include "settings/item_access.h"
#include "settings/neighbour_services.h"
#include "settings/private_fields.h"

namespace {

constexpr DWORD kLockInfoFirst = 1201;
constexpr DWORD kLockInfoLast = 1216;

} // namespace

BOOL CfgIsDeviceCacheItem(DWORD id) {
    return CfgIsStoredDeviceItem(id) && !CfgIsAdminLockItem(id) &&
                   !(id >= kLockInfoFirst && id <= kLockInfoLast)
               ? TRUE
               : FALSE;
}

BOOL CfgForEachDeviceCacheItem(SettingContext* ctx,
                               const std::function<bool(ItemRecord* record)>& visit) {
    BOOL result = TRUE;
    for (WORD i = 0; ctx != nullptr && i < ctx->items.count; ++i) {
        ItemRecord* record = &ctx->items.first[i];
        const auto id = static_cast<DWORD>(record->id);
        const std::optional<SettingItem> item = SettingItemFromNumber(id);
        const WCHAR* name = item ? StgGetItemName(ctx, *item) : nullptr;
        if (!CfgIsDeviceCacheItem(id) || name == nullptr || name[0] == 0) {
            continue;
        }
        const WCHAR* savedSection = record->iniSection;
        const WCHAR* savedKey = record->iniKey;
        record->iniSection = CfgGetPrinterName(ctx);
        record->iniKey = name;
        if (!visit(record)) {
            result = FALSE;
        }
        record->iniSection = savedSection;
        record->iniKey = savedKey;
    }
    return result;
}

bool CfgMakeDeviceCachePath(SettingContext* ctx, WCHAR* buffer, DWORD capacity) {
    if (buffer == nullptr || capacity == 0) {
        return false;
    }
    buffer[0] = 0;
    CfgMakeWorkFolderPath(buffer, capacity, kCfgDeviceCacheIniName, ctx);
    return buffer[0] != 0;
}

BOOL InstLoadDeviceCache(SettingContext* ctx) {
    WCHAR path[kCfgPathCapacity];
    if (!CfgMakeDeviceCachePath(ctx, path, kCfgPathCapacity)) {
        return FALSE;
    }
    return InstLoadDeviceCacheFrom(path, ctx);
}

BOOL InstLoadDeviceCacheFrom(const WCHAR* path, SettingContext* ctx) {
    if (ctx == nullptr || ctx->items.first == nullptr || path == nullptr || path[0] == 0) {
        return FALSE;
    }
    StgLockGlobalMutex(ctx);
    char* image = CfgOpenIniImage(path, FALSE);
    BOOL result = image != nullptr ? TRUE : FALSE;
    const char* body =
        image != nullptr ? CfgIniImageFindSection(CfgGetPrinterName(ctx), image) : nullptr;
    if (body != nullptr) {
        DWORD position = 0;
        if (!CfgForEachDeviceCacheItem(ctx, [&](ItemRecord* record) {
                if (!CfgReadItemFromIni(ctx, record, path, body, &position)) {
                    return false;
                }
                record->flags = (record->flags & ~DWORD64{3}) | 1;
                ctx->work->settingsDirty = 1;
                return true;
            })) {
            result = FALSE;
        }
    }
    if (image != nullptr) {
        CfgFreeIniImage(image);
    }
    InstReadCacheBidiFunc(path, ctx);
    StgUnlockGlobalMutex(ctx);
    return result;
}

// On systems before NT 5 the work folder's files get no inherited access:
// the device cache is made ready for every user instead.  A missing cache is
// made holding one empty line; an existing one (also one another process
// made meanwhile) keeps its lines.  Either way it is given the shared access
// list of the work folder.
void InstCreateDeviceCacheIni(SettingContext* ctx) {
    static constexpr char kEmptyLine[] = "\r\n";
    WCHAR path[kCfgPathCapacity];
    if (ctx == nullptr || !CfgMakeDeviceCachePath(ctx, path, kCfgPathCapacity)) {
        return;
    }
    StgLockGlobalMutex(ctx);
    HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CfgWriteFileBytes(file, kEmptyLine, sizeof kEmptyLine - 1);
        CloseHandle(file);
    }
    CfgApplyEveryoneDacl(path, kCfgApplyPathOnly);
    StgUnlockGlobalMutex(ctx);
}

BOOL InstClearDeviceCache(SettingContext* ctx) {
    WCHAR path[kCfgPathCapacity];
    if (!CfgMakeDeviceCachePath(ctx, path, kCfgPathCapacity)) {
        return FALSE;
    }
    if (CfgFileExists(path)) {
        CfgWriteIniString(CfgGetPrinterName(ctx), nullptr, nullptr, path);
    }
    return TRUE;
}

BOOL InstCanStoreBidiInPrinterData(SettingContext* ctx) {
    if (ctx == nullptr) {
        return FALSE;
    }
    DWORD flag = 0;
    if (!CfgGetPrinterData(ctx->printer, &flag, sizeof flag, u"BidiFlag")) {
        return FALSE;
    }
    return CfgSetPrinterDataBinary(ctx->printer, &flag, sizeof flag, u"BidiFlag");
}
