// A stand-in of the print-notification library ("JOBDONE.dll").  It keeps
// what it knows in the machine's registry:
//   HKEY_LOCAL_MACHINE\SOFTWARE\KAVOL\JobDone\Printers, one REG_DWORD per
//     printer name: bit 0 the job-completed notification is supported,
//     bit 1 the job-error notification;
//   HKEY_CURRENT_USER\SOFTWARE\KAVOL\JobDone, "Notify" (REG_DWORD): which of
//     the two the user has switched on (none when missing).
// Both exports answer 0 on success.
#include "platform/kernel/errors.h"
#include "platform/kernel/text.h"
#include "platform/kernel/types.h"
#include "platform/registry/registry.h"

namespace {

constexpr DWORD kFailed = 1;
constexpr DWORD kNotifyBits = 0x3;

bool ReadDword(HKEY root, const WCHAR* key, const WCHAR* name, DWORD& value) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS) {
        return false;
    }
    DWORD type = 0;
    DWORD size = sizeof value;
    const LSTATUS rc =
        RegQueryValueExW(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(handle);
    if (rc != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value) {
        value = 0;
        return false;
    }
    return true;
}

} // namespace

ZELP_EXPORT DWORD ZMGetPrintNotificationCapability(const char* printerName, DWORD* flags) {
    if (!printerName || !flags) {
        return kFailed;
    }
    WCHAR name[MAX_PATH + 1] = {};
    if (!printerName[0] ||
        MultiByteToWideChar(CP_ACP, 0, printerName, -1, name, MAX_PATH + 1) == 0) {
        return kFailed;
    }
    DWORD value = 0;
    if (!ReadDword(HKEY_LOCAL_MACHINE, u"SOFTWARE\\KAVOL\\JobDone\\Printers", name, value)) {
        return kFailed;
    }
    *flags = value & kNotifyBits;
    return 0;
}

ZELP_EXPORT DWORD ZMGetPrintNotificationValue(DWORD* flags) {
    if (!flags) {
        return kFailed;
    }
    DWORD value = 0;
    ReadDword(HKEY_CURRENT_USER, u"SOFTWARE\\KAVOL\\JobDone", u"Notify", value);
    *flags = value & kNotifyBits;
    return 0;
}
