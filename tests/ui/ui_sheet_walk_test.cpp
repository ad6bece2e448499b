// A user's walk through both property sheets of the sample printer and of
// the colour sample, in English and in Japanese: every tab is reached with the mouse, every
// control that shows a text shows one that fits it, every list of a setting
// offers named options, and the preset pictures list the stored presets;
// the buttons that name a dialog open it, and it reads as well.
#include "build_paths.h"
#include "config/cfg_language.h"
#include "config/cfg_list_migration.h"
#include "config/cfg_preset_list.h"
#include "context/context_open.h"
#include "description/desc_image.h"
#include "moduledialogs/module_dialogs.h"
#include "modules/font_subst.h"
#include "modules/preset.h"
#include "modules/settings_summary.h"
#include "platform/gdi/gdi_user.h"
#include "platform/kernel/module.h"
#include "platform/user/propsheet.h"
#include "platform/user/propsheet_host.h"
#include "platform/user/window.h"
#include "platform/user/window_picture.h"
#include "settings/item_access.h"
#include "settings/neighbour_services.h"
#include "settings/settings_history.h"
#include "settings/ui_control_state.h"
#include "tests/host/host_run.h"
#include "tests/ui/ui_entry_fixture.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_control_change.h"
#include "ui/ui_frame_rows.h"
#include "ui/ui_numeric_option.h"
#include "ui/ui_page_refresh.h"
#include "ui/ui_property_pages.h"
#include "ui/ui_tray_labels.h"
#include "uicommon/ui_strings.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

namespace zelp::ui_test {
namespace ui_sheet_walk_test {
namespace {

constexpr WORD kPresetPictures = 2001;
// The kind of the preset picture lists.
constexpr std::uint16_t kPresetPictureKind = 50;
// The preset drop-downs of the settings pages.
const std::set<WORD> kPresetChoices = {2036, 2078, 2095, 2109, 2713, 2921, 3112};
// Kinds that show a caption of their own, and lists of a setting's options.
const std::set<BYTE> kCaptionKinds = {1, 4, 21, 22, 41};
const std::set<BYTE> kTextLists = {42, 43, 48};
const std::set<BYTE> kLists = {42, 43, 47, 48};
// Lists bound to a setting that a description cannot give options (none:
// every list of a setting must list options on both samples).
const std::set<std::pair<WORD, WORD>> kUndescribedLists = {};
// The density and sizes of the stamp dialogs: a stamp of size or density 0
// prints nothing.
const std::set<WORD> kNonZeroEdits = {2322, 2325, 2344};
// The buttons of a dialog's own (OK, Cancel, Yes, No, Close, Help): a page of
// a sheet shows none, the sheet has its own.
const std::set<WORD> kDialogButtonIds = {1, 2, 6, 7, 8, 9};
// The set-up page's heading of its tray labels.
constexpr WORD kSetupPage = 1010;
constexpr WORD kTotalMemoryLabel = 2613;
constexpr WORD kOptionsPage = 1011;
constexpr WORD kTrayList = 2166;
constexpr WORD kTrayPaperList = 2168;
constexpr WORD kTrayMediaList = 2170;
// Pixels a cell of the tray list keeps before its text.
constexpr LONG kCellRoom = 3;
constexpr WORD kTraysHeading = 3018;
// The two rows of a dialog's tray label (with the paper type, without it):
// one of them shows.
constexpr std::pair<WORD, WORD> kTrayLabelRows[] = {{2458, 2459}, {2462, 2463}, {2518, 2519},
                                                    {2754, 2760}, {2847, 2848}, {2772, 2782}};
// The rows of a list view's header row that hold its captions' ink.
constexpr LONG kHeaderInkRows = 12;
// Pixels a header cell keeps beside its caption: the caption starts a few
// pixels into the cell and ends before its edge, else it is cut short.
constexpr LONG kHeaderCaptionRoom = 8;
// Room of a check box's or radio button's box and its gap, in pixels.
constexpr LONG kBoxRoom = 16;
// Messages dispatched after a tab click before its page is checked.
constexpr int kSettleMessages = 200;

std::string Narrow(const std::u16string& s) {
    std::string out;
    for (char16_t c : s)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

std::u16string TextOf(HWND window) {
    char16_t buffer[512] = {};
    GetWindowTextW(window, buffer, 511);
    return buffer;
}

// The width the text needs in the control's font.
LONG Extent(HWND control, const std::u16string& text) {
    HDC dc = GetDC(control);
    auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    HGDIOBJ old = SelectObject(dc, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<INT>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size.cx;
}

// The picture lists of pages 1003 and 1004 and their landscape twins.
struct TwinPair {
    WORD page, portrait, landscape;
};
constexpr TwinPair kTwins[] = {
    {1003, 2085, 2466}, {1003, 2087, 2467}, {1004, 2100, 2476}, {1004, 2102, 2477}};

// How the walk found a control: shown or not, and where on its page.
struct Seen {
    bool visible = false;
    bool pictures = false; // draws its options as pictures
    RECT place{};
};

struct Walk {
    bool sheet = false;                       // the pages of a property sheet, not dialogs
    bool japanese = false;                    // the interface language is Japanese
    std::map<SettingItem, int> functionShown; // controls in sight of a function the printer has
    std::map<WORD, Seen> twins;
    std::set<WORD> pagesSeen;
    std::map<WORD, int> shown; // controls in sight on each page when checked
    std::vector<std::string> faults;
    std::set<std::size_t> known; // the rows of the known faults seen
    LONG presetRows = -1;
    std::map<WORD, LONG> presetChoices; // entries of each preset drop-down
    int tabs = 0;
    int tabsReached = 0;
    std::set<std::u16string> sheetButtons; // the captions of the sheet's own buttons
    int setupTrays = 0;                    // tray labels in sight on the set-up page
    std::u16string totalMemory;            // the set-up page's total memory as shown
};

// The page of the sheet shown now, with its context and record.
HWND ShownPage(HWND sheet, SettingContext** ctx, PageRecord** record) {
    for (HWND c = GetWindow(sheet, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
        auto* context = reinterpret_cast<SettingContext*>(GetWindowLongPtrW(c, DWLP_USER));
        if (context == nullptr || IsWindowVisible(c) == 0 || context->pages.first == nullptr)
            continue;
        for (WORD i = 0; i < context->pages.count; ++i) {
            if (context->pages.first[i].hwnd == c) {
                *ctx = context;
                *record = &context->pages.first[i];
                return c;
            }
        }
    }
    return nullptr;
}

// Where a control shows on its page, and its text.
struct Shown {
    WORD id;
    std::uint16_t kind;
    RECT place;
    std::u16string text;
    LONG textEnd = 0; // where its text ends, on the screen
};

// Pixels at least that a heading's rows stand indented under it.
constexpr LONG kHeadingIndent = 8;
// Pixels at most between a label and what it labels beside it.
constexpr LONG kLabelGap = 6;
// Characters at most of a unit ("pt", "mm", "%").
constexpr std::size_t kUnitChars = 3;
// Lists and edits, which a label names, and the controls whose text does:
// static texts, check boxes and radio buttons.
const std::set<std::uint16_t> kLabelledKinds = {42, 43, 47, 48, 61, 62, 63};
const std::set<std::uint16_t> kLabellerKinds = {1, 22, 41};
// Inputs of one row: drop-downs, edits and sliders (horizontal scroll bars
// beside or under their label and edit).
const std::set<std::uint16_t> kRowInputKinds = {42, 43, 48, 61, 62, 63, 82, 84, 85};
// The controls a unit ("pt", "MB") may follow: lists, edits, spins and
// sliders.
const std::set<std::uint16_t> kUnitOfKinds = {23, 42, 43, 47, 48, 61, 62, 63, 81, 82, 84, 85};
// The first of the edit kinds (text, text and number edits).
constexpr std::uint16_t kFirstEditKind = 61;
// Pixels at most from a label's text to the list or edit it names on its
// row (a form's labels share one column, their inputs the next).
constexpr LONG kLabelReach = 140;
// Rows at most between a label and the list or edit under it.
constexpr LONG kLabelRows = 3;
// The lists of the machine's fonts: their names are the fonts' own.
// The lists of names stored with the printer when it was set up, in the
// language of the machine that set it up (English here), as names a user
// gives: the preset drop-downs and picture lists, and the stamp list.
constexpr WORD kStampList = 2089;
const std::set<WORD> kStoredNameLists = {2001, 2036, 2078, 2095, 2109,
                                         2139, 2713, 2921, 3112, kStampList};
const std::set<WORD> kFontLists = {2647, 2948, 2314, 2384, 2385};
// A file dialog's current folder, its folders and its files: the names of
// the machine's folders and files.
const std::set<WORD> kFileNameLists = {1088, 1120, 1121};
// The chapter lists: they paint their cells, their strings are not shown.
const std::set<WORD> kChapterLists = {2800, 2813};
// The font dialogs' table of substitutions.
constexpr WORD kFontSubstitutions = 2385;

// The id of a text that a page's template holds with no control record.
constexpr WORD kTemplateTextId = 0xFFFF;

bool EndsAsLabel(const std::u16string& t) {
    return !t.empty() && (t.back() == u':' || t.back() == u'\uFF1A');
}

// A label ("Pages:") labels a control in sight on its row or right below
// it; a text of a few punctuation marks alone labels nothing; a static text
// that repeats a check box's caption on the same page labels nothing either
// (the check box says it).
template <typename Fault> void CheckLabels(PageRecord* page, Fault fault) {
    std::vector<Shown> shown;
    std::vector<RECT> frames; // group frames in sight, whose caption heads what they hold
    for (std::int16_t i = 0; i < page->controlCount; ++i) {
        const ControlRecord& c = page->controls[i];
        RECT r{};
        if (c.kind == 4 && c.hwnd != nullptr && IsWindowVisible(c.hwnd) != 0 &&
            !TextOf(c.hwnd).empty() && GetWindowRect(c.hwnd, &r) != 0)
            frames.push_back(r);
    }
    for (std::int16_t i = 0; i < page->controlCount; ++i) {
        const ControlRecord& c = page->controls[i];
        if (c.hwnd == nullptr || IsWindowVisible(c.hwnd) == 0 || c.kind == 4)
            continue;
        Shown s{c.controlId, c.kind, {}, TextOf(c.hwnd)};
        while (!s.text.empty() && s.text.back() == u' ')
            s.text.pop_back();
        GetWindowRect(c.hwnd, &s.place);
        s.textEnd = s.place.left + Extent(c.hwnd, s.text) + (c.kind == 1 ? 0 : kBoxRoom);
        shown.push_back(s);
    }
    // the texts of the template alone (no control record) label too
    for (HWND w = GetWindow(page->hwnd, GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
        char16_t cls[32] = {};
        GetClassNameW(w, cls, 31);
        if (GetDlgCtrlID(w) != kTemplateTextId || std::u16string(cls) != u"Static" ||
            IsWindowVisible(w) == 0)
            continue;
        Shown s{kTemplateTextId, 1, {}, TextOf(w)};
        GetWindowRect(w, &s.place);
        s.textEnd = s.place.left + Extent(w, s.text);
        shown.push_back(s);
    }
    std::set<std::u16string> checks;
    for (const Shown& s : shown)
        if (s.kind == 22 && !s.text.empty())
            checks.insert(s.text);
    for (const Shown& label : shown) {
        if (label.kind != 1 || UiTrayLabelTray(DialogItem{label.id}) >= 0)
            continue;
        if (!label.text.empty() &&
            label.text.find_first_not_of(u":\uFF1A.-/ ") == std::u16string::npos)
            fault(label.id, "a text \"" + Narrow(label.text) + "\" that labels nothing");
        if (checks.contains(label.text))
            fault(label.id, "repeats the caption \"" + Narrow(label.text) + "\" of a check box");
        if (!EndsAsLabel(label.text))
            continue;
        const LONG row = label.place.bottom - label.place.top;
        const bool labels = std::any_of(shown.begin(), shown.end(), [&](const Shown& o) {
            // (another label labels nothing; a list whose entry ends in a
            // colon, a drive "C:", is an input all the same)
            if (o.id == label.id ||
                (o.kind == 1 && o.text.empty() && UiTrayLabelTray(DialogItem{o.id}) < 0) ||
                (EndsAsLabel(o.text) && !kLabelledKinds.contains(o.kind) &&
                 UiTrayLabelTray(DialogItem{o.id}) < 0))
                return false;
            // right after it (the next column's controls start further off)
            const bool beside = o.place.left >= label.place.right - 2 &&
                                o.place.left <= label.place.right + kLabelGap &&
                                o.place.top < label.place.bottom &&
                                o.place.bottom > label.place.top;
            // below it: an input, or a tray label that tells its value
            const bool below = (o.kind != 1 || UiTrayLabelTray(DialogItem{o.id}) >= 0) &&
                               o.place.top >= label.place.bottom - 2 &&
                               o.place.top <= label.place.bottom + 2 * row &&
                               o.place.left < label.place.right && o.place.right > label.place.left;
            // a heading: the text of its first row stands indented under it
            const bool heads =
                o.kind == 1 && !o.text.empty() && UiTrayLabelTray(DialogItem{o.id}) < 0 &&
                o.place.left >= label.place.left + kHeadingIndent &&
                o.place.top >= label.place.bottom - 2 && o.place.top <= label.place.bottom + row;
            return beside || below || heads;
        });
        if (!labels)
            fault(label.id, "the label \"" + Narrow(label.text) + "\" labels nothing in sight");
    }
    // A unit ("pt", "mm") stands right after what it is the unit of, on its row.
    for (const Shown& unit : shown) {
        if (unit.kind != 1 || UiTrayLabelTray(DialogItem{unit.id}) >= 0 || unit.text.empty() ||
            unit.text.size() > kUnitChars ||
            std::any_of(unit.text.begin(), unit.text.end(), [](char16_t c) {
                return c <= u' ' || c >= 0x80 || c == u':' || c == u'.';
            }))
            continue;
        // (after an input, or a text that ends in a number: not "None MB")
        const bool after = std::any_of(shown.begin(), shown.end(), [&](const Shown& o) {
            const bool quantity =
                o.kind != 1 ? kUnitOfKinds.contains(o.kind)
                            : !o.text.empty() && o.text.back() >= u'0' && o.text.back() <= u'9';
            return o.id != unit.id && quantity && o.place.right <= unit.place.left + 2 &&
                   o.place.right >= unit.place.left - kLabelGap - 2 &&
                   o.place.top < unit.place.bottom && o.place.bottom > unit.place.top;
        });
        if (!after)
            fault(unit.id, "the text \"" + Narrow(unit.text) + "\" stands after nothing");
    }
    // Every list and edit in sight has a label: a text, a check box or a
    // radio button before it on its row, or right above it.
    for (const Shown& input : shown) {
        if (!kLabelledKinds.contains(input.kind))
            continue;
        // the first control a captioned frame holds: the caption names it
        const bool framed = std::any_of(frames.begin(), frames.end(), [&](const RECT& f) {
            const auto inside = [&](const RECT& r) {
                return r.left >= f.left && r.right <= f.right && r.top >= f.top &&
                       r.bottom <= f.bottom;
            };
            return inside(input.place) &&
                   std::none_of(shown.begin(), shown.end(), [&](const Shown& x) {
                       return x.id != input.id && x.kind != 2 && inside(x.place) &&
                              x.place.top < input.place.top;
                   });
        });
        if (framed)
            continue;
        const bool labelled = std::any_of(shown.begin(), shown.end(), [&](const Shown& o) {
            if (o.id == input.id || !kLabellerKinds.contains(o.kind) || o.text.empty() ||
                UiTrayLabelTray(DialogItem{o.id}) >= 0)
                return false;
            const bool before = o.place.right <= input.place.left + 2 &&
                                o.textEnd >= input.place.left - kLabelReach &&
                                o.place.top < input.place.bottom &&
                                o.place.bottom > input.place.top;
            // above it, with nothing but pictures and frames between (and
            // the edit whose choices a list lists, right above it: a file
            // dialog's name over its files)
            const LONG row = o.place.bottom - o.place.top;
            const auto between = [&](const Shown& x) {
                const bool itsEdit = x.kind >= kFirstEditKind && input.kind < kFirstEditKind &&
                                     x.place.left == input.place.left &&
                                     x.place.right == input.place.right;
                return x.id != o.id && x.id != input.id && x.kind != 2 && !itsEdit &&
                       x.place.top >= o.place.bottom - 2 && x.place.bottom <= input.place.top + 2 &&
                       x.place.left < input.place.right && x.place.right > input.place.left;
            };
            const bool above = o.place.bottom <= input.place.top + 2 &&
                               o.place.bottom >= input.place.top - kLabelRows * row &&
                               o.place.left < input.place.right &&
                               o.place.right > input.place.left &&
                               std::none_of(shown.begin(), shown.end(), between);
            return before || above;
        });
        if (!labelled)
            fault(input.id, "a list or edit without a label");
    }
}

// Pixels a control may touch another by (their frames' edges meet).
constexpr LONG kTouch = 1;
// Pixels of a dialog's column of the form (dialog units times 3/2): the
// first column's left edge, the width of a column and of the gap after it.
constexpr LONG kColumnLeft = 9;
constexpr LONG kColumnPitch = 267;
constexpr LONG kColumnGap = 12;
// Pixels at most between the controls of a form and its row of buttons at
// the foot (a row of the form: 15 dialog units).
constexpr LONG kFootGap = 25;
// A dialog's first column reaches at least this part of the tallest one,
// in sixths: half (below, a part of the next column could stand), and two
// thirds beside two columns or more (above, an empty space at its lower
// left where the rows of its last column could stand, the dialog a column
// narrower).
constexpr LONG kColumnFillSixths = 3;
constexpr LONG kColumnFillSixthsBesideTwo = 4;
// Pixels at each edge of a picture area that the check leaves out (a frame
// or the ground around an icon's picture).
constexpr LONG kPictureEdge = 2;
// A caption drawn reaches at least half its measured width.
constexpr LONG kDrawnCaptionPart = 2;

// What stands in sight on a page, with its kind, place and state.
struct InSight {
    const ControlRecord* record;
    RECT place; // on the screen
    std::u16string text;
};

std::vector<InSight> ControlsInSight(PageRecord* page) {
    std::vector<InSight> out;
    for (std::int16_t i = 0; i < page->controlCount; ++i) {
        const ControlRecord& c = page->controls[i];
        if (c.hwnd == nullptr || IsWindowVisible(c.hwnd) == 0)
            continue;
        InSight s{&c, {}, TextOf(c.hwnd)};
        GetWindowRect(c.hwnd, &s.place);
        out.push_back(s);
    }
    return out;
}

bool Overlap(const RECT& a, const RECT& b) {
    return a.left + kTouch < b.right && b.left + kTouch < a.right && a.top + kTouch < b.bottom &&
           b.top + kTouch < a.bottom;
}

bool Holds(const RECT& outer, const RECT& inner) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

// The version dialog: its sentences tell about the driver.
constexpr WORD kVersionPage = 1025;

// A sentence of words: a hint that tells what its input takes ("Four
// digits.", "Enter the user code.").
bool IsSentence(const std::u16string& t) {
    return t.find(u' ') != std::u16string::npos && (t.back() == u'.' || t.back() == u'\u3002');
}

// Lists, edits, check boxes and radio buttons: what a hint tells about.
bool TakesInput(const ControlRecord& c) {
    return kLabelledKinds.contains(c.kind) || c.kind == 22 || c.kind == 41;
}

// The radio buttons of a group in sight stand one under the other with no
// empty row above one of them: a button the page hides leaves a hole where
// it stands (an option the printer cannot take now shows greyed instead).
template <typename Fault>
void CheckRadioRows(PageRecord* page, const std::vector<InSight>& shown, Fault fault) {
    for (const InSight& c : shown) {
        if (c.record->kind != 41 || c.record->item == nullptr)
            continue;
        for (std::int16_t i = 0; i < page->controlCount; ++i) {
            const ControlRecord& other = page->controls[i];
            if (other.kind != 41 || other.item != c.record->item || other.hwnd == nullptr ||
                IsWindowVisible(other.hwnd) != 0)
                continue;
            RECT r{};
            GetWindowRect(other.hwnd, &r);
            // (a row that something in sight took over is no hole)
            const bool taken = std::any_of(shown.begin(), shown.end(), [&](const InSight& o) {
                return o.record->kind != 4 && o.place.top < r.bottom - kTouch &&
                       o.place.bottom > r.top + kTouch && o.place.left < r.right &&
                       o.place.right > r.left;
            });
            // (a hidden button folded to no height leaves no row)
            if (!taken && r.bottom - r.top > kTouch && r.top < c.place.top &&
                r.left < c.place.right && r.right > c.place.left)
                fault(c.record->controlId, "an empty row above it, where radio button " +
                                               std::to_string(other.controlId) + " is hidden");
        }
    }
}

// Controls in sight overlap none but the frame that holds them; a hint
// stands under, over or beside an input in sight; a radio group in sight
// has one button chosen; no check box says what a radio button in sight says.
template <typename Fault> void CheckPlaces(PageRecord* page, Fault fault) {
    const std::vector<InSight> shown = ControlsInSight(page);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        for (std::size_t k = i + 1; k < shown.size(); ++k) {
            const InSight& a = shown[i];
            const InSight& b = shown[k];
            if (!Overlap(a.place, b.place))
                continue;
            const bool framed = (a.record->kind == 4 && Holds(a.place, b.place)) ||
                                (b.record->kind == 4 && Holds(b.place, a.place));
            if (!framed)
                fault(a.record->controlId,
                      "overlaps control " + std::to_string(b.record->controlId));
        }
    }
    // (a page without an edit or a list says its sentences as messages, as
    // the version dialog does)
    const bool inputs = page->pageId != kVersionPage &&
                        std::any_of(shown.begin(), shown.end(), [](const InSight& o) {
                            return kLabelledKinds.contains(o.record->kind);
                        });
    for (const InSight& hint : shown) {
        if (!inputs || hint.record->kind != 1 || UiTrayLabelTray(DialogItemOf(*hint.record)) >= 0 ||
            !IsSentence(hint.text))
            continue;
        const LONG row = hint.place.bottom - hint.place.top;
        const bool served = std::any_of(shown.begin(), shown.end(), [&](const InSight& o) {
            if (!TakesInput(*o.record))
                return false;
            const bool beside = o.place.top < hint.place.bottom && o.place.bottom > hint.place.top;
            const bool under = o.place.bottom <= hint.place.top + kTouch &&
                               o.place.bottom >= hint.place.top - row &&
                               o.place.left < hint.place.right && o.place.right > hint.place.left;
            const bool over = o.place.top >= hint.place.bottom - kTouch &&
                              o.place.top <= hint.place.bottom + row &&
                              o.place.left < hint.place.right && o.place.right > hint.place.left;
            return beside || under || over;
        });
        if (!served)
            fault(hint.record->controlId,
                  "the hint \"" + Narrow(hint.text) + "\" stands by no input in sight");
    }
    // A range in brackets tells its numbers.
    for (const InSight& range : shown) {
        const std::u16string& t = range.text;
        if (range.record->kind == 1 && t.size() > 2 && (t[0] == u'(' || t[0] == u'\uFF08') &&
            std::none_of(t.begin(), t.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
            fault(range.record->controlId, "a range \"" + Narrow(t) + "\" with no numbers");
    }
    // A group is the buttons of one setting, or of one group name where no
    // setting stands behind them (which then shows none chosen).
    std::map<std::pair<const ItemRecord*, WORD>, std::pair<WORD, bool>>
        groups;                                                // first button, one chosen
    std::map<std::pair<const ItemRecord*, WORD>, int> choices; // buttons in sight and enabled
    std::map<std::u16string, WORD> radios; // the texts of the radio buttons in sight
    for (const InSight& c : shown)
        if (c.record->kind == 41 && !c.text.empty())
            radios.emplace(c.text, c.record->controlId);
    for (const InSight& c : shown) {
        if (c.record->kind == 22 && radios.contains(c.text))
            fault(c.record->controlId, "says \"" + Narrow(c.text) + "\" as radio button " +
                                           std::to_string(radios[c.text]) + " does");
        if (c.record->kind != 41)
            continue;
        const std::pair<const ItemRecord*, WORD> key{
            c.record->item, c.record->item != nullptr ? WORD{0} : c.record->symbol};
        auto& group = groups.try_emplace(key, c.record->controlId, false).first->second;
        if (SendMessageW(c.record->hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED)
            group.second = true;
        if (IsWindowEnabled(c.record->hwnd) != 0)
            ++choices[key];
    }
    for (const auto& [key, group] : groups) {
        if (!group.second)
            fault(group.first, "a radio group in sight with no button chosen");
        // a choice of one is no choice: the page shows it as a text or not at all
        if (choices[key] == 1 && key.first != nullptr)
            fault(group.first, "a radio group with a single choice");
    }
    CheckRadioRows(page, shown, fault);
}

// Handles at least that a slider's track holds (a track no wider than its
// handle cannot show where between its ends the value stands).
constexpr LONG kSliderTrackHandles = 4;

// A slider in sight (a horizontal scroll bar) has a track between its
// arrows several handles wide; its arrows and handle are as wide as the
// bar is high.
template <typename Fault> void CheckSliders(PageRecord* page, Fault fault) {
    for (const InSight& c : ControlsInSight(page)) {
        char16_t cls[32] = {};
        GetClassNameW(c.record->hwnd, cls, 31);
        std::u16string name(cls);
        for (char16_t& ch : name)
            ch = ch >= u'A' && ch <= u'Z' ? static_cast<char16_t>(ch - u'A' + u'a') : ch;
        if (name != u"scrollbar" || (GetWindowLongW(c.record->hwnd, GWL_STYLE) & SBS_VERT) != 0)
            continue;
        const LONG width = c.place.right - c.place.left;
        const LONG handle = std::min(c.place.bottom - c.place.top, width / 2);
        const LONG track = width - 2 * handle;
        if (track < kSliderTrackHandles * handle)
            fault(c.record->controlId, "a slider whose track of " + std::to_string(track) +
                                           " px holds less than " +
                                           std::to_string(kSliderTrackHandles) + " handles of " +
                                           std::to_string(handle) + " px");
    }
}

// The setting a control's name names: the words after its kind word
// ("..._STATIC_DENSITY", "..._SCROLLBAR_DENSITY": "DENSITY").
std::string SettingWord(SettingContext* ctx, std::uint16_t symbol) {
    static const std::set<std::string> kKindWords = {
        "STATIC", "STATUS", "CHOICE", "EDIT", "SPIN", "SCROLLBAR", "BUTTON", "BMP", "GROUP"};
    const char* name = nullptr;
    for (WORD i = 0; i < ctx->symbols.count && name == nullptr; ++i)
        if (SymbolNumber(ctx->symbols.first[i].number) == symbol)
            name = ctx->symbols.first[i].name;
    if (name == nullptr)
        return {};
    std::vector<std::string> words;
    std::istringstream parts(name);
    for (std::string w; std::getline(parts, w, '_');)
        words.push_back(w);
    // (the last kind word: "ZPD_IDC_EDIT_STATIC_NUP" is the layout page's
    // "EDIT" then the kind)
    for (std::size_t i = words.size(); i-- > 0;) {
        if (!kKindWords.contains(words[i]))
            continue;
        std::string out;
        for (std::size_t k = i + 1; k < words.size(); ++k)
            out += (out.empty() ? "" : "_") + words[k];
        return out;
    }
    return {};
}

// Pixels between two rectangles (0 when they touch or overlap).
double Distance(const RECT& a, const RECT& b) {
    const LONG dx = std::max<LONG>({0, a.left - b.right, b.left - a.right});
    const LONG dy = std::max<LONG>({0, a.top - b.bottom, b.top - a.bottom});
    return std::hypot(static_cast<double>(dx), static_cast<double>(dy));
}

// Rows of a label at most between it and an input that stands nearer to
// another label (a list under a heading and its label's row).
constexpr LONG kLabelRowsApart = 4;

// An input of one row in sight (a drop-down, an edit, a slider) stands near the label that
// names its setting, or nearer to it than to any other label: a slider
// under another row's label reads as that row's.
template <typename Fault>
void CheckNearestLabels(SettingContext* ctx, PageRecord* page, Fault fault) {
    struct Named {
        const InSight* control;
        std::string word;
    };
    const std::vector<InSight> shown = ControlsInSight(page);
    std::vector<Named> labels, inputs;
    for (const InSight& c : shown) {
        const std::string word = SettingWord(ctx, c.record->symbol);
        if (word.empty())
            continue;
        // (a tray label paints a text of its own)
        if (c.record->kind == 1 && EndsAsLabel(c.text) &&
            UiTrayLabelTray(DialogItemOf(*c.record)) < 0)
            labels.push_back({&c, word});
        else if (kRowInputKinds.contains(c.record->kind))
            inputs.push_back({&c, word});
    }
    for (const Named& input : inputs) {
        const Named* own = nullptr;
        const Named* nearest = nullptr;
        for (const Named& label : labels) {
            if (label.word == input.word)
                own = &label;
            if (nearest == nullptr || Distance(label.control->place, input.control->place) <
                                          Distance(nearest->control->place, input.control->place))
                nearest = &label;
        }
        if (own == nullptr || nearest == own)
            continue;
        const double apart = Distance(own->control->place, input.control->place);
        const LONG row = own->control->place.bottom - own->control->place.top;
        // (a label right above an input heads it, whatever its name)
        const RECT& n = nearest->control->place;
        const RECT& i = input.control->place;
        const bool heads = n.bottom <= i.top + kTouch && i.top - n.bottom <= 2 * row &&
                           n.left < i.right && n.right > i.left;
        if (apart > kLabelRowsApart * row && !heads &&
            Distance(nearest->control->place, input.control->place) < apart)
            fault(input.control->record->controlId,
                  "stands nearer to \"" + Narrow(nearest->control->text) +
                      "\" than to its label \"" + Narrow(own->control->text) + "\"");
    }
}

// A range in brackets ("(5.50 to 23.63 in)") stands beside the box whose
// range it tells or right under it, not a column away.
template <typename Fault> void CheckRanges(PageRecord* page, Fault fault) {
    const std::vector<InSight> shown = ControlsInSight(page);
    for (const InSight& range : shown) {
        const std::u16string& t = range.text;
        if (range.record->kind != 1 || t.size() < 2 || (t[0] != u'(' && t[0] != u'\uFF08') ||
            std::none_of(t.begin(), t.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
            continue;
        const LONG row = range.place.bottom - range.place.top;
        const bool served = std::any_of(shown.begin(), shown.end(), [&](const InSight& o) {
            if (!kLabelledKinds.contains(o.record->kind))
                return false;
            const bool beside = o.place.top < range.place.bottom &&
                                o.place.bottom > range.place.top &&
                                std::abs(o.place.right - range.place.left) <= kLabelReach;
            const bool under = range.place.top >= o.place.bottom - kTouch &&
                               range.place.top <= o.place.bottom + row &&
                               o.place.left < range.place.right && o.place.right > range.place.left;
            return beside || under;
        });
        if (!served)
            fault(range.record->controlId,
                  "the range \"" + Narrow(t) + "\" stands by no box in sight");
    }
}

// The caption bar's font, and the room its title leaves: the gap before the
// title and the close box after it, in pixels.
constexpr LONG kCaptionFontHeight = -11;
constexpr LONG kCaptionTextRoom = 3 + 20;

// A dialog's title fits its caption bar, in the bar's bold font.
template <typename Fault> void CheckTitle(HWND dialog, Fault fault) {
    const std::u16string title = TextOf(dialog);
    LOGFONTW face{};
    face.lfHeight = kCaptionFontHeight;
    face.lfWeight = FW_BOLD;
    const std::u16string name = u"MS Shell Dlg";
    std::copy(name.begin(), name.end(), face.lfFaceName);
    HFONT font = CreateFontIndirectW(&face);
    HDC dc = GetDC(dialog);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, title.c_str(), static_cast<INT>(title.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    DeleteObject(font);
    RECT client{};
    GetClientRect(dialog, &client);
    const LONG room = client.right - client.left - kCaptionTextRoom;
    if (size.cx > room)
        fault(0, "the title \"" + Narrow(title) + "\" needs " + std::to_string(size.cx) +
                     " px, its bar has " + std::to_string(room));
}

// Rows at least of the empty band under a dialog's controls, above its
// buttons, that makes it far larger than what it holds (when the band is
// also taller than the controls above it).
constexpr LONG kEmptyBandRows = 4;

// A dialog is not far larger than what it holds: no empty band taller
// than its controls stands between them and its row of buttons.
template <typename Fault> void CheckDialogSize(PageRecord* page, Fault fault) {
    LONG lowest = 0;        // the foot of the lowest control but the buttons
    LONG buttons = INT_MAX; // the top of the row of buttons
    LONG row = 0;
    for (const InSight& c : ControlsInSight(page)) {
        RECT r = c.place;
        MapWindowPoints(nullptr, page->hwnd, reinterpret_cast<POINT*>(&r), 2);
        if (c.record->kind == 21 || c.record->kind == 24) {
            buttons = std::min(buttons, r.top);
            row = std::max(row, r.bottom - r.top);
            continue;
        }
        lowest = std::max(lowest, r.bottom);
    }
    if (buttons == INT_MAX || lowest == 0 || buttons < lowest)
        return;
    const LONG band = buttons - lowest;
    if (band > kEmptyBandRows * row && band > lowest)
        fault(0, "an empty band of " + std::to_string(band) + " px under controls that reach " +
                     std::to_string(lowest) + " px, above its buttons");
}

// The first column of a dialog or page reaches down at least half as far
// as the tallest, that of a dialog of its own two thirds when two columns
// or more stand beside it (a first column above an empty space where hidden
// controls stood is a hole at the lower left).
template <typename Fault> void CheckColumns(PageRecord* page, Fault fault) {
    // (a dialog of its own may take a column fewer, a page keeps its sheet's
    // size)
    const bool own = (GetWindowLongPtrW(page->hwnd, GWL_STYLE) & WS_CHILD) == 0;
    std::map<LONG, std::pair<LONG, WORD>> columns; // column -> lowest bottom, its first control
    const std::vector<InSight> shown = ControlsInSight(page);
    LONG lowest = 0;
    for (const InSight& c : shown) {
        // the row of buttons at the bottom spans the columns
        if (c.record->kind == 21 || c.record->kind == 24)
            continue;
        RECT r = c.place;
        MapWindowPoints(nullptr, page->hwnd, reinterpret_cast<POINT*>(&r), 2);
        const LONG column = std::max<LONG>(0, (r.left - kColumnLeft) / kColumnPitch);
        auto& col = columns.try_emplace(column, 0, c.record->controlId).first->second;
        col.first = std::max(col.first, r.bottom);
        lowest = std::max(lowest, r.bottom);
    }
    for (const auto& [column, col] : columns)
        if (column == 0 &&
            col.first * 6 < lowest * (own && columns.size() > 2 ? kColumnFillSixthsBesideTwo
                                                                : kColumnFillSixths))
            fault(col.second, "column " + std::to_string(column) + " ends at " +
                                  std::to_string(col.first) + " px, the dialog at " +
                                  std::to_string(lowest));
}

// A page of a sheet fills the sheet around it: no strip wider than half a
// column stands empty between the page's right edge and the tab control's
// (a page of one column in a sheet whose other pages take two).
template <typename Fault> void CheckPageWidth(PageRecord* page, Fault fault) {
    HWND tab = GetDlgItem(GetAncestor(page->hwnd, GA_PARENT), ID_SHEET_TABCONTROL);
    if (tab == nullptr)
        return;
    RECT around{}, r{};
    GetWindowRect(tab, &around);
    GetWindowRect(page->hwnd, &r);
    const LONG strip = around.right - r.right;
    if (strip > kColumnPitch / 2)
        fault(0, "a page of " + std::to_string(r.right - r.left) + " px in a sheet of " +
                     std::to_string(around.right - around.left) + " px: an empty strip of " +
                     std::to_string(strip) + " px right of it");
}

// The place of a control in its page's client area.
RECT PlaceOnPage(PageRecord* page, HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    MapWindowPoints(nullptr, page->hwnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The column of the form a place stands in (by its left edge).
LONG ColumnOf(const RECT& r) {
    return std::max<LONG>(0, (r.left - kColumnLeft) / kColumnPitch);
}

// A control hidden by the page leaves no hole where it stood: in its
// column, a control in sight below it (or the edge of a frame in sight
// around it) stands a row lower than it would with the hidden control's
// row closed, while nothing in sight shares that row.  A radio button's
// hole is told by CheckRadioRows.
// A row of push buttons closes over a hidden button: where a button of the
// row stands right of a hidden one's place, a button in sight covers it.
template <typename Fault> void CheckButtonRowGaps(PageRecord* page, Fault fault) {
    constexpr BYTE kPushButton = 21;
    const std::vector<InSight> shown = ControlsInSight(page);
    for (std::int16_t i = 0; i < page->controlCount; ++i) {
        const ControlRecord& h = page->controls[i];
        if (h.kind != kPushButton || h.hwnd == nullptr || IsWindowVisible(h.hwnd) != 0)
            continue;
        RECT r{};
        GetWindowRect(h.hwnd, &r);
        if (r.right - r.left <= kTouch || r.bottom - r.top <= kTouch)
            continue;
        auto inRow = [&](const InSight& s) {
            return s.record->kind == kPushButton && std::abs(s.place.top - r.top) <= kTouch;
        };
        const bool covered = std::any_of(shown.begin(), shown.end(), [&](const InSight& s) {
            return inRow(s) && s.place.left < r.right - kTouch && s.place.right > r.left + kTouch;
        });
        const auto after = std::find_if(shown.begin(), shown.end(), [&](const InSight& s) {
            return inRow(s) && s.place.left >= r.right - kTouch;
        });
        if (!covered && after != shown.end())
            fault(after->record->controlId, "a gap in its row of buttons, where button " +
                                                std::to_string(h.controlId) + " is hidden");
    }
    // a button of a row inside the form: a hidden control's place before it
    // in its row, and nothing in sight there
    for (const InSight& b : shown) {
        if (b.record->kind != kPushButton && b.record->kind != 24)
            continue;
        const RECT r = PlaceOnPage(page, b.record->hwnd);
        bool before = false;
        WORD hidden = 0;
        for (std::int16_t i = 0; i < page->controlCount; ++i) {
            const ControlRecord& c = page->controls[i];
            if (c.hwnd == nullptr || &c == b.record || c.kind == 4)
                continue;
            const RECT o = PlaceOnPage(page, c.hwnd);
            if (o.right - o.left <= kTouch || o.bottom - o.top <= kTouch ||
                ColumnOf(o) != ColumnOf(r) || o.top >= r.bottom - kTouch ||
                o.bottom <= r.top + kTouch || o.right > r.left + kTouch)
                continue;
            if (IsWindowVisible(c.hwnd) != 0)
                before = true;
            else
                hidden = c.controlId;
        }
        if (!before && hidden != 0)
            fault(b.record->controlId, "a gap before it in its row, where control " +
                                           std::to_string(hidden) + " is hidden");
    }
}

template <typename Fault> void CheckHiddenGaps(PageRecord* page, Fault fault) {
    struct Placed {
        const ControlRecord* record;
        RECT place;
        bool shown;
    };
    std::vector<Placed> all;
    for (std::int16_t i = 0; i < page->controlCount; ++i) {
        const ControlRecord& c = page->controls[i];
        if (c.hwnd == nullptr)
            continue;
        const RECT r = PlaceOnPage(page, c.hwnd);
        all.push_back({&c, r, IsWindowVisible(c.hwnd) != 0});
    }
    auto sideBySide = [](const RECT& a, const RECT& b) {
        return a.left < b.right && b.left < a.right;
    };
    for (const Placed& hidden : all) {
        const RECT& h = hidden.place;
        if (hidden.shown || hidden.record->kind == 41 || h.bottom - h.top <= kTouch ||
            h.right - h.left <= kTouch)
            continue;
        bool shared = false; // something in sight on the hidden control's row
        bool below = false;  // something in sight under it, in its column
        for (const Placed& o : all) {
            if (!o.shown || &o == &hidden ||
                (!sideBySide(o.place, h) && ColumnOf(o.place) != ColumnOf(h)))
                continue;
            const bool frame = o.record->kind == 4;
            const bool holds = frame && Holds(o.place, h);
            if (!frame && o.place.top < h.bottom - kTouch && o.place.bottom > h.top + kTouch)
                shared = true;
            // (a frame holding it shows its lower edge under it; a row of
            // push buttons at the page's foot stands where it stands)
            if ((holds && o.place.bottom > h.bottom) ||
                (!holds && o.place.top >= h.bottom - kTouch && ColumnOf(o.place) == ColumnOf(h) &&
                 o.record->kind != 21 && o.record->kind != 24))
                below = true;
        }
        if (!shared && below)
            fault(hidden.record->controlId,
                  "a hole where it is hidden, with controls in sight under it");
    }
}

// Pixels at most between a group frame's lower edge and the foot of the
// lowest control in sight that it holds: its inner margin and less than a
// row (a hidden row left at its foot shows as more).
constexpr LONG kFrameFootGap = 20;

// A group frame ends under the last row in sight that it holds, whatever
// columns it spans: no empty band where hidden rows stood at its foot.
template <typename Fault> void CheckFrameFeet(PageRecord* page, Fault fault) {
    const std::vector<InSight> shown = ControlsInSight(page);
    for (const InSight& frame : shown) {
        if (frame.record->kind != 4)
            continue;
        LONG lowest = 0;
        for (const InSight& c : shown)
            if (&c != &frame && Holds(frame.place, c.place))
                lowest = std::max(lowest, c.place.bottom);
        if (lowest > 0 && frame.place.bottom - lowest > kFrameFootGap)
            fault(frame.record->controlId, "a frame whose lower edge stands " +
                                               std::to_string(frame.place.bottom - lowest) +
                                               " px under the last row in sight it holds");
    }
}

// The edits of one column, one under the other and ending at the column's
// same edge, start at the same place, and those that start at the same
// place end at the same place: a box narrower than the box under it reads
// as something else.
template <typename Fault> void CheckAlignedEdits(PageRecord* page, Fault fault) {
    std::vector<std::pair<WORD, RECT>> edits;
    for (const InSight& c : ControlsInSight(page))
        if (c.record->kind >= kFirstEditKind && kLabelledKinds.contains(c.record->kind))
            edits.emplace_back(c.record->controlId, PlaceOnPage(page, c.record->hwnd));
    for (const auto& [id, a] : edits) {
        for (const auto& [other, b] : edits) {
            const LONG row = a.bottom - a.top;
            // (a text of several lines under its label is no row's edit)
            if (id == other || ColumnOf(a) != ColumnOf(b) || b.top < a.bottom ||
                b.top - a.bottom > row || std::abs(row - (b.bottom - b.top)) > kTouch)
                continue;
            if (std::abs(a.right - b.right) <= kTouch && std::abs(a.left - b.left) > kTouch)
                fault(a.left > b.left ? id : other,
                      "an edit of another width than edit " +
                          std::to_string(a.left > b.left ? other : id) + " under or over it");
            else if (std::abs(a.left - b.left) <= kTouch && std::abs(a.right - b.right) > kTouch)
                fault(a.right < b.right ? id : other,
                      "an edit shorter than edit " +
                          std::to_string(a.right < b.right ? other : id) + " under or over it");
        }
    }
}

// The boxes (edits and drop-down lists) that stand on the row under their
// check box, in one column, stand indented under it alike.
template <typename Fault> void CheckIndentsUnderChecks(PageRecord* page, Fault fault) {
    const std::vector<InSight> shown = ControlsInSight(page);
    std::map<LONG, std::map<LONG, WORD>> indents; // column -> indent -> a box of it
    for (const InSight& check : shown) {
        if (check.record->kind != 22)
            continue;
        const RECT k = PlaceOnPage(page, check.record->hwnd);
        const LONG row = k.bottom - k.top;
        for (const InSight& box : shown) {
            if (!kLabelledKinds.contains(box.record->kind) || box.record->kind == 47)
                continue;
            const RECT b = PlaceOnPage(page, box.record->hwnd);
            if (ColumnOf(b) != ColumnOf(k) || b.top < k.bottom || b.top - k.bottom > row ||
                b.left < k.left - kTouch || b.left >= k.right)
                continue;
            indents[ColumnOf(k)].try_emplace(b.left - k.left, box.record->controlId);
        }
    }
    for (const auto& [column, of] : indents)
        if (of.size() > 1)
            for (auto it = std::next(of.begin()); it != of.end(); ++it)
                fault(of.begin()->second, "indented " + std::to_string(of.begin()->first) +
                                              " px under its check box, box " +
                                              std::to_string(it->second) + " " +
                                              std::to_string(it->first) + " px");
}

// The columns of the form stand side by side from the first: no column
// with nothing in sight stands left of one in sight; and a dialog of its
// own is no wider than its columns by more than half a column (an empty
// strip at its right where no column stands).  Push buttons stand in rows
// across the columns and are left out.
template <typename Fault> void CheckEmptyColumns(PageRecord* page, Fault fault) {
    std::map<LONG, WORD> used; // column -> its first control in sight
    for (const InSight& c : ControlsInSight(page)) {
        if (c.record->kind == 21 || c.record->kind == 24)
            continue;
        const RECT r = PlaceOnPage(page, c.record->hwnd);
        if (r.right - r.left <= kTouch || r.bottom - r.top <= kTouch)
            continue;
        for (LONG k = ColumnOf(r); k <= ColumnOf({r.right - kTouch, 0, 0, 0}); ++k)
            used.try_emplace(k, c.record->controlId);
    }
    if (used.empty())
        return;
    const LONG last = used.rbegin()->first;
    for (LONG k = 0; k < last; ++k)
        if (!used.contains(k))
            fault(used.upper_bound(k)->second,
                  "column " + std::to_string(k) + " stands empty left of the column it stands in");
    if ((GetWindowLongPtrW(page->hwnd, GWL_STYLE) & WS_CHILD) != 0)
        return;
    RECT client{};
    GetClientRect(page->hwnd, &client);
    const LONG edge = kColumnLeft + (last + 1) * kColumnPitch - kColumnGap;
    if (client.right - edge > kColumnPitch / 2)
        fault(0, "an empty strip of " + std::to_string(client.right - edge) +
                     " px right of its columns");
}

// The row of push buttons at the foot stands under the controls in sight
// above it, as the form puts it: no wider gap between them than a row.
template <typename Fault> void CheckFootGap(PageRecord* page, Fault fault) {
    LONG lowest = 0;
    std::vector<std::pair<WORD, RECT>> buttons;
    for (const InSight& c : ControlsInSight(page)) {
        const RECT r = PlaceOnPage(page, c.record->hwnd);
        if (r.right - r.left <= kTouch || r.bottom - r.top <= kTouch)
            continue;
        if (c.record->kind == 21 || c.record->kind == 24)
            buttons.emplace_back(c.record->controlId, r);
        else
            lowest = std::max(lowest, r.bottom);
    }
    WORD first = 0;
    LONG top = INT_MAX;
    for (const auto& [id, r] : buttons)
        if (r.top >= lowest - kTouch && r.top < top) {
            top = r.top;
            first = id;
        }
    if (first != 0 && lowest > 0 && top - lowest > kFootGap)
        fault(first, "the buttons at the foot stand " + std::to_string(top - lowest) +
                         " px under the controls in sight above them");
}

// Pixels of a row of the form (15 dialog units).
constexpr LONG kFormRow = 25;

// The rows of a page that stay together (the stamp's box, its list and the
// buttons that act on it; the paper size, the scaling and the print size
// the arrow points to) stand in one column, no taller than their rows: a
// column that rose into a short one before it took them whole.
template <typename Fault> void CheckRowBlocks(PageRecord* page, Fault fault) {
    for (const RowBlock& block : kRowBlocks) {
        if (block.page != PageOf(*page))
            continue;
        HWND first = GetDlgItem(page->hwnd, ControlId(block.first));
        HWND last = GetDlgItem(page->hwnd, ControlId(block.last));
        if (first == nullptr || last == nullptr || IsWindowVisible(first) == 0 ||
            IsWindowVisible(last) == 0)
            continue;
        const RECT f = PlaceOnPage(page, first);
        const RECT l = PlaceOnPage(page, last);
        if (ColumnOf(f) != ColumnOf(l) || l.top < f.top || l.bottom - f.top > block.rows * kFormRow)
            fault(ControlId(block.last),
                  "stands apart from control " + std::to_string(ControlId(block.first)) +
                      " of its rows: column " + std::to_string(ColumnOf(l)) + " at " +
                      std::to_string(l.top) + " px against column " + std::to_string(ColumnOf(f)) +
                      " at " + std::to_string(f.top) + " px");
    }
}

// A label reads as the setting it names, not as a choice of another
// setting on the same page: its words (but its unit in brackets and its
// colon) are no radio button's caption in sight ("縦 (%):" beside the
// orientation's 縦).
template <typename Fault> void CheckLabelsNotChoices(PageRecord* page, Fault fault) {
    const std::vector<InSight> shown = ControlsInSight(page);
    std::set<std::u16string> choices;
    for (const InSight& c : shown)
        if (c.record->kind == 41 && !c.text.empty())
            choices.insert(c.text);
    for (const InSight& label : shown) {
        std::u16string t = label.text;
        if (label.record->kind != 1 || !EndsAsLabel(t))
            continue;
        t.pop_back();
        if (const auto open = t.find_first_of(u"(\uFF08"); open != std::u16string::npos)
            t.erase(open);
        while (!t.empty() && t.back() == u' ')
            t.pop_back();
        if (choices.contains(t))
            fault(label.record->controlId,
                  "the label \"" + Narrow(label.text) + "\" reads as a choice of another setting");
    }
}

// Pixels at most of a small picture beside a row (an icon).
constexpr LONG kIconRoom = 32;

// An icon in sight stands beside the row it pictures: something in sight
// other than an icon or a frame shares its row in its column.  The arrows
// that point from one row to the next stand alone.
const std::set<WORD> kRowArrows = {2426, 2068, 2967, 2018};
template <typename Fault> void CheckLooseIcons(PageRecord* page, Fault fault) {
    const std::vector<InSight> shown = ControlsInSight(page);
    for (const InSight& icon : shown) {
        const RECT& r = icon.place;
        if (icon.record->kind != 2 || kRowArrows.contains(icon.record->controlId) ||
            r.right - r.left > kIconRoom || r.bottom - r.top > kIconRoom)
            continue;
        const RECT at = PlaceOnPage(page, icon.record->hwnd);
        const bool beside = std::any_of(shown.begin(), shown.end(), [&](const InSight& o) {
            if (o.record->kind == 2 || o.record->kind == 4 || &o == &icon)
                return false;
            const RECT p = PlaceOnPage(page, o.record->hwnd);
            return ColumnOf(p) == ColumnOf(at) && p.top < at.bottom - kTouch &&
                   p.bottom > at.top + kTouch;
        });
        if (!beside)
            fault(icon.record->controlId, "an icon beside nothing in its row");
    }
}

// What the samples' descriptions say of the pictures and the radio
// buttons: the pictures a node's icon shows ("*NODE: IDList { IDB_... }"),
// and the keyword of each option of a radio group ("*NODE IDC_... KEYWORD:"),
// with the control each option constant stands for (the option constants
// table: a radio button's option value is its control id).
struct DescribedWords {
    std::map<std::string, std::vector<std::string>> pictures;            // node -> picture names
    std::map<std::pair<std::string, std::string>, std::string> keywords; // node, option
    std::multimap<WORD, std::string> optionOfControl;                    // id -> option
    std::map<WORD, std::string> captions; // the English caption of a control
};

// The constants of the option constants table whose names start with a
// prefix ("IDC_" controls, "IDB_" pictures), each with its number, in the
// table's order.
std::vector<std::pair<std::string, DWORD>> NumberedConstants(std::string_view prefix) {
    std::vector<std::pair<std::string, DWORD>> out;
    std::istringstream table(
        zelp::test::ReadHostFile(ZELP_SOURCE_DIR "/settings/data/constants.tsv"));
    for (std::string line; std::getline(table, line);) {
        std::istringstream cells(line);
        std::string item, name, value;
        if (std::getline(cells, item, '\t') && std::getline(cells, name, '\t') &&
            std::getline(cells, value, '\t') && name.starts_with(prefix) && !value.empty() &&
            std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
            out.emplace_back(name, static_cast<DWORD>(std::stoul(value)));
    }
    return out;
}

const DescribedWords& Described() {
    static const DescribedWords words = [] {
        DescribedWords d;
        for (const char* file : {"/data/sample/ZLP186.ZPD", "/data/sample-color/ZLP186C.ZPD"}) {
            std::istringstream text(zelp::test::ReadHostFile(ZELP_SOURCE_DIR + std::string(file)));
            for (std::string line; std::getline(text, line);) {
                if (!line.starts_with("*ZPD_"))
                    continue;
                const std::size_t list = line.find(": IDList {");
                if (list != std::string::npos) {
                    std::istringstream names(line.substr(list + 10));
                    for (std::string n; names >> n && n != "}";)
                        if (n.starts_with("IDB_"))
                            d.pictures[line.substr(1, list - 1)].push_back(n);
                    continue;
                }
                std::istringstream parts(line.substr(1));
                std::string node, option, keyword;
                if (parts >> node >> option >> keyword && option.starts_with("IDC_") &&
                    keyword.ends_with(":"))
                    d.keywords[{node, option}] = keyword.substr(0, keyword.size() - 1);
            }
        }
        for (const auto& [name, value] : NumberedConstants("IDC_"))
            d.optionOfControl.emplace(static_cast<WORD>(value), name);
        std::istringstream captions(
            zelp::test::ReadHostFile(ZELP_SOURCE_DIR "/ui/resources/texts/captions.tsv"));
        for (std::string line; std::getline(captions, line);) {
            std::istringstream cells(line);
            std::string id, english;
            if (std::getline(cells, id, '\t') && std::getline(cells, english, '\t') &&
                !id.empty() &&
                std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
                d.captions.emplace(static_cast<WORD>(std::stoul(id)), english);
        }
        return d;
    }();
    return words;
}

std::string SymbolName(SettingContext* ctx, std::uint16_t symbol) {
    for (WORD i = 0; i < ctx->symbols.count; ++i)
        if (SymbolNumber(ctx->symbols.first[i].number) == symbol)
            return ctx->symbols.first[i].name;
    return {};
}

// The words of a name, split at '_', without the words every name of its
// family carries and without numbers.
std::vector<std::string> NameWords(const std::string& name) {
    static const std::set<std::string> kFamilyWords = {"ZPD", "IDC", "IDB", "ICON", "MODE", "BMP"};
    std::vector<std::string> out;
    std::istringstream parts(name);
    for (std::string w; std::getline(parts, w, '_');)
        if (w.size() >= 2 && !kFamilyWords.contains(w) &&
            !std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; }))
            out.push_back(w);
    return out;
}

// The words of a caption in capitals ("Short edge first": SHORT, EDGE,
// FIRST).
std::vector<std::string> CaptionWords(const std::string& caption) {
    std::vector<std::string> out;
    std::string word;
    for (const char c : caption + " ") {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            word += static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
        } else if (!word.empty()) {
            out.push_back(word);
            word.clear();
        }
    }
    return out;
}

// Words that picture one thing under two names: a page left blank is
// pictured as a page not printed.
const std::set<std::pair<std::string, std::string>> kSameThing = {{"NOPRINT", "BLANK"}};

// Two words name one thing: equal, one the other's beginning or end
// ("TONERSAVE" and "TONERSAVER", "TAB" and "TABS", "PRINTFRONT" and
// "FRONT"), two forms of one word, alike but for the last letter of the
// shorter ("ROTATE" and "ROTATION"), or a pair of the table above.
bool SameWord(const std::string& a, const std::string& b) {
    constexpr std::size_t kShortest = 3;
    constexpr std::size_t kShortestForm = 5;
    const std::string& shorter = a.size() < b.size() ? a : b;
    const std::string& longer = a.size() < b.size() ? b : a;
    return a == b || kSameThing.contains({a, b}) || kSameThing.contains({b, a}) ||
           (shorter.size() >= kShortest &&
            (longer.starts_with(shorter) || longer.ends_with(shorter))) ||
           (shorter.size() >= kShortestForm &&
            longer.compare(0, shorter.size() - 1, shorter, 0, shorter.size() - 1) == 0);
}

// An icon in sight beside a radio button pictures that button's option: a
// word of the icon's name, or of the picture its description gives it,
// names the option, by its keyword or its caption ("BMP_PHOTO" beside the
// option PHOTO, "Photo"; an icon of another option beside it pictures that
// one).
template <typename Fault> void CheckIconRows(SettingContext* ctx, PageRecord* page, Fault fault) {
    const DescribedWords& described = Described();
    const std::vector<InSight> shown = ControlsInSight(page);
    for (const InSight& icon : shown) {
        const RECT& r = icon.place;
        if (icon.record->kind != 2 || r.right - r.left > kIconRoom || r.bottom - r.top > kIconRoom)
            continue;
        const std::string iconName = SymbolName(ctx, icon.record->symbol);
        std::vector<std::string> pictured = NameWords(iconName.substr(iconName.rfind("_BMP_") + 1));
        if (const auto p = described.pictures.find(iconName); p != described.pictures.end())
            for (const std::string& picture : p->second)
                for (const std::string& w : NameWords(picture))
                    pictured.push_back(w);
        // what the icon stands beside: the nearest control on its left in
        // its row (not an icon nor a frame); a radio button is checked
        const RECT at = PlaceOnPage(page, icon.record->hwnd);
        const InSight* beside = nullptr;
        LONG gap = 0;
        for (const InSight& row : shown) {
            const RECT p = PlaceOnPage(page, row.record->hwnd);
            if (row.record->kind == 2 || row.record->kind == 4 || p.left >= at.left ||
                p.top >= at.bottom - kTouch || p.bottom <= at.top + kTouch)
                continue;
            if (beside == nullptr || at.left - p.right < gap) {
                beside = &row;
                gap = at.left - p.right;
            }
        }
        if (beside != nullptr && beside->record->kind == 41) {
            const InSight& row = *beside;
            const std::string node = SymbolName(ctx, row.record->symbol);
            std::string keyword;
            const auto [first, last] = described.optionOfControl.equal_range(row.record->controlId);
            for (auto o = first; o != last && keyword.empty(); ++o)
                if (const auto k = described.keywords.find({node, o->second});
                    k != described.keywords.end())
                    keyword = k->second;
            std::vector<std::string> option = NameWords(keyword);
            if (const auto c = described.captions.find(row.record->controlId);
                c != described.captions.end())
                for (const std::string& w : CaptionWords(c->second))
                    option.push_back(w);
            if (option.empty())
                continue;
            const bool pictures = std::any_of(pictured.begin(), pictured.end(), [&](const auto& w) {
                return std::any_of(option.begin(), option.end(),
                                   [&](const auto& o) { return SameWord(w, o); });
            });
            if (!pictures)
                fault(icon.record->controlId, "an icon (" + iconName + ") beside \"" +
                                                  Narrow(row.text) + "\", whose option (" +
                                                  keyword + ") it does not picture");
        }
    }
}

// Pixels of an edit's border and margins around its text, and lines far
// enough to scroll a text to its end.
constexpr LONG kEditChrome = 4;
constexpr LPARAM kFarLines = 1000;
// Characters of a setting's text the walk reads (more than any item holds).
constexpr std::size_t kSettingTextChars = 1025;
// Pixels a list keeps free before its entries' text.
constexpr LONG kListTextInset = 2;
// Rows at least that a list of text rows shows.
constexpr LRESULT kListRows = 3;

// A list box of text rows in sight shows a few rows at once (a list of
// pictures may show one, and scrolls).
template <typename Fault> void CheckListRows(PageRecord* page, Fault fault) {
    for (const InSight& c : ControlsInSight(page)) {
        char16_t cls[32] = {};
        GetClassNameW(c.record->hwnd, cls, 31);
        const LONG style = GetWindowLongW(c.record->hwnd, GWL_STYLE);
        if (std::u16string(cls) != u"ListBox" ||
            (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0)
            continue;
        const LRESULT row = SendMessageW(c.record->hwnd, LB_GETITEMHEIGHT, 0, 0);
        const LONG height = c.place.bottom - c.place.top;
        if (row > 0 && height < kListRows * row)
            fault(c.record->controlId, "a list of " + std::to_string(height) +
                                           " px that shows less than " + std::to_string(kListRows) +
                                           " rows");
    }
}

// A list box in sight, of texts or of pictures, that scrolls is tall
// enough for its scroll bar's two arrows and holds whole rows (a row cut at
// its foot with the next one peeking out is a list shorter than its rows);
// its entries fit between its border and its scroll bar.
template <typename Fault> void CheckListHeights(PageRecord* page, Fault fault) {
    for (const InSight& c : ControlsInSight(page)) {
        HWND w = c.record->hwnd;
        char16_t cls[32] = {};
        GetClassNameW(w, cls, 31);
        const LONG style = GetWindowLongW(w, GWL_STYLE);
        if (std::u16string(cls) != u"ListBox")
            continue;
        const auto row = static_cast<LONG>(SendMessageW(w, LB_GETITEMHEIGHT, 0, 0));
        const auto count = static_cast<LONG>(SendMessageW(w, LB_GETCOUNT, 0, 0));
        RECT client{};
        GetClientRect(w, &client);
        const LONG height = client.bottom - client.top;
        const LONG arrow = GetSystemMetrics(SM_CXVSCROLL);
        if (row > 0 && count * row > height && (style & WS_VSCROLL) != 0 && height < 2 * arrow)
            fault(c.record->controlId, "a list of " + std::to_string(height) +
                                           " px, shorter than its scroll bar's arrows, that "
                                           "shows a row of " +
                                           std::to_string(row) + " px and a part of the next");
        else if (row > 0 && count * row > height && height % row > row / 4)
            fault(c.record->controlId, "a list of " + std::to_string(height) + " px, rows of " +
                                           std::to_string(row) +
                                           " px: its last row in sight is cut");
        // (the chapter lists and the font substitutions paint their
        // strings in columns, checked apart)
        if ((style & LBS_HASSTRINGS) == 0 || kChapterLists.contains(c.record->controlId) ||
            c.record->controlId == kFontSubstitutions)
            continue;
        const LONG room =
            client.right - client.left - ((style & WS_VSCROLL) != 0 ? arrow : 0) - kListTextInset;
        for (LONG e = 0; e < count; ++e) {
            char16_t entry[256] = {};
            if (SendMessageW(w, LB_GETTEXTLEN, static_cast<WPARAM>(e), 0) >= 255)
                continue;
            SendMessageW(w, LB_GETTEXT, static_cast<WPARAM>(e), reinterpret_cast<LPARAM>(entry));
            if (Extent(w, entry) > room)
                fault(c.record->controlId, "the entry \"" + Narrow(entry) + "\" needs " +
                                               std::to_string(Extent(w, entry)) +
                                               " px, the list has " + std::to_string(room));
        }
    }
}

// Pixels of the sunken border inside an edit's frame, on each side.
constexpr LONG kEditBorder = 2;

// A summary (a text of several lines that is only read) shows each of its
// lines, a label and its value, on one line of its box, and whole lines of
// text in sight: none cut at its foot by the box's lower edge.
template <typename Fault>
void CheckSummaryLines(const InSight& c, HFONT font, LONG width, Fault fault) {
    HWND w = c.record->hwnd;
    HDC dc = GetDC(w);
    HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    std::size_t from = 0;
    while (from < c.text.size()) {
        std::size_t to = c.text.find(u'\n', from);
        if (to == std::u16string::npos)
            to = c.text.size();
        std::u16string line = c.text.substr(from, to - from);
        if (!line.empty() && line.back() == u'\r')
            line.pop_back();
        from = to + 1;
        SIZE size{};
        GetTextExtentPoint32W(dc, line.c_str(), static_cast<INT>(line.size()), &size);
        if (size.cx > width)
            fault(c.record->controlId, "the line \"" + Narrow(line) + "\" needs " +
                                           std::to_string(size.cx) + " px, its box has " +
                                           std::to_string(width) + ": it wraps");
    }
    if (old != nullptr)
        SelectObject(dc, old);
    ReleaseDC(w, dc);
    const LONG row = std::max<LONG>(metrics.tmHeight, 1);
    // the lines stand in the rectangle the box draws its text in
    RECT text{};
    SendMessageW(w, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
    const LONG inside = text.bottom - text.top;
    if (inside % row > kTouch)
        fault(c.record->controlId, "a text of " + std::to_string(inside) + " px for lines of " +
                                       std::to_string(row) + " px: the last line in sight is cut");
}

// A text of several lines in sight shows them all, or scrolls to the rest.
template <typename Fault> void CheckTextLines(PageRecord* page, Fault fault) {
    for (const InSight& c : ControlsInSight(page)) {
        HWND w = c.record->hwnd;
        char16_t cls[32] = {};
        GetClassNameW(w, cls, 31);
        const LONG style = GetWindowLongW(w, GWL_STYLE);
        if (std::u16string(cls) != u"Edit" || (style & ES_MULTILINE) == 0 || c.text.empty())
            continue;
        RECT client{};
        GetClientRect(w, &client);
        HDC dc = GetDC(w);
        auto* font = reinterpret_cast<HFONT>(SendMessageW(w, WM_GETFONT, 0, 0));
        HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
        const LONG bar = (style & WS_VSCROLL) != 0 ? GetSystemMetrics(SM_CXVSCROLL) : 0;
        RECT text{0, 0, client.right - kEditChrome - bar, 0};
        DrawTextW(dc, c.text.c_str(), static_cast<INT>(c.text.size()), &text,
                  DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
        if (old != nullptr)
            SelectObject(dc, old);
        ReleaseDC(w, dc);
        if ((style & ES_READONLY) != 0)
            CheckSummaryLines(c, font, text.right, fault);
        if (text.bottom <= client.bottom - kEditChrome)
            continue;
        SendMessageW(w, EM_LINESCROLL, 0, kFarLines);
        const LRESULT first = SendMessageW(w, EM_GETFIRSTVISIBLELINE, 0, 0);
        SendMessageW(w, EM_LINESCROLL, 0, -kFarLines);
        if (first <= 0)
            fault(c.record->controlId, "a text of " + std::to_string(text.bottom) + " px in " +
                                           std::to_string(client.bottom) +
                                           " px, cut at the bottom with no way to scroll");
    }
}

// The picture of the window a page stands in, read at points of the screen.
struct PagePicture {
    zelp::platform::WindowPicture picture;
    POINT origin{}; // where the picture's top left corner stands on the screen
    bool taken = false;
    explicit PagePicture(PageRecord* page) {
        HWND top = GetAncestor(page->hwnd, GA_ROOT);
        if (top == nullptr || !zelp::platform::PictureOfWindow(top, picture))
            return;
        // The picture holds the window's frame and caption around its surface.
        RECT frame{};
        GetWindowRect(top, &frame);
        const LONG border = (picture.width - (frame.right - frame.left)) / 2;
        origin = {frame.left - border,
                  frame.top - (picture.height - (frame.bottom - frame.top) - border)};
        taken = true;
    }
    bool At(LONG x, LONG y, DWORD* colour) const {
        x -= origin.x;
        y -= origin.y;
        if (!taken || x < 0 || y < 0 || x >= picture.width || y >= picture.height)
            return false;
        *colour = picture.pixels[static_cast<std::size_t>(y * picture.width + x)];
        return true;
    }
};

// The sum of the three channels of a pixel under which it is a text's ink.
constexpr int kInkLevel = 200;

// A text of several lines that is only read (a settings summary) shows
// whole lines: the last one in sight is not cut at the box's foot, where
// its ink would touch the box's lower edge.
template <typename Fault>
void CheckSummaryFoot(PageRecord* page, const PagePicture& picture, Fault fault) {
    for (const InSight& c : ControlsInSight(page)) {
        HWND w = c.record->hwnd;
        char16_t cls[32] = {};
        GetClassNameW(w, cls, 31);
        const LONG style = GetWindowLongW(w, GWL_STYLE);
        if (std::u16string(cls) != u"Edit" || (style & ES_MULTILINE) == 0 ||
            (style & ES_READONLY) == 0 || c.text.empty())
            continue;
        RECT client{};
        GetClientRect(w, &client);
        const LONG bar = (style & WS_VSCROLL) != 0 ? GetSystemMetrics(SM_CXVSCROLL) : 0;
        // the last row of pixels inside the box's sunken border
        POINT from{client.left + kEditBorder, client.bottom - kEditBorder - 1};
        ClientToScreen(w, &from);
        const LONG across = client.right - 2 * kEditBorder - bar;
        for (LONG x = 0; x < across; ++x) {
            DWORD colour = 0;
            if (picture.At(from.x + x, from.y, &colour) &&
                static_cast<int>(GetRValue(colour)) + GetGValue(colour) + GetBValue(colour) <
                    kInkLevel) {
                fault(c.record->controlId,
                      "ink of its last line in sight on the box's last row of pixels, " +
                          std::to_string(x) + " px in: the line is cut at its foot");
                break;
            }
        }
    }
}

// Pixels at most from a column's left edge to the start of its heading, and
// from a heading's foot to the list under it.
constexpr LONG kHeadingReach = 8;
constexpr LONG kHeadingGap = 6;

// The columns a list paints its rows in, on the screen: the spans between
// the vertical lines of its first row in sight (a line: one colour from
// the row's top to its foot but for their outermost pixels, unlike the
// pixels beside it; the edge of a picture or a check box inside the row is
// none).
std::vector<std::pair<LONG, LONG>> PaintedColumns(HWND list, const PagePicture& picture) {
    std::vector<std::pair<LONG, LONG>> columns;
    RECT row{};
    const LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
    if (SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(top),
                     reinterpret_cast<LPARAM>(&row)) == LB_ERR ||
        row.bottom - row.top < 4)
        return columns;
    RECT client{};
    GetClientRect(list, &client);
    const LONG bar =
        (GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL) != 0 ? GetSystemMetrics(SM_CXVSCROLL) : 0;
    POINT a{row.left, row.top + 2}, b{row.left, (row.top + row.bottom) / 2},
        c{row.left, row.bottom - 3}, end{client.right - bar, 0};
    for (POINT* p : {&a, &b, &c, &end})
        ClientToScreen(list, p);
    LONG from = a.x;
    for (LONG x = a.x + 1; x + 1 < end.x; ++x) {
        DWORD up = 0, mid = 0, down = 0, before = 0, after = 0;
        if (!picture.At(x, a.y, &up) || !picture.At(x, b.y, &mid) || !picture.At(x, c.y, &down) ||
            !picture.At(x - 1, b.y, &before) || !picture.At(x + 1, b.y, &after))
            return {};
        bool line = up == mid && mid == down && mid != before && mid != after;
        for (LONG y = a.y - 1; line && y <= c.y + 1; ++y) {
            DWORD at = 0;
            line = picture.At(x, y, &at) && at == mid;
        }
        if (line) {
            if (x - from > 2)
                columns.emplace_back(from, x);
            from = x + 1;
        }
    }
    if (end.x - from > 2)
        columns.emplace_back(from, end.x);
    return columns;
}

// The lists under a row of column headings, each with its headings left
// to right, from the table the page templates stand them by.
const std::map<WORD, std::vector<WORD>>& ListHeadings() {
    static const std::map<WORD, std::vector<WORD>> table = [] {
        std::map<WORD, std::vector<WORD>> t;
        std::istringstream text(
            zelp::test::ReadHostFile(ZELP_SOURCE_DIR "/settings/data/list_headings.tsv"));
        bool header = true;
        for (std::string line; std::getline(text, line);) {
            if (line.empty() || line.starts_with("#"))
                continue;
            if (std::exchange(header, false))
                continue;
            const std::size_t tab = line.find('\t');
            t[static_cast<WORD>(std::stoul(line.substr(0, tab)))].push_back(
                static_cast<WORD>(std::stoul(line.substr(tab + 1))));
        }
        return t;
    }();
    return table;
}

// The headings over a list that paints its rows in columns (every list of
// the headings table) stand in the row right over it, one over each column,
// each starting a few pixels into its column and ending in it; a list box
// that paints its rows in columns is one of the table's.
// A list view's headings are its columns' captions in its own header row:
// every column has one, each caption shows whole, in ink, in the cell over
// its column, and the rows stand under the header.
template <typename Fault>
void CheckListViewHeadings(const InSight& list, const PagePicture& picture, Fault fault) {
    HWND view = list.record->hwnd;
    RECT inside{};
    GetClientRect(view, &inside);
    RECT row{LVIR_BOUNDS, 0, 0, 0};
    const bool rows = SendMessageW(view, LVM_GETITEMCOUNT, 0, 0) > 0 &&
                      SendMessageW(view, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)) != 0;
    LONG left = rows ? row.left : inside.left;
    for (WPARAM i = 0;; ++i) {
        char16_t caption[64] = {};
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH | LVCF_TEXT;
        column.pszText = caption;
        column.cchTextMax = 63;
        if (SendMessageW(view, LVM_GETCOLUMNW, i, reinterpret_cast<LPARAM>(&column)) == 0)
            break;
        const LONG right = left + column.cx;
        const std::u16string text = caption;
        if (text.empty())
            fault(list.record->controlId,
                  "the list view's column " + std::to_string(i + 1) + " has no caption");
        else if (Extent(view, text) + kHeaderCaptionRoom > column.cx)
            fault(list.record->controlId,
                  "the list view's caption \"" + Narrow(text) + "\" is wider than its column");
        if (!text.empty() && column.cx > 4) {
            // the cell's ink: pixels unlike the cell's top left inner corner
            POINT corner{left + 2, (rows ? row.top : inside.top) - kHeaderInkRows + 1};
            POINT far{right - 2, rows ? row.top - 2 : inside.top + kHeaderInkRows};
            ClientToScreen(view, &corner);
            ClientToScreen(view, &far);
            DWORD ground = 0, at = 0;
            std::size_t ink = 0;
            if (corner.y >= 0 && picture.At(corner.x, corner.y, &ground))
                for (LONG y = corner.y; y <= far.y; ++y)
                    for (LONG x = corner.x; x <= far.x; ++x)
                        ink += picture.At(x, y, &at) && at != ground;
            const bool underHeader = !rows || row.top >= inside.top + kHeaderInkRows;
            if (ink == 0 || !underHeader)
                fault(list.record->controlId, "the list view's column \"" + Narrow(text) +
                                                  "\" shows no heading over its rows");
        }
        left = right;
    }
}

template <typename Fault>
void CheckColumnHeadings(PageRecord* page, const PagePicture& picture, Fault fault) {
    const std::vector<InSight> shown = ControlsInSight(page);
    const std::vector<WORD> none;
    for (const InSight& list : shown) {
        {
            char16_t cls[32] = {};
            GetClassNameW(list.record->hwnd, cls, 31);
            if (std::u16string(cls) == WC_LISTVIEWW) {
                CheckListViewHeadings(list, picture, fault);
                continue;
            }
        }
        const auto named = ListHeadings().find(list.record->controlId);
        if (named == ListHeadings().end()) {
            char16_t cls[32] = {};
            GetClassNameW(list.record->hwnd, cls, 31);
            if (std::u16string(cls) != u"ListBox")
                continue;
        }
        const std::vector<WORD>& ids = named != ListHeadings().end() ? named->second : none;
        std::vector<const InSight*> headings;
        for (const InSight& h : shown) {
            if (std::find(ids.begin(), ids.end(), h.record->controlId) == ids.end())
                continue;
            if (h.place.bottom > list.place.top + kTouch ||
                h.place.bottom < list.place.top - kHeadingGap ||
                h.place.left < list.place.left - kTouch || h.place.left >= list.place.right)
                fault(h.record->controlId, "the heading \"" + Narrow(h.text) +
                                               "\" stands away from the row over its list " +
                                               std::to_string(list.record->controlId));
            else
                headings.push_back(&h);
        }
        std::sort(headings.begin(), headings.end(),
                  [](const InSight* x, const InSight* y) { return x->place.left < y->place.left; });
        const std::vector<std::pair<LONG, LONG>> columns =
            PaintedColumns(list.record->hwnd, picture);
        if (headings.empty() && columns.size() < 2)
            continue;
        if (columns.size() != headings.size()) {
            fault(list.record->controlId, std::to_string(headings.size()) +
                                              " headings over a list of " +
                                              std::to_string(columns.size()) + " columns");
            continue;
        }
        for (std::size_t i = 0; i < headings.size(); ++i) {
            const InSight& h = *headings[i];
            const auto [left, right] = columns[i];
            const LONG end = h.place.left + Extent(h.record->hwnd, h.text);
            if (h.place.left < left || h.place.left - left > kHeadingReach || end > right + kTouch)
                fault(h.record->controlId, "the heading \"" + Narrow(h.text) + "\" from " +
                                               std::to_string(h.place.left) + " to " +
                                               std::to_string(end) + " px over its column from " +
                                               std::to_string(left) + " to " +
                                               std::to_string(right) + " px");
        }
    }
}

// A picture area in sight, a preview or an icon beside a row, draws
// something: not one colour throughout.
template <typename Fault>
void CheckPictures(PageRecord* page, const PagePicture& picture, Fault fault) {
    for (const InSight& c : ControlsInSight(page)) {
        if (c.record->kind != 2)
            continue;
        std::set<DWORD> colours;
        DWORD colour = 0;
        for (LONG y = c.place.top + kPictureEdge; y < c.place.bottom - kPictureEdge; ++y)
            for (LONG x = c.place.left + kPictureEdge; x < c.place.right - kPictureEdge; ++x)
                if (picture.At(x, y, &colour))
                    colours.insert(colour);
        if (picture.taken && colours.size() < 2)
            fault(c.record->controlId, "a picture area that draws nothing");
    }
}

// The box around what a picture draws: the pixels of another colour than
// its background.  Empty when it draws nothing.
struct Drawn {
    LONG left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    void Add(LONG x, LONG y) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + 1);
        bottom = std::max(bottom, y + 1);
    }
    LONG Width() const { return right > left ? right - left : 0; }
    LONG Height() const { return bottom > top ? bottom - top : 0; }
};

// What a resource picture draws at its own size: the pixels that are not
// the colour of its bottom-left pixel (its key colour or its background).
// Pictures of 4, 8, 24 and 32 bits a pixel.
Drawn DrawnOfResource(SettingContext* ctx, DWORD id) {
    Drawn d;
    DWORD size = 0;
    const BYTE* dib = UiLoadBitmapResource(ctx, id, &size);
    if (dib == nullptr || size < sizeof(BITMAPINFOHEADER))
        return d;
    BITMAPINFOHEADER h{};
    std::memcpy(&h, dib, sizeof h);
    const LONG width = h.biWidth, height = std::abs(h.biHeight);
    const int bits = h.biBitCount;
    if (width <= 0 || height <= 0 || (bits != 4 && bits != 8 && bits != 24 && bits != 32))
        return d;
    const DWORD colours = bits <= 8 ? (h.biClrUsed != 0 ? h.biClrUsed : 1u << bits) : 0;
    const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    const std::size_t first = h.biSize + colours * 4;
    if (first + stride * static_cast<std::size_t>(height) > size)
        return d;
    auto pixel = [&](LONG x, LONG row) -> DWORD {
        const BYTE* line = dib + first + stride * static_cast<std::size_t>(row);
        if (bits == 24 || bits == 32) {
            const BYTE* p = line + static_cast<std::size_t>(x) * (bits / 8);
            return p[0] | (p[1] << 8) | (p[2] << 16);
        }
        const BYTE index =
            bits == 8 ? line[x] : static_cast<BYTE>((line[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xF);
        return index; // a palette index stands for its colour
    };
    // (a picture stored top-down has its bottom-left pixel in its last row)
    const DWORD back = pixel(0, h.biHeight > 0 ? 0 : height - 1);
    for (LONG row = 0; row < height; ++row)
        for (LONG x = 0; x < width; ++x)
            if (pixel(x, row) != back)
                d.Add(x, h.biHeight > 0 ? height - 1 - row : row);
    return d;
}

// What a place of the page's picture draws: the pixels that are not its
// most common colour.
Drawn DrawnInPlace(const PagePicture& picture, const RECT& place) {
    std::map<DWORD, long> count;
    DWORD colour = 0;
    for (LONG y = place.top; y < place.bottom; ++y)
        for (LONG x = place.left; x < place.right; ++x)
            if (picture.At(x, y, &colour))
                ++count[colour];
    Drawn d;
    if (count.empty())
        return d;
    const DWORD back =
        std::max_element(count.begin(), count.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
    for (LONG y = place.top; y < place.bottom; ++y)
        for (LONG x = place.left; x < place.right; ++x)
            if (picture.At(x, y, &colour) && colour != back)
                d.Add(x, y);
    return d;
}

// The resource number of a picture's name, from the option constants
// table (0 when it names none).
DWORD PictureNumber(const std::string& name) {
    static const std::vector<std::pair<std::string, DWORD>> named = NumberedConstants("IDB_");
    static const std::map<std::string, DWORD> numbers(named.begin(), named.end());
    const auto at = numbers.find(name);
    return at != numbers.end() ? at->second : 0;
}

// Pixels at least of a drawing whose shape the walk compares, and how
// much wider or taller for its height than the picture itself a drawing
// may come out.
constexpr LONG kShapeLeast = 6;
constexpr double kSquashed = 1.3;

// An icon or picture in sight draws its picture in its own shape, not
// squeezed into a place of another shape: what it draws is as wide for its
// height as what the picture its description names draws (the shape of one
// of its pictures, when it names several).
template <typename Fault>
void CheckPictureShapes(SettingContext* ctx, PageRecord* page, const PagePicture& picture,
                        Fault fault) {
    if (!picture.taken)
        return;
    const DescribedWords& described = Described();
    for (const InSight& c : ControlsInSight(page)) {
        if (c.record->kind != 2)
            continue;
        const auto names = described.pictures.find(SymbolName(ctx, c.record->symbol));
        if (names == described.pictures.end())
            continue;
        const Drawn drawn = DrawnInPlace(picture, c.place);
        if (drawn.Width() < kShapeLeast || drawn.Height() < kShapeLeast)
            continue;
        const double shape = static_cast<double>(drawn.Width()) / drawn.Height();
        double nearest = 0;
        std::string which;
        for (const std::string& name : names->second) {
            const Drawn own = DrawnOfResource(ctx, PictureNumber(name));
            if (own.Width() < kShapeLeast || own.Height() < kShapeLeast)
                continue;
            const double ratio = shape / (static_cast<double>(own.Width()) / own.Height());
            const double apart = std::max(ratio, 1 / ratio);
            if (which.empty() || apart < nearest) {
                nearest = apart;
                which =
                    name + " " + std::to_string(own.Width()) + " x " + std::to_string(own.Height());
            }
        }
        if (!which.empty() && nearest > kSquashed)
            fault(c.record->controlId, "a picture drawn " + std::to_string(drawn.Width()) + " x " +
                                           std::to_string(drawn.Height()) + ", squeezed out of " +
                                           which);
    }
}

// A system colour as the picture holds it (0x00RRGGBB).
DWORD PictureColour(int index) {
    const COLORREF c = GetSysColor(index);
    return (static_cast<DWORD>(GetRValue(c)) << 16) | (static_cast<DWORD>(GetGValue(c)) << 8) |
           GetBValue(c);
}

// A painted slider in sight draws its track between its minus and plus
// buttons, not the page's face alone with a handle on it: a person sees
// what the handle slides along.  (Its handle is as wide as its buttons.)
template <typename Fault>
void CheckSliderTracks(PageRecord* page, const PagePicture& picture, Fault fault) {
    if (!picture.taken)
        return;
    const DWORD face = PictureColour(COLOR_BTNFACE);
    for (const InSight& c : ControlsInSight(page)) {
        char16_t cls[32] = {};
        GetClassNameW(c.record->hwnd, cls, 31);
        std::u16string name(cls);
        for (char16_t& ch : name)
            ch = ch >= u'A' && ch <= u'Z' ? static_cast<char16_t>(ch - u'A' + u'a') : ch;
        if (name != u"scrollbar" || (GetWindowLongW(c.record->hwnd, GWL_STYLE) & SBS_VERT) != 0)
            continue;
        const LONG button = GetSystemMetrics(SM_CXHSCROLL);
        const LONG left = c.place.left + button, right = c.place.right - button;
        if (right - left <= 2 * button)
            continue; // (a track narrower than that is told by CheckSliders)
        LONG plain = 0;
        DWORD colour = 0;
        for (LONG x = left; x < right; ++x) {
            bool all = true;
            for (LONG y = c.place.top; y < c.place.bottom && all; ++y)
                all = !picture.At(x, y, &colour) || colour == face;
            plain += all ? 1 : 0;
        }
        if (plain + button >= right - left)
            fault(c.record->controlId, "a slider whose track of " + std::to_string(right - left) +
                                           " px draws nothing but its handle");
    }
}

// The colour of a button's text, as the picture holds it.
DWORD ButtonTextColour() {
    return PictureColour(COLOR_BTNTEXT);
}

// Pixels of a list's sunken border on each side, its two lines at the top
// and at the left drawn in the shadow colours.
constexpr LONG kListBorder = 2;

// A list in sight whose rows stand in columns past its right edge shows a
// scroll bar along its foot to reach them: its bottom band is mostly the
// bar's face, not rows cut at the edge with no way to scroll with the
// mouse.
template <typename Fault>
void CheckColumnScrollBars(PageRecord* page, const PagePicture& picture, Fault fault) {
    if (!picture.taken)
        return;
    const std::set<DWORD> bar = {PictureColour(COLOR_BTNFACE), PictureColour(COLOR_SCROLLBAR)};
    for (const InSight& c : ControlsInSight(page)) {
        HWND w = c.record->hwnd;
        char16_t cls[32] = {};
        GetClassNameW(w, cls, 31);
        if (std::u16string(cls) != u"ListBox" ||
            (GetWindowLongW(w, GWL_STYLE) & LBS_MULTICOLUMN) == 0)
            continue;
        const auto count = SendMessageW(w, LB_GETCOUNT, 0, 0);
        RECT last{}, client{};
        GetClientRect(w, &client);
        if (count <= 0 ||
            SendMessageW(w, LB_GETITEMRECT, static_cast<WPARAM>(count - 1),
                         reinterpret_cast<LPARAM>(&last)) == LB_ERR ||
            last.right <= client.right)
            continue;
        const LONG band = GetSystemMetrics(SM_CYHSCROLL);
        long face = 0, all = 0;
        DWORD colour = 0;
        for (LONG y = c.place.bottom - kListBorder - band; y < c.place.bottom - kListBorder; ++y)
            for (LONG x = c.place.left + kListBorder; x < c.place.right - kListBorder; ++x, ++all)
                face += picture.At(x, y, &colour) && bar.contains(colour);
        if (face * 2 < all)
            fault(c.record->controlId, "a list whose rows stand in columns past its edge (the "
                                       "last ends at " +
                                           std::to_string(last.right) + " px of " +
                                           std::to_string(client.right) +
                                           ") with no scroll bar to reach them");
    }
}

// A list of rows in sight (a list box or a list view) shows its border
// whole: its top and left lines stand in the border's shadow colours, not
// under rows painted over them (nor left out, the page showing through).
template <typename Fault>
void CheckListBorders(PageRecord* page, const PagePicture& picture, Fault fault) {
    const std::set<DWORD> edge = {PictureColour(COLOR_BTNSHADOW), PictureColour(COLOR_3DDKSHADOW)};
    for (const InSight& c : ControlsInSight(page)) {
        char16_t cls[32] = {};
        GetClassNameW(c.record->hwnd, cls, 31);
        const std::u16string name(cls);
        if ((name != u"ListBox" && name != u"SysListView32") || !picture.taken ||
            (GetWindowLongW(c.record->hwnd, GWL_STYLE) & WS_BORDER) == 0)
            continue;
        int off = 0, seen = 0;
        DWORD colour = 0;
        for (LONG line = 0; line < kListBorder; ++line) {
            for (LONG x = c.place.left + kListBorder; x < c.place.right - kListBorder; ++x, ++seen)
                off += picture.At(x, c.place.top + line, &colour) && !edge.contains(colour);
            for (LONG y = c.place.top + kListBorder; y < c.place.bottom - kListBorder; ++y, ++seen)
                off += picture.At(c.place.left + line, y, &colour) && !edge.contains(colour);
        }
        if (off > 0)
            fault(c.record->controlId, "a list whose border shows " + std::to_string(off) + " of " +
                                           std::to_string(seen) +
                                           " pixels in other colours (rows painted over it, or "
                                           "no border)");
    }
}

// A list of pictures in sight shows its chosen row's picture and its name:
// the row is not painted over in the highlight colour, and its option is
// named.
template <typename Fault>
void CheckPictureRows(SettingContext* ctx, PageRecord* page, const PagePicture& picture,
                      Fault fault) {
    for (const InSight& c : ControlsInSight(page)) {
        if (c.record->kind != 47 || (c.record->flags & kControlKindBehaviour) == 0 ||
            !picture.taken)
            continue;
        HWND w = c.record->hwnd;
        const LRESULT chosen = SendMessageW(w, LB_GETCURSEL, 0, 0);
        if (chosen < 0)
            continue;
        RECT row{};
        SendMessageW(w, LB_GETITEMRECT, static_cast<WPARAM>(chosen),
                     reinterpret_cast<LPARAM>(&row));
        MapWindowPoints(w, nullptr, reinterpret_cast<POINT*>(&row), 2);
        row.left = std::max(row.left, c.place.left + kListBorder);
        row.top = std::max(row.top, c.place.top + kListBorder);
        row.right = std::min(row.right, c.place.right - kListBorder);
        row.bottom = std::min(row.bottom, c.place.bottom - kListBorder);
        const DWORD highlight = PictureColour(COLOR_HIGHLIGHT);
        long lit = 0, all = 0;
        DWORD colour = 0;
        for (LONG y = row.top; y < row.bottom; ++y)
            for (LONG x = row.left; x < row.right; ++x, ++all)
                lit += picture.At(x, y, &colour) && colour == highlight;
        if (all > 0 && lit * 2 > all)
            fault(c.record->controlId, "the chosen row is " + std::to_string(lit * 100 / all) +
                                           "% the highlight colour, over its picture");
        const auto option = static_cast<DWORD>(SendMessageW(w, LB_GETITEMDATA, chosen, 0));
        char16_t name[kSettingTextChars] = {};
        UiLoadString(ctx, TextIdFromNumber(option), name, static_cast<INT>(kSettingTextChars),
                     TRUE);
        if (name[0] == 0)
            fault(c.record->controlId, "the picture " + std::to_string(option) + " has no name");
    }
}

// Pixels a row of a list of pictures keeps around its picture and its
// name: the frame of the chosen picture and the gaps on either side of it,
// and the gaps around the name.
constexpr LONG kPictureRowMargins = 24;

// A list of pictures in sight names each of its pictures whole beside it:
// the name, in the list's font, fits the room the row leaves beside the
// picture, in as many lines as the row holds (a narrow list cuts a long
// name at its edge).
template <typename Fault>
void CheckPictureNames(SettingContext* ctx, PageRecord* page, Fault fault) {
    for (const InSight& c : ControlsInSight(page)) {
        if (c.record->kind != 47 || (c.record->flags & kControlKindBehaviour) == 0)
            continue;
        HWND w = c.record->hwnd;
        const auto count = static_cast<LONG>(SendMessageW(w, LB_GETCOUNT, 0, 0));
        HDC dc = GetDC(w);
        auto* font = reinterpret_cast<HFONT>(SendMessageW(w, WM_GETFONT, 0, 0));
        HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
        for (LONG e = 0; e < count; ++e) {
            RECT row{};
            SendMessageW(w, LB_GETITEMRECT, static_cast<WPARAM>(e), reinterpret_cast<LPARAM>(&row));
            const auto option = static_cast<DWORD>(SendMessageW(w, LB_GETITEMDATA, e, 0));
            char16_t name[kSettingTextChars] = {};
            UiLoadString(ctx, TextIdFromNumber(option), name, static_cast<INT>(kSettingTextChars),
                         TRUE);
            const Drawn own = DrawnOfResource(ctx, option);
            DWORD size = 0;
            const BYTE* dib = UiLoadBitmapResource(ctx, option, &size);
            BITMAPINFOHEADER header{};
            if (name[0] == 0 || dib == nullptr || size < sizeof header || own.Width() == 0)
                continue;
            std::memcpy(&header, dib, sizeof header);
            const LONG room = row.right - row.left - header.biWidth - kPictureRowMargins;
            RECT need{0, 0, std::max<LONG>(room, 1), 0};
            DrawTextW(dc, name, -1, &need, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
            if (need.right > room || need.bottom > row.bottom - row.top)
                fault(c.record->controlId,
                      "the picture name \"" + Narrow(name) + "\" needs " +
                          std::to_string(need.right) + " x " + std::to_string(need.bottom) +
                          " px beside its picture, the row leaves " + std::to_string(room) + " x " +
                          std::to_string(row.bottom - row.top));
        }
        if (old != nullptr)
            SelectObject(dc, old);
        ReleaseDC(w, dc);
    }
}

// An owner-drawn push button in sight draws its caption: the columns of
// the button's picture in the text's colour reach across most of the
// caption's width (a picture beside it is no wider than the button is high).
template <typename Fault>
void CheckDrawnCaptions(PageRecord* page, const PagePicture& picture, Fault fault) {
    for (const InSight& c : ControlsInSight(page)) {
        const LONG type = GetWindowLongW(c.record->hwnd, GWL_STYLE) & BS_TYPEMASK;
        char16_t cls[32] = {};
        GetClassNameW(c.record->hwnd, cls, 31);
        if (std::u16string(cls) != u"Button" || type != BS_OWNERDRAW ||
            IsWindowEnabled(c.record->hwnd) == 0 || !picture.taken)
            continue;
        if (c.text.empty()) {
            fault(c.record->controlId, "an owner-drawn button with no caption");
            continue;
        }
        const LONG need = Extent(c.record->hwnd, c.text);
        if (need <= c.place.bottom - c.place.top)
            continue; // a caption of a sign or two ("<", ">")
        LONG first = c.place.right, last = c.place.left - 1;
        DWORD colour = 0;
        for (LONG x = c.place.left + kPictureEdge; x < c.place.right - kPictureEdge; ++x)
            for (LONG y = c.place.top + kPictureEdge; y < c.place.bottom - kPictureEdge; ++y)
                if (picture.At(x, y, &colour) && colour == ButtonTextColour()) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                    break;
                }
        const LONG drawn = last - first + 1;
        if (drawn * kDrawnCaptionPart < need)
            fault(c.record->controlId, "the caption \"" + Narrow(c.text) + "\" of " +
                                           std::to_string(need) + " px is drawn over " +
                                           std::to_string(std::max<LONG>(drawn, 0)) + " px");
    }
}

// The rows an owner-drawn list box in sight shows stand inside its border
// (its first row's top and left edges are not painted under it: a check
// box loses its top, a number its left), and whole: a row that starts in
// sight and is cut at the list's foot, with the scroll bar stopping short
// of showing it whole, reads as a row that is missing a part.
template <typename Fault> void CheckRowsInsideBorders(PageRecord* page, Fault fault) {
    for (const InSight& c : ControlsInSight(page)) {
        HWND w = c.record->hwnd;
        char16_t cls[32] = {};
        GetClassNameW(w, cls, 31);
        const LONG style = GetWindowLongW(w, GWL_STYLE);
        if (std::u16string(cls) != u"ListBox" ||
            (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) == 0 || (style & WS_BORDER) == 0)
            continue;
        const auto count = static_cast<LONG>(SendMessageW(w, LB_GETCOUNT, 0, 0));
        const auto top = static_cast<LONG>(SendMessageW(w, LB_GETTOPINDEX, 0, 0));
        RECT client{}, row{};
        GetClientRect(w, &client);
        if (count <= top || SendMessageW(w, LB_GETITEMRECT, static_cast<WPARAM>(top),
                                         reinterpret_cast<LPARAM>(&row)) == LB_ERR)
            continue;
        if (row.left < client.left + kListBorder || row.top < client.top + kListBorder)
            fault(c.record->controlId,
                  "a row drawn from (" + std::to_string(row.left) + ", " + std::to_string(row.top) +
                      "), under the list's border of " + std::to_string(kListBorder) + " px");
        if ((style & LBS_MULTICOLUMN) != 0)
            continue;
        const LONG foot = client.bottom - kListBorder;
        for (LONG e = top + 1; e < count; ++e) {
            SendMessageW(w, LB_GETITEMRECT, static_cast<WPARAM>(e), reinterpret_cast<LPARAM>(&row));
            if (row.top >= foot)
                break;
            if (row.bottom > foot)
                fault(c.record->controlId,
                      "row " + std::to_string(e + 1) + " of " + std::to_string(count) +
                          " cut at the list's foot (" + std::to_string(foot - row.top) +
                          " of its " + std::to_string(row.bottom - row.top) + " px in sight)");
        }
    }
}

// Pixels on either side of a column's left edge that a list view's row
// keeps clear: its cell's text or picture does not start on the edge,
// running on from the column before ("Bypass Tray" and "A4" reading as
// one text).
constexpr LONG kColumnEdgeRoom = 1;

// A list view in sight whose rows stand in columns shows each column's
// text apart from the column before: beside each column's left edge, a row
// shows only its background.
template <typename Fault>
void CheckListViewColumns(PageRecord* page, const PagePicture& picture, Fault fault) {
    if (!picture.taken)
        return;
    for (const InSight& c : ControlsInSight(page)) {
        HWND w = c.record->hwnd;
        char16_t cls[32] = {};
        GetClassNameW(w, cls, 31);
        if (std::u16string(cls) != u"SysListView32")
            continue;
        const auto rows = static_cast<LONG>(SendMessageW(w, LVM_GETITEMCOUNT, 0, 0));
        for (LONG r = 0; r < rows; ++r) {
            RECT row{LVIR_BOUNDS, 0, 0, 0};
            if (SendMessageW(w, LVM_GETITEMRECT, static_cast<WPARAM>(r),
                             reinterpret_cast<LPARAM>(&row)) == 0)
                continue;
            MapWindowPoints(w, nullptr, reinterpret_cast<POINT*>(&row), 2);
            LONG edge = row.left;
            for (WPARAM column = 0;; ++column) {
                const auto width =
                    static_cast<LONG>(SendMessageW(w, LVM_GETCOLUMNWIDTH, column, 0));
                if (width <= 0 || SendMessageW(w, LVM_GETCOLUMNWIDTH, column + 1, 0) <= 0)
                    break;
                edge += width;
                if (edge >= row.right)
                    break;
                // the row's background: its colour just inside its top edge
                // (a focus rectangle aside)
                DWORD back = 0, colour = 0;
                if (!picture.At(edge, row.top + 2, &back))
                    continue;
                bool inked = false;
                for (LONG y = row.top + 1; y < row.bottom - 1 && !inked; ++y)
                    for (LONG x = edge - kColumnEdgeRoom; x <= edge + kColumnEdgeRoom && !inked;
                         ++x)
                        inked = picture.At(x, y, &colour) && colour != back;
                if (inked) {
                    char16_t name[256] = {};
                    LVITEMW item{};
                    item.mask = LVIF_TEXT;
                    item.iItem = static_cast<INT>(r);
                    item.pszText = name;
                    item.cchTextMax = 255;
                    SendMessageW(w, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
                    fault(c.record->controlId,
                          "row \"" + Narrow(name) + "\": column " + std::to_string(column + 2) +
                              " starts on its edge, against column " + std::to_string(column + 1));
                    break;
                }
            }
        }
    }
}

// A tile of a preset list drawn by the page as the list draws it, into a
// picture of its own: its pixels, row by row.  Empty when the list does
// not draw it.
std::vector<COLORREF> TileDrawing(HWND list, LRESULT row, LONG width, LONG height) {
    std::vector<COLORREF> pixels;
    HDC screen = GetDC(list);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bits = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(list, screen);
    if (dc == nullptr || bits == nullptr)
        return pixels;
    HGDIOBJ old = SelectObject(dc, bits);
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_LISTBOX;
    draw.CtlID = static_cast<UINT>(GetDlgCtrlID(list));
    draw.itemID = static_cast<UINT>(row);
    draw.itemAction = ODA_DRAWENTIRE;
    draw.hwndItem = list;
    draw.hDC = dc;
    draw.rcItem = {0, 0, width, height};
    draw.itemData = static_cast<ULONG_PTR>(SendMessageW(list, LB_GETITEMDATA, row, 0));
    SendMessageW(GetParent(list), WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x)
            pixels.push_back(GetPixel(dc, x, y));
    SelectObject(dc, old);
    DeleteObject(bits);
    DeleteDC(dc);
    return pixels;
}

// What a preset prints on a sheet that its tile stands for: pages on a
// sheet on or off, how many, in which order.
std::vector<LONG_PTR> PresetSheet(SettingContext* ctx, HWND list, LRESULT row) {
    char16_t key[kSettingTextChars] = {};
    if (SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0) >=
        static_cast<LRESULT>(kSettingTextChars))
        return {};
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(key));
    FmPushSettingsHistory(ctx);
    CfgLoadPresetByKey(ctx, key);
    std::vector<LONG_PTR> sheet;
    for (const SettingItem item :
         {SettingItem::zdmFuncSelectNup, SettingItem::zdmNUPPOSTKind, SettingItem::zdmNUPType})
        sheet.push_back(StgGetItem(ctx, item));
    if (sheet[0] == 0)
        sheet = {0};
    FmPopSettingsHistory(ctx, 1);
    return sheet;
}

// The tiles of a preset list in sight show what their presets print: two
// presets that put a different number of pages on a sheet, or put them in
// another order, draw different pictures above their names (every tile is
// drawn as the list draws it, those scrolled out of sight too).
template <typename Fault>
void CheckPresetTiles(SettingContext* ctx, PageRecord* page, Fault fault) {
    for (const InSight& c : ControlsInSight(page)) {
        if (c.record->kind != kPresetPictureKind)
            continue;
        HWND list = c.record->hwnd;
        const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
        RECT tile{};
        if (count < 2 ||
            SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tile)) == LB_ERR)
            continue;
        const LONG width = tile.right - tile.left, height = tile.bottom - tile.top;
        // the picture above the name: the tile but its name's band
        HDC dc = GetDC(list);
        auto* font = reinterpret_cast<HFONT>(SendMessageW(page->hwnd, WM_GETFONT, 0, 0));
        HGDIOBJ oldFont = font != nullptr ? SelectObject(dc, font) : nullptr;
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        if (oldFont != nullptr)
            SelectObject(dc, oldFont);
        ReleaseDC(list, dc);
        const LONG above = std::max<LONG>(height - tm.tmHeight - 4, 0);
        struct Tile {
            std::string name;
            std::vector<LONG_PTR> sheet;
            std::vector<COLORREF> picture;
        };
        std::vector<Tile> tiles;
        for (LRESULT row = 0; row < count; ++row) {
            char16_t name[kSettingTextChars] = {};
            if (SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0) <
                static_cast<LRESULT>(kSettingTextChars))
                SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(row),
                             reinterpret_cast<LPARAM>(name));
            std::vector<COLORREF> pixels = TileDrawing(list, row, width, height);
            pixels.resize(
                std::min<std::size_t>(pixels.size(), static_cast<std::size_t>(width * above)));
            tiles.push_back({Narrow(name), PresetSheet(ctx, list, row), std::move(pixels)});
        }
        for (std::size_t a = 0; a < tiles.size(); ++a)
            for (std::size_t b = a + 1; b < tiles.size(); ++b)
                if (tiles[a].sheet != tiles[b].sheet && tiles[a].picture == tiles[b].picture)
                    fault(c.record->controlId,
                          "the tiles of \"" + tiles[a].name + "\" and \"" + tiles[b].name +
                              "\" draw the same picture, though their presets print a sheet "
                              "differently");
    }
}

// A summary of settings in sight (a label and a value a line) names each
// choice by its words, as the pages do: a line of a setting that is no
// signed number whose value is a bare number ("Smoothing: 0", "Edge
// enhancement: 90") shows the number of an option, or of a switch.
bool IsBareNumber(const std::u16string& t) {
    const std::size_t first = !t.empty() && t[0] == u'-' ? 1 : 0;
    return t.size() > first && std::all_of(t.begin() + static_cast<std::ptrdiff_t>(first), t.end(),
                                           [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

template <typename Fault>
void CheckSummaryWords(SettingContext* ctx, PageRecord* page, Fault fault) {
    for (const InSight& c : ControlsInSight(page)) {
        const SummaryList* list = FmGetSummaryList(c.record);
        if (list == nullptr || list->entries == nullptr)
            continue;
        std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(c.record->hwnd)) + 1,
                            u'\0');
        GetWindowTextW(c.record->hwnd, text.data(), static_cast<INT>(text.size()));
        text.resize(text.size() - 1);
        std::vector<std::u16string> lines;
        for (std::size_t at = 0; at <= text.size();) {
            const std::size_t end = std::min(text.find(u"\r\n", at), text.size());
            lines.push_back(text.substr(at, end - at));
            at = end + 2;
        }
        // (a list whose gates hid lines pairs its lines with no entries)
        if (lines.size() != list->count)
            continue;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const SummaryEntry& e = list->entries[i];
            const WORD reference = e.value != 0 ? e.value : e.gate;
            if (reference == 0)
                continue;
            const ItemRecord* item = nullptr;
            if ((reference & kSummaryItemRef) == 0)
                item = StgFindItemBySymbol(ctx, SymbolFromNumber(reference));
            else if (const auto named = SettingItemFromNumber(reference & ~kSummaryItemRef))
                item = StgFindItem(ctx, *named);
            const DWORD type = item != nullptr ? UiItemType(item) : 0;
            if (item == nullptr || type == kValueInt8 || type == kValueInt16 ||
                StgIsAnsiType(type) || StgIsWideType(type))
                continue;
            char16_t label[kSettingTextChars] = {};
            UiLoadString(ctx, TextIdFromNumber(e.label), label, static_cast<INT>(kSettingTextChars),
                         TRUE);
            const std::u16string line = lines[i];
            const std::u16string start(label);
            if (line.starts_with(start) && IsBareNumber(line.substr(start.size())))
                fault(c.record->controlId,
                      "the line \"" + Narrow(line) + "\" names a choice by its number");
        }
    }
}

// The options page's tray list: its name column holds the widest tray
// name, and as each row is clicked, its paper and paper type columns hold
// the paper and the paper type the page's lists then show (the paper by
// its whole name, or by its name without its size where the column holds
// the short names), measured in the page's font, past the cell's room;
// all columns fit inside the list.
void ClickAt(HWND window, LONG x, LONG y);

template <typename Fault>
void CheckTrayColumns(SettingContext* ctx, PageRecord* page, Fault fault) {
    HWND list = GetDlgItem(page->hwnd, kTrayList);
    HWND paper = GetDlgItem(page->hwnd, kTrayPaperList);
    HWND media = GetDlgItem(page->hwnd, kTrayMediaList);
    if (list == nullptr || paper == nullptr || media == nullptr || IsWindowVisible(list) == 0)
        return;
    HDC dc = GetDC(list);
    auto* font = reinterpret_cast<HFONT>(SendMessageW(page->hwnd, WM_GETFONT, 0, 0));
    HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    auto extent = [dc](const std::u16string& t) {
        SIZE size{};
        GetTextExtentPoint32W(dc, t.c_str(), static_cast<int>(t.size()), &size);
        return size.cx;
    };
    auto chosen = [ctx](HWND combo) {
        const LRESULT at = SendMessageW(combo, CB_GETCURSEL, 0, 0);
        WCHAR text[128]{};
        UiLoadString(ctx, TextIdFromOption(SendMessageW(combo, CB_GETITEMDATA, at, 0)), text, 128,
                     TRUE);
        return std::u16string(text);
    };
    const auto column = [list](WPARAM i) {
        return static_cast<LONG>(SendMessageW(list, LVM_GETCOLUMNWIDTH, i, 0));
    };
    const LRESULT selected =
        SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
    LONG names = 0;
    const auto rows = static_cast<INT>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    EXPECT_GT(rows, 0);
    for (INT r = 0; r < rows; ++r) {
        WCHAR name[128]{};
        LVITEMW row{};
        row.mask = LVIF_TEXT;
        row.iItem = r;
        row.pszText = name;
        row.cchTextMax = 128;
        SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&row));
        names = std::max(names, extent(name));
        RECT place{LVIR_BOUNDS, 0, 0, 0};
        SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(r),
                     reinterpret_cast<LPARAM>(&place));
        ClickAt(list, place.left + 2, (place.top + place.bottom) / 2);
        const std::u16string whole = chosen(paper);
        WCHAR cut[128]{};
        UiShortPaperName(whole.c_str(), cut, 128);
        EXPECT_GT(extent(whole), 0);
        if (column(1) < extent(whole) + kCellRoom && column(1) < extent(cut) + kCellRoom)
            fault(kTrayList, "the paper \"" + Narrow(whole) + "\" of \"" + Narrow(name) +
                                 "\" is wider than its column");
        const std::u16string type = chosen(media);
        if (column(3) < extent(type) + kCellRoom)
            fault(kTrayList, "the paper type \"" + Narrow(type) + "\" of \"" + Narrow(name) +
                                 "\" is wider than its column");
    }
    if (old != nullptr)
        SelectObject(dc, old);
    ReleaseDC(list, dc);
    if (column(0) < names + kCellRoom)
        fault(kTrayList, "the tray names are wider than their column");
    // the row chosen before is chosen again
    RECT place{LVIR_BOUNDS, 0, 0, 0};
    if (selected >= 0 && SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(selected),
                                      reinterpret_cast<LPARAM>(&place)) != 0)
        ClickAt(list, place.left + 2, (place.top + place.bottom) / 2);
    RECT client{};
    GetClientRect(list, &client);
    LONG total = 0;
    for (WPARAM i = 0; i < 4; ++i)
        total += column(i);
    if (total > client.right - client.left)
        fault(kTrayList, "its columns are wider than the list");
}

// The controls of functions a printer may lack, by the settings that say
// whether it has them (it has them when each group has one setting that is
// not 0): the colour engine's colour balance and ink saving, the duplex
// unit's margins, a finisher's staple, the punch unit's positions on a
// finisher, the folding finisher's fold.
struct FunctionControls {
    SettingItem item; // the function, for the count of its controls in sight
    std::vector<std::vector<SettingItem>> needs;
    const char* what;
    WORD page;
    std::vector<WORD> controls;
};
constexpr SettingItem kColourEngine = SettingItem::zdmMachineTypeColor;
constexpr SettingItem kDuplexUnit = SettingItem::zdmSourceOptionTypeDuplex;
constexpr SettingItem kPunchUnit = SettingItem::zdmOutputOptionTypePunch;
constexpr SettingItem kFoldingFinisher = SettingItem::zdmOutputOption2TypeFIN4EU;
// The 50-sheet, the multi-folding and the 100-sheet finisher.
constexpr SettingItem kFinisher50 = SettingItem::zdmOutputOption2TypeFin50;
constexpr SettingItem kFinisher100 = SettingItem::zdmOutputOption2TypeFin100;
const std::vector<SettingItem> kFinishers = {kFinisher50, kFoldingFinisher, kFinisher100};
const FunctionControls kFunctions[] = {
    {kColourEngine, {{kColourEngine}}, "colour", 1006, {2130, 2131, 2132, 3197, 3172}},
    // the colour mode's lists and labels, and the limitations of colour
    {kColourEngine, {{kColourEngine}}, "colour", 1001, {2012, 2013}},
    {kColourEngine, {{kColourEngine}}, "colour", 1002, {2043, 2044}},
    {kColourEngine, {{kColourEngine}}, "colour", 4031, {3153, 3154}},
    {kDuplexUnit, {{kDuplexUnit}}, "duplex", 4031, {3152}},
    {kDuplexUnit,
     {{kDuplexUnit}},
     "duplex",
     1024,
     {2510, 2507, 2351, 2352, 2353, 2508, 2354, 2355, 2356, 2509}},
    // the layout page's two-sided printing: its check box, "Binding:" and
    // the binding pictures of either orientation
    {kDuplexUnit, {{kDuplexUnit}}, "duplex", 1003, {2086, 2404, 2087, 2467}},
    {kFinisher50, {kFinishers}, "staple", 1004, {2099, 2474, 2100, 2476}},
    {kPunchUnit, {{kPunchUnit}, kFinishers}, "punch", 1004, {2101, 2475, 2102, 2477}},
    {kFoldingFinisher, {{kFoldingFinisher}}, "fold", 1004, {2894, 2899, 2895}},
};

// A function's controls are hidden, or greyed with their reason, on a
// printer that lacks it; the walk counts those in sight on one that has it.
template <typename Fault>
void CheckFunctions(Walk& walk, SettingContext* ctx, PageRecord* page, Fault fault) {
    for (const FunctionControls& f : kFunctions) {
        if (f.page != page->pageId)
            continue;
        const bool has = std::ranges::all_of(f.needs, [ctx](const std::vector<SettingItem>& group) {
            return std::ranges::any_of(
                group, [ctx](SettingItem item) { return StgGetItem(ctx, item) != 0; });
        });
        for (std::int16_t i = 0; i < page->controlCount; ++i) {
            const ControlRecord& c = page->controls[i];
            if (std::find(f.controls.begin(), f.controls.end(), c.controlId) == f.controls.end() ||
                c.hwnd == nullptr || IsWindowVisible(c.hwnd) == 0)
                continue;
            if (has)
                ++walk.functionShown[f.item];
            else if (IsWindowEnabled(c.hwnd) != 0 || c.reasonId == 0)
                fault(c.controlId, std::string("a ") + f.what +
                                       " control on a printer whose description cannot do it");
        }
    }
}

// Runs of Latin letters that a Japanese page may show: product and font
// names, units, paper names (tests/ui/latin_words.txt).
const std::set<std::u16string>& LatinWords() {
    static const std::set<std::u16string> words = [] {
        std::set<std::u16string> out;
        std::istringstream lines(test::ReadHostFile(ZELP_SOURCE_DIR "/tests/ui/latin_words.txt"));
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && line[0] != '#')
                out.insert(std::u16string(line.begin(), line.end()));
        return out;
    }();
    return words;
}

bool IsLatinLetter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// The English words of a text: runs of two Latin letters or more that the
// list of Latin words does not name.
std::vector<std::u16string> EnglishWords(const std::u16string& text) {
    std::vector<std::u16string> out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t end = i;
        while (end < text.size() && IsLatinLetter(text[end]))
            ++end;
        // (a file name's extension in a pattern, "*.bmp", is no word)
        const bool extension = i >= 2 && text[i - 1] == u'.' && text[i - 2] == u'*';
        if (end - i >= 2 && !extension && !LatinWords().contains(text.substr(i, end - i)))
            out.push_back(text.substr(i, end - i));
        i = end == i ? i + 1 : end;
    }
    return out;
}

// A Japanese page shows no English: its captions and the entries of its
// drop-down lists.
template <typename Fault> void CheckJapanese(PageRecord* page, Fault fault) {
    for (std::int16_t i = 0; i < page->controlCount; ++i) {
        const ControlRecord& c = page->controls[i];
        if (c.hwnd == nullptr || IsWindowVisible(c.hwnd) == 0)
            continue;
        std::vector<std::u16string> texts;
        if (kFontLists.contains(c.controlId) || kStoredNameLists.contains(c.controlId) ||
            kChapterLists.contains(c.controlId) ||
            ((page->flags & kPageFileKinds) != 0 && kFileNameLists.contains(c.controlId)))
            continue;
        if (kCaptionKinds.contains(c.kind) || c.kind == 4)
            texts.push_back(TextOf(c.hwnd));
        char16_t cls[32] = {};
        GetClassNameW(c.hwnd, cls, 31);
        if (std::u16string(cls) == u"ListBox" &&
            (GetWindowLongPtrW(c.hwnd, GWL_STYLE) & LBS_HASSTRINGS) != 0) {
            const auto count = SendMessageW(c.hwnd, LB_GETCOUNT, 0, 0);
            for (LRESULT e = 0; e < count; ++e) {
                char16_t entry[256] = {};
                if (SendMessageW(c.hwnd, LB_GETTEXTLEN, static_cast<WPARAM>(e), 0) < 255)
                    SendMessageW(c.hwnd, LB_GETTEXT, static_cast<WPARAM>(e),
                                 reinterpret_cast<LPARAM>(entry));
                texts.push_back(entry);
            }
        }
        if (std::u16string(cls) == u"ComboBox") {
            const auto count = SendMessageW(c.hwnd, CB_GETCOUNT, 0, 0);
            for (LRESULT e = 0; e < count; ++e) {
                char16_t entry[256] = {};
                if (SendMessageW(c.hwnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(e), 0) < 255)
                    SendMessageW(c.hwnd, CB_GETLBTEXT, static_cast<WPARAM>(e),
                                 reinterpret_cast<LPARAM>(entry));
                texts.push_back(entry);
            }
        }
        for (const std::u16string& t : texts)
            for (const std::u16string& word : EnglishWords(t))
                fault(c.controlId, "English \"" + Narrow(word) + "\" in \"" + Narrow(t) +
                                       "\" on a Japanese page");
    }
}

// The names under the preset pictures show whole in their columns, in the
// page's font.
template <typename Fault>
void CheckPresetNames(SettingContext* ctx, PageRecord* page, const ControlRecord& list,
                      Fault fault) {
    HDC dc = GetDC(list.hwnd);
    auto* font = reinterpret_cast<HFONT>(SendMessageW(page->hwnd, WM_GETFONT, 0, 0));
    HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    const auto rows = static_cast<INT>(SendMessageW(list.hwnd, LB_GETCOUNT, 0, 0));
    for (INT r = 0; r < rows; ++r) {
        WCHAR name[kFmPresetTextChars]{};
        RECT cell{};
        if (FmReadPresetRowValue(ctx, &list, r, 1, name) == FALSE ||
            SendMessageW(list.hwnd, LB_GETITEMRECT, static_cast<WPARAM>(r),
                         reinterpret_cast<LPARAM>(&cell)) == LB_ERR)
            continue;
        SIZE size{};
        GetTextExtentPoint32W(dc, name, static_cast<INT>(std::u16string(name).size()), &size);
        if (size.cx > cell.right - cell.left)
            fault(list.controlId, "the preset name \"" + Narrow(name) + "\" is cut");
    }
    if (old != nullptr)
        SelectObject(dc, old);
    ReleaseDC(list.hwnd, dc);
}

// The font substitution list's rows show their face and their device font
// whole, each in its column, in the page's font.
template <typename Fault>
void CheckFontRows(PageRecord* page, const ControlRecord& list, Fault fault) {
    HDC dc = GetDC(list.hwnd);
    auto* font = reinterpret_cast<HFONT>(SendMessageW(page->hwnd, WM_GETFONT, 0, 0));
    HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    const auto rows = static_cast<INT>(SendMessageW(list.hwnd, LB_GETCOUNT, 0, 0));
    for (INT r = 0; r < rows; ++r) {
        WCHAR row[kFmFontRowChars]{};
        RECT cell{};
        if (SendMessageW(list.hwnd, LB_GETTEXTLEN, static_cast<WPARAM>(r), 0) >= kFmFontRowChars ||
            SendMessageW(list.hwnd, LB_GETTEXT, static_cast<WPARAM>(r),
                         reinterpret_cast<LPARAM>(row)) == LB_ERR ||
            SendMessageW(list.hwnd, LB_GETITEMRECT, static_cast<WPARAM>(r),
                         reinterpret_cast<LPARAM>(&cell)) == LB_ERR)
            continue;
        std::u16string face(row, std::min<std::size_t>(std::u16string(row).size(),
                                                       static_cast<std::size_t>(kFmFontFaceChars)));
        while (!face.empty() && face.back() == u' ')
            face.pop_back();
        const std::u16string device =
            std::u16string(row).size() > static_cast<std::size_t>(kFmFontDevicePart)
                ? std::u16string(row + kFmFontDevicePart)
                : std::u16string();
        const LONG width = cell.right - cell.left;
        const LONG split = FmFontRowFaceWidth(list.hwnd, dc, width);
        SIZE size{};
        GetTextExtentPoint32W(dc, face.c_str(), static_cast<INT>(face.size()), &size);
        if (size.cx > split - 1)
            fault(list.controlId, "the face \"" + Narrow(face) + "\" needs " +
                                      std::to_string(size.cx) + " px, its column has " +
                                      std::to_string(split - 1));
        GetTextExtentPoint32W(dc, device.c_str(), static_cast<INT>(device.size()), &size);
        if (size.cx > width - split)
            fault(list.controlId, "the device font \"" + Narrow(device) + "\" is cut");
    }
    if (old != nullptr)
        SelectObject(dc, old);
    ReleaseDC(list.hwnd, dc);
}

// The job lines a choice of a control sends: a check box's when it is
// ticked, a radio button's its own option's.
std::vector<std::string> JobLinesOf(const ControlRecord& c) {
    std::vector<std::string> lines;
    if (c.ruleNode == nullptr)
        return lines;
    const DscNodeView node{reinterpret_cast<const BYTE*>(c.ruleNode)};
    const char* text = nullptr;
    if (c.kind == 22) {
        if (const DscBooleanView on = node.booleanRecord())
            text = on.onText();
    } else if (c.kind == 41) {
        for (DscOptionView o = node.options(); o; o = o.next())
            if (o.value() == c.controlId)
                text = o.command();
    }
    std::istringstream in(text != nullptr ? text : "");
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

// Two choices in sight that send one job line are one setting shown twice
// (a print mode that saves toner beside the toner saving switch): one of
// them says nothing the other does not.  A check box in sight edits a
// setting: one that keeps none is ticked for nothing.
template <typename Fault> void CheckChoicesSayOneThing(PageRecord* page, Fault fault) {
    std::map<std::string, const ControlRecord*> senders;
    for (const InSight& c : ControlsInSight(page)) {
        if (c.record->kind == 22 && c.record->item == nullptr)
            fault(c.record->controlId, "a check box that keeps no setting");
        for (const std::string& line : JobLinesOf(*c.record)) {
            const auto [at, first] = senders.emplace(line, c.record);
            if (!first && at->second->item != c.record->item)
                fault(c.record->controlId, "sends \"" + line + "\" as control " +
                                               std::to_string(at->second->controlId) + " does");
        }
    }
}

// A button captioned "Settings..." alone says nothing of what it sets: the
// row it stands in does (a check box, label or list left of it).  One with
// no such row beside it is a stray.
template <typename Fault> void CheckSettingsButtonsHaveARow(PageRecord* page, Fault fault) {
    const std::vector<InSight> seen = ControlsInSight(page);
    for (const InSight& b : seen) {
        if (b.record->kind != 21 || (b.text != u"Settings..." && b.text != u"設定..."))
            continue;
        const bool named = std::any_of(seen.begin(), seen.end(), [&](const InSight& o) {
            return o.record->kind != 21 && !o.text.empty() && o.place.right <= b.place.left &&
                   o.place.top < b.place.bottom && b.place.top < o.place.bottom;
        });
        if (!named)
            fault(b.record->controlId, "a Settings... button beside no row naming what it sets");
    }
}

// The first word of the setting a control's name names ("STAMP" of
// "..._BUTTON_STAMP_DEL").
std::string FirstSettingWord(SettingContext* ctx, std::uint16_t symbol) {
    const std::string word = SettingWord(ctx, symbol);
    return word.substr(0, word.find('_'));
}

// The row of push buttons at the foot of a page or dialog acts on the whole
// of it: a button there that acts on a check box or list in sight (its name
// or caption names the same thing: the stamp's Delete, Text... and Image...
// beside Save Preset..., "Overlay..." under "Stamp/Overlay") stands far
// from what it acts on, and reads as acting on the page.
template <typename Fault>
void CheckFootButtons(SettingContext* ctx, PageRecord* page, Fault fault) {
    const std::vector<InSight> shown = ControlsInSight(page);
    auto push = [](const InSight& s) { return s.record->kind == 21 || s.record->kind == 24; };
    LONG form = INT_MIN;
    for (const InSight& s : shown)
        if (!push(s) && s.record->kind != 4)
            form = std::max(form, s.place.bottom);
    for (const InSight& b : shown) {
        if (!push(b) || b.place.top < form)
            continue;
        // (the restore-defaults buttons act on the whole page)
        const std::string word = FirstSettingWord(ctx, b.record->symbol);
        if (word.size() < 3 || word == "DEFAULT")
            continue;
        for (const InSight& s : shown) {
            if (s.record->kind != 22 && !kLists.contains(s.record->kind))
                continue;
            // a check box's caption says its words too (a list's shows its choice)
            const std::vector<std::string> caption =
                s.record->kind == 22 ? CaptionWords(Narrow(s.text)) : std::vector<std::string>{};
            const std::string name = FirstSettingWord(ctx, s.record->symbol);
            if ((name.size() >= 3 && SameWord(name, word)) ||
                std::find(caption.begin(), caption.end(), word) != caption.end())
                fault(b.record->controlId, "a button at the foot that acts on control " +
                                               std::to_string(s.record->controlId) + " above");
        }
    }
}

// Icons that picture a row that the words of their names do not tell
// ("BMP_INPUT" is the body tray's): the cover and mark sheet dialogs' cover
// and mark sheet beside their tray, and the body tray's beside "Body tray:".
constexpr std::pair<WORD, WORD> kIconOfRow[] = {
    {2528, 2438}, {2529, 2439}, {2530, 2442}, {2531, 2444}};

// Each icon of the table in sight stands on the row of what it pictures.
template <typename Fault> void CheckIconsOfRows(PageRecord* page, Fault fault) {
    for (const auto& [icon, row] : kIconOfRow) {
        HWND i = GetDlgItem(page->hwnd, icon);
        HWND r = GetDlgItem(page->hwnd, row);
        if (i == nullptr || r == nullptr || IsWindowVisible(i) == 0 || IsWindowVisible(r) == 0)
            continue;
        RECT a{}, b{};
        GetWindowRect(i, &a);
        GetWindowRect(r, &b);
        const LONG middle = (a.top + a.bottom) / 2;
        if (middle < b.top - kTouch || middle > b.bottom + kTouch)
            fault(icon, "an icon off the row of control " + std::to_string(row) + " it pictures");
    }
}

// Labels of rows one under the other whose edits start at one place start
// at one place too: a label indented past its neighbours
// ("Shift:" over "Shift down:") reads as a heading's row it is not.
template <typename Fault> void CheckLabelColumns(PageRecord* page, Fault fault) {
    struct Row {
        const InSight* label;
        LONG input; // the left edge of the edit beside it
    };
    const std::vector<InSight> shown = ControlsInSight(page);
    std::vector<Row> rows;
    for (const InSight& l : shown) {
        if (l.record->kind != 1 || !EndsAsLabel(l.text))
            continue;
        // the nearest edit right of it on its row, in its column
        LONG nearest = INT_MAX;
        for (const InSight& i : shown)
            if (i.record->kind >= kFirstEditKind && kLabelledKinds.contains(i.record->kind) &&
                i.place.left >= l.place.right - kTouch &&
                i.place.left < l.place.left + kColumnPitch && i.place.top < l.place.bottom &&
                i.place.bottom > l.place.top)
                nearest = std::min(nearest, i.place.left);
        if (nearest != INT_MAX)
            rows.push_back({&l, nearest});
    }
    for (const Row& a : rows)
        for (const Row& b : rows) {
            const LONG height = a.label->place.bottom - a.label->place.top;
            if (&a == &b || std::abs(a.input - b.input) > kTouch ||
                b.label->place.top <= a.label->place.top ||
                b.label->place.top - a.label->place.top > 3 * height)
                continue;
            if (std::abs(a.label->place.left - b.label->place.left) > kTouch)
                fault(a.label->record->controlId, "a label not in line with label " +
                                                      std::to_string(b.label->record->controlId) +
                                                      " under it");
        }
}

// Faults the walk sees that are not mended yet, each with its page,
// control and the start of what the walk says: the walk reports them apart
// (a new fault fails it; a mended one leaves its row stale, which fails it
// too).
struct KnownFault {
    WORD page, control;
    const char* what;
};
constexpr KnownFault kKnownFaults[] = {
    // the preset name edits and the proof user id stand in sight under the
    // drop-downs they stand in for
    {1002, 2036, "overlaps"},
    {1003, 2078, "overlaps"},
    {1004, 2095, "overlaps"},
    {1042, 2713, "overlaps"},
    {1005, 2109, "overlaps"},
    {1010, 2241, "overlaps"},
    // the dialogs of the greyed user quality and folding buttons, whose
    // features the samples do not describe: the user quality's thin lines,
    // image printing, the application's settings and TrueType fonts, and
    // the folding unit's fold keep no setting
    {1021, 2975, "a check box that keeps"},
    {1029, 2293, "a check box that keeps"},
    {1029, 2294, "a check box that keeps"},
    {1029, 2889, "a check box that keeps"},
    {4034, 3222, "a radio group"},
    // the back cover's outside and inside printing show the pictures of a
    // page printed on one side and on both
    {1043, 2743, "an icon"},
    {1043, 2744, "an icon"},
    // the walk's printer is set up on an English machine, whose code page
    // cannot hold the Japanese names of the default custom sizes: they take
    // the English ones (the demo's Japanese machine shows them in Japanese),
    // in the Custom Paper Sizes list and in the paper lists that offer them
    {1017, 2364, "English"},
    {1001, 2017, "English"},
    {1002, 2017, "English"},
    // the dialogs of the greyed buttons (the samples offer no folding unit
    // or extension unit behind them) and the user settings, of which the
    // descriptions give a user quality its name and resolution only: the
    // user settings' lists of settings the descriptions do not describe
    // list nothing, and the lists that share a place (smoothing and
    // dithering, the image quality of each resolution) both show; the
    // folding dialog's paper sizes stand without the lists they name
    {1021, 2253, "lists no option"},
    {1021, 2253, "overlaps"},
    {1021, 2256, "lists no option"},
    {1021, 2258, "lists no option"},
    {1021, 2260, "lists no option"},
    {1021, 2572, "lists no option"},
    {1021, 2574, "lists no option"},
    {1021, 2632, "lists no option"},
    {1021, 2709, "lists no option"},
    {1021, 2709, "overlaps"},
    {1029, 2303, "lists no option"},
    {1029, 2885, "lists no option"},
    {4034, 3214, "column 0 ends"},
    {4034, 3214, "the label"},
    {4034, 3215, "the label"},
    {4034, 3223, "a list or edit without a label"},
    {4034, 3225, "a list or edit without a label"},
    {4034, 3227, "a list or edit without a label"},
};

// The row of the known faults that names a fault, or none.
std::optional<std::size_t> KnownFaultRow(WORD page, WORD control, const std::string& what) {
    for (std::size_t r = 0; r < std::size(kKnownFaults); ++r) {
        const KnownFault& k = kKnownFaults[r];
        if (k.page == page && k.control == control && what.starts_with(k.what))
            return r;
    }
    return std::nullopt;
}

void CheckPage(Walk& walk, SettingContext* ctx, PageRecord* page) {
    walk.pagesSeen.insert(page->pageId);
    auto fault = [&](WORD id, const std::string& what) {
        if (const auto row = KnownFaultRow(page->pageId, id, what)) {
            walk.known.insert(*row);
            return;
        }
        std::ostringstream s;
        s << "page " << page->pageId << " control " << id << ": " << what;
        walk.faults.push_back(s.str());
    };
    // Tray labels in sight, and push buttons in one group frame, by the
    // text they show: each names one thing once.
    auto shownRect = [](HWND w, RECT* r) {
        if (w == nullptr || IsWindowVisible(w) == 0)
            return false;
        GetWindowRect(w, r);
        return true;
    };
    auto frameOf = [&](HWND w) -> WORD {
        RECT r{};
        GetWindowRect(w, &r);
        for (std::int16_t k = 0; k < page->controlCount; ++k) {
            const ControlRecord& f = page->controls[k];
            RECT fr{};
            if (f.kind == 4 && shownRect(f.hwnd, &fr) && r.left >= fr.left && r.right <= fr.right &&
                r.top >= fr.top && r.bottom <= fr.bottom)
                return f.controlId;
        }
        return 0;
    };
    std::map<std::pair<WORD, std::u16string>, WORD> named;
    auto trimmed = [](std::u16string t) {
        while (!t.empty() && t.back() == u' ')
            t.pop_back();
        return t;
    };
    for (std::int16_t i = 0; i < page->controlCount; ++i) {
        ControlRecord& c = page->controls[i];
        RECT place{};
        const bool trayLabel = UiTrayLabelTray(DialogItemOf(c)) >= 0;
        if (shownRect(c.hwnd, &place) && (trayLabel || c.kind == 21)) {
            const WORD frame = trayLabel ? 0 : frameOf(c.hwnd);
            const std::u16string t = trimmed(TextOf(c.hwnd));
            if (!t.empty() && (trayLabel || frame != 0) &&
                !named.emplace(std::pair{frame, t}, c.controlId).second)
                fault(c.controlId, "shows \"" + Narrow(t) + "\" as control " +
                                       std::to_string(named[{frame, t}]) + " does");
        }
        if (page->pageId == kSetupPage && trayLabel && IsWindowVisible(c.hwnd) != 0)
            ++walk.setupTrays;
        if (page->pageId == kSetupPage && c.controlId == kTotalMemoryLabel &&
            IsWindowVisible(c.hwnd) != 0)
            walk.totalMemory = TextOf(c.hwnd);
        if (walk.sheet && c.kind == 21 && kDialogButtonIds.contains(c.controlId) &&
            c.hwnd != nullptr && IsWindowVisible(c.hwnd) != 0)
            fault(c.controlId, "a dialog's own button on a page of the sheet");
        if (page->pageId == kSetupPage && UiTrayLabelTray(DialogItemOf(c)) >= 0 &&
            c.hwnd != nullptr && IsWindowVisible(c.hwnd) != 0) {
            // under their heading, in its column
            HWND heading = GetDlgItem(page->hwnd, kTraysHeading);
            RECT h{}, r{};
            if (heading != nullptr) {
                GetWindowRect(heading, &h);
                GetWindowRect(c.hwnd, &r);
            }
            if (heading == nullptr || IsWindowVisible(heading) == 0 || r.top < h.bottom ||
                r.left < h.left || r.right > h.right)
                fault(c.controlId, "a tray label outside the column of its heading");
        }
        for (const TwinPair& pair : kTwins) {
            if (pair.page == page->pageId && c.hwnd != nullptr &&
                (c.controlId == pair.portrait || c.controlId == pair.landscape)) {
                Seen& seen = walk.twins[c.controlId];
                seen.visible = IsWindowVisible(c.hwnd) != 0;
                seen.pictures = (c.flags & kControlKindBehaviour) != 0;
                GetWindowRect(c.hwnd, &seen.place);
                MapWindowPoints(nullptr, page->hwnd, reinterpret_cast<POINT*>(&seen.place), 2);
            }
        }
        if (c.hwnd == nullptr || IsWindowVisible(c.hwnd) == 0)
            continue;
        ++walk.shown[page->pageId];
        const std::u16string text = TextOf(c.hwnd);
        RECT r{};
        GetClientRect(c.hwnd, &r);
        if (kCaptionKinds.contains(c.kind)) {
            // Tray labels paint their own text; the others show their caption.
            if (text.empty() && c.kind != 1)
                fault(c.controlId, "shows no text");
            LONG room = r.right - r.left;
            if (c.kind == 22 || c.kind == 41)
                room -= kBoxRoom;
            if (!text.empty() && Extent(c.hwnd, text) > room)
                fault(c.controlId, "text \"" + Narrow(text) + "\" needs " +
                                       std::to_string(Extent(c.hwnd, text)) + " px, has " +
                                       std::to_string(room));
        }
        // An edit of a number shows the number it holds.
        if (kLabelledKinds.contains(c.kind) && c.kind >= kFirstEditKind && c.item != nullptr &&
            c.ruleNode != nullptr && StgIsIntegerType(UiItemType(c.item)) && text.empty())
            fault(c.controlId, "an edit of a number that shows none");
        // An edit or a text of a setting that holds a text shows it (a
        // secret may show as dots, never as nothing).
        if ((c.kind == 1 || (kLabelledKinds.contains(c.kind) && c.kind >= kFirstEditKind)) &&
            c.item != nullptr && text.empty() &&
            (StgIsAnsiType(UiItemType(c.item)) || StgIsWideType(UiItemType(c.item)))) {
            std::u16string value(kSettingTextChars, u'\0');
            StgGetItemText(ctx, c.item, value.data());
            value.resize(std::u16string(value.c_str()).size());
            if (!value.empty())
                fault(c.controlId, "opens empty where its setting holds \"" + Narrow(value) + "\"");
        }
        if (kNonZeroEdits.contains(c.controlId) &&
            (text.empty() || text.find_first_not_of(u"0") == std::u16string::npos))
            fault(c.controlId, "shows a size or density of \"" + Narrow(text) + "\"");
        if (kLists.contains(c.kind) && c.item != nullptr) {
            char16_t cls[32] = {};
            GetClassNameW(c.hwnd, cls, 31);
            const bool listBox = std::u16string(cls) == u"ListBox";
            const auto count = SendMessageW(c.hwnd, listBox ? LB_GETCOUNT : CB_GETCOUNT, 0, 0);
            if (count < 1 && !kUndescribedLists.contains({page->pageId, c.controlId}))
                fault(c.controlId, "lists no option");
            // a choice of one is no choice: the page shows it as a text or not at all
            if (count == 1 && IsWindowEnabled(c.hwnd) != 0)
                fault(c.controlId, "a list with a single choice, \"" + Narrow(text) + "\"");
            for (LRESULT e = 0; kTextLists.contains(c.kind) && !listBox && e < count; ++e) {
                char16_t entry[256] = {};
                if (SendMessageW(c.hwnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(e), 0) >= 255)
                    continue;
                SendMessageW(c.hwnd, CB_GETLBTEXT, static_cast<WPARAM>(e),
                             reinterpret_cast<LPARAM>(entry));
                if (entry[0] == 0)
                    fault(c.controlId, "option " + std::to_string(e) + " has no text");
                // The closed drop-down shows the chosen option beside its arrow.
                const LONG room = r.right - r.left - GetSystemMetrics(SM_CXVSCROLL);
                if (entry[0] != 0 && Extent(c.hwnd, entry) > room)
                    fault(c.controlId, "option \"" + Narrow(entry) + "\" needs " +
                                           std::to_string(Extent(c.hwnd, entry)) + " px, has " +
                                           std::to_string(room));
            }
        }
        if (c.controlId == kPresetPictures)
            walk.presetRows = static_cast<LONG>(SendMessageW(c.hwnd, LB_GETCOUNT, 0, 0));
        if (c.kind == kPresetPictureKind)
            CheckPresetNames(ctx, page, c, fault);
        if (c.controlId == kFontSubstitutions)
            CheckFontRows(page, c, fault);
        if (kPresetChoices.contains(c.controlId))
            walk.presetChoices[c.controlId] =
                static_cast<LONG>(SendMessageW(c.hwnd, CB_GETCOUNT, 0, 0));
    }
    for (const auto& [full, other] : kTrayLabelRows) {
        HWND a = GetDlgItem(page->hwnd, full);
        HWND b = GetDlgItem(page->hwnd, other);
        if (a != nullptr && b != nullptr &&
            (IsWindowVisible(a) != 0) + (IsWindowVisible(b) != 0) != 1)
            fault(full, "not one of the two rows of the tray label in sight");
    }
    CheckLabels(page, fault);
    CheckPlaces(page, fault);
    const PagePicture picture(page);
    CheckPictures(page, picture, fault);
    CheckPictureShapes(ctx, page, picture, fault);
    CheckSliderTracks(page, picture, fault);
    CheckColumnScrollBars(page, picture, fault);
    CheckDrawnCaptions(page, picture, fault);
    CheckListBorders(page, picture, fault);
    CheckRowsInsideBorders(page, fault);
    CheckListViewColumns(page, picture, fault);
    CheckPresetTiles(ctx, page, fault);
    CheckPictureRows(ctx, page, picture, fault);
    CheckPictureNames(ctx, page, fault);
    CheckListRows(page, fault);
    CheckListHeights(page, fault);
    CheckRanges(page, fault);
    CheckSliders(page, fault);
    CheckNearestLabels(ctx, page, fault);
    CheckTextLines(page, fault);
    CheckSummaryWords(ctx, page, fault);
    CheckHiddenGaps(page, fault);
    CheckFrameFeet(page, fault);
    CheckButtonRowGaps(page, fault);
    CheckEmptyColumns(page, fault);
    CheckFootGap(page, fault);
    CheckRowBlocks(page, fault);
    CheckLooseIcons(page, fault);
    CheckIconRows(ctx, page, fault);
    CheckAlignedEdits(page, fault);
    CheckIndentsUnderChecks(page, fault);
    CheckLabelsNotChoices(page, fault);
    CheckChoicesSayOneThing(page, fault);
    CheckSettingsButtonsHaveARow(page, fault);
    CheckFootButtons(ctx, page, fault);
    CheckIconsOfRows(page, fault);
    CheckLabelColumns(page, fault);
    CheckSummaryFoot(page, picture, fault);
    CheckColumnHeadings(page, picture, fault);
    CheckColumns(page, fault);
    if (walk.sheet)
        CheckPageWidth(page, fault);
    if (!walk.sheet) {
        CheckDialogSize(page, fault);
        // a dialog says what it is in its caption, whole
        if ((GetWindowLongW(page->hwnd, GWL_STYLE) & WS_CAPTION) != WS_CAPTION)
            fault(0, "a dialog without a caption");
        else
            CheckTitle(page->hwnd, fault);
    }
    CheckFunctions(walk, ctx, page, fault);
    if (walk.japanese)
        CheckJapanese(page, fault);
    if (page->pageId == kOptionsPage)
        CheckTrayColumns(ctx, page, fault);
    (void)ctx;
}

// A left click at a point of a window.
void ClickAt(HWND window, LONG x, LONG y) {
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

// Lets the page lay itself out and refresh (it posts itself the step).
void Settle() {
    MSG msg{};
    for (int k = 0; k < kSettleMessages && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++k)
        DispatchMessageW(&msg);
}

// Clicks tab i of the row, scrolling the row with its arrows when the tab
// is not in sight; true when the tab is then the chosen one.
bool ClickTab(HWND tab, int i) {
    const int tabs = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
    RECT client{};
    GetClientRect(tab, &client);
    RECT item{};
    // The arrows sit at the right end of a row that does not fit.
    for (int tries = 0; tries <= tabs; ++tries) {
        SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        if (item.left >= 0 && item.right <= client.right - 32)
            break;
        if (item.left >= 0 && item.right <= client.right) {
            // fits only when no arrows are shown
            RECT last{};
            SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(tabs - 1),
                         reinterpret_cast<LPARAM>(&last));
            if (last.right <= client.right)
                break;
        }
        ClickAt(tab, item.left < 0 ? client.right - 24 : client.right - 8, 8);
    }
    ClickAt(tab, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
    return SendMessageW(tab, TCM_GETCURSEL, 0, 0) == i;
}

// Pixels a push button keeps free on either side of its caption.
constexpr LONG kButtonEdge = 3;

// The sheet's own push buttons (OK, Cancel, Apply and those the sheet's
// mode adds, "Save as New Preset") show their captions whole.
void CheckSheetButtons(Walk& walk, HWND sheet) {
    for (HWND c = GetWindow(sheet, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
        char16_t cls[32] = {};
        GetClassNameW(c, cls, 31);
        const LONG type = GetWindowLongW(c, GWL_STYLE) & BS_TYPEMASK;
        if (std::u16string(cls) != u"Button" || IsWindowVisible(c) == 0 ||
            (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON))
            continue;
        const std::u16string text = TextOf(c);
        walk.sheetButtons.insert(text);
        RECT r{};
        GetClientRect(c, &r);
        const LONG room = r.right - r.left - 2 * kButtonEdge;
        if (!text.empty() && Extent(c, text) > room)
            walk.faults.push_back("the sheet's button \"" + Narrow(text) + "\" needs " +
                                  std::to_string(Extent(c, text)) + " px, has " +
                                  std::to_string(room));
    }
}

// Clicks every tab of the sheet and checks the page each click shows.
void WalkSheet(Walk& walk, HWND sheet) {
    HWND tab = GetDlgItem(sheet, ID_SHEET_TABCONTROL);
    if (tab == nullptr || walk.tabs != 0)
        return; // another window of the run (a message), or walked already
    CheckSheetButtons(walk, sheet);
    walk.tabs = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < walk.tabs; ++i) {
        if (!ClickTab(tab, i)) {
            walk.faults.push_back("tab " + std::to_string(i) + " cannot be reached by the mouse");
            continue;
        }
        ++walk.tabsReached;
        Settle();
        SettingContext* ctx = nullptr;
        PageRecord* page = nullptr;
        if (ShownPage(sheet, &ctx, &page) == nullptr) {
            walk.faults.push_back("tab " + std::to_string(i) + " shows no page");
            continue;
        }
        CheckPage(walk, ctx, page);
    }
}

// A button of a sheet page that opens a dialog, with the check box that
// turns its setting on first, or the option a list of the page takes first;
// or, with no button, the key on a list that picks the entry whose rules
// open the dialog.
struct DialogButton {
    WORD page, check, button, dialog;
    WORD list = 0;
    LONG_PTR option = 0;
    WORD key = 0;
};
// The basic page's paper size list, whose last entry is the custom size.
constexpr WORD kPaperSizeList = 2017;
// The print type list of the presets page and its locked and stored jobs.
constexpr WORD kPrintTypeList = 2032;
constexpr LONG_PTR kLockedJob = 1;
constexpr LONG_PTR kStoredJob = 3;
constexpr DialogButton kDialogButtons[] = {
    {1003, 2103, 2104, 1024}, // Margins...: margins and header/footer
    {1003, 2928, 2929, 4017}, // copy protection Settings...
    {1042, 2071, 2814, 1030}, // front cover Settings...
    {1042, 2724, 2725, 1043}, // back cover
    {1042, 2868, 2869, 4014}, // reverse cover
    {1042, 2726, 2727, 1044}, // chapters
    {1042, 2073, 2808, 1031}, // mark sheets
    {1003, 2088, 2090, 1022}, // Edit...: the chosen stamp, a text stamp
    {1003, 2088, 2091, 1022}, // a new text stamp
    {1003, 2088, 2092, 1023}, // a new image stamp
    {1003, 2088, 2407, 1037}, // Overlay...: the overlay stamp
    {1001, 0, 3016, 1025},    // About...: the version dialog
    {1001, 0, 2002, 1007},    // the presets and settings files
    {1002, 0, 2042, 1019},    // the print type's Details...
    {1002, 0, 2038, 1032},    // the basic page's save as a preset
    // the print type's dialog of a locked and of a stored job
    {1001, 0, 2033, 1019, kPrintTypeList, kLockedJob},
    {1001, 0, 2033, 1019, kPrintTypeList, kStoredJob},
    {1002, 2071, 2072, 1030}, // the basic page's cover Settings...
    {1002, 2073, 2074, 1031}, // the basic page's mark sheet Settings...
    {1006, 0, 2137, 1020},    // the quality's Status...
    {1010, 0, 2570, 1027},    // the set-up page's User Code...
    {1010, 0, 3009, 4022},    // Authentication...
    {1010, 0, 2153, 4028},    // Rotation...
    {1010, 0, 2154, 1040},    // Job Sharing...
    {1010, 0, 2155, 1014},    // Sort...
    {1010, 0, 2156, 1015},    // Output Trays...
    {1010, 0, 2835, 4013},    // Bypass Tray Orientation...
    {1010, 0, 2157, 1016},    // Printer Actions...
    {1010, 0, 2112, 1025},    // About...
    {1010, 0, 2158, 1017},    // Custom Sizes...
    {1005, 0, 2113, 4002},    // Save/Restore...: the settings files
    // the custom paper size picked with the End key asks for its size
    {1002, 0, 0, 1041, kPaperSizeList, 0, VK_END},
};
// The buttons of the device sheet's pages.
constexpr DialogButton kDeviceDialogButtons[] = {
    {1011, 0, 2706, 1025}, // About...
    {1008, 0, 2371, 1027}, // the user code's Change...
    {4019, 0, 2991, 1009}, // TrueType Fonts...
    {4019, 0, 2992, 1015}, // Output Tray Names...
    {4019, 0, 3140, 4031}, // Limitations...
};

// The margin dialog's list of the edge the binding margin keeps free.
constexpr WORD kMarginPosition = 2349;

// The dialogs the buttons opened, by button, and the faults found in them.
struct DialogWalk {
    std::span<const DialogButton> rows = kDialogButtons;
    bool played = false;
    int pressing = -1;                        // the row whose button is being pressed
    std::map<int, WORD> opened;               // row -> page of the dialog its button opened
    std::map<int, bool> okShown;              // row -> its dialog shows its own OK, enabled
    std::map<int, std::u16string> titles;     // row -> the title of the dialog it opened
    std::map<int, std::u16string> captions;   // row -> the caption of its button
    Walk checks;                              // the dialogs' controls, as a page's
    int positions = -1;                       // entries of the margin dialog's position list
    std::u16string quality;                   // the quality summary's text
    int nesting = 0;                          // presses of a dialog's buttons under way
    std::set<WORD> pressedIn;                 // the dialogs whose buttons were pressed
    std::map<WORD, std::u16string> summaries; // dialog -> the text of its settings summary
};

// The presets dialog, and the dialog of the limitations' summary, which the
// limitations dialog's button opens.
constexpr WORD kPresetsDialog = 1007;
constexpr WORD kLimitationSummary = 4032;
// The display-unit dialog (the margins' and the custom sizes' Units...).
constexpr WORD kUnitPage = 1013;

// The quality summary dialog and its lines.
constexpr WORD kQualitySummaryPage = 1020;
constexpr WORD kQualitySummary = 2248;

// Dialogs whose choices share a word, which the dialog's title and the
// caption of its button say as well (in English and in Japanese): the job
// sharing's "Share the copies", "Share the pages".
struct DialogWord {
    WORD button;
    const char16_t* english;
    const char16_t* japanese;
};
constexpr DialogWord kDialogWords[] = {{2154, u"Shar", u"\u5206\u6563"}};

// The title of each dialog of the table, and its button, say its word.
void ExpectDialogWords(DialogWalk& walk) {
    for (int r = 0; r < static_cast<int>(walk.rows.size()); ++r) {
        for (const DialogWord& w : kDialogWords) {
            if (walk.rows[static_cast<std::size_t>(r)].button != w.button)
                continue;
            const std::u16string word = walk.checks.japanese ? w.japanese : w.english;
            EXPECT_NE(walk.titles[r].find(word), std::u16string::npos)
                << "the title \"" << Narrow(walk.titles[r]) << "\" of button " << w.button;
            EXPECT_NE(walk.captions[r].find(word), std::u16string::npos)
                << "the caption \"" << Narrow(walk.captions[r]) << "\" of button " << w.button;
        }
    }
}

// Each row's button opened its dialog, which shows its own OK.
void ExpectDialogsOpened(DialogWalk& walk) {
    for (int r = 0; r < static_cast<int>(walk.rows.size()); ++r) {
        const DialogButton& row = walk.rows[static_cast<std::size_t>(r)];
        EXPECT_EQ(walk.opened[r], row.dialog) << "button " << row.button << " (row " << r << ")";
        EXPECT_TRUE(walk.okShown[r])
            << "the dialog of button " << row.button << " (row " << r << ")";
    }
}

// The record of a control of a page, or null.
ControlRecord* PageControl(PageRecord* page, WORD id) {
    for (std::int16_t i = 0; i < page->controlCount; ++i)
        if (page->controls[i].controlId == id)
            return &page->controls[i];
    return nullptr;
}

// The close button of a dialog that edits nothing of its own.
constexpr WORD kCloseCommand = 8;

// The page record of a dialog the engine runs.
PageRecord* DialogPage(HWND dialog, SettingContext** ctx) {
    auto* context = reinterpret_cast<SettingContext*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (context == nullptr || context->pages.first == nullptr)
        return nullptr;
    for (WORD i = 0; i < context->pages.count; ++i) {
        if (context->pages.first[i].hwnd == dialog) {
            *ctx = context;
            return &context->pages.first[i];
        }
    }
    return nullptr;
}

// The settings summaries of the dialogs (a text of several lines that is
// only read): each shows the settings it sums up.
const std::set<WORD> kSettingsSummaries = {2148, 3164, 2248};

// Checks a dialog's page as a page of the walk (a file dialog's controls
// found by their ids), and notes the text of its settings summary.
void CheckDialog(DialogWalk& walk, HWND window, SettingContext* ctx, PageRecord* page) {
    // A file dialog runs as the classic dialog: its page keeps no windows of
    // its controls, the walk finds them by their ids.
    const bool file = (page->flags & kPageFileKinds) != 0;
    for (std::int16_t i = 0; file && i < page->controlCount; ++i)
        page->controls[i].hwnd = GetDlgItem(window, page->controls[i].controlId);
    CheckPage(walk.checks, ctx, page);
    for (std::int16_t i = 0; i < page->controlCount; ++i) {
        const ControlRecord& c = page->controls[i];
        if (kSettingsSummaries.contains(c.controlId) && c.hwnd != nullptr &&
            IsWindowVisible(c.hwnd) != 0)
            walk.summaries[page->pageId] = TextOf(c.hwnd);
    }
    for (std::int16_t i = 0; file && i < page->controlCount; ++i)
        page->controls[i].hwnd = nullptr;
}

// Presses each push button in sight and enabled of a dialog (but the
// dialog's own OK, Cancel and Help), once a walk: the dialogs they open are
// read as well.
void PressButtonsOf(DialogWalk& walk, PageRecord* page) {
    if ((page->flags & kPageFileKinds) != 0 || !walk.pressedIn.insert(page->pageId).second)
        return;
    std::vector<WORD> buttons;
    for (std::int16_t i = 0; i < page->controlCount; ++i) {
        const ControlRecord& c = page->controls[i];
        if ((c.kind == 21 || c.kind == 24) && !kDialogButtonIds.contains(c.controlId))
            buttons.push_back(c.controlId);
    }
    for (WORD id : buttons) {
        HWND button = GetDlgItem(page->hwnd, id);
        if (button == nullptr || IsWindowVisible(button) == 0 || IsWindowEnabled(button) == 0)
            continue;
        RECT area{};
        GetClientRect(button, &area);
        ++walk.nesting;
        ClickAt(button, area.right / 2, area.bottom / 2);
        Settle();
        --walk.nesting;
    }
}

// On the sheet: shows each button's page, turns its setting on and presses
// it.  On a dialog a press opened: notes its page and checks it, and presses
// its buttons; the dialog then closes with its cancel answer.
void PressDialogButtons(DialogWalk& walk, HWND window) {
    HWND tab = GetDlgItem(window, ID_SHEET_TABCONTROL);
    if (tab == nullptr && walk.nesting > 0) {
        // a dialog a button of a dialog opened
        SettingContext* ctx = nullptr;
        if (PageRecord* page = DialogPage(window, &ctx); page != nullptr) {
            Settle();
            CheckDialog(walk, window, ctx, page);
            PressButtonsOf(walk, page);
        }
        return;
    }
    if (tab == nullptr) {
        SettingContext* ctx = nullptr;
        PageRecord* page = walk.pressing >= 0 ? DialogPage(window, &ctx) : nullptr;
        if (page != nullptr) {
            walk.opened[walk.pressing] = page->pageId;
            walk.titles[walk.pressing] = TextOf(window);
            Settle();
            // A dialog of its own, though a sheet owns it: it closes with
            // its own OK.
            HWND ok = GetDlgItem(window, IDOK);
            if (ok == nullptr)
                ok = GetDlgItem(window, kCloseCommand); // a dialog that only shows closes
            walk.okShown[walk.pressing] =
                ok != nullptr && IsWindowVisible(ok) != 0 && IsWindowEnabled(ok) != 0;
            if (HWND position = GetDlgItem(window, kMarginPosition); position != nullptr)
                walk.positions = static_cast<int>(SendMessageW(position, CB_GETCOUNT, 0, 0));
            if (HWND summary = GetDlgItem(window, kQualitySummary);
                summary != nullptr && page->pageId == kQualitySummaryPage) {
                walk.quality.assign(static_cast<std::size_t>(GetWindowTextLengthW(summary)) + 1,
                                    u'\0');
                GetWindowTextW(summary, walk.quality.data(), static_cast<INT>(walk.quality.size()));
                walk.quality.resize(walk.quality.size() - 1);
            }
            CheckDialog(walk, window, ctx, page);
            PressButtonsOf(walk, page);
        }
        return;
    }
    if (walk.played)
        return;
    walk.played = true;
    const int tabs = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
    for (int r = 0; r < static_cast<int>(walk.rows.size()); ++r) {
        const DialogButton& row = walk.rows[static_cast<std::size_t>(r)];
        SettingContext* ctx = nullptr;
        PageRecord* page = nullptr;
        for (int i = 0; i < tabs; ++i) {
            if (ClickTab(tab, i)) {
                Settle();
                if (ShownPage(window, &ctx, &page) != nullptr && page->pageId == row.page)
                    break;
            }
            page = nullptr;
        }
        if (page == nullptr)
            continue;
        HWND check = GetDlgItem(page->hwnd, row.check);
        if (check != nullptr && SendMessageW(check, BM_GETCHECK, 0, 0) != BST_CHECKED)
            ClickAt(check, 4, 4);
        if (row.key != 0) {
            HWND list = GetDlgItem(page->hwnd, row.list);
            if (list == nullptr)
                continue;
            SetFocus(list);
            walk.pressing = r;
            SendMessageW(list, WM_KEYDOWN, row.key, 0);
            walk.pressing = -1;
            Settle();
            continue;
        }
        if (ControlRecord* list = row.list != 0 ? PageControl(page, row.list) : nullptr;
            list != nullptr) {
            UiApplyControlValue(ctx, page, list, row.option);
            UiRefreshPage(ctx, page, 0);
        }
        Settle();
        // (a person presses only a button in sight)
        HWND button = GetDlgItem(page->hwnd, row.button);
        if (button == nullptr || IsWindowVisible(button) == 0)
            continue;
        RECT area{};
        GetClientRect(button, &area);
        walk.pressing = r;
        walk.captions[r] = TextOf(button);
        ClickAt(button, area.right / 2, area.bottom / 2);
        walk.pressing = -1;
        Settle();
    }
}

// Push buttons of the sheets that act in place and open nothing: the
// restore-defaults buttons, a stamp's Delete and the utility page's refresh
// of the printer's information.
const std::set<WORD> kInPlaceButtons = {2034, 2076, 2093, 2107, 2119, 2138, 2161,
                                        2176, 2386, 2406, 2721, 2993, 3013, 3020};
// Every push button a walk of a sheet's tabs found in sight and enabled,
// and the ones among them a press opened no window for.
struct ButtonWalk {
    bool played = false;
    bool pressing = false;
    int opened = 0; // windows a press opened
    int pressed = 0;
    std::map<WORD, std::string> dialogs; // page of each dialog a press opened -> its button
    std::string button;                  // the page and button being pressed
    std::vector<std::string> silent;
    std::vector<std::string> unexplained; // greyed, and no reason to tell
};

// On the sheet: clicks each tab, presses each push button in sight and
// enabled (but those that act in place) and notes those that open no
// window.  A window a press opens closes with its cancel answer.
void PressEveryButton(ButtonWalk& walk, HWND window) {
    if (walk.pressing) {
        ++walk.opened;
        SettingContext* ctx = nullptr;
        if (PageRecord* page = DialogPage(window, &ctx); page != nullptr)
            walk.dialogs.try_emplace(page->pageId, walk.button);
        return;
    }
    HWND tab = GetDlgItem(window, ID_SHEET_TABCONTROL);
    if (tab == nullptr || walk.played)
        return;
    walk.played = true;
    const int tabs = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < tabs; ++i) {
        SettingContext* ctx = nullptr;
        PageRecord* page = nullptr;
        if (!ClickTab(tab, i))
            continue;
        Settle();
        if (ShownPage(window, &ctx, &page) == nullptr)
            continue;
        const WORD pageId = page->pageId;
        std::vector<WORD> buttons;
        for (std::int16_t k = 0; k < page->controlCount; ++k) {
            const ControlRecord& c = page->controls[k];
            // (a button that acts in place is greyed while there is nothing
            // to act on: a stamp's Delete with no stamp chosen)
            if ((c.kind == 21 || c.kind == 24) && !kInPlaceButtons.contains(c.controlId) &&
                c.hwnd != nullptr && IsWindowVisible(c.hwnd) != 0 && IsWindowEnabled(c.hwnd) == 0 &&
                c.reasonId == 0 && c.lockMessageId == 0)
                walk.unexplained.push_back("page " + std::to_string(pageId) + " button " +
                                           std::to_string(c.controlId) + " \"" +
                                           Narrow(TextOf(c.hwnd)) + "\"");
            if ((c.kind == 21 || c.kind == 24) && !kInPlaceButtons.contains(c.controlId) &&
                !kDialogButtonIds.contains(c.controlId))
                buttons.push_back(c.controlId);
        }
        for (WORD id : buttons) {
            // a dialog may have left another page in sight
            if (ShownPage(window, &ctx, &page) == nullptr || page->pageId != pageId) {
                ClickTab(tab, i);
                Settle();
                if (ShownPage(window, &ctx, &page) == nullptr || page->pageId != pageId)
                    break;
            }
            HWND button = GetDlgItem(page->hwnd, id);
            if (button == nullptr || IsWindowVisible(button) == 0 || IsWindowEnabled(button) == 0)
                continue;
            const std::u16string text = TextOf(button);
            RECT r{};
            GetClientRect(button, &r);
            walk.opened = 0;
            walk.pressing = true;
            walk.button = "page " + std::to_string(pageId) + " button " + std::to_string(id);
            ClickAt(button, r.right / 2, r.bottom / 2);
            Settle();
            walk.pressing = false;
            ++walk.pressed;
            if (walk.opened == 0)
                walk.silent.push_back("page " + std::to_string(pageId) + " button " +
                                      std::to_string(id) + " \"" + Narrow(text) + "\"");
        }
    }
}

class SheetWalkTest : public EntryTest {
  protected:
    void SetUp() override {
        EntryTest::SetUp();
        std::string why;
        ASSERT_TRUE(zelp::platform::InstallPropertySheetHost(machine.root(), &why)) << why;
        for (const char* module : {"ZL186RUS.DLL", "ZL186RJP.DLL", "ZL18CRXX.DLL"}) {
            const std::string bytes =
                test::ReadHostFile(std::string(ZELP_BINARY_DIR) + "/lib/" + module);
            for (const char* dir : {"C:\\Windows\\System32\\spool\\drivers\\x64\\",
                                    "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\"}) {
                std::u16string path;
                for (const char* p : {dir, module})
                    for (const char* c = p; *c != 0; ++c)
                        path.push_back(static_cast<char16_t>(*c));
                test::WriteHostFile(machine.Host(path.c_str()), bytes);
            }
        }
    }
    void TearDown() override {
        zelp::platform::SetWindowStallHook({});
        CfgSetLanguageCodeForTest(nullptr);
        EntryTest::TearDown();
    }

    // Installs a sample driver folder as a user does (zelphost printer add:
    // its presets, stamps and custom sizes with it) and makes that printer
    // the one the walk opens.
    void UseSample(const char* folder, const char16_t* printerName) {
        const std::string narrow(printerName,
                                 printerName + std::char_traits<char16_t>::length(printerName));
        const test::HostResult added = test::RunHost(
            {"printer", "add", narrow, "--driver-dir",
             std::string(ZELP_SOURCE_DIR "/data/") + folder, "--libs", ZELP_BINARY_DIR "/lib"});
        ASSERT_EQ(added.status, 0) << added.both();
        name = printerName;
        ClosePrinter(printer);
        printer = Open(name.c_str());
        ASSERT_NE(printer, nullptr);
    }
    void UseSamplePrinter() { UseSample("sample", u"ZELP Sample 186"); }
    // Makes the colour sample's printer the one the walk opens.
    void UseColourPrinter() { UseSample("sample-color", u"ZELP Sample 186 C"); }

    // Plays a step on each sample's printer in each interface language, the
    // printer's stored lists repaired in that language first.
    void OnEachSampleAndLanguage(
        const std::function<void(bool colour, const char16_t* language)>& step) {
        for (const bool colour : {false, true}) {
            SCOPED_TRACE(colour ? "colour sample" : "sample");
            if (colour)
                UseColourPrinter();
            else
                UseSamplePrinter();
            if (HasFatalFailure())
                return;
            for (const char16_t* language : {u"us", u"jp"}) {
                SCOPED_TRACE(Narrow(language));
                RepairListsIn(language);
                step(colour, language);
                if (HasFatalFailure())
                    return;
            }
        }
    }

    // The presets stored for the printer.
    int StoredPresets() {
        SettingContext* ctx = StgOpenContext(printer, printer, nullptr, kKindGeneral);
        const int count = ctx != nullptr ? CfgGetPresetCount(ctx) : -1;
        StgCloseContext(ctx);
        StgFlushContextCaches(TRUE);
        return count;
    }

    // The stamp and custom-size lists are kept per interface language; the
    // printer was set up in English.  A printer set up in the walk's
    // language has its default lists in that language as well.
    void RepairListsIn(const char16_t* language) {
        CfgSetLanguageCodeForTest(language);
        SettingContext* ctx = StgOpenContext(printer, printer, nullptr, kKindGeneral);
        ASSERT_NE(ctx, nullptr);
        CfgRepairStoredLists(ctx);
        StgCloseContext(ctx);
        StgFlushContextCaches(TRUE);
    }

    Walk Document(const char16_t* language, SHORT orientation = 0) {
        RepairListsIn(language);
        Walk walk;
        walk.sheet = true;
        walk.japanese = std::u16string(language) == u"jp";
        // The application's device mode, turned when an orientation is given.
        std::vector<BYTE> in(StgDevmodeSize, 0);
        UiDocumentProperties(nullptr, printer, name.data(), Dm(in), nullptr, DM_OUT_BUFFER);
        if (orientation != 0) {
            Dm(in)->dmOrientation = orientation;
            Dm(in)->dmFields |= DM_ORIENTATION;
        }
        zelp::platform::SetWindowStallHook([&](HWND sheet) { WalkSheet(walk, sheet); });
        std::vector<BYTE> out(StgDevmodeSize, 0);
        UiDocumentProperties(nullptr, printer, name.data(), Dm(out),
                             orientation != 0 ? Dm(in) : nullptr,
                             DM_PROMPT | DM_OUT_BUFFER | (orientation != 0 ? DM_IN_BUFFER : 0));
        zelp::platform::SetWindowStallHook({});
        return walk;
    }
    Walk Device(const char16_t* language) {
        CfgSetLanguageCodeForTest(language);
        Walk walk;
        walk.sheet = true;
        walk.japanese = std::u16string(language) == u"jp";
        zelp::platform::SetWindowStallHook([&](HWND sheet) { WalkSheet(walk, sheet); });
        UiPrinterProperties(nullptr, printer);
        zelp::platform::SetWindowStallHook({});
        return walk;
    }
    // Opens the document sheet as an application does, the hook called
    // with each window that waits for the user.
    template <typename Hook> void PlayDocumentSheet(Hook hook) {
        zelp::platform::SetWindowStallHook(hook);
        std::vector<BYTE> out(StgDevmodeSize, 0);
        UiDocumentProperties(nullptr, printer, name.data(), Dm(out), nullptr,
                             DM_PROMPT | DM_OUT_BUFFER);
        zelp::platform::SetWindowStallHook({});
    }
    std::u16string name = kPrinter;
};

// Every preset drop-down the walk saw lists the stored presets.
void ExpectPresetChoices(const Walk& walk, int presets) {
    EXPECT_FALSE(walk.presetChoices.empty());
    for (const auto& [id, entries] : walk.presetChoices)
        EXPECT_EQ(entries, presets) << "preset drop-down " << id;
}

// The walk checked each page it reached with its controls in sight.
void ExpectPagesInSight(const Walk& walk) {
    for (WORD page : walk.pagesSeen)
        EXPECT_GT(walk.shown.contains(page) ? walk.shown.at(page) : 0, 0) << "page " << page;
}

// Each known fault of a page the walks checked is still there in one of
// them: a mended one leaves the table.
void ExpectKnownFaultsSeen(const std::set<std::size_t>& known, const std::set<WORD>& pages) {
    for (std::size_t r = 0; r < std::size(kKnownFaults); ++r) {
        const KnownFault& k = kKnownFaults[r];
        if (!pages.contains(k.page))
            continue;
        EXPECT_TRUE(known.contains(r)) << "page " << k.page << " control " << k.control << " \""
                                       << k.what << "\" is mended: its row leaves the known faults";
    }
}

std::string Faults(const Walk& walk) {
    std::string out;
    for (const std::string& f : walk.faults)
        out += f + "\n";
    return out;
}

TEST_F(SheetWalkTest, EveryPageOfBothSheetsReadsInBothLanguages) {
    UseSamplePrinter();
    if (HasFatalFailure())
        return;
    const int presets = StoredPresets();
    EXPECT_GT(presets, 0);
    // (a known fault of one language, the English names of the default
    // custom sizes, is seen in the other's walk only)
    std::set<std::size_t> known;
    std::set<WORD> pages;
    for (const char16_t* language : {u"us", u"jp"}) {
        SCOPED_TRACE(Narrow(language));
        Walk doc = Document(language);
        EXPECT_EQ(doc.tabs, 9);
        EXPECT_EQ(doc.tabsReached, doc.tabs);
        EXPECT_EQ(doc.pagesSeen,
                  (std::set<WORD>{1001, 1002, 1003, 1004, 1042, 1005, 1006, 1010, 4023}));
        EXPECT_TRUE(doc.faults.empty()) << Faults(doc);
        known.insert(doc.known.begin(), doc.known.end());
        pages.insert(doc.pagesSeen.begin(), doc.pagesSeen.end());
        ExpectPagesInSight(doc);
        EXPECT_GT(doc.setupTrays, 0);
        // the sample's memory (its options page's memory list names it)
        EXPECT_EQ(Narrow(doc.totalMemory),
                  Narrow(std::u16string(language == std::u16string(u"us")
                                            ? u"Total memory:"
                                            : u"\u7DCF\u30E1\u30E2\u30EA\u30FC:") +
                         u" 256 MB"));
        EXPECT_EQ(doc.presetRows, presets);
        ExpectPresetChoices(doc, presets);
        Walk dev = Device(language);
        EXPECT_EQ(dev.tabs, 3);
        EXPECT_EQ(dev.tabsReached, dev.tabs);
        EXPECT_EQ(dev.pagesSeen, (std::set<WORD>{1011, 1008, 4019}));
        EXPECT_TRUE(dev.faults.empty()) << Faults(dev);
        ExpectPagesInSight(dev);
    }
    ExpectKnownFaultsSeen(known, pages);
}

// The colour sample offers more settings on the same pages: its texts fit
// and its lists are named as well.
TEST_F(SheetWalkTest, EveryPageOfTheColourSampleReadsInBothLanguages) {
    UseColourPrinter();
    if (HasFatalFailure())
        return;
    const int presets = StoredPresets();
    EXPECT_GT(presets, 0);
    for (const char16_t* language : {u"us", u"jp"}) {
        SCOPED_TRACE(Narrow(language));
        Walk doc = Document(language);
        EXPECT_GE(doc.tabs, 9);
        EXPECT_EQ(doc.tabsReached, doc.tabs);
        EXPECT_TRUE(doc.faults.empty()) << Faults(doc);
        // its colour engine keeps the colour balance, its units their controls
        EXPECT_GT(doc.functionShown[kColourEngine], 0);
        EXPECT_GT(doc.functionShown[kFinisher50], 0);
        EXPECT_GT(doc.functionShown[kPunchUnit], 0);
        EXPECT_GT(doc.functionShown[kFoldingFinisher], 0);
        ExpectPagesInSight(doc);
        EXPECT_EQ(doc.presetRows, presets);
        ExpectPresetChoices(doc, presets);
        Walk dev = Device(language);
        EXPECT_GE(dev.tabs, 3);
        EXPECT_EQ(dev.tabsReached, dev.tabs);
        EXPECT_TRUE(dev.faults.empty()) << Faults(dev);
        ExpectPagesInSight(dev);
    }
}

// The presets page and its Change..., which opens the preset-editing sheet.
constexpr WORD kPresetPage = 1001;
constexpr WORD kPresetChange = 2003;

// The document sheet presses Change... on its presets page; the walk then
// walks the preset-editing sheet it opens.
struct PresetSheetWalk {
    bool pressed = false;
    Walk walk;
};

void WalkPresetSheet(PresetSheetWalk& w, HWND window) {
    HWND tab = GetDlgItem(window, ID_SHEET_TABCONTROL);
    if (tab == nullptr)
        return;
    if (w.pressed) {
        WalkSheet(w.walk, window);
        return;
    }
    w.pressed = true;
    SettingContext* ctx = nullptr;
    PageRecord* page = nullptr;
    if (!ClickTab(tab, 0))
        return;
    Settle();
    if (ShownPage(window, &ctx, &page) == nullptr || page->pageId != kPresetPage)
        return;
    HWND change = GetDlgItem(page->hwnd, kPresetChange);
    RECT r{};
    GetClientRect(change, &r);
    ClickAt(change, r.right / 2, r.bottom / 2);
    Settle();
}

// The preset-editing sheet reads as the document sheet does, in both
// languages, and its buttons show their captions whole: the settings of
// the first preset are saved as a new one.
TEST_F(SheetWalkTest, ThePresetEditingSheetReadsInBothLanguages) {
    UseSamplePrinter();
    if (HasFatalFailure())
        return;
    for (const char16_t* language : {u"us", u"jp"}) {
        SCOPED_TRACE(Narrow(language));
        RepairListsIn(language);
        PresetSheetWalk w;
        w.walk.sheet = true;
        w.walk.japanese = std::u16string(language) == u"jp";
        PlayDocumentSheet([&](HWND window) { WalkPresetSheet(w, window); });
        EXPECT_TRUE(w.pressed);
        EXPECT_GT(w.walk.tabs, 0);
        EXPECT_EQ(w.walk.tabsReached, w.walk.tabs);
        EXPECT_TRUE(w.walk.faults.empty()) << Faults(w.walk);
        ExpectPagesInSight(w.walk);
        EXPECT_TRUE(w.walk.sheetButtons.contains(
            language == std::u16string(u"us")
                ? u"Save as New Preset"
                : u"\u65B0\u898F\u30D7\u30EA\u30BB\u30C3\u30C8\u3068\u3057\u3066\u4FDD\u5B58"));
    }
}

// Each button of the sheets' pages that names a dialog opens it, with its
// lists filled and its texts fitting, in both languages, on both samples;
// the colour sample's margin dialog keeps its duplex margins.
TEST_F(SheetWalkTest, EachDialogButtonOpensItsDialog) {
    std::set<std::size_t> known; // the rows of the known faults the walks saw
    std::set<WORD> pages;
    // the quality summary of each language: the same on both samples, whose
    // settings it shows are the same
    std::map<std::u16string, std::u16string> quality;
    OnEachSampleAndLanguage([&](bool colour, const char16_t* language) {
        DialogWalk walk;
        walk.checks.japanese = std::u16string(language) == u"jp";
        PlayDocumentSheet([&](HWND w) { PressDialogButtons(walk, w); });
        ExpectDialogsOpened(walk);
        ExpectDialogWords(walk);
        EXPECT_TRUE(walk.checks.faults.empty()) << Faults(walk.checks);
        known.insert(walk.checks.known.begin(), walk.checks.known.end());
        pages.insert(walk.checks.pagesSeen.begin(), walk.checks.pagesSeen.end());
        ExpectPagesInSight(walk.checks);
        EXPECT_EQ(walk.positions, 4); // the four edges
        EXPECT_FALSE(walk.quality.empty());
        if (!quality.try_emplace(language, walk.quality).second) {
            EXPECT_EQ(Narrow(walk.quality), Narrow(quality[language]));
        }
        EXPECT_EQ(walk.checks.functionShown[kDuplexUnit] > 0, colour);
        DialogWalk device;
        device.rows = kDeviceDialogButtons;
        device.checks.japanese = walk.checks.japanese;
        zelp::platform::SetWindowStallHook([&](HWND w) { PressDialogButtons(device, w); });
        UiPrinterProperties(nullptr, printer);
        zelp::platform::SetWindowStallHook({});
        ExpectDialogsOpened(device);
        EXPECT_TRUE(device.checks.faults.empty()) << Faults(device.checks);
        known.insert(device.checks.known.begin(), device.checks.known.end());
        pages.insert(device.checks.pagesSeen.begin(), device.checks.pagesSeen.end());
        ExpectPagesInSight(device.checks);
        // the dialogs the dialogs' buttons open are read too: the settings
        // summaries of the presets dialog and of the limitations show the
        // settings they sum up
        EXPECT_TRUE(walk.checks.pagesSeen.contains(kUnitPage));
        EXPECT_FALSE(walk.summaries[kPresetsDialog].empty());
        EXPECT_TRUE(device.checks.pagesSeen.contains(kLimitationSummary));
        EXPECT_FALSE(device.summaries[kLimitationSummary].empty());
    });
    ExpectKnownFaultsSeen(known, pages);
}

// Every push button in sight and enabled on both sheets of both samples,
// in both languages, opens a window: its dialog, or a message that says why
// not.  One that the printer offers nothing behind is hidden, or greyed with
// the reason its information icon tells.
TEST_F(SheetWalkTest, EveryButtonInSightOpensAWindow) {
    OnEachSampleAndLanguage([&](bool, const char16_t*) {
        ButtonWalk doc;
        zelp::platform::SetWindowStallHook([&](HWND w) { PressEveryButton(doc, w); });
        std::vector<BYTE> out(StgDevmodeSize, 0);
        UiDocumentProperties(nullptr, printer, name.data(), Dm(out), nullptr,
                             DM_PROMPT | DM_OUT_BUFFER);
        ButtonWalk dev;
        zelp::platform::SetWindowStallHook([&](HWND w) { PressEveryButton(dev, w); });
        UiPrinterProperties(nullptr, printer);
        zelp::platform::SetWindowStallHook({});
        EXPECT_GT(doc.pressed, 0);
        EXPECT_GT(dev.pressed, 0);
        std::string silent;
        for (const std::string& s : doc.silent)
            silent += "document sheet " + s + "\n";
        for (const std::string& s : dev.silent)
            silent += "device sheet " + s + "\n";
        EXPECT_TRUE(silent.empty()) << "buttons that open nothing:\n" << silent;
        std::string unexplained;
        for (const std::string& s : doc.unexplained)
            unexplained += "document sheet " + s + "\n";
        for (const std::string& s : dev.unexplained)
            unexplained += "device sheet " + s + "\n";
        EXPECT_TRUE(unexplained.empty()) << "greyed buttons with no reason:\n" << unexplained;
        // every dialog a press opens is one the dialog walk opens and reads
        std::set<WORD> read;
        for (const std::span<const DialogButton> rows :
             {std::span<const DialogButton>(kDialogButtons),
              std::span<const DialogButton>(kDeviceDialogButtons)})
            for (const DialogButton& row : rows)
                read.insert(row.dialog);
        std::string unread;
        for (const ButtonWalk* walk : {&doc, &dev})
            for (const auto& [dialog, button] : walk->dialogs)
                if (!read.contains(dialog))
                    unread += "dialog " + std::to_string(dialog) + " of " + button + "\n";
        EXPECT_TRUE(unread.empty()) << "dialogs the dialog walk does not read:\n" << unread;
    });
}

// The Units... buttons of the margins and the custom sizes dialogs, the
// page and the button that open each dialog, and an edit of a length in it.
struct UnitsButton {
    WORD page, check, button, dialog, units, length;
};
constexpr UnitsButton kUnitsButtons[] = {
    {1003, 2103, 2104, 1024, 2505, 2396}, // Margins...: the left/right margin
    {1010, 0, 2158, 1017, 2366, 2392},    // Custom Sizes...: the length in inches
};
// The display-unit dialog's millimetre button.
constexpr WORD kMillimetres = 2182;

// The walk of one Units... button: where it stands, the dialogs it opened
// and the length the dialog shows after millimetres are chosen.
struct UnitsWalk {
    UnitsButton row{};
    bool pressed = false;
    WORD unitsOpened = 0;
    std::u16string before, after;
};

void PressUnits(UnitsWalk& w, HWND window) {
    HWND tab = GetDlgItem(window, ID_SHEET_TABCONTROL);
    SettingContext* ctx = nullptr;
    if (tab != nullptr) {
        if (w.pressed)
            return;
        w.pressed = true;
        const int tabs = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
        PageRecord* page = nullptr;
        for (int i = 0; i < tabs && page == nullptr; ++i) {
            if (ClickTab(tab, i)) {
                Settle();
                if (ShownPage(window, &ctx, &page) == nullptr || page->pageId != w.row.page)
                    page = nullptr;
            }
        }
        if (page == nullptr)
            return;
        if (HWND check = GetDlgItem(page->hwnd, w.row.check);
            check != nullptr && SendMessageW(check, BM_GETCHECK, 0, 0) != BST_CHECKED)
            ClickAt(check, 4, 4);
        Settle();
        HWND button = GetDlgItem(page->hwnd, w.row.button);
        ASSERT_NE(button, nullptr);
        ClickAt(button, 4, 4);
        Settle();
        return;
    }
    PageRecord* page = DialogPage(window, &ctx);
    if (page == nullptr)
        return;
    if (page->pageId == kUnitPage) {
        w.unitsOpened = page->pageId;
        ClickAt(GetDlgItem(window, kMillimetres), 4, 4);
        Settle();
        ClickAt(GetDlgItem(window, IDOK), 4, 4);
        Settle();
        return;
    }
    if (page->pageId != w.row.dialog)
        return;
    w.before = TextOf(GetDlgItem(window, w.row.length));
    HWND units = GetDlgItem(window, w.row.units);
    ASSERT_NE(units, nullptr);
    EXPECT_NE(IsWindowVisible(units), 0);
    EXPECT_NE(IsWindowEnabled(units), 0);
    ClickAt(units, 4, 4);
    Settle();
    // the lengths now show in millimetres (the custom size's in the edit
    // of millimetres that takes the inch edit's place)
    HWND length = GetDlgItem(window, w.row.length);
    if (IsWindowVisible(length) == 0)
        length = GetDlgItem(window, 2220);
    w.after = TextOf(length);
}

// Each Units... button opens the display-unit dialog; millimetres chosen
// there, its dialog shows its lengths in millimetres.
TEST_F(SheetWalkTest, EachUnitsButtonOpensTheDisplayUnitDialog) {
    UseColourPrinter();
    if (HasFatalFailure())
        return;
    for (const UnitsButton& row : kUnitsButtons) {
        SCOPED_TRACE(testing::Message() << "button " << row.units << " of dialog " << row.dialog);
        UnitsWalk w;
        w.row = row;
        PlayDocumentSheet([&](HWND window) { PressUnits(w, window); });
        EXPECT_EQ(w.unitsOpened, kUnitPage);
        EXPECT_NE(w.before.find(u"in"), std::u16string::npos) << Narrow(w.before);
        EXPECT_NE(w.after.find(u"mm"), std::u16string::npos) << Narrow(w.after);
    }
}

// The scale boxes of the basic and preset pages: the one zoom, the vertical
// and the horizontal zoom; the basic page's scaling switch and the list of
// how it scales, whose options say which of the boxes apply.
constexpr WORD kBasicPage = 1002;
constexpr WORD kBasicScaleBoxes[] = {2049, 2419, 2421};
constexpr WORD kPresetScaleBoxes[] = {2020, 2415, 2417};
constexpr WORD kScaleSwitch = 2069;
constexpr WORD kScaleKind = 2070;
constexpr LRESULT kOneZoom = 62;
constexpr LRESULT kSeparateZooms = 63;

// Which of the scale boxes take a value (one zoom, vertical, horizontal):
// on the basic page before the scaling is switched on, once the one zoom and
// then the separate zooms are picked in the list with the arrow keys, and
// on the preset page after that; then on both pages once the scaling is
// switched off again with the separate zooms still picked.  And whether the
// list takes a choice while the scaling is off, first and again.
struct ScaleWalk {
    bool played = false;
    std::vector<bool> before, oneZoom, separate, presetSeparate, offAgain, presetOffAgain;
    bool listBefore = true, listOffAgain = true;
};

std::vector<bool> ScaleBoxesEnabled(HWND page, std::span<const WORD> boxes) {
    std::vector<bool> out;
    for (WORD id : boxes)
        out.push_back(IsWindowEnabled(GetDlgItem(page, id)) != 0);
    return out;
}

// The page of the sheet that a click on its tab shows.
PageRecord* ShowPage(HWND window, HWND tab, WORD pageId) {
    SettingContext* ctx = nullptr;
    PageRecord* page = nullptr;
    const int tabs = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < tabs; ++i)
        if (ClickTab(tab, i) && (Settle(), ShownPage(window, &ctx, &page)) != nullptr &&
            page->pageId == pageId)
            return page;
    return nullptr;
}

// Moves the list's choice with the arrow keys until it holds the option.
void PickWithKeys(HWND list, LRESULT option) {
    const auto count = SendMessageW(list, CB_GETCOUNT, 0, 0);
    SetFocus(list);
    SendMessageW(list, WM_KEYDOWN, VK_HOME, 0);
    Settle();
    for (LRESULT k = 0; k < count; ++k) {
        const auto at = SendMessageW(list, CB_GETCURSEL, 0, 0);
        if (SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(at), 0) == option)
            break;
        SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
        Settle();
    }
    Settle();
}

void PickZooms(ScaleWalk& w, HWND window) {
    HWND tab = GetDlgItem(window, ID_SHEET_TABCONTROL);
    if (tab == nullptr || w.played)
        return;
    w.played = true;
    PageRecord* page = ShowPage(window, tab, kBasicPage);
    if (page == nullptr)
        return;
    HWND list = GetDlgItem(page->hwnd, kScaleKind);
    w.before = ScaleBoxesEnabled(page->hwnd, kBasicScaleBoxes);
    w.listBefore = IsWindowEnabled(list) != 0;
    HWND check = GetDlgItem(page->hwnd, kScaleSwitch);
    if (SendMessageW(check, BM_GETCHECK, 0, 0) != BST_CHECKED)
        ClickAt(check, 4, 4);
    Settle();
    PickWithKeys(list, kOneZoom);
    w.oneZoom = ScaleBoxesEnabled(page->hwnd, kBasicScaleBoxes);
    PickWithKeys(list, kSeparateZooms);
    w.separate = ScaleBoxesEnabled(page->hwnd, kBasicScaleBoxes);
    if (PageRecord* presets = ShowPage(window, tab, kPresetPage))
        w.presetSeparate = ScaleBoxesEnabled(presets->hwnd, kPresetScaleBoxes);
    page = ShowPage(window, tab, kBasicPage);
    if (page == nullptr)
        return;
    check = GetDlgItem(page->hwnd, kScaleSwitch);
    if (SendMessageW(check, BM_GETCHECK, 0, 0) != BST_CHECKED)
        return;
    ClickAt(check, 4, 4);
    Settle();
    w.offAgain = ScaleBoxesEnabled(page->hwnd, kBasicScaleBoxes);
    w.listOffAgain = IsWindowEnabled(GetDlgItem(page->hwnd, kScaleKind)) != 0;
    if (PageRecord* presets = ShowPage(window, tab, kPresetPage))
        w.presetOffAgain = ScaleBoxesEnabled(presets->hwnd, kPresetScaleBoxes);
}

// The quality page and the sheet of the user settings its Edit... opens.
constexpr WORD kQualityPage = 1006;
constexpr UiPage kUserQualityPage = UiPage::ZPD_IDD_DIALOG_USER_PQC;

// The title of the user settings sheet and the names of its tabs.
struct UserSettingsWalk {
    bool played = false;
    std::u16string title;
    std::vector<std::u16string> tabs;
};

// On the document sheet: shows the quality page and opens the user settings
// from it (its Edit... is greyed on the samples, which offer no user quality
// to edit); on the user settings sheet: notes its title and tabs.
void OpenUserSettings(UserSettingsWalk& w, HWND window) {
    HWND tab = GetDlgItem(window, ID_SHEET_TABCONTROL);
    if (tab == nullptr)
        return;
    if (w.played) {
        w.title = TextOf(window);
        const int tabs = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < tabs; ++i) {
            char16_t text[128] = {};
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = 127;
            SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(i),
                         reinterpret_cast<LPARAM>(&item));
            w.tabs.emplace_back(text);
        }
        return;
    }
    w.played = true;
    if (PageRecord* quality = ShowPage(window, tab, kQualityPage)) {
        auto* ctx = reinterpret_cast<SettingContext*>(GetWindowLongPtrW(quality->hwnd, DWLP_USER));
        UiOpenSubDialogPage(ctx, kUserQualityPage, quality->hwnd);
    }
}

// The user settings open as one sheet of their three pages, titled with
// what it edits: the user quality its first tab names, in both languages.
TEST_F(SheetWalkTest, TheUserSettingsSheetIsTitledByTheQualityItEdits) {
    UseColourPrinter();
    if (HasFatalFailure())
        return;
    for (const char16_t* language : {u"us", u"jp"}) {
        SCOPED_TRACE(Narrow(language));
        RepairListsIn(language);
        UserSettingsWalk w;
        PlayDocumentSheet([&](HWND window) { OpenUserSettings(w, window); });
        ASSERT_EQ(w.tabs.size(), 3u);
        EXPECT_EQ(w.title, w.tabs[0]) << Narrow(w.title) << " / " << Narrow(w.tabs[0]);
    }
}

// A greyed button's dialog, which its description names: the page of the
// button and the dialog's page.
struct GreyedButtonDialog {
    WORD page;
    UiPage dialog;
};
constexpr GreyedButtonDialog kGreyedButtonDialogs[] = {
    {1002, UiPage::ZPD_IDD_DIALOG_EXTENSIONS}, // Options...: the extension unit
    {1004, UiPage::ZPD_IDD_DIALOG_FOLDING},    // Settings...: the folding unit
    {1006, UiPage::ZPD_IDD_DIALOG_USER_PQC},   // Edit...: the user settings, a sheet of three pages
};

// The walk of the greyed buttons' dialogs: each one's controls checked as a
// dialog's, those of the user settings sheet's pages as a sheet's.
struct GreyedDialogsWalk {
    bool played = false;
    Walk dialogs;
    Walk sheet;
};

void OpenGreyedButtonsDialogs(GreyedDialogsWalk& w, HWND window) {
    HWND tab = GetDlgItem(window, ID_SHEET_TABCONTROL);
    if (tab == nullptr) {
        SettingContext* ctx = nullptr;
        if (PageRecord* page = DialogPage(window, &ctx)) {
            Settle();
            CheckPage(w.dialogs, ctx, page);
        }
        return;
    }
    if (w.played) {
        const int tabs = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < tabs; ++i) {
            SettingContext* ctx = nullptr;
            PageRecord* page = nullptr;
            if (ClickTab(tab, i) && (Settle(), ShownPage(window, &ctx, &page)) != nullptr)
                CheckPage(w.sheet, ctx, page);
        }
        return;
    }
    w.played = true;
    for (const GreyedButtonDialog& row : kGreyedButtonDialogs) {
        if (PageRecord* page = ShowPage(window, tab, row.page)) {
            auto* ctx = reinterpret_cast<SettingContext*>(GetWindowLongPtrW(page->hwnd, DWLP_USER));
            UiOpenSubDialogPage(ctx, row.dialog, page->hwnd);
            Settle();
        }
    }
}

// The dialogs the samples' greyed buttons would open read as every other
// dialog does, on both samples, in both languages.
TEST_F(SheetWalkTest, TheDialogsOfTheGreyedButtonsRead) {
    std::set<std::size_t> known;
    std::set<WORD> pages;
    OnEachSampleAndLanguage([&](bool, const char16_t* language) {
        GreyedDialogsWalk w;
        w.dialogs.japanese = w.sheet.japanese = std::u16string(language) == u"jp";
        w.sheet.sheet = true;
        PlayDocumentSheet([&](HWND window) { OpenGreyedButtonsDialogs(w, window); });
        for (const Walk* walk : {&w.dialogs, &w.sheet}) {
            EXPECT_TRUE(walk->faults.empty()) << Faults(*walk);
            known.insert(walk->known.begin(), walk->known.end());
            pages.insert(walk->pagesSeen.begin(), walk->pagesSeen.end());
        }
        EXPECT_EQ(w.dialogs.pagesSeen, (std::set<WORD>{4033, 4034}));
        EXPECT_EQ(w.sheet.pagesSeen, (std::set<WORD>{1021, 1038, 1029}));
    });
    ExpectKnownFaultsSeen(known, pages);
}

// The user settings' Settings frame spans two columns; the rows at the foot
// of both (grey mode on the left, image and dithering on the right) hide.
constexpr WORD kUserSettingsFrame = 2261;
constexpr WORD kUserSettingsFootRows[] = {2259, 2260, 2252, 2253, 2278, 2257, 2258, 2709};

struct WideFrameWalk {
    bool played = false;
    bool hidden = false;
    std::vector<std::string> before, after; // the frame checks' faults
    LONG rise = 0;                          // pixels the frame's lower edge moved up
};

std::vector<std::string> FrameFaults(PageRecord* page) {
    std::vector<std::string> out;
    CheckFrameFeet(page, [&](WORD id, const std::string& what) {
        out.push_back(std::to_string(id) + ": " + what);
    });
    return out;
}

void HideFootRowsOfAWideFrame(WideFrameWalk& w, HWND window) {
    HWND tab = GetDlgItem(window, ID_SHEET_TABCONTROL);
    if (tab == nullptr || w.hidden)
        return;
    if (w.played) {
        // the user settings sheet: its first page
        SettingContext* ctx = nullptr;
        PageRecord* page = nullptr;
        if (!ClickTab(tab, 0) || (Settle(), ShownPage(window, &ctx, &page)) == nullptr ||
            PageOf(*page) != kUserQualityPage)
            return;
        w.hidden = true;
        w.before = FrameFaults(page);
        HWND frame = GetDlgItem(page->hwnd, kUserSettingsFrame);
        const RECT was = PlaceOnPage(page, frame);
        for (WORD id : kUserSettingsFootRows)
            ShowWindow(GetDlgItem(page->hwnd, id), SW_HIDE);
        UiCloseHiddenRows(page);
        w.after = FrameFaults(page);
        w.rise = was.bottom - PlaceOnPage(page, frame).bottom;
        return;
    }
    w.played = true;
    if (PageRecord* page = ShowPage(window, tab, 1006)) {
        auto* ctx = reinterpret_cast<SettingContext*>(GetWindowLongPtrW(page->hwnd, DWLP_USER));
        UiOpenSubDialogPage(ctx, kUserQualityPage, page->hwnd);
        Settle();
    }
}

// A frame that spans two columns ends under the rows left in sight when
// rows at the foot of both hide, as a frame of one column does.
TEST_F(SheetWalkTest, AFrameOfTwoColumnsEndsUnderTheRowsLeftInSight) {
    UseColourPrinter();
    if (HasFatalFailure())
        return;
    WideFrameWalk w;
    PlayDocumentSheet([&](HWND window) { HideFootRowsOfAWideFrame(w, window); });
    ASSERT_TRUE(w.hidden);
    EXPECT_TRUE(w.before.empty()) << ::testing::PrintToString(w.before);
    EXPECT_TRUE(w.after.empty()) << ::testing::PrintToString(w.after);
    EXPECT_GT(w.rise, 0);
}

// The boxes that apply take a value and the others stand greyed: under the
// one zoom the vertical and horizontal boxes, under separate zooms the one
// zoom's box, on both pages that show them, although the one zoom and the
// horizontal zoom are one setting.  While the scaling is off its list is
// greyed and the boxes stand as under the one zoom (a zoom typed turns the
// scaling on), whatever the list held when it was switched off; on both
// samples.
TEST_F(SheetWalkTest, TheScaleBoxesThatApplyTakeAValue) {
    for (const bool colour : {false, true}) {
        SCOPED_TRACE(colour ? "colour sample" : "sample");
        if (colour)
            UseColourPrinter();
        else
            UseSamplePrinter();
        if (HasFatalFailure())
            return;
        ScaleWalk w;
        PlayDocumentSheet([&](HWND window) { PickZooms(w, window); });
        EXPECT_EQ(w.before, (std::vector<bool>{true, false, false}));
        EXPECT_FALSE(w.listBefore) << "the scaling list takes a choice while the scaling is off";
        EXPECT_EQ(w.oneZoom, (std::vector<bool>{true, false, false}));
        EXPECT_EQ(w.separate, (std::vector<bool>{false, true, true}));
        EXPECT_EQ(w.presetSeparate, (std::vector<bool>{false, true, true}));
        EXPECT_EQ(w.offAgain, (std::vector<bool>{true, false, false}));
        EXPECT_EQ(w.presetOffAgain, (std::vector<bool>{true, false, false}));
        EXPECT_FALSE(w.listOffAgain)
            << "the scaling list takes a choice once the scaling is switched off";
    }
}

// Faults planted on the pages as a layout gone wrong would leave them: the
// walk's picture checks see each, and nothing of them before.
struct Plant {
    WORD page;
    WORD control;
    const char* what; // the start of what the walk says of it
};
constexpr WORD kStandardIcon = 2121, kPhotoIcon = 2123, kSpeedIcon = 2564, kNupOrder = 2085;
constexpr WORD kCoversPage = 1042, kKindHeading = 2736;
constexpr Plant kPlants[] = {
    // the standard and photo icons trade places: each stands beside the
    // other's mode
    {1006, kStandardIcon, "an icon"},
    {1006, kPhotoIcon, "an icon"},
    // the speed icon squeezed to half its width
    {1006, kSpeedIcon, "a picture drawn"},
    // the page order list of the layout page, narrowed to a third
    {1003, kNupOrder, "the picture name"},
    // the chapter sheets' "Kind" heading running into the next column
    {kCoversPage, kKindHeading, "the heading"},
};

struct PlantWalk {
    bool played = false;
    std::map<WORD, std::vector<std::string>> before, after; // by page
};

std::vector<std::string> PictureFaults(SettingContext* ctx, PageRecord* page) {
    std::vector<std::string> out;
    auto fault = [&](WORD id, const std::string& what) {
        out.push_back(std::to_string(id) + ": " + what);
    };
    // (the icons' places first: taking the picture lays the page out anew)
    CheckIconRows(ctx, page, fault);
    const PagePicture picture(page);
    CheckPictureShapes(ctx, page, picture, fault);
    CheckPictureNames(ctx, page, fault);
    CheckColumnHeadings(page, picture, fault);
    return out;
}

void Replace(HWND window, LONG dx, LONG width) {
    RECT r{};
    GetWindowRect(window, &r);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    MoveWindow(window, r.left + dx, r.top, width, r.bottom - r.top, TRUE);
}

void PlantFaults(PlantWalk& w, HWND window) {
    HWND tab = GetDlgItem(window, ID_SHEET_TABCONTROL);
    if (tab == nullptr || w.played)
        return;
    w.played = true;
    const int tabs = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < tabs; ++i) {
        SettingContext* ctx = nullptr;
        PageRecord* page = nullptr;
        if (!ClickTab(tab, i) || (Settle(), ShownPage(window, &ctx, &page)) == nullptr ||
            (page->pageId != 1006 && page->pageId != 1003 && page->pageId != kCoversPage))
            continue;
        w.before[page->pageId] = PictureFaults(ctx, page);
        HWND at = page->hwnd;
        if (page->pageId == 1006) {
            RECT standard{}, photo{};
            GetWindowRect(GetDlgItem(at, kStandardIcon), &standard);
            GetWindowRect(GetDlgItem(at, kPhotoIcon), &photo);
            const LONG down = photo.top - standard.top;
            for (const auto& [id, dy] : {std::pair{kStandardIcon, down}, {kPhotoIcon, -down}}) {
                RECT r{};
                HWND icon = GetDlgItem(at, id);
                GetWindowRect(icon, &r);
                MapWindowPoints(nullptr, at, reinterpret_cast<POINT*>(&r), 2);
                MoveWindow(icon, r.left, r.top + dy, r.right - r.left, r.bottom - r.top, TRUE);
            }
            RECT speed{};
            GetWindowRect(GetDlgItem(at, kSpeedIcon), &speed);
            Replace(GetDlgItem(at, kSpeedIcon), 0, (speed.right - speed.left) / 2);
        } else if (page->pageId == kCoversPage) {
            // a heading longer than its column
            SetWindowTextW(GetDlgItem(at, kKindHeading), u"Kind of the sheet put in before it");
        } else {
            RECT list{};
            GetWindowRect(GetDlgItem(at, kNupOrder), &list);
            Replace(GetDlgItem(at, kNupOrder), 0, (list.right - list.left) / 3);
        }
        Settle();
        w.after[page->pageId] = PictureFaults(ctx, page);
    }
}

TEST_F(SheetWalkTest, ThePictureChecksSeePlantedFaults) {
    UseSamplePrinter();
    if (HasFatalFailure())
        return;
    PlantWalk w;
    PlayDocumentSheet([&](HWND window) { PlantFaults(w, window); });
    ASSERT_EQ(w.after.size(), 3u);
    auto said = [](const std::vector<std::string>& faults, const Plant& p) {
        const std::string start = std::to_string(p.control) + ": " + p.what;
        return std::any_of(faults.begin(), faults.end(),
                           [&](const std::string& f) { return f.starts_with(start); });
    };
    for (const Plant& p : kPlants) {
        SCOPED_TRACE(std::to_string(p.page) + " " + std::to_string(p.control));
        EXPECT_FALSE(said(w.before[p.page], p));
        EXPECT_TRUE(said(w.after[p.page], p)) << ::testing::PrintToString(w.after[p.page]);
    }
}

// The layout page with rows of its middle column hidden (its two-sided
// rows, then its border lines, then its N-up orders): the stamp's box, its
// list and the buttons that act on it rise into the middle column as one
// where they fit under it, and stay in their column where only a part of
// them would.
constexpr WORD kLayoutPage = 1003;
constexpr WORD kStampBox = 2088;
struct StampCase {
    std::vector<WORD> hidden;
    LONG column; // the column the stamp's rows stand in
};
const StampCase kStampCases[] = {
    {{2086, 2404, 2087, 2467}, 2},
    {{2086, 2404, 2087, 2467, 2084}, 2}, // room for the box and its list only
    {{2086, 2404, 2087, 2467, 2084, 2085, 2466}, 1},
};

struct StampWalk {
    bool played = false;
    std::vector<std::vector<std::string>> faults; // the row blocks' faults of each case
    std::vector<LONG> columns;                    // the stamp's column in each case
};

void HideRowsBesideTheStamp(StampWalk& w, HWND window) {
    HWND tab = GetDlgItem(window, ID_SHEET_TABCONTROL);
    if (tab == nullptr || w.played)
        return;
    w.played = true;
    PageRecord* page = ShowPage(window, tab, kLayoutPage);
    if (page == nullptr)
        return;
    for (const StampCase& c : kStampCases) {
        for (WORD id : c.hidden)
            ShowWindow(GetDlgItem(page->hwnd, id), SW_HIDE);
        UiCloseHiddenRows(page);
        std::vector<std::string> faults;
        CheckRowBlocks(page, [&](WORD id, const std::string& what) {
            faults.push_back(std::to_string(id) + ": " + what);
        });
        w.faults.push_back(faults);
        w.columns.push_back(ColumnOf(PlaceOnPage(page, GetDlgItem(page->hwnd, kStampBox))));
    }
}

TEST_F(SheetWalkTest, TheStampsRowsRiseAsOne) {
    OnEachSampleAndLanguage([&](bool, const char16_t*) {
        StampWalk w;
        PlayDocumentSheet([&](HWND window) { HideRowsBesideTheStamp(w, window); });
        ASSERT_EQ(w.columns.size(), std::size(kStampCases));
        for (std::size_t i = 0; i < w.columns.size(); ++i) {
            SCOPED_TRACE("case " + std::to_string(i));
            EXPECT_TRUE(w.faults[i].empty()) << ::testing::PrintToString(w.faults[i]);
            EXPECT_EQ(w.columns[i], kStampCases[i].column);
        }
    });
}

// Each picture list of the N-up, binding, staple and punch settings has a
// landscape twin: in either orientation exactly one of the two is shown,
// the one of that orientation, and both stand in the same place and show
// their options as pictures.
TEST_F(SheetWalkTest, OneListOfEachTwinPairShowsPerOrientation) {
    UseColourPrinter();
    if (HasFatalFailure())
        return;
    constexpr SHORT kPortrait = 1;
    constexpr SHORT kLandscape = 2;
    for (const SHORT orientation : {kPortrait, kLandscape}) {
        SCOPED_TRACE(orientation == kPortrait ? "portrait" : "landscape");
        Walk doc = Document(u"us", orientation);
        for (const TwinPair& pair : kTwins) {
            SCOPED_TRACE(testing::Message() << "page " << pair.page << " list " << pair.portrait);
            ASSERT_TRUE(doc.twins.contains(pair.portrait));
            ASSERT_TRUE(doc.twins.contains(pair.landscape));
            const Seen& upright = doc.twins[pair.portrait];
            const Seen& turned = doc.twins[pair.landscape];
            EXPECT_EQ(upright.visible, orientation == kPortrait);
            EXPECT_EQ(turned.visible, orientation == kLandscape);
            EXPECT_TRUE(upright.pictures);
            EXPECT_TRUE(turned.pictures);
            EXPECT_EQ(upright.place.left, turned.place.left);
            EXPECT_EQ(upright.place.top, turned.place.top);
            EXPECT_EQ(upright.place.right, turned.place.right);
            EXPECT_EQ(upright.place.bottom, turned.place.bottom);
        }
    }
}

// The mouse comes to rest over the middle of a window, as a person moves it
// there: the cursor moves and the window under it is asked what it is.
void HoverOver(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    const POINT screen{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    SetCursorPos(screen.x, screen.y);
    HWND hit = WindowFromPoint(screen);
    if (hit == nullptr)
        return;
    POINT at = screen;
    ScreenToClient(hit, &at);
    SendMessageW(hit, WM_SETCURSOR, reinterpret_cast<WPARAM>(hit),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    PostMessageW(hit, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
}

// Dispatches what is queued but lets no timer come due: what happens within
// the second before a tooltip shows.
void SettleWithinTheSecond() {
    MSG msg{};
    for (int k = 0; k < kSettleMessages; ++k) {
        if (PeekMessageW(&msg, nullptr, WM_NULL + 1, WM_TIMER - 1, PM_REMOVE) == FALSE &&
            PeekMessageW(&msg, nullptr, WM_TIMER + 1, 0xFFFF, PM_REMOVE) == FALSE)
            break;
        DispatchMessageW(&msg);
    }
}

// The person waits a few seconds: everything queued and every timer that
// comes due in them is dispatched.
void WaitSeconds(std::uint64_t seconds) {
    const std::uint64_t until = zelp::platform::WindowClock() + seconds * 1000;
    MSG msg{};
    for (int k = 0; k < 10 * kSettleMessages && zelp::platform::WindowClock() < until &&
                    PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) != FALSE;
         ++k)
        DispatchMessageW(&msg);
}

// A control of the shown page whose hover leaves a tooltip waiting for its
// second (skip: a control not to take), or null.
ControlRecord* HoverAControlWithATooltip(SettingContext* ctx, PageRecord* page,
                                         const ControlRecord* skip = nullptr) {
    for (ControlRecord& control : StgControlsOf(page)) {
        if (&control == skip || control.hwnd == nullptr || IsWindowVisible(control.hwnd) == 0 ||
            control.tooltipId == 0)
            continue;
        HoverOver(control.hwnd);
        SettleWithinTheSecond();
        if (ctx->work->tooltipTimer != 0 && ctx->work->tooltipTarget == control.hwnd &&
            IsWindowVisible(ctx->work->tooltipWindow) == 0)
            return &control;
    }
    return nullptr;
}

// A tooltip waiting for its second belongs to the page whose control the
// mouse rests on: the page left before it shows takes it along, and one
// dropped as the mouse moves on leaves no timer of its page behind.
TEST_F(SheetWalkTest, APendingTooltipGoesWithItsPage) {
    UseSamplePrinter();
    if (HasFatalFailure())
        return;
    bool played = false;
    PlayDocumentSheet([&](HWND sheet) {
        HWND tab = GetDlgItem(sheet, ID_SHEET_TABCONTROL);
        if (tab == nullptr || played)
            return;
        played = true;
        SettingContext* ctx = nullptr;
        PageRecord* first = nullptr;
        HWND firstPage = ShownPage(sheet, &ctx, &first);
        ASSERT_NE(firstPage, nullptr);
        // The mouse rests on a control, then moves on to one without a
        // tooltip before the second is over.
        ControlRecord* hovered = HoverAControlWithATooltip(ctx, first);
        ASSERT_NE(hovered, nullptr) << "page " << first->pageId << " has no tooltip to wait for";
        bool dropped = false;
        for (ControlRecord& control : StgControlsOf(first)) {
            if (control.hwnd == nullptr || IsWindowVisible(control.hwnd) == 0 ||
                control.tooltipId != 0)
                continue;
            HoverOver(control.hwnd);
            SettleWithinTheSecond();
            if (ctx->work->tooltipWindow == nullptr) {
                dropped = true;
                break;
            }
        }
        ASSERT_TRUE(dropped) << "no control of page " << first->pageId << " drops the tooltip";
        MSG msg{};
        EXPECT_FALSE(PeekMessageW(&msg, firstPage, WM_TIMER, WM_TIMER, PM_NOREMOVE))
            << "the dropped tooltip's timer still runs on its page";
        // The mouse rests on a control again; the next tab is clicked
        // before the tooltip shows (the cursor stays where the control was).
        hovered = HoverAControlWithATooltip(ctx, first);
        ASSERT_NE(hovered, nullptr);
        ASSERT_TRUE(ClickTab(tab, 1));
        SettleWithinTheSecond();
        SettingContext* shownCtx = nullptr;
        PageRecord* second = nullptr;
        ASSERT_NE(ShownPage(sheet, &shownCtx, &second), firstPage);
        WaitSeconds(3);
        HWND tip = ctx->work->tooltipWindow;
        EXPECT_FALSE(tip != nullptr && IsWindowVisible(tip) != 0)
            << "the tooltip of control " << hovered->controlId << " of page " << first->pageId
            << " shows over page " << (second != nullptr ? second->pageId : 0);
        EXPECT_FALSE(PeekMessageW(&msg, firstPage, WM_TIMER, WM_TIMER, PM_NOREMOVE))
            << "the page left keeps a tooltip timer";
    });
    EXPECT_TRUE(played);
}

} // namespace
} // namespace ui_sheet_walk_test
} // namespace zelp::ui_test
