/*
 * Answers whether a companion application is installed by letting the kind choose a key and value
 * name under HKEY_LOCAL_MACHINE, reading that one value and closing the key before the result is
 * judged.
 */
#include "config/cfg_setup_values_pending.h"

#include "platform/errors.h"
#include "platform/registry.h"

BOOL CfgIsCompanionInstalled(DWORD kind, SettingContext*) {
    const WCHAR* key = nullptr;
    const WCHAR* value = nullptr;
    if (kind == kCfgCompanionJobBinding) {
        key = u"Software\\KAVOL\\ToolBundle\\WorkStack";
        value = u"INSTALL_COUNT";
    } else if (kind == kCfgCompanionJobMerging) {
        key = u"Software\\KAVOL\\ToolBundle\\Preview";
        value = u"VERSION";
    } else {
        return FALSE;
    }
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &handle) != ERROR_SUCCESS) {
        return FALSE;
    }
    DWORD data = 0;
    DWORD size = sizeof data;
    DWORD type = 0;
    const LSTATUS rc =
        RegQueryValueExW(handle, value, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
    RegCloseKey(handle);
    // A value shorter than four bytes gives 0 through the size test; a longer one already fails
    // the query with ERROR_MORE_DATA.
    return rc == ERROR_SUCCESS && size == sizeof data && data != 0 ? TRUE : FALSE;
}
