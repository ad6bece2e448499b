/*
 * Tests critical sections, named and unnamed mutexes, the tick clock and thread ids, with real
 * threads and child processes competing for the locks. A second thread is needed wherever
 * exclusion is checked, because the owner of a lock may enter it again. Child processes open the
 * mutex by its shared name and report back through their exit code. Several tests let an owner
 * vanish and expect the next wait to return WAIT_ABANDONED, which still hands over ownership and
 * so needs a release. The tick offset is shared state and is set back to 0 after use.
 */
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/test_hooks.h"
#include "tests/support/test_machine.h"

#include <atomic>
#include <chrono>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace zelp::platform;
using zelp::test::MachineTest;
using zelp::test::RunInChild;

namespace sync_test {

namespace {

// At namespace scope, so the lambdas run in child processes can use it without capturing anything.
const char16_t* kName = u"Global\\ZelpMutexTse";

// Runs fn on another thread and returns its result.
template <class F> auto OnThread(F fn) {
    // Needs a result type that has a default value and is not void, so callers with nothing to
    // report return 0. The join comes before the read of result, which makes the plain variable
    // fine to share.
    decltype(fn()) result{};
    std::thread t([&] { result = fn(); });
    t.join();
    return result;
}

} // namespace

TEST(CriticalSectionTest, LayoutRecursionAndExclusion) {
    // The size of the structure on 64-bit Windows.
    EXPECT_EQ(sizeof(CRITICAL_SECTION), 40u);
    CRITICAL_SECTION cs;
    ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&cs, 4000));
    EXPECT_EQ(cs.SpinCount, 4000u);
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs); // the owner may enter again
    EXPECT_EQ(cs.RecursionCount, 2);
    // Tried from another thread because the owner would succeed and only raise the count.
    EXPECT_FALSE(OnThread([&] { return TryEnterCriticalSection(&cs) != 0; }));
    OnThread([&] {
        LeaveCriticalSection(&cs); // not the owner: nothing happens
        return 0;
    });
    EXPECT_EQ(cs.RecursionCount, 2);
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    EXPECT_TRUE(OnThread([&] {
        bool got = TryEnterCriticalSection(&cs) != 0;
        if (got) {
            LeaveCriticalSection(&cs);
        }
        return got;
    }));

    // A plain long, read and written in separate steps, so a failure to exclude shows up as lost
    // updates. Four threads with 20000 rounds each must give exactly 80000.
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                EnterCriticalSection(&cs);
                long v = counter;
                counter = v + 1;
                LeaveCriticalSection(&cs);
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(counter, 80000);
    DeleteCriticalSection(&cs);
}

TEST_F(MachineTest, MutexCreateOpenAndNames) {
    // A non-zero value beforehand shows that a successful create resets the error. Callers need
    // that, since the error is the only sign of whether the mutex is new or already existed.
    SetLastError(7);
    HANDLE a = CreateMutexW(nullptr, FALSE, kName);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE b = CreateMutexW(nullptr, TRUE, kName); // exists: initial ownership ignored
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // The refused release proves that asking for initial ownership had no effect on an existing
    // mutex.
    EXPECT_FALSE(ReleaseMutex(b));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
    HANDLE c = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, kName);
    ASSERT_NE(c, nullptr);
    // All three handles are the same object.
    EXPECT_EQ(WaitForSingleObject(a, INFINITE), WAIT_OBJECT_0);
    // Taken through one handle and released through another: ownership belongs to the thread, not
    // to the handle.
    EXPECT_TRUE(ReleaseMutex(c));

    EXPECT_EQ(OpenMutexW(MUTEX_ALL_ACCESS, FALSE, u"Local\\ZelpMutexTse"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(OpenMutexW(MUTEX_ALL_ACCESS, FALSE, u"Global\\zelpmutextse"), nullptr);
    HANDLE local = CreateMutexW(nullptr, FALSE, u"Local\\Other");
    HANDLE plain = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, u"Other"); // Local\ is the default
    EXPECT_NE(plain, nullptr);
    // After the prefix a name may not contain another backslash.
    EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"Global\\a\\b"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    // The object lives as long as one handle is open, so each handle from a create or an open has
    // to be closed, including those that share an object.
    for (HANDLE h : {a, b, c, local, plain}) {
        EXPECT_TRUE(CloseHandle(h));
    }
    // Closed by every handle: the name is gone.
    EXPECT_EQ(OpenMutexW(MUTEX_ALL_ACCESS, FALSE, kName), nullptr);
    EXPECT_FALSE(CloseHandle(a));
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(MachineTest, MutexIsRecursiveForItsOwnerAndExcludesOtherThreads) {
    HANDLE m = CreateMutexW(nullptr, FALSE, kName);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(WaitForSingleObject(m, INFINITE), WAIT_OBJECT_0);
    ASSERT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    EXPECT_EQ(OnThread([&] { return WaitForSingleObject(m, 30); }), WAIT_TIMEOUT);
    // A release from a thread that does not own the mutex must fail and leave the owner's count at
    // 2.
    EXPECT_EQ(OnThread([&] { return ReleaseMutex(m); }), FALSE);
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_EQ(OnThread([&] { return WaitForSingleObject(m, 0); }), WAIT_TIMEOUT); // still held once
    EXPECT_TRUE(ReleaseMutex(m));
    // Two waits need two releases; a third finds no owner.
    EXPECT_FALSE(ReleaseMutex(m));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));

    // A waiting thread gets the mutex when the owner releases it.
    ASSERT_EQ(WaitForSingleObject(m, INFINITE), WAIT_OBJECT_0);
    // Atomic because this thread reads it while the waiter may be writing.
    std::atomic<bool> got{false};
    std::thread waiter([&] {
        if (WaitForSingleObject(m, INFINITE) == WAIT_OBJECT_0) {
            got = true;
            ReleaseMutex(m);
        }
    });
    // Gives the waiter time to block. If it starts late, the check below still passes, so a slow
    // host cannot fail the test here.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(got);
    ReleaseMutex(m);
    waiter.join();
    EXPECT_TRUE(got);

    // Many threads with nested entries keep a shared count exact.
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 300; ++i) {
                // Each round enters twice and leaves twice, so a release that freed the mutex too
                // early would lose updates. 4 * 300 = 1200.
                WaitForSingleObject(m, INFINITE);
                WaitForSingleObject(m, INFINITE);
                long v = counter;
                counter = v + 1;
                ReleaseMutex(m);
                ReleaseMutex(m);
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(counter, 1200);
    CloseHandle(m);
}

TEST_F(MachineTest, MutexInitialOwnerAndThreadThatEndsHoldingIt) {
    HANDLE m = CreateMutexW(nullptr, TRUE, u"Global\\Initial");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(OnThread([&] { return WaitForSingleObject(m, 10); }), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(m));

    // The join makes sure that the owner has ended before the wait below starts.
    std::thread([&] { WaitForSingleObject(m, INFINITE); }).join(); // ends without releasing
    EXPECT_EQ(WaitForSingleObject(m, 2000), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(m));
    // The abandoned state is reported once. After a proper release the mutex behaves as usual.
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(m));
    CloseHandle(m);
}

TEST_F(MachineTest, MutexExcludesOtherProcesses) {
    HANDLE m = CreateMutexW(nullptr, FALSE, kName);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(WaitForSingleObject(m, INFINITE), WAIT_OBJECT_0);
    // The child returns a different number for each step that fails, and the parent checks it as
    // rc.
    int rc = RunInChild([] {
        HANDLE h = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, kName);
        if (!h) {
            return 1;
        }
        if (WaitForSingleObject(h, 50) != WAIT_TIMEOUT) {
            return 2;
        }
        // Clears the error so that ERROR_ALREADY_EXISTS can only come from the create that
        // follows.
        SetLastError(0);
        HANDLE again = CreateMutexW(nullptr, FALSE, kName);
        return again && GetLastError() == ERROR_ALREADY_EXISTS ? 0 : 3;
    });
    EXPECT_EQ(rc, 0);
    ASSERT_TRUE(ReleaseMutex(m));
    rc = RunInChild([] {
        HANDLE h = CreateMutexW(nullptr, FALSE, kName);
        if (!h || WaitForSingleObject(h, 2000) != WAIT_OBJECT_0) {
            return 1;
        }
        return ReleaseMutex(h) ? 0 : 2;
    });
    EXPECT_EQ(rc, 0);
    // The other process holds it while this one waits.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // The child writes one byte to the pipe once it owns the mutex. The parent reads it before
    // testing, so it cannot get there first and take the mutex itself.
    pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        HANDLE h = CreateMutexW(nullptr, FALSE, kName);
        WaitForSingleObject(h, INFINITE);
        char c = 1;
        (void)!write(ready[1], &c, 1);
        // Holds the mutex for 100 ms after the signal, so the parent's poll finds it taken and its
        // 5-second wait then outlasts the hold.
        usleep(100 * 1000);
        ReleaseMutex(h);
        // Ends the child at once, without running the exit handlers and the rest of the tests
        // inherited from the parent.
        _exit(0);
    }
    // With its own write end closed, the parent's read returns 0 if the child dies early, instead
    // of blocking forever.
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(m, 5000), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(m));
    int status = 0;
    waitpid(pid, &status, 0);
    CloseHandle(m);
}

TEST_F(MachineTest, MutexHeldByAProcessThatEndsIsAbandoned) {
    // Opened before the child runs and kept open, so the object still exists when its owner ends.
    HANDLE m = CreateMutexW(nullptr, FALSE, kName);
    int rc = RunInChild([] {
        HANDLE h = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, kName);
        return h && WaitForSingleObject(h, INFINITE) == WAIT_OBJECT_0 ? 0 : 1; // no release
    });
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(WaitForSingleObject(m, 1000), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_EQ(WaitForSingleObject(m, 1000), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(m));
    CloseHandle(m);
}

TEST_F(MachineTest, OnlyWaitableObjectsCanBeWaitedOn) {
    HANDLE f = CreateFileW(u"C:\\Windows\\Temp\\w.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    // The handle is valid but of the wrong kind, and gives the same error as a closed one.
    EXPECT_EQ(WaitForSingleObject(f, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(ReleaseMutex(f));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    CloseHandle(f);
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    // An unnamed mutex is a mutex of this process only.
    HANDLE m = CreateMutexW(nullptr, TRUE, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(OnThread([&] { return WaitForSingleObject(m, 0); }), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(m));
    CloseHandle(m);
}

TEST(TickTest, OffsetHookMovesTheClockAndTheLowPartWraps) {
    ULONGLONG before = GetTickCount64();
    SetTickOffset(86400000);
    ULONGLONG later = GetTickCount64();
    // The upper bound leaves 60 seconds for a slow host, so only a wrong offset fails.
    EXPECT_GE(later - before, 86400000u);
    EXPECT_LT(later - before, 86400000u + 60000u);
    // Just before the 32-bit count wraps.
    SetTickOffset(static_cast<std::int64_t>(0x100000000ull) - static_cast<std::int64_t>(before) -
                  1000);
    // The offset makes the full count 2^32 - 1000 plus the time passed since before was read. The
    // low half is then just under its limit, well above 0xFFFF0000.
    DWORD low = GetTickCount();
    ULONGLONG full = GetTickCount64();
    EXPECT_GT(low, 0xFFFF0000u);
    // The low count is read first, and the 32-bit unsigned subtraction stays right even if the
    // count wraps between the two reads.
    EXPECT_EQ(static_cast<DWORD>(full) - low < 1000u, true);
    SetTickOffset(static_cast<std::int64_t>(0x100000000ull) - static_cast<std::int64_t>(before) +
                  1000);
    EXPECT_LT(GetTickCount(), 10000u); // wrapped
    // Later tests in this process use the same clock, so the offset must not stay.
    SetTickOffset(0);
    EXPECT_EQ(TickOffset(), 0);
    EXPECT_LT(GetTickCount64() - before, 60000u);
}

TEST(ThreadTest, IdsAndSleep) {
    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
    DWORD mine = GetCurrentThreadId();
    EXPECT_NE(OnThread([] { return GetCurrentThreadId(); }), mine);
    EXPECT_TRUE(CloseHandle(GetCurrentProcess())); // pseudo handles close as a no-op
    auto start = std::chrono::steady_clock::now();
    Sleep(20);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

TEST_F(MachineTest, AHolderThatEndsRightAfterTakingTheMutexLeavesItAbandoned) {
    struct Case {
        const char* name;
        DWORD timeout;
    } cases[] = {
        {"waiting without end", INFINITE},
        {"waiting with a time-out", 1000},
        {"polling", 0},
    };
    // A wait without end, a timed wait and a poll each have to notice the dead owner.
    for (const auto& c : cases) {
        HANDLE m = CreateMutexW(nullptr, FALSE, kName);
        ASSERT_NE(m, nullptr) << c.name;
        int rc = RunInChild([] {
            HANDLE h = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, kName);
            if (!h) {
                return 1;
            }
            // Set inside the child, so only that process ends when it gets the lock. The expected
            // exit code 4 differs from the child's own 1 and 2, which shows that it ended inside
            // the wait.
            SetMutexExitAfterLock(true);
            WaitForSingleObject(h, INFINITE);
            return 2; // not reached: the process ends inside the wait
        });
        EXPECT_EQ(rc, 4) << c.name;
        EXPECT_EQ(WaitForSingleObject(m, c.timeout), WAIT_ABANDONED) << c.name;
        // Once taken, the mutex is whole again.
        EXPECT_TRUE(ReleaseMutex(m)) << c.name;
        EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0) << c.name;
        EXPECT_TRUE(ReleaseMutex(m)) << c.name;
        CloseHandle(m);
    }
}

TEST_F(MachineTest, ClosingTheLastHandleWhileOwningAbandonsTheMutex) {
    // Keeps the object alive in this process, so the child closes only the last handle of its own.
    HANDLE keep = CreateMutexW(nullptr, FALSE, kName);
    int rc = RunInChild([] {
        HANDLE h = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, kName);
        if (!h || WaitForSingleObject(h, INFINITE) != WAIT_OBJECT_0) {
            return 1;
        }
        // Closing succeeds even though the mutex is owned. It does not count as a release, so the
        // parent must see the mutex as abandoned and not as free.
        return CloseHandle(h) ? 0 : 2; // owned, never released
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(WaitForSingleObject(keep, 1000), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(keep));
    CloseHandle(keep);
}

} // namespace sync_test
