// Device modes of the settings interface: the defaults, fresh-state and
// revalidation roads, the merge of a program's device mode and the two
// merge routines the status propagation shares.
#include "api/api_devmode.h"

#include "api/api_session.h"
#include "api/api_support.h"
#include "config/cfg_device_config.h"
#include "config/cfg_devmode_merge.h"
#include "config/cfg_font_lists.h"
#include "config/cfg_job_control.h"
#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "config/cfg_print_notify.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_quality_list.h"
#include "config/cfg_settings_build.h"
#include "config/cfg_user_ini.h"
#include "description/paper_geometry.h"
#include "description/rule_evaluator.h"
#include "install/inst_default_lists.h"
#include "install/inst_default_section.h"
#include "install/inst_device_query.h"
#include "modules/cover_chapter.h"
#include "platform/kernel/memory.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/library_memory.h"
#include "settings/neighbour_services.h"
#include "settings/predicates_lock.h"
#include "settings/predicates_model.h"
#include "settings/private_devmode.h"
#include "settings/private_fields.h"
#include "settings/settings_block.h"
#include "settings/settings_history.h"
#include "settings/units.h"
#include "uicommon/ui_device_caps.h"

#include <cstddef>
#include <cstring>
#include <iterator>

namespace {

// The quality planes a user quality macro keeps.
constexpr SettingItemRun kMacroPlaneItems{SettingItem::zdmPlaneUseCMYKCyan,
                                          SettingItem::zdmPlaneUseCMYKBlack};
constexpr DWORD kPendingPresentChange = 0x4000000;
constexpr LONG_PTR kUserMacroQualitySlot = 160;
constexpr SHORT kPaperLetter = 1;
constexpr SHORT kPaperA4 = 9;
constexpr DWORD64 kQualityMarks = 0x30;

// Each finishing switch with the type setting that goes with it.
constexpr struct {
    SettingItem switchItem;
    SettingItem typeItem;
} kFinishingTypes[] = {
    {SettingItem::zdmFuncSelectDuplex, SettingItem::zdmDuplexType},
    {SettingItem::zdmFuncSelectStaple, SettingItem::zdmStapleType},
    {SettingItem::zdmFuncSelectPunch, SettingItem::zdmPunchType},
    {SettingItem::zdmFuncSelectFold, SettingItem::zdmFoldType},
};

// The last error of the context's session; contexts without a session (the
// command interface's) keep none.
void SetLastError(SettingContext* ctx, DWORD code) {
    if (ApiSession* session = ApiFindSessionOfContext(ctx)) {
        ApiSetLastError(session->handle, code);
    }
}

void CopyOut(SettingContext* ctx, void* out) {
    if (out != nullptr && ctx->settings != nullptr) {
        std::memcpy(out, ctx->settings->bytes, StgDevmodeSize);
    }
}

// Flags 0x10, 0x20 and 0x40 of the defaults and fresh-state roads.
void RunQueryFlags(SettingContext* ctx, DWORD flags, bool queryDevice) {
    if (queryDevice && (flags & kApiDevmodeQueryDevice) != 0) {
        if (InstIsDeviceCacheValid(ctx)) {
            InstLoadDeviceCache(ctx);
        }
        InstQueryDeviceSilent(ctx);
    }
    if ((flags & kApiDevmodeNotifyCaps) != 0 && ApiGetVersion() >= 10) {
        CfgLoadPrintNotificationCaps(ctx, 1);
    }
    if ((flags & kApiDevmodeBatchPresets) != 0 && ApiGetVersion() >= 11) {
        InstReconcileBatchPresets(ctx, FALSE);
    }
}

// The printer's locked defaults into the context: the default section, or
// the printer-data copy, made consistent first.
void LoadLockedDefaults(SettingContext* ctx) {
    InstSyncDefaultSettings(ctx);
    SettingsBlock* locked = ctx->work != nullptr ? ctx->work->lockDefaultBlock : nullptr;
    if (locked != nullptr) {
        std::memcpy(ctx->settings, locked, sizeof(SettingsBlock));
    } else {
        InstLoadDefaultSection(ctx);
    }
}

void DefaultsRoad(SettingContext* ctx, DWORD flags) {
    SetLastError(ctx, 0);
    const bool locked = StgIsDefaultLocked(ctx) != FALSE;
    if (locked) {
        LoadLockedDefaults(ctx);
    } else {
        StgResetToDefaults(ctx);
        ApiDefaultDevmode(ctx);
        ApiResetDevmodeState(ctx, flags);
        CfgFreeFontLists(ctx);
        CfgLoadDeviceConfig(ctx);
    }
    RunQueryFlags(ctx, flags, true);
    if (locked) {
        return;
    }
    CfgLoadStoredItemClasses(ctx->printer, 1, ctx);
    ApiFetchJobControlValues(ctx, kApiDevmodeJobControlMask);
    CfgSetLocaleCountry(ctx);
    if (StgGetModelVariant(ctx) == 1) {
        const DWORD digit = CfgGetLocaleCountryDigit(ctx);
        const bool letter = digit == 1 || digit == 2 || digit == 5;
        StgSetItem(ctx, SettingItem::dmPaperSize, letter ? kPaperLetter : kPaperA4);
    }
    ApiRemergeDevmode(ctx, nullptr, 0);
}

// The settings block rebuilt from the printer's stored device mode; when
// no new block can be made the session keeps the one it has.
void FreshRoad(SettingContext* ctx, DWORD flags) {
    SetLastError(ctx, 0);
    CfgFreeFontLists(ctx);
    if (SettingsBlock* rebuilt = StgBuildSettingsBlock(ctx, kLoadFull)) {
        DscFreeMemory(ctx->settings);
        ctx->settings = rebuilt;
    }
    CfgLoadDeviceConfig(ctx);
    ApiResetDevmodeState(ctx, flags);
    RunQueryFlags(ctx, flags, true);
    ApiSyncShiftDefaults(ctx);
    if (StgGetItem(ctx, SettingItem::zdmFuncSelectMargin) == 0) {
        ApiClearMarginShift(ctx);
    }
    ApiFetchJobControlValues(ctx, kApiDevmodeJobControlMask);
    StgPutEnv(ctx, EnvField::TSE, CfgIsTerminalServer(ctx->printer));
    StgPutEnv(ctx, EnvField::Admin, CfgIsUserAdministrator());
    ApiRemergeDevmode(ctx, nullptr, 0);
}

void RevalidateRoad(SettingContext* ctx, DWORD flags) {
    ApiResetDevmodeState(ctx, flags);
    RunQueryFlags(ctx, flags, false);
    if (ApiResolutionIsNumeric(ctx) == 1) {
        ApiRunResolutionTransacts(ctx);
    }
    if (ApiMustFallBackTo600(ctx)) {
        StgSetItem(ctx, SettingItem::zdmDstResolutionW, 600);
        StgSetItem(ctx, SettingItem::zdmDstResolutionH, 600);
        StgSetItem(ctx, SettingItem::zdmDstResolutionBoth, 3);
        StgRefreshDerivedSettings(ctx->settings, ctx, 3);
    }
    ApiRemergeDevmode(ctx, nullptr, 0);
    if (StgGetItem(ctx, SettingItem::zdmUseUserMacro) == 1 &&
        StgGetItem(ctx, SettingItem::zdmUserPrintMacro) == kUserMacroQualitySlot) {
        CfgSaveQuality(ctx, kApiSessionQualitySlot);
    }
}

// A given custom paper stands when it is positive and within the model's
// custom-size limits (kept in 1/1200 inch, compared in 0.1 mm).
bool CustomPaperFits(SettingContext* ctx, SHORT width, SHORT length) {
    auto limit = [&](DWORD slot) {
        return static_cast<LONG>(
            StgDotsToDisplay(kUnitTenthMm, StgCapsModelNumber(ctx, slot), 1200));
    };
    const LONG maxWidth = limit(kModelSlotCustomWidthMax);
    const LONG maxLength = limit(kModelSlotCustomLengthMax);
    return width > 0 && length > 0 && maxWidth > 0 && maxLength > 0 &&
           width >= limit(kModelSlotCustomWidthMin) && width <= maxWidth &&
           length >= limit(kModelSlotCustomLengthMin) && length <= maxLength;
}

// A custom paper width and length a device mode gives with both field bits.
struct CustomPaper {
    bool given = false;
    SHORT width = 0;
    SHORT length = 0;
};

CustomPaper GivenCustomPaper(const void* devmode, std::size_t held) {
    CustomPaper paper;
    if (devmode == nullptr || held < offsetof(DEVMODEW, dmScale)) {
        return paper;
    }
    DEVMODEW given{};
    std::memcpy(&given, devmode, offsetof(DEVMODEW, dmScale));
    constexpr DWORD both = DM_PAPERLENGTH | DM_PAPERWIDTH;
    paper.given =
        (given.dmFields & both) == both && given.dmPaperLength != 0 && given.dmPaperWidth != 0;
    paper.width = given.dmPaperWidth;
    paper.length = given.dmPaperLength;
    return paper;
}

// The given custom paper into the context's public fields, when it fits.
void PutBackCustomPaper(SettingContext* ctx, const CustomPaper& paper) {
    if (!paper.given || !CustomPaperFits(ctx, paper.width, paper.length)) {
        return;
    }
    auto* public_ = reinterpret_cast<DEVMODEW*>(ctx->settings->bytes);
    public_->dmPaperWidth = paper.width;
    public_->dmPaperLength = paper.length;
    public_->dmFields = (public_->dmFields | DM_PAPERLENGTH | DM_PAPERWIDTH) & ~DM_PAPERSIZE;
}

// The session is reached through its handle, its printer opened for the
// call; the deferred chapter settings are loaded again by the next call
// that needs them.
template <typename Road> INT WithSessionPrinter(DWORD handle, Road road) {
    SettingContext* ctx = ApiGetSessionContext(handle);
    if (ctx == nullptr) {
        return -1;
    }
    ApiSessionPrinter printer(ctx);
    if (!printer.open()) {
        ApiSetLastError(handle, 100);
        return -1;
    }
    FmClearDeferredChapterSettings(ctx);
    return road(ctx);
}

} // namespace

// --- Roads ------------------------------------------------------------------------------

INT ApiBuildDevmode(SettingContext* ctx, DWORD flags, void* out) {
    if (ctx == nullptr || ctx->settings == nullptr) {
        return -1;
    }
    const LONG_PTR uiModeChange = StgGetItem(ctx, SettingItem::zdmUIModeChange);
    if ((flags & kApiDevmodeDefaults) != 0) {
        DefaultsRoad(ctx, flags);
    } else if ((flags & kApiDevmodeFresh) != 0) {
        FreshRoad(ctx, flags);
    } else if ((flags & kApiDevmodeRevalidate) != 0) {
        RevalidateRoad(ctx, flags);
    } else {
        SetLastError(ctx, 1);
        return -1;
    }
    StgSetItem(ctx, SettingItem::zdmUIModeChange, uiModeChange);
    CopyOut(ctx, out);
    return static_cast<INT>(StgDevmodeSize);
}

INT ApiBuildMergedDevmode(SettingContext* ctx, const void* in, std::size_t inputHeld, void* out) {
    if (ctx == nullptr || ctx->settings == nullptr) {
        return -1;
    }
    if (in == nullptr) {
        SetLastError(ctx, 5);
        return -1;
    }
    ApiRemergeDevmode(ctx, in, inputHeld);
    const LONG_PTR uiModeChange = StgGetItem(ctx, SettingItem::zdmUIModeChange);
    ApiResetDevmodeState(ctx, kApiDevmodeMergeInput);
    ApiSyncShiftDefaults(ctx);
    if (StgGetItem(ctx, SettingItem::zdmFuncSelectMargin) == 0) {
        ApiClearMarginShift(ctx);
    }
    ApiFetchJobControlValues(ctx, kApiDevmodeJobControlMask);
    ApiRemergeDevmode(ctx, nullptr, 0);
    // The program's custom paper stands whatever the steps after its merge
    // derived from the paper settings.
    PutBackCustomPaper(ctx, GivenCustomPaper(in, inputHeld));
    StgSetItem(ctx, SettingItem::zdmUIModeChange, uiModeChange);
    CopyOut(ctx, out);
    return static_cast<INT>(StgDevmodeSize);
}

// --- Exported calls ------------------------------------------------------------------------

INT ApiGetDevmode(DWORD handle, DWORD flags, void* out) {
    return WithSessionPrinter(
        handle, [&](SettingContext* ctx) { return ApiBuildDevmode(ctx, flags, out); });
}

INT ApiGetDevmodeEx(DWORD handle, DWORD flags, void* out, const void* in) {
    if ((flags & (kApiDevmodeDefaults | kApiDevmodeFresh | kApiDevmodeRevalidate)) != 0) {
        return ApiGetDevmode(handle, flags, out);
    }
    return WithSessionPrinter(handle, [&](SettingContext* ctx) {
        if (flags != kApiDevmodeMergeInput) {
            SetLastError(ctx, 1);
            return -1;
        }
        return ApiBuildMergedDevmode(ctx, in, StgClaimedDevmodeBytes(in), out);
    });
}

BOOL ApiSaveQualityData(DWORD handle) {
    ApiSession* session = ApiFindSession(handle);
    if (session == nullptr || session->state == nullptr ||
        session->state->savedSettings == nullptr || session->ctx->settings == nullptr) {
        return FALSE;
    }
    std::memcpy(session->state->savedSettings, session->ctx->settings, sizeof(SettingsBlock));
    return TRUE;
}

BOOL ApiRestoreQualityData(DWORD handle) {
    ApiSession* session = ApiFindSession(handle);
    if (session == nullptr || session->state == nullptr ||
        session->state->savedSettings == nullptr) {
        return FALSE;
    }
    SettingContext* ctx = session->ctx;
    SettingsBlock* saved = session->state->savedSettings;
    auto restore = [&](ItemRecord* record) {
        if (record != nullptr && ApiSavedItemStorage(record, saved) != nullptr) {
            StgWriteRaw(ctx, record, ApiReadSavedItem(ctx, record, saved));
        }
    };
    for (WORD i = 0; i < ctx->items.count; ++i) {
        ItemRecord* record = &ctx->items.first[i];
        if ((record->flags & kQualityMarks) != 0) {
            restore(record);
        }
    }
    for (SettingItem item :
         {SettingItem::zdmPrintMacro, SettingItem::zdmBalanceMacro, SettingItem::zdmUseUserMacro}) {
        restore(StgFindItem(ctx, item));
    }
    return TRUE;
}

// --- Shared steps ----------------------------------------------------------------------------

void ApiDefaultDevmode(SettingContext* ctx) {
    ApiStampOsKind(ctx);
}

void ApiResetDevmodeState(SettingContext* ctx, DWORD flags) {
    StgSetItem(ctx, SettingItem::zdmUIModeChange, 0);
    StgPutEnv(ctx, EnvField::PresentUIMode, 0);
    StgClearChangeFlags(ctx, kPendingPresentChange);
    if ((flags & kApiDevmodeRevalidate) == 0) {
        if ((flags & kApiDevmodeDefaults) != 0) {
            StgSetItem(ctx, SettingItem::zdmUseUserMacro, 0);
            StgSetItem(ctx, SettingItem::zdmUserPrintMacro, 0);
        } else if ((flags & kApiDevmodeFresh) != 0 && ApiGetVersion() < 6) {
            ApiTakeQualityPlanes(ctx);
        }
    }
    ApiUpdatePaperDependents(ctx);
}

void ApiTakeQualityPlanes(SettingContext* ctx) {
    const LONG_PTR macro = StgGetItem(ctx, SettingItem::zdmUserPrintMacro);
    if (StgGetItem(ctx, SettingItem::zdmUseUserMacro) != 1 || macro < 32 || macro > 39) {
        return;
    }
    FmPushSettingsHistory(ctx);
    CfgLoadQuality(ctx, static_cast<INT>(macro - 32));
    LONG_PTR planes[ItemRunLength(kMacroPlaneItems)] = {};
    for (int i = 0; i < ItemRunLength(kMacroPlaneItems); ++i) {
        planes[i] = StgGetItem(ctx, *SettingItemAt(kMacroPlaneItems, i));
    }
    FmPopSettingsHistory(ctx, 1);
    for (int i = 0; i < ItemRunLength(kMacroPlaneItems); ++i) {
        StgSetItem(ctx, *SettingItemAt(kMacroPlaneItems, i), planes[i]);
    }
}

void ApiRemergeDevmode(SettingContext* ctx, const void* devmode, std::size_t inputHeld) {
    LONG_PTR types[std::size(kFinishingTypes)] = {};
    bool kept[std::size(kFinishingTypes)] = {};
    auto hidden = [&](SettingItem item) {
        const ItemNode* node = ApiFindItemNode(ItemId(item), ctx);
        return node != nullptr && DscIsOptionHidden(node, 0, ctx) != 0;
    };
    for (std::size_t i = 0; i < std::size(kFinishingTypes); ++i) {
        if (hidden(kFinishingTypes[i].switchItem)) {
            types[i] = StgGetItem(ctx, kFinishingTypes[i].typeItem);
            kept[i] = true;
        }
    }
    const bool adjust = StgGetItem(ctx, SettingItem::zdmAdjustMode) == 1;
    if (adjust) {
        StgSetItem(ctx, SettingItem::zdmAdjustMode, 0);
    }
    ApiMergeDevmode(ctx, devmode, inputHeld);
    if (adjust) {
        StgSetItem(ctx, SettingItem::zdmAdjustMode, 1);
    }
    for (std::size_t i = 0; i < std::size(kFinishingTypes); ++i) {
        if (kept[i] && hidden(kFinishingTypes[i].switchItem)) {
            StgSetItem(ctx, kFinishingTypes[i].typeItem, types[i]);
        }
    }
    StgSetItem(ctx, SettingItem::dmCollate,
               StgGetItem(ctx, SettingItem::zdmFuncSelectSort) != 0 ? 1 : 0);
}

void ApiMergeDevmode(SettingContext* ctx, const void* devmode, std::size_t inputHeld) {
    if (ctx == nullptr || ctx->settings == nullptr) {
        return;
    }
    void* copy = nullptr;
    const void* input = devmode;
    DWORD flags = kApiMergeGivenDevmode;
    if (devmode == nullptr) {
        copy = ApiSnapshotDevmode(ctx);
        input = copy;
        inputHeld = copy != nullptr ? StgDevmodeSize : 0;
        flags = kApiMergeOwnDevmode;
    }
    // The caller's custom paper, read before the merge takes the device mode.
    const CustomPaper paper = GivenCustomPaper(input, inputHeld);
    StgMergeDevmode(ctx, input, inputHeld, flags);
    PutBackCustomPaper(ctx, paper);
    if (const ItemNode* node = ApiBindItemControlNode(ItemId(SettingItem::zdmMediaType), ctx)) {
        DscRunNodeTransacts(node, ctx);
    }
    ApiRestoreDevmode(ctx, copy, FALSE);
}
