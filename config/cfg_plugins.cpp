// The plug-in list: memory of the lists, the registry source and the
// install-path checks.  The ini source is in cfg_plugins_ini.cpp.
#include "config/cfg_plugins.h"
#include "config/cfg_paths.h"
#include "config/cfg_plugins_text.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/text.h"

#include <cstring>
#include <string>

namespace {

// Subkey names are enumerated with room for 250 bytes and a terminator.
constexpr DWORD kIdBufferChars = kCfgPluginTextMax + 1;
// String values are read with room for 251 characters and a terminator.
constexpr DWORD kValueBufferChars = kCfgPluginTextMax + 2;

// The category key (with an id: the id's key), opened for reading only.
bool OpenPluginKey(const char* category, const char* id, HKEY* key) {
    // With category "iZELPFilter" and id "Foo" the path becomes the machine key, then
    // "\iZELPFilter\Foo". A category or id that fails to convert returns false before the registry
    // is touched, so the caller must not close the key after false.
    std::u16string path = kCfgPluginRegistryKey;
    std::u16string part;
    if (!CfgAnsiToWide(category, part)) {
        return false;
    }
    path += u'\\';
    path += part;
    if (id) {
        if (!CfgAnsiToWide(id, part)) {
            return false;
        }
        path += u'\\';
        path += part;
    }
    return RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, key) == ERROR_SUCCESS;
}

// A missing value, another type and a wrong size all read as 0, so callers cannot tell an absent
// flag from one stored as 0.
DWORD ReadRegistryDword(HKEY key, const WCHAR* valueName) {
    DWORD value = 0;
    DWORD type = 0;
    DWORD size = sizeof value;
    if (RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value) {
        return 0;
    }
    return value;
}

} // namespace

// --- Memory ----------------------------------------------------------------------

void CfgFreeIfSet(void* block) {
    if (block) {
        GlobalFree(block);
    }
}

// Releases the texts but not the record itself, so it serves both records on the stack and those
// in a list, whose blocks CfgFreePluginList frees afterwards.
void CfgClearPluginRecord(PluginRecord* record) {
    if (!record) {
        return;
    }
    CfgFreeIfSet(record->id);
    CfgFreeIfSet(record->name);
    CfgFreeIfSet(record->installPath);
    *record = PluginRecord{};
}

void CfgFreePluginList(PluginList* list) {
    if (!list) {
        return;
    }
    if (list->records) {
        // The count is raised after an entry is stored, so a list abandoned halfway through
        // building can be freed here too.
        for (DWORD i = 0; i < list->count; ++i) {
            CfgClearPluginRecord(list->records[i]);
            CfgFreeIfSet(list->records[i]);
        }
        GlobalFree(list->records);
    }
    GlobalFree(list);
}

void CfgFreePluginIdList(PluginIdList* list) {
    if (!list) {
        return;
    }
    if (list->ids) {
        for (DWORD i = 0; i < list->count; ++i) {
            CfgFreeIfSet(list->ids[i]);
        }
        GlobalFree(list->ids);
    }
    GlobalFree(list);
}

char* CfgCopyPluginText(const char* text, size_t length) {
    // GPTR zeroes the block, so the extra byte is already the terminator. Length 0 gives a
    // one-byte block holding the empty text, which keeps null free to mean out of memory.
    auto* copy = static_cast<char*>(GlobalAlloc(GPTR, length + 1));
    if (copy && length) {
        std::memcpy(copy, text, length);
    }
    return copy;
}

namespace {
// Replaces the array of count entries by one with room for one more, the
// old entries kept; false (nothing changed) when memory runs out.
template <class T> bool GrowArray(T*& array, DWORD count) {
    auto* grown = static_cast<T*>(GlobalAlloc(GPTR, (count + 1) * sizeof(T)));
    if (!grown) {
        return false;
    }
    if (count) {
        std::memcpy(grown, array, count * sizeof(T));
    }
    // The old array goes after its entries were copied. The entries are pointers, so the texts
    // they point to simply change arrays and must not be freed here.
    CfgFreeIfSet(array);
    array = grown;
    return true;
}
} // namespace

// A list created here stays in *list with count 0 when a later allocation fails, so the caller has
// to free it even after false.
bool CfgAppendPluginId(PluginIdList** list, const char* id, size_t length) {
    if (!*list) {
        *list = static_cast<PluginIdList*>(GlobalAlloc(GPTR, sizeof(PluginIdList)));
        if (!*list) {
            return false;
        }
    }
    PluginIdList* ids = *list;
    char* copy = CfgCopyPluginText(id, length);
    // The copy is made before the array grows, and the count changes after both worked. When
    // growing fails, the unused copy is freed and the existing ids stay in place.
    if (!copy || !GrowArray(ids->ids, ids->count)) {
        CfgFreeIfSet(copy);
        return false;
    }
    ids->ids[ids->count++] = copy;
    return true;
}

// The move copies the three text pointers and then zeroes the source, which leaves one owner.
// Clearing the caller's record after success therefore frees nothing that the list holds.
bool CfgAppendPluginRecord(PluginList* list, PluginRecord* record) {
    auto* copy = static_cast<PluginRecord*>(GlobalAlloc(GPTR, sizeof(PluginRecord)));
    if (!copy || !GrowArray(list->records, list->count)) {
        CfgFreeIfSet(copy);
        return false;
    }
    *copy = *record;
    *record = PluginRecord{};
    list->records[list->count++] = copy;
    return true;
}

// --- Text ---------------------------------------------------------------------------

bool CfgAnsiToWide(const char* text, std::u16string& wide) {
    wide.clear();
    if (!text) {
        return false;
    }
    // Empty text is a valid result, unlike null, and needs no call to the converter.
    if (!text[0]) {
        return true;
    }
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 0) {
        return false;
    }
    wide.resize(static_cast<size_t>(n));
    if (MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), n) != n) {
        return false;
    }
    // The length -1 makes the converter count the terminator: "abc" gives n = 4, and the string is
    // cut to 3 so that its size matches the text.
    wide.resize(static_cast<size_t>(n - 1));
    return true;
}

BOOL CfgIsPluginIdListed(const PluginIdList* list, const char* id) {
    if (!list || !id) {
        return FALSE;
    }
    // Both ids are compared as UTF-16 through lstrcmpiW, so case is also ignored for letters
    // outside ASCII. A listed id that does not convert is passed over.
    std::u16string wanted, listed;
    if (!CfgAnsiToWide(id, wanted)) {
        return FALSE;
    }
    for (DWORD i = 0; i < list->count; ++i) {
        if (CfgAnsiToWide(list->ids[i], listed) && lstrcmpiW(listed.c_str(), wanted.c_str()) == 0) {
            return TRUE;
        }
    }
    return FALSE;
}

// --- Install paths --------------------------------------------------------------------

namespace {
bool IsBadPathChar(WCHAR c) {
    return c < 0x20 || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>' || c == u'|' ||
           c == u'/' || c == u':';
}

// Every backslash-separated component from start on is a plain name: not
// empty, not made of dots and blanks only, no character a file name cannot
// have.
bool PlainComponents(const WCHAR* start) {
    bool content = false; // the component has a character other than '.' or ' '
    DWORD length = 0;
    for (const WCHAR* p = start;; ++p) {
        if (*p == u'\\' || *p == 0) {
            // In "a\..\b" the second component has length 2 but no content, so the path is
            // refused. "a\\b" and a trailing backslash fail on length 0, while "..a" passes
            // because of its letter.
            if (length == 0 || !content) {
                return false;
            }
            if (*p == 0) {
                return true;
            }
            length = 0;
            content = false;
            continue;
        }
        if (IsBadPathChar(*p)) {
            return false;
        }
        content = content || (*p != u'.' && *p != u' ');
        ++length;
    }
}
} // namespace

BOOL CfgIsPluginFilePath(const WCHAR* path) {
    if (!path || !CfgIsPlainLocalPath(path)) {
        return FALSE;
    }
    // The first three characters are the drive, colon and backslash already checked above. They
    // are skipped because PlainComponents refuses any colon; "C:\" alone leaves an empty component
    // and fails.
    return PlainComponents(path + 3) ? TRUE : FALSE;
}

BOOL CfgIsPluginRelativePath(const WCHAR* path) {
    if (!path || path[0] == 0 || path[0] == u'\\') {
        return FALSE;
    }
    // A drive such as "C:" fails on its colon and ".." for lack of content, so the caller can
    // append the path to a folder without leaving it.
    return PlainComponents(path) ? TRUE : FALSE;
}

// --- Registry source ----------------------------------------------------------------

char* CfgReadRegistryText(HKEY key, const WCHAR* valueName, bool* outOfMemory) {
    WCHAR value[kValueBufferChars] = {};
    DWORD type = 0;
    DWORD size = sizeof value - sizeof(WCHAR);
    // REG_EXPAND_SZ text is taken as stored, with its variables unexpanded. A value too large for
    // the buffer makes the query fail and gives null.
    if (RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<LPBYTE>(value), &size) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return nullptr;
    }
    // Registry strings may lack a terminator. The query may fill at most 251 of the 252
    // characters, so this index is at most 251 and stays inside the array.
    value[size / sizeof(WCHAR)] = 0;
    std::string ansi;
    // The limit counts ANSI bytes, not characters: in a double-byte code page 200 characters can
    // need 400 bytes and are refused.
    if (!CfgWideToAnsi(value, ansi) || ansi.size() > kCfgPluginTextMax) {
        return nullptr;
    }
    char* copy = CfgCopyPluginText(ansi.data(), ansi.size());
    // The flag is set but never cleared, so one flag can collect the outcome of several reads. It
    // also separates lack of memory from a missing value, as both return null.
    if (!copy && outOfMemory) {
        *outOfMemory = true;
    }
    return copy;
}

bool CfgWideToAnsi(const WCHAR* wide, std::string& text) {
    text.clear();
    if (!wide) {
        return false;
    }
    if (!wide[0]) {
        return true;
    }
    const int n = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) {
        return false;
    }
    text.resize(static_cast<size_t>(n));
    if (WideCharToMultiByte(CP_ACP, 0, wide, -1, text.data(), n, nullptr, nullptr) != n) {
        return false;
    }
    text.resize(static_cast<size_t>(n - 1));
    return true;
}

BOOL CfgListRegistryPluginIds(const char* category, PluginIdList** ids) {
    if (!ids) {
        return FALSE;
    }
    *ids = nullptr;
    HKEY key = nullptr;
    // A key that cannot be opened counts as an empty source, not a failure, so the ini can still
    // supply plug-ins.
    if (!category || !OpenPluginKey(category, nullptr, &key)) {
        return TRUE;
    }
    DWORD subkeys = 0;
    bool ok = true;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
        for (DWORD i = 0; i < subkeys && ok; ++i) {
            char name[kIdBufferChars] = {};
            DWORD chars = kIdBufferChars;
            const LSTATUS rc =
                RegEnumKeyExA(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr);
            // The subkey count was taken before the loop; this ends it early if keys have been
            // removed since.
            if (rc == ERROR_NO_MORE_ITEMS) {
                break;
            }
            if (rc != ERROR_SUCCESS || chars == 0 || chars > kCfgPluginTextMax) {
                continue; // longer names are skipped
            }
            ok = CfgAppendPluginId(ids, name, chars);
        }
    }
    RegCloseKey(key);
    if (!ok) {
        // Frees the ids gathered so far, and also a list that was created but never received an
        // id.
        CfgFreePluginIdList(*ids);
        *ids = nullptr;
        return FALSE;
    }
    return TRUE;
}

BOOL CfgAddRegistryPlugins(PluginList* list, const char* category, const PluginIdList* ids) {
    if (!list || !ids) {
        return TRUE;
    }
    for (DWORD i = 0; i < ids->count; ++i) {
        HKEY key = nullptr;
        if (!OpenPluginKey(category, ids->ids[i], &key)) {
            continue; // an entry that cannot be read is not listed
        }
        bool outOfMemory = false;
        PluginRecord record{};
        record.id = CfgCopyPluginText(ids->ids[i], std::strlen(ids->ids[i]));
        // This assignment must come before the reads below, which can set the flag but do not
        // reset it.
        outOfMemory = record.id == nullptr;
        record.name = CfgReadRegistryText(key, u"Name", &outOfMemory);
        record.installPath = CfgReadRegistryText(key, u"InstallPath", &outOfMemory);
        record.forceRaw = ReadRegistryDword(key, u"ForceRAW");
        record.perPrinter = ReadRegistryDword(key, u"PerPrinter");
        RegCloseKey(key);
        if (record.installPath) {
            std::u16string path;
            // The check runs on the ANSI copy that the record keeps, converted back, rather than
            // on the registry's own text. A refused path is dropped, but the plug-in stays listed
            // without one.
            if (!CfgAnsiToWide(record.installPath, path) || !CfgIsPluginFilePath(path.c_str())) {
                CfgFreeIfSet(record.installPath);
                record.installPath = nullptr;
            }
        }
        // Records appended for earlier ids stay in the list on failure; the caller releases them
        // with it.
        if (outOfMemory || !CfgAppendPluginRecord(list, &record)) {
            CfgClearPluginRecord(&record);
            return FALSE;
        }
    }
    return TRUE;
}

// --- The list ---------------------------------------------------------------------------

PluginList* CfgListPlugins(const char* category, const char* driverDirectory) {
    if (!category || !driverDirectory) {
        return nullptr;
    }
    const std::string iniPath = std::string(driverDirectory) + "\\" + kCfgPluginIniName;
    PluginIdList* registryIds = nullptr;
    PluginIdList* iniIds = nullptr;
    PluginList* list = nullptr;
    // The registry ids come first because the ini pass needs them to leave out ids already listed
    // there. Each step runs only if the one before it succeeded.
    bool ok = CfgListRegistryPluginIds(category, &registryIds) &&
              CfgListIniPluginIds(category, iniPath.c_str(), registryIds, &iniIds);
    // Without ids from either source the list stays null and is returned so. If ids exist but none
    // of their entries can be read, the result is a list with count 0, so callers should handle
    // both.
    if (ok && (registryIds || iniIds)) {
        list = static_cast<PluginList*>(GlobalAlloc(GPTR, sizeof(PluginList)));
        ok = list != nullptr && CfgAddRegistryPlugins(list, category, registryIds) &&
             CfgAddIniPlugins(list, iniPath.c_str(), driverDirectory, iniIds);
    }
    // The records hold their own copies of the ids, so both id lists can go on success and failure
    // alike.
    CfgFreePluginIdList(registryIds);
    CfgFreePluginIdList(iniIds);
    if (!ok) {
        CfgFreePluginList(list);
        return nullptr;
    }
    return list;
}
