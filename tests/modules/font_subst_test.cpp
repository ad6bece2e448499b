// The font-substitution module: the device-font lists, the table and its
// replacement, the display rows, the pages' lists and the control-state
// event.
#include "moduledialogs/module_dialogs.h"
#include "modules/fm_callbacks.h"
#include "modules/font_subst.h"
#include "platform/user/window.h"
#include "settings/fm_events.h"
#include "settings/library_memory.h"
#include "settings/settings_history.h"
#include "tests/modules/module_fixture.h"

#include <string>

namespace zelp::modules_test {
namespace font_subst_test {
namespace {

constexpr WORD kFontPage = 1009;
constexpr WORD kUserFontPage = 4004;

class FontSubstTest : public ModuleTest {
  protected:
    FontSubstTest() {
        // Device fonts "Courier", "@Mincho", "Letter Gothic"; option font "Bar Code".
        devices = Fonts({u"Courier", u"@Mincho", u"Letter Gothic"});
        options = Fonts({u"Bar Code"});
        StgSetItem(ctx, SettingItem::zdmDeviceFontNum, 3);
        StgSetItem(ctx, SettingItem::zdmDeviceFont, reinterpret_cast<LONG_PTR>(devices));
        StgSetItem(ctx, SettingItem::zdmOptionFontNum, 1);
        StgSetItem(ctx, SettingItem::zdmOptionFont, reinterpret_cast<LONG_PTR>(options));
    }
    ~FontSubstTest() override {
        for (HWND w : windows) {
            DestroyWindow(w);
        }
        StgFreeItemBlock(ctx, reinterpret_cast<void*>(StgGetItem(ctx, SettingItem::zdmFontTable)));
        if (ctx->work->keptFontSubstTable != nullptr) {
            StgFreeItemBlock(ctx, ctx->work->keptFontSubstTable);
        }
        StgFreeItemBlock(ctx, devices);
        StgFreeItemBlock(ctx, options);
    }

    static DeviceFontRecord* Fonts(std::initializer_list<const char16_t*> names) {
        auto* list =
            static_cast<DeviceFontRecord*>(StgAllocZeroed(sizeof(DeviceFontRecord) * names.size()));
        INT id = 0;
        for (const char16_t* name : names) {
            list[id].fontId = id + 1;
            std::u16string_view n(name);
            std::copy(n.begin(), n.end(), list[id].name);
            ++id;
        }
        return list;
    }

    static FontSubstitutionRecord*
    Records(std::initializer_list<std::pair<const char16_t*, const char16_t*>> rows) {
        auto* records = static_cast<FontSubstitutionRecord*>(
            StgAllocZeroed(sizeof(FontSubstitutionRecord) * std::max<size_t>(rows.size(), 1)));
        INT i = 0;
        for (const auto& [face, device] : rows) {
            std::u16string_view f(face), d(device);
            std::copy(f.begin(), f.end(), records[i].trueTypeFace);
            std::copy(d.begin(), d.end(), records[i].deviceFont);
            ++i;
        }
        return records;
    }

    // Page 1009 (or 4004) with the two lists, as windows.
    void OpenPage(WORD pageId) {
        const WORD ids[] = {2384, 2385, 2383, 2386};
        for (INT i = 0; i < 4; ++i) {
            controls[i] = ControlRecord{};
            controls[i].controlId = ids[i];
        }
        page = PageRecord{};
        page.pageId = pageId;
        page.controls = controls;
        page.controlCount = 4;
        page.hwnd = Window(u"STATIC", nullptr, WS_POPUP);
        controls[0].hwnd = Window(u"LISTBOX", page.hwnd, WS_CHILD);
        controls[1].hwnd = Window(u"LISTBOX", page.hwnd, WS_CHILD);
        controls[2].hwnd = Window(u"STATIC", page.hwnd, WS_CHILD);
        ctx->pages = {1, &page};
    }
    HWND Window(const char16_t* kind, HWND parent, DWORD style) {
        HWND w =
            CreateWindowExW(0, kind, u"", style, 0, 0, 200, 100, parent, nullptr, nullptr, nullptr);
        EXPECT_NE(w, nullptr);
        windows.push_back(w);
        return w;
    }
    INT Send(ControlRecord& c, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return FmFontSubstOnMessage(ctx, &page, &c, message, wParam, lParam, nullptr);
    }
    static std::u16string Row(HWND list, INT index) {
        WCHAR text[kFmFontRowChars]{};
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
        return text;
    }
    static std::u16string FormatRow(const char16_t* face, const char16_t* device) {
        WCHAR row[kFmFontRowChars]{};
        FmFormatFontRow(row, face, device);
        return row;
    }

    DeviceFontRecord* devices = nullptr;
    DeviceFontRecord* options = nullptr;
    PageRecord page{};
    ControlRecord controls[4]{};
    std::vector<HWND> windows;
};

TEST_F(FontSubstTest, DeviceFontsThenOptionFonts) {
    EXPECT_EQ(FmCountDeviceFonts(ctx), 4);
    const char16_t* expected[] = {u"Courier", u"@Mincho", u"Letter Gothic", u"Bar Code", u"", u""};
    for (INT i = 0; i < 6; ++i) {
        EXPECT_TRUE(std::u16string_view(FmGetDeviceFontName(ctx, i)) == expected[i]) << i;
    }
    EXPECT_TRUE(std::u16string_view(FmGetDeviceFontName(ctx, -1)).empty());
}

TEST_F(FontSubstTest, SubstituteByExactFaceElseFontZero) {
    FmSetFontSubstTable(ctx, 2, Records({{u"Arial", u"Letter Gothic"}, {u"Times", u"Bar Code"}}));
    EXPECT_TRUE(std::u16string_view(FmFindFontSubstitute(ctx, u"Times")) == u"Bar Code");
    EXPECT_TRUE(std::u16string_view(FmFindFontSubstitute(ctx, u"arial")) == u"Courier");
    EXPECT_TRUE(std::u16string_view(FmFindFontSubstitute(ctx, u"Arial Black")) == u"Courier");
    EXPECT_TRUE(std::u16string_view(FmFindFontSubstitute(ctx, u"Arial")) == u"Letter Gothic");
}

TEST_F(FontSubstTest, TwoReplacementsKeepOnlyTheFirstDisplacedTable) {
    FontSubstitutionRecord* first = Records({{u"Arial", u"Courier"}});
    FmSetFontSubstTable(ctx, 1, first);
    EXPECT_EQ(ctx->work->keptFontSubstTable, nullptr); // there was no table
    FontSubstitutionRecord* second = Records({{u"Times", u"Courier"}});
    FmSetFontSubstTable(ctx, 1, second);
    EXPECT_EQ(ctx->work->keptFontSubstTable, first);
    // The third frees the second (nothing else refers to it) and keeps the first.
    FmSetFontSubstTable(ctx, 1, Records({{u"Symbol", u"Courier"}}));
    EXPECT_EQ(ctx->work->keptFontSubstTable, first);
    EXPECT_EQ(StgGetItem(ctx, SettingItem::zdmFontTableNum), 1);
}

TEST_F(FontSubstTest, DisplayRowsPutTheDeviceFontAtColumn34) {
    const std::u16string shortRow = FormatRow(u"Arial", u"Courier");
    EXPECT_EQ(shortRow.substr(0, 5), u"Arial");
    EXPECT_EQ(shortRow.substr(5, 26), std::u16string(26, u' '));
    EXPECT_EQ(shortRow.substr(31, 3), u" > ");
    EXPECT_EQ(shortRow.substr(34), u"Courier");
    const std::u16string face31(31, u'x');
    const std::u16string longRow = FormatRow(face31.c_str(), u"Bar Code");
    EXPECT_EQ(longRow.substr(0, 31), face31);
    EXPECT_EQ(longRow.substr(31), u" > Bar Code");
}

TEST_F(FontSubstTest, DeviceListShowsNoAtSignFonts) {
    OpenPage(kFontPage);
    EXPECT_EQ(Send(controls[0], WM_INITDIALOG), 1);
    ASSERT_EQ(SendMessageW(controls[0].hwnd, LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(Row(controls[0].hwnd, 0), u"Courier");
    EXPECT_EQ(Row(controls[0].hwnd, 1), u"Letter Gothic");
    EXPECT_EQ(Row(controls[0].hwnd, 2), u"Bar Code");
}

TEST_F(FontSubstTest, ChoosingADeviceFontRewritesTheRowAndTheTable) {
    OpenPage(kFontPage);
    Send(controls[0], WM_INITDIALOG);
    HWND faces = controls[1].hwnd;
    for (const char16_t* face : {u"Arial", u"Times", u"Symbol"}) {
        SendMessageW(
            faces, LB_ADDSTRING, 0,
            reinterpret_cast<LPARAM>(FormatRow(face, FmFindFontSubstitute(ctx, face)).c_str()));
    }
    // Times gets "Letter Gothic".
    SendMessageW(faces, LB_SETCURSEL, 1, 0);
    SendMessageW(controls[0].hwnd, LB_SETCURSEL, 1, 0);
    EXPECT_EQ(Send(controls[0], WM_COMMAND, MAKEWPARAM(2384, LBN_SELCHANGE)), 1);
    EXPECT_EQ(Row(faces, 1), FormatRow(u"Times", u"Letter Gothic"));
    EXPECT_EQ(SendMessageW(faces, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendMessageW(faces, LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(StgGetItem(ctx, SettingItem::zdmFontTableNum), 1);
    EXPECT_TRUE(std::u16string_view(FmFindFontSubstitute(ctx, u"Times")) == u"Letter Gothic");

    // Choosing a face selects its substitute in the device list.
    SendMessageW(controls[0].hwnd, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SendMessageW(faces, LB_SETCURSEL, 1, 0);
    EXPECT_EQ(Send(controls[1], WM_COMMAND, MAKEWPARAM(2385, LBN_SELCHANGE)), 1);
    EXPECT_EQ(SendMessageW(controls[0].hwnd, LB_GETCURSEL, 0, 0), 1);
    WCHAR shown[64]{};
    GetWindowTextW(controls[2].hwnd, shown, 64);
    EXPECT_TRUE(std::u16string_view(shown) == u"Times");

    // Back to font 0: the face leaves the table, which stays a table of its
    // own even when empty.
    SendMessageW(controls[0].hwnd, LB_SETCURSEL, 0, 0);
    Send(controls[0], WM_COMMAND, MAKEWPARAM(2384, LBN_SELCHANGE));
    EXPECT_EQ(StgGetItem(ctx, SettingItem::zdmFontTableNum), 0);
    EXPECT_NE(StgGetItem(ctx, SettingItem::zdmFontTable), 0);
    EXPECT_TRUE(std::u16string_view(FmFindFontSubstitute(ctx, u"Times")) == u"Courier");
}

TEST_F(FontSubstTest, FaceRowsAreDrawnInTwoColumnsWithTheirLines) {
    OpenPage(kFontPage);
    HWND faces = controls[1].hwnd;
    SendMessageW(faces, LB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(FormatRow(u"Arial", u"Courier").c_str()));
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 200, 20);
    HGDIOBJ old = SelectObject(dc, bitmap);
    DRAWITEMSTRUCT item{};
    item.CtlID = 2385;
    item.itemID = 0;
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = faces;
    item.hDC = dc;
    item.rcItem = {0, 0, 200, 20};
    EXPECT_EQ(Send(controls[1], WM_DRAWITEM, 2385, reinterpret_cast<LPARAM>(&item)), 1);
    // The row is filled in the window colour; the lines are drawn between
    // the columns and along the bottom.
    EXPECT_EQ(GetPixel(dc, 150, 2), GetSysColor(COLOR_WINDOW));
    EXPECT_NE(GetPixel(dc, 99, 2), GetSysColor(COLOR_WINDOW));
    EXPECT_NE(GetPixel(dc, 150, 19), GetSysColor(COLOR_WINDOW));
    // No row to draw (an empty list's focus), or a row past the end.
    item.itemID = static_cast<UINT>(-1);
    EXPECT_EQ(Send(controls[1], WM_DRAWITEM, 2385, reinterpret_cast<LPARAM>(&item)), 0);
    item.itemID = 5;
    item.itemAction = ODA_SELECT;
    item.itemState = ODS_SELECTED;
    EXPECT_EQ(Send(controls[0], WM_DRAWITEM, 2384, reinterpret_cast<LPARAM>(&item)), 1);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST_F(FontSubstTest, FaceListRowsComeFromTheTrueTypeFamilies) {
    OpenPage(kFontPage);
    FmSetFontSubstTable(ctx, 1, Records({{u"DejaVu Sans", u"Bar Code"}}));
    EXPECT_EQ(Send(controls[1], WM_INITDIALOG), 1);
    const LRESULT rows = SendMessageW(controls[1].hwnd, LB_GETCOUNT, 0, 0);
    if (rows <= 0) {
        GTEST_SKIP() << "no TrueType family on this machine";
    }
    EXPECT_EQ(SendMessageW(controls[1].hwnd, LB_GETCURSEL, 0, 0), 0);
    for (INT i = 0; i < rows; ++i) {
        const std::u16string row = Row(controls[1].hwnd, i);
        ASSERT_GE(row.size(), 34u) << i;
        EXPECT_EQ(row.substr(31, 3), u" > ");
        EXPECT_NE(row[0], u'@');
        const std::u16string face = u"DejaVu Sans";
        if (row.substr(0, 31) == face + std::u16string(31 - face.size(), u' ')) {
            EXPECT_EQ(row.substr(34), u"Bar Code");
        } else {
            EXPECT_EQ(row.substr(34), u"Courier");
        }
    }
}

// The page opens with the first face chosen and its substitute chosen in
// the device list, whichever list the page fills first.
TEST_F(FontSubstTest, OpeningThePageChoosesTheFirstFacesSubstitute) {
    OpenPage(kFontPage);
    Send(controls[1], WM_INITDIALOG);
    if (SendMessageW(controls[1].hwnd, LB_GETCOUNT, 0, 0) <= 0) {
        GTEST_SKIP() << "no TrueType family on this machine";
    }
    const std::u16string first = Row(controls[1].hwnd, 0).substr(0, kFmFontFaceChars);
    const std::u16string face = first.substr(0, first.find_last_not_of(u' ') + 1);
    FmSetFontSubstTable(ctx, 1, Records({{face.c_str(), u"Letter Gothic"}}));
    constexpr LRESULT kLetterGothic = 1;
    for (const bool facesFirst : {true, false}) {
        SCOPED_TRACE(facesFirst ? "faces first" : "devices first");
        for (ControlRecord* list : facesFirst ? std::vector{&controls[1], &controls[0]}
                                              : std::vector{&controls[0], &controls[1]})
            Send(*list, WM_INITDIALOG);
        EXPECT_EQ(SendMessageW(controls[1].hwnd, LB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(SendMessageW(controls[0].hwnd, LB_GETCURSEL, 0, 0), kLetterGothic);
    }
}

TEST(FontEnum, SkipsNonTrueTypeAndVerticalFacesAndFillsCombos) {
    test::TempMachine machine;
    HWND combo = CreateWindowExW(0, u"COMBOBOX", u"", WS_POPUP | CBS_DROPDOWNLIST, 0, 0, 100, 100,
                                 nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(combo, nullptr);
    ControlRecord control{};
    control.controlId = 2600; // a watermark font combo
    control.hwnd = combo;
    FmFontEnumParam param{nullptr, &control, nullptr};
    LOGFONTW font{};
    std::u16string_view name(u"Arial");
    std::copy(name.begin(), name.end(), font.lfFaceName);
    EXPECT_EQ(FmFontEnumProc(&font, nullptr, RASTER_FONTTYPE, reinterpret_cast<LPARAM>(&param)), 1);
    font.lfFaceName[0] = u'@';
    EXPECT_EQ(FmFontEnumProc(&font, nullptr, TRUETYPE_FONTTYPE, reinterpret_cast<LPARAM>(&param)),
              1);
    EXPECT_EQ(FmFontEnumProc(nullptr, nullptr, TRUETYPE_FONTTYPE, reinterpret_cast<LPARAM>(&param)),
              1);
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 0);
    font.lfFaceName[0] = u'A';
    FmFontEnumProc(&font, nullptr, TRUETYPE_FONTTYPE, reinterpret_cast<LPARAM>(&param));
    FmFontEnumProc(&font, nullptr, TRUETYPE_FONTTYPE, reinterpret_cast<LPARAM>(&param));
    ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 1, 0), 1);
    DestroyWindow(combo);
}

TEST(FontEnum, FamiliesOnceEachAndTheWalkStopsOnZero) {
    test::TempMachine machine;
    struct Seen {
        std::vector<std::u16string> names;
        INT stopAfter;
    } seen{{}, 1000};
    auto collect = [](const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM lParam) -> INT {
        auto* s = reinterpret_cast<Seen*>(lParam);
        s->names.emplace_back(font->lfFaceName);
        return static_cast<INT>(s->names.size()) < s->stopAfter ? 1 : 0;
    };
    EnumFontFamiliesW(nullptr, nullptr, collect, reinterpret_cast<LPARAM>(&seen));
    if (seen.names.size() < 2) {
        GTEST_SKIP() << "fewer than two families on this machine";
    }
    EXPECT_TRUE(std::is_sorted(seen.names.begin(), seen.names.end()));
    EXPECT_EQ(std::adjacent_find(seen.names.begin(), seen.names.end()), seen.names.end());
    // One family by name: its faces only.
    const std::u16string first = seen.names[0];
    Seen one{{}, 1000};
    EnumFontFamiliesW(nullptr, first.c_str(), collect, reinterpret_cast<LPARAM>(&one));
    ASSERT_FALSE(one.names.empty());
    for (const std::u16string& n : one.names) {
        EXPECT_EQ(n, first);
    }
    Seen stop{{}, 1};
    EXPECT_EQ(EnumFontFamiliesW(nullptr, nullptr, collect, reinterpret_cast<LPARAM>(&stop)), 0);
    EXPECT_EQ(stop.names.size(), 1u);
}

TEST_F(FontSubstTest, DeviceListIsGreyedWithoutCallSourceOrOnTheUserPage) {
    PageRecord fontPage{};
    fontPage.pageId = kFontPage;
    PageRecord userPage{};
    userPage.pageId = kUserFontPage;
    struct Case {
        WORD control;
        PageRecord* page;
        LONG_PTR callSource;
        std::uint64_t answered;
        std::uint16_t state;
        bool stopsWalk;
    } cases[] = {
        {2384, &fontPage, 0, 1, 0x0004, true},
        {2384, &fontPage, 1, 0, 0x0008, true},
        {2384, &userPage, 1, 1, 0x0004, true},
        {2385, &fontPage, 0, 0, 0x0008, false},
    };
    for (const Case& c : cases) {
        StgSetItem(ctx, SettingItem::ZPD_zdmCallSrc, c.callSource);
        ControlRecord control{};
        control.controlId = c.control;
        control.state = 0x0008;
        FmControlStateArgs args{&control, c.page, 0, control.state, control.controlId};
        EXPECT_EQ(FmFontSubstOnEvent(ctx, kFmEventControlState, &args, nullptr) != 0, c.stopsWalk);
        EXPECT_EQ(args.answered, c.answered) << c.control << " " << c.callSource;
        EXPECT_EQ(control.state, c.state);
    }
    EXPECT_EQ(FmFontSubstOnEvent(ctx, kFmEventSettingsLoaded, nullptr, nullptr), 0);
}

} // namespace
} // namespace font_subst_test
} // namespace zelp::modules_test
