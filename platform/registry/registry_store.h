// The registry database of a machine root (<root>/registry.db): a tree of
// keys with typed values, shared by every process of the machine.  Used by
// the registry functions and by the spooler, which keeps its printers and
// drivers under the machine's keys.  Internal to the platform library.
#pragma once

#include "platform/kernel/types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zelp::platform::regstore {

using KeyId = std::int64_t;

inline constexpr const char* kDatabaseFile = "registry.db";

// Names of the tree roots: the machine hive, each user's hive and the
// machine hive of each print server that printers here are connected to.
inline constexpr std::u16string_view kMachineRoot = u"MACHINE";
std::u16string UserRoot(std::u16string_view userName);
std::u16string ServerRoot(std::u16string_view serverName);

struct KeyInfo {
    DWORD subKeys = 0;
    DWORD maxSubKeyLen = 0; // characters
    DWORD values = 0;
    DWORD maxValueNameLen = 0; // characters
    DWORD maxValueLen = 0;     // bytes
    std::int64_t written = 0;  // FILETIME ticks
};

// Splits a key path into its names.  Refuses a leading backslash, empty or
// too long names and text that is not valid UTF-16; one trailing backslash
// is allowed.
LONG SplitPath(std::u16string_view path, std::vector<std::u16string_view>& parts);

// Exclusive use of the store for one call: holds the process lock and the
// database of the current machine root.  A session that writes wraps its
// changes in Begin()/Commit(); a session ended without Commit() rolls back.
class Session {
  public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // ERROR_SUCCESS when the database is open.
    LONG status() const { return status_; }
    // Changes whenever the store is reopened for another machine root, so
    // that handles of an earlier machine are recognised as stale.
    std::uint64_t generation() const;

    LONG Begin();
    LONG Commit();

    // What the session reads now is what it read before as long as this
    // number stays the same (0: nothing may be kept).  Answers built from
    // the store can be kept under it.
    std::uint64_t CacheEpoch();

    // The key of a root, created when asked.
    LONG Root(std::u16string_view rootName, bool create, KeyId& out);
    // A key below parent by path (empty path: parent itself).
    LONG Find(KeyId parent, std::u16string_view path, KeyId& out);
    LONG Create(KeyId parent, std::u16string_view path, KeyId& out, bool& created);
    bool Exists(KeyId key);
    LONG Name(KeyId key, std::u16string& name);

    LONG GetValue(KeyId key, std::u16string_view name, DWORD& type, std::string& data);
    LONG SetValue(KeyId key, std::u16string_view name, DWORD type, const void* data,
                  std::size_t size);
    LONG DeleteValue(KeyId key, std::u16string_view name);

    // Deletes the key at path below parent; refused while it has subkeys.
    LONG DeleteKey(KeyId parent, std::u16string_view path);
    // Deletes a key with everything below it.
    LONG DeleteTree(KeyId key);
    // Gives a key another name under the same parent.
    LONG Rename(KeyId key, std::u16string_view newName);

    LONG SubKeyAt(KeyId key, DWORD index, std::u16string& name, std::int64_t* written);
    LONG ValueAt(KeyId key, DWORD index, std::u16string& name, DWORD& type, std::string* data);
    LONG Info(KeyId key, KeyInfo& info);

    // Typed helpers for the spooler's records (missing values give fallback).
    std::u16string GetString(KeyId key, std::u16string_view name,
                             std::u16string_view fallback = {});
    DWORD GetDword(KeyId key, std::u16string_view name, DWORD fallback = 0);
    LONG SetString(KeyId key, std::u16string_view name, std::u16string_view text,
                   DWORD type = 1 /* REG_SZ */);
    LONG SetDword(KeyId key, std::u16string_view name, DWORD value);

  private:
    LONG Touch(KeyId key);
    LONG ReadValue(KeyId key, const std::string& folded, DWORD& type, std::string& data);
    LONG status_;
    int depth_ = 0;
    bool failed_ = false;
    bool inBatch_ = false; // the write began inside a batch, as a savepoint of it
};

// One change of this process made of several sessions: every write of the
// sessions while it lasts goes into one write transaction, kept whole by
// Commit() or not at all.  A session's failed write is undone alone (a
// savepoint), as it would be outside the batch.  Holds the store's lock,
// so the thread that made it is the only one that reaches the store until
// it ends.  Batches nest: the outermost one commits.  Where the batch
// cannot begin, the sessions write one by one, as without it.
class Batch {
  public:
    Batch();
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    // Keeps the batch's changes: ERROR_SUCCESS, or why nothing was kept
    // (ERROR_DISK_FULL when the disk has no room for them).
    LONG Commit();

  private:
    bool open_ = false; // this batch began the transaction
    bool done_ = false;
};

// Runs work that follows a change of the store (removing the files its
// records named) once that change is kept: at once outside a batch, at the
// batch's commit inside one, and never when the batch is undone.
void AfterCommit(std::function<void()> work);

// FILETIME ticks of now.
std::int64_t NowTicks();

} // namespace zelp::platform::regstore
