// The installation, interface and feature-module services as the settings
// library sees them while those subsystems are not part of the build.
#include "settings/neighbour_services.h"

#include "config/cfg_files.h"
#include "config/cfg_paths.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_stored_lists.h"
#include "settings/item_access.h"
#include "settings/paper_rules.h"
#include "settings/private_fields.h"
#include "settings/vocab_tables.h"

#include <string>

INT setupInProgress = 0;

namespace {

constexpr DWORD kFeatureSwitchWords[2] = {0x8C4, 0};

} // namespace

// --- Installation and device information -----------------------------------

void InstCreateDeviceCacheIni(SettingContext*) {}

// --- Interface framework ---------------------------------------------------

namespace {
UiSubDialogRunner gSubDialogRunner = nullptr;
} // namespace

void UiSetSubDialogRunner(UiSubDialogRunner runner) {
    gSubDialogRunner = runner;
}

INT UiRunSubDialog(SettingContext* ctx, WORD mode, WORD pageId, HWND owner) {
    constexpr INT kCancelled = 2; // IDCANCEL
    return gSubDialogRunner != nullptr ? gSubDialogRunner(ctx, mode, pageId, owner) : kCancelled;
}

void UiRaiseAction(SettingContext* ctx, WORD code) {
    if (ctx == nullptr) {
        return;
    }
    switch (code) {
    case 1:
    case 3:
    case 4:
        StgUpdatePaperDependents(ctx, code);
        return;
    case 2:
        StgRaiseChangeFlags(ctx, 0x10000000);
        return;
    default:
        FmRunModuleActions(ctx, code);
        return;
    }
}

// --- Feature modules ---------------------------------------------------------

BOOL FmIsFeatureLevelOn(SettingContext*, INT level, void*) {
    return level >= 0 && level <= 5 ? TRUE : FALSE;
}

BOOL FmIsBuildFeatureOn(DWORD switchNumber) {
    if (switchNumber / 32 >= 2) {
        return FALSE;
    }
    return (kFeatureSwitchWords[switchNumber / 32] >> (switchNumber % 32)) & 1 ? TRUE : FALSE;
}

BOOL FmTestDriverVariantFlag(SettingContext* ctx, DWORD mask) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    return (ctx->work->driverVariantFlags & mask) != 0 ? TRUE : FALSE;
}

void FmCreateModuleList(SettingContext* ctx) {
    // No feature module is built yet: the list stays empty and every
    // dispatch below does nothing.  The preset module's cache starts empty.
    if (ctx != nullptr && ctx->work != nullptr) {
        ctx->work->moduleList = nullptr;
        CfgManagePresetCache(ctx, nullptr, kCfgPresetCacheForget);
    }
}

void FmFreeModuleList(SettingContext* ctx) {
    if (ctx != nullptr && ctx->work != nullptr) {
        ctx->work->moduleList = nullptr;
        CfgManagePresetCache(ctx, nullptr, kCfgPresetCacheFree);
    }
}

namespace {
FmModuleEventHook gModuleEventHook = nullptr;
} // namespace

void FmSetModuleEventHook(FmModuleEventHook hook) {
    gModuleEventHook = hook;
}

void FmRaiseModuleEvent(SettingContext* ctx, DWORD event, void* argument) {
    if (gModuleEventHook != nullptr) {
        gModuleEventHook(ctx, event, argument);
    }
}

void FmRunModuleActions(SettingContext*, WORD) {}

DWORD FmEvalModuleCondition(SettingContext* ctx, DWORD conditionId) {
    switch (conditionId) {
    case 1291:
        // No colour-matching choice (-1) against the default limit of 4.
        return 1;
    case 1292:
        // No stored profile (count 0) against the default maximum of 16.
        return 0;
    case 1403: {
        const auto copies = static_cast<SHORT>(StgGetItem(ctx, 12));
        const auto cycle = static_cast<SHORT>(StgGetItem(ctx, 411));
        return copies < cycle ? 1 : 0;
    }
    default:
        return 0;
    }
}

