// A settings file another model's printer saved, read in the settings-file
// dialog of the document sheet as a person reads it: the file is refused,
// and the message names the section and header the file holds and those
// this printer reads, in the machine's language, so that the user sees
// that another driver wrote it.
#include "tests/journeys/print_road.h"

#include <gtest/gtest.h>

#include <string>

namespace settings_file_dialog_journey_test {

namespace {

using zelp::road_test::Language;
using zelp::road_test::Sample;
using zelp::test::HostResult;

// The output page's Save/Restore... button opens the settings-file dialog;
// its New button saves the name typed, its Read button reads it.
constexpr const char* kSave =
    "select 0x3020 5\nclick 2113\ntype 1152 \"office.zst\"\nclick 5001\nok\n";
constexpr const char* kRead =
    "select 0x3020 5\nclick 2113\ntype 1152 \"office.zst\"\nclick 5002\nok\n";

struct Case {
    Language language;
    const char* refused;    // the message's first sentence
    const char* holds;      // what the file holds
    const char* reads;      // what this printer reads
    const char* languageId; // the ZstLanguage of the machine's sheets
};

const Case kCases[] = {
    {Language::kEnglish,
     "The settings file could not be loaded: it was saved by another printer's driver, or for "
     "another model or language.",
     "The file holds: ", "This printer reads: ", "1"},
    {Language::kJapanese,
     "設定ファイルを読み込めませんでした。別のプリンターのドライバー、または別の機種か言語で保存"
     "されたファイルです。",
     "ファイルの内容: ", "このプリンターが読み込む内容: ", "0"},
};

class SettingsFileDialogJourney : public ::testing::TestWithParam<Case> {};

TEST_P(SettingsFileDialogJourney, AnotherModelsFileIsRefusedWithWhatDiffers) {
    const Case& c = GetParam();
    const zelp::test::TempMachine machine(zelp::road_test::FactsOf(c.language));
    const zelp::road_test::Road road(machine, Sample::kMono);
    std::string why;
    ASSERT_TRUE(zelp::platform::InstallPropertySheetHost(machine.root(), &why)) << why;
    const std::string colour = zelp::road_test::PrinterName(Sample::kColour);
    const std::string mono = zelp::road_test::PrinterName(Sample::kMono);
    for (const auto& [printer, dir] :
         {std::pair{colour, "/data/sample-color"}, std::pair{mono, "/data/sample"}}) {
        const HostResult r =
            road.Run({"printer", "add", printer, "--driver-dir", std::string(ZELP_SOURCE_DIR) + dir,
                      "--libs", ZELP_BINARY_DIR "/lib"});
        ASSERT_EQ(r.status, 0) << r.both();
    }
    zelp::test::WriteHostFile(road.Path("step.txt"), kSave);
    HostResult r = road.Run({"sheet", "document", colour, "--script", "{script}"});
    ASSERT_EQ(r.status, 0) << r.both();
    zelp::test::WriteHostFile(road.Path("step.txt"), kRead);
    r = road.Run({"sheet", "document", mono, "--script", "{script}", "--out", "{out}"});
    const std::string shown = r.both();
    const std::string header =
        std::string("ZstVersion 322, ZstMachine 186, ZstLanguage ") + c.languageId;
    for (const std::string& words :
         {std::string(c.refused), std::string(c.holds) + "[" + colour + "] " + header,
          std::string(c.reads) + "[" + mono + "] ZstVersion 300-399, ZstMachine 186, " +
              "ZstLanguage " + c.languageId})
        EXPECT_NE(shown.find(words), std::string::npos) << words << "\n" << shown;
}

INSTANTIATE_TEST_SUITE_P(Languages, SettingsFileDialogJourney, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.language == Language::kEnglish
                                                    ? "English"
                                                    : "Japanese");
                         });

} // namespace

} // namespace settings_file_dialog_journey_test
