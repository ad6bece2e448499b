// The check of one item value against its description node, the repairs of
// a refused value and the validation pass over the private items.
#include "description/item_validate.h"

#include "description/desc_image.h"
#include "description/node_queries.h"
#include "description/node_query_hooks.h"
#include "description/rule_evaluator.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"

namespace {

constexpr LONG_PTR kPortrait = 1;

// Type items that an on/off function item governs.
struct GovernedType {
    SettingItem item;
    SettingItem function;
};
constexpr GovernedType kGovernedTypes[] = {
    {SettingItem::zdmDuplexType, SettingItem::zdmFuncSelectDuplex},
    {SettingItem::zdmPunchType, SettingItem::zdmFuncSelectPunch},
    {SettingItem::zdmStapleType, SettingItem::zdmFuncSelectStaple},
    {SettingItem::zdmFoldType, SettingItem::zdmFuncSelectFold},
    {SettingItem::zdmCopyProtectTileMask, SettingItem::zdmCopyProtectFuncSelectMaskPattern},
};

// Colour-matching items whose values 200 to 215 need no option.
bool IsColorMatchingItem(SettingItem item) {
    return item == SettingItem::zdmColorMatchingMode || item == SettingItem::wdmColorMatchingText ||
           item == SettingItem::wdmColorMatchingLine || item == SettingItem::wdmColorMatchingImage;
}

WORD TypeOf(const ItemNode* node) {
    return static_cast<WORD>(DscGetNodeTypeWord(node) & ~kDscTypeFlagBits);
}

bool IsListType(WORD type) {
    return type == kDscTypePickOne || type == kDscTypePickMany || type == kDscTypePickPage ||
           type == kDscTypePickSlot;
}

bool HasValueMap(const ItemRecord* record) {
    return record != nullptr && record->side != nullptr && record->side->valueMap != nullptr;
}

// The option field of a node for the list types (the first option record).
const void* OptionsOf(const ItemNode* node) {
    return node != nullptr ? DscNodeViewOf(node).options().at : nullptr;
}

// On when the item's node exists, is neither excluded nor hidden as a whole,
// and the item is nonzero.
bool FunctionIsOn(SettingContext* ctx, SettingItem function) {
    const ItemNode* node = DscFindItemNode(ctx, ItemId(function));
    if (node == nullptr || DscIsOptionExcluded(node, 0, ctx) != 0 ||
        DscIsOptionHidden(node, 0, ctx) != 0) {
        return false;
    }
    return StgGetItem(ctx, function) != 0;
}

// N-up kinds whose own type, when the description excludes it, is reset to
// the kind's first type of the orientation.
struct NupKindReset {
    LONG_PTR kind;
    LONG_PTR portraitType;
    LONG_PTR landscapeType;
};
constexpr NupKindReset kNupKindResets[] = {{1, 1, 3}, {10, 161, 163}, {11, 129, 130}};

// zdmNUPType: reconciles the N-up kind of the type with zdmNUPPOSTKind while
// N-up is on; always allowed.
INT CheckNupType(SettingContext* ctx, const ItemNode* node, LONG_PTR value, WORD option) {
    if (!FunctionIsOn(ctx, SettingItem::zdmFuncSelectNup)) {
        return kCheckAllowed;
    }
    const INT k = StgNupKindOfType(value);
    const LONG_PTR l = StgGetItem(ctx, SettingItem::zdmNUPPOSTKind);
    const bool portrait = StgGetItem(ctx, SettingItem::dmOrientation) == kPortrait;
    // A type of another kind makes its kind current; kind 1 also resets the
    // type to the plain 2-up of the orientation.
    auto takeKind = [&] {
        if (k != 0) {
            StgSetItem(ctx, SettingItem::zdmNUPPOSTKind, k);
        }
        if (k == 1) {
            StgSetItem(ctx, SettingItem::zdmNUPType, portrait ? 1 : 3);
        }
    };
    if (l == 2 || l == 3 || l == 4 || l == 9) {
        if (k != l) {
            takeKind();
        }
        return kCheckAllowed;
    }
    for (const NupKindReset& reset : kNupKindResets) {
        if (reset.kind != l) {
            continue;
        }
        if (k != l) {
            takeKind();
        } else if (DscIsOptionExcluded(node, option, ctx) != 0) {
            StgSetItem(ctx, SettingItem::zdmNUPType,
                       portrait ? reset.portraitType : reset.landscapeType);
        }
    }
    return kCheckAllowed;
}

// The steps shared by both checks for the list types: the option value of
// the stored value through the item's map, and whether the node lists it.
// Answers kCheckRefused, or -1 to go on with *option set.
INT CheckListOption(ItemRecord* record, LONG_PTR value, SettingContext* ctx, const ItemNode* node,
                    WORD* option) {
    LONG_PTR optionValue = value;
    LONG_PTR mapped = 0;
    if (HasValueMap(record)) {
        optionValue = StgRawToOption(ctx, record, value);
        if (optionValue == value && !StgHasOptionForRaw(ctx, record, value)) {
            return kCheckRefused;
        }
        mapped = optionValue;
    }
    const void* options = OptionsOf(node);
    if (node == nullptr || options == nullptr) {
        return mapped != 0 ? kCheckAllowed : kCheckRefused;
    }
    if (!StgOptionListHasValue(options, optionValue)) {
        return kCheckRefused;
    }
    *option = static_cast<WORD>(optionValue);
    return -1;
}

// Step 4 of the validation for zdmPresetNo: presets counted from 119 in
// the description, 118 for none.
void RepairPresetNumber(SettingContext* ctx, ItemRecord* record, LONG_PTR value) {
    LONG_PTR mapped = value;
    if (value >= 119 && value <= 134) {
        mapped = value - 119;
    } else if (value == 118) {
        mapped = 255;
    }
    if ((mapped >= 0 && mapped <= 127) || (mapped & 0xFF) == 0xFF) {
        return;
    }
    StgWriteOption(ctx, record, 0);
}

bool NoLink(const ItemRecord* record) {
    return record == nullptr || record->symbolId == 0;
}

} // namespace

// --- Elementary tests ------------------------------------------------------------

BOOL StgOptionListHasValue(const void* options, LONG_PTR value) {
    const ULONGLONG wanted = static_cast<WORD>(value);
    for (DscOptionView o{static_cast<const BYTE*>(options)}; o; o = o.next()) {
        if (static_cast<WORD>(o.value()) == wanted) {
            return TRUE;
        }
    }
    return FALSE;
}

BOOL StgIsBooleanValue(LONG_PTR value) {
    return value == 0 || value == 1 ? TRUE : FALSE;
}

BOOL StgIsInNumericRange(const ItemNode* node, LONG_PTR value) {
    INT minimum = 0;
    INT maximum = 0;
    if (node == nullptr || !DscGetNodeNumericRecord(node, nullptr, &minimum, &maximum)) {
        return FALSE;
    }
    const INT v = static_cast<INT>(value);
    return v >= minimum && v <= maximum ? TRUE : FALSE;
}

INT StgNupKindOfType(LONG_PTR value) {
    switch (value) {
    case 1:
    case 2:
    case 3:
        return 1;
    case 33:
    case 34:
    case 37:
    case 38:
        return 2;
    case 65:
    case 66:
    case 69:
    case 70:
        return 3;
    case 97:
    case 98:
    case 101:
    case 102:
        return 4;
    case 161:
    case 162:
    case 163:
    case 164:
        return 10;
    case 129:
    case 130:
        return 11;
    case 32769:
    case 32770:
    case 32771:
        return 9;
    default:
        return 0;
    }
}

// --- Checks --------------------------------------------------------------------------

INT StgCheckItemValue(ItemRecord* record, SettingItem item, LONG_PTR value, SettingContext* ctx,
                      const ItemNode* node) {
    const WORD type = TypeOf(node);
    if (type == kDscTypeBoolean) {
        return StgIsBooleanValue(value) ? kCheckAllowed : kCheckRefused;
    }
    if (type == kDscTypeNumeric) {
        return StgIsInNumericRange(node, value) ? kCheckAllowed : kCheckRefused;
    }
    if (!IsListType(type)) {
        return kCheckAllowed; // String, FontTbl, unknown types
    }
    WORD option = 0;
    const INT listed = CheckListOption(record, value, ctx, node, &option);
    if (listed != -1) {
        return listed;
    }
    if (item == SettingItem::zdmNUPType) {
        return CheckNupType(ctx, node, value, option);
    }
    for (const GovernedType& governed : kGovernedTypes) {
        if (governed.item == item) {
            return FunctionIsOn(ctx, governed.function) &&
                           DscIsOptionExcluded(node, option, ctx) != 0
                       ? kCheckExcluded
                       : kCheckAllowed;
        }
    }
    if (IsColorMatchingItem(item) && option >= 200 && option <= 215) {
        return kCheckAllowed;
    }
    if (DscIsOptionExcluded(node, option, ctx) != 0) {
        return kCheckExcluded;
    }
    if (DscIsOptionHidden(node, option, ctx) != 0) {
        return kCheckHidden;
    }
    return kCheckAllowed;
}

INT StgCheckItemValuePlain(ItemRecord* record, SettingItem item, LONG_PTR value,
                           SettingContext* ctx) {
    const ItemNode* node = DscFindEffectiveItemNode(ctx, ItemId(item));
    const WORD type = DscGetItemType(ctx, ItemId(item));
    if (type == kDscTypeBoolean) {
        return StgIsBooleanValue(value) ? kCheckAllowed : kCheckRefused;
    }
    if (type == kDscTypeNumeric) {
        return StgIsInNumericRange(node, value) ? kCheckAllowed : kCheckRefused;
    }
    if (!IsListType(type)) {
        return kCheckAllowed;
    }
    WORD option = 0;
    const INT listed = CheckListOption(record, value, ctx, node, &option);
    if (listed != -1) {
        return listed;
    }
    return DscIsOptionExcluded(node, option, ctx) != 0 ? kCheckRefused : kCheckAllowed;
}

// --- Validation ----------------------------------------------------------------------

INT StgValidateItem(SettingItem item, LONG_PTR value, SettingContext* ctx) {
    ItemRecord* record = StgFindItem(ctx, item);
    if (NoLink(record)) {
        return kValidateNoLink;
    }
    const ItemNode* node = DscFindEffectiveItemNode(ctx, ItemId(item));
    if (node == nullptr) {
        return kValidateNoNode;
    }
    const INT d = StgCheckItemValue(record, item, value, ctx, node);
    if (d == kCheckAllowed || d == kCheckHidden) {
        return kValidateDone;
    }
    if (item == SettingItem::zdmPresetNo) {
        RepairPresetNumber(ctx, record, value);
        return kValidateDone;
    }
    const DWORD flags = ctx->work != nullptr ? ctx->work->mergeFlags : 0;
    if (d == kCheckExcluded && (flags & kMergeKeepConstrained) != 0) {
        return kValidateDone;
    }
    if ((flags & kMergeClampScale) != 0) {
        StgClampOrResetItem(ctx, record, item, value);
    } else {
        StgResetItemToDefault(ctx, record);
    }
    return kValidateDone;
}

INT StgIsItemValueAllowed(SettingItem item, LONG_PTR value, SettingContext* ctx) {
    if (DscNodeQueryPeers().itemValueAllowed != nullptr) {
        return DscNodeQueryPeers().itemValueAllowed(ItemId(item), value, ctx); // a test's answer
    }
    ItemRecord* record = StgFindItem(ctx, item);
    if (NoLink(record)) {
        return kValidateNoLink;
    }
    const ItemNode* node = DscFindEffectiveItemNode(ctx, ItemId(item));
    if (node == nullptr) {
        return kValidateNoNode;
    }
    const INT d = StgCheckItemValue(record, item, value, ctx, node);
    return d == kCheckAllowed || d == kCheckHidden ? 1 : 0;
}

namespace {

// Steps 1 and 2 of the plain variants: kValidateNoLink, kValidateNoNode, or
// 0 to go on.
INT PlainLink(ItemRecord* record, SettingItem item, SettingContext* ctx) {
    if (NoLink(record)) {
        return kValidateNoLink;
    }
    const ItemNode* node = DscFindEffectiveItemNode(ctx, ItemId(item));
    if (node == nullptr || DscGetNodeTypeWord(node) == kDscTypeUnknown) {
        return kValidateNoNode;
    }
    return 0;
}

} // namespace

INT StgValidateItemPlain(SettingItem item, LONG_PTR value, SettingContext* ctx) {
    ItemRecord* record = StgFindItem(ctx, item);
    if (const INT link = PlainLink(record, item, ctx); link != 0) {
        return link;
    }
    if (StgCheckItemValuePlain(record, item, value, ctx) == kCheckAllowed) {
        return kValidateDone;
    }
    const WORD typeWord = DscGetNodeTypeWord(DscFindEffectiveItemNode(ctx, ItemId(item)));
    if (HasValueMap(record) && (typeWord & 0x3) != 0) {
        return StgHasOptionForRaw(ctx, record, value) ? kValidateDone : kValidateRefused;
    }
    if (item == SettingItem::zdmPresetNo) {
        RepairPresetNumber(ctx, record, value);
    } else {
        StgResetItemToDefault(ctx, record);
    }
    return kValidateDone;
}

INT StgIsItemValueAllowedPlain(SettingItem item, LONG_PTR value, SettingContext* ctx) {
    ItemRecord* record = StgFindItem(ctx, item);
    if (const INT link = PlainLink(record, item, ctx); link != 0) {
        return link;
    }
    return StgCheckItemValuePlain(record, item, value, ctx) == kCheckAllowed ? 1 : 0;
}

// --- Repairs -------------------------------------------------------------------------

void StgClampOrResetItem(SettingContext* ctx, ItemRecord* record, SettingItem item,
                         LONG_PTR value) {
    if (item == SettingItem::zdmScaleH || item == SettingItem::zdmScaleV) {
        const ItemNode* node = DscFindEffectiveItemNode(ctx, ItemId(item));
        INT minimum = 0;
        INT maximum = 0;
        if (TypeOf(node) == kDscTypeNumeric &&
            DscGetNodeNumericRecord(node, nullptr, &minimum, &maximum)) {
            const LONG_PTR option = StgRawToOption(ctx, record, value);
            if (option < minimum) {
                StgWriteOption(ctx, record, minimum);
                return;
            }
            if (option > maximum) {
                StgWriteOption(ctx, record, maximum);
                return;
            }
        }
    }
    StgResetItemToDefault(ctx, record);
}

void StgResetItemToDefault(SettingContext* ctx, ItemRecord* record) {
    if (record == nullptr) {
        return;
    }
    // A description default is a number; a text item it governs (a text
    // declared as a list, say) is emptied rather than read from that number.
    const DWORD type = StgDescriptorType(StgItemDescriptor(record));
    if (StgIsAnsiType(type) || StgIsWideType(type)) {
        StgWriteRaw(ctx, record, 0);
        return;
    }
    StgWriteOption(ctx, record, DscGetItemDefault(ctx, static_cast<DWORD>(record->id)));
}

// --- The pass ------------------------------------------------------------------------

const ValidatorRecord* StgFindValidatorRecord(DWORD item) {
    for (const ValidatorRecord* r = kValidatorTable; r->item != 0; ++r) {
        if (r->item == item) {
            return r;
        }
    }
    return nullptr;
}

void StgValidateAllItems(SettingsBlock* block, SettingContext* ctx, INT passMode) {
    if (ctx == nullptr) {
        return;
    }
    SettingsBlock* own = ctx->settings;
    if (block != nullptr) {
        ctx->settings = block;
    }
    // The table is in item order: one walk serves the whole pass.
    const ValidatorRecord* next = kValidatorTable;
    constexpr SettingItemRun kValidated{SettingItem::zdmMachineID,
                                        SettingItem::zdmFoldingProgramType};
    for (int i = 0; i < ItemRunLength(kValidated); ++i) {
        const SettingItem known = *SettingItemAt(kValidated, i);
        const DWORD item = ItemId(known);
        ItemRecord* record = StgFindItem(ctx, known);
        const LONG_PTR value = StgReadRaw(ctx, record);
        const INT r = StgValidateItem(known, value, ctx);
        while (next->item != 0 && next->item < item) {
            ++next;
        }
        if (r == kValidateNoLink && next->item == item && next->validator != nullptr) {
            next->validator(item, value, record, next->defaultValue, passMode, ctx);
        }
    }
    // One zoom for both axes: the vertical zoom is the horizontal one, also
    // when the type became a zoom after the horizontal zoom was written.
    const LONG_PTR zoom = StgGetItem(ctx, SettingItem::zdmScaleH);
    if (StgGetItem(ctx, SettingItem::zdmScaleType) == kScaleTypeOneZoom &&
        StgGetItem(ctx, SettingItem::zdmScaleV) != zoom) {
        StgSetItem(ctx, SettingItem::zdmScaleV, zoom);
    }
    ctx->settings = own;
}
