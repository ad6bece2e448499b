#include "platform/kernel/sync.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/test_hooks.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace zelp::platform {
namespace {

// ------------------------------------------------------------------ time

std::atomic<std::int64_t> gTickOffset{0};

void SleepMs(std::int64_t ms) {
    if (ms <= 0) {
        sched_yield();
        return;
    }
    struct timespec ts {
        static_cast<time_t>(ms / 1000), static_cast<long>((ms % 1000) * 1000000)
    };
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// The calling thread's id, asked of the kernel once per thread; a child
// made by fork asks again (its one thread has an id of its own).
thread_local pid_t tThisThread = 0;

pid_t ThisThread() {
    if (tThisThread == 0) {
        static std::once_flag registered;
        std::call_once(registered,
                       [] { pthread_atfork(nullptr, nullptr, [] { tThisThread = 0; }); });
        tThisThread = static_cast<pid_t>(syscall(SYS_gettid));
    }
    return tThisThread;
}

bool ThreadAlive(pid_t tid) {
    return syscall(SYS_tgkill, getpid(), tid, 0) == 0 || errno != ESRCH;
}

// ------------------------------------------------------ critical sections

struct SectionLock {
    pthread_mutex_t mutex;
};

pthread_mutex_t gFallbackSection = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;

pthread_mutex_t* SectionMutex(LPCRITICAL_SECTION section) {
    auto* lock = static_cast<SectionLock*>(section->LockInfo);
    return lock ? &lock->mutex : &gFallbackSection;
}

SectionLock* NewSectionLock() {
    auto* lock = new (std::nothrow) SectionLock;
    if (!lock) {
        return nullptr;
    }
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&lock->mutex, &attr);
    pthread_mutexattr_destroy(&attr);
    return lock;
}

void NoteEntered(LPCRITICAL_SECTION section) {
    if (section->RecursionCount++ == 0) {
        section->OwningThread = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(ThisThread()));
        section->LockCount = 0;
    }
}

// ---------------------------------------------------------- named mutexes
//
// A mutex is a robust pthread mutex: process-shared in the first page of its
// lock file for a named one.  The kernel records the owning thread in the
// lock word as it takes the lock, so a holder that ends at any moment after
// taking it (a thread, or its whole process) leaves the mutex marked, and the
// next waiter gets it abandoned.

constexpr DWORD kMaxRecursion = 0x7FFFFFFF;

struct SharedMutex {
    pthread_mutex_t mutex;
    std::uint32_t abandoned; // a holder closed its last handle while owning it
};

constexpr size_t kSharedSize = 4096;
static_assert(sizeof(SharedMutex) <= kSharedSize);

std::atomic<bool> gExitAfterMutexLock{false};

bool InitShared(SharedMutex* m, bool processShared) {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    if (processShared) {
        pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    }
    int rc = pthread_mutex_init(&m->mutex, &attr);
    pthread_mutexattr_destroy(&attr);
    m->abandoned = 0;
    return rc == 0;
}

struct MutexState {
    pthread_mutex_t lock; // guards owner and count
    pid_t owner = 0;      // owning thread of this process, 0 when none
    DWORD count = 0;      // recursion count of the owner
    SharedMutex* shared = nullptr;
    bool mapped = false; // shared lives in the lock file's mapping
    int lockFd = -1;     // the lock file
    int openFd = -1;     // shared flock while the process has the mutex open
    std::string key;
    std::string lockPath;
    std::string openPath;

    MutexState() { pthread_mutex_init(&lock, nullptr); }
    ~MutexState();
};

pthread_mutex_t gRegistryLock = PTHREAD_MUTEX_INITIALIZER;
std::map<std::string, std::weak_ptr<MutexState>>* gRegistry =
    new std::map<std::string, std::weak_ptr<MutexState>>; // outlives unload-time closes

MutexState::~MutexState() {
    if (!key.empty()) {
        pthread_mutex_lock(&gRegistryLock);
        auto it = gRegistry->find(key);
        if (it != gRegistry->end() && it->second.expired()) {
            gRegistry->erase(it);
        }
        pthread_mutex_unlock(&gRegistryLock);
    }
    bool release = true;
    if (shared && owner != 0) {
        if (owner == ThisThread()) {
            // The last handle closes while this thread owns the mutex.
            shared->abandoned = 1;
            pthread_mutex_unlock(&shared->mutex);
        } else if (ThreadAlive(owner)) {
            // Its owner still lists it among its robust locks: the memory stays.
            release = false;
        }
    }
    if (shared && release) {
        if (mapped) {
            munmap(shared, kSharedSize);
        } else {
            pthread_mutex_destroy(&shared->mutex);
            delete shared;
        }
    }
    if (lockFd >= 0) {
        close(lockFd);
    }
    if (openFd >= 0) {
        close(openFd);
    }
    pthread_mutex_destroy(&lock);
}

class MutexObject : public KernelObject {
  public:
    explicit MutexObject(std::shared_ptr<MutexState> s) : state(std::move(s)) {}
    DWORD Wait(DWORD timeoutMs) override;
    std::shared_ptr<MutexState> state;
};

// A fork gives the child copies of the mutex records: the child owns none of
// them and takes its own share of each name it has open.  The records are
// held across the fork so none goes away meanwhile.
std::vector<std::shared_ptr<MutexState>>* gForkHeld = new std::vector<std::shared_ptr<MutexState>>;

void ForkPrepare() {
    pthread_mutex_lock(&gRegistryLock);
    for (auto& [key, weak] : *gRegistry) {
        if (auto s = weak.lock()) {
            gForkHeld->push_back(std::move(s));
        }
    }
    for (auto& s : *gForkHeld) {
        pthread_mutex_lock(&s->lock);
    }
}

void ForkParent() {
    for (auto& s : *gForkHeld) {
        pthread_mutex_unlock(&s->lock);
    }
    pthread_mutex_unlock(&gRegistryLock);
    gForkHeld->clear();
}

void ForkChild() {
    for (auto& s : *gForkHeld) {
        s->owner = 0;
        s->count = 0;
        if (s->openFd >= 0) {
            close(s->openFd);
            s->openFd = open(s->openPath.c_str(), O_RDWR | O_CLOEXEC);
            if (s->openFd >= 0) {
                flock(s->openFd, LOCK_SH);
            }
        }
        pthread_mutex_unlock(&s->lock);
    }
    pthread_mutex_unlock(&gRegistryLock);
    gForkHeld->clear();
}

[[maybe_unused]] const int gForkHooks = pthread_atfork(ForkPrepare, ForkParent, ForkChild);

// File name of a mutex name: letters, digits, '-' and '_' stand for
// themselves, every other byte of the UTF-8 form is %XX; long names end in a
// hash of the whole.
std::string EncodeName(const std::string& utf8) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : utf8) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    if (out.size() > 200) {
        std::uint64_t h = 1469598103934665603ull;
        for (unsigned char c : utf8) {
            h = (h ^ c) * 1099511628211ull;
        }
        std::string tail;
        for (int i = 0; i < 16; ++i) {
            tail += hex[(h >> (60 - 4 * i)) & 15];
        }
        out = out.substr(0, 180) + "~" + tail;
    }
    return out;
}

bool MakeSharedDir(const std::string& path) {
    if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
        return false;
    }
    chmod(path.c_str(), 01777); // every account of the machine shares the objects
    return true;
}

int OpenShared(const std::string& path) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        fchmod(fd, 0666);
        return fd;
    }
    return open(path.c_str(), O_RDWR | O_CLOEXEC);
}

// Splits a mutex name into the key of the registry and the lock-file paths.
bool ResolveName(std::u16string_view name, std::string& key, std::string& folder,
                 std::string& file) {
    std::string space = "local";
    auto prefixed = [&](std::u16string_view prefix) {
        return name.size() >= prefix.size() && EqualNoCase(name.substr(0, prefix.size()), prefix);
    };
    if (prefixed(u"Global\\")) {
        space = "global";
        name.remove_prefix(7);
    } else if (prefixed(u"Local\\")) {
        name.remove_prefix(6);
    }
    if (name.size() > MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    if (name.empty() || name.find(u'\\') != std::u16string_view::npos) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    std::string utf8;
    if (!Utf16ToUtf8(name, utf8)) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    const std::string& root = MachineRoot();
    if (root.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    key = space + "/" + utf8;
    folder = root + "/objects/mutex/" + space;
    file = EncodeName(utf8);
    return true;
}

// Maps the lock of a named mutex; the first process to open the name (the
// one holding the exclusive open lock) lays it out afresh.
bool MapShared(MutexState& s, bool first) {
    if (first && (ftruncate(s.lockFd, 0) != 0 || ftruncate(s.lockFd, kSharedSize) != 0)) {
        return false;
    }
    struct stat st {};
    if (fstat(s.lockFd, &st) != 0 || st.st_size < static_cast<off_t>(kSharedSize)) {
        errno = EINVAL;
        return false;
    }
    void* p = mmap(nullptr, kSharedSize, PROT_READ | PROT_WRITE, MAP_SHARED, s.lockFd, 0);
    if (p == MAP_FAILED) {
        return false;
    }
    s.shared = static_cast<SharedMutex*>(p);
    s.mapped = true;
    if (first && !InitShared(s.shared, true)) {
        errno = EINVAL;
        return false;
    }
    return true;
}

// The record of a named mutex: the process's own when it has the name open,
// else a new one.  existed tells whether any process had it open.
std::shared_ptr<MutexState> OpenNamed(std::u16string_view name, bool create, bool& existed) {
    std::string key, folder, file;
    if (!ResolveName(name, key, folder, file)) {
        return nullptr;
    }
    pthread_mutex_lock(&gRegistryLock);
    auto it = gRegistry->find(key);
    if (it != gRegistry->end()) {
        if (auto s = it->second.lock()) {
            pthread_mutex_unlock(&gRegistryLock);
            existed = true;
            return s;
        }
    }
    const std::string& root = MachineRoot();
    auto s = std::make_shared<MutexState>();
    if (!MakeSharedDir(root + "/objects") || !MakeSharedDir(root + "/objects/mutex") ||
        !MakeSharedDir(folder)) {
        SetLastError(WinErrorFromErrno(errno));
        pthread_mutex_unlock(&gRegistryLock);
        return nullptr;
    }
    s->lockPath = folder + "/" + file;
    s->openPath = s->lockPath + ".open";
    s->lockFd = OpenShared(s->lockPath);
    s->openFd = OpenShared(s->openPath);
    if (s->lockFd < 0 || s->openFd < 0) {
        SetLastError(WinErrorFromErrno(errno));
        pthread_mutex_unlock(&gRegistryLock);
        return nullptr;
    }
    // Nobody else has the name open when the exclusive lock is free; the
    // mutex then starts afresh, as the object of a name nobody holds does.
    existed = flock(s->openFd, LOCK_EX | LOCK_NB) != 0;
    if (!existed && !create) {
        pthread_mutex_unlock(&gRegistryLock);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    if (existed) {
        while (flock(s->openFd, LOCK_SH) != 0 && errno == EINTR) {
        }
    }
    if (!MapShared(*s, !existed)) {
        SetLastError(WinErrorFromErrno(errno));
        pthread_mutex_unlock(&gRegistryLock);
        return nullptr;
    }
    if (!existed) {
        while (flock(s->openFd, LOCK_SH) != 0 && errno == EINTR) {
        }
    }
    s->key = key;
    (*gRegistry)[key] = s;
    pthread_mutex_unlock(&gRegistryLock);
    return s;
}

DWORD MutexObject::Wait(DWORD timeoutMs) {
    MutexState& s = *state;
    pid_t self = ThisThread();
    pthread_mutex_lock(&s.lock);
    if (s.owner == self) {
        if (s.count >= kMaxRecursion) {
            pthread_mutex_unlock(&s.lock);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return WAIT_FAILED;
        }
        ++s.count;
        pthread_mutex_unlock(&s.lock);
        return WAIT_OBJECT_0;
    }
    pthread_mutex_unlock(&s.lock);
    int rc;
    if (timeoutMs == INFINITE) {
        rc = pthread_mutex_lock(&s.shared->mutex);
    } else if (timeoutMs == 0) {
        rc = pthread_mutex_trylock(&s.shared->mutex);
        if (rc == EBUSY) {
            rc = ETIMEDOUT;
        }
    } else {
        struct timespec ts {};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        std::int64_t ns = ts.tv_nsec + static_cast<std::int64_t>(timeoutMs) * 1000000;
        ts.tv_sec += static_cast<time_t>(ns / 1000000000);
        ts.tv_nsec = static_cast<long>(ns % 1000000000);
        do {
            rc = pthread_mutex_clocklock(&s.shared->mutex, CLOCK_MONOTONIC, &ts);
        } while (rc == EINTR);
    }
    bool abandoned = false;
    if (rc == EOWNERDEAD) {
        pthread_mutex_consistent(&s.shared->mutex);
        abandoned = true;
        rc = 0;
    }
    if (rc == ETIMEDOUT) {
        return WAIT_TIMEOUT;
    }
    if (rc != 0) {
        SetLastError(rc == ENOTRECOVERABLE ? ERROR_ACCESS_DENIED : WinErrorFromErrno(rc));
        return WAIT_FAILED;
    }
    if (gExitAfterMutexLock.load()) {
        _exit(4); // ends right after taking the lock, before any bookkeeping
    }
    if (s.shared->abandoned) {
        s.shared->abandoned = 0;
        abandoned = true;
    }
    pthread_mutex_lock(&s.lock);
    s.owner = self;
    s.count = 1;
    pthread_mutex_unlock(&s.lock);
    return abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
}

} // namespace

void SetMutexExitAfterLock(bool on) {
    gExitAfterMutexLock.store(on);
}

void SetTickOffset(std::int64_t ms) {
    gTickOffset.store(ms);
}
std::int64_t TickOffset() {
    return gTickOffset.load();
}

} // namespace zelp::platform

using namespace zelp::platform;

extern "C" {

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount) {
    if (!section) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *section = CRITICAL_SECTION{};
    section->LockCount = -1;
    section->SpinCount = spinCount;
    section->LockInfo = NewSectionLock();
    if (!section->LockInfo) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return TRUE;
}

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
    InitializeCriticalSectionAndSpinCount(section, 0);
}

void EnterCriticalSection(LPCRITICAL_SECTION section) {
    if (!section) {
        return;
    }
    pthread_mutex_lock(SectionMutex(section));
    NoteEntered(section);
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
    if (!section || pthread_mutex_trylock(SectionMutex(section)) != 0) {
        return FALSE;
    }
    NoteEntered(section);
    return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
    if (!section || section->RecursionCount <= 0 ||
        section->OwningThread !=
            reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(ThisThread()))) {
        return;
    }
    if (--section->RecursionCount == 0) {
        section->OwningThread = nullptr;
        section->LockCount = -1;
    }
    pthread_mutex_unlock(SectionMutex(section));
}

void DeleteCriticalSection(LPCRITICAL_SECTION section) {
    if (!section) {
        return;
    }
    auto* lock = static_cast<SectionLock*>(section->LockInfo);
    if (lock) {
        pthread_mutex_destroy(&lock->mutex);
        delete lock;
    }
    *section = CRITICAL_SECTION{};
    section->LockCount = -1;
}

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
    std::shared_ptr<MutexState> state;
    bool existed = false;
    if (!name || !*name) {
        state = std::make_shared<MutexState>();
        state->shared = new (std::nothrow) SharedMutex;
        if (!state->shared || !InitShared(state->shared, false)) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
    } else {
        state = OpenNamed(name, true, existed);
        if (!state) {
            return nullptr;
        }
    }
    auto object = std::make_shared<MutexObject>(state);
    if (initialOwner && !existed) {
        object->Wait(INFINITE);
    }
    HANDLE h = HandleInsert(std::move(object));
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool existed = false;
    auto state = OpenNamed(name, false, existed);
    if (!state) {
        return nullptr;
    }
    return HandleInsert(std::make_shared<MutexObject>(state));
}

BOOL ReleaseMutex(HANDLE mutex) {
    auto object = HandleGet<MutexObject>(mutex);
    if (!object) {
        return FALSE;
    }
    MutexState& s = *object->state;
    pthread_mutex_lock(&s.lock);
    if (s.owner != ThisThread() || s.count == 0) {
        pthread_mutex_unlock(&s.lock);
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    if (--s.count == 0) {
        s.owner = 0;
        pthread_mutex_unlock(&s.shared->mutex);
    }
    pthread_mutex_unlock(&s.lock);
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) {
    auto target = HandleLookup(object);
    if (!target) {
        return WAIT_FAILED;
    }
    return target->Wait(milliseconds);
}

ULONGLONG GetTickCount64() {
    struct timespec ts {};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    std::int64_t ms = static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    return static_cast<ULONGLONG>(ms + gTickOffset.load());
}

DWORD GetTickCount() {
    return static_cast<DWORD>(GetTickCount64());
}

void Sleep(DWORD milliseconds) {
    if (milliseconds == INFINITE) {
        for (;;) {
            pause();
        }
    }
    SleepMs(milliseconds);
}

DWORD GetCurrentThreadId() {
    return static_cast<DWORD>(ThisThread());
}
DWORD GetCurrentProcessId() {
    return static_cast<DWORD>(getpid());
}
HANDLE GetCurrentProcess() {
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));
}
HANDLE GetCurrentThread() {
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-2));
}
}
