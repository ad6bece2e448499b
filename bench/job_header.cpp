// What reading a job's command texts costs next to reading the job at all:
// `zelphost job header` decodes the stream and groups its job headers, page
// headers and trailers in runs of pages, `zelphost job decode` decodes the
// same stream alone.  Both run on streams of 32,768 and 131,072 header
// packets, and on streams of pages with a header and a trailer each; the
// counters give each stream's time per packet, so the ratio of header to
// decode, and of the large stream to the small one, reads off one run: both
// stay flat as the stream grows.
#include "graphics/gr_stream.h"
#include "graphics/jobdecode/job_command_runs.h"
#include "graphics/jobdecode/job_decode.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kPacketHeaderBytes = 8;

void AddPacket(std::vector<std::uint8_t>& stream, std::uint8_t type, const std::string& text) {
    const auto length = static_cast<std::uint32_t>(text.size());
    stream.push_back(type);
    stream.insert(stream.end(), 3, 0);
    for (int shift = 0; shift < 32; shift += 8) {
        stream.push_back(static_cast<std::uint8_t>(length >> shift));
    }
    stream.insert(stream.end(), text.begin(), text.end());
}

// N job header packets, each with its own text (no two make one run).
std::vector<std::uint8_t> HeaderPackets(std::int64_t n) {
    std::vector<std::uint8_t> stream;
    stream.reserve(static_cast<std::size_t>(n) * (kPacketHeaderBytes + 32));
    for (std::int64_t i = 0; i < n; ++i) {
        AddPacket(stream, kPacketJobHeader, "@PJL SET JOBNAME = " + std::to_string(i) + "\r\n");
    }
    return stream;
}

// A job header, then N pages, each a header and a trailer; every third
// page's header differs, so runs start and end all along the job.
std::vector<std::uint8_t> PagePackets(std::int64_t n) {
    std::vector<std::uint8_t> stream;
    AddPacket(stream, kPacketJobHeader, "@PJL JOB\r\n");
    for (std::int64_t i = 0; i < n; ++i) {
        AddPacket(stream, kPacketPageHeader,
                  i % 3 == 0 ? "@PJL SET PAGE = " + std::to_string(i) + "\r\n"
                             : std::string("@PJL SET PAGE\r\n"));
        AddPacket(stream, kPacketPageTrailer, "@PJL EOP\r\n");
    }
    return stream;
}

using Maker = std::vector<std::uint8_t> (*)(std::int64_t);

void Decode(benchmark::State& state, Maker make) {
    const std::vector<std::uint8_t> stream = make(state.range(0));
    std::size_t packets = 0;
    for (auto _ : state) {
        const zelp::jobdecode::JobListing listing = zelp::jobdecode::JobDecodeStream(
            stream.data(), stream.size(), [](const zelp::jobdecode::JobItem&) {});
        packets = listing.packets;
        benchmark::DoNotOptimize(packets);
    }
    state.counters["per_packet"] = benchmark::Counter(
        static_cast<double>(packets),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Header(benchmark::State& state, Maker make) {
    const std::vector<std::uint8_t> stream = make(state.range(0));
    std::size_t packets = 0;
    for (auto _ : state) {
        zelp::jobdecode::JobCommandRuns texts;
        const zelp::jobdecode::JobListing listing = zelp::jobdecode::JobDecodeStream(
            stream.data(), stream.size(),
            [&](const zelp::jobdecode::JobItem& item) { texts.Add(item); });
        packets = listing.packets;
        benchmark::DoNotOptimize(texts.runs().size());
    }
    state.counters["per_packet"] = benchmark::Counter(
        static_cast<double>(packets),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_JobDecode_HeaderPackets(benchmark::State& state) {
    Decode(state, HeaderPackets);
}
void BM_JobHeader_HeaderPackets(benchmark::State& state) {
    Header(state, HeaderPackets);
}
void BM_JobDecode_Pages(benchmark::State& state) {
    Decode(state, PagePackets);
}
void BM_JobHeader_Pages(benchmark::State& state) {
    Header(state, PagePackets);
}

} // namespace

BENCHMARK(BM_JobDecode_HeaderPackets)
    ->Arg(32768)
    ->Arg(131072)
    ->Arg(524288)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JobHeader_HeaderPackets)
    ->Arg(32768)
    ->Arg(131072)
    ->Arg(524288)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JobDecode_Pages)->Arg(32768)->Arg(131072)->Arg(524288)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JobHeader_Pages)->Arg(32768)->Arg(131072)->Arg(524288)->Unit(benchmark::kMillisecond);
