// Glyph bitmaps: the run-length form read back by the job-stream reader,
// and the per-page cache of downloaded glyphs.
#include "graphics/gr_font_selection.h"
#include "graphics/gr_glyph.h"
#include "graphics/jobdecode/job_glyph.h"
#include "tests/graphics/stream_fixture.h"

#include <string>
#include <vector>

namespace glyph_test {

namespace {

using Bytes = std::vector<BYTE>;

Bytes Pack(const Bytes& source, ULONG capacity = 4096) {
    Bytes out(capacity + 1, 0xEE);
    const LONG n =
        GrPackGlyph(source.data(), static_cast<ULONG>(source.size()), out.data(), capacity);
    EXPECT_EQ(out[capacity], 0xEE) << "written past the capacity";
    if (n < 0) {
        return {0xFF, 0xFF, 0xFF}; // stands for -1
    }
    out.resize(static_cast<std::size_t>(n));
    return out;
}

Bytes Unpack(const Bytes& packed, std::size_t raw) {
    Bytes out(raw + 1, 0xEE);
    std::string why;
    EXPECT_TRUE(
        zelp::jobdecode::JobUnpackGlyph(packed.data(), packed.size(), out.data(), raw, &why))
        << why;
    EXPECT_EQ(out[raw], 0xEE);
    out.resize(raw);
    return out;
}

struct PackCase {
    Bytes source;
    ULONG capacity;
    Bytes packed;
};

TEST(GlyphCompress, ExamplesAndRoundTrips) {
    const PackCase cases[] = {
        {{0x41, 0x42}, 16, {0x01, 0x41, 0x42}},
        {{0x41, 0x42, 0x43, 0x43, 0x43, 0x43}, 16, {0x01, 0x41, 0x42, 0x82, 0x43}},
        {{0x41, 0x42, 0x43, 0x43, 0x43, 0x00}, 16, {0x01, 0x41, 0x42, 0x81, 0x43}},
        {{0x41, 0x42, 0x43, 0x43, 0x43, 0x44}, 16, {0x05, 0x41, 0x42, 0x43, 0x43, 0x43, 0x44}},
        {{0x41, 0x41, 0x42}, 16, {0x02, 0x41, 0x41, 0x42}},
        {{0, 0, 0, 0}, 16, {}},
        {{0x41, 0x42}, 2, {0xFF, 0xFF, 0xFF}}, // does not fit: -1
        {{0x41, 0x42}, 3, {0x01, 0x41, 0x42}},
        {{0x00, 0x00, 0x41, 0x41, 0x41, 0x00, 0x07}, 16, {0x91, 0x41, 0x08, 0x07}},
    };
    for (const PackCase& c : cases) {
        const Bytes packed = Pack(c.source, c.capacity);
        EXPECT_EQ(packed, c.packed);
        if (packed.size() != 3 || packed[0] != 0xFF) {
            EXPECT_EQ(Unpack(packed, c.source.size()), c.source);
        }
    }
    Bytes twenty(20, 0);
    twenty.push_back(0x41);
    EXPECT_EQ(Pack(twenty), (Bytes{0x78, 0x05, 0x41}));
    EXPECT_EQ(Unpack(Pack(twenty), twenty.size()), twenty);
    const Bytes many(300, 0x41);
    EXPECT_EQ(Pack(many), (Bytes{0x87, 0xFF, 0x24, 0x41}));
    EXPECT_EQ(Unpack(Pack(many), many.size()), many);

    // Long zero gaps and literals need both extensions; every byte of a
    // glyph-like pattern comes back.
    Bytes mixed;
    for (int i = 0; i < 700; ++i) {
        mixed.push_back(static_cast<BYTE>(i % 5 == 0 ? 0 : (i * 37) & 0xFF));
    }
    mixed.insert(mixed.end(), 600, 0);
    mixed.insert(mixed.end(), {1, 2, 2, 2, 2, 2, 3});
    EXPECT_EQ(Unpack(Pack(mixed), mixed.size()), mixed);
}

TEST(GlyphCompress, CheckedPackingGoesRawWhenItDoesNotPay) {
    const Bytes bits = {0x18, 0x3C, 0x7E, 0xFF};
    BYTE out[8] = {};
    // Four different bytes take five: more than the four of the buffer.
    EXPECT_EQ(GrPackGlyphChecked(nullptr, bits.data(), out, 4, 2, 2), 0u);
    const Bytes blank(16, 0);
    EXPECT_EQ(GrPackGlyphChecked(nullptr, blank.data(), out, 16, 4, 4), 0u);
    const Bytes bar(16, 0xFF);
    EXPECT_EQ(GrPackGlyphChecked(nullptr, bar.data(), out, 16, 4, 4), 3u); // 87 07 FF
}

TEST(GlyphCompress, ReaderRefusesRunsPastTheBitmap) {
    struct Bad {
        Bytes packed;
        std::uint64_t raw;
    };
    const Bad cases[] = {
        {{0x82, 0x41}, 3},               // a repeat of four into three bytes
        {{0x03, 1, 2, 3}, 8},            // a literal of four with three data bytes
        {{0x78}, 100},                   // a zero extension cut short
        {{0x07, 0xFF}, 1000},            // a length extension cut short
        {{0x78, 0xFF, 0x00, 0x41}, 100}, // 270 zeros before the byte
        {{0x80}, 8},                     // a repeat without its byte
    };
    for (const Bad& c : cases) {
        std::string why;
        Bytes out(c.raw);
        EXPECT_FALSE(zelp::jobdecode::JobUnpackGlyph(c.packed.data(), c.packed.size(), out.data(),
                                                     c.raw, &why));
        EXPECT_FALSE(why.empty());
    }
}

using GlyphCacheTest = StreamTest;

TEST_F(GlyphCacheTest, EntriesOfOnePageAndTheNext) {
    const WORD gen = pdev->glyphCacheGeneration;
    const ULONG bucket = GrGlyphCacheHash(5, gen, 0x41);
    EXPECT_EQ(bucket, (5u + gen + 0x41) & 0x3FF);
    EXPECT_FALSE(GrFindCachedGlyph(pdev, bucket, 5, gen, 0x41, kCodeCharacters));
    ASSERT_NE(GrAddCachedGlyph(pdev, bucket, 5, gen, 0x41, kCodeCharacters), nullptr);
    EXPECT_TRUE(GrFindCachedGlyph(pdev, bucket, 5, gen, 0x41, kCodeCharacters));
    EXPECT_FALSE(GrFindCachedGlyph(pdev, bucket, 5, gen, 0x41, kCodeGlyphIndices));

    // Three keys of one bucket are all found again.
    ASSERT_EQ(GrGlyphCacheHash(6, gen, 0x40), bucket);
    ASSERT_EQ(GrGlyphCacheHash(4, gen, 0x42), bucket);
    ASSERT_NE(GrAddCachedGlyph(pdev, bucket, 6, gen, 0x40, kCodeCharacters), nullptr);
    ASSERT_NE(GrAddCachedGlyph(pdev, bucket, 4, gen, 0x42, kCodeCharacters), nullptr);
    EXPECT_TRUE(GrFindCachedGlyph(pdev, bucket, 4, gen, 0x42, kCodeCharacters));
    EXPECT_TRUE(GrFindCachedGlyph(pdev, bucket, 6, gen, 0x40, kCodeCharacters));
    EXPECT_TRUE(GrFindCachedGlyph(pdev, bucket, 5, gen, 0x41, kCodeCharacters));

    // Buckets beyond the table.
    EXPECT_FALSE(GrFindCachedGlyph(pdev, 1024, 5, gen, 0x41, kCodeCharacters));
    EXPECT_EQ(GrAddCachedGlyph(pdev, 1024, 5, gen, 0x41, kCodeCharacters), nullptr);

    // A page end empties the cache and moves the generation on.
    const LONG held = GrLiveBlocks();
    EXPECT_TRUE(GrClearGlyphCache(pdev));
    EXPECT_EQ(GrLiveBlocks(), held - 3);
    EXPECT_EQ(pdev->glyphCacheGeneration, static_cast<WORD>(gen + 1));
    EXPECT_FALSE(GrFindCachedGlyph(pdev, bucket, 5, gen, 0x41, kCodeCharacters));

    // The generation wraps.
    pdev->glyphCacheGeneration = 0xFFFF;
    GrClearGlyphCache(pdev);
    EXPECT_EQ(pdev->glyphCacheGeneration, 0);
}

TEST_F(GlyphCacheTest, PackedGlyphRecordReadsBack) {
    // An 8 x 4 glyph, compressed, in a glyph-definition record: the reader
    // unpacks it within the bitmap.
    const Bytes bits = {0xFF, 0xFF, 0xFF, 0x00};
    BYTE packed[4] = {};
    const ULONG n = GrPackGlyphChecked(pdev, bits.data(), packed, 4, 4, 1);
    ASSERT_EQ(n, 2u);
    ASSERT_NE(GrWriteGlyphDataRecord(channel, 8, 0x41, 8, 4, packed, 4, n, kGlyphPacked), nullptr);
    std::vector<std::string> lines = Decode(Flushed());
    EXPECT_EQ(lines.back().find("past"), std::string::npos) << lines.back();

    // Data that would unpack past the bitmap is reported.
    const BYTE bad[4] = {0x87, 0x10, 0x41, 0};
    ASSERT_NE(GrWriteGlyphDataRecord(channel, 8, 0x41, 8, 4, bad, 4, 3, kGlyphPacked), nullptr);
    lines = Decode(Flushed());
    EXPECT_NE(lines.back().find("past"), std::string::npos) << lines.back();
}

} // namespace

} // namespace glyph_test
