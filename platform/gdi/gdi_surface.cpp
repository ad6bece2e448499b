// Engine surfaces: engine bitmaps, device surfaces and the devices (driver
// hook tables) they are associated with.
#include "platform/gdi/gdi_internal.h"

#include <atomic>
#include <limits>

namespace zelp::platform::gdi {
namespace {

// A function-local static is built on first use, so the registry does not depend on the start-up
// order of other translation units.
Registry<Surface>& Surfaces() {
    static Registry<Surface> registry;
    return registry;
}
Registry<Device>& Devices() {
    static Registry<Device> registry;
    return registry;
}

} // namespace

ULONG NextUniq() {
    static std::atomic<ULONG> counter{0};
    ULONG v = ++counter;
    // Zero is skipped when the counter wraps: after 0xFFFFFFFF the first increment gives 0 and the
    // second gives 1.
    return v == 0 ? ++counter : v;
}

Device* DeviceOf(HDEV hdev) {
    return Devices().Find(hdev);
}

Surface* SurfaceOf(const SURFOBJ* pso) {
    if (pso == nullptr)
        return nullptr;
    Surface* s = Surfaces().Find(pso->hsurf);
    // The address must match as well as the handle, so a copy of a SURFOBJ that carries a valid
    // hsurf still gives null.
    return (s != nullptr && &s->so == pso) ? s : nullptr;
}

// Needs both the surface's flag for the function and a live device. The index goes to the table
// unchecked, so it must be at most INDEX_LAST.
PFN SurfaceHook(const SURFOBJ* pso, FLONG hook, ULONG index) {
    Surface* s = SurfaceOf(pso);
    if (s == nullptr || (s->hooks & hook) == 0)
        return nullptr;
    Device* d = DeviceOf(s->so.hdev);
    return d != nullptr ? d->hooks[index] : nullptr;
}

bool IsDrawable(const SURFOBJ* pso) {
    return pso != nullptr && pso->iType == STYPE_BITMAP && pso->pvScan0 != nullptr &&
           GdiFormatBits(pso->iBitmapFormat) != 0;
}

} // namespace zelp::platform::gdi

using namespace zelp::platform::gdi;

namespace zelp::platform {

HDEV GdiCreateDevice(const DRVENABLEDATA* ped, DHPDEV dhpdev, const GDIINFO* info) {
    if (ped == nullptr || (ped->c != 0 && ped->pdrvfn == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto device = std::make_unique<Device>();
    device->dhpdev = dhpdev;
    // Both steps must be positive, which also rules out division by zero; otherwise styleUnit
    // keeps its default. With denStyleStep 1 and xStyleStep 2 the unit is 0.5.
    if (info != nullptr && info->xStyleStep > 0 && info->denStyleStep > 0)
        device->styleUnit = static_cast<double>(info->denStyleStep) / info->xStyleStep;
    for (ULONG i = 0; i < ped->c; ++i) {
        // The table is filled by iFunc, so entry order is free, a repeated index keeps its last
        // pointer, and indices past INDEX_LAST are dropped.
        if (ped->pdrvfn[i].iFunc <= INDEX_LAST)
            device->hooks[ped->pdrvfn[i].iFunc] = ped->pdrvfn[i].pfn;
    }
    return reinterpret_cast<HDEV>(Devices().Add(std::move(device)));
}

void GdiDeleteDevice(HDEV hdev) {
    Devices().Remove(hdev);
}

PFN GdiDeviceHook(HDEV hdev, ULONG index) {
    Device* d = DeviceOf(hdev);
    return (d != nullptr && index <= INDEX_LAST) ? d->hooks[index] : nullptr;
}

FLONG GdiSurfaceHooks(const SURFOBJ* pso, bool* banding) {
    const Surface* s = SurfaceOf(pso);
    if (banding != nullptr)
        *banding = s != nullptr && s->banding;
    return s != nullptr ? s->hooks : 0;
}

} // namespace zelp::platform

extern "C" {

HBITMAP EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits) {
    int bits = GdiFormatBits(iFormat);
    if (bits == 0 || sizl.cx <= 0 || sizl.cy <= 0 || lWidth < 0)
        return nullptr;
    std::uint64_t minRow = (static_cast<std::uint64_t>(sizl.cx) * bits + 7) / 8;
    // A zero lWidth selects rows padded to four bytes: 5 pixels at 24 bits need 15 bytes and take
    // 16. A given lWidth is a byte count and is used as it stands.
    std::uint64_t row = lWidth != 0 ? static_cast<std::uint64_t>(lWidth) : (minRow + 3) & ~3ull;
    if (row < minRow)
        return nullptr;
    std::uint64_t total = row * static_cast<std::uint64_t>(sizl.cy);
    // cjBits holds 32 bits and lDelta is signed, so larger values would be cut off by the casts
    // below.
    if (total > std::numeric_limits<ULONG>::max() || row > std::numeric_limits<LONG>::max())
        return nullptr;
    auto surface = std::make_unique<Surface>();
    BYTE* base = static_cast<BYTE*>(pvBits);
    // Without a caller's buffer the surface owns its storage. With one, storage stays empty, so
    // the caller keeps ownership and must supply total bytes.
    if (base == nullptr) {
        surface->storage.reset(new (std::nothrow) BYTE[total]);
        if (!surface->storage)
            return nullptr;
        base = surface->storage.get();
        if ((fl & BMF_NOZEROINIT) == 0)
            std::memset(base, 0, total);
    }
    SURFOBJ& so = surface->so;
    so.sizlBitmap = sizl;
    so.cjBits = static_cast<ULONG>(total);
    so.pvBits = base;
    if (fl & BMF_TOPDOWN) {
        so.pvScan0 = base;
        so.lDelta = static_cast<LONG>(row);
    } else {
        // Bottom-up: the top row is last in memory. With 3 rows of 16 bytes, pvScan0 is base + 32
        // and lDelta is -16, so row 2 lands on base.
        so.pvScan0 = base + row * static_cast<std::uint64_t>(sizl.cy - 1);
        so.lDelta = -static_cast<LONG>(row);
    }
    so.iUniq = NextUniq();
    so.iBitmapFormat = iFormat;
    so.iType = STYPE_BITMAP;
    so.fjBitmap = static_cast<USHORT>(fl & BMF_TOPDOWN);
    Surface* raw = Surfaces().Add(std::move(surface));
    // The handle is the surface's own address. SurfaceOf looks it up through hsurf, so it must be
    // set before the surface is used.
    raw->so.hsurf = reinterpret_cast<HSURF>(raw);
    return reinterpret_cast<HBITMAP>(raw);
}

HSURF EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat) {
    if (GdiFormatBits(iFormatCompat) == 0 || sizl.cx <= 0 || sizl.cy <= 0)
        return nullptr;
    auto surface = std::make_unique<Surface>();
    SURFOBJ& so = surface->so;
    so.dhsurf = dhsurf;
    so.sizlBitmap = sizl;
    so.iUniq = NextUniq();
    so.iBitmapFormat = iFormatCompat;
    so.iType = STYPE_DEVICE;
    Surface* raw = Surfaces().Add(std::move(surface));
    raw->so.hsurf = reinterpret_cast<HSURF>(raw);
    return reinterpret_cast<HSURF>(raw);
}

BOOL EngDeleteSurface(HSURF hsurf) {
    return Surfaces().Remove(hsurf) ? TRUE : FALSE;
}

// No count is taken, so the caller must be done with the pointer before EngDeleteSurface.
SURFOBJ* EngLockSurface(HSURF hsurf) {
    Surface* s = Surfaces().Find(hsurf);
    return s != nullptr ? &s->so : nullptr;
}

void EngUnlockSurface(SURFOBJ*) {}

BOOL EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks) {
    Surface* s = Surfaces().Find(hsurf);
    Device* d = DeviceOf(hdev);
    // Both lookups come before the first write, so a failed call leaves the earlier association
    // intact.
    if (s == nullptr || d == nullptr)
        return FALSE;
    s->so.hdev = hdev;
    s->so.dhpdev = d->dhpdev;
    s->hooks = flHooks;
    return TRUE;
}

BOOL EngMarkBandingSurface(HSURF hsurf) {
    Surface* s = Surfaces().Find(hsurf);
    if (s == nullptr)
        return FALSE;
    s->banding = true;
    return TRUE;
}

BOOL EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor) {
    if (!IsDrawable(pso) || prcl == nullptr)
        return FALSE;
    RECTL area{0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy}, r;
    // A rectangle wholly outside the surface counts as success with nothing to draw.
    if (!Intersect(*prcl, area, r))
        return TRUE;
    ULONG v = iColor & FormatMask(pso->iBitmapFormat);
    // Integer division gives 0 for 1 and 4 bits, where pixels share a byte and a byte copy could
    // overwrite neighbours.
    int bytes = GdiFormatBits(pso->iBitmapFormat) / 8;
    // The top row must be complete before the loop below, which copies from it.
    for (LONG x = r.left; x < r.right; ++x)
        PutPixel(pso, x, r.top, v);
    for (LONG y = r.top + 1; y < r.bottom; ++y) {
        if (bytes == 0) {
            for (LONG x = r.left; x < r.right; ++x)
                PutPixel(pso, x, y, v);
        } else {
            // Whole-byte pixels: the first row's run is the pattern of every row.
            std::memcpy(RowOf(pso, y) + r.left * bytes, RowOf(pso, r.top) + r.left * bytes,
                        static_cast<size_t>(r.right - r.left) * bytes);
        }
    }
    return TRUE;
}

} // extern "C"
