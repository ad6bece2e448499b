// Compile of printer descriptions, in bytes per second: the sample printer's
// description, the large generated one (300 items x 8 options, 5,000 rules)
// in both rule forms, and the growth of the compile with the number of rules
// (2,000, 4,000 and 8,000 rules of each form; the fitted complexity shows
// whether doubling the rules doubles the time).
#include "description/desc_compile.h"

#include "bench/desc_generator.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using zelp::bench::DescShape;
using zelp::bench::RuleForm;

std::string SampleText() {
    // The sample lives beside this file's folder in the source tree.
    std::string path = __FILE__;
    path = path.substr(0, path.find_last_of('/')) + "/../data/sample/ZLP186.ZPD";
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void CompileText(benchmark::State& state, const std::string& text) {
    if (text.empty()) {
        state.SkipWithError("no description text");
        return;
    }
    for (auto _ : state) {
        DescParseState* s = DscCompileBuffer(text.data(), text.size(), nullptr, nullptr);
        if (s == nullptr) {
            state.SkipWithError("the description does not compile");
            return;
        }
        benchmark::DoNotOptimize(s);
        DscFreeParseState(s);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

void BM_CompileSample(benchmark::State& state) {
    static const std::string text = SampleText();
    CompileText(state, text);
}

void BM_CompileLarge_OrForm(benchmark::State& state) {
    static const std::string text =
        zelp::bench::GenerateDescription(DescShape{300, 8, 5000, RuleForm::kOrForm});
    CompileText(state, text);
}

void BM_CompileLarge_NamedForm(benchmark::State& state) {
    static const std::string text =
        zelp::bench::GenerateDescription(DescShape{300, 8, 5000, RuleForm::kNamedForm});
    CompileText(state, text);
}

void CompileRules(benchmark::State& state, RuleForm form) {
    const std::string text =
        zelp::bench::GenerateDescription(DescShape{300, 8, static_cast<int>(state.range(0)), form});
    CompileText(state, text);
    state.SetComplexityN(state.range(0));
}

void BM_CompileRules_OrForm(benchmark::State& state) {
    CompileRules(state, RuleForm::kOrForm);
}
void BM_CompileRules_NamedForm(benchmark::State& state) {
    CompileRules(state, RuleForm::kNamedForm);
}

BENCHMARK(BM_CompileSample);
BENCHMARK(BM_CompileLarge_OrForm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileLarge_NamedForm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileRules_OrForm)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_CompileRules_NamedForm)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
