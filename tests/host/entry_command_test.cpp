// The host's commands that reach the sample printer's interface library the
// way the spooler and applications do: printer events, driver upgrade,
// document properties without a dialog, conversion, single capabilities
// and the document events of a print job.
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace entry_command_test {

namespace {

// Drives the sample printer's driver through single host commands and looks for expected text in
// what they print. Expect does the checking for almost every run: the exit status, then each piece
// of text. The device-mode tests chain commands through files in the machine root, where the
// output of one docprops run becomes the input of the next command. Status 2 stands for wrong
// usage and 1 for a request that was understood but failed.
const std::string kPrinter = "ZELP Sample 186";

class EntryCommandTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = zelp::test::AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
    }
    std::string File(const char* name) { return machine.root() + "/" + name; }
    // Each text is searched for on its own, so neither the order nor any further output matters.
    // Failures do not stop the test, and the whole output is shown with each.
    static void Expect(const HostResult& r, int status, const std::vector<std::string>& lines) {
        EXPECT_EQ(r.status, status) << r.both();
        for (const std::string& line : lines)
            EXPECT_NE(r.both().find(line), std::string::npos) << line << "\n" << r.both();
    }
};

TEST_F(EntryCommandTest, PrinterEventsAndUpgradeRunThroughTheDriver) {
    Expect(RunHost({"printer", "event", kPrinter, "initialize"}), 0,
           {"printer event initialize (3) on \"ZELP Sample 186\": TRUE"});
    Expect(RunHost({"printer", "event", kPrinter, "add-connection"}), 0,
           {"add-connection (1)", "TRUE", "impersonation: revert, impersonate"});
    Expect(RunHost({"printer", "event", kPrinter, "delete-connection"}), 0,
           {"delete-connection (2)", "impersonation: revert, impersonate"});
    // This only tells the driver of a deletion: the printer itself stays, as the upgrade that
    // follows still opens it. Unlike the two connection events, it shows no change of
    // impersonation.
    Expect(RunHost({"printer", "event", kPrinter, "delete"}), 0,
           {"delete (4)", "TRUE", "impersonation: none"});
    Expect(RunHost({"printer", "upgrade", kPrinter}), 0, {"driver upgraded"});
    Expect(RunHost({"printer", "event", kPrinter, "refresh"}), 2, {"unknown event \"refresh\""});
    Expect(RunHost({"printer", "upgrade", "No Such"}), 1, {"cannot open printer \"No Such\""});
}

TEST_F(EntryCommandTest, DocumentPropertiesMergeTheCallersDeviceMode) {
    const std::string out = File("out.dm"), in = File("in.dm"), merged = File("merged.dm");
    // Without --in the mode is 0x2, the output buffer alone. With --in further down it becomes
    // 0xA, which is 0x8 for the input buffer plus 0x2.
    Expect(RunHost({"docprops", kPrinter, "--out", out}), 0,
           {"DocumentPropertiesW mode 0x2 on \"ZELP Sample 186\": 1", "nothing changed"});
    std::string bytes = zelp::test::ReadHostFile(out);
    ASSERT_EQ(bytes.size(), 1236u);
    // Five copies, and a paper width the driver does not take as it stands.
    const short copies = 5;
    // Offset 86 is dmCopies and 72 is dmFields in a DEVMODEW. The value counts only when its bit
    // in dmFields is set, here 0x100.
    std::memcpy(bytes.data() + 86, &copies, 2);
    unsigned fields = 0;
    // The field bits are read, extended and written back, so the members the printer had already
    // marked stay marked.
    std::memcpy(&fields, bytes.data() + 72, 4);
    fields |= 0x100;
    std::memcpy(bytes.data() + 72, &fields, 4);
    zelp::test::WriteHostFile(in, bytes);
    const HostResult r = RunHost({"docprops", kPrinter, "--in", in, "--out", merged});
    Expect(r, 0, {"DocumentPropertiesW mode 0xA"});
    const std::string result = zelp::test::ReadHostFile(merged);
    ASSERT_EQ(result.size(), 1236u);
    short got = 0;
    std::memcpy(&got, result.data() + 86, 2);
    EXPECT_EQ(got, 5);

    Expect(RunHost({"docprops", kPrinter, "--mode", "in|prompt", "--in", in}), 2,
           {"without a dialog"});
    Expect(RunHost({"docprops", kPrinter, "--mode", "sideways"}), 2, {"--mode takes"});
    // The first 100 bytes still include the size words at 68 and 70, so the file claims 1236 bytes
    // and holds 100. It overwrites the good input file, so it has to come after the runs that read
    // that one.
    zelp::test::WriteHostFile(in, bytes.substr(0, 100));
    Expect(RunHost({"docprops", kPrinter, "--in", in}), 1, {"holds no whole device mode"});
}

TEST_F(EntryCommandTest, ConvertIntoTheCurrentAndTheOldForm) {
    const std::string out = File("out.dm"), now = File("now.dm"), old = File("old.dm");
    ASSERT_EQ(RunHost({"docprops", kPrinter, "--out", out}).status, 0);
    Expect(RunHost({"convert", kPrinter, "--in", out, "--out", now}), 0,
           {"1236 bytes (dmSize 220, dmDriverExtra 1016"});
    // The old form loses 32 bytes of the public part, 220 down to 188, and keeps all 1016 driver
    // bytes: 188 + 1016 = 1204.
    Expect(RunHost({"convert", kPrinter, "--in", out, "--out", old, "--351"}), 0,
           {"1204 bytes (dmSize 188, dmDriverExtra 1016, dmSpecVersion 0x320, dmDriverVersion "
            "0x350)"});
    EXPECT_EQ(zelp::test::ReadHostFile(old).size(), 1204u);
    Expect(RunHost({"convert", kPrinter, "--in", out}), 2, {"--out"});
}

TEST_F(EntryCommandTest, SingleCapabilitiesThroughTheDriver) {
    // The number in brackets is the capability's index and the one after the colon is the driver's
    // answer. For a list that answer is the count of entries, so DC_NUP gives 5 and 16 is one of
    // the entries printed below it.
    Expect(RunHost({"devcaps", kPrinter, "DC_NUP"}), 0, {"DC_NUP (33): 5", "  16"});
    Expect(RunHost({"devcaps", kPrinter, "DC_SIZE"}), 0, {"DC_SIZE (8): 220"});
    Expect(RunHost({"devcaps", kPrinter, "DC_PERSONALITY"}), 0,
           {"DC_PERSONALITY (25): 1", "\"ZELP\""});
    Expect(RunHost({"devcaps", kPrinter, "DC_PAPERS", "--raw"}), 0, {"DC_PAPERS (2): 22"});
    // The text ends before the answer, so this checks that the capability is answered, not which
    // value it has.
    Expect(RunHost({"devcaps", kPrinter, "DC_DUPLEX"}), 0, {"DC_DUPLEX (7): "});
}

TEST_F(EntryCommandTest, PrintAsksTheJobCheckAndRaisesTheDocumentStart) {
    // --verbose asks for the print run's own account of its steps, where the job check and the
    // document event are looked for.
    Expect(RunHost({"print", kPrinter, "--verbose"}), 0,
           {"DevQueryPrintEx: the job may print", "document event STARTDOC: 1"});
}

} // namespace

} // namespace entry_command_test
