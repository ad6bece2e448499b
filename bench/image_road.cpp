// What images cost per byte: an A4 page at 600 dpi in image-print mode sent
// band by band (blank, and with the test document of zelphost print drawn
// into every band by the engine as GDI does), and a 24-bit image through the
// image-record writer, each to
// an output module that copies what it gets; next to a plain memory copy of
// the same bytes in the same run, so that the ratio of the rates is the cost
// of the road over moving the bytes at all.
#include "bench/bench_band_device.h"
#include "graphics/gr_band.h"
#include "graphics/gr_image.h"
#include "graphics/gr_pdev.h"
#include "graphics/gr_records.h"
#include "host/print_document.h"
#include "platform/gdi/gdi_engine.h"
#include "platform/gdi/gdi_host.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

constexpr LONG kImageSide = 2000;

std::size_t PageBytes() {
    return static_cast<std::size_t>(kA4Width) * 3 * kA4Height;
}

void BM_BandLoopA4(benchmark::State& state) {
    Device device;
    Pdev* pdev = device.pdev;
    SURFOBJ* band = A4Band(pdev);
    if (band == nullptr) {
        state.SkipWithError("no band surface");
        return;
    }
    for (auto _ : state) {
        POINTL origin{};
        GrStartBands(pdev, band, &origin);
        BOOL done = FALSE;
        while (!done) {
            if (!GrNextBand(pdev, band, &origin, &done)) {
                state.SkipWithError("band lost");
                break;
            }
        }
        GrFlushRecords(&pdev->channel);
        GrResetRecordBuffer(&pdev->channel);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * PageBytes()));
    DrvDisableSurface(reinterpret_cast<DHPDEV>(pdev));
}
BENCHMARK(BM_BandLoopA4)->Unit(benchmark::kMillisecond);

// The test page drawn band by band into the job's records, as the driver
// prints it; false when a band is lost.
bool DrawPageInBands(Pdev* pdev, SURFOBJ* band, const zelp::host::DrawFunctions& draw,
                     SURFOBJ* image) {
    POINTL origin{};
    GrStartBands(pdev, band, &origin);
    BOOL done = FALSE;
    bool whole = true;
    while (!done && whole) {
        const zelp::host::PageTarget target{band, origin, kA4Width, kA4Height, 600};
        whole = zelp::host::DrawTestPage(draw, target, 1, 1, image).refused.empty() &&
                GrNextBand(pdev, band, &origin, &done);
    }
    GrFlushRecords(&pdev->channel);
    GrResetRecordBuffer(&pdev->channel);
    return whole;
}

// The band loop as GDI plays it for a page of the test document: every band
// starts white, the page's calls are drawn into it at the band's origin and
// the finished band goes out.
void BM_BandLoopA4Drawn(benchmark::State& state) {
    Device device;
    Pdev* pdev = device.pdev;
    SURFOBJ* band = A4Band(pdev);
    HSURF imageSurface = zelp::host::MakeTestImage();
    SURFOBJ* image = imageSurface != nullptr ? EngLockSurface(imageSurface) : nullptr;
    if (band == nullptr || image == nullptr) {
        state.SkipWithError("no band surface");
        return;
    }
    const zelp::host::DrawFunctions draw = zelp::host::EngineDrawFunctions();
    for (auto _ : state) {
        if (!DrawPageInBands(pdev, band, draw, image)) {
            state.SkipWithError("band lost");
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * PageBytes()));
    EngDeleteSurface(imageSurface);
    DrvDisableSurface(reinterpret_cast<DHPDEV>(pdev));
}
BENCHMARK(BM_BandLoopA4Drawn)->Unit(benchmark::kMillisecond);

// The band loop of a drawn page against two copies of its bytes, in turn in
// one run: band_loop_over_two_copies is the ratio of their times.
void BM_BandLoopA4Drawn_OverTwoCopies(benchmark::State& state) {
    Device device;
    Pdev* pdev = device.pdev;
    SURFOBJ* band = A4Band(pdev);
    HSURF imageSurface = zelp::host::MakeTestImage();
    SURFOBJ* image = imageSurface != nullptr ? EngLockSurface(imageSurface) : nullptr;
    if (band == nullptr || image == nullptr) {
        state.SkipWithError("no band surface");
        return;
    }
    const zelp::host::DrawFunctions draw = zelp::host::EngineDrawFunctions();
    std::vector<BYTE> from(PageBytes(), 0x80);
    std::vector<BYTE> to(PageBytes());
    Sink sink;
    using Clock = std::chrono::steady_clock;
    double loop = 0;
    double copies = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (!DrawPageInBands(pdev, band, draw, image)) {
            state.SkipWithError("band lost");
        }
        const auto t1 = Clock::now();
        std::memcpy(to.data(), from.data(), from.size());
        for (std::size_t at = 0; at < to.size(); at += 4096) {
            DWORD written = 0;
            SinkWrite(&sink, to.data() + at,
                      static_cast<DWORD>(std::min<std::size_t>(4096, to.size() - at)), &written);
        }
        benchmark::DoNotOptimize(to.data());
        const auto t2 = Clock::now();
        loop += std::chrono::duration<double>(t1 - t0).count();
        copies += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["band_loop_over_two_copies"] = copies > 0 ? loop / copies : 0;
    EngDeleteSurface(imageSurface);
    DrvDisableSurface(reinterpret_cast<DHPDEV>(pdev));
}
BENCHMARK(BM_BandLoopA4Drawn_OverTwoCopies)->Unit(benchmark::kMillisecond);

// The same bytes moved as the writers move them: copied once into the
// record buffer, then handed to the output module in 4096-byte pieces.
void MemcpyTwice(benchmark::State& state, std::size_t bytes) {
    std::vector<BYTE> from(bytes, 0x80);
    std::vector<BYTE> to(bytes);
    Sink sink;
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        for (std::size_t at = 0; at < to.size(); at += 4096) {
            DWORD written = 0;
            SinkWrite(&sink, to.data() + at,
                      static_cast<DWORD>(std::min<std::size_t>(4096, to.size() - at)), &written);
        }
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_MemcpyA4(benchmark::State& state) {
    MemcpyTwice(state, PageBytes());
}
BENCHMARK(BM_MemcpyA4)->Unit(benchmark::kMillisecond);

std::size_t ImageBytes() {
    return static_cast<std::size_t>(kImageSide) * 3 * kImageSide;
}

void BM_ImageWriter24(benchmark::State& state) {
    Device device;
    std::vector<BYTE> rows(ImageBytes(), 0x80);
    for (auto _ : state) {
        GrWriteImageRecord(&device.pdev->channel, 0, 0, kImageSide, kImageSide, 0, 0, kImageSide,
                           kImageSide, kImageFormat24, rows.data(), nullptr, FALSE);
        GrFlushRecords(&device.pdev->channel);
        GrResetRecordBuffer(&device.pdev->channel);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * ImageBytes()));
}
BENCHMARK(BM_ImageWriter24)->Unit(benchmark::kMillisecond);

void BM_MemcpyImage(benchmark::State& state) {
    MemcpyTwice(state, ImageBytes());
}
BENCHMARK(BM_MemcpyImage)->Unit(benchmark::kMillisecond);

} // namespace
