// The public device-mode fields in the store's steps: their built-in
// defaults, the validate step, the merge of a caller's fields and the
// fields every handed-out device mode completes.
#include "config/cfg_public_devmode.h"

#include "settings/fm_events.h"

#include "config/cfg_devmode_merge.h"
#include "config/cfg_free_sizes.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_quality_list.h"
#include "config/cfg_sort_caps.h"
#include "description/cond_paper_resolution.h"
#include "description/desc_image.h"
#include "description/host_library.h"
#include "description/item_validate.h"
#include "description/node_queries.h"
#include "description/paper_geometry.h"
#include "platform/spooler/spooler_driver.h"
#include "settings/custom_size_limits.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "settings/predicates_model.h"
#include "settings/public_devmode.h"
#include "settings/settings_block_scope.h"
#include "settings/settings_history.h"
#include "settings/units.h"
#include "settings/vocab_lookup.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Items of the public fields and of the items that follow them.
constexpr SettingItem kFieldsItem = kPublicFieldsItem;
constexpr SettingItem kScaleItem = SettingItem::dmScale;
constexpr SettingItem kCopiesItem = SettingItem::dmCopies;
constexpr SettingItem kYResolutionItem = SettingItem::dmYResolution;
constexpr SettingItem kCollateItem = SettingItem::dmCollate;
constexpr SettingItem kFormNameItem = SettingItem::dmFormName;
constexpr SettingItem kMediaItem = SettingItem::zdmMediaType;
constexpr SettingItem kScaleOnItem = SettingItem::zdmFuncSelectScale;
constexpr SettingItem kDuplexOnItem = SettingItem::zdmFuncSelectDuplex;
constexpr SettingItem kSortOnItem = SettingItem::zdmFuncSelectSort;
constexpr SettingItem kDuplexTypeItem = SettingItem::zdmDuplexType;
constexpr SettingItem kResolutionBothItem = SettingItem::zdmDstResolutionBoth;
constexpr SettingItem kUseUserMacroItem = SettingItem::zdmUseUserMacro;
constexpr SettingItem kFreeSizeWidthItem = SettingItem::zdmPaperFreeSizeWidth;
constexpr SettingItem kFreeSizeLengthItem = SettingItem::zdmPaperFreeSizeLength;
constexpr SettingItem kPaperSizeFlagItem = SettingItem::zdmHidden2Func24;
constexpr SettingItem kCustomFunc0Item = SettingItem::wdmCustomFunc0;

constexpr LONG_PTR kFullScale = 100;   // dmScale: the page as it is
constexpr LONG_PTR kScaleTypeZoom = 1; // zdmScaleType: one zoom for both axes
constexpr LONG_PTR kScaleTypeFit = 2;  // zdmScaleType: fitted to the print size
constexpr DWORD kPaperBits = DM_PAPERSIZE | kPublicSizeFields;
constexpr DWORD kFormNameChars = CCHFORMNAME;

// --- Built-in defaults ------------------------------------------------------
enum class FlagOp { kNone, kSet, kClear, kReplace };
constexpr INT kNoSlot = -1;

struct DefaultRow {
    SettingItem item;
    INT slot;      // model record slot, or kNoSlot for the constant
    LONG constant; // the value without a slot
    DWORD flag;    // dmFields bit
    FlagOp op;
};

constexpr DefaultRow kDefaults[] = {
    {SettingItem::dmSpecVersion, 0, 0, 0, FlagOp::kNone},
    {SettingItem::dmDriverVersion, 1, 0, 0, FlagOp::kNone},
    {SettingItem::dmSize, kNoSlot, 220, 0, FlagOp::kNone},
    {SettingItem::dmDriverExtra, kNoSlot, 1016, 0, FlagOp::kNone},
    {kFieldsItem, 4, 0, 0, FlagOp::kReplace},
    {kPublicOrientationItem, 11, 0, DM_ORIENTATION, FlagOp::kSet},
    {kPublicPaperItem, 12, 0, DM_PAPERSIZE, FlagOp::kSet},
    {kPublicPaperLengthItem, 13, 0, DM_PAPERLENGTH, FlagOp::kClear},
    {kPublicPaperWidthItem, 14, 0, DM_PAPERWIDTH, FlagOp::kClear},
    {kScaleItem, 15, 0, 0, FlagOp::kNone},
    {kCopiesItem, 16, 0, DM_COPIES, FlagOp::kSet},
    {kPublicDefaultSourceItem, 17, 0, DM_DEFAULTSOURCE, FlagOp::kSet},
    {kPublicPrintQualityItem, 18, 0, DM_PRINTQUALITY, FlagOp::kSet},
    {SettingItem::dmColor, 19, 0, 0, FlagOp::kNone},
    {SettingItem::dmDuplex, 20, 0, DM_DUPLEX, FlagOp::kSet},
    {kYResolutionItem, 21, 0, 0, FlagOp::kNone},
    {SettingItem::dmTTOption, 22, 0, DM_TTOPTION, FlagOp::kSet},
    {kCollateItem, 23, 0, 0, FlagOp::kNone},
    {kFormNameItem, 24, 0, DM_FORMNAME, FlagOp::kClear},
    {SettingItem::dmLogPixels, kNoSlot, 0, 0, FlagOp::kNone},
    {SettingItem::dmBitsPerPel, kNoSlot, 0, 0, FlagOp::kNone},
    {SettingItem::dmPelsWidth, kNoSlot, 0, 0, FlagOp::kNone},
    {SettingItem::dmPelsHeight, kNoSlot, 0, 0, FlagOp::kNone},
    {SettingItem::dmDisplayFlags, kNoSlot, 0, 0, FlagOp::kNone},
    {SettingItem::dmDisplayFrequency, kNoSlot, 0, 0, FlagOp::kNone},
    {SettingItem::dmICMMethod, 25, 0, 0, FlagOp::kNone},
    {SettingItem::dmICMIntent, 26, 0, 0, FlagOp::kNone},
    {SettingItem::dmMediaType, 27, 0, 0, FlagOp::kNone},
    {SettingItem::dmDitherType, 28, 0, 0, FlagOp::kNone},
    {SettingItem::dmPanningWidth, kNoSlot, 0, 0, FlagOp::kNone},
    {SettingItem::dmPanningHeight, kNoSlot, 0, 0, FlagOp::kNone},
};

// Whether the pages print zoomed (not fitted to the print size).
bool Zooming(SettingContext* ctx) {
    return StgGetItem(ctx, kScaleOnItem) != 0 &&
           StgGetItem(ctx, SettingItem::zdmScaleType) != kScaleTypeFit;
}

// The public scale an application asks for is this driver's zoom: another
// scale than 100 % zooms the pages by it, 100 % ends a zoom.
void ZoomFromPublicScale(SettingContext* ctx) {
    const LONG_PTR scale = StgGetItem(ctx, kScaleItem);
    if (scale != kFullScale) {
        StgSetItem(ctx, kScaleOnItem, 1);
        StgSetItem(ctx, SettingItem::zdmScaleType, kScaleTypeZoom);
        StgSetItem(ctx, SettingItem::zdmScaleH, scale); // the vertical zoom follows with one zoom
    } else if (Zooming(ctx)) {
        StgSetItem(ctx, kScaleOnItem, 0);
    }
}

DWORD Fields(SettingContext* ctx) {
    return static_cast<DWORD>(StgGetItem(ctx, kFieldsItem));
}

const ModelSlot* SlotOf(SettingContext* ctx, INT slot) {
    const ModelSlot* model = StgModelSlots(ctx);
    return model != nullptr && slot >= 0 && slot < kModelSlotCount ? &model[slot] : nullptr;
}

LONG_PTR SlotNumber(SettingContext* ctx, INT slot) {
    const ModelSlot* s = SlotOf(ctx, slot);
    return s != nullptr ? static_cast<LONG_PTR>(s->number) : 0;
}

const DefaultRow* DefaultOf(SettingItem item) {
    for (const DefaultRow& row : kDefaults) {
        if (row.item == item) {
            return &row;
        }
    }
    return nullptr;
}

LONG_PTR DefaultValue(SettingContext* ctx, SettingItem item) {
    const DefaultRow* row = DefaultOf(item);
    if (row == nullptr) {
        return 0;
    }
    return row->slot == kNoSlot ? row->constant : SlotNumber(ctx, row->slot);
}

// The field takes its default value and its dmFields bit follows.
void ApplyDefault(SettingContext* ctx, SettingItem item) {
    const DefaultRow* row = DefaultOf(item);
    if (row == nullptr) {
        return;
    }
    if (item == kFormNameItem) {
        const ModelSlot* s = SlotOf(ctx, row->slot);
        if (s != nullptr && s->text != nullptr) {
            StgSetItemText(ctx, StgFindItem(ctx, item), s->text);
        }
    } else {
        StgSetItem(ctx, item, DefaultValue(ctx, item));
    }
    switch (row->op) {
    case FlagOp::kSet:
        StgChangePublicFields(ctx, row->flag, 0);
        break;
    case FlagOp::kClear:
        StgChangePublicFields(ctx, 0, row->flag);
        break;
    case FlagOp::kReplace:
    case FlagOp::kNone:
        break;
    }
}

// --- The description's part in the validate step ------------------------------
struct Governance {
    const ItemNode* node = nullptr;
    WORD type = 0; // without the Identity and TypeUnknown bits
};

Governance GovernanceOf(SettingContext* ctx, SettingItem item) {
    Governance g;
    g.node = DscFindEffectiveItemNode(ctx, ItemId(item));
    g.type = static_cast<WORD>(DscGetNodeTypeWord(g.node) & ~kDscTypeFlagBits);
    return g;
}

bool InNodeRange(const Governance& g, LONG_PTR value) {
    INT minimum = 0;
    INT maximum = 0;
    return g.type == kDscTypeNumeric &&
           DscGetNodeNumericRecord(g.node, nullptr, &minimum, &maximum) && minimum <= value &&
           value <= maximum;
}

bool PickOnePositive(const Governance& g, LONG_PTR value) {
    return g.node != nullptr && g.type == kDscTypePickOne && value > 0;
}

bool PickOneNonzero(const Governance& g, LONG_PTR value) {
    return g.node != nullptr && g.type == kDscTypePickOne && value != 0;
}

// Keeps the field and sets its bit, or gives it its default.
void KeepOrDefault(SettingContext* ctx, SettingItem item, bool keep, DWORD flag) {
    if (!keep) {
        ApplyDefault(ctx, item);
    } else if (flag != 0) {
        StgChangePublicFields(ctx, flag, 0);
    }
}

void ValidatePublicSize(SettingContext* ctx, SettingItem item, SettingItem other, DWORD flag) {
    const LONG_PTR v = StgGetItem(ctx, item);
    if (v == 0) {
        return;
    }
    const Governance g = GovernanceOf(ctx, item);
    if (v < 0 || g.node == nullptr || g.type != kDscTypeNumeric) {
        ApplyDefault(ctx, item);
        return;
    }
    if (StgGetItem(ctx, other) > 0) {
        StgChangePublicFields(ctx, flag, 0);
    } else {
        StgChangePublicFields(ctx, 0, flag);
    }
}

void ValidateCollate(SettingContext* ctx) {
    if (!StgHasSortChoices(ctx)) {
        StgChangePublicFields(ctx, 0, DM_COLLATE);
        StgSetItem(ctx, kCollateItem, 0);
        return;
    }
    if ((Fields(ctx) & DM_COLLATE) != 0) {
        return;
    }
    StgSetItem(ctx, kCollateItem, StgGetItem(ctx, kSortOnItem) != 0 ? 1 : 0);
    StgChangePublicFields(ctx, DM_COLLATE, 0);
}

bool FormNameEmpty(SettingContext* ctx) {
    const BYTE* name = StgItemStorage(ctx, StgFindItem(ctx, kFormNameItem));
    return name == nullptr || (name[0] == 0 && name[1] == 0);
}

// The validate rule of one field.
void ValidateField(SettingContext* ctx, SettingItem item) {
    const Governance g = GovernanceOf(ctx, item);
    const LONG_PTR v = StgGetItem(ctx, item);
    switch (item) {
    case SettingItem::dmSpecVersion:
    case SettingItem::dmDriverVersion:
    case SettingItem::dmSize:
    case SettingItem::dmDriverExtra:
    case kFieldsItem:
        KeepOrDefault(ctx, item, g.node != nullptr, 0);
        break;
    case kPublicOrientationItem:
        KeepOrDefault(ctx, item,
                      g.node != nullptr && g.type == kDscTypePickOne && (v == 1 || v == 2),
                      DM_ORIENTATION);
        break;
    case kPublicPaperItem:
        KeepOrDefault(ctx, item,
                      g.node != nullptr && g.type == kDscTypePickPage &&
                          ((v >= 1 && v <= 118) || v >= 256),
                      DM_PAPERSIZE);
        break;
    case kPublicPaperLengthItem:
        ValidatePublicSize(ctx, item, kPublicPaperWidthItem, DM_PAPERLENGTH);
        break;
    case kPublicPaperWidthItem:
        ValidatePublicSize(ctx, item, kPublicPaperLengthItem, DM_PAPERWIDTH);
        break;
    case kScaleItem:
        KeepOrDefault(ctx, item, PickOnePositive(g, v) || InNodeRange(g, v), 0);
        break;
    case kCopiesItem:
        KeepOrDefault(ctx, item, InNodeRange(g, v) && v > 0, DM_COPIES);
        break;
    case kPublicDefaultSourceItem:
        KeepOrDefault(ctx, item,
                      g.node != nullptr && g.type == kDscTypePickSlot &&
                          ((v >= 1 && v <= 15) || v >= 256),
                      DM_DEFAULTSOURCE);
        break;
    case kPublicPrintQualityItem:
        KeepOrDefault(ctx, item, PickOnePositive(g, v) || InNodeRange(g, v) || (v >= -4 && v <= -1),
                      DM_PRINTQUALITY);
        break;
    case SettingItem::dmColor:
        KeepOrDefault(ctx, item, PickOnePositive(g, v), DM_COLOR);
        break;
    case SettingItem::dmDuplex:
        KeepOrDefault(ctx, item,
                      g.node != nullptr &&
                          (g.type == kDscTypePickOne || g.type == kDscTypeBoolean) && v > 0,
                      DM_DUPLEX);
        break;
    case kYResolutionItem:
        if (PickOnePositive(g, v) || InNodeRange(g, v)) {
            StgChangePublicFields(ctx, DM_YRESOLUTION, 0);
        } else if (DscFindEffectiveItemNode(ctx, ItemId(kPublicPrintQualityItem)) != nullptr) {
            ValidateField(ctx, kPublicPrintQualityItem);
            StgSetItem(ctx, item, StgGetItem(ctx, kPublicPrintQualityItem));
        } else {
            ApplyDefault(ctx, item);
        }
        break;
    case SettingItem::dmTTOption:
        KeepOrDefault(ctx, item, PickOnePositive(g, v), DM_TTOPTION);
        break;
    case kCollateItem:
        ValidateCollate(ctx);
        break;
    case kFormNameItem:
        KeepOrDefault(ctx, item, g.node != nullptr && !FormNameEmpty(ctx), DM_FORMNAME);
        break;
    case SettingItem::dmICMMethod:
        KeepOrDefault(ctx, item, PickOneNonzero(g, v), DM_ICMMETHOD);
        break;
    case SettingItem::dmICMIntent:
        KeepOrDefault(ctx, item, PickOneNonzero(g, v), DM_ICMINTENT);
        break;
    case SettingItem::dmMediaType:
        KeepOrDefault(ctx, item, PickOneNonzero(g, v), 0);
        break;
    case SettingItem::dmDitherType:
        KeepOrDefault(ctx, item, PickOneNonzero(g, v), DM_DITHERTYPE);
        break;
    default: // the device name, display and ICC fields: never touched
        break;
    }
}

// --- The caller's device mode ----------------------------------------------------
// One public field of a caller's device mode: its dmFields bit, item, place
// and width.
struct CallerField {
    DWORD flag;
    SettingItem item;
    DWORD offset;
    DWORD size;
};

// The fields that the first merge step copies, in its order.
constexpr CallerField kCopied[] = {
    {DM_ORIENTATION, kPublicOrientationItem, 76, 2},
    {DM_PAPERSIZE, kPublicPaperItem, 78, 2},
    {DM_PAPERLENGTH, kPublicPaperLengthItem, 80, 2},
    {DM_PAPERWIDTH, kPublicPaperWidthItem, 82, 2},
    {DM_SCALE, kScaleItem, 84, 2},
    {DM_COPIES, kCopiesItem, 86, 2},
    {DM_DEFAULTSOURCE, kPublicDefaultSourceItem, 88, 2},
    {DM_PRINTQUALITY, kPublicPrintQualityItem, 90, 2},
    {DM_COLOR, SettingItem::dmColor, 92, 2},
    {DM_DUPLEX, SettingItem::dmDuplex, 94, 2},
    {DM_YRESOLUTION, kYResolutionItem, 96, 2},
    {DM_TTOPTION, SettingItem::dmTTOption, 98, 2},
    {DM_COLLATE, kCollateItem, 100, 2},
    {DM_ICMMETHOD, SettingItem::dmICMMethod, 188, 4},
    {DM_ICMINTENT, SettingItem::dmICMIntent, 192, 4},
    {DM_MEDIATYPE, SettingItem::dmMediaType, 196, 4},
    {DM_DITHERTYPE, SettingItem::dmDitherType, 200, 4},
};
constexpr DWORD kFormNameOffset = 102;
constexpr DWORD kCallerFieldsOffset = 72;

// A device mode read only within its own public size (at most 220 bytes):
// a field beyond dmSize is absent, and so is its dmFields bit.
class CallerDevmode {
  public:
    explicit CallerDevmode(const void* devmode) : dm_(static_cast<const BYTE*>(devmode)) {
        if (dm_ != nullptr) {
            size_ = StgReadU16(dm_ + kDevmodeSizeOffset);
            if (size_ > StgPublicDevmodeSize) {
                size_ = StgPublicDevmodeSize;
            }
        }
        if (Has(kCallerFieldsOffset, 4)) {
            fields_ = StgReadU32(dm_ + kCallerFieldsOffset);
            for (const CallerField& f : kCopied) {
                if (!Has(f.offset, f.size)) {
                    fields_ &= ~f.flag;
                }
            }
            if (!Has(kFormNameOffset, 2 * kFormNameChars)) {
                fields_ &= ~DM_FORMNAME;
            }
        }
    }

    DWORD fields() const { return fields_; }

    // 1 when the field lies within the public size.
    bool has(SettingItem item) const {
        for (const CallerField& f : kCopied) {
            if (f.item == item) {
                return Has(f.offset, f.size);
            }
        }
        return false;
    }

    // The field's value: 16-bit fields signed, 32-bit fields unsigned; 0
    // for a field beyond the public size.
    LONG_PTR value(SettingItem item) const {
        for (const CallerField& f : kCopied) {
            if (f.item == item && Has(f.offset, f.size)) {
                return f.size == 2
                           ? static_cast<LONG_PTR>(static_cast<SHORT>(StgReadU16(dm_ + f.offset)))
                           : static_cast<LONG_PTR>(StgReadU32(dm_ + f.offset));
            }
        }
        return 0;
    }

    // The form name, cut at its terminator or at 31 characters and always
    // terminated.
    void formName(WCHAR (&out)[kFormNameChars]) const {
        std::memset(out, 0, sizeof out);
        if (!Has(kFormNameOffset, 2 * kFormNameChars)) {
            return;
        }
        for (DWORD i = 0; i + 1 < kFormNameChars; ++i) {
            const WCHAR c = StgReadU16(dm_ + kFormNameOffset + 2 * i);
            if (c == 0) {
                break;
            }
            out[i] = c;
        }
    }

  private:
    bool Has(DWORD offset, DWORD size) const { return dm_ != nullptr && offset + size <= size_; }

    const BYTE* dm_;
    DWORD size_ = 0;
    DWORD fields_ = 0;
};

// The description's default of an item with a node, else the built-in one.
void ResetOrDefault(SettingContext* ctx, SettingItem item) {
    if (DscFindEffectiveItemNode(ctx, ItemId(item)) != nullptr) {
        StgResetItemToDefault(ctx, StgFindItem(ctx, item));
    } else {
        StgSetItem(ctx, item, DefaultValue(ctx, item));
    }
}

// Takes the caller's value when the test accepts it, else the default;
// sets the bit in both cases (setAlways) or only when taken.
void TakeTested(SettingContext* ctx, const CallerDevmode& caller, SettingItem item, DWORD flag,
                BOOL (*test)(LONG_PTR, SettingContext*), bool setAlways) {
    const LONG_PTR v = caller.value(item);
    if (test(v, ctx)) {
        StgSetItem(ctx, item, v);
        StgChangePublicFields(ctx, flag, 0);
        return;
    }
    StgSetItem(ctx, item, DefaultValue(ctx, item));
    if (setAlways) {
        StgChangePublicFields(ctx, flag, 0);
    }
}

// dmScale and dmCopies: the Numeric node's range, else the built-in range.
LONG_PTR InRangeOrDefault(SettingContext* ctx, SettingItem item, LONG_PTR value, INT minSlot,
                          INT maxSlot) {
    const Governance g = GovernanceOf(ctx, item);
    INT minimum = 0;
    INT maximum = 0;
    if (g.type != kDscTypeNumeric ||
        !DscGetNodeNumericRecord(g.node, nullptr, &minimum, &maximum)) {
        minimum = static_cast<INT>(SlotNumber(ctx, minSlot));
        maximum = static_cast<INT>(SlotNumber(ctx, maxSlot));
    }
    return value < minimum || value > maximum ? DefaultValue(ctx, item) : value;
}

bool BlockHoldsUserSize(SettingContext* ctx) {
    const DWORD fields = Fields(ctx);
    return StgGetItem(ctx, kPublicPaperItem) == kStgUserPaper ||
           ((fields & kPublicSizeFields) == kPublicSizeFields && (fields & DM_PAPERSIZE) == 0);
}

// The stored size of the block's paper (swapped in landscape) into the
// public length and width; false when the description has none.
bool TakePaperDimensions(SettingContext* ctx) {
    LONG width = 0;
    LONG length = 0;
    if (!DscGetPaperOptionDimensions(ctx, &width, &length, kPublicPaperItem)) {
        return false;
    }
    StgSetItem(ctx, kPublicPaperLengthItem, length);
    StgSetItem(ctx, kPublicPaperWidthItem, width);
    return true;
}

// The public user size into the free-size items in 1/1200 inch; the
// graphics library turns it with a landscape page first.  An item whose
// stored size the public field already shows keeps it: a device mode handed
// back as it was handed out moves no dot (the conversion keeps an even
// count, and a stored size may be odd).
void SetFreeSizeFromPublic(SettingContext* ctx, bool graphics) {
    auto length = static_cast<LONG>(StgGetItem(ctx, kPublicPaperLengthItem));
    auto width = static_cast<LONG>(StgGetItem(ctx, kPublicPaperWidthItem));
    if (graphics && StgGetItem(ctx, kPublicOrientationItem) == kStgLandscape) {
        std::swap(length, width);
    }
    const auto take = [ctx](SettingItem item, LONG shown) {
        const LONG_PTR stored = StgGetItem(ctx, item);
        if (shown > 0 && stored > 0 &&
            StgDotsToDisplay(kUnitTenthMm, static_cast<DWORD>(stored), 1200) ==
                static_cast<DWORD>(shown)) {
            return;
        }
        StgSetItem(ctx, item,
                   StgDisplayToDots(kUnitTenthMm, shown > 0 ? static_cast<DWORD>(shown) : 0, 1200));
    };
    take(kFreeSizeLengthItem, length);
    take(kFreeSizeWidthItem, width);
}

// The paper step of the merge; returns the dmFields bits it settled.
DWORD MergePaper(SettingContext* ctx, const CallerDevmode& caller, DWORD F) {
    const auto paper = static_cast<SHORT>(caller.value(kPublicPaperItem));
    const LONG_PTR length = caller.value(kPublicPaperLengthItem);
    const LONG_PTR width = caller.value(kPublicPaperWidthItem);
    const bool oversize = StgGetItem(ctx, kGeomOversizeItem) == 1;
    // The graphics library takes a user size with a custom paper too, and
    // turns custom sizes with a landscape page.
    const bool graphics = DscGetHostLibrary() == kDscHostGraphics;
    const bool landscape = StgGetItem(ctx, kPublicOrientationItem) == kStgLandscape;
    const bool paperAdmitsSize =
        (F & DM_PAPERSIZE) == 0 || (graphics && StgIsCustomPaperId(paper, ctx));

    if ((F & kPublicSizeFields) == kPublicSizeFields && length >= 1 && width >= 1 &&
        paperAdmitsSize) {
        // A user size: the paper names it (256 unless the caller gave
        // another custom paper).
        StgSetItem(ctx, kPublicPaperItem, StgIsCustomPaperId(paper, ctx) ? paper : kStgUserPaper);
        StgSetItem(ctx, kPublicPaperLengthItem, length);
        StgSetItem(ctx, kPublicPaperWidthItem, width);
        StgChangePublicFields(ctx, kPublicSizeFields, 0);
        if (StgGetItem(ctx, kPaperSizeFlagItem) != 0) {
            StgChangePublicFields(ctx, DM_PAPERSIZE, 0);
        } else {
            StgChangePublicFields(ctx, 0, DM_PAPERSIZE);
        }
        StgCustomSizeEvent event{ctx->settings, 0};
        StgRaiseModuleEvent(ctx, kEventCustomSizeTaken, &event);
        SetFreeSizeFromPublic(ctx, graphics);
        return kPaperBits;
    }
    if ((F & DM_PAPERSIZE) == 0) {
        if ((F & kPublicSizeFields) == 0 && (F & DM_ORIENTATION) != 0) {
            // The orientation alone: a standard paper's size follows it.
            if (!BlockHoldsUserSize(ctx) &&
                !StgIsListedCustomPaper(StgGetItem(ctx, kPublicPaperItem), ctx)) {
                TakePaperDimensions(ctx);
            } else if (graphics && BlockHoldsUserSize(ctx)) {
                SetFreeSizeFromPublic(ctx, graphics);
            }
        } else if ((F & kPublicSizeFields) == 0 && (F & DM_FORMNAME) != 0) {
            WCHAR name[kFormNameChars];
            caller.formName(name);
            if (name[0] == 0) {
                StgSetItemText(ctx, StgFindItem(ctx, kFormNameItem), name);
                StgChangePublicFields(ctx, 0, DM_FORMNAME);
            } else if (FormNameEmpty(ctx)) {
                StgChangePublicFields(ctx, 0, DM_FORMNAME);
            } else {
                StgSetItemText(ctx, StgFindItem(ctx, kFormNameItem), name);
                StgChangePublicFields(ctx, DM_FORMNAME, 0);
            }
        }
        return 0;
    }
    DWORD settled = DM_PAPERSIZE;
    if (StgIsListedCustomPaper(paper, ctx)) {
        StgSetItem(ctx, kPublicPaperItem, paper);
        if (oversize) {
            StgChangePublicFields(ctx, 0, kPublicSizeFields);
        } else {
            CfgReloadFreeSizes(ctx);
            const DWORD slot = StgGetFreeSizeSlot(static_cast<WORD>(paper));
            StgCaptureUserPaperSize(ctx, static_cast<WORD>(paper), slot);
            const FreeSizeSlot* s = StgGetFreeSizeSlotRecord(ctx, slot);
            DWORD l = s != nullptr && s->length > 0 ? static_cast<DWORD>(s->length) : 0;
            DWORD w = s != nullptr && s->width > 0 ? static_cast<DWORD>(s->width) : 0;
            if (graphics && landscape) {
                std::swap(l, w);
            }
            StgSetItem(ctx, kPublicPaperLengthItem, StgDotsToDisplay(kUnitTenthMm, l, 1200));
            StgSetItem(ctx, kPublicPaperWidthItem, StgDotsToDisplay(kUnitTenthMm, w, 1200));
            StgChangePublicFields(ctx, kPublicSizeFields, 0);
            settled |= kPublicSizeFields;
        }
    } else if (StgIsPaperSizeValue(paper, ctx)) {
        StgSetItem(ctx, kPublicPaperItem, paper);
        StgChangePublicFields(ctx, 0, kPublicSizeFields);
        if (!oversize && TakePaperDimensions(ctx)) {
            settled |= kPublicSizeFields;
        }
    } else {
        ResetOrDefault(ctx, kPublicPaperItem);
        StgChangePublicFields(ctx, 0, kPublicSizeFields);
    }
    StgChangePublicFields(ctx, DM_PAPERSIZE, 0);
    return settled;
}

void MergeCollate(SettingContext* ctx, const CallerDevmode& caller, DWORD F) {
    StgChangePublicFields(ctx, 0, DM_COLLATE);
    StgSetItem(ctx, kCollateItem, 0);
    if (!StgHasSortChoices(ctx)) {
        return;
    }
    StgChangePublicFields(ctx, DM_COLLATE, 0);
    const bool on =
        (F & DM_COLLATE) != 0 ? caller.value(kCollateItem) == 1 : StgGetItem(ctx, kSortOnItem) != 0;
    StgSetItem(ctx, kCollateItem, on ? 1 : 0);
}

// The value of the resolution item to check for the block's print quality:
// item 38 takes the quality itself; item 152 a resolution code of it.
LONG_PTR ResolutionToCheck(SettingContext* ctx, SettingItem item, ItemRecord* record) {
    const LONG_PTR quality = StgGetItem(ctx, kPublicPrintQualityItem);
    if (item != kResolutionBothItem) {
        return quality;
    }
    const LONG_PTR current = StgGetItem(ctx, kResolutionBothItem);
    const ResolutionRecord* entry = StgFindResolution(static_cast<std::uint32_t>(current));
    if (StgGetItem(ctx, kUseUserMacroItem) == 1 && entry != nullptr &&
        static_cast<LONG_PTR>(entry->xDpi) == quality) {
        return current;
    }
    const auto dpi = static_cast<std::uint32_t>(quality);
    for (std::uint16_t code = StgFindResolutionByDpi(dpi); code != 0;
         code = StgFindNextResolutionByDpi(dpi, code)) {
        if (StgCheckItemValuePlain(record, item, code, ctx) != 0) {
            return code;
        }
    }
    return quality;
}

} // namespace

bool StgCallerPublicValue(const BYTE* devmode, std::size_t size, DWORD item, LONG_PTR* value) {
    if (devmode == nullptr || size < kCallerFieldsOffset + 4 || value == nullptr) {
        return false;
    }
    const CallerDevmode caller(devmode);
    for (const CallerField& f : kCopied) {
        if (ItemId(f.item) == item && f.offset + f.size <= size && caller.has(f.item) &&
            (caller.fields() & f.flag) != 0) {
            *value = caller.value(f.item);
            return true;
        }
    }
    return false;
}

void StgApplyPublicFieldDefaults(SettingsBlock* block, SettingContext* ctx) {
    if (ctx == nullptr) {
        return;
    }
    const StgBlockScope scope(ctx, block);
    for (const DefaultRow& row : kDefaults) {
        if (row.op == FlagOp::kReplace) {
            StgSetItem(ctx, row.item, SlotNumber(ctx, row.slot));
        } else {
            ApplyDefault(ctx, row.item);
        }
    }
}

void StgValidatePublicFields(DWORD, SettingContext* ctx) {
    if (ctx == nullptr) {
        return;
    }
    for (const SettingItem item : ItemsOfSet(ItemSet::PublicFields)) {
        ValidateField(ctx, item);
    }
}

void StgValidatePublicField(SettingItem item, SettingContext* ctx) {
    if (ctx != nullptr) {
        ValidateField(ctx, item);
    }
}

void StgMergePublicFields(SettingsBlock* block, const void* workingCopy, SettingContext* ctx) {
    if (ctx == nullptr || workingCopy == nullptr) {
        return;
    }
    const StgBlockScope scope(ctx, block);
    const CallerDevmode caller(workingCopy);
    DWORD F = caller.fields();

    // 1. The caller's flagged fields, each settled by a later step or by
    // its validate rule at the end.
    DWORD copied = 0;
    for (const CallerField& f : kCopied) {
        if ((F & f.flag) != 0) {
            StgSetItem(ctx, f.item, caller.value(f.item));
            copied |= f.flag;
        }
    }
    DWORD settled = 0;

    // 2. Source and orientation.
    if ((F & DM_DEFAULTSOURCE) != 0) {
        const LONG_PTR v = caller.value(kPublicDefaultSourceItem);
        if (StgIsDefaultSourceValue(v, ctx)) {
            StgSetItem(ctx, kPublicDefaultSourceItem, v);
        } else {
            ResetOrDefault(ctx, kPublicDefaultSourceItem);
        }
        StgChangePublicFields(ctx, DM_DEFAULTSOURCE, 0);
        settled |= DM_DEFAULTSOURCE;
    }
    if ((F & DM_ORIENTATION) != 0) {
        const LONG_PTR v = caller.value(kPublicOrientationItem);
        if (StgIsOrientationValue(v, ctx)) {
            StgSetItem(ctx, kPublicOrientationItem, v);
        } else {
            ResetOrDefault(ctx, kPublicOrientationItem);
        }
        StgChangePublicFields(ctx, DM_ORIENTATION, 0);
        settled |= DM_ORIENTATION;
    }

    // 3. A user paper size is length and width; an oversize custom size is
    // the paper alone.
    if ((F & DM_PAPERSIZE) != 0 && caller.value(kPublicPaperItem) == kStgUserPaper) {
        F = (F | kPublicSizeFields) & ~DM_PAPERSIZE;
    }
    if (StgGetItem(ctx, kGeomOversizeItem) == 1 && (F & kPaperBits) != 0) {
        F = (F | DM_PAPERSIZE) & ~kPublicSizeFields;
    }

    // 4. Paper, orientation alone or form name alone.
    settled |= MergePaper(ctx, caller, F);

    // 5, 6. Scale and copies within their ranges.
    if ((F & DM_SCALE) != 0) {
        StgSetItem(ctx, kScaleItem,
                   InRangeOrDefault(ctx, kScaleItem, caller.value(kScaleItem), kModelSlotScaleMin,
                                    kModelSlotScaleMax));
        settled |= DM_SCALE;
        ZoomFromPublicScale(ctx);
    }
    StgChangePublicFields(ctx, 0, DM_SCALE);
    if ((F & DM_COPIES) != 0) {
        StgSetItem(ctx, kCopiesItem,
                   InRangeOrDefault(ctx, kCopiesItem, caller.value(kCopiesItem),
                                    kModelSlotCopiesMin, kModelSlotCopiesMax));
        StgChangePublicFields(ctx, DM_COPIES, 0);
        settled |= DM_COPIES;
    }

    // 7 to 11. Media, quality, resolution, duplex, colour, TrueType.
    if ((F & DM_MEDIATYPE) != 0) {
        const LONG_PTR v = caller.value(SettingItem::dmMediaType);
        StgSetItem(ctx, SettingItem::dmMediaType,
                   StgIsMediaTypeValue(v, ctx) ? v : DefaultValue(ctx, SettingItem::dmMediaType));
        settled |= DM_MEDIATYPE;
    }
    if ((F & DM_PRINTQUALITY) != 0) {
        StgMergePrintQuality(ctx->settings, workingCopy, ctx);
        settled |= DM_PRINTQUALITY;
    }
    StgSetItem(ctx, kYResolutionItem, StgGetItem(ctx, kPublicPrintQualityItem));
    StgChangePublicFields(ctx, DM_YRESOLUTION, 0);
    settled |= DM_YRESOLUTION;
    if ((F & DM_DUPLEX) != 0) {
        TakeTested(ctx, caller, SettingItem::dmDuplex, DM_DUPLEX, StgIsDuplexValue, true);
        settled |= DM_DUPLEX;
    }
    if ((F & DM_COLOR) != 0) {
        TakeTested(ctx, caller, SettingItem::dmColor, DM_COLOR, StgIsColorValue, true);
        settled |= DM_COLOR;
    }
    if ((F & DM_TTOPTION) != 0) {
        TakeTested(ctx, caller, SettingItem::dmTTOption, DM_TTOPTION, StgIsTTOptionValue, false);
        settled |= DM_TTOPTION;
    }

    // 12. Collation follows the sort choices.
    MergeCollate(ctx, caller, F);
    settled |= DM_COLLATE;

    // 13. Colour matching and dithering.
    if ((F & DM_ICMMETHOD) != 0) {
        TakeTested(ctx, caller, SettingItem::dmICMMethod, DM_ICMMETHOD, StgIsICMMethodValue, false);
        settled |= DM_ICMMETHOD;
    }
    if ((F & DM_ICMINTENT) != 0) {
        TakeTested(ctx, caller, SettingItem::dmICMIntent, DM_ICMINTENT, StgIsICMIntentValue, false);
        settled |= DM_ICMINTENT;
    }
    if ((F & DM_DITHERTYPE) != 0) {
        TakeTested(ctx, caller, SettingItem::dmDitherType, DM_DITHERTYPE, StgIsDitherTypeValue,
                   false);
        settled |= DM_DITHERTYPE;
    }

    // Whatever the caller set that no step above tested passes its rule.
    for (const CallerField& f : kCopied) {
        if ((copied & f.flag) != 0 && (settled & f.flag) == 0) {
            ValidateField(ctx, f.item);
        }
    }
}

void StgMergePrintQuality(SettingsBlock* block, const void* workingCopy, SettingContext* ctx) {
    if (ctx == nullptr) {
        return;
    }
    const StgBlockScope scope(ctx, block);
    const CallerDevmode caller(workingCopy);
    if (ctx->work != nullptr) {
        ctx->work->resolutionNotice = 0;
    }
    const DWORD mergeFlags = ctx->work != nullptr ? ctx->work->mergeFlags : 0;

    // 2. The caller's quality.
    const LONG_PTR q = caller.has(kPublicPrintQualityItem)
                           ? caller.value(kPublicPrintQualityItem)
                           : StgGetItem(ctx, kPublicPrintQualityItem);
    ItemRecord* resolutionW = StgFindItem(ctx, SettingItem::zdmDstResolutionW);
    if (q >= -4 && q <= -1) {
        ResetOrDefault(ctx, kPublicPrintQualityItem);
    } else if (StgIsPrintQualityValue(q, ctx)) {
        StgSetItem(ctx, kPublicPrintQualityItem, q);
    } else if (resolutionW != nullptr) {
        StgPrintQualityEvent event{ctx->settings, resolutionW, static_cast<LONG>(q)};
        StgRaiseModuleEvent(ctx, kEventPrintQualityUnknown, &event);
        StgSetItem(ctx, kPublicPrintQualityItem, event.value);
    } else {
        StgSetItem(ctx, kPublicPrintQualityItem, DefaultValue(ctx, kPublicPrintQualityItem));
    }

    // 3, 4. The resolution item must accept the quality.
    const Governance w = GovernanceOf(ctx, SettingItem::zdmDstResolutionW);
    const SettingItem item =
        w.type == kDscTypeNumeric ? kResolutionBothItem : SettingItem::zdmDstResolutionW;
    ItemRecord* record = StgFindItem(ctx, item);
    const LONG_PTR value = ResolutionToCheck(ctx, item, record);
    if (StgCheckItemValuePlain(record, item, value, ctx) == 0) {
        StgPrintQualityEvent event{ctx->settings, record, static_cast<LONG>(value)};
        StgRaiseModuleEvent(ctx, kEventPrintQualityUnknown, &event);
        if (event.value == value && StgCheckItemValuePlain(record, item, value, ctx) == 0) {
            // No module settled it: the resolution item's description
            // default, as the print-type module answers.
            event.value = static_cast<LONG>(
                StgOptionToRaw(ctx, record, DscGetItemDefault(ctx, ItemId(item))));
        }
        LONG_PTR quality = event.value;
        if (item == kResolutionBothItem) {
            const ResolutionRecord* entry =
                StgFindResolution(static_cast<std::uint32_t>(event.value));
            if (entry != nullptr) {
                quality = entry->xDpi;
            }
        }
        StgSetItem(ctx, kPublicPrintQualityItem, quality);
    }

    // 5. A user quality of the document road brings its own resolution.
    const LONG_PTR macro = StgGetItem(ctx, SettingItem::zdmUserPrintMacro);
    if (StgGetItem(ctx, kUseUserMacroItem) == 1 && (mergeFlags & kMergeDocProps) != 0 &&
        (mergeFlags & kMergePrompt) != 0 && ((macro >= 32 && macro <= 39) || macro == 160)) {
        const LONG_PTR before = StgGetItem(ctx, kPublicPrintQualityItem);
        FmPushSettingsHistory(ctx);
        CfgLoadQuality(ctx, static_cast<INT>(macro == 160 ? 128 : macro - 32));
        const LONG_PTR r = StgGetItem(ctx, SettingItem::zdmDstResolutionW);
        FmPopSettingsHistory(ctx, 1);
        if (r != before) {
            StgSetItem(ctx, kPublicPrintQualityItem, r);
        }
    }

    // 6. A page too large for the resolution forces a lower one.
    if ((mergeFlags & kMergeSettingsFile) == 0) {
        const DWORD forced = DscGetResolutionOverLimit(ctx, kDscResolutionFromQuality);
        if (forced != 0) {
            StgSetItem(ctx, kPublicPrintQualityItem, forced);
        }
    }
    StgChangePublicFields(ctx, DM_PRINTQUALITY, 0);
}

void StgSyncPublicDuplex(SettingsBlock* block, SettingContext* ctx) {
    if (ctx == nullptr) {
        return;
    }
    const StgBlockScope scope(ctx, block);
    if (StgGetItem(ctx, kDuplexOnItem) == 0) {
        StgSetItem(ctx, SettingItem::dmDuplex, 1);
        return;
    }
    const LONG_PTR d = StgGetItem(ctx, SettingItem::dmDuplex);
    if (StgGetItem(ctx, kCustomFunc0Item) != 0 && d != 2 && d != 3) {
        return;
    }
    // A top binding (item list 0) turns the sheet at its short edge upright
    // (DMDUP_HORIZONTAL, 3) and at its long edge turned (DMDUP_VERTICAL, 2);
    // a side binding the other way round.
    const LONG_PTR t = StgGetItem(ctx, kDuplexTypeItem);
    const bool landscape = StgGetItem(ctx, kPublicOrientationItem) == kStgLandscape;
    if (t == 0) {
        StgSetItem(ctx, SettingItem::dmDuplex, 1);
    } else if (StgIsItemInList(0, static_cast<std::int32_t>(t))) {
        StgSetItem(ctx, SettingItem::dmDuplex, landscape ? 2 : 3);
    } else {
        StgSetItem(ctx, SettingItem::dmDuplex, landscape ? 3 : 2);
    }
}

namespace {

constexpr SettingItem kDeviceNameItem = SettingItem::dmDeviceName;

// The name of the printer's form of a standard paper number (the forms
// are numbered as the papers); empty when there is no such form.
std::u16string FormOfPaper(HANDLE printer, LONG_PTR paper) {
    DWORD needed = 0;
    DWORD returned = 0;
    if (printer == nullptr || paper <= 0 ||
        EnumFormsW(printer, 1, nullptr, 0, &needed, &returned) || needed == 0) {
        return {};
    }
    std::vector<BYTE> buffer(needed);
    if (!EnumFormsW(printer, 1, buffer.data(), needed, &needed, &returned) ||
        static_cast<DWORD>(paper) > returned) {
        return {};
    }
    const WCHAR* name = reinterpret_cast<const FORM_INFO_1W*>(buffer.data())[paper - 1].pName;
    return name != nullptr ? std::u16string(name) : std::u16string();
}

void SetText(SettingContext* ctx, SettingItem item, std::u16string text, std::size_t chars) {
    if (text.size() >= chars) {
        text.resize(chars - 1);
    }
    StgSetItemText(ctx, StgFindItem(ctx, item), text.c_str());
}

} // namespace

void StgCompleteHandedOutFields(SettingContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr) {
        return;
    }
    const WCHAR* printer = CfgGetPrinterName(ctx);
    if (printer != nullptr && printer[0] != 0) {
        SetText(ctx, kDeviceNameItem, printer, CCHDEVICENAME);
    }
    StgSyncPublicDuplex(ctx->settings, ctx);
    // The scale the pages print with: the zoom, else the page as it is; one
    // zoom is both axes' also when the type became a zoom after it was typed.
    if (StgGetItem(ctx, SettingItem::zdmScaleType) == kScaleTypeZoom &&
        StgGetItem(ctx, SettingItem::zdmScaleV) != StgGetItem(ctx, SettingItem::zdmScaleH)) {
        StgSetItem(ctx, SettingItem::zdmScaleV, StgGetItem(ctx, SettingItem::zdmScaleH));
    }
    StgSetItem(ctx, kScaleItem,
               Zooming(ctx) ? StgGetItem(ctx, SettingItem::zdmScaleH) : kFullScale);
    // The quality the resolution items print with, not a stale one.
    if (StgGetItem(ctx, SettingItem::zdmDstResolutionW) > 0 &&
        GovernanceOf(ctx, SettingItem::zdmDstResolutionW).type != kDscTypeNumeric) {
        StgSyncQualityFromResolution(ctx->settings, ctx);
    }
    const LONG_PTR paper = StgGetItem(ctx, kPublicPaperItem);
    if (paper == kStgUserPaper || StgIsListedCustomPaper(paper, ctx)) {
        // A custom size: a named one's stored size (the size its job
        // prints on), the user size what its free-size items hold.
        LONG_PTR lengthDots = std::max<LONG_PTR>(StgGetItem(ctx, kFreeSizeLengthItem), 0);
        LONG_PTR widthDots = std::max<LONG_PTR>(StgGetItem(ctx, kFreeSizeWidthItem), 0);
        LONG slotWidth = 0;
        LONG slotLength = 0;
        if (paper != kStgUserPaper &&
            StgGetFreeSizeSlotSize(ctx, StgGetFreeSizeSlot(static_cast<DWORD>(paper)), &slotWidth,
                                   &slotLength) &&
            slotWidth > 0 && slotLength > 0) {
            lengthDots = slotLength;
            widthDots = slotWidth;
        }
        auto length = static_cast<LONG_PTR>(
            StgDotsToDisplay(kUnitTenthMm, static_cast<DWORD>(lengthDots), 1200));
        auto width = static_cast<LONG_PTR>(
            StgDotsToDisplay(kUnitTenthMm, static_cast<DWORD>(widthDots), 1200));
        if (length > 0 && width > 0) {
            StgSetItem(ctx, kPublicPaperLengthItem, length);
            StgSetItem(ctx, kPublicPaperWidthItem, width);
            StgChangePublicFields(ctx, kPublicSizeFields, 0);
        }
        StgSyncFormName(ctx);
        return;
    }
    if (StgGetItem(ctx, kGeomOversizeItem) != 1 && TakePaperDimensions(ctx)) {
        StgChangePublicFields(ctx, kPublicSizeFields, 0);
    }
    StgSyncFormName(ctx);
}

void StgSyncFormName(SettingContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr) {
        return;
    }
    const LONG_PTR paper = StgGetItem(ctx, kPublicPaperItem);
    const bool custom = paper == kStgUserPaper || StgIsListedCustomPaper(paper, ctx);
    const std::u16string form = custom ? std::u16string() : FormOfPaper(ctx->printer, paper);
    SetText(ctx, kFormNameItem, form, kFormNameChars);
    if (form.empty()) {
        StgChangePublicFields(ctx, 0, DM_FORMNAME);
    } else {
        StgChangePublicFields(ctx, DM_FORMNAME, 0);
    }
}

BOOL StgHasSortChoices(SettingContext* ctx) {
    return CfgIsSortAvailable(ctx);
}
