/*
 * Exercises the Global and Local memory calls through the whole life of a block: allocation, size
 * query, growth and release. A release reports success by returning null and failure by handing
 * the same pointer back, so most checks compare that result. Each test frees the blocks it
 * allocated, and the last-error value is cleared before the oversized request so that the code
 * read afterwards belongs to that call.
 */
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/memory.h"

#include <cstring>
#include <gtest/gtest.h>

TEST(MemoryTest, ZeroInitialisedBlocksKnowTheirSize) {
    for (UINT flags : {GPTR, GHND, static_cast<UINT>(GMEM_ZEROINIT)}) {
        auto* p = static_cast<unsigned char*>(GlobalAlloc(flags, 1000));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
        for (int i = 0; i < 1000; ++i) {
            ASSERT_EQ(p[i], 0) << i;
        }
        EXPECT_EQ(GlobalSize(p), 1000u);
        EXPECT_EQ(GlobalLock(p), p); // moveable blocks are fixed too
        EXPECT_EQ(GlobalFree(p), nullptr);
    }
    // A request for zero bytes still gives a real block that must be freed, which keeps a null
    // result free to mean failure.
    void* empty = GlobalAlloc(GMEM_FIXED, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(GlobalSize(empty), 0u);
    EXPECT_EQ(GlobalFree(empty), nullptr);
}

TEST(MemoryTest, ReallocKeepsContentAndZeroesTheTail) {
    auto* p = static_cast<char*>(GlobalAlloc(GPTR, 8));
    std::memcpy(p, "ABCDEFGH", 8);
    // Growing may move the block, so only q is used from here on. Bytes 8 to 4095 are new, and
    // GMEM_ZEROINIT makes them zero.
    auto* q = static_cast<char*>(GlobalReAlloc(p, 4096, GMEM_ZEROINIT));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(std::memcmp(q, "ABCDEFGH", 8), 0);
    for (int i = 8; i < 4096; ++i) {
        ASSERT_EQ(q[i], 0) << i;
    }
    EXPECT_EQ(GlobalSize(q), 4096u);
    EXPECT_EQ(GlobalFree(q), nullptr);
}

TEST(MemoryTest, FailuresAreReportedNotFatal) {
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
    EXPECT_EQ(LocalFree(nullptr), nullptr);
    SetLastError(0);
    EXPECT_EQ(GlobalAlloc(GPTR, ~static_cast<SIZE_T>(0)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));

    // A pointer that is not a block of these allocators comes back unfreed.
    alignas(16) static unsigned char notABlock[64] = {};
    void* inside = notABlock + 16;
    EXPECT_EQ(GlobalFree(inside), inside);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalSize(inside), 0u);
    // Offset 3 also breaks the 16-byte alignment, so the refusal must cope with misaligned
    // addresses.
    EXPECT_EQ(LocalFree(notABlock + 3), notABlock + 3);
}

TEST(MemoryTest, LocalMemoryBehavesAlike) {
    auto* p = static_cast<unsigned char*>(LocalAlloc(LPTR, 24));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(LocalSize(p), 24u);
    for (int i = 0; i < 24; ++i) {
        ASSERT_EQ(p[i], 0);
    }
    EXPECT_EQ(LocalFree(p), nullptr);
}
