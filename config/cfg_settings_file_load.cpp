// Settings-file load and save: the transfer and its device-item pass under
// the global settings mutex, the driver-name section of plain files, and
// the context kept consistent around the transfer (list entries pulled in
// before a save and put back after a load, environment fields repaired,
// job-control values exchanged, the device mode merged again).
#include "config/cfg_custom_size_list.h"
#include "config/cfg_devmode_merge.h"
#include "config/cfg_files.h"
#include "config/cfg_free_sizes.h"
#include "config/cfg_job_control.h"
#include "config/cfg_locks.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_public_devmode.h"
#include "config/cfg_quality_list.h"
#include "config/cfg_settings_build.h"
#include "config/cfg_settings_file.h"
#include "config/cfg_settings_file_check.h"
#include "config/cfg_settings_file_slot.h"
#include "config/cfg_stamp_list.h"
#include "config/cfg_stored_items.h"
#include "config/cfg_user_ini.h"
#include "description/item_validate.h"
#include "description/node_queries.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/profile.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/item_table.h"
#include "settings/predicate_queries.h"
#include "settings/predicates_input.h"
#include "settings/public_devmode.h"

#include <memory>
#include <new>

namespace {

constexpr DWORD kVersionChars = 261;
// The function enables, which a plain load keeps.
constexpr SettingItemRun kSpecials{SettingItem::wdmSpecial1, SettingItem::wdmSpecial16};
constexpr int kSpecialCount = ItemRunLength(kSpecials);
constexpr DWORD kReloadMergeFlags = kMergeSettingsFile | kMergeInput;
constexpr DWORD kJobControlUserCode = 1;
constexpr DWORD kJobControlLoadedValues = 14494;

// Holds the global mutex for a scope (when it could be taken).
class GlobalMutexHeld {
  public:
    explicit GlobalMutexHeld(SettingContext* ctx) : ctx_(ctx), held_(CfgLockGlobalMutex(ctx)) {}
    ~GlobalMutexHeld() {
        if (held_) {
            CfgUnlockGlobalMutex(ctx_);
        }
    }
    GlobalMutexHeld(const GlobalMutexHeld&) = delete;
    GlobalMutexHeld& operator=(const GlobalMutexHeld&) = delete;

  private:
    SettingContext* ctx_;
    BOOL held_;
};

bool EqualText(const WCHAR* a, const WCHAR* b) {
    return std::char_traits<char16_t>::compare(a, b, std::char_traits<char16_t>::length(b) + 1) ==
           0;
}

// What a plain load keeps of the context whatever the file holds.
struct KeptItems {
    LONG_PTR osKind = 0;
    LONG_PTR special[kSpecialCount] = {};

    void Take(SettingContext* ctx) {
        osKind = StgGetItem(ctx, SettingItem::ZPD_zdmOSKind);
        for (int i = 0; i < kSpecialCount; ++i) {
            special[i] = StgGetItem(ctx, *SettingItemAt(kSpecials, i));
        }
    }
    void PutSpecialBack(SettingContext* ctx) const {
        for (int i = 0; i < kSpecialCount; ++i) {
            StgSetItem(ctx, *SettingItemAt(kSpecials, i), special[i]);
        }
    }
};

// The environment-dependent fields after a plain load; kind is the
// operating-system kind of the context before the load.
void RepairEnvironmentFields(SettingContext* ctx, LONG_PTR kind) {
    if (kind == 0 || kind == 1) {
        StgSetItem(ctx, SettingItem::dmICMMethod, 1);
        StgSetItem(ctx, SettingItem::dmICMIntent, 1);
        StgSetItem(ctx, SettingItem::dmFields,
                   StgGetItem(ctx, SettingItem::dmFields) &
                       ~static_cast<LONG_PTR>(DM_ICMMETHOD | DM_ICMINTENT));
        StgSetItem(ctx, SettingItem::zdmColorMatching, 0);
        StgSetItemOption(ctx, SettingItem::zdmICMType,
                         DscGetItemDefault(ctx, ItemId(SettingItem::zdmICMType)));
        StgSetItemOption(ctx, SettingItem::zdmICMIntent,
                         DscGetItemDefault(ctx, ItemId(SettingItem::zdmICMIntent)));
    }
    LONG_PTR fields = StgGetItem(ctx, SettingItem::dmFields);
    if (kind == 0 || kind == 3) {
        fields |= DM_MEDIATYPE;
    } else {
        fields &= ~static_cast<LONG_PTR>(DM_MEDIATYPE);
    }
    StgSetItem(ctx, SettingItem::dmFields, fields);
    StgSetItem(ctx, SettingItem::ZPD_zdmOSKind, kind);
}

// The fix-ups of a plain load, in their order.
void FixUpAfterPlainLoad(SettingContext* ctx, const KeptItems& kept, CfgSectionSlot& slot,
                         bool driverSection) {
    kept.PutSpecialBack(ctx);
    const LONG_PTR output = StgGetOutputCustomSlot(ctx);
    if (output >= 0) {
        CfgSaveFreeSize(ctx, static_cast<INT>(output));
        CfgStoreFreeSizeSlot(ctx, static_cast<DWORD>(output));
    }
    const LONG_PTR source = StgGetSourceCustomSlot(ctx);
    if (source >= 0) {
        CfgStoreSourceFreeSizeSlot(ctx, static_cast<DWORD>(source));
        CfgApplyFreeSizeSlot(ctx, static_cast<DWORD>(source));
        CfgSaveFreeSize(ctx, static_cast<INT>(source));
    }
    LONG_PTR watermark = StgGetWatermarkIdIfOn(ctx);
    if (watermark >= 0) {
        const INT count = CfgGetStampCount(ctx);
        if (watermark >= count) {
            watermark = count;
            StgSetItem(ctx, SettingItem::zdmWmID, count);
        }
        CfgSaveStamp(ctx, static_cast<INT>(watermark));
    }
    RepairEnvironmentFields(ctx, kept.osKind);
    const LONG_PTR quality = StgGetUserMacroSlot(ctx);
    if (quality >= 0) {
        CfgSaveQuality(ctx, static_cast<INT>(quality));
    }
    StgSetItem(ctx, SettingItem::zdmPresetNo, 255);
    const bool uiModeChange = StgGetItem(ctx, SettingItem::zdmUIModeChange) == 1;
    if (uiModeChange) {
        StgSetItem(ctx, SettingItem::zdmUIModeChange, 0);
    }
    CfgSetLocaleCountry(ctx);
    // The job-control component knows the printer by its name.
    if (driverSection) {
        slot.Hold(slot.Kept());
    }
    CfgOpenJobControl(ctx);
    CfgReadJobControlValues(ctx, kJobControlUserCode);
    CfgWriteJobControlValues(ctx, kJobControlLoadedValues);
    CfgCloseJobControl(ctx);
    if (driverSection) {
        slot.Hold(CfgGetDriverName(ctx));
    }
    StgMergeDevmode(ctx, nullptr, 0, kReloadMergeFlags);
    StgNotifySettingsLoaded(ctx);
    if (uiModeChange) {
        StgSetItem(ctx, SettingItem::zdmUIModeChange, 1);
    }
}

} // namespace

CfgLoadResult CfgLoadSettingsFile(HANDLE printer, const WCHAR* path, DWORD mode,
                                  SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr || ctx->settings == nullptr || path == nullptr) {
        return CfgLoadResult::kNotRun;
    }
    GlobalMutexHeld mutex(ctx);
    CfgSectionSlot slot(ctx);
    const bool plain = (mode & ~(kCfgSfRead | kCfgSfNoWarning)) == 0;
    bool driverSection = false;
    if (plain || (mode & kCfgSfPresetOnly) != 0) {
        // A file of a plain save carries the driver's section.
        WCHAR version[kVersionChars] = {};
        const WCHAR* driver = CfgGetDriverName(ctx);
        CfgReadIniString(driver, kCfgZstVersionKey, u"*", version, kVersionChars, path);
        if (!EqualText(version, u"*")) {
            slot.Hold(driver);
            driverSection = true;
        }
    }
    KeptItems kept;
    if (plain) {
        kept.Take(ctx);
    }
    DWORD lacking = 0;
    CfgNoteSectionCheck(CfgSectionCheck::kNotLooked);
    BOOL result = CfgTransferSettingsFile(printer, path, mode | kCfgSfRead, ctx, &lacking);
    const INT status = StgGetFileLoadStatus(ctx);
    if (CfgSectionDamaged(CfgLastSectionCheck())) {
        // Cut short or changed: nothing of it reaches the settings.
        return CfgLoadResult::kUnreadable;
    }
    if (status == kCfgSfLockRefused ||
        !CfgTransferDeviceItems(path, mode | kCfgSfRead, ctx, kItemSecondRunFirstId, kItemLastId)) {
        result = FALSE;
    }
    if (result && status == kCfgSfHeaderRefused && (mode & kCfgSfQuality) != 0) {
        // A quality file whose header no longer fits is rebuilt from the
        // driver's file of the same leaf name.
        WCHAR source[MAX_PATH] = {};
        if (CfgMakeDriverDirQualityPath(source, path, MAX_PATH, ctx) && source[0] != 0) {
            CfgImportRuleSettingsFile(path, source, kCfgSfQuality, ctx);
        }
    }
    if (plain && status != kCfgSfLockRefused) {
        FixUpAfterPlainLoad(ctx, kept, slot, driverSection);
    }
    StgSetFileLoadStatus(ctx, status);
    switch (status) {
    case kCfgSfApplied:
        if (path[0] == 0 || path[1] != u':') {
            return CfgLoadResult::kNotRun; // the transfer takes drive paths only
        }
        return lacking == 0 ? CfgLoadResult::kApplied : CfgLoadResult::kPartlyApplied;
    case kCfgSfHeaderRefused:
        return CfgLoadResult::kHeaderRefused;
    case kCfgSfLockRefused:
        return CfgLoadResult::kLockRefused;
    default:
        return CfgLoadResult::kUnreadable;
    }
}

BOOL CfgSaveSettingsFileCore(HANDLE printer, const WCHAR* path, DWORD mode, SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr || ctx->settings == nullptr) {
        return FALSE;
    }
    GlobalMutexHeld mutex(ctx);
    std::unique_ptr<SettingsBlock> kept;
    const INT dirty = ctx->work->settingsDirty;
    const DWORD pending = ctx->work->pendingChanges;
    if ((mode & ~(kCfgSfWrite | kCfgSfPreset | kCfgSfNoWarning)) == 0) {
        // The file carries the list entries the settings refer to; the
        // refresh does not outlive the save.
        kept.reset(new (std::nothrow) SettingsBlock(*ctx->settings));
        if (!kept) {
            return FALSE;
        }
        const LONG_PTR source = StgGetSourceCustomSlot(ctx);
        if (source >= 0) {
            CfgLoadSourceFreeSize(ctx, static_cast<INT>(source));
        }
        const LONG_PTR output = StgGetOutputCustomSlot(ctx);
        if (output >= 0) {
            CfgLoadFreeSize(ctx, static_cast<INT>(output));
        }
        const LONG_PTR watermark = StgGetWatermarkIdIfOn(ctx);
        if (watermark >= 0) {
            CfgLoadStamp(ctx, static_cast<INT>(watermark));
        }
        const LONG_PTR quality = StgGetUserMacroSlot(ctx);
        if (quality >= 0) {
            CfgLoadQuality(ctx, static_cast<INT>(quality));
        }
        CfgEnsureDeferredSettingsLoaded(ctx);
        StgRefreshDerivedSettings(ctx->settings, ctx, 0);
        // The form name the file keeps names its paper.
        StgSyncFormName(ctx);
    }
    // The section and the device items are held and replace the file once,
    // whole: a save interrupted anywhere leaves the old file or the new one.
    // The device items follow only a section that was built whole.
    zelp::platform::ProfileBeginDeferredWrites();
    BOOL result = CfgTransferSettingsFile(printer, path, mode | kCfgSfWrite, ctx);
    if (result) {
        result = CfgTransferDeviceItems(path, mode | kCfgSfWrite, ctx, kItemSecondRunFirstId,
                                        kItemLastId);
    }
    if (!zelp::platform::ProfileEndDeferredWrites() && result) {
        const DWORD error = GetLastError();
        StgSetFileLoadStatus(
            ctx, static_cast<INT>(error > kCfgSfLockRefused ? error : ERROR_WRITE_FAULT));
        result = FALSE;
    }
    if (kept) {
        *ctx->settings = *kept;
        ctx->work->settingsDirty = dirty;
        ctx->work->pendingChanges = pending;
    }
    return result;
}

BOOL CfgSaveSettingsFile(HANDLE printer, const WCHAR* path, DWORD mode, SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    if ((mode & kCfgSfSaveToLanguage) != 0) {
        CfgSectionSlot slot(ctx, CfgGetLanguageSection(ctx));
        return CfgSaveSettingsFileCore(printer, path, mode & ~kCfgSfSaveToLanguage, ctx);
    }
    if ((mode & ~(kCfgSfWrite | kCfgSfNoWarning)) != 0) {
        return CfgSaveSettingsFileCore(printer, path, mode, ctx);
    }
    // Plain files always carry the driver's section.
    CfgSectionSlot slot(ctx, CfgGetDriverName(ctx));
    return CfgSaveSettingsFileCore(printer, path, mode, ctx);
}
