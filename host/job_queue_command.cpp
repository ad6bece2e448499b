// zelphost job list | cancel: the spooler's job records, as lpstat and
// cancel show and remove them.
#include "host/host.h"
#include "host/host_shell.h"
#include "host/json_text.h"
#include "host/text_table.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"
#include "platform/spooler/spooler.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace zelp::host {
namespace {

// The job states a person reads, most telling first.
std::string JobStatusText(DWORD status) {
    static const std::pair<DWORD, const char*> kStates[] = {
        {JOB_STATUS_ERROR, "error"},       {JOB_STATUS_DELETING, "deleting"},
        {JOB_STATUS_SPOOLING, "spooling"}, {JOB_STATUS_PAUSED, "paused"},
        {JOB_STATUS_COMPLETE, "complete"},
    };
    std::string out;
    for (const auto& [bit, word] : kStates) {
        if ((status & bit) != 0) {
            out += (out.empty() ? "" : ",") + std::string(word);
        }
    }
    return out.empty() ? "waiting" : out;
}

std::string SubmittedText(const SYSTEMTIME& t) {
    if (t.wYear == 0) {
        return "-";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay,
                  t.wHour, t.wMinute, t.wSecond);
    return text;
}

// The level-2 records of an open printer's jobs; false with the error.
bool PrinterJobs(HANDLE printer, std::vector<BYTE>& buffer, DWORD& count, DWORD& error) {
    DWORD needed = 0;
    count = 0;
    if (EnumJobsW(printer, 0, 0xFFFFFFFFu, 2, nullptr, 0, &needed, &count)) {
        return true; // no jobs
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        error = GetLastError();
        return false;
    }
    buffer.resize(needed);
    if (!EnumJobsW(printer, 0, 0xFFFFFFFFu, 2, buffer.data(), needed, &needed, &count)) {
        error = GetLastError();
        return false;
    }
    return true;
}

// The jobs of printer NAME; on failure prints why and returns false with
// exitCode set.
bool NamedPrinterJobs(const std::string& name, std::vector<JOB_INFO_2W>& jobs,
                      std::vector<BYTE>& buffer, int* exitCode) {
    HANDLE h = nullptr;
    if (!OpenNamedPrinter(name, &h, exitCode)) {
        return false;
    }
    DWORD count = 0, error = 0;
    const bool listed = PrinterJobs(h, buffer, count, error);
    ClosePrinter(h);
    if (!listed) {
        *exitCode = Fail("cannot list the jobs of printer \"" + name + "\": " + ErrorText(error));
        return false;
    }
    const auto* first = reinterpret_cast<const JOB_INFO_2W*>(buffer.data());
    jobs.assign(first, first + count);
    return true;
}

} // namespace

bool LatestJobOf(const std::string& name, DWORD* jobId, int* exitCode) {
    std::vector<JOB_INFO_2W> jobs;
    std::vector<BYTE> buffer;
    if (!NamedPrinterJobs(name, jobs, buffer, exitCode)) {
        return false;
    }
    // Job numbers are the machine's, given in the order the jobs start.
    *jobId = 0;
    for (const JOB_INFO_2W& j : jobs) {
        *jobId = std::max(*jobId, j.JobId);
    }
    return true;
}

namespace {

constexpr HostOption kJobListOptions[] = {kJsonOption};

int JobListRun(const HostArgs& args) {
    int rc = kExitOk;
    if (!NeedMachineRoot(&rc)) {
        return rc;
    }
    // (a machine whose printers cannot be read has no "no jobs" to tell)
    std::vector<std::string> printers = args.operands;
    DWORD error = ERROR_SUCCESS;
    if (printers.empty() && !ReadPrinterNames(&printers, &error)) {
        return Fail("cannot list the jobs: the printers of the machine cannot be read: " +
                    ErrorText(error));
    }
    std::vector<std::vector<std::string>> rows;
    for (const std::string& name : printers) {
        std::vector<JOB_INFO_2W> jobs;
        std::vector<BYTE> buffer; // the texts the records point into
        if (!NamedPrinterJobs(name, jobs, buffer, &rc)) {
            return rc;
        }
        for (const JOB_INFO_2W& j : jobs) {
            rows.push_back({std::to_string(j.JobId), name, U(j.pUserName),
                            std::to_string(j.TotalPages), std::to_string(j.Size),
                            SubmittedText(j.Submitted), JobStatusText(j.Status), U(j.pDocument)});
        }
    }
    // Job numbers are the machine's: in the order the jobs were started.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return std::stoul(a[0]) < std::stoul(b[0]);
    });
    const std::vector<std::string> head = {"JOB",  "PRINTER",   "USER",   "PAGES",
                                           "SIZE", "SUBMITTED", "STATUS", "DOCUMENT"};
    if (args.Has("--json")) {
        PrintJsonTable(head, rows, {"job", "pages", "size"});
        return kExitOk;
    }
    if (rows.empty()) {
        std::printf(args.operands.empty() ? "no jobs\n" : "no jobs on printer \"%s\"\n",
                    args.operands.empty() ? "" : args.operands[0].c_str());
        return kExitOk;
    }
    PrintTable(head, rows);
    return kExitOk;
}

// Cancels job jobId (shown as text); its exit status.
int CancelJob(DWORD jobId, const std::string& text) {
    int rc = kExitOk;
    std::vector<std::string> printers;
    DWORD error = ERROR_SUCCESS;
    if (!ReadPrinterNames(&printers, &error)) {
        return Fail("cannot look for job " + text + ": " + ErrorText(error));
    }
    // Job numbers are the machine's: the printer is the one that has it.
    for (const std::string& name : printers) {
        HANDLE h = nullptr;
        if (!OpenNamedPrinter(name, &h, &rc)) {
            return rc;
        }
        DWORD needed = 0;
        GetJobW(h, jobId, 1, nullptr, 0, &needed);
        const DWORD asked = GetLastError();
        if (asked != ERROR_INSUFFICIENT_BUFFER) {
            ClosePrinter(h);
            if (asked == ERROR_INVALID_PARAMETER) {
                continue; // not this printer's
            }
            // The spooler could not tell (its store unreadable, the disk full).
            return Fail("cannot look for job " + text + " on printer \"" + name +
                        "\": " + ErrorText(asked));
        }
        const BOOL done = SetJobW(h, jobId, 0, nullptr, JOB_CONTROL_DELETE);
        const DWORD error = GetLastError();
        ClosePrinter(h);
        if (!done) {
            const std::string why =
                error == ERROR_INVALID_PRINTER_STATE ? "it is still being printed"
                : error == ERROR_ACCESS_DENIED ? "only its owner or an administrator may cancel it"
                                               : ErrorText(error);
            return Fail("cannot cancel job " + text + " of printer \"" + name + "\": " + why);
        }
        std::printf("job %u of printer \"%s\" cancelled; its spool file is removed\n", jobId,
                    name.c_str());
        return kExitOk;
    }
    return Fail("no job " + text + " on this machine (zelphost job list shows the jobs there are)");
}

// The jobs of this user, of every printer, in the order they were started.
bool OwnJobs(std::vector<DWORD>* ids, int* exitCode) {
    const std::string user = U(platform::Facts().userName);
    std::vector<std::string> printers;
    DWORD error = ERROR_SUCCESS;
    if (!ReadPrinterNames(&printers, &error)) {
        *exitCode = Fail("cannot look for your jobs: the printers of the machine cannot be read: " +
                         ErrorText(error));
        return false;
    }
    for (const std::string& name : printers) {
        std::vector<JOB_INFO_2W> jobs;
        std::vector<BYTE> buffer; // the texts the records point into
        if (!NamedPrinterJobs(name, jobs, buffer, exitCode)) {
            return false;
        }
        for (const JOB_INFO_2W& j : jobs) {
            // User names are matched as the spooler matches them: in any case.
            if (lstrcmpiW(j.pUserName != nullptr ? j.pUserName : u"", W(user).c_str()) == 0) {
                ids->push_back(j.JobId);
            }
        }
    }
    std::sort(ids->begin(), ids->end());
    return true;
}

// --all: every job of this user, as cancel -a does; an administrator's
// too, so that other people's jobs are never swept away with one's own.
int CancelOwnJobs() {
    int rc = kExitOk;
    std::vector<DWORD> ids;
    if (!NeedMachineRoot(&rc) || !OwnJobs(&ids, &rc)) {
        return rc;
    }
    if (ids.empty()) {
        std::printf("no jobs of user \"%s\" to cancel\n", U(platform::Facts().userName).c_str());
        return kExitOk;
    }
    for (const DWORD id : ids) {
        if (CancelJob(id, std::to_string(id)) != kExitOk) {
            rc = kExitFailure;
        }
    }
    return rc;
}

int JobCancelRun(const HostArgs& args) {
    if (args.Has("--all")) {
        if (!args.operands.empty()) {
            return UsageError(*args.verb, "--all cancels every job of yours: give it no ID");
        }
        return CancelOwnJobs();
    }
    if (args.operands.empty()) {
        return UsageError(*args.verb, "missing ID (a job number as job list shows it), or --all "
                                      "for every job of yours");
    }
    // Every number is checked before any job is cancelled.
    std::vector<DWORD> ids;
    for (const std::string& text : args.operands) {
        char* end = nullptr;
        errno = 0;
        const unsigned long id = std::strtoul(text.c_str(), &end, 10);
        if (text.empty() || text[0] < '0' || text[0] > '9' || *end != 0 || errno != 0 || id == 0 ||
            id > 0xFFFFFFFFul) {
            return UsageError(*args.verb,
                              "ID is a job number as job list shows it, not '" + text + "'");
        }
        ids.push_back(static_cast<DWORD>(id));
    }
    int rc = kExitOk;
    if (!NeedMachineRoot(&rc)) {
        return rc;
    }
    // Each job on its own, as cancel does: one that cannot go stops no other.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (CancelJob(ids[i], args.operands[i]) != kExitOk) {
            rc = kExitFailure;
        }
    }
    return rc;
}

const HostOption kJobCancelOptions[] = {
    {"--all", nullptr, "every job of yours, of every printer (as cancel -a)"},
};

} // namespace

const HostVerb kJobListVerb = {
    "job list",
    "[NAME]",
    0,
    1,
    kJobListOptions,
    "list the spooler's jobs, of every printer or of printer NAME",
    "Lists the jobs the spooler keeps, as lpstat -o does: the job number\n"
    "(what job cancel takes), the printer, the user who printed it, its pages\n"
    "and bytes, when it was started, its state (spooling while it is being\n"
    "written, complete once its spool file is whole) and the document's name.\n"
    "Without NAME, the jobs of every printer of the machine; \"no jobs\" when\n"
    "there are none.  When the printers or their jobs cannot be read (the\n"
    "disk full) the command says why and fails.",
    JobListRun};

const HostVerb kJobCancelVerb = {
    "job cancel",
    "ID... | --all",
    0,
    -1,
    kJobCancelOptions,
    "cancel jobs: their records and spool files go",
    "Cancels job ID (its number as job list shows it), or each of several, as\n"
    "cancel does: the spooler's record of the job and its spool file are\n"
    "removed.  Only the user who printed the job or an administrator may\n"
    "cancel it; a job that is still being written is refused.  A job that\n"
    "cannot be cancelled stops no other; the exit status is then 1.  With\n"
    "--all, every job of the user who runs it, on every printer, as cancel -a\n"
    "does; other users' jobs stay, an administrator's --all included.",
    JobCancelRun};

} // namespace zelp::host
