// The machine's global settings mutex, shared by every process: the store,
// the description cache and the set-up hold it for each read-change-write of
// the printer's shared records and files.
#pragma once

#include "settings/setting_context.h"

// Name of the global settings mutex.
inline constexpr const WCHAR* kStgGlobalMutexName = u"Global\\ZelpMutexTse";

// Creates or opens the global mutex; every user may wait on it and release
// what it holds, only SYSTEM and Administrators may change it.
HANDLE StgCreateGlobalMutex();
// Waits without time-out for the global mutex (nothing for a context opened
// with mode bit 0x100).  1 when it is held (also when taken over from a
// holder that died) or not wanted; 0 when it could not be created or the
// wait failed: the caller then goes on without it, and the failure is not
// retried in a loop.
BOOL StgLockGlobalMutex(SettingContext* ctx);
// Releases it (same context rule); 1 when released or not wanted.
BOOL StgUnlockGlobalMutex(SettingContext* ctx);
// At library load: the process's handle forgotten, so that the first lock
// opens it; at unload: the handle closed.
void StgForgetGlobalMutex();
void StgCloseGlobalMutex();

// Holds the global settings mutex for a scope (re-entrant for the thread
// that holds it); releases only what it took.
class StgGlobalMutexScope {
  public:
    explicit StgGlobalMutexScope(SettingContext* ctx) : ctx_(ctx), held_(StgLockGlobalMutex(ctx)) {}
    ~StgGlobalMutexScope() {
        if (held_) {
            StgUnlockGlobalMutex(ctx_);
        }
    }
    StgGlobalMutexScope(const StgGlobalMutexScope&) = delete;
    StgGlobalMutexScope& operator=(const StgGlobalMutexScope&) = delete;

  private:
    SettingContext* ctx_;
    BOOL held_;
};
