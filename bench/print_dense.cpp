// One page of the dense report document of zelphost print (--document
// dense) through the driver, as GDI hands it the page's calls: in vector
// mode on the sample printer's own device (a machine root of the
// benchmark's own, the job started once, each iteration a page started,
// drawn through the driver's hooks and sent through the output module to
// the spool file), and in image-print mode band by band into the driver's
// A4 banding bitmap at 600 dpi (the band hooks the driver's, the rest the
// engine's; each band sent to an output module that copies it).  Items are
// pages: the rate is pages per second.
#include "bench/bench_band_device.h"
#include "bench/bench_graphics_driver.h"
#include "bench/bench_printer.h"
#include "build_paths.h"
#include "description/desc_cache.h"
#include "description/rule_evaluator.h"
#include "graphics/gr_band.h"
#include "graphics/gr_hooks.h"
#include "graphics/gr_pdev.h"
#include "graphics/gr_records.h"
#include "host/print_document.h"
#include "platform/gdi/gdi_engine.h"
#include "platform/gdi/gdi_host.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace {

constexpr ULONG kEngineVersion = 0x30101;
constexpr ULONG kPatternHandles = 6;

// A page as the driver's hooks draw it where it hooked them.
zelp::host::DrawFunctions DriverDrawFunctions(FLONG hooks) {
    zelp::host::DrawFunctions draw = zelp::host::EngineDrawFunctions();
    if ((hooks & HOOK_TEXTOUT) != 0) {
        draw.textOut = DrvTextOut;
    }
    if ((hooks & HOOK_STROKEPATH) != 0) {
        draw.strokePath = DrvStrokePath;
    }
    if ((hooks & HOOK_FILLPATH) != 0) {
        draw.fillPath = DrvFillPath;
    }
    if ((hooks & HOOK_BITBLT) != 0) {
        draw.bitBlt = DrvBitBlt;
    }
    if ((hooks & HOOK_COPYBITS) != 0) {
        draw.copyBits = DrvCopyBits;
    }
    if ((hooks & HOOK_STRETCHBLT) != 0) {
        draw.stretchBlt = DrvStretchBlt;
    }
    return draw;
}

void BM_DensePageVector(benchmark::State& state) {
    BenchPrinterMachine m;
    BenchGraphicsDriver driver;
    GDIINFO gi{};
    DEVINFO di{};
    HSURF patterns[kPatternHandles] = {};
    const DHPDEV dhpdev =
        DrvEnablePDEV(nullptr, nullptr, kPatternHandles, patterns, sizeof gi,
                      reinterpret_cast<ULONG*>(&gi), sizeof di, &di, nullptr, nullptr, m.printer);
    DRVENABLEDATA ded{kEngineVersion, kGrHookCount, const_cast<DRVFN*>(grHookTable)};
    HDEV hdev = dhpdev != nullptr ? zelp::platform::GdiCreateDevice(&ded, dhpdev, &gi) : nullptr;
    SURFOBJ* so = nullptr;
    if (hdev != nullptr) {
        DrvCompletePDEV(dhpdev, hdev);
        const HSURF surface = DrvEnableSurface(dhpdev);
        so = surface != nullptr ? EngLockSurface(surface) : nullptr;
    }
    std::u16string name = u"Benchmark", type = u"RAW";
    DOC_INFO_1W doc{name.data(), nullptr, type.data()};
    const DWORD jobId =
        so != nullptr ? StartDocPrinterW(m.printer, 1, reinterpret_cast<LPBYTE>(&doc)) : 0;
    if (jobId == 0 || !DrvStartDoc(so, name.data(), jobId)) {
        state.SkipWithError("the driver refuses the device or the document");
    } else {
        const std::unique_ptr<zelp::host::PrintDocument> document =
            zelp::host::MakePrintDocument("dense");
        const zelp::host::DrawFunctions draw =
            DriverDrawFunctions(zelp::platform::GdiSurfaceHooks(so));
        const zelp::host::PageTarget page{so, POINTL{0, 0}, static_cast<LONG>(gi.ulHorzRes),
                                          static_cast<LONG>(gi.ulVertRes),
                                          static_cast<LONG>(gi.ulLogPixelsX)};
        for (auto _ : state) {
            const bool ok = DrvStartPage(so) &&
                            document->DrawPage(draw, page, 1, 1).refused.empty() && DrvSendPage(so);
            if (!ok) {
                state.SkipWithError("the page failed");
                break;
            }
        }
        DrvEndDoc(so, 0);
        EndDocPrinter(m.printer);
        std::string spool;
        zelp::platform::MapPath(zelp::platform::JobSpoolFile(jobId), spool);
        std::filesystem::remove(spool);
    }
    state.SetItemsProcessed(state.iterations());
    if (so != nullptr) {
        EngUnlockSurface(so);
        DrvDisableSurface(dhpdev);
    }
    if (dhpdev != nullptr) {
        DrvDisablePDEV(dhpdev);
    }
    zelp::platform::GdiDeleteDevice(hdev);
}
BENCHMARK(BM_DensePageVector)->Unit(benchmark::kMillisecond);

void BM_DensePageImagePrint(benchmark::State& state) {
    Device device;
    Pdev* pdev = device.pdev;
    SURFOBJ* band = A4Band(pdev);
    if (band == nullptr) {
        state.SkipWithError("no band surface");
        return;
    }
    const std::unique_ptr<zelp::host::PrintDocument> document =
        zelp::host::MakePrintDocument("dense");
    const zelp::host::DrawFunctions draw =
        DriverDrawFunctions(zelp::platform::GdiSurfaceHooks(band));
    for (auto _ : state) {
        POINTL origin{};
        GrStartBands(pdev, band, &origin);
        BOOL done = FALSE;
        bool whole = true;
        while (!done && whole) {
            const zelp::host::PageTarget target{band, origin, kA4Width, kA4Height, 600};
            whole = document->DrawPage(draw, target, 1, 1).refused.empty() &&
                    GrNextBand(pdev, band, &origin, &done);
        }
        GrFlushRecords(&pdev->channel);
        GrResetRecordBuffer(&pdev->channel);
        if (!whole) {
            state.SkipWithError("a band failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    DrvDisableSurface(reinterpret_cast<DHPDEV>(pdev));
}
BENCHMARK(BM_DensePageImagePrint)->Unit(benchmark::kMillisecond);

} // namespace
