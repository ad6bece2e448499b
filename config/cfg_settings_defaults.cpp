// The built-in defaults of a settings block and the derived settings.
#include "config/cfg_common_block.h"
#include "config/cfg_model_ini.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_settings_build.h"
#include "settings/fm_events.h"
#include "settings/item_ids.h"

#include "config/cfg_language.h"
#include "config/cfg_locks.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_public_devmode.h"
#include "config/cfg_setup_values.h"
#include "config/cfg_ui_font.h"
#include "description/command_table.h"
#include "description/host_library.h"
#include "description/item_validate.h"
#include "description/node_queries.h"
#include "description/paper_geometry.h"
#include "settings/charset.h"
#include "settings/item_access.h"
#include "settings/language.h"
#include "settings/neighbour_services.h"
#include "settings/predicates_lock.h"
#include "settings/predicates_model.h"
#include "settings/private_devmode.h"
#include "settings/private_fields.h"
#include "settings/public_devmode.h"
#include "settings/settings_block_scope.h"
#include "settings/vocab_lookup.h"

#include <cstring>

namespace {

constexpr INT kFontListItems = 2; // item-id list 2: the font lists, 10004 to 10009

// Model record slots of the header texts and the driver version.
constexpr DWORD kSlotIniName = 2;
constexpr DWORD kSlotCdcVersion = 47;
constexpr DWORD kSlotZpjlVersion = 48;
constexpr DWORD kSlotDriverVersionText = 57;

constexpr LONG_PTR kCommonVersion = 5;

const WCHAR* SlotText(SettingContext* ctx, DWORD slot) {
    const ModelSlot* model = StgModelSlots(ctx);
    return model != nullptr && model[slot].text != nullptr ? model[slot].text : u"";
}

void SetText(SettingContext* ctx, SettingItem item, const WCHAR* text) {
    StgSetItemText(ctx, StgFindItem(ctx, item), text);
}

// In the constraint library an administrator lock keeps the item it
// governs at its current value.
bool KeptByLock(SettingContext* ctx, DWORD item) {
    if (DscGetHostLibrary() != kDscHostConstraint || !StgIsFeatureLevelOn(ctx, 2, nullptr)) {
        return false;
    }
    switch (item) {
    case ItemId(SettingItem::dmDefaultSource):
        return StgIsTrayLocked(ctx) != 0;
    case ItemId(SettingItem::zdmMediaType):
        return StgIsMediaLocked(ctx) != 0;
    case ItemId(SettingItem::zdmNUPPOSTKind):
        return StgIsNupKindLocked(ctx) != 0;
    case ItemId(SettingItem::zdmFuncSelectDuplex):
        return StgIsDuplexLocked(ctx) != 0;
    case ItemId(SettingItem::zdmLockPrnMethod):
        return StgIsPrintTypeLocked(ctx) != 0;
    case ItemId(SettingItem::zdmLockDstResolutionBoth):
        return StgIsResolutionLocked(ctx) != 0;
    case ItemId(SettingItem::dmColor):
        return StgIsColorLocked(ctx) != 0;
    default:
        return false;
    }
}

LONG_PTR LanguageOf(const WCHAR* code2) {
    const std::uint16_t code = StgLanguageFromCode2(code2);
    return code == kLanguageNotFound ? kLanguageDefault : code;
}

// Steps 6 to 8 of the environment stamp, which the derived settings repeat.
void StampConnectionBytes(SettingContext* ctx) {
    StgPutEnv(ctx, EnvField::PresentUIMode,
              StgGetItem(ctx, SettingItem::zdmUIModeChange) != 0 ? 1 : 0);
    StgPutEnv(ctx, EnvField::BidiSupport, CfgIsBidiEnabled(ctx) ? 1 : 0);
    StgPutEnv(ctx, EnvField::ServerClientMode, CfgIsClientConnection(ctx) ? 1 : 0);
}

} // namespace

void StgResetToDefaults(SettingContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr) {
        return;
    }
    StgApplyItemDefaults(ctx);
    StgSetDriverVersionText(ctx);
    StgApplyPublicDefaults(ctx->settings, 1, ctx);
    StgFinishDefaults(ctx->settings, ctx);
    StgStampEnvironment(ctx);
    const LONG_PTR language = LanguageOf(StgGetPrinterHelpLanguageCode(ctx));
    StgSetItem(ctx, kLanguageItem, language);
    StgSetItem(ctx, SettingItem::zdmDspLanguageID, language);
}

void StgApplyItemDefaults(SettingContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr) {
        return;
    }
    StgStampPrivateDevmode(ctx->settings, ctx);
    for (WORD i = 0; i < ctx->items.count; ++i) {
        const auto id = static_cast<DWORD>(ctx->items.first[i].id);
        if (StgIsItemInList(kFontListItems, static_cast<std::int32_t>(id)) || KeptByLock(ctx, id)) {
            continue;
        }
        const std::optional<SettingItem> item = SettingItemFromNumber(id);
        if (!item) {
            continue;
        }
        if (*item == SettingItem::zdmPresetNo) {
            // The description numbers the presets from 119; without a node
            // the item takes 0 like every other item.
            const LONG_PTR fallback = DscFindItemNode(ctx, id) != nullptr
                                          ? DscGetItemDefault(ctx, id) - kCfgFirstPresetOption
                                          : 0;
            StgSetItemOption(ctx, *item, fallback);
            continue;
        }
        StgSetItemFromResource(ctx, *item, DscGetItemDefault(ctx, id));
    }
    const LONG_PTR language = LanguageOf(StgGetHelpFileLanguageCode(ctx));
    StgSetItem(ctx, kLanguageItem, language);
    StgSetItem(ctx, SettingItem::zdmDspLanguageID, language);
    WCHAR font[64] = {};
    CfgGetDefaultUiFontName(ctx, font);
    SetText(ctx, SettingItem::zdmHFFontName, font);
    SetText(ctx, SettingItem::zdmCopyProtectFontName, font);
    StgSetItemToSystemCharset(ctx, SettingItem::zdmAuthUserNameCharSet);
    StgSetItemToSystemCharset(ctx, SettingItem::zdmAuthPasswordCharSet);
    StgSetItemToSystemCharset(ctx, SettingItem::zdmCharSet);
    StgSetDriverIdFromModelIni(ctx);
}

void StgApplyWorkItemDefaults(SettingContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr) {
        return;
    }
    for (WORD i = 0; i < ctx->items.count; ++i) {
        const ItemRecord& record = ctx->items.first[i];
        const auto id = static_cast<DWORD>(record.id);
        const std::optional<SettingItem> item = SettingItemFromNumber(id);
        if (item && id > ItemId(SettingItem::ZPD_zdmBidiFunc) &&
            StgDescriptorArea(StgItemDescriptor(&record)) == kStorageWork) {
            StgSetItemFromResource(ctx, *item, DscGetItemDefault(ctx, id));
        }
    }
    StgSetDriverVersionText(ctx);
}

void StgSetDriverVersionText(SettingContext* ctx) {
    SetText(ctx, SettingItem::wdmDriverVersion, SlotText(ctx, kSlotDriverVersionText));
}

void StgStampEnvironment(SettingContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr) {
        return;
    }
    StgPutEnv(ctx, EnvField::CallSrc, 1);
    StgPutEnv(ctx, EnvField::OSKind, CfgIsNt5OrLater() ? 2 : 1);
    StgPutEnv(ctx, EnvField::TSE, CfgIsTerminalServer(ctx->printer) ? 1 : 0);
    StgPutEnv(ctx, EnvField::Admin, CfgCheckAdministrator(ctx) ? 1 : 0);
    StgPutEnv(ctx, EnvField::BatchInst, 1);
    StgPutEnv(ctx, EnvField::PrintLog, 0);
    StgPutEnv(ctx, EnvField::BiDirect, 0);
    StgPutEnv(ctx, EnvField::NoPermission, 0);
    StampConnectionBytes(ctx);
    StgPutEnv(ctx, EnvField::UserCodeFIX, StgGetItem(ctx, SettingItem::zdmLogCodeUse) != 0 ? 1 : 0);
    StgPutEnv(ctx, EnvField::UserCodeGet, 0);
    if (DscGetHostLibrary() == kDscHostInterface) {
        StgPutEnv(ctx, EnvField::WSInstalled,
                  CfgIsCompanionInstalled(kCfgCompanionJobBinding, ctx) ? 1 : 0);
        StgPutEnv(ctx, EnvField::MGInstalled,
                  CfgIsCompanionInstalled(kCfgCompanionJobMerging, ctx) ? 1 : 0);
    }
    StgPutEnv(ctx, EnvField::PropertyType, 0);
    StgPutEnv(ctx, EnvField::UserCodeDLL, 0);
}

void StgApplyPublicDefaults(SettingsBlock* block, INT mode, SettingContext* ctx) {
    if (ctx == nullptr) {
        return;
    }
    const StgBlockScope scope(ctx, block);
    if (mode == 1) {
        StgValidatePublicFields(static_cast<DWORD>(mode), ctx);
    } else if (mode == 2) {
        StgApplyItemDefaults(ctx);
        StgAdoptExactPrinterDevmode(ctx);
        StgValidatePublicFields(static_cast<DWORD>(mode), ctx);
    } else {
        StgApplyPublicFieldDefaults(ctx->settings, ctx);
    }
}

void StgFinishDefaults(SettingsBlock* block, SettingContext* ctx) {
    if (ctx == nullptr) {
        return;
    }
    const StgBlockScope scope(ctx, block);
    StgValidateAllItems(ctx->settings, ctx, kPassReset);
    StgComputeDerivedSettings(ctx->settings, ctx, 1);
    StgWritePrivateHeaderTexts(ctx);
}

void StgWritePrivateHeaderTexts(SettingContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr) {
        return;
    }
    SetText(ctx, SettingItem::zdmIniFileName, SlotText(ctx, kSlotIniName));
    SetText(ctx, SettingItem::zdmiCDCVerStr, SlotText(ctx, kSlotCdcVersion));
    SetText(ctx, SettingItem::zdmiZPJLVerStr, SlotText(ctx, kSlotZpjlVersion));
    // The common block is exchanged only by the interface library.
    const bool common = DscGetHostLibrary() == kDscHostInterface;
    ItemRecord* mark = StgFindItem(ctx, SettingItem::zdmZcomMark);
    StgWriteRaw(ctx, mark, 0);
    if (common) {
        StgWriteRaw(ctx, mark, reinterpret_cast<LONG_PTR>(kCommonBlockMark));
    }
    StgSetItem(ctx, SettingItem::zdmZcomVersion, common ? kCommonVersion : 0);
    StgWriteRaw(ctx, StgFindItem(ctx, SettingItem::zdmZcomMember), 0);
    StgWriteRaw(ctx, StgFindItem(ctx, SettingItem::zdmZcomCaps), 0);
}

void StgComputeDerivedSettings(SettingsBlock* block, SettingContext* ctx, INT mode) {
    if (ctx == nullptr) {
        return;
    }
    const StgBlockScope scope(ctx, block);
    if (ctx->settings == nullptr) {
        return;
    }
    StgSyncQualityFromResolution(ctx->settings, ctx);
    // The balance follows the resolution as every merge makes it follow, so
    // that settings built here come back from a merge unchanged.
    StgSetBalanceMacroFromQuality(static_cast<DWORD>(StgGetItem(ctx, SettingItem::dmPrintQuality)),
                                  ctx);
    StgComputeSourceGeometry(static_cast<DWORD>(StgGetItem(ctx, SettingItem::dmPaperSize)),
                             SettingItem::dmPaperSize, ctx, ctx->settings);
    StgComputeOutputGeometry(static_cast<DWORD>(StgGetItem(ctx, SettingItem::zdmOutPaperSize)),
                             SettingItem::zdmOutPaperSize, ctx, ctx->settings);
    StampConnectionBytes(ctx);
    DscSyncInstalledOptionCopies(ctx);
    if (mode == 1 || mode == 3 || mode == 4) {
        const char* other = reinterpret_cast<const char*>(StgGetItem(ctx, SettingItem::zdmOther));
        if (other == nullptr || other[0] == 0) {
            StgSetOtherText(ctx);
        }
    }
    StgSetItem(ctx, SettingItem::wdmUIStart, 0);
    StgRaiseModuleEvent(ctx, kEventDerivedSettings, nullptr);
    StgSetItem(ctx, SettingItem::zdmExtOutputEMFSpool, 1);
}

void StgRefreshDerivedSettings(SettingsBlock* block, SettingContext* ctx, INT mode) {
    if (ctx == nullptr) {
        return;
    }
    const StgBlockScope scope(ctx, block);
    StgComputeDerivedSettings(ctx->settings, ctx, mode);
    StgSyncPublicDuplex(ctx->settings, ctx);
    StgSyncPublicMediaType(ctx->settings, ctx);
}
