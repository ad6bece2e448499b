// A program that shows the document sheet again at once, handing in no
// device mode: the sheet opens with what the last one closed with OK, and
// nothing of a sheet closed with Cancel comes back.  One program plays the
// sheets one after another ("sheet document" with several scripts), the
// last one's OK prints.
#include "build_paths.h"
#include "platform/user/propsheet_host.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace sheet_reopen_journey_test {
namespace {

using zelp::test::HostResult;
using zelp::test::RunHost;
using zelp::test::WriteHostFile;

constexpr const char* kPrinter = "ZELP Colour 186";
// The basic page: Black and White picked in the colour list, 4 copies.
constexpr const char* kGreyAndCopies = "select 0x3020 1\nselect 2044 39\nset 2059 4\n";
constexpr const char* kGrey = "@PJL SET RENDERMODE=GRAYSCALE";
constexpr const char* kCopies = "@PJL SET COPIES = 4 ";

struct Reopening {
    const char* name;
    std::vector<std::string> scripts; // the sheets, in turn; the last one's OK prints
    bool carried;                     // the first sheet's choices are in the job
};

const Reopening kReopenings[] = {
    // Changed, Cancel; shown again, OK: nothing of the change.
    {"CancelKeepsNothing", {kGreyAndCopies, "ok\n"}, false},
    // The same change closed in a dialog first (the print type's, taken
    // with OK), then the sheet cancelled.
    {"CancelAfterADialogKeepsNothing",
     {std::string(kGreyAndCopies) + "click 2042\nok\n", "ok\n"},
     false},
    // Cancelled twice in a row: the second sheet opens untouched.
    {"TwoCancelsKeepNothing", {kGreyAndCopies, "select 0x3020 1\nset 2059 2\n", "ok\n"}, false},
    // Changed, OK; shown again, OK: the sheet opens with what OK kept.
    {"OkKeepsTheChoice", {std::string(kGreyAndCopies) + "ok\n", "ok\n"}, true},
};

class SheetReopen : public ::testing::TestWithParam<Reopening> {
  protected:
    zelp::test::TempMachine machine;
};

TEST_P(SheetReopen, ACancelledChangeNeverComesBack) {
    const Reopening& row = GetParam();
    std::string why;
    ASSERT_TRUE(zelp::platform::InstallPropertySheetHost(machine.root(), &why)) << why;
    HostResult r =
        RunHost({"printer", "add", kPrinter, "--driver-dir", ZELP_SOURCE_DIR "/data/sample-color",
                 "--libs", ZELP_BINARY_DIR "/lib"});
    ASSERT_EQ(r.status, 0) << r.both();
    std::vector<std::string> args = {"sheet", "document", kPrinter};
    for (std::size_t i = 0; i < row.scripts.size(); ++i) {
        const std::string script = machine.root() + "/c/sheet-" + std::to_string(i) + ".txt";
        WriteHostFile(script, row.scripts[i]);
        args.insert(args.end(), {"--script", script, "--out",
                                 machine.root() + "/c/sheet-" + std::to_string(i) + ".dm"});
    }
    r = RunHost(args);
    const std::string last =
        machine.root() + "/c/sheet-" + std::to_string(row.scripts.size() - 1) + ".dm";
    ASSERT_NE(r.out.rfind("result 1 (OK)"), std::string::npos) << r.both();
    r = RunHost({"print", kPrinter, "--devmode", last});
    ASSERT_EQ(r.status, 0) << r.both();
    const std::string kJobFile = "job file: ";
    const std::size_t at = r.out.find(kJobFile);
    ASSERT_NE(at, std::string::npos) << r.both();
    const std::size_t from = at + kJobFile.size();
    r = RunHost({"job", "header", r.out.substr(from, r.out.find('\n', from) - from)});
    ASSERT_EQ(r.status, 0) << r.both();
    for (const char* line : {kGrey, kCopies})
        EXPECT_EQ(r.out.find(std::string(line) + "<0D><0A>") != std::string::npos, row.carried)
            << line << (row.carried ? " is not in the job" : " came back") << ":\n"
            << r.out;
}

INSTANTIATE_TEST_SUITE_P(Sequences, SheetReopen, ::testing::ValuesIn(kReopenings),
                         [](const ::testing::TestParamInfo<Reopening>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace sheet_reopen_journey_test
