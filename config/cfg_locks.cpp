/*
 * Answers questions about the process's surroundings, such as the Windows version, terminal
 * server, administrator rights and host program, and keeps two process-wide critical sections. The
 * sections are made by CfgInitProcessLocks or on first entry, and a state flag for each tells the
 * other calls whether it exists. Some answers are kept for the life of the process until
 * CfgResetEnvironmentCache drops them; the rest are worked out on each call.
 */
#include "config/cfg_locks.h"

#include "config/cfg_language.h"
#include "config/cfg_paths.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/module.h"
#include "platform/kernel/security.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/text.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr DWORD kSpinCount = 4000;

// Index 0 and 1 here are sections 1 and 2 of the public calls.
CRITICAL_SECTION gSections[2];
// 1 while the section is initialised, otherwise 0; entering, leaving or deleting it is allowed
// only at 1.
std::atomic<INT> gSectionState[2] = {0, 0};
// Guards the creation of the sections (at load, and the retry on first use).
std::mutex gSectionCreate;

// Here and below, 0 means not asked yet, 1 yes and 2 no, so that a no is remembered too.
std::atomic<INT> gNt5Answer{0};
std::atomic<INT> gTerminalServerAnswer{0};

// The answers of the terminal-server test libraries this driver library
// asked, by the library's path: a print opens many contexts, and each asked
// it afresh would load and free the library again.  The library is freed
// once it has answered, so that a driver update may replace its file.
struct LibraryAnswer {
    std::u16string path;
    BOOL answer;
};
std::mutex gLibraryAnswersLock;
std::vector<LibraryAnswer> gLibraryAnswers;

// The lock covers the lookup and the insertion but not the loading, so a slow library does not
// hold up other threads. Two threads may therefore ask the same path at once and add it twice,
// which is harmless because the lookup takes the first match.
BOOL AskTerminalServerLibrary(const std::u16string& path) {
    {
        std::lock_guard<std::mutex> lock(gLibraryAnswersLock);
        for (const LibraryAnswer& known : gLibraryAnswers) {
            if (known.path == path) {
                return known.answer;
            }
        }
    }
    BOOL answer = FALSE;
    if (HMODULE library = LoadLibraryW(path.c_str())) {
        using TestFn = INT_PTR (*)();
        auto test = reinterpret_cast<TestFn>(reinterpret_cast<void (*)()>(
            GetProcAddress(library, "_IsTSE_WMICOM_ZELP_Printer_Driver")));
        // Only an answer of exactly 1 is a yes. A library that does not load or lacks the export
        // gives FALSE, and that is remembered as well.
        answer = test && test() == 1 ? TRUE : FALSE;
        FreeLibrary(library);
    }
    std::lock_guard<std::mutex> lock(gLibraryAnswersLock);
    gLibraryAnswers.push_back({path, answer});
    return answer;
}

bool CreateSection(int index) {
    std::lock_guard<std::mutex> lock(gSectionCreate);
    // Checked again under the mutex: of two threads arriving together, the second finds 1 and does
    // not initialise a section that may already be in use.
    if (gSectionState[index].load() == 1) {
        return true;
    }
    if (InitializeCriticalSectionAndSpinCount(&gSections[index], kSpinCount)) {
        gSectionState[index].store(1);
        return true;
    }
    gSectionState[index].store(0);
    return false;
}

// The 284-byte version record; false when the query fails.
bool VersionEx(OSVERSIONINFOEXW& info) {
    info = {};
    // GetVersionExW tells the extended record from the plain one by this size, so it must be set
    // before the call.
    info.dwOSVersionInfoSize = sizeof info;
    return GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info)) != FALSE;
}

bool Version(OSVERSIONINFOW& info) {
    return CfgGetOsVersion(&info) != FALSE;
}

} // namespace

// The result is that of section 2 alone; a section that could not be made here is tried again on
// first entry.
BOOL CfgInitProcessLocks() {
    CreateSection(0);
    BOOL second = CreateSection(1) ? TRUE : FALSE;
    StgForgetGlobalMutex();
    return second;
}

// No thread may still be inside a section or waiting for one when this runs. The flags go back to
// 0, so a second call deletes nothing twice.
void CfgFreeProcessLocks() {
    {
        std::lock_guard<std::mutex> lock(gSectionCreate);
        for (int i = 0; i < 2; ++i) {
            if (gSectionState[i].load() == 1) {
                DeleteCriticalSection(&gSections[i]);
                gSectionState[i].store(0);
            }
        }
    }
    StgCloseGlobalMutex();
}

// Numbers other than 1 and 2 are ignored. If the section cannot be made even now, the call returns
// without holding anything.
void CfgEnterContextCacheLock(INT section) {
    if (section != 1 && section != 2) {
        return;
    }
    int i = section - 1;
    if (gSectionState[i].load() != 1) {
        CreateSection(i);
    }
    if (gSectionState[i].load() == 1) {
        EnterCriticalSection(&gSections[i]);
    }
}

// To be called by the thread that entered, once for each entry.
void CfgLeaveContextCacheLock(INT section) {
    if (section != 1 && section != 2) {
        return;
    }
    if (gSectionState[section - 1].load() == 1) {
        LeaveCriticalSection(&gSections[section - 1]);
    }
}

BOOL CfgGetOsVersion(OSVERSIONINFOW* info) {
    if (!info) {
        return FALSE;
    }
    *info = {};
    info->dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    return GetVersionExW(info);
}

// A failed version query is stored as a no and is not tried again until the cache is reset.
BOOL CfgIsNt5OrLater() {
    INT answer = gNt5Answer.load();
    if (answer == 0) {
        OSVERSIONINFOW info;
        answer = Version(info) && info.dwMajorVersion >= 5 ? 1 : 2;
        gNt5Answer.store(answer);
    }
    return answer == 1 ? TRUE : FALSE;
}

BOOL CfgIsVistaOrLater() {
    OSVERSIONINFOW info;
    return Version(info) && info.dwMajorVersion > 5 ? TRUE : FALSE;
}

BOOL CfgIsWin9xPlatform() {
    OSVERSIONINFOW info;
    return Version(info) && info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS ? TRUE : FALSE;
}

// Version 5.1 gives FALSE and 6.0 TRUE. Version 5.2 is shared by a server and a workstation
// edition, so there the product type decides and only the server counts as newer.
BOOL CfgIsNewerThanXp() {
    OSVERSIONINFOW info;
    if (!Version(info) || info.dwMajorVersion < 5 ||
        (info.dwMajorVersion == 5 && info.dwMinorVersion < 2)) {
        return FALSE;
    }
    if (info.dwMajorVersion >= 6) {
        return TRUE;
    }
    OSVERSIONINFOEXW ex;
    return VersionEx(ex) && ex.wProductType != VER_NT_WORKSTATION ? TRUE : FALSE;
}

// Service pack 3 of version 5.0 gives TRUE, 4 gives FALSE. A failed query gives FALSE here and in
// CfgIsWindows2000Sp4, so two noes do not prove another Windows.
BOOL CfgIsWindows2000BeforeSp4() {
    OSVERSIONINFOEXW ex;
    return VersionEx(ex) && ex.dwMajorVersion == 5 && ex.dwMinorVersion == 0 &&
                   ex.wServicePackMajor < 4
               ? TRUE
               : FALSE;
}

BOOL CfgIsWindows2000Sp4() {
    OSVERSIONINFOEXW ex;
    return VersionEx(ex) && ex.dwMajorVersion == 5 && ex.dwMinorVersion == 0 &&
                   ex.wServicePackMajor == 4
               ? TRUE
               : FALSE;
}

// After XP, and with a printer handle, the library in the printer's driver directory decides;
// otherwise Windows is asked for the terminal suite.
BOOL CfgIsTerminalServer(HANDLE printer) {
    if (CfgIsNewerThanXp() && printer) {
        WCHAR path[MAX_PATH] = {};
        CfgGetDriverDirectoryByHandle(printer, path, MAX_PATH);
        // The library name has 12 characters, so a directory of up to 247 fits: 259 and the
        // terminating null fill MAX_PATH. The name is appended as it is, so the directory must
        // already end in a separator.
        if (!path[0] || lstrlenW(path) + lstrlenW(u"KVTSTEST.dll") >= MAX_PATH) {
            return FALSE;
        }
        lstrcatW(path, u"KVTSTEST.dll");
        return AskTerminalServerLibrary(path);
    }
    OSVERSIONINFOEXW want{};
    want.dwOSVersionInfoSize = sizeof want;
    want.wSuiteMask = VER_SUITE_TERMINAL;
    ULONGLONG mask = VerSetConditionMask(0, VER_SUITENAME, VER_AND);
    return VerifyVersionInfoW(&want, VER_SUITENAME, mask);
}

// One answer serves the whole process: the printer of the first call decides for later calls,
// whatever handle they pass, until the cache is reset.
BOOL CfgIsTerminalServerCached(HANDLE printer) {
    INT answer = gTerminalServerAnswer.load();
    if (answer == 0) {
        answer = CfgIsTerminalServer(printer) ? 1 : 2;
        gTerminalServerAnswer.store(answer);
    }
    return answer == 1 ? TRUE : FALSE;
}

void CfgResetEnvironmentCache() {
    gNt5Answer.store(0);
    gTerminalServerAnswer.store(0);
    std::lock_guard<std::mutex> lock(gLibraryAnswersLock);
    gLibraryAnswers.clear();
}

// A work area with checkAdmin off skips the test and answers TRUE; without a context or work area
// the real test runs.
BOOL CfgCheckAdministrator(SettingContext* ctx) {
    if (ctx && ctx->work && !ctx->work->checkAdmin) {
        return TRUE;
    }
    return CfgIsUserAdministrator();
}

// Takes a state filled only in part, as after an early failure. The descriptor refers to the list
// and the SID, so they are released together, after the access check. Clearing the state keeps a
// second call from freeing or reverting again.
void CfgIsUserAdministratorCleanup(CfgAdminTestState* state) {
    if (!state) {
        return;
    }
    LocalFree(state->acl);
    LocalFree(state->descriptor);
    FreeSid(state->adminSid);
    if (state->token) {
        CloseHandle(state->token);
    }
    if (state->impersonating) {
        RevertToSelf();
    }
    *state = {};
}

// Builds a descriptor that admits only the Administrators group and asks Windows whether the
// caller's token gets through. Under User Account Control an administrator who is not elevated
// gets FALSE, since the group is then marked for denial only.
BOOL CfgIsUserAdministrator() {
    CfgAdminTestState state{};
    BOOL answer = FALSE;
    // AccessCheck accepts only an impersonation token, so the thread takes on its own identity
    // before its token is opened.
    state.impersonating = ImpersonateSelf(SecurityImpersonation);
    bool haveToken = OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, FALSE, &state.token) != FALSE;
    if (!haveToken && GetLastError() == ERROR_NO_TOKEN) {
        haveToken = OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &state.token) != FALSE;
    }
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    if (haveToken &&
        AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0,
                                 0, 0, 0, 0, &state.adminSid)) {
        // The 16 bytes are the list header (8) and the entry without its SID (8); with the 16-byte
        // Administrators SID the list takes 32.
        DWORD aclSize = GetLengthSid(state.adminSid) + 16;
        state.descriptor = LocalAlloc(LPTR, SECURITY_DESCRIPTOR_MIN_LENGTH);
        state.acl = LocalAlloc(LPTR, aclSize);
        auto* acl = static_cast<PACL>(state.acl);
        if (state.descriptor && acl &&
            InitializeSecurityDescriptor(state.descriptor, SECURITY_DESCRIPTOR_REVISION) &&
            InitializeAcl(acl, aclSize, ACL_REVISION) &&
            AddAccessAllowedAce(acl, ACL_REVISION, 3, state.adminSid) &&
            SetSecurityDescriptorDacl(state.descriptor, TRUE, acl, FALSE) &&
            SetSecurityDescriptorGroup(state.descriptor, state.adminSid, FALSE) &&
            SetSecurityDescriptorOwner(state.descriptor, state.adminSid, FALSE) &&
            IsValidSecurityDescriptor(state.descriptor)) {
            // Private rights: 1 to read, 2 to write, 3 for both. The entry above grants 3 and the
            // check asks for 1.
            GENERIC_MAPPING mapping{1, 2, 0, 3};
            // Room for a privilege set with one entry: two 4-byte fields and 12 bytes for the
            // entry.
            BYTE privileges[20] = {};
            DWORD privilegesLength = sizeof privileges;
            DWORD granted = 0;
            BOOL status = FALSE;
            // The return value says only that the check ran; status holds its verdict.
            if (AccessCheck(state.descriptor, state.token, 1, &mapping,
                            reinterpret_cast<PPRIVILEGE_SET>(privileges), &privilegesLength,
                            &granted, &status)) {
                answer = status ? TRUE : FALSE;
            }
        }
    }
    CfgIsUserAdministratorCleanup(&state);
    return answer;
}

BOOL CfgIsHostExplorer() {
    WCHAR module[MAX_PATH] = {};
    WCHAR explorer[MAX_PATH] = {};
    DWORD n = GetModuleFileNameW(nullptr, module, MAX_PATH);
    // A result of MAX_PATH means the path was cut off and cannot be compared.
    if (n == 0 || n >= MAX_PATH) {
        return FALSE;
    }
    CfgMakeWindowsDirPath(explorer, MAX_PATH, u"explorer.exe");
    // The whole path is compared without regard to case, so an explorer.exe outside the Windows
    // directory does not count.
    return explorer[0] && lstrcmpiW(module, explorer) == 0 ? TRUE : FALSE;
}

BOOL CfgHasValueRemap(DWORD itemId) {
    static constexpr DWORD kItems[] = {13,   123,   125,   127,   342,   346,   408,  918,  923,
                                       997,  998,   999,   1003,  1005,  1006,  1007, 1008, 1009,
                                       1120, 1124,  1128,  1132,  1136,  1140,  1144, 1148, 1152,
                                       1156, 10276, 10277, 10278, 10279, 10280, 10288};
    // An id added or removed must change this count too; the order does not matter to the linear
    // search.
    static_assert(std::size(kItems) == 34);
    return std::find(std::begin(kItems), std::end(kItems), itemId) != std::end(kItems) ? TRUE
                                                                                       : FALSE;
}
