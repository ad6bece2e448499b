// State records go out only when the device's state changes on the page,
// and the ROP tables.
#include "graphics/gr_state_records.h"
#include "tests/graphics/stream_fixture.h"

namespace state_records_test {

namespace {

// The opcodes of the records written since the last call.
std::vector<int> Opcodes(const std::vector<BYTE>& stream) {
    // The stream is run through the job decoder, and only items of kind Record are kept, so what
    // else the listing holds does not disturb the expected lists.
    std::vector<int> out;
    const zelp::jobdecode::JobListing listing =
        zelp::jobdecode::JobDecodeStream(stream.data(), stream.size());
    // ASSERT_TRUE cannot stand here, since it returns without a value and this function returns a
    // vector.
    EXPECT_TRUE(listing.ok) << listing.fault;
    for (const zelp::jobdecode::JobItem& item : listing.items) {
        if (item.kind == zelp::jobdecode::JobItemKind::Record)
            out.push_back(item.code);
    }
    return out;
}

// Fields not set here are zero, among them the background and the third colour with its flag.
BrushState TextBrush(DWORD colour) {
    BrushState b{};
    b.rop2 = 13;
    b.kind = 1;
    b.foreground = colour;
    b.usage = 2;
    return b;
}

TEST_F(StreamTest, SameColourAndMixWriteTheStateOnce) {
    const BrushState brush = TextBrush(0x102030);
    for (int text = 0; text < 2; ++text) {
        // The first round writes 48 for the brush, 49 for the ROP and 50 for the background mode;
        // the second finds all three unchanged and writes nothing.
        ASSERT_TRUE(GrSetBrush(pdev, &brush));
        ASSERT_TRUE(GrSetRop(pdev, 0xCC));
        ASSERT_TRUE(GrSetBkMode(pdev, 1));
    }
    EXPECT_EQ(Opcodes(Flushed()), (std::vector<int>{48, 49, 50}));

    // A new page forgets the state.
    GrInvalidateDrawState(pdev);
    // 0xCC was the last ROP set, yet it is written again because the state was invalidated.
    ASSERT_TRUE(GrSetRop(pdev, 0xCC));
    ASSERT_TRUE(GrSetRop(pdev, 0x66));
    ASSERT_TRUE(GrSetBkMode(pdev, 1));
    ASSERT_TRUE(GrSetBkMode(pdev, 2));
    EXPECT_EQ(Opcodes(Flushed()), (std::vector<int>{49, 49, 50, 50}));
}

TEST_F(StreamTest, BrushRecordOnlyForWhatTheDeviceSees) {
    BrushState brush = TextBrush(0x102030);
    ASSERT_TRUE(GrSetBrush(pdev, &brush));
    brush.hostIcm = 1; // host ICM and the mix alone: no record
    brush.rop2 = 7;
    ASSERT_TRUE(GrSetBrush(pdev, &brush));
    brush.thirdColour = 0x999999; // unused third colour: no record
    ASSERT_TRUE(GrSetBrush(pdev, &brush));
    EXPECT_EQ(Opcodes(Flushed()), (std::vector<int>{48}));

    // Sets an edited copy and then the plain brush again, so each edit costs two records, one for
    // the change and one for the way back; five edits make ten.
    const auto change = [&](auto edit) {
        BrushState b = brush;
        edit(b);
        EXPECT_TRUE(GrSetBrush(pdev, &b));
        EXPECT_TRUE(GrSetBrush(pdev, &brush));
    };
    change([](BrushState& b) { b.foreground = 1; });
    change([](BrushState& b) { b.background = 1; });
    change([](BrushState& b) { b.kind = 2; });
    change([](BrushState& b) { b.usage = 0; });
    change([](BrushState& b) { b.hasThirdColour = 1; });
    EXPECT_EQ(Opcodes(Flushed()), std::vector<int>(10, 48));
    // Raising the flag is a change by itself, so this and the new colour below give one record
    // each.
    brush.hasThirdColour = 1;
    ASSERT_TRUE(GrSetBrush(pdev, &brush));
    brush.thirdColour = 0x424242; // now it counts
    ASSERT_TRUE(GrSetBrush(pdev, &brush));
    EXPECT_EQ(Opcodes(Flushed()), (std::vector<int>{48, 48}));
    EXPECT_FALSE(GrSetBrush(pdev, nullptr));
}

TEST_F(StreamTest, PatternBrushIsSentAtEveryUse) {
    PatternBrush16 pattern;
    RealizedBrush solid{};
    ASSERT_TRUE(GrSetPatternBrush(pdev, &pattern.brush));
    pattern.brush.originX = 5; // a new origin writes nothing of its own
    ASSERT_TRUE(GrSetPatternBrush(pdev, &pattern.brush));
    // The zeroed brush is written once and its repeat is not, which with the two pattern calls
    // makes three records.
    ASSERT_TRUE(GrSetPatternBrush(pdev, &solid));
    ASSERT_TRUE(GrSetPatternBrush(pdev, &solid));
    EXPECT_EQ(Opcodes(Flushed()), (std::vector<int>{64, 64, 64}));
    // The origin kept is that of the brush set last, 0, and no longer the pattern's 5.
    EXPECT_EQ(pdev->drawState.patternOriginX, 0);
    EXPECT_FALSE(GrSetPatternBrush(pdev, nullptr));
}

TEST_F(StreamTest, FailedStateRecordLeavesTheCacheAsItWas) {
    ASSERT_NE(GrReserveRecord(channel, 10236), nullptr); // the inline chunk is full
    GrFailStep(1);
    EXPECT_FALSE(GrSetRop(pdev, 0xCC));
    // Had the failed call marked the ROP as valid, the retry would pass for a repeat and write
    // nothing.
    EXPECT_EQ(pdev->drawState.ropValid, 0);
    EXPECT_TRUE(GrSetRop(pdev, 0xCC)); // written now
    // The 10236 bytes reserved and 4 for a single ROP record: the failed try added nothing.
    EXPECT_EQ(channel->pendingBytes, 10240u);
}

TEST(RopTables, Rop2ToRop3) {
    // 0 and 17 lie outside the mix range of 1 to 16 and give 0xCC, the same as 13.
    const std::pair<BYTE, BYTE> cases[] = {{13, 0xCC}, {1, 0xFF}, {16, 0x00}, {7, 0x66},
                                           {17, 0xCC}, {0, 0xCC}, {2, 0x11},  {15, 0xEE}};
    for (const auto& [rop2, rop3] : cases) {
        // The cast makes a failure print a number, as a BYTE would print as a character.
        EXPECT_EQ(GrRop2ToRop3(rop2), rop3) << int{rop2};
    }
}

TEST(RopTables, Rop4ToMixAndRop3OfCode) {
    // Each byte is turned into a mix on its own: 0xAA gives 0x0B in the high byte and 0xF0 gives
    // 0x0D in the low one.
    EXPECT_EQ(GrRop4ToMix(0xAAF0), 0x0B0Du);
    EXPECT_EQ(GrRop4ToMix(0xCCCC), 0u);
    EXPECT_EQ(GrRop4ToMix(0x0000), 0x0101u);
    EXPECT_EQ(GrRop4ToMix(0xFF55), 0x1006u);
    // The ROP3 is taken from bits 16 to 23 of the full code.
    EXPECT_EQ(GrRop3OfCode(0xCC0020), 0xCC);
    EXPECT_EQ(GrRop3OfCode(0x5A0049), 0x5A);
}

} // namespace

} // namespace state_records_test
