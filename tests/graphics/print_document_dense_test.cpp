// The dense report document of zelphost print (--document dense), printed
// on the sample printer in vector mode (text as downloaded glyphs) and in
// image-print mode, its spool file decoded (a page header for every page)
// and its last page drawn back: the body text, the notes and the log lines
// are inked in their lines and not beside them, the table's header row is
// shaded, and the photo shows its sky, sun and field where it was put.
// Tolerances: grey levels are means of square blocks (the sample printer is
// a monochrome machine: its pictures are grey); a text line's share of
// pixels darker than mid grey lies between 2% and 45%.
#include "build_paths.h"
#include "graphics/gr_stream.h"
#include "graphics/jobdecode/job_decode.h"
#include "graphics/jobdecode/job_render.h"
#include "host/print_document.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using zelp::host::DenseLayout;
using zelp::jobdecode::JobRaster;
using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace print_document_dense_test {

namespace {

const std::string kPrinter = "ZELP Sample 186";
constexpr int kPages = 2;
constexpr double kPointsPerInch = 72;

struct Mode {
    const char* name;
    const char* set;
};
const Mode kModes[] = {{"vector", "zdmHiddenFunc26=1"}, {"image print", "zdmImagePrint=1"}};

// A page as printed, with its resolution, to measure in points.
struct Page {
    JobRaster raster;
    unsigned dpi = 0;

    unsigned X(double points) const {
        return static_cast<unsigned>(std::lround(points * dpi / kPointsPerInch));
    }
    // The mean grey of the square of side points centred on (x, y) points.
    int Grey(double x, double y, double side) const {
        const unsigned half = X(side / 2);
        unsigned long sum = 0, count = 0;
        for (unsigned j = X(y) - half; j < X(y) + half && j < raster.height; ++j) {
            for (unsigned i = X(x) - half; i < X(x) + half && i < raster.width; ++i) {
                const std::uint8_t* p =
                    raster.rgb.data() + (static_cast<std::size_t>(j) * raster.width + i) * 3;
                sum += (306u * p[0] + 601u * p[1] + 117u * p[2]) >> 10;
                ++count;
            }
        }
        return count == 0 ? 255 : static_cast<int>(sum / count);
    }
    // The share of pixels darker than mid grey in a rectangle of points.
    double Ink(double left, double top, double right, double bottom) const {
        unsigned long dark = 0, count = 0;
        for (unsigned j = X(top); j < X(bottom) && j < raster.height; ++j) {
            for (unsigned i = X(left); i < X(right) && i < raster.width; ++i) {
                const std::uint8_t* p =
                    raster.rgb.data() + (static_cast<std::size_t>(j) * raster.width + i) * 3;
                dark += p[0] + p[1] + p[2] < 3 * 128 ? 1 : 0;
                ++count;
            }
        }
        return count == 0 ? 0 : static_cast<double>(dark) / count;
    }
    // A point of the photo (in its own pixels) on the page.
    double PhotoX(double px) const {
        return DenseLayout::kPhotoLeft +
               px * DenseLayout::kPhotoWidth / zelp::host::kDensePhotoWidth;
    }
    double PhotoY(double py) const {
        return DenseLayout::kPhotoTop +
               py * DenseLayout::kPhotoHeight / zelp::host::kDensePhotoHeight;
    }
};

unsigned NumberAfter(const std::string& out, const std::string& before) {
    const std::size_t at = out.find(before);
    return at == std::string::npos
               ? 0
               : static_cast<unsigned>(std::strtoul(out.c_str() + at + before.size(), nullptr, 10));
}

class PrintDocumentDenseTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add =
            RunHost({"printer", "add", kPrinter, "--driver-dir", ZELP_SOURCE_DIR "/data/sample",
                     "--libs", ZELP_BINARY_DIR "/lib"});
        ASSERT_EQ(add.status, 0) << add.both();
    }
};

TEST_F(PrintDocumentDenseTest, PrintsDecodesAndRendersInBothModes) {
    int job = 0;
    for (const Mode& mode : kModes) {
        SCOPED_TRACE(mode.name);
        ++job;
        const HostResult r = RunHost({"print", kPrinter, "--document", "dense", "--pages",
                                      std::to_string(kPages), "--set", mode.set, "--verbose"});
        ASSERT_EQ(r.status, 0) << r.both();
        EXPECT_NE(r.out.find("\"ZELP report document\""), std::string::npos) << r.out;
        // Every drawing of every page is made.
        EXPECT_NE(r.out.find("page 2 of 2 sent"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(": 9 of 9 drawings made; document events"), std::string::npos)
            << r.out;
        EXPECT_EQ(r.out.find("refused"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("spooled: 2 pages"), std::string::npos) << r.out;
        char name[64];
        std::snprintf(name, sizeof name, "C:\\Windows\\System32\\spool\\PRINTERS\\%05d.SPL", job);
        const std::string path = name;
        std::ifstream in(machine.Host(std::u16string(path.begin(), path.end())), std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty());
        const auto listing = zelp::jobdecode::JobDecodeStream(bytes.data(), bytes.size());
        ASSERT_TRUE(listing.ok) << listing.fault;
        int headers = 0;
        for (const auto& item : listing.items) {
            headers +=
                item.kind == zelp::jobdecode::JobItemKind::Packet && item.code == kPacketPageHeader
                    ? 1
                    : 0;
        }
        EXPECT_EQ(headers, kPages);

        Page page;
        page.dpi = NumberAfter(r.out, " pixels at ");
        ASSERT_GE(page.dpi, 300u) << r.out;
        std::string why;
        ASSERT_TRUE(
            zelp::jobdecode::JobRenderPage(bytes.data(), bytes.size(), kPages, &page.raster, &why))
            << why;
        ASSERT_GT(page.raster.height, page.X(765));
        // Text: the first body line, a line of notes and a log line are
        // inked; the margin left of them is paper.
        const double body = DenseLayout::kBodyBaseline;
        for (const double baseline : {body, 628.0, 704.0}) {
            SCOPED_TRACE(baseline);
            const double ink = page.Ink(DenseLayout::kBodyLeft, baseline - 7, 400, baseline + 2);
            EXPECT_GT(ink, 0.02);
            EXPECT_LT(ink, 0.45);
        }
        EXPECT_EQ(page.Ink(10, 50, 50, 760), 0.0);
        // The title's line and the table's shaded header row (between its
        // words).
        EXPECT_GT(page.Ink(54, 22, 300, 36), 0.05);
        EXPECT_NEAR(page.Grey(180, 240, 4), 0xDD, 24);
        // The photo: a mid-grey sky, the sun lighter, the field below
        // darker, the building's windows darker still; white beyond it.
        const int sky = page.Grey(page.PhotoX(60), page.PhotoY(40), 8);
        const int sun = page.Grey(page.PhotoX(455), page.PhotoY(95), 8);
        const int field = page.Grey(page.PhotoX(450), page.PhotoY(370), 8);
        EXPECT_GT(sky, 120);
        EXPECT_LT(sky, 215);
        EXPECT_GT(sun, sky + 30);
        EXPECT_LT(field, sky - 20);
        EXPECT_LT(page.Grey(page.PhotoX(138), page.PhotoY(212), 2), field);
        EXPECT_GT(
            page.Grey(DenseLayout::kPhotoLeft + DenseLayout::kPhotoWidth + 10, page.PhotoY(200), 6),
            250);
    }
}

TEST_F(PrintDocumentDenseTest, UnknownDocumentIsAUsageError) {
    const HostResult r = RunHost({"print", kPrinter, "--document", "thick"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--document takes test or dense, not 'thick'"), std::string::npos)
        << r.err;
}

} // namespace

} // namespace print_document_dense_test
