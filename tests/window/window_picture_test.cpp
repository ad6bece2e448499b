// Pictures of windows against small golden PNG files: a dialog with the
// standard controls and a property sheet with its tab row and current page.
// Tolerance: the sizes must match and at most 3% of the pixels may differ
// by more than 64 in a channel (glyph hinting differs a little between
// FreeType releases; a control drawn wrongly or in the wrong place differs
// by far more).  ZELP_UPDATE_GOLDEN=1 writes the pictures as the new golden
// files instead.
#include "build_paths.h"
#include "platform/gdi/gdi_user.h"
#include "platform/user/propsheet.h"
#include "platform/user/window_picture.h"
#include "tests/window/window_fixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace zelp::window_test {
namespace window_picture_test {
namespace {

std::string GoldenPath(const std::string& name) {
    return std::string(ZELP_SOURCE_DIR) + "/tests/window/golden/" + name;
}

void CompareWithGolden(const WindowPicture& picture, const std::string& name) {
    std::vector<BYTE> png;
    std::string why;
    ASSERT_TRUE(EncodePicturePng(picture, png, &why)) << why;
    if (std::getenv("ZELP_UPDATE_GOLDEN") != nullptr) {
        std::ofstream out(GoldenPath(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()),
                  static_cast<std::streamsize>(png.size()));
        return;
    }
    std::ifstream in(GoldenPath(name), std::ios::binary);
    ASSERT_TRUE(in) << "no golden picture " << name;
    std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WindowPicture golden;
    ASSERT_TRUE(DecodePicturePng(bytes.data(), bytes.size(), golden, &why)) << why;
    ASSERT_EQ(picture.width, golden.width) << name;
    ASSERT_EQ(picture.height, golden.height) << name;
    size_t differ = PictureDifference(picture, golden, 64);
    EXPECT_LE(differ, picture.pixels.size() * 3 / 100)
        << name << ": " << differ << " pixels differ";
    // Round trip of the encoding.
    WindowPicture back;
    ASSERT_TRUE(DecodePicturePng(png.data(), png.size(), back, &why)) << why;
    EXPECT_EQ(PictureDifference(picture, back, 0), 0u);
}

WindowPicture gTaken;

void TakePicture(HWND window) {
    std::string why;
    EXPECT_TRUE(PictureOfWindow(window, gTaken, &why)) << why;
}

INT_PTR DialogProc(HWND dialog, UINT m, WPARAM, LPARAM) {
    if (m == WM_INITDIALOG) {
        CheckDlgButton(dialog, 11, BST_CHECKED);
        CheckRadioButton(dialog, 12, 13, 13);
        for (const char16_t* s : {u"Letter", u"Legal", u"A4"})
            SendDlgItemMessageW(dialog, 40, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        SendDlgItemMessageW(dialog, 40, LB_SETCURSEL, 2, 0);
        for (const char16_t* s : {u"Portrait", u"Landscape"})
            SendDlgItemMessageW(dialog, 41, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        SendDlgItemMessageW(dialog, 41, CB_SETCURSEL, 1, 0);
        return TRUE;
    }
    return FALSE;
}

TemplateBuilder SampleDialog(DWORD style, const std::u16string& title) {
    TemplateBuilder t(style, title, 200, 120);
    t.Item(kStatic, 0xFFFF, SS_LEFT, u"&Copies of each page:", 7, 7, 90, 8)
        .Item(kEdit, 30, WS_BORDER | WS_TABSTOP, u"12", 100, 5, 40, 12)
        .Item(kButton, 20, BS_GROUPBOX, u"Options", 7, 22, 90, 50)
        .Item(kButton, 11, BS_AUTOCHECKBOX | WS_TABSTOP, u"Collate", 12, 32, 70, 10)
        .Item(kButton, 12, BS_AUTORADIOBUTTON | WS_GROUP, u"Simplex", 12, 44, 70, 10)
        .Item(kButton, 13, BS_AUTORADIOBUTTON, u"Duplex", 12, 56, 70, 10)
        .Item(kListBox, 40, WS_BORDER | LBS_NOTIFY, u"", 100, 22, 90, 36)
        .Item(kComboBox, 41, CBS_DROPDOWNLIST, u"", 100, 62, 90, 60);
    return t;
}

TEST(WindowPictures, DialogMatchesItsGoldenPicture) {
    TemplateBuilder t = SampleDialog(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, u"Print");
    t.Item(kButton, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, u"OK", 86, 100, 50, 14)
        .Item(kButton, IDCANCEL, WS_TABSTOP, u"Cancel", 142, 100, 50, 14);
    gTaken = WindowPicture{};
    SetWindowStallHook(TakePicture);
    DialogBoxIndirectParamW(nullptr, t.Get(), nullptr, DialogProc, 0);
    SetWindowStallHook({});
    ASSERT_GT(gTaken.width, 0);
    // The frame and caption surround the client area of 300 x 195 pixels
    // (200 x 120 dialog units of the 6 x 13 dialog font).
    EXPECT_EQ(gTaken.width, 300 + 6);
    EXPECT_EQ(gTaken.height, 195 + 6 + 18);
    EXPECT_EQ(gTaken.pixels[static_cast<size_t>(5) * gTaken.width + 40],
              static_cast<DWORD>(0x0A246A)); // the active caption colour
    CompareWithGolden(gTaken, "dialog.png");
}

TEST(WindowPictures, SheetShowsItsTabRowAndCurrentPage) {
    std::vector<TemplateBuilder> pages;
    pages.push_back(SampleDialog(WS_CHILD | DS_CONTROL, u"Layout"));
    pages.push_back(SampleDialog(WS_CHILD | DS_CONTROL, u"Paper"));
    std::vector<HPROPSHEETPAGE> handles;
    for (TemplateBuilder& page : pages) {
        PROPSHEETPAGEW psp{};
        psp.dwSize = sizeof psp;
        psp.dwFlags = PSP_DLGINDIRECT;
        psp.pResource = page.Get();
        psp.pfnDlgProc = DialogProc;
        handles.push_back(CreatePropertySheetPageW(&psp));
    }
    PROPSHEETHEADERW h{};
    h.dwSize = sizeof h;
    h.dwFlags = PSH_NOAPPLYNOW;
    h.pszCaption = u"Printer Properties";
    h.nPages = static_cast<UINT>(handles.size());
    h.nStartPage = 1;
    h.phpage = handles.data();
    gTaken = WindowPicture{};
    SetWindowStallHook(TakePicture);
    PropertySheetW(&h);
    SetWindowStallHook({});
    ASSERT_GT(gTaken.width, 0);
    CompareWithGolden(gTaken, "sheet.png");
}

TEST(WindowPictures, MessageBoxAndPaintFlow) {
    // A message box is a top-level window like any other.
    gTaken = WindowPicture{};
    SetWindowStallHook(TakePicture);
    MessageBoxW(nullptr, u"The printer is out of paper.", u"ZELP", MB_OKCANCEL | MB_ICONWARNING);
    SetWindowStallHook({});
    ASSERT_GT(gTaken.width, 0);
    size_t dark = 0, yellow = 0;
    for (DWORD p : gTaken.pixels) {
        dark += p == 0 ? 1 : 0;
        yellow += p == 0xFFFF00 ? 1 : 0;
    }
    EXPECT_GT(dark, 50u);    // its text and the default button's frame
    EXPECT_GT(yellow, 100u); // the warning icon
}

// A pop-up that paints itself in one colour (its window's user data).
LRESULT SolidPopupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(window, &paint);
        RECT all{};
        GetClientRect(window, &all);
        HBRUSH brush =
            CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrW(window, GWLP_USERDATA)));
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The shown pop-ups a window owns (a tooltip beside a control of its
// page) stand over its picture where they stand on the screen, a bordered
// one in its frame; a hidden one, or one of another window, does not.
TEST(WindowPictures, ThePopUpsAWindowShowsStandOverItsPicture) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = SolidPopupProc;
    wc.lpszClassName = u"SolidPopup";
    RegisterClassExW(&wc);
    HWND window = CreateWindowExW(0, u"Static", u"Owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, 100,
                                  100, 200, 100, nullptr, nullptr, nullptr, nullptr);
    HWND page = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 0, 0, 200, 100, window,
                                nullptr, nullptr, nullptr);
    HWND other = CreateWindowExW(0, u"Static", u"Other", WS_POPUP | WS_VISIBLE, 400, 100, 100, 100,
                                 nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(page, nullptr);
    struct Popup {
        HWND owner;
        DWORD style;
        RECT place; // on the screen
        COLORREF colour;
        bool pictured;
    } popups[] = {
        // a tooltip of the page, with its border
        {page, WS_POPUP | WS_BORDER | WS_VISIBLE, {150, 130, 190, 150}, RGB(255, 0, 0), true},
        // one without a border, over the window's right edge
        {window, WS_POPUP | WS_VISIBLE, {280, 170, 320, 190}, RGB(0, 255, 0), true},
        // hidden
        {page, WS_POPUP | WS_BORDER, {110, 110, 130, 120}, RGB(0, 0, 255), false},
        // another window's
        {other, WS_POPUP | WS_VISIBLE, {120, 160, 140, 180}, RGB(255, 0, 255), false},
    };
    std::vector<HWND> made;
    for (const Popup& p : popups) {
        HWND w = CreateWindowExW(0, u"SolidPopup", u"", p.style, p.place.left, p.place.top,
                                 p.place.right - p.place.left, p.place.bottom - p.place.top,
                                 p.owner, nullptr, nullptr, nullptr);
        ASSERT_NE(w, nullptr);
        SetWindowLongPtrW(w, GWLP_USERDATA, static_cast<LONG_PTR>(p.colour));
        made.push_back(w);
    }
    WindowPicture picture;
    std::string why;
    ASSERT_TRUE(PictureOfWindow(window, picture, &why)) << why;
    // the client area's corner: inside the frame (3) and under the caption (18)
    auto at = [&](LONG x, LONG y) {
        const LONG px = x - 100 + 3, py = y - 100 + 3 + 18;
        return px < 0 || py < 0 || px >= picture.width || py >= picture.height
                   ? static_cast<DWORD>(-1)
                   : picture.pixels[static_cast<size_t>(py) * picture.width + px];
    };
    auto rgb = [](COLORREF c) {
        return static_cast<DWORD>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
    };
    for (const Popup& p : popups) {
        SCOPED_TRACE(testing::Message() << "the pop-up at " << p.place.left << ", " << p.place.top);
        const LONG x = (p.place.left + p.place.right) / 2, y = (p.place.top + p.place.bottom) / 2;
        EXPECT_EQ(at(x, y) == rgb(p.colour), p.pictured);
        if (p.pictured && (p.style & WS_BORDER) != 0) {
            EXPECT_EQ(at(p.place.left, y), 0u); // the frame
            EXPECT_EQ(at(x, p.place.bottom - 1), 0u);
            EXPECT_EQ(at(p.place.left + 1, p.place.top + 1), rgb(p.colour));
        }
    }
    // what stands right of the window is no part of its picture
    EXPECT_EQ(picture.width, 200 + 6);
    for (HWND w : made)
        DestroyWindow(w);
    DestroyWindow(other);
    DestroyWindow(window);
}

} // namespace
} // namespace window_picture_test
} // namespace zelp::window_test
