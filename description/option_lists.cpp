// Option walks and control states over the description nodes.
#include "description/option_lists.h"
#include "settings/fm_events.h"

#include "description/node_queries.h"
#include "description/rule_compiler.h"
#include "description/rule_evaluator.h"
#include "settings/item_access.h"
#include "settings/neighbour_services.h"
#include "settings/predicate_queries.h"

namespace {

// A word of this kind ends compiled code.
constexpr WORD kRuleWordEnd = 10;
// The control kind of a radio button.
constexpr std::uint16_t kControlKindRadio = 41;

WORD NodeType(const ItemNode* node) {
    return static_cast<WORD>(DscGetNodeTypeWord(node) & 0xFF);
}

bool IsPickType(const ItemNode* node) {
    const WORD type = NodeType(node);
    return type == kOptionNodePickOne || type == kOptionNodePickMany;
}

DscExclusiveView ExclusiveOf(const ItemNode* node) {
    return {reinterpret_cast<const BYTE*>(DscGetNodeExclusive(node))};
}

DWORD GreyBits(const ControlRecord* control) {
    return (control->state & kControlGreyBits) >> kControlGreyShift;
}

// The node's rule decision as 0 or 1: the rules give any 32-bit value, the
// state word keeps two bits.
DWORD Holds(DWORD value) {
    return value != 0 ? 1 : 0;
}

// Whether the item-level code or the code of any option rule, as chosen by
// the accessors, reads a changed item.
template <typename ItemCode, typename OptionCode>
DWORD RulesUseChangedItem(SettingContext* ctx, DscExclusiveView rules, ItemCode itemCode,
                          OptionCode optionCode) {
    if (StgRuleUsesChangedItem(ctx, itemCode(rules)) != 0) {
        return 1;
    }
    for (DscOptionRuleView r = rules.optionRules(); r; r = r.next()) {
        if (StgRuleUsesChangedItem(ctx, optionCode(r)) != 0) {
            return 1;
        }
    }
    return 0;
}

} // namespace

const ItemNode* StgGetItemNode(SettingContext* ctx, std::optional<Symbol> symbol) {
    if (!symbol) {
        return nullptr;
    }
    if (StgPredicateQueryHooks().itemNode != nullptr) {
        return StgPredicateQueryHooks().itemNode(ctx, *symbol);
    }
    return DscFindNodeBySeq(ctx, SymbolNumber(*symbol));
}

DWORD StgGetOptionValue(const ItemNode* node, const void* option, const OptionRuleRecord** rules) {
    DWORD value = 0;
    if (node != nullptr && option != nullptr) {
        switch (NodeType(node)) {
        case kOptionNodePickOne:
        case kOptionNodePickMany:
            value = DscOptionView{static_cast<const BYTE*>(option)}.value() & 0xFFFF;
            break;
        case kOptionNodeString:
            value = DscLoad<WORD>(option, 0);
            break;
        default:
            break;
        }
    }
    if (rules != nullptr) {
        *rules = nullptr;
        const DscExclusiveView exclusive = ExclusiveOf(node);
        if (value != 0 && exclusive) {
            *rules = reinterpret_cast<const OptionRuleRecord*>(exclusive.optionRules().at);
        }
    }
    return value;
}

const void* StgNextOption(const ItemNode* node, const void* option) {
    if (node == nullptr || !IsPickType(node)) {
        return nullptr;
    }
    if (option == nullptr) {
        return DscNodeView{reinterpret_cast<const BYTE*>(node)}.options().at;
    }
    return DscOptionView{static_cast<const BYTE*>(option)}.next().at;
}

DWORD StgIsItemConstrained(SettingContext* ctx, std::optional<Symbol> symbol) {
    const ItemNode* node = StgGetItemNode(ctx, symbol);
    if (node == nullptr) {
        return 0;
    }
    return Holds(DscIsOptionExcluded(node, 0, ctx));
}

DWORD StgComputeControlHide(SettingContext* ctx, const ItemNode* node, WORD controlId) {
    if (node == nullptr) {
        return 0;
    }
    if (controlId == kControlAlwaysHidden) {
        return 1;
    }
    if (DscIsOptionExcluded(node, 0, ctx) != 0) {
        return 1;
    }
    if (IsPickType(node)) {
        return Holds(DscIsOptionExcluded(node, controlId, ctx));
    }
    return 0;
}

DWORD StgComputeControlRecordHide(SettingContext* ctx, const ControlRecord* control) {
    if (control == nullptr) {
        return 0;
    }
    const ItemNode* node = control->ruleNode;
    const DWORD hide = StgComputeControlHide(ctx, node, control->controlId);
    if (hide != 0 || control->kind != kControlKindRadio || NodeType(node) != kOptionNodePickOne) {
        return hide;
    }
    for (const void* o = StgNextOption(node, nullptr); o != nullptr; o = StgNextOption(node, o)) {
        if (StgGetOptionValue(node, o, nullptr) == control->controlId) {
            return 0;
        }
    }
    return 1;
}

DWORD StgComputeControlGrey(SettingContext* ctx, PageRecord* page, ControlRecord* control) {
    if (control == nullptr) {
        return 0;
    }
    const WORD entryState = control->state;
    ControlStateEvent event{control, page, 0, entryState, control->controlId};
    StgRaiseModuleEvent(ctx, kModuleEventControlState, &event);

    DWORD grey;
    const ItemNode* node = control->ruleNode;
    if (event.answered != 0 || node == nullptr) {
        grey = GreyBits(control);
    } else {
        grey = Holds(DscIsOptionHidden(node, 0, ctx));
        if (grey == 0 && IsPickType(node)) {
            grey = Holds(DscIsOptionHidden(node, control->controlId, ctx));
        }
    }
    control->state =
        static_cast<WORD>((control->state & ~kControlGreyBits) | (entryState & kControlGreyBits));
    return grey;
}

DWORD StgRuleUsesChangedItem(SettingContext* ctx, const RuleWord* code) {
    if (code == nullptr) {
        return 0;
    }
    for (DWORD i = 0; i < kDscMaxCodeWords; ++i) {
        const WORD kind = DscLoad<WORD>(code, 4 * i);
        const WORD operand = DscLoad<WORD>(code, 4 * i + 2);
        if (kind == kRuleWordEnd || (kind == kRuleWordOperator && operand == kRuleOpEnd)) {
            break;
        }
        if (kind != kRuleWordItem) {
            continue;
        }
        const std::optional<SettingItem> item = SettingItemFromNumber(operand);
        const ItemRecord* record = item ? StgFindItem(ctx, *item) : nullptr;
        if (record != nullptr && (record->flags & kItemChangeMark) == 1) {
            return 1;
        }
    }
    return 0;
}

DWORD StgControlGreyChanged(SettingContext* ctx, PageRecord* page, ControlRecord* control) {
    if (control == nullptr || control->ruleNode == nullptr) {
        return 0;
    }
    if (StgComputeControlGrey(ctx, page, control) != GreyBits(control)) {
        return 1;
    }
    DscExclusiveView rules = ExclusiveOf(control->ruleNode);
    if (!rules) {
        return 0;
    }
    return RulesUseChangedItem(
        ctx, rules, [](DscExclusiveView r) { return r.hidden(); },
        [](DscOptionRuleView r) { return r.hidden(); });
}

DWORD StgControlHideChanged(SettingContext* ctx, ControlRecord* control) {
    if (control == nullptr || control->ruleNode == nullptr) {
        return 0;
    }
    const DWORD stored = control->state & kControlHideBits;
    if (StgComputeControlRecordHide(ctx, control) != stored) {
        return 1;
    }
    DscExclusiveView rules = ExclusiveOf(control->ruleNode);
    if (!rules) {
        return 0;
    }
    return RulesUseChangedItem(
        ctx, rules, [](DscExclusiveView r) { return r.constraint(); },
        [](DscOptionRuleView r) { return r.constraint(); });
}
