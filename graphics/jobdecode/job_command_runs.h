// The command texts a job carries (its job header, and the header and
// trailer of each page), with the pages that carry each: a run of
// consecutive pages with one text is kept once.  Items are added as the
// reader hands them over, each in time independent of how many came before
// (the bytes of its text aside).
#pragma once

#include "graphics/jobdecode/job_decode.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace zelp::jobdecode {

enum class JobCommandKind { JobHeader, PageHeader, PageTrailer };

struct JobCommandRun {
    JobCommandKind kind;
    std::string text;
    int first = 0; // page numbers from 1; 0 for the job header
    int last = 0;
};

class JobCommandRuns {
  public:
    // Takes a packet item of the reader; any other item is passed over.
    void Add(const JobItem& item);
    const std::vector<JobCommandRun>& runs() const { return runs_; }

  private:
    // The runs of one kind that end at the page before and at this page, by
    // text, each list in the order of the runs: a page that follows with
    // the same text continues the latest run that ended at the page before.
    struct Ending {
        std::unordered_map<std::string, std::vector<std::size_t>> previous, current;
    };
    std::vector<JobCommandRun> runs_;
    int page_ = 0;
    Ending headers_, trailers_;
};

// "job header", "page header", "page trailer".
const char* JobCommandKindName(JobCommandKind kind);

} // namespace zelp::jobdecode
