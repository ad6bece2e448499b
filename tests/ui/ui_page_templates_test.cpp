// The page templates the build puts into the language modules: every page
// of the table opens with every one of its controls inside the page.
#include "settings/vocab_lookup.h"
#include "tests/ui/ui_fixture.h"

#include <gtest/gtest.h>

using namespace zelp::ui_test;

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

} // namespace
