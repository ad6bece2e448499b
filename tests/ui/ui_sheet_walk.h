// What a walk through the property sheets and their dialogs sees: the
// controls in sight on each page, the texts they show and the faults the
// checks find (tests/ui/ui_sheet_walk_*.h hold the checks by subject).
#pragma once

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
#include "platform/user/window_script.h"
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

namespace zelp::ui_test::sheet_walk {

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

inline std::string Narrow(const std::u16string& s) {
    std::string out;
    for (char16_t c : s)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

inline std::u16string TextOf(HWND window) {
    char16_t buffer[512] = {};
    GetWindowTextW(window, buffer, 511);
    return buffer;
}

// The width the text needs in the control's font.
inline LONG Extent(HWND control, const std::u16string& text) {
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
inline HWND ShownPage(HWND sheet, SettingContext** ctx, PageRecord** record) {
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

} // namespace zelp::ui_test::sheet_walk
