// The hooks of the printing road (document and page control, vector
// drawing, text and escapes) until that road
// is built: each checks its Pdev like every hook, then refuses the call
// with ERROR_NOT_SUPPORTED, so that GDI fails the job cleanly instead of
// printing nothing as if it had succeeded.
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

BOOL DrvResetPDEV(DHPDEV oldPdev, DHPDEV newPdev) {
    return GrIsValidPdev(reinterpret_cast<Pdev*>(oldPdev)) ? RefuseHandle(newPdev)
                                                           : RefuseHandle(oldPdev);
}
BOOL DrvStartPage(SURFOBJ* pso) {
    return Refuse(PdevOf(pso));
}
BOOL DrvSendPage(SURFOBJ* pso) {
    return Refuse(PdevOf(pso));
}
BOOL DrvStartDoc(SURFOBJ* pso, LPWSTR, DWORD) {
    return Refuse(PdevOf(pso));
}
BOOL DrvEndDoc(SURFOBJ* pso, FLONG) {
    return Refuse(PdevOf(pso));
}
BOOL DrvStrokePath(SURFOBJ* pso, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS*,
                   MIX) {
    return Refuse(PdevOf(pso));
}
BOOL DrvFillPath(SURFOBJ* pso, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG) {
    return Refuse(PdevOf(pso));
}
BOOL DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, LINEATTRS*,
                          BRUSHOBJ*, POINTL*, MIX, FLONG) {
    return Refuse(PdevOf(pso));
}
ULONG DrvEscape(SURFOBJ* pso, ULONG, ULONG, PVOID, ULONG, PVOID) {
    Refuse(PdevOf(pso));
    return 0;
}
ULONG DrvGetGlyphMode(DHPDEV dhpdev, FONTOBJ*) {
    RefuseHandle(dhpdev);
    return 0;
}
BOOL DrvTextOut(SURFOBJ* pso, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*,
                POINTL*, MIX) {
    return Refuse(PdevOf(pso));
}

} // extern "C"
