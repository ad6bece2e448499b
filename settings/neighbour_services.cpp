// The installation, interface and feature-module services as the settings
// library sees them while those subsystems are not part of the build.
#include "settings/neighbour_services.h"

#include "config/cfg_files.h"
#include "config/cfg_paths.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_printer_info.h"
#include "settings/item_access.h"
#include "settings/paper_rules.h"
#include "settings/private_fields.h"
#include "settings/vocab_tables.h"

INT setupInProgress = 0;

namespace {

constexpr DWORD kFeatureSwitchWords[2] = {0x8C4, 0};
// The settings-file version of the build in the model record.
constexpr int kModelSlotFileVersion = 58;

void Empty(WCHAR* buffer) {
    if (buffer != nullptr) {
        buffer[0] = 0;
    }
}

} // namespace

// --- Installation and device information -----------------------------------

BOOL InstIsDrvInstSet(const WCHAR*, const WCHAR*) {
    return FALSE;
}

BOOL InstWriteDrvInstSet(const WCHAR*, const WCHAR*, INT) {
    return TRUE;
}

BOOL InstQueryDeviceSilent(SettingContext* ctx) {
    // No query is possible for the printer.
    StgPutBiDirect(ctx, 0);
    return TRUE;
}

void InstCreateDeviceCacheIni(SettingContext*) {}

BOOL InstGetModelIniDefaultZst(WCHAR* output, SettingContext* ctx) {
    Empty(output);
    if (output == nullptr || ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    const WCHAR* model = CfgGetModelIniPath(ctx);
    if (model == nullptr || model[0] == 0 || model[1] != u':') {
        return FALSE;
    }
    return CfgReadIniString(CfgGetLanguageSection(ctx), u"DefaultZst", u"", output, MAX_PATH,
                            model) != 0;
}

BOOL InstGetBatchDefaultZst(WCHAR* output, SettingContext*) {
    Empty(output);
    return FALSE;
}

BOOL InstReadIniStringChecked(const WCHAR* iniPath, const WCHAR* section, const WCHAR* key,
                              WCHAR* output) {
    if (iniPath == nullptr || section == nullptr || key == nullptr || output == nullptr) {
        return FALSE;
    }
    Empty(output);
    return FALSE;
}

BOOL InstSaveUserCodeIni(const WCHAR*, INT, SettingContext*) {
    return FALSE;
}

BOOL InstIsZstVersionCompatible(const WCHAR* iniPath, const WCHAR*, INT* missing,
                                SettingContext* ctx) {
    const WCHAR* section =
        ctx != nullptr && ctx->work != nullptr ? CfgGetLanguageSection(ctx) : u"us";
    const INT version = static_cast<INT>(CfgReadIniInt(section, u"ZstVersion", 0xFFFF, iniPath));
    if (version == 0xFFFF) {
        if (missing != nullptr) {
            *missing = 1;
        }
        return TRUE;
    }
    const ModelSlot* slots = StgModelSlots(ctx);
    if (slots == nullptr) {
        slots = StgGetModelTemplate();
    }
    return version / 100 == static_cast<INT>(slots[kModelSlotFileVersion].number) / 100;
}

BOOL InstPullServerPrinterData(HANDLE, const WCHAR*, DWORD*, BYTE*, DWORD, DWORD*, DWORD, void*) {
    return FALSE;
}

BOOL InstExpandSystemPath(WCHAR* path, INT, SettingContext*) {
    return path != nullptr && path[0] != 0 && path[1] == u':' ? TRUE : FALSE;
}

BOOL InstRefreshBatchPresets(SettingContext*, INT) {
    return TRUE;
}

// --- Interface framework ---------------------------------------------------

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

BOOL FmGetFreeSizeControlRange(SettingContext*, const ControlRecord*, INT*, INT*) {
    return FALSE;
}

BOOL FmAppendPreset(SettingContext*, const WCHAR*, const WCHAR*, const WCHAR*) {
    return FALSE;
}
