// zelphost job decode FILE: lists the packets and drawing records of a job
// stream one line each, and where and why the stream is malformed.
#include "host/host.h"

#include "graphics/jobdecode/job_decode.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace zelp::host {

bool ReadJobFile(const std::string& file, std::vector<std::uint8_t>* bytes, int* exitCode) {
    std::string text, why;
    if (!ReadWholeFile(file, text, why)) {
        *exitCode = Fail(why);
        return false;
    }
    if (text.empty()) {
        // A job stream begins with its job header: an empty file is none.
        *exitCode = Fail("cannot read " + file + ": the file is empty (0 bytes), not a job stream");
        return false;
    }
    bytes->assign(text.begin(), text.end());
    return true;
}

namespace {

int JobDecodeRun(const HostArgs& args) {
    const std::string& file = args.operands[0];
    std::vector<std::uint8_t> bytes;
    int exitCode = kExitOk;
    if (!ReadJobFile(file, &bytes, &exitCode)) {
        return exitCode;
    }
    const jobdecode::JobListing listing = jobdecode::JobDecodeStream(bytes.data(), bytes.size());
    for (const jobdecode::JobItem& item : listing.items) {
        std::printf("%s\n", jobdecode::JobFormatItem(item).c_str());
    }
    std::printf("%s: %s\n", file.c_str(), jobdecode::JobFormatSummary(listing).c_str());
    return listing.ok ? kExitOk : kExitFailure;
}

} // namespace

const HostVerb kJobDecodeVerb = {
    "job decode",
    "FILE",
    1,
    1,
    {},
    "list the packets and drawing records of a job stream",
    "Reads the job stream in FILE as the output module receives it and lists\n"
    "every packet (offset, type, length; command text quoted) and every\n"
    "drawing record (file offset, offset in its run of record packets, what\n"
    "it says), one line each.  A record may continue in the next record\n"
    "packet.  The last line counts packets and records, or says at which\n"
    "byte and why the stream is malformed; then the exit status is 1.",
    JobDecodeRun};

} // namespace zelp::host
