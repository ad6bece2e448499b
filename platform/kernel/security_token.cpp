// Access tokens: the process and thread tokens of the machine's user, their
// information and memberships, and access checks against a descriptor.
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/security.h"
#include "platform/kernel/security_internal.h"

#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

using zelp::platform::Facts;
using namespace zelp::platform::security_detail;

namespace {

// A token of the machine's user; its groups follow the machine facts.
class TokenObject : public zelp::platform::KernelObject {
  public:
    // The flag separates the two kinds of token: OpenProcessToken makes tokens with false, while
    // OpenThreadToken and DuplicateToken make them with true, the kind AccessCheck demands.
    explicit TokenObject(bool impersonation) : impersonation_(impersonation) {}
    bool impersonation() const { return impersonation_; }

  private:
    bool impersonation_;
};

// Each call inserts a new object, so opening a token twice gives two separate objects that differ
// at most in the flag.
HANDLE NewToken(bool impersonation) {
    return zelp::platform::HandleInsert(std::make_shared<TokenObject>(impersonation));
}

// Gives null for a null handle and for a handle of another kind of object, where the cast fails.
// The shared pointer keeps the token alive while the caller uses it.
std::shared_ptr<TokenObject> TokenOf(HANDLE h) {
    if (!h) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<TokenObject>(zelp::platform::HandleLookup(h));
}

// Set by ImpersonateSelf, cleared by RevertToSelf and read by OpenThreadToken. Each thread starts
// out false and changes only its own copy.
thread_local bool tImpersonating = false;

// Machine-local account domain of the machine's users.
constexpr DWORD kUserDomain[3] = {2450893361u, 1097398441u, 3154729813u};
// The machine's first user ("User") has the first account number; every
// other name has one of its own, from its letters in one case (account
// names are not case-sensitive), above it.
constexpr DWORD kUserRid = 1001;
constexpr DWORD kOtherRidBase = kUserRid + 1;
// The remainder is at most 0x3FFFFFFE, so hashed numbers run from 1002 to 1073742824: they never
// reach kUserRid and never overflow a DWORD.
constexpr DWORD kOtherRidSpan = 0x3FFFFFFFu;
constexpr DWORD kFnvOffset = 2166136261u;
constexpr DWORD kFnvPrime = 16777619u;

// A 32-bit FNV-1a hash over the folded name, relying on unsigned wraparound. The constants, the
// folding and the byte order together fix each account's number; changing one of them gives
// existing names different SIDs.
DWORD AccountRid(std::u16string_view name) {
    const std::u16string_view first(u"User");
    if (zelp::platform::EqualNoCase(name, first)) {
        return kUserRid;
    }
    DWORD hash = kFnvOffset;
    for (char16_t c : name) {
        const char16_t folded = zelp::platform::FoldChar(c);
        // Each UTF-16 unit goes in as two bytes, low byte first, so characters above 0xFF count in
        // full.
        hash = (hash ^ (folded & 0xFFu)) * kFnvPrime;
        hash = (hash ^ (folded >> 8)) * kFnvPrime;
    }
    return kOtherRidBase + hash % kOtherRidSpan;
}

bool TokenHasSid(const std::vector<SidValue>& sids, const void* sid) {
    for (const SidValue& s : sids) {
        if (SameSid(s.get(), sid)) {
            return true;
        }
    }
    return false;
}

bool IsToken(HANDLE h) {
    return TokenOf(h) != nullptr;
}

} // namespace

namespace zelp::platform::security_detail {

// The SID of a user of the machine, by account name.
SidValue UserSid(std::u16string_view name) {
    // The name "User" gives S-1-5-21-2450893361-1097398441-3154729813-1001; other names differ
    // only in the last number.
    return MakeSid(5, {21, kUserDomain[0], kUserDomain[1], kUserDomain[2], AccountRid(name)});
}

// The SIDs of the machine's token.
std::vector<SidValue> TokenSids() {
    std::vector<SidValue> sids;
    // The user's SID must stay first, because GetTokenInformation takes the front element as the
    // TokenUser answer.
    sids.push_back(UserSid(Facts().userName));
    sids.push_back(MakeSid(1, {SECURITY_WORLD_RID}));
    sids.push_back(MakeSid(5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS}));
    sids.push_back(MakeSid(5, {SECURITY_AUTHENTICATED_USER_RID}));
    sids.push_back(MakeSid(5, {SECURITY_INTERACTIVE_RID}));
    // The same fact drives TokenIsElevated in GetTokenInformation, so the administrators group and
    // the elevation answer agree.
    if (Facts().administrator) {
        sids.push_back(MakeSid(5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS}));
    }
    return sids;
}

// The access a token is granted by a DACL view (MAXIMUM_ALLOWED semantics).
ACCESS_MASK GrantedBy(const SdView& sd, bool daclPresent, const std::vector<SidValue>& sids,
                      const GENERIC_MAPPING* mapping) {
    ACCESS_MASK all = mapping ? mapping->GenericAll : FILE_ALL_ACCESS;
    // With no DACL or a null one, everything is granted. A DACL that is there but has no entries
    // skips the loop below and leaves only the owner's rights.
    if (!daclPresent || !sd.dacl) {
        return all | STANDARD_RIGHTS_ALL;
    }
    ACCESS_MASK allowed = 0;
    ACCESS_MASK denied = 0;
    // The owner's rights go in before the entries are read, so a later deny entry cannot take them
    // away.
    if (sd.owner && TokenHasSid(sids, sd.owner)) {
        allowed |= READ_CONTROL | WRITE_DAC;
    }
    for (const AceView& a : AcesOf(sd.dacl)) {
        // Inherit-only entries are meant for child objects and have no say over this one.
        if ((a.flags & INHERIT_ONLY_ACE) || !TokenHasSid(sids, a.sid)) {
            continue;
        }
        DWORD mask = a.mask;
        if (mapping) {
            // The cast only fits the parameter type; MapGenericMask reads the mapping and does not
            // write to it.
            MapGenericMask(&mask, const_cast<GENERIC_MAPPING*>(mapping));
        } else {
            GENERIC_MAPPING fileMap{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                                    FILE_ALL_ACCESS};
            MapGenericMask(&mask, &fileMap);
        }
        // The first entry to decide a bit wins. Deny 0x2 followed by allow 0x3 grants 0x1, while
        // the reverse order grants 0x3.
        if (a.type == ACCESS_ALLOWED_ACE_TYPE) {
            allowed |= mask & ~denied;
        } else {
            denied |= mask & ~allowed;
        }
    }
    return allowed;
}

} // namespace zelp::platform::security_detail

extern "C" {

BOOL OpenProcessToken(HANDLE /*process*/, DWORD /*access*/, HANDLE* token) {
    if (!token) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *token = NewToken(false);
    return TRUE;
}

BOOL OpenThreadToken(HANDLE /*thread*/, DWORD /*access*/, BOOL /*openAsSelf*/, HANDLE* token) {
    if (!token) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A thread that is not impersonating has no token of its own, so callers see ERROR_NO_TOKEN
    // and can turn to OpenProcessToken.
    if (!tImpersonating) {
        *token = nullptr;
        SetLastError(ERROR_NO_TOKEN);
        return FALSE;
    }
    *token = NewToken(true);
    return TRUE;
}

BOOL ImpersonateSelf(SECURITY_IMPERSONATION_LEVEL level) {
    if (level < SecurityAnonymous || level > SecurityDelegation) {
        SetLastError(ERROR_BAD_IMPERSONATION_LEVEL);
        return FALSE;
    }
    // Only the fact of impersonating is kept; the level is checked for range and then dropped.
    tImpersonating = true;
    return TRUE;
}

BOOL RevertToSelf() {
    tImpersonating = false;
    return TRUE;
}

BOOL DuplicateToken(HANDLE existing, SECURITY_IMPERSONATION_LEVEL /*level*/, HANDLE* duplicate) {
    // The source token is only validated. Duplicating a process token gives an impersonation
    // token, which makes it usable in AccessCheck.
    if (!IsToken(existing) || !duplicate) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *duplicate = NewToken(true);
    return TRUE;
}

BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS cls, LPVOID info, DWORD length,
                         LPDWORD returnLength) {
    if (!IsToken(token) || !returnLength) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (cls == TokenUser) {
        SidValue user = TokenSids().front();
        // The SID is stored right behind the structure in the caller's buffer, so the size covers
        // both. It is reported before the buffer is checked, which lets a caller ask with a null
        // buffer first.
        DWORD need = static_cast<DWORD>(sizeof(TOKEN_USER) + user.bytes.size());
        *returnLength = need;
        if (!info || length < need) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        auto* tu = static_cast<TOKEN_USER*>(info);
        BYTE* sid = static_cast<BYTE*>(info) + sizeof(TOKEN_USER);
        std::memcpy(sid, user.bytes.data(), user.bytes.size());
        // Points into the caller's own buffer, so the SID lasts only as long as that buffer.
        tu->User.Sid = sid;
        tu->User.Attributes = 0;
        return TRUE;
    }
    if (cls == TokenElevation) {
        *returnLength = sizeof(TOKEN_ELEVATION);
        if (!info || length < sizeof(TOKEN_ELEVATION)) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        static_cast<TOKEN_ELEVATION*>(info)->TokenIsElevated = Facts().administrator ? 1 : 0;
        return TRUE;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

BOOL CheckTokenMembership(HANDLE token, PSID sid, LPBOOL isMember) {
    if (!isMember || !ValidSid(sid) || (token && !IsToken(token))) {
        // A bad token decides the error even when another argument is bad too. A null token is
        // accepted and stands for the machine's token.
        SetLastError(token && !IsToken(token) ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *isMember = TokenHasSid(TokenSids(), sid) ? TRUE : FALSE;
    return TRUE;
}

void MapGenericMask(DWORD* mask, PGENERIC_MAPPING mapping) {
    if (!mask || !mapping) {
        return;
    }
    // Specific bits are added for each generic bit, then the four generic bits are cleared. With
    // the file mapping, GENERIC_READ (0x80000000) becomes 0x120089; other bits pass through.
    DWORD m = *mask;
    if (m & GENERIC_READ) {
        m |= mapping->GenericRead;
    }
    if (m & GENERIC_WRITE) {
        m |= mapping->GenericWrite;
    }
    if (m & GENERIC_EXECUTE) {
        m |= mapping->GenericExecute;
    }
    if (m & GENERIC_ALL) {
        m |= mapping->GenericAll;
    }
    *mask = m & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL);
}

BOOL AccessCheck(PSECURITY_DESCRIPTOR sd, HANDLE token, DWORD desired, PGENERIC_MAPPING mapping,
                 PPRIVILEGE_SET privileges, LPDWORD privilegesLength, LPDWORD granted,
                 LPBOOL status) {
    if (!granted || !status || !mapping || !privilegesLength) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::shared_ptr<TokenObject> t = TokenOf(token);
    // A valid process token fails here with ERROR_NO_IMPERSONATION_TOKEN; DuplicateToken turns it
    // into one that passes.
    if (!t || !t->impersonation()) {
        SetLastError(t ? ERROR_NO_IMPERSONATION_TOKEN : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    SdView v;
    if (!ReadSd(sd, v) || !v.owner || !v.group) {
        SetLastError(ERROR_INVALID_SECURITY_DESCR);
        return FALSE;
    }
    // The needed size is written back, so the caller can retry with a larger buffer.
    if (!privileges || *privilegesLength < sizeof(PRIVILEGE_SET)) {
        *privilegesLength = sizeof(PRIVILEGE_SET);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    privileges->PrivilegeCount = 0;
    privileges->Control = 0;
    if (desired & (GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL)) {
        SetLastError(ERROR_INVALID_PARAMETER); // callers map generic rights first
        return FALSE;
    }
    ACCESS_MASK allowed = GrantedBy(v, (v.control & SE_DACL_PRESENT) != 0, TokenSids(), mapping);
    // MAXIMUM_ALLOWED asks for whatever is available and is not a right itself, so it must not be
    // compared with the granted bits.
    DWORD want = desired & ~MAXIMUM_ALLOWED;
    // With allowed 0x3, desired 0x1 passes and 0x5 fails on bit 0x4. MAXIMUM_ALLOWED alone passes
    // if at least one right is granted.
    bool ok = (want & ~allowed) == 0 && (!(desired & MAXIMUM_ALLOWED) || allowed != 0);
    if (ok) {
        *granted = (desired & MAXIMUM_ALLOWED) ? (allowed | want) : want;
        *status = TRUE;
    } else {
        *granted = 0;
        *status = FALSE;
        SetLastError(ERROR_ACCESS_DENIED);
    }
    // A refusal also returns TRUE, with the verdict in status; FALSE means the check could not be
    // made.
    return TRUE;
}

} // extern "C"

namespace zelp::platform {

bool IsTokenHandle(HANDLE h) {
    return IsToken(h);
}

} // namespace zelp::platform
