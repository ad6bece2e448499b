// Process locks and environment tests: the two critical sections of the
// context caches (the global settings mutex shared by every process of the
// machine is settings/global_mutex.h, which this includes), and the Windows
// version, terminal-server, administrator and host tests.
#pragma once

#include "platform/kernel/system_info.h"
#include "settings/global_mutex.h"
#include "settings/setting_context.h"

// At library load: both critical sections of the context caches
// created and the global mutex's handle forgotten; the result of creating
// section 2.
BOOL CfgInitProcessLocks();
// At library unload: the critical sections deleted, the mutex handle closed.
void CfgFreeProcessLocks();
// Section 1 guards the device-capabilities context cache, section 2 the
// other one; other numbers do nothing.
void CfgEnterContextCacheLock(INT section);
void CfgLeaveContextCacheLock(INT section);

BOOL CfgGetOsVersion(OSVERSIONINFOW* info);
BOOL CfgIsNt5OrLater();
BOOL CfgIsVistaOrLater();
BOOL CfgIsWin9xPlatform();
BOOL CfgIsNewerThanXp();
BOOL CfgIsWindows2000BeforeSp4();
BOOL CfgIsWindows2000Sp4();
// Terminal-server mode: on systems newer than XP, for a printer, the answer
// of the test library in its driver directory (loaded once a process, its
// answer kept); otherwise the system's suite.
BOOL CfgIsTerminalServer(HANDLE printer);
BOOL CfgIsTerminalServerCached(HANDLE printer);
BOOL CfgCheckAdministrator(SettingContext* ctx);
BOOL CfgIsUserAdministrator();

// What the administrator test allocated.
struct CfgAdminTestState {
    BOOL impersonating;
    HANDLE token;
    void* adminSid;
    void* acl;
    void* descriptor;
};
void CfgIsUserAdministratorCleanup(CfgAdminTestState* state);

BOOL CfgIsHostExplorer();
BOOL CfgHasValueRemap(DWORD itemId);

// Forgets the cached version and terminal-server answers (tests only).
void CfgResetEnvironmentCache();
