// Dispatch of fills, commands and messages through the hook chain to the
// control kinds, the built-in page hook and the refresh lists, on windows
// made for the sample printer's pages.
#include "config/cfg_preset_list.h"
#include "modules/fm_table.h"
#include "settings/item_access.h"
#include "settings/ui_control_state.h"
#include "tests/ui/ui_binding_fixture.h"
#include "ui/ui_control_dispatch.h"
#include "ui/ui_page_hook.h"
#include "uicommon/ui_control_binding.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace ui_control_dispatch_test {

namespace {

struct HookCall {
    WORD controlId; // 0 for a page message
    UINT message;
};
std::vector<HookCall> gCalls;
std::map<UINT, LRESULT> gAnswers;

LRESULT RecordingHook(SettingContext*, PageRecord*, ControlRecord* control, UINT message, WPARAM,
                      LPARAM) {
    gCalls.push_back({control != nullptr ? control->controlId : WORD{0}, message});
    auto it = gAnswers.find(message);
    return it != gAnswers.end() ? it->second : 0;
}

class UiDispatchTest : public UiContextTest {
  protected:
    void SetUp() override {
        UiContextTest::SetUp();
        gCalls.clear();
        gAnswers.clear();
        // The page engine alone: this context's modules answer no message,
        // so the recording hook sees every message they would have taken.
        if (FeatureModuleList* list = FmGetModuleList(ctx); list != nullptr) {
            for (INT i = 0; i < list->count; ++i) {
                list->records[i].onMessage = FmIgnoreMessage;
            }
        }
        UiSetModuleMessageHook(RecordingHook);
        UiBindControls(ctx, nullptr);
    }
    void TearDown() override {
        UiSetModuleMessageHook(nullptr);
        for (HWND w : windows) {
            DestroyWindow(w);
        }
        for (PageRecord& page : Pages()) {
            page.hwnd = nullptr;
            for (SHORT c = 0; c < page.controlCount; ++c) {
                page.controls[c].hwnd = nullptr;
            }
        }
        UiContextTest::TearDown();
    }

    // Opens a page headless: a window for the page and one child per control.
    PageRecord* OpenPage(WORD pageId) {
        PageRecord* page = StgFindPage(Pages(), UiPageFromNumber(pageId));
        HWND window = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr,
                                      nullptr, nullptr);
        windows.push_back(window);
        page->hwnd = window;
        for (SHORT c = 0; c < page->controlCount; ++c) {
            ControlRecord& control = page->controls[c];
            control.hwnd = CreateWindowExW(
                0, u"Static", u"template", WS_CHILD, 0, 0, 10, 10, window,
                reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.controlId)), nullptr, nullptr);
            control.oldWndProc = nullptr;
        }
        return page;
    }
    static int PaintsQueued(HWND window) {
        int paints = 0;
        MSG msg{};
        while (PeekMessageW(&msg, window, 0, 0, PM_REMOVE)) {
            paints += msg.message == WM_PAINT;
        }
        return paints;
    }
    static std::u16string Text(HWND window) {
        WCHAR buffer[64]{};
        GetWindowTextW(window, buffer, 64);
        return buffer;
    }
    int FillsOf(WORD controlId) {
        int n = 0;
        for (const HookCall& c : gCalls) {
            n += c.controlId == controlId && c.message == WM_INITDIALOG;
        }
        return n;
    }

    std::vector<HWND> windows;
};

TEST_F(UiDispatchTest, KindTable) {
    int kinds = 0;
    for (int k = 0; k < 0x10000; ++k) {
        kinds += UiFindControlKind(static_cast<std::uint16_t>(k)) != nullptr;
    }
    EXPECT_EQ(kinds, kControlKindCount);
    EXPECT_EQ(UiFindControlKind(21)->wndProc, UiFindControlKind(24)->wndProc);
    EXPECT_NE(UiFindControlKind(21)->wndProc, UiFindControlKind(1)->wndProc);
    EXPECT_EQ(UiFindControlKind(1)->onFill, nullptr);
    EXPECT_NE(UiFindControlKind(63)->onMessage, nullptr);
    EXPECT_EQ(UiFindControlKind(7), nullptr);
}

TEST_F(UiDispatchTest, SubclassedOnceAndNeverForUnknownKindsOrModuleFills) {
    PageRecord* page = OpenPage(1001);
    ControlRecord* edit = Control(1001, 2029);
    const LONG_PTR own = GetWindowLongPtrW(edit->hwnd, GWLP_WNDPROC);
    UiFillControl(ctx, page, edit);
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(edit->oldWndProc), own);
    EXPECT_EQ(GetWindowLongPtrW(edit->hwnd, GWLP_WNDPROC),
              reinterpret_cast<LONG_PTR>(UiControlWndProc));
    UiFillControl(ctx, page, edit); // a refill keeps the first subclassing
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(edit->oldWndProc), own);

    ControlRecord* unknown = Control(1001, 2008);
    unknown->kind = 7;
    UiFillControl(ctx, page, unknown);
    EXPECT_EQ(unknown->oldWndProc, nullptr);
    EXPECT_EQ(UiOnControlCommand(ctx, page, unknown, MAKEWPARAM(2008, 0), 0), 0);

    gAnswers[WM_INITDIALOG] = 1; // a module fills the control itself
    ControlRecord* combo = Control(1001, 2009);
    UiFillControl(ctx, page, combo);
    EXPECT_EQ(combo->oldWndProc, nullptr);
}

TEST_F(UiDispatchTest, HiddenControlsAndPresetListRightClickGetNothing) {
    PageRecord* page = OpenPage(1001);
    ControlRecord* combo = Control(1001, 2009);
    combo->state = 1;
    gAnswers[WM_MOUSEMOVE] = 1;
    EXPECT_EQ(UiOnControlMessage(ctx, page, combo, WM_MOUSEMOVE, 0, 0), 0);
    EXPECT_EQ(UiOnControlMessage(ctx, page, Control(1001, 2001), WM_RBUTTONDOWN, 0, 0), 0);
    EXPECT_TRUE(gCalls.empty());
    combo->state = 2; // hidden by the other bit: the message goes through
    EXPECT_EQ(UiOnControlMessage(ctx, page, combo, WM_MOUSEMOVE, 0, 0), 1);
}

TEST_F(UiDispatchTest, OnePaintPerHandledCommandOrMessage) {
    PageRecord* page = OpenPage(1001);
    PaintsQueued(page->hwnd);
    ControlRecord* button = Control(1001, 2003);
    gAnswers[WM_COMMAND] = 1;
    EXPECT_NE(UiOnControlCommand(ctx, page, button, MAKEWPARAM(2003, BN_CLICKED), 0), 0);
    EXPECT_EQ(PaintsQueued(page->hwnd), 1);
    gAnswers[WM_DRAWITEM] = 1;
    EXPECT_EQ(UiOnControlMessage(ctx, page, button, WM_DRAWITEM, 0, 0), 1);
    EXPECT_EQ(PaintsQueued(page->hwnd), 0);
    gAnswers.clear();
    // A value text has no command handler: nothing handled, nothing painted.
    EXPECT_EQ(UiOnControlCommand(ctx, page, Control(1001, 2008), MAKEWPARAM(2008, BN_CLICKED), 0),
              0);
    EXPECT_EQ(PaintsQueued(page->hwnd), 0);
}

TEST_F(UiDispatchTest, EditPageCaptions) {
    PageRecord* page = OpenPage(1003);
    ASSERT_NE(Control(1003, 2082), nullptr);
    // Without a language module the strings are empty: a set caption shows as "".
    ControlRecord* mode = Control(1003, 2407);
    if (mode != nullptr) {
        mode->controlId = 9999; // the mode control missing from the page
    }
    EXPECT_EQ(UiRunMessageHooks(ctx, page, nullptr, WM_INITDIALOG, 0, 0), 0);
    EXPECT_EQ(Text(GetDlgItem(page->hwnd, 2088)), u"template");
    EXPECT_EQ(Text(GetDlgItem(page->hwnd, 2082)), u"");
    // A control argument or another message changes nothing.
    SetWindowTextW(GetDlgItem(page->hwnd, 2082), u"template");
    EXPECT_EQ(UiBuiltinPageHook(ctx, page, Control(1003, 2082), WM_INITDIALOG), 0);
    EXPECT_EQ(UiBuiltinPageHook(ctx, page, nullptr, WM_COMMAND), 0);
    EXPECT_EQ(UiBuiltinPageHook(nullptr, nullptr, nullptr, 101), 0);
    EXPECT_EQ(Text(GetDlgItem(page->hwnd, 2082)), u"template");
}

TEST_F(UiDispatchTest, RefreshListsSkipClosedPagesAndMissingControls) {
    OpenPage(1002);
    UiRefreshTrayCombos(ctx); // 1001 is closed
    EXPECT_EQ(FillsOf(2007), 1);
    UiRefreshPaperSizeCombos(ctx);
    EXPECT_EQ(FillsOf(2017), 1);
    EXPECT_EQ(FillsOf(2023), 0);
    EXPECT_EQ(FillsOf(2053), 1);
}

TEST_F(UiDispatchTest, PresetSelectionFallsBackToTheFirstPreset) {
    OpenPage(1001);
    ASSERT_EQ(CfgGetPresetCount(ctx), 0);
    StgSetItemOption(ctx, SettingItem::zdmPresetNo, 119 + 4);
    UiRefreshPresetControls(ctx);
    EXPECT_EQ(StgGetItemOption(ctx, SettingItem::zdmPresetNo), 119);
    EXPECT_EQ(FillsOf(2001), 1);
    StgSetItemOption(ctx, SettingItem::zdmPresetNo, 118);
    UiRefreshPresetControls(ctx);
    EXPECT_EQ(StgGetItemOption(ctx, SettingItem::zdmPresetNo), 118);
}

TEST_F(UiDispatchTest, WatermarkListOnlyWhileTheWatermarkIsOn) {
    OpenPage(1003);
    StgSetItem(ctx, SettingItem::zdmFuncSelectWaterMark, 0);
    UiRefreshWatermarkList(ctx);
    EXPECT_EQ(FillsOf(2089), 0);
    StgSetItem(ctx, SettingItem::zdmFuncSelectWaterMark, 1);
    UiRefreshWatermarkList(ctx);
    EXPECT_EQ(FillsOf(2089), 1);
}

} // namespace

} // namespace ui_control_dispatch_test
