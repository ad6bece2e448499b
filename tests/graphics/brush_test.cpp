// Brush realization: hatch and pattern brushes as 32 x 32 device patterns.
#include "graphics/gr_brush.h"
#include "graphics/gr_state_records.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "tests/graphics/raster_fixture.h"
#include "tests/platform/gdi/gdi_test_support.h"

namespace brush_test {

namespace {

using zelp::test::EngBitmap;

// Checks how hatch and pattern brushes become 32 x 32 device patterns of one or 24 bits a pixel.
// Tests that need a finished pattern pass a hatch index or a bitmap to Realize, which has the
// engine ask the driver for it, and then read single pixels with Bit or Pixel24. Refusals and
// mismatched bitmaps call DrvRealizeBrush directly, with a solid brush standing in as the brush
// object. Brushes from both routes go into one list, which TearDown deletes.
class BrushTest : public RasterTest {
  protected:
    void TearDown() override {
        // Brushes go before the base fixture is torn down, because they were created against its
        // surface.
        for (BRUSHOBJ* b : brushes) {
            zelp::platform::GdiDeleteBrush(b);
        }
        RasterTest::TearDown();
    }
    // Realizes a brush as the engine does when a drawing call needs it: a
    // hatch brush of black on white, or a pattern brush.
    const RealizedBrush* Realize(SURFOBJ* pattern, XLATEOBJ* xlate, ULONG hatch) {
        BRUSHOBJ* b = pattern == nullptr
                          ? zelp::platform::GdiCreateHatchBrush(hatch, 0, 0xFFFFFF, surface)
                          : zelp::platform::GdiCreatePatternBrush(pattern, xlate, surface);
        if (b == nullptr) {
            return nullptr;
        }
        // Listed before it is realized, so that a brush whose realization fails is still deleted.
        // The realization belongs to the brush, so tests read it but do not free it.
        brushes.push_back(b);
        return static_cast<const RealizedBrush*>(BRUSHOBJ_pvGetRbrush(b));
    }
    // A row of 32 one-bit pixels takes 4 bytes, and the leftmost pixel is the high bit. Pixel (19,
    // 16) is in byte 16 * 4 + 2 = 66 under the mask 0x80 >> 3 = 0x10.
    static bool Bit(const RealizedBrush* r, int x, int y) {
        return (GrBrushBits(r)[y * 4 + x / 8] & (0x80 >> (x % 8))) != 0;
    }
    // A row is 32 * 3 = 96 bytes with the low colour byte first, so pixel (7, 7) starts at byte 7
    // * 96 + 21 = 693. The three bytes are put together as 0xRRGGBB for comparison.
    static DWORD Pixel24(const RealizedBrush* r, int x, int y) {
        const BYTE* p = GrBrushBits(r) + y * 96 + x * 3;
        return static_cast<DWORD>(p[2]) << 16 | p[1] << 8 | p[0];
    }
    std::vector<BRUSHOBJ*> brushes;
};

// Each cell of an 8 x 8 hatch covers 4 x 4 device pixels. The horizontal line is cell row 4 and so
// fills pixel rows 16 to 19; the points sit on both sides of such edges, where a shift by one
// pixel would show.
TEST_F(BrushTest, HatchesBecomeCellsOfFourByFourPixels) {
    struct Case {
        ULONG hatch;
        std::vector<std::pair<int, int>> set, clear; // pixels
    };
    const Case cases[] = {
        {HS_HORIZONTAL, {{0, 16}, {31, 19}}, {{0, 15}, {0, 20}}},
        {HS_VERTICAL, {{16, 0}, {19, 31}}, {{15, 0}, {20, 0}}},
        {HS_FDIAGONAL, {{0, 0}, {3, 3}, {31, 31}}, {{4, 0}, {0, 4}}},
        {HS_BDIAGONAL, {{28, 0}, {0, 31}}, {{0, 0}}},
        {HS_DIAGCROSS, {{0, 0}, {28, 0}}, {{8, 0}}},
    };
    for (const Case& c : cases) {
        const RealizedBrush* r = Realize(nullptr, nullptr, c.hatch);
        ASSERT_NE(r, nullptr) << c.hatch;
        EXPECT_EQ(r->kind, kBrushPattern1);
        EXPECT_EQ(r->foreground, 0u);
        EXPECT_EQ(r->background, 0xFFFFFFu);
        for (auto [x, y] : c.set) {
            EXPECT_TRUE(Bit(r, x, y)) << c.hatch << " " << x << "," << y;
        }
        for (auto [x, y] : c.clear) {
            EXPECT_FALSE(Bit(r, x, y)) << c.hatch << " " << x << "," << y;
        }
    }
}

// Unlike the sampled points of the other hatches, all 1024 pixels are compared here. The two bars
// are 4 pixels wide and cross at (16, 16) to (19, 19).
TEST_F(BrushTest, CrossHatchRowsAndColumns) {
    const RealizedBrush* r = Realize(nullptr, nullptr, HS_CROSS);
    ASSERT_NE(r, nullptr);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool expected = (y >= 16 && y < 20) || (x >= 16 && x < 20);
            ASSERT_EQ(Bit(r, x, y), expected) << x << "," << y;
        }
    }
}

// HS_DDI_MAX is the first index past the hatches and means that a pattern bitmap is used instead.
// With no bitmap either there is nothing to realize, and the call has to fail.
TEST_F(BrushTest, HatchIndexBeyondTheTableWithoutPatternFails) {
    BRUSHOBJ* b = zelp::platform::GdiCreateSolidBrush(0, 0);
    brushes.push_back(b);
    EXPECT_FALSE(DrvRealizeBrush(b, surface, nullptr, nullptr, nullptr, HS_DDI_MAX));
}

TEST_F(BrushTest, MonochromeEightByEightIsInvertedAndDoubled) {
    // Both row orders must give the same pattern, which catches a reader that ignores the sign of
    // the row step.
    for (bool topDown : {true, false}) {
        EngBitmap pattern(8, 8, BMF_1BPP, topDown);
        for (int x = 0; x < 8; ++x) {
            for (int y = 0; y < 8; ++y) {
                pattern.Set(x, y, y == 0 && x < 4 ? 1 : 0); // first row 0xF0
            }
        }
        ULONG table[2] = {0x0000FF, 0x00FF00};
        XLATEOBJ xlate{0, XO_TABLE, 0, 0, 2, table};
        const RealizedBrush* r = Realize(pattern.so(), &xlate, HS_DDI_MAX);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->foreground, 0x0000FFu);
        EXPECT_EQ(r->background, 0x00FF00u);
        const BYTE* bits = GrBrushBits(r);
        // The source row 0xF0 is inverted to 0x0F, and doubling each pixel makes it 0x00 0xFF,
        // which repeats once to fill 32 pixels. Rows double as well, so source row 0 lands on rows
        // 0 and 1 and comes back 16 rows later. Because of the inversion a source 0 becomes a set
        // bit, which is why table[0] is the foreground.
        for (int row : {0, 1, 16, 17}) {
            EXPECT_EQ(std::vector<BYTE>(bits + row * 4, bits + row * 4 + 4),
                      (std::vector<BYTE>{0x00, 0xFF, 0x00, 0xFF}))
                << row << (topDown ? " top-down" : " bottom-up");
        }
        EXPECT_EQ(bits[2 * 4], 0xFF) << "rows 2 and 3 are the source's all-zero second row";
    }
}

TEST_F(BrushTest, TwentyFourBitEightByEightWithTwoColoursBecomesOneBit) {
    EngBitmap two(8, 8, BMF_24BPP);
    EngBitmap three(8, 8, BMF_24BPP);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            two.Set(x, y, (x + y) % 2 == 0 ? 0x112233 : 0xAABBCC);
            // The third colour is in the very last pixel, so a colour count that stops early would
            // wrongly choose the one-bit form.
            three.Set(x, y, x == 7 && y == 7 ? 0x010101 : (x + y) % 2 == 0 ? 0x112233 : 0xAABBCC);
        }
    }
    const RealizedBrush* r = Realize(two.so(), nullptr, HS_DDI_MAX);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->kind, kBrushPattern1);
    EXPECT_EQ(r->foreground, 0x112233u); // the first pixel's colour
    EXPECT_EQ(r->background, 0xAABBCCu);
    // Two-colour patterns are doubled like monochrome ones: pixels 0 and 1 both come from source
    // pixel 0, and pixel 2 is source pixel 1 in the other colour.
    EXPECT_TRUE(Bit(r, 0, 0));
    EXPECT_TRUE(Bit(r, 1, 0));
    EXPECT_FALSE(Bit(r, 2, 0));
    const RealizedBrush* c = Realize(three.so(), nullptr, HS_DDI_MAX);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind, kBrushPattern24);
    EXPECT_EQ(Pixel24(c, 0, 0), 0x112233u);
    EXPECT_EQ(Pixel24(c, 7, 7), 0x010101u);
    EXPECT_EQ(Pixel24(c, 15, 15), 0x010101u); // repeated, not scaled
}

TEST_F(BrushTest, LargerColourPatternIsResampledAndRepeated) {
    EngBitmap pattern(16, 16, BMF_24BPP);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Each of the 256 pixels gets its own value, so swapped axes or a wrong offset cannot
            // pass. Device pixel (18, 20), for example, must show source pixel (2, 4), which is 2
            // * 16 + 4 = 36.
            pattern.Set(x, y, static_cast<ULONG>(x * 16 + y));
        }
    }
    const RealizedBrush* r = Realize(pattern.so(), nullptr, HS_DDI_MAX);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->kind, kBrushPattern24);
    for (int y = 0; y < 32; y += 5) {
        for (int x = 0; x < 32; x += 3) {
            EXPECT_EQ(Pixel24(r, x, y), static_cast<DWORD>((x % 16) * 16 + y % 16))
                << x << "," << y;
        }
    }
}

TEST_F(BrushTest, SmallPatternsOfOtherFormatsAreTiledWithinTheirBits) {
    // A 2 x 3 pattern of each format: read through its own size, never as 8 x 8.
    ULONG table[16];
    for (ULONG i = 0; i < 16; ++i) {
        // The index ends up in the top four bits of the colour: index 3 gives 0x300000 and index 5
        // gives 0x500000.
        table[i] = i * 0x100000u;
    }
    XLATEOBJ xlate{0, XO_TABLE, 0, 0, 16, table};
    struct Case {
        ULONG format;
        ULONG value;    // of pixel (1, 2)
        DWORD expected; // its pattern colour
        int x, y;       // where it lands, and again a period further
        int periodX, periodY;
    };
    // The 16-bit case has all five red bits set, and 31 * 255 / 32 is 247, so 0xF70000 is
    // expected. The 16 and 32-bit pixels hold colours, not indexes, and must come out without the
    // table. In the 8-bit case, stretching 2 x 3 to 4 x 4 moves source pixel (1, 2) to (2, 3).
    const Case cases[] = {
        {BMF_4BPP, 3, 0x300000, 1, 2, 2, 3},
        // 8 bits go through the engine's resampling to a 4 x 4 square.
        {BMF_8BPP, 5, 0x500000, 2, 3, 4, 4},
        {BMF_16BPP, 0x7C00, (31u * 255 / 32) << 16, 1, 2, 2, 3},
        {BMF_32BPP, 0x00123456, 0x123456, 1, 2, 2, 3},
    };
    for (const Case& c : cases) {
        EngBitmap pattern(2, 3, c.format);
        pattern.Set(1, 2, c.value);
        const RealizedBrush* r = Realize(pattern.so(), &xlate, HS_DDI_MAX);
        ASSERT_NE(r, nullptr) << c.format;
        EXPECT_EQ(r->kind, kBrushPattern24);
        EXPECT_EQ(Pixel24(r, c.x, c.y), c.expected) << c.format;
        EXPECT_EQ(Pixel24(r, c.x + c.periodX, c.y + c.periodY), c.expected) << c.format;
    }
}

TEST_F(BrushTest, LyingPatternsAreNeverReadPast) {
    EngBitmap mono(8, 8, BMF_1BPP);
    EngBitmap colour(16, 16, BMF_24BPP);
    BRUSHOBJ* b = zelp::platform::GdiCreateSolidBrush(0, 0);
    brushes.push_back(b);
    // Only the copied header is changed; the bits are still those of the real bitmap, which keeps
    // its own size.
    SURFOBJ shortMono = *mono.so();
    shortMono.cjBits = 4; // eight rows claimed, one there
    EXPECT_FALSE(DrvRealizeBrush(b, surface, &shortMono, nullptr, nullptr, HS_DDI_MAX));
    SURFOBJ tall = *colour.so();
    // The bitmap has 16 rows of 48 bytes, 768 in all, while 4000 rows would need 192000. Unlike
    // the short monochrome pattern, this one is expected to succeed.
    tall.sizlBitmap.cy = 4000;
    // A colour pattern that cannot be read is all black, not read.
    EXPECT_TRUE(DrvRealizeBrush(b, surface, &tall, nullptr, nullptr, HS_DDI_MAX));
}

TEST_F(BrushTest, DitherIsLeftToTheEngine) {
    EXPECT_EQ(DrvDitherColor(reinterpret_cast<DHPDEV>(pdev), 0, 0x123456, nullptr), DCR_HALFTONE);
}

TEST_F(BrushTest, InvalidPdevIsRefused) {
    SURFOBJ other = *surface;
    other.dhpdev = nullptr;
    BRUSHOBJ* b = zelp::platform::GdiCreateSolidBrush(0, 0);
    brushes.push_back(b);
    // Cleared first, so that the error checked below must come from this call. HS_CROSS is a valid
    // hatch, which leaves the missing device pointer as the reason for the refusal.
    SetLastError(0);
    EXPECT_FALSE(DrvRealizeBrush(b, &other, nullptr, nullptr, nullptr, HS_CROSS));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

} // namespace

} // namespace brush_test
