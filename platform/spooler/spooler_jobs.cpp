// Print jobs: a document written on an open printer into a spool file of the
// machine, page by page, and the job's record that GetJobW reads.
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/security.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_store.h"
#include "platform/spooler/spooler.h"
#include "platform/spooler/spooler_driver.h"
#include "platform/spooler/spooler_hive.h"
#include "platform/spooler/spooler_internal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <iterator>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

using namespace zelp::platform;
using namespace zelp::platform::spool;

namespace {

constexpr std::u16string_view kSpoolFolder = u"C:\\Windows\\System32\\spool\\PRINTERS";
constexpr std::u16string_view kJobsKey = u"Jobs";

// The process that spools a job, and when it started (a process id alone
// may be reused after the process ended).
constexpr std::u16string_view kJobProcessValue = u"Process";
constexpr std::u16string_view kJobProcessStartValue = u"ProcessStart";

// The start time of a process as the kernel counts it; empty when it does
// not run.
std::u16string ProcessStartText(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    std::FILE* f = std::fopen(path, "r");
    if (f == nullptr) {
        return {};
    }
    char line[1024] = {};
    const size_t n = std::fread(line, 1, sizeof line - 1, f);
    std::fclose(f);
    line[n] = 0;
    // Fields after the command name (which may hold blanks and parentheses):
    // the start time is the 20th of them.
    const char* at = std::strrchr(line, ')');
    std::u16string out;
    for (int field = 0; at != nullptr && *at != 0 && field < 20; ++field) {
        at = std::strchr(at + 1, ' ');
    }
    for (const char* c = at ? at + 1 : nullptr; c != nullptr && *c >= '0' && *c <= '9'; ++c) {
        out.push_back(static_cast<char16_t>(*c));
    }
    return out;
}

// Creates the part file of a new job: never through a link and never over a
// file of another job.  A link planted at the name refuses this job alone.
// The file is its job owner's (with the system's and the administrators'):
// a job may carry a password, so no other user may read it.
DWORD CreateSpoolFile(const std::string& path, int& fd) {
    fd = OpenBeneath(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd < 0 && errno == EEXIST) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            return ERROR_ALREADY_EXISTS;
        }
        // A leftover of a job whose record is gone: job ids only grow.
        unlink(path.c_str());
        fd = OpenBeneath(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    }
    if (fd >= 0 && !GiveToCurrentUser(path)) {
        close(fd);
        unlink(path.c_str());
        return ERROR_ACCESS_DENIED;
    }
    if (fd >= 0) {
        // Held while the job spools: a part file nobody holds is a leftover.
        flock(fd, LOCK_EX | LOCK_NB);
        return ERROR_SUCCESS;
    }
    return errno == EEXIST || errno == ELOOP ? ERROR_ALREADY_EXISTS : ERROR_ACCESS_DENIED;
}

// The document open on a printer handle.
struct OpenJob {
    DWORD jobId = 0;
    int fd = -1;
    std::string partPath, finalPath;
    DWORD pages = 0;
    std::uint64_t size = 0;
    bool failed = false;   // a write failed: the job cannot end whole
    bool diskFull = false; // ... because the disk is full
};

std::unordered_map<std::uintptr_t, OpenJob>& OpenJobs() {
    static auto* jobs = new std::unordered_map<std::uintptr_t, OpenJob>();
    return *jobs;
}

std::u16string JobName(DWORD jobId) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%u", jobId);
    std::u16string out;
    for (const char* c = digits; *c; ++c) {
        out.push_back(static_cast<char16_t>(*c));
    }
    return out;
}

SYSTEMTIME NowUtc() {
    FILETIME ft{};
    GetSystemTimeAsFileTime(&ft);
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    const time_t seconds = static_cast<time_t>(ticks / 10000000u) - 11644473600LL;
    struct tm parts {};
    gmtime_r(&seconds, &parts);
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(parts.tm_year + 1900);
    st.wMonth = static_cast<WORD>(parts.tm_mon + 1);
    st.wDayOfWeek = static_cast<WORD>(parts.tm_wday);
    st.wDay = static_cast<WORD>(parts.tm_mday);
    st.wHour = static_cast<WORD>(parts.tm_hour);
    st.wMinute = static_cast<WORD>(parts.tm_min);
    st.wSecond = static_cast<WORD>(parts.tm_sec);
    st.wMilliseconds = static_cast<WORD>(ticks / 10000u % 1000u);
    return st;
}

// Runs change on the job's record key inside one transaction.
template <typename F> DWORD ChangeJob(HANDLE h, DWORD jobId, bool create, F change) {
    Session s;
    OpenPrinterRec rec;
    DWORD rc = Resolve(s, h, rec);
    if (rc == ERROR_SUCCESS) {
        rc = s.Begin();
    }
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    KeyId key = 0;
    const std::u16string path = std::u16string(kJobsKey) + u"\\" + JobName(jobId);
    if (create) {
        bool created = false;
        rc = s.Create(rec.printer, path, key, created);
    } else {
        rc = s.Find(rec.printer, path, key);
    }
    if (rc == ERROR_SUCCESS) {
        rc = change(s, key, rec);
    }
    const DWORD committed = s.Commit();
    return rc != ERROR_SUCCESS ? rc : committed;
}

void DropJob(HANDLE h, DWORD jobId) {
    Session s;
    OpenPrinterRec rec;
    if (Resolve(s, h, rec) == ERROR_SUCCESS && s.Begin() == ERROR_SUCCESS) {
        s.DeleteKey(rec.printer, std::u16string(kJobsKey) + u"\\" + JobName(jobId));
        s.Commit();
    }
}

// A new job id of the machine (1, 2, ...), kept beside the printers.
DWORD NextJobId(DWORD& jobId) {
    Session s;
    DWORD rc = s.status();
    KeyId hive = 0, printers = 0;
    if (rc == ERROR_SUCCESS) {
        rc = s.Begin();
    }
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    rc = static_cast<DWORD>(s.Root(regstore::kMachineRoot, true, hive));
    if (rc == ERROR_SUCCESS) {
        bool created = false;
        rc = static_cast<DWORD>(s.Create(hive, kPrintersPath, printers, created));
    }
    if (rc == ERROR_SUCCESS) {
        jobId = s.GetDword(printers, u"NextJobId", 1);
        if (jobId == 0) {
            jobId = 1;
        }
        rc = static_cast<DWORD>(s.SetDword(printers, u"NextJobId", jobId + 1 == 0 ? 1 : jobId + 1));
    }
    const DWORD committed = s.Commit();
    return rc != ERROR_SUCCESS ? rc : committed;
}

OpenJob* FindOpenJob(HANDLE h) {
    auto it = OpenJobs().find(reinterpret_cast<std::uintptr_t>(h));
    return it != OpenJobs().end() ? &it->second : nullptr;
}

// Closes and removes what a job wrote; its record goes too.
void DiscardJob(HANDLE h, OpenJob& job) {
    if (job.fd >= 0) {
        close(job.fd);
        job.fd = -1;
    }
    unlink(job.partPath.c_str());
    DropJob(h, job.jobId);
}

// Takes the document open on a handle away from it; false when none is.
bool TakeOpenJob(HANDLE h, OpenJob& job) {
    std::lock_guard<std::mutex> lock(gHandleLock);
    auto it = OpenJobs().find(reinterpret_cast<std::uintptr_t>(h));
    if (it == OpenJobs().end()) {
        return false;
    }
    job = std::move(it->second);
    OpenJobs().erase(it);
    return true;
}

bool IsHandleOpen(HANDLE h) {
    std::lock_guard<std::mutex> lock(gHandleLock);
    return Handles().count(reinterpret_cast<std::uintptr_t>(h)) != 0;
}

// Whether the process that spooled a job has ended.
bool SpoolerEnded(Session& s, KeyId job) {
    const DWORD pid = s.GetDword(job, kJobProcessValue, 0);
    if (pid == 0) {
        return true;
    }
    const std::u16string start = ProcessStartText(static_cast<pid_t>(pid));
    return start.empty() || start != s.GetString(job, kJobProcessStartValue);
}

// A job that can never end whole: still spooling, or failed, and the
// process that spooled it has ended.
bool Unfinished(Session& s, KeyId job) {
    return (s.GetDword(job, u"Status") & (JOB_STATUS_SPOOLING | JOB_STATUS_ERROR)) != 0 &&
           SpoolerEnded(s, job);
}

// Part files ("NNNNN.TMP") of the spool folder that no spooling process
// holds: left by a process killed before its job's record was written, or
// after its record went.
void ClearLeftoverPartFiles() {
    std::string folder;
    if (!MapPath(kSpoolFolder, folder)) {
        return;
    }
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string leaf = entry->d_name;
        if (leaf.size() != 9 || leaf.compare(5, 4, ".TMP") != 0 ||
            leaf.find_first_not_of("0123456789") != 5) {
            continue;
        }
        const int fd = openat(dirfd(dir), leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat st {};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0) {
            unlinkat(dirfd(dir), leaf.c_str(), 0);
        }
        close(fd);
    }
    closedir(dir);
}

// The records of jobs that can never end whole, with their part files.
void ClearOrphanedRecords() {
    Session s;
    KeyId hive = 0, printers = 0;
    if (s.status() != ERROR_SUCCESS ||
        s.Root(regstore::kMachineRoot, false, hive) != ERROR_SUCCESS ||
        s.Find(hive, kPrintersPath, printers) != ERROR_SUCCESS) {
        return;
    }
    // The jobs key of each printer and the names of its orphans, found
    // without a transaction (most starts find none).
    std::vector<std::pair<std::u16string, std::u16string>> found;
    std::u16string printer;
    for (DWORD i = 0; s.SubKeyAt(printers, i, printer, nullptr) == ERROR_SUCCESS; ++i) {
        const std::u16string path = printer + u"\\" + std::u16string(kJobsKey);
        KeyId jobs = 0;
        if (s.Find(printers, path, jobs) != ERROR_SUCCESS) {
            continue;
        }
        std::u16string name;
        for (DWORD j = 0; s.SubKeyAt(jobs, j, name, nullptr) == ERROR_SUCCESS; ++j) {
            KeyId job = 0;
            if (s.Find(jobs, name, job) == ERROR_SUCCESS && Unfinished(s, job)) {
                found.emplace_back(path, name);
            }
        }
    }
    if (found.empty() || s.Begin() != ERROR_SUCCESS) {
        ClearLeftoverPartFiles();
        return;
    }
    std::vector<DWORD> cleared;
    for (const auto& [path, name] : found) {
        KeyId job = 0;
        if (s.Find(printers, path + u"\\" + name, job) == ERROR_SUCCESS && Unfinished(s, job) &&
            s.DeleteKey(printers, path + u"\\" + name) == ERROR_SUCCESS) {
            std::string digits(name.begin(), name.end());
            cleared.push_back(static_cast<DWORD>(std::strtoul(digits.c_str(), nullptr, 10)));
        }
    }
    if (s.Commit() != ERROR_SUCCESS) {
        return;
    }
    for (DWORD id : cleared) {
        const std::u16string spool = JobSpoolFile(id);
        std::string part;
        if (MapPath(spool.substr(0, spool.size() - 3) + u"TMP", part)) {
            unlink(part.c_str());
        }
    }
    ClearLeftoverPartFiles();
}

// The printer's jobs in the order they were started (by id), with their
// record keys; names that are not job ids are passed over.
std::vector<std::pair<DWORD, KeyId>> JobQueue(Session& s, const OpenPrinterRec& rec) {
    std::vector<std::pair<DWORD, KeyId>> queue;
    KeyId jobs = 0;
    if (s.Find(rec.printer, kJobsKey, jobs) != ERROR_SUCCESS) {
        return queue;
    }
    std::u16string name;
    for (DWORD i = 0; s.SubKeyAt(jobs, i, name, nullptr) == ERROR_SUCCESS; ++i) {
        if (name.empty() || name.size() > 10 ||
            !std::all_of(name.begin(), name.end(),
                         [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
            continue;
        }
        const std::string digits(name.begin(), name.end());
        const unsigned long id = std::strtoul(digits.c_str(), nullptr, 10);
        KeyId key = 0;
        if (id != 0 && id <= 0xFFFFFFFFul && s.Find(jobs, name, key) == ERROR_SUCCESS) {
            queue.emplace_back(static_cast<DWORD>(id), key);
        }
    }
    std::sort(queue.begin(), queue.end());
    return queue;
}

// The ids of the spool files ("NNNNN.SPL") of the spool folder.
std::vector<DWORD> SpoolFileIds() {
    std::vector<DWORD> ids;
    std::string folder;
    if (!MapPath(kSpoolFolder, folder)) {
        return ids;
    }
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return ids;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string leaf = entry->d_name;
        const std::size_t digits = leaf.size() >= 4 ? leaf.size() - 4 : 0;
        if (digits < 5 || digits > 10 || leaf.compare(digits, 4, ".SPL") != 0 ||
            leaf.find_first_not_of("0123456789") != digits) {
            continue;
        }
        const unsigned long id = std::strtoul(leaf.c_str(), nullptr, 10);
        if (id != 0 && id <= 0xFFFFFFFFul &&
            JobSpoolFile(static_cast<DWORD>(id))
                .ends_with(std::u16string(leaf.begin(), leaf.end()))) {
            ids.push_back(static_cast<DWORD>(id));
        }
    }
    closedir(dir);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The ids of the job records of every printer of the machine and of the
// print servers it knows; false when the records cannot be read whole.
bool RecordedJobIds(Session& s, std::vector<DWORD>& ids) {
    std::u16string root;
    for (DWORD r = 0; s.SubKeyAt(0, r, root, nullptr) == ERROR_SUCCESS; ++r) {
        const bool printerHive =
            root == regstore::kMachineRoot || root.starts_with(regstore::ServerRoot(u""));
        KeyId hive = 0, printers = 0;
        if (!printerHive || s.Root(root, false, hive) != ERROR_SUCCESS) {
            continue;
        }
        const LONG found = s.Find(hive, kPrintersPath, printers);
        if (found == ERROR_FILE_NOT_FOUND) {
            continue;
        }
        if (found != ERROR_SUCCESS) {
            return false;
        }
        std::u16string printer;
        for (DWORD i = 0; s.SubKeyAt(printers, i, printer, nullptr) == ERROR_SUCCESS; ++i) {
            OpenPrinterRec rec;
            if (s.Find(printers, printer, rec.printer) != ERROR_SUCCESS) {
                return false;
            }
            for (const auto& job : JobQueue(s, rec)) {
                ids.push_back(job.first);
            }
        }
    }
    std::sort(ids.begin(), ids.end());
    return true;
}

// The spool files no job record names, as this session reads the records.
std::vector<DWORD> UnownedSpoolFiles(Session& s) {
    std::vector<DWORD> unowned;
    const std::vector<DWORD> files = SpoolFileIds();
    std::vector<DWORD> jobs;
    if (files.empty() || !RecordedJobIds(s, jobs)) {
        return unowned;
    }
    std::set_difference(files.begin(), files.end(), jobs.begin(), jobs.end(),
                        std::back_inserter(unowned));
    return unowned;
}

// Spool files no job record names: left by a process killed after a job's
// record went (a cancelled job, a deleted printer) and before its files
// did.  A job's spool file is only made while its record stands, so under
// the store's write lock, where no record comes or goes, a file without one
// belongs to no job that is or will be.  Looked for without the lock first:
// most starts find none.
void ClearUnownedSpoolFiles() {
    {
        Session look;
        if (look.status() != ERROR_SUCCESS || UnownedSpoolFiles(look).empty()) {
            return;
        }
    }
    Session s;
    if (s.status() != ERROR_SUCCESS || s.Begin() != ERROR_SUCCESS) {
        return;
    }
    for (DWORD id : UnownedSpoolFiles(s)) {
        std::string path;
        if (MapPath(JobSpoolFile(id), path)) {
            unlink(path.c_str());
        }
    }
    s.Commit();
}

// What the spooler does when it starts on a machine: a job still spooling
// or failed whose process has ended can never end whole; its record and
// its part file go, and so do part files and spool files of no job.
void ClearOrphanedJobs() {
    ClearOrphanedRecords();
    ClearUnownedSpoolFiles();
}

// Packs the record of job key at offset base of p (level 1 or 2); position
// is its place in the printer's queue (1 the first).
void PackJob(Session& s, const OpenPrinterRec& rec, KeyId key, DWORD JobId, DWORD position,
             DWORD Level, Packer& p, size_t base) {
    PrinterRecord printer;
    ReadPrinter(s, rec, printer);
    const std::u16string document = s.GetString(key, u"Document");
    const std::u16string user = s.GetString(key, u"User");
    const std::u16string datatype = s.GetString(key, u"Datatype");
    const std::u16string machine = u"\\\\" + Facts().computerName;
    const DWORD status = s.GetDword(key, u"Status");
    const DWORD pages = s.GetDword(key, u"Pages");
    const DWORD size = s.GetDword(key, u"Size");
    SYSTEMTIME submitted{};
    DWORD type = 0;
    std::string bytes;
    if (s.GetValue(key, u"Submitted", type, bytes) == ERROR_SUCCESS &&
        bytes.size() == sizeof submitted) {
        std::memcpy(&submitted, bytes.data(), sizeof submitted);
    }
    if (Level == 1) {
        p.Put(ZELP_AT(JOB_INFO_1W, JobId), JobId);
        p.String(ZELP_AT(JOB_INFO_1W, pPrinterName), printer.name);
        p.String(ZELP_AT(JOB_INFO_1W, pMachineName), machine);
        p.String(ZELP_AT(JOB_INFO_1W, pUserName), user);
        p.String(ZELP_AT(JOB_INFO_1W, pDocument), document);
        p.String(ZELP_AT(JOB_INFO_1W, pDatatype), datatype);
        p.Put(ZELP_AT(JOB_INFO_1W, Status), status);
        p.Put(ZELP_AT(JOB_INFO_1W, Priority), DWORD{1});
        p.Put(ZELP_AT(JOB_INFO_1W, Position), position);
        p.Put(ZELP_AT(JOB_INFO_1W, TotalPages), pages);
        p.Put(ZELP_AT(JOB_INFO_1W, Submitted), submitted);
        return;
    }
    p.Put(ZELP_AT(JOB_INFO_2W, JobId), JobId);
    p.String(ZELP_AT(JOB_INFO_2W, pPrinterName), printer.name);
    p.String(ZELP_AT(JOB_INFO_2W, pMachineName), machine);
    p.String(ZELP_AT(JOB_INFO_2W, pUserName), user);
    p.String(ZELP_AT(JOB_INFO_2W, pDocument), document);
    p.String(ZELP_AT(JOB_INFO_2W, pNotifyName), user);
    p.String(ZELP_AT(JOB_INFO_2W, pDatatype), datatype);
    p.String(ZELP_AT(JOB_INFO_2W, pPrintProcessor), printer.processor);
    p.String(ZELP_AT(JOB_INFO_2W, pDriverName), printer.driver);
    p.Put(ZELP_AT(JOB_INFO_2W, Status), status);
    p.Put(ZELP_AT(JOB_INFO_2W, Priority), DWORD{1});
    p.Put(ZELP_AT(JOB_INFO_2W, Position), position);
    p.Put(ZELP_AT(JOB_INFO_2W, TotalPages), pages);
    p.Put(ZELP_AT(JOB_INFO_2W, Size), size);
    p.Put(ZELP_AT(JOB_INFO_2W, Submitted), submitted);
}

// The size of a job record of level 1 or 2.
size_t JobInfoSize(DWORD level) {
    return level == 1 ? sizeof(JOB_INFO_1W) : sizeof(JOB_INFO_2W);
}

// A job query (EnumJobsW, GetJobW): the printer the handle names and its
// queue.
struct JobQuery {
    Session s;
    OpenPrinterRec rec;
    std::vector<std::pair<DWORD, KeyId>> queue;
};

// The checks a job query makes of its caller's arguments (the size
// pointer, a buffer whose size is given, level 1 or 2), then the count it
// returns set to 0 (when it returns one), then the printer and its queue.
// ERROR_SUCCESS, or the error the query fails with.
DWORD StartJobQuery(JobQuery& q, HANDLE printer, DWORD level, LPBYTE buffer, DWORD size,
                    LPDWORD needed, LPDWORD returned) {
    if (!needed || (!buffer && size)) {
        return ERROR_INVALID_PARAMETER;
    }
    if (level != 1 && level != 2) {
        return ERROR_INVALID_LEVEL;
    }
    if (returned != nullptr) {
        *returned = 0;
    }
    const DWORD rc = Resolve(q.s, printer, q.rec);
    if (rc == ERROR_SUCCESS) {
        q.queue = JobQueue(q.s, q.rec);
    }
    return rc;
}

std::mutex gStartLock;
std::string gStartedRoot;
pid_t gStartedIn = 0;

// Once in each process on each machine root (a forked child is a process of
// its own).
} // namespace

void zelp::platform::spool::StartSpoolerOnce() {
    const std::string& root = MachineRoot();
    std::lock_guard<std::mutex> lock(gStartLock);
    if (root.empty() || (root == gStartedRoot && gStartedIn == getpid())) {
        return;
    }
    gStartedRoot = root;
    gStartedIn = getpid();
    ClearOrphanedJobs();
}

namespace zelp::platform {
DWORD SpoolServerHive(Session& s, HANDLE printer, KeyId& hive) {
    OpenPrinterRec rec;
    DWORD rc = Resolve(s, printer, rec);
    if (rc == ERROR_SUCCESS && HiveOf(s, rec.server, hive) != ERROR_SUCCESS) {
        rc = ERROR_INVALID_HANDLE;
    }
    return rc;
}

std::u16string JobSpoolFile(DWORD jobId) {
    char name[24];
    std::snprintf(name, sizeof name, "%05u.SPL", jobId);
    std::u16string out(kSpoolFolder);
    out.push_back(u'\\');
    for (const char* c = name; *c; ++c) {
        out.push_back(static_cast<char16_t>(*c));
    }
    return out;
}
} // namespace zelp::platform

namespace zelp::platform::spool {
std::vector<DWORD> PrinterJobIds(Session& s, const OpenPrinterRec& rec) {
    std::vector<DWORD> ids;
    for (const auto& job : JobQueue(s, rec)) {
        ids.push_back(job.first);
    }
    return ids;
}

bool PrinterSpoolsNow(Session& s, const OpenPrinterRec& rec) {
    for (const auto& [id, key] : JobQueue(s, rec)) {
        if ((s.GetDword(key, u"Status") & JOB_STATUS_SPOOLING) != 0 && !SpoolerEnded(s, key)) {
            return true;
        }
    }
    return false;
}

void RemoveJobFiles(DWORD jobId) {
    const std::u16string spool = JobSpoolFile(jobId);
    std::string path;
    if (MapPath(spool, path)) {
        unlink(path.c_str());
    }
    if (MapPath(spool.substr(0, spool.size() - 3) + u"TMP", path)) {
        unlink(path.c_str());
    }
}
} // namespace zelp::platform::spool

extern "C" {

DWORD StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) {
    if (Level != 1) {
        SetLastError(ERROR_INVALID_LEVEL);
        return 0;
    }
    if (!pDocInfo) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!IsHandleOpen(hPrinter)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(gHandleLock);
        if (FindOpenJob(hPrinter)) {
            SetLastError(ERROR_INVALID_PRINTER_STATE); // one document at a time
            return 0;
        }
    }
    const auto* info = reinterpret_cast<const DOC_INFO_1W*>(pDocInfo);
    std::u16string document(View(info->pDocName).substr(0, 255));
    std::u16string datatype(View(info->pDatatype).substr(0, 63));
    // The job's number and its record are taken together: a refused job
    // leaves the next number as it was.
    regstore::Batch taking;
    DWORD jobId = 0;
    DWORD rc = NextJobId(jobId);
    OpenJob job;
    job.jobId = jobId;
    const std::u16string spool = JobSpoolFile(jobId);
    std::u16string part = spool.substr(0, spool.size() - 3) + u"TMP";
    std::string folder;
    // The file names are the spooler's own, beside each other in the spool
    // folder: whatever stands at them now (a link too) is not looked into.
    if (rc == ERROR_SUCCESS && !MapPath(kSpoolFolder, folder)) {
        rc = ERROR_PATH_NOT_FOUND;
    }
    if (rc == ERROR_SUCCESS) {
        const auto leaf = [](const std::u16string& path) {
            return std::string(path.begin() + static_cast<std::ptrdiff_t>(path.rfind(u'\\') + 1),
                               path.end());
        };
        job.finalPath = folder + "/" + leaf(spool);
        job.partPath = folder + "/" + leaf(part);
    }
    if (rc == ERROR_SUCCESS) {
        mkdir(folder.c_str(), 0777);
        rc = CreateSpoolFile(job.partPath, job.fd);
    }
    if (rc == ERROR_SUCCESS) {
        const SYSTEMTIME submitted = NowUtc();
        const std::u16string user = Facts().userName;
        rc = ChangeJob(hPrinter, jobId, true, [&](Session& s, KeyId key, const OpenPrinterRec&) {
            LONG r = s.SetString(key, u"Document", document);
            r = r ? r : s.SetString(key, u"User", user);
            r = r ? r : s.SetString(key, u"Datatype", datatype);
            r = r ? r : s.SetDword(key, u"Status", JOB_STATUS_SPOOLING);
            r = r ? r : s.SetDword(key, kJobProcessValue, static_cast<DWORD>(getpid()));
            r = r ? r : s.SetString(key, kJobProcessStartValue, ProcessStartText(getpid()));
            r = r ? r : s.SetDword(key, u"Pages", 0);
            r = r ? r : s.SetDword(key, u"Size", 0);
            r = r ? r : s.SetValue(key, u"Submitted", REG_BINARY, &submitted, sizeof submitted);
            return static_cast<DWORD>(r);
        });
    }
    if (rc == ERROR_SUCCESS) {
        rc = static_cast<DWORD>(taking.Commit());
    }
    if (rc != ERROR_SUCCESS) {
        if (job.fd >= 0) {
            close(job.fd);
            unlink(job.partPath.c_str());
        }
        if (jobId != 0) {
            DropJob(hPrinter, jobId); // a refused job leaves no record
        }
        return Fail(rc);
    }
    std::lock_guard<std::mutex> lock(gHandleLock);
    OpenJobs()[reinterpret_cast<std::uintptr_t>(hPrinter)] = std::move(job);
    return jobId;
}

BOOL StartPagePrinter(HANDLE hPrinter) {
    std::lock_guard<std::mutex> lock(gHandleLock);
    OpenJob* job = FindOpenJob(hPrinter);
    if (!job) {
        return Fail(ERROR_SPL_NO_STARTDOC);
    }
    ++job->pages;
    return TRUE;
}

BOOL EndPagePrinter(HANDLE hPrinter) {
    std::lock_guard<std::mutex> lock(gHandleLock);
    return FindOpenJob(hPrinter) ? TRUE : Fail(ERROR_SPL_NO_STARTDOC);
}

BOOL WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
    if (!pcWritten || (!pBuf && cbBuf)) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    *pcWritten = 0;
    std::lock_guard<std::mutex> lock(gHandleLock);
    OpenJob* job = FindOpenJob(hPrinter);
    if (!job) {
        return Fail(ERROR_SPL_NO_STARTDOC);
    }
    if (job->failed) {
        return Fail(ERROR_WRITE_FAULT);
    }
    const BYTE* at = static_cast<const BYTE*>(pBuf);
    DWORD left = cbBuf;
    while (left > 0) {
        const ssize_t n = write(job->fd, at, left);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            job->failed = true;
            job->diskFull = n < 0 && errno == ENOSPC;
            return Fail(job->diskFull ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
        }
        at += n;
        left -= static_cast<DWORD>(n);
        *pcWritten += static_cast<DWORD>(n);
    }
    job->size += cbBuf;
    return TRUE;
}

BOOL EndDocPrinter(HANDLE hPrinter) {
    OpenJob job;
    if (!TakeOpenJob(hPrinter, job)) {
        return Fail(ERROR_SPL_NO_STARTDOC);
    }
    bool whole = !job.failed && fsync(job.fd) == 0;
    whole = close(job.fd) == 0 && whole;
    job.fd = -1;
    if (whole) {
        whole = rename(job.partPath.c_str(), job.finalPath.c_str()) == 0;
    }
    if (!whole) {
        // Nothing of a broken job stays behind: neither its part file nor
        // its record (it could never print).
        const bool full = job.failed && job.diskFull;
        DiscardJob(hPrinter, job);
        return Fail(full ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
    }
    const DWORD size = job.size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(job.size);
    DWORD rc =
        ChangeJob(hPrinter, job.jobId, false, [&](Session& s, KeyId key, const OpenPrinterRec&) {
            LONG r = s.SetDword(key, u"Status", JOB_STATUS_COMPLETE);
            r = r ? r : s.SetDword(key, u"Pages", job.pages);
            r = r ? r : s.SetDword(key, u"Size", size);
            return static_cast<DWORD>(r);
        });
    return rc == ERROR_SUCCESS ? TRUE : Fail(rc);
}

BOOL AbortPrinter(HANDLE hPrinter) {
    OpenJob job;
    if (!TakeOpenJob(hPrinter, job)) {
        return Fail(ERROR_SPL_NO_STARTDOC);
    }
    DiscardJob(hPrinter, job);
    return TRUE;
}

BOOL EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf,
               LPDWORD pcbNeeded, LPDWORD pcReturned) {
    if (!pcReturned) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    JobQuery q;
    const DWORD rc = StartJobQuery(q, hPrinter, Level, pJob, cbBuf, pcbNeeded, pcReturned);
    if (rc != ERROR_SUCCESS) {
        return Fail(rc);
    }
    const size_t first = std::min<size_t>(FirstJob, q.queue.size());
    const size_t count = std::min<size_t>(NoJobs, q.queue.size() - first);
    const size_t fixed = JobInfoSize(Level);
    Packer p(fixed * count);
    for (size_t i = 0; i < count; ++i) {
        const auto& [id, key] = q.queue[first + i];
        PackJob(q.s, q.rec, key, id, static_cast<DWORD>(first + i + 1), Level, p, fixed * i);
    }
    if (!p.Emit(pJob, cbBuf, pcbNeeded)) {
        return FALSE;
    }
    *pcReturned = static_cast<DWORD>(count);
    return TRUE;
}

BOOL SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command) {
    (void)pJob;
    if (Level != 0) {
        return Fail(ERROR_INVALID_LEVEL);
    }
    if (Command != JOB_CONTROL_CANCEL && Command != JOB_CONTROL_DELETE) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    DWORD rc =
        ChangeJob(hPrinter, JobId, false, [&](Session& s, KeyId key, const OpenPrinterRec& rec) {
            if ((s.GetDword(key, u"Status") & JOB_STATUS_SPOOLING) != 0 && !SpoolerEnded(s, key)) {
                return static_cast<DWORD>(ERROR_INVALID_PRINTER_STATE); // still being written
            }
            if (!Facts().administrator &&
                !EqualNoCase(s.GetString(key, u"User"), Facts().userName) &&
                !(rec.access & PRINTER_ACCESS_ADMINISTER)) {
                return static_cast<DWORD>(ERROR_ACCESS_DENIED);
            }
            return static_cast<DWORD>(
                s.DeleteKey(rec.printer, std::u16string(kJobsKey) + u"\\" + JobName(JobId)));
        });
    if (rc == ERROR_FILE_NOT_FOUND) {
        rc = ERROR_INVALID_PARAMETER; // no such job
    }
    if (rc != ERROR_SUCCESS) {
        return Fail(rc);
    }
    RemoveJobFiles(JobId);
    return TRUE;
}

BOOL GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf,
             LPDWORD pcbNeeded) {
    JobQuery q;
    const DWORD rc = StartJobQuery(q, hPrinter, Level, pJob, cbBuf, pcbNeeded, nullptr);
    if (rc != ERROR_SUCCESS) {
        return Fail(rc);
    }
    const auto at = std::find_if(q.queue.begin(), q.queue.end(),
                                 [&](const auto& job) { return job.first == JobId; });
    if (at == q.queue.end()) {
        return Fail(ERROR_INVALID_PARAMETER); // no such job
    }
    Packer p(JobInfoSize(Level));
    PackJob(q.s, q.rec, at->second, JobId, static_cast<DWORD>(at - q.queue.begin() + 1), Level, p,
            0);
    return p.Emit(pJob, cbBuf, pcbNeeded);
}
}
