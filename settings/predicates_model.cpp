// Model predicates and the item rules of the device answers.
#include "settings/predicates_model.h"

#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/language.h"
#include "settings/predicate_queries.h"
#include "settings/vocab_tables.h"

namespace {

// Identification texts of the two driver types (14 characters each).
constexpr const WCHAR* kOtherTextStandard = u"ZELP-STD-DRV01";
constexpr const WCHAR* kOtherTextVariant = u"ZELP-ALT-DRV01";

DWORD ReadModelSlot(SettingContext* ctx, DWORD slot) {
    if (ctx == nullptr || ctx->model == nullptr) {
        return 0;
    }
    return static_cast<DWORD>(static_cast<const ModelSlot*>(ctx->model)[slot].number);
}

bool IsSet(SettingContext* ctx, SettingItem item) {
    return StgGetItem(ctx, item) != 0;
}

// One row of a punch unit: the items of the three region variants.
struct PunchRow {
    DWORD code;
    SettingItem fin50;  // set by the Fin50 group
    SettingItem fin100; // set by the Fin100 group
    SettingItem finMF;  // set by the FinMF group
};
constexpr PunchRow kPunchRows[] = {
    {132, SettingItem::zdmOutputOption2TypeFIN2NA, SettingItem::zdmOutputOption2TypeFIN3NA,
     SettingItem::zdmOutputOption2TypeFIN4NA2},
    {133, SettingItem::zdmOutputOption2TypeFIN2EU, SettingItem::zdmOutputOption2TypeFIN3EU,
     SettingItem::zdmOutputOption2TypeFIN4EU},
    {134, SettingItem::zdmOutputOption2TypeFIN2NE, SettingItem::zdmOutputOption2TypeFIN3NE,
     SettingItem::zdmOutputOption2TypeFIN4NE},
};

const PunchRow* FindPunchRow(DWORD code) {
    for (const PunchRow& row : kPunchRows) {
        if (row.code == code) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace

DWORD StgGetModelCode(SettingContext* ctx) {
    return ReadModelSlot(ctx, kModelCodeSlot);
}

DWORD StgGetModelVariant(SettingContext* ctx) {
    return ReadModelSlot(ctx, kModelVariantSlot);
}

BOOL StgIsAutoTrayModel(SettingContext* ctx) {
    return StgIsAutoTrayModelCode(StgGetModelCode(ctx), StgGetModelVariant(ctx));
}

BOOL StgIsAutoConfigCode(DWORD code) {
    switch (code) {
    case 132:
    case 133:
    case 134:
    case 142:
    case 137:
    case 138:
    case 12:
    case 145:
        return TRUE;
    default:
        return FALSE;
    }
}

void StgApplyPunchRegionCode(DWORD code, SettingContext* ctx) {
    if (StgGetItem(ctx, kLanguageItem) == 0) {
        return;
    }
    const PunchRow* row = FindPunchRow(code);
    if (IsSet(ctx, SettingItem::zdmOutputOption2TypeFin1Dom)) {
        if (code == 0) {
            StgSetItem(ctx, SettingItem::zdmOutputOption2TypeFIN4NoPunch, 1);
            StgSetItem(ctx, SettingItem::zdmOutputOption2TypeFIN2NoPunch, 0);
            StgSetItem(ctx, SettingItem::zdmOutputOption2TypeFIN3NoPunch, 0);
        } else if (row != nullptr) {
            StgSetItem(ctx, row->finMF, 1);
            StgSetItem(ctx, row->fin50, 0);
            StgSetItem(ctx, row->fin100, 0);
            StgSetItem(ctx, SettingItem::zdmOutputOption2TypeFIN4NoPunch, 0);
        }
        StgSetItem(ctx, SettingItem::zdmOutputOption2TypeFin1Dom, 0);
    }
    if (IsSet(ctx, SettingItem::zdmOutputOption2TypeFin50)) {
        if (code == 0) {
            StgSetItem(ctx, SettingItem::zdmOutputOption2TypeFIN2NoPunch, 1);
            StgSetItem(ctx, SettingItem::zdmOutputOption2TypeFIN3NoPunch, 0);
            StgSetItem(ctx, SettingItem::zdmOutputOption2TypeFIN4NoPunch, 0);
        } else if (row != nullptr) {
            StgSetItem(ctx, row->fin50, 1);
            StgSetItem(ctx, row->fin100, 0);
            StgSetItem(ctx, row->finMF, 0);
            StgSetItem(ctx, SettingItem::zdmOutputOption2TypeFIN2NoPunch, 0);
        }
        StgSetItem(ctx, SettingItem::zdmOutputOption2TypeFin50, 0);
    }
    if (IsSet(ctx, SettingItem::zdmOutputOption2TypeFin100)) {
        if (code == 0) {
            StgSetItem(ctx, SettingItem::zdmOutputOption2TypeFIN3NoPunch, 1);
            StgSetItem(ctx, SettingItem::zdmOutputOption2TypeFIN2NoPunch, 0);
            StgSetItem(ctx, SettingItem::zdmOutputOption2TypeFIN4NoPunch, 0);
        } else if (row != nullptr) {
            StgSetItem(ctx, row->fin100, 1);
            StgSetItem(ctx, row->fin50, 0);
            StgSetItem(ctx, row->finMF, 0);
            StgSetItem(ctx, SettingItem::zdmOutputOption2TypeFIN3NoPunch, 0);
        } else if (code == 137 || code == 138 || code == 142) {
            StgSetItem(ctx,
                       code == 137   ? SettingItem::zdmOutputOption2TypeFin3000NA2
                       : code == 138 ? SettingItem::zdmOutputOption2TypeFin3000EU2
                                     : SettingItem::zdmOutputOption2TypeFin3000NA3,
                       1);
            StgSetItem(ctx, SettingItem::zdmOutputOption2TypeFIN3NoPunch, 0);
        }
        StgSetItem(ctx, SettingItem::zdmOutputOption2TypeFin100, 0);
    }
}

void StgCountOneStepOptions(DWORD item, DWORD code, DWORD* count, SettingContext* ctx) {
    if (item != ItemId(SettingItem::zdmSourceOptionType1Step) || count == nullptr) {
        return;
    }
    if ((code == 105 || code == 30) && *count == 0) {
        StgSetItem(ctx, SettingItem::zdm1StepOptionNum, 1);
        *count = 1;
    } else if (code == 106 && *count <= 1) {
        StgSetItem(ctx, SettingItem::zdm1StepOptionNum, 2);
        *count = 2;
    }
}

void StgSetBalanceMacroForResolution(DWORD resolution, SettingContext* ctx) {
    if (StgGetItem(ctx, SettingItem::zdmLock000InfoBitResolution) == 1 ||
        IsSet(ctx, SettingItem::zdmUseUserMacro)) {
        return;
    }
    const bool standard =
        resolution == 200 || resolution == 300 || resolution == 400 || resolution == 600;
    StgSetItem(ctx, SettingItem::zdmBalanceMacro, standard ? 17 : 18);
}

const WCHAR* StgGetOtherText(SettingContext* ctx) {
    return IsSet(ctx, SettingItem::zdmDriverType) ? kOtherTextVariant : kOtherTextStandard;
}

void StgSetOtherText(SettingContext* ctx) {
    StgSetItemText(ctx, StgFindItem(ctx, SettingItem::zdmOther), StgGetOtherText(ctx));
}

const FinisherCodeRecord* StgFindInstalledFinisher(SettingContext* ctx) {
    const FinisherCodeRecord* record = StgGetFinisherCodeTable();
    for (; record->item != -1; ++record) {
        const std::optional<SettingItem> item =
            SettingItemFromNumber(static_cast<DWORD>(record->item));
        if (item && IsSet(ctx, *item)) {
            break;
        }
    }
    return record;
}

BOOL StgIsFinisherCode(INT code, INT selector) {
    for (const FinisherCodeRecord* record = StgGetFinisherCodeTable(); record->item != -1;
         ++record) {
        const INT candidate = selector == ' ' ? record->secondCode : record->firstCode;
        if (candidate == code) {
            return TRUE;
        }
    }
    return FALSE;
}

BOOL StgReturnFalse() {
    return FALSE;
}

BOOL StgReturnTrue() {
    return TRUE;
}
