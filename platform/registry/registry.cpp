#include "platform/registry/registry.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"
#include "platform/registry/registry_store.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

using namespace zelp::platform;
using regstore::KeyId;
using regstore::Session;

namespace {

// An open key: the key, the rights it was opened with and its hive.
struct OpenKey {
    KeyId key = 0;
    REGSAM access = 0;
    bool machine = false;
    std::uint64_t generation = 0;
};

std::mutex gHandleLock;
std::unordered_map<std::uintptr_t, OpenKey>& Handles() {
    static auto* handles = new std::unordered_map<std::uintptr_t, OpenKey>();
    return *handles;
}
std::uintptr_t gNextHandle = 0x52450000; // values never come back after a close

constexpr REGSAM kWriteRights =
    KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;

bool MayWriteHive(bool machine) {
    return !machine || Facts().administrator;
}

// The rights granted for a request on a hive, or ERROR_ACCESS_DENIED.
LONG Grant(REGSAM desired, bool machine, REGSAM& granted) {
    desired &= ~(KEY_WOW64_64KEY | KEY_WOW64_32KEY);
    REGSAM rights =
        desired & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL | MAXIMUM_ALLOWED);
    if (desired & GENERIC_READ) {
        rights |= KEY_READ;
    }
    if (desired & GENERIC_WRITE) {
        rights |= KEY_WRITE;
    }
    if (desired & GENERIC_EXECUTE) {
        rights |= KEY_EXECUTE;
    }
    if (desired & GENERIC_ALL) {
        rights |= KEY_ALL_ACCESS;
    }
    if ((rights & kWriteRights) && !MayWriteHive(machine)) {
        return ERROR_ACCESS_DENIED;
    }
    if (desired & MAXIMUM_ALLOWED) {
        rights |= MayWriteHive(machine) ? KEY_ALL_ACCESS : KEY_READ;
    }
    granted = rights;
    return ERROR_SUCCESS;
}

bool IsPredefined(HKEY h) {
    return h == HKEY_LOCAL_MACHINE || h == HKEY_CURRENT_USER;
}

// Resolves a handle (predefined or opened) to its key.
LONG Resolve(Session& s, HKEY h, OpenKey& out) {
    if (s.status() != ERROR_SUCCESS) {
        return s.status();
    }
    if (h == HKEY_LOCAL_MACHINE || h == HKEY_CURRENT_USER) {
        bool machine = h == HKEY_LOCAL_MACHINE;
        std::u16string root =
            machine ? std::u16string(regstore::kMachineRoot) : regstore::UserRoot(Facts().userName);
        LONG rc = s.Root(root, true, out.key);
        if (rc != ERROR_SUCCESS) {
            return rc;
        }
        out.machine = machine;
        out.access = MayWriteHive(machine) ? KEY_ALL_ACCESS : KEY_READ;
        out.generation = s.generation();
        return ERROR_SUCCESS;
    }
    {
        std::lock_guard<std::mutex> lock(gHandleLock);
        auto it = Handles().find(reinterpret_cast<std::uintptr_t>(h));
        if (it == Handles().end() || it->second.generation != s.generation()) {
            return ERROR_INVALID_HANDLE;
        }
        out = it->second;
    }
    return s.Exists(out.key) ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

HKEY NewHandle(const OpenKey& key) {
    std::lock_guard<std::mutex> lock(gHandleLock);
    gNextHandle += 8;
    Handles().emplace(gNextHandle, key);
    return reinterpret_cast<HKEY>(gNextHandle);
}

std::u16string_view View(LPCWSTR text) {
    return text ? std::u16string_view(text) : std::u16string_view();
}

// The parent key of an open or create, and the child's handle record with the
// rights `samDesired` grants on it (its key still the parent's).
LONG ResolveChild(Session& s, HKEY hKey, REGSAM samDesired, OpenKey& parent, OpenKey& child) {
    LONG rc = Resolve(s, hKey, parent);
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    child = parent;
    return Grant(samDesired, parent.machine, child.access);
}

// An open or create of no subkey: the key itself, when its handle is good.
LONG SameKey(HKEY hKey, PHKEY phkResult) {
    Session s;
    OpenKey key;
    LONG rc = Resolve(s, hKey, key);
    *phkResult = rc == ERROR_SUCCESS ? hKey : nullptr;
    return rc;
}

LONG OpenCommon(HKEY hKey, LPCWSTR lpSubKey, REGSAM samDesired, PHKEY phkResult) {
    if (!phkResult) {
        return ERROR_INVALID_PARAMETER;
    }
    *phkResult = nullptr;
    Session s;
    OpenKey parent;
    OpenKey child;
    LONG rc = ResolveChild(s, hKey, samDesired, parent, child);
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    rc = s.Find(parent.key, View(lpSubKey), child.key);
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    *phkResult = NewHandle(child);
    return ERROR_SUCCESS;
}

// The value-out pattern of the query calls: the type, then the data when the
// buffer holds it (else ERROR_MORE_DATA), and the size either way.
LSTATUS CopyValueOut(DWORD type, const std::string& data, LPDWORD lpType, LPBYTE lpData,
                     LPDWORD lpcbData) {
    if (lpType) {
        *lpType = type;
    }
    DWORD size = static_cast<DWORD>(data.size());
    if (lpData && *lpcbData < size) {
        *lpcbData = size;
        return ERROR_MORE_DATA;
    }
    if (lpData && size) {
        std::memcpy(lpData, data.data(), size);
    }
    if (lpcbData) {
        *lpcbData = size;
    }
    return ERROR_SUCCESS;
}

// The name-out pattern of the enumeration calls: the name and its
// terminator when the buffer holds both (else ERROR_MORE_DATA), and the
// name's length in characters.
LSTATUS CopyNameOut(const std::u16string& name, LPWSTR out, LPDWORD chars) {
    if (*chars <= name.size()) {
        return ERROR_MORE_DATA;
    }
    std::memcpy(out, name.c_str(), (name.size() + 1) * sizeof(char16_t));
    *chars = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// Resolves a handle and checks that it was opened with the right the call needs.
LONG ResolveFor(Session& s, HKEY h, REGSAM need, OpenKey& out) {
    LONG rc = Resolve(s, h, out);
    if (rc == ERROR_SUCCESS && !(out.access & need)) {
        rc = ERROR_ACCESS_DENIED;
    }
    return rc;
}

} // namespace

extern "C" {

LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR, DWORD dwOptions,
                        REGSAM samDesired, const SECURITY_ATTRIBUTES*, PHKEY phkResult,
                        LPDWORD lpdwDisposition) {
    if (!phkResult || !lpSubKey || Reserved != 0 || (dwOptions & ~REG_OPTION_VOLATILE) != 0) {
        return ERROR_INVALID_PARAMETER;
    }
    *phkResult = nullptr;
    Session s;
    OpenKey parent;
    OpenKey child;
    LONG rc = ResolveChild(s, hKey, samDesired, parent, child);
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    rc = s.Begin();
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    rc = s.Find(parent.key, lpSubKey, child.key);
    bool created = false;
    if (rc == ERROR_FILE_NOT_FOUND) {
        rc = (parent.access & KEY_CREATE_SUB_KEY)
                 ? s.Create(parent.key, lpSubKey, child.key, created)
                 : ERROR_ACCESS_DENIED;
    }
    LONG c = s.Commit();
    if (rc == ERROR_SUCCESS) {
        rc = c;
    }
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    if (lpdwDisposition) {
        *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    }
    *phkResult = NewHandle(child);
    return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult) {
    if (phkResult && (!lpSubKey || !*lpSubKey)) {
        return SameKey(hKey, phkResult);
    }
    return RegCreateKeyExW(hKey, lpSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, MAXIMUM_ALLOWED,
                           nullptr, phkResult, nullptr);
}

LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
    return OpenCommon(hKey, lpSubKey, samDesired, phkResult);
}

LSTATUS RegOpenKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult) {
    if (phkResult && (!lpSubKey || !*lpSubKey)) {
        return SameKey(hKey, phkResult);
    }
    return OpenCommon(hKey, lpSubKey, MAXIMUM_ALLOWED, phkResult);
}

LSTATUS RegCloseKey(HKEY hKey) {
    if (IsPredefined(hKey)) {
        return ERROR_SUCCESS;
    }
    std::lock_guard<std::mutex> lock(gHandleLock);
    return Handles().erase(reinterpret_cast<std::uintptr_t>(hKey)) ? ERROR_SUCCESS
                                                                   : ERROR_INVALID_HANDLE;
}

LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                         LPBYTE lpData, LPDWORD lpcbData) {
    if (lpReserved || (lpData && !lpcbData)) {
        return ERROR_INVALID_PARAMETER;
    }
    Session s;
    OpenKey key;
    LONG rc = ResolveFor(s, hKey, KEY_QUERY_VALUE, key);
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    DWORD type = 0;
    std::string data;
    rc = s.GetValue(key.key, View(lpValueName), type, data);
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    return CopyValueOut(type, data, lpType, lpData, lpcbData);
}

LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType,
                       const BYTE* lpData, DWORD cbData) {
    if (Reserved != 0 || (!lpData && cbData != 0)) {
        return ERROR_INVALID_PARAMETER;
    }
    Session s;
    OpenKey key;
    LONG rc = ResolveFor(s, hKey, KEY_SET_VALUE, key);
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    return s.SetValue(key.key, View(lpValueName), dwType, lpData, cbData);
}

LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
    Session s;
    OpenKey key;
    LONG rc = ResolveFor(s, hKey, KEY_SET_VALUE, key);
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    return s.DeleteValue(key.key, View(lpValueName));
}

LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
    if (!lpSubKey || !*lpSubKey) {
        return ERROR_INVALID_PARAMETER;
    }
    Session s;
    OpenKey key;
    LONG rc = Resolve(s, hKey, key);
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    if (!MayWriteHive(key.machine)) {
        return ERROR_ACCESS_DENIED;
    }
    return s.DeleteKey(key.key, lpSubKey);
}

LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName,
                      LPDWORD lpReserved, LPWSTR lpClass, LPDWORD lpcchClass,
                      PFILETIME lpftLastWriteTime) {
    if (!lpName || !lpcchName || lpReserved || (lpClass && !lpcchClass)) {
        return ERROR_INVALID_PARAMETER;
    }
    Session s;
    OpenKey key;
    LONG rc = ResolveFor(s, hKey, KEY_ENUMERATE_SUB_KEYS, key);
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    std::u16string name;
    std::int64_t written = 0;
    rc = s.SubKeyAt(key.key, dwIndex, name, &written);
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    rc = CopyNameOut(name, lpName, lpcchName);
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    if (lpClass) {
        if (*lpcchClass < 1) {
            return ERROR_MORE_DATA;
        }
        lpClass[0] = u'\0';
        *lpcchClass = 0;
    }
    if (lpftLastWriteTime) {
        lpftLastWriteTime->dwLowDateTime = static_cast<DWORD>(written);
        lpftLastWriteTime->dwHighDateTime = static_cast<DWORD>(written >> 32);
    }
    return ERROR_SUCCESS;
}

LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName,
                      LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    if (!lpValueName || !lpcchValueName || lpReserved || (lpData && !lpcbData)) {
        return ERROR_INVALID_PARAMETER;
    }
    Session s;
    OpenKey key;
    LONG rc = ResolveFor(s, hKey, KEY_QUERY_VALUE, key);
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    std::u16string name;
    DWORD type = 0;
    std::string data;
    rc = s.ValueAt(key.key, dwIndex, name, type, &data);
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    rc = CopyNameOut(name, lpValueName, lpcchValueName);
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    return CopyValueOut(type, data, lpType, lpData, lpcbData);
}

LSTATUS RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                         LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                         LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                         LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime) {
    if (lpReserved || (lpClass && !lpcchClass)) {
        return ERROR_INVALID_PARAMETER;
    }
    Session s;
    OpenKey key;
    LONG rc = ResolveFor(s, hKey, KEY_QUERY_VALUE, key);
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    regstore::KeyInfo info;
    rc = s.Info(key.key, info);
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    if (lpClass) {
        if (*lpcchClass < 1) {
            *lpcchClass = 0;
            return ERROR_MORE_DATA;
        }
        lpClass[0] = u'\0';
    }
    if (lpcchClass) {
        *lpcchClass = 0;
    }
    if (lpcSubKeys) {
        *lpcSubKeys = info.subKeys;
    }
    if (lpcbMaxSubKeyLen) {
        *lpcbMaxSubKeyLen = info.maxSubKeyLen;
    }
    if (lpcbMaxClassLen) {
        *lpcbMaxClassLen = 0;
    }
    if (lpcValues) {
        *lpcValues = info.values;
    }
    if (lpcbMaxValueNameLen) {
        *lpcbMaxValueNameLen = info.maxValueNameLen;
    }
    if (lpcbMaxValueLen) {
        *lpcbMaxValueLen = info.maxValueLen;
    }
    if (lpcbSecurityDescriptor) {
        *lpcbSecurityDescriptor = 0;
    }
    if (lpftLastWriteTime) {
        lpftLastWriteTime->dwLowDateTime = static_cast<DWORD>(info.written);
        lpftLastWriteTime->dwHighDateTime = static_cast<DWORD>(info.written >> 32);
    }
    return ERROR_SUCCESS;
}

LSTATUS RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                      LPSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
    if (!lpName || !lpcchName || lpReserved || (lpClass && !lpcchClass)) {
        return ERROR_INVALID_PARAMETER;
    }
    char16_t wide[ZELP_REG_MAX_KEY_NAME + 1];
    DWORD cch = ZELP_REG_MAX_KEY_NAME + 1;
    LONG rc =
        RegEnumKeyExW(hKey, dwIndex, wide, &cch, nullptr, nullptr, nullptr, lpftLastWriteTime);
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    int bytes =
        WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(cch), nullptr, 0, nullptr, nullptr);
    if (cch != 0 && bytes <= 0) {
        return ERROR_NO_UNICODE_TRANSLATION;
    }
    if (*lpcchName <= static_cast<DWORD>(bytes)) {
        return ERROR_MORE_DATA;
    }
    if (bytes > 0) {
        WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(cch), lpName, bytes, nullptr,
                            nullptr);
    }
    lpName[bytes] = '\0';
    *lpcchName = static_cast<DWORD>(bytes);
    if (lpClass) {
        if (*lpcchClass < 1) {
            return ERROR_MORE_DATA;
        }
        lpClass[0] = '\0';
        *lpcchClass = 0;
    }
    return ERROR_SUCCESS;
}

LSTATUS RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                         LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                         LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                         LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime) {
    if (lpReserved || (lpClass && !lpcchClass)) {
        return ERROR_INVALID_PARAMETER;
    }
    if (lpClass && *lpcchClass < 1) {
        *lpcchClass = 0;
        return ERROR_MORE_DATA;
    }
    LONG rc = RegQueryInfoKeyW(hKey, nullptr, nullptr, nullptr, lpcSubKeys, nullptr,
                               lpcbMaxClassLen, lpcValues, nullptr, lpcbMaxValueLen,
                               lpcbSecurityDescriptor, lpftLastWriteTime);
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    if (lpClass) {
        lpClass[0] = '\0';
    }
    if (lpcchClass) {
        *lpcchClass = 0;
    }
    // The longest names as the code page spells them.
    auto longest = [&](bool keys, DWORD& out) -> LONG {
        out = 0;
        Session s;
        OpenKey key;
        LONG r = Resolve(s, hKey, key);
        for (DWORD i = 0; r == ERROR_SUCCESS; ++i) {
            std::u16string name;
            DWORD type = 0;
            r = keys ? s.SubKeyAt(key.key, i, name, nullptr)
                     : s.ValueAt(key.key, i, name, type, nullptr);
            if (r == ERROR_SUCCESS) {
                int bytes =
                    WideCharToMultiByte(CP_ACP, 0, name.data(), static_cast<int>(name.size()),
                                        nullptr, 0, nullptr, nullptr);
                out = std::max<DWORD>(out, static_cast<DWORD>(bytes > 0 ? bytes : name.size()));
            }
        }
        return r == ERROR_NO_MORE_ITEMS ? ERROR_SUCCESS : r;
    };
    if (lpcbMaxSubKeyLen && (rc = longest(true, *lpcbMaxSubKeyLen)) != ERROR_SUCCESS) {
        return rc;
    }
    if (lpcbMaxValueNameLen && (rc = longest(false, *lpcbMaxValueNameLen)) != ERROR_SUCCESS) {
        return rc;
    }
    return ERROR_SUCCESS;
}

} // extern "C"
