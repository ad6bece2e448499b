// Message queues: one per thread.  Sent messages call the procedure at once;
// posted ones wait in order; WM_PAINT comes when nothing is posted and a
// window has an update region, WM_TIMER after that.
//
// Timers run on a virtual clock of the thread: nothing waits for them.  When
// the queue holds nothing else and the script has no input to play now, a
// look at the queue moves the clock to the next due timer (during a script's
// wait, no further than the wait's end).
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/sync.h"
#include "platform/user/window_internal.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>

namespace zelp::platform::win {
namespace {

struct Timer {
    HWND window;
    UINT_PTR id;
    UINT elapse;
    TIMERPROC proc;
    std::uint64_t due; // on the virtual clock
};

struct Clock {
    std::uint64_t now = 0;
    // Start of a run of clock jumps with nothing but timers happening.
    bool jumping = false;
    std::uint64_t jumpsSince = 0;
};

Clock& MyClock() {
    thread_local Clock clock;
    return clock;
}

struct Queue {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<MSG> posted;
    bool quit = false;
    INT quitCode = 0;
};

std::mutex& QueuesLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

std::map<std::uint64_t, std::shared_ptr<Queue>>& Queues() {
    static auto* queues = new std::map<std::uint64_t, std::shared_ptr<Queue>>;
    return *queues;
}

std::shared_ptr<Queue> QueueOf(std::uint64_t thread) {
    std::lock_guard guard(QueuesLock());
    auto& q = Queues()[thread];
    if (!q)
        q = std::make_shared<Queue>();
    return q;
}

Queue& MyQueue() {
    thread_local std::shared_ptr<Queue> mine = QueueOf(CurrentThread());
    return *mine;
}

std::vector<Timer>& MyTimers() {
    thread_local std::vector<Timer> timers;
    return timers;
}

// A filter takes the messages from first to last; only both bounds 0 take
// every message (a range from 0 is a range like any other).
bool InRange(UINT message, UINT first, UINT last) {
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

bool Matches(const MSG& m, HWND window, UINT first, UINT last) {
    if (window != nullptr && m.hwnd != window && !IsChild(window, m.hwnd))
        return false;
    return InRange(m.message, first, last);
}

// The first window of this thread, parents before children, that waits for WM_PAINT.
HWND FindPaint(HWND root, HWND filter) {
    auto* rec = Find(root);
    if (rec == nullptr || (rec->style & WS_VISIBLE) == 0)
        return nullptr;
    if (rec->hasUpdate && rec->thread == CurrentThread() &&
        (filter == nullptr || root == filter || IsChild(filter, root))) {
        return root;
    }
    for (HWND child : ChildrenOf(root)) {
        if (HWND w = FindPaint(child, filter))
            return w;
    }
    return nullptr;
}

DWORD Now() {
    return GetTickCount();
}

} // namespace

bool HasTimers() {
    return !MyTimers().empty();
}

std::uint64_t VirtualNow() {
    return MyClock().now;
}

void AdvanceClock(std::uint64_t to) {
    auto& c = MyClock();
    c.now = std::max(c.now, to);
    c.jumping = false;
}

bool TimersAloneTooLong() {
    const auto& c = MyClock();
    return c.jumping && c.now - c.jumpsSince > kTimersAloneLimit;
}

// Waits until something is posted to this thread (timers are virtual and
// never need a wait).
void WaitForInput(std::chrono::milliseconds limit) {
    auto& q = MyQueue();
    auto until = std::chrono::steady_clock::now() + limit;
    std::unique_lock guard(q.lock);
    q.wake.wait_until(guard, until, [&] { return !q.posted.empty() || q.quit; });
}

} // namespace zelp::platform::win

using namespace zelp::platform::win;

extern "C" {

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (Checked(window) == nullptr)
        return 0;
    return Deliver(window, message, wParam, lParam);
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    std::uint64_t thread = CurrentThread();
    if (window != nullptr) {
        auto* rec = Checked(window);
        if (rec == nullptr)
            return FALSE;
        thread = rec->thread;
    }
    auto q = QueueOf(thread);
    POINT pt{};
    GetCursorPos(&pt);
    {
        std::lock_guard guard(q->lock);
        q->posted.push_back(MSG{window, message, wParam, lParam, Now(), pt});
    }
    q->wake.notify_all();
    return TRUE;
}

void PostQuitMessage(INT exitCode) {
    auto& q = MyQueue();
    std::lock_guard guard(q.lock);
    q.quit = true;
    q.quitCode = exitCode;
}

BOOL PeekMessageW(MSG* msg, HWND window, UINT first, UINT last, UINT remove) {
    if (msg == nullptr)
        return FALSE;
    auto& q = MyQueue();
    {
        std::lock_guard guard(q.lock);
        // Messages of windows destroyed since they were posted are dropped.
        std::erase_if(q.posted,
                      [](const MSG& m) { return m.hwnd != nullptr && Find(m.hwnd) == nullptr; });
        for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
            if (!Matches(*it, window, first, last))
                continue;
            *msg = *it;
            if ((remove & PM_REMOVE) != 0)
                q.posted.erase(it);
            MyClock().jumping = false;
            return TRUE;
        }
        // The quit comes to a peek of the thread's messages whatever its
        // range, once no posted message it takes is left; a peek of one
        // window's messages never takes it (the quit has no window).
        if (q.quit && window == nullptr) {
            *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, Now(), {}};
            if ((remove & PM_REMOVE) != 0)
                q.quit = false;
            return TRUE;
        }
    }
    if (InRange(WM_PAINT, first, last)) {
        for (HWND top : TopLevelWindows()) {
            if (HWND w = FindPaint(top, window)) {
                *msg = MSG{w, WM_PAINT, 0, 0, Now(), {}};
                MyClock().jumping = false;
                return TRUE;
            }
        }
    }
    if (InRange(WM_TIMER, first, last)) {
        // The earliest due timer first; one that is not yet due comes when the
        // clock may move on to it.
        // Timers die with their window.
        std::erase_if(MyTimers(), [](const Timer& t) {
            return t.window != nullptr && Find(t.window) == nullptr;
        });
        Timer* next = nullptr;
        for (auto& t : MyTimers()) {
            if (window != nullptr && t.window != window)
                continue;
            if (next == nullptr || t.due < next->due)
                next = &t;
        }
        auto& clock = MyClock();
        if (next != nullptr && next->due > clock.now) {
            if (next->due > ScriptClockLimit())
                return FALSE;
            if (!clock.jumping) {
                clock.jumping = true;
                clock.jumpsSince = clock.now;
            }
            clock.now = next->due;
        }
        if (next != nullptr) {
            *msg = MSG{next->window, WM_TIMER, next->id, reinterpret_cast<LPARAM>(next->proc),
                       Now(),        {}};
            if ((remove & PM_REMOVE) != 0)
                next->due = clock.now + next->elapse;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL GetMessageW(MSG* msg, HWND window, UINT first, UINT last) {
    if (msg == nullptr)
        return -1;
    for (;;) {
        if (PeekMessageW(msg, window, first, last, PM_REMOVE) != FALSE) {
            return msg->message == WM_QUIT ? FALSE : TRUE;
        }
        if (ScriptIdle())
            continue;
        WaitForInput(std::chrono::milliseconds(1000));
    }
}

BOOL WaitMessage() {
    MSG m;
    if (PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE) != FALSE)
        return TRUE;
    if (ScriptIdle())
        return TRUE;
    WaitForInput(std::chrono::milliseconds(1000));
    return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
    if (msg == nullptr || msg->message != WM_KEYDOWN)
        return FALSE;
    WPARAM key = msg->wParam & 0xFFFF;
    WPARAM ch = 0;
    if (key == VK_PACKET) {
        ch = (msg->wParam >> 16) & 0xFFFF;
    } else if (key == VK_RETURN || key == VK_ESCAPE || key == VK_TAB || key == VK_BACK ||
               key == VK_SPACE) {
        ch = key;
    } else if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) {
        ch = key >= 'A' ? key + 32 : key;
    }
    if (ch == 0)
        return FALSE;
    auto& q = MyQueue();
    std::lock_guard guard(q.lock);
    // The character comes next, ahead of anything posted later.
    q.posted.push_front(MSG{msg->hwnd, WM_CHAR, ch, msg->lParam, msg->time, msg->pt});
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
    if (msg == nullptr || msg->hwnd == nullptr)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, Now());
        return 0;
    }
    if (Find(msg->hwnd) == nullptr)
        return 0;
    LRESULT r = Deliver(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    if (msg->message == WM_PAINT) {
        // A procedure that leaves its update region would be painted forever.
        if (auto* rec = Find(msg->hwnd))
            rec->hasUpdate = false;
    }
    return r;
}

LRESULT CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc != nullptr ? proc(window, message, wParam, lParam) : 0;
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    if (window != nullptr && Checked(window) == nullptr)
        return 0;
    elapse = std::clamp(elapse, 10u, 0x7FFFFFFFu);
    auto& timers = MyTimers();
    if (window == nullptr)
        id = 0x7000 + timers.size();
    std::uint64_t due = MyClock().now + elapse;
    for (auto& t : timers) {
        if (t.window == window && t.id == id) {
            t = Timer{window, id, elapse, proc, due};
            return window != nullptr ? 1 : id;
        }
    }
    timers.push_back(Timer{window, id, elapse, proc, due});
    return window != nullptr ? 1 : id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    auto& timers = MyTimers();
    auto n =
        std::erase_if(timers, [&](const Timer& t) { return t.window == window && t.id == id; });
    return n != 0 ? TRUE : FALSE;
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* rec = Find(window);
    if (rec == nullptr)
        return 0;
    switch (message) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (cs != nullptr && cs->lpszName != nullptr && !IS_INTRESOURCE(cs->lpszName)) {
            rec->text = cs->lpszName;
        }
        return TRUE;
    }
    case WM_SETTEXT:
        rec->text = lParam != 0 ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : u"";
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<LPWSTR>(lParam);
        if (buffer == nullptr || wParam == 0)
            return 0;
        size_t n = std::min(rec->text.size(), static_cast<size_t>(wParam - 1));
        std::copy_n(rec->text.data(), n, buffer);
        buffer[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(rec->text.size());
    case WM_SETFONT:
        rec->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam) != 0)
            InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(rec->font);
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_SETCURSOR:
        if ((rec->style & WS_CHILD) != 0 && rec->parent != nullptr) {
            return SendMessageW(rec->parent, WM_SETCURSOR, wParam, lParam);
        }
        return FALSE;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        PaintDefault(window, dc);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_RBUTTONUP: {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(window, &pt);
        return SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window),
                            MAKELPARAM(pt.x, pt.y));
    }
    case WM_CONTEXTMENU:
    case WM_HELP:
        // Children pass these up to their parent.
        if ((rec->style & WS_CHILD) != 0 && rec->parent != nullptr) {
            return SendMessageW(rec->parent, message, wParam, lParam);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_F1) {
            HELPINFO info{};
            info.cbSize = sizeof info;
            info.iContextType = HELPINFO_WINDOW;
            info.iCtrlId = static_cast<INT>(rec->id);
            info.hItemHandle = window;
            GetCursorPos(&info.MousePos);
            return SendMessageW(window, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        }
        return 0;
    default:
        return 0;
    }
}

} // extern "C"
