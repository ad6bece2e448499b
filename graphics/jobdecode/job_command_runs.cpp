// The command texts of a job, grouped in runs of consecutive pages.
#include "graphics/jobdecode/job_command_runs.h"

#include "graphics/gr_stream.h"

#include <algorithm>
#include <utility>

namespace zelp::jobdecode {

// Expects items in stream order: a page header opens a new page, and a trailer counts for the page
// opened last.
void JobCommandRuns::Add(const JobItem& item) {
    if (item.kind != JobItemKind::Packet) {
        return;
    }
    Ending* ending = nullptr;
    JobCommandKind kind;
    switch (item.code) {
    case kPacketJobHeader:
        runs_.push_back({JobCommandKind::JobHeader, item.command, 0, 0});
        return;
    case kPacketPageHeader:
        ++page_;
        // Both kinds move on together, so a page without a trailer ends the trailer runs. The
        // clear is needed because a moved-from map has no defined contents.
        for (Ending* each : {&headers_, &trailers_}) {
            each->previous = std::move(each->current);
            each->current.clear();
        }
        kind = JobCommandKind::PageHeader;
        ending = &headers_;
        break;
    case kPacketPageTrailer:
        kind = JobCommandKind::PageTrailer;
        ending = &trailers_;
        break;
    default:
        return;
    }
    std::size_t index = runs_.size();
    auto before = ending->previous.find(item.command);
    if (page_ > 0 && before != ending->previous.end() && !before->second.empty()) {
        // Taking the run off the list lets a text that occurs twice on a page continue two runs.
        // One text on pages 1 to 3 ends as a single run, 1 to 3.
        index = before->second.back();
        before->second.pop_back();
        runs_[index].last = page_;
    } else {
        runs_.push_back({kind, item.command, page_, page_});
    }
    std::vector<std::size_t>& now = ending->current[item.command];
    // Continued runs come off the back, latest first, so a plain append would break the order that
    // back() relies on.
    now.insert(std::upper_bound(now.begin(), now.end(), index), index);
}

const char* JobCommandKindName(JobCommandKind kind) {
    switch (kind) {
    case JobCommandKind::JobHeader:
        return "job header";
    case JobCommandKind::PageHeader:
        return "page header";
    case JobCommandKind::PageTrailer:
        return "page trailer";
    }
    return "";
}

} // namespace zelp::jobdecode
