// Text output through DrvTextOut with real fonts: device text as string
// records, turned or scattered text as text boxes, outlines, downloaded
// glyphs with the per-page cache, and the calls that write nothing.
#include "graphics/gr_font_selection.h"
#include "graphics/gr_glyph.h"
#include "graphics/gr_path.h"
#include "graphics/gr_text_out.h"
#include "platform/gdi/gdi_engine.h"
#include "platform/gdi/gdi_host.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "tests/graphics/stream_fixture.h"

#include <map>
#include <string>

namespace text_out_test {

namespace {

using namespace zelp::platform;

// A negative height asks GDI for an em of that size instead of a cell height. Escapement is in
// tenths of a degree, and the orientation follows it so that the glyphs turn with the line. The
// name is copied without its terminator: the zeroed structure supplies it, so the name must be
// shorter than the lfFaceName array.
LOGFONTW Logical(const char16_t* face, LONG height, LONG escapement = 0) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lf.lfEscapement = escapement;
    lf.lfOrientation = escapement;
    std::char_traits<char16_t>::copy(lf.lfFaceName, face, std::char_traits<char16_t>::length(face));
    return lf;
}

// Records of one flush in stream order. The two vectors run in parallel: records[i] holds the raw
// bytes of the record whose opcode is opcodes[i].
struct Listing {
    std::vector<int> opcodes;
    std::vector<std::vector<BYTE>> records;
    int Count(int opcode) const {
        int n = 0;
        for (int op : opcodes) {
            n += op == opcode ? 1 : 0;
        }
        return n;
    }
    // Returns a reference in every case. When no record matches, the test is marked failed and a
    // static empty vector is returned, which outlives the call.
    const std::vector<BYTE>& First(int opcode) const {
        for (std::size_t i = 0; i < opcodes.size(); ++i) {
            if (opcodes[i] == opcode) {
                return records[i];
            }
        }
        static const std::vector<BYTE> none;
        ADD_FAILURE() << "no record " << opcode;
        return none;
    }
};

// Reads a signed 32-bit field at a byte offset from the start of the record. The caller must know
// that the record reaches that far. Copying the bytes avoids any demand on their alignment.
LONG I32(const std::vector<BYTE>& r, std::size_t at) {
    LONG v = 0;
    std::memcpy(&v, &r[at], 4);
    return v;
}
SHORT I16(const std::vector<BYTE>& r, std::size_t at) {
    SHORT v = 0;
    std::memcpy(&v, &r[at], 2);
    return v;
}

class TextOutTest : public StreamTest {
  protected:
    void SetUp() override {
        StreamTest::SetUp();
        pdev->resolution = 600;
        pdev->osVersion.dwMajorVersion = 10;
        pdev->clipCache = GrCreateClipCache(pdev);
        // The surface carries nothing but the Pdev, which is how DrvTextOut gets from a surface to
        // its device.
        surface.dhpdev = reinterpret_cast<DHPDEV>(pdev);
        black = GdiCreateSolidBrush(0, 0);
        font = GdiCreateFont(Logical(u"DejaVu Sans", -40));
        ASSERT_NE(font, nullptr);
    }
    void TearDown() override {
        GdiDeleteFont(font);
        GdiDeleteBrush(black);
        // Both caches are released before the base class tears down, because they need the Pdev,
        // and that goes away with the pool. The base then compares the live block count, so a
        // cache left behind would fail the test.
        GrClearGlyphCache(pdev);
        GrFreeClipCache(pdev, pdev->clipCache);
        StreamTest::TearDown();
    }
    // Draws without a clip object and returns the records of this call alone, since Read flushes
    // the buffer and empties the sink. Without a font argument the fixture's font is used.
    Listing Draw(STROBJ* str, FONTOBJ* f = nullptr, RECTL* extra = nullptr) {
        EXPECT_EQ(DrvTextOut(&surface, str, f != nullptr ? f : font, nullptr, extra, nullptr, black,
                             nullptr, nullptr, 0x0D0D),
                  TRUE);
        return Read();
    }
    Listing Read() {
        const std::vector<BYTE> stream = Flushed();
        const zelp::jobdecode::JobListing listing =
            zelp::jobdecode::JobDecodeStream(stream.data(), stream.size());
        // A stream the decoder cannot follow fails every test that draws, even one that only
        // counts opcodes.
        EXPECT_TRUE(listing.ok) << listing.fault;
        Listing l;
        for (const zelp::jobdecode::JobItem& item : listing.items) {
            // Packet items are skipped and only the records inside them are kept. Their bytes are
            // copied, because the stream ends with this function.
            if (item.kind == zelp::jobdecode::JobItemKind::Record) {
                l.opcodes.push_back(item.code);
                l.records.emplace_back(
                    stream.begin() + static_cast<std::ptrdiff_t>(item.fileOffset),
                    stream.begin() + static_cast<std::ptrdiff_t>(item.fileOffset + item.length));
            }
        }
        return l;
    }

    SURFOBJ surface{};
    BRUSHOBJ* black = nullptr;
    FONTOBJ* font = nullptr;
};

TEST_F(TextOutTest, MetricsOfTheFont) {
    const IFIMETRICS* ifi = FONTOBJ_pifi(font);
    XFORML m{};
    ASSERT_NE(XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(font), &m), DDI_ERROR);
    const TextMetrics t = GrComputeTextMetrics(ifi, &m);
    // The em follows from the font's height of -40. Ascent and descent depend on the face, so only
    // lower bounds are checked for them.
    EXPECT_NEAR(t.emHeight, 40, 1);
    EXPECT_NEAR(t.emWidth, 40, 1);
    EXPECT_GT(t.ascent, 30);
    EXPECT_GT(t.descent, 5);
}

// Text goes either as one string record 82 or as one text box 81 for each glyph, never as a mix:
// "Hij" gives one string or three boxes. Either way a single font-select record 80 is sent.
TEST_F(TextOutTest, DeviceTextRoad) {
    struct Case {
        const char* name;
        std::u16string text;
        LONG escapement; // tenths of a degree
        std::vector<LONG> dx;
        bool fixedPitch;
        int strings;
        int boxes;
    };
    // The string record is read with signed 16-bit advances, which end at 32767. 70000 is beyond
    // any 16-bit value, while 40000 would fit only an unsigned one, and both must fall back to
    // boxes.
    const Case cases[] = {
        {"proportional on one line", u"Hij", 0, {}, false, 1, 0},
        {"fixed pitch", u"Hij", 0, {}, true, 1, 0},
        {"turned a quarter", u"Hij", 900, {}, false, 0, 3},
        {"neighbours 70000 apart", u"Hi", 0, {70000, 10}, false, 0, 2},
        {"neighbours 40000 apart", u"Hi", 0, {40000, 10}, false, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FONTOBJ* f = GdiCreateFont(Logical(u"DejaVu Sans", -40, c.escapement));
        ASSERT_NE(f, nullptr);
        STROBJ* str =
            GdiCreateString(f, c.text, POINTL{100, 200}, c.dx.empty() ? nullptr : c.dx.data());
        ASSERT_NE(str, nullptr);
        // The flag says that all glyphs advance by ulCharInc, so the record needs just the one
        // advance of 25 and not a list taken from the glyph positions.
        if (c.fixedPitch) {
            str->flAccel |= SO_FLAG_DEFAULT_PLACEMENT;
            str->ulCharInc = 25;
        }
        // Without this a selection remembered from the case before could suppress the font-select
        // record that each case counts.
        GrInvalidateFontSelectCache(pdev);
        const Listing l = Draw(str, f);
        EXPECT_EQ(l.Count(80), 1);
        EXPECT_EQ(l.Count(82), c.strings);
        EXPECT_EQ(l.Count(81), c.boxes);
        IFIMETRICS* ifi = FONTOBJ_pifi(f);
        XFORML m{};
        XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(f), &m);
        const TextMetrics t = GrComputeTextMetrics(ifi, &m);
        if (c.strings == 1) {
            const std::vector<BYTE>& r = l.First(82);
            const WORD codes = static_cast<WORD>(I16(r, 32));
            EXPECT_EQ(codes, c.text.size());
            if (c.fixedPitch) {
                EXPECT_EQ(r[2] & 0x80, 0); // one advance
                EXPECT_EQ(I16(r, 36), 25);
            } else {
                EXPECT_NE(r[2] & 0x80, 0); // one advance per code
                EXPECT_EQ(I32(r, 24), str->pgp[0].ptl.x);
                // The glyph origin lies on the baseline, while the record holds the top of the
                // text, so the ascent is subtracted from y.
                EXPECT_EQ(I32(r, 28), str->pgp[0].ptl.y - t.ascent);
                EXPECT_EQ(I16(r, 36), str->pgp[1].ptl.x - str->pgp[0].ptl.x);
                // An advance is the distance to the next glyph, and the last one has no next. For
                // three codes this is the field at 36 + 2 * 2 = 40.
                EXPECT_EQ(I16(r, 36 + 2 * (codes - 1)), 0); // the last advance
            }
        }
        if (c.escapement == 900 && c.boxes != 0) {
            // Boxes start the ascent to the left of each glyph's origin.
            const std::vector<BYTE>& r = l.First(81);
            // After a quarter turn the direction from baseline to top points left. The ascent is
            // therefore taken from x, and y stays at the origin, the reverse of the upright case.
            EXPECT_EQ(I32(r, 24), str->pgp[0].ptl.x - t.ascent);
            EXPECT_EQ(I32(r, 28), str->pgp[0].ptl.y);
            EXPECT_EQ(I32(r, 16) - I32(r, 8), t.emWidth);
        }
        GdiDeleteString(str);
        GdiDeleteFont(f);
    }
}

// Two families of records exclude each other: select 80 with strings 82 or boxes 81, and select 86
// with glyph positions 85. textAsBitmap leads to the second one, but print method 5, application
// use or the core hook each lead back to device text.
TEST_F(TextOutTest, RoadTable) {
    struct Case {
        const char* name;
        DWORD textAsBitmap;
        DWORD printMethod;
        DWORD apiUse;
        DWORD coreHook;
        bool glyphIndices;
        int select;  // font-select record
        int drawing; // the records that carry the text
    };
    const Case cases[] = {
        {"device text", 0, 0, 0, 0, false, 80, 82},
        {"device text, glyph indices: outlines", 0, 0, 0, 0, true, 80, 81},
        {"text as bitmap: downloaded glyphs", 1, 0, 0, 0, false, 86, 85},
        {"text as bitmap, glyph indices", 1, 0, 0, 0, true, 86, 85},
        {"text as bitmap, no device fonts", 1, 5, 0, 0, false, 80, 82},
        {"text as bitmap, application use", 1, 0, 1, 0, false, 80, 82},
        {"text as bitmap, core hook", 1, 0, 0, 1, false, 80, 82},
    };
    STROBJ* plain = GdiCreateString(font, u"Hi", POINTL{50, 60});
    ASSERT_NE(plain, nullptr);
    std::u16string indices;
    for (ULONG i = 0; i < plain->cGlyphs; ++i) {
        // Builds a string whose characters are the glyph handles of the plain one. The last
        // argument of GdiCreateString then marks them as glyph indices and not as character codes.
        indices += static_cast<char16_t>(plain->pgp[i].hg);
    }
    STROBJ* byIndex = GdiCreateString(font, indices, POINTL{50, 60}, nullptr, true);
    ASSERT_NE(byIndex, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All four switches are written for every case, so none carries over from the case before.
        pdev->textAsBitmap = c.textAsBitmap;
        pdev->printMethod = c.printMethod;
        pdev->apiUse = c.apiUse;
        pdev->coreHook = c.coreHook;
        GrInvalidateFontSelectCache(pdev);
        GrClearGlyphCache(pdev);
        const Listing l = Draw(c.glyphIndices ? byIndex : plain);
        EXPECT_EQ(l.Count(c.select), 1);
        // A lower bound, because the number depends on the road: one string record for the text,
        // but one box for each glyph.
        EXPECT_GE(l.Count(c.drawing), 1);
        // Exactly one select record of either kind: the road not taken must not leave its own
        // select in the stream.
        EXPECT_EQ(l.Count(80) + l.Count(86), 1);
    }
    GdiDeleteString(byIndex);
    GdiDeleteString(plain);
}

TEST_F(TextOutTest, GlyphIndicesGoAsOutlines) {
    STROBJ* plain = GdiCreateString(font, u"Hi", POINTL{50, 60});
    ASSERT_NE(plain, nullptr);
    std::u16string indices;
    for (ULONG i = 0; i < plain->cGlyphs; ++i) {
        indices += static_cast<char16_t>(plain->pgp[i].hg);
    }
    STROBJ* str = GdiCreateString(font, indices, POINTL{50, 60}, nullptr, true);
    ASSERT_NE(str, nullptr);
    const Listing l = Draw(str);
    EXPECT_EQ(l.Count(81), 2);
    const std::vector<BYTE>& box = l.First(81);
    EXPECT_EQ(box[2], 1); // path data follows
    EXPECT_GT(I32(box, 36), 0);
    // The outline's box lies around the glyph's origin.
    EXPECT_LE(I32(box, 8), 50 + 10);
    // y grows downwards and the baseline is at 60, so the top of the outline has a smaller y.
    EXPECT_LT(I32(box, 12), 60);
    GdiDeleteString(str);
    GdiDeleteString(plain);
}

TEST_F(TextOutTest, ExtraRectanglesAndCallsThatWriteNothing) {
    STROBJ* str = GdiCreateString(font, u"A", POINTL{10, 50});
    ASSERT_NE(str, nullptr);
    // The list of extra rectangles ends at the first empty one. Here the first already has left
    // equal to right, so the valid rectangle behind it must not be drawn.
    RECTL none[] = {{5, 5, 5, 9}, {1, 1, 9, 9}};
    EXPECT_EQ(Draw(str, nullptr, none).Count(16), 0);
    // One real rectangle and then the empty one that every list needs as its end.
    RECTL one[] = {{1, 1, 9, 3}, {0, 0, 0, 0}};
    EXPECT_EQ(Draw(str, nullptr, one).Count(16), 1);

    // An opaque box: one filled rectangle under the text.
    RECTL opaque{0, 0, 60, 60};
    BRUSHOBJ* white = GdiCreateSolidBrush(0xFFFFFF, 0xFFFFFF);
    EXPECT_EQ(
        DrvTextOut(&surface, str, font, nullptr, nullptr, &opaque, black, white, nullptr, 0x0D0D),
        TRUE);
    const Listing l = Read();
    EXPECT_EQ(l.Count(16), 1);
    EXPECT_EQ(l.opcodes.front(), 48);
    GdiDeleteBrush(white);

    // With this set the call still reports success, which Draw checks, but no record of any kind
    // is written.
    pdev->hiddenFunc18 = 1;
    EXPECT_TRUE(Draw(str).opcodes.empty());
    pdev->hiddenFunc18 = 0;

    // Image-print mode: the engine draws, the stream gets nothing.
    HBITMAP bitmap = EngCreateBitmap(SIZEL{64, 64}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr);
    SURFOBJ* page = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
    ASSERT_NE(page, nullptr);
    // A bitmap surface made by the engine does not know the device, so the Pdev is attached by
    // hand. Without it the call would fail like the one on the stray surface below.
    page->dhpdev = reinterpret_cast<DHPDEV>(pdev);
    pdev->imagePrint = 1;
    EXPECT_EQ(
        DrvTextOut(page, str, font, nullptr, nullptr, nullptr, black, nullptr, nullptr, 0x0D0D),
        TRUE);
    // Success with an empty listing: not even a font-select record may be written in this mode.
    EXPECT_TRUE(Read().opcodes.empty());
    pdev->imagePrint = 0;
    EngUnlockSurface(page);
    EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));

    // A surface without a Pdev is refused with a last error. The error is cleared first, so the
    // value checked comes from this call.
    SURFOBJ stray{};
    SetLastError(0);
    EXPECT_EQ(
        DrvTextOut(&stray, str, font, nullptr, nullptr, nullptr, black, nullptr, nullptr, 0x0D0D),
        FALSE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(DrvGetGlyphMode(reinterpret_cast<DHPDEV>(pdev), font), FO_GLYPHBITS);
    GdiDeleteString(str);
}

TEST_F(TextOutTest, DownloadedGlyphsOncePerPage) {
    pdev->textAsBitmap = 1;
    STROBJ* str = GdiCreateString(font, u"AA B", POINTL{100, 200});
    ASSERT_NE(str, nullptr);
    Listing l = Draw(str);
    EXPECT_EQ(l.Count(86), 1);
    EXPECT_EQ(l.Count(84), 3); // A, the space and B: each glyph once
    EXPECT_EQ(l.Count(85), 1);
    const std::vector<BYTE>& positions = l.First(85);
    // Repeated glyphs share a definition but not a position: four entries for three glyph records.
    EXPECT_EQ(I16(positions, 32), 4); // every glyph has its entry
    // Offsets in the entries count from the first glyph, so the first entry is 0.
    EXPECT_EQ(I16(positions, 36), 0);
    EXPECT_GT(I16(positions, 36 + 6), 0); // the second A one advance on
    // Again on the same page: only the positions.
    l = Draw(str);
    // The font is remembered as well as the glyphs: neither the select record 86 nor any record 84
    // comes again.
    EXPECT_EQ(l.opcodes, (std::vector<int>{85}));
    // The next page sends the glyphs again.
    GrClearGlyphCache(pdev);
    GrInvalidateFontSelectCache(pdev);
    l = Draw(str);
    EXPECT_EQ(l.Count(84), 3);
    EXPECT_EQ(l.Count(85), 1);
    GdiDeleteString(str);
}

TEST_F(TextOutTest, MirroredOrPrivateFontsBypassTheCache) {
    STROBJ* str = GdiCreateString(font, u"AB", POINTL{100, 200});
    ASSERT_NE(str, nullptr);
    IFIMETRICS* ifi = FONTOBJ_pifi(font);
    XFORML m{};
    XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(font), &m);
    const TextMetrics t = GrComputeTextMetrics(ifi, &m);
    // The text is drawn by calling GrDrawDownloadedText directly, so the selection is filled by
    // hand and no select records appear in the listings.
    FontSelection selection{};
    selection.codeKind = kCodeCharacters;
    XFORML mirrored = m;
    // A change of sign in eM22 flips the glyphs vertically. Each of the two then goes as a record
    // 87 of its own.
    mirrored.eM22 = -mirrored.eM22;
    ASSERT_TRUE(
        GrDrawDownloadedText(pdev, font, str, &t, t.ascent, t.descent, &mirrored, &selection));
    EXPECT_EQ(Read().opcodes, (std::vector<int>{87, 87}));
    std::strcpy(selection.familyName, "EUDC");
    // The font's own transform is used here, so the family name alone is what bypasses the cache.
    ASSERT_TRUE(GrDrawDownloadedText(pdev, font, str, &t, t.ascent, t.descent, &m, &selection));
    EXPECT_EQ(Read().opcodes, (std::vector<int>{87, 87}));
    // Turned text with the cache: glyph records 83, a hit without a bitmap.
    selection.familyName[0] = 0;
    selection.escapement = 90;
    ASSERT_TRUE(GrDrawDownloadedText(pdev, font, str, &t, t.ascent, t.descent, &m, &selection));
    Listing l = Read();
    EXPECT_EQ(l.opcodes, (std::vector<int>{83, 83}));
    // The same glyphs were drawn twice before as records 87. That the first one still needs its
    // bitmap shows that those calls left nothing in the cache for it.
    EXPECT_NE(I32(l.records[0], 52), 0); // carries its bitmap
    ASSERT_TRUE(GrDrawDownloadedText(pdev, font, str, &t, t.ascent, t.descent, &m, &selection));
    l = Read();
    EXPECT_EQ(l.opcodes, (std::vector<int>{83, 83}));
    EXPECT_EQ(l.records[0][2], 8 | 0x40);
    // The second drawing finds the glyph in the cache: the record is still sent, since it places
    // the glyph, but the field at 52 is now zero.
    EXPECT_EQ(I32(l.records[0], 52), 0);
    GdiDeleteString(str);
}

TEST_F(TextOutTest, JapaneseGlyphsReadBack) {
    pdev->textAsBitmap = 1;
    FONTOBJ* mincho = GdiCreateFont(Logical(u"\u660E\u671D", -48));
    // The face depends on the machine. Skipping here returns before the string is made, so there
    // is nothing to release.
    if (mincho == nullptr) {
        GTEST_SKIP() << "no Japanese face";
    }
    STROBJ* str = GdiCreateString(mincho, u"\u65E5\u672C\u8A9E", POINTL{30, 80});
    ASSERT_NE(str, nullptr);
    const Listing l = Draw(str, mincho);
    // Three glyphs defined, most of them packed, all read back within their bitmaps.
    EXPECT_EQ(l.Count(84), 3);
    EXPECT_EQ(l.Count(85), 1);
    int packed = 0;
    for (std::size_t i = 0; i < l.opcodes.size(); ++i) {
        packed += l.opcodes[i] == 84 && l.records[i][26] == kGlyphPacked ? 1 : 0;
    }
    // Packing is decided glyph by glyph, so one of the three may stay unpacked without failing the
    // test.
    EXPECT_GE(packed, 2);
    GdiDeleteString(str);
    GdiDeleteFont(mincho);
}

} // namespace

} // namespace text_out_test
