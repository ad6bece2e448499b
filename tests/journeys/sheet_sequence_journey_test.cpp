// A program that shows the document sheet twice, handing in its own device
// mode each time: the second sheet prints exactly what the same sheet
// prints when a later program shows it after the first one.  The context
// the first sheet's OK parks for a quick reopening brings nothing into the
// second sheet; what the first OK keeps for every document (the print type
// dialog's shared-data box, the chapter dialog's kind for new chapters,
// both kept in the driver ini) reaches both roads alike, and the second
// sheet shows it before the person changes anything.  A first sheet closed
// with Cancel, after its dialog's OK, keeps nothing: the second sheet
// prints as it does on a fresh printer.
#include "build_paths.h"
#include "platform/user/propsheet_host.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace sheet_sequence_journey_test {
namespace {

using zelp::test::HostResult;
using zelp::test::RunHost;
using zelp::test::WriteHostFile;

constexpr const char* kPrinter = "ZELP Sample 186";

// The presets page's print type Stored print, its Print Type... dialog's
// "Share the print data" box clicked, the dialog's OK, then the sheet's
// button (ok or cancel).
std::string Shared(const char* close) {
    return std::string("select 0x3020 0\nselect 2032 56\nclick 2033\nclick 3041\nok\n") + close +
           "\n";
}
// The cover page's chapter box ticked, its Chapters... dialog: pages "3",
// a kind or a tray picked, Add, the dialog's OK, then the sheet's button.
std::string Chapter(const std::string& pick, const char* close = "ok") {
    return "select 0x3020 4\nclick 2726\nclick 2727\ntype 2776 \"3\"\n" + pick +
           "click 2792\nok\n" + close + "\n";
}
const std::string kNewSheet = "select 2781 901\n";

struct Sequence {
    const char* name;
    std::string first;  // the first sheet
    std::string second; // the second sheet, on the application's device mode, OK
    const char* alone;  // a line the second sheet's job carries on a fresh printer
    bool cancelled;     // the first sheet is closed with Cancel
};

const Sequence kSequences[] = {
    {"SharedDataAfterSharedData", Shared("ok"), Shared("ok"), "@PJL SET HOLDTYPE=PUBLIC<0D><0A>",
     false},
    {"ChapterTray1AfterNewSheet", Chapter(kNewSheet), Chapter("select 2771 2\n"),
     "@PJL SET CHAPTERPRINTTRAY1 = TRAY1 <0D><0A>", false},
    {"ChapterTray2AfterNewSheet", Chapter(kNewSheet), Chapter("select 2771 3\n"),
     "@PJL SET CHAPTERPRINTTRAY1 = TRAY2 <0D><0A>", false},
    {"ChapterTray3AfterNewSheet", Chapter(kNewSheet), Chapter("select 2771 5\n"),
     "@PJL SET CHAPTERPRINTTRAY1 = TRAY3 <0D><0A>", false},
    {"SharedDataAfterACancelledOne", Shared("cancel"), Shared("ok"),
     "@PJL SET HOLDTYPE=PUBLIC<0D><0A>", true},
    {"ChapterTray1AfterACancelledNewSheet", Chapter(kNewSheet, "cancel"),
     Chapter("select 2771 2\n"), "@PJL SET CHAPTERPAGE1 = BLANK <0D><0A>", true},
};

// On a fresh machine with the mono sample: each program shows the sheet
// once for each of its scripts on the application's device mode; the job
// header of the last sheet's device mode (empty, with a failure, when a
// step did not go as a person's would).
std::string LastJobHeader(const std::vector<std::vector<std::string>>& programs) {
    zelp::test::TempMachine machine;
    std::string why;
    if (!zelp::platform::InstallPropertySheetHost(machine.root(), &why)) {
        ADD_FAILURE() << why;
        return "";
    }
    HostResult r = RunHost({"printer", "add", kPrinter, "--driver-dir",
                            ZELP_SOURCE_DIR "/data/sample", "--libs", ZELP_BINARY_DIR "/lib"});
    if (r.status != 0) {
        ADD_FAILURE() << r.both();
        return "";
    }
    const std::string app = machine.root() + "/c/app.dm";
    r = RunHost({"devmode", kPrinter, "--set", "dmCopies=1", "--out", app});
    if (r.status != 0) {
        ADD_FAILURE() << r.both();
        return "";
    }
    std::string last;
    int n = 0;
    for (const std::vector<std::string>& scripts : programs) {
        std::vector<std::string> args = {"sheet", "document", kPrinter};
        for (const std::string& script : scripts) {
            const std::string path = machine.root() + "/c/sheet-" + std::to_string(n) + ".txt";
            last = machine.root() + "/c/sheet-" + std::to_string(n++) + ".dm";
            WriteHostFile(path, script);
            args.insert(args.end(), {"--in", app, "--script", path, "--out", last});
        }
        r = RunHost(args);
    }
    if (r.out.rfind("result 1 (OK)") == std::string::npos) {
        ADD_FAILURE() << "the last sheet did not close with OK:\n" << r.both();
        return "";
    }
    r = RunHost({"print", kPrinter, "--devmode", last});
    const std::string kJobFile = "job file: ";
    const std::size_t at = r.out.find(kJobFile);
    if (r.status != 0 || at == std::string::npos) {
        ADD_FAILURE() << r.both();
        return "";
    }
    const std::size_t from = at + kJobFile.size();
    r = RunHost({"job", "header", r.out.substr(from, r.out.find('\n', from) - from)});
    if (r.status != 0) {
        ADD_FAILURE() << r.both();
        return "";
    }
    return r.out;
}

class SheetSequence : public ::testing::TestWithParam<Sequence> {};

TEST_P(SheetSequence, TheSecondSheetPrintsAsInALaterProgram) {
    const Sequence& row = GetParam();
    const std::string alone = LastJobHeader({{row.second}});
    ASSERT_NE(alone.find(row.alone), std::string::npos)
        << row.alone << " is not in the job of the sheet alone:\n"
        << alone;
    const std::string oneProgram = LastJobHeader({{row.first, row.second}});
    const std::string twoPrograms = LastJobHeader({{row.first}, {row.second}});
    ASSERT_FALSE(twoPrograms.empty());
    EXPECT_EQ(oneProgram, twoPrograms)
        << "the second sheet of one program printed otherwise than in a later program";
    if (row.cancelled) {
        EXPECT_EQ(oneProgram, alone) << "the cancelled sheet's change came back";
    }
}

INSTANTIATE_TEST_SUITE_P(Sequences, SheetSequence, ::testing::ValuesIn(kSequences),
                         [](const ::testing::TestParamInfo<Sequence>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace sheet_sequence_journey_test
