// The machine's global settings mutex held for a scope: the set-up's steps
// that change the printer's records and files hold it from start to end.
#pragma once

#include "config/cfg_locks.h"

class InstGlobalMutexScope {
  public:
    InstGlobalMutexScope() { StgLockGlobalMutex(nullptr); }
    ~InstGlobalMutexScope() { StgUnlockGlobalMutex(nullptr); }
    InstGlobalMutexScope(const InstGlobalMutexScope&) = delete;
    InstGlobalMutexScope& operator=(const InstGlobalMutexScope&) = delete;
};
