// Caps items of jobs, security, watermarks, presets and the device: job
// types and actions, authentication and its field lengths, notices,
// watermark kinds and stored stamps, presets with their names, load
// sharing, the interface functions the model ini switches on and the
// machine's colour.
#include "api/api_caps.h"

#include "api/api_library_routines.h"
#include "api/api_session.h"
#include "api/api_support.h"
#include "config/cfg_files.h"
#include "config/cfg_paths.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_setup_values.h"
#include "config/cfg_stamp_list.h"
#include "config/cfg_stored_lists.h"
#include "context/context_open.h"
#include "description/desc_image.h"
#include "description/node_queries.h"
#include "platform/kernel/text.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/page_ids.h"
#include "settings/private_fields.h"
#include "settings/settings_history.h"
#include "settings/vocab_lookup.h"
#include "settings/vocab_types.h"
#include "uicommon/ui_device_caps.h"

#include <cstring>
#include <memory>
#include <new>
#include <span>

namespace {

constexpr DWORD kAdvancedPage = PageId(UiPage::ZPD_IDD_ADVANCED);
constexpr DWORD kEditPage = PageId(UiPage::ZPD_IDD_EDIT);
constexpr DWORD kOverlayButton = 2407;
constexpr DWORD kStampCustomSlot = 256;
constexpr DWORD kFeatureAbsent = 3; // last error: the model lacks the function
constexpr DWORD kStampNameBytes = 33;
constexpr INT kPresetNameChars = 260;

constexpr ApiCapsFlag kJobNodeFlags[] = {{46, 202}, {71, 100}, {72, 193}, {73, 174}};
constexpr ApiCapsFlag kJobUsableFlags[] = {{52, 213},  {53, 217},  {78, 1098},   {79, 103},
                                           {84, 79},   {87, 601},  {120, 10358}, {121, 218},
                                           {122, 219}, {123, 220}, {31, 60}};
constexpr ApiCapsFlag kJobShownFlags[] = {{80, 530}, {81, 531}};

// The maximum length of the setting's text; 0 without node or record.
INT TextLength(SettingContext* ctx, DWORD setting) {
    const ItemNode* node = ApiFindItemNode(setting, ctx);
    StringRecord record{};
    if (node == nullptr ||
        !DscNodeView{reinterpret_cast<const BYTE*>(node)}.stringRecord(&record)) {
        return 0;
    }
    return record.maxLength;
}

bool SecureMode(SettingContext* ctx) {
    const PageRecord* page = StgFindPage(StgPagesOf(ctx), UiPageFromNumber(kAdvancedPage));
    return page != nullptr &&
           ApiEvalConstraintBySymbol(static_cast<WORD>(page->symbol), 0, ctx) != 1 &&
           ApiIsItemUsable(ctx, ItemId(SettingItem::zdmPrnFuncAuthenticationSecureMode));
}

INT Authentication(SettingContext* ctx) {
    if (!ApiIsItemUsable(ctx, ItemId(SettingItem::zdmPrnFuncAuthenticationMode))) {
        return 0;
    }
    return SecureMode(ctx) ? 2 : 1;
}

INT JobTypes(SettingContext* ctx, DWORD* out) {
    if (CfgIsCompanionInstalled(kCfgCompanionJobBinding, ctx)) {
        StgPutEnv(ctx, EnvField::WSInstalled, 1);
    } else {
        StgPutEnv(ctx, EnvField::WSInstalled, 0);
    }
    if (CfgIsCompanionInstalled(kCfgCompanionJobMerging, ctx)) {
        StgPutEnv(ctx, EnvField::MGInstalled, 1);
    } else {
        StgPutEnv(ctx, EnvField::MGInstalled, 0);
    }
    return ApiListPublicValues(ctx, out, ItemId(SettingItem::zdmPrnMethod));
}

INT Emulations(SettingContext* ctx, DWORD* out) {
    if (StgCapsModelNumber(ctx, kModelSlotModelVariant) == 1) {
        if (const ApiSession* session = ApiFindSessionOfContext(ctx)) {
            ApiSetLastError(session->handle, kFeatureAbsent);
        }
        return -1;
    }
    return ApiListPublicValues(ctx, out, ItemId(SettingItem::zdmEmulation));
}

INT TwoPlaneStamps(SettingContext* ctx, DWORD* out) {
    static constexpr struct {
        WORD page;
        WORD control;
        DWORD value;
    } kChoices[] = {{1022, 2878, 1}, {1023, 2879, 2}};
    INT count = 0;
    for (const auto& choice : kChoices) {
        if (ApiIsFeatureOptionUsable(ctx, choice.page, choice.control,
                                     kApiUsableNotConstrained | kApiUsableNotHidden)) {
            if (out != nullptr) {
                out[count] = choice.value;
            }
            ++count;
        }
    }
    return count;
}

INT AuthenticationModes(SettingContext* ctx, DWORD* out) {
    if (!ApiIsItemUsable(ctx, ItemId(SettingItem::zdmPrnFuncAuthenticationMode))) {
        return 0;
    }
    const INT count = SecureMode(ctx) ? 3 : 2;
    for (INT i = 0; out != nullptr && i < count; ++i) {
        out[i] = static_cast<DWORD>(i);
    }
    return count;
}

INT LoadShareValues(SettingContext* ctx, DWORD* out) {
    LoadShareValueRow table[kApiLoadShareRows];
    const DWORD rows = ApiGetLoadShareTable(ctx, table);
    INT count = 0;
    for (DWORD i = 0; i < rows; ++i) {
        if (table[i].usable != 0) {
            if (out != nullptr) {
                out[count] = static_cast<DWORD>(table[i].publicValue);
            }
            ++count;
        }
    }
    return count;
}

INT PresetIds(SettingContext* ctx, DWORD* out) {
    const INT count = CfgGetPresetCount(ctx);
    for (INT i = 0; out != nullptr && i < count; ++i) {
        out[i] = static_cast<DWORD>(i + 1);
    }
    return count < 0 ? 0 : count;
}

INT PresetNames(SettingContext* ctx, char* out) {
    const ApiSession* session = ApiFindSessionOfContext(ctx);
    const INT count =
        session != nullptr ? ApiGetCaps(session->handle, 85, nullptr) : PresetIds(ctx, nullptr);
    if (out == nullptr || count <= 0) {
        return count;
    }
    std::unique_ptr<WCHAR[]> name(new (std::nothrow) WCHAR[kPresetNameChars + 1]);
    if (name == nullptr) {
        return count;
    }
    const WCHAR* ini = CfgGetDriverIniPath(ctx);
    const WCHAR* section = StgGetPrinterName(ctx);
    for (INT i = 0; i < count; ++i) {
        WCHAR key[kCfgListNameChars] = {};
        CfgFormatPresetKey(key, i, kCfgPresetKeyName);
        name[0] = 0;
        // A preset another user keeps to themselves keeps its place in the
        // list (the ids stay the slots) but not its name.
        if (CfgIsPresetShown(ctx, i)) {
            CfgReadIniString(section, key, u"", name.get(), kPresetNameChars, ini);
        }
        name[kPresetNameChars] = 0;
        char* slot = out + static_cast<std::size_t>(i) * kApiCapsSlotBytes;
        if (WideCharToMultiByte(CP_ACP, 0, name.get(), -1, slot, kApiCapsSlotBytes, nullptr,
                                nullptr) == 0) {
            // Too long for the slot: as much as fits in 63 bytes, ended.
            std::memset(slot, 0, kApiCapsSlotBytes);
            WideCharToMultiByte(CP_ACP, 0, name.get(), -1, slot, kApiCapsSlotBytes - 1, nullptr,
                                nullptr);
            slot[kApiCapsSlotBytes - 1] = 0;
        }
    }
    return count;
}

INT WatermarkKinds(SettingContext* ctx, DWORD* out) {
    if (!ApiIsItemUsable(ctx, ItemId(SettingItem::zdmFuncSelectWaterMark))) {
        return 0;
    }
    const bool overlay =
        ApiIsFeatureOptionUsable(ctx, kEditPage, kOverlayButton, kApiUsableNotConstrained);
    const bool custom = ApiGetVersion() >= 3 && ApiIsApiFunction1Enabled(ctx);
    DWORD rows = 0;
    const INT* kinds = ApiGetWatermarkKindTable(&rows);
    INT count = 0;
    for (DWORD i = 0; i < rows; ++i) {
        if ((kinds[i] == 3 && !overlay) || (kinds[i] == 128 && !custom)) {
            continue;
        }
        if (out != nullptr) {
            out[count] = static_cast<DWORD>(kinds[i]);
        }
        ++count;
    }
    return count;
}

// The name of the stamp loaded now, into a slot (empty without one).
void CopyStampName(SettingContext* ctx, char* slot) {
    slot[0] = 0;
    const LONG_PTR kind = StgGetItem(ctx, SettingItem::zdmWmKind);
    ItemRecord* record = kind == 1 || kind == 128 ? StgFindItem(ctx, SettingItem::wdmWmCharName)
                         : kind == 2 || kind == 3 ? StgFindItem(ctx, SettingItem::wdmWmImageName)
                                                  : nullptr;
    const BYTE* text = record != nullptr ? StgItemStorage(ctx, record) : nullptr;
    if (text != nullptr) {
        std::size_t n = 0;
        while (n < kStampNameBytes - 1 && text[n] != 0) {
            ++n;
        }
        std::memcpy(slot, text, n);
        slot[n] = 0;
    }
}

// The stored stamps after the custom watermark (slot 256): their ids or
// their names.  Each stamp is loaded in turn and the settings are rolled
// back afterwards.
INT StoredStamps(SettingContext* ctx, DWORD* ids, char* names) {
    if (!ApiIsItemUsable(ctx, ItemId(SettingItem::zdmFuncSelectWaterMark))) {
        return 0;
    }
    INT stamps = CfgGetStampCount(ctx);
    stamps = stamps < 0 ? 0 : stamps;
    if (ids == nullptr && names == nullptr) {
        return stamps + 1;
    }
    if (ids != nullptr) {
        ids[0] = kStampCustomSlot;
    } else {
        names[0] = 0;
    }
    FmPushSettingsHistory(ctx);
    for (INT i = 0; i < stamps; ++i) {
        CfgLoadStamp(ctx, i);
        if (ids != nullptr) {
            ids[i + 1] = static_cast<DWORD>(StgGetItem(ctx, SettingItem::zdmWmID)) + 1;
        } else {
            CopyStampName(ctx, names + static_cast<std::size_t>(i + 1) * kApiCapsSlotBytes);
        }
    }
    FmPopSettingsHistory(ctx, 1);
    return stamps + 1;
}

} // namespace

INT ApiCapsJob(SettingContext* ctx, DWORD item, void* buffer) {
    auto* values = static_cast<DWORD*>(buffer);
    auto* names = static_cast<char*>(buffer);
    for (const ApiCapsFlag& row : kJobNodeFlags) {
        if (row.caps == item) {
            return ApiHasItemNode(ctx, nullptr, row.setting) ? 1 : 0;
        }
    }
    for (const ApiCapsFlag& row : kJobUsableFlags) {
        if (row.caps == item) {
            return ApiIsItemUsable(ctx, row.setting) ? 1 : 0;
        }
    }
    for (const ApiCapsFlag& row : kJobShownFlags) {
        if (row.caps == item) {
            return ApiIsItemOptionUsable(ctx, row.setting, 0,
                                         kApiUsableNotConstrained | kApiUsableNotHidden)
                       ? 1
                       : 0;
        }
    }
    switch (item) {
    case 1:
        return 1;
    case 18:
        return JobTypes(ctx, values);
    case 30:
        return WatermarkKinds(ctx, values);
    case 32:
        return StoredStamps(ctx, values, nullptr);
    case 33:
        return StoredStamps(ctx, nullptr, names);
    case 45:
        return Emulations(ctx, values);
    case 49:
        return CfgIsCompanionInstalled(kCfgCompanionJobBinding, ctx) ? 1 : 0;
    case 50:
    case 51:
        return StgGetItem(ctx, SettingItem::zdmOutputOptionTypeHDD) != 0 ? 1 : 0;
    case 57: {
        HANDLE printer = ctx->printer;
        return ApiIsApiFunction4Enabled(&printer) ? 1 : 0;
    }
    case 74:
        return ApiGetVersion() > 9 ? 1 : 0;
    case 95:
        return ApiGetVersion() > 12 ? 1 : 0;
    case 77:
        return TwoPlaneStamps(ctx, values);
    case 82:
        return Authentication(ctx);
    case 83:
        return TextLength(ctx, ItemId(SettingItem::zdmJOBPassword));
    case 85:
        return PresetIds(ctx, values);
    case 86:
        return PresetNames(ctx, names);
    case 89:
        return ApiIsItemUsable(ctx, ItemId(SettingItem::zdmPrnFuncAuthenticationMode))
                   ? static_cast<INT>(StgGetItem(ctx, SettingItem::zdmPrnFuncAuthenticationMode))
                   : 0;
    case 90:
        return TextLength(ctx, ItemId(SettingItem::wdmAuthenticationUserName));
    case 91:
        return TextLength(ctx, ItemId(SettingItem::wdmAuthenticationPassword));
    case 92:
        return AuthenticationModes(ctx, values);
    case 93:
        return LoadShareValues(ctx, values);
    case CapsItemId(CapsItem::Special):
        return static_cast<INT>(StgGetItem(ctx, SettingItem::zdmMachineTypeColor));
    default:
        return 0;
    }
}
