// Caps items of colour and quality: colour, resolutions, colour modes and
// adjustments with their bounds, the print-quality macros and saved
// qualities, toner saving and colour matching.
#include "api/api_caps.h"

#include "api/api_library_routines.h"
#include "api/api_session.h"
#include "api/api_support.h"
#include "config/cfg_quality_list.h"
#include "description/node_queries.h"
#include "platform/kernel/text.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/page_ids.h"
#include "settings/predicates_lock.h"
#include "settings/private_fields.h"
#include "settings/settings_history.h"
#include "uicommon/ui_device_caps.h"

#include <memory>
#include <new>

namespace {

constexpr DWORD kQualityNameBytes = 33;
constexpr DWORD kQualityPage = PageId(UiPage::ZPD_IDD_PRINTQUALITY);
constexpr DWORD kUserOthersPage = PageId(UiPage::ZPD_IDD_DIALOG_USER_OTHERS);
// SavedQualities always lists this value first. By the rule for quality values it names slot 160 -
// 32 = 128.
constexpr DWORD kCustomQuality = 160;
constexpr DWORD kFirstQualityValue = 32; // value v names quality slot v - 32
constexpr DWORD kApiFunctionMode = 255;
constexpr INT kProfileNameChars = 64;

constexpr ApiCapsFlag kColorNodeFlags[] = {{55, 144},  {60, 128}, {62, 138},  {63, 139},
                                           {64, 140},  {65, 141}, {257, 129}, {70, 163},
                                           {270, 176}, {273, 154}};

// A colour machine answers 1 unless colour is locked; under the lock, the lock information has to
// be 2.
INT IsColor(SettingContext* ctx) {
    if (StgGetItem(ctx, SettingItem::zdmMachineTypeColor) != 1) {
        return 0;
    }
    if (StgIsColorLocked(ctx)) {
        return StgGetItem(ctx, SettingItem::wdmLock008Info) == 2 ? 1 : 0;
    }
    return 1;
}

// The low 16 bits of a bound of the setting's option record; 65535 without.
INT AdjustBound(SettingContext* ctx, DWORD item) {
    static constexpr WORD kSettings[] = {138, 139, 140, 141};
    // The items come in pairs per setting, maximum first: 258 and 259 give index 0 (setting 138),
    // and 264 and 265 give index 3 (setting 141). Item 261 is (261 - 258) / 2 = 1, setting 139,
    // and odd, so it asks the minimum.
    const DWORD setting = kSettings[(item - 258) / 2];
    const bool maximum = (item - 258) % 2 == 0;
    const ItemNode* node = DscFindEffectiveItemNode(ctx, setting);
    INT minimum = 0, maximumValue = 0;
    if (node == nullptr || !DscGetNodeNumericRecord(node, nullptr, &minimum, &maximumValue)) {
        return 0xFFFF;
    }
    // The cast to WORD drops the sign: a minimum of -5 is answered as 65531, so a caller has to
    // read the low 16 bits as signed.
    return static_cast<INT>(static_cast<WORD>(maximum ? maximumValue : minimum));
}

// Runs a list with the object-wise adjustment off, putting it back after.
template <typename List> INT WithAdjustmentOff(SettingContext* ctx, List list) {
    // Only a mode of exactly 1 is switched off and later put back; other values are left alone.
    // The list has to run between the two writes, and it must not return past the second one.
    const bool changed = StgGetItem(ctx, SettingItem::zdmAdjustMode) == 1;
    if (changed) {
        StgSetItem(ctx, SettingItem::zdmAdjustMode, 0);
    }
    const INT answer = list();
    if (changed) {
        StgSetItem(ctx, SettingItem::zdmAdjustMode, 1);
    }
    return answer;
}

INT ColorModes(SettingContext* ctx, DWORD* out) {
    INT count = WithAdjustmentOff(
        ctx, [&] { return ApiListPublicValues(ctx, out, ItemId(SettingItem::zdmColorMode)); });
    // Without public colour modes the answer is 0, and the extra mode below is not offered on its
    // own.
    if (count == -1) {
        return 0;
    }
    // The extra mode goes after the public ones: with three of them, out[3] becomes 255 and the
    // answer is 4. The count call takes the same path, so the caller's buffer has room for it.
    if (ApiIsApiFunction2Enabled(ctx)) {
        if (out != nullptr) {
            out[count] = kApiFunctionMode;
        }
        ++count;
    }
    return count;
}

INT MatchingModes(SettingContext* ctx, DWORD* out) {
    INT count = WithAdjustmentOff(ctx, [&] {
        return ApiListPublicValues(ctx, out, ItemId(SettingItem::zdmColorMatchingMode));
    });
    if (count == -1) {
        return 0;
    }
    // Profiles follow the public modes as consecutive values from kApiFirstProfileValue.
    // MatchingModeNames appends their names in the same order, so that value and name share an
    // index; a change here needs the same change there.
    const INT profiles = ApiGetProfileCount(ctx);
    for (INT i = 0; i < profiles; ++i) {
        if (out != nullptr) {
            out[count] = static_cast<DWORD>(kApiFirstProfileValue) + static_cast<DWORD>(i);
        }
        ++count;
    }
    return count;
}

INT MatchingModeNames(SettingContext* ctx, DWORD item, char* out) {
    const INT names = WithAdjustmentOff(ctx, [&] {
        return ApiNamesFromValueMap(ctx, item, out, ItemId(SettingItem::zdmColorMatchingMode),
                                    kApiCapsSlotBytes, 1);
    });
    if (names == -1) {
        return 0;
    }
    const INT profiles = ApiGetProfileCount(ctx);
    if (out == nullptr) {
        return names + profiles;
    }
    INT answer = names + profiles;
    for (INT i = 0; i < profiles; ++i) {
        WCHAR name[kProfileNameChars + 1] = {};
        ApiSelectProfile(ctx, i, name);
        name[kProfileNameChars] = 0;
        // Profile i goes to slot names + i, behind the names of the public modes. If the ANSI text
        // and its NUL need more than 64 bytes, the conversion returns 0 and the whole answer
        // becomes -1, though the remaining profiles are still converted.
        if (WideCharToMultiByte(CP_ACP, 0, name, -1,
                                out + static_cast<std::size_t>(names + i) * kApiCapsSlotBytes,
                                kApiCapsSlotBytes, nullptr, nullptr) == 0) {
            answer = -1;
        }
    }
    return answer;
}

// The custom quality is always present, so the answer is at least 1. Saved qualities add to it
// only when the print macro setting is selectable and some are stored.
INT SavedQualities(SettingContext* ctx, DWORD* out) {
    if (out != nullptr) {
        out[0] = kCustomQuality;
    }
    if (!ApiIsItemSelectable(ctx, ItemId(SettingItem::zdmUserPrintMacro))) {
        return 1;
    }
    const INT count = CfgGetQualityCount(ctx);
    if (count <= 0) {
        return 1;
    }
    if (out != nullptr) {
        // Loading a quality overwrites current settings, so the loop runs between a push and a pop
        // of the settings history. The count call skips all of this.
        FmPushSettingsHistory(ctx);
        for (INT i = 0; i < count; ++i) {
            CfgLoadQuality(ctx, i);
            // The value is read back from the setting that the load has just filled, not computed
            // from i.
            out[i + 1] = static_cast<DWORD>(StgGetItem(ctx, SettingItem::zdmUserPrintMacro));
        }
        FmPopSettingsHistory(ctx, 1);
    }
    return count + 1;
}

INT SavedQualityNames(SettingContext* ctx, char* out) {
    const INT count = SavedQualities(ctx, nullptr);
    if (out == nullptr) {
        return count;
    }
    std::unique_ptr<DWORD[]> values(new (std::nothrow) DWORD[count]);
    std::unique_ptr<WCHAR[]> text(new (std::nothrow) WCHAR[kTextBufferChars]());
    if (values == nullptr || text == nullptr) {
        return count;
    }
    // This call pushes and pops the history itself, so it has to finish before the push below.
    // Capping its answer keeps the loop inside the array.
    INT listed = SavedQualities(ctx, values.get());
    listed = listed > count ? count : listed;
    const ItemRecord* name = StgFindItem(ctx, SettingItem::wdmUserSetName);
    INT answer = listed;
    FmPushSettingsHistory(ctx);
    for (INT i = 0; i < listed; ++i) {
        // The listed value is turned back into a slot: 34 loads slot 34 - 32 = 2.
        CfgLoadQuality(ctx, static_cast<INT>(values[i]) - static_cast<INT>(kFirstQualityValue));
        // Clearing the text keeps the name of the previous quality from showing up in this slot.
        text[0] = 0;
        if (name != nullptr) {
            StgGetItemText(ctx, name, text.get());
        }
        // Cuts the name to 32 characters. Characters that take more than one ANSI byte can still
        // exceed the 33 bytes allowed; the conversion then returns 0 and the answer becomes -1.
        text[kQualityNameBytes - 1] = 0;
        if (WideCharToMultiByte(CP_ACP, 0, text.get(), -1,
                                out + static_cast<std::size_t>(i) * kApiCapsSlotBytes,
                                static_cast<INT>(kQualityNameBytes), nullptr, nullptr) == 0) {
            answer = -1;
        }
    }
    FmPopSettingsHistory(ctx, 1);
    return answer;
}

// The quality page wins when toner saving is selectable on both pages. Item 274 turns the result
// into 1 for the quality page, 2 for the other and 0 for neither.
DWORD TonerSavePage(SettingContext* ctx) {
    if (ApiIsItemSelectableOnPage(ctx, ItemId(SettingItem::zdmFuncSelectTonerSave), kQualityPage)) {
        return kQualityPage;
    }
    if (ApiIsItemSelectableOnPage(ctx, ItemId(SettingItem::zdmFuncSelectTonerSave),
                                  kUserOthersPage)) {
        return kUserOthersPage;
    }
    return 0;
}

INT TonerSaveLevels(SettingContext* ctx, DWORD* out) {
    const DWORD page = TonerSavePage(ctx);
    if (page == 0) {
        return 0;
    }
    if (ApiIsItemSelectableOnPage(ctx, ItemId(SettingItem::zdmTonerSave), page)) {
        return ApiListPublicValues(ctx, out, ItemId(SettingItem::zdmTonerSave));
    }
    // Toner saving is selectable but its level is not, so the current level is the only choice
    // listed.
    if (out != nullptr) {
        out[0] = static_cast<DWORD>(StgGetItem(ctx, SettingItem::zdmTonerSave));
    }
    return 1;
}

// Whether colour matching is offered, asked as a program asks it.
bool MatchingOffered(SettingContext* ctx) {
    const ApiSession* session = ApiFindSessionOfContext(ctx);
    // This comes back through the caps frame to item 276 of this same handler. Item 276 must
    // therefore not ask MatchingOffered itself, or the calls would not end. A failure of -1 counts
    // as not offered.
    return session != nullptr && ApiGetCaps(session->handle, 276, nullptr) > 0;
}

INT ZeroForNone(INT answer) {
    return answer < 0 ? 0 : answer;
}

} // namespace

INT ApiCapsColor(SettingContext* ctx, DWORD item, void* buffer) {
    // Both pointers view the same caller buffer, which is null in a count call; the item decides
    // which one is used.
    auto* values = static_cast<DWORD*>(buffer);
    auto* names = static_cast<char*>(buffer);
    // Items in this table are answered here and do not reach the switch.
    for (const ApiCapsFlag& row : kColorNodeFlags) {
        if (row.caps == item) {
            return ApiHasItemNode(ctx, nullptr, row.setting) ? 1 : 0;
        }
    }
    switch (item) {
    case 8:
        return IsColor(ctx);
    case 107:
        return IsColor(ctx) == 1
                   ? ApiListAllowedCapsValues(ctx, item, values, ItemId(SettingItem::dmColor))
                   : 0;
    case 54: {
        const INT count = ApiListResolutionCodes(ctx, nullptr);
        if (values == nullptr || count <= 0) {
            return count;
        }
        // The routine writes INT codes, so they are fetched into an array of their own and then
        // copied to the caller's DWORD elements. A second answer above the first count is cut to
        // it.
        std::unique_ptr<INT[]> codes(new (std::nothrow) INT[count]);
        if (codes == nullptr) {
            return -1;
        }
        INT fetched = ApiListResolutionCodes(ctx, codes.get());
        fetched = fetched > count ? count : fetched;
        for (INT i = 0; i < fetched; ++i) {
            values[i] = static_cast<DWORD>(codes[i]);
        }
        return fetched;
    }
    case 61:
        return ColorModes(ctx, values);
    case 258:
    case 259:
    case 260:
    case 261:
    case 262:
    case 263:
    case 264:
    case 265:
        return AdjustBound(ctx, item);
    case 266:
        return ApiListPublicValues(ctx, values, ItemId(SettingItem::zdmPrintMacro));
    case 267:
        return ApiNamesFromValueMap(ctx, item, names, ItemId(SettingItem::zdmPrintMacro),
                                    kApiCapsSlotBytes, 0);
    case 268:
        return ApiListPublicValues(ctx, values, ItemId(SettingItem::zdmBalanceMacro));
    case 269:
        return ApiNamesFromValueMap(ctx, item, names, ItemId(SettingItem::zdmBalanceMacro),
                                    kApiCapsSlotBytes, 0);
    case 271:
        return SavedQualities(ctx, values);
    case 272:
        return SavedQualityNames(ctx, names);
    case 274: {
        const DWORD page = TonerSavePage(ctx);
        return page == kQualityPage ? 1 : (page == kUserOthersPage ? 2 : 0);
    }
    case 275:
        return TonerSaveLevels(ctx, values);
    case 276: {
        // The kinds 0 and 1 answer 0 whatever the printer's description says. Items 277 to 279
        // depend on this answer through MatchingOffered.
        const BYTE kind = StgGetEnv(ctx, EnvField::OSKind);
        return kind == 0 || kind == 1
                   ? 0
                   : (ApiHasItemNode(ctx, nullptr, ItemId(SettingItem::zdmColorMatching)) ? 1 : 0);
    }
    case 277:
        return MatchingOffered(ctx)
                   ? ZeroForNone(ApiListPublicValues(ctx, values, ItemId(SettingItem::zdmICMType)))
                   : 0;
    case 278:
        return MatchingOffered(ctx) ? ZeroForNone(ApiListPublicValues(
                                          ctx, values, ItemId(SettingItem::zdmICMIntent)))
                                    : 0;
    case 279:
        return MatchingOffered(ctx)
                   ? ZeroForNone(ApiNamesFromValueMap(
                         ctx, item, names, ItemId(SettingItem::zdmICMIntent), kApiCapsSlotBytes, 1))
                   : 0;
    case 281:
        return MatchingModes(ctx, values);
    case 282:
        return MatchingModeNames(ctx, item, names);
    default:
        return 0;
    }
}
