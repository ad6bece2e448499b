// The record buffer and the raw output: where a reservation lands, when the
// buffer is flushed, how the output sees the bytes, and what a failed write
// leaves behind.
#include "graphics/gr_state_records.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "tests/graphics/stream_fixture.h"

namespace stream_test {

namespace {

// Capacity of a chunk's data area, from Data() to end. It does not depend on how much is already
// reserved, since position plays no part in it.
DWORD DataBytes(const RecordChunk* chunk) {
    return static_cast<DWORD>(chunk->end - chunk->Data());
}

// A reservation stays in the current chunk only if it is smaller than the room left, so 10239 of
// 10240 fits and 10240 does not. A new chunk is sized in steps of 10240 and may be filled to the
// last byte: 10240 gets one step, 10241 gets two, which is 20480.
TEST_F(StreamTest, ReservationsFitTheInlineChunkOnlyWhenTheyLeaveRoom) {
    struct Case {
        DWORD bytes;
        bool inlineChunk; // lands in the channel's own chunk
        DWORD chunkBytes; // data bytes of the chunk it lands in
    };
    const Case cases[] = {
        {10239, true, 10240},
        {10240, false, 10240}, // exactly filling the room starts a new chunk
        {10241, false, 20480},
        {1, true, 10240},
    };
    for (const Case& c : cases) {
        // Every case has to start from an empty inline chunk. The last case, one byte after the
        // 20480 chunk, shows that the reset really leads back to it.
        GrResetRecordBuffer(channel);
        BYTE* at = GrReserveRecord(channel, c.bytes);
        ASSERT_NE(at, nullptr) << c.bytes;
        EXPECT_EQ(channel->current == &channel->inlineChunk.header, c.inlineChunk) << c.bytes;
        EXPECT_EQ(DataBytes(channel->current), c.chunkBytes) << c.bytes;
        EXPECT_EQ(at, channel->current->Data()) << c.bytes;
        EXPECT_EQ(channel->pendingBytes, c.bytes);
    }
    GrResetRecordBuffer(channel); // frees the chunks
    // The fixture counted blocks before it created the pool, so the pool and the Pdev are the two
    // that may remain.
    EXPECT_EQ(GrLiveBlocks(), blocks + 2);
}

TEST_F(StreamTest, ChunkChangeFlushesOnlyPastOneMebibytePending) {
    // 0x100000 bytes pending: the next chunk change keeps them.
    ASSERT_NE(GrReserveRecord(channel, 0x100000), nullptr);
    const DWORD room = static_cast<DWORD>(channel->current->end - channel->current->position);
    // 0x100000 is 1048576 bytes, or 102.4 steps of 10240. The chunk is rounded up to 103 steps,
    // 1054720 bytes, which leaves 6144.
    EXPECT_EQ(room, 103 * 10240 - 0x100000u);
    // Asking for exactly the room left is the smallest request that forces a chunk change. One
    // byte less would stay in the same chunk and test nothing.
    ASSERT_NE(GrReserveRecord(channel, room), nullptr);
    EXPECT_TRUE(sink.calls.empty());
    EXPECT_EQ(channel->pendingBytes, 0x100000 + room);
    GrResetRecordBuffer(channel);

    // 0x100001 pending: flushed first, the new chunk behind the empty inline one.
    ASSERT_NE(GrReserveRecord(channel, 0x100001), nullptr);
    const DWORD rest = static_cast<DWORD>(channel->current->end - channel->current->position);
    ASSERT_NE(GrReserveRecord(channel, rest), nullptr);
    // The inline chunk never received a byte, but the flush writes a packet for it too. That is
    // why a packet of length 0 comes ahead of the big one.
    const std::vector<std::pair<BYTE, DWORD>> expected = {{245, 0}, {245, 0x100001}};
    EXPECT_EQ(Packets(Take()), expected);
    EXPECT_EQ(channel->head, &channel->inlineChunk.header);
    // The remaining 6143 bytes would fit the emptied inline chunk of 10240, but the reservation
    // does not go back to it. It takes a new chunk linked behind the head, and the head stays
    // empty.
    EXPECT_EQ(channel->head->next, channel->current);
    EXPECT_EQ(channel->head->position, channel->head->Data());
    EXPECT_EQ(channel->pendingBytes, rest);
}

TEST_F(StreamTest, OutputSeesPiecesOfAtMost4096Bytes) {
    std::vector<BYTE> bytes(9000);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<BYTE>(i * 7);
    }
    EXPECT_TRUE(GrWriteStream(channel, bytes.data(), 9000));
    // 9000 is two full pieces of 4096 and a remainder of 808. The module sees three calls although
    // the stream was written with one.
    EXPECT_EQ(sink.calls, (std::vector<DWORD>{4096, 4096, 808}));
    EXPECT_EQ(sink.bytes, bytes);
}

TEST_F(StreamTest, ShortOrFailedWriteSetsTheOutputFailedFlag) {
    std::vector<BYTE> bytes(9000, 0x55);
    // The sink still returns TRUE for this call and only reports 4095 bytes written. The failure
    // must therefore be found by comparing the written count with the length asked for.
    sink.shortCall = 0; // 4095 of 4096
    EXPECT_FALSE(GrWriteStream(channel, bytes.data(), 9000));
    EXPECT_EQ(sink.calls, std::vector<DWORD>{4096}); // nothing after the short piece
    EXPECT_NE(pdev->flags & kPdevOutputFailed, 0u);

    // The flag stays set after a failure, so it is cleared here. Otherwise the check after the
    // refused flush would pass on the result of the short write.
    pdev->flags = 0;
    // Assigning a new value keeps the sink's address, so the handle stored in the channel still
    // points to it.
    sink = StreamSink{};
    sink.refuse = true;
    ASSERT_NE(GrReserveRecord(channel, 16), nullptr);
    EXPECT_FALSE(GrFlushRecords(channel));
    EXPECT_NE(pdev->flags & kPdevOutputFailed, 0u);
    // The failed flush still emptied the buffer: nothing is written twice.
    EXPECT_EQ(channel->pendingBytes, 0u);
    EXPECT_EQ(channel->current, &channel->inlineChunk.header);
}

TEST_F(StreamTest, WithoutAnOutputModuleBytesAreDropped) {
    // The write function and the handle stay set, so the missing module instance alone decides
    // that the bytes are dropped. Dropping counts as success and leaves the failure flag clear.
    channel->moduleInstance = nullptr;
    BYTE bytes[10] = {};
    EXPECT_TRUE(GrWriteStream(channel, bytes, sizeof bytes));
    EXPECT_TRUE(sink.calls.empty());
    EXPECT_EQ(pdev->flags & kPdevOutputFailed, 0u);
}

TEST_F(StreamTest, FlushWritesEveryChunkAsAPacketAndFreesThem) {
    EXPECT_TRUE(GrFlushRecords(channel)); // nothing pending: no output
    EXPECT_TRUE(sink.calls.empty());

    BYTE* first = GrReserveRecord(channel, 8);
    std::memset(first, 0xA1, 8);
    // The inline chunk has 10232 bytes left after the first record, too few for 12000, so the
    // flush has two chunks to write.
    BYTE* big = GrReserveRecord(channel, 12000); // its own chunk of 20480
    std::memset(big, 0xB2, 12000);
    const std::vector<BYTE> stream = Flushed();
    // Packet lengths are the bytes reserved, not the chunk's capacity: 12000 and not 20480.
    const std::vector<std::pair<BYTE, DWORD>> expected = {{245, 8}, {245, 12000}};
    EXPECT_EQ(Packets(stream), expected);
    ASSERT_EQ(stream.size(), 8 + 8 + 8 + 12000u);
    EXPECT_EQ(stream[8], 0xA1);
    // The first packet takes 8 bytes of header and 8 of payload, the second header runs from 16 to
    // 23, and its payload begins at 24.
    EXPECT_EQ(stream[24], 0xB2);
    EXPECT_EQ(GrLiveBlocks(), blocks + 2); // the pool and the Pdev
    EXPECT_EQ(channel->pendingBytes, 0u);
}

TEST_F(StreamTest, FirstPageOfAPassThroughJobSendsNoRecords) {
    pdev->passThrough = 1;
    pdev->pageCount = 1;
    ASSERT_NE(GrWriteEndPageRecord(channel), nullptr);
    // The flush reports success although nothing reaches the sink, so a caller cannot tell
    // discarded records from written ones by the result.
    EXPECT_TRUE(GrFlushRecords(channel));
    EXPECT_TRUE(sink.calls.empty());
    EXPECT_EQ(channel->pendingBytes, 0u); // discarded

    pdev->pageCount = 2;
    ASSERT_NE(GrWriteEndPageRecord(channel), nullptr);
    EXPECT_EQ(Packets(Flushed()), (std::vector<std::pair<BYTE, DWORD>>{{245, 4}}));
}

TEST_F(StreamTest, PassThroughFlushesTheRecordsFirst) {
    ASSERT_NE(GrWriteEndPageRecord(channel), nullptr);
    const BYTE raw[3] = {'a', 'b', 'c'};
    EXPECT_TRUE(GrWritePassThrough(channel, raw, 3));
    // The end-page record is the single four-byte value 97 inside a packet of length 4. The raw
    // bytes follow directly, without a packet header of their own.
    const std::vector<BYTE> expected = {245, 0, 0, 0, 4, 0, 0, 0, 97, 0, 0, 0, 'a', 'b', 'c'};
    EXPECT_EQ(Take(), expected);

    sink.refuse = true;
    ASSERT_NE(GrWriteEndPageRecord(channel), nullptr);
    // A failed flush ends the pass-through. Going on would put the raw bytes into the stream ahead
    // of records that were made before them.
    EXPECT_FALSE(GrWritePassThrough(channel, raw, 3));
    EXPECT_EQ(sink.calls.size(), 1u); // the packet header; the raw bytes never followed
}

TEST_F(StreamTest, FailedChunkKeepsTheRecordsBuffered) {
    // Leaves 240 bytes in the inline chunk, so the next 1000 need a new chunk and run into the
    // failing allocation.
    ASSERT_NE(GrReserveRecord(channel, 10000), nullptr);
    GrFailStep(1);
    EXPECT_EQ(GrReserveRecord(channel, 1000), nullptr);
    EXPECT_EQ(channel->pendingBytes, 10000u);
    // The buffer is still usable after the failed reservation: the 10000 bytes go out as one
    // packet, with no trace of the lost request.
    EXPECT_EQ(Packets(Flushed()), (std::vector<std::pair<BYTE, DWORD>>{{245, 10000}}));
}

TEST_F(StreamTest, AlignRecordEndGivesBackTheSurplus) {
    BYTE* at = GrReserveRecord(channel, 100);
    // A caller may reserve for the worst case and then state where the record really ended. The
    // end at 37 is rounded up to 40, a multiple of four, and the other 60 bytes leave both the
    // position and the pending count.
    GrAlignRecordEnd(channel, at + 37);
    EXPECT_EQ(channel->current->position, at + 40);
    EXPECT_EQ(channel->pendingBytes, 40u);
    BYTE* next = GrReserveRecord(channel, 4);
    EXPECT_EQ(next, at + 40);
}

TEST_F(StreamTest, RollBackTakesARecordBackUnlessPartOfItLeft) {
    ASSERT_NE(GrReserveRecord(channel, 8), nullptr);
    RecordMark mark = GrMarkRecord(channel);
    // 10236 is more than the 10232 bytes left in the inline chunk. Rolling back must therefore
    // also unlink the chunk that was added after the mark, not just move the position.
    ASSERT_NE(GrReserveRecord(channel, 10236), nullptr); // into a new chunk
    EXPECT_TRUE(GrRollBackRecord(channel, mark));
    EXPECT_EQ(channel->pendingBytes, 8u);
    EXPECT_EQ(channel->current, &channel->inlineChunk.header);
    EXPECT_EQ(channel->current->next, nullptr);

    mark = GrMarkRecord(channel);
    ASSERT_NE(GrReserveRecord(channel, 4), nullptr);
    EXPECT_TRUE(GrFlushRecords(channel));
    // The marked record is already in the output and cannot be recalled, so the roll back reports
    // FALSE.
    EXPECT_FALSE(GrRollBackRecord(channel, mark));
}

// Shared body of the text builders. A null buffer only asks for the length. With a buffer, at most
// capacity bytes are copied, without a terminator, while the length reported is always that of the
// full text. Zero means success.
LONG TextOf(const char* text, DWORD capacity, char* buffer, DWORD* length) {
    const DWORD n = static_cast<DWORD>(std::strlen(text));
    if (buffer != nullptr) {
        std::memcpy(buffer, text, n < capacity ? n : capacity);
    }
    *length = n;
    return 0;
}
LONG JobText(SettingContext*, DWORD capacity, char* buffer, DWORD* length) {
    return TextOf("@PJL SET COPIES = 2 \r\n", capacity, buffer, length);
}
LONG NoText(SettingContext*, DWORD capacity, char* buffer, DWORD* length) {
    return TextOf("", capacity, buffer, length);
}
LONG FailingText(SettingContext*, DWORD, char*, DWORD*) {
    return -1;
}
// Measures less than it then writes.
LONG GrowingText(SettingContext*, DWORD, char* buffer, DWORD* length) {
    *length = buffer == nullptr ? 4 : 8;
    return 0;
}

TEST_F(StreamTest, TextPacketsCarryTheBuiltTextWithoutTerminator) {
    EXPECT_TRUE(GrWriteTextPacket(channel, nullptr, kPacketJobHeader, JobText));
    const std::string text = "@PJL SET COPIES = 2 \r\n";
    // The text is 22 bytes long, so its length fits the low byte and the other three length bytes
    // are zero.
    std::vector<BYTE> expected = {243, 0, 0, 0, static_cast<BYTE>(text.size()), 0, 0, 0};
    expected.insert(expected.end(), text.begin(), text.end());
    EXPECT_EQ(sink.calls.size(), 1u); // header and text in one write
    EXPECT_EQ(Take(), expected);

    EXPECT_TRUE(GrWriteTextPacket(channel, nullptr, kPacketPageTrailer, NoText));
    // An empty text is not an error: the packet is still sent as a bare header of length 0.
    EXPECT_EQ(Take(), (std::vector<BYTE>{241, 0, 0, 0, 0, 0, 0, 0}));

    // A list the driver cannot write says so: the print's caller is told why
    // the page does not start, not "no error".
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(GrWriteTextPacket(channel, nullptr, kPacketPageHeader, FailingText));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    SetLastError(ERROR_SUCCESS);
    // The builder asks for 4 bytes when measured and reports 8 when it writes. The mismatch counts
    // as invalid data, just like a builder that returns an error.
    EXPECT_FALSE(GrWriteTextPacket(channel, nullptr, kPacketPageHeader, GrowingText));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    EXPECT_TRUE(sink.calls.empty());
    EXPECT_EQ(GrLiveBlocks(), blocks + 2);
}

} // namespace

namespace {

TEST(StreamLayout, PacketHeaderAndRealizedBrush) {
    EXPECT_EQ(sizeof(PacketHeader), 8u);
    EXPECT_EQ(offsetof(PacketHeader, type), 0u);
    EXPECT_EQ(offsetof(PacketHeader, length), 4u);
    EXPECT_EQ(sizeof(RealizedBrush), 24u); // the pattern bits follow
    EXPECT_EQ(offsetof(RealizedBrush, originX), 2u);
    EXPECT_EQ(offsetof(RealizedBrush, foreground), 8u);
    EXPECT_EQ(offsetof(RealizedBrush, bitsPerPixel), 16u);
    EXPECT_EQ(offsetof(RealizedBrush, size), 18u);
    EXPECT_EQ(offsetof(RealizedBrush, hostIcm), 20u);
    // Glyph position records are read in steps of this size: the first entry at byte 36, the
    // second at 42.
    EXPECT_EQ(sizeof(GlyphPositionEntry), 6u);
}

TEST_F(StreamTest, RecordsBeforeTheFirstResetLandInTheInlineChunk) {
    // An all-zero channel has no current chunk yet, so the reservation must set up the inline
    // chunk by itself. Only the Pdev pointer is put back, as nothing is written out here.
    std::memset(static_cast<void*>(channel), 0, sizeof *channel);
    channel->pdev = pdev;
    BYTE* at = GrReserveRecord(channel, 4);
    EXPECT_EQ(at, channel->inlineChunk.data);
    GrResetRecordBuffer(channel); // the page's reset discards them
    EXPECT_EQ(channel->pendingBytes, 0u);
}

TEST_F(StreamTest, TextPacketWithoutMemoryIsNotSent) {
    // Makes the allocation for the text fail. The packet is given up before its header is written,
    // so the stream never holds a header without its text.
    GrFailStep(1);
    EXPECT_FALSE(GrWriteTextPacket(channel, nullptr, kPacketJobHeader, JobText));
    EXPECT_TRUE(sink.calls.empty());
}

} // namespace

} // namespace stream_test
