#include "build_paths.h"
#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/sync.h"
#include "tests/config/config_fixture.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

namespace locks_test {

namespace {

using zelp::test::ConfigTest;

TEST_F(ConfigTest, ContextCacheSectionsExclude) {
    CfgFreeProcessLocks();
    CfgEnterContextCacheLock(2); // created on first use
    std::atomic<bool> entered{false};
    std::thread other([&] {
        CfgEnterContextCacheLock(2);
        entered = true;
        CfgLeaveContextCacheLock(2);
    });
    Sleep(30);
    EXPECT_FALSE(entered.load());
    CfgLeaveContextCacheLock(2);
    other.join();
    EXPECT_TRUE(entered.load());
    CfgEnterContextCacheLock(7); // other numbers do nothing
    CfgLeaveContextCacheLock(7);
    CfgFreeProcessLocks();
}

TEST_F(ConfigTest, EnvironmentTests) {
    EXPECT_TRUE(CfgIsNt5OrLater());
    EXPECT_TRUE(CfgIsVistaOrLater());
    EXPECT_TRUE(CfgIsNewerThanXp());
    EXPECT_FALSE(CfgIsWin9xPlatform());
    EXPECT_FALSE(CfgIsWindows2000Sp4());
    EXPECT_TRUE(CfgHasValueRemap(1124));
    EXPECT_TRUE(CfgHasValueRemap(10288));
    EXPECT_FALSE(CfgHasValueRemap(1122));
    EXPECT_FALSE(CfgIsHostExplorer());

    zelp::platform::MachineFacts facts;
    facts.terminalServer = true;
    facts.administrator = false;
    machine.SetFacts(facts);
    // Without the test library there is no second opinion for a printer.
    EXPECT_FALSE(CfgIsTerminalServer(local));
    EXPECT_TRUE(CfgIsTerminalServer(nullptr));
    // The first cached answer holds for the process.
    EXPECT_FALSE(CfgIsTerminalServerCached(local));
    EXPECT_FALSE(CfgIsTerminalServerCached(nullptr));

    EXPECT_FALSE(CfgIsUserAdministrator());
    SettingContext* ctx = Context(local);
    EXPECT_FALSE(CfgCheckAdministrator(ctx));
    ctx->work->checkAdmin = 0; // mode bit 0x200
    EXPECT_TRUE(CfgCheckAdministrator(ctx));
    facts.administrator = true;
    machine.SetFacts(facts);
    EXPECT_TRUE(CfgIsUserAdministrator());
    EXPECT_TRUE(CfgCheckAdministrator(nullptr));

    facts.osMajor = 5;
    facts.osMinor = 1;
    machine.SetFacts(facts);
    EXPECT_FALSE(CfgIsNewerThanXp());
    EXPECT_FALSE(CfgIsVistaOrLater());
}

// On systems newer than XP the terminal-server answer for a printer comes
// from the test library in its driver directory, which answers from the
// machine's suite; without the library the answer is 0.
TEST_F(ConfigTest, TerminalServerAskedOfTheDriverLibrary) {
    WCHAR dir[MAX_PATH] = {};
    ASSERT_NE(CfgGetDriverDirectoryByHandle(local, dir, MAX_PATH), nullptr);
    const std::string library = machine.Host(std::u16string(dir) + u"KVTSTEST.dll");
    struct Case {
        DWORD major, minor;
        bool terminalServer, installed;
        BOOL answer;
    } cases[] = {
        {6, 0, true, true, TRUE},    {6, 1, false, true, FALSE}, {10, 0, true, true, TRUE},
        {10, 0, false, true, FALSE}, {6, 1, true, false, FALSE},
    };
    for (const Case& c : cases) {
        zelp::platform::MachineFacts facts;
        facts.osMajor = c.major;
        facts.osMinor = c.minor;
        facts.terminalServer = c.terminalServer;
        machine.SetFacts(facts);
        std::filesystem::remove(library);
        if (c.installed) {
            std::filesystem::copy_file(std::string(ZELP_BINARY_DIR) + "/lib/libkvtstest.so",
                                       library);
        }
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor << " terminal server "
                                        << c.terminalServer << " library " << c.installed);
        CfgResetEnvironmentCache(); // as a new process finds it
        EXPECT_EQ(CfgIsTerminalServer(local), c.answer);
        // Without a printer the system's own suite is asked.
        EXPECT_EQ(CfgIsTerminalServer(nullptr), c.terminalServer ? TRUE : FALSE);
        CfgResetEnvironmentCache();
        EXPECT_EQ(CfgIsTerminalServerCached(local), c.answer);
        // The library is asked once a process: its answer stays while the
        // process lives, the library gone or not.
        std::filesystem::remove(library);
        EXPECT_EQ(CfgIsTerminalServer(local), c.answer);
    }
    CfgResetEnvironmentCache();
}

} // namespace

} // namespace locks_test
