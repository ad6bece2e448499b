// What the platform layer's everyday reads cost on a machine root of its own:
// the spooler calls a settings context makes when it opens (printer level 2,
// driver level 3, one printer data value) and one registry value read.
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"

#include "bench/bench_printer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The constructor stores the two values that the read benchmarks fetch later, a printer data value
// and a registry string. The base class is built first and destroyed last, so its printer handle
// can be used here, and the key is closed before the base takes the machine down.
struct BenchMachine : BenchPrinterMachine {
    HKEY key = nullptr;

    BenchMachine() {
        if (printer != nullptr) {
            std::u16string valueName = u"BenchValue";
            DWORD value = 42;
            SetPrinterDataW(printer, valueName.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&value),
                            sizeof(value));
        }
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\ZELP\\Bench", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS) {
            std::u16string text = u"a registry string value";
            // The size is in bytes and includes the terminating null: 23 characters plus one,
            // times 2, gives 48 bytes, which fits the 256-byte buffer of BM_RegQueryValue.
            RegSetValueExW(key, u"Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>((text.size() + 1) * 2));
        } else {
            // Null is what the destructor and BM_RegQueryValue test, so a failed create means
            // nothing to close and a skipped benchmark.
            key = nullptr;
        }
    }
    ~BenchMachine() {
        if (key != nullptr) {
            RegCloseKey(key);
        }
    }
};

// The static is built on the first call. The benchmarks call this ahead of their timing loops, so
// the setup is not measured, and they share one printer and one key.
BenchMachine& Machine() {
    static BenchMachine machine;
    return machine;
}

// An iteration covers the usual pair of calls, one to learn the size and one to fill the buffer,
// so the figure is for both together.
void BM_GetPrinterLevel2(benchmark::State& state) {
    HANDLE printer = Machine().printer;
    if (printer == nullptr) {
        state.SkipWithError("no printer");
        return;
    }
    std::vector<BYTE> buffer;
    for (auto _ : state) {
        DWORD needed = 0;
        // The result is ignored on purpose: with no buffer the call is expected to fail and only
        // to report the size in needed.
        GetPrinterW(printer, 2, nullptr, 0, &needed);
        // The buffer outlives the iteration, so while the size stays the same only the first pass
        // allocates.
        buffer.resize(needed);
        if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) {
            state.SkipWithError("GetPrinterW failed");
            return;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
}

void BM_GetPrinterDriverLevel3(benchmark::State& state) {
    HANDLE printer = Machine().printer;
    if (printer == nullptr) {
        state.SkipWithError("no printer");
        return;
    }
    // A fixed buffer leaves a single call to time, unlike the level 2 benchmark. Driver
    // information larger than 4096 bytes would make the call fail and end the run with an error.
    std::vector<BYTE> buffer(4096);
    for (auto _ : state) {
        DWORD needed = 0;
        if (!GetPrinterDriverW(printer, nullptr, 3, buffer.data(),
                               static_cast<DWORD>(buffer.size()), &needed)) {
            state.SkipWithError("GetPrinterDriverW failed");
            return;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
}

void BM_GetPrinterData(benchmark::State& state) {
    HANDLE printer = Machine().printer;
    if (printer == nullptr) {
        state.SkipWithError("no printer");
        return;
    }
    std::u16string name = u"BenchValue";
    for (auto _ : state) {
        DWORD type = 0, value = 0, needed = 0;
        if (GetPrinterDataW(printer, name.data(), &type, reinterpret_cast<LPBYTE>(&value),
                            sizeof(value), &needed) != ERROR_SUCCESS) {
            state.SkipWithError("GetPrinterDataW failed");
            return;
        }
        benchmark::DoNotOptimize(value);
    }
}

void BM_RegQueryValue(benchmark::State& state) {
    HKEY key = Machine().key;
    if (key == nullptr) {
        state.SkipWithError("no key");
        return;
    }
    BYTE buffer[256];
    for (auto _ : state) {
        // size is both input and output: the call replaces the 256 with the length of the stored
        // data, so it has to be set again for the next pass.
        DWORD type = 0, size = sizeof(buffer);
        if (RegQueryValueExW(key, u"Text", nullptr, &type, buffer, &size) != ERROR_SUCCESS) {
            state.SkipWithError("RegQueryValueExW failed");
            return;
        }
        benchmark::DoNotOptimize(buffer);
    }
}

BENCHMARK(BM_GetPrinterLevel2);
BENCHMARK(BM_GetPrinterDriverLevel3);
BENCHMARK(BM_GetPrinterData);
BENCHMARK(BM_RegQueryValue);

} // namespace
