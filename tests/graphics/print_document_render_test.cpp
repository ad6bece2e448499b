// The built-in test document of zelphost print, printed on the sample
// printer as vector records (text as downloaded glyphs, so that the page
// picture draws it), its spool file drawn back into a raster, and the
// document's known drawings looked for where the document puts them.
// Tolerance: each spot is the mean grey of a block of 16 x 16 pixels, black
// below 40, white above 245, grey within 40 of 0x80.
#include "graphics/jobdecode/job_render.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using zelp::jobdecode::JobRaster;
using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace {

const std::string kPrinter = "ZELP Sample 186";
constexpr unsigned kBlock = 16;

// The mean red, green and blue of the block of side kBlock whose top left
// corner is (x, y); the block is cut at the raster's edges.
struct Mean {
    int r = 0, g = 0, b = 0;
};

Mean BlockMean(const JobRaster& raster, unsigned x, unsigned y) {
    unsigned long sum[3] = {0, 0, 0};
    unsigned count = 0;
    for (unsigned j = y; j < y + kBlock && j < raster.height; ++j) {
        for (unsigned i = x; i < x + kBlock && i < raster.width; ++i) {
            const std::uint8_t* p =
                raster.rgb.data() + (static_cast<std::size_t>(j) * raster.width + i) * 3;
            sum[0] += p[0];
            sum[1] += p[1];
            sum[2] += p[2];
            ++count;
        }
    }
    if (count == 0) {
        return Mean{255, 255, 255};
    }
    return Mean{static_cast<int>(sum[0] / count), static_cast<int>(sum[1] / count),
                static_cast<int>(sum[2] / count)};
}

// The grey level (mean of the channels) of the block centred on (x, y).
int GreyAt(const JobRaster& raster, unsigned x, unsigned y) {
    const Mean m = BlockMean(raster, x - kBlock / 2, y - kBlock / 2);
    return (m.r + m.g + m.b) / 3;
}

class PrintDocumentRenderTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add =
            RunHost({"printer", "add", kPrinter, "--driver-dir", ZELP_SOURCE_DIR "/data/sample",
                     "--libs", ZELP_BINARY_DIR "/lib"});
        ASSERT_EQ(add.status, 0) << add.both();
    }

    // Prints the document with one item set, and draws page 1 of job id.
    JobRaster PrintAndRender(const std::string& set, int id, unsigned* dpi) {
        const HostResult r = RunHost({"print", kPrinter, "--set", set});
        EXPECT_EQ(r.status, 0) << r.both();
        EXPECT_NE(r.out.find("16 of 16 drawings made\n"), std::string::npos) << r.out;
        const std::size_t at = r.out.find(" dpi\n");
        if (at != std::string::npos) {
            const std::size_t start = r.out.rfind(' ', at - 1);
            *dpi = static_cast<unsigned>(std::strtoul(r.out.c_str() + start + 1, nullptr, 10));
        }
        char name[64];
        std::snprintf(name, sizeof name, "C:\\Windows\\System32\\spool\\PRINTERS\\%05d.SPL", id);
        const std::string path = name;
        std::ifstream in(machine.Host(std::u16string(path.begin(), path.end())), std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>()};
        JobRaster raster;
        std::string why;
        EXPECT_TRUE(zelp::jobdecode::JobRenderPage(bytes.data(), bytes.size(), 1, &raster, &why))
            << set << ": " << why;
        return raster;
    }
};

TEST_F(PrintDocumentRenderTest, VectorPageShowsTheDocumentsDrawings) {
    unsigned dpi = 0;
    const JobRaster page = PrintAndRender("zdmHiddenFunc26=1", 1, &dpi);
    ASSERT_FALSE(page.rgb.empty());
    ASSERT_GE(dpi, 100u);
    std::size_t inked = 0;
    for (unsigned y = 0; y < page.height; y += kBlock) {
        for (unsigned x = 0; x < page.width; x += kBlock) {
            const Mean m = BlockMean(page, x, y);
            inked += m.r + m.g + m.b < 3 * 240 ? 1 : 0;
        }
    }
    EXPECT_GT(inked, 200u);
    // Spot checks at the document's drawings (tenths of an inch).
    const unsigned u = dpi / 10;
    // The black box, the grey band, and the margin outside the frame.
    EXPECT_LT(GreyAt(page, 11 * u, 45 * u), 40);
    EXPECT_NEAR(GreyAt(page, 38 * u, 38 * u), 0x80, 40);
    EXPECT_GT(GreyAt(page, u, u), 245);
    // The grey box clipped to a window: grey inside, white beside it.
    EXPECT_NEAR(GreyAt(page, 15 * u, 56 * u), 0x80, 40);
    EXPECT_GT(GreyAt(page, 8 * u, 56 * u), 245);
    // The black box clipped to two windows: only they are black.
    EXPECT_LT(GreyAt(page, 40 * u, 54 * u), 40);
    EXPECT_LT(GreyAt(page, 52 * u, 58 * u), 40);
    EXPECT_GT(GreyAt(page, 52 * u, 54 * u), 245);
    // The middle of the star filled by the winding rule.
    EXPECT_LT(GreyAt(page, 468 * u / 10, 454 * u / 10), 40);
    // The image is inked, the space right of it is not.
    EXPECT_LT(GreyAt(page, 7 * u + 32, 64 * u + 32), 240);
    EXPECT_GT(GreyAt(page, 7 * u + 96, 64 * u + 32), 245);
    // The heading's first letters, drawn from glyphs, are inked in their line.
    int darkest = 255;
    for (unsigned x = 7 * u; x < 12 * u; x += kBlock) {
        darkest = std::min(darkest, GreyAt(page, x, 10 * u - u / 2));
    }
    EXPECT_LT(darkest, 200);
}

} // namespace
