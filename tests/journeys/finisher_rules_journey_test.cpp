// What the finisher and the printer do with a job, told the same way by the
// sheet a person plays, by `print --set` and by a device mode the sheet
// handed out: a staple on a paper the chosen tray does not hold (the
// finisher has no feed to judge: refused with the tray's notice when
// ticked, turned off and named when the tray or paper changes later,
// replaced for programs with what it needs), a
// booklet, which is folded in the middle and stapled nowhere, and a proof
// print, which prints one set to check and holds the others, so its copies
// are collated.  Both samples, with the units these need installed.
#include "build_paths.h"
#include "platform/user/propsheet_host.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace finisher_rules_journey_test {

namespace {

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;
using zelp::test::WriteHostFile;

struct Sample {
    const char* name;
    const char* folder;
};
const Sample kSamples[] = {{"mono", "data/sample"}, {"colour", "data/sample-color"}};

// A way to a job: the steps a person plays in the document sheet (its
// device mode printed, after the application wrote its own tray in it when
// one is given), or the values a program gives `print --set`.
struct Case {
    const char* what;
    const char* sheet;              // the sheet's script, or null
    std::vector<std::string> set;   // print --set values, when no sheet
    const char* told;               // what stderr says of a value replaced
    std::vector<std::string> lines; // job lines the job carries
    std::vector<std::string> never; // and those it never carries
    const char* notice = nullptr;   // what a notice of the sheet names
    int appSource = 0;              // dmDefaultSource an application writes
};

// The notice of switches the sheet turned off, with the switch's caption.
constexpr const char* kStapleTurnedOff = "These settings have been turned off: ";
constexpr const char* kStapleCaption = "Staple";
// The large-capacity tray as an application names it (DMBIN_LARGECAPACITY).
constexpr int kLargeTrayBin = 11;
// Where a device mode keeps its public fields' mask and its tray.
constexpr std::size_t kFieldsOffset = 72;
constexpr std::size_t kDefaultSourceOffset = 88;
constexpr std::uint32_t kDefaultSourceField = 0x200;

const Case kCases[] = {
    // The large-capacity tray holds no Letter as installed: the finisher has
    // no feed to judge, so staple is refused with the tray's notice, which
    // names the cause (not the feed).
    {"a staple from a tray that does not hold the paper, in the sheet",
     "select 0x3020 1\nselect 2007 7\nanswer #10002 OK\nselect 0x3020 3\nclick 2099\n"
     "answer #10002 OK\nexpect 2099 checked 0\nok\n",
     {},
     nullptr,
     {"@PJL SET MEDIASOURCE=LCT"},
     {"@PJL SET STAPLE=TOPLEFT"}},
    // The tray or paper changed later, so that the tray no longer holds the
    // paper: staple is turned off and the sheet names it.
    {"a tray that does not hold the paper picked while staple is on",
     "select 0x3020 3\nclick 2099\nexpect 2099 checked 1\nselect 0x3020 1\nselect 2007 7\n"
     "answer #10002 OK\nselect 0x3020 3\nexpect 2099 checked 0\nok\n",
     {},
     nullptr,
     {"@PJL SET MEDIASOURCE=LCT"},
     {"@PJL SET STAPLE=TOPLEFT"},
     kStapleCaption},
    {"a paper the tray does not hold picked while staple is on",
     "select 0x3020 1\nselect 2017 41\nselect 2007 7\nselect 0x3020 3\nclick 2099\n"
     "expect 2099 checked 1\nselect 0x3020 1\nselect 2017 48\nselect 0x3020 3\n"
     "expect 2099 checked 0\nok\n",
     {},
     nullptr,
     {"@PJL SET MEDIASOURCE=LCT", "@PJL SET PAPER=LETTER"},
     {"@PJL SET STAPLE=TOPLEFT"},
     kStapleCaption},
    // A program's staple or punch from that tray is replaced, with what it
    // needs; so is the staple of a device mode an application points at it.
    {"a staple from a tray that does not hold the paper, by a program",
     nullptr,
     {"dmPaperSize=LETTER", "dmDefaultSource=LCT", "zdmFuncSelectStaple=on"},
     "zdmFuncSelectStaple=on was replaced by off: needs ",
     {"@PJL SET MEDIASOURCE=LCT"},
     {"@PJL SET STAPLE=TOPLEFT"}},
    {"a punch from a tray that does not hold the paper, by a program",
     nullptr,
     {"dmPaperSize=LETTER", "dmDefaultSource=LCT", "zdmFuncSelectPunch=on"},
     "zdmFuncSelectPunch=on was replaced by off: needs ",
     {"@PJL SET MEDIASOURCE=LCT"},
     {"@PJL SET PUNCH=TOP2", "@PJL SET PUNCH=LEFT2"}},
    {"an application's device mode with staple, pointed at that tray",
     "select 0x3020 3\nclick 2099\nexpect 2099 checked 1\nok\n",
     {},
     "zdmFuncSelectStaple=on is replaced by off in a job: needs ",
     {"@PJL SET MEDIASOURCE=LCT", "@PJL SET PAPER=LETTER"},
     {"@PJL SET STAPLE=TOPLEFT"},
     nullptr,
     kLargeTrayBin},
    // A booklet is folded and stapled nowhere: staple ticked on a booklet,
    // and a booklet picked while staple is on, turn staple off with the
    // finisher's notice.
    {"staple ticked on a booklet",
     "select 0x3020 2\nclick 2086\nselect 2087 6332\nselect 0x3020 3\nclick 2099\n"
     "answer #10018 OK\nexpect 2099 checked 0\nok\n",
     {},
     nullptr,
     {"@PJL SET BINDING=BOOKLET"},
     {"@PJL SET STAPLE=TOPLEFT"}},
    {"a booklet picked while staple is on",
     "select 0x3020 3\nclick 2099\nselect 0x3020 2\nclick 2086\nselect 2087 6332\n"
     "answer #10018 OK\nexpect 2087 data 6332\nselect 0x3020 3\nexpect 2099 checked 0\nok\n",
     {},
     nullptr,
     {"@PJL SET BINDING=BOOKLET"},
     {"@PJL SET STAPLE=TOPLEFT"}},
    {"a stapled booklet asked by a program",
     nullptr,
     {"zdmFuncSelectDuplex=on", "zdmDuplexType=BOOKLET", "zdmFuncSelectStaple=on"},
     "zdmFuncSelectStaple=on was replaced by ",
     {"@PJL SET BINDING=BOOKLET"},
     {"@PJL SET STAPLE=TOPLEFT"}},
    // A proof print keeps its copies collated: Collate unticked under it,
    // and Proof print picked with Collate off, leave Collate on with the
    // notice.
    {"collate unticked under a proof print",
     "select 0x3020 1\nselect 2041 55\nselect 0x3020 3\nclick 2106\nanswer #10013 OK\n"
     "expect 2106 checked 1\nok\n",
     {},
     nullptr,
     {"@PJL SET HOLD=PROOF", "@PJL SET QTY=ON"},
     {"@PJL SET QTY=OFF"}},
    {"a proof print picked with collate off",
     "select 0x3020 3\nclick 2106\nexpect 2106 checked 0\nselect 0x3020 1\nselect 2041 55\n"
     "answer #10013 OK\nselect 0x3020 3\nexpect 2106 checked 1\nok\n",
     {},
     nullptr,
     {"@PJL SET HOLD=PROOF", "@PJL SET QTY=ON"},
     {"@PJL SET QTY=OFF"}},
    {"an uncollated proof print asked by a program",
     nullptr,
     {"zdmPrnMethod=PROOF", "dmCollate=0"},
     "dmCollate=0 was replaced by ",
     {"@PJL SET HOLD=PROOF", "@PJL SET QTY=ON"},
     {"@PJL SET QTY=OFF"}},
};

class FinisherRulesJourney : public MachineTest {
  protected:
    // The job header of the job a print spooled ("job N spooled").
    static std::string Header(const HostResult& printed) {
        const std::size_t at = printed.out.find("job ");
        if (at == std::string::npos)
            return "(no job) " + printed.both();
        const std::string job =
            printed.out.substr(at + 4, printed.out.find(' ', at + 4) - (at + 4));
        return RunHost({"job", "header", job}).out;
    }
};

TEST_F(FinisherRulesJourney, TheSheetAndProgramsPrintWhatThePrinterCanDoOrTellWhy) {
    std::string why;
    ASSERT_TRUE(zelp::platform::InstallPropertySheetHost(machine.root(), &why)) << why;
    for (const Sample& s : kSamples) {
        const std::string printer = std::string("Finisher ") + s.name;
        const HostResult add = RunHost({"printer", "add", printer, "--driver-dir",
                                        std::string(ZELP_SOURCE_DIR) + "/" + s.folder, "--libs",
                                        ZELP_BINARY_DIR "/lib"});
        ASSERT_EQ(add.status, 0) << add.both();
        const HostResult units =
            RunHost({"device", "set", printer, "LCT=on", "Duplex=on", "FinMF=on", "PunchUnit=on"});
        ASSERT_EQ(units.status, 0) << units.both();
        // The application's device mode, handed to every sheet, so that no
        // sheet starts from the one before it.
        const std::string app = machine.root() + "/app.dm";
        const HostResult docprops = RunHost({"docprops", printer, "--out", app});
        ASSERT_EQ(docprops.status, 0) << docprops.both();
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(s.name) + ": " + c.what);
            std::vector<std::string> print{"print", printer};
            if (c.sheet != nullptr) {
                const std::string script = machine.root() + "/steps.txt";
                const std::string out = machine.root() + "/sheet.dm";
                WriteHostFile(script, c.sheet);
                std::filesystem::remove(out);
                const HostResult sheet = RunHost(
                    {"sheet", "document", printer, "--in", app, "--script", script, "--out", out});
                EXPECT_EQ(sheet.status, 0) << c.sheet << sheet.both();
                EXPECT_EQ(sheet.out.find("failed"), std::string::npos) << c.sheet << sheet.out;
                if (c.notice != nullptr) {
                    const std::size_t box = sheet.out.find(kStapleTurnedOff);
                    EXPECT_TRUE(box != std::string::npos &&
                                sheet.out.find(c.notice, box) < sheet.out.find('"', box))
                        << "the sheet did not name " << c.notice << "\n"
                        << sheet.out;
                }
                if (c.appSource != 0) {
                    std::string devmode = zelp::test::ReadHostFile(out);
                    ASSERT_GT(devmode.size(), kDefaultSourceOffset + 2);
                    std::uint32_t fields = 0;
                    std::memcpy(&fields, devmode.data() + kFieldsOffset, sizeof fields);
                    fields |= kDefaultSourceField;
                    const auto source = static_cast<std::uint16_t>(c.appSource);
                    std::memcpy(devmode.data() + kFieldsOffset, &fields, sizeof fields);
                    std::memcpy(devmode.data() + kDefaultSourceOffset, &source, sizeof source);
                    WriteHostFile(out, devmode);
                }
                print.insert(print.end(), {"--devmode", out});
            }
            for (const std::string& v : c.set)
                print.insert(print.end(), {"--set", v});
            const HostResult printed = RunHost(print);
            if (printed.status != 0) {
                ADD_FAILURE() << "no job: " << printed.both();
                continue;
            }
            if (c.told != nullptr)
                EXPECT_NE(printed.err.find(c.told), std::string::npos) << printed.err;
            else
                EXPECT_EQ(printed.err.find("replaced"), std::string::npos) << printed.err;
            const std::string header = Header(printed);
            for (const std::string& line : c.lines)
                EXPECT_NE(header.find(line + "<0D><0A>"), std::string::npos) << line << "\n"
                                                                             << header;
            for (const std::string& line : c.never)
                EXPECT_EQ(header.find(line + "<0D><0A>"), std::string::npos) << line << "\n"
                                                                             << header;
        }
    }
}

} // namespace

} // namespace finisher_rules_journey_test
