// Surfaces and the band loop of image-print pages.
#include "graphics/gr_band.h"
#include "tests/graphics/raster_fixture.h"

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
