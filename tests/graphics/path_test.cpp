// Vector drawing: dash masks of styled pens, the pen and clip caches, path
// records with their subpaths, and what goes back to the engine.
#include "graphics/gr_geometry.h"
#include "graphics/gr_path.h"
#include "graphics/gr_state_records.h"
#include "platform/gdi/gdi_engine.h"
#include "platform/gdi/gdi_host.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "tests/graphics/stream_fixture.h"

#include <cstring>

namespace path_test {

namespace {

using zelp::platform::GdiCreateClip;
using zelp::platform::GdiCreateSolidBrush;
using zelp::platform::GdiCreateXform;
using zelp::platform::GdiDeleteBrush;
using zelp::platform::GdiDeleteXform;

// opcodes and records run in parallel: index i of both belongs to the same record, and records[i]
// holds its raw bytes, header included.
struct Decoded {
    bool ok = false;
    std::vector<int> opcodes;
    std::vector<std::vector<BYTE>> records;
};

// Items of other kinds than Record are skipped, so the lists show just the drawing records. A
// stream that doesn't decode fails the test here but still returns what was listed.
Decoded DecodeRecords(const std::vector<BYTE>& stream) {
    Decoded d;
    const zelp::jobdecode::JobListing listing =
        zelp::jobdecode::JobDecodeStream(stream.data(), stream.size());
    d.ok = listing.ok;
    EXPECT_TRUE(listing.ok) << listing.fault;
    for (const zelp::jobdecode::JobItem& item : listing.items) {
        if (item.kind == zelp::jobdecode::JobItemKind::Record) {
            d.opcodes.push_back(item.code);
            d.records.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(item.fileOffset),
                                   stream.begin() +
                                       static_cast<std::ptrdiff_t>(item.fileOffset + item.length));
        }
    }
    return d;
}

// Copies with memcpy because the offset needn't be aligned in the byte vector. The caller must
// make sure that four bytes exist at the offset.
DWORD U32(const std::vector<BYTE>& r, std::size_t at) {
    DWORD v = 0;
    std::memcpy(&v, &r[at], 4);
    return v;
}

// Path points are fixed-point numbers with four fraction bits, 16 units to a pixel: Fix(10, 20)
// gives (160, 320).
POINTFIX Fix(LONG x, LONG y) {
    return POINTFIX{x * 16, y * 16};
}

// A closed (or open) rectangle as one subpath.
void AddRect(PATHOBJ* path, LONG l, LONG t, LONG r, LONG b, bool close = true) {
    PATHOBJ_bMoveTo(path, Fix(l, t));
    POINTFIX pts[] = {Fix(r, t), Fix(r, b), Fix(l, b)};
    PATHOBJ_bPolyLineTo(path, pts, 3);
    if (close) {
        PATHOBJ_bCloseFigure(path);
    }
}

// Owns the path, so it is deleted even when a failed ASSERT leaves the test early.
struct PathHolder {
    PATHOBJ* path = EngCreatePath();
    ~PathHolder() { EngDeletePath(path); }
};

class PathTest : public StreamTest {
  protected:
    void SetUp() override {
        // The base set-up has to come first, since the lines after it already work on pdev.
        StreamTest::SetUp();
        pdev->resolution = 600;
        pdev->clipCache = GrCreateClipCache(pdev);
        ASSERT_NE(pdev->clipCache, nullptr);
        // The hooks get only a surface and reach the Pdev through this field; the refusal test
        // uses a surface without it.
        surface.dhpdev = reinterpret_cast<DHPDEV>(pdev);
        pen = GdiCreateSolidBrush(0x112233, 0x112233);
        fill = GdiCreateSolidBrush(0x445566, 0x445566);
    }
    void TearDown() override {
        GdiDeleteBrush(pen);
        GdiDeleteBrush(fill);
        // The cache is freed through pdev, so this has to happen before the base class tears down.
        GrFreeClipCache(pdev, pdev->clipCache);
        StreamTest::TearDown();
    }
    // The mix 0x0D0D names the plain copy operation (13) for both foreground and background, so
    // neither depends on what is already on the page.
    BOOL Stroke(PATHOBJ* path, LINEATTRS* line, CLIPOBJ* clip = nullptr,
                XFORMOBJ* xform = nullptr) {
        return DrvStrokePath(&surface, path, clip, xform, pen, nullptr, line, 0x0D0D);
    }
    BOOL Fill(PATHOBJ* path, FLONG options = FP_ALTERNATEMODE, CLIPOBJ* clip = nullptr) {
        return DrvFillPath(&surface, path, clip, fill, nullptr, 0x0D0D, options);
    }

    SURFOBJ surface{};
    BRUSHOBJ* pen = nullptr;
    BRUSHOBJ* fill = nullptr;
    // All zero means neither geometric nor styled, which makes it a solid cosmetic line.
    LINEATTRS cosmetic{};
};

struct StyleCase {
    const char* name;
    FLONG flags;
    float width;
    std::vector<LONG> style; // cosmetic elements, or geometric ones as whole floats
    WORD resolution;
    float scale; // 0: no transform
    // When FALSE is expected, the pen fields that follow aren't compared.
    BOOL result;
    WORD styleUnit;
    // Read from the top bit down, a set bit is ink. Dash 1, gap 1 gives 1010..., which is
    // 0xAAAAAAAA.
    DWORD mask;
    WORD penWidth;
    WORD offset;
};

TEST_F(PathTest, StyleMasksAndWidths) {
    // The expected masks fill all 32 bits even where the pattern doesn't divide them. For 1-2 the
    // period is 3 and two bits are left over, which lengthen the first dash and the first gap:
    // 11000, then nine times 100, is 5 + 27 = 32 bits, or 0xC4924924. In the start gap case the
    // mask holds the 3-3 after the leading element: 11110000, then four times 111000, is 8 + 24
    // bits, or 0xF0E38E38.
    const StyleCase cases[] = {
        {"cosmetic 3-3 at 600", LA_STYLED, 0, {3, 3}, 600, 0, TRUE, 4, 0xFFFF0000, 1, 0},
        {"cosmetic 1-1 at 25", LA_STYLED, 0, {1, 1}, 25, 0, TRUE, 1, 0xAAAAAAAA, 1, 0},
        {"cosmetic 1-2 at 25", LA_STYLED, 0, {1, 2}, 25, 0, TRUE, 1, 0xC4924924, 1, 0},
        {"cosmetic start gap",
         LA_STYLED | LA_STARTGAP,
         0,
         {6, 3, 3},
         25,
         0,
         TRUE,
         1,
         0xF0E38E38,
         1,
         32},
        {"zero takes its neighbour", LA_STYLED, 0, {0, 4}, 25, 0, TRUE, 1, 0xF0F0F0F0, 1, 0},
        {"one element is solid", LA_STYLED, 0, {5}, 600, 0, TRUE, 1, 0xFFFFFFFF, 1, 0},
        {"geometric 10 at half scale", LA_GEOMETRIC, 10, {}, 600, 0.5f, TRUE, 1, 0xFFFFFFFF, 5, 0},
        {"geometric below a pixel", LA_GEOMETRIC, 0.5f, {}, 600, 0, TRUE, 1, 0xFFFFFFFF, 1, 0},
        {"wide styled geometric", LA_GEOMETRIC, 3, {4, 4}, 600, 0, FALSE, 1, 0xFFFFFFFF, 3, 0},
        {"geometric shrunk to nothing",
         LA_GEOMETRIC,
         4,
         {},
         600,
         0.001f,
         FALSE,
         1,
         0xFFFFFFFF,
         0,
         0},
    };
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(c.name);
        pdev->resolution = c.resolution;
        std::vector<FLOAT_LONG> style(c.style.size());
        for (std::size_t i = 0; i < style.size(); ++i) {
            // FLOAT_LONG is a union, so the line type decides which member is filled: geometric
            // styles are floats, cosmetic ones are integers.
            if ((c.flags & LA_GEOMETRIC) != 0) {
                style[i].e = static_cast<float>(c.style[i]);
            } else {
                style[i].l = c.style[i];
            }
        }
        LINEATTRS line{};
        line.fl = c.flags;
        line.elWidth.e = c.width;
        line.eMiterLimit = 10.0f;
        line.cstyle = static_cast<ULONG>(style.size());
        line.pstyle = style.empty() ? nullptr : style.data();
        XFORMOBJ* xform =
            c.scale != 0 ? GdiCreateXform(XFORML{c.scale, 0, 0, c.scale, 0, 0}) : nullptr;
        PenState p{};
        BOOL geometric = FALSE;
        EXPECT_EQ(GrRealizeLineAttrs(pdev, &line, 0x123456, xform, &p, &geometric), c.result);
        // Checked ahead of the result, because the line type must be reported for refused pens
        // too.
        EXPECT_EQ(geometric, (c.flags & LA_GEOMETRIC) != 0 ? TRUE : FALSE);
        if (c.result) {
            EXPECT_EQ(p.styleUnit, c.styleUnit);
            EXPECT_EQ(p.styleMask, c.mask) << std::hex << p.styleMask;
            EXPECT_EQ(p.width, c.penWidth);
            EXPECT_EQ(p.styleOffset, c.offset);
            EXPECT_EQ(p.colour, 0x123456u);
        }
        if (xform != nullptr) {
            GdiDeleteXform(xform);
        }
    }
}

TEST_F(PathTest, TransformScaleAndLineEndings) {
    XFORMOBJ* xform = GdiCreateXform(XFORML{2.0f, 0.3f, 0.3f, -1.0f, 0, 0});
    // The scale counts 256 as 1.0. The factors 2.0 and -1.0 give 512 and 256, whose average is
    // 384; neither the minus sign nor the 0.3 terms change it.
    EXPECT_EQ(GrTransformScale(xform), static_cast<DWORD>((512 + 256) / 2));
    GdiDeleteXform(xform);
    // Without a transform the result is all ones rather than 256, so a caller can tell this case
    // from a scale of 1.0.
    EXPECT_EQ(GrTransformScale(nullptr), 0xFFFFFFFFu);

    LINEATTRS line{};
    line.fl = LA_GEOMETRIC;
    line.elWidth.e = 4;
    line.iJoin = JOIN_MITER;
    line.iEndCap = ENDCAP_SQUARE;
    // The miter limit is stored with eight fraction bits and held between 1 and 32767. So 100000
    // becomes 32767 * 256, and the 0.5 further down is raised to 1.0, which is 256. The default
    // 0xA00 is 10 * 256.
    line.eMiterLimit = 100000.0f;
    PenState p{};
    BOOL geometric = FALSE;
    ASSERT_TRUE(GrRealizeLineAttrs(pdev, &line, 0, nullptr, &p, &geometric));
    EXPECT_EQ(p.join, 2);
    EXPECT_EQ(p.cap, 2);
    EXPECT_EQ(p.miterLimit, 32767u * 256);
    line.iJoin = JOIN_BEVEL;
    line.iEndCap = ENDCAP_BUTT;
    line.eMiterLimit = 0.5f;
    ASSERT_TRUE(GrRealizeLineAttrs(pdev, &line, 0, nullptr, &p, &geometric));
    EXPECT_EQ(p.join, 1);
    EXPECT_EQ(p.cap, 1);
    EXPECT_EQ(p.miterLimit, 256u);
    // A plain cosmetic pen: one pixel, round ends, the default miter limit.
    ASSERT_TRUE(GrRealizeLineAttrs(pdev, &cosmetic, 0, nullptr, &p, &geometric));
    EXPECT_EQ(geometric, FALSE);
    EXPECT_EQ(p.width, 1);
    EXPECT_EQ(p.cap, 0);
    EXPECT_EQ(p.miterLimit, 0xA00u);
}

TEST_F(PathTest, PenRecordsOnlyForWhatChanged) {
    // The values differ enough to be recognized in the bytes: record 51 carries the style unit 2,
    // the width 3 and the mask, record 52 the offset 4, and record 54 the limit 0x500 with its low
    // byte first.
    PenState p{0, 2, 1, 1, 3, 4, 0x500, 0xF0F0F0F0, 0};
    ASSERT_TRUE(GrUpdatePenState(pdev, &p));
    // Repeats the same state. The four opcodes expected below, each once, show that the second
    // call writes nothing.
    ASSERT_TRUE(GrUpdatePenState(pdev, &p));
    Decoded d = DecodeRecords(Flushed());
    ASSERT_EQ(d.opcodes, (std::vector<int>{51, 52, 53, 54}));
    EXPECT_EQ(d.records[0], (std::vector<BYTE>{51, 2, 3, 0, 0xF0, 0xF0, 0xF0, 0xF0}));
    EXPECT_EQ(d.records[1], (std::vector<BYTE>{52, 4, 0, 0}));
    EXPECT_EQ(d.records[2], (std::vector<BYTE>{53, 1, 0, 0}));
    EXPECT_EQ(d.records[3], (std::vector<BYTE>{54, 1, 0, 0, 0x00, 0x05, 0, 0}));

    // Sends an edited copy and then the original again. Both steps are changes against the cached
    // pen, so the record concerned appears twice, and the cache is back at p for the next edit.
    const auto changed = [&](auto edit) {
        PenState q = p;
        edit(q);
        EXPECT_TRUE(GrUpdatePenState(pdev, &q));
        EXPECT_TRUE(GrUpdatePenState(pdev, &p));
        return DecodeRecords(Flushed()).opcodes;
    };
    EXPECT_EQ(changed([](PenState& q) { q.width = 9; }), (std::vector<int>{51, 51}));
    EXPECT_EQ(changed([](PenState& q) { q.styleUnit = 3; }), (std::vector<int>{51, 51}));
    EXPECT_EQ(changed([](PenState& q) { q.styleOffset = 7; }), (std::vector<int>{52, 52}));
    EXPECT_EQ(changed([](PenState& q) { q.cap = 2; }), (std::vector<int>{53, 53}));
    EXPECT_EQ(changed([](PenState& q) { q.miterLimit = 0x100; }), (std::vector<int>{54, 54}));
    // The colour is in none of the four pen records, so changing it alone writes nothing here.
    EXPECT_EQ(changed([](PenState& q) { q.colour = 0xFF; }), (std::vector<int>{}));

    // A new page writes the whole pen again.
    GrInvalidatePenCache(pdev);
    ASSERT_TRUE(GrUpdatePenState(pdev, &p));
    EXPECT_EQ(DecodeRecords(Flushed()).opcodes, (std::vector<int>{51, 52, 53, 54}));
}

TEST_F(PathTest, TwoStrokesWithOnePenWriteThePenOnce) {
    PathHolder a;
    AddRect(a.path, 1, 1, 5, 5, false);
    ASSERT_EQ(Stroke(a.path, &cosmetic), TRUE);
    ASSERT_EQ(Stroke(a.path, &cosmetic), TRUE);
    // The first stroke writes the pen (51 to 54), the other state records and its path. The second
    // adds just its own 18, since all the state before it is still current.
    EXPECT_EQ(DecodeRecords(Flushed()).opcodes,
              (std::vector<int>{51, 52, 53, 54, 64, 50, 49, 48, 18, 18}));
}

TEST_F(PathTest, PathRecordLayout) {
    PathHolder p;
    PATHOBJ_bMoveTo(p.path, POINTFIX{-40, 16});
    // The points are raw fixed-point values, not pixels: 160 is pixel 10 and 320 is pixel 20. The
    // start at -40 lies at -2.5 pixels, which tells rounding down from cutting off.
    POINTFIX pts[] = {{160, 16}, {160, 320}};
    PATHOBJ_bPolyLineTo(p.path, pts, 2);
    ASSERT_NE(GrWritePathRecord(pdev, p.path, kPathFillWinding), nullptr);
    const Decoded d = DecodeRecords(Flushed());
    ASSERT_EQ(d.records.size(), 1u);
    const std::vector<BYTE>& r = d.records[0];
    // A 28-byte header, then 12 bytes for the subpath (segment count, start x, start y), then 12
    // bytes for each of the two lines (kind, x, y). That makes 64, the length stored at offset 4.
    ASSERT_EQ(r.size(), 28u + 12 + 24);
    EXPECT_EQ(r[0], 18);
    EXPECT_EQ(r[2], kPathFillWinding);
    EXPECT_EQ(U32(r, 4), 64u);
    EXPECT_EQ(static_cast<LONG>(U32(r, 8)), -3); // -40 >> 4, sign kept
    // Offsets 8 to 20 hold the bounds in whole pixels, while the points from offset 32 on keep
    // their fraction bits.
    EXPECT_EQ(U32(r, 12), 1u);
    EXPECT_EQ(U32(r, 16), 10u);
    EXPECT_EQ(U32(r, 20), 20u);
    // Counts the path data in 32-bit words: 3 * 2 + 3 = 9 words, the 36 bytes that follow the
    // header.
    EXPECT_EQ(U32(r, 24), 3u * 2 + 3); // two lines, one subpath
    EXPECT_EQ(U32(r, 28), 2u);         // segments
    EXPECT_EQ(static_cast<LONG>(U32(r, 32)), -40);
    EXPECT_EQ(U32(r, 36), 16u);
    EXPECT_EQ(U32(r, 40), 0u); // line
    EXPECT_EQ(U32(r, 44), 160u);
    EXPECT_EQ(U32(r, 48), 16u);
}

// A stroke of closed subpaths is split into one record per subpath, while a fill keeps them
// together, since its rule has to see both outlines at once.
TEST_F(PathTest, ClosedStrokeOfSeveralSubpathsGoesOneRecordEach) {
    PathHolder p;
    AddRect(p.path, 0, 0, 10, 10);
    AddRect(p.path, 20, 20, 30, 30);
    ASSERT_NE(GrWritePathRecord(pdev, p.path, kPathStroke), nullptr);
    Decoded d = DecodeRecords(Flushed());
    ASSERT_EQ(d.opcodes, (std::vector<int>{18, 18}));
    for (const std::vector<BYTE>& r : d.records) {
        // The flag is the whole byte, so kPathStroke itself adds no bit to it.
        EXPECT_EQ(r[2], kPathFlagClosed);
        // Three lines of three words and three words for the subpath give 12 words, the 48 bytes
        // after the header.
        EXPECT_EQ(U32(r, 24), 3u * 3 + 3);
        EXPECT_EQ(r.size(), 28u + 12 + 36);
    }
    EXPECT_EQ(U32(d.records[1], 32), 20u * 16);

    // Filled, the same path is one record of two subpaths.
    ASSERT_NE(GrWritePathRecord(pdev, p.path, kPathFillAlternate), nullptr);
    d = DecodeRecords(Flushed());
    ASSERT_EQ(d.opcodes, (std::vector<int>{18}));
    EXPECT_EQ(d.records[0][2], kPathFillAlternate | kPathFlagClosed | kPathFlagSubpaths);
    // Each subpath takes 12 words as before, and a record of several subpaths has one more word in
    // all: 25.
    EXPECT_EQ(U32(d.records[0], 24), 2u * (3 * 3 + 3) + 1);
}

TEST_F(PathTest, CurveThenLinesIsOneCurveRecord) {
    PathHolder p;
    PATHOBJ_bMoveTo(p.path, Fix(0, 0));
    // Three control points make one curve segment. The rectangle added afterwards forms a second
    // subpath made of lines only.
    POINTFIX bez[] = {Fix(1, 5), Fix(4, 5), Fix(5, 0)};
    PATHOBJ_bPolyBezierTo(p.path, bez, 3);
    AddRect(p.path, 10, 10, 12, 12, false);
    ASSERT_EQ(Fill(p.path, FP_WINDINGMODE), TRUE);
    const Decoded d = DecodeRecords(Flushed());
    // One curve is enough to turn the whole record into opcode 17, lines included.
    ASSERT_EQ(d.opcodes.back(), 17);
    const std::vector<BYTE>& r = d.records.back();
    EXPECT_EQ(r[2], kPathFillWinding | kPathFlagSubpaths);
    // A curve takes 7 words, its kind and three points. With 3 for its subpath, 9 for the three
    // lines, 3 for their subpath and 1 for the record of several subpaths, that is 23.
    EXPECT_EQ(U32(r, 24), 7u + 3 + 3 * 3 + 3 + 1);
    EXPECT_EQ(U32(r, 40), 1u); // the first segment is a curve
}

TEST_F(PathTest, PathHoldingMoreThanItAnnouncedLeavesNothing) {
    PathHolder p;
    // A closed rectangle needs 48 bytes of path data, so the six need at least 288, far beyond the
    // room that the curve count set below leads to.
    for (int i = 0; i < 6; ++i) {
        AddRect(p.path, i, i, i + 5, i + 5);
    }
    p.path->cCurves = 1; // 80 bytes of room for 18 lines in 6 subpaths
    ASSERT_EQ(Fill(p.path), FALSE);
    ASSERT_EQ(GrWritePathRecord(pdev, p.path, kPathStroke), nullptr);
    // State records may remain from the refused fill, but the stream must still decode and hold no
    // path record.
    const Decoded d = DecodeRecords(Flushed());
    EXPECT_TRUE(d.ok);
    for (int op : d.opcodes) {
        EXPECT_NE(op, 18);
        EXPECT_NE(op, 17);
    }
    // A curve count whose room no 32-bit length holds reserves nothing.
    DWORD size = 0;
    EXPECT_EQ(GrReservePathRecord(pdev, 0xFFFFFFFF, &size), nullptr);
    EXPECT_EQ(GrAllocPathBuffer(pdev, 0xFFFFFFFF, &size), nullptr);
    p.path->cCurves = 0xFFFFFFFF;
    EXPECT_EQ(Fill(p.path), FALSE);
    // The next record starts where the refused one would have.
    ASSERT_NE(GrWriteClipResetRecord(channel), nullptr);
    EXPECT_EQ(DecodeRecords(Flushed()).opcodes, (std::vector<int>{55}));
}

TEST_F(PathTest, GlyphOutlineDataStaysInItsBuffer) {
    PathHolder p;
    AddRect(p.path, 0, 0, 2, 2);
    BYTE buffer[64];
    std::memset(buffer, 0xEE, sizeof buffer);
    BOOL closed = FALSE;
    // 4 + 12 + 3 * 12 = 52 bytes.
    EXPECT_EQ(GrWriteGlyphPathRecord(pdev, p.path, &closed, buffer, 51, 0, 0), 0u);
    EXPECT_EQ(buffer[51], 0xEE);
    // With exactly enough room the call returns the bytes used. The two last arguments shift the
    // outline, and since the path starts at (0, 0), its start point below is the shift itself.
    ASSERT_EQ(GrWriteGlyphPathRecord(pdev, p.path, &closed, buffer, 52, -16, 32), 52u);
    EXPECT_EQ(closed, TRUE);
    DWORD words = 0, x = 0, y = 0;
    std::memcpy(&words, buffer, 4);
    std::memcpy(&x, buffer + 8, 4);
    std::memcpy(&y, buffer + 12, 4);
    // The leading count leaves itself out: 52 - 4 = 48 bytes, or 12 words.
    EXPECT_EQ(words, 12u);
    EXPECT_EQ(static_cast<LONG>(x), -16);
    EXPECT_EQ(static_cast<LONG>(y), 32);
    EXPECT_EQ(buffer[52], 0xEE);
}

TEST_F(PathTest, ClipCacheSequence) {
    // The bounds of this clip and the next differ by one pixel on the right, under the same id, so
    // a cache that compared only ids would miss the change.
    CLIPOBJ rect{};
    rect.iDComplexity = DC_RECT;
    rect.iUniq = 1;
    rect.rclBounds = RECTL{10, 20, 30, 40};
    CLIPOBJ other = rect;
    other.rclBounds.right = 31;
    other.iUniq = 1; // same id, other rectangle: the bounds decide
    CLIPOBJ trivial{};
    trivial.iDComplexity = DC_TRIVIAL;
    RECTL parts[] = {{0, 0, 5, 5}, {10, 10, 20, 20}};
    CLIPOBJ* complex = GdiCreateClip(parts, 2);
    ASSERT_NE(complex, nullptr);
    ASSERT_EQ(complex->iDComplexity, DC_COMPLEX);

    struct Step {
        CLIPOBJ* clip;
        // The cache is reset before the clip of this step is applied.
        bool newPage;
        std::vector<int> records;
        bool token;
    };
    // The steps build on each other, as each one starts from the clip that the previous one left,
    // so their order can't be changed.
    const Step steps[] = {
        {nullptr, false, {}, false}, // the first clip of the job: none to reset
        {&rect, false, {16}, true},  // a rectangle
        {&rect, false, {}, true},    // the same rectangle again
        {&other, false, {16}, true}, // another rectangle
        {&trivial, false, {55}, false}, {nullptr, false, {}, false}, // still none
        {complex, false, {18}, true},                                // a clip path
        {complex, false, {}, true},     {complex, true, {18}, true}, // a new page forgets the clip
        {nullptr, true, {55}, false}, // the device still holds the path
        {nullptr, true, {}, false},
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(n++);
        if (s.newPage) {
            GrResetClipCache(pdev->clipCache);
        }
        const LONG_PTR token = GrApplyClip(pdev, s.clip);
        // A token of -1 means failure, 0 means that no clip is set, and other values stand for the
        // clip in force.
        EXPECT_NE(token, -1);
        EXPECT_EQ(token != 0, s.token);
        const Decoded d = DecodeRecords(Flushed());
        EXPECT_EQ(d.opcodes, s.records);
        if (s.clip == complex && !d.records.empty()) {
            // The low three bits of this byte tell what the path is used for; the bits above them
            // are flags such as closed or subpaths.
            EXPECT_EQ(d.records[0][2] & 7, kPathClip);
        }
        if (s.clip == &rect && !d.records.empty()) {
            EXPECT_EQ(d.records[0][2], kRectClip);
        }
    }
    EngDeleteClip(complex);
}

TEST_F(PathTest, WhatGoesBackToTheEngine) {
    // An engine bitmap of this Pdev: what the engine draws lands in it.
    HBITMAP bitmap = EngCreateBitmap(SIZEL{64, 64}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr);
    ASSERT_NE(bitmap, nullptr);
    SURFOBJ* page = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
    ASSERT_NE(page, nullptr);
    page->dhpdev = reinterpret_cast<DHPDEV>(pdev);
    // The surface is erased to zero before each case and both brush colours have nonzero bytes, so
    // one nonzero byte is proof that the engine drew.
    const auto inked = [&] {
        const BYTE* bits = static_cast<const BYTE*>(page->pvBits);
        for (ULONG i = 0; i < page->cjBits; ++i) {
            if (bits[i] != 0) {
                return true;
            }
        }
        return false;
    };
    LINEATTRS wide{};
    wide.fl = LA_GEOMETRIC;
    wide.elWidth.e = 3;
    wide.eMiterLimit = 10;

    enum Hook { kStroke, kFill, kStrokeAndFill };
    struct Case {
        const char* name;
        Hook hook;
        bool widePen;
        bool overLimit;
        int pathRecord; // opcode of the last record, 0 for none
        BYTE use;
        bool engineDraws;
    };
    // Over the limit, the cosmetic stroke still goes to the device while the wide one is left to
    // the engine. That is why the combined hook splits the work for a cosmetic pen, with pixels
    // and a stroke record both expected, but leaves everything to the engine for a wide one.
    const Case cases[] = {
        {"cosmetic stroke", kStroke, false, false, 18, kPathStroke, false},
        {"cosmetic stroke over the limit", kStroke, false, true, 18, kPathStroke, false},
        {"wide stroke", kStroke, true, false, 18, kPathStroke, false},
        {"wide stroke over the limit", kStroke, true, true, 0, 0, true},
        {"fill", kFill, false, false, 18, kPathFillAlternate, false},
        {"fill over the limit", kFill, false, true, 0, 0, true},
        {"stroke and fill", kStrokeAndFill, false, false, 18, kPathStrokeFillAlternate, false},
        {"stroke and fill over the limit, cosmetic: fill by the engine, then the stroke",
         kStrokeAndFill, false, true, 18, kPathStroke, true},
        {"stroke and fill over the limit, wide", kStrokeAndFill, true, true, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RECTL all{0, 0, 64, 64};
        EngEraseSurface(page, &all, 0);
        PathHolder p;
        AddRect(p.path, 2, 2, 40, 40, false);
        if (c.overLimit) {
            // Only the announced count is raised. The path still holds its three lines, so the
            // engine can draw it as usual.
            p.path->cCurves = kGrPathCurveLimit + 1; // more than the device takes
        }
        // Set in the cases below the limit as well, so that the curve count alone makes the
        // difference.
        pdev->curveLimit = 1;
        LINEATTRS* line = c.widePen ? &wide : &cosmetic;
        BOOL result = FALSE;
        switch (c.hook) {
        case kStroke:
            result = DrvStrokePath(page, p.path, nullptr, nullptr, pen, nullptr, line, 0x0D0D);
            break;
        case kFill:
            result = DrvFillPath(page, p.path, nullptr, fill, nullptr, 0x0D0D, 0);
            break;
        case kStrokeAndFill:
            result = DrvStrokeAndFillPath(page, p.path, nullptr, nullptr, pen, line, fill, nullptr,
                                          0x0D0D, 0);
            break;
        }
        EXPECT_EQ(result, TRUE);
        const Decoded d = DecodeRecords(Flushed());
        const int last = d.opcodes.empty() ? 0 : d.opcodes.back();
        // State records may be written before the work passes to the engine, so a last opcode
        // other than 17 or 18 counts as no path record.
        EXPECT_EQ(last == 17 || last == 18 ? last : 0, c.pathRecord);
        if (c.pathRecord != 0 && !d.records.empty()) {
            EXPECT_EQ(d.records.back()[2] & 7, c.use);
        }
        EXPECT_EQ(inked(), c.engineDraws);
    }
    pdev->curveLimit = 0;
    // The lock is given back before the bitmap behind it is deleted.
    EngUnlockSurface(page);
    EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
}

TEST_F(PathTest, StrokeAndFillCarriesThePenAsThirdColour) {
    PathHolder small;
    AddRect(small.path, 1, 1, 3, 3);
    ASSERT_EQ(DrvStrokeAndFillPath(&surface, small.path, nullptr, nullptr, pen, &cosmetic, fill,
                                   nullptr, 0x0D0D, FP_WINDINGMODE),
              TRUE);
    Decoded d = DecodeRecords(Flushed());
    ASSERT_FALSE(d.opcodes.empty());
    EXPECT_EQ(d.records.back()[2], kPathStrokeFillWinding | kPathFlagClosed);
    bool third = false;
    for (std::size_t i = 0; i < d.opcodes.size(); ++i) {
        // Record 48 carries the brush colours: the fill at bytes 4 to 6 and the pen at 10 to 12,
        // lowest byte first. The pen 0x112233 has its red and blue swapped to 0x332211, so byte 10
        // is 0x11. If no such record came, third stays false and the test fails.
        if (d.opcodes[i] == 48) {
            const std::vector<BYTE>& r = d.records[i];
            third = (r[2] & kBrushFlagThird) != 0;
            // Colours leave in the device's order: the engine's 0x445566 as 0x665544.
            EXPECT_EQ(r[4] | r[5] << 8 | r[6] << 16, 0x665544);
            EXPECT_EQ(r[10] | r[11] << 8 | r[12] << 16, 0x332211); // the pen
        }
    }
    EXPECT_TRUE(third);
}
TEST_F(PathTest, RefusalsOfThePathHooks) {
    PathHolder p;
    AddRect(p.path, 1, 1, 3, 3);

    // A pattern pen cannot stroke.
    BRUSHOBJ patternPen = *pen;
    // All ones in iSolidColor marks a brush that isn't one solid colour. The change is made on a
    // copy, so the fixture's pen stays solid for the calls further down.
    patternPen.iSolidColor = 0xFFFFFFFF;
    EXPECT_EQ(
        DrvStrokePath(&surface, p.path, nullptr, nullptr, &patternPen, nullptr, &cosmetic, 0x0D0D),
        FALSE);
    // A pattern fill that cannot be realized.
    SetLastError(0);
    // DDI_ERROR is nonzero and would pass a plain truth check, so the exact value is compared. The
    // pattern pen above is refused with FALSE instead.
    EXPECT_EQ(DrvFillPath(&surface, p.path, nullptr, &patternPen, nullptr, 0x0D0D, 0),
              static_cast<BOOL>(DDI_ERROR));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    // A pattern that is realized: its origin's low bits go with it.
    PatternBrush16 pattern;
    BRUSHOBJ patternFill = *fill;
    patternFill.iSolidColor = 0xFFFFFFFF;
    patternFill.pvRbrush = &pattern.brush;
    POINTL origin{0x1234, 0x5678};
    EXPECT_EQ(DrvFillPath(&surface, p.path, nullptr, &patternFill, &origin, 0x0D0D, 0), TRUE);
    // Just the low eight bits of each coordinate are kept: 0x1234 becomes 0x34 and 0x5678 becomes
    // 0x78.
    EXPECT_EQ(pattern.brush.originX, 0x34);
    EXPECT_EQ(pattern.brush.originY, 0x78);
    // The fills above have left output behind, and the check below expects an empty list, so the
    // stream has to start afresh here.
    Take();
    GrResetRecordBuffer(channel);

    // Suppressed output: success and nothing written.
    pdev->hiddenFunc18 = 1;
    EXPECT_EQ(Stroke(p.path, &cosmetic), TRUE);
    EXPECT_EQ(Fill(p.path), TRUE);
    EXPECT_EQ(DrvStrokeAndFillPath(&surface, p.path, nullptr, nullptr, pen, &cosmetic, fill,
                                   nullptr, 0x0D0D, 0),
              TRUE);
    EXPECT_TRUE(DecodeRecords(Flushed()).opcodes.empty());
    pdev->hiddenFunc18 = 0;

    // After an output failure every call fails at once.
    pdev->flags |= kPdevOutputFailed;
    EXPECT_EQ(Fill(p.path), FALSE);
    pdev->flags &= ~kPdevOutputFailed;

    // No Pdev.
    SURFOBJ stray{};
    SetLastError(0);
    EXPECT_EQ(DrvStrokePath(&stray, p.path, nullptr, nullptr, pen, nullptr, &cosmetic, 0x0D0D),
              static_cast<BOOL>(DDI_ERROR));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(PathTest, MixAndColourOrder) {
    BrushState s{};
    // The low byte of the mix is the foreground operation, 0x0D or 13. The high byte is the
    // background one: 0x0B, which leaves the page as it is, gives kind 1, while the 0x0D in the
    // second call gives kind 2. The last argument ends up in hasThirdColour.
    ASSERT_TRUE(GrSetMixState(pdev, 0x0B0D, &s, 1));
    EXPECT_EQ(s.rop2, 13);
    EXPECT_EQ(s.kind, 1);
    EXPECT_EQ(s.hasThirdColour, 1);
    ASSERT_TRUE(GrSetMixState(pdev, 0x0D06, &s, 0));
    EXPECT_EQ(s.rop2, 6);
    EXPECT_EQ(s.kind, 2);
    EXPECT_EQ(s.hasThirdColour, 0);
    // The top byte is set to show that the swap also clears it: 0xAA112233 becomes 0x00332211.
    DWORD c = 0xAA112233;
    GrSwapRedBlue(&c);
    EXPECT_EQ(c, 0x332211u);
    BrushState b{};
    b.foreground = 0x010203;
    b.background = 0x040506;
    GrSwapBrushColors(&b);
    EXPECT_EQ(b.foreground, 0x030201u);
    EXPECT_EQ(b.background, 0x060504u);
    // A third colour that was never set stays zero through the swap.
    EXPECT_EQ(b.thirdColour, 0u);
}

} // namespace

} // namespace path_test
