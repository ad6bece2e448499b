// The settings summary: a read-only text control that lists the current
// settings as lines of a label and the setting's value, rebuilt whenever it
// paints (the status page's control 2248, and the summaries of the preset,
// version and limitation pages).
#pragma once

#include "platform/user/window.h"
#include "settings/page_ids.h"
#include "settings/setting_context.h"

#include <cstddef>
#include <cstdint>

// One entry of a summary list: label string id, gate and value (0 none).
// A gate or value is the SymbolNumber of a setting, or kSummaryItemRef plus
// the id of an item, read through the item's own symbol when it has one.
constexpr std::uint16_t kSummaryItemRef = 0x8000;
struct SummaryEntry {
    std::uint16_t label;
    std::uint16_t gate;
    std::uint16_t value;
};
// The kind data of a summary control: data type 4, the entry count, the
// row width in bytes (10, not read), then the entries.
constexpr std::uint16_t kSummaryListType = 4;
struct SummaryList {
    std::uint16_t type;
    std::uint16_t count;
    std::uint16_t rowWidth;
    std::uint16_t reserved;
    const SummaryEntry* entries;
};
static_assert(offsetof(SummaryList, entries) == 8);
static_assert(sizeof(SummaryList) == 16);

// The built-in lists by page and control (generated from
// settings/data/summary_lists.tsv).
struct SummaryListRow {
    std::uint16_t page;
    std::uint16_t control;
    SummaryList list;
};
extern const SummaryListRow kSummaryListRows[];
extern const std::size_t kSummaryListRowCount;

// Controls and pages of the summaries.
constexpr UiPage kFmStatusPage = UiPage::ZPD_IDD_DIALOG_STATUS;
constexpr WORD kFmStatusControl = 2248;
constexpr WORD kFmPresetSummaryControl = 2148;  // page 1007
constexpr WORD kFmVersionSummaryControl = 3086; // page 4027
constexpr WORD kFmLimitSummaryControl = 3164;   // page 4032

// Room of the working text with a summary list and without.
constexpr INT kFmSummaryChars = 10240;
constexpr INT kFmPlainTextChars = 1025;

// The control's summary list: its kind data of type 4, else the built-in
// list of its control id; null when it has none.
const SummaryList* FmGetSummaryList(const ControlRecord* control);
// Writes the summary of the list into text (capacity characters, always
// terminated); answers the length.
INT FmComposeStatusText(SettingContext* ctx, const SummaryList* list, WCHAR* text, INT capacity);
// Replaces every backslash followed by 'n' by CR LF, within capacity.
void FmExpandLineBreaks(WCHAR* text, INT capacity);
