// The description compile beside libcups' PPD parse, in bytes per second, in
// one run on the same machine: the large generated description (300 items x
// 8 options, 5,000 rules, OR form) and a generated PPD of the same size (the
// same 300 items x 8 options as OpenUI blocks, then UIConstraints lines up to
// the description's size).  BM_PerByteRatio times both in alternation and
// reports `ratio`: the compile's bytes per second over the PPD parse's (the
// goal is at least 2), both in the thread's processor time.  Run it on one
// core for figures to compare:
//   taskset -c 7 build/bin/bench_description_vs_ppd --benchmark_repetitions=3
// Without libcups (Debian: libcups2-dev) only the compile runs and the ratio
// is skipped.
#include "description/desc_compile.h"

#include "bench/desc_generator.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>

#if ZELP_BENCH_HAVE_CUPS
#include <cups/ppd.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#endif

namespace {

using zelp::bench::DescShape;
using zelp::bench::RuleForm;

const std::string& DescriptionText() {
    static const std::string text =
        zelp::bench::GenerateDescription(DescShape{300, 8, 5000, RuleForm::kOrForm});
    return text;
}

// A PPD with the description's items and options, padded with constraints
// between them to at least size bytes.
std::string GeneratePpd(std::size_t size) {
    std::vector<std::string> items = zelp::bench::GeneratorItemNames();
    if (items.size() > 300)
        items.resize(300);
    const std::vector<std::string>& options = zelp::bench::GeneratorOptionNames();
    const std::size_t optionCount = options.size() < 8 ? options.size() : 8;
    std::string text = "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
                       "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
                       "*PCFileName: \"GENERATE.PPD\"\n*Manufacturer: \"Generated\"\n"
                       "*Product: \"(Generated)\"\n*ModelName: \"Generated\"\n"
                       "*ShortNickName: \"Generated\"\n*NickName: \"Generated\"\n"
                       "*PSVersion: \"(3010.000) 0\"\n";
    text.reserve(size + 256);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string key = "Z" + items[i].substr(4);
        text += "*OpenUI *" + key + ": PickOne\n*OrderDependency: " + std::to_string(10 + i) +
                " AnySetup *" + key + "\n*Default" + key + ": " + options[0] + "\n";
        for (std::size_t o = 0; o < optionCount; ++o)
            text += "*" + key + " " + options[o] + ": \"@PJL SET " + items[i].substr(4) + "=" +
                    std::to_string(o) + "\"\n";
        text += "*CloseUI: *" + key + "\n";
    }
    for (std::size_t j = 1; text.size() < size; ++j) {
        const std::string a = "Z" + items[j % items.size()].substr(4);
        const std::string b = "Z" + items[(j * 7 + 3) % items.size()].substr(4);
        text += "*UIConstraints: *" + a + " " + options[j % optionCount] + " *" + b + " " +
                options[(j + 1) % optionCount] + "\n";
    }
    return text;
}

bool CompileOnce(const std::string& text) {
    DescParseState* s = DscCompileBuffer(text.data(), text.size(), nullptr, nullptr);
    if (s == nullptr)
        return false;
    benchmark::DoNotOptimize(s);
    DscFreeParseState(s);
    return true;
}

void BM_DescriptionCompile(benchmark::State& state) {
    const std::string& text = DescriptionText();
    for (auto _ : state) {
        if (!CompileOnce(text)) {
            state.SkipWithError("the description does not compile");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_DescriptionCompile)->Unit(benchmark::kMillisecond);

#if ZELP_BENCH_HAVE_CUPS

// The PPD in an anonymous memory file: libcups reads it from a descriptor,
// with no file on disk.
class PpdInMemory {
  public:
    explicit PpdInMemory(const std::string& text) : size_(text.size()) {
        fd_ = memfd_create("generated.ppd", 0);
        if (fd_ >= 0 && write(fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~PpdInMemory() {
        if (fd_ >= 0)
            close(fd_);
    }
    PpdInMemory(const PpdInMemory&) = delete;
    PpdInMemory& operator=(const PpdInMemory&) = delete;

    std::size_t size() const { return size_; }

    // Parses the whole PPD once; false when libcups refuses it.
    bool ParseOnce() const {
        if (fd_ < 0 || lseek(fd_, 0, SEEK_SET) != 0)
            return false;
        const int copy = dup(fd_); // ppdOpenFd closes the descriptor it reads
        if (copy < 0)
            return false;
        ppd_file_t* ppd = ppdOpenFd(copy);
        if (ppd == nullptr)
            return false;
        benchmark::DoNotOptimize(ppd);
        ppdClose(ppd);
        return true;
    }

  private:
    int fd_ = -1;
    std::size_t size_;
};

const PpdInMemory& Ppd() {
    static const PpdInMemory ppd(GeneratePpd(DescriptionText().size()));
    return ppd;
}

void BM_PpdParse(benchmark::State& state) {
    const PpdInMemory& ppd = Ppd();
    for (auto _ : state) {
        if (!ppd.ParseOnce()) {
            state.SkipWithError("libcups refuses the generated PPD");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(ppd.size()));
}
BENCHMARK(BM_PpdParse)->Unit(benchmark::kMillisecond);

// The processor time of the calling thread, in seconds: on a shared machine
// neither side is charged for the time another program held the core.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Both in alternation, a few runs of each a round (so that neither is timed
// only on the caches the other left), each timed on its own in processor
// time: `ratio` is the compile's bytes per second over the PPD parse's.
constexpr int kRunsARound = 4;
void BM_PerByteRatio(benchmark::State& state) {
    const std::string& text = DescriptionText();
    const PpdInMemory& ppd = Ppd();
    double compileSeconds = 0;
    double parseSeconds = 0;
    for (auto _ : state) {
        bool done = true;
        const double start = ThreadSeconds();
        for (int i = 0; i < kRunsARound; ++i)
            done = CompileOnce(text) && done;
        const double middle = ThreadSeconds();
        for (int i = 0; i < kRunsARound; ++i)
            done = ppd.ParseOnce() && done;
        const double end = ThreadSeconds();
        if (!done) {
            state.SkipWithError("a text was refused");
            return;
        }
        compileSeconds += middle - start;
        parseSeconds += end - middle;
    }
    const double rounds = static_cast<double>(state.iterations()) * kRunsARound;
    const double compileRate = rounds * static_cast<double>(text.size()) / compileSeconds;
    const double parseRate = rounds * static_cast<double>(ppd.size()) / parseSeconds;
    state.counters["compile_MBps"] = compileRate / 1e6;
    state.counters["ppd_MBps"] = parseRate / 1e6;
    state.counters["ratio"] = compileRate / parseRate;
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_PerByteRatio)->Unit(benchmark::kMillisecond);

#endif

} // namespace
