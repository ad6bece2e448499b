// The handle table and the message queue: creation and destruction order,
// slots and subclassing, posted messages in order, PM_NOREMOVE, painting.
#include "tests/window/window_fixture.h"

#include <map>
#include <thread>

namespace zelp::window_test {
namespace window_table_test {
namespace {

std::vector<std::string> gSeen;
std::map<HWND, std::string> gNames;

LRESULT Recording(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_DESTROY || m == WM_NCDESTROY || m == WM_CREATE || m == WM_NCCREATE || m >= WM_APP ||
        m == WM_PAINT) {
        gSeen.push_back(gNames[w] + " " +
                        (m == WM_CREATE     ? "WM_CREATE"
                         : m == WM_NCCREATE ? "WM_NCCREATE"
                         : m >= WM_APP      ? "WM_APP+" + std::to_string(m - WM_APP)
                                            : Name(m)));
    }
    return DefWindowProcW(w, m, wp, lp);
}

class WindowTable : public ::testing::Test {
  protected:
    void SetUp() override {
        static bool registered = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = Recording;
            wc.cbWndExtra = 16;
            wc.lpszClassName = u"ZelpRecorder";
            return RegisterClassExW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        gSeen.clear();
        gNames.clear();
    }
    HWND Make(const std::string& name, HWND parent, DWORD style = WS_VISIBLE) {
        HWND w = CreateWindowExW(0, u"zelprecorder", u"", style | (parent ? WS_CHILD : WS_POPUP), 0,
                                 0, 100, 50, parent, reinterpret_cast<HMENU>(gNames.size()),
                                 nullptr, nullptr);
        gNames[w] = name;
        return w;
    }
};

TEST_F(WindowTable, DestroyGoesDownForDestroyAndUpForNcDestroy) {
    HWND top = Make("top", nullptr);
    HWND a = Make("a", top);
    HWND b = Make("b", top);
    HWND a1 = Make("a1", a);
    HWND owned = CreateWindowExW(0, u"ZelpRecorder", u"", WS_POPUP, 0, 0, 10, 10, a1, nullptr,
                                 nullptr, nullptr);
    gNames[owned] = "owned";
    EXPECT_EQ(GetWindow(owned, GW_OWNER), top) << "the owner is the top-level ancestor";
    gSeen.clear();
    ASSERT_TRUE(DestroyWindow(top));
    std::vector<std::string> want = {"owned WM_DESTROY", "owned WM_NCDESTROY", "top WM_DESTROY",
                                     "a WM_DESTROY",     "a1 WM_DESTROY",      "b WM_DESTROY",
                                     "a1 WM_NCDESTROY",  "a WM_NCDESTROY",     "b WM_NCDESTROY",
                                     "top WM_NCDESTROY"};
    EXPECT_EQ(gSeen, want);
    for (HWND w : {top, a, b, a1, owned})
        EXPECT_FALSE(IsWindow(w));
}

TEST_F(WindowTable, ChildrenKeepCreationOrderAndSlotsHoldValues) {
    HWND top = Make("top", nullptr);
    HWND a = Make("a", top);
    HWND b = Make("b", top);
    HWND c = Make("c", top);
    EXPECT_EQ(GetWindow(top, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetParent(b), top);
    EXPECT_EQ(GetDlgItem(top, GetDlgCtrlID(c)), c);
    EXPECT_TRUE(IsChild(top, c));

    EXPECT_EQ(SetWindowLongPtrW(b, GWLP_USERDATA, 0x1234567890LL), 0);
    EXPECT_EQ(GetWindowLongPtrW(b, GWLP_USERDATA), 0x1234567890LL);
    EXPECT_EQ(SetWindowLongPtrW(b, 8, -5), 0);
    EXPECT_EQ(GetWindowLongPtrW(b, 8), -5);
    EXPECT_EQ(GetWindowLongPtrW(b, 9), 0) << "a slot past the extra bytes";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
    EXPECT_EQ(GetWindowLongPtrW(reinterpret_cast<HWND>(0x42), GWLP_USERDATA), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));

    // A subclass sees messages first and passes them on with CallWindowProcW.
    static WNDPROC previous = nullptr;
    static int seen = 0;
    seen = 0;
    previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        b, GWLP_WNDPROC,
        reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m == WM_SETTEXT)
                ++seen;
            return CallWindowProcW(previous, w, m, wp, lp);
        })));
    EXPECT_EQ(previous, &Recording);
    EXPECT_TRUE(SetWindowTextW(b, u"Paper"));
    WCHAR text[16];
    EXPECT_EQ(GetWindowTextW(b, text, 16), 5);
    EXPECT_EQ(std::u16string(text), u"Paper");
    EXPECT_EQ(GetWindowTextW(b, text, 3), 2) << "cut to the buffer";
    EXPECT_EQ(seen, 1);
    DestroyWindow(top);
}

TEST_F(WindowTable, PostedMessagesComeInOrderThenPaint) {
    HWND top = Make("top", nullptr);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&m);
    InvalidateRect(top, nullptr, TRUE);
    for (UINT i = 1; i <= 3; ++i)
        ASSERT_TRUE(PostMessageW(top, WM_APP + i, i, 0));

    // PM_NOREMOVE sees the first without taking it.
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_APP + 1);
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_APP + 2, WM_APP + 2, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_APP + 2) << "a range filter skips to the match";
    gSeen.clear();
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
        DispatchMessageW(&m);
    }
    std::vector<std::string> want = {"top WM_APP+1", "top WM_APP+2", "top WM_APP+3",
                                     "top WM_PAINT"};
    EXPECT_EQ(gSeen, want);
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) << "painting validated the window";

    // Messages to a window destroyed before they came are dropped; WM_QUIT ends GetMessageW.
    HWND gone = Make("gone", nullptr);
    PostMessageW(gone, WM_APP + 9, 0, 0);
    DestroyWindow(gone);
    PostQuitMessage(7);
    EXPECT_FALSE(GetMessageW(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 7u);
    DestroyWindow(top);
}

// A range from 0 is a range like any other: only both bounds 0 take every
// message; the posted ones, the paint and the timer each come only to a
// range that holds them.  The quit comes to every range, once no posted
// message the range takes is left.
TEST_F(WindowTable, AFilterFromZeroTakesOnlyItsRange) {
    HWND top = Make("top", nullptr);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&m);
    ASSERT_TRUE(PostMessageW(top, WM_APP + 1, 0, 0));
    InvalidateRect(top, nullptr, TRUE);
    ASSERT_NE(SetTimer(top, 4, 10, nullptr), 0u);
    struct Case {
        UINT first, last;
        UINT want;     // 0: nothing
        UINT wantQuit; // with a quit posted
    } cases[] = {
        {0, 0, WM_APP + 1, WM_APP + 1},          {0, WM_NULL + 1, 0, WM_QUIT},
        {0, WM_PAINT - 1, 0, WM_QUIT},           {0, WM_PAINT, WM_PAINT, WM_QUIT},
        {WM_PAINT, WM_PAINT, WM_PAINT, WM_QUIT}, {WM_TIMER, WM_TIMER, WM_TIMER, WM_QUIT},
        {0, WM_APP + 1, WM_APP + 1, WM_APP + 1}, {WM_APP + 2, WM_APP + 9, 0, WM_QUIT},
    };
    for (bool quit : {false, true}) {
        if (quit)
            PostQuitMessage(3);
        for (const Case& c : cases) {
            m = MSG{};
            const UINT want = quit ? c.wantQuit : c.want;
            const BOOL got = PeekMessageW(&m, nullptr, c.first, c.last, PM_NOREMOVE);
            if (want == 0)
                EXPECT_FALSE(got) << c.first << ".." << c.last << " gave " << Name(m.message);
            else
                EXPECT_TRUE(got && m.message == want)
                    << c.first << ".." << c.last << (quit ? " with a quit" : "") << " gave "
                    << Name(m.message);
        }
    }
    // A peek of one window's messages never takes the quit.
    m = MSG{};
    EXPECT_FALSE(PeekMessageW(&m, top, WM_APP + 2, WM_APP + 9, PM_NOREMOVE)) << Name(m.message);
    EXPECT_TRUE(KillTimer(top, 4));
    DestroyWindow(top);
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
        ;
}

TEST_F(WindowTable, EachThreadHasItsQueueAndTimersComeWhenDue) {
    HWND top = Make("top", nullptr);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&m);
    // A message posted from another thread waits in the queue of the window's thread.
    std::thread other([top] {
        MSG none;
        EXPECT_FALSE(PeekMessageW(&none, nullptr, 0, 0, PM_NOREMOVE))
            << "nothing in the other thread's queue";
        PostMessageW(top, WM_APP + 5, 1, 2);
    });
    ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
    other.join();
    EXPECT_EQ(m.hwnd, top);
    EXPECT_EQ(m.message, WM_APP + 5);

    ASSERT_NE(SetTimer(top, 3, 10, nullptr), 0u);
    ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_TRUE(KillTimer(top, 3));
    EXPECT_FALSE(KillTimer(top, 3));
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
    DestroyWindow(top);
}

TEST_F(WindowTable, FocusAndCaptureNotifyBothSides) {
    HWND top = Make("top", nullptr);
    HWND a = Make("a", top);
    HWND b = Make("b", top);
    SetFocus(a);
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(GetFocus(), b);
    EXPECT_EQ(SetCapture(a), nullptr);
    EXPECT_EQ(GetCapture(), a);
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
    EnableWindow(b, FALSE);
    EXPECT_EQ(GetFocus(), nullptr) << "a disabled window loses the focus";
    EXPECT_FALSE(IsWindowEnabled(b));
    ShowWindow(top, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(a)) << "hidden with its parent";
    DestroyWindow(top);
}

TEST_F(WindowTable, GeometryMapsBetweenParentAndScreen) {
    HWND top = CreateWindowExW(0, u"ZelpRecorder", u"", WS_POPUP | WS_VISIBLE, 100, 200, 300, 300,
                               nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowExW(0, u"ZelpRecorder", u"", WS_CHILD | WS_VISIBLE, 10, 20, 50, 40,
                                 top, reinterpret_cast<HMENU>(5), nullptr, nullptr);
    RECT r{};
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, 110);
    EXPECT_EQ(r.top, 220);
    EXPECT_EQ(r.right, 160);
    POINT p{115, 225};
    EXPECT_EQ(WindowFromPoint(p), child);
    ScreenToClient(child, &p);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 5);
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{15, 25}), child);
    EXPECT_EQ(MulDiv(7, 3, 2), 11) << "rounded half away from zero";
    EXPECT_EQ(MulDiv(-7, 3, 2), -11);
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
    DestroyWindow(top);
}

} // namespace
} // namespace window_table_test
} // namespace zelp::window_test
