// The checks of a page as drawn: its picture read at points of the screen
// (headings, borders, scroll bars, slider tracks, preset tiles, pictures).
#pragma once

#include "tests/ui/ui_sheet_walk_words.h"

namespace zelp::ui_test::sheet_walk {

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
inline void CheckSummaryFoot(PageRecord* page, const PagePicture& picture, Fault fault) {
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
inline std::vector<std::pair<LONG, LONG>> PaintedColumns(HWND list, const PagePicture& picture) {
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
inline const std::map<WORD, std::vector<WORD>>& ListHeadings() {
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
inline void CheckListViewHeadings(const InSight& list, const PagePicture& picture, Fault fault) {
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
inline void CheckColumnHeadings(PageRecord* page, const PagePicture& picture, Fault fault) {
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
inline void CheckPictures(PageRecord* page, const PagePicture& picture, Fault fault) {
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
inline Drawn DrawnOfResource(SettingContext* ctx, DWORD id) {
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
inline Drawn DrawnInPlace(const PagePicture& picture, const RECT& place) {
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
inline DWORD PictureNumber(const std::string& name) {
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
inline void CheckPictureShapes(SettingContext* ctx, PageRecord* page, const PagePicture& picture,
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
inline DWORD PictureColour(int index) {
    const COLORREF c = GetSysColor(index);
    return (static_cast<DWORD>(GetRValue(c)) << 16) | (static_cast<DWORD>(GetGValue(c)) << 8) |
           GetBValue(c);
}

// A painted slider in sight draws its track between its minus and plus
// buttons, not the page's face alone with a handle on it: a person sees
// what the handle slides along.  (Its handle is as wide as its buttons.)
template <typename Fault>
inline void CheckSliderTracks(PageRecord* page, const PagePicture& picture, Fault fault) {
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
inline DWORD ButtonTextColour() {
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
inline void CheckColumnScrollBars(PageRecord* page, const PagePicture& picture, Fault fault) {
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
inline void CheckListBorders(PageRecord* page, const PagePicture& picture, Fault fault) {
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
inline void CheckPictureRows(SettingContext* ctx, PageRecord* page, const PagePicture& picture,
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
inline void CheckPictureNames(SettingContext* ctx, PageRecord* page, Fault fault) {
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
inline void CheckDrawnCaptions(PageRecord* page, const PagePicture& picture, Fault fault) {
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
inline void CheckListViewColumns(PageRecord* page, const PagePicture& picture, Fault fault) {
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
inline std::vector<COLORREF> TileDrawing(HWND list, LRESULT row, LONG width, LONG height) {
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
inline std::vector<LONG_PTR> PresetSheet(SettingContext* ctx, HWND list, LRESULT row) {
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
inline void CheckPresetTiles(SettingContext* ctx, PageRecord* page, Fault fault) {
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

} // namespace zelp::ui_test::sheet_walk
