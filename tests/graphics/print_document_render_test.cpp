// The built-in test document of zelphost print, printed on the sample
// printer in vector mode (text as downloaded glyphs, so that the page
// picture draws it) and in image-print mode (drawn band by band into the
// driver's banding bitmap), its spool file drawn back into a raster, and
// the picture compared with the engine's own drawing of the same calls on
// a page-size bitmap.
// Tolerances: for the spot checks, each spot is the mean grey of a block of
// 16 x 16 pixels, black below 40, white above 245, grey within 40 of 0x80.
// For the whole page, the grey levels of both pictures are blurred into
// means of 4 x 4 pixel blocks; a block differs when no block of the other
// picture within one block of it (a dilation) is within 48 grey levels of
// it.  At most 1% of the blocks inked in either picture may differ over the
// page, and at most 25% in any tile of a quarter inch with 16 inked blocks
// or more (glyph edges, the tips of the star and wide joins are rasterized
// apart by the two).
#include "build_paths.h"
#include "graphics/jobdecode/job_decode.h"
#include "graphics/jobdecode/job_render.h"
#include "host/print_document.h"
#include "platform/gdi/gdi_engine.h"
#include "platform/gdi/gdi_host.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using zelp::jobdecode::JobRaster;
using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace print_document_render_test {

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

// A picture's grey levels (the sample printer is a monochrome machine,
// which sends 24-bit pictures as grey), blurred into the means of blocks of
// 4 x 4 pixels.
struct Blurred {
    static constexpr unsigned kSide = 4;
    unsigned width = 0, height = 0; // in blocks
    std::vector<std::uint8_t> grey;

    // rgbAt(x, y) gives the red, green and blue of a pixel.
    template <class RgbAt> Blurred(unsigned pixelsWide, unsigned pixelsHigh, RgbAt rgbAt) {
        width = (pixelsWide + kSide - 1) / kSide;
        height = (pixelsHigh + kSide - 1) / kSide;
        std::vector<unsigned> sum(static_cast<std::size_t>(width) * height);
        std::vector<unsigned> count(sum.size());
        for (unsigned y = 0; y < pixelsHigh; ++y) {
            for (unsigned x = 0; x < pixelsWide; ++x) {
                const std::size_t at = static_cast<std::size_t>(y / kSide) * width + x / kSide;
                const std::uint8_t* p = rgbAt(x, y);
                sum[at] += (306u * p[0] + 601u * p[1] + 117u * p[2]) >> 10;
                ++count[at];
            }
        }
        grey.resize(sum.size());
        for (std::size_t i = 0; i < sum.size(); ++i) {
            grey[i] = static_cast<std::uint8_t>(sum[i] / count[i]);
        }
    }
    int At(unsigned x, unsigned y) const { return grey[static_cast<std::size_t>(y) * width + x]; }
    bool Inked(unsigned x, unsigned y) const { return At(x, y) < 240; }
    // Whether the block of this picture at (x, y) or one next to it is
    // within tolerance of a grey level.
    bool Near(int level, unsigned x, unsigned y) const {
        for (unsigned j = y > 0 ? y - 1 : 0; j <= y + 1 && j < height; ++j) {
            for (unsigned i = x > 0 ? x - 1 : 0; i <= x + 1 && i < width; ++i) {
                if (std::abs(level - At(i, j)) <= 48) {
                    return true;
                }
            }
        }
        return false;
    }
};

// Blocks inked in either picture and those of them that differ, over the
// page and in the worst tile of a quarter inch.
struct Difference {
    std::size_t inked = 0;
    std::size_t differing = 0;
    double worstTile = 0;            // share of the inked blocks of a tile that differ
    unsigned worstX = 0, worstY = 0; // its top left corner, in pixels
    double Share() const { return inked == 0 ? 1.0 : static_cast<double>(differing) / inked; }
};

Difference Compare(const Blurred& a, const Blurred& b, unsigned dpi) {
    Difference d;
    const unsigned tile = std::max(1u, dpi / 4 / Blurred::kSide);
    for (unsigned ty = 0; ty < a.height && ty < b.height; ty += tile) {
        for (unsigned tx = 0; tx < a.width && tx < b.width; tx += tile) {
            std::size_t inked = 0, differing = 0;
            for (unsigned y = ty; y < ty + tile && y < a.height && y < b.height; ++y) {
                for (unsigned x = tx; x < tx + tile && x < a.width && x < b.width; ++x) {
                    if (!a.Inked(x, y) && !b.Inked(x, y)) {
                        continue;
                    }
                    ++inked;
                    differing += b.Near(a.At(x, y), x, y) && a.Near(b.At(x, y), x, y) ? 0 : 1;
                }
            }
            d.inked += inked;
            d.differing += differing;
            // Tiles with a few inked blocks only (a line's end) are left to
            // the page's share.
            const double share = inked < 16 ? 0 : static_cast<double>(differing) / inked;
            if (share > d.worstTile) {
                d.worstTile = share;
                d.worstX = tx * Blurred::kSide;
                d.worstY = ty * Blurred::kSide;
            }
        }
    }
    return d;
}

// The number after the text before in a program's output, 0 when absent.
unsigned NumberAfter(const std::string& out, const std::string& before) {
    const std::size_t at = out.find(before);
    return at == std::string::npos
               ? 0
               : static_cast<unsigned>(std::strtoul(out.c_str() + at + before.size(), nullptr, 10));
}

// The printed page: the host's output, the page's size, the device's style
// steps of cosmetic lines and the spool file.
struct Printed {
    std::string out;
    unsigned width = 0, height = 0, dpi = 0;
    GDIINFO gi{};
    std::vector<std::uint8_t> job;
};

class PrintDocumentRenderTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add =
            RunHost({"printer", "add", kPrinter, "--driver-dir", ZELP_SOURCE_DIR "/data/sample",
                     "--libs", ZELP_BINARY_DIR "/lib"});
        ASSERT_EQ(add.status, 0) << add.both();
    }

    // Prints the document with one item set as job number id.
    Printed Print(const std::string& set, int id) { return Print(std::vector{set}, id); }
    // ... or with items set.
    Printed Print(const std::vector<std::string>& sets, int id) {
        Printed p;
        std::vector<std::string> print = {"print", kPrinter};
        for (const std::string& set : sets) {
            print.insert(print.end(), {"--set", set});
        }
        std::vector<std::string> verbose = print;
        verbose.push_back("--verbose");
        const HostResult r = RunHost(verbose);
        EXPECT_EQ(r.status, 0) << r.both();
        EXPECT_NE(r.out.find("16 of 16 drawings made; document events"), std::string::npos)
            << r.out;
        p.out = r.out;
        p.width = NumberAfter(r.out, " page, ");
        p.height = NumberAfter(r.out, std::to_string(p.width) + " x ");
        p.dpi = NumberAfter(r.out, " pixels at ");
        // The style steps the device gives GDI ("style steps X Y / DEN").
        print[0] = "gdi";
        const HostResult gdi = RunHost(print);
        EXPECT_EQ(gdi.status, 0) << gdi.both();
        const std::size_t at = gdi.out.find("style steps");
        EXPECT_NE(at, std::string::npos) << gdi.out;
        if (at != std::string::npos) {
            EXPECT_EQ(std::sscanf(gdi.out.c_str() + at, "style steps %d %d / %d", &p.gi.xStyleStep,
                                  &p.gi.yStyleStep, &p.gi.denStyleStep),
                      3);
        }
        char name[64];
        std::snprintf(name, sizeof name, "C:\\Windows\\System32\\spool\\PRINTERS\\%05d.SPL", id);
        const std::string path = name;
        std::ifstream in(machine.Host(std::u16string(path.begin(), path.end())), std::ios::binary);
        p.job.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return p;
    }

    static JobRaster Render(const Printed& p) {
        JobRaster raster;
        std::string why;
        EXPECT_TRUE(zelp::jobdecode::JobRenderPage(p.job.data(), p.job.size(), 1, &raster, &why))
            << why;
        return raster;
    }
};

// The engine's own drawing of the page's calls on a white page-size bitmap
// of the device (for its style steps).
JobRaster EngineRaster(const Printed& p) {
    JobRaster raster;
    HBITMAP bitmap = EngCreateBitmap(SIZEL{static_cast<LONG>(p.width), static_cast<LONG>(p.height)},
                                     0, BMF_24BPP, BMF_TOPDOWN, nullptr);
    const DRVENABLEDATA none{DDI_DRIVER_VERSION_NT5_01, 0, nullptr};
    HDEV device = zelp::platform::GdiCreateDevice(&none, nullptr, &p.gi);
    EXPECT_TRUE(EngAssociateSurface(reinterpret_cast<HSURF>(bitmap), device, 0));
    SURFOBJ* so = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
    EXPECT_NE(so, nullptr);
    if (so == nullptr) {
        zelp::platform::GdiDeleteDevice(device);
        return raster;
    }
    std::memset(so->pvBits, 0xFF, so->cjBits);
    HSURF imageSurface = zelp::host::MakeTestImage();
    SURFOBJ* image = EngLockSurface(imageSurface);
    const zelp::host::PageTarget page{so, POINTL{0, 0}, static_cast<LONG>(p.width),
                                      static_cast<LONG>(p.height), static_cast<LONG>(p.dpi)};
    const zelp::host::PageDrawing made =
        zelp::host::DrawTestPage(zelp::host::EngineDrawFunctions(), page, 1, 1, image);
    EXPECT_EQ(made.drawn, made.asked);
    EngDeleteSurface(imageSurface);
    // Engine bitmaps of 24 bits keep blue, green and red.
    raster.width = p.width;
    raster.height = p.height;
    raster.dpi = p.dpi;
    raster.rgb.resize(static_cast<std::size_t>(p.width) * p.height * 3);
    for (unsigned y = 0; y < p.height; ++y) {
        const BYTE* row = static_cast<const BYTE*>(so->pvScan0) + y * so->lDelta;
        for (unsigned x = 0; x < p.width; ++x) {
            std::uint8_t* rgb = raster.rgb.data() + (static_cast<std::size_t>(y) * p.width + x) * 3;
            rgb[0] = row[x * 3 + 2];
            rgb[1] = row[x * 3 + 1];
            rgb[2] = row[x * 3];
        }
    }
    EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
    zelp::platform::GdiDeleteDevice(device);
    return raster;
}

Blurred Blur(const JobRaster& raster) {
    return Blurred(raster.width, raster.height, [&](unsigned x, unsigned y) {
        return raster.rgb.data() + (static_cast<std::size_t>(y) * raster.width + x) * 3;
    });
}

// The lengths of the dark runs of pixel row y between x0 and x1.
std::vector<unsigned> DarkRuns(const JobRaster& raster, unsigned y, unsigned x0, unsigned x1) {
    std::vector<unsigned> runs;
    unsigned run = 0;
    for (unsigned x = x0; x <= x1 && x < raster.width; ++x) {
        const std::uint8_t* p =
            raster.rgb.data() + (static_cast<std::size_t>(y) * raster.width + x) * 3;
        if (p[0] + p[1] + p[2] < 3 * 128) {
            ++run;
        } else if (run > 0) {
            runs.push_back(run);
            run = 0;
        }
    }
    if (run > 0) {
        runs.push_back(run);
    }
    return runs;
}

// The document's dashed and dash-dot cosmetic lines (tenths of an inch 7 to
// 45 across, 2.4 and 2.6 inches down) have the dashes and gaps of the
// engine's drawing, pixel for pixel: each dash as long as its style steps,
// no pixel more.
void ExpectDashesAsTheEngine(const JobRaster& page, const JobRaster& engine, unsigned dpi) {
    const unsigned u = dpi / 10;
    for (const unsigned tenths : {24u, 26u}) {
        // The engine's row of the line: the one with the most dashes.
        unsigned row = 0;
        std::size_t most = 0;
        for (unsigned y = tenths * u - u / 2; y < tenths * u + u / 2 && y < engine.height; ++y) {
            const std::size_t dashes = DarkRuns(engine, y, 6 * u, 46 * u).size();
            if (dashes > most) {
                most = dashes;
                row = y;
            }
        }
        ASSERT_GT(most, 2u) << "no dashed line near " << tenths << " tenths";
        EXPECT_EQ(DarkRuns(page, row, 6 * u, 46 * u), DarkRuns(engine, row, 6 * u, 46 * u))
            << "the line " << tenths << " tenths down, row " << row;
    }
}

// The document's known drawings where it puts them (tenths of an inch).
void ExpectTheDocumentsDrawings(const JobRaster& page, unsigned dpi, const std::string& mode) {
    SCOPED_TRACE(mode);
    std::size_t inked = 0;
    for (unsigned y = 0; y < page.height; y += kBlock) {
        for (unsigned x = 0; x < page.width; x += kBlock) {
            const Mean m = BlockMean(page, x, y);
            inked += m.r + m.g + m.b < 3 * 240 ? 1 : 0;
        }
    }
    EXPECT_GT(inked, 200u);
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
    // The heading's first letters are inked in their line.
    int darkest = 255;
    for (unsigned x = 7 * u; x < 12 * u; x += kBlock) {
        darkest = std::min(darkest, GreyAt(page, x, 10 * u - u / 2));
    }
    EXPECT_LT(darkest, 200);
    // The bottom line of the frame, half an inch above the page's foot.
    const unsigned foot = page.height - dpi / 2;
    unsigned black = 0;
    for (unsigned x = page.width / 4; x < page.width * 3 / 4; ++x) {
        black += page.rgb[(static_cast<std::size_t>(foot) * page.width + x) * 3] < 64 ? 1 : 0;
    }
    EXPECT_GT(black, page.width / 2 - 8);
}

void ExpectAlike(const Difference& d) {
    EXPECT_GT(d.inked, 1000u);
    EXPECT_LE(d.Share(), 0.01) << d.differing << " of " << d.inked << " inked blocks differ";
    EXPECT_LE(d.worstTile, 0.25) << "the tile at (" << d.worstX << ", " << d.worstY << ")";
}

TEST_F(PrintDocumentRenderTest, VectorPageMatchesTheEngine) {
    const Printed printed = Print("zdmHiddenFunc26=1", 1);
    ASSERT_GE(printed.dpi, 100u);
    ASSERT_GT(printed.width, 0u);
    ASSERT_GT(printed.height, 0u);
    const JobRaster page = Render(printed);
    ASSERT_EQ(page.width, printed.width);
    ASSERT_EQ(page.height, printed.height);
    ExpectTheDocumentsDrawings(page, printed.dpi, "vector");
    // (the dashes of cosmetic lines too: the pen records' unit is the style
    // step the device gives GDI, which the engine draws by)
    const JobRaster engine = EngineRaster(printed);
    ExpectAlike(Compare(Blur(page), Blur(engine), printed.dpi));
    ExpectDashesAsTheEngine(page, engine, printed.dpi);
}

TEST_F(PrintDocumentRenderTest, ImagePrintPageCarriesEveryBandAndMatchesTheEngine) {
    const Printed printed = Print("zdmImagePrint=1", 1);
    ASSERT_GE(printed.dpi, 100u);
    ASSERT_GT(printed.height, 0u);
    // Every band of the page is sent as one image.
    const unsigned rows = NumberAfter(printed.out, "pages drawn in bands of ");
    ASSERT_GT(rows, 0u) << printed.out;
    const unsigned bands = (printed.height + rows - 1) / rows;
    EXPECT_GT(bands, 1u);
    EXPECT_NE(printed.out.find("page 1 of 1 sent in " + std::to_string(bands) + " bands: "),
              std::string::npos)
        << printed.out;
    const auto listing = zelp::jobdecode::JobDecodeStream(printed.job.data(), printed.job.size());
    ASSERT_TRUE(listing.ok) << listing.fault;
    unsigned images = 0;
    for (const auto& item : listing.items) {
        images += item.kind == zelp::jobdecode::JobItemKind::Record && item.code == 32 ? 1 : 0;
    }
    EXPECT_EQ(images, bands);
    const JobRaster page = Render(printed);
    ASSERT_EQ(page.width, printed.width);
    ASSERT_EQ(page.height, printed.height);
    ExpectTheDocumentsDrawings(page, printed.dpi, "image print");
    const JobRaster engine = EngineRaster(printed);
    ExpectAlike(Compare(Blur(page), Blur(engine), printed.dpi));
    ExpectDashesAsTheEngine(page, engine, printed.dpi);
}

// The text of the document printed in vector mode with device fonts (the
// strings carry character codes, not glyphs): zelphost job render draws
// each string in the face the font names or the job's substitution table
// pairs with it, so every string's box holds ink and the rest of a box's
// row above and below it stays paper.
TEST_F(PrintDocumentRenderTest, DeviceFontStringsAreDrawn) {
    const Printed printed = Print("zdmHiddenFunc26=0", 1);
    const std::string job = machine.root() + "/c/windows/system32/spool/PRINTERS/00001.SPL";
    const HostResult decoded = RunHost({"job", "decode", job});
    ASSERT_EQ(decoded.status, 0) << decoded.both();
    const std::string png = machine.root() + "/page.png";
    const HostResult rendered = RunHost({"job", "render", job, "--out", png});
    ASSERT_EQ(rendered.status, 0) << rendered.both();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, png.c_str()), 0) << image.message;
    image.format = PNG_FORMAT_GRAY;
    std::vector<std::uint8_t> grey(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr), 0) << image.message;
    ASSERT_EQ(image.width, printed.width);
    // Each horizontal string: "string "TEXT", N codes at (x,y), background (l,t)-(r,b)".
    unsigned strings = 0;
    for (std::size_t at = decoded.out.find(" record 82 string "); at != std::string::npos;
         at = decoded.out.find(" record 82 string ", at + 1)) {
        const std::size_t box = decoded.out.find("background (", at);
        const std::size_t line = decoded.out.find('\n', at);
        const std::size_t select = decoded.out.rfind("font select ", at);
        ASSERT_NE(box, std::string::npos);
        ASSERT_NE(select, std::string::npos);
        if (box > line ||
            decoded.out.compare(decoded.out.find("escapement ", select), 12, "escapement 0") != 0) {
            continue; // turned text: its box is not the cell's
        }
        long l = 0, t = 0, r = 0, b = 0;
        ASSERT_EQ(std::sscanf(decoded.out.c_str() + box, "background (%ld,%ld)-(%ld,%ld)", &l, &t,
                              &r, &b),
                  4);
        std::size_t ink = 0;
        for (long y = t; y < b && y < static_cast<long>(image.height); ++y) {
            for (long x = l; x < r && x < static_cast<long>(image.width); ++x) {
                ink += grey[static_cast<std::size_t>(y) * image.width + x] < 128 ? 1 : 0;
            }
        }
        const auto area = static_cast<std::size_t>((r - l) * (b - t));
        EXPECT_GT(ink, area / 50) << decoded.out.substr(at, line - at);
        EXPECT_LT(ink, area / 2) << decoded.out.substr(at, line - at);
        ++strings;
    }
    EXPECT_GE(strings, 3u) << decoded.out;
}

// The box that holds the picture's ink (every pixel darker than mid grey).
struct InkBox {
    long left = -1, top = -1, right = -1, bottom = -1;
};
InkBox InkOf(const JobRaster& raster) {
    InkBox box;
    for (std::uint32_t y = 0; y < raster.height; ++y) {
        for (std::uint32_t x = 0; x < raster.width; ++x) {
            const std::uint8_t* p =
                raster.rgb.data() + (static_cast<std::size_t>(y) * raster.width + x) * 3;
            if (p[0] + p[1] + p[2] >= 3 * 128) {
                continue;
            }
            box.left = box.left < 0 ? x : std::min<long>(box.left, x);
            box.top = box.top < 0 ? y : box.top;
            box.right = std::max<long>(box.right, x + 1);
            box.bottom = y + 1;
        }
    }
    return box;
}

// An A4 document printed with print size A5: the job draws the A4 page and
// leaves the fit to the printer; its picture is the A5 page (less the
// printer's margins) with the A4 page's drawing scaled by 3298/4763 and
// centred, as the printer prints it.
TEST_F(PrintDocumentRenderTest, APrintSizePagePicturesTheDocumentFittedOntoIt) {
    const Printed onA4 = Print(std::vector<std::string>{"dmPaperSize=9"}, 1);
    const Printed onA5 = Print(std::vector<std::string>{"dmPaperSize=9", "zdmOutPaperSize=11"}, 2);
    ASSERT_EQ(onA5.width, onA4.width); // the application draws on A4 either way
    ASSERT_EQ(onA5.height, onA4.height);
    const JobRaster a4 = Render(onA4);
    const JobRaster a5 = Render(onA5);
    EXPECT_EQ(a4.fittedTo, "");
    EXPECT_EQ(a5.fittedTo, "A5");
    ASSERT_EQ(a4.width, 4763u);
    ASSERT_EQ(a4.height, 6818u);
    ASSERT_EQ(a5.width, 3298u);
    ASSERT_EQ(a5.height, 4763u);
    const double scale = 3298.0 / 4763.0;
    const double top = (4763.0 - 6818.0 * scale) / 2;
    const InkBox big = InkOf(a4), small = InkOf(a5);
    ASSERT_GE(big.left, 0);
    EXPECT_NEAR(small.left, big.left * scale, 2);
    EXPECT_NEAR(small.right, big.right * scale, 2);
    EXPECT_NEAR(small.top, top + big.top * scale, 2);
    EXPECT_NEAR(small.bottom, top + big.bottom * scale, 2);
}

} // namespace

} // namespace print_document_render_test
