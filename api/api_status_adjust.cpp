// The colour adjustment and print-quality status items: adjustments that
// exist for the whole page and per object kind (a set edits the setting the
// user interface would edit now, a read reports all four), the colour
// balance, the quality macros and toner save.
#include "api/api_status_handlers.h"
#include "api/api_status_layouts.h"

#include "api/api_caps.h"
#include "api/api_support.h"
#include "config/cfg_quality_list.h"
#include "description/item_validate.h"
#include "description/rule_evaluator.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"

namespace {

// Handles set, verify and get requests for adjustment, colour balance, quality macro and toner
// save records. A set checks the record against the session's caps and the values allowed for the
// setting, then writes settings in the context and returns 1, or -1 when it refuses. A verify
// compares the stored settings with the same record. A get fills the record if one is given and
// returns its size, so a null record asks for the size alone. Adjustments and colour balance go
// through shared helpers that redirect a page setting to the object kind being adjusted.
constexpr DWORD kColorModeCaps = 61;
constexpr DWORD kPrintMacroCaps = 266;
constexpr DWORD kBalanceMacroCaps = 268;
constexpr DWORD kTonerSavePlaceCaps = 274;
constexpr DWORD kTonerSaveValuesCaps = 275;

// As a SHORT this is still 255, so it compares equal to the value field of the record without sign
// trouble.
constexpr DWORD kColorModeOfPhotos = 255;
// This value in a record does not name a saved quality. It asks for the settings as they stand now
// to be used as the user quality.
constexpr DWORD kCurrentAsUserQuality = kStgOwnQuality;
// Saved user qualities are numbered from here, so the quality index is the macro value minus this
// constant. The same value in the balance macro field selects a user quality.
constexpr DWORD kFirstUserQuality = kStgFirstUserPlace;
constexpr INT kScratchQualitySlot = kStgOwnQualitySlot;

// The whole-page setting of an adjustment item, and the caps item that
// gates it (0: none).
struct AdjustItem {
    DWORD item;
    SettingItem setting;
    DWORD caps;
};
// Items 39 to 42 and 46 have no caps gate. Items 267 and 269 are refused unless caps 278 and 281
// are offered, and ApiSetObjectAdjust ties these two to the colour matching switch as well. A new
// single adjustment needs a row here, since an item without one gets -1 from the set, verify and
// get handlers.
constexpr AdjustItem kAdjustItems[] = {
    {39, SettingItem::zdmColorMode, 0},
    {40, SettingItem::zdmBrightness, 0},
    {41, SettingItem::zdmContrast, 0},
    {42, SettingItem::zdmSaturation, 0},
    {46, SettingItem::zdmQualityFuncColorRevision, 0},
    {267, SettingItem::zdmICMIntent, 278},
    {269, SettingItem::zdmColorMatchingMode, 281},
};

// Returns a pointer into the constant table, so nobody frees it. Null means that the item is not a
// single adjustment, and callers must test for it.
const AdjustItem* FindAdjust(DWORD item) {
    for (const AdjustItem& a : kAdjustItems) {
        if (a.item == item) {
            return &a;
        }
    }
    return nullptr;
}

// Passes no buffer and uses only the returned count. Both -1 and 0 mean that there is nothing to
// choose from.
bool HandlerOffers(SettingContext* ctx, DWORD caps) {
    const INT count = ApiCallCapsHandler(ctx, caps, nullptr);
    return count != -1 && count != 0;
}

// Keeps the low 16 bits and reads them as signed, so a stored 0xFFFB comes back as -5.
SHORT Get16(SettingContext* ctx, SettingItem item) {
    return static_cast<SHORT>(StgGetItem(ctx, item) & 0xFFFF);
}

// The setting the adjustment edits now: the page setting or its twin of
// the object adjusted.
SettingItem Adjusted(SettingContext* ctx, SettingItem setting) {
    // ApiAdjustedItem works with item numbers, so the setting is turned into a number and back. If
    // the number that comes back is not a known setting, the page setting itself is used.
    return SettingItemFromNumber(ApiAdjustedItem(ctx, ItemId(setting))).value_or(setting);
}

// The value set into the setting the adjustment edits now.
void SetAdjusted(SettingContext* ctx, SettingItem setting, SHORT value) {
    StgSetItem(ctx, Adjusted(ctx, setting), value);
}

// Compares both sides as unsigned 16-bit values. A record value of -5 becomes 65531, which matches
// a stored 0xFFFB. Without the cast the masked setting could never equal a negative value.
bool AdjustedHolds(SettingContext* ctx, SettingItem setting, SHORT value) {
    return (StgGetItem(ctx, Adjusted(ctx, setting)) & 0xFFFF) == static_cast<WORD>(value);
}

// The page value and the text, line and image twins into four i16.
void GetWithTwins(SettingContext* ctx, SettingItem setting, SHORT* out) {
    // The caller must supply room for four values: the page first, then objects 0 to 2.
    out[0] = Get16(ctx, setting);
    for (DWORD object = 0; object < 3; ++object) {
        const std::optional<SettingItem> twin =
            SettingItemFromNumber(ApiObjectVariantItem(ctx, ItemId(setting), object));
        // An object without a twin of this setting reports the page value again, so no slot is
        // left unset.
        out[1 + object] = Get16(ctx, twin.value_or(setting));
    }
}

// The red, green and blue balance settings.
constexpr SettingItemRun kColorBalance{SettingItem::zdmColorBalanceR,
                                       SettingItem::zdmColorBalanceB};
// The colour balance handlers index the run with 0 to 2 and dereference the result of
// SettingItemAt without a test. That holds only while the run has exactly three settings.
static_assert(ItemRunLength(kColorBalance) == 3);

} // namespace

// --- Single adjustments (colour mode, brightness, contrast, saturation, colour
// revision, ICM intent, colour-matching mode) ----------------------------------------------

INT ApiSetObjectAdjust(SettingContext* ctx, DWORD item, void* record, BYTE*, DWORD) {
    // Runs through its checks from the general to the particular and writes a single setting at
    // the very end, so a refusal leaves the settings as they were.
    const AdjustItem* a = FindAdjust(item);
    if (record == nullptr || a == nullptr) {
        return -1;
    }
    if (a->caps != 0 && !ApiIsSessionCapsOffered(ctx, a->caps)) {
        return -1;
    }
    const LONG_PTR matching = StgGetItem(ctx, SettingItem::zdmColorMatching);
    // The two items exclude each other: the ICM intent can be set only while zdmColorMatching is
    // nonzero, the matching mode only while it is 0.
    if ((item == 267 && matching == 0) || (item == 269 && matching != 0)) {
        return -1;
    }
    const SHORT value = static_cast<const AdjustStatusRecord*>(record)->value;
    // Tests the value against the page setting, even if the write later goes to the twin of an
    // object.
    if (!ApiStatusValueAllowed(ctx, a->setting, value)) {
        return -1;
    }
    // Sets the upper bound for profile values. With three profiles, 200 to 202 pass and 203 is
    // refused.
    if (item == 269 && value >= kApiFirstProfileValue + ApiGetProfileCount(ctx)) {
        return -1; // values from 200 name the user's profiles
    }
    if (a->setting == SettingItem::zdmColorMode &&
        value == static_cast<SHORT>(kColorModeOfPhotos)) {
        // Being an allowed value is not enough for 255: the colour mode caps list must hold it
        // too.
        if (ApiCapsListHolds(ctx, kColorModeCaps, kColorModeOfPhotos, TRUE) != 1) {
            return -1;
        }
        // Applies only when objects are adjusted one by one (adjust mode 1). Object 2 is the image
        // kind in the order GetWithTwins uses. In other adjust modes 255 is accepted for the page.
        if (StgGetItem(ctx, SettingItem::zdmAdjustMode) == 1 &&
            StgGetItem(ctx, SettingItem::zdmAdjustObject) != 2) {
            return -1; // a mode for photos only
        }
    }
    SetAdjusted(ctx, a->setting, value);
    return 1;
}

// Looks at the setting the adjustment edits now, so the adjust mode and object must be the same as
// at the set for the comparison to mean anything. The text, line and image fields of the record
// are not compared.
INT ApiVerifyObjectAdjust(SettingContext* ctx, DWORD item, void* record, BYTE*, DWORD) {
    const AdjustItem* a = FindAdjust(item);
    if (record == nullptr || a == nullptr) {
        return -1;
    }
    return AdjustedHolds(ctx, a->setting, static_cast<const AdjustStatusRecord*>(record)->value)
               ? 1
               : -1;
}

// The caps gate comes before the null test, so even a size request gets -1 when the item is not
// offered.
INT ApiGetObjectAdjust(SettingContext* ctx, DWORD item, void* record, DWORD) {
    const AdjustItem* a = FindAdjust(item);
    if (a == nullptr || (a->caps != 0 && !ApiIsSessionCapsOffered(ctx, a->caps))) {
        return -1;
    }
    if (record != nullptr) {
        auto* r = static_cast<AdjustStatusRecord*>(record);
        SHORT values[4] = {};
        GetWithTwins(ctx, a->setting, values);
        r->value = values[0];
        r->textValue = values[1];
        r->lineValue = values[2];
        r->imageValue = values[3];
    }
    return sizeof(AdjustStatusRecord);
}

// --- Colour balance --------------------------------------------------------------------------

INT ApiSetColorBalance(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    if (record == nullptr) {
        return -1;
    }
    const auto* r = static_cast<const ColorBalanceStatusRecord*>(record);
    // Checks all three channels before the second loop writes the first one. A bad blue value
    // therefore cannot leave red and green already changed.
    for (DWORD i = 0; i < 3; ++i) {
        if (!ApiStatusValueAllowed(ctx, *SettingItemAt(kColorBalance, static_cast<int>(i)),
                                   r->values[0][i])) {
            return -1;
        }
    }
    for (DWORD i = 0; i < 3; ++i) {
        // Only row 0 of the record is read by a set. Which setting it lands in, page or object
        // twin, is decided by SetAdjusted.
        SetAdjusted(ctx, *SettingItemAt(kColorBalance, static_cast<int>(i)), r->values[0][i]);
    }
    return 1;
}

INT ApiVerifyColorBalance(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    if (record == nullptr) {
        return -1;
    }
    const auto* r = static_cast<const ColorBalanceStatusRecord*>(record);
    // Compares row 0 with the settings edited now, the same row and targets that the set uses.
    for (DWORD i = 0; i < 3; ++i) {
        if (!AdjustedHolds(ctx, *SettingItemAt(kColorBalance, static_cast<int>(i)),
                           r->values[0][i])) {
            return -1;
        }
    }
    return 1;
}

INT ApiGetColorBalance(SettingContext* ctx, DWORD, void* record, DWORD) {
    if (record != nullptr) {
        auto* r = static_cast<ColorBalanceStatusRecord*>(record);
        for (DWORD i = 0; i < 3; ++i) {
            SHORT values[4] = {};
            GetWithTwins(ctx, *SettingItemAt(kColorBalance, static_cast<int>(i)), values);
            // GetWithTwins delivers one channel for four kinds, while the record is laid out by
            // kind and then channel. This loop turns the one into the other: the green value of
            // the lines goes to values[2][1].
            for (int kind = 0; kind < 4; ++kind) {
                r->values[kind][i] = values[kind];
            }
        }
    }
    return sizeof(ColorBalanceStatusRecord);
}

// --- Quality macros --------------------------------------------------------------------------

INT ApiSetQualityMacro(SettingContext* ctx, DWORD item, void* record, BYTE*, DWORD) {
    // An item without a switch setting is refused here. The number is only tested against 0, and
    // the switch is written below by its name.
    if (record == nullptr || ApiFindItemSwitchSetting(item, nullptr) == 0) {
        return -1;
    }
    const auto* r = static_cast<const QualityMacroStatusRecord*>(record);
    // The two lists may be offered separately. They decide which record fields count, both here
    // and in the verify.
    const bool printList = HandlerOffers(ctx, kPrintMacroCaps);
    const bool balanceList = HandlerOffers(ctx, kBalanceMacroCaps);
    if (r->enabled != 0) {
        // A saved user quality, or the current settings as one.
        if (!ApiStatusValueAllowed(ctx, SettingItem::zdmUserPrintMacro, r->userMacro)) {
            return -1;
        }
        // Saves the current settings into the scratch slot, which makes them the user quality.
        // Nothing is loaded, since the settings are already in force.
        if (r->userMacro == kCurrentAsUserQuality) {
            CfgSaveQuality(ctx, kScratchQualitySlot);
        } else {
            // A saved quality needs the user macro item to be selectable and a value not below the
            // first user place. The second test keeps the index passed to CfgLoadQuality from
            // going negative.
            if (!ApiIsItemSelectable(ctx, ItemId(SettingItem::zdmUserPrintMacro)) ||
                r->userMacro < kFirstUserQuality) {
                return -1;
            }
            // Turns the macro value into an index: the first user place gives 0, the next one 1.
            CfgLoadQuality(ctx, static_cast<INT>(r->userMacro - kFirstUserQuality));
        }
        // The switch and macro are written after the quality is loaded, so the record's values
        // stand whatever the load has set.
        ApiWriteStatusSetting(ctx, SettingItem::zdmUseUserMacro, r->enabled);
        ApiWriteStatusSetting(ctx, SettingItem::zdmUserPrintMacro, r->userMacro);
        // Without a print macro list the balance macro has to show that a user quality is in use,
        // so it gets the first user place.
        if (!printList && balanceList) {
            StgSetItem(ctx, SettingItem::zdmBalanceMacro, kFirstUserQuality);
        }
        return 1;
    }
    // A field is checked only if its list is offered; otherwise its content is ignored. Both
    // checks come before the first write.
    if ((printList && !ApiStatusValueAllowed(ctx, SettingItem::zdmPrintMacro, r->printMacro)) ||
        (balanceList &&
         !ApiStatusValueAllowed(ctx, SettingItem::zdmBalanceMacro, r->balanceMacro))) {
        return -1;
    }
    StgSetItem(ctx, SettingItem::zdmUseUserMacro, 0);
    if (printList) {
        ApiWriteStatusSetting(ctx, SettingItem::zdmPrintMacro, r->printMacro);
    }
    if (balanceList) {
        // The media type's rules choose the balance's defaults first.
        StgSetItem(ctx, SettingItem::wdmUIStart, 1);
        // Gives the rules a known user macro to start from. The setting is read again further
        // down, so a change made by the rules is respected.
        StgSetItem(ctx, SettingItem::zdmUserPrintMacro, kFirstUserQuality);
        if (const ItemNode* node = ApiFindItemNode(ItemId(SettingItem::zdmMediaType), ctx)) {
            DscRunNodeTransacts(node, ctx);
        }
        // Ends the state raised for the rules. This runs whether or not a media type node was
        // found, so the flag does not stay at 1.
        StgSetItem(ctx, SettingItem::wdmUIStart, 0);
        // Must follow the rules, which could otherwise replace the caller's choice with their
        // default.
        ApiWriteStatusSetting(ctx, SettingItem::zdmBalanceMacro, r->balanceMacro);
        // A balance macro at the first user place stands for a saved quality, so one is loaded. If
        // zdmUserPrintMacro still holds the first user place, the index is 0.
        if (r->balanceMacro == kFirstUserQuality) {
            CfgLoadQuality(ctx, static_cast<INT>(StgGetItem(ctx, SettingItem::zdmUserPrintMacro)) -
                                    static_cast<INT>(kFirstUserQuality));
        }
    }
    return 1;
}

// Follows the branches of the set: with enabled nonzero only the user macro and the switch are
// compared, otherwise only the lists that are offered.
INT ApiVerifyQualityMacro(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    if (record == nullptr) {
        return -1;
    }
    const auto* r = static_cast<const QualityMacroStatusRecord*>(record);
    auto holds = [ctx](SettingItem item, DWORD value) {
        return ApiReadStatusSetting(ctx, item) == value;
    };
    if (r->enabled != 0) {
        if (!holds(SettingItem::zdmUserPrintMacro, r->userMacro)) {
            return -1;
        }
    } else {
        if (HandlerOffers(ctx, kPrintMacroCaps) &&
            !holds(SettingItem::zdmPrintMacro, r->printMacro)) {
            return -1;
        }
        if (HandlerOffers(ctx, kBalanceMacroCaps)) {
            // The set loads a saved quality for this value. It is accepted here without comparing
            // the balance macro or the switch.
            if (r->balanceMacro == kFirstUserQuality) {
                return 1;
            }
            if (!holds(SettingItem::zdmBalanceMacro, r->balanceMacro)) {
                return -1;
            }
        }
    }
    return holds(SettingItem::zdmUseUserMacro, r->enabled) ? 1 : -1;
}

INT ApiGetQualityMacro(SettingContext* ctx, DWORD, void* record, DWORD) {
    if (record != nullptr) {
        auto* r = static_cast<QualityMacroStatusRecord*>(record);
        const bool printList = HandlerOffers(ctx, kPrintMacroCaps);
        const bool balanceList = HandlerOffers(ctx, kBalanceMacroCaps);
        r->printMacro = ApiReadStatusSetting(ctx, SettingItem::zdmPrintMacro);
        r->balanceMacro = ApiReadStatusSetting(ctx, SettingItem::zdmBalanceMacro);
        r->userMacro = ApiReadStatusSetting(ctx, SettingItem::zdmUserPrintMacro);
        r->enabled = ApiReadStatusSetting(ctx, SettingItem::zdmUseUserMacro);
        // With only a balance list, a saved user quality is reported as not enabled, because the
        // balance macro field already expresses it. Only the current settings used as a user
        // quality keep the stored switch value.
        if (!printList && balanceList && r->userMacro != kCurrentAsUserQuality) {
            r->enabled = 0;
        }
    }
    return sizeof(QualityMacroStatusRecord);
}

// --- Toner save ---------------------------------------------------------------------------

INT ApiSetTonerSave(SettingContext* ctx, DWORD item, void* record, BYTE*, DWORD) {
    if (record == nullptr) {
        return -1;
    }
    const auto* r = static_cast<const TonerSaveStatusRecord*>(record);
    // The result gives the place of toner save: 0 and -1 mean that it is not available, and 2 ties
    // it to the custom quality macro.
    const INT place = ApiCallCapsHandler(ctx, kTonerSavePlaceCaps, nullptr);
    if (place == 0 || place == -1) {
        return -1;
    }
    if (place == 2 && !ApiIsCustomQualityMacro(ctx)) {
        ApiSetSessionError(ctx, kStatusErrUserMacro); // offered only with the user quality
        return -1;
    }
    const std::optional<SettingItem> sw =
        SettingItemFromNumber(ApiFindItemSwitchSetting(item, nullptr));
    // The value matters only when toner save is being turned on, or when the item has no switch at
    // all. Turning it off leaves the stored value alone for the next time.
    if (!sw || r->enabled != 0) {
        // A caps result of 1 means there is a single value. The request passes only if it names
        // the value already stored, and nothing is written.
        if (ApiCallCapsHandler(ctx, kTonerSaveValuesCaps, nullptr) == 1) {
            if (ApiReadStatusSetting(ctx, SettingItem::zdmTonerSave) != r->value) {
                return -1; // a single value cannot change
            }
        } else {
            if (!ApiStatusValueAllowed(ctx, SettingItem::zdmTonerSave, r->value)) {
                return -1;
            }
            ApiWriteStatusSetting(ctx, SettingItem::zdmTonerSave, r->value);
        }
    }
    // The switch is written last, so a refused value does not turn toner save on.
    if (sw) {
        ApiWriteStatusSetting(ctx, *sw, r->enabled);
    }
    return 1;
}

INT ApiVerifyTonerSave(SettingContext* ctx, DWORD item, void* record, BYTE*, DWORD) {
    const std::optional<SettingItem> sw =
        SettingItemFromNumber(ApiFindItemSwitchSetting(item, nullptr));
    if (record == nullptr || !sw) {
        return -1;
    }
    const auto* r = static_cast<const TonerSaveStatusRecord*>(record);
    if (r->enabled == 0) {
        return 1;
    }
    // When the record asks for toner save, the switch and the value must both match.
    return ApiReadStatusSetting(ctx, *sw) == r->enabled &&
                   ApiReadStatusSetting(ctx, SettingItem::zdmTonerSave) == r->value
               ? 1
               : -1;
}

INT ApiGetTonerSave(SettingContext* ctx, DWORD item, void* record, DWORD) {
    if (record != nullptr) {
        auto* r = static_cast<TonerSaveStatusRecord*>(record);
        const std::optional<SettingItem> sw =
            SettingItemFromNumber(ApiFindItemSwitchSetting(item, nullptr));
        // An item without a switch reports 0 here. The value is reported in either case, even
        // while toner save is off.
        r->enabled = sw ? ApiReadStatusSetting(ctx, *sw) : 0;
        r->value = ApiReadStatusSetting(ctx, SettingItem::zdmTonerSave);
    }
    return sizeof(TonerSaveStatusRecord);
}
