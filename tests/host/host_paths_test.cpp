// One kind of path everywhere: the job file print names, as the machine
// spells it, is read back by job decode and job render, whose picture and
// other outputs may be named by machine paths too; a folder named where a
// file is wanted, or a picture folder that is missing, is said as such.
#include "platform/user/propsheet_host.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using zelp::test::AddSamplePrinter;
using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace host_paths_test {

namespace {

namespace fs = std::filesystem;

const std::string kPrinter = "ZELP Sample 186";
const std::string kJob = "C:\\Windows\\System32\\spool\\PRINTERS\\00001.SPL";

class HostPathsTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
        std::string why;
        ASSERT_TRUE(zelp::platform::InstallPropertySheetHost(machine.root(), &why)) << why;
    }
};

TEST_F(HostPathsTest, TheJobFilePrintNamesIsReadBackByItsMachinePath) {
    const HostResult print = RunHost({"print", kPrinter});
    ASSERT_EQ(print.status, 0) << print.both();
    ASSERT_NE(print.out.find("job file: " + kJob), std::string::npos) << print.out;
    const std::string host = machine.Host(u"C:\\Windows\\System32\\spool\\PRINTERS\\00001.SPL");
    // The machine path and the host path read the same stream.
    const HostResult byMachine = RunHost({"job", "decode", kJob});
    const HostResult byHost = RunHost({"job", "decode", host});
    ASSERT_EQ(byMachine.status, 0) << byMachine.both();
    ASSERT_EQ(byHost.status, 0) << byHost.both();
    EXPECT_EQ(byMachine.out.substr(0, byMachine.out.rfind('\n', byMachine.out.size() - 2)),
              byHost.out.substr(0, byHost.out.rfind('\n', byHost.out.size() - 2)));
    // A picture written to a machine path lands inside the machine root.
    const HostResult render =
        RunHost({"job", "render", kJob, "--page", "1", "--out", "C:\\Users\\page1.png"});
    ASSERT_EQ(render.status, 0) << render.both();
    EXPECT_TRUE(fs::is_regular_file(machine.Host(u"C:\\Users\\page1.png"))) << render.out;
    // Device-mode files both ways.
    const HostResult out = RunHost({"docprops", kPrinter, "--out", "C:\\Users\\app.dm"});
    ASSERT_EQ(out.status, 0) << out.both();
    const HostResult in =
        RunHost({"docprops", kPrinter, "--in", "C:\\Users\\app.dm", "--out", "C:\\Users\\o.dm"});
    EXPECT_EQ(in.status, 0) << in.both();
    EXPECT_TRUE(fs::is_regular_file(machine.Host(u"C:\\Users\\o.dm")));
}

// A stream job decode calls malformed is not drawn either: job render
// says why and writes no picture.
TEST_F(HostPathsTest, AStreamDecodeCallsMalformedIsNotDrawn) {
    ASSERT_EQ(RunHost({"print", kPrinter}).status, 0);
    const std::string job = zelp::test::ReadHostFile(
        machine.Host(u"C:\\Windows\\System32\\spool\\PRINTERS\\00001.SPL"));
    const std::string cut = machine.root() + "/cut.spl";
    zelp::test::WriteHostFile(cut, job + std::string("\xF0\x00\x00", 3)); // half a packet header
    const HostResult decoded = RunHost({"job", "decode", cut});
    EXPECT_EQ(decoded.status, 1) << decoded.both();
    EXPECT_NE(decoded.err.find("malformed at byte"), std::string::npos) << decoded.both();
    const std::string png = machine.root() + "/cut.png";
    const HostResult rendered = RunHost({"job", "render", cut, "--out", png});
    EXPECT_EQ(rendered.status, 1) << rendered.both();
    EXPECT_NE(rendered.err.find("malformed at byte"), std::string::npos) << rendered.both();
    EXPECT_FALSE(fs::exists(png));
}

// Control characters and bytes that are no UTF-8 in a value given on the
// command line are shown escaped in the refusal, as the damaged-file
// messages show them: a message cannot drive the terminal.
TEST_F(HostPathsTest, ControlBytesOfAGivenValueAreShownEscaped) {
    const std::string value = std::string("\x1B]0;owned\x07\xFF", 10);
    const std::vector<std::vector<std::string>> commands = {
        {"devmode", kPrinter, "--set", "zdmMediaType=" + value},
        {"print", kPrinter, "--set", "zdmMediaType=" + value},
        {"devmode", kPrinter, "--set", "zdm\x1BMedia=1"},
    };
    for (const std::vector<std::string>& args : commands) {
        const HostResult r = RunHost(args);
        EXPECT_NE(r.status, 0) << r.both();
        EXPECT_EQ(r.both().find('\x1B'), std::string::npos) << args[0] << " " << args[3];
        EXPECT_EQ(r.both().find('\x07'), std::string::npos) << args[0] << " " << args[3];
        EXPECT_EQ(r.both().find('\xFF'), std::string::npos) << args[0] << " " << args[3];
        EXPECT_NE(r.err.find("\\x1B"), std::string::npos) << r.both();
    }
}

TEST_F(HostPathsTest, WrongPlacesAreSaidAsSuch) {
    const std::string folder = machine.root() + "/a-folder";
    fs::create_directories(folder);
    const std::string empty = machine.root() + "/empty.spl";
    zelp::test::WriteHostFile(empty, "");
    struct Case {
        std::vector<std::string> args;
        std::string said;
    };
    const Case cases[] = {
        {{"job", "decode", folder}, "cannot read " + folder + ": it is a folder, not a file"},
        {{"job", "decode", "C:\\Windows"}, "cannot read C:\\Windows: it is a folder, not a file"},
        {{"job", "decode", "C:\\no\\such.spl"}, "cannot read C:\\no\\such.spl: "},
        {{"job", "decode", empty}, "cannot read " + empty + ": the file is empty (0 bytes)"},
        {{"job", "render", empty, "--out", "C:\\Users\\e.png"}, "the file is empty (0 bytes)"},
        {{"devmode", kPrinter, "--merge", folder}, "it is a folder, not a file"},
        {{"docprops", kPrinter, "--in", folder, "--out", "x.dm"}, "it is a folder, not a file"},
        {{"job", "decode", "C:\\..\\..\\etc\\passwd"}, "is not a path inside the machine"},
        {{"device", "query", kPrinter}, "the machine has no bidirectional library"},
    };
    for (const Case& c : cases) {
        const HostResult r = RunHost(c.args);
        EXPECT_EQ(r.status, 1) << c.said << "\n" << r.both();
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.said << "\n" << r.both();
    }
    // The picture folder of a sheet is made before the sheet opens.
    const std::string pictures = machine.root() + "/pictures/of/sheet";
    const std::string script = machine.root() + "/ok.script";
    zelp::test::WriteHostFile(script, "ok\n");
    const HostResult sheet =
        RunHost({"sheet", "document", kPrinter, "--script", script, "--png", pictures});
    EXPECT_EQ(sheet.status, 0) << sheet.both();
    EXPECT_FALSE(fs::is_empty(pictures)) << sheet.both();
    // A file in the way of the folder stops it before any work.
    const std::string blocked = machine.root() + "/ok.script/pictures";
    const HostResult refused =
        RunHost({"sheet", "document", kPrinter, "--script", script, "--png", blocked});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("cannot make the picture folder " + blocked), std::string::npos)
        << refused.both();
    EXPECT_EQ(refused.out.find("result"), std::string::npos) << refused.out;
}

} // namespace

} // namespace host_paths_test
