// A named custom size as a person makes and uses it: the Custom Paper Sizes
// dialog of the Setup page names a stored size and sets its length and
// width with the spin boxes; the paper lists of the document sheet then
// offer it by its name, and the job picked on it is printed on the custom
// paper with that size.
#include "build_paths.h"
#include "platform/user/propsheet_host.h"
#include "tests/host/host_run.h"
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
     "Flyer(5.50 x 8.50 in)"},
    {"ColourJapanese", 932, 0x0411, "ZELP Sample 186 C", ZELP_SOURCE_DIR "/data/sample-color", 2159,
     1397, "Flyer(139.7 x 215.9 mm)"},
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
    }
}

INSTANTIATE_TEST_SUITE_P(BothSamples, NamedSizeJourney, testing::ValuesIn(kMachines),
                         [](const testing::TestParamInfo<Machine>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

} // namespace named_size_journey_test
