#include "platform/registry/registry_store.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"

#include <atomic>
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
namespace {

// One connection per process, reopened when the machine root changes or
// after a fork (a connection must not be used in two processes).
struct Store {
    std::recursive_mutex lock;
    sqlite3* db = nullptr;
    std::string root;
    unsigned forks = 0; // ForkCount() when the connection was opened
    std::uint64_t generation = 0;
    std::unordered_map<const char*, sqlite3_stmt*> statements;
    // Sessions open (all on the thread holding the lock, where they nest),
    // and whether the read transaction they share is open.
    int sessions = 0;
    bool reading = false;
    // Values read within the open read transaction: the key last asked for
    // twice, with all its values by folded name.  The read transaction is a
    // snapshot, so this holds exactly what the database holds until it ends.
    KeyId lastKey = 0;
    KeyId cachedKey = 0;
    std::unordered_map<std::string, std::pair<DWORD, std::string>> cachedValues;
    // What earlier read transactions found, kept while the database's data
    // version stays the same: that version changes with every commit of
    // another connection (another process), and this process forgets the
    // cache whenever it writes itself.  So state that has not changed is
    // answered without a query, and any change is seen at once.
    struct ReadCache {
        bool valid = false;
        sqlite3_int64 version = 0;
        std::unordered_map<std::string, KeyId> keys; // parent and folded name; 0 none
        std::unordered_map<KeyId, bool> exists;
        struct Value {
            LONG rc;
            DWORD type;
            std::string data;
        };
        std::unordered_map<std::string, Value> values; // key and folded name
        // The change count the cache was filled at (kNoCount: none), so that
        // a call finding the count unchanged needs no transaction at all.
        std::uint64_t count = 0;
        // Moves whenever what the cache holds is forgotten (never 0).
        std::uint64_t epoch = 1;
    } cache;
    // The machine's change count: a counter beside the database, shared by
    // every process through a mapping.  It belongs with the database like
    // the database's own write-ahead files: removed while processes run, it
    // leaves them as blind to each other as a removed write-ahead index would.  A writer adds one
    // when its write transaction has begun and one when it has ended, so an even count that has not
    // moved since the cache was filled means no commit since.
    std::uint64_t* changes = nullptr;
    // Within a call answered from the cache without a read transaction.
    bool cachedCall = false;
    // A write made inside a read transaction (committed when it ends).
    bool wroteInRead = false;
};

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
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        (st.st_size >= static_cast<off_t>(sizeof(std::uint64_t)) ||
         ftruncate(fd, sizeof(std::uint64_t)) == 0)) {
        map = mmap(nullptr, sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    close(fd);
    if (map != MAP_FAILED) {
        s.changes = static_cast<std::uint64_t*>(map);
    }
}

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

Store& TheStore() {
    static Store* store = [] {
        pthread_atfork(nullptr, nullptr, [] { gForks.fetch_add(1, std::memory_order_relaxed); });
        return new Store(); // lives until exit; handles may outlive statics
    }();
    return *store;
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
    sqlite3* db = nullptr;
    // The connection is only used under the store's own lock: SQLite's
    // per-connection mutex would be taken for nothing on every call.
    int rc =
        sqlite3_open_v2(path.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db);
        return ERROR_CANTOPEN;
    }
    sqlite3_busy_timeout(db, 30000);
    sqlite3_extended_result_codes(db, 0);
    // A database that does not exist yet starts in rollback-journal mode,
    // where two processes switching it to WAL at once may be told "busy"
    // without the busy handler being asked: try again for a while.
    for (int attempt = 0;; ++attempt) {
        rc = sqlite3_exec(db,
                          "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                          "BEGIN IMMEDIATE;",
                          nullptr, nullptr, nullptr);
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
        sqlite3_close_v2(db);
        return ERROR_REGISTRY_CORRUPT;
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

// The statements of one session outside a write transaction share one read
// transaction: opened before the first of them, so that the store's locks
// are taken once per call rather than once per statement, and ended with
// the session (or before the session begins to write).
// forStatement: a statement is about to run, so a call answered from the
// cache so far needs its read transaction now.
void BeginRead(bool forStatement = false) {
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

// A write outside a write transaction, inside the session's read one.
void NoteWrite(Store& s) {
    ForgetCache(s);
    if (s.reading && !s.wroteInRead) {
        s.wroteInRead = true;
        CountChange(s);
    }
}

// Resets a statement when it goes out of scope so that it holds no lock.
struct Stmt {
    explicit Stmt(const char* sql) : st((BeginRead(true), Prepare(sql))) {}
    ~Stmt() {
        if (st) {
            sqlite3_reset(st);
        }
    }
    sqlite3_stmt* st;
};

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
    return rc == SQLITE_BUSY ? ERROR_LOCK_VIOLATION : ERROR_WRITE_FAULT;
}

} // namespace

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
    if (depth_ > 0 && status_ == ERROR_SUCCESS) {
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
    // A write starts from the newest state, never from the session's read
    // snapshot (which another process may have overtaken).  Its own commit
    // leaves the data version as it was, so the read cache goes now.
    EndRead();
    ForgetCache(TheStore());
    if (sqlite3_exec(TheStore().db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        depth_ = 0;
        return ERROR_LOCK_VIOLATION;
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
    if (failed_ || sqlite3_exec(TheStore().db, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_exec(TheStore().db, "ROLLBACK;", nullptr, nullptr, nullptr);
        CountChange(TheStore());
        return ERROR_WRITE_FAULT;
    }
    CountChange(TheStore());
    return ERROR_SUCCESS;
}

LONG Session::Root(std::u16string_view rootName, bool create, KeyId& out) {
    if (status_ != ERROR_SUCCESS) {
        return status_;
    }
    {
        BeginRead();
        Store::ReadCache* cache = UsableCache(TheStore());
        std::string cacheKey = cache ? CacheKey(0, rootName) : std::string();
        if (cache) {
            auto it = cache->keys.find(cacheKey);
            if (it != cache->keys.end() && it->second != 0) {
                out = it->second;
                return ERROR_SUCCESS;
            }
        }
        Stmt q("SELECT id FROM reg_key WHERE parent=0 AND folded=?1");
        std::string folded = Folded(rootName);
        sqlite3_bind_text(q.st, 1, folded.c_str(), -1, SQLITE_TRANSIENT);
        if (q.st && sqlite3_step(q.st) == SQLITE_ROW) {
            out = sqlite3_column_int64(q.st, 0);
            if (cache) {
                cache->keys[cacheKey] = out;
            }
            return ERROR_SUCCESS;
        }
    }
    if (!create) {
        return ERROR_FILE_NOT_FOUND;
    }
    LONG rc = Begin();
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    // Roots have parent 0 and are reached only by their names.
    {
        Stmt ins("INSERT OR IGNORE INTO reg_key(parent, name, folded, written) VALUES(0,?1,?2,?3)");
        std::string name = Utf8(rootName), folded = Folded(rootName);
        sqlite3_bind_text(ins.st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins.st, 2, folded.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(ins.st, 3, NowTicks());
        rc = StepDone(ins.st);
    }
    if (rc == ERROR_SUCCESS) {
        Stmt q("SELECT id FROM reg_key WHERE parent=0 AND folded=?1");
        std::string folded = Folded(rootName);
        sqlite3_bind_text(q.st, 1, folded.c_str(), -1, SQLITE_TRANSIENT);
        rc = q.st && sqlite3_step(q.st) == SQLITE_ROW ? ERROR_SUCCESS : ERROR_REGISTRY_CORRUPT;
        if (rc == ERROR_SUCCESS) {
            out = sqlite3_column_int64(q.st, 0);
        }
    }
    if (rc != ERROR_SUCCESS) {
        failed_ = true;
    }
    LONG c = Commit();
    return rc != ERROR_SUCCESS ? rc : c;
}

LONG Session::Find(KeyId parent, std::u16string_view path, KeyId& out) {
    if (status_ != ERROR_SUCCESS) {
        return status_;
    }
    BeginRead();
    Store::ReadCache* cache = UsableCache(TheStore());
    std::string cacheKey;
    if (cache) {
        cacheKey = CacheKey(parent, path);
        auto it = cache->keys.find(cacheKey);
        if (it != cache->keys.end()) {
            if (it->second == 0) {
                return ERROR_FILE_NOT_FOUND;
            }
            out = it->second;
            return ERROR_SUCCESS;
        }
    }
    std::vector<std::u16string_view> parts;
    LONG rc = SplitPath(path, parts);
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    KeyId cur = parent;
    for (auto part : parts) {
        Stmt q("SELECT id FROM reg_key WHERE parent=?1 AND folded=?2");
        if (!q.st) {
            return ERROR_REGISTRY_CORRUPT;
        }
        std::string folded = Folded(part);
        sqlite3_bind_int64(q.st, 1, cur);
        sqlite3_bind_text(q.st, 2, folded.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(q.st) != SQLITE_ROW) {
            if (cache) {
                cache->keys[cacheKey] = 0;
            }
            return ERROR_FILE_NOT_FOUND;
        }
        cur = sqlite3_column_int64(q.st, 0);
    }
    if (cache) {
        cache->keys[cacheKey] = cur;
    }
    out = cur;
    return ERROR_SUCCESS;
}

LONG Session::Create(KeyId parent, std::u16string_view path, KeyId& out, bool& created) {
    created = false;
    if (status_ != ERROR_SUCCESS) {
        return status_;
    }
    std::vector<std::u16string_view> parts;
    LONG rc = SplitPath(path, parts);
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    KeyId cur = parent;
    for (auto part : parts) {
        KeyId next = 0;
        rc = Find(cur, part, next);
        if (rc == ERROR_FILE_NOT_FOUND) {
            Stmt ins("INSERT INTO reg_key(parent, name, folded, written) VALUES(?1,?2,?3,?4)");
            std::string name = Utf8(part), folded = Folded(part);
            sqlite3_bind_int64(ins.st, 1, cur);
            sqlite3_bind_text(ins.st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins.st, 3, folded.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(ins.st, 4, NowTicks());
            rc = StepDone(ins.st);
            if (rc != ERROR_SUCCESS) {
                failed_ = true;
                return rc;
            }
            next = sqlite3_last_insert_rowid(TheStore().db);
            NoteWrite(TheStore());
            created = true;
        } else if (rc != ERROR_SUCCESS) {
            return rc;
        }
        cur = next;
    }
    out = cur;
    return ERROR_SUCCESS;
}

bool Session::Exists(KeyId key) {
    if (status_ != ERROR_SUCCESS) {
        return false;
    }
    BeginRead();
    Store::ReadCache* cache = UsableCache(TheStore());
    if (cache) {
        auto it = cache->exists.find(key);
        if (it != cache->exists.end()) {
            return it->second;
        }
    }
    Stmt q("SELECT 1 FROM reg_key WHERE id=?1");
    if (!q.st) {
        return false;
    }
    sqlite3_bind_int64(q.st, 1, key);
    bool found = sqlite3_step(q.st) == SQLITE_ROW;
    if (cache) {
        cache->exists[key] = found;
    }
    return found;
}

LONG Session::Name(KeyId key, std::u16string& name) {
    if (status_ != ERROR_SUCCESS) {
        return status_;
    }
    Stmt q("SELECT name FROM reg_key WHERE id=?1");
    if (!q.st) {
        return ERROR_REGISTRY_CORRUPT;
    }
    sqlite3_bind_int64(q.st, 1, key);
    if (sqlite3_step(q.st) != SQLITE_ROW) {
        return ERROR_KEY_DELETED;
    }
    name = Utf16(sqlite3_column_text(q.st, 0), sqlite3_column_bytes(q.st, 0));
    return ERROR_SUCCESS;
}

LONG Session::GetValue(KeyId key, std::u16string_view name, DWORD& type, std::string& data) {
    if (status_ != ERROR_SUCCESS) {
        return status_;
    }
    BeginRead();
    Store::ReadCache* cache = UsableCache(TheStore());
    std::string cacheKey;
    if (cache) {
        cacheKey = CacheKey(key, name);
        auto it = cache->values.find(cacheKey);
        if (it != cache->values.end()) {
            if (it->second.rc == ERROR_SUCCESS) {
                type = it->second.type;
                data = it->second.data;
            }
            return it->second.rc;
        }
    }
    if (!ValidName(name)) {
        return ERROR_FILE_NOT_FOUND;
    }
    LONG rc = ReadValue(key, Folded(name), type, data);
    if (cache && (rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND)) {
        cache->values[cacheKey] = {rc, rc == ERROR_SUCCESS ? type : 0,
                                   rc == ERROR_SUCCESS ? data : std::string()};
    }
    return rc;
}

LONG Session::ReadValue(KeyId key, const std::string& folded, DWORD& type, std::string& data) {
    Store& s = TheStore();
    if (s.reading && key == s.lastKey && key != s.cachedKey) {
        // A second value of the same key in one call: read all of them once.
        s.cachedValues.clear();
        s.cachedKey = 0;
        Stmt all("SELECT folded, type, data FROM reg_value WHERE key=?1");
        if (all.st) {
            sqlite3_bind_int64(all.st, 1, key);
            int rc = SQLITE_ROW;
            while ((rc = sqlite3_step(all.st)) == SQLITE_ROW) {
                const unsigned char* valueName = sqlite3_column_text(all.st, 0);
                if (!valueName) {
                    rc = SQLITE_NOMEM;
                    break;
                }
                const void* blob = sqlite3_column_blob(all.st, 2);
                int bytes = sqlite3_column_bytes(all.st, 2);
                s.cachedValues.emplace(
                    std::string(reinterpret_cast<const char*>(valueName),
                                sqlite3_column_bytes(all.st, 0)),
                    std::make_pair(
                        static_cast<DWORD>(sqlite3_column_int64(all.st, 1)),
                        std::string(blob ? static_cast<const char*>(blob) : "", blob ? bytes : 0)));
            }
            if (rc == SQLITE_DONE) {
                s.cachedKey = key;
            } else {
                s.cachedValues.clear();
            }
        }
    }
    if (s.reading && key == s.cachedKey) {
        auto it = s.cachedValues.find(folded);
        if (it == s.cachedValues.end()) {
            return ERROR_FILE_NOT_FOUND;
        }
        type = it->second.first;
        data = it->second.second;
        return ERROR_SUCCESS;
    }
    s.lastKey = s.reading ? key : 0;
    Stmt q("SELECT type, data FROM reg_value WHERE key=?1 AND folded=?2");
    if (!q.st) {
        return ERROR_REGISTRY_CORRUPT;
    }
    sqlite3_bind_int64(q.st, 1, key);
    sqlite3_bind_text(q.st, 2, folded.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(q.st) != SQLITE_ROW) {
        return ERROR_FILE_NOT_FOUND;
    }
    type = static_cast<DWORD>(sqlite3_column_int64(q.st, 0));
    const void* blob = sqlite3_column_blob(q.st, 1);
    int bytes = sqlite3_column_bytes(q.st, 1);
    data.assign(blob ? static_cast<const char*>(blob) : "", blob ? bytes : 0);
    return ERROR_SUCCESS;
}

LONG Session::Touch(KeyId key) {
    NoteWrite(TheStore());
    Stmt u("UPDATE reg_key SET written=?2 WHERE id=?1");
    sqlite3_bind_int64(u.st, 1, key);
    sqlite3_bind_int64(u.st, 2, NowTicks());
    return StepDone(u.st);
}

LONG Session::SetValue(KeyId key, std::u16string_view name, DWORD type, const void* data,
                       std::size_t size) {
    if (status_ != ERROR_SUCCESS) {
        return status_;
    }
    if (!ValidName(name) || name.size() > 16383 || size > 0x7FFFFFFF) {
        return ERROR_INVALID_PARAMETER;
    }
    LONG rc = Begin();
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    if (!Exists(key)) {
        rc = ERROR_KEY_DELETED;
    } else {
        Stmt up("INSERT INTO reg_value(key, name, folded, type, data) VALUES(?1,?2,?3,?4,?5) "
                "ON CONFLICT(key, folded) DO UPDATE SET type=excluded.type, data=excluded.data");
        std::string n = Utf8(name), folded = Folded(name);
        sqlite3_bind_int64(up.st, 1, key);
        sqlite3_bind_text(up.st, 2, n.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(up.st, 3, folded.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(up.st, 4, type);
        sqlite3_bind_blob(up.st, 5, size ? data : "", static_cast<int>(size), SQLITE_TRANSIENT);
        rc = StepDone(up.st);
        if (rc == ERROR_SUCCESS) {
            rc = Touch(key);
        }
    }
    if (rc != ERROR_SUCCESS) {
        failed_ = true;
    }
    LONG c = Commit();
    return rc != ERROR_SUCCESS ? rc : c;
}

LONG Session::DeleteValue(KeyId key, std::u16string_view name) {
    if (status_ != ERROR_SUCCESS) {
        return status_;
    }
    if (!ValidName(name)) {
        return ERROR_FILE_NOT_FOUND;
    }
    LONG rc = Begin();
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    {
        Stmt del("DELETE FROM reg_value WHERE key=?1 AND folded=?2");
        std::string folded = Folded(name);
        sqlite3_bind_int64(del.st, 1, key);
        sqlite3_bind_text(del.st, 2, folded.c_str(), -1, SQLITE_TRANSIENT);
        rc = StepDone(del.st);
        if (rc == ERROR_SUCCESS && sqlite3_changes(TheStore().db) == 0) {
            rc = Exists(key) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
        } else if (rc == ERROR_SUCCESS) {
            rc = Touch(key);
        } else {
            failed_ = true;
        }
    }
    if (rc != ERROR_SUCCESS) {
        failed_ = true; // nothing to keep
    }
    LONG c = Commit();
    return rc != ERROR_SUCCESS ? rc : c;
}

LONG Session::DeleteKey(KeyId parent, std::u16string_view path) {
    if (status_ != ERROR_SUCCESS) {
        return status_;
    }
    KeyId key = 0;
    LONG rc = Begin();
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    rc = path.empty() ? ERROR_INVALID_PARAMETER : Find(parent, path, key);
    if (rc == ERROR_SUCCESS) {
        Stmt q("SELECT 1 FROM reg_key WHERE parent=?1 LIMIT 1");
        sqlite3_bind_int64(q.st, 1, key);
        if (q.st && sqlite3_step(q.st) == SQLITE_ROW) {
            rc = ERROR_ACCESS_DENIED; // a key with subkeys is not deleted
        }
    }
    if (rc == ERROR_SUCCESS) {
        rc = DeleteTree(key);
    }
    if (rc != ERROR_SUCCESS) {
        failed_ = true;
    }
    LONG c = Commit();
    return rc != ERROR_SUCCESS ? rc : c;
}

LONG Session::DeleteTree(KeyId key) {
    if (status_ != ERROR_SUCCESS) {
        return status_;
    }
    LONG rc = Begin();
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    {
        Stmt dv("WITH RECURSIVE t(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM reg_key k "
                "JOIN t ON k.parent=t.id) DELETE FROM reg_value WHERE key IN t");
        sqlite3_bind_int64(dv.st, 1, key);
        rc = StepDone(dv.st);
    }
    if (rc == ERROR_SUCCESS) {
        Stmt dk("WITH RECURSIVE t(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM reg_key k "
                "JOIN t ON k.parent=t.id) DELETE FROM reg_key WHERE id IN t");
        sqlite3_bind_int64(dk.st, 1, key);
        rc = StepDone(dk.st);
    }
    if (rc != ERROR_SUCCESS) {
        failed_ = true;
    }
    LONG c = Commit();
    return rc != ERROR_SUCCESS ? rc : c;
}

LONG Session::Rename(KeyId key, std::u16string_view newName) {
    if (status_ != ERROR_SUCCESS) {
        return status_;
    }
    std::vector<std::u16string_view> parts;
    LONG rc = SplitPath(newName, parts);
    if (rc != ERROR_SUCCESS || parts.size() != 1) {
        return rc != ERROR_SUCCESS ? rc : ERROR_INVALID_PARAMETER;
    }
    rc = Begin();
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    {
        Stmt u("UPDATE reg_key SET name=?2, folded=?3 WHERE id=?1");
        std::string n = Utf8(parts[0]), folded = Folded(parts[0]);
        sqlite3_bind_int64(u.st, 1, key);
        sqlite3_bind_text(u.st, 2, n.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(u.st, 3, folded.c_str(), -1, SQLITE_TRANSIENT);
        int step = u.st ? sqlite3_step(u.st) : SQLITE_ERROR;
        rc = step == SQLITE_DONE         ? ERROR_SUCCESS
             : step == SQLITE_CONSTRAINT ? ERROR_ALREADY_EXISTS
                                         : ERROR_WRITE_FAULT;
        if (rc == ERROR_SUCCESS && sqlite3_changes(TheStore().db) == 0) {
            rc = ERROR_KEY_DELETED;
        }
    }
    if (rc != ERROR_SUCCESS) {
        failed_ = true;
    }
    LONG c = Commit();
    return rc != ERROR_SUCCESS ? rc : c;
}

LONG Session::SubKeyAt(KeyId key, DWORD index, std::u16string& name, std::int64_t* written) {
    if (status_ != ERROR_SUCCESS) {
        return status_;
    }
    Stmt q("SELECT name, written FROM reg_key WHERE parent=?1 ORDER BY folded LIMIT 1 OFFSET ?2");
    if (!q.st) {
        return ERROR_REGISTRY_CORRUPT;
    }
    sqlite3_bind_int64(q.st, 1, key);
    sqlite3_bind_int64(q.st, 2, index);
    if (sqlite3_step(q.st) != SQLITE_ROW) {
        return Exists(key) ? ERROR_NO_MORE_ITEMS : ERROR_KEY_DELETED;
    }
    name = Utf16(sqlite3_column_text(q.st, 0), sqlite3_column_bytes(q.st, 0));
    if (written) {
        *written = sqlite3_column_int64(q.st, 1);
    }
    return ERROR_SUCCESS;
}

LONG Session::ValueAt(KeyId key, DWORD index, std::u16string& name, DWORD& type,
                      std::string* data) {
    if (status_ != ERROR_SUCCESS) {
        return status_;
    }
    Stmt q("SELECT name, type, data FROM reg_value WHERE key=?1 ORDER BY id LIMIT 1 OFFSET ?2");
    if (!q.st) {
        return ERROR_REGISTRY_CORRUPT;
    }
    sqlite3_bind_int64(q.st, 1, key);
    sqlite3_bind_int64(q.st, 2, index);
    if (sqlite3_step(q.st) != SQLITE_ROW) {
        return Exists(key) ? ERROR_NO_MORE_ITEMS : ERROR_KEY_DELETED;
    }
    name = Utf16(sqlite3_column_text(q.st, 0), sqlite3_column_bytes(q.st, 0));
    type = static_cast<DWORD>(sqlite3_column_int64(q.st, 1));
    if (data) {
        const void* blob = sqlite3_column_blob(q.st, 2);
        int bytes = sqlite3_column_bytes(q.st, 2);
        data->assign(blob ? static_cast<const char*>(blob) : "", blob ? bytes : 0);
    }
    return ERROR_SUCCESS;
}

LONG Session::Info(KeyId key, KeyInfo& info) {
    if (status_ != ERROR_SUCCESS) {
        return status_;
    }
    info = KeyInfo();
    {
        Stmt q("SELECT written FROM reg_key WHERE id=?1");
        sqlite3_bind_int64(q.st, 1, key);
        if (!q.st || sqlite3_step(q.st) != SQLITE_ROW) {
            return ERROR_KEY_DELETED;
        }
        info.written = sqlite3_column_int64(q.st, 0);
    }
    // Lengths in UTF-16 units: count them from the stored UTF-8 names.
    {
        Stmt q("SELECT name FROM reg_key WHERE parent=?1");
        sqlite3_bind_int64(q.st, 1, key);
        while (q.st && sqlite3_step(q.st) == SQLITE_ROW) {
            ++info.subKeys;
            auto n = Utf16(sqlite3_column_text(q.st, 0), sqlite3_column_bytes(q.st, 0));
            info.maxSubKeyLen = std::max<DWORD>(info.maxSubKeyLen, static_cast<DWORD>(n.size()));
        }
    }
    {
        Stmt q("SELECT name, length(data) FROM reg_value WHERE key=?1");
        sqlite3_bind_int64(q.st, 1, key);
        while (q.st && sqlite3_step(q.st) == SQLITE_ROW) {
            ++info.values;
            auto n = Utf16(sqlite3_column_text(q.st, 0), sqlite3_column_bytes(q.st, 0));
            info.maxValueNameLen =
                std::max<DWORD>(info.maxValueNameLen, static_cast<DWORD>(n.size()));
            info.maxValueLen = std::max<DWORD>(info.maxValueLen,
                                               static_cast<DWORD>(sqlite3_column_int64(q.st, 1)));
        }
    }
    return ERROR_SUCCESS;
}

std::u16string Session::GetString(KeyId key, std::u16string_view name,
                                  std::u16string_view fallback) {
    DWORD type = 0;
    std::string data;
    if (GetValue(key, name, type, data) != ERROR_SUCCESS) {
        return std::u16string(fallback);
    }
    std::u16string text(data.size() / 2, u'\0');
    std::memcpy(text.data(), data.data(), text.size() * 2);
    size_t end = text.find(u'\0');
    if (end != std::u16string::npos) {
        text.resize(end);
    }
    return text;
}

DWORD Session::GetDword(KeyId key, std::u16string_view name, DWORD fallback) {
    DWORD type = 0;
    std::string data;
    if (GetValue(key, name, type, data) != ERROR_SUCCESS || data.size() != 4) {
        return fallback;
    }
    DWORD v = 0;
    std::memcpy(&v, data.data(), 4);
    return v;
}

LONG Session::SetString(KeyId key, std::u16string_view name, std::u16string_view text, DWORD type) {
    std::u16string t(text);
    return SetValue(key, name, type, t.c_str(), (t.size() + 1) * 2);
}

LONG Session::SetDword(KeyId key, std::u16string_view name, DWORD value) {
    return SetValue(key, name, 4, &value, 4);
}

} // namespace zelp::platform::regstore
