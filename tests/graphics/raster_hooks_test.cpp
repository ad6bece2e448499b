// The raster hooks: which records each raster operation writes, clip spans,
// and the engine's road in image-print mode.
#include "graphics/gr_raster_hooks.h"
#include "graphics/gr_state_records.h"
#include "tests/graphics/raster_fixture.h"
#include "tests/platform/gdi/gdi_test_support.h"

namespace raster_hooks_test {

namespace {

using zelp::test::EngBitmap;

// Calls the driver's drawing entry points directly with engine bitmaps, brushes and clip objects,
// then checks what reached the stream or the target bitmap. Records empties the stream, so a batch
// holds only what was written since the batch before. Image-print mode and copies out of the
// device surface are the other road: there the tests look at pixels in a bitmap.
class RasterHookTest : public RasterTest {
  protected:
    // The value of the first record of a code, or -1.
    static int ByteOf(const std::vector<StreamRecord>& records, BYTE code, size_t at) {
        for (const StreamRecord& r : records) {
            if (r.code == code) {
                return r.bytes[at];
            }
        }
        // The tables expect no negative value, so a record that was not written fails the
        // comparison.
        return -1;
    }
};

TEST_F(RasterHookTest, RopTable) {
    struct Case {
        const char* name;
        ROP4 rop;
        bool source;
        bool brush;
        int rop3;   // of the ROP record
        int bkMode; // of the background-mode record
        int image;  // image records
        int rect;   // filled rectangles
    };
    // The two bytes of the ROP4 differ only in the 0xCCAA row: the record carries the high byte
    // 0xCC, and the background mode is 1 instead of 2. Fills are recoded: 0x0000 goes out as 0xFF,
    // 0xFFFF as 0x00 and 0xF0F0 as 0xCC. In the last row the source is not used by the operation,
    // so a rectangle is written and no image.
    const Case cases[] = {
        {"BLACKNESS", 0x0000, false, false, 0xFF, 2, 0, 1},
        {"WHITENESS", 0xFFFF, false, false, 0x00, 2, 0, 1},
        {"PATCOPY with a solid brush", 0xF0F0, false, true, 0xCC, 2, 0, 1},
        {"DSTINVERT without a brush", 0x5555, false, false, 0x55, 2, 0, 1},
        {"SRCCOPY", 0xCCCC, true, false, 0xCC, 2, 1, 0},
        {"SRCCOPY over a transparent background", 0xCCAA, true, false, 0xCC, 1, 1, 0},
        {"SRCPAINT", 0xEEEE, true, false, 0xEE, 2, 1, 0},
        {"BLACKNESS with a source", 0x0000, true, false, 0xFF, 2, 0, 1},
    };
    EngBitmap source(4, 4, BMF_24BPP);
    for (const Case& c : cases) {
        // Neighbouring rows can expect the same value, as the two SRCCOPY rows do with 0xCC; after
        // the invalidation each row must still bring its own ROP and background-mode records.
        GrInvalidateDrawState(pdev);
        BRUSHOBJ* brush =
            c.brush ? zelp::platform::GdiCreateSolidBrush(0x123456, 0x563412) : nullptr;
        RECTL target{10, 10, 14, 14};
        POINTL from{0, 0};
        ASSERT_TRUE(DrvBitBlt(surface, c.source ? source.so() : nullptr, nullptr, nullptr, nullptr,
                              &target, &from, nullptr, brush, nullptr, c.rop))
            << c.name;
        zelp::platform::GdiDeleteBrush(brush);
        const std::vector<StreamRecord> records = Records();
        EXPECT_EQ(ByteOf(records, kRecRop, 1), c.rop3) << c.name;
        EXPECT_EQ(ByteOf(records, kRecBkMode, 1), c.bkMode) << c.name;
        const auto count = [&](BYTE code) {
            int n = 0;
            for (const StreamRecord& r : records) {
                n += r.code == code ? 1 : 0;
            }
            return n;
        };
        EXPECT_EQ(count(kRecImage), c.image) << c.name;
        EXPECT_EQ(count(kRecRectangle), c.rect) << c.name;
    }
}

TEST_F(RasterHookTest, BlacknessAndWhitenessUseTheBuiltInBrush) {
    for (auto [rop, colour] : {std::pair<ROP4, DWORD>{0x0000, 0}, {0xFFFF, 0xFFFFFF}}) {
        GrInvalidateDrawState(pdev);
        RECTL target{0, 0, 5, 5};
        ASSERT_TRUE(DrvBitBlt(surface, nullptr, nullptr, nullptr, nullptr, &target, nullptr,
                              nullptr, nullptr, nullptr, rop));
        const std::vector<StreamRecord> records = Records();
        // Without this flag the loop would pass when no brush record was written at all.
        bool found = false;
        for (const StreamRecord& r : records) {
            if (r.code == kRecBrush) {
                found = true;
                // Bytes 4 to 6 hold the foreground colour, low byte first. The call passes no
                // brush, so the colour can only come from the operation.
                EXPECT_EQ(r.bytes[4] | r.bytes[5] << 8 | r.bytes[6] << 16, static_cast<int>(colour))
                    << std::hex << rop;
            }
        }
        EXPECT_TRUE(found) << std::hex << rop;
    }
}

TEST_F(RasterHookTest, ClipSpansInRecordsOfTwoThousand) {
    RECTL rect{10, 0, 20, 2500};
    CLIPOBJ* clip = zelp::platform::GdiCreateClip(&rect, 1);
    RECTL target{0, 0, 100, 2600};
    ASSERT_NE(GrWriteClipRects(channel, clip, &target), nullptr);
    EngDeleteClip(clip);
    const std::vector<StreamRecord> records = Records();
    // One span for each of the 2500 rows: 2000 in the first record, 12024 bytes, and the other 500
    // in the second, 3024 bytes.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].code, kRecClipSpans);
    EXPECT_EQ(records[0].bytes[2], kSpanFirst);
    EXPECT_EQ(records[0].U32(4), 24u + 2000u * 6u);
    EXPECT_EQ(records[1].bytes[2], 0x0C);
    EXPECT_EQ(records[1].U32(4), 24u + 500u * 6u);
    // The first span: row 0 from 10 to 19, xLast inclusive.
    EXPECT_EQ(records[0].bytes[24], 0);
    EXPECT_EQ(records[0].bytes[26], 10);
    EXPECT_EQ(records[0].bytes[28], 19);
    EXPECT_EQ(records[0].I32(8), 0);
    // The header holds the target rectangle and not the clip's: the bottom is 2600, where the clip
    // ends at 2500.
    EXPECT_EQ(records[0].I32(20), 2600);
}

TEST_F(RasterHookTest, LongSpansForWideTargetsOrRegions) {
    struct Case {
        const char* name;
        RECTL clipRect, target;
        BYTE flags;
        DWORD length;
    };
    // A short span takes 6 bytes and a long one 12: three short spans give 42, rounded up to 44,
    // and three long ones give 60. The first two rows share a clip, so there the target's width
    // alone brings the long form; in the third row the clip does. 40000 is beyond a signed 16-bit
    // coordinate.
    const Case cases[] = {
        {"short", {0, 0, 5, 3}, {0, 0, 10, 10}, 0x0A, GrRound4(24 + 3 * 6)},
        {"wide target", {0, 0, 5, 3}, {0, 0, 40000, 10}, 0x1A, 24 + 3 * 12},
        {"region beyond the short form", {40000, 0, 40005, 1}, {0, 0, 10, 10}, 0x1A, 24 + 12},
    };
    for (const Case& c : cases) {
        CLIPOBJ* clip = zelp::platform::GdiCreateClip(&c.clipRect, 1);
        ASSERT_NE(GrWriteClipRects(channel, clip, &c.target), nullptr) << c.name;
        EngDeleteClip(clip);
        const std::vector<StreamRecord> records = Records();
        ASSERT_EQ(records.size(), 1u) << c.name;
        EXPECT_EQ(records[0].bytes[2], c.flags) << c.name;
        EXPECT_EQ(records[0].U32(4), c.length) << c.name;
    }
    CLIPOBJ* empty = zelp::platform::GdiCreateClip(nullptr, 0);
    RECTL target{0, 0, 1, 1};
    // A region without rectangles gives null because there is nothing to write, and the stream
    // stays empty.
    EXPECT_EQ(GrWriteClipRects(channel, empty, &target), nullptr);
    EngDeleteClip(empty);
    EXPECT_TRUE(Records().empty());
}

TEST_F(RasterHookTest, HiddenOutputAndFailedOutput) {
    RECTL target{0, 0, 5, 5};
    // Hidden output counts as success though nothing is drawn, while failed output makes the hook
    // return FALSE; neither leaves a record.
    pdev->hiddenFunc18 = 1;
    EXPECT_TRUE(DrvBitBlt(surface, nullptr, nullptr, nullptr, nullptr, &target, nullptr, nullptr,
                          nullptr, nullptr, 0));
    pdev->hiddenFunc18 = 0;
    pdev->flags |= kPdevOutputFailed;
    EXPECT_FALSE(DrvBitBlt(surface, nullptr, nullptr, nullptr, nullptr, &target, nullptr, nullptr,
                           nullptr, nullptr, 0));
    pdev->flags &= ~kPdevOutputFailed;
    EXPECT_TRUE(Records().empty());
}

TEST_F(RasterHookTest, CopyBitsFromABitmapAndStretches) {
    EngBitmap source(6, 4, BMF_24BPP);
    RECTL target{0, 0, 6, 4};
    POINTL from{0, 0};
    ASSERT_TRUE(DrvCopyBits(surface, source.so(), nullptr, nullptr, &target, &from));
    RECTL stretched{0, 0, 12, 8};
    RECTL whole{0, 0, 6, 4};
    ASSERT_TRUE(DrvStretchBlt(surface, source.so(), nullptr, nullptr, nullptr, nullptr, nullptr,
                              &stretched, &whole, nullptr, COLORONCOLOR));
    ASSERT_TRUE(DrvStretchBltROP(surface, source.so(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                 &stretched, &whole, nullptr, COLORONCOLOR, nullptr, 0xCCCC));
    const std::vector<StreamRecord> records = Records();
    int images = 0;
    for (const StreamRecord& r : records) {
        images += r.code == kRecImage ? 1 : 0;
    }
    // One image for each of the three calls: the second stretch repeats the first and is still
    // written.
    EXPECT_EQ(images, 3);
    // A copy to anything but the device surface is not ours.
    EngBitmap other(6, 4, BMF_24BPP);
    SURFOBJ* bitmap = other.so();
    EXPECT_FALSE(DrvCopyBits(bitmap, source.so(), nullptr, nullptr, &target, &from));
}

TEST_F(RasterHookTest, CopyFromTheDeviceSurfaceErasesToWhite) {
    EngBitmap band(8, 8, BMF_24BPP);
    RECTL target{2, 2, 4, 4};
    POINTL from{0, 0};
    ASSERT_TRUE(DrvCopyBits(band.so(), surface, nullptr, nullptr, &target, &from));
    EXPECT_EQ(band.Get(2, 2), 0xFFFFFFu);
    // Pixel (1,1) lies outside the target and keeps its zero, so only the target was erased.
    EXPECT_EQ(band.Get(1, 1), 0u);
}

TEST_F(RasterHookTest, ImagePrintLeavesTheDrawingToTheEngine) {
    pdev->imagePrint = 1;
    EngBitmap band(8, 8, BMF_24BPP);
    // A copy of the surface object can be given the pdev without changing the bitmap's own object;
    // both point at the same pixels, so the drawing shows in band.
    SURFOBJ target = *band.so();
    target.dhpdev = reinterpret_cast<DHPDEV>(pdev);
    RECTL rect{0, 0, 4, 4};
    ASSERT_TRUE(DrvBitBlt(&target, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr,
                          nullptr, nullptr, 0xFFFF));
    EXPECT_EQ(band.Get(3, 3), 0xFFFFFFu);
    EXPECT_EQ(band.Get(4, 4), 0u);
    EXPECT_TRUE(Records().empty());
}

} // namespace

} // namespace raster_hooks_test
