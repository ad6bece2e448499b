#include "description/node_queries.h"

#include "description/host_library.h"
#include "description/item_validate.h"
#include "description/node_query_hooks.h"
#include "description/rule_evaluator.h"
#include "settings/custom_size_limits.h"
#include "settings/free_size_slots.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/library_memory.h"
#include "settings/paper_rules.h"
#include "settings/predicate_queries.h"
#include "settings/public_devmode.h"
#include "settings/text_convert.h"
#include "settings/units.h"

#include <cstring>
#include <utility>

namespace {

constexpr LONG_PTR kUserPaper = 256;
constexpr LONG_PTR kUserPaperOutput = 448;
constexpr INT kMatchTolerance = 17;
constexpr DWORD kFontNameChars = 32;

const ItemNode* NodeOf(DscNodeView view) {
    return reinterpret_cast<const ItemNode*>(view.at);
}

bool IsCustomPaperId(LONG_PTR id) {
    return id == kUserPaper || (id >= 384 && id <= 393) || id == kUserPaperOutput;
}

// An item set to a value for the time of a query.  The item's bytes, its
// change mark, the dirty flag and the change word are put back when the
// query ends, so the query leaves no trace in the settings.
class TemporaryItemValue {
  public:
    TemporaryItemValue(SettingContext* ctx, SettingItem item, LONG_PTR value) : ctx_(ctx) {
        record_ = StgFindItem(ctx, item);
        storage_ = StgItemStorage(ctx, record_);
        if (storage_ == nullptr) {
            return;
        }
        size_ = StgDescriptorSize(StgItemDescriptor(record_));
        if (size_ > sizeof saved_) {
            storage_ = nullptr; // not an item this is used for
            return;
        }
        std::memcpy(saved_, storage_, size_);
        flags_ = record_->flags;
        if (ctx->work != nullptr) {
            dirty_ = ctx->work->settingsDirty;
            changes_ = ctx->work->pendingChanges;
        }
        StgWriteRaw(ctx, record_, value);
    }
    ~TemporaryItemValue() {
        if (storage_ == nullptr) {
            return;
        }
        std::memcpy(storage_, saved_, size_);
        record_->flags = flags_;
        if (ctx_->work != nullptr) {
            ctx_->work->settingsDirty = dirty_;
            ctx_->work->pendingChanges = changes_;
        }
    }
    TemporaryItemValue(const TemporaryItemValue&) = delete;
    TemporaryItemValue& operator=(const TemporaryItemValue&) = delete;

  private:
    SettingContext* ctx_;
    ItemRecord* record_ = nullptr;
    BYTE* storage_ = nullptr;
    DWORD size_ = 0;
    BYTE saved_[16] = {};
    DWORD64 flags_ = 0;
    INT dirty_ = 0;
    DWORD changes_ = 0;
};

bool IsBlocked(DscNodeView node, DWORD flags, SettingContext* ctx) {
    const ExclusiveRecord* record = reinterpret_cast<const ExclusiveRecord*>(node.exclusive().at);
    bool blocked = false;
    if ((flags & kDscSkipConstrained) != 0 && DscEvalConstraint(record, 0, ctx) != 0) {
        blocked = true;
    }
    if ((flags & kDscSkipHidden) != 0 && DscEvalHiddenCondition(record, 0, ctx) != 0) {
        blocked = true;
    }
    return blocked;
}

// The paper node (item 8) when it carries paper options.
DscNodeView PaperNode(SettingContext* ctx) {
    const DscNodeView node = DscNodeViewOf(DscFindItemNode(ctx, ItemId(SettingItem::dmPaperSize)));
    return node && node.layout() == kDscOptionsPaper ? node : DscNodeView{};
}

DscOptionView FindPaperOption(DscNodeView node, LONG_PTR value) {
    if (value < 0) {
        return {};
    }
    for (DscOptionView o = node.options(); o; o = o.next()) {
        if (o.value() == static_cast<ULONGLONG>(value)) {
            return o;
        }
    }
    return {};
}

bool AreaConditionHolds(DscPageAreaView area, SettingContext* ctx) {
    if (area.conditionSymbol() == 0) {
        return true;
    }
    return StgReadOption(ctx, StgFindItemBySymbol(ctx, SymbolFromNumber(area.conditionSymbol()))) ==
           static_cast<LONG_PTR>(area.conditionValue());
}

LONG Sum(INT a, INT b) {
    return static_cast<LONG>(static_cast<LONGLONG>(a) + b);
}

LONG DotsToTenthMm(LONG_PTR dots) {
    return static_cast<LONG>(StgDotsToDisplay(kUnitTenthMm, static_cast<DWORD>(dots), 1200));
}

bool InRange(LONG value, INT stored, INT tolerance) {
    const LONGLONG v = value;
    return v >= stored && v <= static_cast<LONGLONG>(stored) + tolerance;
}

void CopyName(WCHAR* destination, const char* name) {
    StgAnsiToWide(destination, name != nullptr ? name : "", kFontNameChars);
}

DeviceFontRecord* ListFonts(SettingContext* ctx, DWORD* count, bool cartridges) {
    const DescImage* image = DscContextImage(ctx);
    if (image == nullptr) {
        return nullptr;
    }
    const DWORD n = cartridges ? DscImageFontCartridgeCount(image) : DscImageDeviceFontCount(image);
    auto* list = n != 0
                     ? static_cast<DeviceFontRecord*>(DscAllocZeroed(sizeof(DeviceFontRecord) * n))
                     : nullptr;
    if (list == nullptr) {
        if (count != nullptr) {
            *count = 0;
        }
        return nullptr;
    }
    for (DWORD i = 0; i < n; ++i) {
        const DscFontEntryView entry =
            cartridges ? DscImageFontCartridge(image, i) : DscImageDeviceFont(image, i);
        if (!entry) {
            break; // the entries after a missing one are missing too
        }
        list[i].fontId = entry.fontId();
        CopyName(list[i].name, entry.name());
    }
    if (count != nullptr) {
        *count = n;
    }
    return list;
}

} // namespace

const DescImage* DscContextImage(SettingContext* ctx) {
    return ctx != nullptr ? static_cast<const DescImage*>(ctx->description) : nullptr;
}

const ItemNode* DscFindItemNode(SettingContext* ctx, DWORD itemId) {
    const DescImage* image = DscContextImage(ctx);
    if (image == nullptr || itemId == 0) {
        return nullptr;
    }
    if (DscSlotOffset(itemId) != 0) {
        return NodeOf(DscImageSlot(image, itemId));
    }
    for (DscNodeView n = DscImageFirstNode(image); n; n = n.next()) {
        if (n.itemId() == itemId) {
            return NodeOf(n);
        }
    }
    return nullptr;
}

WORD DscGetItemTypeWord(SettingContext* ctx, DWORD itemId) {
    const DscNodeView node = DscNodeViewOf(DscFindItemNode(ctx, itemId));
    return node ? node.type() : 0;
}

WORD DscGetItemType(SettingContext* ctx, DWORD itemId) {
    return static_cast<WORD>(DscGetItemTypeWord(ctx, itemId) & ~kDscTypeFlagBits);
}

INT DscGetItemDefault(SettingContext* ctx, DWORD itemId) {
    const DscNodeView node = DscNodeViewOf(DscFindItemNode(ctx, itemId));
    if (!node) {
        return 0;
    }
    switch (node.type() & 0xFF) {
    case kDscTypePickOne: {
        DscOptionView option = node.options();
        for (WORD i = 0; option && i < node.defaultValue(); ++i) {
            option = option.next();
        }
        return option ? static_cast<WORD>(option.value()) : 0;
    }
    case kDscTypeBoolean: {
        const DscBooleanView record = node.booleanRecord();
        return record ? static_cast<INT>(record.defaultValue()) : 0;
    }
    case kDscTypeNumeric: {
        NumericRecord record{};
        return node.numericRecord(&record) ? record.defaultValue : 0;
    }
    case kDscTypeString: {
        StringRecord record{};
        return node.stringRecord(&record) ? record.defaultValue : 0;
    }
    default:
        return 0;
    }
}

const void* DscGetItemOptions(SettingContext* ctx, DWORD itemId, WORD* defaultIndex) {
    const DscNodeView node = DscNodeViewOf(DscFindItemNode(ctx, itemId));
    if (!node) {
        return nullptr;
    }
    if ((node.type() & kDscTypePickOne) != 0 && defaultIndex != nullptr) {
        *defaultIndex = node.defaultValue();
    }
    return DscLoadRef(node.at, 24);
}

INT DscCountItemOptions(SettingContext* ctx, DWORD itemId) {
    const DscNodeView node = DscNodeViewOf(DscFindItemNode(ctx, itemId));
    if (!node) {
        return -1;
    }
    INT count = 0;
    for (DscOptionView o = node.options(); o; o = o.next()) {
        ++count;
    }
    return count;
}

const ItemNode* DscFindUnblockedItemNode(SettingContext* ctx, DWORD itemId, DWORD flags) {
    const DscNodeView first = DscNodeViewOf(DscFindItemNode(ctx, itemId));
    if (!first) {
        return nullptr;
    }
    if ((flags & (kDscSkipConstrained | kDscSkipHidden)) == 0 || !IsBlocked(first, flags, ctx)) {
        return NodeOf(first);
    }
    for (DscNodeView n = DscImageFirstNode(DscContextImage(ctx)); n; n = n.next()) {
        if (n.itemId() == itemId && n.variant() == 0 && !IsBlocked(n, flags, ctx)) {
            return NodeOf(n);
        }
    }
    return nullptr;
}

const ItemNode* DscFindEffectiveItemNode(SettingContext* ctx, DWORD itemId) {
    if (itemId != ItemId(SettingItem::zdmPaperFreeSizeWidth) &&
        itemId != ItemId(SettingItem::zdmPaperFreeSizeLength)) {
        return DscFindItemNode(ctx, itemId);
    }
    TemporaryItemValue freeSizeType(ctx, SettingItem::wdmInputFreeSizeType, 1);
    return DscFindUnblockedItemNode(ctx, itemId, kDscSkipConstrained);
}

const ItemNode* DscGetItemNodeAt(SettingContext* ctx, DWORD index) {
    if (ctx == nullptr || ctx->items.first == nullptr || index >= ctx->items.count) {
        return nullptr;
    }
    return DscFindEffectiveItemNode(ctx, static_cast<DWORD>(ctx->items.first[index].id));
}

const ItemNode* DscFindNodeBySeq(SettingContext* ctx, WORD symbol) {
    const DescImage* image = DscContextImage(ctx);
    if (image == nullptr) {
        return nullptr;
    }
    for (DscNodeView n = DscImageFirstNode(image); n; n = n.next()) {
        if (n.symbol() == symbol) {
            return NodeOf(n);
        }
    }
    return nullptr;
}

const ItemNode* DscGetNodeBySeq(SettingContext* ctx, WORD symbol) {
    return DscFindNodeBySeq(ctx, symbol);
}

INT DscCountList(const void* head) {
    INT count = 0;
    for (const BYTE* at = static_cast<const BYTE*>(head); at != nullptr; at = DscLoadRef(at, 0)) {
        ++count;
    }
    return count;
}

WORD DscGetNodeTypeWord(const ItemNode* node) {
    if (StgPredicateQueryHooks().nodeTypeWord != nullptr) {
        return StgPredicateQueryHooks().nodeTypeWord(node);
    }
    return node != nullptr ? DscNodeViewOf(node).type() : 0;
}

BOOL DscGetNodeNumericRecord(const ItemNode* node, WORD* unitLabel, INT* minimum, INT* maximum) {
    if (StgPredicateQueryHooks().nodeNumericRecord != nullptr) {
        return StgPredicateQueryHooks().nodeNumericRecord(node, unitLabel, minimum, maximum);
    }
    NumericRecord record{};
    if (node == nullptr || !DscNodeViewOf(node).numericRecord(&record)) {
        return FALSE;
    }
    if (unitLabel != nullptr) {
        *unitLabel = record.unitLabel;
    }
    if (minimum != nullptr) {
        *minimum = record.minimum;
    }
    if (maximum != nullptr) {
        *maximum = record.maximum;
    }
    return TRUE;
}

BOOL DscGetPaperPrintArea(SettingContext* ctx, RECT* area, SIZE* extents, WORD paperId) {
    const DscNodeView node = PaperNode(ctx);
    const DscOptionView paper = node ? FindPaperOption(node, paperId) : DscOptionView{};
    if (!paper) {
        return FALSE;
    }
    const LONG_PTR resolution = StgGetItemOption(ctx, SettingItem::zdmDstResolutionW);
    const LONG_PTR orientation = StgGetItemOption(ctx, SettingItem::dmOrientation);
    for (DscPageAreaView a = paper.pageAreas(); a; a = a.next()) {
        if (a.resolution() == resolution && a.orientation() == orientation &&
            AreaConditionHolds(a, ctx)) {
            if (area != nullptr) {
                *area = {a.left(), a.top(), Sum(a.left(), a.width()), Sum(a.top(), a.height())};
            }
            if (extents != nullptr) {
                *extents = {a.extentX(), a.extentY()};
            }
            return TRUE;
        }
    }
    for (DscPageAreaView a = paper.pageAreas(); a; a = a.next()) {
        if (a.resolution() == resolution && AreaConditionHolds(a, ctx)) {
            if (area != nullptr) {
                *area = {a.top(), a.left(), Sum(a.top(), a.height()), Sum(a.left(), a.width())};
            }
            if (extents != nullptr) {
                *extents = {a.extentY(), a.extentX()};
            }
            return TRUE;
        }
    }
    return FALSE;
}

BOOL DscGetPaperOptionDimensions(SettingContext* ctx, LONG* width, LONG* length,
                                 std::optional<SettingItem> item) {
    const DscNodeView node = PaperNode(ctx);
    if (!node) {
        return FALSE;
    }
    const LONG_PTR value =
        item ? StgGetItemOption(ctx, *item)
             : StgReadOption(ctx, StgFindItemBySymbol(ctx, SymbolFromNumber(node.symbol())));
    const DscOptionView paper = FindPaperOption(node, value);
    if (!paper) {
        return FALSE;
    }
    const bool landscape = StgGetItem(ctx, SettingItem::dmOrientation) == kStgLandscape;
    if (width != nullptr) {
        *width = landscape ? paper.paperLength() : paper.paperWidth();
    }
    if (length != nullptr) {
        *length = landscape ? paper.paperWidth() : paper.paperLength();
    }
    return TRUE;
}

BOOL DscGetPaperDimensions(SettingContext* ctx, LONG* width, LONG* length) {
    const DscNodeView node = PaperNode(ctx);
    if (!node) {
        return FALSE;
    }
    const LONG_PTR paper =
        StgReadRaw(ctx, StgFindItemBySymbol(ctx, SymbolFromNumber(node.symbol())));
    if (IsCustomPaperId(paper)) {
        return DscGetCustomPaperDimensions(ctx, width, length, static_cast<DWORD>(paper), TRUE);
    }
    return DscGetPaperOptionDimensions(ctx, width, length, std::nullopt);
}

BOOL DscGetOutputPaperDimensions(SettingContext* ctx, LONG* width, LONG* length) {
    const LONG_PTR paper = StgGetItem(ctx, SettingItem::zdmOutPaperSize);
    if (paper == static_cast<LONG_PTR>(kOutPaperSameAsSource)) {
        return DscGetPaperDimensions(ctx, width, length);
    }
    if (IsCustomPaperId(paper)) {
        return DscGetCustomPaperDimensions(ctx, width, length, static_cast<DWORD>(paper), FALSE);
    }
    TemporaryItemValue sourcePaper(ctx, SettingItem::dmPaperSize, paper);
    return DscGetPaperDimensions(ctx, width, length);
}

BOOL DscGetCustomPaperDimensions(SettingContext* ctx, LONG* width, LONG* length, DWORD paperId,
                                 BOOL sourceForm) {
    LONG w = 0;
    LONG l = 0;
    const DWORD slot = StgGetFreeSizeSlot(paperId);
    if (sourceForm) {
        bool exchange = true;
        if ((StgGetItem(ctx, SettingItem::dmFields) & DM_PAPERSIZE) != 0 &&
            StgGetItem(ctx, SettingItem::dmPaperSize) != kUserPaper) {
            StgCaptureUserPaperSize(ctx, paperId, slot);
            StgLoadFreeSize(ctx, static_cast<INT>(slot));
            w = DotsToTenthMm(StgGetItem(ctx, SettingItem::wdmFreeSizeWidth));
            l = DotsToTenthMm(StgGetItem(ctx, SettingItem::wdmFreeSizeLength));
        } else if (StgGetItem(ctx, SettingItem::zdmFuncSelectFreeShortOver) == 1) {
            StgCaptureUserPaperSize(ctx, paperId, slot);
            LONG dotsW = 0;
            LONG dotsL = 0;
            StgGetFreeSizeSlotSize(ctx, slot, &dotsW, &dotsL);
            w = DotsToTenthMm(dotsW);
            l = DotsToTenthMm(dotsL);
        } else {
            w = static_cast<LONG>(StgGetItem(ctx, SettingItem::dmPaperWidth));
            l = static_cast<LONG>(StgGetItem(ctx, SettingItem::dmPaperLength));
            exchange = DscGetHostLibrary() != kDscHostConstraint;
        }
        if (exchange && StgGetItem(ctx, SettingItem::dmOrientation) == kStgLandscape) {
            std::swap(w, l);
        }
    } else if (paperId == kUserPaperOutput) {
        StgCaptureUserPaperSize(ctx, paperId, slot);
        LONG dotsW = 0;
        LONG dotsL = 0;
        StgGetFreeSizeSlotSize(ctx, slot, &dotsW, &dotsL);
        w = DotsToTenthMm(dotsW);
        l = DotsToTenthMm(dotsL);
    } else {
        StgLoadFreeSize(ctx, static_cast<INT>(slot));
        w = DotsToTenthMm(StgGetItem(ctx, SettingItem::wdmFreeSizeWidth));
        l = DotsToTenthMm(StgGetItem(ctx, SettingItem::wdmFreeSizeLength));
    }
    if (width != nullptr) {
        *width = w;
    }
    if (length != nullptr) {
        *length = l;
    }
    return TRUE;
}

LONG_PTR DscMatchPaperSize(SettingContext* ctx, SHORT width, SHORT length, BOOL tolerant) {
    const DscNodeView node = PaperNode(ctx);
    if (!node) {
        return 0;
    }
    const ItemRecord* paperRecord = StgFindItem(ctx, SettingItem::dmPaperSize);
    const INT tolerance = tolerant ? kMatchTolerance : 0;
    for (DscOptionView o = node.options(); o; o = o.next()) {
        const INT sw = o.paperWidth();
        const INT sl = o.paperLength();
        const bool match = (InRange(width, sw, tolerance) && InRange(length, sl, tolerance)) ||
                           (InRange(width, sl, tolerance) && InRange(length, sw, tolerance));
        if (!match) {
            continue;
        }
        const LONG_PTR stored =
            StgOptionToRaw(ctx, paperRecord, static_cast<LONG_PTR>(static_cast<WORD>(o.value())));
        const INT allowed = StgIsItemValueAllowed(SettingItem::zdmOutPaperSize, stored, ctx);
        if (allowed == 0 || allowed == 2 || allowed == 3) {
            continue;
        }
        if (stored == kUserPaper || (stored >= 384 && stored <= 393)) {
            continue;
        }
        return stored;
    }
    return 0;
}

DeviceFontRecord* DscListDeviceFonts(SettingContext* ctx, DWORD* count) {
    return ListFonts(ctx, count, false);
}

DeviceFontRecord* DscListFontCartridges(SettingContext* ctx, DWORD* count) {
    return ListFonts(ctx, count, true);
}

FontSubstitutionRecord* DscListFontSubstitutions(SettingContext* ctx, DWORD* count) {
    const DescImage* image = DscContextImage(ctx);
    if (image == nullptr) {
        return nullptr;
    }
    DscNodeView table;
    for (DscNodeView n = DscImageFirstNode(image); n; n = n.next()) {
        if (n.type() == kDscTypeFontTbl) {
            table = n;
            break;
        }
    }
    if (!table) {
        return nullptr;
    }
    for (DscOptionView o = table.options(); o; o = o.next()) {
        const INT pairs = o.pairCount();
        if (pairs <= 0) {
            continue;
        }
        auto* list = static_cast<FontSubstitutionRecord*>(
            DscAllocZeroed(sizeof(FontSubstitutionRecord) * static_cast<std::size_t>(pairs)));
        if (list == nullptr) {
            return nullptr;
        }
        for (INT i = 0; i < pairs; ++i) {
            CopyName(list[i].trueTypeFace, o.firstName(i));
            CopyName(list[i].deviceFont, o.secondName(i));
        }
        if (count != nullptr) {
            *count = static_cast<DWORD>(pairs);
        }
        return list;
    }
    return nullptr;
}
