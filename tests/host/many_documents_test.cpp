// One program serving several documents as an application does: the
// document sheet shown again for each script, a job printed for each
// device mode, and job header --settings telling what a job printed with a
// document's device mode carries.
#include "platform/user/propsheet_host.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using zelp::test::AddSamplePrinter;
using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace many_documents_test {

namespace {

const std::string kPrinter = "ZELP Sample 186";

// The sheet's paper list and the print type list on its first page, with
// the entries' data.
constexpr const char* kPaperList = "2017";
constexpr const char* kPrintTypeList = "2032";
constexpr const char* kSecurePrint = "57";

// Papers picked in the sheet, and the line each sends.
struct Paper {
    const char* data;
    const char* line;
};
const Paper kPapers[] = {
    {"40", "@PJL SET PAPER=A3"},
    {"41", "@PJL SET PAPER=A4"},
    {"45", "@PJL SET PAPER=B4"},
};

class ManyDocumentsTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
        std::string why;
        ASSERT_TRUE(zelp::platform::InstallPropertySheetHost(machine.root(), &why)) << why;
        const HostResult app = RunHost({"docprops", kPrinter, "--out", Path("app.dm")});
        ASSERT_EQ(app.status, 0) << app.both();
    }
    std::string Path(const std::string& leaf) const { return machine.root() + "/" + leaf; }
    std::string Script(const std::string& leaf, const std::string& text) const {
        zelp::test::WriteHostFile(Path(leaf), text);
        return Path(leaf);
    }
    // The lines of the texts job header shows (indented by four spaces),
    // but for the job's name, which follows the document.
    static std::set<std::string> TextLines(const std::string& out) {
        std::set<std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("    ", 0) == 0 && line.find("JOBNAME") == std::string::npos)
                lines.insert(line);
        return lines;
    }
    // The part of an answer after "MARK N of M: ..." up to the next such line.
    static std::string Part(const std::string& out, const std::string& mark, int n) {
        const std::size_t from = out.find(mark + " " + std::to_string(n) + " of ");
        if (from == std::string::npos)
            return "";
        const std::size_t next = out.find("\n" + mark + " " + std::to_string(n + 1) + " of ", from);
        return out.substr(from, next == std::string::npos ? std::string::npos : next - from);
    }
};

// Each opening starts from the application's device mode, not from what
// the sheet before it chose, and writes its own file; a script that fails
// fails the command, and the sheets after it are still shown.
TEST_F(ManyDocumentsTest, EachSheetStartsFromTheDeviceModeHandedIn) {
    std::vector<std::string> args = {"sheet", "document", kPrinter, "--in", Path("app.dm")};
    for (int i = 0; i < 3; ++i) {
        const std::string script = Script("paper" + std::to_string(i) + ".txt",
                                          "select 0x3020 0\nselect " + std::string(kPaperList) +
                                              " " + kPapers[i].data + "\nok\n");
        args.insert(args.end(), {"--script", script, "--out", Path("out" + std::to_string(i))});
    }
    args.insert(args.end(),
                {"--script", Script("wrong.txt", "select 0x3020 0\nexpect 2017 count 999\nok\n"),
                 "--out", Path("wrong.dm")});
    args.insert(args.end(), {"--script", Script("last.txt", "ok\n"), "--out", Path("last.dm")});
    const HostResult r = RunHost(args);
    EXPECT_EQ(r.status, 1) << r.both();
    for (int i = 1; i <= 3; ++i) {
        const std::string part = Part(r.out, "sheet", i);
        EXPECT_NE(part.find("result 1 (OK)"), std::string::npos) << part;
        // (each changed only the paper, from Letter)
        EXPECT_NE(part.find("dmPaperSize      1 -> "), std::string::npos) << part;
        EXPECT_NE(part.find("sheet " + std::to_string(i) + " exit 0"), std::string::npos) << part;
    }
    const std::string wrong = Part(r.out, "sheet", 4);
    EXPECT_NE(wrong.find("failed: line 2"), std::string::npos) << wrong;
    EXPECT_NE(wrong.find("sheet 4 exit 1"), std::string::npos) << wrong;
    const std::string last = Part(r.out, "sheet", 5);
    EXPECT_NE(last.find("result 1 (OK)"), std::string::npos) << last;
    EXPECT_NE(last.find("items changed: none"), std::string::npos) << last;

    // One print, a job for each device mode, in the order given, each with
    // its own paper.
    std::vector<std::string> print = {"print", kPrinter};
    for (int i = 0; i < 3; ++i)
        print.insert(print.end(), {"--devmode", Path("out" + std::to_string(i))});
    const HostResult jobs = RunHost(print);
    ASSERT_EQ(jobs.status, 0) << jobs.both();
    for (int i = 0; i < 3; ++i) {
        const std::string part = Part(jobs.out, "device mode", i + 1);
        const std::size_t file = part.find("job file: ");
        ASSERT_NE(file, std::string::npos) << jobs.out;
        const std::string path = part.substr(file + 10, part.find('\n', file) - file - 10);
        const std::string job = RunHost({"job", "header", path}).out;
        EXPECT_NE(job.find(kPapers[i].line), std::string::npos) << job;
    }
}

// What job header --settings tells of a document's device mode is what a
// job printed with it carries, line for line: its paper (not the
// printer's), and the user a held job is kept under.
TEST_F(ManyDocumentsTest, TheHeaderOfADeviceModeIsTheJobsHeader) {
    const HostResult sheet =
        RunHost({"sheet", "document", kPrinter, "--in", Path("app.dm"), "--script",
                 Script("held.txt", "select " + std::string(kPrintTypeList) + " " + kSecurePrint +
                                        "\nselect 0x3020 0\nselect " + kPaperList + " 41\nok\n"),
                 "--out", Path("held.dm")});
    ASSERT_EQ(sheet.status, 0) << sheet.both();
    const HostResult told =
        RunHost({"job", "header", kPrinter, "--settings", "--devmode", Path("held.dm")});
    ASSERT_EQ(told.status, 0) << told.both();
    const HostResult printed = RunHost({"print", kPrinter, "--devmode", Path("held.dm")});
    ASSERT_EQ(printed.status, 0) << printed.both();
    const HostResult job = RunHost({"job", "header", kPrinter});
    ASSERT_EQ(job.status, 0) << job.both();
    EXPECT_EQ(TextLines(told.out), TextLines(job.out)) << told.out << job.out;
    EXPECT_NE(told.out.find("@PJL SET PAPER=A4"), std::string::npos) << told.out;
    EXPECT_NE(told.out.find("@PJL SET HOLD=ON"), std::string::npos) << told.out;
    EXPECT_NE(told.out.find("@PJL SET USERNAME"), std::string::npos) << told.out;
    // Without a device mode, the printer's own settings: Letter, not held.
    const HostResult own = RunHost({"job", "header", kPrinter, "--settings"});
    EXPECT_NE(own.out.find("@PJL SET PAPER=LETTER"), std::string::npos) << own.out;
    EXPECT_EQ(own.out.find("@PJL SET HOLD=ON"), std::string::npos) << own.out;
    // A device mode goes with --settings only.
    EXPECT_EQ(RunHost({"job", "header", kPrinter, "--devmode", Path("held.dm")}).status, 2);
}

} // namespace

} // namespace many_documents_test
