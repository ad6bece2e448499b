// The watermark and copy-protection previews: colours, font heights, text
// boxes, places, tiling, images through the checked reader, the samples of
// the copy-protection dialog and the skipped previews of a zero scale.
#include "platform/kernel/text.h"
#include "settings/item_access.h"
#include "settings/trig_tables.h"
#include "settings/ui_control_state.h"
#include "tests/ui/ui_picture_fixture.h"
#include "ui/ui_preview.h"

#include <functional>
#include <string>

using namespace zelp::ui_test;

namespace ui_preview_test {

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
// Green differs from both the black ink and the white paper, so a green canvas tells an untouched
// pixel from one painted white.
constexpr COLORREF kGreen = RGB(0, 128, 0);
// The watermark items by id, as the model fix-up leaves the record.
const std::uint16_t kRecord[15] = {
    kKindDataWatermark, 929, 945, 951, 938, 947, 937, 944, 946, 930, 952, 939, 940, 935, 941};
constexpr SettingItem kOpaque = SettingItem::wdmWmOpaque, kDensity = SettingItem::wdmWmDensity,
                      kEffect = SettingItem::wdmWmEffect, kPosition = SettingItem::wdmWmPosi,
                      kTiling = SettingItem::wdmWmPosiTile, kPoints = SettingItem::wdmWmFontPoint,
                      kColour = SettingItem::wdmWmColor, kScale = SettingItem::wdmWmFontScale;
constexpr SettingItem kText = SettingItem::wdmWmChar, kImage = SettingItem::wdmWmImage;

// The canvas of the picture: 70 x 80, the 50 x 69 paper's work bitmap of
// 48 x 67 at (10, 5) for the watermark, (9, 5) for the copy protection.
constexpr LONG kWidth = 70, kHeight = 80;
// Right and bottom are exclusive: 10 + 48 = 58 and 5 + 67 = 72. The canvas leaves a margin on each
// side of the paper, so ink that spills over an edge lands where Outside can count it.
constexpr RECT kWatermarkPaper{10, 5, 58, 72};
constexpr RECT kCopyPaper{9, 5, 57, 72};

// The tables hold a hundred times the sine and cosine, indexed by whole degrees. The sine of 1
// degree is 0.01745, so 1.745 becomes 2, and at 359 degrees -1.745 becomes -2 rather than being
// cut to -1.
TEST(PreviewTables, WholeDegreesRoundedHalvesAwayFromZero) {
    struct Case {
        int degrees, sine, cosine;
    } const cases[] = {{0, 0, 100},    {1, 2, 100},     {30, 50, 87},   {45, 71, 71},
                       {60, 87, 50},   {90, 100, 0},    {120, 87, -50}, {150, 50, -87},
                       {180, 0, -100}, {210, -50, -87}, {270, -100, 0}, {359, -2, 100}};
    for (const Case& c : cases) {
        EXPECT_EQ(kSine100[c.degrees], c.sine) << c.degrees;
        EXPECT_EQ(kCosine100[c.degrees], c.cosine) << c.degrees;
    }
}

// The third argument is the density that counts as full, 100 or 5 here. A channel the colour
// leaves out falls from 255 in proportion: red at 40 of 100 gives 255 - 102 = 153, and green at 50
// gives 127.5, expected as 128. Density 0 is white whatever the colour.
TEST(PreviewColour, DensityFadesAndTheColourSetsItsChannels) {
    struct Case {
        LONG_PTR colour, density, levels;
        COLORREF expected;
    } const cases[] = {
        {1, 40, 100, RGB(255, 153, 153)},
        {0, 100, 100, kBlack},
        {0, 0, 100, kWhite},
        {3, 0, 100, kWhite},
        {4, 100, 100, RGB(0, 255, 255)},
        {5, 100, 100, RGB(255, 0, 255)},
        {6, 100, 100, RGB(255, 255, 0)},
        {2, 50, 100, RGB(128, 255, 128)},
        {0, 5, 5, kBlack},
        {0, 0, 5, kWhite},
        {1, 5, 5, RGB(255, 0, 0)},
        // Densities beyond the scale stay within the channels.
        {0, 250, 100, kBlack},
        {0, -40, 100, kWhite},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UiPreviewColour(c.colour, c.density, c.levels), c.expected)
            << c.colour << " " << c.density;
}

TEST(PreviewFontHeight, ScalesPointsToTheFiftyPixelPaper) {
    // A4 at 600 dpi: S / R = 4961 / 600 = 8, MulDiv(48, 50, 72) = 33.
    EXPECT_EQ(UiPreviewFontHeight(48, 4961, 600, 0), 4);
    // One point is MulDiv(1, 50, 72) = 1, and 1 / 8 is 0, so the lower limit of 2 applies.
    EXPECT_EQ(UiPreviewFontHeight(1, 4961, 600, 0), 2);
    // A turned text has a higher lower limit, 3 instead of 2.
    EXPECT_EQ(UiPreviewFontHeight(1, 4961, 600, 450), 3);
    // MulDiv(20, 50, 72) = 14 and 14 / 8 = 1, which is still raised to 3.
    EXPECT_EQ(UiPreviewFontHeight(20, 4961, 600, 450), 3);
    // Above the limit the angle makes no difference: MulDiv(200, 50, 72) = 139 and 139 / 8 = 17.
    EXPECT_EQ(UiPreviewFontHeight(200, 4961, 600, 450), 17);
    // A height of 0 means there is no usable scale. It covers both a zero resolution, which must
    // not be divided by, and a short side below the resolution, where 500 / 600 is already 0. The
    // lower limit is not applied to either.
    EXPECT_EQ(UiPreviewFontHeight(48, 4961, 0, 0), 0);
    EXPECT_EQ(UiPreviewFontHeight(48, 500, 600, 0), 0);
    // The scale is 600 / 600 = 1, so MulDiv(30000, 50, 72) = 20833 would pass through unreduced;
    // the upper limit holds it at 1000.
    EXPECT_EQ(UiPreviewFontHeight(30000, 600, 600, 0), 1000);
}

// Angles are in tenths of a degree. The point passed in is an offset that is added to the text
// origin, and corner[2] is the corner opposite the start of the text.
TEST(PreviewTextBox, UnturnedCircledAndQuarterTurnedBoxes) {
    const PreviewTextBox plain = UiPreviewTextBox(20, 10, {1, 5}, 0, false);
    EXPECT_EQ(plain.width, 20);
    EXPECT_EQ(plain.height, 10);
    EXPECT_EQ(plain.origin.x, 1);
    EXPECT_EQ(plain.origin.y, 5);
    EXPECT_EQ(plain.corner[2].x, 20);
    EXPECT_EQ(plain.corner[2].y, 10);

    const PreviewTextBox circle = UiPreviewTextBox(20, 10, {1, 5}, 0, true);
    EXPECT_EQ(circle.width, 32);
    EXPECT_EQ(circle.height, 32);
    // The circled box is a square of 32, so its middle is at 16. Half the text size is taken off
    // to centre the text, then the offset is added: 16 - 10 + 1 = 7 across and 16 - 5 + 5 = 16
    // down.
    EXPECT_EQ(circle.origin.x, 16 - 10 + 1);
    EXPECT_EQ(circle.origin.y, 16 - 5 + 5);

    // 90 degrees: the box stands up, the origin at its left edge.
    const PreviewTextBox up = UiPreviewTextBox(20, 10, {0, 0}, 900, false);
    EXPECT_EQ(up.width, 10);
    EXPECT_EQ(up.height, 20);
    EXPECT_EQ(up.origin.x, 0);
    // The turned text runs upwards, so it starts at the bottom of the 20 high box.
    EXPECT_EQ(up.origin.y, 20);
    // A whole turn and beyond is the same box.
    const PreviewTextBox turn = UiPreviewTextBox(20, 10, {0, 0}, 3600 + 900, false);
    EXPECT_EQ(turn.width, 10);
    EXPECT_EQ(turn.height, 20);
}

// A 10 x 10 box on a 40 x 60 paper has 30 and 50 pixels to spare. Centred places take half of
// that, 15 and 25, and right or bottom places take all of it. Values that name no place, such as 1
// and 77, fall back to the top left corner.
TEST(PreviewPlace, PositionsOnThePaper) {
    struct Case {
        LONG_PTR position;
        POINT at;
    } const cases[] = {{0, {15, 25}},  {2, {15, 0}},   {4, {30, 0}}, {8, {0, 50}},
                       {16, {15, 50}}, {32, {30, 50}}, {1, {0, 0}},  {77, {0, 0}}};
    for (const Case& c : cases) {
        const POINT p = UiPreviewPlace(c.position, 40, 60, 10, 10);
        EXPECT_EQ(p.x, c.at.x) << c.position;
        EXPECT_EQ(p.y, c.at.y) << c.position;
    }
}

// Sets up a state in which a text watermark does get drawn, so that a test changes only the item
// it is about. Paint runs the painter on a test canvas, and Count and Outside then judge the
// pixels.
class PreviewTest : public PictureTest {
  protected:
    PreviewTest() {
        Set(SettingItem::zdmDstPaperWidthDot, 4961); // A4 at 600 dpi
        Set(SettingItem::zdmDstPaperLengthDot, 7016);
        Set(SettingItem::zdmDstResolutionW, 600);
        Set(SettingItem::zdmFuncSelectWaterMark, 1);
        Set(SettingItem::zdmWmKind, 1);
        Set(SettingItem::zdmFuncSelectCopyProtect, 1);
        Set(kPoints, 400);
        Set(kDensity, 100);
        Text(kText, u"W");
        watermark.controlId = 2039;
        // The painter needs this record to find its items; a control with the same id but no
        // record draws nothing, as NothingWithoutTheRecordTheSwitchOrAScale checks.
        watermark.kindData = kRecord;
    }
    // The assertion sits in a void helper because ASSERT macros return from the enclosing function
    // and cannot be used in a constructor. A failure therefore ends only this helper, and the
    // calling test goes on.
    void Text(SettingItem id, const char16_t* text) {
        ASSERT_NE(StgSetItemText(ctx, StgFindItem(ctx, id), text), nullptr) << id;
    }
    // Paints with the canvas as the active composition.
    void Paint(Canvas& c, ControlRecord& control, bool copyProtect = false) {
        WorkArea* w = UiPictureWork(ctx);
        // The device context argument below is null, so the drawing can reach the canvas only
        // through these two fields of the shared work area.
        w->composePending = 1;
        w->composeDc = c.dc;
        const RECT r{0, 0, kWidth, kHeight};
        if (copyProtect)
            UiPaintCopyProtectPreview(ctx, &control, 50, 69, nullptr, &r);
        else
            UiPaintWatermarkPreview(ctx, &control, 50, 69, nullptr, &r);
        // The work area outlives the canvas, which is usually a local of the test, so the context
        // is cleared before the canvas goes away.
        w->composePending = 0;
        w->composeDc = nullptr;
    }
    // Counts the pixels in r that satisfy the predicate; right and bottom are exclusive, as in the
    // paper rectangles.
    static int Count(const Canvas& c, RECT r, const std::function<bool(COLORREF)>& is) {
        int n = 0;
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x)
                n += is(c.At(x, y)) ? 1 : 0;
        return n;
    }
    // Counts the pixels off the paper that no longer have the fill colour. With an empty rectangle
    // no pixel is on the paper, so the whole canvas is checked, and a result of 0 then means
    // nothing visible was drawn.
    static int Outside(const Canvas& c, RECT paper, COLORREF fill) {
        int n = 0;
        for (LONG y = 0; y < kHeight; ++y)
            for (LONG x = 0; x < kWidth; ++x) {
                const bool in =
                    x >= paper.left && x < paper.right && y >= paper.top && y < paper.bottom;
                n += !in && c.At(x, y) != fill ? 1 : 0;
            }
        return n;
    }
    ControlRecord watermark{};
};

TEST_F(PreviewTest, ATextIsDrawnInItsFadedColourOnThePaperOnly) {
    struct Case {
        LONG_PTR colour, density;
        COLORREF ink;
    } const cases[] = {{1, 40, RGB(255, 153, 153)}, {0, 100, kBlack}, {2, 100, RGB(0, 255, 0)}};
    for (const Case& k : cases) {
        Set(kColour, k.colour);
        Set(kDensity, k.density);
        Canvas c(kWidth, kHeight, kWhite);
        Paint(c, watermark);
        EXPECT_GT(Count(c, kWatermarkPaper, [&](COLORREF p) { return p == k.ink; }), 10)
            << k.colour;
        // Every paper pixel must be exactly ink or white, so smoothed glyph edges with shades in
        // between would fail here.
        EXPECT_EQ(Count(c, kWatermarkPaper, [&](COLORREF p) { return p != k.ink && p != kWhite; }),
                  0);
        EXPECT_EQ(Outside(c, kWatermarkPaper, kWhite), 0);
    }
}

TEST_F(PreviewTest, DensityZeroVanishesWhenBlendedAndKindThreeChangesNothing) {
    // At density 0 the ink is white like the paper around it, and blending white in leaves the
    // green canvas as it was, on the paper too.
    Set(kDensity, 0);
    Canvas faded(kWidth, kHeight, kGreen);
    Paint(faded, watermark);
    EXPECT_EQ(Outside(faded, {}, kGreen), 0);

    Set(kDensity, 100);
    Set(SettingItem::zdmWmKind, 3);
    // Kind 3 is neither the text (1) nor the image (2), and must leave the canvas alone in both
    // the blended and the opaque mode.
    for (LONG_PTR opaque : {0, 1}) {
        Set(kOpaque, opaque);
        Canvas c(kWidth, kHeight, kGreen);
        Paint(c, watermark);
        EXPECT_EQ(Outside(c, {}, kGreen), 0) << opaque;
    }
}

// Opaque here concerns the ink: the text is solid black, while the paper around the letters is not
// filled, so no white pixel may appear on the green canvas.
TEST_F(PreviewTest, AnOpaqueWatermarkKeepsThePictureUnderItsText) {
    Set(kOpaque, 1);
    Canvas c(kWidth, kHeight, kGreen);
    Paint(c, watermark);
    EXPECT_GT(Count(c, kWatermarkPaper, [](COLORREF p) { return p == kBlack; }), 10);
    EXPECT_EQ(Count(c, kWatermarkPaper, [](COLORREF p) { return p == kWhite; }), 0);
}

TEST_F(PreviewTest, NothingWithoutTheRecordTheSwitchOrAScale) {
    struct Case {
        const char* what;
        SettingItem item;
        LONG_PTR value;
    } const cases[] = {
        {"watermark off", SettingItem::zdmFuncSelectWaterMark, 0},
        {"resolution 0", SettingItem::zdmDstResolutionW, 0},
        {"short side 0", SettingItem::zdmDstPaperWidthDot, 0},
        {"short side below the resolution", SettingItem::zdmDstPaperWidthDot, 500},
    };
    // Each round puts its item back afterwards, so just one cause at a time can stop the drawing.
    for (const Case& k : cases) {
        const LONG_PTR kept = Get(k.item);
        Set(k.item, k.value);
        for (LONG_PTR kind : {1, 2}) {
            Set(SettingItem::zdmWmKind, kind);
            Canvas c(kWidth, kHeight, kGreen);
            Paint(c, watermark);
            EXPECT_EQ(Outside(c, {}, kGreen), 0) << k.what << " kind " << kind;
        }
        Set(k.item, kept);
        Set(SettingItem::zdmWmKind, 1);
    }
    // This control has the right id but no record behind it, and the settings are back to a
    // drawing state by now.
    ControlRecord other{};
    other.controlId = 2039;
    Canvas c(kWidth, kHeight, kGreen);
    Paint(c, other);
    EXPECT_EQ(Outside(c, {}, kGreen), 0);
}

// The frames of tiled texts: every box starts one pixel after the last
// one ends.
TEST_F(PreviewTest, TiledTextsKeepAOnePixelGap) {
    // A blank leaves no ink of its own, so the black pixels found below belong to the frames that
    // effect 1 draws.
    Text(kText, u" ");
    Set(kEffect, 1);
    Set(kTiling, 1);
    Canvas c(kWidth, kHeight, kWhite);
    Paint(c, watermark);
    std::vector<LONG> lines;
    // One row below the top edge the scan crosses only the upright sides of the frames, not their
    // horizontal lines.
    const LONG y = kWatermarkPaper.top + 1;
    for (LONG x = kWatermarkPaper.left; x < kWatermarkPaper.right; ++x)
        if (c.At(x, y) == kBlack)
            lines.push_back(x - kWatermarkPaper.left);
    ASSERT_GE(lines.size(), 4u);
    // The second black pixel is the right side of the first frame, counted from the paper's left
    // edge. If it were 5, the sides would be at 0, 5, 6 and 11: the next frame starts at box + 1
    // and ends box pixels later, at 2 * box + 1.
    const LONG box = lines[1];
    EXPECT_EQ(lines[0], 0);
    EXPECT_EQ(lines[2], box + 1);
    EXPECT_EQ(lines[3], 2 * box + 1);
    EXPECT_EQ(Outside(c, kWatermarkPaper, kWhite), 0);
}

class ImagePreviewTest : public PreviewTest {
  protected:
    // A 4 x 4 red 24-bit file on the machine, named by the image item.
    void RedImage() {
        // The 54 bytes are the 14-byte file header and the 40-byte info header of a BMP. Offsets
        // 14, 18, 22, 26 and 28 take the header size, width, height, planes and bits per pixel.
        std::string b(54, '\0');
        b[0] = 'B', b[1] = 'M';
        const int header = 40, side = 4, bits = 24;
        std::memcpy(&b[14], &header, 4);
        std::memcpy(&b[18], &side, 4);
        std::memcpy(&b[22], &side, 4);
        b[26] = 1;
        std::memcpy(&b[28], &bits, 2);
        // Pixels are stored blue, green, red, so the last byte makes them red. A row is 4 x 3 = 12
        // bytes, already a multiple of 4, and needs no padding. The explicit length keeps the zero
        // bytes, at which a plain C string would end.
        for (int i = 0; i < 16; ++i)
            b += std::string("\0\0\xFF", 3);
        zelp::test::WriteHostFile(machine.Host(u"C:\\Windows\\Temp\\wm.bmp"), b);
        Text(kImage, u"C:\\Windows\\Temp\\wm.bmp");
        Set(SettingItem::zdmWmKind, 2);
    }
};

TEST_F(ImagePreviewTest, TiledImagesLeaveNoGap) {
    RedImage();
    // 4 x 1600% = 64 dots at 600 dpi: x 6, then x 50 / 4961 = 3 pixels.
    Set(kScale, 1600);
    Set(kTiling, 1);
    Canvas c(kWidth, kHeight, kWhite);
    Paint(c, watermark);
    // Tiles of 3 pixels fit 16 times across 48, but 67 = 22 x 3 + 1, so the last row of tiles must
    // be cut off at the paper's edge rather than left out.
    EXPECT_EQ(Count(c, kWatermarkPaper, [](COLORREF p) { return p == RGB(255, 0, 0); }), 48 * 67);
    EXPECT_EQ(Outside(c, kWatermarkPaper, kWhite), 0);
}

TEST_F(ImagePreviewTest, OnePlacedImageAndATinyOneStillOnePixel) {
    RedImage();
    Set(kPosition, 32); // bottom right
    Set(kScale, 1600);
    Canvas c(kWidth, kHeight, kWhite);
    Paint(c, watermark);
    // One image of 3 x 3 pixels, whose last pixel must sit exactly in the paper's bottom right
    // corner.
    EXPECT_EQ(Count(c, kWatermarkPaper, [](COLORREF p) { return p == RGB(255, 0, 0); }), 9);
    EXPECT_EQ(c.At(kWatermarkPaper.right - 1, kWatermarkPaper.bottom - 1), RGB(255, 0, 0));

    // At 1% the 4 dots shrink to less than one, yet the image must keep one visible pixel.
    Set(kScale, 1);
    Canvas tiny(kWidth, kHeight, kWhite);
    Paint(tiny, watermark);
    EXPECT_EQ(Count(tiny, kWatermarkPaper, [](COLORREF p) { return p == RGB(255, 0, 0); }), 1);
}

TEST_F(ImagePreviewTest, ARefusedFileDrawsNothing) {
    RedImage();
    // This replaces the good file under the same name with one that has the BM mark but zero sizes
    // and no pixels. Kind, name and scale stay valid, so only the file can be the reason that
    // nothing is drawn.
    std::string bad(54, '\0');
    bad[0] = 'B', bad[1] = 'M';
    zelp::test::WriteHostFile(machine.Host(u"C:\\Windows\\Temp\\wm.bmp"), bad);
    Set(kScale, 1600);
    Canvas c(kWidth, kHeight, kGreen);
    Paint(c, watermark);
    EXPECT_EQ(Outside(c, {}, kGreen), 0);
}

class CopyProtectTest : public PreviewTest {
  protected:
    // The base constructor has already set the paper, the resolution and the copy protection
    // switch. Density runs to 5 here, not to 100, so 5 gives the full colour. The two controls are
    // told apart by their ids alone.
    CopyProtectTest() {
        Text(SettingItem::zdmCopyProtectChar, u"COPY");
        Set(SettingItem::zdmCopyProtectFontPoint, 400);
        Set(SettingItem::zdmCopyProtectDensity, 5);
        colourSample.controlId = 2931;
        pattern.controlId = 2943;
    }
    ControlRecord colourSample{};
    ControlRecord pattern{};
};

TEST_F(CopyProtectTest, TheColourSampleIsThePlainColour) {
    struct Case {
        LONG_PTR colour, density;
        COLORREF fill;
    } const cases[] = {{0, 5, kBlack}, {0, 0, kWhite}, {1, 5, RGB(255, 0, 0)}};
    for (const Case& k : cases) {
        Set(SettingItem::zdmCopyProtectColor, k.colour);
        Set(SettingItem::zdmCopyProtectDensity, k.density);
        Canvas c(kWidth, kHeight, kGreen);
        Paint(c, colourSample, true);
        // The sample is a solid fill, so all 48 x 67 pixels of the paper must have the colour,
        // including white at density 0.
        EXPECT_EQ(Count(c, kCopyPaper, [&](COLORREF p) { return p == k.fill; }), 48 * 67);
        EXPECT_EQ(Outside(c, kCopyPaper, kGreen), 0);
    }
}

TEST_F(CopyProtectTest, ThePatternIsBlackAtFiveAndAbsentAtZero) {
    Canvas dark(kWidth, kHeight, kWhite);
    Paint(dark, pattern, true);
    EXPECT_GT(Count(dark, kCopyPaper, [](COLORREF p) { return p == kBlack; }), 10);
    EXPECT_EQ(Outside(dark, kCopyPaper, kWhite), 0);

    // The ink turns white at density 0 and cannot be told from the white canvas.
    Set(SettingItem::zdmCopyProtectDensity, 0);
    Canvas light(kWidth, kHeight, kWhite);
    Paint(light, pattern, true);
    EXPECT_EQ(Outside(light, {}, kWhite), 0);
}

TEST_F(CopyProtectTest, CopyGuardFillsTheBackgroundAtTheDefaultDensity) {
    // The description gives no default here (0): white, whatever is chosen.
    Set(SettingItem::zdmCopyProtectFuncSelectCopyGuard, 1);
    Canvas c(kWidth, kHeight, kGreen);
    Paint(c, pattern, true);
    // The green canvas shows that the whole paper really is filled, and the count leaves no room
    // for a pattern pixel of another colour, although the fixture chose density 5.
    EXPECT_EQ(Count(c, kCopyPaper, [](COLORREF p) { return p == kWhite; }), 48 * 67);
}

TEST_F(CopyProtectTest, RepeatedRowsAndPitchesBelowOnePixel) {
    Set(SettingItem::zdmCopyProtectFuncSelectRepeat, 1);
    // Each call returns its own canvas, so that several results can be compared pixel by pixel.
    // The pitch stays set after the call.
    auto paint = [&](LONG_PTR pitch) {
        Set(SettingItem::zdmCopyProtectLinePitch, pitch);
        auto c = std::make_unique<Canvas>(kWidth, kHeight, kWhite);
        Paint(*c, pattern, true);
        return c;
    };
    const auto none = paint(0);
    const auto below = paint(69);
    const auto wide = paint(70 * 20);
    int differ = 0, differWide = 0;
    for (LONG y = 0; y < kHeight; ++y)
        for (LONG x = 0; x < kWidth; ++x) {
            differ += none->At(x, y) != below->At(x, y) ? 1 : 0;
            differWide += none->At(x, y) != wide->At(x, y) ? 1 : 0;
        }
    // A pitch of 69 comes to less than one pixel and must give the same picture as 0, while the
    // wide one must move the rows.
    EXPECT_EQ(differ, 0);
    EXPECT_GT(differWide, 0);
    // Rows fill the paper from the top: ink in its top and bottom quarters.
    EXPECT_GT(Count(*none, {9, 5, 57, 20}, [](COLORREF p) { return p == kBlack; }), 0);
    EXPECT_GT(Count(*none, {9, 55, 57, 72}, [](COLORREF p) { return p == kBlack; }), 0);

    // Reversed rows: the second row is not the first one again.
    Set(SettingItem::zdmCopyProtectFuncSelectReverse, 1);
    // The pitch goes back to 0, so this picture differs from the first one only by the reverse
    // switch.
    const auto reversed = paint(0);
    int changed = 0;
    for (LONG y = 0; y < kHeight; ++y)
        for (LONG x = 0; x < kWidth; ++x)
            changed += none->At(x, y) != reversed->At(x, y) ? 1 : 0;
    EXPECT_GT(changed, 0);
    EXPECT_EQ(Outside(*reversed, kCopyPaper, kWhite), 0);
}

// One canvas serves all three calls, since none may change it. The watermark control goes first,
// while the switch is still on, so it is refused for its id; the two real samples follow with the
// switch off.
TEST_F(CopyProtectTest, OtherControlsAndTheSwitchOffDrawNothing) {
    Canvas c(kWidth, kHeight, kGreen);
    Paint(c, watermark, true);
    Set(SettingItem::zdmFuncSelectCopyProtect, 0);
    Paint(c, colourSample, true);
    Paint(c, pattern, true);
    EXPECT_EQ(Outside(c, {}, kGreen), 0);
}

} // namespace

} // namespace ui_preview_test
