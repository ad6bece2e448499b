// A Pdev with its pool and output channel and nothing else, whose write
// function appends to a sink the test reads: what the job stream hands the
// output module, call by call.
#pragma once

#include "graphics/gr_fault.h"
#include "graphics/gr_pdev.h"
#include "graphics/gr_records.h"
#include "graphics/gr_state_records.h"
#include "graphics/jobdecode/job_decode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

struct StreamSink {
    std::vector<BYTE> bytes;
    std::vector<DWORD> calls; // length of every write call
    LONG shortCall = -1;      // this call reports one byte less
    bool refuse = false;      // every call fails
};

inline BOOL StreamSinkWrite(HANDLE handle, LPVOID bytes, DWORD length, LPDWORD written) {
    auto* sink = static_cast<StreamSink*>(handle);
    const LONG call = static_cast<LONG>(sink->calls.size());
    sink->calls.push_back(length);
    if (sink->refuse) {
        *written = 0;
        return FALSE;
    }
    const DWORD taken = call == sink->shortCall ? length - 1 : length;
    sink->bytes.insert(sink->bytes.end(), static_cast<BYTE*>(bytes),
                       static_cast<BYTE*>(bytes) + taken);
    *written = taken;
    return TRUE;
}

// A one-bit 16 x 16 pattern brush with its bits.
struct PatternBrush16 {
    RealizedBrush brush{kBrushPattern1, 0, 0, 0, 0, 1, 16, 0};
    BYTE bits[32] = {};
};

class StreamTest : public ::testing::Test {
  protected:
    void SetUp() override {
        GrFailStep(0);
        blocks = GrLiveBlocks();
        pool = GrCreatePool();
        ASSERT_NE(pool, nullptr);
        pdev = static_cast<Pdev*>(GrPoolAlloc(pool, sizeof(Pdev)));
        ASSERT_NE(pdev, nullptr);
        std::memset(static_cast<void*>(pdev), 0, sizeof *pdev);
        pdev->headMagic = pdev->tailMagic = kPdevMagic;
        pdev->pool = pool;
        pdev->machineTypeColor = 1;
        channel = &pdev->channel;
        channel->pdev = pdev;
        channel->moduleInstance = reinterpret_cast<HMODULE>(&sink);
        channel->moduleHandle = &sink;
        channel->write = StreamSinkWrite;
        GrResetRecordBuffer(channel);
    }
    void TearDown() override {
        GrFailStep(0);
        GrDestroyPool(pool);
        EXPECT_EQ(GrLiveBlocks(), blocks);
    }

    // Flushes the records and returns every byte written since the last call.
    std::vector<BYTE> Flushed() {
        EXPECT_TRUE(GrFlushRecords(channel));
        return Take();
    }
    std::vector<BYTE> Take() {
        std::vector<BYTE> out;
        out.swap(sink.bytes);
        sink.calls.clear();
        return out;
    }
    // The payload of a stream that holds one packet 245.
    static std::vector<BYTE> Payload(const std::vector<BYTE>& stream) {
        if (stream.size() < 8 || stream[0] != kPacketRecords) {
            ADD_FAILURE() << "no record packet";
            return {};
        }
        return {stream.begin() + 8, stream.end()};
    }
    // The listing of the decoder as lines, with the summary last.
    static std::vector<std::string> Decode(const std::vector<BYTE>& stream) {
        const zelp::jobdecode::JobListing listing =
            zelp::jobdecode::JobDecodeStream(stream.data(), stream.size());
        std::vector<std::string> lines;
        for (const zelp::jobdecode::JobItem& item : listing.items) {
            lines.push_back(zelp::jobdecode::JobFormatItem(item));
        }
        lines.push_back(zelp::jobdecode::JobFormatSummary(listing));
        return lines;
    }
    // Payload lengths of the packets of a stream (header type, length).
    static std::vector<std::pair<BYTE, DWORD>> Packets(const std::vector<BYTE>& stream) {
        std::vector<std::pair<BYTE, DWORD>> out;
        for (std::size_t at = 0; at + 8 <= stream.size();) {
            DWORD length = 0;
            std::memcpy(&length, &stream[at + 4], 4);
            out.emplace_back(stream[at], length);
            at += 8 + length;
        }
        return out;
    }

    StreamSink sink;
    MemoryPool* pool = nullptr;
    Pdev* pdev = nullptr;
    OutputChannel* channel = nullptr;
    LONG blocks = 0;
};
