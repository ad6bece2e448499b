// The interface of the job-control component of the printer family
// ("USACC64.DLL" in the driver directory), as the driver and the component
// both see it.  The component exports
//   DWORD JCGetInterface(WORD version, JobControlInterface** out)   0 = success
//   DWORD JCDisposeInterface(JobControlInterface* iface)
// and every slot of the table answers a 32-bit result, 0 = success.
#pragma once

#include "platform/kernel/types.h"

// Value kinds.
constexpr DWORD kJobValueText = 1;   // UTF-16 text in a buffer of the given size
constexpr DWORD kJobValueNumber = 4; // a 32-bit number (buffer of 4 bytes)

// The answer for a value id the component has no row for.
constexpr DWORD kJobValueUnknown = 0x20000001;

// Attribute bits of a value (slot 8): bit 0 the value is available; on
// value 9, bit 0x100: the component manages the authentication fields.
constexpr DWORD kJobAttrAvailable = 0x1;
constexpr DWORD kJobAttrAuthManaged = 0x100;

// The interface version this driver asks for.
constexpr WORD kJobControlVersion = 0x205;

// Language block of slot 5.
struct JobControlLanguage {
    DWORD size; // 8
    WORD primary;
    WORD sublanguage;
};
static_assert(sizeof(JobControlLanguage) == 8);

struct JobControlInterface {
    // 0: open a session for the printer.
    DWORD (*open)(const WCHAR* printerName, void** session);
    // 1: close it.
    DWORD (*close)(void* session);
    // 2: a value into buffer (size in bytes); *needed := the bytes the value
    // needs.  A null buffer with size 0 asks for the size only.
    DWORD (*getValue)(void* session, DWORD id, DWORD kind, void* buffer, DWORD size, DWORD* needed);
    // 3: set a value.
    DWORD (*setValue)(void* session, DWORD id, DWORD kind, const void* buffer, DWORD size);
    // 4: drop a stored value.
    DWORD (*discardValue)(void* session, DWORD id);
    // 5: the interface language (flag 1, the language block).
    DWORD (*setLanguage)(void* session, DWORD flag, const JobControlLanguage* language);
    // 6: begin (2, 0) or (3, 0) and end (0, 2) or (0, 3) an exchange.
    DWORD (*beginEnd)(void* session, DWORD begin, DWORD end);
    // 7: a value as a word (session, id, 1, 4, out, 4, needed).
    DWORD(*getValueWord)
    (void* session, DWORD id, DWORD kind, DWORD wordSize, DWORD* word, DWORD size, DWORD* needed);
    // 8: the attribute word of a value.
    DWORD (*getAttributes)(void* session, DWORD id, DWORD* attributes);
};
static_assert(sizeof(JobControlInterface) == 9 * sizeof(void*));

// The component's cipher, asked for with JCGetInterface(642, ...) (the table
// comes back through the same out pointer): it encodes the authentication
// password of a job.  Modes: 2 keyed by the user name and network key (set
// as parameter 256 first), 4 without a key, 1 the second, final step.
constexpr WORD kJobControlCipherVersion = 642;
constexpr DWORD kJobCipherKeyed = 2;
constexpr DWORD kJobCipherPlain = 4;
constexpr DWORD kJobCipherFinal = 1;
constexpr DWORD kJobCipherIdentityParameter = 256;

// Parameter 256: the authentication user name and network key (UTF-16).
struct JobControlCipherIdentity {
    const WCHAR* userName;
    const WCHAR* networkKey;
};
static_assert(sizeof(JobControlCipherIdentity) == 16);

struct JobControlCipherInterface {
    // 0: a cipher handle for the mode.
    DWORD (*open)(DWORD mode, void** handle);
    // 1: release it.
    DWORD (*close)(void* handle);
    // 2: set a parameter (data of size bytes).
    DWORD (*setParameter)(void* handle, DWORD id, const void* data, DWORD size);
    // 3: transform input into output; *outputLength := the bytes written, or
    // with a null output and size 0 the bytes needed.
    DWORD(*transform)
    (void* handle, const void* input, DWORD inputSize, void* output, DWORD outputSize,
     DWORD* outputLength);
};
static_assert(sizeof(JobControlCipherInterface) == 4 * sizeof(void*));

using JCGetInterfaceProc = DWORD (*)(WORD version, JobControlInterface** iface);
using JCDisposeInterfaceProc = DWORD (*)(JobControlInterface* iface);
