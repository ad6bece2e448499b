// Drawing records byte by byte: each writer's record as the device reads it,
// and the image record's palette shift, grey conversion, row batches and
// take-back.
#include "graphics/gr_font_selection.h"
#include "graphics/gr_state_records.h"
#include "tests/graphics/stream_fixture.h"

#include <functional>

namespace records_test {

namespace {

using Bytes = std::vector<BYTE>;

// Little-endian helpers for expected bytes.
void Add32(Bytes& b, DWORD v) {
    // The lowest byte goes first: 4960, which is 0x1360, becomes 60 13 00 00.
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<BYTE>(v >> (8 * i)));
}
void Add16(Bytes& b, DWORD v) {
    // Keeps only the low 16 bits, so an advance of -20 goes out as EC FF.
    b.push_back(static_cast<BYTE>(v));
    b.push_back(static_cast<BYTE>(v >> 8));
}
void AddRect(Bytes& b, LONG l, LONG t, LONG r, LONG bo) {
    // Coordinates are signed and go out as two's complement, in the order left, top, right,
    // bottom.
    for (LONG v : {l, t, r, bo})
        Add32(b, static_cast<DWORD>(v));
}

FontSelection Arial() {
    // Zeroed first, because only the five letters of the name are copied below and the zeros after
    // them end it.
    FontSelection f{};
    f.renderKind = kRenderDeviceText;
    f.charSet = 0;
    f.pitchAndFamily = 0x22;
    f.weight = 700;
    f.bold = 1;
    f.boldCopy = 1;
    f.escapement = 90;
    f.emWidth = 50;
    f.emHeight = 100;
    f.internalLeading = 12;
    f.defaultChar = 0x1F;
    f.codeKind = kCodeCharacters;
    std::memcpy(f.faceName, "Arial", 5);
    return f;
}

// A pattern brush with its pixels directly behind it. The writer is given only the RealizedBrush
// pointer, so the bits must follow the structure in memory. The array has room for the largest
// pattern used here, 32 x 32 pixels of 3 bytes, which is 3072; the 16 x 16 one-bit pattern uses
// the first 32 bytes.
struct Pattern16 {
    RealizedBrush brush;
    BYTE bits[32 * 32 * 3];
};

TEST_F(StreamTest, WritersGiveTheDocumentedBytes) {
    const RECTL rect{1, 2, 300, 400};
    const WORD codes[3] = {0x41, 0x42, 0x43};
    const SHORT advances[3] = {10, -20, 30};
    // Static storage starts as zeros, so the pixels of deep, which are not set below, are the
    // zeros that pattern24 expects.
    static Pattern16 one{}, deep{};
    one.brush.kind = kBrushPattern1;
    one.brush.bitsPerPixel = 1;
    one.brush.size = 16;
    for (int i = 0; i < 32; ++i)
        one.bits[i] = static_cast<BYTE>(i);
    deep.brush.kind = kBrushPattern24;
    deep.brush.bitsPerPixel = 24;
    deep.brush.size = 32;
    deep.brush.hostIcm = 1;
    RealizedBrush solid{};

    // Byte 1 is the record's length and byte 2 its flags. The colour 0x112233 goes out low byte
    // first as 33 22 11, and a zero fills the record up to 8 bytes.
    Bytes brushFg = {48, 8, 0x01, 0, 0x33, 0x22, 0x11, 0};
    // The three colours follow each other without gaps: 4 header bytes and 9 colour bytes make 13,
    // padded to 16.
    Bytes brushAll = {48,   16,   0x01 | 0x08 | 0x10 | 0x40 | 0x80,
                      0,    0x33, 0x22,
                      0x11, 0x66, 0x55,
                      0x44, 0x99, 0x88,
                      0x77, 0,    0,
                      0};
    Bytes string1 = {82, 0, 0, 0};
    Add32(string1, 44);
    AddRect(string1, 1, 2, 300, 400);
    Add32(string1, 5);
    Add32(string1, 6);
    Add16(string1, 3);
    Add16(string1, 0);
    Add16(string1, 10);
    for (WORD c : codes)
        Add16(string1, c); // 36 + 8: no padding
    // The same fixed part of 36 bytes as string1, but with three advances before the three codes:
    // 36 + 6 + 6 = 48. The 0x80 in byte 2 is what tells this form from the one with a single
    // advance.
    Bytes string3 = {82, 0, 0x80, 0};
    Add32(string3, 48);
    AddRect(string3, 1, 2, 300, 400);
    Add32(string3, 5);
    Add32(string3, 6);
    Add16(string3, 3);
    Add16(string3, 0);
    for (SHORT a : advances)
        Add16(string3, static_cast<WORD>(a));
    for (WORD c : codes)
        Add16(string3, c);
    // The pixels start at byte 6, right after their 16-bit size. 6 + 32 is 38, so two zeros bring
    // the record to a multiple of four.
    Bytes pattern1 = {64, 0x80, 16, 1, 32, 0};
    for (int i = 0; i < 32; ++i)
        pattern1.push_back(static_cast<BYTE>(i));
    pattern1.insert(pattern1.end(), {0, 0});
    Bytes pattern24 = {64, 0x80 | 0x40 | 0x01, 32, 1, 0x00, 0x0C}; // 3072
    // 6 header bytes and 3072 pixel bytes make 3078, rounded up to 3080.
    pattern24.resize(3080, 0);
    Bytes patternSolid = {64, 0, 0, 1, 0, 0, 0, 0};
    Bytes font = {80, 0, 0, 0x22};
    Add16(font, 0x0002 | 0x0020 | 0x0008);
    Add16(font, 700);
    Add16(font, 90);
    Add16(font, 50);
    Add16(font, 100);
    // The record's own length, at byte 14: 24 bytes before the name and 8 for the name with its
    // zeros.
    Add16(font, 32);
    Add32(font, 0);
    Add16(font, 12);
    Add16(font, 0x1F);
    font.insert(font.end(), {'A', 'r', 'i', 'a', 'l', 0, 0, 0});
    Bytes fontEx = {86, 0, 0x22, 0};
    // The glyph form shares bytes 4 to 23 with the plain font record, so they are copied from it.
    // Its length at byte 14 must then be put right: 24 + 8 zero bytes + 8 name bytes = 40.
    fontEx.insert(fontEx.end(), font.begin() + 4, font.begin() + 24);
    fontEx[14] = 40;
    fontEx.insert(fontEx.end(), 8, 0);
    fontEx.insert(fontEx.end(), {'A', 'r', 'i', 'a', 'l', 0, 0, 0});
    // 40 bytes: an 8-byte header and two rectangles of 16 bytes each.
    Bytes filled = {16, 0, 1, 0, 40, 0, 0, 0};
    AddRect(filled, 1, 2, 300, 400);
    AddRect(filled, 1, 2, 300, 400);
    // The same record code as the filled rectangle; the flag byte 5 and the single rectangle, 8 +
    // 16 = 24 bytes, make it a clip.
    Bytes clip = {16, 0, 5, 0, 24, 0, 0, 0};
    AddRect(clip, 1, 2, 300, 400);
    Bytes pageStart = {96, 0, 0, 0};
    Add32(pageStart, 4960);
    Add32(pageStart, 7016);
    Add16(pageStart, 600);
    Add16(pageStart, 600);
    // The writer's last argument, 4, lands in byte 1 and its first, 3, in byte 2. The colour
    // 0xFF00FF00 follows low byte first.
    Bytes pen = {51, 4, 3, 0, 0x00, 0xFF, 0x00, 0xFF};
    Bytes join = {54, 2, 0, 0, 0x00, 0x0A, 0, 0};
    Bytes textBox = {81, 0, 0, 0};
    Add32(textBox, 36);
    AddRect(textBox, 1, 2, 300, 400);
    Add32(textBox, 7);
    // A negative position is kept as a 32-bit two's complement value, F8 FF FF FF.
    Add32(textBox, static_cast<DWORD>(-8));
    Add16(textBox, 0x3042);
    Add16(textBox, 0);
    Bytes positions = {85, 0, 0x05, 0};
    // 36 fixed bytes and two entries of 6 bytes each.
    Add32(positions, 48);
    AddRect(positions, 1, 2, 300, 400);
    Add32(positions, 5);
    Add32(positions, 6);
    Add16(positions, 2);
    Add16(positions, 0);
    // An entry is three 16-bit values, so the -1 of the first one becomes FF FF.
    positions.insert(positions.end(), {1, 0, 0xFF, 0xFF, 0x41, 0, 2, 0, 0, 0, 0x42, 0});
    const GlyphPositionEntry entries[2] = {{1, -1, 0x41}, {2, 0, 0x42}};

    struct Case {
        const char* name;
        // Called in the loop and not while the table is built, so that each record is written and
        // flushed by itself.
        std::function<BYTE*()> write;
        Bytes bytes;
    };
    BrushState fg{};
    fg.kind = 1;
    fg.foreground = 0x112233;
    BrushState all{};
    all.kind = 2;
    all.foreground = 0x112233;
    all.background = 0x445566;
    all.thirdColour = 0x778899;
    all.hasThirdColour = 1;
    all.usage = 2;
    all.hostIcm = 1;
    const FontSelection arial = Arial();
    const Case cases[] = {
        {"brush, foreground only", [&] { return GrWriteBrushRecord(channel, &fg); }, brushFg},
        {"brush, three colours", [&] { return GrWriteBrushRecord(channel, &all); }, brushAll},
        {"string, one advance",
         [&] { return GrWriteStringRecord(channel, &rect, 5, 6, codes, advances + 0, 3, 1); },
         {}},
        {"string, advance per code",
         [&] { return GrWriteStringRecord(channel, &rect, 5, 6, codes, advances, 3, 3); }, string3},
        {"pattern 16x16 one bit", [&] { return GrWritePatternBrushRecord(channel, &one.brush); },
         pattern1},
        {"pattern 32x32 24 bits", [&] { return GrWritePatternBrushRecord(channel, &deep.brush); },
         pattern24},
        {"pattern solid", [&] { return GrWritePatternBrushRecord(channel, &solid); }, patternSolid},
        {"font select Arial", [&] { return GrWriteFontSelectRecord(channel, &arial); }, font},
        {"font select for glyphs", [&] { return GrWriteFontSelectRecordEx(channel, &arial); },
         fontEx},
        {"filled rectangle", [&] { return GrWriteRectRecord(channel, &rect, &rect, kRectFilled); },
         filled},
        {"clip rectangle", [&] { return GrWriteClipRectRecord(channel, &rect); }, clip},
        {"page start", [&] { return GrWritePageStartRecord(channel, 4960, 7016, 600, 600); },
         pageStart},
        {"page end", [&] { return GrWriteEndPageRecord(channel); }, {97, 0, 0, 0}},
        {"ROP, 0xF0 as 0xCC", [&] { return GrWriteRopRecord(channel, 0xF0); }, {49, 0xCC, 0, 0}},
        {"ROP", [&] { return GrWriteRopRecord(channel, 0x5A); }, {49, 0x5A, 0, 0}},
        {"background mode", [&] { return GrWriteBkModeRecord(channel, 2); }, {50, 2, 0, 0}},
        {"pen", [&] { return GrWritePenRecord(channel, 3, 0xFF00FF00, 4); }, pen},
        {"line style", [&] { return GrWriteLineStyleRecord(channel, 16); }, {52, 16, 0, 0}},
        {"line cap", [&] { return GrWriteLineCapRecord(channel, 2); }, {53, 2, 0, 0}},
        {"line join", [&] { return GrWriteLineJoinRecord(channel, 2, 0xA00); }, join},
        {"clip reset", [&] { return GrWriteClipResetRecord(channel); }, {55, 0, 0, 0}},
        {"text box", [&] { return GrWriteTextBoxRecord(channel, &rect, 7, -8, 0x3042); }, textBox},
        {"glyph positions",
         [&] { return GrWriteGlyphPositionsRecord(channel, &rect, 5, 5, 6, entries, 2); },
         positions},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.write(), nullptr);
        // The row for a string with one advance leaves its bytes empty and is compared with
        // string1. A new row must therefore not use empty bytes to mean an empty record.
        const Bytes expected = c.bytes.empty() ? string1 : c.bytes;
        // Flushing here also empties the stream for the next row.
        EXPECT_EQ(Payload(Flushed()), expected);
    }
}

TEST_F(StreamTest, FaceNameIsTakenInTwoByteUnits) {
    FontSelection f{};
    std::memcpy(f.faceName, "Arial", 5);
    EXPECT_EQ(GrFaceNameBytes(&f), 6u); // "Ar" "ia" "l\0"
    std::memcpy(f.faceName, "Tahoma", 6);
    EXPECT_EQ(GrFaceNameBytes(&f), 6u); // the zero unit after "ma" ends it
    // With no zero unit anywhere in the name, the count can stop only at the end of the array.
    std::memset(f.faceName, 'x', sizeof f.faceName);
    EXPECT_EQ(GrFaceNameBytes(&f), 260u); // bounded by the buffer
    ASSERT_NE(GrWriteFontSelectRecord(channel, &f), nullptr);
    const Bytes record = Payload(Flushed());
    // 24 + 260 is 284, already a multiple of four, yet the record is 288 bytes: closing zeros
    // follow even a name that fills its buffer.
    ASSERT_EQ(record.size(), 288u);
    EXPECT_EQ(record[24 + 260], 0);
}

TEST_F(StreamTest, RecordsThatAreNotWritten) {
    RealizedBrush odd{};
    // A 24-bit pattern whose depth says 8 is refused for the mismatch; the kind 7 below is refused
    // as unknown.
    odd.kind = kBrushPattern24;
    odd.bitsPerPixel = 8;
    EXPECT_EQ(GrWritePatternBrushRecord(channel, &odd), nullptr);
    odd.kind = 7;
    EXPECT_EQ(GrWritePatternBrushRecord(channel, &odd), nullptr);
    EXPECT_EQ(GrWritePatternBrushRecord(channel, nullptr), nullptr);
    const RECTL rect{0, 0, 1, 1};
    EXPECT_EQ(GrWriteClipRectsRecord(channel, 0, 0, &rect, nullptr), nullptr);
    const BYTE data[4] = {1, 2, 3, 4};
    // The three glyph-data calls differ in one argument each: a zero before the 4, a zero in place
    // of the 4, and no data pointer.
    EXPECT_EQ(GrWriteGlyphDataRecord(channel, 0, 0x41, 8, 8, data, 0, 4, 0), nullptr);
    EXPECT_EQ(GrWriteGlyphDataRecord(channel, 0, 0x41, 8, 8, data, 8, 0, 0), nullptr);
    EXPECT_EQ(GrWriteGlyphDataRecord(channel, 0, 0x41, 8, 8, nullptr, 8, 4, 0), nullptr);
    EXPECT_EQ(GrWriteGlyphRecord(channel, TRUE, &rect, 0, 0x41, 0, 0, 0, 0, 8, 8, data, 2, 4, 0),
              nullptr); // more data than its buffer
    // Refused calls must not leave a reserved header behind, since the next record would then
    // follow stray bytes.
    EXPECT_EQ(channel->pendingBytes, 0u);
}

TEST_F(StreamTest, ImageWithTwoColourPaletteIsShiftedByTwoBytes) {
    // 1 bit, 100 pixels wide, 10 rows of 16 bytes.
    BYTE rows[160];
    for (int i = 0; i < 160; ++i)
        rows[i] = static_cast<BYTE>(i);
    const BYTE palette[6] = {0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5};
    ASSERT_NE(GrWriteImageRecord(channel, 10, 20, 200, 100, 0, 0, 100, 10, 0, rows, palette, FALSE),
              nullptr);
    const Bytes record = Payload(Flushed());
    // 56 header bytes, 6 palette bytes and 160 row bytes make 222, rounded up to 224. The rows
    // therefore start at byte 62, which is no multiple of four, and the two padding bytes come at
    // the very end.
    ASSERT_EQ(record.size(), 224u);
    Bytes header = {32, 0, 0, 0};
    Add32(header, 224);
    // The rectangle is given by its edges, 10 + 200 = 210 and 20 + 100 = 120, while the eight
    // values after it keep the source and destination as position and size.
    AddRect(header, 10, 20, 210, 120);
    for (DWORD v : {0u, 0u, 100u, 10u, 10u, 20u, 200u, 100u})
        Add32(header, v);
    EXPECT_EQ(Bytes(record.begin(), record.begin() + 56), header);
    EXPECT_EQ(Bytes(record.begin() + 56, record.begin() + 62), Bytes(palette, palette + 6));
    EXPECT_EQ(Bytes(record.begin() + 62, record.begin() + 222), Bytes(rows, rows + 160));
    EXPECT_EQ(record[222], 0);
    EXPECT_EQ(record[223], 0);

    // Bottom-up: the rows are walked backwards from the one given.
    ASSERT_NE(GrWriteImageRecord(channel, 0, 0, 1, 1, 0, 0, 100, 10, 0, rows + 144, palette, TRUE),
              nullptr);
    const Bytes up = Payload(Flushed());
    // The pointer given is the last row in memory, 9 * 16 = 144. Output row 0 starts with
    // rows[144], row 1 with rows[128], and row 9 with rows[0].
    for (int r = 0; r < 10; ++r) {
        EXPECT_EQ(up[62 + 16 * r], rows[144 - 16 * r]) << r;
    }
    // The plain writer lays out the same bytes in one reservation.
    pdev->printMethod = 5;
    ASSERT_NE(GrWriteImageRecord(channel, 10, 20, 200, 100, 0, 0, 100, 10, 0, rows, palette, FALSE),
              nullptr);
    EXPECT_EQ(Payload(Flushed()), record);
}

TEST_F(StreamTest, ImageFormatBitsAndFlags) {
    BYTE rows[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    pdev->imagePrint = 1;
    // 8 bits without palette, format bits 16-23 and 8-15 carried.
    ASSERT_NE(GrWriteImageRecord(channel, 0, 0, 4, 2, 0, 0, 4, 2, 0x120302, rows, nullptr, FALSE),
              nullptr);
    const Bytes record = Payload(Flushed());
    ASSERT_EQ(record.size(), 64u);
    // The format 0x120302 is spread over three bytes: 0x12 goes to byte 1, 0x03 to byte 3 and the
    // low 0x02 stays in byte 2. The 0x20 and the 0x04 are not in the format given and are added by
    // the writer.
    EXPECT_EQ(record[1], 0x12);
    EXPECT_EQ(record[2], 0x22);
    EXPECT_EQ(record[3], 0x03 | 0x04);
    EXPECT_EQ(GrWriteImageRecord(channel, 0, 0, 4, 2, 0, 0, 0, 2, 2, rows, nullptr, FALSE),
              nullptr); // no row bytes, no record
}

TEST_F(StreamTest, TwentyFourBitImageOnAMonochromeDeviceGoesOutGrey) {
    pdev->machineTypeColor = 0;
    // As grey this is 2,200,000 bytes, too much for one reservation: the 2200 rows go out as 1048,
    // 1048 and 104.
    const DWORD width = 1000, height = 2200;
    std::vector<BYTE> rows(static_cast<std::size_t>(width) * 3 * height);
    for (std::size_t i = 0; i < rows.size(); i += 3) {
        rows[i] = 10;      // blue
        rows[i + 1] = 100; // green
        rows[i + 2] = 200; // red
    }
    ASSERT_NE(GrWriteImageRecord(channel, 0, 0, 1000, 2200, 0, 0, width, height, kImageFormat24,
                                 rows.data(), nullptr, FALSE),
              nullptr);
    std::vector<BYTE> stream = Take(); // the third batch flushed the first two
    std::vector<BYTE> rest = Flushed();
    // Rows of 1000 grey bytes, 1048 of them per reservation.
    const std::vector<std::pair<BYTE, DWORD>> early = {{245, 56}, {245, 1048000}, {245, 1048000}};
    EXPECT_EQ(Packets(stream), early);
    const std::vector<std::pair<BYTE, DWORD>> late = {{245, 0}, {245, 104000}};
    EXPECT_EQ(Packets(rest), late);
    EXPECT_EQ(stream[8 + 2], 0x32);
    // The length in the header covers the whole record, 2200056 bytes, and not just the first
    // batch, so it is known before the rows are converted.
    EXPECT_EQ(stream[8 + 4] | stream[8 + 5] << 8 | stream[8 + 6] << 16, 56 + 2200000);
    // The weights add up to 1024, hence the shift by 10: 61200 + 60100 + 1170 = 122470, which
    // gives 119.
    const BYTE grey = static_cast<BYTE>((306 * 200 + 601 * 100 + 117 * 10) >> 10);
    // The first grey byte lies behind the first packet's header, the 56-byte record header and the
    // second packet's header.
    EXPECT_EQ(stream[8 + 56 + 8], grey);
    // The record spans five packets and still reads back whole.
    stream.insert(stream.end(), rest.begin(), rest.end());
    const std::vector<std::string> lines = Decode(stream);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[5], "0x00000008   +0x000000 record 32 image 8 bits grey, 1000x2200 source at "
                        "(0,0), destination (0,0)-(1000,2200), palette 0 bytes, rows of 1000 "
                        "bytes, format 0x000032 [2200056 bytes]");
    EXPECT_EQ(lines.back(), "5 packets, 1 record");
}

// The grey rows against the pixel-by-pixel formula: widths around the
// 16-pixel blocks the converter takes at once, blocks of one value (taken
// whole) and blocks with one pixel or one channel off (taken pixel by pixel).
TEST_F(StreamTest, GreyRowsMatchThePixelFormula) {
    pdev->machineTypeColor = 0;
    const DWORD kHeight = 2;
    using Fill = std::function<BYTE(DWORD pixel, DWORD channel, DWORD row)>;
    // Channels count 0 for blue, 1 for green and 2 for red. A pixel that is off shows only in rows
    // wide enough to hold it: pixel 33 needs at least 34 pixels, and in narrower rows that fill is
    // plain white.
    const std::vector<std::pair<const char*, Fill>> fills = {
        {"white", [](DWORD, DWORD, DWORD) -> BYTE { return 0xFF; }},
        {"black", [](DWORD, DWORD, DWORD) -> BYTE { return 0; }},
        {"plain grey", [](DWORD, DWORD, DWORD) -> BYTE { return 0x80; }},
        {"grey ramp", [](DWORD p, DWORD, DWORD r) { return static_cast<BYTE>(p * 7 + r); }},
        {"one pixel off at 0",
         [](DWORD p, DWORD c, DWORD) -> BYTE { return p == 0 ? static_cast<BYTE>(40 * c) : 0xFF; }},
        {"one pixel off at 15",
         [](DWORD p, DWORD c, DWORD) -> BYTE { return p == 15 ? static_cast<BYTE>(9 + c) : 0xFF; }},
        {"green off at 33",
         [](DWORD p, DWORD c, DWORD) -> BYTE { return p == 33 && c == 1 ? 0xFE : 0xFF; }},
        {"red off in the second row",
         [](DWORD p, DWORD c, DWORD r) -> BYTE { return r == 1 && p == 16 && c == 2 ? 0 : 0xFF; }},
        {"colours",
         [](DWORD p, DWORD c, DWORD r) {
             return static_cast<BYTE>((p * 37 + c * 101 + r * 53) ^ (p >> 2));
         }},
    };
    for (const DWORD width : {1u, 3u, 15u, 16u, 17u, 31u, 32u, 33u, 34u, 48u, 49u, 100u}) {
        for (const auto& [name, fill] : fills) {
            SCOPED_TRACE(testing::Message() << name << ", " << width << " pixels");
            // Both row sizes round up to four bytes: 17 pixels take 51 source bytes, stored as 52,
            // and 17 grey bytes, stored as 20.
            const DWORD sourceRow = (width * 3 + 3) / 4 * 4;
            const DWORD greyRow = (width + 3) / 4 * 4;
            // The source padding holds 0x5A and the expected padding 0, so a converter that runs
            // on into the padding is caught.
            Bytes rows(static_cast<std::size_t>(sourceRow) * kHeight, 0x5A);
            Bytes expected(static_cast<std::size_t>(greyRow) * kHeight, 0);
            for (DWORD r = 0; r < kHeight; ++r) {
                for (DWORD p = 0; p < width; ++p) {
                    BYTE* pixel = &rows[r * sourceRow + p * 3];
                    for (DWORD c = 0; c < 3; ++c)
                        pixel[c] = fill(p, c, r);
                    // Since the weights add up to 1024, a pixel with three equal channels keeps
                    // its value, which is why a uniform block can be taken whole. White with green
                    // at 0xFE gives (261120 - 601) >> 10 = 254.
                    expected[r * greyRow + p] = static_cast<BYTE>(
                        (306u * pixel[2] + 601u * pixel[1] + 117u * pixel[0]) >> 10);
                }
            }
            ASSERT_NE(GrWriteImageRecord(channel, 0, 0, static_cast<LONG>(width), kHeight, 0, 0,
                                         width, kHeight, kImageFormat24, rows.data(), nullptr,
                                         FALSE),
                      nullptr);
            const Bytes record = Payload(Flushed());
            // Must hold before the next line, whose iterators would otherwise run past the end of
            // the record.
            ASSERT_GE(record.size(), 56 + expected.size());
            EXPECT_EQ(Bytes(record.begin() + 56, record.begin() + 56 + expected.size()), expected);
        }
    }
}

TEST_F(StreamTest, ImageThatCannotBeFinishedIsTakenBack) {
    pdev->machineTypeColor = 0;
    // Rows of 9000 bytes need no padding. Their grey form is 3000 * 2000 = 6,000,000 bytes, so the
    // image takes several batches and can fail in a later one.
    std::vector<BYTE> rows(3000 * 3 * 2000, 0x80);
    // A finished record that is still pending, to show that taking back the image does not touch
    // what came before it.
    ASSERT_NE(GrWriteEndPageRecord(channel), nullptr);
    // The first row batch needs a chunk, which cannot be made: nothing of
    // the record stays.
    GrFailStep(1);
    EXPECT_EQ(GrWriteImageRecord(channel, 0, 0, 1, 1, 0, 0, 3000, 2000, kImageFormat24, rows.data(),
                                 nullptr, FALSE),
              nullptr);
    // Just the 4 bytes of the end-page record: the image's header is gone as well as its rows.
    EXPECT_EQ(channel->pendingBytes, 4u);
    // Nothing of the image had been sent, so the stream is still usable. This check has to come
    // before the second failure, which sets the flag.
    EXPECT_EQ(pdev->flags & kPdevOutputFailed, 0u);
    // A batch fails after a flush sent the record's start: the stream is
    // marked failed, since the device would misread whatever followed.
    GrFailStep(3);
    EXPECT_EQ(GrWriteImageRecord(channel, 0, 0, 1, 1, 0, 0, 3000, 2000, kImageFormat24, rows.data(),
                                 nullptr, FALSE),
              nullptr);
    EXPECT_NE(pdev->flags & kPdevOutputFailed, 0u);
}

} // namespace

} // namespace records_test
