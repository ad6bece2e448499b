// Stand-in for the item validation's plain checks and public-value tests
// (see the header); goes when the validation lands.
#include "settings/item_validate_pending.h"

#include "description/desc_image.h"
#include "description/node_queries.h"
#include "description/rule_evaluator.h"
#include "settings/item_access.h"
#include "settings/vocab_lookup.h"

namespace {

bool HasValueMap(const ItemRecord* record) {
    return record != nullptr && record->side != nullptr && record->side->valueMap != nullptr;
}

bool IsPickType(WORD type) {
    return type == kDscTypePickOne || type == kDscTypePickMany || type == kDscTypePickPage ||
           type == kDscTypePickSlot;
}

// 1, 0, or 2 / 3 when the description does not govern the item.
INT Governed(DWORD item, LONG_PTR value, SettingContext* ctx, bool repair) {
    // Only the repairing form can write to the context; the other just answers.
    return repair ? StgValidateItemPlain(item, value, ctx)
                  : StgIsItemValueAllowedPlain(item, value, ctx);
}

// The description's answer, else the built-in rule.
BOOL Public(DWORD item, LONG_PTR value, SettingContext* ctx, bool builtIn, bool repair = false) {
    // Results 2 and 3 mean the description has no say, and only then does builtIn decide. A
    // refusal (0) is final, even for a value the built-in rule would take.
    const INT r = Governed(item, value, ctx, repair);
    if (r == 1 || r == 0) {
        return r == 1 ? TRUE : FALSE;
    }
    return builtIn ? TRUE : FALSE;
}

// Keeps the low 16 bits as a signed number, so 0xFFFF becomes -1 and falls below ranges that start
// at 1.
SHORT S16(LONG_PTR value) {
    return static_cast<SHORT>(value);
}

bool Extra(DWORD item, LONG_PTR value) {
    return StgIsExtraAllowedValue(item, static_cast<std::int32_t>(value)) != 0;
}

} // namespace

// The node's type picks the test. Values of the pick types are first translated from stored to
// option form, because the node lists options, not stored values.
INT StgCheckItemValuePlain(ItemRecord* record, DWORD item, LONG_PTR value, SettingContext* ctx) {
    const ItemNode* node = DscFindEffectiveItemNode(ctx, item);
    const WORD type = DscGetItemType(ctx, item);
    if (type == kDscTypeBoolean) {
        return value == 0 || value == 1 ? 1 : 0;
    }
    if (type == kDscTypeNumeric) {
        INT minimum = 0;
        INT maximum = 0;
        const INT v = static_cast<INT>(value);
        return DscGetNodeNumericRecord(node, nullptr, &minimum, &maximum) && minimum <= v &&
                       v <= maximum
                   ? 1
                   : 0;
    }
    if (!IsPickType(type)) {
        return 1;
    }
    LONG_PTR option = value;
    LONG_PTR mapped = 0;
    if (HasValueMap(record)) {
        option = StgRawToOption(ctx, record, value);
        // An unchanged result is ambiguous: the map may pair the value with itself or may not know
        // it. The second lookup settles this, and an unknown value is refused.
        if (option == value && !StgHasOptionForRaw(ctx, record, value)) {
            return 0;
        }
        mapped = option;
    }
    const DscNodeView view{reinterpret_cast<const BYTE*>(node)};
    // With no options to compare against, only a value that the map turned into a non-zero option
    // passes. Without a map, mapped is still 0 and the value is refused.
    if (node == nullptr || !view.options()) {
        return mapped != 0 ? 1 : 0;
    }
    // Options are compared in their low 16 bits, so 0x10001 matches option 1. The first match
    // decides, and the exclusion rules are asked only about a listed option.
    const WORD wanted = static_cast<WORD>(option);
    for (DscOptionView o = view.options(); o; o = o.next()) {
        if (static_cast<WORD>(o.value()) == wanted) {
            return DscIsOptionExcluded(node, wanted, ctx) != 0 ? 0 : 1;
        }
    }
    return 0;
}

INT StgIsItemValueAllowedPlain(DWORD item, LONG_PTR value, SettingContext* ctx) {
    ItemRecord* record = StgFindItem(ctx, item);
    if (record == nullptr || record->symbolId == 0) {
        return 2;
    }
    // This test must precede the plain check, which would answer 1 for a type it does not handle
    // and so hide that the description does not govern the item.
    if (DscFindEffectiveItemNode(ctx, item) == nullptr ||
        DscGetItemTypeWord(ctx, item) == kDscTypeUnknown) {
        return 3;
    }
    return StgCheckItemValuePlain(record, item, value, ctx);
}

INT StgValidateItemPlain(DWORD item, LONG_PTR value, SettingContext* ctx) {
    const INT r = StgIsItemValueAllowedPlain(item, value, ctx);
    // Only a refusal goes on to the repair; 1, 2 and 3 are passed through unchanged.
    if (r != 0) {
        return r;
    }
    ItemRecord* record = StgFindItem(ctx, item);
    // Nothing is written on this path. A value the map knows gives 1 even though the check above
    // refused it, for example because a rule excludes its option.
    if (HasValueMap(record) && (DscGetItemTypeWord(ctx, item) & 3) != 0) {
        return StgHasOptionForRaw(ctx, record, value) ? 1 : 0;
    }
    StgResetItemToDefault(ctx, record);
    // Here 1 means that the item was reset, not that the value passed in was acceptable. A caller
    // that needs the value must read the item again.
    return 1;
}

void StgResetItemToDefault(SettingContext* ctx, ItemRecord* record) {
    if (record == nullptr) {
        return;
    }
    // The default is an option value, so it goes through the option writer rather than the raw
    // one, which takes the stored form.
    StgWriteOption(ctx, record, DscGetItemDefault(ctx, static_cast<DWORD>(record->id)));
}

BOOL StgIsDefaultSourceValue(LONG_PTR value, SettingContext* ctx) {
    const SHORT v = S16(value);
    // The description check receives the full value; only the built-in rule works on the 16-bit
    // one.
    return Public(13, value, ctx, (v >= 1 && v <= 15) || Extra(13, v));
}

BOOL StgIsOrientationValue(LONG_PTR value, SettingContext* ctx) {
    const SHORT v = S16(value);
    // Unlike the other public-value tests, this one asks for repair. A refused orientation can
    // therefore reset item 7 to its default and still give TRUE, so the call may change the
    // context.
    return Public(7, value, ctx, v == 1 || v == 2, true);
}

BOOL StgIsPaperSizeValue(LONG_PTR value, SettingContext* ctx) {
    // There is no built-in range: a paper size is accepted only when the description governs the
    // item and allows it.
    return Public(8, value, ctx, false);
}

BOOL StgIsPrintQualityValue(LONG_PTR value, SettingContext* ctx) {
    return Public(14, value, ctx, Extra(14, S16(value)));
}

BOOL StgIsDuplexValue(LONG_PTR value, SettingContext* ctx) {
    const SHORT v = S16(value);
    return Public(16, value, ctx, v >= 1 && v <= 3);
}

BOOL StgIsColorValue(LONG_PTR value, SettingContext* ctx) {
    const SHORT v = S16(value);
    return Public(15, value, ctx, v == 1 || v == 2);
}

BOOL StgIsTTOptionValue(LONG_PTR value, SettingContext* ctx) {
    const SHORT v = S16(value);
    return Public(18, value, ctx, v >= 1 && v <= 4);
}

BOOL StgIsICMMethodValue(LONG_PTR value, SettingContext* ctx) {
    // This test and the three after it compare 32 bits, so 0x10001 is not taken for 1 by the
    // built-in range as it would be in the 16-bit tests.
    const auto v = static_cast<INT>(value);
    return Public(27, value, ctx, (v >= 1 && v <= 4) || Extra(27, v));
}

BOOL StgIsICMIntentValue(LONG_PTR value, SettingContext* ctx) {
    const auto v = static_cast<INT>(value);
    return Public(28, value, ctx, (v >= 1 && v <= 2) || Extra(28, v));
}

BOOL StgIsMediaTypeValue(LONG_PTR value, SettingContext* ctx) {
    const auto v = static_cast<INT>(value);
    return Public(29, value, ctx, (v >= 1 && v <= 3) || Extra(29, v));
}

BOOL StgIsDitherTypeValue(LONG_PTR value, SettingContext* ctx) {
    const auto v = static_cast<INT>(value);
    return Public(30, value, ctx, (v >= 1 && v <= 4) || v == 10 || Extra(30, v));
}

BOOL StgIsCustomPaperId(LONG_PTR value, SettingContext*) {
    const SHORT v = S16(value);
    return v == 256 || v == 448 || (v >= 384 && v <= 393) ? TRUE : FALSE;
}

BOOL StgIsListedCustomPaper(LONG_PTR value, SettingContext* ctx) {
    return S16(value) != 0 && StgIsCustomPaperId(value, ctx) ? TRUE : FALSE;
}
