// Stand-ins of the set-up, the first-use check, the batch-install tests, the
// server pull and the device query (see inst_setup_pending.h).
#include "install/inst_setup_pending.h"

#include "platform/errors.h"
#include "platform/profile.h"

#include <cstdio>
#include <vector>

namespace {
// Answers the set-up calls without changing a printer's configuration and keeps a list of what was
// asked. InstSetupPrinter and InstWriteInstallRecord add their type to process-wide lists, which
// the functions in zelp::install copy out or clear. The first-use check returns a settable answer,
// 1 by default. Only the batch-done test and its writer reach the real printer data and ini file.
std::vector<int>& SetupCalls() {
    static std::vector<int> calls;
    return calls;
}
std::vector<int>& InstallRecords() {
    static std::vector<int> records;
    return records;
}
int firstUseAnswer = 1;
} // namespace

namespace zelp::install {
std::vector<int> PendingSetupCalls() {
    return SetupCalls();
}
std::vector<int> PendingInstallRecords() {
    return InstallRecords();
}
// Also puts the first-use answer back to 1, so one test's setting does not reach the next.
void ResetPendingSetupCalls() {
    SetupCalls().clear();
    InstallRecords().clear();
    firstUseAnswer = 1;
}
void SetPendingFirstUseAnswer(int answer) {
    firstUseAnswer = answer;
}
} // namespace zelp::install

INT InstSyncInstallState(HANDLE printer) {
    return InstSyncInstallStateEx(printer, 1, nullptr);
}

INT InstSyncInstallStateEx(HANDLE, DWORD, const PRINTER_INFO_2W*) {
    return firstUseAnswer;
}

INT InstSetupPrinter(HANDLE, void*, INT setupType) {
    SetupCalls().push_back(setupType);
    return 1;
}

INT InstWriteInstallRecord(HANDLE, INT installType, INT) {
    InstallRecords().push_back(installType);
    return 1;
}
INT InstHandlePrinterRename(SettingContext*) {
    return 0;
}

BOOL InstIsBatchInstallDone(HANDLE printer) {
    DWORD type = 0, needed = 0, value = 0;
    const DWORD rc = GetPrinterDataW(printer, const_cast<LPWSTR>(u"BatchInstallDone"), &type,
                                     reinterpret_cast<LPBYTE>(&value), sizeof value, &needed);
    // A failed read, a size other than four bytes or a stored zero all count as not done.
    return rc == ERROR_SUCCESS && needed == sizeof value && value != 0 ? TRUE : FALSE;
}
BOOL InstHasBatchSettings(const WCHAR*) {
    return FALSE;
}
BOOL InstHasModelIniBatchSettings(const WCHAR*, HANDLE) {
    return FALSE;
}
BOOL InstPrinterHasBatchSettings(HANDLE) {
    return FALSE;
}
// The longest INT, "-2147483648", takes 11 characters, so 16 leave room for the terminator. Digits
// and the sign are ASCII and widen one by one, and the zeroed array ends the text.
BOOL InstWriteBatchInstallDone(const WCHAR* iniPath, const WCHAR* section, INT number) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", number);
    WCHAR wide[16] = {};
    for (int i = 0; text[i] != 0; ++i) {
        wide[i] = static_cast<WCHAR>(text[i]);
    }
    return WritePrivateProfileStringW(section, u"BatchInstallDone", wide, iniPath);
}
