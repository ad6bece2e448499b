// A small printer-interface library that the spooler-client tests install
// as a driver's configuration file: it answers the spooler's calls and
// keeps a log of them.
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/spooler/spooler_driver.h"

#include <cstring>
#include <string>

namespace {
// The log belongs to the loaded copy of this library and is created on first use.
std::string& Log() {
    static std::string log;
    return log;
}
} // namespace

// The pointer is into the live log, so a later driver call may invalidate it; callers copy the
// text.
ZELP_EXPORT const char* FixtureDriverLog() {
    return Log().c_str();
}

// Event 99 is logged and then refused, which lets a test see a driver's failure reach the caller.
ZELP_EXPORT BOOL DrvPrinterEvent(LPWSTR, INT event, DWORD, LPARAM) {
    Log() += "event " + std::to_string(event) + ";";
    return event != 99;
}

ZELP_EXPORT BOOL DrvConvertDevMode(LPWSTR, DEVMODEW*, DEVMODEW* output, LONG* size, DWORD mode) {
    Log() += "convert " + std::to_string(mode) + ";";
    if (mode != CDM_DRIVER_DEFAULT || size == nullptr) {
        return FALSE;
    }
    // A missing or short buffer is answered with the needed size, so a caller asks twice and
    // "convert" is logged twice.
    if (output == nullptr || *size < static_cast<LONG>(sizeof(DEVMODEW))) {
        *size = sizeof(DEVMODEW);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memset(output, 0, sizeof(DEVMODEW));
    output->dmSpecVersion = 0x401;
    output->dmSize = sizeof(DEVMODEW);
    output->dmFields = DM_COPIES;
    // An unusual count that tests can recognise as coming from this driver.
    output->dmCopies = 42;
    return TRUE;
}

ZELP_EXPORT LONG DrvDocumentProperties(HWND, HANDLE, LPWSTR, DEVMODEW*, DEVMODEW*, DWORD mode) {
    Log() += "docprops " + std::to_string(mode) + ";";
    // Mode 0 asks for the device mode's size; other modes answer 1, the value of IDOK.
    return mode == 0 ? static_cast<LONG>(sizeof(DEVMODEW)) : 1;
}

ZELP_EXPORT DWORD DrvDeviceCapabilities(HANDLE, LPWSTR, WORD index, void*, DEVMODEW*) {
    Log() += "caps " + std::to_string(index) + ";";
    return index == DC_COPIES ? 7u : static_cast<DWORD>(-1);
}

ZELP_EXPORT BOOL DrvUpgradePrinter(DWORD level, LPBYTE info) {
    const auto* upgrade = reinterpret_cast<const DRIVER_UPGRADE_INFO_1W*>(info);
    Log() += "upgrade " + std::to_string(level) + ";";
    return level == 1 && upgrade != nullptr && upgrade->pPrinterName != nullptr;
}
