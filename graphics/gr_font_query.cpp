// Device font queries: the driver offers no device fonts, so every query is
// refused cleanly; the kerning-pair query answers one empty list.
#include "graphics/gr_pdev.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"

namespace {
// Answers the engine's font queries for a driver without device fonts: the calls fail with an
// invalid-parameter error, apart from a few that must look normal. The zeroed pair here is the end
// mark of a kerning list, so returning it means no pairs.
const FD_KERNINGPAIR kNoKerningPairs[1] = {};
}

extern "C" {

IFIMETRICS* DrvQueryFont(DHPDEV, ULONG_PTR, ULONG, ULONG_PTR* id) {
    if (id != nullptr) {
        *id = 0;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

PVOID DrvQueryFontTree(DHPDEV dhpdev, ULONG_PTR, ULONG, ULONG mode, ULONG_PTR* id) {
    if (id != nullptr) {
        *id = 0;
    }
    if (GrIsValidPdev(reinterpret_cast<Pdev*>(dhpdev))) {
        if (mode == QFT_KERNPAIRS) {
            return const_cast<FD_KERNINGPAIR*>(kNoKerningPairs);
        }
        if (mode == QFT_GLYPHSET) {
            // Null without a new last error, unlike the refusal below.
            return nullptr;
        }
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

LONG DrvQueryFontData(DHPDEV, FONTOBJ*, ULONG, HGLYPH, GLYPHDATA*, PVOID, ULONG) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return static_cast<LONG>(FD_ERROR);
}

BOOL DrvQueryAdvanceWidths(DHPDEV dhpdev, FONTOBJ*, ULONG mode, HGLYPH*, PVOID, ULONG count) {
    if (!GrIsValidPdev(reinterpret_cast<Pdev*>(dhpdev))) {
        return FALSE;
    }
    if (mode != QAW_GETWIDTHS && mode != QAW_GETEASYWIDTHS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Tested after the Pdev and the mode, so a request for no widths succeeds only when both are
    // acceptable.
    if (count == 0) {
        return TRUE;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

} // extern "C"
