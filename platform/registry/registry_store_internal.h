// What the facets of the registry store share: the process's connection
// with its caches, statements and read transactions, and names as the
// database holds them.  Internal to the platform library.
#pragma once

#include "platform/kernel/types.h"
#include "platform/registry/registry_store.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zelp::platform::regstore::store_detail {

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
    // Batches open (their write transaction), and why the batch can no
    // longer be kept (ERROR_SUCCESS while it can).
    int batches = 0;
    LONG batchLost = ERROR_SUCCESS;
    // What follows the batch's commit (AfterCommit).
    std::vector<std::function<void()>> afterCommit;
};

// The store of this process.
Store& TheStore();
// The cache, when the open read transaction (or a call that found the
// change count unchanged) may use it.
Store::ReadCache* UsableCache(Store& s);
// A key's id and a name or path below it, folded, as bytes: no conversion
// of the text, so that a hit costs one pass over it.
std::string CacheKey(KeyId id, std::u16string_view name);
// A cached prepared statement, reset and cleared for use.
sqlite3_stmt* Prepare(const char* sql);
// The statements of one session outside a write transaction share one read
// transaction: opened before the first of them, so that the store's locks
// are taken once per call rather than once per statement, and ended with
// the session (or before the session begins to write).
// forStatement: a statement is about to run, so a call answered from the
// cache so far needs its read transaction now.
void BeginRead(bool forStatement = false);
// A write outside a write transaction, inside the session's read one.
void NoteWrite(Store& s);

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

// Names as the database holds them: UTF-8, folded for comparison, and back.
std::string Utf8(std::u16string_view text);
std::string Folded(std::u16string_view text);
std::u16string Utf16(const unsigned char* text, int bytes);
// A name a key or value may have: valid UTF-16 without a null.
bool ValidName(std::u16string_view name);
// The registry error of a statement's step.
LONG StepDone(sqlite3_stmt* st);
// Whether a failed SQLite call failed for want of disk space.
bool NoSpace(int rc, sqlite3* db);

} // namespace zelp::platform::regstore::store_detail
