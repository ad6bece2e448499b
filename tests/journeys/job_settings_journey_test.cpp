// Settings the document sheet keeps reach the printed job: covers,
// chapters, toner saving, the margin shift, the copy guard, the watermark,
// edge and crop marks, the quality macro, held jobs and the print size each
// print their command lines, on both sample printers; an untouched job
// prints none of them.
#include "build_paths.h"
#include "platform/user/propsheet_host.h"
#include "tests/host/host_run.h"
#include "tests/journeys/journey_fixture.h"
#include "tests/journeys/print_road.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace job_settings_journey_test {

namespace {

using zelp::journey_test::JourneyTest;
using zelp::test::HostResult;
using zelp::test::RunHost;

constexpr const char* kMono = "ZELP Sample 186";
constexpr const char* kColour = "ZELP Sample 186 C";

struct Case {
    const char* name;
    std::vector<std::string> sets;   // --set ITEM=VALUE of the print
    std::vector<std::string> lines;  // job and page header lines, in this order
    std::vector<std::string> absent; // lines an untouched job has none of
};

const Case kCases[] = {
    {"toner_saving", {"zdmFuncSelectTonerSave=1"}, {"@PJL SET ECONOMODE=ON\r\n"}, {"ECONOMODE"}},
    {"photo_quality", {"zdmPrintMacro=1"}, {"@PJL SET PRINTMACRO=PHOTO\r\n"}, {"PRINTMACRO"}},
    {"dtp_quality", {"zdmPrintMacro=2"}, {"@PJL SET PRINTMACRO=DTP\r\n"}, {"PRINTMACRO"}},
    {"front_and_back_covers",
     {"zdmFuncSelectCover=1", "zdmFuncSelectBack=1"},
     {"@PJL SET COVER=BLANK\r\n", "@PJL SET COVERTRAY=BYPASS\r\n",
      "@PJL SET COVERMEDIATYPE=THICK\r\n", "@PJL SET BACKCOVER=BLANK\r\n",
      "@PJL SET BACKCOVERTRAY=BYPASS\r\n", "@PJL SET BACKCOVERMEDIATYPE=THICK\r\n"},
     {"COVER"}},
    {"chapters", {"zdmFuncSelectChapter=1"}, {"@PJL SET CHAPTER=ON\r\n"}, {"CHAPTER"}},
    // Half an inch is 600 twelve-hundredths, 300 dots at 600 dpi.
    {"margin_shift_half_inch",
     {"zdmFuncSelectMargin=1", "zdmShiftMarginX=600", "zdmShiftMarginY=600"},
     {"@PJL SET SHIFTX = 300 \r\n", "@PJL SET SHIFTY = 300 \r\n"},
     {"SHIFT"}},
    {"copy_guard",
     {"zdmFuncSelectCopyProtect=1"},
     {"@PJL SET COPYGUARD=ON\r\n", "@PJL SET COPYGUARDDENSITY = 3 \r\n",
      "@PJL SET COPYGUARDPOSITION=CENTER\r\n", "@PJL SET COPYGUARDSTYLE=REGULAR\r\n",
      "@PJL SET COPYGUARDSIZE = 36 \r\n", "@PJL SET COPYGUARDANGLE = 45 \r\n",
      "@PJL SET COPYGUARDSPACING = 10 \r\n"},
     {"COPYGUARD"}},
    // The first stamp of the list, a text stamp, as the printer is told it.
    {"text_watermark",
     {"zdmFuncSelectWaterMark=1"},
     {"@PJL SET WATERMARK=TEXT\r\n", "@PJL SET WMKTEXT = \"CONFIDENTIAL\" \r\n",
      "@PJL SET WMKFONT = \"Arial\" \r\n", "@PJL SET WMKSTYLE=REGULAR\r\n",
      "@PJL SET WMKSIZE = 72 \r\n", "@PJL SET WMKANGLE = 45 \r\n", "@PJL SET WMKEFFECT=NONE\r\n",
      "@PJL SET WMKCOLOR=BLACK\r\n", "@PJL SET WMKDENSITY = 30 \r\n",
      "@PJL SET WMKPOSITION=CENTER\r\n", "@PJL SET WMKTILE=OFF\r\n", "@PJL SET WMKOPAQUE=OFF\r\n",
      "@PJL SET WMKPAGE=ALL\r\n"},
     {"WATERMARK", "WMK"}},
    {"edge_marks_top_right",
     {"zdmFunc2SelectEdgeCorner=1", "zdmCornerPosi=3"},
     {"@PJL SET EDGEMARK=ON\r\n", "@PJL SET EDGEMARKPOSITION=3\r\n"},
     {"EDGEMARK"}},
    {"crop_marks_first_page",
     {"zdmFuncSelectCrops=1", "zdmFuncSelectCropsFirst=1"},
     {"@PJL SET CROPMARK=ON\r\n", "@PJL SET CROPMARKPAGE=FIRST\r\n"},
     {"CROPMARK"}},
    // An A4 document printed on A5: each page header names the paper printed
    // on and has the printer fit the page to it.
    {"print_size_a5",
     {"dmPaperSize=A4", "zdmOutPaperSize=11"},
     {"@PJL ENTER LANGUAGE=ZELP\r\n", "@PJL SET PAPER=A5\r\n",
      "@PJL SET SCALETYPE=PAPERDEFSCALE\r\n", "@ZELP PAGE BEGIN\r\n"},
     {"PAPER=A5", "SCALETYPE"}},
};

class JobSettingsJourney : public JourneyTest {
  protected:
    void SetUp() override {
        JourneyTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        const HostResult added =
            RunHost({"printer", "add", kColour, "--driver-dir",
                     ZELP_SOURCE_DIR "/data/sample-color", "--libs", ZELP_BINARY_DIR "/lib"});
        ASSERT_EQ(added.status, 0) << added.both();
        std::string why;
        ASSERT_TRUE(zelp::platform::InstallPropertySheetHost(machine.root(), &why)) << why;
    }

    // Prints the test document and answers the job stream's bytes.
    std::string Print(const char* printer, const std::vector<std::string>& sets,
                      const std::string& devmode = {}) {
        std::vector<std::string> args = {"print", printer};
        if (!devmode.empty()) {
            args.push_back("--devmode");
            args.push_back(devmode);
        }
        for (const std::string& set : sets) {
            args.push_back("--set");
            args.push_back(set);
        }
        const HostResult r = RunHost(args);
        EXPECT_EQ(r.status, 0) << r.both();
        const std::string name = zelp::road_test::SpooledJobName(r);
        if (name.empty())
            return {};
        std::ifstream in(machine.Host(std::u16string(name.begin(), name.end())), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(JobSettingsJourney, EachSettingPrintsItsLines) {
    for (const char* printer : {kMono, kColour}) {
        const std::string untouched = Print(printer, {});
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(printer) + ": " + c.name);
            for (const std::string& word : c.absent) {
                EXPECT_EQ(untouched.find(word), std::string::npos) << word;
            }
            const std::string job = Print(printer, c.sets);
            std::size_t at = 0;
            for (const std::string& line : c.lines) {
                at = job.find(line, at);
                ASSERT_NE(at, std::string::npos) << "in order: " << line;
                at += line.size();
            }
        }
    }
}

// Locked print chosen in the document sheet, with the user id typed on the
// setup page: the job printed with the sheet's output device mode is held
// under that user.
TEST_F(JobSettingsJourney, LockedPrintChosenInTheSheetHoldsTheJob) {
    const std::string script = machine.root() + "/c/locked.txt";
    const std::string devmode = machine.root() + "/c/locked.dm";
    zelp::test::WriteHostFile(script, "select 2032 57\nselect 0x3020 7\ntype 2241 \"alice\"\nok\n");
    for (const char* printer : {kMono, kColour}) {
        SCOPED_TRACE(printer);
        EXPECT_EQ(Print(printer, {}).find("HOLD"), std::string::npos);
        const HostResult sheet =
            RunHost({"sheet", "document", printer, "--script", script, "--out", devmode});
        ASSERT_EQ(sheet.status, 0) << sheet.both();
        ASSERT_NE(sheet.out.find("result 1 (OK)"), std::string::npos) << sheet.out;
        const std::string job = Print(printer, {}, devmode);
        const std::size_t hold = job.find("@PJL SET HOLD=ON\r\n@PJL SET HOLDTYPE=PRIVATE\r\n");
        EXPECT_NE(hold, std::string::npos);
        EXPECT_NE(job.find("@PJL SET USERNAME = \"alice\" \r\n", hold), std::string::npos);
    }
}

// A stamp text typed in the sheet goes between the quotes of its line: a
// quote typed in it cannot close them.
TEST_F(JobSettingsJourney, TypedStampTextStaysInsideItsQuotes) {
    const std::string script = machine.root() + "/c/stamp.txt";
    const std::string devmode = machine.root() + "/c/stamp.dm";
    zelp::test::WriteHostFile(script, "select 0x3020 2\nclick 2088\nclick 2090\n"
                                      "type 2312 \"a\\\" HOLD=ON \\\"b\"\nok\nok\n");
    for (const char* printer : {kMono, kColour}) {
        SCOPED_TRACE(printer);
        const HostResult sheet =
            RunHost({"sheet", "document", printer, "--script", script, "--out", devmode});
        ASSERT_EQ(sheet.status, 0) << sheet.both();
        ASSERT_NE(sheet.out.find("result 1 (OK)"), std::string::npos) << sheet.out;
        const std::string job = Print(printer, {}, devmode);
        EXPECT_NE(job.find("\r\n@PJL SET WMKTEXT = \"a' HOLD=ON 'b\" \r\n@PJL SET WMKFONT"),
                  std::string::npos);
    }
}

} // namespace

} // namespace job_settings_journey_test
