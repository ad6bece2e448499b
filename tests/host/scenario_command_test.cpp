// zelphost install files, scenario export and delete, default-section: the
// sample printer's default presets and qualities installed, a scenario of
// its settings saved and removed again, and its default section.
#include "build_paths.h"
#include "tests/host/host_run.h"
#include "tests/support/sanitizer.h"
#include "tests/support/test_machine.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace scenario_command_test {

namespace {

const std::string kPrinter = "ZELP Sample 186";

// The text with the first `from` after the section's header line replaced
// by `to` (empty when there is none).
std::string Edited(const std::string& text, const std::string& section, const std::string& from,
                   const std::string& to) {
    const std::size_t at = text.find(from, text.find(section));
    return at == std::string::npos ? std::string() : std::string(text).replace(at, from.size(), to);
}

class ScenarioCommandTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = zelp::test::AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
    }
    static bool Has(const HostResult& r, const std::string& text) {
        return r.both().find(text) != std::string::npos;
    }
    bool Exists(const char16_t* path) { return std::filesystem::exists(machine.Host(path)); }
};

TEST_F(ScenarioCommandTest, InstallFilesRegistersTheSampleDefaults) {
    HostResult r = RunHost({"install", "files", kPrinter});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_TRUE(Has(r, "\"Standard\" registered")) << r.out;
    EXPECT_TRUE(Has(r, "\"Photo\" registered")) << r.out;
    EXPECT_TRUE(Has(r, "3 presets, 2 qualities")) << r.out;
    EXPECT_TRUE(Exists(u"C:\\_zelp\\ZLPRE1.zsr"));
    r = RunHost({"preset", "list", kPrinter});
    EXPECT_TRUE(Has(r, "2 in 1")) << r.both();
}

// A scenario is saved and removed again on the English machine and on a
// Japanese one, where the printer's lists are its Japanese custom sizes and
// stamps.
TEST_F(ScenarioCommandTest, ExportAndDeleteAScenario) {
    const std::string japanese = machine.root() + "/ja";
    ASSERT_EQ(RunHost({"machine", "init", japanese, "--locale", "ja-JP"}).status, 0);
    const std::vector<std::string> machines[] = {{}, {"ZELP_MACHINE=" + japanese}};
    const HostResult added =
        RunHost({"printer", "add", kPrinter, "--driver-dir", ZELP_SOURCE_DIR "/data/sample",
                 "--libs", ZELP_BINARY_DIR "/lib"},
                machines[1]);
    ASSERT_EQ(added.status, 0) << added.both();
    for (const std::vector<std::string>& env : machines) {
        SCOPED_TRACE(env.empty() ? "English" : "Japanese");
        const std::string root = env.empty() ? machine.root() : japanese;
        ASSERT_EQ(RunHost({"install", "files", kPrinter}, env).status, 0);
        HostResult r = RunHost({"scenario", "export", kPrinter, "C:\\Users\\office.zst"}, env);
        ASSERT_EQ(r.status, 0) << r.both();
        EXPECT_TRUE(Has(r, "3 preset files")) << r.out;
        EXPECT_TRUE(Has(r, "2 quality files")) << r.out;
        EXPECT_TRUE(Has(r, "list file C:\\Users\\office.lst")) << r.out;
        EXPECT_TRUE(std::filesystem::exists(root + "/c/users/office.lst"));
        r = RunHost({"scenario", "delete", kPrinter, "C:\\Users\\office.zst"}, env);
        ASSERT_EQ(r.status, 0) << r.both();
        EXPECT_TRUE(Has(r, "deleted scenario folder")) << r.out;
        EXPECT_FALSE(std::filesystem::exists(root + "/c/users/office.lst"));
        EXPECT_FALSE(std::filesystem::exists(root + "/c/users/office.zst"));
    }
}

TEST_F(ScenarioCommandTest, DefaultSectionSaveShowLoad) {
    HostResult r = RunHost({"default-section", kPrinter, "show"});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_TRUE(Has(r, "absent (no zdmMachineID)")) << r.out;
    EXPECT_EQ(RunHost({"default-section", kPrinter, "load"}).status, 1);
    ASSERT_EQ(RunHost({"default-section", kPrinter, "save"}).status, 0);
    r = RunHost({"default-section", kPrinter, "show"});
    EXPECT_TRUE(Has(r, ": present,")) << r.out;
    EXPECT_TRUE(Has(r, "dmCopies=1")) << r.out;
    r = RunHost({"default-section", kPrinter, "load"});
    EXPECT_EQ(r.status, 0) << r.both();
    EXPECT_EQ(RunHost({"default-section", kPrinter, "bad"}).status, 2);
}

// A default section edited by hand after it was saved: refused with its
// name and the reason, the printer's copies as they were; one whose line
// ends alone an editor changed is read, with a note that says so.
TEST_F(ScenarioCommandTest, DefaultSectionEditedByHandIsRefusedWithTheReason) {
    ASSERT_EQ(RunHost({"devmode", kPrinter, "--set", "dmCopies=3"}).status, 0);
    ASSERT_EQ(RunHost({"default-section", kPrinter, "save"}).status, 0);
    const std::string ini = machine.Host(u"C:\\_zelp\\ZLSETTNG.ini");
    const std::string saved = zelp::test::ReadHostFile(ini);
    const std::string section = "[" + kPrinter + ".DefaultSection]";
    const std::size_t copies = saved.find("\r\ndmCopies=3\r\n", saved.find(section));
    ASSERT_NE(copies, std::string::npos);
    std::string edited = saved;
    edited.replace(copies, 14, "\r\ndmCopies=5\r\n");
    auto lf = [](std::string text) {
        for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) {
            text.erase(at, 1);
        }
        return text;
    };
    const std::string named = "[" + kPrinter + ".DefaultSection] of C:\\_zelp\\ZLSETTNG.ini ";
    const struct {
        const char* what;
        std::string file;
        int status;
        std::string says;
        const char* copiesAfter;
    } cases[] = {
        {"dmCopies changed by hand", edited, 1,
         "refused: " + named +
             "was changed since it was written (its check does not match); nothing applied",
         "1"},
        {"dmCopies changed and the line ends made LF", lf(edited), 1,
         "refused: " + named +
             "was changed since it was written (its check does not match; its line ends were "
             "changed from CRLF to LF too); nothing applied",
         "1"},
        {"only the line ends made LF", lf(saved), 0,
         "note: " + named + "had its line ends changed from CRLF to LF since it was written", "3"},
        // The device items and tray names the section carries after its
        // settings are read on load too, and checked with them.
        {"a lock key after the settings changed by hand",
         Edited(saved, section, "\r\nzdmLock001InfoBitColor=0\r\n",
                "\r\nzdmLock001InfoBitColor=1\r\n"),
         1,
         "refused: " + named +
             "was changed since it was written (its check does not match); nothing applied",
         "1"},
        {"its last line removed", Edited(saved, section, "\r\nwdmMedia16NameCharSet=0\r\n", "\r\n"),
         1, "refused: " + named + "is cut short (it holds less than was written); nothing applied",
         "1"},
        {"a key added after its last line",
         Edited(saved, section, "\r\nwdmMedia16NameCharSet=0\r\n",
                "\r\nwdmMedia16NameCharSet=0\r\ndmCopies=5\r\n"),
         1,
         "refused: " + named +
             "has lines added after the text its check covers (changed since it was written); "
             "nothing applied",
         "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.file.empty());
        ASSERT_EQ(RunHost({"devmode", kPrinter, "--set", "dmCopies=1"}).status, 0);
        zelp::test::WriteHostFile(ini, c.file);
        const HostResult r = RunHost({"default-section", kPrinter, "load"});
        EXPECT_EQ(r.status, c.status) << r.both();
        EXPECT_TRUE(Has(r, c.says)) << r.both();
        EXPECT_EQ(Has(r, "loaded ["), c.status == 0) << r.both();
        const HostResult shown = RunHost({"settings", kPrinter, "dmCopies"});
        EXPECT_TRUE(Has(shown, std::string("dmCopies                         ") + c.copiesAfter))
            << shown.out;
    }
}

TEST_F(ScenarioCommandTest, DefaultSectionSaveRewritesTheDriverIniOnce) {
    if (ZELP_ADDRESS_SANITIZER)
        GTEST_SKIP() << "the call counter is preloaded into plain builds only";
    ASSERT_EQ(RunHost({"install", "files", kPrinter}).status, 0);
    const std::string counted = machine.root() + "/calls";
    const HostResult r = RunHost(
        {"default-section", kPrinter, "save"},
        {std::string("LD_PRELOAD=") + ZELP_CRASH_POINT_LIB, "ZELP_CRASH_COUNT_FILE=" + counted});
    ASSERT_EQ(r.status, 0) << r.both();
    // One replacement of the file: its writes, one flush and one rename,
    // not one rewrite per key (the section holds hundreds).
    const long calls = std::atol(zelp::test::ReadHostFile(counted).c_str());
    EXPECT_GT(calls, 0);
    EXPECT_LT(calls, 40) << "writes, flushes and renames of one save";
    EXPECT_TRUE(Has(RunHost({"default-section", kPrinter, "show"}), ": present,"));
}

} // namespace

} // namespace scenario_command_test
