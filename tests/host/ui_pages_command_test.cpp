// zelphost ui pages and ui controls on the sample printer.
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include "platform/user/window_picture.h"

#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>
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

// Control id to whether it is out of sight, one a line of `out` that the
// pattern matches (its first group the id): as `ui controls` reports it (a
// "yes" in the hidden column, the pattern's second group) or in the window
// tree of the page opened as the interface opens it (`ui page` with a dump:
// a window line that says "hidden").
std::map<int, bool> HiddenControls(const std::string& out, const std::regex& pattern) {
    std::map<int, bool> hidden;
    std::istringstream in(out);
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
        if (std::regex_search(line, m, pattern)) {
            hidden[std::stoi(m[1].str())] = m.size() > 2 && m[2].matched
                                                ? m[2].str() == "yes"
                                                : line.find(" hidden") != std::string::npos;
        }
    }
    return hidden;
}
const std::regex kReportedRow(R"re(^(\d+)\t[^\t]*\t[^\t]*\t[^\t]*\t[^\t]*\t[^\t]*\t(yes|no)\t)re");
const std::regex kWindowLine(R"re(^\s{4}\S+ (\d+) )re");

// What `ui controls` tells of each control is what a person sees on the
// page: a control the page keeps out of sight is reported hidden, on every
// page of both samples' document sheets.
TEST_F(UiPagesCommandTest, ControlsAreReportedAsThePageShowsThem) {
    const std::string colour = "ZELP Sample 186 C";
    const HostResult add =
        RunHost({"printer", "add", colour, "--driver-dir", ZELP_SOURCE_DIR "/data/sample-color",
                 "--libs", ZELP_BINARY_DIR "/lib"});
    ASSERT_EQ(add.status, 0) << add.both();
    const std::string script = machine.root() + "/dump.script";
    zelp::test::WriteHostFile(script, "dump\n");
    const std::regex pageRow(R"re((?:^|\n)(\d+)\t)re");
    for (const std::string& printer : {kPrinter, colour}) {
        const HostResult pages = RunHost({"ui", "pages", printer});
        ASSERT_EQ(pages.status, 0) << pages.both();
        std::vector<std::string> ids;
        for (std::sregex_iterator i(pages.out.begin(), pages.out.end(), pageRow), end; i != end;
             ++i)
            ids.push_back((*i)[1].str());
        ASSERT_FALSE(ids.empty()) << pages.out;
        for (const std::string& id : ids) {
            SCOPED_TRACE(printer + " page " + id);
            const HostResult controls = RunHost({"ui", "controls", printer, id});
            ASSERT_EQ(controls.status, 0) << controls.both();
            const HostResult shown = RunHost({"ui", "page", printer, id, "--script", script});
            ASSERT_EQ(shown.status, 0) << shown.both();
            const std::map<int, bool> seen = HiddenControls(shown.out, kWindowLine);
            const std::map<int, bool> reported = HiddenControls(controls.out, kReportedRow);
            ASSERT_FALSE(reported.empty()) << controls.out;
            for (const auto& [control, hidden] : reported) {
                const auto window = seen.find(control);
                if (window == seen.end())
                    continue; // no window of its own on this page
                EXPECT_EQ(hidden, window->second) << "control " << control;
            }
        }
    }
}

} // namespace

} // namespace ui_pages_command_test
