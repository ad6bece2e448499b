// zelphost settings-file: a printer's settings saved to a file, shown,
// and loaded back with what changed, what was refused and why.
#include "build_paths.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace settings_file_command_test {

namespace {

const std::string kPrinter = "ZELP Sample 186";
const std::string kFile = "C:\\Users\\office.zst";

// Each test starts with the sample printer added and usually follows one path: the command saves
// to kFile, Replace edits that file on the host's disk, and a later command loads it back. File
// and Replace reach the file through machine.Host, while the commands name it by its path in the
// machine.
class SettingsFileCommandTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = zelp::test::AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
    }
    static bool Has(const HostResult& r, const std::string& text) {
        return r.both().find(text) != std::string::npos;
    }
    std::string File() { return zelp::test::ReadHostFile(machine.Host(u"C:\\Users\\office.zst")); }
    // Changes the first occurrence only. The text must be there exactly, line ending included, so
    // a saved default that differs from the expected one stops the edit. The assertion leaves only
    // this helper; the calling test goes on.
    void Replace(const std::string& from, const std::string& to) {
        std::string text = File();
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        // Edited by hand: without the check line the save wrote, as an
        // older version's file.
        const std::size_t check = text.find("ZstCheck=");
        // The length runs from the key to just past its line feed. On a file already edited once
        // the line is gone and this step is skipped.
        if (check != std::string::npos)
            text.erase(check, text.find('\n', check) + 1 - check);
        zelp::test::WriteHostFile(machine.Host(u"C:\\Users\\office.zst"), text);
    }
};

// The order matters: the file is shown and loaded untouched first, because the first Replace takes
// the check line away for good.
TEST_F(SettingsFileCommandTest, SaveShowAndLoadBack) {
    HostResult r = RunHost({"settings-file", "save", kPrinter, kFile});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_TRUE(Has(r, "section [ZELP Sample 186]")) << r.both();
    // A search backwards from position 0 can match only at the start, so the file must open with
    // these three lines in this order.
    EXPECT_EQ(File().rfind("[ZELP Sample 186]\r\nZstVersion=322\r\nZstMachine=186\r\n", 0), 0u);
    EXPECT_EQ(File().find("zdmJOBPassword"), std::string::npos);

    r = RunHost({"settings-file", "show", kFile});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_TRUE(Has(r, "ZstVersion                     322  (header)")) << r.out;
    EXPECT_TRUE(Has(r, "dmCopies                       1  (item 12)")) << r.out;
    // The driver's own check line is part of the header, not a setting.
    EXPECT_TRUE(std::regex_search(r.out, std::regex("ZstCheck +[0-9]+,[0-9A-F]{8}  \\(header\\)")))
        << r.out;
    EXPECT_FALSE(Has(r, "(no such setting)")) << r.out;
    const HostResult untouched = RunHost({"settings-file", "load", kPrinter, kFile});
    ASSERT_EQ(untouched.status, 0) << untouched.both();
    EXPECT_FALSE(Has(untouched, "ZstCheck")) << untouched.out;
    EXPECT_FALSE(Has(untouched, "no such setting")) << untouched.out;

    // Four edits for five outcomes: a valid change, a number that fits the field but breaks the
    // printer's rules (4444), one too large for a 16-bit field (70000), and a last edit that both
    // empties a value and adds an unknown key.
    Replace("dmCopies=1\r\n", "dmCopies=4\r\n");
    Replace("dmPaperSize=1\r\n", "dmPaperSize=4444\r\n");
    Replace("dmOrientation=1\r\n", "dmOrientation=70000\r\n");
    Replace("zdmHFFontName=Arial\r\n", "zdmHFFontName=\r\nnoSuchKey=1\r\n");
    r = RunHost({"settings-file", "load", kPrinter, kFile});
    // Refused and skipped lines do not fail the load: the valid ones are still applied and the
    // status stays 0.
    ASSERT_EQ(r.status, 0) << r.both();
    for (const char* line :
         {"changed  dmCopies                     1 -> 4",
          "refused  dmPaperSize                  4444: not allowed by the printer's rules; now 9",
          "skipped  zdmHFFontName                no value in the file; kept \"Arial\"",
          "refused  dmOrientation                70000: does not fit the setting; kept 1",
          "skipped  noSuchKey                    no such setting",
          "settings the printer or the driver keeps (not taken from settings files; "
          "--verbose lists them)\n",
          "stored as the printer's default device mode"}) {
        EXPECT_TRUE(Has(r, line)) << line << "\n" << r.both();
    }
    // One line for the settings a file may not change; the list on request.
    EXPECT_FALSE(Has(r, "skipped  dmSize ")) << r.out;
    const HostResult verbose = RunHost({"settings-file", "load", kPrinter, kFile, "--verbose"});
    ASSERT_EQ(verbose.status, 0) << verbose.both();
    EXPECT_TRUE(Has(verbose, "skipped  dmSize                       not taken from settings files"))
        << verbose.out;
    EXPECT_FALSE(Has(verbose, "--verbose lists them")) << verbose.out;
    // A separate run reads the device mode, so the 4 must have been stored with the printer and
    // not just reported.
    r = RunHost({"devmode", kPrinter});
    EXPECT_TRUE(Has(r, "dmCopies               4")) << r.both();
}

// One file is taken through three refusals: wrong language, wrong section, locked setting. The
// edits add up from step to step.
TEST_F(SettingsFileCommandTest, ForeignAndLockedFilesAreRefusedWhole) {
    // The colour lock needs a colour printer: the colour multifunction sample.
    const std::string colour = "ZELP Sample 186 C";
    ASSERT_EQ(RunHost({"printer", "add", colour, "--driver-dir",
                       ZELP_SOURCE_DIR "/data/sample-color", "--libs", ZELP_BINARY_DIR "/lib"})
                  .status,
              0);
    ASSERT_EQ(RunHost({"settings-file", "save", colour, kFile}).status, 0);
    // This valid change is the marker for "nothing applied": the number of copies must still be 1
    // at the end, although each refused file asks for 3.
    Replace("dmCopies=1\r\n", "dmCopies=3\r\n");
    Replace("ZstLanguage=1\r\n", "ZstLanguage=4\r\n");
    HostResult r = RunHost({"settings-file", "load", colour, kFile});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r, "ZstLanguage 4; this driver reads ZstVersion 300 to 399, ZstMachine 186, "
                       "ZstLanguage 1); nothing applied"))
        << r.both();
    // Another model's file: the section this driver reads is missing, and
    // the refusal names the section the file has and its header.
    r = RunHost({"settings-file", "load", kPrinter, kFile});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r, "(it has no section [ZELP Sample 186] of this driver, but [ZELP Sample 186 "
                       "C] (ZstVersion 322, ZstMachine 186, ZstLanguage 4), written by another "
                       "driver; this driver reads"))
        << r.both();

    // The header is made acceptable again, so that the lock is the only ground left for a refusal.
    // dmColor goes from 2 (colour) to 1 (monochrome), since the file has to ask for a change to
    // the locked setting.
    Replace("ZstLanguage=4\r\n", "ZstLanguage=1\r\n");
    Replace("dmColor=2\r\n", "dmColor=1\r\n");
    ASSERT_EQ(RunHost({"lock", colour, "dmColor", "on"}).status, 0);
    r = RunHost({"settings-file", "load", colour, kFile});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r, "refused: dmColor is locked by the administrator")) << r.both();
    r = RunHost({"devmode", colour});
    EXPECT_TRUE(Has(r, "dmCopies               1")) << r.both();
}

// Status 2 stands for a command line with an argument missing, status 1 for a complete command
// that could not be carried out.
TEST_F(SettingsFileCommandTest, UsageAndMissingFiles) {
    EXPECT_EQ(RunHost({"settings-file", "load", kPrinter}).status, 2);
    HostResult r = RunHost({"settings-file", "show", "C:\\Users\\none.zst"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r, "no file")) << r.both();
    r = RunHost({"settings-file", "load", kPrinter, "C:\\Users\\none.zst"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r, "no file")) << r.both();
    r = RunHost({"settings-file", "save", kPrinter, "/not/in/the/machine.zst"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r, "is not a path of the machine")) << r.both();
    // Unlike the path before it, this one has a form the machine knows; it fails only when the
    // file is to be written, hence the other message.
    r = RunHost({"settings-file", "save", kPrinter, "C:\\No\\Such\\Folder\\a.zst"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r, "cannot save")) << r.both();
}

} // namespace

} // namespace settings_file_command_test
