// zelphost ui message, ui dialog (alone or as the pages of a sheet, with
// pictures) and ui files on the sample printer: its resource modules are
// installed with it and found by the printer's language.
#include "build_paths.h"
#include "platform/user/propsheet_host.h"
#include "platform/user/window_picture.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace ui_command_test {

namespace {

// Runs the host program's ui commands through RunHost and judges each by its exit status and by
// pieces of the text it prints. SetUp installs the sample printer first, since the message, dialog
// and page commands name it. The statuses follow one scheme: 0 for a command that did its work, 1
// for a missing printer or template or a script whose expectation failed, and 2 for arguments
// refused. Tests of pictures pass a temporary path with --png, then read the file back through
// ReadPicture and check its size or pixels.
const std::string kPrinter = "ZELP Sample 186";
const std::string kSample = std::string(ZELP_SOURCE_DIR) + "/data/sample";
const std::string kLibs = std::string(ZELP_BINARY_DIR) + "/lib";

class UiCommandTest : public MachineTest {
  protected:
    // A fatal failure here keeps the test's body from running, so a failed installation shows its
    // own output instead of a row of unrelated mismatches.
    void SetUp() override {
        const HostResult add =
            RunHost({"printer", "add", kPrinter, "--driver-dir", kSample, "--libs", kLibs});
        ASSERT_EQ(add.status, 0) << add.both();
    }
};

// The bracketed number goes with the answers tried: the 0x30 boxes end with ok unasked, 0x31 takes
// cancel and 0x34 takes yes. String 60000 comes out empty, and the command still ends with 0.
TEST_F(UiCommandTest, MessageBoxesOfThePrintersStrings) {
    struct Case {
        std::vector<std::string> args;
        // A part of the output, not always the whole line: the --insert cases leave out the
        // caption, the number and the answer.
        const char* line;
    } cases[] = {
        {{"10031"},
         "message box \"ZELP Sample 186\": \"Enter a name for the preset.\" [0x30] -> ok"},
        {{"10026", "--answer", "cancel"},
         "message box \"ZELP Sample 186\": \"The file already exists. Overwrite it?\" [0x31] -> "
         "cancel"},
        {{"10016", "--answer", "yes"},
         "message box \"ZELP Sample 186\": \"Do you want to delete the selected settings?\" "
         "[0x34] -> yes"},
        {{"10043", "--insert", "a.zst"}, "\"The file cannot be used: a.zst\""},
        // Numbers in order; the text takes as many as it names.
        {{"10043", "--insert", "5", "--insert", "7"}, "\"The file cannot be used: 5\""},
        {{"60000"}, "message box \"ZELP Sample 186\": \"\" [0x30] -> ok"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"ui", "message", kPrinter};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const HostResult r = RunHost(args);
        EXPECT_EQ(r.status, 0) << r.both();
        EXPECT_NE(r.out.find(c.line), std::string::npos) << r.both();
    }
}

// The second command names no language, so the setting must outlast the first one. String 10031 is
// the one the message box test gets in English; only zdmLanguageID differs here.
TEST_F(UiCommandTest, TheLanguageChoosesTheModule) {
    const HostResult set = RunHost({"devmode", kPrinter, "--set", "zdmLanguageID=0"});
    ASSERT_EQ(set.status, 0) << set.both();
    const HostResult r = RunHost({"ui", "message", kPrinter, "10031"});
    EXPECT_EQ(r.status, 0) << r.both();
    EXPECT_NE(r.out.find("プリセットの名前を入力してください。"), std::string::npos) << r.both();
}

TEST_F(UiCommandTest, DialogTemplatesWithAScript) {
    HostResult r = RunHost({"ui", "dialog", kPrinter, "4006"});
    EXPECT_EQ(r.status, 0) << r.both();
    EXPECT_NE(r.out.find("5005"), std::string::npos) << r.out;

    // Both expectations hold for the dialog as it opens, which shows that 5005 is visible and
    // empty before the failing script is tried.
    const std::string script = std::string(::testing::TempDir()) + "/wait.script";
    zelp::test::WriteHostFile(script, "expect 5005 text \"\"\nexpect 5005 visible 1\n");
    r = RunHost({"ui", "dialog", kPrinter, "4006", "--script", script});
    EXPECT_EQ(r.status, 0) << r.both();
    zelp::test::WriteHostFile(script, "expect 5005 text \"Ready\"\n");
    r = RunHost({"ui", "dialog", kPrinter, "4006", "--script", script});
    EXPECT_EQ(r.status, 1) << r.both();
    EXPECT_NE(r.both().find("line 1"), std::string::npos) << r.both();

    r = RunHost({"ui", "dialog", kPrinter, "4999"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no dialog template 4999"), std::string::npos) << r.err;
}

// Both ends of the string number's range are tried: 0 and 70000 are refused, while 60000 passes in
// the message box test. Two text inserts are refused too, though two numbers are taken there.
TEST_F(UiCommandTest, WrongUsageIsTold) {
    const std::vector<std::vector<std::string>> wrong = {
        {"ui", "message", kPrinter, "0"},
        {"ui", "message", kPrinter, "70000"},
        {"ui", "message", kPrinter, "10031", "--answer", "maybe"},
        {"ui", "message", kPrinter, "10031", "--insert", "a", "--insert", "b"},
        {"ui", "dialog", kPrinter, "x"},
    };
    for (const auto& args : wrong) {
        const HostResult r = RunHost(args);
        EXPECT_EQ(r.status, 2) << r.both();
    }
    // The arguments are well formed and only the printer is missing, so the status is 1 and not 2.
    const HostResult r = RunHost({"ui", "message", "No Such Printer", "10031"});
    EXPECT_EQ(r.status, 1) << r.both();
}

// A function that returns a value cannot use the ASSERT macros, so a failed decode is recorded and
// the caller goes on with whatever the picture holds. Callers should check the size before they
// index the pixels.
zelp::platform::WindowPicture ReadPicture(const std::string& path) {
    const std::string bytes = zelp::test::ReadHostFile(path);
    zelp::platform::WindowPicture picture;
    std::string why;
    EXPECT_TRUE(zelp::platform::DecodePicturePng(reinterpret_cast<const BYTE*>(bytes.data()),
                                                 bytes.size(), picture, &why))
        << why;
    return picture;
}

// The same name gives the same path, so a picture must be read before the next run writes to that
// name, as with page.png in the loop over pages below.
std::string Temp(const char* name) {
    return std::string(::testing::TempDir()) + "/" + name;
}

TEST_F(UiCommandTest, TemplatesAsPagesOfASheetAndItsPicture) {
    std::string why;
    ASSERT_TRUE(zelp::platform::InstallPropertySheetHost(machine.root(), &why)) << why;
    const std::string png = Temp("sheet.png");
    HostResult r = RunHost({"ui", "dialog", kPrinter, "4006", "4006", "--sheet", "--png", png});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_NE(r.out.find("\"ZELP Sample 186 Properties\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("SysTabControl32"), std::string::npos) << r.out;
    // The same template given twice makes two pages; repeated numbers are not merged.
    EXPECT_NE(r.out.find("count=2"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("result 0"), std::string::npos) << r.out;
    zelp::platform::WindowPicture sheet = ReadPicture(png);
    EXPECT_GT(sheet.width, 100);
    EXPECT_GT(sheet.height, 100);
    // A picture of the dialog alone is smaller than the sheet around it.
    const std::string single = Temp("dialog.png");
    r = RunHost({"ui", "dialog", kPrinter, "4006", "--png", single});
    ASSERT_EQ(r.status, 0) << r.both();
    zelp::platform::WindowPicture dialog = ReadPicture(single);
    EXPECT_GT(dialog.width, 0);
    EXPECT_LT(dialog.height, sheet.height);
    // Several templates need --sheet; a missing one fails the sheet.
    r = RunHost({"ui", "dialog", kPrinter, "4006", "4006"});
    EXPECT_EQ(r.status, 2) << r.both();
    r = RunHost({"ui", "dialog", kPrinter, "4006", "4999", "--sheet"});
    EXPECT_EQ(r.status, 1) << r.both();
    EXPECT_NE(r.err.find("no dialog template 4999"), std::string::npos) << r.err;
}

// A sheet page played alone is drawn whole: nothing of the page reaches the
// picture's right or bottom edge, which show the frame's face around the
// page and its OK and Cancel buttons (the document pages are 534 dialog
// units wide, the colour-balance page a little narrower).
TEST_F(UiCommandTest, PagePictureHoldsTheWholePage) {
    constexpr LONG kEdge = 3;       // columns and rows checked at the edges
    constexpr LONG kButtonRow = 40; // the buttons' row at the bottom
    for (const char* page : {"1002", "1038"}) {
        SCOPED_TRACE(page);
        const std::string played = Temp("page.png");
        const HostResult r = RunHost({"ui", "page", kPrinter, page, "--png", played});
        ASSERT_EQ(r.status, 0) << r.both();
        const zelp::platform::WindowPicture shown = ReadPicture(played);
        // These bounds keep the loops inside the picture: the lower strip starts at height - 43,
        // which must not fall below row 0.
        ASSERT_GT(shown.width, 2 * kEdge);
        ASSERT_GT(shown.height, kButtonRow + kEdge);
        // Pixels lie row by row: in a picture 600 wide, column 599 of row 2 is at 2 * 600 + 599 =
        // 1799.
        const auto at = [&](LONG x, LONG y) { return shown.pixels[y * shown.width + x]; };
        // The top right corner gives the colour to compare with, so no fixed colour is needed.
        const DWORD face = at(shown.width - 1, 0);
        int strays = 0;
        // First the last three columns down to the buttons' row, then the three rows just above
        // it. The buttons' row is left out because the buttons draw there. The corner where both
        // strips meet is counted twice, which does not matter when zero is wanted.
        for (LONG y = 0; y < shown.height - kButtonRow; ++y)
            for (LONG x = shown.width - kEdge; x < shown.width; ++x)
                strays += at(x, y) != face ? 1 : 0;
        for (LONG y = shown.height - kButtonRow - kEdge; y < shown.height - kButtonRow; ++y)
            for (LONG x = 0; x < shown.width; ++x)
                strays += at(x, y) != face ? 1 : 0;
        EXPECT_EQ(strays, 0) << "the page runs past the picture's edge (" << shown.width << " x "
                             << shown.height << ")";
    }
}

TEST_F(UiCommandTest, FileDialogsPlayedByScripts) {
    const std::string script = Temp("files.script");
    // The backslashes are escaped twice, for C++ and for the script: the file holds two of them,
    // and the chosen path shows one.
    zelp::test::WriteHostFile(script, "type 1152 \"C:\\\\Users\\\\report.txt\"\nclick IDOK\n");
    HostResult r = RunHost({"ui", "files", "--save", "C:\\Users", "--script", script});
    EXPECT_EQ(r.status, 0) << r.both();
    EXPECT_NE(r.out.find("chosen C:\\Users\\report.txt"), std::string::npos) << r.out;
    // Without a script the dialog ends cancelled, which still counts as success.
    r = RunHost({"ui", "files", "--open", "C:\\Users"});
    EXPECT_EQ(r.status, 0) << r.both();
    EXPECT_NE(r.out.find("cancelled"), std::string::npos) << r.out;
    // Exactly one of --open and --save is needed: neither and both are refused.
    r = RunHost({"ui", "files", "C:\\Users"});
    EXPECT_EQ(r.status, 2) << r.both();
    r = RunHost({"ui", "files", "--open", "--save", "C:\\Users"});
    EXPECT_EQ(r.status, 2) << r.both();
}

} // namespace

} // namespace ui_command_test
