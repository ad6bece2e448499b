// Brush objects: the driver realises a brush once, in memory the engine
// gives it, from the pattern and colours the engine hands over.
#include "gdi_test_support.h"

using namespace zelp::test;
using namespace zelp::platform;

namespace gdi_brush_test {

namespace {

// Scratch record kept in the memory the engine allocates for the brush, so the test can read back
// what the callback was handed.
struct Realized {
    ULONG hatch;
    ULONG fore, back;
    BYTE firstRow;
};
// Shared by the callback and the test, which zeroes it before the first request so that it counts
// that brush alone.
int realizeCalls = 0;

// Driver callback. It counts the call before anything can fail, so refused attempts count too.
BOOL RealizeBrush(BRUSHOBJ* pbo, SURFOBJ*, SURFOBJ* pattern, SURFOBJ*, XLATEOBJ* pxlo,
                  ULONG hatch) {
    ++realizeCalls;
    auto* r = static_cast<Realized*>(BRUSHOBJ_pvAllocRbrush(pbo, sizeof(Realized)));
    // Nothing is dereferenced until these checks pass. Exactly two colours are required because
    // the pattern has one bit per pixel: a clear bit selects entry 0, the background, and a set
    // bit entry 1, the foreground.
    if (r == nullptr || pattern == nullptr || pxlo == nullptr || pxlo->cEntries != 2)
        return FALSE;
    r->hatch = hatch;
    r->back = pxlo->pulXlate[0];
    r->fore = pxlo->pulXlate[1];
    r->firstRow = *static_cast<const BYTE*>(pattern->pvScan0);
    return TRUE;
}

BOOL RefuseBrush(BRUSHOBJ*, SURFOBJ*, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG) {
    return FALSE;
}

// Erases the signature so the callback fits the driver's function table. Whoever calls through the
// table must cast back to the six-argument type.
PFN Hook(BOOL (*fn)(BRUSHOBJ*, SURFOBJ*, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG)) {
    return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(fn));
}

TEST(GdiBrush, DriverRealisesAHatchBrushOnce) {
    DRVFN fns[] = {{INDEX_DrvRealizeBrush, Hook(RealizeBrush)}};
    DRVENABLEDATA ded{DDI_DRIVER_VERSION_NT5_01, 1, fns};
    HDEV hdev = GdiCreateDevice(&ded, nullptr);
    HSURF hsurf = EngCreateDeviceSurface(nullptr, {64, 64}, BMF_24BPP);
    // Ties the surface to the device whose table holds the callback; a brush created against this
    // surface reaches the driver that way.
    ASSERT_TRUE(EngAssociateSurface(hsurf, hdev, HOOK_BITBLT));
    SURFOBJ* so = EngLockSurface(hsurf);
    BRUSHOBJ* brush = GdiCreateHatchBrush(HS_VERTICAL, 0x0000FF, 0xFFFFFF, so);
    ASSERT_NE(brush, nullptr);
    // Creation alone realises nothing; the first BRUSHOBJ_pvGetRbrush does.
    EXPECT_EQ(brush->pvRbrush, nullptr);
    realizeCalls = 0;
    auto* r = static_cast<Realized*>(BRUSHOBJ_pvGetRbrush(brush));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(brush->pvRbrush, r);
    EXPECT_EQ(r->hatch, HS_VERTICAL);
    EXPECT_EQ(r->fore, 0x0000FFu);
    EXPECT_EQ(r->back, 0xFFFFFFu);
    // The leftmost pixel is the high bit, so column 3 is 0x80 >> 3 = 0x10.
    EXPECT_EQ(r->firstRow, 0x10); // the vertical line in column 3
    // A second request returns the same pointer and leaves the count at 1.
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(brush), r);
    EXPECT_EQ(realizeCalls, 1);
    GdiDeleteBrush(brush);

    BRUSHOBJ* solid = GdiCreateSolidBrush(0x123456, 0x563412);
    // The result is the second argument, the already translated colour, not the first; here the
    // two differ by reversed byte order.
    EXPECT_EQ(BRUSHOBJ_ulGetBrushColor(solid), 0x563412u);
    GdiDeleteBrush(solid);
    EngDeleteSurface(hsurf);
    GdiDeleteDevice(hdev);
}

TEST(GdiBrush, RefusedOrUnhookedRealisationGivesNull) {
    DRVFN fns[] = {{INDEX_DrvRealizeBrush, Hook(RefuseBrush)}};
    DRVENABLEDATA ded{DDI_DRIVER_VERSION_NT5_01, 1, fns};
    HDEV hdev = GdiCreateDevice(&ded, nullptr);
    HSURF hsurf = EngCreateDeviceSurface(nullptr, {8, 8}, BMF_1BPP);
    ASSERT_TRUE(EngAssociateSurface(hsurf, hdev, HOOK_BITBLT));
    BRUSHOBJ* refused = GdiCreateHatchBrush(HS_CROSS, 0, 1, EngLockSurface(hsurf));
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(refused), nullptr);
    GdiDeleteBrush(refused);
    // Never associated with hdev, so the refusing callback plays no part in this null.
    EngBitmap plain(8, 8, BMF_1BPP); // an engine bitmap of no device
    BRUSHOBJ* unhooked = GdiCreateHatchBrush(HS_CROSS, 0, 1, plain.so());
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(unhooked), nullptr);
    GdiDeleteBrush(unhooked);
    // HS_DDI_MAX is the first value past the valid hatches, so creation itself fails and there is
    // no brush to delete.
    EXPECT_EQ(GdiCreateHatchBrush(HS_DDI_MAX, 0, 1, plain.so()), nullptr);
    EngDeleteSurface(hsurf);
    GdiDeleteDevice(hdev);
}

} // namespace

} // namespace gdi_brush_test
