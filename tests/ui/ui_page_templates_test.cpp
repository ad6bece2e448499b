// The page templates the build puts into the language modules: every page
// of the table opens with every one of its controls inside the page, and
// every caption a control shows is there and fits it in both languages.
#include "platform/gdi/gdi_user.h"
#include "settings/vocab_lookup.h"
#include "tests/ui/ui_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

using namespace zelp::ui_test;

namespace ui_page_templates_test {

namespace {

INT_PTR QuietProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

TEST_F(UiTest, EveryPageOpensWithItsControlsInside) {
    // Sheet and file-dialog pages are child windows: they open in a parent.
    HWND parent = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 600, 500, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    for (const char16_t* module : {u"ZL186RUS.DLL", u"ZL186RJP.DLL"}) {
        SCOPED_TRACE(std::string(module[6] == u'U' ? "us" : "jp"));
        HMODULE dll = UseBuiltModule(module);
        ASSERT_NE(dll, nullptr);
        for (const PageRecord& page : StgStaticPages()) {
            SCOPED_TRACE(page.name);
            HWND window =
                CreateDialogParamW(dll, MAKEINTRESOURCEW(page.pageId), parent, QuietProc, 0);
            ASSERT_NE(window, nullptr);
            RECT client{};
            GetClientRect(window, &client);
            for (std::int16_t c = 0; c < page.controlCount; ++c) {
                HWND control = GetDlgItem(window, page.controls[c].controlId);
                ASSERT_NE(control, nullptr) << page.controls[c].controlId;
                RECT r{};
                GetWindowRect(control, &r);
                POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
                MapWindowPoints(nullptr, window, corners, 2);
                EXPECT_GE(corners[0].x, client.left);
                EXPECT_GE(corners[0].y, client.top);
                EXPECT_LE(corners[1].x, client.right);
                EXPECT_LE(corners[1].y, client.bottom);
            }
            DestroyWindow(window);
        }
    }
    DestroyWindow(parent);
}

// Kinds whose template gives the text the control shows: static texts,
// group frames, push buttons, check boxes and radio buttons.
const std::set<std::uint16_t> kCaptionKinds = {1, 4, 21, 22, 41};
// Room of a check box's or radio button's box and its gap, and of a group
// frame's inset on both sides of its caption, in pixels.
constexpr LONG kBoxRoom = 16;
constexpr LONG kFrameRoom = 12;
// The wait dialog's message, set when the dialog opens.
constexpr WORD kWaitMessage = 5005;

LONG TextWidth(HWND control, const char16_t* text, int length) {
    HDC dc = GetDC(control);
    auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    HGDIOBJ old = SelectObject(dc, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    GetTextExtentPoint32W(dc, text, length, &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size.cx;
}

// Every page and every dialog a page opens, in English and in Japanese: a
// control that shows a caption shows one (a border line excepted), and the
// caption fits the control as the platform measures it.
TEST_F(UiTest, EveryCaptionOfEveryPageIsThereAndFits) {
    HWND parent = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 600, 500, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    for (const char16_t* module : {u"ZL186RUS.DLL", u"ZL186RJP.DLL"}) {
        SCOPED_TRACE(std::string(module[6] == u'U' ? "us" : "jp"));
        HMODULE dll = UseBuiltModule(module);
        ASSERT_NE(dll, nullptr);
        int checked = 0;
        for (const PageRecord& page : StgStaticPages()) {
            SCOPED_TRACE(page.name);
            HWND window =
                CreateDialogParamW(dll, MAKEINTRESOURCEW(page.pageId), parent, QuietProc, 0);
            ASSERT_NE(window, nullptr);
            for (std::int16_t c = 0; c < page.controlCount; ++c) {
                const ControlRecord& record = page.controls[c];
                const SymbolRecord* symbol = StgFindSymbolById(SymbolOf(record));
                const std::string_view name = symbol != nullptr ? symbol->name : "";
                if (!kCaptionKinds.contains(record.kind) || name.find("_BORDER") != name.npos ||
                    record.controlId == kWaitMessage)
                    continue;
                HWND control = GetDlgItem(window, record.controlId);
                // the words a page keeps to compose its texts from never show
                if ((GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) == 0)
                    continue;
                char16_t text[512] = {};
                const int length = GetWindowTextW(control, text, 511);
                EXPECT_GT(length, 0) << "control " << record.controlId << " " << name;
                RECT r{};
                GetClientRect(control, &r);
                LONG room = r.right - r.left;
                if (record.kind == 22 || record.kind == 41)
                    room -= kBoxRoom;
                if (record.kind == 4)
                    room -= kFrameRoom;
                EXPECT_LE(TextWidth(control, text, length), room)
                    << "control " << record.controlId << " " << name;
                ++checked;
            }
            DestroyWindow(window);
        }
        EXPECT_GT(checked, 900);
    }
    DestroyWindow(parent);
}

// The chapter dialog asks for the pages where chapters begin once: of its
// labels (the chapter list's column headers aside) only the one beside the
// page edit names the pages, in both languages.
TEST_F(UiTest, ChapterDialogNamesItsPagesOnce) {
    constexpr WORD kChapterDialog = 1044;
    constexpr WORD kPageEdit = 2776;
    const std::set<WORD> listHeaders = {2794, 2795, 2796, 2797, 2798, 2799, 2804, 2805};
    HWND parent = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 600, 500, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    const struct {
        const char16_t* module;
        std::u16string_view pages;
    } languages[] = {{u"ZL186RUS.DLL", u"page"}, {u"ZL186RJP.DLL", u"ページ"}};
    for (const auto& language : languages) {
        SCOPED_TRACE(std::string(language.module[6] == u'U' ? "us" : "jp"));
        HMODULE dll = UseBuiltModule(language.module);
        ASSERT_NE(dll, nullptr);
        HWND window =
            CreateDialogParamW(dll, MAKEINTRESOURCEW(kChapterDialog), parent, QuietProc, 0);
        ASSERT_NE(window, nullptr);
        RECT edit{};
        GetWindowRect(GetDlgItem(window, kPageEdit), &edit);
        std::vector<WORD> naming;
        WORD beside = 0; // the label on the edit's row, left of it
        for (HWND c = GetWindow(window, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
            char16_t cls[16] = {};
            GetClassNameW(c, cls, 15);
            const auto id = static_cast<WORD>(GetDlgCtrlID(c));
            if (std::u16string_view(cls) != u"Static" || listHeaders.contains(id))
                continue;
            char16_t text[256] = {};
            GetWindowTextW(c, text, 255);
            std::u16string lower(text);
            for (char16_t& ch : lower)
                ch = ch >= u'A' && ch <= u'Z' ? static_cast<char16_t>(ch + 32) : ch;
            if (lower.find(language.pages) != lower.npos)
                naming.push_back(id);
            RECT r{};
            GetWindowRect(c, &r);
            if (r.right <= edit.left && r.top < edit.bottom && r.bottom > edit.top)
                beside = id;
        }
        ASSERT_NE(beside, 0);
        EXPECT_EQ(naming, std::vector<WORD>{beside});
        DestroyWindow(window);
    }
    DestroyWindow(parent);
}

// The column headers of the chapter lists (the chapter dialog's and the
// covers and marks page's) stand in one row above their list, left to
// right and within its width, in both languages.
// The chapter lists' rows start their cells at these parts (of 320) of the
// row's width: each header stands over its cell.
constexpr LONG kCellStarts[] = {0, 24, 50, 142, 246};
constexpr LONG kCellScale = 320;
// A list box's border and vertical scroll bar, in pixels.
constexpr LONG kListBorder = 2;
constexpr LONG kListScrollBar = 17;
// Pixels a header may stand off its cell's start (dialog units round).
constexpr LONG kHeaderSlack = 2;

TEST_F(UiTest, ListHeadersStandInOneRowAboveTheirList) {
    const struct {
        WORD page, list;
        std::vector<WORD> headers;
        std::vector<WORD> hidden; // texts of no cell the rows paint
    } lists[] = {{1044, 2800, {2794, 2795, 2796, 2797, 2798}, {2799, 2804, 2805}},
                 {1042, 2813, {2732, 2735, 2736, 2739, 2740}, {2737}}};
    HWND parent = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 600, 500, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    for (const char16_t* module : {u"ZL186RUS.DLL", u"ZL186RJP.DLL"}) {
        SCOPED_TRACE(std::string(module[6] == u'U' ? "us" : "jp"));
        HMODULE dll = UseBuiltModule(module);
        ASSERT_NE(dll, nullptr);
        for (const auto& l : lists) {
            SCOPED_TRACE(testing::Message() << "list " << l.list);
            HWND window = CreateDialogParamW(dll, MAKEINTRESOURCEW(l.page), parent, QuietProc, 0);
            ASSERT_NE(window, nullptr);
            RECT list{};
            ASSERT_NE(GetDlgItem(window, l.list), nullptr);
            GetWindowRect(GetDlgItem(window, l.list), &list);
            const LONG cells = list.right - list.left - 2 * kListBorder - kListScrollBar;
            LONG right = list.left;
            RECT first{};
            for (std::size_t i = 0; i < l.headers.size(); ++i) {
                const WORD id = l.headers[i];
                RECT r{};
                ASSERT_NE(GetDlgItem(window, id), nullptr) << id;
                GetWindowRect(GetDlgItem(window, id), &r);
                if (i == 0)
                    first = r;
                EXPECT_EQ(r.top, first.top) << id;
                EXPECT_LE(r.bottom, list.top) << id;
                EXPECT_GE(r.left, right) << id;
                EXPECT_LE(r.right, list.right) << id;
                const LONG cell = list.left + kListBorder + cells * kCellStarts[i] / kCellScale;
                EXPECT_LE(std::abs(r.left - cell), kHeaderSlack)
                    << id << " over the cell at " << cell;
                right = r.right;
            }
            for (WORD id : l.hidden) {
                HWND h = GetDlgItem(window, id);
                ASSERT_NE(h, nullptr) << id;
                EXPECT_EQ(GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE, 0) << id;
            }
            DestroyWindow(window);
        }
    }
    DestroyWindow(parent);
}

// The preset buttons beside the preset lists show a picture and no caption:
// the page draws them (owner-drawn), on every page that has them.
TEST_F(UiTest, PictureButtonsAreDrawnByThePage) {
    const std::set<WORD> pictureButtons = {2002, 2037, 2038, 2079, 2080, 2096, 2097, 2114,
                                           2115, 2714, 2715, 2922, 2923, 3114, 3115};
    HWND parent = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 600, 500, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    for (const char16_t* module : {u"ZL186RUS.DLL", u"ZL186RJP.DLL"}) {
        SCOPED_TRACE(std::string(module[6] == u'U' ? "us" : "jp"));
        HMODULE dll = UseBuiltModule(module);
        ASSERT_NE(dll, nullptr);
        std::set<WORD> seen;
        for (const PageRecord& page : StgStaticPages()) {
            HWND window =
                CreateDialogParamW(dll, MAKEINTRESOURCEW(page.pageId), parent, QuietProc, 0);
            ASSERT_NE(window, nullptr);
            for (std::int16_t c = 0; c < page.controlCount; ++c) {
                const WORD id = page.controls[c].controlId;
                HWND control = GetDlgItem(window, id);
                const auto style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
                const bool ownerDrawn =
                    page.controls[c].kind == 21 && (style & 0xF) == BS_OWNERDRAW;
                EXPECT_EQ(ownerDrawn, pictureButtons.contains(id) && page.controls[c].kind == 21)
                    << page.name << " control " << id;
                if (ownerDrawn)
                    seen.insert(id);
            }
            DestroyWindow(window);
        }
        EXPECT_EQ(seen, pictureButtons);
    }
    DestroyWindow(parent);
}

// A spin is a vertical scroll bar beside its edit; a slider is a horizontal
// one, which the slider kinds step with their horizontal scroll codes and
// which has room for a thumb between its arrows.
TEST_F(UiTest, SpinsAreVerticalAndSlidersHorizontal) {
    const std::set<std::uint16_t> spins = {23, 81}, sliders = {82, 84, 85};
    HWND parent = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 600, 500, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    for (const char16_t* module : {u"ZL186RUS.DLL", u"ZL186RJP.DLL"}) {
        SCOPED_TRACE(std::string(module[6] == u'U' ? "us" : "jp"));
        HMODULE dll = UseBuiltModule(module);
        ASSERT_NE(dll, nullptr);
        int seenSliders = 0;
        for (const PageRecord& page : StgStaticPages()) {
            HWND window =
                CreateDialogParamW(dll, MAKEINTRESOURCEW(page.pageId), parent, QuietProc, 0);
            ASSERT_NE(window, nullptr);
            for (std::int16_t c = 0; c < page.controlCount; ++c) {
                const std::uint16_t kind = page.controls[c].kind;
                if (!spins.contains(kind) && !sliders.contains(kind))
                    continue;
                HWND bar = GetDlgItem(window, page.controls[c].controlId);
                const auto style = static_cast<DWORD>(GetWindowLongW(bar, GWL_STYLE));
                RECT r{};
                GetClientRect(bar, &r);
                if (spins.contains(kind)) {
                    EXPECT_NE(style & SBS_VERT, 0u)
                        << page.name << " " << page.controls[c].controlId;
                    continue;
                }
                ++seenSliders;
                EXPECT_EQ(style & SBS_VERT, 0u) << page.name << " " << page.controls[c].controlId;
                EXPECT_GT(r.right - r.left, 3 * (r.bottom - r.top))
                    << page.name << " " << page.controls[c].controlId;
            }
            DestroyWindow(window);
        }
        EXPECT_GT(seenSliders, 0);
    }
    DestroyWindow(parent);
}

// The scaling arrow of the basic and layout pages points from the paper
// size to the print size: it stands at the start of the paper size's
// column, below the paper size (and its list) and above the print size, in
// both languages.
TEST_F(UiTest, TheScalingArrowStandsBetweenPaperSizeAndPrintSize) {
    struct ArrowRow {
        WORD page, paperLabel, paperLast, arrow, printLabel;
    };
    constexpr ArrowRow kArrows[] = {{1002, 2046, 2017, 2068, 2052}, {1003, 2424, 2425, 2426, 2427}};
    HWND parent = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 600, 500, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    for (const char16_t* module : {u"ZL186RUS.DLL", u"ZL186RJP.DLL"}) {
        SCOPED_TRACE(std::string(module[6] == u'U' ? "us" : "jp"));
        HMODULE dll = UseBuiltModule(module);
        ASSERT_NE(dll, nullptr);
        for (const ArrowRow& row : kArrows) {
            SCOPED_TRACE(row.page);
            HWND window = CreateDialogParamW(dll, MAKEINTRESOURCEW(row.page), parent, QuietProc, 0);
            ASSERT_NE(window, nullptr);
            auto place = [window](WORD id) {
                RECT r{};
                GetWindowRect(GetDlgItem(window, id), &r);
                return r;
            };
            const RECT label = place(row.paperLabel);
            const RECT last = place(row.paperLast);
            const RECT arrow = place(row.arrow);
            const RECT print = place(row.printLabel);
            EXPECT_GE(arrow.top, std::max(label.bottom, last.bottom));
            EXPECT_LE(arrow.bottom, print.top);
            EXPECT_EQ(arrow.left, label.left);
            DestroyWindow(window);
        }
    }
    DestroyWindow(parent);
}

// The vertical and horizontal zoom stand right under the one zoom's box, in
// its column, one row each: the scaling is read as one block on the basic
// and preset pages, in both languages.
TEST_F(UiTest, TheVerticalAndHorizontalZoomsStandUnderTheScale) {
    struct Zooms {
        WORD page, scaleLabel, scaleBox, vertical, horizontal;
    };
    constexpr Zooms kZooms[] = {{1002, 2048, 2049, 2419, 2421}, {1001, 2019, 2020, 2415, 2417}};
    HWND parent = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 600, 500, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    for (const char16_t* module : {u"ZL186RUS.DLL", u"ZL186RJP.DLL"}) {
        SCOPED_TRACE(std::string(module[6] == u'U' ? "us" : "jp"));
        HMODULE dll = UseBuiltModule(module);
        ASSERT_NE(dll, nullptr);
        for (const Zooms& z : kZooms) {
            SCOPED_TRACE(z.page);
            HWND window = CreateDialogParamW(dll, MAKEINTRESOURCEW(z.page), parent, QuietProc, 0);
            ASSERT_NE(window, nullptr);
            auto place = [window](WORD id) {
                RECT r{};
                GetWindowRect(GetDlgItem(window, id), &r);
                return r;
            };
            const RECT label = place(z.scaleLabel);
            const RECT scale = place(z.scaleBox);
            const RECT vertical = place(z.vertical);
            const RECT horizontal = place(z.horizontal);
            const LONG pitch = vertical.bottom - vertical.top + 8;
            // (the boxes start where the scale's does, the labels where its label does)
            EXPECT_EQ(vertical.left, scale.left);
            EXPECT_EQ(horizontal.left, scale.left);
            EXPECT_GE(vertical.top, scale.bottom);
            EXPECT_LE(vertical.top, scale.bottom + pitch)
                << "the vertical zoom is not under the scale";
            EXPECT_GE(horizontal.top, vertical.bottom);
            EXPECT_LE(horizontal.top, vertical.bottom + pitch);
            EXPECT_EQ(place(z.vertical - 1).left, label.left);
            EXPECT_EQ(place(z.horizontal - 1).left, label.left);
            DestroyWindow(window);
        }
    }
    DestroyWindow(parent);
}

// The covers and marks page's tray picture stands in the row of the chapter
// list's headers, after the "Tray" header and before the next one, above
// the list, in both languages.
TEST_F(UiTest, TheChapterTrayPictureStandsBesideItsHeader) {
    constexpr WORD kCoversPage = 1042;
    constexpr WORD kTrayHeader = 2739;
    constexpr WORD kTrayPicture = 2738;
    constexpr WORD kPrintHeader = 2740;
    constexpr WORD kChapterList = 2813;
    HWND parent = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 600, 500, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    for (const char16_t* module : {u"ZL186RUS.DLL", u"ZL186RJP.DLL"}) {
        SCOPED_TRACE(std::string(module[6] == u'U' ? "us" : "jp"));
        HMODULE dll = UseBuiltModule(module);
        ASSERT_NE(dll, nullptr);
        HWND window = CreateDialogParamW(dll, MAKEINTRESOURCEW(kCoversPage), parent, QuietProc, 0);
        ASSERT_NE(window, nullptr);
        auto place = [window](WORD id) {
            RECT r{};
            GetWindowRect(GetDlgItem(window, id), &r);
            return r;
        };
        const RECT header = place(kTrayHeader);
        const RECT picture = place(kTrayPicture);
        EXPECT_GE(picture.left, header.right);
        EXPECT_LE(picture.right, place(kPrintHeader).left);
        EXPECT_LT(picture.top, header.bottom);
        EXPECT_GT(picture.bottom, header.top);
        EXPECT_LE(picture.bottom, place(kChapterList).top);
        DestroyWindow(window);
    }
    DestroyWindow(parent);
}

// No two controls a page shows overlap, in either language: a group frame
// holds what stands inside it, and a control that stands in for another in
// another mode of the page takes that one's place exactly (the page shows
// one of the two) and says what that one says: two texts in one place
// would read as one on top of the other.
TEST_F(UiTest, NoTwoControlsOfAPageOverlap) {
    HWND parent = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 600, 500, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    auto meets = [](const RECT& a, const RECT& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    auto holds = [](const RECT& f, const RECT& r) {
        return r.left >= f.left && r.right <= f.right && r.top >= f.top && r.bottom <= f.bottom;
    };
    for (const char16_t* module : {u"ZL186RUS.DLL", u"ZL186RJP.DLL"}) {
        SCOPED_TRACE(std::string(module[6] == u'U' ? "us" : "jp"));
        HMODULE dll = UseBuiltModule(module);
        ASSERT_NE(dll, nullptr);
        for (const PageRecord& page : StgStaticPages()) {
            HWND window =
                CreateDialogParamW(dll, MAKEINTRESOURCEW(page.pageId), parent, QuietProc, 0);
            ASSERT_NE(window, nullptr);
            struct Placed {
                WORD id;
                bool frame;
                RECT place;
                std::u16string text;
            };
            std::vector<Placed> shown;
            for (std::int16_t c = 0; c < page.controlCount; ++c) {
                HWND control = GetDlgItem(window, page.controls[c].controlId);
                if (control == nullptr || (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) == 0)
                    continue;
                Placed p{page.controls[c].controlId, page.controls[c].kind == 4, {}, {}};
                GetWindowRect(control, &p.place);
                char16_t text[256] = {};
                p.text = std::u16string(
                    text, static_cast<std::size_t>(GetWindowTextW(control, text, 255)));
                if (p.place.right > p.place.left && p.place.bottom > p.place.top)
                    shown.push_back(p);
            }
            for (std::size_t i = 0; i < shown.size(); ++i) {
                for (std::size_t j = i + 1; j < shown.size(); ++j) {
                    const Placed& a = shown[i];
                    const Placed& b = shown[j];
                    if (a.id == b.id || !meets(a.place, b.place) ||
                        (a.place.left == b.place.left && a.place.top == b.place.top &&
                         a.place.right == b.place.right && a.place.bottom == b.place.bottom &&
                         a.text == b.text) ||
                        (a.frame && holds(a.place, b.place)) ||
                        (b.frame && holds(b.place, a.place)))
                        continue;
                    ADD_FAILURE() << page.name << ": control " << a.id << " overlaps control "
                                  << b.id;
                }
            }
            DestroyWindow(window);
        }
    }
    DestroyWindow(parent);
}

// The TrueType font dialogs, the printer's and the user's: "Font
// substitution:" heads the table of substitutions, right above it; "TrueType
// font:" stands before the face chosen in it and "Printer font:" before the
// printer's fonts, each on its input's row, in both languages.
TEST_F(UiTest, TheFontDialogsLabelWhatTheyName) {
    enum class At { Above, Before };
    struct Label {
        WORD page, label, input;
        At at;
    };
    constexpr Label kLabels[] = {
        // "Font substitution:" over the headings of the table, "TrueType
        // font" and "Printer font", which stand over its columns
        {1009, 2380, 2387, At::Above},  {1009, 2387, 2385, At::Above},
        {1009, 2382, 2383, At::Before}, {1009, 2381, 2384, At::Before},
        {4004, 2288, 2387, At::Above},  {4004, 2387, 2385, At::Above},
        {4004, 2290, 2291, At::Before}, {4004, 2289, 2384, At::Before},
    };
    // Pixels at most between a label and what it names.
    constexpr LONG kLabelGap = 8;
    HWND parent = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 600, 500, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    for (const char16_t* module : {u"ZL186RUS.DLL", u"ZL186RJP.DLL"}) {
        SCOPED_TRACE(std::string(module[6] == u'U' ? "us" : "jp"));
        HMODULE dll = UseBuiltModule(module);
        ASSERT_NE(dll, nullptr);
        for (const Label& l : kLabels) {
            SCOPED_TRACE(testing::Message() << "page " << l.page << " label " << l.label);
            HWND window = CreateDialogParamW(dll, MAKEINTRESOURCEW(l.page), parent, QuietProc, 0);
            ASSERT_NE(window, nullptr);
            HWND label = GetDlgItem(window, l.label);
            HWND input = GetDlgItem(window, l.input);
            ASSERT_NE(label, nullptr);
            ASSERT_NE(input, nullptr);
            RECT a{}, b{};
            GetWindowRect(label, &a);
            GetWindowRect(input, &b);
            if (l.at == At::Above) {
                EXPECT_LE(a.bottom, b.top);
                EXPECT_GE(a.bottom, b.top - kLabelGap);
                EXPECT_EQ(a.left, b.left);
            } else {
                EXPECT_LE(a.right, b.left);
                EXPECT_GE(a.right, b.left - kLabelGap);
                EXPECT_GE(a.bottom, b.top);
                EXPECT_LE(a.top - b.top, kLabelGap);
            }
            DestroyWindow(window);
        }
    }
    DestroyWindow(parent);
}

} // namespace

} // namespace ui_page_templates_test
