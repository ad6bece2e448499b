// Colour profiles and transforms over Little CMS.  A profile handle owns
// its lcms profile; a transform owns its lcms transform and remembers the
// colour models on both sides, which TranslateBitmapBits checks against the
// bitmap formats it is given.
#include "platform/gdi/icm.h"

#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"

#include <lcms2.h>

#include <atomic>
#include <cstring>
#include <new>
#include <vector>

// Allocated by OpenColorProfileW and freed by CloseColorProfile. The raw header bytes are kept
// beside the lcms profile so that GetColorProfileHeader can answer from them without asking lcms.
struct HPROFILE__ {
    cmsHPROFILE profile;
    BYTE header[128]; // the profile's own header bytes (big-endian)
};
// A transform keeps the whole conversion as a device link, and one lcms
// transform for each pair of bitmap formats it has been used with.
struct HTRANSFORM__ {
    // A self-contained RGB-to-output conversion, owned by this struct. Once it exists, the
    // profiles it was built from are no longer needed, so their handles may be closed before the
    // transform is deleted.
    cmsHPROFILE link;
    cmsColorSpaceSignature output; // of the destination (or target) profile
    cmsUInt32Number intent;
    // Applied only when TranslateBitmapBits builds a transform for a format pair; building the
    // link doesn't use them.
    cmsUInt32Number flags; // precalculation of the lcms transforms
    struct Formats {
        cmsUInt32Number in, out;
        cmsHTRANSFORM transform;
    };
    // Grows by one entry the first time a format pair is translated. Each entry's transform is
    // owned here and released by DeleteColorTransform.
    std::vector<Formats> formats;
};

namespace {

// Counts profile and transform handles together: raised only once a handle is fully built, lowered
// when it is deleted. Failed creations leave it unchanged.
std::atomic<LONG> liveHandles{0};

// An RGB colour space of the logical colour space, or null.
cmsHPROFILE SourceProfile(const LOGCOLORSPACEW* space) {
    // The caller owns the profile returned here and must close it. CreateColorTransformW reports
    // null as an invalid parameter, whatever the cause.
    if (space == nullptr || space->lcsSignature != LCS_SIGNATURE) {
        return nullptr;
    }
    // Both of these give the built-in sRGB profile; the endpoints and gammas in the structure are
    // not read.
    if (space->lcsCSType == LCS_sRGB || space->lcsCSType == LCS_WINDOWS_COLOR_SPACE) {
        return cmsCreate_sRGBProfile();
    }
    if (space->lcsCSType != LCS_CALIBRATED_RGB) {
        return nullptr;
    }
    // Primaries in 2.30 fixed point, gammas in 8.8.
    auto xy = [](const CIEXYZ& c, cmsCIExyY& out) {
        // The divisor is 2^30, so a stored 536870912 becomes 0.5.
        const double x = c.ciexyzX / 1073741824.0;
        const double y = c.ciexyzY / 1073741824.0;
        const double z = c.ciexyzZ / 1073741824.0;
        const double sum = x + y + z;
        // Guards the divisions below: an endpoint left all zero has no chromaticity, and the whole
        // colour space is then refused.
        if (!(sum > 0)) {
            return false;
        }
        // Only the chromaticity survives, with Y set to 1.0. For example XYZ of 0.4124, 0.2126,
        // 0.0193 sums to 0.6443 and gives x = 0.64, y = 0.33.
        out = {x / sum, y / sum, 1.0};
        return true;
    };
    cmsCIExyYTRIPLE primaries{};
    if (!xy(space->lcsEndpoints.ciexyzRed, primaries.Red) ||
        !xy(space->lcsEndpoints.ciexyzGreen, primaries.Green) ||
        !xy(space->lcsEndpoints.ciexyzBlue, primaries.Blue)) {
        return nullptr;
    }
    cmsCIExyY white{};
    // The white point is fixed at about D65 and is not derived from the endpoints, so their
    // relative brightness has no influence.
    cmsWhitePointFromTemp(&white, 6504);
    cmsToneCurve* curves[3] = {};
    const DWORD gammas[3] = {space->lcsGammaRed, space->lcsGammaGreen, space->lcsGammaBlue};
    for (int i = 0; i < 3; ++i) {
        // A gamma of zero is taken as unset and becomes a linear curve.
        const double gamma = gammas[i] == 0 ? 1.0 : gammas[i] / 256.0;
        curves[i] = cmsBuildGamma(nullptr, gamma);
    }
    // Any curve that failed to build leaves the profile null, but control still reaches the loop
    // below, so the curves that did succeed are freed. The profile keeps its own copies of the
    // curves.
    cmsHPROFILE profile = curves[0] != nullptr && curves[1] != nullptr && curves[2] != nullptr
                              ? cmsCreateRGBProfile(&white, &primaries, curves)
                              : nullptr;
    for (cmsToneCurve* curve : curves) {
        if (curve != nullptr) {
            cmsFreeToneCurve(curve);
        }
    }
    return profile;
}

cmsUInt32Number Intent(LONG lcsIntent) {
    switch (lcsIntent) {
    case LCS_GM_BUSINESS:
        return INTENT_SATURATION;
    case LCS_GM_GRAPHICS:
        return INTENT_RELATIVE_COLORIMETRIC;
    case LCS_GM_ABS_COLORIMETRIC:
        return INTENT_ABSOLUTE_COLORIMETRIC;
    default:
        // Catches every other value too, so an unknown intent is accepted as perceptual instead of
        // failing.
        return INTENT_PERCEPTUAL;
    }
}

// The lcms output type of a destination colour model, or 0.
cmsUInt32Number OutputType(cmsColorSpaceSignature space) {
    switch (space) {
    case cmsSigRgbData:
        return TYPE_RGB_8;
    case cmsSigGrayData:
        return TYPE_GRAY_8;
    case cmsSigCmykData:
        return TYPE_CMYK_8;
    default:
        // CreateColorTransformW then skips building a transform and fails with an invalid
        // parameter.
        return 0;
    }
}

// Bytes of a pixel and the lcms type of a bitmap format for a colour model,
// or 0 when the format does not carry that model.
cmsUInt32Number FormatType(DWORD format, cmsColorSpaceSignature space, DWORD* bytes) {
    // The byte count is set for each known format even if the colour model doesn't match, so
    // callers must judge by the return value, not by the count.
    switch (format) {
    case BM_RGBTRIPLETS:
        *bytes = 3;
        return space == cmsSigRgbData ? TYPE_RGB_8 : 0;
    case BM_BGRTRIPLETS:
        *bytes = 3;
        return space == cmsSigRgbData ? TYPE_BGR_8 : 0;
    case BM_xRGBQUADS: // in memory: blue, green, red, unused
        *bytes = 4;
        return space == cmsSigRgbData ? TYPE_BGRA_8 : 0;
    case BM_xBGRQUADS:
        *bytes = 4;
        return space == cmsSigRgbData ? TYPE_RGBA_8 : 0;
    case BM_CMYKQUADS:
        *bytes = 4;
        return space == cmsSigCmykData ? TYPE_CMYK_8 : 0;
    case BM_GRAY:
        *bytes = 1;
        return space == cmsSigGrayData ? TYPE_GRAY_8 : 0;
    default:
        return 0;
    }
}

} // namespace

extern "C" {

HPROFILE OpenColorProfileW(const PROFILE* profile, DWORD access, DWORD, DWORD) {
    // The 128-byte minimum protects the header copy further down, which reads that many bytes
    // straight from the caller's buffer.
    if (profile == nullptr || profile->dwType != PROFILE_MEMBUFFER ||
        profile->pProfileData == nullptr || profile->cbDataSize < 128 ||
        (access != PROFILE_READ && access != PROFILE_READWRITE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // lcms takes its own copy of the memory, so the caller's buffer need not outlive this call.
    // Read and read-write access are opened in the same way.
    cmsHPROFILE opened = cmsOpenProfileFromMem(profile->pProfileData, profile->cbDataSize);
    if (opened == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* handle = new (std::nothrow) HPROFILE__{opened, {}};
    // The non-throwing allocation lets the lcms profile be closed here instead of leaking.
    if (handle == nullptr) {
        cmsCloseProfile(opened);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::memcpy(handle->header, profile->pProfileData, sizeof handle->header);
    ++liveHandles;
    return handle;
}

BOOL GetColorProfileHeader(HPROFILE profile, PROFILEHEADER* header) {
    if (profile == nullptr || header == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Every field is a big-endian 32-bit word, given back in host order.
    auto* words = reinterpret_cast<DWORD*>(header);
    for (std::size_t i = 0; i < sizeof(PROFILEHEADER) / 4; ++i) {
        const BYTE* b = profile->header + 4 * i;
        // Each byte is widened to DWORD before shifting, so a top byte of 0x80 or more doesn't
        // shift into the sign bit of an int. Bytes 00 00 02 0C give 0x20C, or 524.
        words[i] = (DWORD{b[0]} << 24) | (DWORD{b[1]} << 16) | (DWORD{b[2]} << 8) | DWORD{b[3]};
    }
    return TRUE;
}

BOOL CloseColorProfile(HPROFILE profile) {
    if (profile == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    cmsCloseProfile(profile->profile);
    delete profile;
    --liveHandles;
    return TRUE;
}

HTRANSFORM CreateColorTransformW(const LOGCOLORSPACEW* space, HPROFILE dest, HPROFILE target,
                                 DWORD flags) {
    if (dest == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    cmsHPROFILE source = SourceProfile(space);
    if (source == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The model is taken from the last profile in use, the target if there is one. It is stored in
    // the handle and later decides which destination bitmap formats are accepted.
    const cmsColorSpaceSignature output =
        cmsGetColorSpace(target != nullptr ? target->profile : dest->profile);
    const cmsUInt32Number outputType = OutputType(output);
    const cmsUInt32Number intent = Intent(space->lcsIntent);
    // Only the low 16 bits select the mode; any mode other than these two leaves the lcms default
    // precalculation.
    const cmsUInt32Number lcmsFlags = (flags & 0xFFFFu) == PROOF_MODE  ? cmsFLAGS_LOWRESPRECALC
                                      : (flags & 0xFFFFu) == BEST_MODE ? cmsFLAGS_HIGHRESPRECALC
                                                                       : 0;
    cmsHTRANSFORM transform = nullptr;
    if (outputType != 0) {
        if (target == nullptr) {
            transform = cmsCreateTransform(source, TYPE_RGB_8, dest->profile, outputType, intent,
                                           cmsFLAGS_NOOPTIMIZE);
        } else {
            // Proofing: the colours as the target renders them, in the target's model.
            cmsHPROFILE chain[3] = {source, dest->profile, target->profile};
            transform = cmsCreateMultiprofileTransform(chain, 3, TYPE_RGB_8, outputType, intent,
                                                       cmsFLAGS_NOOPTIMIZE);
        }
    }
    // Closed on success and failure alike, since a created lcms transform no longer needs its
    // profiles.
    cmsCloseProfile(source);
    cmsHPROFILE link = transform != nullptr ? cmsTransform2DeviceLink(transform, 4.3, 0) : nullptr;
    if (transform != nullptr) {
        cmsDeleteTransform(transform);
    }
    // An unsupported output model, a failed transform and a failed link all arrive here as the
    // same error.
    if (link == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* handle = new (std::nothrow) HTRANSFORM__{link, output, intent, lcmsFlags, {}};
    if (handle == nullptr) {
        cmsCloseProfile(link);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    ++liveHandles;
    return handle;
}

BOOL DeleteColorTransform(HTRANSFORM transform) {
    if (transform == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The cached transforms must go before the struct, because the vector holds plain lcms handles
    // and its destructor would not release them.
    for (const HTRANSFORM__::Formats& f : transform->formats) {
        cmsDeleteTransform(f.transform);
    }
    cmsCloseProfile(transform->link);
    delete transform;
    --liveHandles;
    return TRUE;
}

BOOL TranslateBitmapBits(HTRANSFORM transform, PVOID source, DWORD sourceFormat, DWORD width,
                         DWORD height, DWORD sourceStride, PVOID dest, DWORD destFormat,
                         DWORD destStride, PVOID, LPARAM) {
    DWORD inBytes = 0;
    DWORD outBytes = 0;
    if (transform == nullptr || source == nullptr || dest == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The source side must always be an RGB format, since every link starts from an RGB colour
    // space. The destination must match the stored output model.
    const cmsUInt32Number inType = FormatType(sourceFormat, cmsSigRgbData, &inBytes);
    const cmsUInt32Number outType = FormatType(destFormat, transform->output, &outBytes);
    if (inType == 0 || outType == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Rows are rounded up to 4 bytes in 64-bit arithmetic so that a large width can't wrap. Five
    // pixels of 3 bytes are 15 bytes, and (15 + 3) & ~3 gives 16.
    const unsigned long long inRow = (static_cast<unsigned long long>(width) * inBytes + 3) & ~3ull;
    const unsigned long long outRow =
        (static_cast<unsigned long long>(width) * outBytes + 3) & ~3ull;
    // A stride of zero asks for the rounded row size.
    const unsigned long long inStride = sourceStride != 0 ? sourceStride : inRow;
    const unsigned long long outStride = destStride != 0 ? destStride : outRow;
    // A given stride need only hold the pixels, not be a multiple of 4: in the example above 15
    // passes and 14 is refused.
    if (inStride < static_cast<unsigned long long>(width) * inBytes ||
        outStride < static_cast<unsigned long long>(width) * outBytes) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    cmsHTRANSFORM pair = nullptr;
    // Keyed by lcms types, so repeated bitmaps of the same format pair reuse one transform and
    // skip the costly setup.
    for (const HTRANSFORM__::Formats& f : transform->formats) {
        if (f.in == inType && f.out == outType) {
            pair = f.transform;
        }
    }
    if (pair == nullptr) {
        // The link already contains both ends of the conversion, hence no output profile.
        pair = cmsCreateTransform(transform->link, inType, nullptr, outType, transform->intent,
                                  transform->flags);
        if (pair == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        transform->formats.push_back({inType, outType, pair});
    }
    // The trailing zeros are plane strides, which don't matter because all the accepted formats
    // store their channels interleaved.
    cmsDoTransformLineStride(pair, source, dest, width, height,
                             static_cast<cmsUInt32Number>(inStride),
                             static_cast<cmsUInt32Number>(outStride), 0, 0);
    return TRUE;
}

LONG IcmLiveHandles() {
    return liveHandles.load();
}

} // extern "C"
