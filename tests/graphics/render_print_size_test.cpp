// The page picture of a page printed on another print size: the driver
// draws on the application's paper and names the print size with the
// printer's fit; the picture is the print size's page with the drawing
// scaled onto it, as the printer prints it.
#include "graphics/gr_records.h"
#include "graphics/gr_stream.h"
#include "graphics/jobdecode/job_print_size.h"
#include "graphics/jobdecode/job_render.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace render_print_size_test {

namespace {

using zelp::jobdecode::JobRaster;

// At 4 dpi an A4 page (the sheet less the printer's margins) is 31 x 45
// pixels and an A5 page 21 x 31.
constexpr unsigned kDpi = 4;
constexpr std::uint32_t kA4Width = 31, kA4Height = 45;

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

void Packet(std::vector<std::uint8_t>& out, std::uint8_t type, const std::vector<std::uint8_t>& b) {
    out.push_back(type);
    out.insert(out.end(), 3, 0);
    Put32(out, static_cast<std::uint32_t>(b.size()));
    out.insert(out.end(), b.begin(), b.end());
}

// A black filled rectangle, left, top, right and bottom in pixels.
void BlackBox(std::vector<std::uint8_t>& records, std::uint32_t l, std::uint32_t t, std::uint32_t r,
              std::uint32_t b) {
    records.insert(records.end(), {kRecRectangle, 0, kRectFilled, 0});
    Put32(records, kRectRecordBytes);
    for (std::uint32_t v : {l, t, r, b, l, t, r, b}) {
        Put32(records, v);
    }
}

// A job of one page of width x height pixels at 4 dpi under the page header
// text: a black box at the top left and a black bar along the bottom.
std::vector<std::uint8_t> Job(const std::string& pageHeader, std::uint32_t width,
                              std::uint32_t height) {
    std::vector<std::uint8_t> records = {kRecPageStart, 0, 0, 0};
    Put32(records, width);
    Put32(records, height);
    records.insert(records.end(), {kDpi, 0, kDpi, 0});
    records.insert(records.end(), {kRecBrush, 8, 1, 0, 0, 0, 0, 0}); // black foreground
    BlackBox(records, 3, 3, 15, 15);
    BlackBox(records, 0, height - 6, width, height);
    records.insert(records.end(), {kRecPageEnd, 0, 0, 0});
    std::vector<std::uint8_t> job;
    Packet(job, kPacketJobHeader, {'@', 'P', 'J', 'L', '\r', '\n'});
    Packet(job, kPacketPageHeader, std::vector<std::uint8_t>(pageHeader.begin(), pageHeader.end()));
    Packet(job, kPacketEmpty, {});
    Packet(job, kPacketRecords, records);
    return job;
}

// The picture as rows of '#' (ink), '.' (paper) and '+' (a pixel the
// fitting shared between ink and paper).
std::vector<std::string> Rows(const JobRaster& raster) {
    std::vector<std::string> rows;
    for (std::uint32_t y = 0; y < raster.height; ++y) {
        std::string row;
        for (std::uint32_t x = 0; x < raster.width; ++x) {
            const std::uint8_t* p = raster.rgb.data() + (y * raster.width + x) * 3;
            const int grey = (p[0] + p[1] + p[2]) / 3;
            row += grey < 64 ? '#' : grey > 192 ? '.' : '+';
        }
        rows.push_back(row);
    }
    return rows;
}

JobRaster Render(const std::vector<std::uint8_t>& job) {
    JobRaster raster;
    std::string why;
    EXPECT_TRUE(zelp::jobdecode::JobRenderPage(job.data(), job.size(), 1, &raster, &why)) << why;
    return raster;
}

constexpr const char* kA5Header = "@PJL SET PAPER=A5\r\n@PJL SET SCALETYPE=PAPERDEFSCALE\r\n"
                                  "@PJL SET MEDIASOURCE=AUTO\r\n";

} // namespace

// An A4 page fitted onto A5: the A5 page, the drawing scaled by 21/31 and
// centred (one row of paper is left over, below); the box's edge columns
// are half ink.
TEST(RenderPrintSize, APageFittedOntoASmallerPrintSizeIsScaledOntoIt) {
    const JobRaster raster = Render(Job(kA5Header, kA4Width, kA4Height));
    EXPECT_EQ(raster.fittedTo, "A5");
    const std::vector<std::string> expected = {
        ".....................", //
        ".....................", //
        "..+#######+..........", //
        "..+#######+..........", //
        "..+#######+..........", //
        "..+#######+..........", //
        "..+#######+..........", //
        "..+#######+..........", //
        "..+#######+..........", //
        "..+#######+..........", //
        ".....................", //
        ".....................", //
        ".....................", //
        ".....................", //
        ".....................", //
        ".....................", //
        ".....................", //
        ".....................", //
        ".....................", //
        ".....................", //
        ".....................", //
        ".....................", //
        ".....................", //
        ".....................", //
        ".....................", //
        ".....................", //
        "#####################", //
        "#####################", //
        "#####################", //
        "#####################", //
        ".....................", //
    };
    EXPECT_EQ(Rows(raster), expected);
}

// Where the page is drawn as it prints, the picture is the drawn page: no
// fit asked, the print size the page already has, a paper the printer does
// not know, or a landscape page on its own paper turned.
TEST(RenderPrintSize, APageThatNeedsNoFittingIsDrawnAsItIs) {
    struct Case {
        const char* header;
        std::uint32_t width, height;
    } cases[] = {
        {"@PJL SET PAPER=A5\r\n", kA4Width, kA4Height},
        {"@PJL SET PAPER=A4\r\n@PJL SET SCALETYPE=PAPERDEFSCALE\r\n", kA4Width, kA4Height},
        {"@PJL SET PAPER=A4\r\n@PJL SET SCALETYPE=PAPERDEFSCALE\r\n", kA4Height, kA4Width},
        {"@PJL SET PAPER=POSTCARD\r\n@PJL SET SCALETYPE=PAPERDEFSCALE\r\n", kA4Width, kA4Height},
        {"@PJL SET PAPER=A5\r\n@PJL SET SCALETYPE=PAPERSCALE\r\n", kA4Width, kA4Height},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        const JobRaster raster = Render(Job(c.header, c.width, c.height));
        EXPECT_EQ(raster.width, c.width);
        EXPECT_EQ(raster.height, c.height);
        EXPECT_EQ(raster.fittedTo, "");
    }
}

// The print sizes the page header can name, and a custom size in 1/720
// inch (200 x 250 mm, a pixel narrower than the driver's own page of it), as
// the printer's pages at 600 dpi; a landscape page is fitted onto
// its print size turned.
TEST(RenderPrintSize, PrintSizesAreThePrintersPages) {
    struct Case {
        const char* header;
        std::uint32_t width, height;
    } cases[] = {
        {"@PJL SET PAPER=A5\r\n", 3298, 4763},
        {"@PJL SET PAPER=A4\r\n", 4763, 6818},
        {"@PJL SET PAPER=A3\r\n", 6818, 9723},
        {"@PJL SET PAPER=LETTER\r\n", 4902, 6402},
        {"@PJL SET PAPER=LEDGER\r\n", 6402, 10002},
        {"@PJL SET PAPER=CUSTOM\r\n@PJL SET PAPERWIDTH=5668\r\n@PJL SET PAPERLENGTH=7086\r\n", 4525,
         5707},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        zelp::jobdecode::JobPageSetup setup;
        const std::string text = c.header;
        zelp::jobdecode::JobReadPageSetup(reinterpret_cast<const std::uint8_t*>(text.data()),
                                          text.size(), &setup);
        std::uint32_t w = 0, h = 0;
        ASSERT_TRUE(zelp::jobdecode::JobPrintablePage(setup, 600, 600, &w, &h));
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
    const std::string turned = std::string(kA5Header);
    const JobRaster raster = Render(Job(turned, kA4Height, kA4Width));
    EXPECT_EQ(raster.fittedTo, "A5");
    EXPECT_EQ(raster.width, 31u);
    EXPECT_EQ(raster.height, 21u);
}

} // namespace render_print_size_test
