// The checks of what a page holds: summaries name choices by their words,
// tray columns, the functions the printer has, Japanese texts, font rows,
// the choices and the buttons at the foot of a page.
#pragma once

#include "tests/ui/ui_sheet_walk_pictures.h"

namespace zelp::ui_test::sheet_walk {

// A summary of settings in sight (a label and a value a line) names each
// choice by its words, as the pages do: a line of a setting that is no
// signed number whose value is a bare number ("Smoothing: 0", "Edge
// enhancement: 90") shows the number of an option, or of a switch.
inline bool IsBareNumber(const std::u16string& t) {
    const std::size_t first = !t.empty() && t[0] == u'-' ? 1 : 0;
    return t.size() > first && std::all_of(t.begin() + static_cast<std::ptrdiff_t>(first), t.end(),
                                           [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

template <typename Fault>
inline void CheckSummaryWords(SettingContext* ctx, PageRecord* page, Fault fault) {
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
inline void ClickAt(HWND window, LONG x, LONG y);

template <typename Fault>
inline void CheckTrayColumns(SettingContext* ctx, PageRecord* page, Fault fault) {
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
inline void CheckFunctions(Walk& walk, SettingContext* ctx, PageRecord* page, Fault fault) {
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
inline const std::set<std::u16string>& LatinWords() {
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

inline bool IsLatinLetter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// The English words of a text: runs of two Latin letters or more that the
// list of Latin words does not name.
inline std::vector<std::u16string> EnglishWords(const std::u16string& text) {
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
inline void CheckPresetNames(SettingContext* ctx, PageRecord* page, const ControlRecord& list,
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
inline void CheckFontRows(PageRecord* page, const ControlRecord& list, Fault fault) {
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
inline std::vector<std::string> JobLinesOf(const ControlRecord& c) {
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
inline std::string FirstSettingWord(SettingContext* ctx, std::uint16_t symbol) {
    const std::string word = SettingWord(ctx, symbol);
    return word.substr(0, word.find('_'));
}

// The row of push buttons at the foot of a page or dialog acts on the whole
// of it: a button there that acts on a check box or list in sight (its name
// or caption names the same thing: the stamp's Delete, Text... and Image...
// beside Save Preset..., "Overlay..." under "Stamp/Overlay") stands far
// from what it acts on, and reads as acting on the page.
template <typename Fault>
inline void CheckFootButtons(SettingContext* ctx, PageRecord* page, Fault fault) {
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

} // namespace zelp::ui_test::sheet_walk
