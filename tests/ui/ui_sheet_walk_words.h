// The checks of a page's words: the icons and radio rows say what the
// descriptions name them, lists keep rows of their height, texts fit.
#pragma once

#include "tests/ui/ui_sheet_walk_layout.h"

namespace zelp::ui_test::sheet_walk {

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
inline std::vector<std::pair<std::string, DWORD>> NumberedConstants(std::string_view prefix) {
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

inline const DescribedWords& Described() {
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

inline std::string SymbolName(SettingContext* ctx, std::uint16_t symbol) {
    for (WORD i = 0; i < ctx->symbols.count; ++i)
        if (SymbolNumber(ctx->symbols.first[i].number) == symbol)
            return ctx->symbols.first[i].name;
    return {};
}

// The words of a name, split at '_', without the words every name of its
// family carries and without numbers.
inline std::vector<std::string> NameWords(const std::string& name) {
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
inline std::vector<std::string> CaptionWords(const std::string& caption) {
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
inline bool SameWord(const std::string& a, const std::string& b) {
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
inline void CheckSummaryLines(const InSight& c, HFONT font, LONG width, Fault fault) {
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

} // namespace zelp::ui_test::sheet_walk
