// A printer added on a Japanese machine speaks Japanese, and one added on
// an English machine English: the set-up installs the help file of the
// machine's interface language, and the sheets, the paper and unit a new
// user starts on, the names of the presets and qualities the driver ships
// and its stamp texts follow it.  Names the user types stay as typed.
#include "build_paths.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/profile.h"
#include "platform/user/propsheet_host.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace machine_language_journey_test {

namespace {

using zelp::test::HostResult;
using zelp::test::RunHost;
using zelp::test::WriteHostFile;

constexpr const char16_t* kDriverIni = u"C:\\_zelp\\ZLSETTNG.ini";

// What a machine's user sees of a printer just added.
struct MachineLanguage {
    const char* name;
    std::uint32_t codePage;
    std::uint16_t language;
    const char* help;
    const char* title;    // the document sheet's title after the printer's name
    const char* tabs;     // the sheet's script lines checking the presets page
    const char* layout;   // and the layout page
    const char* section;  // the language section of the driver's files
    const char* standard; // preset 0
};

const MachineLanguage kLanguages[] = {
    {"Japanese", 932, 0x0411, "ZLP186JP.HLP",
     "\xE3\x81\xAE\xE3\x83\x97\xE3\x83\xAD\xE3\x83\x91\xE3\x83\x86\xE3\x82\xA3", // のプロパティ
     // 用紙サイズ: / A4 / 標準
     "expect 2016 text \"\xE7\x94\xA8\xE7\xB4\x99\xE3\x82\xB5\xE3\x82\xA4\xE3\x82\xBA:\"\n"
     "expect 2017 text \"A4 (210 x 297 mm)\"\n"
     "expect 2408 text \"\xE6\xA8\x99\xE6\xBA\x96\"\n",
     // a margin in millimetres, the first stamp 社外秘
     "expect 2470 text \"0.0 mm\"\n"
     "expect 2089 text \"\xE7\xA4\xBE\xE5\xA4\x96\xE7\xA7\x98\"\n",
     "jp", "\xE6\xA8\x99\xE6\xBA\x96"},
    {"English", 1252, 0x0409, "ZLP186US.HLP", " Properties",
     "expect 2016 text \"Paper size:\"\n"
     "expect 2017 text \"Letter (8.5 x 11 in)\"\n"
     "expect 2408 text \"Standard\"\n",
     "expect 2470 text \"0.00 in\"\n"
     "expect 2089 text \"Confidential\"\n",
     "us", "Standard"},
};

struct Sample {
    const char* printer;
    const char* folder;
};
const Sample kSamples[] = {{"ZELP Sample 186", "/data/sample"},
                           {"ZELP Sample 186 C", "/data/sample-color"}};

// The names a sample folder's preset or quality files give in a language
// section: the value of key in [section] of each <prefix><n><extension>.
std::vector<std::string> ShippedNames(const std::string& folder, const std::string& prefix,
                                      const std::string& extension, const std::string& key,
                                      const std::string& section) {
    std::vector<std::string> names;
    for (int n = 1;; ++n) {
        const std::string path = folder + "/" + prefix + std::to_string(n) + extension;
        if (!std::filesystem::exists(path))
            return names;
        const std::string text = zelp::test::ReadHostFile(path);
        std::size_t at = text.find("[" + section + "]");
        at = at == std::string::npos ? at : text.find("\n" + key + "=", at);
        if (at == std::string::npos)
            continue;
        at += key.size() + 2;
        names.push_back(text.substr(at, text.find_first_of("\r\n", at) - at));
    }
}

zelp::platform::MachineFacts FactsOf(const MachineLanguage& l) {
    zelp::platform::MachineFacts facts;
    facts.codePage = l.codePage;
    facts.userLcid = facts.systemLcid = facts.uiLanguage = l.language;
    return facts;
}

// The page of the layout tab, by its place among the tabs.
constexpr const char* kLayoutTab = "select 0x3020 2\n";

TEST(MachineLanguageJourney, APrinterAddedSpeaksTheMachinesLanguage) {
    for (const MachineLanguage& l : kLanguages) {
        for (const Sample& s : kSamples) {
            SCOPED_TRACE(std::string(l.name) + " machine, " + s.printer);
            const zelp::test::TempMachine machine(FactsOf(l));
            std::string why;
            ASSERT_TRUE(zelp::platform::InstallPropertySheetHost(machine.root(), &why)) << why;
            HostResult r = RunHost({"printer", "add", s.printer, "--driver-dir",
                                    std::string(ZELP_SOURCE_DIR) + s.folder, "--libs",
                                    ZELP_BINARY_DIR "/lib"});
            ASSERT_EQ(r.status, 0) << r.both();
            EXPECT_NE(r.out.find(std::string("help file: ") + l.help), std::string::npos) << r.out;

            // The document sheet as the user sees it, with its pictures.
            const std::string script = machine.root() + "/look.txt";
            const std::string pictures = machine.root() + "/pages";
            WriteHostFile(script, std::string(l.tabs) + kLayoutTab + l.layout + "cancel\n");
            r = RunHost({"sheet", "document", s.printer, "--script", script, "--png", pictures});
            EXPECT_EQ(r.status, 0) << r.both();
            EXPECT_NE(r.out.find(std::string("sheet \"") + s.printer + l.title + "\""),
                      std::string::npos)
                << r.out;
            EXPECT_EQ(r.both().find("failed"), std::string::npos) << r.both();
            EXPECT_TRUE(std::filesystem::exists(pictures + "/page-1001.png"));

            // The presets and qualities the driver ships, in the language.
            r = RunHost({"preset", "list", s.printer});
            EXPECT_NE(r.out.find(std::string(" 0  \"") + l.standard + "\""), std::string::npos)
                << r.out;
            const std::string folder = std::string(ZELP_SOURCE_DIR) + s.folder;
            const std::vector<std::string> shipped =
                ShippedNames(folder, "ZLPRE", ".zsd", "setname", l.section);
            EXPECT_GE(shipped.size(), 2u);
            for (const std::string& name : shipped)
                EXPECT_NE(r.out.find("\"" + name + "\""), std::string::npos) << name << " in\n"
                                                                             << r.out;
            const std::u16string section(s.printer, s.printer + std::strlen(s.printer));
            const std::vector<std::string> qualities =
                ShippedNames(folder, "ZLQUA", ".zsq", "qualityname", l.section);
            EXPECT_GE(qualities.size(), 1u);
            for (std::size_t i = 0; i < qualities.size(); ++i) {
                char16_t value[64] = {};
                const std::string key = "QualityList" + std::to_string(i) + "Name";
                const std::u16string wkey(key.begin(), key.end());
                GetPrivateProfileStringW(section.c_str(), wkey.c_str(), u"", value, 64, kDriverIni);
                std::u16string expected;
                ASSERT_TRUE(zelp::platform::Utf8ToUtf16(qualities[i], expected));
                EXPECT_EQ(std::u16string(value), expected) << key;
            }
        }
    }
}

// The first sample added on the machine, with the host that plays its sheets.
void AddFirstSample(const zelp::test::TempMachine& machine) {
    std::string why;
    ASSERT_TRUE(zelp::platform::InstallPropertySheetHost(machine.root(), &why)) << why;
    const HostResult r = RunHost({"printer", "add", kSamples[0].printer, "--driver-dir",
                                  std::string(ZELP_SOURCE_DIR) + kSamples[0].folder, "--libs",
                                  ZELP_BINARY_DIR "/lib"});
    ASSERT_EQ(r.status, 0) << r.both();
}

// A preset the user saves in the Japanese sheet keeps the name typed, beside
// the driver's presets named in Japanese.
TEST(MachineLanguageJourney, ANameTypedInTheJapaneseSheetStaysAsTyped) {
    const zelp::test::TempMachine machine(FactsOf(kLanguages[0]));
    ASSERT_NO_FATAL_FAILURE(AddFirstSample(machine));
    const char* printer = kSamples[0].printer;
    HostResult r;
    const std::string script = machine.root() + "/save.txt";
    WriteHostFile(script, std::string(kLayoutTab) +
                              "click 2080\nfocus 2452\ntype 2452 \"Office A3\"\nclick 1\n");
    r = RunHost({"sheet", "document", printer, "--script", script});
    EXPECT_EQ(r.status, 0) << r.both();
    EXPECT_NE(r.out.find("result 1 (OK)"), std::string::npos) << r.both();
    r = RunHost({"preset", "list", printer});
    EXPECT_NE(r.out.find("4 presets"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" 3  \"Office A3\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" 0  \"\xE6\xA8\x99\xE6\xBA\x96\""), std::string::npos) << r.out;
}

// Japanese typed past the end of a full box on a Japanese machine: the box
// keeps what fitted, in order, and takes nothing more.
TEST(MachineLanguageJourney, AFullBoxKeepsTheJapaneseTypedInOrder) {
    const zelp::test::TempMachine machine(FactsOf(kLanguages[0]));
    ASSERT_NO_FATAL_FAILURE(AddFirstSample(machine));
    const char* printer = kSamples[0].printer;
    HostResult r;
    const std::string script = machine.root() + "/stamp.txt";
    // あいうえお... to て: nineteen characters into the stamp name's 32 bytes.
    const std::string fits = "\u3042\u3044\u3046\u3048\u304A\u304B\u304D\u304F\u3051\u3053"
                             "\u3055\u3057\u3059\u305B\u305D\u305F";
    WriteHostFile(script, "type 2310 \"" + fits + "\u3061\u3064\u3066\"\n" + "expect 2310 text \"" +
                              fits + "\"\nok\n");
    r = RunHost({"ui", "page", printer, "1022", "--script", script});
    EXPECT_EQ(r.status, 0) << r.both();
    EXPECT_NE(r.out.find("the page closed accepted"), std::string::npos) << r.out;
}

} // namespace

} // namespace machine_language_journey_test
