// Process locks and environment tests: the global settings mutex shared by
// every process of the machine, the two critical sections of the context
// caches, and the Windows version, terminal-server, administrator and host
// tests.
#pragma once

#include "platform/kernel/system_info.h"
#include "settings/setting_context.h"

// Name of the global settings mutex.
inline constexpr const WCHAR* kCfgGlobalMutexName = u"Global\\ZelpMutexTse";

// At library load: both critical sections of the context caches
// created; the result of creating section 2.
BOOL CfgInitProcessLocks();
// At library unload: the critical sections deleted, the mutex handle closed.
void CfgFreeProcessLocks();
// Section 1 guards the device-capabilities context cache, section 2 the
// other one; other numbers do nothing.
void CfgEnterContextCacheLock(INT section);
void CfgLeaveContextCacheLock(INT section);

// Creates or opens the global mutex; every user may wait on it and release
// what it holds, only SYSTEM and Administrators may change it.
HANDLE CfgCreateGlobalMutex();
// Waits without time-out for the global mutex (nothing for a context opened
// with mode bit 0x100).  1 when it is held (also when taken over from a
// holder that died) or not wanted; 0 when it could not be created or the
// wait failed: the caller then goes on without it, and the failure is not
// retried in a loop.
BOOL CfgLockGlobalMutex(SettingContext* ctx);
// Releases it (same context rule); 1 when released or not wanted.
BOOL CfgUnlockGlobalMutex(SettingContext* ctx);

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

// Holds the global settings mutex for a scope (re-entrant for the thread
// that holds it); releases only what it took.
class CfgGlobalMutexScope {
  public:
    explicit CfgGlobalMutexScope(SettingContext* ctx) : ctx_(ctx), held_(CfgLockGlobalMutex(ctx)) {}
    ~CfgGlobalMutexScope() {
        if (held_) {
            CfgUnlockGlobalMutex(ctx_);
        }
    }
    CfgGlobalMutexScope(const CfgGlobalMutexScope&) = delete;
    CfgGlobalMutexScope& operator=(const CfgGlobalMutexScope&) = delete;

  private:
    SettingContext* ctx_;
    BOOL held_;
};
