// SIDs, access-control lists and security descriptors, absolute and
// self-relative.
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/security.h"
#include "platform/kernel/security_internal.h"

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace zelp::platform::security_detail;

namespace {

// Byte offset of the end of the ACEs in use.
DWORD AclUsed(const ACL* acl) {
    // AclValid must have passed first, because the walk follows each AceSize without a bounds
    // check. An 8-byte header followed by two 20-byte ACEs gives 48.
    DWORD off = sizeof(ACL);
    auto* base = reinterpret_cast<const BYTE*>(acl);
    for (WORD i = 0; i < acl->AceCount; ++i) {
        ACE_HEADER h;
        std::memcpy(&h, base + off, sizeof h);
        off += h.AceSize;
    }
    return off;
}

// Appends one ACE behind those already in use, for both the exported Add functions and BuildAcl.
// Nothing is sorted: a deny ACE added after an allow ACE stays after it, so callers decide the
// order.
bool AddAceCommon(PACL acl, DWORD revision, BYTE type, DWORD flags, DWORD mask, PSID sid) {
    // This check has to come before AclUsed, which relies on a well-formed ACL. Refusing flags
    // outside VALID_INHERIT_FLAGS also means the later cast to BYTE drops no bits.
    if (!AclValid(acl) || !ValidSid(sid) || (flags & ~static_cast<DWORD>(VALID_INHERIT_FLAGS))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Only the argument is tested; the revision stored in the ACL is neither compared with it nor
    // changed.
    if (revision != ACL_REVISION && revision != ACL_REVISION_DS) {
        SetLastError(ERROR_REVISION_MISMATCH);
        return FALSE;
    }
    DWORD sidLen = SidSize(static_cast<SID*>(sid)->SubAuthorityCount);
    // Four bytes of header and four of mask precede the SID. A SID with one sub-authority takes 12
    // bytes, so its ACE takes 20.
    DWORD aceSize = 8 + sidLen;
    DWORD used = AclUsed(acl);
    // The space test comes before the first write, so a full ACL is left exactly as it was.
    if (used + aceSize > acl->AclSize) {
        SetLastError(ERROR_ALLOTTED_SPACE_EXCEEDED);
        return FALSE;
    }
    auto* p = reinterpret_cast<BYTE*>(acl) + used;
    ACE_HEADER h{type, static_cast<BYTE>(flags), static_cast<WORD>(aceSize)};
    // AclValid accepts an AceSize that is not a multiple of four, so the write position may be
    // unaligned; memcpy copes with that.
    std::memcpy(p, &h, 4);
    std::memcpy(p + 4, &mask, 4);
    std::memcpy(p + 8, sid, sidLen);
    acl->AceCount++;
    return TRUE;
}

} // namespace

namespace zelp::platform::security_detail {

// Revision, count and the six authority bytes make up the fixed 8; each sub-authority adds 4. So 0
// gives 8, 1 gives 12 and 2 gives 16.
DWORD SidSize(BYTE count) {
    return 8 + 4u * count;
}

SidValue MakeSid(BYTE authority, std::initializer_list<DWORD> subs) {
    SidValue v;
    // Zero filling matters: only the last of the six authority bytes is set below, and the other
    // five must read as 0.
    v.bytes.assign(SidSize(static_cast<BYTE>(subs.size())), 0);
    auto* s = reinterpret_cast<SID*>(v.bytes.data());
    s->Revision = SID_REVISION;
    s->SubAuthorityCount = static_cast<BYTE>(subs.size());
    s->IdentifierAuthority.Value[5] = authority;
    DWORD i = 0;
    for (DWORD sub : subs) {
        std::memcpy(v.bytes.data() + 8 + 4 * i, &sub, 4);
        ++i;
    }
    return v;
}

// Looks at the first two bytes only. The caller must make sure that the memory really holds
// SidSize(count) bytes, since the size of the buffer is not known here.
bool ValidSid(const void* p) {
    if (!p) {
        return false;
    }
    auto* s = static_cast<const SID*>(p);
    return s->Revision == SID_REVISION && s->SubAuthorityCount <= SID_MAX_SUB_AUTHORITIES;
}

// A null or malformed SID equals nothing, not even itself, so two null pointers compare as
// different.
bool SameSid(const void* a, const void* b) {
    if (!ValidSid(a) || !ValidSid(b)) {
        return false;
    }
    DWORD la = SidSize(static_cast<const SID*>(a)->SubAuthorityCount);
    DWORD lb = SidSize(static_cast<const SID*>(b)->SubAuthorityCount);
    // Lengths are compared first so that memcmp never reads past the end of the shorter SID.
    return la == lb && std::memcmp(a, b, la) == 0;
}

// ---- ACL walking ------------------------------------------------------------

bool AclValid(const ACL* acl) {
    // Checks that the ACE chain stays inside AclSize, which is what lets the other walks follow
    // AceSize freely. Unused bytes behind the last ACE are allowed, and the contents of the ACEs
    // are not examined.
    if (!acl || (acl->AclRevision != ACL_REVISION && acl->AclRevision != ACL_REVISION_DS) ||
        acl->AclSize < sizeof(ACL)) {
        return false;
    }
    DWORD off = sizeof(ACL);
    auto* base = reinterpret_cast<const BYTE*>(acl);
    for (WORD i = 0; i < acl->AceCount; ++i) {
        // The header must fit completely before its AceSize may be read.
        if (off + sizeof(ACE_HEADER) > acl->AclSize) {
            return false;
        }
        ACE_HEADER h;
        std::memcpy(&h, base + off, sizeof h);
        // The lower bound keeps each step moving past a whole header. With AclSize 28, a first ACE
        // of 20 bytes ends at 28 and passes, while one of 24 would end at 32 and fails.
        if (h.AceSize < sizeof(ACE_HEADER) || off + h.AceSize > acl->AclSize) {
            return false;
        }
        off += h.AceSize;
    }
    return true;
}

// The allow and deny ACEs of an ACL (others are skipped).
std::vector<AceView> AcesOf(const ACL* acl) {
    std::vector<AceView> out;
    // A null ACL and an empty one both yield an empty list; a caller that must tell them apart has
    // to test the pointer itself.
    if (!acl) {
        return out;
    }
    DWORD off = sizeof(ACL);
    auto* base = reinterpret_cast<const BYTE*>(acl);
    for (WORD i = 0; i < acl->AceCount; ++i) {
        ACE_HEADER h;
        std::memcpy(&h, base + off, sizeof h);
        // The minimum is 16 bytes: header, mask and a SID without sub-authorities. It has to hold
        // before the SID's own count is read.
        if ((h.AceType == ACCESS_ALLOWED_ACE_TYPE || h.AceType == ACCESS_DENIED_ACE_TYPE) &&
            h.AceSize >= sizeof(ACCESS_ALLOWED_ACE) - 4 + 8) {
            AceView v{};
            v.type = h.AceType;
            v.flags = h.AceFlags;
            std::memcpy(&v.mask, base + off + 4, 4);
            // The view points into the ACL instead of copying the SID, so it is usable only while
            // that memory stays alive and unmoved.
            v.sid = base + off + 8;
            // The SID's count must also agree with the ACE size. An ACE of 16 bytes whose SID
            // claims one sub-authority would need 20, so it is left out.
            if (ValidSid(v.sid) &&
                8 + SidSize(static_cast<const SID*>(v.sid)->SubAuthorityCount) <= h.AceSize) {
                out.push_back(v);
            }
        }
        // Advancing happens outside the type test, so skipped ACEs are still stepped over.
        off += h.AceSize;
    }
    return out;
}

// ---- descriptors ---------------------------------------------------------------

bool ReadSd(const void* p, SdView& v) {
    if (!p) {
        return false;
    }
    // Revision and Control sit at the same place in both layouts, so they can be read before it is
    // known which one this is.
    auto* rel = static_cast<const SECURITY_DESCRIPTOR_RELATIVE*>(p);
    if (rel->Revision != SECURITY_DESCRIPTOR_REVISION) {
        return false;
    }
    v.control = rel->Control;
    // In the self-relative form the fields are byte offsets from the start of the descriptor, with
    // 0 meaning absent; in the absolute form they are pointers. Either way the view ends up with
    // plain pointers into the caller's memory.
    if (rel->Control & SE_SELF_RELATIVE) {
        auto* base = static_cast<const BYTE*>(p);
        v.owner = rel->Owner ? base + rel->Owner : nullptr;
        v.group = rel->Group ? base + rel->Group : nullptr;
        // A null v.dacl can mean no DACL or a present but null one. Only SE_DACL_PRESENT in
        // v.control separates the two.
        v.dacl = (rel->Control & SE_DACL_PRESENT) && rel->Dacl
                     ? reinterpret_cast<const ACL*>(base + rel->Dacl)
                     : nullptr;
    } else {
        auto* abs = static_cast<const SECURITY_DESCRIPTOR*>(p);
        v.owner = abs->Owner;
        v.group = abs->Group;
        v.dacl = (abs->Control & SE_DACL_PRESENT) ? abs->Dacl : nullptr;
    }
    // Absent parts pass; those that exist must be well formed. The view is already filled when
    // this fails, so callers should use it only after a true result.
    if ((v.owner && !ValidSid(v.owner)) || (v.group && !ValidSid(v.group)) ||
        (v.dacl && !AclValid(v.dacl))) {
        return false;
    }
    return true;
}

// Measures first, then appends in the given order, so the buffer fits exactly: one ACE with a
// one-sub-authority SID gives 8 + 20 = 28 bytes. Each view must carry a non-null SID, as its count
// is read without a check.
std::vector<BYTE> BuildAcl(const std::vector<AceView>& aces) {
    DWORD size = sizeof(ACL);
    for (const AceView& a : aces) {
        size += 8 + SidSize(static_cast<const SID*>(a.sid)->SubAuthorityCount);
    }
    std::vector<BYTE> out(size, 0);
    auto* acl = reinterpret_cast<ACL*>(out.data());
    // InitializeAcl demands a multiple of four, which holds because the header and every ACE size
    // added above are multiples of four.
    InitializeAcl(acl, size, ACL_REVISION);
    for (const AceView& a : aces) {
        AddAceCommon(acl, ACL_REVISION, a.type, a.flags, a.mask, const_cast<void*>(a.sid));
    }
    return out;
}

} // namespace zelp::platform::security_detail

extern "C" {

BOOL AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY authority, BYTE count, DWORD s0, DWORD s1,
                              DWORD s2, DWORD s3, DWORD s4, DWORD s5, DWORD s6, DWORD s7,
                              PSID* sid) {
    // The limit of 8 matches the number of sub-authority parameters, which is lower than what
    // ValidSid accepts.
    if (!authority || !sid || count > 8) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto* s = static_cast<SID*>(std::calloc(1, SidSize(count)));
    if (!s) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    s->Revision = SID_REVISION;
    s->SubAuthorityCount = count;
    s->IdentifierAuthority = *authority;
    const DWORD subs[8] = {s0, s1, s2, s3, s4, s5, s6, s7};
    // Just the first count values are stored; the remaining arguments are ignored.
    std::memcpy(reinterpret_cast<BYTE*>(s) + 8, subs, 4u * count);
    *sid = s;
    return TRUE;
}

// Releases a SID from AllocateAndInitializeSid, which uses calloc. Null is accepted, and the null
// result lets a caller clear its pointer in the same statement.
PVOID FreeSid(PSID sid) {
    std::free(sid);
    return nullptr;
}

// Builds the SID in a local value first, so its size is known before the caller's buffer is
// touched. The domain SID argument is not used.
BOOL CreateWellKnownSid(WELL_KNOWN_SID_TYPE type, PSID /*domainSid*/, PSID sid, DWORD* cbSid) {
    SidValue v;
    switch (type) {
    case WinNullSid:
        v = MakeSid(0, {SECURITY_NULL_RID});
        break;
    case WinWorldSid:
        v = MakeSid(1, {SECURITY_WORLD_RID});
        break;
    case WinLocalSid:
        v = MakeSid(2, {SECURITY_LOCAL_RID});
        break;
    case WinCreatorOwnerSid:
        v = MakeSid(3, {SECURITY_CREATOR_OWNER_RID});
        break;
    case WinCreatorGroupSid:
        v = MakeSid(3, {SECURITY_CREATOR_GROUP_RID});
        break;
    case WinNtAuthoritySid:
        // No sub-authorities at all, so this SID is just the 8 fixed bytes.
        v = MakeSid(5, {});
        break;
    case WinInteractiveSid:
        v = MakeSid(5, {SECURITY_INTERACTIVE_RID});
        break;
    case WinAuthenticatedUserSid:
        v = MakeSid(5, {SECURITY_AUTHENTICATED_USER_RID});
        break;
    case WinLocalSystemSid:
        v = MakeSid(5, {SECURITY_LOCAL_SYSTEM_RID});
        break;
    case WinLocalServiceSid:
        v = MakeSid(5, {SECURITY_LOCAL_SERVICE_RID});
        break;
    case WinNetworkServiceSid:
        v = MakeSid(5, {SECURITY_NETWORK_SERVICE_RID});
        break;
    case WinBuiltinDomainSid:
        v = MakeSid(5, {SECURITY_BUILTIN_DOMAIN_RID});
        break;
    case WinBuiltinAdministratorsSid:
        v = MakeSid(5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS});
        break;
    case WinBuiltinUsersSid:
        v = MakeSid(5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS});
        break;
    case WinBuiltinGuestsSid:
        v = MakeSid(5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_GUESTS});
        break;
    case WinBuiltinPowerUsersSid:
        v = MakeSid(5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_POWER_USERS});
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!cbSid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD need = static_cast<DWORD>(v.bytes.size());
    // A null or short buffer turns the call into a size query: the world SID reports 12, the
    // administrators SID 16. The caller can then allocate and call again.
    if (!sid || *cbSid < need) {
        *cbSid = need;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(sid, v.bytes.data(), need);
    *cbSid = need;
    return TRUE;
}

BOOL IsValidSid(PSID sid) {
    return ValidSid(sid) ? TRUE : FALSE;
}

// An invalid SID gives 0 and leaves the last error alone.
DWORD GetLengthSid(PSID sid) {
    return ValidSid(sid) ? SidSize(static_cast<SID*>(sid)->SubAuthorityCount) : 0;
}

BOOL EqualSid(PSID a, PSID b) {
    // Clears any earlier error, so a FALSE result is not mistaken for a failure left over from
    // another call.
    SetLastError(ERROR_SUCCESS);
    return SameSid(a, b) ? TRUE : FALSE;
}

BOOL CopySid(DWORD cbDest, PSID dest, PSID src) {
    if (!ValidSid(src) || !dest) {
        SetLastError(ERROR_INVALID_SID);
        return FALSE;
    }
    DWORD len = GetLengthSid(src);
    if (cbDest < len) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // memmove permits source and destination to overlap.
    std::memmove(dest, src, len);
    return TRUE;
}

BOOL InitializeAcl(PACL acl, DWORD cbAcl, DWORD revision) {
    // AclSize is a 16-bit field, hence the upper limit; together with the multiple-of-four rule
    // the largest usable size is 65532.
    if (!acl || cbAcl < sizeof(ACL) || cbAcl > 0xFFFF || (cbAcl & 3) ||
        (revision != ACL_REVISION && revision != ACL_REVISION_DS)) {
        // A size below the header is reported as a buffer problem even when the pointer is null as
        // well.
        SetLastError(cbAcl < sizeof(ACL) ? ERROR_INSUFFICIENT_BUFFER : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    acl->AclRevision = static_cast<BYTE>(revision);
    acl->Sbz1 = 0;
    acl->AclSize = static_cast<WORD>(cbAcl);
    // A count of 0 is what makes the rest of the buffer free space; the bytes behind the header
    // are not cleared.
    acl->AceCount = 0;
    acl->Sbz2 = 0;
    return TRUE;
}

BOOL IsValidAcl(PACL acl) {
    return AclValid(acl) ? TRUE : FALSE;
}

BOOL AddAccessAllowedAce(PACL acl, DWORD revision, DWORD mask, PSID sid) {
    return AddAceCommon(acl, revision, ACCESS_ALLOWED_ACE_TYPE, 0, mask, sid);
}

BOOL AddAccessAllowedAceEx(PACL acl, DWORD revision, DWORD flags, DWORD mask, PSID sid) {
    return AddAceCommon(acl, revision, ACCESS_ALLOWED_ACE_TYPE, flags, mask, sid);
}

BOOL AddAccessDeniedAceEx(PACL acl, DWORD revision, DWORD flags, DWORD mask, PSID sid) {
    return AddAceCommon(acl, revision, ACCESS_DENIED_ACE_TYPE, flags, mask, sid);
}

// Inserts a packed run of ready-made ACEs before startIndex. All checks finish before the first
// write, so a rejected list leaves the ACL unchanged.
BOOL AddAce(PACL acl, DWORD revision, DWORD startIndex, LPVOID aceList, DWORD aceListLength) {
    if (!AclValid(acl) || !aceList || revision < acl->AclRevision) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Count and check the ACEs of the list.
    WORD count = 0;
    DWORD off = 0;
    auto* list = static_cast<const BYTE*>(aceList);
    while (off < aceListLength) {
        ACE_HEADER h;
        if (off + sizeof h > aceListLength) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        std::memcpy(&h, list + off, sizeof h);
        // Applies the same bounds as AclValid. An AceSize of 0 would otherwise keep this loop at
        // the same offset for ever.
        if (h.AceSize < sizeof h || off + h.AceSize > aceListLength) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        off += h.AceSize;
        ++count;
    }
    DWORD used = AclUsed(acl);
    if (used + aceListLength > acl->AclSize) {
        SetLastError(ERROR_ALLOTTED_SPACE_EXCEEDED);
        return FALSE;
    }
    // Byte offset of the insertion point.
    DWORD at = sizeof(ACL);
    auto* base = reinterpret_cast<BYTE*>(acl);
    // Stops at the end of the ACEs in use, so a startIndex beyond the count, such as 0xFFFFFFFF,
    // appends.
    for (WORD i = 0; i < acl->AceCount && i < startIndex; ++i) {
        ACE_HEADER h;
        std::memcpy(&h, base + at, sizeof h);
        at += h.AceSize;
    }
    // The tail must move before the new ACEs are copied over its old place. With two 20-byte ACEs,
    // startIndex 1 and a 20-byte list, bytes 28 to 47 move to 48 and the list goes in at 28.
    std::memmove(base + at + aceListLength, base + at, used - at);
    std::memcpy(base + at, list, aceListLength);
    acl->AceCount = static_cast<WORD>(acl->AceCount + count);
    return TRUE;
}

// Hands out a pointer into the ACL, not a copy. A later AddAce in front of it shifts the bytes, so
// the pointer must be fetched again.
BOOL GetAce(PACL acl, DWORD index, LPVOID* ace) {
    if (!AclValid(acl) || !ace || index >= acl->AceCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD off = sizeof(ACL);
    auto* base = reinterpret_cast<BYTE*>(acl);
    for (DWORD i = 0; i < index; ++i) {
        ACE_HEADER h;
        std::memcpy(&h, base + off, sizeof h);
        off += h.AceSize;
    }
    *ace = base + off;
    return TRUE;
}

BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR sd, DWORD revision) {
    if (!sd || revision != SECURITY_DESCRIPTOR_REVISION) {
        SetLastError(revision != SECURITY_DESCRIPTOR_REVISION ? ERROR_REVISION_MISMATCH
                                                              : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // All zero means absolute form with no owner, group or DACL, since SE_SELF_RELATIVE and
    // SE_DACL_PRESENT are both clear.
    std::memset(sd, 0, sizeof(SECURITY_DESCRIPTOR));
    static_cast<SECURITY_DESCRIPTOR*>(sd)->Revision = SECURITY_DESCRIPTOR_REVISION;
    return TRUE;
}

BOOL IsValidSecurityDescriptor(PSECURITY_DESCRIPTOR sd) {
    SdView v;
    if (!ReadSd(sd, v)) {
        SetLastError(ERROR_INVALID_SECURITY_DESCR);
        return FALSE;
    }
    return TRUE;
}

// Builds the self-relative form and measures it, so an absolute descriptor reports the size it
// would have once packed. An invalid one gives 0.
DWORD GetSecurityDescriptorLength(PSECURITY_DESCRIPTOR sd) {
    SdView v;
    if (!ReadSd(sd, v)) {
        return 0;
    }
    return static_cast<DWORD>(SdValue::From(v)
                                  .Relative(OWNER_SECURITY_INFORMATION |
                                            GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION)
                                  .size());
}

BOOL GetSecurityDescriptorControl(PSECURITY_DESCRIPTOR sd, SECURITY_DESCRIPTOR_CONTROL* control,
                                  LPDWORD revision) {
    if (!sd || !control || !revision) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Works for either form because Control and Revision share their position; owner, group and
    // DACL are not validated here.
    auto* h = static_cast<SECURITY_DESCRIPTOR_RELATIVE*>(sd);
    *control = h->Control;
    *revision = h->Revision;
    return TRUE;
}

namespace {
// Gatekeeper for the setters, which store pointers: a self-relative descriptor holds offsets in
// those fields and has to be refused. On failure the last error is already set, so callers just
// return FALSE.
SECURITY_DESCRIPTOR* Absolute(PSECURITY_DESCRIPTOR sd) {
    auto* abs = static_cast<SECURITY_DESCRIPTOR*>(sd);
    if (!abs || abs->Revision != SECURITY_DESCRIPTOR_REVISION ||
        (abs->Control & SE_SELF_RELATIVE)) {
        SetLastError(abs && abs->Revision != SECURITY_DESCRIPTOR_REVISION
                         ? ERROR_REVISION_MISMATCH
                         : ERROR_INVALID_SECURITY_DESCR);
        return nullptr;
    }
    return abs;
}
} // namespace

BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR sd, BOOL present, PACL dacl, BOOL defaulted) {
    SECURITY_DESCRIPTOR* abs = Absolute(sd);
    if (!abs) {
        return FALSE;
    }
    // Both bits are cleared first so that flags from an earlier call do not survive.
    abs->Control &= static_cast<WORD>(~(SE_DACL_PRESENT | SE_DACL_DEFAULTED));
    if (present) {
        abs->Control |= SE_DACL_PRESENT;
        if (defaulted) {
            abs->Control |= SE_DACL_DEFAULTED;
        }
        // The ACL is referenced, not copied, and must outlive the descriptor. A null pointer is
        // stored too, giving a DACL that is present but null.
        abs->Dacl = dacl;
    } else {
        // Without a DACL the defaulted argument has no effect.
        abs->Dacl = nullptr;
    }
    return TRUE;
}

BOOL GetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR sd, LPBOOL present, PACL* dacl,
                               LPBOOL defaulted) {
    SdView v;
    if (!present || !dacl || !defaulted || !ReadSd(sd, v)) {
        SetLastError(ERROR_INVALID_SECURITY_DESCR);
        return FALSE;
    }
    *present = (v.control & SE_DACL_PRESENT) ? TRUE : FALSE;
    *dacl = const_cast<PACL>(v.dacl);
    *defaulted = (v.control & SE_DACL_DEFAULTED) ? TRUE : FALSE;
    return TRUE;
}

BOOL SetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR sd, PSID owner, BOOL defaulted) {
    SECURITY_DESCRIPTOR* abs = Absolute(sd);
    if (!abs) {
        return FALSE;
    }
    // Stores the pointer without checking the SID; a malformed one shows up later, when ReadSd
    // rejects the descriptor. Null removes the owner.
    abs->Owner = owner;
    abs->Control &= static_cast<WORD>(~SE_OWNER_DEFAULTED);
    if (defaulted) {
        abs->Control |= SE_OWNER_DEFAULTED;
    }
    return TRUE;
}

// Succeeds with a null *owner when none is set. Otherwise the pointer refers to the descriptor's
// own data or to the SID given to the setter, so the caller must not free it through this result.
BOOL GetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR sd, PSID* owner, LPBOOL defaulted) {
    SdView v;
    if (!owner || !defaulted || !ReadSd(sd, v)) {
        SetLastError(ERROR_INVALID_SECURITY_DESCR);
        return FALSE;
    }
    *owner = const_cast<void*>(v.owner);
    *defaulted = (v.control & SE_OWNER_DEFAULTED) ? TRUE : FALSE;
    return TRUE;
}

BOOL SetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR sd, PSID group, BOOL defaulted) {
    SECURITY_DESCRIPTOR* abs = Absolute(sd);
    if (!abs) {
        return FALSE;
    }
    // As with the owner, the SID stays the caller's and must live as long as the descriptor uses
    // it.
    abs->Group = group;
    abs->Control &= static_cast<WORD>(~SE_GROUP_DEFAULTED);
    if (defaulted) {
        abs->Control |= SE_GROUP_DEFAULTED;
    }
    return TRUE;
}

// A missing group is a success with null, not an error.
BOOL GetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR sd, PSID* group, LPBOOL defaulted) {
    SdView v;
    if (!group || !defaulted || !ReadSd(sd, v)) {
        SetLastError(ERROR_INVALID_SECURITY_DESCR);
        return FALSE;
    }
    *group = const_cast<void*>(v.group);
    *defaulted = (v.control & SE_GROUP_DEFAULTED) ? TRUE : FALSE;
    return TRUE;
}

BOOL MakeSelfRelativeSD(PSECURITY_DESCRIPTOR absolute, PSECURITY_DESCRIPTOR relative,
                        LPDWORD bufferLength) {
    SdView v;
    // The order matters: ReadSd rejects a null descriptor before its Control field is read.
    if (!bufferLength || !ReadSd(absolute, v) ||
        (static_cast<SECURITY_DESCRIPTOR*>(absolute)->Control & SE_SELF_RELATIVE)) {
        SetLastError(ERROR_INVALID_SECURITY_DESCR);
        return FALSE;
    }
    std::vector<BYTE> rel = SdValue::From(v).Relative(
        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION);
    // Calling with a null buffer is the way to learn the size needed. On success *bufferLength
    // keeps the capacity that was passed in.
    if (!relative || *bufferLength < rel.size()) {
        *bufferLength = static_cast<DWORD>(rel.size());
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(relative, rel.data(), rel.size());
    return TRUE;
}

} // extern "C"
