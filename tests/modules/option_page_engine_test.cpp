// The installable options page opened from the language module under the
// page engine, with the option-list module answering its messages through
// the module table.
#include "modules/option_list.h"
#include "tests/ui/ui_page_fixture.h"

namespace zelp::ui_test {
namespace option_page_engine_test {
namespace {

using OptionPageEngineTest = UiPageTest;

TEST_F(OptionPageEngineTest, AClickOnTheCheckListInstallsTheOption) {
    PageRecord* page = Open(1011);
    ASSERT_NE(page, nullptr);
    ControlRecord* options = Control(1011, 2164);
    ControlRecord* trays = Control(1011, 2166);
    ASSERT_NE(options->hwnd, nullptr);
    ASSERT_NE(trays->hwnd, nullptr);
    EXPECT_EQ(SendMessageW(trays->hwnd, LVM_GETCOLUMNWIDTH, 0, 0) > 0, true)
        << "the tray list has its columns";
    SendMessageW(options->hwnd, LB_RESETCONTENT, 0, 0);
    const auto row = SendMessageW(options->hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"x"));
    ASSERT_GE(row, 0);
    SendMessageW(options->hwnd, LB_SETITEMDATA, static_cast<WPARAM>(row), 274);
    SendMessageW(options->hwnd, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    options->state = 0;
    EnableWindow(options->hwnd, TRUE);
    const LONG_PTR before = StgGetItem(ctx, 10018);
    SendMessageW(options->hwnd, WM_LBUTTONUP, 0, 0);
    Pump();
    EXPECT_NE(StgGetItem(ctx, 10018), before) << "the large-capacity tray changed";
}

} // namespace
} // namespace option_page_engine_test
} // namespace zelp::ui_test
