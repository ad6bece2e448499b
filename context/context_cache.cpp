// The two caches of released contexts.
#include "context/context_cache.h"

#include "config/cfg_locks.h"
#include "context/context_open.h"
#include "platform/kernel/sync.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"

#include <atomic>
#include <cstring>
#include <string_view>

namespace {

struct CacheSlot {
    SettingContext* context;
    DWORD tick; // when the context was parked
};

// Index 0 is cache 1 (device capabilities), index 1 cache 2.  Read and
// changed only under the cache's critical section.
CacheSlot gCaches[2][kContextCacheSlots];
// Contexts parked in each cache, changed under its critical section and
// read without it: a cache found empty has nothing to expire, so its
// section is not entered for that.
std::atomic<DWORD> gParked[2];

constexpr DWORD kDeviceCapsCache = 1;
constexpr DWORD kGeneralCache = 2;
constexpr WORD kModeReuseBits = kModeReuseAnyMode | kModeReuseSameName;

CacheSlot* SlotsOf(DWORD cache) {
    return gCaches[cache - 1];
}

// Milliseconds since the tick, correct across the 32-bit wrap.
DWORD Elapsed(DWORD now, DWORD tick) {
    return now - tick;
}

bool SameName(const WCHAR* a, const WCHAR* b) {
    return std::u16string_view(a) == std::u16string_view(b);
}

bool Serves(const SettingContext* cached, const ContextRequest& request, const BYTE* sid,
            DWORD sidLength) {
    const WorkArea* work = cached->work;
    if (work == nullptr) {
        return false;
    }
    if ((request.modeWord & kModeReuseSameName) == 0 && cached->printer != request.printer) {
        return false;
    }
    if (request.modeWord != 0 && (request.modeWord & kModeReuseAnyMode) == 0) {
        return false;
    }
    // A context opened without the mutex, without the administrator test or
    // with another load mode serves only a caller that asked for the same.
    const WORD cachedMode = work->openModeWord & static_cast<WORD>(~kModeReuseBits);
    if (cachedMode != 0 && cachedMode != (request.modeWord & static_cast<WORD>(~kModeReuseBits))) {
        return false;
    }
    if (work->contextKind != request.kind) {
        return false;
    }
    if (!SameName(work->printerName, request.printerName)) {
        return false;
    }
    if (request.kind == kKindDocProps && request.docPropsMode == 2 && work->docPropsMode != 2) {
        return false;
    }
    // Settings, user codes and job values stay with the account they were
    // opened for.
    return work->openerSidLength == sidLength && std::memcmp(work->openerSid, sid, sidLength) == 0;
}

// Takes the expired contexts (all of them with all) out of one cache,
// whose critical section the caller holds, into expired.
DWORD TakeExpired(DWORD cache, BOOL all, DWORD now, SettingContext** expired) {
    DWORD count = 0;
    for (DWORD i = 0; i < kContextCacheSlots; ++i) {
        CacheSlot& slot = SlotsOf(cache)[i];
        if (slot.context != nullptr && (all || Elapsed(now, slot.tick) > kContextCacheHorizonMs)) {
            expired[count++] = slot.context;
            slot = {};
        }
    }
    gParked[cache - 1].fetch_sub(count, std::memory_order_relaxed);
    return count;
}

void DestroyAll(SettingContext** contexts, DWORD count) {
    for (DWORD i = 0; i < count; ++i) {
        StgDestroyContext(contexts[i], kCloseFreeNow);
    }
}

} // namespace

void StgResetContextCaches() {
    std::memset(gCaches, 0, sizeof(gCaches));
    gParked[0] = 0;
    gParked[1] = 0;
}

DWORD StgFlushContextCaches(BOOL all) {
    SettingContext* expired[2 * kContextCacheSlots] = {};
    DWORD count = 0;
    const DWORD now = GetTickCount();
    for (DWORD cache = kDeviceCapsCache; cache <= kGeneralCache; ++cache) {
        if (!all && gParked[cache - 1].load(std::memory_order_relaxed) == 0) {
            continue;
        }
        CfgEnterContextCacheLock(cache);
        count += TakeExpired(cache, all, now, expired + count);
        CfgLeaveContextCacheLock(cache);
    }
    DestroyAll(expired, count);
    return count;
}

SettingContext* StgFindCachedContext(const ContextRequest& request) {
    const DWORD cache = request.kind == kKindDeviceCaps ? kDeviceCapsCache : kGeneralCache;
    const DWORD other = cache == kGeneralCache ? kDeviceCapsCache : kGeneralCache;
    SettingContext* expired[2 * kContextCacheSlots] = {};
    DWORD count = 0;
    const DWORD now = GetTickCount();
    // The other cache is flushed on its own; the asked one in the same pass
    // that looks for a match.
    if (gParked[other - 1].load(std::memory_order_relaxed) != 0) {
        CfgEnterContextCacheLock(other);
        count += TakeExpired(other, FALSE, now, expired + count);
        CfgLeaveContextCacheLock(other);
    }
    BYTE sid[sizeof(WorkArea::openerSid)];
    DWORD sidLength = 0;
    if (request.printerName != nullptr) {
        StgCallerSid(sid, &sidLength);
    }
    SettingContext* found = nullptr;
    if (gParked[cache - 1].load(std::memory_order_relaxed) != 0) {
        CfgEnterContextCacheLock(cache);
        count += TakeExpired(cache, FALSE, now, expired + count);
        for (DWORD i = 0; i < kContextCacheSlots && request.printerName != nullptr; ++i) {
            CacheSlot& slot = SlotsOf(cache)[i];
            if (slot.context != nullptr && Serves(slot.context, request, sid, sidLength)) {
                found = slot.context;
                slot = {};
                gParked[cache - 1].fetch_sub(1, std::memory_order_relaxed);
                break;
            }
        }
        CfgLeaveContextCacheLock(cache);
    }
    DestroyAll(expired, count);
    return found;
}

SettingContext* StgParkContext(SettingContext* ctx, DWORD closeType) {
    if (ctx == nullptr) {
        return nullptr;
    }
    if (closeType != kCloseRelease && closeType != kCloseDeviceCaps) {
        return ctx;
    }
    if (ctx->settings == nullptr || ctx->work == nullptr) {
        return ctx;
    }
    if ((StgGetItem(ctx, SettingItem::ZPD_zdmWorkStack) & 1) != 0) {
        return ctx;
    }
    const DWORD cache = closeType == kCloseDeviceCaps ? kDeviceCapsCache : kGeneralCache;
    SettingContext* handedBack = nullptr;
    CfgEnterContextCacheLock(cache);
    const DWORD now = GetTickCount();
    CacheSlot* slots = SlotsOf(cache);
    CacheSlot* target = nullptr;
    for (DWORD i = 0; i < kContextCacheSlots && target == nullptr; ++i) {
        if (slots[i].context == nullptr) {
            target = &slots[i];
        }
    }
    if (target == nullptr) {
        // Both full: the longest parked (the first of equals) gives way.
        target = &slots[0];
        for (DWORD i = 1; i < kContextCacheSlots; ++i) {
            if (Elapsed(now, slots[i].tick) > Elapsed(now, target->tick)) {
                target = &slots[i];
            }
        }
        handedBack = target->context;
    } else {
        gParked[cache - 1].fetch_add(1, std::memory_order_relaxed);
    }
    *target = {ctx, now};
    CfgLeaveContextCacheLock(cache);
    return handedBack;
}

DWORD StgCachedContextCount() {
    DWORD count = 0;
    for (DWORD cache = kDeviceCapsCache; cache <= kGeneralCache; ++cache) {
        CfgEnterContextCacheLock(cache);
        for (DWORD i = 0; i < kContextCacheSlots; ++i) {
            count += SlotsOf(cache)[i].context != nullptr ? 1 : 0;
        }
        CfgLeaveContextCacheLock(cache);
    }
    return count;
}
