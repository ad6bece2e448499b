// The flags of the device query — in printer data for whoever may change the
// printer, in the device cache ini for everyone else — and the one-time
// takeover of the device's default trays.
#include "config/cfg_device_config.h"

#include "config/cfg_files.h"
#include "config/cfg_ini_image.h"
#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_data.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_stored_items.h"
#include "platform/kernel/profile.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "settings/private_fields.h"
#include "settings/text_convert.h"

#include <cstdio>
#include <memory>
#include <new>

namespace {

constexpr const WCHAR* kBidiFlag = u"BidiFlag";
constexpr const WCHAR* kBidiFunc = u"BidiFunc";
constexpr const WCHAR* kBidiExFlag = u"BidiExFlag";
// Read in place of a missing key: no stored text holds it.
constexpr const WCHAR* kMissing = u"\x01";

constexpr SettingItem kCoverInputTray = SettingItem::zdmCoverInputTray,
                      kBackCoverInputTray = SettingItem::zdmBackCoverInputTray,
                      kMPInputTray = SettingItem::zdmMPInputTray,
                      kReverseCoverInputTray = SettingItem::zdmReverseCoverInputTray,
                      kChapterTray = SettingItem::wdmChapterTray;
constexpr SettingItem kCoverDefTray = SettingItem::zdmCoverDefTray,
                      kMPDefTray = SettingItem::zdmMPDefTray,
                      kReverseCoverDefTray = SettingItem::zdmReverseCoverDefTray,
                      kChapterDefTray1 = SettingItem::zdmChapterDefTray1;

// A key of the printer's cache section: false when the file, the section
// or the key is missing; *number the decimal value, or -1 when the text is
// not a plain decimal number.
bool ReadCacheKey(const WCHAR* path, SettingContext* ctx, const WCHAR* key, LONG* number) {
    WCHAR text[32] = {};
    CfgReadIniString(CfgGetPrinterName(ctx), key, kMissing, text, 32, path);
    if (text[0] == kMissing[0] && text[1] == 0) {
        return false;
    }
    LONG value = 0;
    int digits = 0;
    for (const WCHAR* p = text; *p != 0; ++p) {
        if (*p < u'0' || *p > u'9' || digits >= 9) {
            *number = -1;
            return true;
        }
        value = value * 10 + (*p - u'0');
        ++digits;
    }
    *number = digits != 0 ? value : -1;
    return true;
}

bool CachePath(SettingContext* ctx, WCHAR* path) {
    return ctx != nullptr && CfgMakeDeviceCachePath(ctx, path, kCfgPathCapacity);
}

bool CacheKeyExists(SettingContext* ctx, const WCHAR* key, LONG* number) {
    WCHAR path[kCfgPathCapacity];
    return CachePath(ctx, path) && ReadCacheKey(path, ctx, key, number);
}

BOOL WriteCacheKey(SettingContext* ctx, const WCHAR* key, DWORD value) {
    WCHAR path[kCfgPathCapacity];
    if (!CachePath(ctx, path)) {
        return FALSE;
    }
    char digits[16];
    std::snprintf(digits, sizeof digits, "%u", value);
    WCHAR text[16] = {};
    for (int i = 0; digits[i] != 0; ++i) {
        text[i] = static_cast<WCHAR>(digits[i]);
    }
    return CfgWriteIniString(CfgGetPrinterName(ctx), key, text, path);
}

bool FlagsInCache(SettingContext* ctx) {
    return StgGetEnv(ctx, EnvField::ServerClientMode) != 1 && InstHasCacheBidiExFlag(ctx);
}

BOOL ReadDword(HANDLE printer, const WCHAR* name, DWORD* out) {
    if (out == nullptr) {
        return FALSE;
    }
    DWORD value = 0;
    if (!CfgGetPrinterData(printer, &value, sizeof value, name)) {
        return FALSE;
    }
    *out = value;
    return TRUE;
}

} // namespace

// ---------------------------------------------------------------------------
// Printer data

BOOL InstReadBidiFlag(HANDLE printer, DWORD* out, SettingContext*) {
    return ReadDword(printer, kBidiFlag, out);
}

BOOL InstWriteBidiFlag(HANDLE printer, DWORD value, SettingContext*) {
    return CfgSetPrinterDataBinary(printer, &value, sizeof value, kBidiFlag);
}

BOOL InstIsBidiFlagSet(HANDLE printer, SettingContext* ctx) {
    DWORD flag = 0;
    return InstReadBidiFlag(printer, &flag, ctx) && (flag & 1) != 0 ? TRUE : FALSE;
}

BOOL InstReadBidiFunc(HANDLE printer, BYTE* out, SettingContext*) {
    if (out == nullptr) {
        return FALSE;
    }
    BYTE value = 0;
    if (!CfgGetPrinterData(printer, &value, sizeof value, kBidiFunc)) {
        return FALSE;
    }
    *out = value;
    return TRUE;
}

BOOL InstWriteBidiFunc(HANDLE printer, BYTE value, SettingContext*) {
    return CfgSetPrinterDataBinary(printer, &value, sizeof value, kBidiFunc);
}

BOOL InstReadBidiExFlag(HANDLE printer, DWORD* out, SettingContext*) {
    return ReadDword(printer, kBidiExFlag, out);
}

BOOL InstWriteBidiExFlag(HANDLE printer, DWORD value, SettingContext*) {
    return CfgSetPrinterDataBinary(printer, &value, sizeof value, kBidiExFlag);
}

BOOL InstIsBidiExFlagSetInPrinterData(HANDLE printer, SettingContext* ctx) {
    DWORD flag = 0;
    return InstReadBidiExFlag(printer, &flag, ctx) && (flag & 1) != 0 ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------
// The cache

DWORD InstValidCacheBidiFunc(INT value) {
    return value >= 0 && value <= 0xFF ? static_cast<DWORD>(value) : 0;
}

BOOL InstHasDeviceCacheEntry(SettingContext* ctx) {
    LONG number = 0;
    return CacheKeyExists(ctx, kBidiFlag, &number) ? TRUE : FALSE;
}

BOOL InstIsDeviceCacheValid(SettingContext* ctx) {
    LONG number = 0;
    return CacheKeyExists(ctx, kBidiFlag, &number) && number > 0 ? TRUE : FALSE;
}

BOOL InstHasCacheBidiExFlag(SettingContext* ctx) {
    LONG number = 0;
    return CacheKeyExists(ctx, kBidiExFlag, &number) ? TRUE : FALSE;
}

BOOL InstIsCacheBidiExFlagSet(SettingContext* ctx) {
    LONG number = 0;
    return CacheKeyExists(ctx, kBidiExFlag, &number) && number > 0 ? TRUE : FALSE;
}

BOOL InstWriteCacheBidiFlag(SettingContext* ctx, BOOL flag) {
    return WriteCacheKey(ctx, kBidiFlag, flag ? 1 : 0);
}

BOOL InstWriteCacheBidiExFlag(SettingContext* ctx, BOOL flag) {
    return WriteCacheKey(ctx, kBidiExFlag, flag ? 1 : 0);
}

BOOL InstWriteCacheBidiFunc(SettingContext* ctx, DWORD value) {
    return WriteCacheKey(ctx, kBidiFunc, value & 0xFF);
}

void InstReadCacheBidiFunc(const WCHAR* path, SettingContext* ctx) {
    LONG number = 0;
    const bool present = path != nullptr && path[0] != 0 && ctx != nullptr &&
                         ReadCacheKey(path, ctx, kBidiFunc, &number);
    StgPutEnv(ctx, EnvField::BidiFunc, present ? InstValidCacheBidiFunc(number) : 0);
}

void InstLoadCacheBidiFunc(SettingContext* ctx) {
    WCHAR path[kCfgPathCapacity];
    if (CachePath(ctx, path)) {
        InstReadCacheBidiFunc(path, ctx);
    }
}

BOOL InstSaveDeviceCache(SettingContext* ctx) {
    WCHAR path[kCfgPathCapacity];
    if (ctx == nullptr || ctx->items.first == nullptr || !CachePath(ctx, path)) {
        return FALSE;
    }
    // The whole section is built as key lines, then written at once.
    std::unique_ptr<char[]> lines(new (std::nothrow) char[kCfgIniWriteBufferSize]());
    if (!lines) {
        return FALSE;
    }
    DWORD length = 0;
    BOOL result = CfgForEachDeviceCacheItem(ctx, [&](ItemRecord* record) {
        return CfgWriteItemToIni(ctx->printer, ctx, record, path, lines.get(), &length) != 0;
    });
    char digits[8];
    std::snprintf(digits, sizeof digits, "%u",
                  static_cast<unsigned>(StgGetEnv(ctx, EnvField::BidiFunc)));
    WCHAR func[8] = {};
    StgAnsiToWide(func, digits, 8);
    if (!CfgIniBufferAddKey(&length, kBidiFlag, u"1", lines.get()) ||
        !CfgIniBufferAddKey(&length, kBidiFunc, func, lines.get()) ||
        !CfgIniBufferAddKey(&length, kBidiExFlag, u"1", lines.get())) {
        return FALSE;
    }
    // "key=value\r\n" lines into the zero-separated list of the section write.
    std::unique_ptr<WCHAR[]> entries(new (std::nothrow) WCHAR[length + 2]());
    if (!entries) {
        return FALSE;
    }
    StgAnsiToWideN(entries.get(), static_cast<INT>(length + 1), lines.get(),
                   static_cast<INT>(length));
    DWORD out = 0;
    for (DWORD in = 0; entries[in] != 0; ++in) {
        if (entries[in] == u'\r') {
            continue;
        }
        entries[out++] = entries[in] == u'\n' ? 0 : entries[in];
    }
    entries[out] = 0;
    entries[out + 1 < length + 2 ? out + 1 : out] = 0;
    WCHAR section[kPrinterNameChars + 1] = {};
    const WCHAR* name = CfgGetPrinterName(ctx);
    for (DWORD i = 0; name != nullptr && name[i] != 0 && i < kPrinterNameChars; ++i) {
        section[i] = name[i];
    }
    CfgLockGlobalMutex(ctx);
    if (!WritePrivateProfileSectionW(CfgSanitizeSectionName(section), entries.get(), path)) {
        result = FALSE;
    }
    CfgUnlockGlobalMutex(ctx);
    return result;
}

// ---------------------------------------------------------------------------
// The default-tray takeover

BOOL InstIsBidiExFlagSet(SettingContext* ctx) {
    if (ctx == nullptr) {
        return FALSE;
    }
    const BOOL flag = FlagsInCache(ctx) ? InstIsCacheBidiExFlagSet(ctx)
                                        : InstIsBidiExFlagSetInPrinterData(ctx->printer, ctx);
    if (!flag && !InstCanStoreBidiInPrinterData(ctx)) {
        return TRUE; // who cannot store the flag treats the takeover as done
    }
    return flag;
}

BOOL InstSetBidiExFlag(SettingContext* ctx) {
    if (ctx == nullptr) {
        return FALSE;
    }
    if (FlagsInCache(ctx)) {
        return InstWriteCacheBidiExFlag(ctx, TRUE);
    }
    return InstWriteBidiExFlag(ctx->printer, 1, ctx);
}

void InstSetItemUnlessDefaultsTaken(SettingItem item, LONG_PTR value, SettingContext* ctx) {
    if (ctx == nullptr) {
        return;
    }
    const BOOL taken = FlagsInCache(ctx) ? InstIsCacheBidiExFlagSet(ctx)
                                         : InstIsBidiExFlagSetInPrinterData(ctx->printer, ctx);
    if (!taken) {
        StgSetItem(ctx, item, value);
    }
}

void InstApplyBidiDefaultTrays(SettingContext* ctx) {
    if (ctx == nullptr || InstIsBidiExFlagSet(ctx)) {
        return;
    }
    const LONG_PTR cover = StgGetItem(ctx, kCoverDefTray);
    InstSetItemUnlessDefaultsTaken(kCoverInputTray, cover, ctx);
    InstSetItemUnlessDefaultsTaken(kBackCoverInputTray, cover, ctx);
    InstSetItemUnlessDefaultsTaken(kMPInputTray, StgGetItem(ctx, kMPDefTray), ctx);
    InstSetItemUnlessDefaultsTaken(kReverseCoverInputTray, StgGetItem(ctx, kReverseCoverDefTray),
                                   ctx);
    StgSetItem(ctx, kChapterTray, StgGetItem(ctx, kChapterDefTray1));
    const WCHAR* name = StgGetItemName(ctx, kChapterTray);
    const WCHAR* ini = CfgGetDriverIniPath(ctx);
    if (name != nullptr && name[0] != 0 && ini != nullptr && ini[0] != 0) {
        char digits[24];
        std::snprintf(digits, sizeof digits, "%ld",
                      static_cast<long>(StgGetItem(ctx, kChapterTray)));
        WCHAR text[24] = {};
        for (int i = 0; digits[i] != 0; ++i) {
            text[i] = static_cast<WCHAR>(digits[i]);
        }
        CfgWriteIniString(CfgGetPrinterName(ctx), name, text, ini);
    }
}
