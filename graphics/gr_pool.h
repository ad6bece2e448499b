// The memory pool of a Pdev: a list of global-memory blocks, each behind a
// link word that holds the block made before it.  Blocks are not cleared;
// destroying the pool frees every block still listed, newest first.
#pragma once

#include "platform/kernel/types.h"

struct MemoryPool {
    void* newest; // user address of the newest block, null when empty
};

MemoryPool* GrCreatePool();
void GrDestroyPool(MemoryPool* pool);
// size bytes (not cleared), or null.
void* GrPoolAlloc(MemoryPool* pool, SIZE_T size);
// Frees a block of the pool; an address the pool never gave out is ignored.
void GrPoolFree(MemoryPool* pool, void* block);
