// Keys and values of the registry store: finding, making, naming,
// enumerating and deleting keys, and reading and writing their values.
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/registry/registry_store.h"
#include "platform/registry/registry_store_internal.h"

#include <cstring>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace zelp::platform::regstore {

using namespace store_detail;

// A cached id is used only when it is not 0; a 0 or a miss goes on to the query. When the root is
// missing and create is set, the row is inserted in a write transaction of its own and then read
// back. out is written only once an id has been found.
LONG Session::Root(std::u16string_view rootName, bool create, KeyId& out) {
    if (status_ != ERROR_SUCCESS) {
        return status_;
    }
    {
        // The inner block ends the lookup's statement before Begin(), so the query is reset and
        // holds no lock when the write starts.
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
        // OR IGNORE covers another process that made the same root between the lookup above and
        // this write. The insert then changes nothing and still counts as done.
        Stmt ins("INSERT OR IGNORE INTO reg_key(parent, name, folded, written) VALUES(0,?1,?2,?3)");
        std::string name = Utf8(rootName), folded = Folded(rootName);
        sqlite3_bind_text(ins.st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins.st, 2, folded.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(ins.st, 3, NowTicks());
        rc = StepDone(ins.st);
    }
    if (rc == ERROR_SUCCESS) {
        // The id is selected again rather than taken from sqlite3_last_insert_rowid(), which says
        // nothing about this root when the insert was ignored.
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
    // Commit() is reached on failure too, so that it pairs with the Begin() above. An error of the
    // write itself is returned in preference to what Commit() says.
    LONG c = Commit();
    return rc != ERROR_SUCCESS ? rc : c;
}

// Walks the path one name at a time, each id found becoming the parent of the next query. With
// parent 5 and a path of two names, the first query may give 9 and the second, below 9, gives 12;
// out is 12, and the cache holds 12 under parent 5 and the whole path, not under the single names.
// An empty path gives back parent without asking whether that key exists.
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
            // 0 records that the path was looked up before and not found, so repeated questions
            // about an absent key are answered without a query.
            if (it->second == 0) {
                return ERROR_FILE_NOT_FOUND;
            }
            out = it->second;
            return ERROR_SUCCESS;
        }
    }
    std::vector<std::u16string_view> parts;
    // A path that is refused returns here, before anything is put in the cache.
    LONG rc = SplitPath(path, parts);
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    KeyId cur = parent;
    for (auto part : parts) {
        // The statement is made anew for each name, so its destructor resets the shared prepared
        // query before the next level binds it again.
        Stmt q("SELECT id FROM reg_key WHERE parent=?1 AND folded=?2");
        if (!q.st) {
            return ERROR_REGISTRY_CORRUPT;
        }
        std::string folded = Folded(part);
        sqlite3_bind_int64(q.st, 1, cur);
        sqlite3_bind_text(q.st, 2, folded.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(q.st) != SQLITE_ROW) {
            if (cache) {
                // The miss is kept under the whole path, whichever of its names was the one not
                // found.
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

// Makes the missing keys along the path. With the first of three names present, the other two are
// inserted, created becomes true and out is the id of the last. An empty path gives parent and
// leaves created false. Unlike SetValue() it calls neither Begin() nor Commit(): a caller that
// wants all levels kept or none has to wrap the call. On an error out is left alone, though
// created may already be true for a level made earlier.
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
        // Looking up one name at a time lets the loop go on from the deepest key that exists. Only
        // a plain "not found" leads to an insert; other errors end the call.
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
            // The new id has to be read before another insert on this connection replaces it.
            next = sqlite3_last_insert_rowid(TheStore().db);
            // The Find() above may just have cached this name as missing, so the store must be
            // told of the write. An entry kept past it would go on hiding the new key.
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

// Both answers are cached, present and absent. A session whose database did not open answers
// false, so a caller that must tell the two apart checks status() first.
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
        // An id without a row means that the key was deleted after the caller obtained the id.
        return ERROR_KEY_DELETED;
    }
    name = Utf16(sqlite3_column_text(q.st, 0), sqlite3_column_bytes(q.st, 0));
    return ERROR_SUCCESS;
}

// Looks first in the cache that outlives the read transaction, then lets ReadValue() ask the
// snapshot or the database. type and data are written only on success. A missing key is not told
// apart from a missing value: both give ERROR_FILE_NOT_FOUND.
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
    // SetValue() refuses such names, so none can be stored, and the answer is "not found" rather
    // than a parameter error.
    if (!ValidName(name)) {
        return ERROR_FILE_NOT_FOUND;
    }
    LONG rc = ReadValue(key, Folded(name), type, data);
    // Only the two definite answers are kept. Another error may pass, so the next call has to ask
    // the database again.
    if (cache && (rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND)) {
        cache->values[cacheKey] = {rc, rc == ERROR_SUCCESS ? type : 0,
                                   rc == ERROR_SUCCESS ? data : std::string()};
    }
    return rc;
}

// Reads one value, but switches to loading the whole key when the same key is asked for twice
// running. For key 7 the first call runs the single query and sets lastKey; the second finds
// lastKey equal to 7 and loads all its values; the third is answered from the map. A read of key 8
// in between changes lastKey but leaves the map of key 7 in use.
LONG Session::ReadValue(KeyId key, const std::string& folded, DWORD& type, std::string& data) {
    Store& s = TheStore();
    if (s.reading && key == s.lastKey && key != s.cachedKey) {
        // A second value of the same key in one call: read all of them once.
        s.cachedValues.clear();
        // cachedKey is cleared before loading, so that a load that breaks off leaves no key paired
        // with a partly filled map. The call then falls through to the single query below.
        s.cachedKey = 0;
        Stmt all("SELECT folded, type, data FROM reg_value WHERE key=?1");
        if (all.st) {
            sqlite3_bind_int64(all.st, 1, key);
            int rc = SQLITE_ROW;
            while ((rc = sqlite3_step(all.st)) == SQLITE_ROW) {
                const unsigned char* valueName = sqlite3_column_text(all.st, 0);
                // A null name is treated as running out of memory and ends the load. Skipping the
                // row instead would make its value look absent.
                if (!valueName) {
                    rc = SQLITE_NOMEM;
                    break;
                }
                const void* blob = sqlite3_column_blob(all.st, 2);
                int bytes = sqlite3_column_bytes(all.st, 2);
                // SQLite returns a null pointer for an empty blob, so null becomes an empty string
                // here.
                s.cachedValues.emplace(
                    std::string(reinterpret_cast<const char*>(valueName),
                                sqlite3_column_bytes(all.st, 0)),
                    std::make_pair(
                        static_cast<DWORD>(sqlite3_column_int64(all.st, 1)),
                        std::string(blob ? static_cast<const char*>(blob) : "", blob ? bytes : 0)));
            }
            // Only SQLITE_DONE proves that every row was seen. The map may serve the key only
            // then, because a name missing from it is reported as not existing.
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
    // Outside a read transaction there is no snapshot that the values could belong to, so the key
    // is not remembered and no bulk load follows from it.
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

// Moves the key's time of last change, after reporting the write to the store. SetValue() and
// DeleteValue() call it inside their own transaction, so the time and the value are kept or undone
// together.
LONG Session::Touch(KeyId key) {
    NoteWrite(TheStore());
    Stmt u("UPDATE reg_key SET written=?2 WHERE id=?1");
    sqlite3_bind_int64(u.st, 1, key);
    sqlite3_bind_int64(u.st, 2, NowTicks());
    return StepDone(u.st);
}

// Inserts the value or overwrites the one whose name folds alike, and stamps the key, all in one
// transaction. A failure at any step sets failed_ before Commit().
LONG Session::SetValue(KeyId key, std::u16string_view name, DWORD type, const void* data,
                       std::size_t size) {
    if (status_ != ERROR_SUCCESS) {
        return status_;
    }
    // The size limit is the largest int, since sqlite3_bind_blob() takes its length as one and the
    // cast below must not change it.
    if (!ValidName(name) || name.size() > 16383 || size > 0x7FFFFFFF) {
        return ERROR_INVALID_PARAMETER;
    }
    LONG rc = Begin();
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    // Asked inside the write transaction, so that another process cannot delete the key between
    // this check and the insert.
    if (!Exists(key)) {
        rc = ERROR_KEY_DELETED;
    } else {
        // On a conflict only type and data change. The row keeps its id and the spelling of the
        // name first written, so a value that is overwritten keeps its place in ValueAt().
        Stmt up("INSERT INTO reg_value(key, name, folded, type, data) VALUES(?1,?2,?3,?4,?5) "
                "ON CONFLICT(key, folded) DO UPDATE SET type=excluded.type, data=excluded.data");
        std::string n = Utf8(name), folded = Folded(name);
        sqlite3_bind_int64(up.st, 1, key);
        sqlite3_bind_text(up.st, 2, n.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(up.st, 3, folded.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(up.st, 4, type);
        // A null pointer would bind SQL NULL, so an empty value is bound as "" with length 0 and
        // stored as an empty blob.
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

// Deletes by folded name and tells a missing value from a missing key. The key's time moves only
// when a row was really removed.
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
        // The count must be read before Touch() runs, whose UPDATE would replace it. With no row
        // removed, Exists() decides which of the two errors fits.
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

// The lookup, the subkey check and the deletion share one transaction, so no other process can add
// a subkey between the check and the deletion. DeleteTree() makes its own Begin() and Commit()
// pair inside this one.
LONG Session::DeleteKey(KeyId parent, std::u16string_view path) {
    if (status_ != ERROR_SUCCESS) {
        return status_;
    }
    KeyId key = 0;
    LONG rc = Begin();
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    // Find() answers an empty path with parent itself, so without this test an empty path would
    // delete the key that the caller passed as the parent.
    rc = path.empty() ? ERROR_INVALID_PARAMETER : Find(parent, path, key);
    if (rc == ERROR_SUCCESS) {
        // One row is enough to refuse, hence LIMIT 1.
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

// Both statements collect the ids of the subtree by starting from key and adding children until
// none are left: key 5 with child 6 and grandchild 7 gives 5, 6 and 7. The row counts are not
// looked at, so a key that is already gone counts as deleted.
LONG Session::DeleteTree(KeyId key) {
    if (status_ != ERROR_SUCCESS) {
        return status_;
    }
    LONG rc = Begin();
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    {
        // Values go first, because the subtree is found through the rows of reg_key. Once those
        // were deleted, the values of the lower keys could no longer be reached from here.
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

// Changes only the key's own row. Subkeys and values refer to the key by id, so they stay attached
// and open ids remain usable.
LONG Session::Rename(KeyId key, std::u16string_view newName) {
    if (status_ != ERROR_SUCCESS) {
        return status_;
    }
    std::vector<std::u16string_view> parts;
    LONG rc = SplitPath(newName, parts);
    // Exactly one name is allowed: an empty text gives none and an inner backslash gives several.
    // The name is taken from parts below rather than from newName, which may end in a backslash.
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
        // The step is judged here instead of by StepDone(), so that a constraint failure can be
        // reported as a name already taken by a sibling.
        rc = step == SQLITE_DONE         ? ERROR_SUCCESS
             : step == SQLITE_CONSTRAINT ? ERROR_ALREADY_EXISTS
                                         : ERROR_WRITE_FAULT;
        // An UPDATE that matches no row still succeeds in SQLite, so only the count shows that the
        // key is gone.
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

namespace {

// Steps a query for the row at `index` among a key's rows (?1 the key, ?2 the
// index): no more items past the last, or the key deleted.
LONG StepRowAt(Session& s, Stmt& q, KeyId key, DWORD index) {
    if (!q.st) {
        return ERROR_REGISTRY_CORRUPT;
    }
    sqlite3_bind_int64(q.st, 1, key);
    sqlite3_bind_int64(q.st, 2, index);
    if (sqlite3_step(q.st) != SQLITE_ROW) {
        // An empty result has two meanings. With three rows, index 3 gives ERROR_NO_MORE_ITEMS,
        // while any index below a deleted key gives ERROR_KEY_DELETED.
        return s.Exists(key) ? ERROR_NO_MORE_ITEMS : ERROR_KEY_DELETED;
    }
    return ERROR_SUCCESS;
}

} // namespace

// Subkeys are numbered from 0 in the order of their folded names. Each call runs the query afresh,
// so a key added or deleted between calls shifts the later indexes: a loop that deletes index 0
// and goes on to index 1 misses one. written may be null.
LONG Session::SubKeyAt(KeyId key, DWORD index, std::u16string& name, std::int64_t* written) {
    if (status_ != ERROR_SUCCESS) {
        return status_;
    }
    Stmt q("SELECT name, written FROM reg_key WHERE parent=?1 ORDER BY folded LIMIT 1 OFFSET ?2");
    if (LONG rc = StepRowAt(*this, q, key, index); rc != ERROR_SUCCESS) {
        return rc;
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
    // Ordering by row id gives the values a fixed sequence that does not depend on their names.
    // data may be null when the caller wants only the name and type.
    Stmt q("SELECT name, type, data FROM reg_value WHERE key=?1 ORDER BY id LIMIT 1 OFFSET ?2");
    if (LONG rc = StepRowAt(*this, q, key, index); rc != ERROR_SUCCESS) {
        return rc;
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

// Gathers the counts and the longest lengths by reading every subkey and value name. Values "A"
// with 2 bytes and "Port" with 10 give values 2, maxValueNameLen 4 and maxValueLen 10. Name
// lengths leave out a terminating null, so a caller sizing a buffer adds one.
LONG Session::Info(KeyId key, KeyInfo& info) {
    if (status_ != ERROR_SUCCESS) {
        return status_;
    }
    // Cleared first, because the loops below count up from 0 and a deleted key should leave no old
    // numbers behind.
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
        // length() of a blob counts bytes, so the data itself need not be fetched to find the
        // largest value.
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

// The stored type is not checked: the bytes of any value are taken as UTF-16. Every failure, not
// only a missing value, gives fallback.
std::u16string Session::GetString(KeyId key, std::u16string_view name,
                                  std::u16string_view fallback) {
    DWORD type = 0;
    std::string data;
    if (GetValue(key, name, type, data) != ERROR_SUCCESS) {
        return std::u16string(fallback);
    }
    // An odd last byte is dropped: 5 bytes give 2 characters.
    std::u16string text(data.size() / 2, u'\0');
    std::memcpy(text.data(), data.data(), text.size() * 2);
    // The text ends at the first null, which removes the terminator that SetString() stores. Of a
    // list of strings only the first is returned.
    size_t end = text.find(u'\0');
    if (end != std::u16string::npos) {
        text.resize(end);
    }
    return text;
}

DWORD Session::GetDword(KeyId key, std::u16string_view name, DWORD fallback) {
    DWORD type = 0;
    std::string data;
    // Any size but 4 gives fallback, since the copy below needs exactly 4 bytes. The type is not
    // looked at.
    if (GetValue(key, name, type, data) != ERROR_SUCCESS || data.size() != 4) {
        return fallback;
    }
    DWORD v = 0;
    std::memcpy(&v, data.data(), 4);
    return v;
}

LONG Session::SetString(KeyId key, std::u16string_view name, std::u16string_view text, DWORD type) {
    // A view need not end in a null, so the text is copied to get one. The terminator is stored
    // with it: "Hi" takes (2 + 1) * 2 = 6 bytes.
    std::u16string t(text);
    return SetValue(key, name, type, t.c_str(), (t.size() + 1) * 2);
}

LONG Session::SetDword(KeyId key, std::u16string_view name, DWORD value) {
    // 4 is REG_DWORD as well as the size. The bytes are stored in the machine's own order, which
    // GetDword() reads back the same way.
    return SetValue(key, name, 4, &value, 4);
}

} // namespace zelp::platform::regstore
