// A whole document through the print road: the printer's driver enabled on
// a machine root of the benchmark's own, a 10-page vector document started,
// drawn as drawing records (rectangles, pens, line styles), sent page by
// page through the output module stand-in to the spooler and ended as the
// job's spool file.  Items are pages: the rate is pages per second.
#include "bench/bench_graphics_driver.h"
#include "bench/bench_printer.h"
#include "build_paths.h"
#include "description/desc_cache.h"
#include "description/rule_evaluator.h"
#include "graphics/gr_pdev.h"
#include "graphics/gr_records.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

constexpr int kPages = 10;
constexpr int kShapesPerPage = 400;

void PrintRoad(benchmark::State& state) {
    BenchPrinterMachine m;
    BenchGraphicsDriver driver;
    GDIINFO gi{};
    DEVINFO di{};
    HSURF patterns[6] = {};
    auto* pdev = reinterpret_cast<Pdev*>(DrvEnablePDEV(nullptr, nullptr, 6, patterns, sizeof gi,
                                                       reinterpret_cast<ULONG*>(&gi), sizeof di,
                                                       &di, nullptr, nullptr, m.printer));
    if (pdev == nullptr) {
        state.SkipWithError("the driver refuses the device");
        return;
    }
    SURFOBJ so{};
    so.dhpdev = reinterpret_cast<DHPDEV>(pdev);
    std::u16string name = u"Benchmark", type = u"RAW";
    DOC_INFO_1W doc{name.data(), nullptr, type.data()};
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const DWORD jobId = StartDocPrinterW(m.printer, 1, reinterpret_cast<LPBYTE>(&doc));
        bool ok = jobId != 0 && DrvStartDoc(&so, name.data(), jobId);
        for (int page = 0; ok && page < kPages; ++page) {
            ok = DrvStartPage(&so);
            for (int i = 0; ok && i < kShapesPerPage; ++i) {
                RECTL r{i * 5, i * 7, i * 5 + 300, i * 7 + 120};
                ok = GrWritePenRecord(&pdev->channel, static_cast<WORD>(1 + i % 4), 0, 0) &&
                     GrWriteRectRecord(&pdev->channel, &r, &r, 0) != nullptr;
            }
            ok = ok && DrvSendPage(&so);
        }
        DrvEndDoc(&so, 0);
        if (!ok || !EndDocPrinter(m.printer)) {
            AbortPrinter(m.printer);
            state.SkipWithError("the document failed");
            break;
        }
        std::string spool;
        zelp::platform::MapPath(zelp::platform::JobSpoolFile(jobId), spool);
        bytes += static_cast<std::int64_t>(std::filesystem::file_size(spool));
        std::filesystem::remove(spool);
    }
    state.SetItemsProcessed(state.iterations() * kPages);
    state.SetBytesProcessed(bytes);
    DrvDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
}
BENCHMARK(PrintRoad)->Unit(benchmark::kMillisecond);

} // namespace
