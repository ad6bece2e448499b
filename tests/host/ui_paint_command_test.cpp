// zelphost ui dialog --sheet --png and ui files on the sample printer's
// machine: templates as the pages of a sheet, pictures as PNG files, and the
// classic file dialogs played by scripts.
#include "platform/propsheet_host.h"
#include "platform/window_picture.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace {

// Runs the ui dialog and ui files commands against a throwaway machine and judges them by exit
// status, printed text and the PNG files they leave behind. The fixture first puts the property
// sheet host and the sample printer on that machine, since the dialog commands name that printer.
// Output pictures and scripts go to the test temp directory under fixed names, and pictures are
// decoded again so that their sizes can be compared.
const std::string kPrinter = "ZELP Sample 186";
const std::string kSample = std::string(ZELP_SOURCE_DIR) + "/data/sample";
const std::string kLibs = std::string(ZELP_BINARY_DIR) + "/lib";

class UiPaintCommandTest : public MachineTest {
  protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(zelp::platform::InstallPropertySheetHost(machine.root(), &why)) << why;
        const HostResult add =
            RunHost({"printer", "add", kPrinter, "--driver-dir", kSample, "--libs", kLibs});
        ASSERT_EQ(add.status, 0) << add.both();
    }
    std::string Temp(const char* name) const {
        return std::string(::testing::TempDir()) + "/" + name;
    }
};

zelp::platform::WindowPicture ReadPicture(const std::string& path) {
    const std::string bytes = zelp::test::ReadHostFile(path);
    zelp::platform::WindowPicture picture;
    std::string why;
    // EXPECT is used because ASSERT only compiles in a function returning void. A file that fails
    // to decode is therefore recorded as a failure, and the caller still goes on with whatever the
    // picture holds.
    EXPECT_TRUE(zelp::platform::DecodePicturePng(reinterpret_cast<const BYTE*>(bytes.data()),
                                                 bytes.size(), picture, &why))
        << why;
    return picture;
}

TEST_F(UiPaintCommandTest, TemplatesAsPagesOfASheetAndItsPicture) {
    const std::string png = Temp("sheet.png");
    // Naming 4006 twice is deliberate: one template serves as two pages, which is what count=2
    // below checks.
    HostResult r = RunHost({"ui", "dialog", kPrinter, "4006", "4006", "--sheet", "--png", png});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_NE(r.out.find("\"ZELP Sample 186 Properties\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("SysTabControl32"), std::string::npos) << r.out;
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
    // Status 2 answers a command line that does not fit together, while status 1 below answers a
    // well-formed one whose template 4999 cannot be found.
    EXPECT_EQ(r.status, 2) << r.both();
    r = RunHost({"ui", "dialog", kPrinter, "4006", "4999", "--sheet"});
    EXPECT_EQ(r.status, 1) << r.both();
    EXPECT_NE(r.err.find("no dialog template 4999"), std::string::npos) << r.err;
}

TEST_F(UiPaintCommandTest, FileDialogsPlayedByScripts) {
    const std::string script = Temp("files.script");
    // After C++ unescaping the script still holds doubled backslashes inside its quotes, and the
    // expected output shows each pair read as one: C:\\Users becomes C:\Users.
    zelp::test::WriteHostFile(script, "type 1152 \"C:\\\\Users\\\\report.txt\"\nclick IDOK\n");
    HostResult r = RunHost({"ui", "files", "--save", "C:\\Users", "--script", script});
    EXPECT_EQ(r.status, 0) << r.both();
    EXPECT_NE(r.out.find("chosen C:\\Users\\report.txt"), std::string::npos) << r.out;
    // With no script nobody answers the dialog, so it ends as cancelled, which still counts as
    // success.
    r = RunHost({"ui", "files", "--open", "C:\\Users"});
    EXPECT_EQ(r.status, 0) << r.both();
    EXPECT_NE(r.out.find("cancelled"), std::string::npos) << r.out;
    // Exactly one of --open and --save is needed: neither and both are each refused with 2.
    r = RunHost({"ui", "files", "C:\\Users"});
    EXPECT_EQ(r.status, 2) << r.both();
    r = RunHost({"ui", "files", "--open", "--save", "C:\\Users"});
    EXPECT_EQ(r.status, 2) << r.both();
}

} // namespace
