// The command texts of a job grouped as `zelphost job header` shows them:
// each job header on its own, a page header or trailer continuing the run of
// the page before when its text is the same.
#include "graphics/gr_stream.h"
#include "graphics/jobdecode/job_command_runs.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace job_command_runs_test {

namespace {

using zelp::jobdecode::JobCommandKind;
using zelp::jobdecode::JobCommandRuns;
using zelp::jobdecode::JobItem;
using zelp::jobdecode::JobItemKind;

JobItem Packet(std::uint8_t code, const std::string& text) {
    JobItem item{
        JobItemKind::Packet, 0, 0, code, static_cast<std::uint32_t>(text.size()), {}, {}, {}};
    item.command = text;
    return item;
}

// One line a run: "page header 1-3 A".
std::vector<std::string> Lines(const JobCommandRuns& runs) {
    std::vector<std::string> lines;
    for (const auto& run : runs.runs()) {
        lines.push_back(std::string(zelp::jobdecode::JobCommandKindName(run.kind)) + " " +
                        std::to_string(run.first) + "-" + std::to_string(run.last) + " " +
                        run.text);
    }
    return lines;
}

TEST(JobCommandRuns, PagesWithOneTextMakeOneRun) {
    const std::uint8_t H = kPacketPageHeader, T = kPacketPageTrailer, J = kPacketJobHeader;
    const struct {
        const char* what;
        std::vector<std::pair<std::uint8_t, std::string>> packets;
        std::vector<std::string> runs;
    } cases[] = {
        {"each job header on its own",
         {{J, "A"}, {J, "A"}},
         {"job header 0-0 A", "job header 0-0 A"}},
        {"three pages alike",
         {{J, "J"}, {H, "A"}, {T, "E"}, {H, "A"}, {T, "E"}, {H, "A"}, {T, "E"}},
         {"job header 0-0 J", "page header 1-3 A", "page trailer 1-3 E"}},
        {"a page between that differs",
         {{H, "A"}, {H, "B"}, {H, "A"}},
         {"page header 1-1 A", "page header 2-2 B", "page header 3-3 A"}},
        {"a trailer before the first page",
         {{T, "E"}, {H, "A"}, {T, "E"}},
         {"page trailer 0-1 E", "page header 1-1 A"}},
        {"two trailers of one page, each going on",
         {{H, "A"}, {T, "E"}, {T, "F"}, {H, "A"}, {T, "E"}, {T, "F"}},
         {"page header 1-2 A", "page trailer 1-2 E", "page trailer 1-2 F"}},
        {"the same trailer twice on a page continues the later run",
         {{H, "A"}, {T, "E"}, {T, "E"}, {H, "A"}, {T, "E"}},
         {"page header 1-2 A", "page trailer 1-1 E", "page trailer 1-2 E"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JobCommandRuns runs;
        for (const auto& [code, text] : c.packets) {
            runs.Add(Packet(code, text));
        }
        runs.Add(Packet(kPacketEmpty, ""));
        EXPECT_EQ(Lines(runs), c.runs);
    }
}

} // namespace

} // namespace job_command_runs_test
