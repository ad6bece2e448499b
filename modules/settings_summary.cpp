// The text of a settings summary: each entry of the control's summary list
// becomes a line of its label and the value of its setting, unless the
// gate rules of its label hide it.
#include "modules/settings_summary.h"

#include "config/cfg_setup_values.h"
#include "description/item_display_text.h"
#include "description/node_queries.h"
#include "description/option_lists.h"
#include "description/rule_evaluator.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/language_texts.h"
#include "settings/neighbour_services.h"
#include "settings/option_check_table.h"
#include "settings/predicates_model.h"
#include "settings/vocab_lookup.h"

#include <optional>
#include <span>
#include <string>

namespace {

// Room that must stay free after a line; below it the summary is cut.
constexpr INT kRoomForLine = 256;
constexpr WCHAR kCutMark[] = u"\u30FB\u30FB\u30FB\u30FB\u30FBetc";

// Settings the rules read.
constexpr SettingItem kPaper = SettingItem::dmPaperSize, kOutPaper = SettingItem::zdmOutPaperSize,
                      kFuncNup = SettingItem::zdmFuncSelectNup,
                      kFuncWaterMark = SettingItem::zdmFuncSelectWaterMark;
constexpr SettingItem kFuncMark = SettingItem::zdmFuncSelectMark,
                      kFuncCover = SettingItem::zdmFuncSelectCover,
                      kFuncBack = SettingItem::zdmFuncSelectBack,
                      kFuncMargin = SettingItem::zdmFuncSelectMargin;
constexpr SettingItem kFuncReverseCover = SettingItem::zdmFuncSelectReverseCover,
                      kFuncCopyProtect = SettingItem::zdmFuncSelectCopyProtect,
                      kScaleType = SettingItem::zdmScaleType;
constexpr SettingItem kShiftDir = SettingItem::zdmShiftDir,
                      kHFDate = SettingItem::zdmHFFuncSelectDate,
                      kHFPage = SettingItem::zdmHFFuncSelectPage,
                      kHFString = SettingItem::zdmHFFuncSelectString;
constexpr SettingItem kWmKind = SettingItem::zdmWmKind, kPrnMethod = SettingItem::zdmPrnMethod,
                      kOSKind = SettingItem::ZPD_zdmOSKind,
                      kImageFormJob = SettingItem::wdmImageFormJob;

// Rule 1: the label's entry is written only when the setting has the value.
struct EqualsRow {
    WORD label;
    SettingItem item;
    LONG value;
};
constexpr EqualsRow kEquals[] = {
    {1006, kScaleType, 3},        {1007, kScaleType, 3},        {1008, kScaleType, 1},
    {1010, kFuncCover, 1},        {1011, kFuncCover, 1},        {1016, kFuncMark, 1},
    {1017, kFuncMark, 1},         {1140, kFuncReverseCover, 1}, {1141, kFuncReverseCover, 1},
    {1142, kFuncReverseCover, 1}, {1020, kFuncNup, 1},          {1037, kFuncMargin, 1},
    {1038, kFuncMargin, 1},       {1039, kFuncMargin, 1},       {1040, kFuncMargin, 1},
    {1041, kFuncMargin, 1},       {1042, kFuncMargin, 1},       {1045, kFuncMargin, 1},
    {1046, kFuncMargin, 1},       {1051, kFuncMargin, 1},       {1052, kFuncMargin, 1},
    {1053, kFuncMargin, 1},       {13077, kFuncMargin, 1},      {13164, kFuncCopyProtect, 1},
    {13166, kFuncCopyProtect, 1}, {13167, kFuncCopyProtect, 1}, {13168, kFuncCopyProtect, 1},
    {13169, kFuncCopyProtect, 1}, {13170, kFuncCopyProtect, 1}, {13171, kFuncCopyProtect, 1},
    {13172, kFuncCopyProtect, 1}, {13173, kFuncCopyProtect, 1}, {13174, kFuncCopyProtect, 1},
    {13175, kFuncCopyProtect, 1}, {13176, kFuncCopyProtect, 1}, {13177, kFuncCopyProtect, 1},
    {13178, kFuncCopyProtect, 1}, {13179, kFuncCopyProtect, 1}, {13379, kPaper, 256},
    {13380, kPaper, 256},         {13381, kPaper, 256},         {13383, kOutPaper, 448},
    {13384, kOutPaper, 448},      {13385, kOutPaper, 448},      {13400, kPrnMethod, 5},
    {13386, kPrnMethod, 2},       {13387, kPrnMethod, 1},       {13391, kPrnMethod, 3},
    {13392, kPrnMethod, 3},       {13388, kPrnMethod, 8},       {13393, kPrnMethod, 8},
    {13389, kPrnMethod, 9},       {13394, kPrnMethod, 9},       {13401, kPrnMethod, 9},
    {13390, kPrnMethod, 10},      {13395, kPrnMethod, 10},      {13402, kPrnMethod, 10},
    {13452, kImageFormJob, 1},    {13453, kImageFormJob, 1},    {13454, kImageFormJob, 1},
};

// A condition of one or two settings (none: always holds).
struct Condition {
    std::optional<SettingItem> item1;
    LONG value1;
    std::optional<SettingItem> item2;
    LONG value2;
};
constexpr Condition kTextStamp{kFuncWaterMark, 1, kWmKind, 1};
constexpr Condition kImageStamp{kFuncWaterMark, 1, kWmKind, 2};
constexpr Condition kThirdStamp{kFuncWaterMark, 1, kWmKind, 3};

// Rule 2: two settings equal.
struct BothRow {
    WORD label;
    Condition condition;
};
constexpr BothRow kBoth[] = {
    {1022, kTextStamp},  {1023, kTextStamp},  {1024, kTextStamp},   {1025, kTextStamp},
    {1026, kTextStamp},  {1027, kTextStamp},  {1028, kTextStamp},   {1029, kTextStamp},
    {13075, kTextStamp}, {1034, kImageStamp}, {13076, kImageStamp}, {1035, kThirdStamp},
    {1036, kThirdStamp},
};

// Rule 3: the n-th entry with the label takes the n-th condition.
struct OccurrenceRow {
    WORD label;
    Condition conditions[3];
    int count;
};
constexpr Condition kDate{kFuncMargin, 1, kHFDate, 1};
constexpr Condition kPage{kFuncMargin, 1, kHFPage, 1};
constexpr Condition kString{kFuncMargin, 1, kHFString, 1};
constexpr Condition kNup{kFuncNup, 1, std::nullopt, 0};
constexpr OccurrenceRow kOccurrences[] = {
    {1021, {kTextStamp, kImageStamp, {}}, 2},
    {1030, {kTextStamp, kImageStamp, {}}, 2},
    {1031, {kTextStamp, kImageStamp, {}}, 2},
    {1032, {kTextStamp, kImageStamp, {}}, 2},
    {1033, {kTextStamp, kImageStamp, kThirdStamp}, 3},
    {1043, {kDate, kPage, kString}, 3},
    {1044, {kDate, kPage, kString}, 3},
    {1201, {kNup, kNup, {}}, 2},
};
constexpr std::size_t kOccurrenceCount = std::size(kOccurrences);

// Rule 4: margins on and the shift direction one of two.
struct ShiftRow {
    WORD label;
    LONG first;
    LONG second;
};
constexpr ShiftRow kShifts[] = {{1047, 1, 3}, {1048, 2, 4}, {1049, 1, 2}, {1050, 3, 4}};

// Rule 5: for label 1145 the control whose symbol is the entry's value
// names the switch that must be on.
struct ControlSwitchRow {
    WORD page;
    WORD control;
    SettingItem item;
};
constexpr WORD kSwitchLabel = 1145;
constexpr ControlSwitchRow kControlSwitches[] = {
    {1030, 2861, kFuncCover},
    {1031, 2863, kFuncMark},
    {1043, 2865, kFuncBack},
    {4014, 2855, kFuncReverseCover},
};

// Rule 7: the entry's stored text; empty writes an empty line.
struct TextRow {
    WORD label;
    SettingItem item;
};
constexpr TextRow kTexts[] = {{13333, SettingItem::zdmSystemVersion},
                              {13334, SettingItem::zdmEmulationVersion},
                              {13335, SettingItem::zdmUserCode}};

// The texts of a switch's two states.

// Rule 8: the installed options.
constexpr WORD kInstalledOptionsLabel = 13442;
// Rule 9: the job-binding companion.
constexpr WORD kCompanionLabel = 13420;
constexpr DWORD kJobBindingCompanion = 2;
// Rule 10: hidden when the setting is excluded by the description.
constexpr TextRow kExcluded[] = {{13422, SettingItem::zdmActionSecurity},
                                 {13421, SettingItem::zdmActionProof},
                                 {13423, SettingItem::zdmActionStored},
                                 {13420, SettingItem::zdmActionMarge},
                                 {13424, SettingItem::zdmActionOverlay},
                                 {13425, SettingItem::zdmActionPause},
                                 {13426, SettingItem::zdmActionSave},
                                 {13427, SettingItem::zdmActionPrintAndSave},
                                 {13451, kImageFormJob},
                                 {13460, SettingItem::zdmBalanceMacro}};

// The working text: every append is bounded by its room.
class Text {
  public:
    Text(WCHAR* buffer, INT capacity) : buffer_(buffer), capacity_(capacity) {
        if (capacity_ > 0) {
            buffer_[0] = 0;
        }
    }
    void Append(const WCHAR* text) {
        for (; text != nullptr && *text != 0 && length_ < capacity_ - 1; ++text) {
            buffer_[length_++] = *text;
        }
        if (capacity_ > 0) {
            buffer_[length_] = 0;
        }
    }
    void NewLine() { Append(u"\r\n"); }
    INT Free() const { return capacity_ - 1 - length_; }
    INT Length() const { return length_; }

  private:
    WCHAR* buffer_;
    INT capacity_;
    INT length_ = 0;
};

enum class Gate { kShow, kHide, kWritten };

bool Holds(SettingContext* ctx, const Condition& c) {
    if (c.item1 && StgGetItem(ctx, *c.item1) != c.value1) {
        return false;
    }
    return !c.item2 || StgGetItem(ctx, *c.item2) == c.value2;
}

void AppendString(SettingContext* ctx, Text& text, std::optional<TextId> stringId) {
    WCHAR loaded[kTextBufferChars] = {};
    StgLoadString(ctx, stringId, loaded, static_cast<INT>(kTextBufferChars), TRUE);
    text.Append(loaded);
}

// The symbol of a gate or value; for an item without a symbol of its own,
// none and the item's record.
std::optional<Symbol> SymbolOfReference(SettingContext* ctx, WORD reference, ItemRecord** item) {
    *item = nullptr;
    if ((reference & kSummaryItemRef) == 0) {
        return SymbolFromNumber(reference);
    }
    const std::optional<SettingItem> named = SettingItemFromNumber(reference & ~kSummaryItemRef);
    *item = named ? StgFindItem(ctx, *named) : nullptr;
    return *item != nullptr ? SymbolOf(**item) : std::nullopt;
}

LONG_PTR ReadSetting(SettingContext* ctx, WORD reference) {
    ItemRecord* item = nullptr;
    const std::optional<Symbol> symbol = SymbolOfReference(ctx, reference, &item);
    if (symbol) {
        return StgReadOptionBySymbol(ctx, symbol);
    }
    return item != nullptr ? StgReadOption(ctx, item) : 0;
}

// The text is a whole number, with its sign.
bool IsNumber(const WCHAR* text) {
    if (*text == u'-') {
        ++text;
    }
    if (*text == 0) {
        return false;
    }
    for (; *text != 0; ++text) {
        if (*text < u'0' || *text > u'9') {
            return false;
        }
    }
    return true;
}

// The value of a setting the printer's description does not describe, as
// a page would name it: an option of its value map by the option's text; a
// bit, and an unsigned setting of 0 or 1 without options, On or Off; 0
// outside a setting's options Off; any other value, and a signed number,
// as its digits.
void AppendUndescribedValue(SettingContext* ctx, Text& text, const ItemRecord* item) {
    WCHAR value[kTextBufferChars] = {};
    const LONG_PTR option = StgReadOption(ctx, item);
    const DWORD type = StgDescriptorType(static_cast<ValueDescriptor>(item->descriptor));
    const bool mapped = item->side != nullptr && item->side->valueMap != nullptr;
    if (mapped && option > 0 && option < kNoOption) {
        StgLoadString(ctx, TextIdFromOption(option), value, static_cast<INT>(kTextBufferChars),
                      TRUE);
        if (value[0] != 0) {
            text.Append(value);
            return;
        }
    }
    const bool signedNumber = type == kValueInt8 || type == kValueInt16;
    const bool onOff = !signedNumber && !mapped && (option == 0 || option == 1);
    if (StgIsBitType(type) || onOff || (mapped && option == 0)) {
        AppendString(ctx, text, option != 0 ? TextId::SwitchOn : TextId::SwitchOff);
        return;
    }
    const std::string digits = std::to_string(option);
    for (std::size_t i = 0; i < digits.size() && i + 1 < kTextBufferChars; ++i) {
        value[i] = static_cast<WCHAR>(digits[i]);
    }
    text.Append(value);
}

void AppendValue(SettingContext* ctx, Text& text, WORD reference) {
    WCHAR value[kTextBufferChars] = {};
    ItemRecord* item = nullptr;
    const std::optional<Symbol> symbol = SymbolOfReference(ctx, reference, &item);
    if (item == nullptr && symbol) {
        item = StgFindItemBySymbol(ctx, symbol);
    }
    const DWORD type =
        item != nullptr ? StgDescriptorType(static_cast<ValueDescriptor>(item->descriptor)) : 0;
    if (StgIsAnsiType(type) || StgIsWideType(type)) {
        // Texts show as they are, whatever node the description gives them.
        StgGetItemText(ctx, item, value);
    } else if (symbol) {
        StgFormatItemValue(ctx, symbol, value, static_cast<INT>(kTextBufferChars));
        // A setting the description gives no node shows the digits of its
        // option: the summary names it as a page would.
        if (item != nullptr && StgGetItemNode(ctx, symbol) == nullptr && IsNumber(value)) {
            AppendUndescribedValue(ctx, text, item);
            return;
        }
    } else if (item != nullptr) {
        AppendUndescribedValue(ctx, text, item);
        return;
    }
    value[kTextBufferChars - 1] = 0;
    text.Append(value);
}

class Gates {
  public:
    Gates(SettingContext* ctx, Text& text) : ctx_(ctx), text_(text) {}

    Gate Evaluate(const SummaryEntry& entry) {
        const WORD label = entry.label;
        for (const EqualsRow& row : kEquals) {
            if (row.label == label && StgGetItem(ctx_, row.item) != row.value) {
                return Gate::kHide;
            }
        }
        for (const BothRow& row : kBoth) {
            if (row.label == label && !Holds(ctx_, row.condition)) {
                return Gate::kHide;
            }
        }
        for (std::size_t i = 0; i < kOccurrenceCount; ++i) {
            const OccurrenceRow& row = kOccurrences[i];
            if (row.label != label) {
                continue;
            }
            const int n = seen_[i]++;
            if (n < row.count && !Holds(ctx_, row.conditions[n])) {
                return Gate::kHide;
            }
        }
        for (const ShiftRow& row : kShifts) {
            if (row.label != label) {
                continue;
            }
            const LONG_PTR shift = StgGetItem(ctx_, kShiftDir);
            if (StgGetItem(ctx_, kFuncMargin) != 1 || (shift != row.first && shift != row.second)) {
                return Gate::kHide;
            }
        }
        if (label == kSwitchLabel && !ControlSwitchOn(ValueSymbol(entry.value))) {
            return Gate::kHide;
        }
        if ((label == 1057 && StgGetItem(ctx_, kOSKind) != 1) ||
            (label == 13455 && StgGetItem(ctx_, kOSKind) != 2 && StgGetItem(ctx_, kOSKind) != 3)) {
            return Gate::kHide;
        }
        for (const TextRow& row : kTexts) {
            if (row.label == label && !HasText(row.item)) {
                text_.NewLine();
                return Gate::kWritten;
            }
        }
        if (label == kInstalledOptionsLabel) {
            WriteInstalledOptions(label);
            return Gate::kWritten;
        }
        if (label == kCompanionLabel && CfgIsCompanionInstalled(kJobBindingCompanion, ctx_) != 1) {
            return Gate::kHide;
        }
        for (const TextRow& row : kExcluded) {
            if (row.label != label) {
                continue;
            }
            const ItemNode* node = DscFindEffectiveItemNode(ctx_, ItemId(row.item));
            if (node != nullptr && DscIsOptionExcluded(node, 0, ctx_) != 0) {
                return Gate::kHide;
            }
        }
        return Gate::kShow;
    }

  private:
    std::optional<Symbol> ValueSymbol(WORD reference) {
        ItemRecord* item = nullptr;
        return SymbolOfReference(ctx_, reference, &item);
    }

    bool ControlSwitchOn(std::optional<Symbol> valueSymbol) {
        if (ctx_->pages.first == nullptr) {
            return true;
        }
        std::span<const PageRecord> pages(ctx_->pages.first, ctx_->pages.count);
        for (const ControlSwitchRow& row : kControlSwitches) {
            const ControlRecord* control =
                StgFindControl(pages, StgFindPage(pages, UiPageFromNumber(row.page)),
                               UiControlFromNumber(row.control));
            if (control != nullptr && SymbolOf(*control) == valueSymbol) {
                return StgGetItem(ctx_, row.item) == 1;
            }
        }
        return true;
    }

    bool HasText(SettingItem item) {
        const ItemRecord* record = StgFindItem(ctx_, item);
        WCHAR value[kTextBufferChars] = {};
        if (record != nullptr) {
            StgGetItemText(ctx_, record, value);
        }
        return value[0] != 0;
    }

    void WriteInstalledOptions(WORD label) {
        AppendString(ctx_, text_, TextIdFromNumber(label));
        text_.NewLine();
        for (const OptionCheckRow& row : StgGetOptionCheckTable(StgGetModelCode(ctx_))) {
            if (StgGetItemOption(ctx_, row.itemA) != row.valueA) {
                continue;
            }
            if (row.itemB && StgGetItemOption(ctx_, *row.itemB) != row.valueB) {
                continue;
            }
            AppendString(ctx_, text_, TextIdFromNumber(row.key));
            text_.NewLine();
        }
    }

    SettingContext* ctx_;
    Text& text_;
    int seen_[kOccurrenceCount] = {};
};

} // namespace

const SummaryList* FmGetSummaryList(const ControlRecord* control) {
    if (control == nullptr) {
        return nullptr;
    }
    // Type 4 is list data on list controls: only the text controls carry
    // summary lists.
    constexpr std::uint16_t kTextKind = 61, kTextKind2 = 62;
    if (control->kindData != nullptr && control->kindData[0] == kSummaryListType &&
        (control->kind == kTextKind || control->kind == kTextKind2)) {
        return reinterpret_cast<const SummaryList*>(control->kindData);
    }
    for (std::size_t i = 0; i < kSummaryListRowCount; ++i) {
        if (kSummaryListRows[i].control == control->controlId) {
            return &kSummaryListRows[i].list;
        }
    }
    return nullptr;
}

INT FmComposeStatusText(SettingContext* ctx, const SummaryList* list, WCHAR* buffer, INT capacity) {
    if (buffer == nullptr || capacity <= 0) {
        return 0;
    }
    Text text(buffer, capacity);
    if (ctx == nullptr || list == nullptr || list->entries == nullptr) {
        return 0;
    }
    Gates gates(ctx, text);
    for (WORD i = 0; i < list->count; ++i) {
        const SummaryEntry& entry = list->entries[i];
        if (gates.Evaluate(entry) != Gate::kShow) {
            continue;
        }
        AppendString(ctx, text, TextIdFromNumber(entry.label));
        const LONG_PTR gateValue = entry.gate != 0 ? ReadSetting(ctx, entry.gate) : 1;
        if (gateValue == 1 && entry.value != 0) {
            AppendValue(ctx, text, entry.value);
        } else if (entry.gate != 0) {
            AppendValue(ctx, text, entry.gate);
        }
        if (i + 1 == list->count) {
            break;
        }
        text.NewLine();
        if (text.Free() < kRoomForLine) {
            text.Append(kCutMark);
            break;
        }
    }
    return text.Length();
}

void FmExpandLineBreaks(WCHAR* text, INT capacity) {
    if (text == nullptr || capacity <= 0) {
        return;
    }
    INT length = 0;
    while (length < capacity && text[length] != 0) {
        ++length;
    }
    for (INT i = 0; i + 1 < length; ++i) {
        if (text[i] != u'\\' || text[i + 1] != u'n') {
            continue;
        }
        // "\n" becomes CR LF: the same length.
        text[i] = u'\r';
        text[i + 1] = u'\n';
        ++i;
    }
}
