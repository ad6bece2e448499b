#include "graphics/gr_pool.h"

#include "graphics/gr_fault.h"
#include "platform/kernel/memory.h"

#include <atomic>
#include <cstddef>

namespace {

std::atomic<LONG> failAt{0};
std::atomic<LONG> liveBlocks{0};
std::atomic<LONG> livePalettes{0};

// The link word in front of each user address.
void*& LinkOf(void* block) {
    return *(static_cast<void**>(block) - 1);
}

// The last large blocks freed on a thread, kept for the next allocations
// they fit: the record buffer takes a chunk of about 1 MiB for every
// megabyte it sends and gives two or three back at each flush, and fresh
// memory costs a page fault a page.
constexpr SIZE_T kKeptBlockMin = 256 * 1024;
constexpr std::size_t kKeptBlocks = 4;
struct KeptBlock {
    void* raw = nullptr;
    SIZE_T size = 0;
};
struct KeptBlocks {
    KeptBlock blocks[kKeptBlocks];
    ~KeptBlocks() {
        for (KeptBlock& b : blocks) {
            if (b.raw != nullptr) {
                GlobalFree(b.raw);
            }
        }
    }
};
thread_local KeptBlocks kept;

void* TakeKept(SIZE_T bytes) {
    // A block at most twice the size asked for, so that small requests do
    // not hold a large block.
    for (KeptBlock& b : kept.blocks) {
        if (b.raw != nullptr && b.size >= bytes && b.size / 2 <= bytes) {
            void* raw = b.raw;
            b = {};
            return raw;
        }
    }
    return nullptr;
}

void Release(void* raw) {
    const SIZE_T size = GlobalSize(raw);
    if (size < kKeptBlockMin) {
        GlobalFree(raw);
        return;
    }
    // Into a free place, else in place of the oldest (the first).
    for (KeptBlock& b : kept.blocks) {
        if (b.raw == nullptr) {
            b = {raw, size};
            return;
        }
    }
    GlobalFree(kept.blocks[0].raw);
    for (std::size_t i = 1; i < kKeptBlocks; ++i) {
        kept.blocks[i - 1] = kept.blocks[i];
    }
    kept.blocks[kKeptBlocks - 1] = {raw, size};
}

} // namespace

void GrFailStep(LONG n) {
    failAt = n;
}

bool GrStepFails() {
    LONG n = failAt.load();
    if (n <= 0) {
        return false;
    }
    failAt = n - 1;
    return n == 1;
}

LONG GrLiveBlocks() {
    return liveBlocks;
}
LONG GrLivePalettes() {
    return livePalettes;
}
void GrCountPalette(LONG delta) {
    livePalettes += delta;
}

MemoryPool* GrCreatePool() {
    if (GrStepFails()) {
        return nullptr;
    }
    auto* pool = static_cast<MemoryPool*>(GlobalAlloc(GMEM_FIXED, sizeof(MemoryPool)));
    if (pool != nullptr) {
        pool->newest = nullptr;
        ++liveBlocks;
    }
    return pool;
}

void GrDestroyPool(MemoryPool* pool) {
    if (pool == nullptr) {
        return;
    }
    while (pool->newest != nullptr) {
        void* block = pool->newest;
        pool->newest = LinkOf(block);
        GlobalFree(static_cast<void**>(block) - 1);
        --liveBlocks;
    }
    GlobalFree(pool);
    --liveBlocks;
}

void* GrPoolAlloc(MemoryPool* pool, SIZE_T size) {
    if (pool == nullptr || size > static_cast<SIZE_T>(-1) - sizeof(void*) || GrStepFails()) {
        return nullptr;
    }
    void* reused = TakeKept(size + sizeof(void*));
    auto* raw = static_cast<void**>(
        reused != nullptr ? reused : GlobalAlloc(GMEM_FIXED, size + sizeof(void*)));
    if (raw == nullptr) {
        return nullptr;
    }
    void* block = raw + 1;
    LinkOf(block) = pool->newest;
    pool->newest = block;
    ++liveBlocks;
    return block;
}

void GrPoolFree(MemoryPool* pool, void* block) {
    if (pool == nullptr || block == nullptr) {
        return;
    }
    void** link = &pool->newest;
    while (*link != nullptr) {
        void* current = *link;
        if (current == block) {
            *link = LinkOf(current);
            Release(static_cast<void**>(current) - 1);
            --liveBlocks;
            return;
        }
        link = &LinkOf(current);
    }
}
