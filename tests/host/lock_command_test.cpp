// zelphost lock: an administrator locks a setting of a printer; printer show
// lists the stored items and locks; devmode --set of another user is refused
// while the lock holds.  The colour lock needs a colour printer: the colour
// multifunction sample.
#include "build_paths.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using zelp::test::AddColourSamplePrinter;
using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace lock_command_test {

namespace {

// Runs zelphost commands against a colour sample printer and checks exit status and printed text,
// first for a freshly added printer and then through one long sequence of lock, show and devmode
// commands. The fixture adds the printer before each test and switches the administrator fact
// between commands. The sequence is a table whose steps share one machine, so a lock set in one
// step still holds in later ones until a step frees it, and the order of the rows matters.
const std::string kPrinter = "ZELP Sample 186 C";

class LockCommandTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = AddColourSamplePrinter(kPrinter);
        // A fatal failure here keeps the test body from running, so no test goes on without its
        // printer.
        ASSERT_EQ(add.status, 0) << add.both();
    }
    // Starts from default facts and changes only the administrator flag, so a fact set earlier
    // would be replaced, not kept. The setting lasts until the next call.
    void Administrator(bool on) {
        zelp::platform::MachineFacts facts;
        facts.administrator = on;
        machine.SetFacts(facts);
    }
    // Plain substring match, case and column padding included, over the combined output, so
    // callers need not know which stream a message went to.
    static bool Has(const HostResult& r, const std::string& text) {
        return r.both().find(text) != std::string::npos;
    }
};

TEST_F(LockCommandTest, ShowListsStoredItemsAndLocks) {
    const HostResult r = RunHost({"printer", "show", kPrinter});
    ASSERT_EQ(r.status, 0) << r.both();
    // Each entry is looked up separately, so their order in the output is not checked. The colour
    // lock must read "off" here, as nothing has locked it yet.
    for (const char* line :
         {"stored items:", "zdmTray1Paper                      printer data \"Tray1Paper\"",
          "zdmLock001InfoBitColor             printer data zdmLock001InfoBit bit 0",
          "zdmActionPause                     driver ini   zdmAction bit 7",
          "wdmChapterPage                     driver ini   \"wdmChapterPage\"",
          "locks:", "  colour       off zdmLock001InfoBitColor         dmColor=COLOR"}) {
        EXPECT_TRUE(Has(r, line)) << line << "\n" << r.both();
    }
}

TEST_F(LockCommandTest, LockedSettingIsRefusedToOtherUsers) {
    struct Step {
        bool admin;
        std::vector<std::string> args;
        // 0 is success, 1 a refused or failed command, 2 wrong usage. Status 1 alone does not tell
        // a lock from a lack of rights: dmCopies=2 and the locked dmColor=1 both give 1, and only
        // the expected text separates them.
        int status;
        std::vector<std::string> output;
    } steps[] = {
        {true,
         {"lock", kPrinter, "dmColor", "on"},
         0,
         {"locked: the colour lock (zdmLock001InfoBitColor) of printer \"ZELP Sample 186 C\"",
          "  dmColor                      COLOR"}},
        {true,
         {"printer", "show", kPrinter},
         0,
         {"LockColorData\tREG_BINARY\t2\n", "zdmLock001InfoBit\tREG_BINARY\t1\n",
          "  colour       on  zdmLock001InfoBitColor"}},
        {false,
         {"devmode", kPrinter, "--set", "dmColor=1"},
         1,
         {"refused: dmColor=1: dmColor is locked by the administrator: the colour lock "
          "(zdmLock001InfoBitColor); nothing stored"}},
        // Settings the lock does not hold pass the lock test.
        {false,
         {"devmode", kPrinter, "--set", "dmCopies=2"},
         1,
         {"set      dmCopies                     2", "cannot change printer"}},
        {false,
         {"lock", kPrinter, "colour", "off"},
         1,
         {"only an administrator may lock the settings of printer \"ZELP Sample 186 C\""}},
        // An administrator may change it, and free it.
        {true,
         {"devmode", kPrinter, "--set", "dmColor=1"},
         0,
         {"stored as the printer's default device mode"}},
        {true, {"lock", kPrinter, "LockColor", "off"}, 0, {"unlocked: the colour lock"}},
        {false, {"devmode", kPrinter, "--set", "dmColor=2"}, 1, {"cannot change printer"}},
        {true,
         {"lock", kPrinter, "zdmLock000InfoBitDuplex", "on"},
         0,
         {"locked: the duplex lock (zdmLock000InfoBitDuplex)", "zdmDuplexType"}},
        {false,
         {"devmode", kPrinter, "--set", "zdmDuplexType=2"},
         1,
         {"zdmDuplexType is locked by the administrator: the duplex lock"}},
        {true, {"lock", kPrinter, "default", "on"}, 0, {"locked: the default lock"}},
        {true, {"printer", "show", kPrinter}, 0, {"LockDefaultData\tREG_BINARY\t10076 bytes"}},
        {true, {"lock", kPrinter, "nosuch", "on"}, 1, {"no lock holds \"nosuch\""}},
        // Wrong usage does nothing, for anybody.
        {true,
         {"lock", kPrinter, "dmColor", "maybe"},
         2,
         {"on or off (on, true, yes or 1 / off, false, no or 0), not 'maybe'"}},
        {false, {"lock", kPrinter, "dmColor"}, 2, {"zelphost lock: missing on|off"}},
        {true, {"lock", "No Such Printer", "dmColor", "on"}, 1, {"cannot open printer"}},
    };
    for (const Step& s : steps) {
        std::string command;
        for (const std::string& a : s.args)
            command += a + " ";
        // All steps fail at the same source lines, so the joined command is what identifies the
        // step in a failure message.
        SCOPED_TRACE(command);
        // Must come before the command runs, else the step would run with the rights of the step
        // before it.
        Administrator(s.admin);
        const HostResult r = RunHost(s.args);
        // Non-fatal, so the remaining steps still run; after one failure, later ones may fail
        // merely because the lock state differs.
        EXPECT_EQ(r.status, s.status) << r.both();
        for (const std::string& line : s.output) {
            EXPECT_TRUE(Has(r, line)) << line << "\n" << r.both();
        }
    }
}

} // namespace

} // namespace lock_command_test
