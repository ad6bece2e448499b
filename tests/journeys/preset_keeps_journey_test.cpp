// What a preset keeps, and what it leaves as each document has it, as a
// person meets it on the colour sample in English and in Japanese: a choice
// the sheet shows that no preset keeps (colour, the print quality and its
// user qualities) is named when the preset is saved in the sheet and by
// `preset save`, and `print --preset` names it again when the job keeps
// another value.  The user quality places are the printer's: a user who is
// no administrator is told so in the sheet, and the administrator's place
// stays as it was.
#include "tests/journeys/journey_machine.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace preset_keeps_journey_test {

namespace {

using zelp::test::HostResult;
using zelp::test::RunHost;
using zelp::test::WriteHostFile;

constexpr const char* kPrinter = "ZELP Sample 186 C";

using zelp::journey_test::MachineLanguage;

// What a person reads in each language.
struct Language {
    MachineLanguage machine;
    const char* leavesOut;   // the notice of a preset saved in the sheet
    const char* mono;        // the colour list's Black and White
    const char* printers;    // the notice of a place only an administrator changes
    const char* userQuality; // the caption of the user quality box
};

void PrintTo(const Language& l, std::ostream* os) {
    *os << l.machine.name;
}

const Language kLanguages[] = {
    {zelp::journey_test::kMachineLanguages[0],
     "A preset keeps the settings of its own pages, but not these choices", "Black and White",
     "The user quality places are the printer's", "User quality"},
    {zelp::journey_test::kMachineLanguages[1],
     "\xE6\xAC\xA1\xE3\x81\xAE\xE8\xA8\xAD\xE5\xAE\x9A\xE3\x81\xAF\xE4\xBF\x9D\xE5\xAD\x98\xE3\x81"
     "\x97\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93", // 次の設定は保存しません
     "\xE7\x99\xBD\xE9\xBB\x92",                 // 白黒
     "\xE3\x83\xA6\xE3\x83\xBC\xE3\x82\xB6\xE3\x83\xBC\xE5\x93\x81\xE8\xB3\xAA\xE3\x81\xAE\xE7\x99"
     "\xBB\xE9\x8C\xB2\xE5\x85\x88\xE3\x81\xAF\xE3\x83\x97\xE3\x83\xAA\xE3\x83\xB3\xE3\x82\xBF\xE3"
     "\x83\xBC\xE3\x81\xAE\xE3\x82\x82\xE3\x81\xAE", // ユーザー品質の登録先はプリンターのもの
     nullptr},
};

// The document sheet's tabs by their place, and the steps that save the
// settings as a new preset from the layout tab's save button.
constexpr const char* kLayoutTab = "select 0x3020 2\n";
constexpr const char* kQualityTab = "select 0x3020 6\n";
std::string SaveAs(const std::string& name) {
    return std::string(kLayoutTab) + "click 2080\nfocus 2452\ntype 2452 \"" + name +
           "\"\nclick 1\n";
}
// The fourth user quality place (option 138) ticked and edited: its name
// and 300 dpi, OK.
std::string EditFourthPlace(const std::string& name) {
    return std::string(kQualityTab) + "click 2133\nselect 2134 138\nclick 2136\ntype 2281 \"" +
           name + "\"\nselect 2251 84\nok\n";
}

class PresetKeepsJourney : public ::testing::TestWithParam<Language> {
  protected:
    PresetKeepsJourney() : machine(zelp::journey_test::FactsOf(GetParam().machine)) {}
    void SetUp() override {
        ASSERT_TRUE(zelp::journey_test::InstallSheetHost(machine));
        ASSERT_TRUE(zelp::journey_test::AddPrinter(kPrinter, "data/sample-color"));
    }
    HostResult Sheet(const std::string& script) {
        const std::string file = machine.root() + "/sheet.txt";
        WriteHostFile(file, script);
        return RunHost({"sheet", "document", kPrinter, "--script", file});
    }
    std::string JobHeader(const HostResult& printed) {
        const std::size_t at = printed.out.find("job file: ");
        const std::size_t from = at == std::string::npos ? 0 : at + 10;
        return RunHost(
                   {"job", "header", printed.out.substr(from, printed.out.find('\n', from) - from)})
            .out;
    }
    zelp::test::TempMachine machine;
};

// Black and White picked and saved as the preset "BW" in the sheet: the
// sheet names it among what the preset leaves; print --preset says the job
// keeps the printer's colour though the preset's file holds Black and White.
TEST_P(PresetKeepsJourney, BlackAndWhiteIsNamedAsNotKeptWhenTheSheetSavesAPreset) {
    const Language& l = GetParam();
    const HostResult saved = Sheet("select 2013 39\n" + SaveAs("BW"));
    ASSERT_EQ(saved.status, 0) << saved.both();
    const std::size_t notice = saved.out.find(l.leavesOut);
    ASSERT_NE(notice, std::string::npos) << saved.out;
    EXPECT_NE(saved.out.find(l.mono, notice), std::string::npos) << saved.out;
    const HostResult printed = RunHost({"print", kPrinter, "--preset", "BW"});
    ASSERT_EQ(printed.status, 0) << printed.both();
    EXPECT_NE(JobHeader(printed).find("RENDERMODE=COLOR"), std::string::npos);
    EXPECT_NE(printed.err.find("the preset's file holds dmColor=1"), std::string::npos)
        << printed.err;
    // A preset the command keeps from an application's Black and White
    // device mode says so.
    const std::string mono = "C:\\Users\\User\\mono.dm";
    ASSERT_EQ(RunHost({"devmode", kPrinter, "--set", "dmColor=1", "--out", mono}).status, 0);
    const HostResult command = RunHost({"preset", "save", kPrinter, "Mono", "--devmode", mono});
    ASSERT_EQ(command.status, 0) << command.both();
    EXPECT_NE(command.err.find("preset \"Mono\" does not keep dmColor=1"), std::string::npos)
        << command.both();
    // A preset saved with the printer's colour names nothing.
    const HostResult plain = Sheet(SaveAs("Plain"));
    ASSERT_EQ(plain.status, 0) << plain.both();
    EXPECT_EQ(plain.out.find(l.leavesOut), std::string::npos) << plain.out;
}

// A user quality place's quality in use when a preset is saved: the sheet
// names the user quality as what the preset leaves, and print --preset says
// the job keeps the printer's quality.
TEST_P(PresetKeepsJourney, AUserQualityIsNamedAsNotKept) {
    const Language& l = GetParam();
    const HostResult saved = Sheet(EditFourthPlace("Draft300") + SaveAs("Drafts"));
    ASSERT_EQ(saved.status, 0) << saved.both();
    const std::size_t notice = saved.out.find(l.leavesOut);
    ASSERT_NE(notice, std::string::npos) << saved.out;
    EXPECT_NE(saved.out.find("Draft300", notice), std::string::npos) << saved.out;
    if (l.userQuality != nullptr) {
        EXPECT_NE(saved.out.find(l.userQuality, notice), std::string::npos) << saved.out;
    }
    const HostResult printed = RunHost({"print", kPrinter, "--preset", "Drafts"});
    ASSERT_EQ(printed.status, 0) << printed.both();
    EXPECT_NE(printed.err.find("the preset's file holds zdmUseUserMacro=1"), std::string::npos)
        << printed.err;
}

// The places are the printer's: a user who is no administrator who edits
// one is told so, and the administrator's place keeps its name and its
// resolution.
TEST_P(PresetKeepsJourney, AUserQualityPlaceIsThePrintersAndSaysSo) {
    const Language& l = GetParam();
    ASSERT_EQ(Sheet(EditFourthPlace("Draft300") + "ok\n").status, 0);
    const HostResult bob =
        RunHost({"machine", "init", machine.root(), "--user", "Bob", "--no-admin"});
    ASSERT_EQ(bob.status, 0) << bob.both();
    const HostResult edited = Sheet(std::string(kQualityTab) +
                                    "click 2133\nselect 2134 138\nclick 2136\ntype 2281 \"Bobs\"\n"
                                    "ok\nok\n");
    ASSERT_EQ(edited.status, 0) << edited.both();
    EXPECT_NE(edited.out.find(l.printers), std::string::npos) << edited.out;
    machine.SetFacts(zelp::journey_test::FactsOf(l.machine));
    const std::string ini = zelp::test::ReadHostFile(machine.Host(u"C:\\_zelp\\ZLSETTNG.ini"));
    EXPECT_NE(ini.find("QualityList3Name=Draft300"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("Bobs"), std::string::npos) << ini;
    const HostResult own = Sheet(std::string(kQualityTab) + "click 2133\nselect 2134 138\nok\n");
    ASSERT_EQ(own.status, 0) << own.both();
    EXPECT_EQ(own.out.find("Bobs"), std::string::npos) << own.out;
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, PresetKeepsJourney, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             return std::string(info.param.machine.name);
                         });

} // namespace

} // namespace preset_keeps_journey_test
