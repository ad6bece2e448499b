// Set-up values of the machine registry: companion installs, the print-log
// defaults and the custom-setup switch.
#include "config/cfg_paths.h"
#include "config/cfg_setup_values.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/text.h"
#include "platform/registry/registry.h"

#include <cstring>

namespace {

// 520 bytes are 260 characters, the MAX_PATH that the log folder's path is built to.
constexpr DWORD kLogBufferBytes = 520;

// Reads a value (any type) into the buffer: the platform's answer.
LSTATUS QueryMachineValue(const WCHAR* key, const WCHAR* valueName, void* buffer, DWORD size) {
    // Returns the platform's code instead of a BOOL, because CfgEnsurePrintLogDefaults must tell a
    // missing value from one that is too large.
    HKEY handle = nullptr;
    LSTATUS rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_QUERY_VALUE, &handle);
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    DWORD type = 0;
    // Goes in as the buffer's capacity and comes back as the value's size; callers here do not get
    // that size.
    DWORD got = size;
    rc = RegQueryValueExW(handle, valueName, nullptr, &type, static_cast<LPBYTE>(buffer), &got);
    RegCloseKey(handle);
    return rc;
}

// A value that exists, even when it is larger than the buffer asked with.
bool ValuePresent(LSTATUS rc) {
    return rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA;
}

} // namespace

BOOL CfgReadMachineRegistry(const WCHAR* key, const WCHAR* valueName, void* buffer, DWORD size) {
    if (!key || !buffer || size == 0) {
        return FALSE;
    }
    return QueryMachineValue(key, valueName, buffer, size) == ERROR_SUCCESS ? TRUE : FALSE;
}

BOOL CfgWriteMachineRegistry(const WCHAR* key, const WCHAR* valueName, const void* data, DWORD size,
                             DWORD type) {
    // Null data is accepted only together with size 0, which stores an empty value.
    if (!key || (!data && size != 0)) {
        return FALSE;
    }
    HKEY handle = nullptr;
    // Opens the key when it exists and creates it otherwise, asking for no more than the right to
    // set values.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                        nullptr, &handle, nullptr) != ERROR_SUCCESS) {
        return FALSE;
    }
    const LSTATUS rc =
        RegSetValueExW(handle, valueName, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(handle);
    return rc == ERROR_SUCCESS ? TRUE : FALSE;
}

BOOL CfgIsCompanionInstalled(DWORD kind, SettingContext*) {
    const WCHAR* key = nullptr;
    const WCHAR* valueName = nullptr;
    if (kind == kCfgCompanionJobBinding) {
        key = kCfgJobBindingKey;
        valueName = u"INSTALL_COUNT";
    } else if (kind == kCfgCompanionJobMerging) {
        key = kCfgJobMergingKey;
        valueName = u"VERSION";
    } else {
        return FALSE;
    }
    // Starts at 0 so that a value shorter than four bytes leaves the remaining bytes zero. A
    // longer value fails the read and counts as not installed.
    DWORD value = 0;
    return CfgReadMachineRegistry(key, valueName, &value, sizeof value) && value != 0 ? TRUE
                                                                                      : FALSE;
}

BOOL CfgEnsurePrintLogDefaults(SettingContext*) {
    alignas(DWORD) BYTE buffer[kLogBufferBytes] = {};
    LSTATUS rc = QueryMachineValue(kCfgPrintLogKey, u"LogFileDirectory", buffer, sizeof buffer);
    const auto* folder = reinterpret_cast<const WCHAR*>(buffer);
    // An existing but empty folder is filled in as well. The text is looked at only after a full
    // success, since the buffer's content is not defined after ERROR_MORE_DATA.
    if (!ValuePresent(rc) || (rc == ERROR_SUCCESS && folder[0] == 0)) {
        WCHAR path[kLogBufferBytes / sizeof(WCHAR)] = {};
        CfgGetWindowsDirectory(path, MAX_PATH);
        const WCHAR* tail = u"\\temp\\PrintLog";
        // The tail has 14 characters, so "C:\Windows" gives 10 + 14 = 24 and fits. Staying below
        // MAX_PATH leaves room for the terminator; if the Windows directory came back empty,
        // nothing is written.
        if (path[0] && lstrlenW(path) + lstrlenW(tail) < MAX_PATH) {
            std::memcpy(path + lstrlenW(path), tail, (lstrlenW(tail) + 1) * sizeof(WCHAR));
            CfgWriteMachineRegistry(kCfgPrintLogKey, u"LogFileDirectory", path,
                                    static_cast<DWORD>(lstrlenW(path) + 1) * sizeof(WCHAR), REG_SZ);
        }
    }
    rc = QueryMachineValue(kCfgPrintLogKey, u"MaxLogFileSize", buffer, sizeof buffer);
    // Only presence counts here, so a stored size of 0 is kept.
    if (!ValuePresent(rc)) {
        const DWORD size = kCfgDefaultMaxLogFileSize;
        CfgWriteMachineRegistry(kCfgPrintLogKey, u"MaxLogFileSize", &size, sizeof size, REG_DWORD);
    }
    // The answer does not depend on the writes above: a caller cannot learn from it whether the
    // defaults were stored.
    return TRUE;
}

BOOL CfgIsSaveDeviceSetupEnabled(SettingContext*) {
    DWORD value = 0;
    if (!CfgReadMachineRegistry(kCfgCustomSetupKey, u"SaveDeviceSetup", &value, sizeof value)) {
        return FALSE;
    }
    // Only the low word decides: 0x00010001 is taken as on, 0x00010000 and 2 as off.
    return (value & 0xFFFFu) == 1 ? TRUE : FALSE;
}
