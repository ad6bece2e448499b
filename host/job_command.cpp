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
    jobdecode::JobFormatOptions options;
    options.codes = args.Has("--codes");
    // Each item is shown as it is read: a long stream is never held listed.
    const jobdecode::JobListing listing =
        jobdecode::JobDecodeStream(bytes.data(), bytes.size(), [&](const jobdecode::JobItem& item) {
            std::printf("%s\n", jobdecode::JobFormatItem(item, options).c_str());
        });
    std::printf("%s: %s\n", file.c_str(), jobdecode::JobFormatSummary(listing).c_str());
    return listing.ok ? kExitOk : kExitFailure;
}

const HostOption kDecodeOptions[] = {
    {"--codes", nullptr, "show the character codes of every string record too"},
};

} // namespace

const HostVerb kJobDecodeVerb = {
    "job decode",
    "FILE",
    1,
    1,
    kDecodeOptions,
    "list the packets and drawing records of a job stream",
    "Reads the job stream in FILE as the output module receives it and lists\n"
    "every packet (offset, type, length) and every drawing record (file\n"
    "offset, offset in its run of record packets, what it says), one line\n"
    "each.  The command text of a header or trailer packet follows it, every\n"
    "command line whole on an indented line of its own; a string record shows\n"
    "its text (with --codes its character codes too).  A record may continue\n"
    "in the next record packet.  The last line counts packets and records, or\n"
    "says at which byte and why the stream is malformed; then the exit status\n"
    "is 1.",
    JobDecodeRun};

} // namespace zelp::host
