// The band loop of image-print pages: every band starts white, the engine
// draws the page's calls into it, and the finished band goes out as one
// image record at its place on the page.
#include "graphics/gr_band.h"

#include "graphics/gr_image.h"
#include "graphics/gr_path.h"
#include "graphics/gr_pdev.h"
#include "graphics/gr_state_records.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"

#include <cstring>

namespace {

constexpr BYTE kWhite = 0xFF;
constexpr SIZE_T kBandPixelBytes = 3;

void Whiten(SURFOBJ* band) {
    if (band->pvBits != nullptr) {
        std::memset(band->pvBits, kWhite, band->cjBits);
    }
}

// Room for the ink of every row of the band (pool memory, kept for the
// next bands); false when there is none.
bool MakeInkRoom(Pdev* pdev, DWORD rows) {
    GrImageInk& ink = pdev->bandInk;
    if (ink.capacity >= rows) {
        return true;
    }
    auto* spans = static_cast<DWORD*>(GrPoolAlloc(pdev->pool, 2 * sizeof(DWORD) * rows));
    if (spans == nullptr) {
        return false;
    }
    if (ink.spans != nullptr) {
        GrPoolFree(pdev->pool, ink.spans);
    }
    ink.spans = spans;
    ink.capacity = rows;
    return true;
}

// Whitens what the sent band holds: only the pixels of each row the image
// writer saw other than white when it noted them all, else the whole band.
void WhitenSent(SURFOBJ* band, const GrImageInk& ink) {
    const auto rows = static_cast<DWORD>(band->sizlBitmap.cy);
    const bool noted = band->iBitmapFormat == BMF_24BPP && band->pvScan0 != nullptr &&
                       ink.spans != nullptr && ink.rows == rows &&
                       ink.width == static_cast<DWORD>(band->sizlBitmap.cx);
    if (!noted) {
        Whiten(band);
        return;
    }
    auto* scan0 = static_cast<BYTE*>(band->pvScan0);
    for (DWORD y = 0; y < rows; ++y) {
        const DWORD first = ink.spans[2 * y], end = ink.spans[2 * y + 1];
        if (first < end) {
            std::memset(scan0 + static_cast<std::ptrdiff_t>(y) * band->lDelta +
                            kBandPixelBytes * first,
                        kWhite, kBandPixelBytes * (end - first));
        }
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
    // The last page's last band left the bitmap white but for what it noted.
    GrImageInk& ink = pdev->bandInk;
    if (ink.held) {
        WhitenSent(band, ink);
    } else {
        Whiten(band);
    }
    ink.held = FALSE;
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
    *pageDone = next.x == -1 && next.y == -1;
    GrImageInk& ink = pdev->bandInk;
    ink.rows = ink.width = 0;
    ink.held = FALSE;
    ink.wanted = height > 0 && MakeInkRoom(pdev, static_cast<DWORD>(height));
    BOOL sent = TRUE;
    if (pdev->bandY < pdev->surfaceHeight) {
        POINTL from{pdev->bandX, pdev->bandY};
        sent = GrCopyImage(pdev, nullptr, band, &from, &rect);
    }
    ink.wanted = FALSE;
    // The next band starts white; after the last one the next page's first
    // band is whitened when it starts, where the last band was noted drawn
    // on when it was (a band not sent, or sent in colour, is whitened whole).
    if (!*pageDone) {
        WhitenSent(band, ink);
    } else {
        ink.held = sent && ink.rows != 0;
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
