// The two caches of released contexts: cache 1 for device-capabilities
// contexts (critical section 1), cache 2 for all others (critical section
// 2), two slots each.  A parked context serves the next matching open for
// 500 ms.
#pragma once

#include "platform/spooler/spooler.h"
#include "settings/setting_context.h"

constexpr DWORD kContextCacheSlots = 2;
constexpr DWORD kContextCacheHorizonMs = 500;

// What an open asks the caches for.
struct ContextRequest {
    HANDLE printer;
    WORD modeWord;
    DWORD kind; // as the open stores it
    INT docPropsMode;
    const WCHAR* printerName; // null: the lookup finds nothing
};

// Empties both caches without freeing what they hold.
void StgResetContextCaches();
// Frees the parked contexts older than 500 ms, or all of them; returns how
// many were freed.
DWORD StgFlushContextCaches(BOOL all);
// Takes a parked context that may serve the request out of its cache.
SettingContext* StgFindCachedContext(const ContextRequest& request);
// Parks a context released with close type 0 or 4.  Returns null when the
// context was parked, else the context to free: the context itself when it
// may not be parked, or the one whose slot it took over.
SettingContext* StgParkContext(SettingContext* ctx, DWORD closeType);
// How many contexts the caches hold (both caches).
DWORD StgCachedContextCount();
