// The registry store's connection: one per process on the machine root's
// database, its read transactions and sessions, and the caches that answer
// what has not changed since it was read.
#include "platform/registry/registry_store.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/registry/registry_store_internal.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace zelp::platform::regstore {

using namespace store_detail;

namespace {

constexpr std::uint64_t kNoCount = ~std::uint64_t{0};
constexpr const char* kChangesFile = "registry.db.changes";

std::uint64_t ChangeCount(const Store& s) {
    return s.changes ? __atomic_load_n(s.changes, __ATOMIC_ACQUIRE) : kNoCount;
}

void CountChange(Store& s) {
    if (s.changes) {
        __atomic_fetch_add(s.changes, 1, __ATOMIC_SEQ_CST);
    }
}

void MapChanges(Store& s, const std::string& root) {
    std::string path = root + "/" + kChangesFile;
    // Only a plain file of the machine root itself: a link planted in its
    // place is not followed, and anything else leaves the count unused
    // (every call then asks the database).
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        return;
    }
    struct stat st {};
    void* map = MAP_FAILED;
    // The count's block is allocated before it is mapped: a page of a file
    // that has no block behind it (a file only made longer, on a full disk)
    // ends the process with a bus error when it is touched.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        ((st.st_size >= static_cast<off_t>(sizeof(std::uint64_t)) && st.st_blocks > 0) ||
         posix_fallocate(fd, 0, sizeof(std::uint64_t)) == 0)) {
        map = mmap(nullptr, sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    close(fd);
    if (map != MAP_FAILED) {
        s.changes = static_cast<std::uint64_t*>(map);
    }
}

} // namespace

namespace store_detail {

bool NoSpace(int rc, sqlite3* db) {
    return (rc & 0xFF) == SQLITE_FULL || (db != nullptr && sqlite3_system_errno(db) == ENOSPC);
}

} // namespace store_detail

namespace {

void UnmapChanges(Store& s) {
    if (s.changes) {
        munmap(s.changes, sizeof(std::uint64_t));
        s.changes = nullptr;
    }
}

// Entries kept at most before the cache starts over.
constexpr std::size_t kReadCacheLimit = 8192;

void ForgetCache(Store& s) {
    ++s.cache.epoch;
    s.cache.valid = false;
    s.cache.count = kNoCount;
    s.cache.keys.clear();
    s.cache.exists.clear();
    s.cache.values.clear();
}

void ForgetValues(Store& s) {
    s.lastKey = 0;
    s.cachedKey = 0;
    s.cachedValues.clear();
}

// Forks this process came through: a child must not use the connection of
// its parent.  Counted at fork rather than asking for the process id on
// every call, which is a system call each time.
std::atomic<unsigned> gForks{0};

unsigned ForkCount() {
    return gForks.load(std::memory_order_relaxed);
}

const char* const kSchema = "CREATE TABLE IF NOT EXISTS reg_key("
                            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " parent INTEGER NOT NULL,"
                            " name TEXT NOT NULL,"
                            " folded TEXT NOT NULL,"
                            " written INTEGER NOT NULL DEFAULT 0,"
                            " UNIQUE(parent, folded));"
                            "CREATE TABLE IF NOT EXISTS reg_value("
                            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " key INTEGER NOT NULL,"
                            " name TEXT NOT NULL,"
                            " folded TEXT NOT NULL,"
                            " type INTEGER NOT NULL,"
                            " data BLOB NOT NULL,"
                            " UNIQUE(key, folded));";

void DropConnection(Store& s, bool close) {
    for (auto& entry : s.statements) {
        if (close) {
            sqlite3_finalize(entry.second);
        }
    }
    s.statements.clear();
    s.reading = false;
    s.cachedCall = false;
    s.wroteInRead = false;
    ForgetValues(s);
    ForgetCache(s);
    UnmapChanges(s);
    if (s.db && close) {
        sqlite3_close_v2(s.db);
    }
    s.db = nullptr;
    s.root.clear();
}

// Whether the database holds any table.
bool HasTables(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    bool any = false;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master LIMIT 1", -1, &st, nullptr) ==
        SQLITE_OK) {
        any = sqlite3_step(st) == SQLITE_ROW;
    }
    sqlite3_finalize(st);
    return any;
}

LONG OpenStore(Store& s) {
    const std::string& root = MachineRoot();
    const std::string previous = s.db ? s.root : std::string();
    if (s.db && s.forks != ForkCount()) {
        // Inherited over fork: the parent still owns it; leave it alone.
        DropConnection(s, false);
    }
    if (s.db && s.root == root) {
        return ERROR_SUCCESS;
    }
    if (s.db) {
        DropConnection(s, true);
    }
    if (root.empty()) {
        return ERROR_CANTOPEN;
    }
    std::string path = root + "/" + kDatabaseFile;
    // A machine whose store was used has its change count beside it: a
    // store file that is there but holds no tables then lost its contents
    // (emptied or cut off), and is not taken for a new, empty machine.
    struct stat store {
    }, changes{};
    const bool wasUsed = lstat(path.c_str(), &store) == 0 &&
                         lstat((root + "/" + kChangesFile).c_str(), &changes) == 0;
    if (wasUsed && store.st_size == 0) {
        return ERROR_REGISTRY_CORRUPT; // left as it is, for a person to look at
    }
    sqlite3* db = nullptr;
    // The connection is only used under the store's own lock: SQLite's
    // per-connection mutex would be taken for nothing on every call.
    int rc =
        sqlite3_open_v2(path.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const LONG error = NoSpace(rc, db) ? ERROR_DISK_FULL : ERROR_CANTOPEN;
        sqlite3_close_v2(db);
        return error;
    }
    sqlite3_busy_timeout(db, 30000);
    sqlite3_extended_result_codes(db, 0);
    // Written-ahead with a sync at each checkpoint, not at each commit: a
    // committed change survives its process being killed at once, and a
    // power cut loses at most the last changes, never the store's shape,
    // as the registry's lazy flushing does.
    // A database that does not exist yet starts in rollback-journal mode,
    // where two processes switching it to WAL at once may be told "busy"
    // without the busy handler being asked: try again for a while.
    for (int attempt = 0;; ++attempt) {
        rc = sqlite3_exec(db,
                          "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                          "BEGIN IMMEDIATE;",
                          nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK && wasUsed && !HasTables(db)) {
            sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
            rc = SQLITE_CORRUPT;
            break;
        }
        if (rc == SQLITE_OK) {
            int schema = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
            int end = sqlite3_exec(db, schema == SQLITE_OK ? "COMMIT;" : "ROLLBACK;", nullptr,
                                   nullptr, nullptr);
            rc = schema == SQLITE_OK ? end : schema;
        }
        if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || attempt >= 3000) {
            break;
        }
        sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
        struct timespec pause = {0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    if (rc != SQLITE_OK) {
        // A disk without room for the write-ahead log is full, not damaged.
        const LONG error = NoSpace(rc, db) ? ERROR_DISK_FULL : ERROR_REGISTRY_CORRUPT;
        sqlite3_close_v2(db);
        return error;
    }
    s.db = db;
    s.root = root;
    s.forks = ForkCount();
    MapChanges(s, root);
    if (previous != root) {
        ++s.generation; // handles of a forked parent stay good; those of another machine do not
    }
    return ERROR_SUCCESS;
}

// Runs a statement without rows (transaction control) through the cache.
bool Exec(const char* sql) {
    sqlite3_stmt* st = Prepare(sql);
    if (!st) {
        return false;
    }
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    return rc == SQLITE_DONE;
}

void EndRead() {
    Store& s = TheStore();
    s.cachedCall = false;
    if (s.reading && s.db && !sqlite3_get_autocommit(s.db)) {
        if (!Exec("COMMIT")) {
            Exec("ROLLBACK");
        }
    }
    if (s.wroteInRead) {
        s.wroteInRead = false;
        CountChange(s);
    }
    s.reading = false;
    ForgetValues(s);
}

} // namespace

namespace store_detail {

// The cache, when the open read transaction (or a call that found the
// change count unchanged) may use it.
Store::ReadCache* UsableCache(Store& s) {
    if ((!s.reading && !s.cachedCall) || !s.cache.valid)
        return nullptr;
    if (s.cache.keys.size() + s.cache.exists.size() + s.cache.values.size() > kReadCacheLimit) {
        s.cache.keys.clear();
        s.cache.exists.clear();
        s.cache.values.clear();
    }
    return &s.cache;
}

// A key's id and a name or path below it, folded, as bytes: no conversion
// of the text, so that a hit costs one pass over it.
std::string CacheKey(KeyId id, std::u16string_view name) {
    std::string k(sizeof id + 2 * name.size(), '\0');
    std::memcpy(k.data(), &id, sizeof id);
    char* at = k.data() + sizeof id;
    for (char16_t c : name) {
        char16_t f = FoldChar(c);
        std::memcpy(at, &f, 2);
        at += 2;
    }
    return k;
}

Store& TheStore() {
    static Store* store = [] {
        pthread_atfork(nullptr, nullptr, [] { gForks.fetch_add(1, std::memory_order_relaxed); });
        return new Store(); // lives until exit; handles may outlive statics
    }();
    return *store;
}

// A cached prepared statement, reset and cleared for use.
sqlite3_stmt* Prepare(const char* sql) {
    Store& s = TheStore();
    auto it = s.statements.find(sql);
    sqlite3_stmt* st = nullptr;
    if (it != s.statements.end()) {
        st = it->second;
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        return st;
    }
    if (sqlite3_prepare_v3(s.db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
        return nullptr;
    }
    s.statements.emplace(sql, st);
    return st;
}

// The statements of one session outside a write transaction share one read
// transaction: opened before the first of them, so that the store's locks
// are taken once per call rather than once per statement, and ended with
// the session (or before the session begins to write).
// forStatement: a statement is about to run, so a call answered from the
// cache so far needs its read transaction now.
void BeginRead(bool forStatement) {
    Store& s = TheStore();
    if (s.sessions > 0 && s.db && sqlite3_get_autocommit(s.db)) {
        // Read before the transaction begins: a commit after this point
        // moves the count again once it is done.
        std::uint64_t count = ChangeCount(s);
        if (s.cachedCall) {
            if (!forStatement) {
                return;
            }
            s.cachedCall = false;
        } else if (s.cache.valid && count != kNoCount && count % 2 == 0 && count == s.cache.count) {
            s.cachedCall = true;
            return;
        }
        ForgetValues(s); // read in an earlier transaction
        s.reading = Exec("BEGIN DEFERRED");
        if (!s.reading) {
            return;
        }
        // Opens the read snapshot and tells whether another connection
        // committed since the cache was filled.
        sqlite3_stmt* st = Prepare("PRAGMA data_version");
        if (st && sqlite3_step(st) == SQLITE_ROW) {
            sqlite3_int64 version = sqlite3_column_int64(st, 0);
            if (!s.cache.valid || version != s.cache.version) {
                ForgetCache(s);
                s.cache.version = version;
                s.cache.valid = true;
            }
            s.cache.count = count % 2 == 0 ? count : kNoCount;
        } else {
            ForgetCache(s);
        }
        if (st) {
            sqlite3_reset(st);
        }
    }
}

// A write outside a write transaction, inside the session's read one.
void NoteWrite(Store& s) {
    ForgetCache(s);
    if (s.reading && !s.wroteInRead) {
        s.wroteInRead = true;
        CountChange(s);
    }
}

std::string Utf8(std::u16string_view text) {
    std::string out;
    Utf16ToUtf8(text, out);
    return out;
}

std::string Folded(std::u16string_view text) {
    std::u16string f(text);
    for (auto& c : f) {
        c = FoldChar(c);
    }
    return Utf8(f);
}

std::u16string Utf16(const unsigned char* text, int bytes) {
    std::u16string out;
    if (text) {
        Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(text), bytes), out);
    }
    return out;
}

bool ValidName(std::u16string_view name) {
    std::string ignored;
    return Utf16ToUtf8(name, ignored) && name.find(u'\0') == std::u16string_view::npos;
}

LONG StepDone(sqlite3_stmt* st) {
    if (!st) {
        return ERROR_REGISTRY_CORRUPT;
    }
    int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
        return ERROR_SUCCESS;
    }
    if (NoSpace(rc, TheStore().db)) {
        return ERROR_DISK_FULL;
    }
    return rc == SQLITE_BUSY ? ERROR_LOCK_VIOLATION : ERROR_WRITE_FAULT;
}

} // namespace store_detail

std::u16string UserRoot(std::u16string_view userName) {
    std::u16string r = u"USER:";
    r += userName;
    return r;
}

std::u16string ServerRoot(std::u16string_view serverName) {
    std::u16string r = u"SERVER:";
    r += serverName;
    return r;
}

std::int64_t NowTicks() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
    return ticks + 116444736000000000LL;
}

LONG SplitPath(std::u16string_view path, std::vector<std::u16string_view>& parts) {
    parts.clear();
    if (path.empty()) {
        return ERROR_SUCCESS;
    }
    if (path.front() == u'\\') {
        return ERROR_BAD_PATHNAME;
    }
    if (path.back() == u'\\') {
        path.remove_suffix(1);
    }
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t next = path.find(u'\\', pos);
        if (next == std::u16string_view::npos) {
            next = path.size();
        }
        std::u16string_view part = path.substr(pos, next - pos);
        if (part.empty() || part.size() > 255 || !ValidName(part)) {
            return ERROR_INVALID_PARAMETER;
        }
        parts.push_back(part);
        pos = next + 1;
    }
    return ERROR_SUCCESS;
}

Session::Session() {
    Store& s = TheStore();
    s.lock.lock();
    status_ = OpenStore(s);
    ++s.sessions;
}

Session::~Session() {
    Store& s = TheStore();
    if (depth_ > 0 && status_ == ERROR_SUCCESS && inBatch_) {
        sqlite3_exec(s.db, "ROLLBACK TO call; RELEASE call;", nullptr, nullptr, nullptr);
        ForgetCache(s);
    } else if (depth_ > 0 && status_ == ERROR_SUCCESS) {
        sqlite3_exec(s.db, "ROLLBACK;", nullptr, nullptr, nullptr);
        CountChange(s);
    }
    if (--s.sessions == 0) {
        EndRead();
    }
    s.lock.unlock();
}

std::uint64_t Session::generation() const {
    return TheStore().generation;
}

std::uint64_t Session::CacheEpoch() {
    if (status_ != ERROR_SUCCESS) {
        return 0;
    }
    BeginRead();
    Store& s = TheStore();
    return UsableCache(s) ? s.cache.epoch : 0;
}

LONG Session::Begin() {
    if (status_ != ERROR_SUCCESS) {
        return status_;
    }
    if (depth_++ > 0) {
        return ERROR_SUCCESS;
    }
    failed_ = false;
    Store& store = TheStore();
    inBatch_ = store.batches > 0;
    if (inBatch_) {
        // SQLite ends the transaction itself after some failures: a write
        // made then would be kept alone, outside the batch.
        if (store.batchLost == ERROR_SUCCESS && sqlite3_get_autocommit(store.db)) {
            store.batchLost = ERROR_WRITE_FAULT;
        }
        if (store.batchLost == ERROR_SUCCESS &&
            sqlite3_exec(store.db, "SAVEPOINT call;", nullptr, nullptr, nullptr) != SQLITE_OK) {
            store.batchLost =
                NoSpace(sqlite3_errcode(store.db), store.db) ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
        }
        if (store.batchLost != ERROR_SUCCESS) {
            depth_ = 0;
            return store.batchLost;
        }
        ForgetCache(store);
        return ERROR_SUCCESS;
    }
    // A write starts from the newest state, never from the session's read
    // snapshot (which another process may have overtaken).  Its own commit
    // leaves the data version as it was, so the read cache goes now.
    EndRead();
    ForgetCache(TheStore());
    const int begun = sqlite3_exec(TheStore().db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
    if (begun != SQLITE_OK) {
        depth_ = 0;
        return NoSpace(begun, TheStore().db) ? ERROR_DISK_FULL : ERROR_LOCK_VIOLATION;
    }
    CountChange(TheStore());
    return ERROR_SUCCESS;
}

LONG Session::Commit() {
    if (status_ != ERROR_SUCCESS || depth_ == 0) {
        return status_ != ERROR_SUCCESS ? status_ : ERROR_INVALID_FUNCTION;
    }
    if (--depth_ > 0) {
        return ERROR_SUCCESS;
    }
    if (inBatch_) {
        Store& store = TheStore();
        const char* end = failed_ ? "ROLLBACK TO call; RELEASE call;" : "RELEASE call;";
        if (sqlite3_exec(store.db, end, nullptr, nullptr, nullptr) != SQLITE_OK &&
            store.batchLost == ERROR_SUCCESS) {
            store.batchLost = ERROR_WRITE_FAULT;
        }
        ForgetCache(store);
        return failed_ ? ERROR_WRITE_FAULT : store.batchLost;
    }
    const int committed =
        failed_ ? SQLITE_ERROR : sqlite3_exec(TheStore().db, "COMMIT;", nullptr, nullptr, nullptr);
    if (committed != SQLITE_OK) {
        const bool full = !failed_ && NoSpace(committed, TheStore().db);
        sqlite3_exec(TheStore().db, "ROLLBACK;", nullptr, nullptr, nullptr);
        CountChange(TheStore());
        return full ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
    }
    CountChange(TheStore());
    return ERROR_SUCCESS;
}

Batch::Batch() {
    Store& s = TheStore();
    s.lock.lock();
    if (s.batches > 0) {
        ++s.batches; // joins the open one
        return;
    }
    if (OpenStore(s) != ERROR_SUCCESS) {
        return;
    }
    EndRead();
    ForgetCache(s);
    if (sqlite3_exec(s.db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return;
    }
    CountChange(s);
    s.batches = 1;
    s.batchLost = ERROR_SUCCESS;
    s.afterCommit.clear();
    open_ = true;
}

Batch::~Batch() {
    Store& s = TheStore();
    if (open_ && !done_) {
        s.afterCommit.clear();
        sqlite3_exec(s.db, "ROLLBACK;", nullptr, nullptr, nullptr);
        ForgetCache(s);
        CountChange(s);
        s.batches = 0;
    } else if (!open_ && s.batches > 1) {
        --s.batches;
    }
    s.lock.unlock();
}

LONG Batch::Commit() {
    if (!open_ || done_) {
        return ERROR_SUCCESS; // the outer batch keeps it, or the sessions kept theirs
    }
    Store& s = TheStore();
    done_ = true;
    s.batches = 0;
    LONG rc = s.batchLost;
    if (rc == ERROR_SUCCESS && sqlite3_get_autocommit(s.db)) {
        rc = ERROR_WRITE_FAULT;
    }
    if (rc == ERROR_SUCCESS) {
        const int committed = sqlite3_exec(s.db, "COMMIT;", nullptr, nullptr, nullptr);
        if (committed != SQLITE_OK) {
            rc = NoSpace(committed, s.db) ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
        }
    }
    if (rc != ERROR_SUCCESS && !sqlite3_get_autocommit(s.db)) {
        sqlite3_exec(s.db, "ROLLBACK;", nullptr, nullptr, nullptr);
    }
    ForgetCache(s);
    CountChange(s);
    std::vector<std::function<void()>> after;
    after.swap(s.afterCommit);
    if (rc == ERROR_SUCCESS) {
        for (const std::function<void()>& work : after) {
            work();
        }
    }
    return rc;
}

void AfterCommit(std::function<void()> work) {
    Store& s = TheStore();
    std::lock_guard<std::recursive_mutex> held(s.lock);
    if (s.batches > 0) {
        s.afterCommit.push_back(std::move(work));
    } else {
        work();
    }
}

} // namespace zelp::platform::regstore
