// zelphost ui pages and ui controls on the sample printer.
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include "platform/user/window_picture.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

using zelp::test::AddSamplePrinter;
using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace ui_pages_command_test {

namespace {

const std::string kPrinter = "ZELP Sample 186";
// Colours at least of a drawn page: face, text, edit fields, frames.
constexpr std::size_t kDrawnColours = 3;

class UiPagesCommandTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
    }
};

TEST_F(UiPagesCommandTest, DocumentAndDeviceSheets) {
    const HostResult document = RunHost({"ui", "pages", kPrinter});
    ASSERT_EQ(document.status, 0) << document.both();
    EXPECT_NE(document.out.find("1001\tZPD_IDD_PRESET\t0x0001"), std::string::npos) << document.out;
    EXPECT_EQ(document.out.find("ZPD_IDD_DIALOG_OPTION"), std::string::npos);
    const HostResult device = RunHost({"ui", "pages", kPrinter, "--device"});
    ASSERT_EQ(device.status, 0) << device.both();
    EXPECT_NE(device.out.find("1011\tZPD_IDD_DIALOG_OPTION"), std::string::npos) << device.out;
    EXPECT_EQ(device.out.find("ZPD_IDD_PRESET\t"), std::string::npos);
}

TEST_F(UiPagesCommandTest, ControlsOfAPageByIdOrName) {
    const HostResult byId = RunHost({"ui", "controls", kPrinter, "1001"});
    ASSERT_EQ(byId.status, 0) << byId.both();
    EXPECT_NE(byId.out.find("page 1001 ZPD_IDD_PRESET\n"), std::string::npos) << byId.out; // opened
    // The spin takes its edit's node; the copies edit shows its item.
    EXPECT_NE(byId.out.find("2030\tZPD_IDC_PRESET_SPIN_COPIES\t23\t"), std::string::npos)
        << byId.out;
    const HostResult byName = RunHost({"ui", "controls", kPrinter, "ZPD_IDD_PRESET"});
    EXPECT_EQ(byName.out, byId.out);
    const HostResult missing = RunHost({"ui", "controls", kPrinter, "9999"});
    EXPECT_EQ(missing.status, 2) << missing.both();
}

// The picture of a sheet's page and of a dialog a page opens shows the
// page: its texts and edits draw more than the face colour.
TEST_F(UiPagesCommandTest, PictureOfAPage) {
    for (const char* page : {"1001", "1019", "1024"}) {
        SCOPED_TRACE(page);
        const std::string png = machine.root() + "/page" + page + ".png";
        const HostResult r = RunHost({"ui", "controls", kPrinter, page, "--png", png});
        ASSERT_EQ(r.status, 0) << r.both();
        const std::string bytes = zelp::test::ReadHostFile(png);
        ASSERT_GT(bytes.size(), 8u);
        EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        zelp::platform::WindowPicture picture;
        ASSERT_TRUE(zelp::platform::DecodePicturePng(reinterpret_cast<const BYTE*>(bytes.data()),
                                                     bytes.size(), picture));
        const std::set<DWORD> colours(picture.pixels.begin(), picture.pixels.end());
        EXPECT_GT(colours.size(), kDrawnColours);
    }
}

} // namespace

} // namespace ui_pages_command_test
