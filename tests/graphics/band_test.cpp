// Surfaces and the band loop of image-print pages.
#include "graphics/gr_band.h"
#include "tests/graphics/raster_fixture.h"

#include <algorithm>
#include <cstring>

namespace band_test {

namespace {

TEST(BandHeight, Table) {
    struct Case {
        LONG width, height, band;
    };
    const Case cases[] = {
        {4960, 7016, 512},   // A4 at 600 dpi: 620-byte one-bit rows
        {32, 100000, 76832}, // 4-byte rows
        {32, 3000, 3000},    // at most the page
        {2480, 3508, 992},   // A4 at 300 dpi: 312-byte rows
        {9920, 14032, 256},  // A4 at 1200 dpi
        {1000000, 10, 10},   // rows longer than the budget: one group of 32, cut to the page
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GrBandHeight(c.width, c.height), c.band) << c.width << " x " << c.height;
    }
}

class BandTest : public RasterTest {
  protected:
    void SetUp() override {
        RasterTest::SetUp();
        pdev->imagePrint = 1;
        pdev->colorProcess = 1;
        pdev->color = 1; // monochrome: one-bit bands
    }
    void TearDown() override {
        if (pdev->surface != nullptr) {
            DrvDisableSurface(reinterpret_cast<DHPDEV>(pdev));
        }
        RasterTest::TearDown();
    }
    SURFOBJ* Enable(LONG width, LONG height) {
        pdev->surfaceWidth = width;
        pdev->surfaceHeight = height;
        HSURF band = DrvEnableSurface(reinterpret_cast<DHPDEV>(pdev));
        return band != nullptr ? EngLockSurface(band) : nullptr;
    }
    // Runs the bands of one page, drawing a black rectangle through the
    // engine on each; the band origins seen.
    std::vector<POINTL> Loop(SURFOBJ* band, bool* ok) {
        std::vector<POINTL> origins;
        POINTL origin{};
        *ok = GrStartBands(pdev, band, &origin) != FALSE;
        BOOL done = FALSE;
        while (*ok && !done) {
            origins.push_back(origin);
            RECTL rect{0, 0, 8, 1};
            *ok = DrvBitBlt(band, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr,
                            nullptr, nullptr, 0x0000) != FALSE &&
                  GrNextBand(pdev, band, &origin, &done) != FALSE;
        }
        EXPECT_EQ(origin.x, -1);
        EXPECT_EQ(origin.y, -1);
        return origins;
    }
};

TEST_F(BandTest, PageSentBandByBand) {
    SURFOBJ* band = Enable(4960, 1100);
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->iBitmapFormat, BMF_1BPP);
    EXPECT_EQ(band->sizlBitmap.cy, 512);
    bool ok = false;
    const std::vector<POINTL> origins = Loop(band, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(origins.size(), 3u);
    EXPECT_EQ(origins[1].y, 512);
    EXPECT_EQ(origins[2].y, 1024);
    EXPECT_EQ(pdev->bandCount, 3);
    std::vector<LONG> tops;
    for (const StreamRecord& r : Records()) {
        if (r.code == kRecImage) {
            tops.push_back(r.I32(44));
            EXPECT_EQ(r.I32(48), 4960);
            EXPECT_EQ(r.I32(52), 512);
            EXPECT_EQ(r.bytes[2], 0x20); // one bit, no palette
            EXPECT_EQ(r.bytes[3] & kImagePrintMode, kImagePrintMode);
            // The engine drew black at the band's top left; the rest is white.
            EXPECT_EQ(r.bytes[56], 0x00);
            EXPECT_EQ(r.bytes[57], 0xFF);
        }
    }
    EXPECT_EQ(tops, (std::vector<LONG>{0, 512, 1024}));
}

TEST_F(BandTest, BandBelowThePageIsNotSent) {
    SURFOBJ* band = Enable(4960, 1024); // exactly two bands
    ASSERT_NE(band, nullptr);
    bool ok = false;
    EXPECT_EQ(Loop(band, &ok).size(), 3u);
    ASSERT_TRUE(ok);
    int images = 0;
    for (const StreamRecord& r : Records()) {
        images += r.code == kRecImage ? 1 : 0;
    }
    EXPECT_EQ(images, 2);
}

TEST_F(BandTest, LostBandFailsTheLoop) {
    SURFOBJ* band = Enable(4960, 1100);
    ASSERT_NE(band, nullptr);
    POINTL origin{};
    ASSERT_TRUE(GrStartBands(pdev, band, &origin));
    // No memory for the band's rows: neither writer can place the record.
    MemoryPool* saved = pdev->pool;
    pdev->pool = nullptr;
    BOOL done = FALSE;
    EXPECT_FALSE(GrNextBand(pdev, band, &origin, &done));
    pdev->pool = saved;
    EXPECT_NE(pdev->flags & kPdevOutputFailed, 0u);
    pdev->flags &= ~kPdevOutputFailed;
}

// A 24-bit band sent in grey is whitened where it was drawn on before the
// next band: ink in a block of sixteen pixels, a plain grey block, one
// channel of one pixel a shade off white, the last pixels of a row (beyond
// the last whole block) and a whole row.  Every byte of the band is white
// again and the next band goes out white.
TEST_F(BandTest, SentGreyBandIsWhiteAgain) {
    pdev->colorProcess = 2;
    pdev->color = 1;              // a 24-bit band sent as 8-bit grey
    constexpr LONG kWidth = 4950; // six pixels beyond the last block of sixteen
    SURFOBJ* band = Enable(kWidth, 1100);
    ASSERT_NE(band, nullptr);
    ASSERT_EQ(band->iBitmapFormat, BMF_24BPP);
    POINTL origin{};
    ASSERT_TRUE(GrStartBands(pdev, band, &origin));
    struct Ink {
        LONG x, y;
        BYTE blue, green, red;
        BYTE grey; // as sent
    };
    const Ink inks[] = {
        {37, 0, 0, 0, 0, 0},                     // black inside a block
        {kWidth - 1, 5, 0x80, 0x80, 0x80, 0x80}, // the row's last pixel
        {kWidth - 6, 6, 0xFF, 0xFF, 0xFE, 0xFE}, // red a shade off white
        {2000, 511, 0x40, 0x40, 0x40, 0x40},     // the band's last row
    };
    auto pixel = [band](LONG x, LONG y) {
        return static_cast<BYTE*>(band->pvScan0) + static_cast<std::ptrdiff_t>(y) * band->lDelta +
               3 * static_cast<std::ptrdiff_t>(x);
    };
    for (const Ink& ink : inks) {
        BYTE* p = pixel(ink.x, ink.y);
        p[0] = ink.blue, p[1] = ink.green, p[2] = ink.red;
    }
    // A plain grey block of sixteen pixels, and a whole row.
    std::memset(pixel(160, 100), 0x55, 3 * 16);
    std::memset(pixel(0, 200), 0x00, 3 * kWidth);
    BOOL done = FALSE;
    ASSERT_TRUE(GrNextBand(pdev, band, &origin, &done));
    ASSERT_FALSE(done);
    const auto* bits = static_cast<const BYTE*>(band->pvBits);
    EXPECT_EQ(std::count(bits, bits + band->cjBits, BYTE{0xFF}),
              static_cast<std::ptrdiff_t>(band->cjBits));
    ASSERT_TRUE(GrNextBand(pdev, band, &origin, &done));
    std::vector<StreamRecord> images;
    for (StreamRecord& r : Records()) {
        if (r.code == kRecImage) {
            images.push_back(std::move(r));
        }
    }
    ASSERT_EQ(images.size(), 2u);
    const DWORD row = (kWidth + 3) / 4 * 4;
    auto sent = [&](size_t image, LONG x, LONG y) {
        return images[image].bytes[kImageHeaderBytes + static_cast<size_t>(y) * row + x];
    };
    for (const Ink& ink : inks) {
        EXPECT_EQ(sent(0, ink.x, ink.y), ink.grey) << ink.x << ", " << ink.y;
    }
    EXPECT_EQ(sent(0, 170, 100), 0x55);
    EXPECT_EQ(sent(0, 4000, 200), 0x00);
    for (LONG y = 0; y < 512; ++y) {
        for (LONG x = 0; x < kWidth; ++x) {
            ASSERT_EQ(sent(1, x, y), 0xFF) << x << ", " << y;
        }
    }
}

// After a page's last band the band bitmap is whitened where that band
// was drawn on when the next page starts: its first band starts white every
// byte, and so does the first band of a bitmap made again.
TEST_F(BandTest, NextPageStartsWhite) {
    pdev->colorProcess = 2;
    pdev->color = 1; // a 24-bit band sent as 8-bit grey
    SURFOBJ* band = Enable(4950, 1100);
    ASSERT_NE(band, nullptr);
    auto allWhite = [](const SURFOBJ* b) {
        const auto* bits = static_cast<const BYTE*>(b->pvBits);
        return std::count(bits, bits + b->cjBits, BYTE{0xFF}) ==
               static_cast<std::ptrdiff_t>(b->cjBits);
    };
    POINTL origin{};
    ASSERT_TRUE(GrStartBands(pdev, band, &origin));
    BOOL done = FALSE;
    while (!done) {
        // Ink in every band: a dot, a grey block and a row's last pixels.
        auto* bits = static_cast<BYTE*>(band->pvScan0);
        bits[3 * 40] = 0x00;
        std::memset(bits + 20 * band->lDelta + 3 * 160, 0x55, 3 * 16);
        std::memset(bits + 511 * band->lDelta + 3 * 4944, 0x10, 3 * 6);
        ASSERT_TRUE(GrNextBand(pdev, band, &origin, &done));
    }
    ASSERT_TRUE(GrStartBands(pdev, band, &origin));
    EXPECT_TRUE(allWhite(band)) << "the next page's first band";
    // A bitmap made again (its bytes zero) is whitened whole.
    std::memset(band->pvScan0, 0x00, 3 * 4950);
    ASSERT_TRUE(GrNextBand(pdev, band, &origin, &done));
    while (!done) {
        ASSERT_TRUE(GrNextBand(pdev, band, &origin, &done));
    }
    EngUnlockSurface(band);
    DrvDisableSurface(reinterpret_cast<DHPDEV>(pdev));
    band = Enable(4950, 1100);
    ASSERT_NE(band, nullptr);
    ASSERT_TRUE(GrStartBands(pdev, band, &origin));
    EXPECT_TRUE(allWhite(band)) << "a bitmap made again";
}

TEST_F(BandTest, SurfaceKinds) {
    struct Case {
        const char* name;
        SHORT imagePrint, colorProcess, monoDeviceSurface;
        DWORD color;
        ULONG format;
        USHORT type;
    };
    const Case cases[] = {
        {"vector, colour", 0, 2, 1, 2, BMF_24BPP, STYPE_DEVICE},
        {"vector, colour device set monochrome", 0, 2, 1, 1, BMF_24BPP, STYPE_DEVICE},
        {"vector, monochrome", 0, 1, 1, 1, BMF_1BPP, STYPE_DEVICE},
        {"vector, monochrome without the mono surface", 0, 1, 0, 1, BMF_24BPP, STYPE_DEVICE},
        {"image print, colour", 1, 2, 0, 2, BMF_24BPP, STYPE_BITMAP},
        {"image print, monochrome", 1, 1, 0, 1, BMF_1BPP, STYPE_BITMAP},
    };
    for (const Case& c : cases) {
        pdev->imagePrint = c.imagePrint;
        pdev->colorProcess = c.colorProcess;
        pdev->monoDeviceSurface = c.monoDeviceSurface;
        pdev->color = c.color;
        SURFOBJ* s = Enable(300, 200);
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(s->iBitmapFormat, c.format) << c.name;
        EXPECT_EQ(s->iType, c.type) << c.name;
        EXPECT_EQ(reinterpret_cast<Pdev*>(s->dhpdev), pdev) << c.name;
        DrvDisableSurface(reinterpret_cast<DHPDEV>(pdev));
        EXPECT_EQ(pdev->surface, nullptr) << c.name;
    }
    pdev->imagePrint = 1;
    EXPECT_EQ(Enable(0, 100), nullptr);
}

} // namespace

} // namespace band_test
