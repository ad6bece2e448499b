// zelphost job decode FILE: lists the packets and drawing records of a job
// stream one line each, and where and why the stream is malformed.
#include "host/host.h"
#include "host/host_shell.h"

#include "graphics/jobdecode/job_decode.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/spooler/spooler.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace zelp::host {

namespace {

constexpr std::size_t kLongestJobId = 10; // a 32-bit number

} // namespace

bool IsJobId(const std::string& operand) {
    if (operand.empty() || operand.size() > kLongestJobId ||
        operand.find_first_not_of("0123456789") != std::string::npos || std::stoull(operand) == 0 ||
        std::stoull(operand) > 0xFFFFFFFFull)
        return false;
    return KindOfPath(operand) == PathKind::kNone; // a file of that name is the file
}

bool ReadJobFile(const std::string& operand, std::vector<std::uint8_t>* bytes, int* exitCode) {
    const bool id = IsJobId(operand);
    const std::string file =
        id ? U(platform::JobSpoolFile(static_cast<DWORD>(std::stoul(operand)))) : operand;
    std::string text, why;
    if (!ReadWholeFile(file, text, why)) {
        const bool refused = GetLastError() == ERROR_ACCESS_DENIED;
        *exitCode = Fail(!id       ? why
                         : refused ? "job " + operand +
                                         " is not yours to read: only the user who printed it "
                                         "or an administrator may read its spool file " +
                                         file + " (access denied)"
                                   : "no job " + operand + " (its spool file " + file +
                                         " is not there); 'zelphost job list' shows the jobs");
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
    // Where and why a stream is malformed is an error, told as errors are.
    if (!listing.ok) {
        return Fail(file + ": " + jobdecode::JobFormatSummary(listing));
    }
    std::printf("%s: %s\n", file.c_str(), jobdecode::JobFormatSummary(listing).c_str());
    return kExitOk;
}

const HostOption kDecodeOptions[] = {
    {"--codes", nullptr, "show the character codes of every string record too"},
};

} // namespace

const HostVerb kJobDecodeVerb = {
    "job decode",
    "FILE|JOB",
    1,
    1,
    kDecodeOptions,
    "list the packets and drawing records of a job stream",
    "Reads the job stream in FILE (or of job number JOB, as job list shows\n"
    "it) as the output module receives it and lists every packet (offset,\n"
    "type, length) and every drawing record (file\n"
    "offset, offset in its run of record packets, what it says), one line\n"
    "each.  The command text of a header or trailer packet follows it, every\n"
    "command line whole on an indented line of its own; a string record shows\n"
    "its text (with --codes its character codes too).  A record may continue\n"
    "in the next record packet.  The last line counts packets and records, or\n"
    "says at which byte and why the stream is malformed; then the exit status\n"
    "is 1.",
    JobDecodeRun};

} // namespace zelp::host
