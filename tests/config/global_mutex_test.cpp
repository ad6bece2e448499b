// The global settings mutex across threads and processes, and the contexts
// that neither take nor release it.
#include "config/cfg_locks.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/sync.h"
#include "settings/global_mutex.h"
#include "tests/config/config_fixture.h"

#include <atomic>
#include <thread>

namespace global_mutex_test {

namespace {

using zelp::test::ConfigTest;
using zelp::test::RunInChild;

// In another process: how a wait of the given time on the mutex ends.
DWORD WaitInChild(DWORD ms) {
    int rc = RunInChild([ms] {
        HANDLE h = CreateMutexW(nullptr, FALSE, kStgGlobalMutexName);
        if (!h) {
            return 9;
        }
        DWORD w = WaitForSingleObject(h, ms);
        if (w == WAIT_OBJECT_0 || w == WAIT_ABANDONED) {
            ReleaseMutex(h);
        }
        return w == WAIT_OBJECT_0 ? 0 : w == WAIT_TIMEOUT ? 1 : 2;
    });
    return rc == 0 ? WAIT_OBJECT_0 : rc == 1 ? WAIT_TIMEOUT : WAIT_FAILED;
}

TEST_F(ConfigTest, GlobalMutexAcrossProcessesAndRecursion) {
    CfgFreeProcessLocks();
    ASSERT_TRUE(CfgInitProcessLocks());
    ASSERT_TRUE(StgLockGlobalMutex(nullptr));
    ASSERT_TRUE(StgLockGlobalMutex(nullptr)); // nested entry by the holder
    EXPECT_EQ(WaitInChild(50), WAIT_TIMEOUT);
    ASSERT_TRUE(StgUnlockGlobalMutex(nullptr));
    EXPECT_EQ(WaitInChild(50), WAIT_TIMEOUT); // still held once
    ASSERT_TRUE(StgUnlockGlobalMutex(nullptr));
    EXPECT_EQ(WaitInChild(2000), WAIT_OBJECT_0);
    EXPECT_FALSE(StgUnlockGlobalMutex(nullptr)); // nothing held: reported

    // Another thread waits until the holder releases.
    ASSERT_TRUE(StgLockGlobalMutex(nullptr));
    std::atomic<bool> released{false};
    std::atomic<bool> sawRelease{false};
    std::thread other([&] {
        StgLockGlobalMutex(nullptr);
        sawRelease = released.load();
        StgUnlockGlobalMutex(nullptr);
    });
    Sleep(50);
    released = true;
    StgUnlockGlobalMutex(nullptr);
    other.join();
    EXPECT_TRUE(sawRelease);
}

TEST_F(ConfigTest, MutexOfADeadHolderCountsAsTaken) {
    CfgFreeProcessLocks();
    CfgInitProcessLocks();
    int rc = RunInChild([] { return StgLockGlobalMutex(nullptr) ? 0 : 1; }); // exits holding it
    ASSERT_EQ(rc, 0);
    EXPECT_TRUE(StgLockGlobalMutex(nullptr));
    EXPECT_TRUE(StgUnlockGlobalMutex(nullptr));
    EXPECT_EQ(WaitInChild(2000), WAIT_OBJECT_0);
}

TEST_F(ConfigTest, ContextsOpenedWithoutTheMutexNeitherTakeNorRelease) {
    CfgFreeProcessLocks();
    CfgInitProcessLocks();
    SettingContext* setup = Context(local);
    setup->work->useMutex = 0; // mode bit 0x100
    SettingContext* normal = Context(local);
    EXPECT_TRUE(StgLockGlobalMutex(setup));
    EXPECT_EQ(WaitInChild(2000), WAIT_OBJECT_0);
    EXPECT_TRUE(StgLockGlobalMutex(normal));
    EXPECT_TRUE(StgUnlockGlobalMutex(setup)); // does not release the normal hold
    EXPECT_EQ(WaitInChild(50), WAIT_TIMEOUT);
    EXPECT_TRUE(StgUnlockGlobalMutex(normal));
    EXPECT_EQ(WaitInChild(2000), WAIT_OBJECT_0);
}

} // namespace

} // namespace global_mutex_test
