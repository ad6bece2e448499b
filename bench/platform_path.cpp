// What mapping a Windows path to the machine root costs: the driver folder's
// description file, spelled as callers spell it (mixed case, so that every
// component needs the case-insensitive lookup), with the remembered folder
// listings off (every lookup reads its folder) and on.
#include "platform/kernel/machine.h"
#include "platform/kernel/security.h"

#include "bench/bench_printer.h"

#include <benchmark/benchmark.h>

#include <thread>

namespace {

BenchPrinterMachine& Machine() {
    static BenchPrinterMachine machine;
    return machine;
}

void BM_MapPath(benchmark::State& state) {
    Machine();
    bool cache = state.range(0) != 0;
    zelp::platform::SetPathListingCache(cache);
    // Folders changed within the file system's clock granularity are read again.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::u16string path = u"C:\\Windows\\System32\\Spool\\Drivers\\x64\\3\\ZLP186.ZPD";
    std::string host;
    for (auto _ : state) {
        benchmark::DoNotOptimize(zelp::platform::MapPath(path, host));
    }
    zelp::platform::SetPathListingCache(true);
    state.SetLabel(cache ? "listings remembered" : "every listing read");
}
BENCHMARK(BM_MapPath)->Arg(0)->Arg(1);

} // namespace

namespace {

// What the stored-security check adds to a file call: the check alone for
// the description file in the driver folder (its own record, else what its
// folders pass on, else the machine default).
void BM_FileAccessCheck(benchmark::State& state) {
    Machine();
    std::string host;
    zelp::platform::MapPath(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZLP186.ZPD", host);
    for (auto _ : state) {
        benchmark::DoNotOptimize(zelp::platform::FileAccessAllowed(host, FILE_READ_DATA));
    }
}
BENCHMARK(BM_FileAccessCheck);

} // namespace
