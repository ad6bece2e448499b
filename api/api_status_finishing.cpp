// Finishing and cover status items: fold, manual-tray orientation, index
// rotation, back and reverse covers, the margin family (edge and corner,
// margin overlap, crop marks, creep margins) and the folding unit.
#include "api/api_status_fields.h"
#include "api/api_status_handlers.h"
#include "api/api_status_item_records.h"

#include "api/api_library_routines.h"
#include "api/api_status.h"
#include "api/api_support.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/units.h"

namespace {

// Translates between the fixed records a program passes in and the settings behind the finishing
// and cover items. Set and verify handlers answer 1 or -1; get handlers fill the record if there
// is one and return its size either way, so a null record asks for the size. Set handlers check
// the record's values before they write for good, and the covers go further with a trial on the
// live settings that is undone first. The margin family shares one gate, passed before any write,
// and turns the margin switch on after its checks.
constexpr DWORD kIndexPaper = 272; // zdmMediaType of index paper
// Stands in foldType for no folding: the set handler takes it as a request to switch off, and the
// get handler reports it while the switch is off.
constexpr DWORD kFoldingOff = 255;
// One size for the records of all get handlers here, whichever fields they use.
constexpr DWORD kFinishingRecordBytes = 32;
// Set, verify and get have to convert with the same resolution, or a stored creep margin would
// read back as another length.
constexpr DWORD kCreepResolution = 1200;

// The cover items: back cover (type by mode 0, 2, 3) and reverse cover
// (type equal to the mode).
struct CoverItem {
    // Holds whether the cover is on; mode 0 of a record clears it and touches nothing else.
    SettingItem switchSetting;
    SettingItem typeSetting;
    SettingItem traySetting;
    // Highest mode the item takes; modes run from 1 to this value, and 0 means off.
    DWORD lastMode;
    // Chooses the mode-to-type mapping in CoverType and turns on the two extra checks SetCover
    // makes for mode 3.
    bool backCover;
};
// Modes 1, 2 and 3 give types 0, 2 and 3, so type 1 has no mode here.
constexpr CoverItem kBackCover{SettingItem::zdmFuncSelectBack, SettingItem::zdmBackCoverType,
                               SettingItem::zdmBackCoverInputTray, 3, true};
// Modes 1 and 2 give types 1 and 2 unchanged, and mode 3 is refused.
constexpr CoverItem kReverseCover{SettingItem::zdmFuncSelectReverseCover,
                                  SettingItem::zdmReverseCoverType,
                                  SettingItem::zdmReverseCoverInputTray, 2, false};

// The margin family is set only while the margin switch's node is there
// and not hidden.
bool MarginGateOpen(SettingContext* ctx) {
    // Having no margin switch at all counts as open, because then nothing can hide the family. A
    // switch whose node is hidden or absent closes the gate.
    const ApiMarginSwitch margin = ApiGetMarginSwitch(ctx);
    return margin == ApiMarginSwitch::kNone || margin == ApiMarginSwitch::kShown;
}
// Called after a handler's checks have passed, so that a refused record does not turn the margin
// on. Without a margin switch it has no effect.
void MarginOn(SettingContext* ctx) {
    ApiSetMarginSwitchOn(ctx);
}

// The cover type a mode stands for; false for a mode the item lacks.
bool CoverType(const CoverItem& item, DWORD mode, DWORD* type) {
    // Mode 0 fails here too, so callers deal with "off" before asking. On failure the type is left
    // untouched.
    if (mode < 1 || mode > item.lastMode) {
        return false;
    }
    *type = item.backCover && mode >= 2 ? mode : (item.backCover ? 0 : mode);
    return true;
}

// Works in two passes: it applies the cover to the live settings as a trial, asks the rules
// whether the result holds, restores the old state, and only then writes the accepted values. The
// trial is needed because the answers are asked for with the cover already on.
INT SetCover(SettingContext* ctx, const CoverItem& item, CoverStatusRecord* r) {
    // Type, tray and outside keep their stored values, and the record's other fields are not
    // checked.
    if (r->mode == 0) {
        ApiWriteStatusSetting(ctx, item.switchSetting, 0);
        return 1;
    }
    DWORD type = 0;
    if (!CoverType(item, r->mode, &type)) {
        return -1;
    }
    // Mode 3 of the back cover is refused with duplex off, before anything is written. The reverse
    // cover skips this test.
    if (item.backCover && r->mode == 3 &&
        ApiReadStatusSetting(ctx, SettingItem::zdmFuncSelectDuplex) == 0) {
        ApiSetSessionError(ctx, kStatusErrExcluded);
        return -1;
    }
    // Checked ahead of the snapshot, so a refusal here has nothing to undo.
    if (!ApiStatusValueAllowed(ctx, item.traySetting, r->tray)) {
        return -1;
    }
    // From here on each way out must pass through ApiRestoreDevmode, or trial values would stay in
    // the settings.
    void* saved = ApiSnapshotDevmode(ctx);
    // Trial writes: the checks below have to see the cover switched on and fed from the requested
    // tray.
    ApiWriteStatusSetting(ctx, item.switchSetting, 1);
    ApiWriteStatusSetting(ctx, item.traySetting, r->tray);
    // Type 3 is tested against the trial state before it is written. A result of 5 is the one that
    // refuses it, and the last error is set before the restore.
    if (item.backCover && r->mode == 3 &&
        ApiCheckItemValue(StgFindItem(ctx, item.typeSetting), item.typeSetting, 3, ctx) == 5) {
        ApiSetSessionError(ctx, kStatusErrExcluded);
        ApiRestoreDevmode(ctx, saved, TRUE);
        return -1;
    }
    ApiWriteStatusSetting(ctx, item.typeSetting, type);
    // Asked after the trial type is in place, so the answer belongs to the requested cover and not
    // to the earlier settings.
    const bool outsideUsable =
        ApiIsItemOptionUsable(ctx, ItemId(SettingItem::zdmExtOutput2ReverseCoverOutside), 0,
                              kApiUsableNotConstrained | kApiUsableNotHidden) != FALSE;
    // The record's outside value matters only while that setting is usable; otherwise it is
    // neither checked nor written, and any number passes.
    if (outsideUsable &&
        !ApiStatusValueAllowed(ctx, SettingItem::zdmExtOutput2ReverseCoverOutside, r->outside)) {
        ApiRestoreDevmode(ctx, saved, TRUE);
        return -1;
    }
    // The trial is undone on success as well, and the same switch, type and tray are then written
    // again on the restored state.
    ApiRestoreDevmode(ctx, saved, TRUE);
    ApiWriteStatusSetting(ctx, item.switchSetting, 1);
    ApiWriteStatusSetting(ctx, item.typeSetting, type);
    ApiWriteStatusSetting(ctx, item.traySetting, r->tray);
    // Reuses the answer from the trial; the question is not asked again after the restore.
    if (outsideUsable) {
        ApiWriteStatusSetting(ctx, SettingItem::zdmExtOutput2ReverseCoverOutside, r->outside);
    }
    return 1;
}

INT VerifyCover(SettingContext* ctx, const CoverItem& item, const CoverStatusRecord* r) {
    // For mode 0 only the switch counts, matching SetCover, which leaves type and tray alone when
    // switching off.
    if (r->mode == 0) {
        return ApiReadStatusSetting(ctx, item.switchSetting) == 0 ? 1 : -1;
    }
    DWORD type = 0;
    // CoverType has to come first in this chain: it fills the type the next comparison uses, and a
    // mode out of range stops before that.
    if (!CoverType(item, r->mode, &type) || ApiReadStatusSetting(ctx, item.typeSetting) != type ||
        ApiReadStatusSetting(ctx, item.traySetting) != r->tray) {
        return -1;
    }
    // The outside value is compared only while usable, since SetCover leaves it unwritten
    // otherwise and a mismatch would then say nothing about the request.
    if (ApiIsItemOptionUsable(ctx, ItemId(SettingItem::zdmExtOutput2ReverseCoverOutside), 0,
                              kApiUsableNotConstrained | kApiUsableNotHidden) &&
        ApiReadStatusSetting(ctx, SettingItem::zdmExtOutput2ReverseCoverOutside) != r->outside) {
        return -1;
    }
    return 1;
}

INT GetCover(SettingContext* ctx, const CoverItem& item, CoverStatusRecord* r) {
    if (r == nullptr) {
        return kFinishingRecordBytes;
    }
    if (ApiReadStatusSetting(ctx, item.switchSetting) != 0) {
        const DWORD type = ApiReadStatusSetting(ctx, item.typeSetting);
        // Inverts CoverType by trying each mode, so the mapping is kept in one place. For the back
        // cover, a stored type 0 is found at mode 1 and a stored type 3 at mode 3.
        for (DWORD mode = 1; mode <= item.lastMode; ++mode) {
            DWORD t = 0;
            if (CoverType(item, mode, &t) && t == type) {
                r->mode = mode;
            }
        }
    } else {
        r->mode = 0;
    }
    // Tray and outside are reported even when the cover is off, so the stored choice stays visible
    // next to mode 0.
    r->tray = ApiReadStatusSetting(ctx, item.traySetting);
    r->outside = ApiReadStatusSetting(ctx, SettingItem::zdmExtOutput2ReverseCoverOutside);
    return kFinishingRecordBytes;
}

// The sub-type setting of a folding type (5 long fan, 6 custom, 7 program).
std::optional<SettingItem> FoldingSubSetting(DWORD foldType) {
    // Other folding types have no sub-type; the empty result tells set to ignore the record's
    // subType and get to report 0.
    switch (foldType) {
    case 5:
        return SettingItem::zdmFoldingLongFanType;
    case 6:
        return SettingItem::zdmFoldingCustomType;
    case 7:
        return SettingItem::zdmFoldingProgramType;
    default:
        return std::nullopt;
    }
}

} // namespace

// --- Fold (51) ------------------------------------------------------------------------
INT ApiStatusFoldSet(SettingContext* ctx, DWORD item, void* record, BYTE*, DWORD) {
    auto* r = static_cast<SwitchValueStatusRecord*>(record);
    const std::optional<SettingItem> on =
        SettingItemFromNumber(ApiFindItemSwitchSetting(item, nullptr));
    // Switching off skips the check of the fold type, so the value may be anything. An item
    // without a switch never takes this path, and its enabled field is ignored.
    if (on && r->enabled == 0) {
        ApiWriteStatusSetting(ctx, *on, 0);
        return 1;
    }
    if (!ApiStatusValueAllowed(ctx, SettingItem::zdmFoldType, r->value)) {
        return -1;
    }
    // Only an item with a switch is tried, and with the requested fold type, before this handler
    // writes either setting itself.
    if (on && !ApiTrySwitchOn(ctx, item, *on, SettingItem::zdmFoldType, r->value)) {
        return -1;
    }
    ApiWriteStatusSetting(ctx, SettingItem::zdmFoldType, r->value);
    // Stores the caller's own nonzero number, not a plain 1, so the get handler hands back the
    // same figure if it is kept as written.
    if (on) {
        ApiWriteStatusSetting(ctx, *on, r->enabled);
    }
    return 1;
}

INT ApiStatusFoldGet(SettingContext* ctx, DWORD item, void* record, DWORD) {
    if (auto* r = static_cast<SwitchValueStatusRecord*>(record)) {
        r->value = ApiReadStatusSetting(ctx, SettingItem::zdmFoldType);
        const std::optional<SettingItem> on =
            SettingItemFromNumber(ApiFindItemSwitchSetting(item, nullptr));
        // Without a switch setting enabled reads 0, although the fold type above is still the
        // stored one.
        r->enabled = on ? ApiReadStatusSetting(ctx, *on) : 0;
    }
    return kFinishingRecordBytes;
}

// --- Manual-tray orientation (58) --------------------------------------------------------
INT ApiStatusManualTraySet(SettingContext* ctx, DWORD item, void* record, BYTE*, DWORD) {
    auto* r = static_cast<PairStatusRecord*>(record);
    // When the item has a switch setting, value 0 turns the option off and leaves the stored
    // orientation alone, whatever second holds. Without one, 0 goes through the same checks as
    // other values.
    if (ApiFindItemSwitchSetting(item, nullptr) != 0 && r->value == 0) {
        ApiWriteStatusSetting(ctx, SettingItem::zdmExtOutput2OrientationManualTray, 0);
        return 1;
    }
    // Both values are checked before either is written, so a refused second cannot leave the pair
    // half changed.
    if (!ApiStatusValueAllowed(ctx, SettingItem::zdmExtOutput2OrientationManualTray, r->value) ||
        !ApiStatusValueAllowed(ctx, SettingItem::zdmOrientationManualTray, r->second)) {
        return -1;
    }
    ApiWriteStatusSetting(ctx, SettingItem::zdmExtOutput2OrientationManualTray, r->value);
    ApiWriteStatusSetting(ctx, SettingItem::zdmOrientationManualTray, r->second);
    return 1;
}

INT ApiStatusManualTrayVerify(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    const auto* r = static_cast<const PairStatusRecord*>(record);
    if (ApiReadStatusSetting(ctx, SettingItem::zdmExtOutput2OrientationManualTray) != r->value) {
        return -1;
    }
    // With value 0 the orientation is not compared, because the set handler may have left an older
    // one in place.
    return r->value == 0 ||
                   ApiReadStatusSetting(ctx, SettingItem::zdmOrientationManualTray) == r->second
               ? 1
               : -1;
}

INT ApiStatusManualTrayGet(SettingContext* ctx, DWORD, void* record, DWORD) {
    if (auto* r = static_cast<PairStatusRecord*>(record)) {
        r->value = ApiReadStatusSetting(ctx, SettingItem::zdmExtOutput2OrientationManualTray);
        r->second = ApiReadStatusSetting(ctx, SettingItem::zdmOrientationManualTray);
    }
    return kFinishingRecordBytes;
}

// --- Index rotation (62) --------------------------------------------------------------------
INT ApiStatusIndexRotationSet(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    const auto* r = static_cast<const StatusValueRecord*>(record);
    // One value stands for two settings: 0 clears rotation and shift, 1 sets rotation alone, 2
    // sets both. Larger values are refused without this handler setting a last error.
    if (r->value > 2) {
        return -1;
    }
    // The paper must already be index paper when this runs, so a program sets the media type
    // first. The test applies to value 0 as well.
    if (ApiReadStatusSetting(ctx, SettingItem::zdmMediaType) != kIndexPaper) {
        ApiSetSessionError(ctx, kStatusErrExcluded);
        return -1;
    }
    ApiWriteStatusSetting(ctx, SettingItem::zdmExtOutputIndexRotation, r->value != 0 ? 1 : 0);
    ApiWriteStatusSetting(ctx, SettingItem::zdmExtOutputShiftPrint, r->value == 2 ? 1 : 0);
    return 1;
}

INT ApiStatusIndexRotationVerify(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    const auto* r = static_cast<const StatusValueRecord*>(record);
    const bool rotation = ApiReadStatusSetting(ctx, SettingItem::zdmExtOutputIndexRotation) != 0;
    const bool shift = ApiReadStatusSetting(ctx, SettingItem::zdmExtOutputShiftPrint) != 0;
    // Rotation and shift must both match the pair the set handler writes. Shift on with rotation
    // off matches none of the values 0 to 2.
    switch (r->value) {
    case 0:
        return !rotation && !shift ? 1 : -1;
    case 1:
        return rotation && !shift ? 1 : -1;
    case 2:
        return rotation && shift ? 1 : -1;
    default:
        return 1;
    }
}

INT ApiStatusIndexRotationGet(SettingContext* ctx, DWORD, void* record, DWORD) {
    if (auto* r = static_cast<StatusValueRecord*>(record)) {
        const bool rotation =
            ApiReadStatusSetting(ctx, SettingItem::zdmExtOutputIndexRotation) != 0;
        // Shift is looked at only while rotation is on: rotation off reads 0, rotation alone 1,
        // and both together 2.
        r->value =
            !rotation
                ? 0
                : (ApiReadStatusSetting(ctx, SettingItem::zdmExtOutputShiftPrint) != 0 ? 2 : 1);
    }
    return kFinishingRecordBytes;
}

// --- Back cover (64) and reverse cover (65) ------------------------------------------------
INT ApiStatusCoverSet(SettingContext* ctx, DWORD item, void* record, BYTE*, DWORD) {
    // Item 64 picks the back cover and any other id the reverse cover, so a further item routed
    // here would be treated as a reverse cover.
    return SetCover(ctx, item == 64 ? kBackCover : kReverseCover,
                    static_cast<CoverStatusRecord*>(record));
}

INT ApiStatusCoverVerify(SettingContext* ctx, DWORD item, void* record, BYTE*, DWORD) {
    return VerifyCover(ctx, item == 64 ? kBackCover : kReverseCover,
                       static_cast<const CoverStatusRecord*>(record));
}

INT ApiStatusCoverGet(SettingContext* ctx, DWORD item, void* record, DWORD) {
    return GetCover(ctx, item == 64 ? kBackCover : kReverseCover,
                    static_cast<CoverStatusRecord*>(record));
}

// --- Edge and corner (68) ---------------------------------------------------------------------
INT ApiStatusEdgeCornerSet(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    const auto* r = static_cast<const SwitchValueStatusRecord*>(record);
    // The gate comes before the test for off, so even switching off is refused while it is closed.
    if (!MarginGateOpen(ctx)) {
        return -1;
    }
    // Clears only this switch; the corner position and the margin switch stay as they are.
    if (r->enabled == 0) {
        ApiWriteStatusSetting(ctx, SettingItem::zdmFunc2SelectEdgeCorner, 0);
        return 1;
    }
    if (!ApiStatusValueAllowed(ctx, SettingItem::zdmCornerPosi, r->value)) {
        return -1;
    }
    MarginOn(ctx);
    ApiWriteStatusSetting(ctx, SettingItem::zdmFunc2SelectEdgeCorner, r->enabled);
    ApiWriteStatusSetting(ctx, SettingItem::zdmCornerPosi, r->value);
    return 1;
}

INT ApiStatusEdgeCornerVerify(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    const auto* r = static_cast<const SwitchValueStatusRecord*>(record);
    if (r->enabled == 0) {
        return 1;
    }
    // The switch only has to be nonzero, whatever number enabled holds, while the corner position
    // must match exactly.
    return ApiReadStatusSetting(ctx, SettingItem::zdmFunc2SelectEdgeCorner) != 0 &&
                   ApiReadStatusSetting(ctx, SettingItem::zdmCornerPosi) == r->value
               ? 1
               : -1;
}

INT ApiStatusEdgeCornerGet(SettingContext* ctx, DWORD, void* record, DWORD) {
    if (auto* r = static_cast<SwitchValueStatusRecord*>(record)) {
        r->value = ApiReadStatusSetting(ctx, SettingItem::zdmCornerPosi);
        r->enabled = ApiReadStatusSetting(ctx, SettingItem::zdmFunc2SelectEdgeCorner);
    }
    return kFinishingRecordBytes;
}

// --- Margin overlap (69) ----------------------------------------------------------------------
INT ApiStatusMarginOverlapSet(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    const auto* r = static_cast<const StatusValueRecord*>(record);
    // A closed gate ends the test before the value is looked at.
    if (!MarginGateOpen(ctx) ||
        !ApiStatusValueAllowed(ctx, SettingItem::zdmFuncSelectMarginOverlap, r->value)) {
        return -1;
    }
    MarginOn(ctx);
    ApiWriteStatusSetting(ctx, SettingItem::zdmFuncSelectMarginOverlap, r->value);
    return 1;
}

INT ApiStatusMarginOverlapVerify(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    return ApiReadStatusSetting(ctx, SettingItem::zdmFuncSelectMarginOverlap) ==
                   static_cast<const StatusValueRecord*>(record)->value
               ? 1
               : -1;
}

INT ApiStatusMarginOverlapGet(SettingContext* ctx, DWORD, void* record, DWORD) {
    if (auto* r = static_cast<StatusValueRecord*>(record)) {
        r->value = ApiReadStatusSetting(ctx, SettingItem::zdmFuncSelectMarginOverlap);
    }
    return kFinishingRecordBytes;
}

// --- Crop marks (70) ------------------------------------------------------------------------
INT ApiStatusCropsSet(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    const auto* r = static_cast<const PairStatusRecord*>(record);
    // The second value is checked only when the first is 1. With 0 in value, second may hold
    // anything and is neither checked nor written.
    if (!MarginGateOpen(ctx) ||
        !ApiStatusValueAllowed(ctx, SettingItem::zdmFuncSelectCrops, r->value) ||
        (r->value == 1 &&
         !ApiStatusValueAllowed(ctx, SettingItem::zdmFuncSelectCropsFirst, r->second))) {
        return -1;
    }
    ApiWriteStatusSetting(ctx, SettingItem::zdmFuncSelectCrops, r->value);
    if (r->value == 1) {
        ApiWriteStatusSetting(ctx, SettingItem::zdmFuncSelectCropsFirst, r->second);
    }
    MarginOn(ctx);
    return 1;
}

INT ApiStatusCropsVerify(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    const auto* r = static_cast<const PairStatusRecord*>(record);
    if (ApiReadStatusSetting(ctx, SettingItem::zdmFuncSelectCrops) != r->value) {
        return -1;
    }
    // Follows the same rule as the set handler: second is compared only when value is 1, since
    // otherwise it was never stored.
    return r->value != 1 ||
                   ApiReadStatusSetting(ctx, SettingItem::zdmFuncSelectCropsFirst) == r->second
               ? 1
               : -1;
}

INT ApiStatusCropsGet(SettingContext* ctx, DWORD, void* record, DWORD) {
    if (auto* r = static_cast<PairStatusRecord*>(record)) {
        r->value = ApiReadStatusSetting(ctx, SettingItem::zdmFuncSelectCrops);
        r->second = ApiReadStatusSetting(ctx, SettingItem::zdmFuncSelectCropsFirst);
    }
    return kFinishingRecordBytes;
}

// --- Creep margins (71), in tenths of a millimetre ---------------------------------------------
INT ApiStatusCreepMarginSet(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    const auto* r = static_cast<const PairStatusRecord*>(record);
    if (!MarginGateOpen(ctx)) {
        return -1;
    }
    // The record is converted first because the limits apply to the stored dots, not to tenths of
    // a millimetre. Both sides are checked before either is written.
    const DWORD inside = StgDisplayToDots(kUnitTenthMm, r->value, kCreepResolution);
    const DWORD outside = StgDisplayToDots(kUnitTenthMm, r->second, kCreepResolution);
    if (!ApiStatusValueAllowed(ctx, SettingItem::zdmCreepMarginInside, inside) ||
        !ApiStatusValueAllowed(ctx, SettingItem::zdmCreepMarginOutside, outside)) {
        return -1;
    }
    ApiWriteStatusSetting(ctx, SettingItem::zdmCreepMarginInside, inside);
    ApiWriteStatusSetting(ctx, SettingItem::zdmCreepMarginOutside, outside);
    MarginOn(ctx);
    return 1;
}

INT ApiStatusCreepMarginVerify(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    const auto* r = static_cast<const PairStatusRecord*>(record);
    // Compared in tenths of a millimetre after converting the dots back, as the get handler does.
    // Comparing dots with the record's numbers would mix units.
    return StgDotsToDisplay(kUnitTenthMm,
                            ApiReadStatusSetting(ctx, SettingItem::zdmCreepMarginInside),
                            kCreepResolution) == r->value &&
                   StgDotsToDisplay(kUnitTenthMm,
                                    ApiReadStatusSetting(ctx, SettingItem::zdmCreepMarginOutside),
                                    kCreepResolution) == r->second
               ? 1
               : -1;
}

INT ApiStatusCreepMarginGet(SettingContext* ctx, DWORD, void* record, DWORD) {
    if (auto* r = static_cast<PairStatusRecord*>(record)) {
        const std::optional<SettingItem> margin =
            SettingItemFromNumber(ApiFindItemSwitchSetting(StatusItem::MarginSwitch, nullptr));
        // Both margins read 0 while the margin switch is off or absent. The stored dots are not
        // changed, so they show again once it is on.
        const bool on = margin && ApiReadStatusSetting(ctx, *margin) != 0;
        r->value =
            on ? StgDotsToDisplay(kUnitTenthMm,
                                  ApiReadStatusSetting(ctx, SettingItem::zdmCreepMarginInside),
                                  kCreepResolution)
               : 0;
        r->second =
            on ? StgDotsToDisplay(kUnitTenthMm,
                                  ApiReadStatusSetting(ctx, SettingItem::zdmCreepMarginOutside),
                                  kCreepResolution)
               : 0;
    }
    return kFinishingRecordBytes;
}

// --- Folding unit (79) --------------------------------------------------------------------
INT ApiStatusFoldingSet(SettingContext* ctx, DWORD item, void* record, BYTE*, DWORD) {
    const auto* r = static_cast<const FoldingStatusRecord*>(record);
    const std::optional<SettingItem> on =
        SettingItemFromNumber(ApiFindItemSwitchSetting(item, nullptr));
    // Off needs only foldType; flags and subType are not checked. Without a switch setting, 255 is
    // checked below like an ordinary folding type.
    if (on && r->foldType == kFoldingOff) {
        ApiWriteStatusSetting(ctx, *on, 0);
        return 1;
    }
    // Bit 0 of flags is the punch and bit 1 the corner: flags 2 gives punch 0 and corner 1, flags
    // 3 gives 1 and 1. Higher bits are ignored.
    const DWORD punch = r->flags & 1;
    const DWORD corner = (r->flags >> 1) & 1;
    const std::optional<SettingItem> sub = FoldingSubSetting(r->foldType);
    // All checks stand ahead of the first write, so a refused record leaves the folding settings
    // as they were. The sub-type is checked only for types 5, 6 and 7.
    if ((on && !ApiStatusValueAllowed(ctx, *on, 1)) ||
        !ApiStatusValueAllowed(ctx, SettingItem::zdmFunc2SelectFoldingPunch, punch) ||
        !ApiStatusValueAllowed(ctx, SettingItem::zdmFunc2SelectFoldingCorner, corner) ||
        !ApiStatusValueAllowed(ctx, SettingItem::zdmFoldingType, r->foldType) ||
        (sub && !ApiStatusValueAllowed(ctx, *sub, r->subType))) {
        return -1;
    }
    if (on) {
        ApiWriteStatusSetting(ctx, *on, r->foldType != kFoldingOff ? 1 : 0);
    }
    ApiWriteStatusSetting(ctx, SettingItem::zdmFunc2SelectFoldingPunch, punch);
    ApiWriteStatusSetting(ctx, SettingItem::zdmFunc2SelectFoldingCorner, corner);
    ApiWriteStatusSetting(ctx, SettingItem::zdmFoldingType, r->foldType);
    // For other folding types the record's subType is dropped, and the stored sub-types keep their
    // values.
    if (sub) {
        ApiWriteStatusSetting(ctx, *sub, r->subType);
    }
    return 1;
}

INT ApiStatusFoldingVerify(SettingContext* ctx, DWORD item, void* record, BYTE*, DWORD) {
    const auto* r = static_cast<const FoldingStatusRecord*>(record);
    const std::optional<SettingItem> on =
        SettingItemFromNumber(ApiFindItemSwitchSetting(item, nullptr));
    // An item without a switch setting cannot be confirmed and gives -1.
    if (!on) {
        return -1;
    }
    return r->foldType == kFoldingOff || ApiReadStatusSetting(ctx, *on) != 0 ? 1 : -1;
}

INT ApiStatusFoldingGet(SettingContext* ctx, DWORD item, void* record, DWORD) {
    if (auto* r = static_cast<FoldingStatusRecord*>(record)) {
        const std::optional<SettingItem> on =
            SettingItemFromNumber(ApiFindItemSwitchSetting(item, nullptr));
        // A switch that is off or absent reads as 255, which hides the stored folding type. Since
        // 255 has no sub-type setting, subType then becomes 0.
        r->foldType = on && ApiReadStatusSetting(ctx, *on) != 0
                          ? ApiReadStatusSetting(ctx, SettingItem::zdmFoldingType)
                          : kFoldingOff;
        const std::optional<SettingItem> sub = FoldingSubSetting(r->foldType);
        r->subType = sub ? ApiReadStatusSetting(ctx, *sub) : 0;
        // Rebuilds the bits the set handler takes apart, so punch and corner both at 1 give 3.
        // They are read whether or not folding is on.
        r->flags =
            (ApiReadStatusSetting(ctx, SettingItem::zdmFunc2SelectFoldingPunch) == 1 ? 1u : 0u) |
            (ApiReadStatusSetting(ctx, SettingItem::zdmFunc2SelectFoldingCorner) == 1 ? 2u : 0u);
    }
    return kFinishingRecordBytes;
}
