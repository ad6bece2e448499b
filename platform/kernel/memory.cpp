/*
 * Provides the Global and Local memory calls as thin wrappers over one shared allocator built on
 * malloc, calloc, realloc and free. A header sits directly before each block and records its size
 * and a mark. Calls that take a block first go through HeaderOf, which steps back to that header
 * and compares the mark, so a block from one family can be freed, sized or resized by the other.
 */
#include "platform/kernel/memory.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"

#include <cstdlib>
#include <cstring>

namespace {

// Every block carries a 16-byte header before the caller's bytes (keeping the
// 16-byte alignment of the host allocator): the size asked for and a mark
// that tells live blocks from anything else.
struct alignas(16) BlockHeader {
    std::uint64_t size;
    std::uint64_t mark;
};
static_assert(sizeof(BlockHeader) == 16);

constexpr std::uint64_t kLiveMark = 0x5A454C50'4D454D31ull; // "ZELPMEM1"
constexpr std::uint64_t kFreedMark = 0x5A454C50'46524545ull;

// The header's own address is mixed into the mark, so header bytes copied to another address no
// longer match and the mark must be written again whenever a block moves.
std::uint64_t MarkFor(const BlockHeader* h) {
    return kLiveMark ^ reinterpret_cast<std::uintptr_t>(h);
}

BlockHeader* HeaderOf(void* block) {
    if (!block || (reinterpret_cast<std::uintptr_t>(block) & 15) != 0) {
        return nullptr;
    }
    auto* h = static_cast<BlockHeader*>(block) - 1;
    return h->mark == MarkFor(h) ? h : nullptr;
}

void* Allocate(UINT flags, SIZE_T bytes) {
    // Keeps the sum of header and size from wrapping round to a small allocation.
    if (bytes > SIZE_MAX - sizeof(BlockHeader) - 15) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    void* raw = (flags & GMEM_ZEROINIT) ? std::calloc(1, sizeof(BlockHeader) + bytes)
                                        : std::malloc(sizeof(BlockHeader) + bytes);
    if (!raw) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* h = static_cast<BlockHeader*>(raw);
    h->size = bytes;
    h->mark = MarkFor(h);
    return h + 1;
}

void* Free(void* block) {
    if (!block) {
        return nullptr;
    }
    BlockHeader* h = HeaderOf(block);
    if (!h) {
        SetLastError(ERROR_INVALID_HANDLE);
        return block;
    }
    // Done before std::free, since the header may not be touched afterwards.
    h->mark = kFreedMark;
    std::free(h);
    return nullptr;
}

SIZE_T Size(void* block) {
    BlockHeader* h = HeaderOf(block);
    if (!h) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return h->size;
}

void* Reallocate(void* block, SIZE_T bytes, UINT flags) {
    // Null is refused here, whereas std::realloc would allocate a new block.
    BlockHeader* h = HeaderOf(block);
    if (!h) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (bytes > SIZE_MAX - sizeof(BlockHeader) - 15) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Read now, because h is invalid once std::realloc succeeds.
    SIZE_T old = h->size;
    auto* moved = static_cast<BlockHeader*>(std::realloc(h, sizeof(BlockHeader) + bytes));
    if (!moved) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    moved->size = bytes;
    moved->mark = MarkFor(moved);
    // Growing from 10 to 30 bytes zeroes bytes 10 to 29; shrinking zeroes nothing.
    if ((flags & GMEM_ZEROINIT) && bytes > old) {
        std::memset(reinterpret_cast<char*>(moved + 1) + old, 0, bytes - old);
    }
    return moved + 1;
}

} // namespace

extern "C" {

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    return Allocate(flags, bytes);
}
HGLOBAL GlobalFree(HGLOBAL block) {
    return Free(block);
}
SIZE_T GlobalSize(HGLOBAL block) {
    return Size(block);
}
HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags) {
    return Reallocate(block, bytes, flags);
}
LPVOID GlobalLock(HGLOBAL block) {
    if (!HeaderOf(block)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return block;
}
BOOL GlobalUnlock(HGLOBAL block) {
    // Fixed blocks are never locked: FALSE with no error, as for a lock count of 0.
    SetLastError(HeaderOf(block) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE);
    return FALSE;
}

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) {
    return Allocate(flags, bytes);
}
HLOCAL LocalFree(HLOCAL block) {
    return Free(block);
}
SIZE_T LocalSize(HLOCAL block) {
    return Size(block);
}
HLOCAL LocalReAlloc(HLOCAL block, SIZE_T bytes, UINT flags) {
    return Reallocate(block, bytes, flags);
}
}
