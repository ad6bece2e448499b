// Timers on the thread's virtual clock: scripts move it with "wait", and a
// look at an otherwise empty queue moves it on to the next due timer.
#include "window_fixture.h"

#include <utility>

namespace zelp::window_test {
namespace window_timer_test {
namespace {

struct Fired {
    UINT_PTR id;
    std::uint64_t at;
    bool operator==(const Fired&) const = default;
};

std::vector<Fired>* gFired = nullptr;

struct TimerPlan {
    std::vector<std::pair<UINT_PTR, UINT>> timers; // id, period
    UINT_PTR killAfterFirst = 0;                   // a one-shot timer
};

INT_PTR TimerDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const auto* plan = reinterpret_cast<const TimerPlan*>(lParam);
        for (auto [id, period] : plan->timers)
            SetTimer(dialog, id, period, nullptr);
        SetWindowLongPtrW(dialog, DWLP_USER, static_cast<LONG_PTR>(plan->killAfterFirst));
        return TRUE;
    }
    if (message == WM_TIMER) {
        gFired->push_back({wParam, WindowClock()});
        if (static_cast<UINT_PTR>(GetWindowLongPtrW(dialog, DWLP_USER)) == wParam)
            KillTimer(dialog, wParam);
        return TRUE;
    }
    return FALSE;
}

class WindowTimer : public ::testing::Test {
  protected:
    void SetUp() override { gFired = &fired; }
    void TearDown() override {
        StopWindowScript();
        gFired = nullptr;
    }
    INT_PTR Run(const TimerPlan& plan, const std::string& script) {
        WindowScript s;
        std::string why;
        EXPECT_TRUE(ParseWindowScript(script, s, &why)) << why;
        StartWindowScript(s);
        TemplateBuilder t(WS_POPUP | WS_CAPTION, u"Timers");
        t.Item(kButton, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, u"OK", 10, 90);
        t.Item(kButton, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, u"Cancel", 70, 90);
        start = WindowClock();
        return DialogBoxIndirectParamW(nullptr, t.Get(), nullptr, TimerDialog,
                                       reinterpret_cast<LPARAM>(&plan));
    }
    std::vector<Fired> fired;
    std::uint64_t start = 0;
};

TEST_F(WindowTimer, WaitRunsEveryDueTimerInClockOrder) {
    struct Case {
        const char* name;
        TimerPlan plan;
        const char* script;
        std::vector<Fired> want; // times relative to the start
        std::uint64_t clockAfter;
    } cases[] = {
        {"two periods interleave; a tie goes to the older timer",
         {{{1, 300}, {2, 450}}, 0},
         "wait 1000\nend 1\n",
         {{1, 300}, {2, 450}, {1, 600}, {1, 900}, {2, 900}},
         1000},
        {"a timer killed in its handler comes once",
         {{{7, 250}}, 7},
         "wait 400\nwait 600\nend 1\n",
         {{7, 250}},
         1000},
        {"nothing is due before the wait ends", {{{4, 5000}}, 0}, "wait 4999\nend 1\n", {}, 4999},
        {"below the smallest period a timer runs every 10 ms",
         {{{3, 1}}, 0},
         "wait 25\nend 1\n",
         {{3, 10}, {3, 20}},
         25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fired.clear();
        EXPECT_EQ(Run(c.plan, c.script), 1);
        std::vector<Fired> got;
        for (const auto& f : fired)
            got.push_back({f.id, f.at - start});
        EXPECT_EQ(got, c.want);
        EXPECT_TRUE(WindowScriptFailures().empty());
    }
}

TEST_F(WindowTimer, IdleQueueJumpsToTheNextTimerAndLoneTimersStallAModalLoop) {
    HWND top = CreateWindowExW(0, u"#32770", u"top", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr,
                               nullptr, nullptr, nullptr);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&m);
    std::uint64_t before = WindowClock();
    ASSERT_NE(SetTimer(top, 9, 60000, nullptr), 0u);
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) << "no real minute passes";
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(m.wParam, 9u);
    EXPECT_EQ(WindowClock() - before, 60000u);
    KillTimer(top, 9);
    DestroyWindow(top);

    // With the script done, a dialog that only ticks is given up as cancelled.
    fired.clear();
    EXPECT_EQ(Run({{{5, 1000}}, 0}, "wait 10\n"), IDCANCEL);
    EXPECT_GE(fired.size(), 600u);
    EXPECT_LE(fired.size(), 602u);
}

TEST(WindowTimerScript, WaitTakesAMillisecondCountWithinADay) {
    const struct {
        const char* text;
        bool ok;
    } cases[] = {{"wait 0", true},    {"wait 86400000", true}, {"wait 86400001", false},
                 {"wait -1", false},  {"wait", false},         {"wait 5 6", false},
                 {"wait 0x10", true}, {"wait soon", false}};
    for (const auto& c : cases) {
        WindowScript s;
        std::string why;
        EXPECT_EQ(ParseWindowScript(c.text, s, &why), c.ok) << c.text << ": " << why;
    }
}

} // namespace
} // namespace window_timer_test
} // namespace zelp::window_test
