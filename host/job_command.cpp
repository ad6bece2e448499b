// zelphost job decode FILE: lists the packets and drawing records of a job
// stream one line each, and where and why the stream is malformed.
#include "host/description_file.h"
#include "host/host.h"
#include "host/host_shell.h"

#include "graphics/gr_stream.h"
#include "graphics/jobdecode/job_decode.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/spooler/spooler.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace zelp::host {

namespace {

constexpr std::size_t kLongestJobId = 10; // a 32-bit number

// The most of a job's head read: the job header's command text is a few
// kilobytes; a longer run of header packets is not a head.
constexpr std::size_t kLongestJobHead = 1 << 20;
constexpr std::size_t kPacketHeaderSize = 8;

// Reads size bytes at offset; false when the file ends first or fails.
bool ReadAt(int fd, std::uint64_t offset, char* into, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::pread(fd, into, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        into += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool ReadJobHead(const std::string& file, std::string& head, std::string& why) {
    head.clear();
    unsigned long long size = 0; // a job of any size: only its head is read
    const int fd = OpenRegularFile(file, size, why);
    if (fd < 0) {
        return false;
    }
    std::uint64_t at = 0;
    char header[kPacketHeaderSize];
    while (at + kPacketHeaderSize <= size && ReadAt(fd, at, header, sizeof header) &&
           static_cast<BYTE>(header[0]) == kPacketJobHeader) {
        const auto byte = [&header](int i) {
            return static_cast<std::uint32_t>(static_cast<BYTE>(header[i]));
        };
        const std::uint32_t length = byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24;
        const std::size_t whole = kPacketHeaderSize + length;
        if (length > kLongestJobHead || head.size() + whole > kLongestJobHead ||
            at + whole > size) {
            break; // cut short: the packets before it are the head
        }
        const std::size_t start = head.size();
        head.append(header, sizeof header);
        head.resize(start + whole);
        if (!ReadAt(fd, at + kPacketHeaderSize, head.data() + start + kPacketHeaderSize, length)) {
            head.resize(start);
            break;
        }
        at += whole;
    }
    ::close(fd);
    return true;
}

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
