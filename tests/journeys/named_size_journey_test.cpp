// A named custom size as a person makes and uses it: the Custom Paper Sizes
// dialog of the Setup page names a stored size and sets its length and
// width with the spin boxes; the paper lists of the document sheet then
// offer it by its name, and the job picked on it is printed on the custom
// paper with that size.
#include "build_paths.h"
#include "platform/user/propsheet_host.h"
#include "tests/host/host_run.h"
#include "tests/journeys/print_road.h"
#include "tests/support/test_machine.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace named_size_journey_test {

namespace {

using zelp::test::HostResult;
using zelp::test::RunHost;
using zelp::test::TempMachine;
using zelp::test::WriteHostFile;

// The third stored size, its list entry's data (string 109 is the first).
constexpr int kSlotEntry = 111;
// 5.5 x 8.5 inches (139.7 x 215.9 mm) in 1/720 inch, as the job gives a
// custom paper's size.
constexpr const char* kWidthLine = "@PJL SET PAPERWIDTH=3960";
constexpr const char* kLengthLine = "@PJL SET PAPERLENGTH=6120";
// The same in the device mode's 0.1 mm, and in tenths of an inch.
constexpr long kWidthTenthMm = 1397;
constexpr long kLengthTenthMm = 2159;
constexpr long kWidthInch = 55;
constexpr long kLengthInch = 85;
// The list entry of the first stored size.
constexpr int kFirstSlotEntry = 109;

struct Machine {
    const char* name;
    std::uint32_t codePage;
    std::uint16_t language;
    const char* printer;
    const char* driverDir;
    // The spins' positions for 8.5 x 5.5 inches in the machine's unit.
    int lengthPos;
    int widthPos;
    const char* shown; // the list's entry
};

const Machine kMachines[] = {
    {"MonochromeEnglish", 1252, 0x0409, "ZELP Sample 186", ZELP_SOURCE_DIR "/data/sample", 850, 550,
     "Flyer (5.50 x 8.50 in)"},
    {"ColourJapanese", 932, 0x0411, "ZELP Sample 186 C", ZELP_SOURCE_DIR "/data/sample-color", 2159,
     1397, "Flyer (139.7 x 215.9 mm)"},
};

void PrintTo(const Machine& m, std::ostream* os) {
    *os << m.name;
}

class NamedSizeJourney : public testing::TestWithParam<Machine> {};

zelp::platform::MachineFacts FactsOf(const Machine& m) {
    zelp::platform::MachineFacts facts;
    facts.codePage = m.codePage;
    facts.userLcid = facts.systemLcid = facts.uiLanguage = m.language;
    return facts;
}

std::string Script(const Machine& m, const std::string& name, int page, const char* more) {
    std::string s = "select 0x3020 7\n" // the Setup page
                    "click 2158\n"      // Custom Sizes...
                    "select 2364 " +
                    std::to_string(kSlotEntry) +
                    "\n"
                    "focus 2365\n"
                    "key END\n";
    for (int i = 0; i < 16; ++i) {
        s += "key BACK\n";
    }
    s += "type 2365 \"" + name + "\"\n";
    s += "scroll 2221 THUMB " + std::to_string(m.lengthPos) + "\n";
    s += "scroll 2225 THUMB " + std::to_string(m.widthPos) + "\n";
    s += "click IDOK\n";
    s += "select 0x3020 " + std::to_string(page) + "\n";
    return s + more;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The device mode handed to the application holds the size the job prints
// on (its length and width in 0.1 mm, with their field bits): 8.5 x 5.5
// inches.
void ExpectTheJobsSize(const std::string& devmode) {
    const long fields = zelp::road_test::FieldOf(devmode, "dmFields");
    EXPECT_NE(fields & DM_PAPERLENGTH, 0) << "dmFields 0x" << std::hex << fields;
    EXPECT_NE(fields & DM_PAPERWIDTH, 0) << "dmFields 0x" << std::hex << fields;
    EXPECT_EQ(zelp::road_test::FieldOf(devmode, "dmPaperLength"), kLengthTenthMm);
    EXPECT_EQ(zelp::road_test::FieldOf(devmode, "dmPaperWidth"), kWidthTenthMm);
}

// The page the application drew (the job's first page record, in pixels at
// 600 dpi) lies on that paper: inside it, short of it by its margins only.
void ExpectTheJobsPage(const std::string& printOut) {
    const std::string mark = "job file: ";
    ASSERT_TRUE(Has(printOut, mark)) << printOut;
    std::string file = printOut.substr(printOut.find(mark) + mark.size());
    file = file.substr(0, file.find_first_of("\r\n"));
    const HostResult decoded = RunHost({"job", "decode", file});
    ASSERT_EQ(decoded.status, 0) << decoded.both();
    const std::string start = "page start, ";
    ASSERT_TRUE(Has(decoded.out, start)) << decoded.out;
    const std::size_t at = decoded.out.find(start) + start.size();
    const long width = std::stol(decoded.out.substr(at));
    const long length = std::stol(decoded.out.substr(decoded.out.find('x', at) + 1));
    constexpr long kDpi = 600;
    constexpr long kMostMargins = kDpi / 2; // both edges together
    EXPECT_LE(width, kWidthInch * kDpi / 10) << decoded.out;
    EXPECT_GT(width, kWidthInch * kDpi / 10 - kMostMargins) << decoded.out;
    EXPECT_LE(length, kLengthInch * kDpi / 10) << decoded.out;
    EXPECT_GT(length, kLengthInch * kDpi / 10 - kMostMargins) << decoded.out;
}

// Named in the dialog, the size is in the paper list of the presets page
// and the basic page under its name; picked there, the job is printed on
// the custom paper of that size.
TEST_P(NamedSizeJourney, ANamedSizeIsPickedFromThePaperListAndPrints) {
    const Machine& m = GetParam();
    const TempMachine fresh(FactsOf(m));
    const HostResult add = RunHost({"printer", "add", m.printer, "--driver-dir", m.driverDir,
                                    "--libs", ZELP_BINARY_DIR "/lib"});
    ASSERT_EQ(add.status, 0) << add.both();
    std::string why;
    ASSERT_TRUE(zelp::platform::InstallPropertySheetHost(fresh.root(), &why)) << why;

    for (const int page : {0, 1}) { // the presets page, the basic page
        SCOPED_TRACE(page);
        const std::string script = fresh.root() + "/named.script";
        const std::string devmode = fresh.root() + "/named.dm";
        WriteHostFile(script, Script(m, "Flyer", page,
                                     ("select 2017 " + std::to_string(kSlotEntry) +
                                      "\nexpect 2017 text \"" + m.shown + "\"\nok\n")
                                         .c_str()));
        const HostResult sheet =
            RunHost({"sheet", "document", m.printer, "--script", script, "--out", devmode});
        ASSERT_EQ(sheet.status, 0) << sheet.both();
        ASSERT_TRUE(Has(sheet.out, "result 1 (OK")) << sheet.both();
        const HostResult printed = RunHost({"print", m.printer, "--devmode", devmode});
        ASSERT_EQ(printed.status, 0) << printed.both();
        const HostResult header = RunHost({"job", "header", m.printer});
        ASSERT_EQ(header.status, 0) << header.both();
        EXPECT_TRUE(Has(header.out, "@PJL SET PAPER=CUSTOM")) << header.out;
        EXPECT_TRUE(Has(header.out, kWidthLine)) << header.out;
        EXPECT_TRUE(Has(header.out, kLengthLine)) << header.out;
        // The application lays the page out on the size the job names.
        ExpectTheJobsSize(zelp::test::ReadHostFile(devmode));
        ExpectTheJobsPage(printed.out);
    }
    // A program that names the size by its word gets the same.
    const std::string word = "dmPaperSize=NAMED" + std::to_string(kSlotEntry - kFirstSlotEntry + 1);
    const std::string made = fresh.root() + "/word.dm";
    const HostResult devmode = RunHost({"devmode", m.printer, "--set", word, "--out", made});
    ASSERT_EQ(devmode.status, 0) << devmode.both();
    ExpectTheJobsSize(zelp::test::ReadHostFile(made));
    for (const std::vector<std::string>& print :
         {std::vector<std::string>{"print", m.printer, "--devmode", made},
          {"print", m.printer, "--set", word}}) {
        SCOPED_TRACE(print[2]);
        const HostResult printed = RunHost(print);
        ASSERT_EQ(printed.status, 0) << printed.both();
        const HostResult header = RunHost({"job", "header", m.printer});
        EXPECT_TRUE(Has(header.out, kWidthLine)) << header.out;
        EXPECT_TRUE(Has(header.out, kLengthLine)) << header.out;
        ExpectTheJobsPage(printed.out);
    }
}

INSTANTIATE_TEST_SUITE_P(BothSamples, NamedSizeJourney, testing::ValuesIn(kMachines),
                         [](const testing::TestParamInfo<Machine>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

} // namespace named_size_journey_test
