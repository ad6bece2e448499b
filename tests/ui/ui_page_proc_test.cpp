// The page procedure: the preset sheet's extra buttons, Apply with a
// pending preset save, the layout step, closing commands with their rule
// checks, and the preset save beyond the stored limit.
#include "config/cfg_preset_list.h"
#include "config/cfg_printer_info.h"
#include "platform/gdi/gdi_user.h"
#include "platform/user/propsheet.h"
#include "settings/item_access.h"
#include "tests/ui/ui_page_fixture.h"
#include "ui/ui_control_change.h"
#include "ui/ui_page_hook.h"

#include <gtest/gtest.h>

#include <string>

using namespace zelp::ui_test;

namespace ui_page_proc_test {

namespace {

constexpr WORD kPageBasic = 1002;
constexpr WORD kPageDensity = 4024;
constexpr SettingItem kItemCopies = SettingItem::dmCopies;
// Pixels a push button keeps free on either side of its caption.
constexpr LONG kButtonTextMargin = 6;
constexpr SettingItem kItemPresetNo = SettingItem::zdmPresetNo;

class UiPageProcTest : public UiPageTest {
  protected:
    // A stand-in sheet frame with OK and Cancel, and a sheet page in it.
    HWND Sheet() {
        HWND sheet = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 500, 450, nullptr, nullptr,
                                     nullptr, nullptr);
        windows.push_back(sheet);
        CreateWindowExW(0, u"BUTTON", u"OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 250, 400, 75,
                        23, sheet, reinterpret_cast<HMENU>(IDOK), nullptr, nullptr);
        CreateWindowExW(0, u"BUTTON", u"Cancel", WS_CHILD | WS_VISIBLE, 330, 400, 75, 23, sheet,
                        reinterpret_cast<HMENU>(IDCANCEL), nullptr, nullptr);
        return sheet;
    }
    HWND OpenSheetPage(HWND sheet, WORD pageId) {
        page_ = PROPSHEETPAGEW{};
        page_.dwSize = sizeof(page_);
        page_.pszTemplate = MAKEINTRESOURCEW(pageId);
        page_.lParam = reinterpret_cast<LPARAM>(ctx);
        HWND window = CreateDialogParamW(ctx->resourceDll, MAKEINTRESOURCEW(pageId), sheet,
                                         UiPropertyPageProc, reinterpret_cast<LPARAM>(&page_));
        windows.push_back(window);
        Pump();
        return window;
    }
    static std::u16string Text(HWND window) {
        WCHAR buffer[256]{};
        GetWindowTextW(window, buffer, 256);
        return buffer;
    }
    PROPSHEETPAGEW page_{};
};

TEST_F(UiPageProcTest, ExtraPresetButtonsByTheChangeBits) {
    struct Case {
        DWORD bits;
        WORD second; // the button beside Cancel besides OK's place, 0 = none
        WORD okBecomes;
    } cases[] = {
        {kUiChangeNewPreset | kUiChangeOverwritePreset, kUiSaveNewPreset, kUiOverwritePreset},
        {kUiChangeNewPreset, 0, kUiSaveNewPreset},
        {kUiChangeOverwritePreset, 0, kUiOverwritePreset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        StgClearChangeFlags(ctx, 0xFFFFFFFF);
        StgRaiseChangeFlags(ctx, c.bits);
        ctx->work->firstPageId = 0;
        HWND sheet = Sheet();
        RECT before{};
        GetWindowRect(GetDlgItem(sheet, IDOK), &before);
        ASSERT_NE(OpenSheetPage(sheet, kPageBasic), nullptr);
        EXPECT_EQ(GetDlgItem(sheet, IDOK), nullptr); // OK took a preset button's id
        HWND ok = GetDlgItem(sheet, c.okBecomes);
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(Text(ok),
                  c.okBecomes == kUiSaveNewPreset ? u"Save as New Preset" : u"Overwrite Preset");
        RECT after{};
        GetWindowRect(ok, &after);
        EXPECT_EQ(after.right, before.right);
        // 4/3 of 75 at least, and wide enough for its caption in its font
        EXPECT_GE(after.right - after.left, 100);
        HDC dc = GetDC(ok);
        HGDIOBJ old =
            SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(ok, WM_GETFONT, 0, 0)));
        SIZE caption{};
        const std::u16string shown = Text(ok);
        GetTextExtentPoint32W(dc, shown.c_str(), static_cast<INT>(shown.size()), &caption);
        SelectObject(dc, old);
        ReleaseDC(ok, dc);
        EXPECT_LE(caption.cx, after.right - after.left - 2 * kButtonTextMargin) << caption.cx;
        EXPECT_NE(GetDlgItem(sheet, IDCANCEL), nullptr);
        if (c.second != 0) {
            HWND second = GetDlgItem(sheet, c.second);
            ASSERT_NE(second, nullptr);
            RECT r{};
            GetWindowRect(second, &r);
            EXPECT_EQ(r.left, 2 * after.left - 330);
            EXPECT_EQ(Text(second), u"Save as New Preset");
        }
        // The save is pending; both request bits are used up.
        EXPECT_EQ(StgGetChangeFlags(ctx) & (kUiChangeNewPreset | kUiChangeOverwritePreset), 0u);
        EXPECT_NE(StgGetChangeFlags(ctx) & kUiChangePresetSavePending, 0u);
    }
}

TEST_F(UiPageProcTest, ApplyWithAPendingPresetSavePressesThePresetButton) {
    StgRaiseChangeFlags(ctx, kUiChangeNewPreset | kUiChangeOverwritePreset);
    HWND sheet = Sheet();
    HWND window = OpenSheetPage(sheet, kPageBasic);
    ASSERT_NE(window, nullptr);
    const WORD uiStart = static_cast<WORD>(StgGetItem(ctx, SettingItem::wdmUIStart));
    PSHNOTIFY apply{};
    apply.hdr.hwndFrom = sheet;
    apply.hdr.code = static_cast<UINT>(PSN_APPLY);
    SendMessageW(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&apply));
    EXPECT_EQ(GetWindowLongPtrW(window, DWLP_MSGRESULT), PSNRET_INVALID_NOCHANGEPAGE);
    EXPECT_EQ(ctx->work->applyInProgress, 0);
    MSG posted{};
    ASSERT_TRUE(PeekMessageW(&posted, window, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(LOWORD(posted.wParam), kUiOverwritePreset);
    EXPECT_EQ(StgGetItem(ctx, SettingItem::wdmUIStart), uiStart); // nothing was committed
}

TEST_F(UiPageProcTest, ApplyCommitsOnTheFirstPageOnly) {
    HWND sheet = Sheet();
    HWND first = OpenSheetPage(sheet, kPageBasic);
    HWND second = OpenSheetPage(sheet, 1003);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ctx->work->firstPageId, kPageBasic);
    RaisedEvents().clear();
    PSHNOTIFY apply{};
    apply.hdr.code = static_cast<UINT>(PSN_APPLY);
    SendMessageW(second, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&apply));
    EXPECT_EQ(GetWindowLongPtrW(second, DWLP_MSGRESULT), PSNRET_NOERROR);
    EXPECT_EQ(std::count(RaisedEvents().begin(), RaisedEvents().end(), 28u), 0);
    SendMessageW(first, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&apply));
    EXPECT_EQ(std::count(RaisedEvents().begin(), RaisedEvents().end(), 28u), 1);
    EXPECT_EQ(ctx->work->acceptFlag, 1);
}

TEST_F(UiPageProcTest, LayoutScalesOnlyAPageThatOverflows) {
    PageRecord* page = Open(kPageDensity);
    ASSERT_NE(page, nullptr);
    HWND window = page->hwnd;
    auto rects = [&] {
        std::vector<RECT> out;
        for (HWND w = GetWindow(window, GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
            RECT r{};
            GetWindowRect(w, &r);
            out.push_back(r);
        }
        return out;
    };
    // After the first layout the page fits: a second one moves nothing.
    const std::vector<RECT> fitted = rects();
    UiLayoutPage(ctx, window);
    const std::vector<RECT> again = rects();
    ASSERT_EQ(fitted.size(), again.size());
    for (std::size_t i = 0; i < fitted.size(); ++i) {
        EXPECT_EQ(fitted[i].left, again[i].left);
        EXPECT_EQ(fitted[i].right, again[i].right);
    }
    // A child reaching one pixel past the area scales the page down.
    RECT client{};
    GetClientRect(window, &client);
    HWND wide = GetWindow(window, GW_CHILD);
    MoveWindow(wide, 0, 0, client.right - 3 + 1, 10, FALSE);
    UiLayoutPage(ctx, window);
    for (HWND w = GetWindow(window, GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
        RECT r{};
        GetWindowRect(w, &r);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_LE(r.right, client.right - 3);
    }
    EXPECT_TRUE(IsWindowEnabled(window));
    EXPECT_EQ(ctx->work->pageInitialising, 0);
}

TEST_F(UiPageProcTest, CancelStillRunsTheCancelButtonsRuleCheck) {
    UseRules(R"(*FileVersion: 1.0
*OpenUI *ZPD_IDC_PRESET_EDIT_COPIES: Numeric
*NumericValue: 0 "3 1 1 999 1 10 1 1"
*CloseUI
*OpenUI *ZPD_IDD_DIALOG_DENSITY_CANCEL: Boolean
*ZPD_IDD_DIALOG_DENSITY_CANCEL True: ""
*ZPD_IDD_DIALOG_DENSITY_CANCEL False: ""
*DefaultZPD_IDD_DIALOG_DENSITY_CANCEL: False
*CloseUI
*Judge 1=Many: (ZPD_IDC_PRESET_EDIT_COPIES > 10)
*Alert 1=NotNow: { {Many ZPD_DuplexOnMessage MB_ICONEXCLAMATION MB_OK AlertAtOnce NULL} }
*Exclusive: {
    {ZPD_IDD_DIALOG_DENSITY_CANCEL NULL NULL NULL NotNow NULL NULL NULL}
}
)");
    PageRecord* page = Open(kPageDensity);
    ASSERT_NE(page, nullptr);
    HWND window = page->hwnd;
    StgSetItem(ctx, kItemCopies, 20);
    Script("answer #" + std::to_string(MessageString("ZPD_DuplexOnMessage")) + " OK\n");
    SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(zelp::platform::WindowScriptFinished());
    EXPECT_EQ(page->hwnd, window); // refused: the dialog stays open
    // Without the alert the same Cancel closes it, cancelled.
    StgSetItem(ctx, kItemCopies, 2);
    SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(page->hwnd, nullptr);
    EXPECT_EQ(ctx->work->acceptFlag, 0);
}

TEST_F(UiPageProcTest, NewPresetPastTheStoredLimitIsRefusedWithItsMessage) {
    // Sixteen presets are stored already.
    const WCHAR* ini = CfgGetDriverIniPath(ctx);
    ASSERT_TRUE(WritePrivateProfileStringW(CfgGetPrinterName(ctx), u"Count", u"16", ini));
    ASSERT_EQ(CfgGetPresetCount(ctx), 16);
    PageRecord* page = Open(kPageBasic);
    ASSERT_NE(page, nullptr);
    // The settings are unsaved; the page's preset combo follows, as after
    // any change of a saved setting.
    StgSetItemOption(ctx, kItemPresetNo, 118);
    UiRefreshPresetControls(ctx);
    // The save-as dialog is not built yet and answers Cancel: overwrite
    // with no preset chosen takes the same road of a new preset.
    StgSetControlText(ctx, UiControl::ZPD_IDC_MAINTENANCE_EDIT_PRESETNAME, u"Another");
    Script("answer #" + std::to_string(TextNumber(TextId::PresetLimit)) + " OK\n");
    SendMessageW(page->hwnd, WM_COMMAND, kUiOverwritePreset, 0);
    EXPECT_TRUE(zelp::platform::WindowScriptFinished());
    EXPECT_EQ(CfgGetPresetCount(ctx), 16);
    EXPECT_EQ(StgGetItemOption(ctx, kItemPresetNo), 118);
    MSG posted{};
    EXPECT_FALSE(PeekMessageW(&posted, page->hwnd, WM_COMMAND, WM_COMMAND, PM_NOREMOVE));
}

TEST_F(UiPageProcTest, EmptyPresetNameIsRefused) {
    PageRecord* page = Open(kPageBasic);
    ASSERT_NE(page, nullptr);
    StgSetControlText(ctx, UiControl::ZPD_IDC_MAINTENANCE_EDIT_PRESETNAME, u"");
    RaisedEvents().clear();
    Script("answer #10031 OK\n");
    SendMessageW(page->hwnd, WM_COMMAND, kUiOverwritePreset, 0);
    EXPECT_TRUE(zelp::platform::WindowScriptFinished());
}

TEST_F(UiPageProcTest, HelpButtonOpensThePageTopic) {
    PageRecord* page = Open(1001);
    ASSERT_NE(page, nullptr);
    zelp::platform::ClearWindowLog();
    SendMessageW(page->hwnd, WM_COMMAND, 9, 0);
    std::string log;
    for (const std::string& line : zelp::platform::WindowLog())
        log += line + "\n";
    EXPECT_NE(log.find(".hlp\" command 0x1 data 20101"), std::string::npos) << log;
}

} // namespace

} // namespace ui_page_proc_test
