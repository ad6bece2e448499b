#include "description/rule_evaluator.h"

#include "description/condition_dispatch.h"
#include "description/host_library.h"
#include "description/node_queries.h"
#include "description/rule_actions.h"
#include "description/rule_compiler.h"
#include "settings/fm_events.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/library_memory.h"
#include "settings/neighbour_services.h"
#include "settings/vocab_lookup.h"

#include <algorithm>
#include <span>

namespace {

constexpr DWORD kNoItem = 0xFFFFFFFFu;

constexpr DWORD kFirstCondition = 723;
constexpr DWORD kLastCondition = 914;
constexpr DWORD kFirstModuleHook = 1259;
constexpr DWORD kLastModuleHook = 1418;
constexpr DWORD kFirstCoreHook = 1419;
constexpr DWORD kLastCoreHook = 1450;
constexpr DWORD kPreviewPrintHook = 1419;

DscFocusHandler gFocusHandler = nullptr;

// What a check of the code found before it runs.
struct CodeShape {
    bool valid;
    int maxDepth; // values the code stacks at most
};

// Walks the code as the evaluator will, counting stacked values: every
// operator must find its operands and the end word exactly one value.
// Unknown kinds and operator numbers are skipped, as the evaluator skips
// them.
CodeShape CheckShape(const RuleWord* code) {
    int depth = 0;
    int maxDepth = 0;
    for (DWORD i = 0; i < kDscMaxCodeWords; ++i) {
        const RuleWord w = code[i];
        switch (w.kind) {
        case kRuleWordItem:
        case kRuleWordConstant:
            if (++depth >= kDscMaxExpressionDepth) {
                return {false, 0};
            }
            if (depth > maxDepth) {
                maxDepth = depth;
            }
            break;
        case kRuleWordOperator:
            switch (w.operand) {
            case kRuleOpEqual:
            case kRuleOpNotEqual:
            case kRuleOpAnd:
            case kRuleOpOr:
            case kRuleOpGreater:
            case kRuleOpLess:
            case kRuleOpGreaterEqual:
            case kRuleOpLessEqual:
                if (depth < 2) {
                    return {false, 0};
                }
                --depth;
                break;
            case kRuleOpNot:
                if (depth < 1) {
                    return {false, 0};
                }
                break;
            case kRuleOpEnd:
                return {depth == 1, maxDepth};
            default:
                break;
            }
            break;
        default:
            break;
        }
    }
    return {false, 0};
}

// The evaluation frame: the part of the context's stack above the depth
// found on entry (or a local array when the context has no stack).  Every
// push and pop is checked against the frame; the destructor puts the depth
// back, so every exit leaves the stack as it was found.
class Frame {
  public:
    explicit Frame(SettingContext* ctx) {
        if (ctx != nullptr && ctx->work != nullptr && ctx->work->evalStack != nullptr) {
            work_ = ctx->work;
            values_ = work_->evalStack;
            base_ = work_->evalDepth;
            if (base_ < 0 || base_ > kEvalStackSize) {
                base_ = 0; // a depth outside the array holds no values: start afresh
            }
        } else {
            values_ = local_;
            base_ = 0;
        }
        depth_ = base_;
    }
    ~Frame() {
        if (work_ != nullptr) {
            work_->evalDepth = static_cast<SHORT>(base_);
        }
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    bool HasRoom(int values) const { return base_ + values <= kEvalStackSize; }
    bool Push(LONG value) {
        if (depth_ >= kEvalStackSize) {
            return false;
        }
        values_[depth_++] = value;
        Publish();
        return true;
    }
    bool Pop(LONG* value) {
        if (depth_ <= base_) {
            return false;
        }
        *value = values_[--depth_];
        Publish();
        return true;
    }

  private:
    // Nested evaluations (a condition that evaluates rules) work above the
    // values of this one.
    void Publish() {
        if (work_ != nullptr) {
            work_->evalDepth = static_cast<SHORT>(depth_);
        }
    }

    WorkArea* work_ = nullptr;
    LONG* values_ = nullptr;
    int base_ = 0;
    int depth_ = 0;
    LONG local_[kEvalStackSize];
};

DWORD TextLength(SettingContext* ctx, const ItemRecord* record) {
    const DWORD size = StgDescriptorSize(StgItemDescriptor(record));
    if (size == 0) {
        return 0;
    }
    constexpr DWORD kLocalChars = 1025;
    WCHAR local[kLocalChars];
    WCHAR* buffer = local;
    if (size > kLocalChars) {
        buffer = static_cast<WCHAR*>(DscAllocZeroed(sizeof(WCHAR) * size));
        if (buffer == nullptr) {
            return 0;
        }
    } else {
        std::fill_n(local, size, WCHAR{0});
    }
    StgGetItemText(ctx, record, buffer);
    DWORD length = 0;
    while (length < size && buffer[length] != 0) {
        ++length;
    }
    if (buffer != local) {
        DscFreeMemory(buffer);
    }
    return length;
}

DWORD ItemWordValue(SettingContext* ctx, const ItemRecord* record) {
    const DWORD id = static_cast<DWORD>(record->id);
    if (id >= kFirstCondition && id <= kLastCondition) {
        if (DscRuleEvaluatorHooks().conditionValue != nullptr) {
            return DscRuleEvaluatorHooks().conditionValue(ctx, id);
        }
        return DscGetConditionValue(ctx, id);
    }
    if (id >= kFirstModuleHook && id <= kLastModuleHook) {
        return StgEvalModuleCondition(ctx, id);
    }
    if (id >= kFirstCoreHook && id <= kLastCoreHook) {
        return DscEvalCoreHook(ctx, id);
    }
    if (StgIsTextLikeType(StgDescriptorType(StgItemDescriptor(record)))) {
        return TextLength(ctx, record);
    }
    return static_cast<DWORD>(StgReadOption(ctx, record));
}

DWORD Apply(WORD op, DWORD left, DWORD right) {
    switch (op) {
    case kRuleOpEqual:
        return left == right;
    case kRuleOpNotEqual:
        return left != right;
    case kRuleOpAnd:
        return left != 0 && right != 0;
    case kRuleOpOr:
        return left != 0 || right != 0;
    case kRuleOpGreater:
        return left > right;
    case kRuleOpLess:
        return left < right;
    case kRuleOpGreaterEqual:
        return left >= right;
    case kRuleOpLessEqual:
        return left <= right;
    default:
        return 0;
    }
}

enum class RuleKind { Constraint, Hidden, Third };

const RuleWord* CodeOf(DscExclusiveView record, RuleKind kind) {
    switch (kind) {
    case RuleKind::Constraint:
        return record.constraint();
    case RuleKind::Hidden:
        return record.hidden();
    default:
        return record.third();
    }
}

const RuleWord* CodeOf(DscOptionRuleView rule, RuleKind kind) {
    switch (kind) {
    case RuleKind::Constraint:
        return rule.constraint();
    case RuleKind::Hidden:
        return rule.hidden();
    default:
        return rule.third();
    }
}

DscExclusiveView ExclusiveOf(const ExclusiveRecord* record) {
    return {reinterpret_cast<const BYTE*>(record)};
}

DscNodeView NodeOf(const ItemNode* node) {
    return {reinterpret_cast<const BYTE*>(node)};
}

DscOptionRuleView FindRule(DscExclusiveView record, WORD option) {
    for (DscOptionRuleView r = record.optionRules(); r; r = r.next()) {
        if (r.optionValue() == option) {
            return r;
        }
    }
    return {};
}

// The custom-media rules of the constraint run only with build switch 12,
// which is off in this build.
DWORD EvalRule(const ExclusiveRecord* record, WORD option, SettingContext* ctx, RuleKind kind) {
    if (record == nullptr) {
        return 0;
    }
    const DscExclusiveView view = ExclusiveOf(record);
    if (option == 0) {
        return DscEvalRuleCode(CodeOf(view, kind), ctx);
    }
    const DscOptionRuleView rule = FindRule(view, option);
    return rule ? DscEvalRuleCode(CodeOf(rule, kind), ctx) : 0;
}

const DescImage* ImageOf(SettingContext* ctx) {
    return ctx != nullptr ? static_cast<const DescImage*>(ctx->description) : nullptr;
}

} // namespace

DscEvalHooks& DscRuleEvaluatorHooks() {
    static DscEvalHooks hooks{};
    return hooks;
}

DWORD DscEvalRuleCode(const RuleWord* code, SettingContext* ctx) {
    if (code == nullptr) {
        return 0;
    }
    const CodeShape shape = CheckShape(code);
    if (!shape.valid) {
        return 0;
    }
    Frame frame(ctx);
    if (!frame.HasRoom(shape.maxDepth)) {
        return 0;
    }
    DWORD lastItem = kNoItem;
    DWORD lastValue = 0;
    for (const RuleWord* w = code;; ++w) {
        switch (w->kind) {
        case kRuleWordItem: {
            if (w->operand != lastItem) {
                const std::optional<SettingItem> item = SettingItemFromNumber(w->operand);
                const ItemRecord* record = item ? StgFindItem(ctx, *item) : nullptr;
                if (record == nullptr) {
                    return 0;
                }
                lastValue = ItemWordValue(ctx, record);
                lastItem = w->operand;
            }
            if (!frame.Push(static_cast<LONG>(lastValue))) {
                return 0;
            }
            break;
        }
        case kRuleWordConstant:
            if (!frame.Push(static_cast<LONG>(w->operand))) {
                return 0;
            }
            break;
        case kRuleWordOperator: {
            LONG right = 0;
            LONG left = 0;
            switch (w->operand) {
            case kRuleOpEnd:
                return frame.Pop(&right) ? static_cast<DWORD>(right) : 0;
            case kRuleOpNot:
                if (!frame.Pop(&right) || !frame.Push(right == 0 ? 1 : 0)) {
                    return 0;
                }
                break;
            case kRuleOpEqual:
            case kRuleOpNotEqual:
            case kRuleOpAnd:
            case kRuleOpOr:
            case kRuleOpGreater:
            case kRuleOpLess:
            case kRuleOpGreaterEqual:
            case kRuleOpLessEqual:
                if (!frame.Pop(&right) || !frame.Pop(&left) ||
                    !frame.Push(static_cast<LONG>(
                        Apply(w->operand, static_cast<DWORD>(left), static_cast<DWORD>(right))))) {
                    return 0;
                }
                break;
            default:
                break;
            }
            break;
        }
        default:
            break;
        }
    }
}

DWORD DscEvalCoreHook(SettingContext* ctx, DWORD itemId) {
    if (itemId != kPreviewPrintHook) {
        return 0;
    }
    const bool frontPreview = (StgGetItem(ctx, SettingItem::zdmFrontFunc) & 0xFFFF & 0x100) != 0;
    const bool apiUse = StgGetItem(ctx, SettingItem::zdmAPIUseFlag) != 0;
    const bool workStack = (StgGetItem(ctx, SettingItem::ZPD_zdmWorkStack) & 1) != 0;
    const bool preview = (StgGetItem(ctx, SettingItem::zdmPreviewPrint) & 0xFF) != 0;
    const bool installed = (StgGetItem(ctx, SettingItem::ZPD_zdmMGInstalled) & 0xFF) != 0;
    return frontPreview && !apiUse && !workStack && preview && installed ? 1 : 0;
}

DWORD DscEvalConstraint(const ExclusiveRecord* record, WORD option, SettingContext* ctx) {
    return EvalRule(record, option, ctx, RuleKind::Constraint);
}

DWORD DscEvalHiddenCondition(const ExclusiveRecord* record, WORD option, SettingContext* ctx) {
    return EvalRule(record, option, ctx, RuleKind::Hidden);
}

DWORD DscEvalThirdCondition(const ExclusiveRecord* record, WORD option, SettingContext* ctx) {
    return EvalRule(record, option, ctx, RuleKind::Third);
}

const ExclusiveRecord* DscGetNodeExclusive(const ItemNode* node) {
    if (node == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<const ExclusiveRecord*>(NodeOf(node).exclusive().at);
}

DWORD DscIsOptionExcluded(const ItemNode* node, WORD option, SettingContext* ctx) {
    return DscEvalConstraint(DscGetNodeExclusive(node), option, ctx);
}

DWORD DscIsOptionHidden(const ItemNode* node, WORD option, SettingContext* ctx) {
    return DscEvalHiddenCondition(DscGetNodeExclusive(node), option, ctx);
}

DWORD DscIsOptionThirdCondition(const ItemNode* node, WORD option, SettingContext* ctx) {
    return DscEvalThirdCondition(DscGetNodeExclusive(node), option, ctx);
}

const ExclusiveRecord* DscFindExclusiveRecord(WORD symbol, SettingContext* ctx) {
    const DescImage* image = ImageOf(ctx);
    if (image == nullptr) {
        return nullptr;
    }
    for (DscExclusiveView r = DscImageFirstExclusive(image); r; r = r.next()) {
        if (r.symbol() == symbol) {
            return reinterpret_cast<const ExclusiveRecord*>(r.at);
        }
    }
    return nullptr;
}

const OptionRuleRecord* DscFindOptionRule(const ExclusiveRecord* record, WORD option) {
    if (record == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<const OptionRuleRecord*>(FindRule(ExclusiveOf(record), option).at);
}

BOOL DscExclusiveHasThirdCode(const ExclusiveRecord* record) {
    return record != nullptr && ExclusiveOf(record).third() != nullptr ? TRUE : FALSE;
}

BOOL DscOptionRuleHasThirdCode(const OptionRuleRecord* rule) {
    return rule != nullptr &&
                   DscOptionRuleView{reinterpret_cast<const BYTE*>(rule)}.third() != nullptr
               ? TRUE
               : FALSE;
}

const AlertRecord* DscFindTrueAlertEntry(const AlertRecord* list, SettingContext* ctx) {
    for (DscAlertView a{reinterpret_cast<const BYTE*>(list)}; a; a = a.next()) {
        if (DscEvalRuleCode(a.judge(), ctx) != 0) {
            return reinterpret_cast<const AlertRecord*>(a.at);
        }
    }
    return nullptr;
}

DWORD DscFindAlertMessage(const AlertRecord* list, SettingContext* ctx) {
    const AlertRecord* entry = DscFindTrueAlertEntry(list, ctx);
    return entry != nullptr ? DscAlertView{reinterpret_cast<const BYTE*>(entry)}.message() : 0;
}

const AlertRecord* DscGetNodeAlerts(const ItemNode* node) {
    const ExclusiveRecord* record = DscGetNodeExclusive(node);
    return record != nullptr ? reinterpret_cast<const AlertRecord*>(ExclusiveOf(record).alerts().at)
                             : nullptr;
}

DWORD DscGetItemAlertMessage(const ItemNode* node, SettingContext* ctx) {
    return DscFindAlertMessage(DscGetNodeAlerts(node), ctx);
}

DWORD DscRunTransactList(const TransactRecord* list, SettingContext* ctx) {
    // Transacts change settings: the built-in conditions of their Judges may
    // too (the resolution check keeps its correction).
    const DscSettingsRoad road(ctx, TRUE);
    bool havePrevious = false;
    const RuleWord* previousJudge = nullptr;
    bool previousOutcome = false;
    for (DscTransactView t{reinterpret_cast<const BYTE*>(list)}; t; t = t.next()) {
        const RuleWord* judge = t.judge();
        bool outcome;
        if (judge == nullptr) {
            outcome = true;
        } else if (havePrevious && judge == previousJudge && !previousOutcome) {
            outcome = false;
        } else {
            outcome = DscEvalRuleCode(judge, ctx) != 0;
        }
        havePrevious = true;
        previousJudge = judge;
        previousOutcome = outcome;
        if (!outcome) {
            continue;
        }
        for (DscActionView a = t.actions(); a; a = a.next()) {
            if (a.targetKind() == 1) {
                return a.target();
            }
            if (a.target() == ItemId(SettingItem::wdmBuiltInFunc) && DscIsInterfaceHost()) {
                UiRaiseAction(ctx, static_cast<WORD>(a.value()));
            } else {
                if (const std::optional<SettingItem> target = SettingItemFromNumber(a.target())) {
                    StgSetItemFromResource(ctx, *target, a.value());
                }
            }
        }
    }
    return 0;
}

DWORD DscRunNodeTransacts(const ItemNode* node, SettingContext* ctx) {
    const ExclusiveRecord* record = DscGetNodeExclusive(node);
    if (record == nullptr) {
        return 0;
    }
    return DscRunTransactList(
        reinterpret_cast<const TransactRecord*>(ExclusiveOf(record).transacts().at), ctx);
}

WORD DscNodeTransactPage(const ItemNode* node) {
    const ExclusiveRecord* record = DscGetNodeExclusive(node);
    if (record == nullptr) {
        return 0;
    }
    for (DscTransactView t = ExclusiveOf(record).transacts(); t; t = t.next()) {
        for (DscActionView a = t.actions(); a; a = a.next()) {
            if (a.targetKind() == 1) {
                return a.target();
            }
        }
    }
    return 0;
}

DWORD DscRunTransactsBySeq(WORD symbol, DWORD, SettingContext* ctx) {
    const ExclusiveRecord* record = DscFindExclusiveRecord(symbol, ctx);
    if (record == nullptr) {
        return 0;
    }
    return DscRunTransactList(
        reinterpret_cast<const TransactRecord*>(ExclusiveOf(record).transacts().at), ctx);
}

DWORD DscRunAllItemTransacts(SettingContext* ctx) {
    if (ctx == nullptr || ctx->items.first == nullptr) {
        return 0;
    }
    DWORD count = 0;
    for (WORD i = 0; i < ctx->items.count; ++i) {
        const ItemNode* node = DscFindItemNode(ctx, static_cast<DWORD>(ctx->items.first[i].id));
        if (node != nullptr) {
            DscRunNodeTransacts(node, ctx);
            ++count;
        }
    }
    return count;
}

DWORD DscRunItemTransacts(SettingContext* ctx, SettingItem item) {
    if (ctx == nullptr || StgFindItem(ctx, item) == nullptr) {
        return 0;
    }
    const ItemNode* node = DscFindItemNode(ctx, ItemId(item));
    if (node == nullptr) {
        return 0;
    }
    DscRunNodeTransacts(node, ctx);
    return 1;
}

DWORD DscRunAlertActionEntry(const AlertRecord* alert, WORD button, SettingContext* ctx) {
    if (alert == nullptr) {
        return 0;
    }
    DscAlertActionView entry;
    for (DscAlertActionView e = DscAlertView{reinterpret_cast<const BYTE*>(alert)}.alertActions();
         e; e = e.next()) {
        if (e.button() == button) {
            entry = e;
            break;
        }
    }
    if (!entry) {
        return 0;
    }
    const DWORD result =
        DscRunTransactList(reinterpret_cast<const TransactRecord*>(entry.transacts().at), ctx);
    if (ctx != nullptr && ctx->pages.first != nullptr && gFocusHandler != nullptr) {
        const PageRecord* page =
            StgFindPage(std::span<const PageRecord>(ctx->pages.first, ctx->pages.count),
                        UiPageFromNumber(entry.pageId()));
        if (page != nullptr && page->hwnd != nullptr) {
            gFocusHandler(page->hwnd, entry.controlId());
        }
    }
    return result;
}

DWORD DscRunAlertAction(const ItemNode*, const AlertRecord* alert, WORD button,
                        SettingContext* ctx) {
    return DscRunAlertActionEntry(alert, button, ctx);
}

void DscSetFocusHandler(DscFocusHandler handler) {
    gFocusHandler = handler;
}
