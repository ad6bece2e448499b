// Load, save and upgrade of the default section.
#include "install/inst_default_section.h"

#include "config/cfg_files.h"
#include "config/cfg_locks.h"
#include "config/cfg_locks_admin.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_settings_file.h"
#include "config/cfg_settings_file_check.h"
#include "description/item_validate.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/text.h"
#include "platform/spooler/spooler.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/item_table.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

constexpr SettingItem kMachineIdItem = SettingItem::zdmMachineID;
constexpr DWORD kKeyChars = 1025;
static_assert(ItemId(kInstDeviceItems.first) == kItemSecondRunFirstId &&
              ItemId(kInstDeviceItems.last) == kItemLastId);
// The items a locked default keeps.
constexpr SettingItemRun kLockedItems{SettingItem::zdmMachineID,
                                      SettingItem::zdmFoldingProgramType};
// Range transfers with items 10001-10003 skipped: read 9, write 10.
constexpr DWORD kRangeRead = kCfgSfRead | kCfgSfDefaults;
constexpr DWORD kRangeWrite = kCfgSfWrite | kCfgSfDefaults;

// The section name, or empty when it does not fit a printer name.
std::u16string SectionName(SettingContext* ctx) {
    std::u16string name = CfgGetPrinterName(ctx);
    if (name.empty()) {
        return {};
    }
    name += kInstDefaultSectionSuffix;
    return name.size() < kPrinterNameChars ? name : std::u16string();
}

BOOL TransferDefaultSection(SettingContext* ctx, bool load) {
    if (ctx == nullptr || ctx->work == nullptr || ctx->settings == nullptr) {
        return FALSE;
    }
    const std::u16string section = SectionName(ctx);
    const WCHAR* ini = CfgGetDriverIniPath(ctx);
    if (section.empty() || ini == nullptr || ini[0] == 0) {
        return FALSE;
    }
    WCHAR key[kKeyChars] = {};
    if (load) {
        const WCHAR* name = StgGetItemName(ctx, kMachineIdItem);
        if (name == nullptr ||
            CfgReadIniString(section.c_str(), name, u"", key, MAX_PATH + 1, ini) == 0 ||
            key[0] == 0) {
            return FALSE;
        }
    }
    // The transfer works on the section named by the printer name: the
    // section's name stands in for it meanwhile.
    WCHAR saved[kPrinterNameChars];
    std::memcpy(saved, ctx->work->printerName, sizeof saved);
    lstrcpyW(ctx->work->printerName, section.c_str());
    CfgNoteSectionCheck(CfgSectionCheck::kNotLooked);
    const BOOL moved =
        CfgTransferSettingsFile(ctx->printer, ini, load ? kCfgSfRead : kCfgSfWrite, ctx);
    std::memcpy(ctx->work->printerName, saved, sizeof saved);
    // A section cut short or changed since it was written is not read at
    // all: the printer's defaults come from its printer data instead.
    if (load && CfgSectionDamaged(CfgLastSectionCheck())) {
        return FALSE;
    }
    const DWORD mode = load ? kRangeRead : kRangeWrite;
    CfgTransferItemRange(ini, mode, ctx, section.c_str(), key, kItemSecondRunFirstId, kItemLastId);
    CfgTransferItemRange(ini, mode, ctx, section.c_str(), key, kCfgFirstTrayNameItem,
                         kCfgLastTrayNameItem);
    if (load) {
        return TRUE;
    }
    // The section's check comes to cover the ranges' keys too.
    return moved && CfgSealWholeSection(ctx, ini, section.c_str()) ? TRUE : FALSE;
}

// True when a printer is named as the section: its own section of the
// driver ini has that name, and a default section must not replace it.
bool SectionIsAPrinters(const std::u16string& section) {
    std::u16string name = section;
    HANDLE other = nullptr;
    if (!OpenPrinterW(name.data(), &other, nullptr)) {
        return false;
    }
    ClosePrinter(other);
    return true;
}

} // namespace

BOOL InstLoadDefaultSection(SettingContext* ctx) {
    return TransferDefaultSection(ctx, true);
}

BOOL InstSaveDefaultSection(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr || SectionIsAPrinters(SectionName(ctx))) {
        return FALSE;
    }
    // The section and the device items' keys land in the shared driver ini
    // in one rewrite, under the lock of every writer of that file.
    CfgGlobalMutexScope lock(ctx);
    zelp::platform::ProfileBeginDeferredWrites();
    const BOOL saved = TransferDefaultSection(ctx, false);
    return zelp::platform::ProfileEndDeferredWrites() && saved ? TRUE : FALSE;
}

void InstValidateItemRange(SettingContext* ctx, SettingItemRun items) {
    for (int step = 0; step < ItemRunLength(items); ++step) {
        const std::optional<SettingItem> item = SettingItemAt(items, step);
        ItemRecord* record = item ? StgFindItem(ctx, *item) : nullptr;
        if (record != nullptr) {
            StgValidateItem(StgRecordItem(record), StgReadRaw(ctx, record), ctx);
        }
    }
}

BOOL InstSyncDefaultSettings(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr || ctx->settings == nullptr) {
        return FALSE;
    }
    std::unique_ptr<SettingsBlock> kept(new (std::nothrow) SettingsBlock);
    if (!kept) {
        return FALSE;
    }
    std::memcpy(kept.get(), ctx->settings, sizeof(SettingsBlock));
    SettingsBlock* lockDefault = ctx->work->lockDefaultBlock;
    if (!InstLoadDefaultSection(ctx)) {
        if (CfgReadLockDefaultData(ctx->printer, ctx) && lockDefault != nullptr) {
            std::memcpy(ctx->settings, lockDefault, sizeof(SettingsBlock));
        }
        InstValidateItemRange(ctx, kLockedItems);
        InstValidateItemRange(ctx, kInstDeviceItems);
        InstValidateItemRange(ctx, kCfgTrayNameItems);
    }
    if (lockDefault != nullptr) {
        std::memcpy(lockDefault, ctx->settings, sizeof(SettingsBlock));
        CfgWriteLockDefaultData(ctx->printer, ctx);
    }
    InstSaveDefaultSection(ctx);
    std::memcpy(ctx->settings, kept.get(), sizeof(SettingsBlock));
    return TRUE;
}
