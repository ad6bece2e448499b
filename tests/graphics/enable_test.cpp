// The driver's entry: enabling the driver, the user-mode query, the hook
// table, the device-record check and the memory pool.
#include "graphics/gr_fault.h"
#include "graphics/gr_hooks.h"
#include "graphics/gr_pdev.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

extern "C" BOOL DrvEnableDriver(ULONG engineVersion, ULONG size, DRVENABLEDATA* data);
extern "C" BOOL DrvQueryDriverInfo(DWORD mode, PVOID buffer, DWORD size, DWORD* needed);

namespace enable_test {

namespace {

// The limits are tested from both sides: version 0x2FFFF is refused and 0x30000 accepted, 15 bytes
// are too few and 16 enough. The driver reports 0x30101 as its own version whichever accepted
// version the engine passes.
TEST(EnableDriverTest, EngineVersionAndBufferSize) {
    struct Case {
        ULONG engineVersion, size;
        BOOL result;
        DWORD error;
    } cases[] = {
        {0x2FFFF, 16, FALSE, ERROR_BAD_DRIVER_LEVEL},
        {0x20000, 24, FALSE, ERROR_BAD_DRIVER_LEVEL},
        {0x30000, 15, FALSE, ERROR_INVALID_PARAMETER},
        {0x30000, 0, FALSE, ERROR_INVALID_PARAMETER},
        {0x30000, 16, TRUE, 0},
        {0x30101, sizeof(DRVENABLEDATA), TRUE, 0},
    };
    for (const Case& c : cases) {
        DRVENABLEDATA data{};
        // A successful call is expected to leave the last error alone, so it must be 0 beforehand.
        SetLastError(0);
        EXPECT_EQ(DrvEnableDriver(c.engineVersion, c.size, &data), c.result)
            << std::hex << c.engineVersion << " " << c.size;
        EXPECT_EQ(GetLastError(), c.error);
        if (c.result) {
            EXPECT_EQ(data.iDriverVersion, 0x30101u);
            EXPECT_EQ(data.c, 30u);
            EXPECT_EQ(data.pdrvfn, grHookTable);
        } else {
            // On failure the structure stays as it was initialised, so no hook table is handed
            // out.
            EXPECT_EQ(data.pdrvfn, nullptr);
        }
    }
}

TEST(EnableDriverTest, UserModeQuery) {
    struct Case {
        DWORD mode, size;
        BOOL result;
        DWORD error, needed;
    } cases[] = {
        {DRVQUERY_USERMODE, 4, TRUE, 0, 4},
        {DRVQUERY_USERMODE, 8, TRUE, 0, 4},
        {DRVQUERY_USERMODE, 3, FALSE, ERROR_INSUFFICIENT_BUFFER, 4},
        {DRVQUERY_USERMODE, 0, FALSE, ERROR_INSUFFICIENT_BUFFER, 4},
        {2, 4, FALSE, ERROR_INVALID_PARAMETER, 99},
        {0, 4, FALSE, ERROR_INVALID_PARAMETER, 99},
    };
    for (const Case& c : cases) {
        // The fill shows whether anything was written: a successful query leaves 1 in the first
        // four bytes, a failed one leaves 0xEEEEEEEE.
        BYTE buffer[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        // 99 marks the size as untouched. A buffer that is too small still gets the needed size of
        // 4, but an unknown mode leaves the 99.
        DWORD needed = 99;
        SetLastError(0);
        EXPECT_EQ(DrvQueryDriverInfo(c.mode, buffer, c.size, &needed), c.result)
            << c.mode << c.size;
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(needed, c.needed);
        DWORD value = 0;
        std::memcpy(&value, buffer, 4);
        EXPECT_EQ(value, c.result ? 1u : 0xEEEEEEEEu);
    }
}

// The hooks have different signatures, while the table stores one common pointer type. The step
// through void* allows the same cast for each of them.
template <class F> PFN Fn(F f) {
    return reinterpret_cast<PFN>(reinterpret_cast<void*>(f));
}

TEST(EnableDriverTest, HookTableIndicesInOrder) {
    const DRVFN expected[] = {
        {0, Fn(DrvEnablePDEV)},
        {2, Fn(DrvDisablePDEV)},
        {1, Fn(DrvCompletePDEV)},
        {7, Fn(DrvResetPDEV)},
        {3, Fn(DrvEnableSurface)},
        {4, Fn(DrvDisableSurface)},
        {33, Fn(DrvStartPage)},
        {32, Fn(DrvSendPage)},
        {35, Fn(DrvStartDoc)},
        {34, Fn(DrvEndDoc)},
        {57, Fn(DrvStartBanding)},
        {58, Fn(DrvNextBand)},
        {18, Fn(DrvBitBlt)},
        {20, Fn(DrvStretchBlt)},
        {14, Fn(DrvStrokePath)},
        {15, Fn(DrvFillPath)},
        {16, Fn(DrvStrokeAndFillPath)},
        {12, Fn(DrvRealizeBrush)},
        {24, Fn(DrvEscape)},
        {37, Fn(DrvGetGlyphMode)},
        {13, Fn(DrvDitherColor)},
        {19, Fn(DrvCopyBits)},
        {26, Fn(DrvQueryFont)},
        {28, Fn(DrvQueryFontData)},
        {27, Fn(DrvQueryFontTree)},
        {64, Fn(DrvIcmCreateColorTransform)},
        {65, Fn(DrvIcmDeleteColorTransform)},
        {69, Fn(DrvStretchBltROP)},
        {53, Fn(DrvQueryAdvanceWidths)},
        {23, Fn(DrvTextOut)},
    };
    // Checked at compile time, because the loop indexes both tables by kGrHookCount and would read
    // past a shorter list.
    static_assert(std::size(expected) == kGrHookCount);
    for (ULONG i = 0; i < kGrHookCount; ++i) {
        // Position counts as well as content. The table is not sorted by index, as it starts 0, 2,
        // 1, 7, so a new hook must be entered at the same place in both lists.
        EXPECT_EQ(grHookTable[i].iFunc, expected[i].iFunc) << "entry " << i;
        EXPECT_EQ(grHookTable[i].pfn, expected[i].pfn) << "entry " << i;
    }
}

TEST(PdevCheckTest, BothMagicWordsMustHold) {
    // Zeroed bytes the size of a record are enough here, since the check reads only the two magic
    // words. Nothing else in the record is set up, so no hook may get past the check.
    std::vector<BYTE> storage(sizeof(Pdev));
    auto* pdev = reinterpret_cast<Pdev*>(storage.data());
    struct Case {
        DWORD head, tail;
        BOOL valid;
    } cases[] = {
        {kPdevMagic, kPdevMagic, TRUE},
        {kPdevMagic, 0, FALSE},
        {kPdevMagic, kPdevMagic + 1, FALSE},
        {0, kPdevMagic, FALSE},
    };
    for (const Case& c : cases) {
        pdev->headMagic = c.head;
        pdev->tailMagic = c.tail;
        EXPECT_EQ(GrIsValidPdev(pdev), c.valid) << std::hex << c.head << " " << c.tail;
    }
    EXPECT_FALSE(GrIsValidPdev(nullptr));

    // The hooks of an invalid record fail with ERROR_INVALID_PARAMETER.
    pdev->tailMagic = 0;
    const auto dh = reinterpret_cast<DHPDEV>(pdev);
    // Reset before each hook, otherwise the error left by the one before would satisfy the next
    // check. The first two hooks return nothing, so the last error is their only sign of failure.
    SetLastError(0);
    DrvCompletePDEV(dh, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    DrvDisablePDEV(dh);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SURFOBJ surface{};
    // DrvStartDoc gets no record directly; it finds it through the surface.
    surface.dhpdev = dh;
    SetLastError(0);
    EXPECT_FALSE(DrvStartDoc(&surface, nullptr, 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(MemoryPoolTest, BlocksAreListedAndFreedTogether) {
    const LONG before = GrLiveBlocks();
    MemoryPool* pool = GrCreatePool();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->newest, nullptr);
    void* a = GrPoolAlloc(pool, 16);
    // A request for 0 bytes still gives a block of its own, which is listed and counted like the
    // others.
    void* b = GrPoolAlloc(pool, 0);
    void* c = GrPoolAlloc(pool, 1000);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(pool->newest, c);
    std::memset(a, 1, 16);
    std::memset(c, 2, 1000);
    // Four and not three, because the pool itself counts as a block.
    EXPECT_EQ(GrLiveBlocks(), before + 4);
    // An address the pool never gave out, or null, changes nothing.
    int stranger = 0;
    GrPoolFree(pool, &stranger);
    GrPoolFree(pool, nullptr);
    // Only the exact start address of a listed block is accepted; one byte into a block counts as
    // unknown.
    GrPoolFree(pool, static_cast<BYTE*>(c) + 1);
    EXPECT_EQ(GrLiveBlocks(), before + 4);
    // A block in the middle of the list.
    GrPoolFree(pool, b);
    EXPECT_EQ(GrLiveBlocks(), before + 3);
    GrPoolFree(pool, b); // no longer listed
    EXPECT_EQ(GrLiveBlocks(), before + 3);
    EXPECT_EQ(pool->newest, c);
    // Frees a and c, which were never released singly, and the pool: three blocks, back to the
    // starting count.
    GrDestroyPool(pool);
    EXPECT_EQ(GrLiveBlocks(), before);
    // A null pool is allowed in both calls: allocating gives null, and destroying does nothing.
    EXPECT_EQ(GrPoolAlloc(nullptr, 8), nullptr);
    GrDestroyPool(nullptr);
}

} // namespace

} // namespace enable_test
