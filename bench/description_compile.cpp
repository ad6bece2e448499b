// Compile of the sample printer's description, in bytes per second.
#include "description/desc_compile.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string SampleText() {
    // The sample lives beside this file's folder in the source tree.
    std::string path = __FILE__;
    path = path.substr(0, path.find_last_of('/')) + "/../data/sample/ZLP186.ZPD";
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_CompileSample(benchmark::State& state) {
    const std::string text = SampleText();
    if (text.empty()) {
        state.SkipWithError("sample description not found");
        return;
    }
    for (auto _ : state) {
        DescParseState* s = DscCompileBuffer(text.data(), text.size(), nullptr, nullptr);
        benchmark::DoNotOptimize(s);
        DscFreeParseState(s);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_CompileSample);

} // namespace
