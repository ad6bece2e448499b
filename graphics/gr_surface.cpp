// The drawing surface of a Pdev: a device surface whose drawing calls come
// to the hooks (vector mode), or a banding bitmap the engine draws into
// (image-print mode).
#include "graphics/gr_band.h"
#include "graphics/gr_pdev.h"
#include "platform/gdi/gdi_engine.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"

namespace {

// Creates and deletes the surface that GDI draws on for a Pdev. In image-print mode it is a bitmap
// one band high, with few hooks, so the engine does the rest of the drawing itself; otherwise it
// is a device surface of page size whose hooks bring the drawing calls to the driver. The Pdev
// holds the handle from a successful enable until the disable.
constexpr FLONG kVectorHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_STROKEPATH |
                               HOOK_FILLPATH | HOOK_STROKEANDFILLPATH | HOOK_COPYBITS;
constexpr FLONG kBandHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT;
static_assert(kVectorHooks == 0x4EB && kBandHooks == 0xB);

} // namespace

LONG GrBandHeight(LONG surfaceWidth, LONG surfaceHeight) {
    // The height aims at about 307200 bytes of one-bit rows, rounded up to a multiple of 32. A
    // width of 4960 gives 620-byte rows, 495 rows and so a height of 512, unless the surface is
    // shorter. Colour bands get the same height, though their rows are far longer.
    const long long monoRow = (static_cast<long long>(surfaceWidth) + 31) / 32 * 4;
    long long height = monoRow > 0 ? ((307200 / monoRow) / 32 + 1) * 32 : 2;
    if (height == 0) {
        height = 2;
    }
    return static_cast<LONG>(height < surfaceHeight ? height : surfaceHeight);
}

extern "C" {

HSURF DrvEnableSurface(DHPDEV dhpdev) {
    Pdev* pdev = reinterpret_cast<Pdev*>(dhpdev);
    if (!GrIsValidPdev(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HSURF surface = nullptr;
    FLONG hooks = 0;
    if (pdev->imagePrint != 0) {
        if (pdev->surfaceWidth <= 0 || pdev->surfaceHeight <= 0) {
            return nullptr;
        }
        const ULONG format = GrIsMonochrome(pdev) ? BMF_1BPP : BMF_24BPP;
        const long long bits = format == BMF_1BPP ? 1 : 24;
        // Rows are padded to 4 bytes: 10 pixels at 24 bits take 30 bytes and get 32.
        const long long row = ((pdev->surfaceWidth * bits + 7) / 8 + 3) / 4 * 4;
        surface = reinterpret_cast<HSURF>(EngCreateBitmap(
            SIZEL{pdev->surfaceWidth, GrBandHeight(pdev->surfaceWidth, pdev->surfaceHeight)},
            static_cast<LONG>(row), format, BMF_TOPDOWN, nullptr));
        if (surface == nullptr) {
            return nullptr;
        }
        pdev->bandInk.held = FALSE; // a new bitmap is not white yet
        if (!EngMarkBandingSurface(surface)) {
            EngDeleteSurface(surface);
            return nullptr;
        }
        hooks = kBandHooks;
    } else {
        const ULONG format =
            pdev->monoDeviceSurface != 0 && GrIsMonochrome(pdev) ? BMF_1BPP : BMF_24BPP;
        surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev),
                                         SIZEL{pdev->pageWidth, pdev->pageHeight}, format);
        if (surface == nullptr) {
            return nullptr;
        }
        hooks = kVectorHooks | (pdev->hookSet == 0 ? HOOK_STRETCHBLTROP : 0);
    }
    // The association ties the hooks to the surface; if it fails, the surface is deleted here
    // because the Pdev does not hold it yet.
    if (!EngAssociateSurface(surface, pdev->hdev, hooks)) {
        EngDeleteSurface(surface);
        return nullptr;
    }
    pdev->surface = surface;
    return surface;
}

void DrvDisableSurface(DHPDEV dhpdev) {
    Pdev* pdev = reinterpret_cast<Pdev*>(dhpdev);
    if (!GrIsValidPdev(pdev)) {
        return;
    }
    if (pdev->surface != nullptr) {
        EngDeleteSurface(pdev->surface);
        // Clearing the handle keeps a second disable from deleting the surface twice.
        pdev->surface = nullptr;
    }
    pdev->bandInk.held = FALSE;
}

} // extern "C"
