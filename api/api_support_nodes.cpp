// Description-node queries of the settings interface: which node stands for
// an item (its bound control's, when its page is in force), whether an item
// or option can be chosen now, public values, alerts, and the value lists
// of pick-one items.
#include "api/api_library_routines.h"
#include "api/api_support.h"

#include "description/desc_image.h"
#include "description/node_queries.h"
#include "description/option_lists.h"
#include "description/rule_evaluator.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "settings/predicates_input.h"
#include "settings/vocab_lookup.h"
#include "settings/vocab_tables.h"
#include "uicommon/ui_strings.h"

#include <span>

namespace {

WORD BaseType(const ItemNode* node) {
    return static_cast<WORD>(DscGetNodeTypeWord(node) & ~kDscTypeFlagBits);
}

bool IsPickOneWithOptions(const ItemNode* node) {
    return node != nullptr && (BaseType(node) & 0xFF) == kDscTypePickOne &&
           DscNodeView{reinterpret_cast<const BYTE*>(node)}.options();
}

DscOptionView FirstOption(const ItemNode* node) {
    return DscNodeView{reinterpret_cast<const BYTE*>(node)}.options();
}

WORD NodeSymbol(const ItemNode* node) {
    return DscNodeView{reinterpret_cast<const BYTE*>(node)}.symbol();
}

// The option's public constant, or null when it has none.
const ConstantRecord* PublicConstant(DWORD item, WORD option) {
    const ConstantRecord* constant = StgFindConstantByValue(item, option);
    return constant != nullptr && constant->hasSecond != 0 ? constant : nullptr;
}

bool OptionBlocked(const ItemNode* node, WORD option, SettingContext* ctx) {
    return DscIsOptionExcluded(node, option, ctx) != 0 || DscIsOptionHidden(node, option, ctx) != 0;
}

bool Selectable(SettingContext* ctx, DWORD item, const PageRecord* page, bool anyPage) {
    const ItemNode* node = ctx != nullptr ? DscFindEffectiveItemNode(ctx, item) : nullptr;
    if (node == nullptr || (!anyPage && page == nullptr)) {
        return false;
    }
    if (StgFindControlBySymbol(StgPagesOf(ctx), anyPage ? nullptr : page,
                               SymbolFromNumber(NodeSymbol(node))) == nullptr) {
        return false;
    }
    return DscIsOptionExcluded(node, 0, ctx) == 0;
}

} // namespace

const ItemNode* ApiFindItemNode(DWORD item, SettingContext* ctx) {
    if (ctx == nullptr) {
        return nullptr;
    }
    const ItemControlMapRecord* row = StgFindItemControl(item);
    if (row != nullptr && row->pageId != 0 && row->controlId != 0) {
        const PageRecord* page = StgFindPage(StgPagesOf(ctx), UiPageFromNumber(row->pageId));
        const ControlRecord* control =
            page != nullptr
                ? StgFindControl(StgPagesOf(ctx), page, UiControlFromNumber(row->controlId))
                : nullptr;
        if (control != nullptr && (page->flags & (kPageDocument | kPageSubSheet)) != 0 &&
            StgIsItemConstrained(ctx, SymbolOf(*page)) == 0) {
            return DscGetNodeBySeq(ctx, control->symbol);
        }
    }
    return DscFindEffectiveItemNode(ctx, item);
}

BOOL ApiIsItemSelectable(SettingContext* ctx, DWORD item) {
    return Selectable(ctx, item, nullptr, true) ? TRUE : FALSE;
}

BOOL ApiIsItemSelectableOnPage(SettingContext* ctx, DWORD item, DWORD pageId) {
    return Selectable(ctx, item, StgFindPage(StgPagesOf(ctx), UiPageFromNumber(pageId)), false)
               ? TRUE
               : FALSE;
}

BOOL ApiIsFeatureOptionUsable(SettingContext* ctx, DWORD pageId, DWORD controlId, DWORD flags) {
    const PageRecord* page = StgFindPage(StgPagesOf(ctx), UiPageFromNumber(pageId));
    const ControlRecord* control =
        page != nullptr ? StgFindControl(StgPagesOf(ctx), page, UiControlFromNumber(controlId))
                        : nullptr;
    if (control == nullptr || control->symbol == 0) {
        return FALSE;
    }
    if ((flags & kApiUsableNotConstrained) != 0 &&
        ApiEvalConstraintBySymbol(control->symbol, 0, ctx) == 1) {
        return FALSE;
    }
    if ((flags & kApiUsableNotHidden) != 0 && ApiEvalHiddenBySymbol(control->symbol, 0, ctx) == 1) {
        return FALSE;
    }
    return TRUE;
}

BOOL ApiIsItemOptionUsable(SettingContext* ctx, DWORD item, WORD option, DWORD flags) {
    if (!ApiHasItemNode(ctx, nullptr, item)) {
        return FALSE;
    }
    const ItemNode* node = ApiFindItemNode(item, ctx);
    if (node == nullptr) {
        return FALSE;
    }
    if ((flags & kApiUsableNotConstrained) != 0 && DscIsOptionExcluded(node, option, ctx) != 0) {
        return FALSE;
    }
    if ((flags & kApiUsableNotHidden) != 0 && DscIsOptionHidden(node, option, ctx) != 0) {
        return FALSE;
    }
    return TRUE;
}

LONG ApiOptionForPublicValue(SettingContext* ctx, DWORD item, INT publicValue) {
    const ItemNode* node = ctx != nullptr ? DscFindEffectiveItemNode(ctx, item) : nullptr;
    if (node == nullptr) {
        return 0;
    }
    const LONG none = (DscGetNodeTypeWord(node) & 0x8000) != 0 ? static_cast<LONG>(0xFFFF0000) : 0;
    if (!IsPickOneWithOptions(node)) {
        return none;
    }
    for (DscOptionView o = FirstOption(node); o; o = o.next()) {
        const auto option = static_cast<WORD>(o.value());
        const ConstantRecord* constant = StgFindConstantByValue(item, option);
        if (constant == nullptr) {
            break;
        }
        if (constant->hasSecond != 0 && constant->second == static_cast<WORD>(publicValue)) {
            return option;
        }
    }
    return none;
}

BOOL ApiRaisesAlert(SettingContext* ctx, SettingItem item, DWORD stringId, LONG_PTR value,
                    BOOL tryValue) {
    if (ctx == nullptr) {
        return FALSE;
    }
    const LONG_PTR old = StgGetItem(ctx, item);
    if (tryValue) {
        StgSetItem(ctx, item, value);
    }
    const ItemNode* node = ApiFindItemNode(ItemId(item), ctx);
    const DWORD message = node != nullptr ? DscGetItemAlertMessage(node, ctx) : 0;
    if (message == 0) {
        return FALSE;
    }
    bool listed = false;
    for (const AlertRecord* a = DscGetNodeAlerts(node); a != nullptr; a = a->next) {
        listed = listed || a->message == message;
    }
    const MessageRecord* record = listed ? StgFindMessage(MessageFromNumber(message)) : nullptr;
    if (record == nullptr || record->stringId != stringId) {
        return FALSE;
    }
    if (tryValue) {
        StgSetItem(ctx, item, old);
    }
    return TRUE;
}

INT ApiResolutionIsNumeric(SettingContext* ctx) {
    const ItemNode* node = ApiFindItemNode(ItemId(SettingItem::zdmDstResolutionW), ctx);
    if (node == nullptr) {
        return -1;
    }
    const INT count = DscCountItemOptions(ctx, ItemId(SettingItem::zdmDstResolutionW));
    const void* options = DscGetItemOptions(ctx, ItemId(SettingItem::zdmDstResolutionW), nullptr);
    const WORD type = DscGetItemType(ctx, ItemId(SettingItem::zdmDstResolutionW));
    const LONG_PTR current = StgGetItem(ctx, SettingItem::zdmDstResolutionW);
    if (type != kDscTypePickOne && type != kDscTypeNumeric) {
        return -1;
    }
    if (type == kDscTypePickOne && (count <= 0 || options == nullptr)) {
        return -1;
    }
    if (type == kDscTypeNumeric && current == 0) {
        return -1;
    }
    return type == kDscTypeNumeric && count <= 0 ? 1 : 0;
}

INT ApiListAllowedValues(SettingContext* ctx, WORD* out, DWORD item, DWORD flags) {
    const ItemNode* node = ctx != nullptr ? DscFindEffectiveItemNode(ctx, item) : nullptr;
    if (!IsPickOneWithOptions(node)) {
        return -1;
    }
    INT count = 0;
    for (DscOptionView o = FirstOption(node); o; o = o.next()) {
        const auto option = static_cast<WORD>(o.value());
        const ConstantRecord* constant = PublicConstant(item, option);
        if (constant == nullptr) {
            return -1;
        }
        if ((flags & kApiListAllowedOnly) != 0 && OptionBlocked(node, option, ctx)) {
            continue;
        }
        if (out != nullptr) {
            out[count] = constant->second;
        }
        ++count;
    }
    return count > 0 ? count : -1;
}

INT ApiListValues(SettingContext* ctx, WORD* out, DWORD item) {
    return ApiListAllowedValues(ctx, out, item, 0);
}

INT ApiListValueTexts(SettingContext* ctx, WCHAR* out, INT slotChars, DWORD item, DWORD flags) {
    const ItemNode* node = ctx != nullptr ? DscFindEffectiveItemNode(ctx, item) : nullptr;
    if (!IsPickOneWithOptions(node) || (out != nullptr && slotChars <= 0)) {
        return -1;
    }
    INT count = 0;
    for (DscOptionView o = FirstOption(node); o; o = o.next()) {
        const auto word = static_cast<DWORD>(o.value());
        if ((flags & kApiListAllowedOnly) != 0 &&
            OptionBlocked(node, static_cast<WORD>(word), ctx)) {
            continue;
        }
        if (out != nullptr) {
            UiLoadString(ctx, TextIdFromNumber(word),
                         out + static_cast<std::size_t>(count) * slotChars, slotChars, FALSE);
        }
        ++count;
    }
    return count > 0 ? count : -1;
}

INT ApiListAllValueTexts(SettingContext* ctx, WCHAR* out, INT slotChars, DWORD item) {
    return ApiListValueTexts(ctx, out, slotChars, item, 0);
}
