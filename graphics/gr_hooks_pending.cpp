// The hooks of the printing road not built yet (surfaces and banding,
// drawing, brushes and colour transforms): each checks its Pdev like every
// hook, then refuses the call with ERROR_NOT_SUPPORTED, so that GDI fails
// the job cleanly instead of printing nothing as if it had succeeded.
#include "graphics/gr_pdev.h"
#include "platform/errors.h"
#include "platform/machine.h"

namespace {

Pdev* PdevOf(SURFOBJ* pso) {
    return pso != nullptr ? reinterpret_cast<Pdev*>(pso->dhpdev) : nullptr;
}

// FALSE with the last error the Pdev check or the missing road gives.
BOOL Refuse(const Pdev* pdev) {
    SetLastError(GrIsValidPdev(pdev) ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PARAMETER);
    return FALSE;
}

BOOL RefuseHandle(DHPDEV dhpdev) {
    return Refuse(reinterpret_cast<Pdev*>(dhpdev));
}

} // namespace

extern "C" {

HSURF DrvEnableSurface(DHPDEV dhpdev) {
    RefuseHandle(dhpdev);
    return nullptr;
}
void DrvDisableSurface(DHPDEV dhpdev) {
    if (!GrIsValidPdev(reinterpret_cast<Pdev*>(dhpdev))) {
        SetLastError(ERROR_INVALID_PARAMETER);
    }
}
BOOL DrvStartBanding(SURFOBJ* pso, POINTL*) {
    return Refuse(PdevOf(pso));
}
BOOL DrvNextBand(SURFOBJ* pso, POINTL*) {
    return Refuse(PdevOf(pso));
}
BOOL DrvBitBlt(SURFOBJ* dst, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, POINTL*,
               BRUSHOBJ*, POINTL*, ROP4) {
    return Refuse(PdevOf(dst));
}
BOOL DrvStretchBlt(SURFOBJ* dst, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*,
                   RECTL*, RECTL*, POINTL*, ULONG) {
    return Refuse(PdevOf(dst));
}
BOOL DrvStretchBltROP(SURFOBJ* dst, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*,
                      POINTL*, RECTL*, RECTL*, POINTL*, ULONG, BRUSHOBJ*, DWORD) {
    return Refuse(PdevOf(dst));
}
BOOL DrvCopyBits(SURFOBJ* dst, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*) {
    return Refuse(PdevOf(dst));
}
BOOL DrvRealizeBrush(BRUSHOBJ*, SURFOBJ* target, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG) {
    return Refuse(PdevOf(target));
}
ULONG DrvDitherColor(DHPDEV dhpdev, ULONG, ULONG, ULONG*) {
    RefuseHandle(dhpdev);
    return 0;
}
HANDLE DrvIcmCreateColorTransform(DHPDEV dhpdev, PVOID, PVOID, ULONG, PVOID, ULONG, PVOID, ULONG,
                                  DWORD) {
    RefuseHandle(dhpdev);
    return nullptr;
}
BOOL DrvIcmDeleteColorTransform(DHPDEV dhpdev, HANDLE) {
    return RefuseHandle(dhpdev);
}

} // extern "C"
