// Host colour management: the one colour transform of a Pdev, from the
// application's logical colour space to the destination profile GDI hands
// over, and its deletion.
#include "graphics/gr_pdev.h"
#include "platform/gdi/icm.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"

namespace {

constexpr int kTransform = 0;
constexpr int kProfile = 1;

// Deletes the Pdev's transform and closes its profile, when present.
void ForgetTransform(Pdev* pdev) {
    if (pdev->colorTransforms[kTransform] != nullptr) {
        DeleteColorTransform(static_cast<HTRANSFORM>(pdev->colorTransforms[kTransform]));
        pdev->colorTransforms[kTransform] = nullptr;
    }
    if (pdev->colorTransforms[kProfile] != nullptr) {
        CloseColorProfile(static_cast<HPROFILE>(pdev->colorTransforms[kProfile]));
        pdev->colorTransforms[kProfile] = nullptr;
    }
}

} // namespace

void GrFreeColorTransforms(Pdev* pdev) {
    ForgetTransform(pdev);
}

extern "C" {

HANDLE DrvIcmCreateColorTransform(DHPDEV dhpdev, PVOID colorSpace, PVOID, ULONG, PVOID destProfile,
                                  ULONG destSize, PVOID, ULONG, DWORD) {
    Pdev* pdev = reinterpret_cast<Pdev*>(dhpdev);
    if (!GrIsValidPdev(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A second creation replaces the first pair rather than losing it.
    ForgetTransform(pdev);
    const PROFILE profile{PROFILE_MEMBUFFER, destProfile, destSize};
    HPROFILE opened =
        OpenColorProfileW(&profile, PROFILE_READ, 1 /* FILE_SHARE_READ */, 3 /* OPEN_EXISTING */);
    if (opened == nullptr) {
        return nullptr;
    }
    HTRANSFORM transform = CreateColorTransformW(static_cast<const LOGCOLORSPACEW*>(colorSpace),
                                                 opened, nullptr, BEST_MODE);
    pdev->colorTransforms[kProfile] = opened;
    pdev->colorTransforms[kTransform] = transform;
    return transform;
}

BOOL DrvIcmDeleteColorTransform(DHPDEV dhpdev, HANDLE transform) {
    Pdev* pdev = reinterpret_cast<Pdev*>(dhpdev);
    if (!GrIsValidPdev(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Only the Pdev's own transform is deleted: a handle it no longer holds
    // (deleted before) is left alone.
    if (transform == nullptr || transform == pdev->colorTransforms[kTransform]) {
        ForgetTransform(pdev);
    }
    return TRUE;
}

} // extern "C"
