// The child-window procedure workaround: only while the subclassing
// application's main window exists are the children's procedures reset.
#include "config/cfg_window_workaround.h"

#include <gtest/gtest.h>

namespace window_workaround_test {

namespace {

// Both procedures only forward to DefWindowProcW. The test tells them apart by address, never by
// behaviour.
LRESULT ClassProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcW(w, m, wp, lp);
}
LRESULT Subclassed(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcW(w, m, wp, lp);
}

bool Register(const WCHAR* name) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ClassProc;
    wc.lpszClassName = name;
    return RegisterClassExW(&wc) != 0;
}

TEST(WindowWorkaround, ResetsChildProceduresOnlyWhileTheApplicationRuns) {
    // Registering a class name twice in one process fails, so the result is kept in a static and a
    // repeated run of the test still passes.
    static const bool registered = Register(u"ZelpWorkaroundChild") && Register(u"CorelDRAW 9.0");
    ASSERT_TRUE(registered);
    HWND dialog = CreateWindowExW(0, u"ZelpWorkaroundChild", u"", WS_POPUP, 0, 0, 100, 100, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(dialog, nullptr);
    HWND children[2];
    for (HWND& child : children) {
        child = CreateWindowExW(0, u"ZelpWorkaroundChild", u"", WS_CHILD, 0, 0, 10, 10, dialog,
                                nullptr, nullptr, nullptr);
        ASSERT_NE(child, nullptr);
        // Each child starts with ClassProc from its class. Replacing it here plays the part of the
        // subclassing application and gives the call under test something to undo.
        SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Subclassed));
    }
    const auto procOf = [](HWND w) { return GetWindowLongPtrW(w, GWLP_WNDPROC); };
    const LONG_PTR subclassed = reinterpret_cast<LONG_PTR>(Subclassed);
    const LONG_PTR original = reinterpret_cast<LONG_PTR>(ClassProc);

    // The children are already subclassed at this point, so unchanged procedures show that the
    // missing application window alone holds the reset back.
    CfgRestoreChildWindowProcs(nullptr, dialog); // the application is not running
    EXPECT_EQ(procOf(children[0]), subclassed);
    EXPECT_EQ(procOf(children[1]), subclassed);

    // A top-level window of this class is all that marks the application as running. Nothing else
    // changes between the two calls, so the different outcome comes from this window.
    HWND application = CreateWindowExW(0, u"CorelDRAW 9.0", u"", WS_POPUP, 0, 0, 10, 10, nullptr,
                                       nullptr, nullptr, nullptr);
    ASSERT_NE(application, nullptr);
    CfgRestoreChildWindowProcs(nullptr, dialog);
    EXPECT_EQ(procOf(children[0]), original);
    EXPECT_EQ(procOf(children[1]), original);

    DestroyWindow(application);
    // Destroying the dialog destroys its children too, so they need no calls of their own.
    DestroyWindow(dialog);
}

} // namespace

} // namespace window_workaround_test
