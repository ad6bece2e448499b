// Colour management: colour profiles opened from memory and colour
// transforms from a logical colour space to a profile, built on Little CMS.
// Profiles are real ICC profiles; the logical colour spaces are sRGB (also
// for the Windows colour space) and calibrated RGB (primaries and gammas).
#pragma once

#include "platform/kernel/types.h"

#include <cstddef>

struct HPROFILE__;
using HPROFILE = HPROFILE__*;
struct HTRANSFORM__;
using HTRANSFORM = HTRANSFORM__*;

// PROFILE::dwType.
#define PROFILE_FILENAME 1u
#define PROFILE_MEMBUFFER 2u
// Access of OpenColorProfileW.
#define PROFILE_READ 1u
#define PROFILE_READWRITE 2u
// Modes of CreateColorTransformW.
#define PROOF_MODE 0x00000001u
#define NORMAL_MODE 0x00000002u
#define BEST_MODE 0x00000003u

// LOGCOLORSPACEW.
#define LCS_SIGNATURE 0x50534F43u
#define LCS_CALIBRATED_RGB 0x00000000
#define LCS_sRGB 0x73524742
#define LCS_WINDOWS_COLOR_SPACE 0x57696E20
#define LCS_GM_BUSINESS 0x00000001
#define LCS_GM_GRAPHICS 0x00000002
#define LCS_GM_IMAGES 0x00000004
#define LCS_GM_ABS_COLORIMETRIC 0x00000008

// Bitmap formats of TranslateBitmapBits.
#define BM_RGBTRIPLETS 0x0002u
#define BM_BGRTRIPLETS 0x0004u
#define BM_xRGBQUADS 0x0008u
#define BM_xBGRQUADS 0x0010u
#define BM_CMYKQUADS 0x0020u
#define BM_GRAY 0x0209u

struct PROFILE {
    DWORD dwType;
    PVOID pProfileData;
    DWORD cbDataSize;
};
static_assert(sizeof(PROFILE) == 24);

using FXPT2DOT30 = std::int32_t;
struct CIEXYZ {
    FXPT2DOT30 ciexyzX;
    FXPT2DOT30 ciexyzY;
    FXPT2DOT30 ciexyzZ;
};
struct CIEXYZTRIPLE {
    CIEXYZ ciexyzRed;
    CIEXYZ ciexyzGreen;
    CIEXYZ ciexyzBlue;
};
struct LOGCOLORSPACEW {
    DWORD lcsSignature;
    DWORD lcsVersion;
    DWORD lcsSize;
    LONG lcsCSType;
    LONG lcsIntent;
    CIEXYZTRIPLE lcsEndpoints;
    DWORD lcsGammaRed; // 8.8 fixed point
    DWORD lcsGammaGreen;
    DWORD lcsGammaBlue;
    WCHAR lcsFilename[260];
};
static_assert(sizeof(LOGCOLORSPACEW) == 588);

// The ICC header of a profile, each field in host byte order.
struct PROFILEHEADER {
    DWORD phSize;
    DWORD phCMMType;
    DWORD phVersion;
    DWORD phClass;
    DWORD phDataColorSpace;
    DWORD phConnectionSpace;
    DWORD phDateTime[3];
    DWORD phSignature;
    DWORD phPlatform;
    DWORD phProfileFlags;
    DWORD phManufacturer;
    DWORD phModel;
    DWORD phAttributes[2];
    DWORD phRenderingIntent;
    CIEXYZ phIlluminant;
    DWORD phCreator;
    BYTE phReserved[44];
};
static_assert(sizeof(PROFILEHEADER) == 128);
static_assert(offsetof(PROFILEHEADER, phManufacturer) == 48);

// Signatures of the header fields.
#define CLASS_PRINTER 0x70727472u      // 'prtr'
#define SPACE_RGB 0x52474220u          // 'RGB '
#define LCS_SIGNATURE_ACSP 0x61637370u // 'acsp'

extern "C" {
// A profile read from memory (the bytes are copied) or null with
// ERROR_INVALID_PARAMETER (not an ICC profile, or not a memory buffer).
ZELP_PLATFORM_API HPROFILE OpenColorProfileW(const PROFILE* profile, DWORD access, DWORD share,
                                             DWORD creation);
ZELP_PLATFORM_API BOOL CloseColorProfile(HPROFILE profile);
// The profile's header as the file gives it.
ZELP_PLATFORM_API BOOL GetColorProfileHeader(HPROFILE profile, PROFILEHEADER* header);
// A transform from the logical colour space to the destination profile
// (through the target's space when a target is given, for proofing).
ZELP_PLATFORM_API HTRANSFORM CreateColorTransformW(const LOGCOLORSPACEW* space, HPROFILE dest,
                                                   HPROFILE target, DWORD flags);
ZELP_PLATFORM_API BOOL DeleteColorTransform(HTRANSFORM transform);
// Converts width x height pixels from one bitmap format to another; strides
// of 0 mean packed rows rounded up to 4 bytes.
ZELP_PLATFORM_API BOOL TranslateBitmapBits(HTRANSFORM transform, PVOID source, DWORD sourceFormat,
                                           DWORD width, DWORD height, DWORD sourceStride,
                                           PVOID dest, DWORD destFormat, DWORD destStride,
                                           PVOID callback, LPARAM data);
// Profiles and transforms alive in this process (for leak checks).
ZELP_PLATFORM_API LONG IcmLiveHandles();
}
