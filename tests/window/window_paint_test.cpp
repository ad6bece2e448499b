// Painting of windows as on Windows: WM_ERASEBKGND, WM_CTLCOLOR* and
// WM_DRAWITEM reach the parent and what it answers is what shows; the
// display's facts (screen, task bar, system colours, palette display).
#include "platform/gdi/gdi_user.h"
#include "platform/kernel/module.h"
#include "platform/user/window_paint.h"
#include "platform/user/window_picture.h"
#include "tests/support/test_machine.h"
#include "tests/window/window_fixture.h"

namespace zelp::window_test {
namespace window_paint_test {
namespace {

HBRUSH gRed = nullptr, gBlue = nullptr;
std::vector<UINT> gSeen;

INT_PTR ColourProc(HWND dialog, UINT m, WPARAM wp, LPARAM lp) {
    switch (m) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
        gSeen.push_back(m);
        SetTextColor(reinterpret_cast<HDC>(wp), RGB(0, 255, 0));
        SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
        return reinterpret_cast<INT_PTR>(m == WM_CTLCOLORDLG ? gBlue : gRed);
    case WM_DRAWITEM: {
        gSeen.push_back(m);
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
        FillRect(dis->hDC, &dis->rcItem, yellow);
        DeleteObject(yellow);
        return TRUE;
    }
    default:
        (void)dialog;
        return FALSE;
    }
}

DWORD At(const WindowPicture& p, LONG x, LONG y) {
    return p.pixels[static_cast<size_t>(y) * p.width + x];
}

TEST(WindowPaint, ParentColoursAndOwnerDrawingShowInThePicture) {
    gRed = CreateSolidBrush(RGB(255, 0, 0));
    gBlue = CreateSolidBrush(RGB(0, 0, 255));
    gSeen.clear();
    // A frameless dialog: its picture is its client area (dialog units of
    // 6 x 13 pixels: x * 3 / 2, y * 13 / 8).
    TemplateBuilder t(WS_POPUP, u"", 100, 80);
    t.Item(kStatic, 0xFFFF, SS_LEFT, u"", 10, 8, 40, 16)
        .Item(kButton, 7, BS_OWNERDRAW, u"", 60, 8, 30, 16);
    HWND dialog = CreateDialogIndirectParamW(nullptr, t.Get(), nullptr, ColourProc, 0);
    ASSERT_NE(dialog, nullptr);
    WindowPicture p;
    std::string why;
    ASSERT_TRUE(PictureOfWindow(dialog, p, &why)) << why;
    EXPECT_EQ(p.width, 150);
    EXPECT_EQ(At(p, 2, 2), 0x0000FFu);    // WM_CTLCOLORDLG's brush
    EXPECT_EQ(At(p, 20, 20), 0xFF0000u);  // WM_CTLCOLORSTATIC's brush
    EXPECT_EQ(At(p, 100, 20), 0xFFFF00u); // the owner's drawing
    EXPECT_NE(std::find(gSeen.begin(), gSeen.end(), WM_DRAWITEM), gSeen.end());
    EXPECT_NE(std::find(gSeen.begin(), gSeen.end(), WM_CTLCOLORSTATIC), gSeen.end());
    // A window DC draws into the window's part of the surface only.
    HWND label = GetWindow(dialog, GW_CHILD);
    HDC dc = GetDC(label);
    RECT clip{};
    EXPECT_EQ(GetClipBox(dc, &clip), SIMPLEREGION);
    EXPECT_EQ(clip.right, 60);
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    RECT huge{-100, -100, 1000, 1000};
    FillRect(dc, &huge, green);
    ReleaseDC(label, dc);
    SURFOBJ* so = GdiSurfaceOfDc(dc); // released: no longer a context
    EXPECT_EQ(so, nullptr);
    HDC whole = GetDC(dialog);
    EXPECT_EQ(GetPixel(whole, 20, 20), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(whole, 2, 2), RGB(0, 0, 255));
    ReleaseDC(dialog, whole);
    DestroyWindow(dialog);
    DeleteObject(green);
    DeleteObject(gRed);
    DeleteObject(gBlue);
}

HGDIOBJ gDrawnFont = nullptr;

INT_PTR GreenRowsProc(HWND, UINT m, WPARAM, LPARAM lp) {
    if (m == WM_INITDIALOG)
        return TRUE;
    if (m != WM_DRAWITEM)
        return FALSE;
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
    gDrawnFont = GetCurrentObject(dis->hDC, OBJ_FONT);
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(dis->hDC, &dis->rcItem, green);
    DeleteObject(green);
    return TRUE;
}

// An owner-drawn list box's rows draw in the list's font and inside its
// sunken border, however far the owner paints: the border stays whole.
TEST(WindowPaint, OwnerDrawnRowsKeepTheListsFontAndBorder) {
    TemplateBuilder t(WS_POPUP, u"", 100, 80);
    t.Item(kListBox, 5, WS_BORDER | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, u"", 10, 8, 60, 40);
    HWND dialog = CreateDialogIndirectParamW(nullptr, t.Get(), nullptr, GreenRowsProc, 0);
    ASSERT_NE(dialog, nullptr);
    HWND list = GetDlgItem(dialog, 5);
    LOGFONTW face{};
    face.lfHeight = -20;
    HFONT font = CreateFontIndirectW(&face);
    SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"first"));
    gDrawnFont = nullptr;
    WindowPicture p;
    std::string why;
    ASSERT_TRUE(PictureOfWindow(dialog, p, &why)) << why;
    EXPECT_EQ(gDrawnFont, font);
    RECT r{};
    GetWindowRect(list, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    for (LONG edge = 0; edge < 2; ++edge) {
        EXPECT_NE(At(p, r.left + 10, r.top + edge), 0x00FF00u) << "top line " << edge;
        EXPECT_NE(At(p, r.left + edge, r.top + 5), 0x00FF00u) << "left line " << edge;
    }
    EXPECT_EQ(At(p, r.left + 10, r.top + 5), 0x00FF00u); // the row inside
    DestroyWindow(dialog);
    DeleteObject(font);
}

// The widths of the arrow's rows (pixels of the button text colour, black)
// inside a rectangle of the picture, across the arrow's direction, in the
// order of increasing y (vertical) or x (horizontal); empty rows left out.
std::vector<int> ArrowRows(const WindowPicture& p, RECT r, bool vertical) {
    std::vector<int> rows;
    const LONG outer = vertical ? r.bottom - r.top : r.right - r.left;
    const LONG inner = vertical ? r.right - r.left : r.bottom - r.top;
    for (LONG a = 0; a < outer; ++a) {
        int n = 0;
        for (LONG b = 0; b < inner; ++b) {
            const LONG x = vertical ? r.left + b : r.left + a;
            const LONG y = vertical ? r.top + a : r.top + b;
            n += At(p, x, y) == 0 ? 1 : 0;
        }
        if (n > 0)
            rows.push_back(n);
    }
    return rows;
}

struct ScrollCase {
    const char* what;
    DWORD style;
    SHORT cx, cy; // dialog units
};

// A scroll bar shows an arrow at either end, pointing out of the bar; a
// spin's bar, shorter than two squares, splits into two halves with an
// arrow each (up above, down below) instead of overlapping grey buttons.
TEST(WindowPaint, ScrollBarsShowTheirArrowButtons) {
    const ScrollCase cases[] = {
        {"spin", SBS_VERT, 10, 12},
        {"vertical", SBS_VERT, 10, 60},
        {"horizontal", SBS_HORZ, 60, 8},
    };
    for (const ScrollCase& k : cases) {
        SCOPED_TRACE(k.what);
        TemplateBuilder t(WS_POPUP, u"", 100, 80);
        t.Item(kScrollBar, 5, k.style, u"", 10, 8, k.cx, k.cy);
        HWND dialog = CreateDialogIndirectParamW(nullptr, t.Get(), nullptr, ColourProc, 0);
        ASSERT_NE(dialog, nullptr);
        RECT bar{};
        GetWindowRect(GetDlgItem(dialog, 5), &bar);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&bar), 2);
        WindowPicture p;
        std::string why;
        ASSERT_TRUE(PictureOfWindow(dialog, p, &why)) << why;
        const bool vertical = k.style == SBS_VERT;
        const LONG len = vertical ? bar.bottom - bar.top : bar.right - bar.left;
        const LONG thick = vertical ? bar.right - bar.left : bar.bottom - bar.top;
        const LONG arrow = std::min(thick, len / 2);
        RECT first = bar, last = bar;
        if (vertical)
            first.bottom = bar.top + arrow, last.top = bar.bottom - arrow;
        else
            first.right = bar.left + arrow, last.left = bar.right - arrow;
        std::vector<int> lead = ArrowRows(p, first, vertical);
        std::vector<int> tail = ArrowRows(p, last, vertical);
        ASSERT_GE(lead.size(), 2u);
        ASSERT_EQ(tail.size(), lead.size());
        // The first arrow widens away from its tip at the bar's start, the
        // last narrows to its tip at the bar's end.
        EXPECT_TRUE(std::is_sorted(lead.begin(), lead.end()) && lead.front() < lead.back());
        EXPECT_TRUE(std::equal(lead.begin(), lead.end(), tail.rbegin()));
        DestroyWindow(dialog);
    }
}

// A list box with WS_VSCROLL and more rows than show draws its scroll bar
// inside its border; a click on an arrow scrolls one row, on the track a
// page, and the thumb dragged to the end shows the last page.  A list whose
// rows all fit draws none and keeps its whole width for them.
TEST(WindowPaint, ListBoxDrawsAndAnswersItsScrollBar) {
    TemplateBuilder t(WS_POPUP, u"", 120, 90);
    t.Item(kListBox, 40, WS_VSCROLL | WS_BORDER | LBS_NOTIFY | LBS_HASSTRINGS, u"", 10, 8, 60, 40)
        .Item(kListBox, 41, WS_VSCROLL | WS_BORDER | LBS_NOTIFY | LBS_HASSTRINGS, u"", 10, 50, 60,
              40);
    HWND dialog = CreateDialogIndirectParamW(nullptr, t.Get(), nullptr, ColourProc, 0);
    ASSERT_NE(dialog, nullptr);
    HWND list = GetDlgItem(dialog, 40), fits = GetDlgItem(dialog, 41);
    constexpr INT kRows = 12;
    for (INT i = 0; i < kRows; ++i)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Row"));
    SendMessageW(fits, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Only"));
    RECT client{};
    GetClientRect(list, &client);
    const LONG side = GetSystemMetrics(SM_CXVSCROLL), border = 2;
    const auto itemHeight = static_cast<LONG>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    const LONG shown = (client.bottom - 2 * border) / itemHeight; // inside the border
    ASSERT_LT(shown, kRows);

    RECT box{};
    GetWindowRect(list, &box);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&box), 2);
    const RECT bar{box.right - border - side, box.top + border, box.right - border,
                   box.bottom - border};
    WindowPicture p;
    std::string why;
    ASSERT_TRUE(PictureOfWindow(dialog, p, &why)) << why;
    std::vector<int> up = ArrowRows(p, {bar.left, bar.top, bar.right, bar.top + side}, true);
    std::vector<int> down =
        ArrowRows(p, {bar.left, bar.bottom - side, bar.right, bar.bottom}, true);
    ASSERT_GE(up.size(), 2u);
    EXPECT_TRUE(std::is_sorted(up.begin(), up.end()) && up.front() < up.back());
    EXPECT_TRUE(std::equal(up.begin(), up.end(), down.rbegin(), down.rend()));
    RECT row{};
    SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    EXPECT_LE(row.right, bar.left - box.left); // the rows leave the bar alone
    EXPECT_EQ(row.left, border);               // and the border
    EXPECT_EQ(row.top, border);
    SendMessageW(fits, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    EXPECT_EQ(row.right, client.right - border);

    auto click = [&](LONG x, LONG y) {
        const LPARAM at = MAKELPARAM(x - box.left, y - box.top);
        SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(list, WM_LBUTTONUP, 0, at);
    };
    auto top = [&] { return static_cast<INT>(SendMessageW(list, LB_GETTOPINDEX, 0, 0)); };
    const LONG middle = (bar.left + bar.right) / 2;
    click(middle, bar.bottom - side / 2);
    EXPECT_EQ(top(), 1);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR); // scrolling chooses nothing
    click(middle, bar.top + side / 2);
    EXPECT_EQ(top(), 0);
    click(middle, bar.bottom - side - 1); // the track below the thumb: a page
    EXPECT_EQ(top(), shown);
    for (INT i = 0; i < kRows; ++i)
        click(middle, bar.bottom - side / 2);
    EXPECT_EQ(top(), kRows - shown); // the last page stays full
    // The thumb taken from the top and let go at the bottom.
    SendMessageW(list, WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    const LPARAM grip = MAKELPARAM(middle - box.left, bar.top + side + 2 - box.top);
    const LPARAM end = MAKELPARAM(middle - box.left, bar.bottom - box.top);
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, grip);
    SendMessageW(list, WM_MOUSEMOVE, MK_LBUTTON, end);
    SendMessageW(list, WM_LBUTTONUP, 0, end);
    EXPECT_EQ(top(), kRows - shown);
    // A row chosen out of view scrolls into it.
    SendMessageW(list, LB_SETCURSEL, 0, 0);
    EXPECT_EQ(top(), 0);

    ASSERT_TRUE(PictureOfWindow(dialog, p, &why)) << why;
    GetWindowRect(fits, &box);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&box), 2);
    EXPECT_TRUE(ArrowRows(p,
                          {box.right - border - side, box.top + border, box.right - border,
                           box.top + border + side},
                          true)
                    .empty());
    DestroyWindow(dialog);
}

// The thumb of a vertical bar in a picture: the run of rows of its track
// (between the arrow squares) that are of one colour across, where the
// shaded track alternates; first and last row, or {-1, -1} when no row or
// more than one run stands out.
std::pair<LONG, LONG> ThumbRows(const WindowPicture& p, const RECT& bar) {
    const LONG side = bar.right - bar.left, middle = (bar.left + bar.right) / 2;
    std::pair<LONG, LONG> run{-1, -1};
    for (LONG y = bar.top + side; y < bar.bottom - side; ++y) {
        if (At(p, middle, y) != At(p, middle + 1, y))
            continue;
        if (run.first >= 0 && run.second != y - 1)
            return {-1, -1};
        run = {run.first < 0 ? y : run.first, y};
    }
    return run;
}

// A list box's scroll bar shows its thumb out of a shaded track, where the
// shown rows stand among all rows and as long as their share of them: at
// the track's start on the first page, at its end on the last, between
// them in the middle; a thumb too short to see keeps a least length but
// no longer than the bar is wide.  A list as the chapter table, three rows
// of a hundred in sight, and a taller one.
TEST(WindowPaint, AListsThumbStandsWhereItsRowsAreAndAsLongAsTheirShare) {
    struct Case {
        const char* what;
        SHORT cy; // dialog units
        INT rows;
    };
    const Case cases[] = {{"three rows of a hundred", 40, 100}, {"a tall list", 110, 30}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TemplateBuilder t(WS_POPUP, u"", 120, 150);
        t.Item(kListBox, 40, WS_VSCROLL | WS_BORDER | LBS_NOTIFY | LBS_HASSTRINGS, u"", 10, 8, 80,
               k.cy);
        HWND dialog = CreateDialogIndirectParamW(nullptr, t.Get(), nullptr, ColourProc, 0);
        ASSERT_NE(dialog, nullptr);
        HWND list = GetDlgItem(dialog, 40);
        for (INT i = 0; i < k.rows; ++i)
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Row"));
        RECT client{}, box{};
        GetClientRect(list, &client);
        GetWindowRect(list, &box);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&box), 2);
        const LONG side = GetSystemMetrics(SM_CXVSCROLL), border = 2;
        const auto itemHeight = static_cast<LONG>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
        const LONG shown = (client.bottom - 2 * border) / itemHeight;
        ASSERT_LT(shown, k.rows);
        const RECT bar{box.right - border - side, box.top + border, box.right - border,
                       box.bottom - border};
        const LONG trackTop = bar.top + side, track = bar.bottom - bar.top - 2 * side;
        const LONG share = track * shown / k.rows;
        const INT last = k.rows - static_cast<INT>(shown);
        for (const INT top : {0, last / 2, last}) {
            SCOPED_TRACE("top row " + std::to_string(top));
            SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
            WindowPicture p;
            std::string why;
            ASSERT_TRUE(PictureOfWindow(dialog, p, &why)) << why;
            const auto [first, end] = ThumbRows(p, bar);
            ASSERT_GE(first, 0) << "no thumb stands out of the track";
            const LONG length = end - first + 1;
            ASSERT_LT(length, track) << "the thumb fills the track, though not every row shows";
            if (share >= side)
                EXPECT_LE(std::labs(length - share), 1) << length << " px for a share of " << share;
            else
                EXPECT_TRUE(length >= share && length <= side) << length << " px";
            // where its start stands in the room the track leaves it
            const LONG room = track - length, at = first - trackTop;
            EXPECT_LE(std::labs(at - room * top / last), 1)
                << "the thumb starts " << at << " px into a room of " << room;
        }
        DestroyWindow(dialog);
    }
}

// A list in columns with WS_HSCROLL whose columns do not all fit draws its
// scroll bar along its foot, its rows above it; a click on the bar's right
// arrow scrolls one column and on its left arrow back.  One whose columns
// all fit draws none.
TEST(WindowPaint, AListInColumnsScrollsAlongItsFoot) {
    TemplateBuilder t(WS_POPUP, u"", 160, 110);
    constexpr DWORD kStyle = WS_HSCROLL | WS_BORDER | LBS_NOTIFY | LBS_HASSTRINGS | LBS_MULTICOLUMN;
    t.Item(kListBox, 40, kStyle, u"", 10, 8, 100, 40)
        .Item(kListBox, 41, kStyle, u"", 10, 55, 100, 40);
    HWND dialog = CreateDialogIndirectParamW(nullptr, t.Get(), nullptr, ColourProc, 0);
    ASSERT_NE(dialog, nullptr);
    HWND list = GetDlgItem(dialog, 40), fits = GetDlgItem(dialog, 41);
    constexpr LONG kColumn = 50;
    constexpr INT kRows = 12;
    SendMessageW(list, LB_SETCOLUMNWIDTH, kColumn, 0);
    SendMessageW(fits, LB_SETCOLUMNWIDTH, kColumn, 0);
    for (INT i = 0; i < kRows; ++i)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Row"));
    SendMessageW(fits, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Only"));

    RECT box{};
    GetWindowRect(list, &box);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&box), 2);
    const LONG side = GetSystemMetrics(SM_CYHSCROLL), border = 2;
    const RECT bar{box.left + border, box.bottom - border - side, box.right - border,
                   box.bottom - border};
    WindowPicture p;
    std::string why;
    ASSERT_TRUE(PictureOfWindow(dialog, p, &why)) << why;
    std::vector<int> left = ArrowRows(p, {bar.left, bar.top, bar.left + side, bar.bottom}, false);
    std::vector<int> right =
        ArrowRows(p, {bar.right - side, bar.top, bar.right, bar.bottom}, false);
    ASSERT_GE(left.size(), 2u);
    EXPECT_TRUE(std::equal(left.begin(), left.end(), right.rbegin(), right.rend()));
    // the rows stand above the bar: each column holds what its height
    // without the bar holds
    const auto itemHeight = static_cast<LONG>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    const LONG rows = (bar.top - box.top - border) / itemHeight;
    RECT row{};
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(rows), reinterpret_cast<LPARAM>(&row));
    EXPECT_EQ(row.left, border + kColumn); // inside the border
    EXPECT_EQ(row.top, border);
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(rows - 1),
                 reinterpret_cast<LPARAM>(&row));
    EXPECT_LE(row.bottom, bar.top - box.top);
    // a list whose columns fit keeps its whole height for its rows
    RECT fitsBox{};
    GetWindowRect(fits, &fitsBox);
    WindowPicture q;
    ASSERT_TRUE(PictureOfWindow(dialog, q, &why)) << why;
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&fitsBox), 2);
    EXPECT_TRUE(ArrowRows(q,
                          {fitsBox.right - border - side, fitsBox.bottom - border - side,
                           fitsBox.right - border, fitsBox.bottom - border},
                          false)
                    .empty());

    auto click = [&](LONG x, LONG y) {
        const LPARAM at = MAKELPARAM(x - box.left, y - box.top);
        SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(list, WM_LBUTTONUP, 0, at);
    };
    auto top = [&] { return static_cast<LONG>(SendMessageW(list, LB_GETTOPINDEX, 0, 0)); };
    const LONG middle = (bar.top + bar.bottom) / 2;
    click(bar.right - side / 2, middle);
    EXPECT_EQ(top(), rows);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR); // scrolling chooses nothing
    click(bar.left + side / 2, middle);
    EXPECT_EQ(top(), 0);
    DestroyWindow(dialog);
}

// An edit names the rectangle its text is drawn in (EM_GETRECT): inside its
// sunken border, and the ink of its lines stands in that rectangle, the
// first line in its first row of the font's height.
INT_PTR PlainProc(HWND, UINT m, WPARAM, LPARAM) {
    return m == WM_INITDIALOG ? TRUE : FALSE;
}

TEST(WindowPaint, AnEditDrawsItsLinesInTheRectangleItNames) {
    TemplateBuilder t(WS_POPUP, u"", 100, 80);
    t.Item(kEdit, 31, ES_MULTILINE | ES_READONLY | WS_BORDER, u"", 10, 8, 60, 40);
    HWND dialog = CreateDialogIndirectParamW(nullptr, t.Get(), nullptr, PlainProc, 0);
    ASSERT_NE(dialog, nullptr);
    HWND edit = GetDlgItem(dialog, 31);
    SetWindowTextW(edit, u"Wg\r\nWg");
    RECT text{}, client{};
    SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
    GetClientRect(edit, &client);
    EXPECT_GE(text.left, client.left + 2);
    EXPECT_GE(text.top, client.top + 2);
    EXPECT_LE(text.right, client.right - 2);
    EXPECT_LE(text.bottom, client.bottom - 2);
    HDC dc = GetDC(edit);
    SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    ReleaseDC(edit, dc);
    WindowPicture p;
    std::string why;
    ASSERT_TRUE(PictureOfWindow(dialog, p, &why)) << why;
    POINT origin{0, 0};
    MapWindowPoints(edit, dialog, &origin, 1);
    LONG top = INT_MAX, bottom = 0, left = INT_MAX;
    for (LONG y = client.top + 2; y < client.bottom - 2; ++y)
        for (LONG x = client.left + 2; x < client.right - 2; ++x)
            if (At(p, origin.x + x, origin.y + y) == 0x000000u) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
            }
    ASSERT_NE(top, INT_MAX) << "no ink";
    EXPECT_GE(top, text.top);
    EXPECT_LT(top, text.top + metrics.tmHeight);
    EXPECT_GE(left, text.left);
    EXPECT_GE(bottom, text.top + metrics.tmHeight) << "the second line under the first";
    EXPECT_LT(bottom, text.top + 2 * metrics.tmHeight);
    DestroyWindow(dialog);
}

TEST(WindowPaint, DisplayFactsDecideScreenTaskBarColoursAndPalette) {
    MachineFacts facts;
    facts.screenWidth = 800, facts.screenHeight = 600, facts.taskbarHeight = 40;
    facts.sysColors[COLOR_BTNFACE] = 0x00C0C0C0;
    facts.paletteDisplay = true;
    test::TempMachine machine(facts);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.bottom, 560);
    HWND tray = FindWindowW(u"Shell_TrayWnd", nullptr);
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(FindWindowW(u"Shell_TrayWnd", nullptr), tray);
    RECT r{};
    GetWindowRect(tray, &r);
    EXPECT_EQ(r.top, 560);
    EXPECT_EQ(r.right, 800);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), 0x00C0C0C0u);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), 0x00FFFFFFu);
    LOGBRUSH lb{};
    GetObjectW(GetSysColorBrush(COLOR_BTNFACE), sizeof lb, &lb);
    EXPECT_EQ(lb.lbColor, 0x00C0C0C0u);
    // A palette display answers a colour it cannot show with a near one.
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_NE(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE, 0);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 8);
    EXPECT_EQ(GetDeviceCaps(screen, SIZEPALETTE), 256);
    EXPECT_NE(GetNearestColor(screen, 0x00FF3333), 0x00FF3333u);
    // Realizing a palette adds its colours.
    LOGPALETTE lp{0x300, 1, {{0x33, 0x33, 0xFF, 0}}};
    HPALETTE pal = CreatePalette(&lp);
    HPALETTE old = SelectPalette(screen, pal, FALSE);
    EXPECT_EQ(RealizePalette(screen), 1u);
    EXPECT_EQ(GetNearestColor(screen, 0x00FF3333), 0x00FF3333u);
    SelectPalette(screen, old, FALSE);
    DeleteObject(pal);
    DeleteDC(screen);
    DestroyWindow(tray);
    // The facts file keeps them; a bad one is refused with its line.
    MachineFacts back;
    std::string why;
    ASSERT_TRUE(ReadFacts(machine.root(), back, &why)) << why;
    EXPECT_EQ(back.screenWidth, 800u);
    EXPECT_EQ(back.sysColors, facts.sysColors);
    EXPECT_TRUE(back.paletteDisplay);
    for (const char* bad :
         {"syscolor31=0x10\n", "syscolor5=0x1000000\n", "screenwidth=10\n", "palettedisplay=2\n"}) {
        test::WriteHostFile(machine.root() + "/machine.conf", bad);
        EXPECT_FALSE(ReadFacts(machine.root(), back, &why)) << bad;
        EXPECT_NE(why.find(":1:"), std::string::npos) << why;
    }
}

TEST(WindowPaint, VisualStyleStandInsOnlyWhereInstalled) {
    test::TempMachine machine;
    // Absent by default, as on a machine without visual styles.
    EXPECT_EQ(LoadLibraryW(u"UxTheme.DLL"), nullptr);
    EXPECT_EQ(LoadLibraryW(u"comctl32.dll"), nullptr);
    std::string why;
    ASSERT_TRUE(InstallVisualStyleStandIns(machine.root(), &why)) << why;
    HMODULE ux = LoadLibraryW(u"UxTheme.DLL");
    ASSERT_NE(ux, nullptr) << GetLastError();
    using Open = HANDLE (*)(HWND, LPCWSTR);
    using Close = HRESULT (*)(HANDLE);
    using Active = BOOL (*)();
    using Draw = HRESULT (*)(HANDLE, HDC, INT, INT, const RECT*, const RECT*);
    auto open = ProcAs<Open>(GetProcAddress(ux, "OpenThemeData"));
    auto close = ProcAs<Close>(GetProcAddress(ux, "CloseThemeData"));
    auto active = ProcAs<Active>(GetProcAddress(ux, "IsThemeActive"));
    auto draw = ProcAs<Draw>(GetProcAddress(ux, "DrawThemeBackground"));
    ASSERT_TRUE(open && close && active && draw);
    EXPECT_TRUE(active());
    EXPECT_EQ(open(nullptr, u"Button"), nullptr);
    HANDLE tab = open(nullptr, u"Tab");
    ASSERT_NE(tab, nullptr);
    HDC mem = CreateCompatibleDC(nullptr);
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    HBITMAP bm = CreateCompatibleBitmap(screen, 4, 4);
    HGDIOBJ old = SelectObject(mem, bm);
    RECT all{0, 0, 4, 4}, clip{0, 0, 2, 4};
    EXPECT_EQ(draw(tab, mem, 9, 1, &all, &clip), 0);
    EXPECT_NE(GetPixel(mem, 1, 1), 0u);
    EXPECT_EQ(GetPixel(mem, 3, 1), 0u); // outside the clip
    EXPECT_EQ(close(tab), 0);
    SelectObject(mem, old);
    DeleteObject(bm);
    DeleteDC(mem);
    DeleteDC(screen);
    FreeLibrary(ux);
    HMODULE cc = LoadLibraryW(u"comctl32.dll");
    ASSERT_NE(cc, nullptr);
    auto version = ProcAs<HRESULT (*)(void*)>(GetProcAddress(cc, "DllGetVersion"));
    ASSERT_NE(version, nullptr);
    DWORD info[5] = {20, 0, 0, 0, 0};
    EXPECT_EQ(version(info), 0);
    EXPECT_EQ(info[1] * 100 + info[2], 600u);
    DWORD small[5] = {8, 0, 0, 0, 0};
    EXPECT_NE(version(small), 0);
    FreeLibrary(cc);
}

} // namespace
} // namespace window_paint_test
} // namespace zelp::window_test
