// Data protection: the machine's counterpart of CryptProtectData and
// CryptUnprotectData, sealed with AES-256-GCM (OpenSSL).
//
// With CRYPTPROTECT_LOCAL_MACHINE a blob is bound to this machine root: it
// is sealed with the machine secret "protect.key" that the root keeps
// beside its registry, readable by the machine's own processes only (the
// file is created with owner-only rights and refused when anything else can
// read it or when it is a link).  Without it a blob is bound to the user
// who protected it: it is sealed with the user's secret, a file of the
// user's profile ("AppData\Roaming\Microsoft\Protect\user.key") that only
// that user may read, read through the platform's files under the caller's
// rights, so another user's process cannot open the blob.  Blobs that older
// versions sealed without the flag (with the machine secret) still open;
// CRYPTPROTECT_VERIFY_PROTECTION on unprotect then answers
// CRYPT_I_NEW_PROTECTION_REQUIRED as the last error.  The optional entropy
// must be given again to unprotect; a blob that was changed, cut, made on
// another machine or for another user is refused with ERROR_INVALID_DATA.
//
// Blob layout (little-endian): "ZDP1", u32 flags (0x4: machine scope;
// 0x80000000: user scope; 0: machine secret of an older version), 12-byte
// nonce, 16-byte tag, then the sealed text: u32 description bytes, the
// description (UTF-16, without terminator), the data.
#pragma once

#include "platform/kernel/types.h"

#define CRYPTPROTECT_UI_FORBIDDEN 0x1u
#define CRYPTPROTECT_LOCAL_MACHINE 0x4u
#define CRYPTPROTECT_VERIFY_PROTECTION 0x40u
// CryptUnprotectData with CRYPTPROTECT_VERIFY_PROTECTION: the blob opened,
// but it should be protected again (it was sealed with a weaker key).
#define CRYPT_I_NEW_PROTECTION_REQUIRED 0x00091012u

struct DATA_BLOB {
    DWORD cbData;
    BYTE* pbData;
};
static_assert(sizeof(DATA_BLOB) == 16);

extern "C" {

// Protects dataIn; dataOut->pbData is a block of LocalAlloc that the caller
// frees with LocalFree.  Without CRYPTPROTECT_LOCAL_MACHINE the blob is
// bound to the calling user.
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
// The name of a user's secret in the user's profile folder "Protect".
inline constexpr const char16_t* kUserSecretFile = u"user.key";
} // namespace zelp::platform
