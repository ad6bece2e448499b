// A stand-in of the terminal-server test library ("KVTSTEST.dll"), installed
// in the driver directory beside the driver files.  The driver asks it on
// systems newer than XP, where it is the only opinion on terminal-server
// mode; it answers from the machine's own suite, as the system reports it.
#include "platform/kernel/system_info.h"

#define KVTSTEST_EXPORT extern "C" __attribute__((visibility("default")))

// 1 when the machine runs in terminal-server mode, else 0.
KVTSTEST_EXPORT INT_PTR _IsTSE_WMICOM_ZELP_Printer_Driver() {
    OSVERSIONINFOEXW want{};
    want.dwOSVersionInfoSize = sizeof want;
    want.wSuiteMask = VER_SUITE_TERMINAL;
    const ULONGLONG mask = VerSetConditionMask(0, VER_SUITENAME, VER_AND);
    return VerifyVersionInfoW(&want, VER_SUITENAME, mask) ? 1 : 0;
}
