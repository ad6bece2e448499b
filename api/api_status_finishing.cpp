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

constexpr DWORD kDuplexSwitch = ItemId(SettingItem::zdmFuncSelectDuplex);
constexpr DWORD kMediaType = ItemId(SettingItem::zdmMediaType);
constexpr DWORD kIndexPaper = 272; // zdmMediaType of index paper
constexpr DWORD kFoldType = ItemId(SettingItem::zdmFoldType);
constexpr DWORD kManualTrayOn = ItemId(SettingItem::zdmExtOutput2OrientationManualTray);
constexpr DWORD kManualTrayOrient = ItemId(SettingItem::zdmOrientationManualTray);
constexpr DWORD kIndexRotation = ItemId(SettingItem::zdmExtOutputIndexRotation);
constexpr DWORD kShiftPrint = ItemId(SettingItem::zdmExtOutputShiftPrint);
constexpr DWORD kCoverOutside = ItemId(SettingItem::zdmExtOutput2ReverseCoverOutside);
constexpr DWORD kEdgeCorner = ItemId(SettingItem::zdmFunc2SelectEdgeCorner);
constexpr DWORD kCornerPosition = ItemId(SettingItem::zdmCornerPosi);
constexpr DWORD kMarginOverlap = ItemId(SettingItem::zdmFuncSelectMarginOverlap);
constexpr DWORD kCrops = ItemId(SettingItem::zdmFuncSelectCrops);
constexpr DWORD kCropsFirst = ItemId(SettingItem::zdmFuncSelectCropsFirst);
constexpr DWORD kCreepInside = ItemId(SettingItem::zdmCreepMarginInside);
constexpr DWORD kCreepOutside = ItemId(SettingItem::zdmCreepMarginOutside);
constexpr DWORD kFoldingPunch = ItemId(SettingItem::zdmFunc2SelectFoldingPunch);
constexpr DWORD kFoldingCorner = ItemId(SettingItem::zdmFunc2SelectFoldingCorner);
constexpr DWORD kFoldingType = ItemId(SettingItem::zdmFoldingType);
constexpr DWORD kFoldingOff = 255;
constexpr DWORD kRecordBytes = 32;
constexpr DWORD kCreepResolution = 1200;

// The cover items: back cover (type by mode 0, 2, 3) and reverse cover
// (type equal to the mode).
struct CoverItem {
    DWORD switchSetting;
    DWORD typeSetting;
    DWORD traySetting;
    DWORD lastMode;
    bool backCover;
};
constexpr CoverItem kBackCover{66, 126, 127, 3, true};
constexpr CoverItem kReverseCover{70, 410, 408, 2, false};

constexpr auto Read = ApiReadStatusSetting;
constexpr auto Write = ApiWriteStatusSetting;
constexpr auto Allowed = ApiStatusValueAllowed;

// The margin family is set only while the margin switch's node is there
// and not hidden.
bool MarginGateOpen(SettingContext* ctx) {
    const ApiMarginSwitch margin = ApiGetMarginSwitch(ctx);
    return margin == ApiMarginSwitch::kNone || margin == ApiMarginSwitch::kShown;
}
void MarginOn(SettingContext* ctx) {
    ApiSetMarginSwitchOn(ctx);
}

// The cover type a mode stands for; false for a mode the item lacks.
bool CoverType(const CoverItem& item, DWORD mode, DWORD* type) {
    if (mode < 1 || mode > item.lastMode) {
        return false;
    }
    *type = item.backCover && mode >= 2 ? mode : (item.backCover ? 0 : mode);
    return true;
}

INT SetCover(SettingContext* ctx, const CoverItem& item, CoverStatusRecord* r) {
    if (r->mode == 0) {
        Write(ctx, item.switchSetting, 0);
        return 1;
    }
    DWORD type = 0;
    if (!CoverType(item, r->mode, &type)) {
        return -1;
    }
    if (item.backCover && r->mode == 3 && Read(ctx, kDuplexSwitch) == 0) {
        ApiSetSessionError(ctx, kStatusErrExcluded);
        return -1;
    }
    if (!Allowed(ctx, item.traySetting, r->tray)) {
        return -1;
    }
    void* saved = ApiSnapshotDevmode(ctx);
    Write(ctx, item.switchSetting, 1);
    Write(ctx, item.traySetting, r->tray);
    if (item.backCover && r->mode == 3 &&
        ApiCheckItemValue(StgFindItem(ctx, item.typeSetting), item.typeSetting, 3, ctx) == 5) {
        ApiSetSessionError(ctx, kStatusErrExcluded);
        ApiRestoreDevmode(ctx, saved, TRUE);
        return -1;
    }
    Write(ctx, item.typeSetting, type);
    const bool outsideUsable =
        ApiIsItemOptionUsable(ctx, kCoverOutside, 0,
                              kApiUsableNotConstrained | kApiUsableNotHidden) != FALSE;
    if (outsideUsable && !Allowed(ctx, kCoverOutside, r->outside)) {
        ApiRestoreDevmode(ctx, saved, TRUE);
        return -1;
    }
    ApiRestoreDevmode(ctx, saved, TRUE);
    Write(ctx, item.switchSetting, 1);
    Write(ctx, item.typeSetting, type);
    Write(ctx, item.traySetting, r->tray);
    if (outsideUsable) {
        Write(ctx, kCoverOutside, r->outside);
    }
    return 1;
}

INT VerifyCover(SettingContext* ctx, const CoverItem& item, const CoverStatusRecord* r) {
    if (r->mode == 0) {
        return Read(ctx, item.switchSetting) == 0 ? 1 : -1;
    }
    DWORD type = 0;
    if (!CoverType(item, r->mode, &type) || Read(ctx, item.typeSetting) != type ||
        Read(ctx, item.traySetting) != r->tray) {
        return -1;
    }
    if (ApiIsItemOptionUsable(ctx, kCoverOutside, 0,
                              kApiUsableNotConstrained | kApiUsableNotHidden) &&
        Read(ctx, kCoverOutside) != r->outside) {
        return -1;
    }
    return 1;
}

INT GetCover(SettingContext* ctx, const CoverItem& item, CoverStatusRecord* r) {
    if (r == nullptr) {
        return kRecordBytes;
    }
    if (Read(ctx, item.switchSetting) != 0) {
        const DWORD type = Read(ctx, item.typeSetting);
        for (DWORD mode = 1; mode <= item.lastMode; ++mode) {
            DWORD t = 0;
            if (CoverType(item, mode, &t) && t == type) {
                r->mode = mode;
            }
        }
    } else {
        r->mode = 0;
    }
    r->tray = Read(ctx, item.traySetting);
    r->outside = Read(ctx, kCoverOutside);
    return kRecordBytes;
}

// The sub-type setting of a folding type (5 long fan, 6 custom, 7 program).
DWORD FoldingSubSetting(DWORD foldType) {
    switch (foldType) {
    case 5:
        return 694; // zdmFoldingLongFanType
    case 6:
        return 695; // zdmFoldingCustomType
    case 7:
        return 696; // zdmFoldingProgramType
    default:
        return 0;
    }
}

} // namespace

// --- Fold (51) ------------------------------------------------------------------------
INT ApiStatusFoldSet(SettingContext* ctx, DWORD item, void* record, BYTE*, DWORD) {
    auto* r = static_cast<SwitchValueStatusRecord*>(record);
    const WORD on = ApiFindItemSwitchSetting(item, nullptr);
    if (on != 0 && r->enabled == 0) {
        Write(ctx, on, 0);
        return 1;
    }
    if (!Allowed(ctx, kFoldType, r->value)) {
        return -1;
    }
    if (on != 0 && !ApiTrySwitchOn(ctx, item, on, kFoldType, r->value)) {
        return -1;
    }
    Write(ctx, kFoldType, r->value);
    if (on != 0) {
        Write(ctx, on, r->enabled);
    }
    return 1;
}

INT ApiStatusFoldGet(SettingContext* ctx, DWORD item, void* record, DWORD) {
    if (auto* r = static_cast<SwitchValueStatusRecord*>(record)) {
        r->value = Read(ctx, kFoldType);
        const WORD on = ApiFindItemSwitchSetting(item, nullptr);
        r->enabled = on != 0 ? Read(ctx, on) : 0;
    }
    return kRecordBytes;
}

// --- Manual-tray orientation (58) --------------------------------------------------------
INT ApiStatusManualTraySet(SettingContext* ctx, DWORD item, void* record, BYTE*, DWORD) {
    auto* r = static_cast<PairStatusRecord*>(record);
    if (ApiFindItemSwitchSetting(item, nullptr) != 0 && r->value == 0) {
        Write(ctx, kManualTrayOn, 0);
        return 1;
    }
    if (!Allowed(ctx, kManualTrayOn, r->value) || !Allowed(ctx, kManualTrayOrient, r->second)) {
        return -1;
    }
    Write(ctx, kManualTrayOn, r->value);
    Write(ctx, kManualTrayOrient, r->second);
    return 1;
}

INT ApiStatusManualTrayVerify(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    const auto* r = static_cast<const PairStatusRecord*>(record);
    if (Read(ctx, kManualTrayOn) != r->value) {
        return -1;
    }
    return r->value == 0 || Read(ctx, kManualTrayOrient) == r->second ? 1 : -1;
}

INT ApiStatusManualTrayGet(SettingContext* ctx, DWORD, void* record, DWORD) {
    if (auto* r = static_cast<PairStatusRecord*>(record)) {
        r->value = Read(ctx, kManualTrayOn);
        r->second = Read(ctx, kManualTrayOrient);
    }
    return kRecordBytes;
}

// --- Index rotation (62) --------------------------------------------------------------------
INT ApiStatusIndexRotationSet(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    const auto* r = static_cast<const StatusValueRecord*>(record);
    if (r->value > 2) {
        return -1;
    }
    if (Read(ctx, kMediaType) != kIndexPaper) {
        ApiSetSessionError(ctx, kStatusErrExcluded);
        return -1;
    }
    Write(ctx, kIndexRotation, r->value != 0 ? 1 : 0);
    Write(ctx, kShiftPrint, r->value == 2 ? 1 : 0);
    return 1;
}

INT ApiStatusIndexRotationVerify(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    const auto* r = static_cast<const StatusValueRecord*>(record);
    const bool rotation = Read(ctx, kIndexRotation) != 0;
    const bool shift = Read(ctx, kShiftPrint) != 0;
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
        const bool rotation = Read(ctx, kIndexRotation) != 0;
        r->value = !rotation ? 0 : (Read(ctx, kShiftPrint) != 0 ? 2 : 1);
    }
    return kRecordBytes;
}

// --- Back cover (64) and reverse cover (65) ------------------------------------------------
INT ApiStatusCoverSet(SettingContext* ctx, DWORD item, void* record, BYTE*, DWORD) {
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
    if (!MarginGateOpen(ctx)) {
        return -1;
    }
    if (r->enabled == 0) {
        Write(ctx, kEdgeCorner, 0);
        return 1;
    }
    if (!Allowed(ctx, kCornerPosition, r->value)) {
        return -1;
    }
    MarginOn(ctx);
    Write(ctx, kEdgeCorner, r->enabled);
    Write(ctx, kCornerPosition, r->value);
    return 1;
}

INT ApiStatusEdgeCornerVerify(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    const auto* r = static_cast<const SwitchValueStatusRecord*>(record);
    if (r->enabled == 0) {
        return 1;
    }
    return Read(ctx, kEdgeCorner) != 0 && Read(ctx, kCornerPosition) == r->value ? 1 : -1;
}

INT ApiStatusEdgeCornerGet(SettingContext* ctx, DWORD, void* record, DWORD) {
    if (auto* r = static_cast<SwitchValueStatusRecord*>(record)) {
        r->value = Read(ctx, kCornerPosition);
        r->enabled = Read(ctx, kEdgeCorner);
    }
    return kRecordBytes;
}

// --- Margin overlap (69) ----------------------------------------------------------------------
INT ApiStatusMarginOverlapSet(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    const auto* r = static_cast<const StatusValueRecord*>(record);
    if (!MarginGateOpen(ctx) || !Allowed(ctx, kMarginOverlap, r->value)) {
        return -1;
    }
    MarginOn(ctx);
    Write(ctx, kMarginOverlap, r->value);
    return 1;
}

INT ApiStatusMarginOverlapVerify(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    return Read(ctx, kMarginOverlap) == static_cast<const StatusValueRecord*>(record)->value ? 1
                                                                                             : -1;
}

INT ApiStatusMarginOverlapGet(SettingContext* ctx, DWORD, void* record, DWORD) {
    if (auto* r = static_cast<StatusValueRecord*>(record)) {
        r->value = Read(ctx, kMarginOverlap);
    }
    return kRecordBytes;
}

// --- Crop marks (70) ------------------------------------------------------------------------
INT ApiStatusCropsSet(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    const auto* r = static_cast<const PairStatusRecord*>(record);
    if (!MarginGateOpen(ctx) || !Allowed(ctx, kCrops, r->value) ||
        (r->value == 1 && !Allowed(ctx, kCropsFirst, r->second))) {
        return -1;
    }
    Write(ctx, kCrops, r->value);
    if (r->value == 1) {
        Write(ctx, kCropsFirst, r->second);
    }
    MarginOn(ctx);
    return 1;
}

INT ApiStatusCropsVerify(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    const auto* r = static_cast<const PairStatusRecord*>(record);
    if (Read(ctx, kCrops) != r->value) {
        return -1;
    }
    return r->value != 1 || Read(ctx, kCropsFirst) == r->second ? 1 : -1;
}

INT ApiStatusCropsGet(SettingContext* ctx, DWORD, void* record, DWORD) {
    if (auto* r = static_cast<PairStatusRecord*>(record)) {
        r->value = Read(ctx, kCrops);
        r->second = Read(ctx, kCropsFirst);
    }
    return kRecordBytes;
}

// --- Creep margins (71), in tenths of a millimetre ---------------------------------------------
INT ApiStatusCreepMarginSet(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    const auto* r = static_cast<const PairStatusRecord*>(record);
    if (!MarginGateOpen(ctx)) {
        return -1;
    }
    const DWORD inside = StgDisplayToDots(kUnitTenthMm, r->value, kCreepResolution);
    const DWORD outside = StgDisplayToDots(kUnitTenthMm, r->second, kCreepResolution);
    if (!Allowed(ctx, kCreepInside, inside) || !Allowed(ctx, kCreepOutside, outside)) {
        return -1;
    }
    Write(ctx, kCreepInside, inside);
    Write(ctx, kCreepOutside, outside);
    MarginOn(ctx);
    return 1;
}

INT ApiStatusCreepMarginVerify(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    const auto* r = static_cast<const PairStatusRecord*>(record);
    return StgDotsToDisplay(kUnitTenthMm, Read(ctx, kCreepInside), kCreepResolution) == r->value &&
                   StgDotsToDisplay(kUnitTenthMm, Read(ctx, kCreepOutside), kCreepResolution) ==
                       r->second
               ? 1
               : -1;
}

INT ApiStatusCreepMarginGet(SettingContext* ctx, DWORD, void* record, DWORD) {
    if (auto* r = static_cast<PairStatusRecord*>(record)) {
        const WORD margin = ApiFindItemSwitchSetting(StatusItem::MarginSwitch, nullptr);
        const bool on = margin != 0 && Read(ctx, margin) != 0;
        r->value =
            on ? StgDotsToDisplay(kUnitTenthMm, Read(ctx, kCreepInside), kCreepResolution) : 0;
        r->second =
            on ? StgDotsToDisplay(kUnitTenthMm, Read(ctx, kCreepOutside), kCreepResolution) : 0;
    }
    return kRecordBytes;
}

// --- Folding unit (79) --------------------------------------------------------------------
INT ApiStatusFoldingSet(SettingContext* ctx, DWORD item, void* record, BYTE*, DWORD) {
    const auto* r = static_cast<const FoldingStatusRecord*>(record);
    const WORD on = ApiFindItemSwitchSetting(item, nullptr);
    if (on != 0 && r->foldType == kFoldingOff) {
        Write(ctx, on, 0);
        return 1;
    }
    const DWORD punch = r->flags & 1;
    const DWORD corner = (r->flags >> 1) & 1;
    const DWORD sub = FoldingSubSetting(r->foldType);
    if ((on != 0 && !Allowed(ctx, on, 1)) || !Allowed(ctx, kFoldingPunch, punch) ||
        !Allowed(ctx, kFoldingCorner, corner) || !Allowed(ctx, kFoldingType, r->foldType) ||
        (sub != 0 && !Allowed(ctx, sub, r->subType))) {
        return -1;
    }
    if (on != 0) {
        Write(ctx, on, r->foldType != kFoldingOff ? 1 : 0);
    }
    Write(ctx, kFoldingPunch, punch);
    Write(ctx, kFoldingCorner, corner);
    Write(ctx, kFoldingType, r->foldType);
    if (sub != 0) {
        Write(ctx, sub, r->subType);
    }
    return 1;
}

INT ApiStatusFoldingVerify(SettingContext* ctx, DWORD item, void* record, BYTE*, DWORD) {
    const auto* r = static_cast<const FoldingStatusRecord*>(record);
    const WORD on = ApiFindItemSwitchSetting(item, nullptr);
    if (on == 0) {
        return -1;
    }
    return r->foldType == kFoldingOff || Read(ctx, on) != 0 ? 1 : -1;
}

INT ApiStatusFoldingGet(SettingContext* ctx, DWORD item, void* record, DWORD) {
    if (auto* r = static_cast<FoldingStatusRecord*>(record)) {
        const WORD on = ApiFindItemSwitchSetting(item, nullptr);
        r->foldType = on != 0 && Read(ctx, on) != 0 ? Read(ctx, kFoldingType) : kFoldingOff;
        const DWORD sub = FoldingSubSetting(r->foldType);
        r->subType = sub != 0 ? Read(ctx, sub) : 0;
        r->flags =
            (Read(ctx, kFoldingPunch) == 1 ? 1u : 0u) | (Read(ctx, kFoldingCorner) == 1 ? 2u : 0u);
    }
    return kRecordBytes;
}
