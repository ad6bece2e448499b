// Data protection: the machine's counterpart of CryptProtectData and
// CryptUnprotectData.  A protected blob is bound to this machine root: it is
// sealed (AES-256-GCM, OpenSSL) with the machine secret "protect.key" that
// the root keeps beside its registry, readable by the machine's own
// processes only (the file is created with owner-only rights and refused
// when anything else can read it or when it is a link).  The optional
// entropy must be given again to unprotect; a blob that was changed, cut
// or made on another machine is refused with ERROR_INVALID_DATA.
//
// Blob layout (little-endian): "ZDP1", u32 flags, 12-byte nonce, 16-byte tag,
// then the sealed text: u32 description bytes, the description (UTF-16,
// without terminator), the data.
#pragma once

#include "platform/kernel/types.h"

#define CRYPTPROTECT_UI_FORBIDDEN 0x1u
#define CRYPTPROTECT_LOCAL_MACHINE 0x4u

struct DATA_BLOB {
    DWORD cbData;
    BYTE* pbData;
};
static_assert(sizeof(DATA_BLOB) == 16);

extern "C" {

// Protects dataIn; dataOut->pbData is a block of LocalAlloc that the caller
// frees with LocalFree.  Only machine scope exists here: without
// CRYPTPROTECT_LOCAL_MACHINE the blob is still bound to the machine.
// FALSE with the last error set (ERROR_INVALID_PARAMETER, ERROR_ACCESS_DENIED
// when the machine secret cannot be had, ERROR_NOT_ENOUGH_MEMORY).
ZELP_PLATFORM_API BOOL CryptProtectData(const DATA_BLOB* dataIn, const WCHAR* description,
                                        const DATA_BLOB* entropy, void* reserved, void* prompt,
                                        DWORD flags, DATA_BLOB* dataOut);
// Unprotects a blob of CryptProtectData; the description (optional out)
// and the data are blocks of LocalAlloc.  FALSE with ERROR_INVALID_DATA for
// a blob that is not intact, of another machine or given other entropy.
ZELP_PLATFORM_API BOOL CryptUnprotectData(const DATA_BLOB* dataIn, WCHAR** description,
                                          const DATA_BLOB* entropy, void* reserved, void* prompt,
                                          DWORD flags, DATA_BLOB* dataOut);
}

namespace zelp::platform {
// Where the machine secret lives in a root.
inline constexpr const char* kMachineSecretFile = "protect.key";
} // namespace zelp::platform
