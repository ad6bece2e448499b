// Journeys on a printer just added with zelphost printer add: what the
// set-up takes from the model's data must be there before any other
// program has run, whatever the language it was set up in.
#include "tests/journeys/journey_fixture.h"

#include "platform/user/propsheet_host.h"

#include <gtest/gtest.h>

namespace fresh_printer_journey_test {

namespace {

using zelp::journey_test::JourneyTest;
using zelp::test::HostResult;
using zelp::test::ReadHostFile;
using zelp::test::RunHost;
using zelp::test::WriteHostFile;

constexpr const char* kPrinter = "ZELP Sample 186";
constexpr const char16_t* kDriverIni = u"C:\\_zelp\\ZLSETTNG.ini";

// The value of key in [section] of an ini text, or "(none)".
std::string IniValue(const std::string& text, const std::string& section, const std::string& key) {
    std::size_t at = text.find("[" + section + "]");
    if (at == std::string::npos)
        return "(none)";
    const std::size_t end = text.find("\n[", at);
    at = text.find("\n" + key + "=", at);
    if (at == std::string::npos || (end != std::string::npos && at > end))
        return "(none)";
    at += key.size() + 2;
    std::string value = text.substr(at, text.find_first_of("\r\n", at) - at);
    return value;
}

class FreshPrinterJourney : public JourneyTest {
  protected:
    std::string DriverIni() { return ReadHostFile(machine.Host(kDriverIni)); }
    std::string Script(const std::string& name, const std::string& lines) {
        const std::string path = machine.root() + "/" + name;
        WriteHostFile(path, lines);
        return path;
    }
};

// The set-up writes the model's chapter limits, so the chapter dialog of a
// fresh printer takes the pages typed, lists them, and OK keeps them.  The
// dialog makes chapters while the Chapters box is ticked: before, its
// pages box, tray and Add button are greyed.
TEST_F(FreshPrinterJourney, ChapterDialogAddsAChapterOnAFreshPrinter) {
    std::string ini = DriverIni();
    EXPECT_EQ(IniValue(ini, kPrinter, "ChapterMax"), "100");
    EXPECT_EQ(IniValue(ini, kPrinter, "ChapterTrayMax"), "3");

    const std::string script = Script("chapter.script", "select 0x3020 4\n"
                                                        "click 2727\n"
                                                        "expect 2776 enabled 0\n"
                                                        "expect 2771 enabled 0\n"
                                                        "expect 2792 enabled 0\n"
                                                        "click IDCANCEL\n"
                                                        "click 2726\n"
                                                        "click 2727\n"
                                                        "expect 2792 enabled 1\n"
                                                        "type 2776 \"3,7\"\n"
                                                        "click 2792\n"
                                                        "expect 2800 count 100\n"
                                                        "expect 2800 cursel 1\n"
                                                        "click IDOK\n"
                                                        "ok\n");
    std::string why;
    ASSERT_TRUE(zelp::platform::InstallPropertySheetHost(machine.root(), &why)) << why;
    const HostResult r = RunHost({"sheet", "document", kPrinter, "--script", script});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_NE(r.out.find("result 1 (OK)"), std::string::npos) << r.both();
    // Two chapters were added, and the sheet's OK kept them.
    ini = DriverIni();
    EXPECT_EQ(IniValue(ini, kPrinter, "wdmChapterNum"), "2") << r.both();
    EXPECT_EQ(IniValue(ini, kPrinter, "wdmChapterUseTray1"), "4"); // bypass
}

// A printer set up in English has the Japanese default stamps too: the
// interface switched to Japanese lists them.
TEST_F(FreshPrinterJourney, JapaneseStampsAreThereAfterAnEnglishSetUp) {
    const std::string ini = DriverIni();
    EXPECT_EQ(IniValue(ini, "us", "StampCount"), "5");
    EXPECT_EQ(IniValue(ini, "jp", "StampCount"), "5");
    EXPECT_EQ(IniValue(ini, "Stamp0jp", "wdmWmChar"), "CONFIDENTIAL");
    EXPECT_EQ(IniValue(ini, "Stamp4jp", "wdmWmChar"), "DO NOT COPY");

    HostResult r = RunHost({"devmode", kPrinter, "--set", "zdmLanguageID=ZDMLANG_JAPANESE"});
    ASSERT_EQ(r.status, 0) << r.both();
    r = RunHost({"stamp", "list", kPrinter});
    ASSERT_EQ(r.status, 0) << r.both();
    for (const char* text : {"CONFIDENTIAL", "DRAFT", "COPY", "URGENT", "DO NOT COPY"})
        EXPECT_NE(r.out.find(text), std::string::npos) << text << " in\n" << r.both();
}

// A second set-up keeps the stamps a user changed in the other language.
TEST_F(FreshPrinterJourney, ASecondSetUpKeepsTheOtherLanguagesStamps) {
    const std::string path = machine.Host(kDriverIni);
    std::string ini = ReadHostFile(path);
    const std::string from = "wdmWmChar=DRAFT";
    std::size_t at = ini.find("[Stamp1jp]");
    ASSERT_NE(at, std::string::npos) << ini;
    at = ini.find(from, at);
    ASSERT_NE(at, std::string::npos) << ini;
    ini.replace(at, from.size(), "wdmWmChar=MINE");
    WriteHostFile(path, ini);

    const HostResult r = RunHost({"printer", "setup", kPrinter, "--type", "1"});
    ASSERT_EQ(r.status, 0) << r.both();
    ini = DriverIni();
    EXPECT_EQ(IniValue(ini, "Stamp1jp", "wdmWmChar"), "MINE");
    EXPECT_EQ(IniValue(ini, "jp", "StampCount"), "5");
    EXPECT_EQ(IniValue(ini, kPrinter, "ChapterMax"), "100");
}

} // namespace

} // namespace fresh_printer_journey_test
