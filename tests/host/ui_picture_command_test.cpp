// zelphost ui picture and ui bmp on the sample printer.
#include "platform/user/window_picture.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using zelp::test::AddSamplePrinter;
using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace ui_picture_command_test {

namespace {

// Checks which bitmaps the ui picture command draws for a control and which files ui bmp accepts,
// by comparing printed lines, exit statuses and decoded pixels. Each test starts with the sample
// printer added, then passes settings as --set number=value, so one control can be drawn in
// several states without changing the fixture. Where the drawing itself matters, the PNG is read
// back and single pixels, differing pixels or pixels of one colour are examined.
const std::string kPrinter = "ZELP Sample 186";

class UiPictureCommandTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = AddSamplePrinter();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test reports
        // misleading errors about a printer that was not added.
        ASSERT_EQ(add.status, 0) << add.both();
    }
};

TEST_F(UiPictureCommandTest, ASingleChoiceShowsItsCurrentOptionsPicture) {
    const std::string png = machine.root() + "/nup.png";
    const HostResult r = RunHost({"ui", "picture", kPrinter, "1003", "2085", "--png", png});
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_EQ(r.out, "control 2085 of page 1003: 77 x 78, bitmaps 6245\n");
    const std::string bytes = zelp::test::ReadHostFile(png);
    zelp::platform::WindowPicture picture;
    ASSERT_TRUE(zelp::platform::DecodePicturePng(reinterpret_cast<const BYTE*>(bytes.data()),
                                                 bytes.size(), picture));
    // These must be ASSERTs: the lookup below uses 77 as the row length, and a smaller picture
    // would be read out of bounds.
    ASSERT_EQ(picture.width, 77);
    ASSERT_EQ(picture.height, 78);
    // The 40 x 40 picture centred: its sheet's frame at (18 + 4, 19 + 8), the
    // key colour around it showing the button face.
    auto at = [&](int x, int y) { return picture.pixels[static_cast<size_t>(y) * 77 + x]; };
    // Centring gives (77 - 40) / 2 = 18 and (78 - 40) / 2 = 19 in whole numbers, so the frame
    // starts at x 22 and y 27. The pixel at x 21 is just outside it and must match the corner.
    EXPECT_EQ(at(22, 27), 0x404040u);
    EXPECT_EQ(at(21, 27), at(0, 0));
    // Without this check the comparison above would also pass if the key colour had been painted
    // over the whole background.
    EXPECT_NE(at(0, 0), 0xCC0033u);
}

TEST_F(UiPictureCommandTest, EveryNupLayoutOfTheSampleHasItsPicture) {
    const std::string png = machine.root() + "/nup.png";
    const struct {
        const char* kind; // pages per sheet: a layout of another kind is hidden
        const char* layout;
        const char* bitmap;
    } layouts[] = {{"1", "UP2", "6245"},   {"1", "UP2R", "6246"}, {"1", "UP2T", "6291"},
                   {"2", "UP4", "6249"},   {"2", "UP4R", "6250"}, {"2", "UP4LD", "6248"},
                   {"2", "UP4DL", "6247"}, {"3", "UP9", "6257"},  {"3", "UP9R", "6258"},
                   {"3", "UP9LD", "6256"}, {"3", "UP9DL", "6255"}};
    for (const auto& l : layouts) {
        // Both settings are given because the layout counts only under its own kind. The row with
        // UP4R passes 91=2 and 92=UP4R and must print bitmaps 6250.
        const HostResult r = RunHost({"ui", "picture", kPrinter, "1003", "2085", "--set",
                                      std::string("91=") + l.kind, "--set",
                                      std::string("92=") + l.layout, "--png", png});
        ASSERT_EQ(r.status, 0) << r.both();
        EXPECT_EQ(r.out,
                  std::string("control 2085 of page 1003: 77 x 78, bitmaps ") + l.bitmap + "\n");
    }
    // A four-up layout while the list says two pages is not offered.
    const HostResult other = RunHost({"ui", "picture", kPrinter, "1003", "2085", "--set", "91=1",
                                      "--set", "92=UP4", "--png", png});
    // Having no picture to show is not an error: the command still succeeds and says so in its
    // output.
    ASSERT_EQ(other.status, 0) << other.both();
    EXPECT_EQ(other.out, "control 2085 of page 1003: 77 x 78, no option pictures\n");
}

TEST_F(UiPictureCommandTest, ControlsWithoutOptionPicturesAndWrongOperands) {
    const std::string png = machine.root() + "/printer.png";
    // The extension beside the printer picture offers the large-capacity
    // tank only while it is installed; the printer picture is its body
    // alone while no unit is installed.
    const HostResult none = RunHost({"ui", "picture", kPrinter, "1002", "3203", "--png", png});
    ASSERT_EQ(none.status, 0) << none.both();
    EXPECT_EQ(none.out, "control 3203 of page 1002: 160 x 120, no option pictures\n");
    EXPECT_EQ(RunHost({"ui", "picture", kPrinter, "1002", "2056", "--png", png}).out,
              "control 2056 of page 1002: 160 x 120, bitmaps 7941\n");
    EXPECT_EQ(RunHost({"ui", "picture", kPrinter, "1002", "2067", "--png", png}).out,
              "control 2067 of page 1002: 160 x 120, bitmaps 7413\n");
    // A well-formed number that names no control gives 1, while an operand that is not a number,
    // or a missing --png, gives 2.
    EXPECT_EQ(RunHost({"ui", "picture", kPrinter, "1002", "9", "--png", png}).status, 1);
    EXPECT_EQ(RunHost({"ui", "picture", kPrinter, "1002", "x", "--png", png}).status, 2);
    EXPECT_EQ(RunHost({"ui", "picture", kPrinter, "1002", "2067"}).status, 2);
}

TEST_F(UiPictureCommandTest, BitmapFilesAcceptedOrRefusedWithTheReason) {
    // Builds a 14-byte file header and a 40-byte info header: header size at 14, width at 18,
    // height at 22, planes at 26 and bit count at 28. Copying two bytes of the int bits takes its
    // low half, which relies on a little-endian host. The 64 zero bytes are ample pixel data for 4
    // x 2 at 24 bits, where each row is 12 bytes and both need 24.
    auto file = [](int headerSize, int width, int height, int bits) {
        std::string b(54, '\0');
        b[0] = 'B', b[1] = 'M';
        std::memcpy(&b[14], &headerSize, 4);
        std::memcpy(&b[18], &width, 4);
        std::memcpy(&b[22], &height, 4);
        b[26] = 1;
        std::memcpy(&b[28], &bits, 2);
        return b + std::string(64, '\0');
    };
    // A negative height marks a bitmap stored top row first, so -2 is accepted and reported as 2
    // rows. Each refused case spoils one field only, which ties the message to that field.
    struct Case {
        std::string bytes;
        int status;
        const char* says;
    } const cases[] = {
        {file(40, 4, 2, 24), 0, "accepted: 4 x 2 pixels"},
        {file(40, 4, -2, 24), 0, "accepted: 4 x 2 pixels"},
        {file(12, 4, 2, 24), 1, "refused: its header is not the 40-byte BITMAPINFOHEADER"},
        {file(40, 4, 0, 24), 1, "refused: the height is not between 1 and 16384 rows"},
        {file(40, 4, 2, 7), 1, "refused: the bit count is not 1, 4, 8, 16, 24 or 32"},
    };
    const std::string host = machine.root() + "/c/windows/temp/user.bmp";
    for (const Case& c : cases) {
        zelp::test::WriteHostFile(host, c.bytes);
        const HostResult r = RunHost({"ui", "bmp", "C:\\Windows\\Temp\\user.bmp"});
        EXPECT_EQ(r.status, c.status) << r.both();
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
    const HostResult missing = RunHost({"ui", "bmp", "C:\\Windows\\Temp\\none.bmp"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("cannot be opened"), std::string::npos) << missing.out;
}

} // namespace

namespace {

zelp::platform::WindowPicture ReadPng(const std::string& path) {
    const std::string bytes = zelp::test::ReadHostFile(path);
    zelp::platform::WindowPicture picture;
    EXPECT_TRUE(zelp::platform::DecodePicturePng(reinterpret_cast<const BYTE*>(bytes.data()),
                                                 bytes.size(), picture));
    return picture;
}

} // namespace

TEST_F(UiPictureCommandTest, APagePictureShowsTheWatermarkAsSet) {
    const std::string plain = machine.root() + "/plain.png";
    const std::string marked = machine.root() + "/marked.png";
    const std::vector<std::string> base = {"ui",   "picture",        kPrinter, "1002",
                                           "2039", "--page-picture", "6001"};
    // The caller's settings go after the shared ones, and a later --set of the same number wins,
    // so 48=0 replaces 48=4961. The sizes come from A4: 297 mm / 25.4 * 600 rounds to 7016 and 210
    // mm / 25.4 * 600 to 4961.
    auto run = [&](const std::string& png, std::vector<std::string> sets) {
        std::vector<std::string> argv = base;
        // The paper's dots of A4 at 600 dpi: the printer's own are 0 here,
        // and a preview without a scale is skipped.
        argv.insert(argv.end(),
                    {"--png", png, "--set", "47=7016", "--set", "48=4961", "--set", "117=1",
                     "--set", "929=DRAFT", "--set", "937=100", "--set", "946=72"});
        for (const std::string& s : sets)
            argv.insert(argv.end(), {"--set", s});
        return RunHost(argv);
    };
    const std::string unscaled = machine.root() + "/unscaled.png";
    const HostResult off = run(plain, {"60=0"});
    ASSERT_EQ(off.status, 0) << off.both();
    EXPECT_NE(off.out.find("bitmaps 6001"), std::string::npos) << off.out;
    const HostResult on = run(marked, {"60=1"});
    ASSERT_EQ(on.status, 0) << on.both();
    const auto a = ReadPng(plain);
    const auto b = ReadPng(marked);
    // The loop indexes both pictures by the size of the first, so unequal sizes must stop the test
    // here.
    ASSERT_EQ(a.pixels.size(), b.pixels.size());
    // The text is black; it changes only pixels inside the picture.
    int black = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        if (a.pixels[i] != b.pixels[i]) {
            EXPECT_EQ(b.pixels[i], 0u) << i;
            ++black;
        }
    // A lower bound is needed because two identical pictures would pass the loop without a single
    // check.
    EXPECT_GT(black, 5);

    // The watermark is on but one paper size is 0, so the command must succeed and leave the page
    // exactly as in the plain picture.
    const HostResult skipped = run(unscaled, {"60=1", "48=0"});
    ASSERT_EQ(skipped.status, 0) << skipped.both();
    EXPECT_EQ(ReadPng(unscaled).pixels, a.pixels);
}

TEST_F(UiPictureCommandTest, TheCopyProtectionColourSampleAndATrayLabel) {
    const std::string png = machine.root() + "/copy.png";
    const HostResult r = RunHost({"ui", "picture", kPrinter, "4017", "2931", "--page-picture",
                                  "6002", "--set", "47=7016", "--set", "48=4961", "--set", "79=1",
                                  "--set", "512=1", "--set", "513=5", "--png", png});
    ASSERT_EQ(r.status, 0) << r.both();
    const auto picture = ReadPng(png);
    int red = 0;
    for (DWORD p : picture.pixels)
        red += p == 0xFF0000u ? 1 : 0;
    // The exact count, 66 * 48 = 3168, fails if the sample is a pixel too large or small, or if
    // other pure red appears. It does not check where the sample lies.
    EXPECT_EQ(red, 66 * 48);

    const HostResult label =
        RunHost({"ui", "picture", kPrinter, "1043", "2754", "--png", machine.root() + "/l.png"});
    ASSERT_EQ(label.status, 0) << label.both();
    EXPECT_NE(label.out.find("tray label of tray 0"), std::string::npos) << label.out;

    // 6245 is a bitmap control 2085 shows above, yet it is refused as a page picture. The next two
    // calls fail on a setting whose number is not numeric and on a value that setting 60 does not
    // take.
    EXPECT_EQ(
        RunHost({"ui", "picture", kPrinter, "1002", "2039", "--page-picture", "6245", "--png", png})
            .status,
        2);
    EXPECT_EQ(
        RunHost({"ui", "picture", kPrinter, "1002", "2039", "--set", "x=1", "--png", png}).status,
        2);
    EXPECT_EQ(
        RunHost({"ui", "picture", kPrinter, "1002", "2039", "--set", "60=sideways", "--png", png})
            .status,
        2);
}

} // namespace ui_picture_command_test
