// The band loop of image-print pages: every band starts white, the engine
// draws the page's calls into it, and the finished band goes out as one
// image record at its place on the page.
#include "graphics/gr_band.h"

#include "graphics/gr_image.h"
#include "graphics/gr_path.h"
#include "graphics/gr_pdev.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"

#include <cstring>

namespace {

void Whiten(SURFOBJ* band) {
    if (band->pvBits != nullptr) {
        std::memset(band->pvBits, 0xFF, band->cjBits);
    }
}

} // namespace

BOOL GrStartBands(Pdev* pdev, SURFOBJ* band, POINTL* origin) {
    pdev->bandX = pdev->bandY = 0;
    pdev->bandCount = 0;
    if (origin != nullptr) {
        *origin = POINTL{0, 0};
    }
    if (GrApplyClip(pdev, nullptr) == -1 || !GrSetRop(pdev, 0xCC)) {
        return FALSE;
    }
    Whiten(band);
    return TRUE;
}

BOOL GrNextBand(Pdev* pdev, SURFOBJ* band, POINTL* origin, BOOL* pageDone) {
    pdev->bandCount += 1;
    const LONG height = band->sizlBitmap.cy;
    RECTL rect{pdev->bandX, pdev->bandY, pdev->bandX + band->sizlBitmap.cx, pdev->bandY + height};
    POINTL next{pdev->bandX, pdev->bandY + height};
    if (pdev->surfaceHeight < pdev->bandY + height) {
        next = POINTL{-1, -1};
    }
    // A band that starts below the page (a page whose height is a multiple
    // of the band's) is white and not sent.
    BOOL sent = TRUE;
    if (pdev->bandY < pdev->surfaceHeight) {
        POINTL from{pdev->bandX, pdev->bandY};
        sent = GrCopyImage(pdev, nullptr, band, &from, &rect);
    }
    // The next band starts white; after the last one the next page's first
    // band is whitened when it starts.
    *pageDone = next.x == -1 && next.y == -1;
    if (!*pageDone) {
        Whiten(band);
    }
    pdev->bandX = next.x;
    pdev->bandY = next.y;
    if (origin != nullptr) {
        *origin = next;
    }
    return sent;
}

extern "C" {

BOOL DrvStartBanding(SURFOBJ* pso, POINTL* origin) {
    Pdev* pdev = pso != nullptr ? reinterpret_cast<Pdev*>(pso->dhpdev) : nullptr;
    if (!GrIsValidPdev(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (pdev->emfSpool != 0 && pdev->pageStarted == 0) {
        // An EMF-spooled page without its own start: the first band starts it.
        if (!DrvStartPage(pso)) {
            return FALSE;
        }
        pdev->pageStarted = 0;
    }
    return GrStartBands(pdev, pso, origin);
}

BOOL DrvNextBand(SURFOBJ* pso, POINTL* origin) {
    Pdev* pdev = pso != nullptr ? reinterpret_cast<Pdev*>(pso->dhpdev) : nullptr;
    if (!GrIsValidPdev(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BOOL pageDone = FALSE;
    if (!GrNextBand(pdev, pso, origin, &pageDone)) {
        return FALSE;
    }
    return pageDone ? DrvSendPage(pso) : TRUE;
}

} // extern "C"
