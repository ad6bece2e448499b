// The device sheet's list of installed options is a check list: a click on a
// row ticks or unticks that unit, as does the space bar on the row the keys
// reached, while the arrow keys only move through the rows.  Played as a
// person plays it on both samples, on an English and a Japanese machine;
// what the sheet's OK stored is read back from the printer's settings.
#include "platform/user/propsheet_host.h"
#include "tests/host/host_run.h"
#include "tests/journeys/print_road.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace installed_options_journey_test {
namespace {

using zelp::road_test::Language;
using zelp::test::HostResult;
using zelp::test::RunHost;

struct Sample {
    const char* printer;
    const char* driverDir;
};

const Sample kSamples[] = {
    {"ZELP Sample 186", ZELP_SOURCE_DIR "/data/sample"},
    {"ZELP Sample 186 C", ZELP_SOURCE_DIR "/data/sample-color"},
};

// The rows the test plays, by their entry data, and the setting that marks
// each unit installed.
constexpr const char* kLargeTray = "274";
constexpr const char* kDuplexUnit = "13606";
constexpr const char* kFinisher = "13607";
const std::map<std::string, std::string> kUnitSetting = {
    {kLargeTray, "zdmSourceOptionTypeLCT1"},
    {kDuplexUnit, "zdmSourceOptionTypeDuplex"},
    {kFinisher, "zdmOutputOption2TypeFIN4EU"},
};

struct Play {
    const char* name;
    std::string script;            // the person's steps on the Options page, before OK
    std::set<std::string> flipped; // the units whose tick the steps turn over
};

const std::string kList = "2164";
// The document sheet's Setup page and its button that asks the printer.
constexpr const char* kSetupPage = "1010\t";
constexpr const char* kQueryButton = "2160";

// clang-format off
const Play kPlays[] = {
    {"the arrow keys move through the rows and tick nothing",
     "focus " + kList + "\nkey DOWN\nkey DOWN\nkey DOWN\nkey UP\n", {}},
    {"a click on a row turns its tick over",
     "select " + kList + " " + kFinisher + "\n", {kFinisher}},
    {"a second click on the row turns it back",
     "select " + kList + " " + kFinisher + "\nselect " + kList + " " + kFinisher + "\n", {}},
    {"clicks on two rows turn each over",
     "select " + kList + " " + kLargeTray + "\nselect " + kList + " " + kDuplexUnit + "\n",
     {kLargeTray, kDuplexUnit}},
    {"the space bar turns over the row the keys reached",
     "focus " + kList + "\nkey DOWN\nkey SPACE\nkey DOWN\n", {kDuplexUnit}},
};
// clang-format on

struct Param {
    Sample sample;
    Language language;
};

void PrintTo(const Param& p, std::ostream* os) {
    *os << p.sample.printer << (p.language == Language::kJapanese ? " (Japanese)" : "");
}

std::vector<Param> Params() {
    std::vector<Param> params;
    for (const Sample& s : kSamples)
        for (const Language l : {Language::kEnglish, Language::kJapanese})
            params.push_back({s, l});
    return params;
}

class InstalledOptionsJourney : public ::testing::TestWithParam<Param> {
  protected:
    // The place of the Setup page among the document sheet's tabs.
    static int SetupTab(const std::string& printer) {
        const HostResult r = RunHost({"ui", "pages", printer});
        EXPECT_EQ(r.status, 0) << r.both();
        int tab = 0;
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line) && line.rfind(kSetupPage, 0) != 0;)
            ++tab;
        return tab;
    }
    // The "Model=" line of the sample's device.
    static std::string Model(const Sample& sample) {
        std::istringstream device(
            zelp::test::ReadHostFile(std::string(sample.driverDir) + "/device.ini"));
        for (std::string line; std::getline(device, line);)
            if (line.rfind("Model=", 0) == 0)
                return line;
        return "";
    }
    // Whether each unit is installed, as the printer's settings say.
    std::map<std::string, bool> Installed(const std::string& printer) {
        std::vector<std::string> args = {"settings", printer};
        for (const auto& [row, setting] : kUnitSetting)
            args.push_back(setting);
        const HostResult r = RunHost(args);
        EXPECT_EQ(r.status, 0) << r.both();
        std::map<std::string, bool> installed;
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream cells(line);
            std::string id, name, value;
            cells >> id >> name >> value;
            for (const auto& [row, setting] : kUnitSetting)
                if (name == setting)
                    installed[row] = value != "0";
        }
        EXPECT_EQ(installed.size(), kUnitSetting.size()) << r.out;
        return installed;
    }
};

TEST_P(InstalledOptionsJourney, AClickOrTheSpaceBarTurnsARowOverAndTheArrowsDoNot) {
    const Param& p = GetParam();
    for (const Play& play : kPlays) {
        SCOPED_TRACE(play.name);
        const zelp::test::TempMachine machine(zelp::road_test::FactsOf(p.language));
        std::string why;
        ASSERT_TRUE(zelp::platform::InstallPropertySheetHost(machine.root(), &why)) << why;
        const HostResult add = RunHost({"printer", "add", p.sample.printer, "--driver-dir",
                                        p.sample.driverDir, "--libs", ZELP_BINARY_DIR "/lib"});
        ASSERT_EQ(add.status, 0) << add.both();
        std::map<std::string, bool> want = Installed(p.sample.printer);
        for (const std::string& row : play.flipped)
            want[row] = !want[row];
        const std::string script = machine.Host(u"C:\\Users\\User\\options.txt");
        zelp::test::WriteHostFile(script, play.script + "ok\n");
        const HostResult sheet = RunHost(
            {"sheet", "device", p.sample.printer, "--script", "C:\\Users\\User\\options.txt"});
        ASSERT_EQ(sheet.status, 0) << sheet.both();
        EXPECT_EQ(Installed(p.sample.printer), want) << sheet.out;
    }
}

// The document sheet's Setup page asks the printer for its installed options;
// when the printer does not answer, nothing changes, and the preset picked
// in the Basic page's preset box stays picked and named.
TEST_P(InstalledOptionsJourney, AnUnansweredQueryKeepsThePresetInUse) {
    const Param& p = GetParam();
    const zelp::test::TempMachine machine(zelp::road_test::FactsOf(p.language));
    std::string why;
    ASSERT_TRUE(zelp::platform::InstallPropertySheetHost(machine.root(), &why)) << why;
    // A printer that is asked for its options, with no device to answer.
    const HostResult add =
        RunHost({"printer", "add", p.sample.printer, "--driver-dir", p.sample.driverDir, "--libs",
                 ZELP_BINARY_DIR "/lib", "--bidi"});
    ASSERT_EQ(add.status, 0) << add.both();
    const int setupTab = SetupTab(p.sample.printer);
    const std::string presetBox = "2036";
    const std::string twoInOne = "120"; // the second stored preset
    const std::string script = machine.Host(u"C:\\Users\\User\\query.txt");
    zelp::test::WriteHostFile(script, "select 0x3020 1\nselect " + presetBox + " " + twoInOne +
                                          "\nselect 0x3020 " + std::to_string(setupTab) +
                                          "\nclick " + kQueryButton +
                                          "\nanswer #7002 OK\nselect 0x3020 1\nexpect " +
                                          presetBox + " data " + twoInOne + "\nok\n");
    const HostResult sheet =
        RunHost({"sheet", "document", p.sample.printer, "--script", "C:\\Users\\User\\query.txt"});
    EXPECT_EQ(sheet.status, 0) << sheet.both();
    EXPECT_NE(sheet.out.find("message box"), std::string::npos) << sheet.out;
    EXPECT_EQ(sheet.out.find("wrote zdmPresetNo = -1"), std::string::npos) << sheet.out;
    EXPECT_NE(sheet.out.find("zdmPresetNo: 0 -> 1"), std::string::npos) << sheet.out;
}

// The Setup page's Options... on a printer that answers: the answer clears
// the installed options and sets those the printer has.  What the answer
// leaves as it was, or a unit no preset holds, keeps the preset picked in
// the Basic page's preset box picked and named; an answer whose rules turn
// off a setting the preset holds lets the preset go, and the notice names
// that setting.  Each road: the printer first answers `had` at the opening
// of a sheet closed with OK (the preset of `saved` is kept then), then
// answers `answers` to Options... in a second sheet.
struct AnsweringRoad {
    const char* name;
    const char* had;
    const char* answers;
    const char* saved;   // --set of a preset saved after the first sheet, or null
    const char* preset;  // the preset box's entry picked
    const char* told[2]; // what the notice names (English, Japanese); null: no notice
};
// (option codes: 1 the duplex unit, 3 the hard disk, 16 the bypass tray;
// entry 120 is the second stored preset, 122 the one saved after the three
// stored ones)
// clang-format off
const AnsweringRoad kAnsweringRoads[] = {
    {"the printer answers what it had", "1,3,16", "1,3,16", nullptr, "120", {nullptr, nullptr}},
    {"the answer lacks the disk, which no preset holds", "1,3,16", "1,16", nullptr, "120",
     {nullptr, nullptr}},
    {"the answer lacks the duplex unit of the two-sided preset", "1,3,16", "3,16",
     "zdmFuncSelectDuplex=on", "122", {"Two-sided", "両面"}},
};
// clang-format on

TEST_P(InstalledOptionsJourney, AnAnswerKeepsThePresetUnlessItsRulesTurnOffWhatThePresetHolds) {
    const Param& p = GetParam();
    for (const AnsweringRoad& road : kAnsweringRoads) {
        SCOPED_TRACE(road.name);
        const zelp::test::TempMachine machine(zelp::road_test::FactsOf(p.language));
        std::string why;
        ASSERT_TRUE(zelp::platform::InstallPropertySheetHost(machine.root(), &why)) << why;
        HostResult r = RunHost({"printer", "add", p.sample.printer, "--driver-dir",
                                p.sample.driverDir, "--libs", ZELP_BINARY_DIR "/lib", "--bidi"});
        ASSERT_EQ(r.status, 0) << r.both();
        const int setupTab = SetupTab(p.sample.printer);
        const std::string model = Model(p.sample);
        ASSERT_FALSE(model.empty());
        const std::string answer = machine.Host(u"C:\\Users\\User\\device.ini");
        const std::string script = machine.Host(u"C:\\Users\\User\\query.txt");
        const auto attach = [&](const char* options) {
            zelp::test::WriteHostFile(answer, "[Device]\n" + model + "\nTrays=3,5\nOptions=" +
                                                  options + "\nMemory=262144\n");
            const HostResult a =
                RunHost({"device", "attach", p.sample.printer, "C:\\Users\\User\\device.ini"});
            ASSERT_EQ(a.status, 0) << a.both();
        };
        attach(road.had);
        zelp::test::WriteHostFile(script, "ok\n");
        r = RunHost(
            {"sheet", "document", p.sample.printer, "--script", "C:\\Users\\User\\query.txt"});
        ASSERT_EQ(r.status, 0) << r.both();
        if (road.saved != nullptr) {
            r = RunHost({"preset", "save", p.sample.printer, "Kept", "--set", road.saved});
            ASSERT_EQ(r.status, 0) << r.both();
        }
        attach(road.answers);
        const std::string presetBox = "2036";
        const bool stays = road.told[0] == nullptr;
        zelp::test::WriteHostFile(
            script,
            "select 0x3020 1\nselect " + presetBox + " " + road.preset + "\nselect 0x3020 " +
                std::to_string(setupTab) + "\nclick " + kQueryButton + "\nselect 0x3020 1\n" +
                (stays ? "expect " + presetBox + " data " + road.preset + "\n" : "") + "ok\n");
        r = RunHost(
            {"sheet", "document", p.sample.printer, "--script", "C:\\Users\\User\\query.txt"});
        EXPECT_EQ(r.status, 0) << r.both();
        const std::size_t box = r.out.find("message box \"");
        if (stays) {
            EXPECT_EQ(box, std::string::npos) << r.out;
            EXPECT_EQ(r.out.find("wrote zdmPresetNo = -1"), std::string::npos) << r.out;
            EXPECT_NE(r.out.find(std::string("zdmPresetNo: 0 -> ") +
                                 std::to_string(std::stoi(road.preset) - 119)),
                      std::string::npos)
                << r.out;
            continue;
        }
        ASSERT_NE(box, std::string::npos) << "the sheet did not tell it\n" << r.out;
        const std::string told = r.out.substr(box, r.out.find("\" [0x", box) - box);
        EXPECT_NE(told.find(road.told[p.language == Language::kEnglish ? 0 : 1]), std::string::npos)
            << told;
        EXPECT_NE(r.out.find("zdmPresetNo: 0 -> -1"), std::string::npos) << r.out;
    }
}

// A held job picked, then the printer answers the Setup page's Options...
// without its hard disk, which a held job needs: the job turns back to a
// normal one at that moment, and the person is told which job type was
// turned off.
TEST_P(InstalledOptionsJourney, AnAnswerWithoutTheDiskNamesTheHeldJobItTurnsBack) {
    const Param& p = GetParam();
    const zelp::test::TempMachine machine(zelp::road_test::FactsOf(p.language));
    std::string why;
    ASSERT_TRUE(zelp::platform::InstallPropertySheetHost(machine.root(), &why)) << why;
    HostResult r = RunHost({"printer", "add", p.sample.printer, "--driver-dir", p.sample.driverDir,
                            "--libs", ZELP_BINARY_DIR "/lib", "--bidi"});
    ASSERT_EQ(r.status, 0) << r.both();
    const int setupTab = SetupTab(p.sample.printer);
    // The sample's device, with its disk (code 3) and without it.
    const std::string model = Model(p.sample);
    ASSERT_FALSE(model.empty());
    const std::string ask =
        "select 0x3020 " + std::to_string(setupTab) + "\nclick " + kQueryButton + "\n";
    const std::string answer = machine.Host(u"C:\\Users\\User\\device.ini");
    const std::string script = machine.Host(u"C:\\Users\\User\\query.txt");
    for (const char* options : {"Options=3\n", "Options=1\n"}) {
        zelp::test::WriteHostFile(answer, "[Device]\n" + model + "\nTrays=3,5\n" + options +
                                              "Memory=262144\n");
        r = RunHost({"device", "attach", p.sample.printer, "C:\\Users\\User\\device.ini"});
        ASSERT_EQ(r.status, 0) << r.both();
        const bool disk = std::string(options) == "Options=3\n";
        const std::string proof = "55"; // the held job's entry in the job type list
        zelp::test::WriteHostFile(
            script, (disk ? "" : "select 0x3020 1\nselect 2041 " + proof + "\n") + ask + "ok\n");
        r = RunHost(
            {"sheet", "document", p.sample.printer, "--script", "C:\\Users\\User\\query.txt"});
        ASSERT_EQ(r.status, 0) << r.both();
        if (disk)
            continue;
        const std::size_t box = r.out.find("message box \"");
        ASSERT_NE(box, std::string::npos) << "the sheet did not tell it\n" << r.out;
        const std::string told = r.out.substr(box, r.out.find("\" [0x", box) - box);
        EXPECT_NE(told.find(p.language == Language::kEnglish ? "Proof print" : "試し印刷"),
                  std::string::npos)
            << told;
        EXPECT_NE(r.out.find("zdmOutOptionSupportHDD: 1 -> 0"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("zdmPrnMethod: 0 -> 2"), std::string::npos) << r.out;
    }
}

INSTANTIATE_TEST_SUITE_P(BothSamples, InstalledOptionsJourney, ::testing::ValuesIn(Params()),
                         [](const ::testing::TestParamInfo<Param>& info) {
                             return std::string(info.index / 2 == 0 ? "Monochrome" : "Colour") +
                                    (info.index % 2 == 0 ? "English" : "Japanese");
                         });

} // namespace
} // namespace installed_options_journey_test
