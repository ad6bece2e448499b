// The job stream reader: every writer's record read back from a page, and
// malformed streams told where and why.
#include "graphics/gr_font_selection.h"
#include "graphics/gr_state_records.h"
#include "tests/graphics/stream_fixture.h"

namespace job_decode_test {

namespace {

using Bytes = std::vector<BYTE>;

LONG PageText(SettingContext*, DWORD capacity, char* buffer, DWORD* length) {
    static const char text[] = "@PJL SET PAGE = 1 \r\n";
    if (buffer != nullptr)
        std::memcpy(buffer, text, capacity);
    *length = sizeof text - 1;
    return 0;
}

TEST_F(StreamTest, EveryWriterReadsBack) {
    ASSERT_TRUE(GrWriteTextPacket(channel, nullptr, kPacketPageHeader, PageText));
    const RECTL rect{1, 2, 30, 40};
    ASSERT_NE(GrWritePageStartRecord(channel, 4960, 7016, 600, 600), nullptr);
    ASSERT_NE(GrWriteRectRecord(channel, &rect, &rect, kRectFilled), nullptr);
    ASSERT_NE(GrWriteClipRectRecord(channel, &rect), nullptr);
    const BYTE spans[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_NE(GrWriteClipRectsRecord(channel, 6, 1, &rect, spans), nullptr);
    BYTE rows[2 * 4] = {};
    const BYTE palette[6] = {};
    ASSERT_NE(GrWriteImageRecord(channel, 5, 6, 7, 8, 0, 0, 3, 2, 0, rows, palette, FALSE),
              nullptr);
    BrushState brush{};
    brush.kind = 2;
    brush.foreground = 0xFF0000;
    brush.background = 0x00FF00;
    ASSERT_NE(GrWriteBrushRecord(channel, &brush), nullptr);
    ASSERT_NE(GrWriteRopRecord(channel, 0x5A), nullptr);
    ASSERT_NE(GrWriteBkModeRecord(channel, 1), nullptr);
    ASSERT_NE(GrWritePenRecord(channel, 2, 0xFFFFFFFF, 1), nullptr);
    ASSERT_NE(GrWriteLineStyleRecord(channel, 8), nullptr);
    ASSERT_NE(GrWriteLineCapRecord(channel, 1), nullptr);
    ASSERT_NE(GrWriteLineJoinRecord(channel, 2, 0xA00), nullptr);
    ASSERT_NE(GrWriteClipResetRecord(channel), nullptr);
    PatternBrush16 pattern;
    ASSERT_NE(GrWritePatternBrushRecord(channel, &pattern.brush), nullptr);
    FontSelection font{};
    font.renderKind = kRenderGlyphs;
    font.codeKind = kCodeGlyphIndices;
    font.weight = 400;
    std::memcpy(font.faceName, "Times", 5);
    ASSERT_NE(GrWriteFontSelectRecord(channel, &font), nullptr);
    ASSERT_NE(GrWriteFontSelectRecordEx(channel, &font), nullptr);
    ASSERT_NE(GrWriteTextBoxRecord(channel, &rect, 3, 4, 0x41), nullptr);
    const BYTE path[4] = {0, 0, 0, 0};
    ASSERT_NE(GrWriteTextBoxDataRecord(channel, &rect, 3, 4, 0x42, path, 4), nullptr);
    const WORD codes[2] = {0x48, 0x69};
    const SHORT advances[2] = {12, 13};
    ASSERT_NE(GrWriteStringRecord(channel, &rect, 3, 4, codes, advances, 2, 2), nullptr);
    const BYTE bitmap[5] = {3, 1, 2, 3, 4}; // packed: a literal of four bytes
    ASSERT_NE(GrWriteGlyphRecord(channel, TRUE, &rect, 2, 0x41, 1, 2, 3, 4, 8, 5, bitmap, 8, 5, 1),
              nullptr);
    ASSERT_NE(
        GrWriteGlyphRecord(channel, FALSE, &rect, 0, 0x42, 1, 2, 3, 4, 0, 0, nullptr, 0, 0, 0),
        nullptr);
    ASSERT_NE(GrWriteGlyphDataRecord(channel, 3, 0x43, 8, 5, bitmap, 5, 5, 2), nullptr);
    const GlyphPositionEntry entries[2] = {{0, 0, 0x41}, {9, -1, 0x43}};
    ASSERT_NE(GrWriteGlyphPositionsRecord(channel, &rect, 1, 3, 4, entries, 2), nullptr);
    ASSERT_NE(GrWriteEndPageRecord(channel), nullptr);
    ASSERT_TRUE(GrFlushRecords(channel));
    ASSERT_TRUE(GrWriteTextPacket(channel, nullptr, kPacketPageTrailer, PageText));

    const std::vector<std::string> expected = {
        "0x00000000 packet 244 page header, 20 bytes:\n    @PJL SET PAGE = 1 ",
        "0x0000001c packet 245 records, 688 bytes",
        "0x00000024   +0x000000 record 96 page start, 4960x7016 pixels, 600x600 dpi [16 bytes]",
        "0x00000034   +0x000010 record 16 rectangle, kind 1 (filled), (1,2)-(30,40), second "
        "(1,2)-(30,40) [40 bytes]",
        "0x0000005c   +0x000038 record 16 rectangle, kind 5 (clip), (1,2)-(30,40) [24 bytes]",
        "0x00000074   +0x000050 record 19 clip spans, flags 0x01, target (1,2)-(30,40), 8 bytes "
        "of spans and padding [32 bytes]",
        "0x00000094   +0x000070 record 32 image 1 bit, 3x2 source at (0,0), destination "
        "(5,6)-(12,14), palette 6 bytes, rows of 4 bytes, format 0x000000 [72 bytes]",
        "0x000000dc   +0x0000b8 record 48 brush, foreground 0xff0000, background 0x00ff00 [12 "
        "bytes]",
        "0x000000e8   +0x0000c4 record 49 ROP 0x5a [4 bytes]",
        "0x000000ec   +0x0000c8 record 50 background mode 1 (transparent) [4 bytes]",
        "0x000000f0   +0x0000cc record 51 pen, width 2, dash mask 0xffffffff (solid), style unit 1 "
        "[8 bytes]",
        "0x000000f8   +0x0000d4 record 52 line-style offset 8/32 [4 bytes]",
        "0x000000fc   +0x0000d8 record 53 line cap 1 (butt) [4 bytes]",
        "0x00000100   +0x0000dc record 54 line join 2 (miter), miter limit 2560/256 [8 bytes]",
        "0x00000108   +0x0000e4 record 55 clip reset [4 bytes]",
        "0x0000010c   +0x0000e8 record 64 pattern 16x16, 1 bit, 32 data bytes [40 bytes]",
        "0x00000134   +0x000110 record 80 font select \"Times\", charset 0, pitch and family "
        "0x00, flags 0x2010, weight 400, escapement 0, em 0x0, internal leading 0, default char "
        "0x0000 [32 bytes]",
        "0x00000154   +0x000130 record 86 font select for glyphs \"Times\", charset 0, pitch and "
        "family 0x00, flags 0x2010, weight 400, escapement 0, em 0x0, internal leading 0, "
        "default char 0x0000 [40 bytes]",
        "0x0000017c   +0x000158 record 81 text box, code 0x0041 at (3,4), box (1,2)-(30,40) [36 "
        "bytes]",
        "0x000001a0   +0x00017c record 81 text box, code 0x0042 at (3,4), box (1,2)-(30,40), path "
        "data of 0 words [40 bytes]",
        "0x000001c8   +0x0001a4 record 82 string \"Hi\", 2 codes at (3,4), background "
        "(1,2)-(30,40), advances 12 13 [44 bytes]",
        "0x000001f4   +0x0001d0 record 83 cached glyph, code 0x0041, flags 0x02, box "
        "(1,2)-(30,40), anchor (1,2), bitmap 8x5 at (3,4), 5 data bytes, compression 1 [72 "
        "bytes]",
        "0x0000023c   +0x000218 record 87 uncached glyph, code 0x0042, flags 0x00, box "
        "(1,2)-(30,40), anchor (1,2), bitmap 0x0 at (3,4), 0 data bytes, compression 0 [64 "
        "bytes]",
        "0x0000027c   +0x000258 record 84 glyph definition, code 0x0043, flags 0x03, bitmap 8x5, 5 "
        "data bytes, compression 2 [36 bytes]",
        "0x000002a0   +0x00027c record 85 glyph positions, 2 entries from (3,4), flags 0x01, "
        "background (1,2)-(30,40): (0,0) 0041, (9,-1) 0043 [48 bytes]",
        "0x000002d0   +0x0002ac record 97 page end [4 bytes]",
        "0x000002d4 packet 241 page trailer, 20 bytes:\n    @PJL SET PAGE = 1 ",
        "3 packets, 24 records",
    };
    EXPECT_EQ(Decode(Take()), expected);
}

struct Malformed {
    const char* name;
    Bytes stream;
    std::string summary;
};

Bytes Packet(BYTE type, const Bytes& payload) {
    Bytes b = {type, 0, 0, 0};
    const DWORD n = static_cast<DWORD>(payload.size());
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<BYTE>(n >> (8 * i)));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(JobDecode, SaysWhereAndWhyAStreamIsMalformed) {
    const Bytes end = {97, 0, 0, 0};
    Bytes string = {82, 0, 0, 0, 36, 0, 0, 0};
    string.resize(32, 0);
    string.insert(string.end(), {2, 0, 0, 0});
    const std::string cut = "record 16 at record offset 0 is cut short: it announces 40 bytes, "
                            "the run of record packets ends after 8";
    const Malformed cases[] = {
        {"empty file", {}, "0 packets, 0 records"},
        {"good file", Packet(245, end), "1 packet, 1 record"},
        {"short header",
         {245, 0, 0},
         "malformed at byte 0x00000000 (after 0 packets, 0 records): the file ends inside a "
         "packet header (3 of 8 bytes)"},
        {"unknown packet", Join({Packet(240, {}), Bytes{0x1B, 'E', 0, 0, 0, 0, 0, 0}}),
         "malformed at byte 0x00000008 (after 1 packet, 0 records): unknown packet type 27 (raw "
         "pass-through data, or not a job stream)"},
        {"payload past the end", Bytes{245, 0, 0, 0, 9, 0, 0, 0, 97, 0, 0, 0},
         "malformed at byte 0x00000000 (after 0 packets, 0 records): packet 245 (records) "
         "announces 9 bytes, only 4 follow"},
        {"empty packet with bytes", Packet(240, {1}),
         "malformed at byte 0x00000000 (after 0 packets, 0 records): empty packet 240 carries 1 "
         "byte"},
        {"unknown opcode", Packet(245, {99, 0, 0, 0}),
         "malformed at byte 0x00000008 (after 1 packet, 0 records): record 99 at record offset 0: "
         "unknown opcode"},
        {"length not a multiple of 4", Packet(245, {16, 0, 1, 0, 41, 0, 0, 0}),
         "malformed at byte 0x00000008 (after 1 packet, 0 records): record 16 at record offset 0: "
         "length 41 is not a multiple of 4"},
        {"length below the header", Packet(245, {32, 0, 0, 0, 8, 0, 0, 0}),
         "malformed at byte 0x00000008 (after 1 packet, 0 records): record 32 at record offset 0: "
         "length 8 is below the 56 bytes of its header"},
        {"record cut short", Packet(245, {16, 0, 1, 0, 40, 0, 0, 0}),
         "malformed at byte 0x00000008 (after 1 packet, 0 records): " + cut},
        {"record cut by a text packet",
         Join({Packet(245, {16, 0, 1, 0, 40, 0, 0, 0}), Packet(241, {})}),
         "malformed at byte 0x00000008 (after 1 packet, 0 records): " + cut},
        {"brush length", Packet(245, {48, 12, 0x01, 0, 1, 2, 3, 0, 0, 0, 0, 0}),
         "malformed at byte 0x00000008 (after 1 packet, 0 records): record 48 at record offset 0: "
         "1 colour needs 8 bytes, the record has 12"},
        {"brush without its flag", Packet(245, {48, 8, 0x00, 0, 1, 2, 3, 0}),
         "malformed at byte 0x00000008 (after 1 packet, 0 records): record 48 at record offset 0: "
         "flags 0x00 lack 0x01"},
        {"string count", Packet(245, string),
         "malformed at byte 0x00000008 (after 1 packet, 0 records): record 82 at record offset 0: "
         "2 codes and 1 advance need 44 bytes, the record has 36"},
        {"font name without zero",
         Packet(245, Bytes{80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   0,   0,   0,
                           28, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'a', 'b', 'c', 'd'}),
         "malformed at byte 0x00000008 (after 1 packet, 0 records): record 80 at record offset 0: "
         "the face name has no terminating zero"},
        {"pattern side", Packet(245, {64, 0x80, 15, 1, 0, 0, 0, 0}),
         "malformed at byte 0x00000008 (after 1 packet, 0 records): record 64 at record offset 0: "
         "side 15 is none of 16, 32, 64"},
        {"record continued in the next packet",
         Join({Packet(245, {51, 0, 0, 0}), Packet(245, {0xFF, 0, 0, 0})}), "2 packets, 1 record"},
        {"record after a good one", Join({Packet(245, end), Packet(245, {51, 0, 0, 0})}),
         "malformed at byte 0x00000014 (after 2 packets, 1 record): record 51 at record offset 4 "
         "is cut short: it announces 8 bytes, the run of record packets ends after 4"},
    };
    for (const Malformed& c : cases) {
        const zelp::jobdecode::JobListing listing =
            zelp::jobdecode::JobDecodeStream(c.stream.data(), c.stream.size());
        EXPECT_EQ(zelp::jobdecode::JobFormatSummary(listing), c.summary) << c.name;
        EXPECT_EQ(listing.ok, c.summary.find("malformed") == std::string::npos) << c.name;
    }
}

} // namespace

} // namespace job_decode_test
