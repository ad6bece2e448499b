// What the job stream costs per byte: drawing records written into the
// record buffer and flushed as packets to an output module that copies what
// it gets, next to a plain memory copy of the same bytes.  The ratio of the
// two rates is the stream's overhead over moving the bytes at all.
#include "graphics/gr_font_selection.h"
#include "graphics/gr_pdev.h"
#include "graphics/gr_records.h"
#include "graphics/gr_state_records.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// The output module: copies every piece into its buffer.
struct Sink {
    std::vector<BYTE> bytes;
    std::size_t used = 0;
};

BOOL SinkWrite(HANDLE handle, LPVOID bytes, DWORD length, LPDWORD written) {
    auto* sink = static_cast<Sink*>(handle);
    if (sink->used + length > sink->bytes.size())
        sink->bytes.resize(sink->used + length);
    std::memcpy(sink->bytes.data() + sink->used, bytes, length);
    sink->used += length;
    *written = length;
    return TRUE;
}

struct Device {
    MemoryPool* pool = GrCreatePool();
    Pdev* pdev = static_cast<Pdev*>(GrPoolAlloc(pool, sizeof(Pdev)));
    Sink sink;
    Device() {
        std::memset(static_cast<void*>(pdev), 0, sizeof *pdev);
        pdev->headMagic = pdev->tailMagic = kPdevMagic;
        pdev->pool = pool;
        pdev->machineTypeColor = 1;
        pdev->channel.pdev = pdev;
        pdev->channel.moduleInstance = reinterpret_cast<HMODULE>(&sink);
        pdev->channel.moduleHandle = &sink;
        pdev->channel.write = SinkWrite;
        GrResetRecordBuffer(&pdev->channel);
    }
    ~Device() { GrDestroyPool(pool); }
};

// One page of text and vector records as a busy document gives them: a
// brush, a font, strings of 40 characters with their advances, filled
// rectangles; then the flush of the page.
void WritePage(OutputChannel* channel) {
    BrushState brush{};
    brush.kind = 1;
    brush.usage = 2;
    FontSelection font{};
    font.renderKind = kRenderDeviceText;
    std::memcpy(font.faceName, "Arial", 5);
    WORD codes[40];
    SHORT advances[40];
    for (int i = 0; i < 40; ++i) {
        codes[i] = static_cast<WORD>('A' + i % 26);
        advances[i] = 25;
    }
    GrWritePageStartRecord(channel, 4960, 7016, 600, 600);
    for (int line = 0; line < 3000; ++line) {
        const RECTL rect{100, 100 + line, 4000, 150 + line};
        brush.foreground = static_cast<DWORD>(line);
        GrWriteBrushRecord(channel, &brush);
        if (line % 50 == 0)
            GrWriteFontSelectRecord(channel, &font);
        GrWriteStringRecord(channel, &rect, 100, 100 + line, codes, advances, 40, 40);
        GrWriteRectRecord(channel, &rect, &rect, kRectFilled);
    }
    GrWriteEndPageRecord(channel);
    GrFlushRecords(channel);
}

void BM_RecordsToPackets(benchmark::State& state) {
    Device device;
    for (auto _ : state) {
        device.sink.used = 0;
        WritePage(&device.pdev->channel);
        benchmark::DoNotOptimize(device.sink.bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * device.sink.used));
    state.SetLabel(std::to_string(device.sink.used) + " bytes a page");
}
BENCHMARK(BM_RecordsToPackets);

// The same page's bytes moved by one memcpy.
void BM_MemcpySameBytes(benchmark::State& state) {
    Device device;
    WritePage(&device.pdev->channel);
    const std::vector<BYTE> page(device.sink.bytes.begin(),
                                 device.sink.bytes.begin() +
                                     static_cast<std::ptrdiff_t>(device.sink.used));
    std::vector<BYTE> target(page.size());
    for (auto _ : state) {
        std::memcpy(target.data(), page.data(), page.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_MemcpySameBytes);

} // namespace
