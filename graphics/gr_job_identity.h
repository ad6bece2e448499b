// The identity of a job — user code, owner, passwords, user ID, document
// name and the authentication fields — taken from the job-control
// component when a document starts.  The authentication password reaches
// the settings only as the component's cipher encodes it.
//
// Secrets read from the component live in buffers of this file only while
// a value is moved, and are wiped before those buffers go; nothing here
// writes them to printer data, files or logs.
#pragma once

#include "config/cfg_job_control_interface.h"
#include "settings/setting_context.h"

#include <cstddef>

// The rows of the request table a document asks for.
constexpr DWORD kGrJobIdentityMask = 0x389F;

// What one fetch did.
struct GrJobIdentityOutcome {
    BOOL sessionOpened;
    BOOL authManaged;
    // The component manages authentication and gave a user name or password
    // that breaks the character rules: both fields were left empty, and the
    // document must not print as if it were authenticated.
    BOOL authRefused;
};

// Fetches the identity with kGrJobIdentityMask: 1, or 0 when the component
// manages authentication and refused values were given (the document fails).
BOOL GrLoadJobIdentity(SettingContext* ctx, HANDLE printer, DWORD jobId);
// A held job (locked, sample set or stored) whose settings name no user
// ID is kept under the user who prints it, when that user's name is a
// user ID (one to eight letters and digits); otherwise it stays without
// one and the job is refused at its first page (CfgHeldJobRefusal).
void GrSettleHeldJobUser(SettingContext* ctx, HANDLE printer, DWORD jobId);
// 1 when a session was opened and the values processed, else 0 (no setting
// changed).  outcome is optional.
BOOL GrFetchJobIdentity(SettingContext* ctx, HANDLE printer, DWORD jobId, DWORD mask,
                        GrJobIdentityOutcome* outcome = nullptr);
// The value steps on an open session (steps 7 to 9 of a fetch).
void GrApplyJobIdentity(SettingContext* ctx, HANDLE printer, JobControlInterface* iface,
                        JobControlCipherInterface* cipher, void* session, DWORD mask,
                        GrJobIdentityOutcome* outcome);

// Fetches a value's text (kind, at most bufferSize bytes of UTF-16) and
// converts it into output (bufferSize / 2 bytes, zero-filled): 1 with
// *neededSize set when a text came, else 0.
BOOL GrFetchJobControlValue(JobControlInterface* iface, void* session, DWORD valueId, DWORD kind,
                            DWORD bufferSize, char* output, DWORD* neededSize);
// A value's UTF-16 text into buffer (bufferSize bytes, terminated): 0, the
// component's error, or -1 when the value is not available.
LONG GrReadJobControlText(JobControlInterface* iface, DWORD valueId, DWORD bufferSize,
                          WCHAR* buffer, void* session);
void GrClearJobControlItem(SettingContext* ctx, DWORD valueId);
// 1 when every byte is allowed for the value (9: 0x20-0x7F without '"' and
// 0x08; 10: 0x20-0x7F and 0x08).
BOOL GrIsValidAuthenticationText(const char* text, DWORD valueId);
// The encoded password into output (outputSize bytes, terminated): 0, or
// -1 / the component's error (output then empty).
LONG GrDeriveAuthenticationPassword(HANDLE printer, char* output, DWORD outputSize,
                                    JobControlCipherInterface* cipher, JobControlInterface* iface,
                                    void* session);
BOOL GrIsSecureAuthenticationMode(HANDLE printer);
LONG GrSetCipherParameters(DWORD mode, JobControlCipherInterface* cipher,
                           JobControlInterface* iface, void* handle, void* session);
// The transform of input into output (capacity bytes, terminated): its
// length, or -1 when a call failed, nothing came or it does not fit.
LONG GrTransformWithCipher(const void* input, DWORD inputLength, char* output, DWORD capacity,
                           JobControlCipherInterface* cipher, void* handle);

// Empties the job's passwords and keys in the context (items 207, 208, 1113
// and 1114) before the context goes: a parked context keeps no secret.
void GrWipeJobSecrets(SettingContext* ctx);

// Overwrites memory that held a secret.
void GrWipe(void* memory, std::size_t size);

// The user name of a spooled job into buffer (capacity characters): 1 when
// the spooler knows the job and names its user.
BOOL GrQueryJobUserName(HANDLE printer, DWORD jobId, WCHAR* buffer, DWORD capacity);
