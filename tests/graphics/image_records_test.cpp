// Image records from bitmaps: formats, palettes, masks, stretching and
// reduction, the writers for short memory, and bitmaps that lie.
#include "graphics/gr_image.h"
#include "graphics/gr_state_records.h"
#include "tests/graphics/raster_fixture.h"
#include "tests/platform/gdi/gdi_test_support.h"

namespace image_records_test {

namespace {

using zelp::test::EngBitmap;

class ImageRecordTest : public RasterTest {
  protected:
    // The image records (and only them) written since the last call.
    std::vector<StreamRecord> Images() {
        std::vector<StreamRecord> out;
        for (StreamRecord& r : Records()) {
            if (r.code == kRecImage) {
                out.push_back(std::move(r));
            }
        }
        return out;
    }
    static std::vector<LONG> Destination(const StreamRecord& r) {
        return {r.I32(40), r.I32(44), r.I32(48), r.I32(52)};
    }
    static std::vector<DWORD> Source(const StreamRecord& r) {
        return {r.U32(24), r.U32(28), r.U32(32), r.U32(36)};
    }
};

std::vector<ULONG> GreyRamp(ULONG entries) {
    std::vector<ULONG> table(entries);
    for (ULONG i = 0; i < entries; ++i) {
        table[i] = (i * 255 / (entries - 1)) * 0x010101u;
    }
    return table;
}

TEST_F(ImageRecordTest, FormatsAndPalettes) {
    struct Case {
        const char* name;
        ULONG format;
        std::vector<ULONG> table; // empty: no translation
        BYTE byte2;
        DWORD paletteBytes;
    };
    const std::vector<Case> cases = {
        {"1 bit, two colours", BMF_1BPP, {0x000000, 0xFF8040}, 0x00, 6},
        {"4 bits, 16 colours", BMF_4BPP, std::vector<ULONG>(16, 0x102030), 0x01, 48},
        {"8 bits, colour table", BMF_8BPP, std::vector<ULONG>(256, 0x405060), 0x02, 768},
        {"8 bits, grey ramp", BMF_8BPP, GreyRamp(256), 0x22, 0},
        {"4 bits, grey ramp", BMF_4BPP, GreyRamp(16), 0x21, 0},
        {"8 bits, short table", BMF_8BPP, {0x112233}, 0x02, 768},
        {"8 bits, no translation", BMF_8BPP, {}, 0x22, 0},
        {"24 bits", BMF_24BPP, {0x1}, 0x24, 0},
    };
    for (const Case& c : cases) {
        EngBitmap bitmap(10, 3, c.format);
        std::vector<ULONG> table = c.table;
        XLATEOBJ xlate{0, XO_TABLE, 0, 0, static_cast<ULONG>(table.size()), table.data()};
        RECTL target{100, 200, 110, 203};
        POINTL from{0, 0};
        ASSERT_TRUE(
            GrCopyImage(pdev, table.empty() ? nullptr : &xlate, bitmap.so(), &from, &target))
            << c.name;
        const std::vector<StreamRecord> images = Images();
        ASSERT_EQ(images.size(), 1u) << c.name;
        const StreamRecord& r = images[0];
        EXPECT_EQ(r.bytes[2], c.byte2) << c.name;
        EXPECT_EQ(r.bytes[1], 0) << c.name;
        EXPECT_EQ(r.bytes[3], 0) << c.name;
        const DWORD bits = GrImageBitsPerPixel(c.byte2);
        const DWORD row = (10 * bits + 31) / 32 * 4;
        EXPECT_EQ(r.U32(4), GrRound4(56 + c.paletteBytes + row * 3)) << c.name;
        EXPECT_EQ(Destination(r), (std::vector<LONG>{100, 200, 10, 3})) << c.name;
        EXPECT_EQ(Source(r), (std::vector<DWORD>{0, 0, 10, 3})) << c.name;
        if (c.paletteBytes != 0) {
            EXPECT_EQ(r.bytes[56], static_cast<BYTE>(c.table[0])) << c.name;
            EXPECT_EQ(r.bytes[58], static_cast<BYTE>(c.table[0] >> 16)) << c.name;
        }
        if (c.name == std::string("8 bits, short table")) {
            EXPECT_EQ(r.bytes[56 + 3], 0) << "entries the translation lacks are 0";
        }
    }
}

TEST_F(ImageRecordTest, OneBitRowsStartAtSixtyTwoAndEndWithTwoZeros) {
    EngBitmap bitmap(32, 2, BMF_1BPP, false); // bottom-up
    bitmap.Fill({{1, 0, 1}, {0, 1}});
    ULONG table[2] = {0x0000FF, 0xFFFFFF};
    XLATEOBJ xlate{0, XO_TABLE, 0, 0, 2, table};
    RECTL target{0, 0, 32, 2};
    POINTL from{0, 0};
    ASSERT_TRUE(
        GrBlitImage(pdev, &xlate, bitmap.so(), nullptr, &target, &from, nullptr, nullptr, 0xCCCC));
    const std::vector<StreamRecord> images = Images();
    ASSERT_EQ(images.size(), 1u);
    const std::vector<BYTE>& b = images[0].bytes;
    ASSERT_EQ(b.size(), 72u); // 56 + 6 + 2 rows of 4, rounded up
    EXPECT_EQ(b[62], 0xA0);   // top row first
    EXPECT_EQ(b[66], 0x40);
    EXPECT_EQ(b[70], 0);
    EXPECT_EQ(b[71], 0);
}

TEST_F(ImageRecordTest, LowMemoryWriterMatchesTheRegularOne) {
    for (ULONG format : {BMF_1BPP, BMF_4BPP, BMF_8BPP, BMF_24BPP}) {
        for (bool topDown : {true, false}) {
            EngBitmap bitmap(13, 5, format, topDown);
            for (LONG y = 0; y < 5; ++y) {
                for (LONG x = 0; x < 13; ++x) {
                    bitmap.Set(x, y, static_cast<ULONG>(x * 7 + y * 3));
                }
            }
            BYTE palette[768];
            for (int i = 0; i < 768; ++i) {
                palette[i] = static_cast<BYTE>(i);
            }
            BOOL kept = FALSE;
            const DWORD code = GrImageFormatCode(format, &kept);
            const auto* rows = static_cast<const BYTE*>(bitmap.so()->pvScan0);
            ASSERT_NE(GrWritePlainImageRecord(channel, 1, 2, 13, 5, 0, 0, 13, 5, code, rows,
                                              palette, !topDown),
                      nullptr);
            const std::vector<BYTE> regular = Flushed();
            ASSERT_NE(GrWriteImageRecordLowMem(channel, 1, 2, 13, 5, 0, 0, 13, 5, code, rows,
                                               palette, !topDown),
                      nullptr);
            EXPECT_EQ(Flushed(), regular) << format << (topDown ? " top-down" : " bottom-up");
        }
    }
}

TEST_F(ImageRecordTest, SixteenBitsAreConvertedToTwentyFourAtTheTargetSize) {
    EngBitmap bitmap(4, 4, BMF_16BPP);
    for (LONG y = 0; y < 4; ++y) {
        for (LONG x = 0; x < 4; ++x) {
            bitmap.Set(x, y, 0x7C00); // red in 5-5-5
        }
    }
    HPALETTE from555 = EngCreatePalette(PAL_BITFIELDS, 0, nullptr, 0x7C00, 0x03E0, 0x001F);
    HPALETTE toBgr = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    XLATEOBJ* xlate = zelp::platform::GdiCreateXlate(from555, toBgr);
    RECTL target{10, 10, 18, 18};
    POINTL from{0, 0};
    ASSERT_TRUE(
        GrBlitImage(pdev, xlate, bitmap.so(), nullptr, &target, &from, nullptr, nullptr, 0xCCCC));
    zelp::platform::GdiDeleteXlate(xlate);
    EngDeletePalette(from555);
    EngDeletePalette(toBgr);
    const std::vector<StreamRecord> images = Images();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].bytes[2], 0x24 | 0x80);
    EXPECT_EQ(Source(images[0]), (std::vector<DWORD>{0, 0, 8, 8}));
    EXPECT_EQ(images[0].bytes[56 + 2], 0xFF) << "red, in the byte order of a DIB";
    EXPECT_EQ(images[0].bytes[56 + 0], 0x00);
}

TEST_F(ImageRecordTest, StretchesAndReductions) {
    struct Case {
        const char* name;
        LONG sourceWidth, sourceHeight;
        ULONG format;
        RECTL target, source;
        DWORD reduction;
        std::vector<DWORD> expectedSource;
        std::vector<LONG> expectedDestination;
    };
    const Case cases[] = {
        {"whole bitmap, scaled by the device",
         20,
         10,
         BMF_24BPP,
         {0, 0, 40, 20},
         {0, 0, 20, 10},
         0,
         {0, 0, 20, 10},
         {0, 0, 40, 20}},
        {"part of the bitmap",
         20,
         10,
         BMF_24BPP,
         {0, 0, 40, 20},
         {5, 0, 15, 10},
         0,
         {0, 0, 10, 10},
         {0, 0, 40, 20}},
        {"source clamped to the bitmap",
         20,
         10,
         BMF_8BPP,
         {0, 0, 20, 10},
         {-5, -5, 25, 15},
         0,
         {0, 0, 20, 10},
         {0, 0, 20, 10}},
        {"mirrored",
         20,
         10,
         BMF_24BPP,
         {40, 0, 0, 20},
         {0, 0, 20, 10},
         0,
         {0, 0, 20, 10},
         {0, 0, 40, 20}},
        {"half size without reduction",
         20,
         10,
         BMF_24BPP,
         {0, 0, 10, 5},
         {0, 0, 20, 10},
         0,
         {0, 0, 20, 10},
         {0, 0, 10, 5}},
        {"half size reduced on the host",
         20,
         10,
         BMF_24BPP,
         {0, 0, 10, 5},
         {0, 0, 20, 10},
         1,
         {0, 0, 10, 5},
         {0, 0, 10, 5}},
        {"32 bits reduced on the host",
         20,
         10,
         BMF_32BPP,
         {0, 0, 10, 5},
         {0, 0, 20, 10},
         1,
         {0, 0, 10, 5},
         {0, 0, 10, 5}},
        {"8 bits never reduced",
         20,
         10,
         BMF_8BPP,
         {0, 0, 10, 5},
         {0, 0, 20, 10},
         1,
         {0, 0, 20, 10},
         {0, 0, 10, 5}},
    };
    for (const Case& c : cases) {
        EngBitmap bitmap(c.sourceWidth, c.sourceHeight, c.format);
        bitmap.Set(0, 0, 0x0000FF);
        pdev->imageReduction = c.reduction;
        ASSERT_TRUE(GrSetRop(pdev, 0xCC));
        RECTL target = c.target;
        RECTL source = c.source;
        ASSERT_TRUE(GrStretchImage(pdev, nullptr, bitmap.so(), nullptr, nullptr, &target, &source,
                                   nullptr, nullptr, 0xCCCC))
            << c.name;
        const std::vector<StreamRecord> images = Images();
        ASSERT_EQ(images.size(), 1u) << c.name;
        EXPECT_EQ(Source(images[0]), c.expectedSource) << c.name;
        EXPECT_EQ(Destination(images[0]), c.expectedDestination) << c.name;
    }
    // The mirrored image's first pixel is the source's last.
    EngBitmap bitmap(2, 1, BMF_24BPP);
    bitmap.Fill({{0x0000FF, 0x00FF00}});
    RECTL target{2, 0, 0, 1};
    RECTL source{0, 0, 2, 1};
    ASSERT_TRUE(GrStretchImage(pdev, nullptr, bitmap.so(), nullptr, nullptr, &target, &source,
                               nullptr, nullptr, 0xCCCC));
    const std::vector<StreamRecord> images = Images();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].bytes[56 + 1], 0xFF); // green first
    EXPECT_EQ(images[0].bytes[56 + 3], 0xFF); // then red
}

TEST_F(ImageRecordTest, RowWriterHalvesLargeThirtyTwoBitImages) {
    EngBitmap bitmap(40, 30, BMF_32BPP);
    for (LONG x = 0; x < 40; ++x) {
        bitmap.Set(x, 0, x % 2 == 0 ? 0x00FF0000u : 0x000000FFu);
    }
    RECTL source{0, 0, 40, 30};
    RECTL target{0, 0, 10, 10};
    ASSERT_NE(
        GrStretchImageRows(pdev, bitmap.so(), &source, &target, nullptr, nullptr, nullptr, FALSE),
        nullptr);
    const std::vector<StreamRecord> images = Images();
    ASSERT_EQ(images.size(), 1u);
    const StreamRecord& r = images[0];
    EXPECT_EQ(r.bytes[1], 0x02);
    EXPECT_EQ(r.bytes[2], 0x24);
    EXPECT_EQ(Source(r), (std::vector<DWORD>{0, 0, 20, 15}));
    EXPECT_EQ(r.U32(4), 56u + 60u * 15u);
    EXPECT_EQ(r.bytes[56 + 2], 0xFF); // every second pixel: the even ones, red
    EXPECT_EQ(r.bytes[56 + 5], 0xFF);
    // An 8-bit source keeps its size and gets its palette unless grey.
    EngBitmap grey(6, 4, BMF_8BPP);
    std::vector<ULONG> ramp = GreyRamp(256);
    XLATEOBJ xlate{0, XO_TABLE, 0, 0, 256, ramp.data()};
    RECTL part{1, 1, 5, 3};
    ASSERT_NE(GrStretchImageRows(pdev, grey.so(), &part, &target, &xlate, nullptr, nullptr, TRUE),
              nullptr);
    const std::vector<StreamRecord> more = Images();
    ASSERT_EQ(more.size(), 1u);
    EXPECT_EQ(more[0].bytes[2], 0x22);
    EXPECT_EQ(Source(more[0]), (std::vector<DWORD>{0, 0, 4, 2}));
    // Rows outside the bitmap are refused.
    RECTL outside{0, 0, 7, 4};
    EXPECT_EQ(
        GrStretchImageRows(pdev, grey.so(), &outside, &target, nullptr, nullptr, nullptr, TRUE),
        nullptr);
}

TEST_F(ImageRecordTest, PartOfATwentyFourBitBitmap) {
    EngBitmap bitmap(10, 10, BMF_24BPP, false);
    bitmap.Set(3, 4, 0x123456);
    POINTL from{3, 4};
    RECTL target{50, 60, 52, 61};
    ASSERT_NE(GrWriteImageRect24(pdev, bitmap.so(), &from, &target), nullptr);
    const std::vector<StreamRecord> images = Images();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].bytes[2], 0x24);
    EXPECT_EQ(images[0].U32(4), 64u);
    EXPECT_EQ(images[0].bytes[56], 0x56);
    EXPECT_EQ(images[0].bytes[58], 0x12);
    POINTL beyond{9, 4};
    EXPECT_EQ(GrWriteImageRect24(pdev, bitmap.so(), &beyond, &target), nullptr);
    POINTL negative{-1, 0};
    EXPECT_EQ(GrWriteImageRect24(pdev, bitmap.so(), &negative, &target), nullptr);
}

TEST_F(ImageRecordTest, MaskGoesFirstAsItsOwnImage) {
    EngBitmap picture(8, 2, BMF_24BPP);
    EngBitmap mask(8, 2, BMF_1BPP);
    mask.Fill({{1, 1, 0, 0}});
    RECTL target{0, 0, 8, 2};
    POINTL from{0, 0};
    ASSERT_TRUE(GrBlitImage(pdev, nullptr, picture.so(), nullptr, &target, &from, mask.so(), &from,
                            0xAACC));
    const std::vector<StreamRecord> records = Records();
    EXPECT_EQ(Codes(records), (std::vector<BYTE>{kRecRop, kRecImage, kRecRop, kRecImage}));
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].bytes[1], 0xEE);
    EXPECT_EQ(records[1].bytes[2], 0x20); // one bit, no palette
    EXPECT_EQ(records[1].bytes[56], 0xC0);
    EXPECT_EQ(records[2].bytes[1], 0x88);
    EXPECT_EQ(records[3].bytes[2], 0x24 | 0x80);
}

TEST_F(ImageRecordTest, BlitPicturesCarryTheBlitBit) {
    EngBitmap picture(4, 4, BMF_24BPP);
    RECTL target{0, 0, 4, 4};
    POINTL from{0, 0};
    ASSERT_TRUE(GrBlitImage(pdev, nullptr, picture.so(), nullptr, &target, &from, nullptr, nullptr,
                            0xCCCC));
    const std::vector<StreamRecord> images = Images();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].bytes[2], 0x24 | 0x80);
}

TEST_F(ImageRecordTest, LyingBitmapsAreRefusedBeforeAnyRowIsRead) {
    EngBitmap real(16, 16, BMF_24BPP);
    struct Case {
        const char* name;
        void (*lie)(SURFOBJ&);
    };
    const Case cases[] = {
        {"taller than its bits", [](SURFOBJ& s) { s.sizlBitmap.cy = 17; }},
        {"wider than its step", [](SURFOBJ& s) { s.sizlBitmap.cx = 100; }},
        {"step beyond its bits", [](SURFOBJ& s) { s.lDelta *= 2; }},
        {"bits shorter than the rows", [](SURFOBJ& s) { s.cjBits -= 1; }},
        {"first row outside", [](SURFOBJ& s) { s.pvScan0 = static_cast<BYTE*>(s.pvBits) + 48; }},
        {"bottom-up step on top-down rows", [](SURFOBJ& s) { s.lDelta = -s.lDelta; }},
        {"no bits", [](SURFOBJ& s) { s.pvBits = nullptr; }},
        {"unknown format", [](SURFOBJ& s) { s.iBitmapFormat = 77; }},
    };
    for (const Case& c : cases) {
        SURFOBJ lying = *real.so();
        c.lie(lying);
        EXPECT_FALSE(GrIsSoundBitmap(&lying)) << c.name;
        RECTL target{0, 0, 16, 16};
        RECTL source{0, 0, 16, 16};
        POINTL from{0, 0};
        EXPECT_FALSE(
            GrBlitImage(pdev, nullptr, &lying, nullptr, &target, &from, nullptr, nullptr, 0xCCCC))
            << c.name;
        EXPECT_FALSE(GrCopyImage(pdev, nullptr, &lying, &from, &target)) << c.name;
        EXPECT_FALSE(GrStretchImage(pdev, nullptr, &lying, nullptr, nullptr, &target, &source,
                                    nullptr, nullptr, 0xCCCC))
            << c.name;
        EXPECT_TRUE(Images().empty()) << c.name;
    }
    EXPECT_TRUE(GrIsSoundBitmap(real.so()));
}

TEST_F(ImageRecordTest, CopyOfAPartGoesThroughATemporaryBitmap) {
    EngBitmap bitmap(8, 8, BMF_8BPP);
    bitmap.Set(2, 3, 9);
    ULONG table[256] = {};
    table[9] = 0xABCDEF;
    XLATEOBJ xlate{0, XO_TABLE, 0, 0, 256, table};
    POINTL from{2, 3};
    RECTL target{20, 30, 22, 31};
    ASSERT_TRUE(GrCopyImage(pdev, &xlate, bitmap.so(), &from, &target));
    const std::vector<StreamRecord> images = Images();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].bytes[2], 0x02);
    EXPECT_EQ(Source(images[0]), (std::vector<DWORD>{0, 0, 2, 1}));
    EXPECT_EQ(images[0].bytes[56 + 768], 9); // the index, with the palette that names it
    EXPECT_EQ(images[0].bytes[56 + 27], 0xEF);
}

} // namespace

} // namespace image_records_test
