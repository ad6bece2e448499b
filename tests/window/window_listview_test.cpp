// The list view in report view as a parent sees it: rows with text,
// parameter and state, column widths, owner drawing, and a notification
// for every change of a row's state.
#include "platform/user/window_picture.h"
#include "tests/window/window_fixture.h"

namespace zelp::window_test {
namespace window_listview_test {
namespace {

// Puts list views in report style into a dialog and checks them by what their parent receives, by
// the answers to LVM_ messages and by the pixels of the drawn window. The dialog procedure turns
// each notification and draw request into one line of text, and the tests compare those lines
// exactly. The recorded lines are shared by all tests and outlive each dialog, so a test clears
// them just before the action it looks at. Rows carry 10 plus their index as parameter, which ties
// a line to its row.
std::vector<std::string> gSeen;

// Each WM_NOTIFY is read as an NMLISTVIEW, which holds here because the list view is the dialog's
// only control. A control that sends a shorter structure would need a check of the code before the
// cast.
INT_PTR Parent(HWND, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_NOTIFY) {
        const auto* nm = reinterpret_cast<const NMLISTVIEW*>(lParam);
        // The code is unsigned in NMHDR; the cast makes LVN_ITEMCHANGED print as -101. A full line
        // reads "notify -101 row 1 0>3 param 11", with the old state before the ">" and the new
        // one after it.
        gSeen.push_back("notify " + std::to_string(static_cast<INT>(nm->hdr.code)) + " row " +
                        std::to_string(nm->iItem) + " " + std::to_string(nm->uOldState) + ">" +
                        std::to_string(nm->uNewState) + " param " + std::to_string(nm->lParam));
        return TRUE;
    }
    // Nothing is painted here, so the rows add no pixels of their own to the pictures the tests
    // below take.
    if (message == WM_DRAWITEM) {
        const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        gSeen.push_back("draw " + std::to_string(d->itemID) + " type " +
                        std::to_string(d->CtlType) + " state " + std::to_string(d->itemState) +
                        " data " + std::to_string(d->itemData) + " top " +
                        std::to_string(d->rcItem.top));
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

TEST(ListView, RowsColumnsAndStateChangesReachTheParent) {
    gSeen.clear();
    TemplateBuilder t(WS_POPUP | WS_VISIBLE, u"Trays", 200, 200);
    HWND dialog = CreateDialogIndirectParamW(nullptr, t.Get(), nullptr, Parent, 0);
    // For a child window the menu argument is its control id, so 80 is the number a script uses
    // for this list.
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, u"",
                                WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED, 0, 0, 200,
                                100, dialog, reinterpret_cast<HMENU>(80), nullptr, nullptr);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH | LVCF_TEXT;
    column.cx = 50;
    column.pszText = const_cast<LPWSTR>(u"Tray");
    EXPECT_EQ(SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column)), 0);
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), 50);
    // Only column 0 exists; asking for the width of column 3 gives 0 instead of an error.
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 3, 0), 0);
    // A column's width set again; a column that is not there keeps none.
    EXPECT_EQ(SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(72, 0)), TRUE);
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), 72);
    EXPECT_EQ(SendMessageW(list, LVM_SETCOLUMNWIDTH, 3, MAKELPARAM(72, 0)), FALSE);
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 3, 0), 0);
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(50, 0));

    for (INT i = 0; i < 3; ++i) {
        std::u16string text = u"Tray " + std::u16string(1, static_cast<char16_t>(u'1' + i));
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
        item.iItem = i;
        item.pszText = text.data();
        item.lParam = 10 + i;
        item.stateMask = LVIS_SELECTED;
        // Only the first row asks to be selected; the mask limits the insert to that one state
        // bit.
        item.state = i == 0 ? LVIS_SELECTED : 0;
        EXPECT_EQ(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), i);
    }
    // One line for three inserts: row 0 goes from 0 to LVIS_SELECTED, which is 2, while the other
    // two start with state 0 and so change nothing.
    EXPECT_EQ(gSeen, std::vector<std::string>{"notify -101 row 0 0>2 param 10"});
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
    // Starting from -1 makes the search begin at the first row, so row 0 itself can be found.
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 0);

    WCHAR text[4]{};
    LVITEMW got{};
    got.mask = LVIF_TEXT | LVIF_PARAM;
    got.iItem = 2;
    got.pszText = text;
    // The size counts the terminator, so of "Tray 3" only three characters fit.
    got.cchTextMax = 4;
    EXPECT_TRUE(SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&got)));
    EXPECT_EQ(std::u16string(text), u"Tra") << "cut to the buffer";
    EXPECT_EQ(got.lParam, 12);
    // Three rows have the indexes 0 to 2, so 3 is the first that must fail.
    got.iItem = 3;
    EXPECT_FALSE(SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&got)));

    // A click selects the row under it and deselects the others (the rows
    // stand under the header row of the column's caption, 18 pixels).
    gSeen.clear();
    // Rows are 16 pixels high and start at 18, so y = 38 falls into row 1, which covers 34 to 49.
    SendMessageW(list, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 18 + 20));
    // The old row is deselected before the new one is chosen. The clicked row gets 3, which is
    // LVIS_FOCUSED (1) plus LVIS_SELECTED (2), whereas the insert above set the selection alone.
    EXPECT_EQ(gSeen, (std::vector<std::string>{"notify -101 row 0 2>0 param 10",
                                               "notify -101 row 1 0>3 param 11"}));
    gSeen.clear();
    // The last row ends at 66, so y = 90 hits none. The selection stays as it was, as the draw
    // states below confirm.
    SendMessageW(list, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 90));
    EXPECT_TRUE(gSeen.empty()) << "no row there";

    // Painting still pending is done first and then cleared away, so the lines compared below come
    // only from the InvalidateRect that follows.
    UpdateWindow(list);
    gSeen.clear();
    InvalidateRect(list, nullptr, TRUE);
    UpdateWindow(list);
    // Type 102 is ODT_LISTVIEW. State 17 is ODS_SELECTED (1) plus ODS_FOCUS (16), on the row
    // clicked above.
    EXPECT_EQ(gSeen, (std::vector<std::string>{"draw 0 type 102 state 0 data 10 top 18",
                                               "draw 1 type 102 state 17 data 11 top 34",
                                               "draw 2 type 102 state 0 data 12 top 50"}));

    EXPECT_TRUE(SendMessageW(list, LVM_DELETEALLITEMS, 0, 0));
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
    DestroyWindow(dialog);
}

// A list view with a border draws it sunken around a white inside, and
// its rows stand inside it: the first row's top is under the border, and a
// click there picks it.
TEST(ListView, ABorderedViewDrawsItsBorderAndKeepsItsRowsInside) {
    gSeen.clear();
    TemplateBuilder t(WS_POPUP | WS_VISIBLE, u"Trays", 200, 200);
    HWND dialog = CreateDialogIndirectParamW(nullptr, t.Get(), nullptr, Parent, 0);
    // No column is inserted, so there is no header row and the first row's top depends on the
    // border alone.
    HWND list = CreateWindowExW(
        0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_OWNERDRAWFIXED,
        0, 0, 200, 100, dialog, reinterpret_cast<HMENU>(80), nullptr, nullptr);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.pszText = const_cast<LPWSTR>(u"Tray 1");
    item.lParam = 10;
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    RECT row{};
    // LVM_GETITEMRECT reads the wanted part of the row from the left field and then overwrites the
    // rectangle, so this must be set before each call.
    row.left = LVIR_BOUNDS;
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)));
    // The border is two pixels wide, at the top and at the left.
    EXPECT_EQ(row.top, 2);
    EXPECT_EQ(row.left, 2);
    gSeen.clear();
    // y = 3 is the second pixel line of the row, so a row placed any lower than the border would
    // be missed.
    SendMessageW(list, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 3));
    EXPECT_EQ(gSeen, std::vector<std::string>{"notify -101 row 0 0>3 param 10"});
    WindowPicture p;
    std::string why;
    ASSERT_TRUE(PictureOfWindow(dialog, p, &why)) << why;
    // Pixels are stored line by line, so a point lies at y times the width plus x. Nothing checks
    // the range; the points must lie inside the picture.
    auto at = [&p](LONG x, LONG y) { return p.pixels[static_cast<size_t>(y) * p.width + x]; };
    RECT r{};
    GetWindowRect(list, &r);
    // A RECT is passed as its two corner points, hence the count of 2. This turns screen
    // coordinates into the dialog's, which are then used to find pixels in its picture.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    // A COLORREF keeps red in its lowest byte, while the picture keeps blue there, so the channels
    // are put together anew before comparing.
    EXPECT_EQ(at(r.left + 50, r.top), (static_cast<DWORD>(GetRValue(shadow)) << 16) |
                                          (static_cast<DWORD>(GetGValue(shadow)) << 8) |
                                          GetBValue(shadow));
    EXPECT_EQ(at(r.left + 50, r.bottom - 10), 0xFFFFFFu); // the inside, under the rows
    DestroyWindow(dialog);
}

// A view with column captions draws them in a header row over the rows, in
// the colour of the buttons with the text's ink in each column; a view
// without captions, or with LVS_NOCOLUMNHEADER, starts its rows at the top.
TEST(ListView, ColumnCaptionsStandInAHeaderRowOverTheRows) {
    // The captions flag matters only where columns are inserted, and the last field also tells the
    // pixel check whether a header must be seen.
    struct Case {
        const char* name;
        UINT style;
        bool columns, captions;
        LONG firstRowTop;
    };
    const Case cases[] = {
        {"columns", 0, true, true, 18},
        {"columns, no header", LVS_NOCOLUMNHEADER, true, true, 0},
        {"columns without captions", 0, true, false, 0},
        {"no columns", 0, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemplateBuilder t(WS_POPUP | WS_VISIBLE, u"Trays", 200, 200);
        HWND dialog = CreateDialogIndirectParamW(nullptr, t.Get(), nullptr, Parent, 0);
        HWND list = CreateWindowExW(
            0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED | c.style,
            0, 0, 200, 100, dialog, reinterpret_cast<HMENU>(80), nullptr, nullptr);
        // Columns without captions are still inserted, with empty texts; that differs from the
        // case with no columns, where the loop below does not run at all.
        const char16_t* captions[] = {c.captions ? u"Tray" : u"", c.captions ? u"Paper" : u""};
        for (INT i = 0; c.columns && i < 2; ++i) {
            LVCOLUMNW column{};
            column.mask = LVCF_WIDTH | LVCF_TEXT;
            column.cx = 80;
            column.pszText = const_cast<LPWSTR>(captions[i]);
            SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i),
                         reinterpret_cast<LPARAM>(&column));
        }
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.pszText = const_cast<LPWSTR>(u"Tray 1");
        item.lParam = 10;
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        // The first field is the left one, so this sets the part to measure in the same way as in
        // the test above.
        RECT row{LVIR_BOUNDS, 0, 0, 0};
        ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)));
        EXPECT_EQ(row.top, c.firstRowTop);
        // a click on the row's middle picks it
        gSeen.clear();
        // Taking the middle from the measured rectangle lets one click serve all cases: y is 26
        // under a header and 8 without one.
        SendMessageW(list, WM_LBUTTONDOWN, 0, MAKELPARAM(5, (row.top + row.bottom) / 2));
        EXPECT_EQ(gSeen, std::vector<std::string>{"notify -101 row 0 0>3 param 10"});
        WindowPicture p;
        std::string why;
        ASSERT_TRUE(PictureOfWindow(dialog, p, &why)) << why;
        auto at = [&p](LONG x, LONG y) { return p.pixels[static_cast<size_t>(y) * p.width + x]; };
        RECT r{};
        GetWindowRect(list, &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        const DWORD faceRgb = (static_cast<DWORD>(GetRValue(face)) << 16) |
                              (static_cast<DWORD>(GetGValue(face)) << 8) | GetBValue(face);
        // each column's caption: ink on the header's face, left in its cell
        for (LONG column = 0; column < 2; ++column) {
            std::size_t ink = 0, faceSeen = 0;
            // The scanned area stays inside the 18-pixel header and clear of its edges, and covers
            // the left half of each 80-pixel column, where the caption begins.
            for (LONG y = r.top + 2; y < r.top + 16; ++y)
                for (LONG x = r.left + column * 80 + 2; x < r.left + column * 80 + 40; ++x) {
                    const DWORD px = at(x, y) & 0xFFFFFFu;
                    faceSeen += px == faceRgb;
                    // White does not count as ink, because without a header the same area lies
                    // over the list's white inside.
                    ink += px != faceRgb && px != 0xFFFFFFu;
                }
            // Both checks work in two directions: with a header, face colour and ink must appear
            // in both columns; without one, neither may appear at all.
            EXPECT_EQ(faceSeen > 0, c.firstRowTop > 0) << "column " << column;
            EXPECT_EQ(ink > 0, c.firstRowTop > 0) << "column " << column;
        }
        DestroyWindow(dialog);
    }
}

// A script picks a row by its parameter, as the user's click on it, and
// reads the rows' count, the selected row and its parameter.
TEST(ListView, AScriptPicksARowByItsParameterAndReadsTheSelection) {
    gSeen.clear();
    TemplateBuilder t(WS_POPUP | WS_VISIBLE, u"Trays", 200, 200);
    HWND dialog = CreateDialogIndirectParamW(nullptr, t.Get(), nullptr, Parent, 0);
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, u"",
                                WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED, 0, 0, 200,
                                100, dialog, reinterpret_cast<HMENU>(80), nullptr, nullptr);
    // All rows have the same text, so only the parameter can tell the script which one to pick.
    for (INT i = 0; i < 3; ++i) {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = i;
        item.pszText = const_cast<LPWSTR>(u"Tray");
        item.lParam = 10 + i;
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    WindowScript script;
    std::string why;
    // Nothing is selected at first, so the current row is -1. In "select 80 12" the 12 is the
    // parameter and not an index: it belongs to row 2, which the next two steps confirm.
    ASSERT_TRUE(ParseWindowScript("expect 80 count 3\nexpect 80 cursel -1\nselect 80 12\n"
                                  "expect 80 cursel 2\nexpect 80 data 12\n",
                                  script, &why))
        << why;
    StartWindowScript(script);
    // Script steps and window messages take turns, so messages caused by one step are dispatched
    // before the next pump. The limit of 200 rounds makes a script that never finishes fail the
    // check below instead of hanging.
    for (int i = 0; i < 200 && !WindowScriptFinished(); ++i) {
        PumpWindowScript();
        MSG msg{};
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    EXPECT_TRUE(WindowScriptFinished());
    const auto failures = WindowScriptFailures();
    // The first failure is read only if there is one, since indexing an empty vector is undefined.
    EXPECT_TRUE(failures.empty()) << (failures.empty() ? "" : failures[0]);
    std::vector<std::string> notes;
    // The dispatched messages can include painting, which adds draw lines, so only lines that
    // begin with "notify" are kept.
    for (const std::string& seen : gSeen)
        if (seen.rfind("notify", 0) == 0)
            notes.push_back(seen);
    // The pick brings the same focus and selection change as a mouse click, 0 to 3, and the expect
    // steps bring no notification.
    EXPECT_EQ(notes, std::vector<std::string>{"notify -101 row 2 0>3 param 12"});
    StopWindowScript();
    DestroyWindow(dialog);
}

} // namespace
} // namespace window_listview_test
} // namespace zelp::window_test
