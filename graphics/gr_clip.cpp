// The clip the device holds: a rectangle (record 16 of the clip kind), a
// clip path (a path record of the clip use) or none (record 55), written
// only when it differs from the clip last written on the page.
#include "graphics/gr_path.h"

#include "graphics/gr_pdev.h"
#include "graphics/gr_records.h"
#include "platform/gdi/gdi_engine.h"

#include <cstring>

namespace {

// GrApplyClip turns a CLIPOBJ into at most one clip record and returns a token: 0 for no clip, -1
// when the record could not be made, otherwise the record's address as a number. It asks
// GrLookupClipCache first and calls GrStoreClipCache only after a successful write, so the cache
// keeps describing the last clip written. The cache lives in the Pdev's pool, and GrResetClipCache
// makes its rectangle or path unusable at a page start.
constexpr DWORD kClipNone = 0;
constexpr DWORD kClipRect = 1;
constexpr DWORD kClipComplex = 3;

bool SameRect(const RECTL& a, const RECTL& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

ClipCache* GrCreateClipCache(Pdev* pdev) {
    auto* cache = static_cast<ClipCache*>(GrPoolAlloc(pdev->pool, sizeof(ClipCache)));
    if (cache != nullptr) {
        // Zero means invalid and kClipNone, so with a new cache a trivial clip writes no reset
        // record.
        std::memset(cache, 0, sizeof *cache);
    }
    return cache;
}

void GrResetClipCache(ClipCache* cache) {
    if (cache != nullptr) {
        // Only valid is cleared; complexity stays, so a trivial clip that follows a rectangle or
        // path still writes its reset record.
        cache->valid = 0;
    }
}

LONG_PTR GrLookupClipCache(const ClipCache* cache, LONG clipId, DWORD complexity,
                           const RECTL* rectangle) {
    if (cache == nullptr || cache->valid == 0 || cache->complexity != complexity) {
        return 0;
    }
    if (complexity == kClipRect) {
        // Rectangles match by coordinates and the id is ignored, so two clips with equal bounds
        // share one record.
        return rectangle != nullptr && SameRect(cache->rectangle, *rectangle) ? cache->clipToken
                                                                              : 0;
    }
    if (complexity == kClipComplex) {
        // Id 0 never matches, because GDI gives iUniq 0 to a clip that must not be cached.
        return clipId != 0 && cache->clipId == clipId ? cache->clipToken : 0;
    }
    return 0;
}

void GrStoreClipCache(ClipCache* cache, LONG clipId, LONG_PTR token, DWORD complexity,
                      const RECTL* rectangle) {
    if (cache == nullptr) {
        return;
    }
    cache->clipId = clipId;
    cache->clipToken = token;
    cache->complexity = complexity;
    cache->rectangle = rectangle != nullptr ? *rectangle : RECTL{};
    cache->valid = 1;
}

void GrFreeClipCache(Pdev* pdev, ClipCache* cache) {
    if (cache != nullptr) {
        GrPoolFree(pdev->pool, cache);
    }
}

LONG_PTR GrApplyClip(Pdev* pdev, CLIPOBJ* clip) {
    // Without a cache (it could not be made) every clip is written again.
    ClipCache* cache = pdev->clipCache;
    const BYTE kind = clip != nullptr ? clip->iDComplexity : DC_TRIVIAL;
    if (kind == DC_RECT) {
        const LONG id = static_cast<LONG>(clip->iUniq);
        if (LONG_PTR token = GrLookupClipCache(cache, id, kClipRect, &clip->rclBounds)) {
            return token;
        }
        BYTE* record = GrWriteClipRectRecord(&pdev->channel, &clip->rclBounds);
        if (record == nullptr) {
            return -1;
        }
        const auto token = reinterpret_cast<LONG_PTR>(record);
        GrStoreClipCache(cache, id, token, kClipRect, &clip->rclBounds);
        return token;
    }
    if (kind == DC_COMPLEX) {
        const LONG id = static_cast<LONG>(clip->iUniq);
        if (LONG_PTR token = GrLookupClipCache(cache, id, kClipComplex, nullptr)) {
            return token;
        }
        PATHOBJ* path = CLIPOBJ_ppoGetPath(clip);
        if (path == nullptr) {
            return -1;
        }
        BYTE* record = GrWritePathRecord(pdev, path, kPathClip);
        // The path is the driver's to delete, and this happens before the record is tested so that
        // a failed write does not leak it.
        EngDeletePath(path);
        if (record == nullptr) {
            return -1;
        }
        const auto token = reinterpret_cast<LONG_PTR>(record);
        GrStoreClipCache(cache, id, token, kClipComplex, &clip->rclBounds);
        return token;
    }
    if (cache != nullptr && cache->complexity == kClipNone) {
        return 0;
    }
    if (GrWriteClipResetRecord(&pdev->channel) == nullptr) {
        return -1;
    }
    if (cache != nullptr) {
        // The old rectangle and token may stay: the changed complexity alone makes the next lookup
        // miss, so the same clip is written again.
        cache->complexity = kClipNone;
    }
    return 0;
}
