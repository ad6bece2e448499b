#include "platform/kernel/security.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

using zelp::platform::Facts;
using zelp::platform::MapPath;

namespace {

constexpr const char* kSecurityAttr = zelp::platform::kSecurityAttribute;

// A token of the machine's user; its groups follow the machine facts.
class TokenObject : public zelp::platform::KernelObject {
  public:
    explicit TokenObject(bool impersonation) : impersonation_(impersonation) {}
    bool impersonation() const { return impersonation_; }

  private:
    bool impersonation_;
};

HANDLE NewToken(bool impersonation) {
    return zelp::platform::HandleInsert(std::make_shared<TokenObject>(impersonation));
}

std::shared_ptr<TokenObject> TokenOf(HANDLE h) {
    if (!h) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<TokenObject>(zelp::platform::HandleLookup(h));
}

thread_local bool tImpersonating = false;

// Machine-local account domain of the machine's user.
constexpr DWORD kUserDomain[3] = {2450893361u, 1097398441u, 3154729813u};
constexpr DWORD kUserRid = 1001;

DWORD SidSize(BYTE count) {
    return 8 + 4u * count;
}

// A SID held by value.
struct SidValue {
    std::vector<BYTE> bytes;
    PSID get() const { return const_cast<BYTE*>(bytes.data()); }
};

SidValue MakeSid(BYTE authority, std::initializer_list<DWORD> subs) {
    SidValue v;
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

bool ValidSid(const void* p) {
    if (!p) {
        return false;
    }
    auto* s = static_cast<const SID*>(p);
    return s->Revision == SID_REVISION && s->SubAuthorityCount <= SID_MAX_SUB_AUTHORITIES;
}

bool SameSid(const void* a, const void* b) {
    if (!ValidSid(a) || !ValidSid(b)) {
        return false;
    }
    DWORD la = SidSize(static_cast<const SID*>(a)->SubAuthorityCount);
    DWORD lb = SidSize(static_cast<const SID*>(b)->SubAuthorityCount);
    return la == lb && std::memcmp(a, b, la) == 0;
}

// The SIDs of the machine's token.
std::vector<SidValue> TokenSids() {
    std::vector<SidValue> sids;
    sids.push_back(MakeSid(5, {21, kUserDomain[0], kUserDomain[1], kUserDomain[2], kUserRid}));
    sids.push_back(MakeSid(1, {SECURITY_WORLD_RID}));
    sids.push_back(MakeSid(5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS}));
    sids.push_back(MakeSid(5, {SECURITY_AUTHENTICATED_USER_RID}));
    sids.push_back(MakeSid(5, {SECURITY_INTERACTIVE_RID}));
    if (Facts().administrator) {
        sids.push_back(MakeSid(5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS}));
    }
    return sids;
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

// ---- ACL walking ------------------------------------------------------------

bool AclValid(const ACL* acl) {
    if (!acl || (acl->AclRevision != ACL_REVISION && acl->AclRevision != ACL_REVISION_DS) ||
        acl->AclSize < sizeof(ACL)) {
        return false;
    }
    DWORD off = sizeof(ACL);
    auto* base = reinterpret_cast<const BYTE*>(acl);
    for (WORD i = 0; i < acl->AceCount; ++i) {
        if (off + sizeof(ACE_HEADER) > acl->AclSize) {
            return false;
        }
        ACE_HEADER h;
        std::memcpy(&h, base + off, sizeof h);
        if (h.AceSize < sizeof(ACE_HEADER) || off + h.AceSize > acl->AclSize) {
            return false;
        }
        off += h.AceSize;
    }
    return true;
}

// Byte offset of the end of the ACEs in use.
DWORD AclUsed(const ACL* acl) {
    DWORD off = sizeof(ACL);
    auto* base = reinterpret_cast<const BYTE*>(acl);
    for (WORD i = 0; i < acl->AceCount; ++i) {
        ACE_HEADER h;
        std::memcpy(&h, base + off, sizeof h);
        off += h.AceSize;
    }
    return off;
}

struct AceView {
    BYTE type;
    BYTE flags;
    ACCESS_MASK mask;
    const void* sid;
};

// The allow and deny ACEs of an ACL (others are skipped).
std::vector<AceView> AcesOf(const ACL* acl) {
    std::vector<AceView> out;
    if (!acl) {
        return out;
    }
    DWORD off = sizeof(ACL);
    auto* base = reinterpret_cast<const BYTE*>(acl);
    for (WORD i = 0; i < acl->AceCount; ++i) {
        ACE_HEADER h;
        std::memcpy(&h, base + off, sizeof h);
        if ((h.AceType == ACCESS_ALLOWED_ACE_TYPE || h.AceType == ACCESS_DENIED_ACE_TYPE) &&
            h.AceSize >= sizeof(ACCESS_ALLOWED_ACE) - 4 + 8) {
            AceView v{};
            v.type = h.AceType;
            v.flags = h.AceFlags;
            std::memcpy(&v.mask, base + off + 4, 4);
            v.sid = base + off + 8;
            if (ValidSid(v.sid) &&
                8 + SidSize(static_cast<const SID*>(v.sid)->SubAuthorityCount) <= h.AceSize) {
                out.push_back(v);
            }
        }
        off += h.AceSize;
    }
    return out;
}

bool AddAceCommon(PACL acl, DWORD revision, BYTE type, DWORD flags, DWORD mask, PSID sid) {
    if (!AclValid(acl) || !ValidSid(sid) || (flags & ~static_cast<DWORD>(VALID_INHERIT_FLAGS))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (revision != ACL_REVISION && revision != ACL_REVISION_DS) {
        SetLastError(ERROR_REVISION_MISMATCH);
        return FALSE;
    }
    DWORD sidLen = SidSize(static_cast<SID*>(sid)->SubAuthorityCount);
    DWORD aceSize = 8 + sidLen;
    DWORD used = AclUsed(acl);
    if (used + aceSize > acl->AclSize) {
        SetLastError(ERROR_ALLOTTED_SPACE_EXCEEDED);
        return FALSE;
    }
    auto* p = reinterpret_cast<BYTE*>(acl) + used;
    ACE_HEADER h{type, static_cast<BYTE>(flags), static_cast<WORD>(aceSize)};
    std::memcpy(p, &h, 4);
    std::memcpy(p + 4, &mask, 4);
    std::memcpy(p + 8, sid, sidLen);
    acl->AceCount++;
    return TRUE;
}

// ---- descriptors ---------------------------------------------------------------

struct SdView {
    WORD control = 0;
    const void* owner = nullptr;
    const void* group = nullptr;
    const ACL* dacl = nullptr;
};

bool ReadSd(const void* p, SdView& v) {
    if (!p) {
        return false;
    }
    auto* rel = static_cast<const SECURITY_DESCRIPTOR_RELATIVE*>(p);
    if (rel->Revision != SECURITY_DESCRIPTOR_REVISION) {
        return false;
    }
    v.control = rel->Control;
    if (rel->Control & SE_SELF_RELATIVE) {
        auto* base = static_cast<const BYTE*>(p);
        v.owner = rel->Owner ? base + rel->Owner : nullptr;
        v.group = rel->Group ? base + rel->Group : nullptr;
        v.dacl = (rel->Control & SE_DACL_PRESENT) && rel->Dacl
                     ? reinterpret_cast<const ACL*>(base + rel->Dacl)
                     : nullptr;
    } else {
        auto* abs = static_cast<const SECURITY_DESCRIPTOR*>(p);
        v.owner = abs->Owner;
        v.group = abs->Group;
        v.dacl = (abs->Control & SE_DACL_PRESENT) ? abs->Dacl : nullptr;
    }
    if ((v.owner && !ValidSid(v.owner)) || (v.group && !ValidSid(v.group)) ||
        (v.dacl && !AclValid(v.dacl))) {
        return false;
    }
    return true;
}

// A descriptor held by value, written out self-relative.
struct SdValue {
    WORD control = 0; // SE_DACL_PRESENT and the defaulted bits
    std::vector<BYTE> owner;
    std::vector<BYTE> group;
    std::vector<BYTE> dacl; // empty with SE_DACL_PRESENT: a null DACL

    static SdValue From(const SdView& v) {
        SdValue s;
        s.control = v.control & (SE_OWNER_DEFAULTED | SE_GROUP_DEFAULTED | SE_DACL_PRESENT |
                                 SE_DACL_DEFAULTED | SE_DACL_PROTECTED | SE_DACL_AUTO_INHERITED);
        if (v.owner) {
            auto* o = static_cast<const BYTE*>(v.owner);
            s.owner.assign(o, o + SidSize(static_cast<const SID*>(v.owner)->SubAuthorityCount));
        }
        if (v.group) {
            auto* g = static_cast<const BYTE*>(v.group);
            s.group.assign(g, g + SidSize(static_cast<const SID*>(v.group)->SubAuthorityCount));
        }
        if (v.dacl) {
            auto* d = reinterpret_cast<const BYTE*>(v.dacl);
            s.dacl.assign(d, d + v.dacl->AclSize);
        }
        return s;
    }

    std::vector<BYTE> Relative(SECURITY_INFORMATION info) const {
        SECURITY_DESCRIPTOR_RELATIVE h{};
        h.Revision = SECURITY_DESCRIPTOR_REVISION;
        h.Control = SE_SELF_RELATIVE;
        std::vector<BYTE> out(sizeof h);
        auto append = [&](const std::vector<BYTE>& part) -> DWORD {
            if (part.empty()) {
                return 0;
            }
            DWORD at = static_cast<DWORD>(out.size());
            out.insert(out.end(), part.begin(), part.end());
            while (out.size() % 4) {
                out.push_back(0);
            }
            return at;
        };
        if (info & OWNER_SECURITY_INFORMATION) {
            h.Owner = append(owner);
            h.Control |= control & SE_OWNER_DEFAULTED;
        }
        if (info & GROUP_SECURITY_INFORMATION) {
            h.Group = append(group);
            h.Control |= control & SE_GROUP_DEFAULTED;
        }
        if ((info & DACL_SECURITY_INFORMATION) && (control & SE_DACL_PRESENT)) {
            h.Dacl = append(dacl);
            h.Control |= control & (SE_DACL_PRESENT | SE_DACL_DEFAULTED | SE_DACL_PROTECTED |
                                    SE_DACL_AUTO_INHERITED);
        }
        std::memcpy(out.data(), &h, sizeof h);
        return out;
    }
};

std::vector<BYTE> BuildAcl(const std::vector<AceView>& aces) {
    DWORD size = sizeof(ACL);
    for (const AceView& a : aces) {
        size += 8 + SidSize(static_cast<const SID*>(a.sid)->SubAuthorityCount);
    }
    std::vector<BYTE> out(size, 0);
    auto* acl = reinterpret_cast<ACL*>(out.data());
    InitializeAcl(acl, size, ACL_REVISION);
    for (const AceView& a : aces) {
        AddAceCommon(acl, ACL_REVISION, a.type, a.flags, a.mask, const_cast<void*>(a.sid));
    }
    return out;
}

// The machine default of objects that inherit nothing.
SdValue DefaultSecurity(std::vector<SidValue>& keep) {
    keep.push_back(MakeSid(5, {SECURITY_LOCAL_SYSTEM_RID}));
    keep.push_back(MakeSid(5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS}));
    keep.push_back(MakeSid(5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS}));
    const BYTE inherit = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    std::vector<AceView> aces = {
        {ACCESS_ALLOWED_ACE_TYPE, inherit, FILE_ALL_ACCESS, keep[keep.size() - 3].get()},
        {ACCESS_ALLOWED_ACE_TYPE, inherit, FILE_ALL_ACCESS, keep[keep.size() - 2].get()},
        {ACCESS_ALLOWED_ACE_TYPE, inherit, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE,
         keep[keep.size() - 1].get()},
    };
    SdValue s;
    s.control = SE_DACL_PRESENT;
    s.owner = keep[keep.size() - 2].bytes;
    s.group = keep[keep.size() - 3].bytes;
    s.dacl = BuildAcl(aces);
    return s;
}

// The ACEs a child inherits from its parent's DACL.
std::vector<BYTE> InheritAcl(const std::vector<BYTE>& parent, bool childIsDir) {
    std::vector<AceView> out;
    for (const AceView& a : AcesOf(reinterpret_cast<const ACL*>(parent.data()))) {
        AceView c = a;
        bool oi = a.flags & OBJECT_INHERIT_ACE;
        bool ci = a.flags & CONTAINER_INHERIT_ACE;
        bool np = a.flags & NO_PROPAGATE_INHERIT_ACE;
        if (childIsDir && ci) {
            c.flags = np ? 0 : (a.flags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE));
        } else if (childIsDir && oi && !np) {
            c.flags = OBJECT_INHERIT_ACE | INHERIT_ONLY_ACE;
        } else if (!childIsDir && oi) {
            c.flags = 0;
        } else {
            continue;
        }
        c.flags |= INHERITED_ACE;
        out.push_back(c);
    }
    return BuildAcl(out);
}

bool ParseRecord(std::vector<BYTE> buf, SdValue& out);

// [offset, offset + length) lies inside a record of size bytes.
bool InsideRecord(size_t offset, size_t length, size_t size) {
    return offset <= size && length <= size - offset;
}

// A SID at offset of a stored record: its header and all its sub-authorities
// lie inside the record.
bool StoredSidFits(const std::vector<BYTE>& buf, DWORD offset) {
    if (offset % 4 != 0 || !InsideRecord(offset, 8, buf.size())) {
        return false;
    }
    const BYTE count = buf[offset + 1];
    return ValidSid(buf.data() + offset) && InsideRecord(offset, SidSize(count), buf.size());
}

bool ReadRecord(const std::string& host, SdValue& out) {
    std::vector<BYTE> buf(4096);
    ssize_t n = lgetxattr(host.c_str(), kSecurityAttr, buf.data(), buf.size());
    if (n < 0) {
        return false;
    }
    buf.resize(static_cast<size_t>(n));
    return ParseRecord(std::move(buf), out);
}

// A stored record read back.  What is stored may have been left by any
// program: it is taken only in the self-relative form it is written in,
// with every SID and the DACL aligned and inside the record.
bool ParseRecord(std::vector<BYTE> buf, SdValue& out) {
    if (buf.size() < sizeof(SECURITY_DESCRIPTOR_RELATIVE)) {
        return false;
    }
    SECURITY_DESCRIPTOR_RELATIVE h;
    std::memcpy(&h, buf.data(), sizeof h);
    if (!(h.Control & SE_SELF_RELATIVE)) {
        return false;
    }
    for (DWORD off : {h.Owner, h.Group}) {
        if (off && !StoredSidFits(buf, off)) {
            return false;
        }
    }
    if ((h.Control & SE_DACL_PRESENT) && h.Dacl) {
        if (h.Dacl % 4 != 0 || !InsideRecord(h.Dacl, sizeof(ACL), buf.size())) {
            return false;
        }
        ACL acl;
        std::memcpy(&acl, buf.data() + h.Dacl, sizeof acl);
        if (!InsideRecord(h.Dacl, acl.AclSize, buf.size())) {
            return false;
        }
    }
    SdView v;
    if (!ReadSd(buf.data(), v)) {
        return false;
    }
    out = SdValue::From(v);
    return true;
}

std::string ParentOf(const std::string& host) {
    size_t slash = host.find_last_of('/');
    if (slash == std::string::npos || slash == 0) {
        return {};
    }
    return host.substr(0, slash);
}

// Folders whose security a fresh Windows machine sets apart from the
// default of its system drive: the user's profile belongs to the user, and
// the shared temporary folder lets every user create and change files.
bool ImplicitRecord(const std::string& host, SdValue& out) {
    const std::string& root = zelp::platform::MachineRoot();
    if (host.size() <= root.size() + 3 || host.compare(0, root.size(), root) != 0) {
        return false;
    }
    std::string_view rest = std::string_view(host).substr(root.size());
    bool temp = rest == "/c/windows/temp";
    bool profile = false;
    if (!temp && rest.size() > 9 && rest.substr(0, 9) == "/c/users/" &&
        rest.find('/', 9) == std::string_view::npos) {
        std::u16string name;
        profile = zelp::platform::Utf8ToUtf16(rest.substr(9), name) &&
                  zelp::platform::EqualNoCase(name, Facts().userName);
    }
    if (!temp && !profile) {
        return false;
    }
    std::vector<SidValue> keep;
    SdValue def = DefaultSecurity(keep);
    const BYTE inherit = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    SidValue who = profile ? TokenSids().front()
                           : MakeSid(5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS});
    ACCESS_MASK rights =
        profile ? FILE_ALL_ACCESS
                : FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE;
    std::vector<AceView> aces = {
        {ACCESS_ALLOWED_ACE_TYPE, inherit, FILE_ALL_ACCESS, keep[0].get()},
        {ACCESS_ALLOWED_ACE_TYPE, inherit, FILE_ALL_ACCESS, keep[1].get()},
        {ACCESS_ALLOWED_ACE_TYPE, inherit, rights, who.get()},
    };
    out = def;
    if (profile) {
        out.owner = who.bytes;
    }
    out.dacl = BuildAcl(aces);
    return true;
}

bool RecordOf(const std::string& host, SdValue& out) {
    return ReadRecord(host, out) || ImplicitRecord(host, out);
}

// The descriptor that applies to a host path: its own record, else what it
// inherits from the nearest folder above it with one, else the default.
// The stored or implicit record of one level of a path.
bool RecordOfLevel(const zelp::platform::PathLevel& level, SdValue& out) {
    if (level.hasRecord &&
        ParseRecord(std::vector<BYTE>(level.record.begin(), level.record.end()), out)) {
        return true;
    }
    return ImplicitRecord(level.path, out);
}

// A DACL folded down from the top record through the levels below it.
SdValue FoldDown(const SdValue& top, const SdValue& def, const std::vector<bool>& folders) {
    std::vector<BYTE> dacl = (top.control & SE_DACL_PRESENT) ? top.dacl : std::vector<BYTE>{};
    if (!(top.control & SE_DACL_PRESENT) || dacl.empty()) {
        // No DACL, or a null one that grants everything and passes nothing on.
        dacl = def.dacl;
    }
    for (bool folder : folders) {
        dacl = InheritAcl(dacl, folder);
    }
    SdValue out;
    out.control = SE_DACL_PRESENT | SE_DACL_AUTO_INHERITED;
    out.owner = def.owner;
    out.group = def.group;
    out.dacl = dacl;
    return out;
}

SdValue EffectiveSecurityWalk(const std::string& host);

// The descriptor that applies to a host path, from the remembered levels of
// the path when it exists inside the drives, else by walking its folders.
// known: the levels of host as the mapping of its path gave them, or null.
SdValue EffectiveSecurity(const std::string& host,
                          const std::vector<zelp::platform::PathLevel>* known = nullptr) {
    std::vector<zelp::platform::PathLevel> walked;
    if (known == nullptr || known->empty() || known->back().path != host) {
        if (!zelp::platform::PathLevels(host, walked)) {
            return EffectiveSecurityWalk(host);
        }
        known = &walked;
    }
    const std::vector<zelp::platform::PathLevel>& levels = *known;
    SdValue own;
    if (RecordOfLevel(levels.back(), own)) {
        return own;
    }
    SdValue top;
    size_t start = 0;
    for (size_t i = levels.size() - 1; i-- > 0;) {
        if (RecordOfLevel(levels[i], top)) {
            start = i + 1;
            break;
        }
    }
    std::vector<SidValue> keep;
    SdValue def = DefaultSecurity(keep);
    if (start == 0) {
        top = def;
    }
    std::vector<bool> folders;
    for (size_t i = start; i < levels.size(); ++i) {
        folders.push_back(levels[i].folder);
    }
    return FoldDown(top, def, folders);
}

SdValue EffectiveSecurityWalk(const std::string& host) {
    SdValue own;
    if (RecordOf(host, own)) {
        return own;
    }
    const std::string& root = zelp::platform::MachineRoot();
    std::vector<std::pair<std::string, bool>> chain; // host path, is a folder
    std::string p = host;
    SdValue top;
    bool found = false;
    while (!p.empty()) {
        struct stat st {};
        bool dir = lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        if (!chain.empty() && RecordOf(p, top)) {
            found = true;
            break;
        }
        chain.emplace_back(p, dir);
        if (p.size() <= root.size()) {
            break;
        }
        p = ParentOf(p);
    }
    std::vector<SidValue> keep;
    SdValue def = DefaultSecurity(keep);
    if (!found) {
        top = def;
        if (!chain.empty()) {
            chain.pop_back(); // the topmost level takes the default itself
        }
        if (chain.empty()) {
            return def;
        }
    }
    // Fold the inheritable ACEs down the chain, from the top to the path.
    std::vector<bool> folders;
    for (size_t i = chain.size(); i-- > 0;) {
        folders.push_back(chain[i].second);
    }
    return FoldDown(top, def, folders);
}

// The access a token is granted by a DACL view (MAXIMUM_ALLOWED semantics).
ACCESS_MASK GrantedBy(const SdView& sd, bool daclPresent, const std::vector<SidValue>& sids,
                      const GENERIC_MAPPING* mapping) {
    ACCESS_MASK all = mapping ? mapping->GenericAll : FILE_ALL_ACCESS;
    if (!daclPresent || !sd.dacl) {
        return all | STANDARD_RIGHTS_ALL;
    }
    ACCESS_MASK allowed = 0;
    ACCESS_MASK denied = 0;
    if (sd.owner && TokenHasSid(sids, sd.owner)) {
        allowed |= READ_CONTROL | WRITE_DAC;
    }
    for (const AceView& a : AcesOf(sd.dacl)) {
        if ((a.flags & INHERIT_ONLY_ACE) || !TokenHasSid(sids, a.sid)) {
            continue;
        }
        DWORD mask = a.mask;
        if (mapping) {
            MapGenericMask(&mask, const_cast<GENERIC_MAPPING*>(mapping));
        } else {
            GENERIC_MAPPING fileMap{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                                    FILE_ALL_ACCESS};
            MapGenericMask(&mask, &fileMap);
        }
        if (a.type == ACCESS_ALLOWED_ACE_TYPE) {
            allowed |= mask & ~denied;
        } else {
            denied |= mask & ~allowed;
        }
    }
    return allowed;
}

bool IsGroupForEveryone(const void* sid) {
    static const SidValue world = MakeSid(1, {SECURITY_WORLD_RID});
    static const SidValue users = MakeSid(5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS});
    static const SidValue auth = MakeSid(5, {SECURITY_AUTHENTICATED_USER_RID});
    return SameSid(sid, world.get()) || SameSid(sid, users.get()) || SameSid(sid, auth.get());
}

// POSIX bits for group and other from what Everyone may do.
mode_t ModeFor(const SdValue& s, bool dir, mode_t current) {
    mode_t own = dir ? 0700 : (current & 0700) | 0600;
    if (!(s.control & SE_DACL_PRESENT)) {
        return (current & 077) | own;
    }
    if (s.dacl.empty()) {
        return own | (dir ? 077 : 066);
    }
    ACCESS_MASK rights = 0;
    GENERIC_MAPPING fileMap{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                            FILE_ALL_ACCESS};
    for (const AceView& a : AcesOf(reinterpret_cast<const ACL*>(s.dacl.data()))) {
        if (a.type != ACCESS_ALLOWED_ACE_TYPE || (a.flags & INHERIT_ONLY_ACE) ||
            !IsGroupForEveryone(a.sid)) {
            continue;
        }
        DWORD mask = a.mask;
        MapGenericMask(&mask, &fileMap);
        rights |= mask;
    }
    mode_t other = 0;
    if (rights & FILE_READ_DATA) {
        other |= dir ? 055 : 044;
    }
    if (rights & (FILE_WRITE_DATA | FILE_APPEND_DATA)) {
        other |= 022;
    }
    return own | other;
}

bool HostPathOf(LPCWSTR fileName, std::string& host) {
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::u16string_view name(fileName);
    return MapPath(name, host);
}

DWORD ErrnoToError(int e) {
    switch (e) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case ELOOP:
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    case ENOSPC:
        return ERROR_DISK_FULL;
    default:
        return ERROR_ACCESS_DENIED;
    }
}

// Stores a descriptor on a host path without following a link.
bool StoreSecurity(const std::string& host, const SdValue& s) {
    int fd = zelp::platform::OpenBeneath(host, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        SetLastError(ErrnoToError(errno));
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    std::vector<BYTE> rel = s.Relative(OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION |
                                       DACL_SECURITY_INFORMATION);
    bool ok = fsetxattr(fd, kSecurityAttr, rel.data(), rel.size(), 0) == 0 || errno == ENOTSUP;
    int err = errno;
    if (ok) {
        fchmod(fd, ModeFor(s, S_ISDIR(st.st_mode), st.st_mode & 0777));
    }
    close(fd);
    if (!ok) {
        SetLastError(ErrnoToError(err));
    }
    return ok;
}

} // namespace

extern "C" {

BOOL AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY authority, BYTE count, DWORD s0, DWORD s1,
                              DWORD s2, DWORD s3, DWORD s4, DWORD s5, DWORD s6, DWORD s7,
                              PSID* sid) {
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
    std::memcpy(reinterpret_cast<BYTE*>(s) + 8, subs, 4u * count);
    *sid = s;
    return TRUE;
}

PVOID FreeSid(PSID sid) {
    std::free(sid);
    return nullptr;
}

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

DWORD GetLengthSid(PSID sid) {
    return ValidSid(sid) ? SidSize(static_cast<SID*>(sid)->SubAuthorityCount) : 0;
}

BOOL EqualSid(PSID a, PSID b) {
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
    std::memmove(dest, src, len);
    return TRUE;
}

BOOL InitializeAcl(PACL acl, DWORD cbAcl, DWORD revision) {
    if (!acl || cbAcl < sizeof(ACL) || cbAcl > 0xFFFF || (cbAcl & 3) ||
        (revision != ACL_REVISION && revision != ACL_REVISION_DS)) {
        SetLastError(cbAcl < sizeof(ACL) ? ERROR_INSUFFICIENT_BUFFER : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    acl->AclRevision = static_cast<BYTE>(revision);
    acl->Sbz1 = 0;
    acl->AclSize = static_cast<WORD>(cbAcl);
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
    for (WORD i = 0; i < acl->AceCount && i < startIndex; ++i) {
        ACE_HEADER h;
        std::memcpy(&h, base + at, sizeof h);
        at += h.AceSize;
    }
    std::memmove(base + at + aceListLength, base + at, used - at);
    std::memcpy(base + at, list, aceListLength);
    acl->AceCount = static_cast<WORD>(acl->AceCount + count);
    return TRUE;
}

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
    auto* h = static_cast<SECURITY_DESCRIPTOR_RELATIVE*>(sd);
    *control = h->Control;
    *revision = h->Revision;
    return TRUE;
}

namespace {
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
    abs->Control &= static_cast<WORD>(~(SE_DACL_PRESENT | SE_DACL_DEFAULTED));
    if (present) {
        abs->Control |= SE_DACL_PRESENT;
        if (defaulted) {
            abs->Control |= SE_DACL_DEFAULTED;
        }
        abs->Dacl = dacl;
    } else {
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
    abs->Owner = owner;
    abs->Control &= static_cast<WORD>(~SE_OWNER_DEFAULTED);
    if (defaulted) {
        abs->Control |= SE_OWNER_DEFAULTED;
    }
    return TRUE;
}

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
    abs->Group = group;
    abs->Control &= static_cast<WORD>(~SE_GROUP_DEFAULTED);
    if (defaulted) {
        abs->Control |= SE_GROUP_DEFAULTED;
    }
    return TRUE;
}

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
    if (!bufferLength || !ReadSd(absolute, v) ||
        (static_cast<SECURITY_DESCRIPTOR*>(absolute)->Control & SE_SELF_RELATIVE)) {
        SetLastError(ERROR_INVALID_SECURITY_DESCR);
        return FALSE;
    }
    std::vector<BYTE> rel = SdValue::From(v).Relative(
        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION);
    if (!relative || *bufferLength < rel.size()) {
        *bufferLength = static_cast<DWORD>(rel.size());
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(relative, rel.data(), rel.size());
    return TRUE;
}

BOOL SetFileSecurityW(LPCWSTR fileName, SECURITY_INFORMATION info, PSECURITY_DESCRIPTOR sd) {
    std::string host;
    if (!HostPathOf(fileName, host)) {
        return FALSE;
    }
    SdView v;
    if (!ReadSd(sd, v)) {
        SetLastError(ERROR_INVALID_SECURITY_DESCR);
        return FALSE;
    }
    struct stat st {};
    if (lstat(host.c_str(), &st) != 0) {
        SetLastError(ErrnoToError(errno));
        return FALSE;
    }
    if (S_ISLNK(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    SdValue current = EffectiveSecurity(host);
    std::vector<SidValue> sids = TokenSids();
    bool admin = Facts().administrator;
    SdView cur;
    std::vector<BYTE> curRel = current.Relative(
        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION);
    ReadSd(curRel.data(), cur);
    ACCESS_MASK rights = GrantedBy(cur, (current.control & SE_DACL_PRESENT) != 0, sids, nullptr);
    SdValue next = current;
    SdValue given = SdValue::From(v);
    if (info & OWNER_SECURITY_INFORMATION) {
        if (!v.owner) {
            SetLastError(ERROR_INVALID_OWNER);
            return FALSE;
        }
        // Administrators may give an object to anyone; others only to
        // themselves, and only with the right to take ownership.
        bool self = SameSid(v.owner, sids.front().get());
        if (!admin && !(self && (rights & WRITE_OWNER))) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        next.owner = given.owner;
    }
    if (info & GROUP_SECURITY_INFORMATION) {
        if (!admin && !(rights & WRITE_OWNER)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        next.group = given.group;
    }
    if (info & DACL_SECURITY_INFORMATION) {
        if (!admin && !(rights & WRITE_DAC)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        next.control = static_cast<WORD>(
            (next.control &
             ~(SE_DACL_PRESENT | SE_DACL_DEFAULTED | SE_DACL_PROTECTED | SE_DACL_AUTO_INHERITED)) |
            (given.control & (SE_DACL_PRESENT | SE_DACL_DEFAULTED | SE_DACL_PROTECTED)));
        next.dacl = given.dacl;
    }
    if (!StoreSecurity(host, next)) {
        return FALSE;
    }
    return TRUE;
}

BOOL GetFileSecurityW(LPCWSTR fileName, SECURITY_INFORMATION info, PSECURITY_DESCRIPTOR sd,
                      DWORD length, LPDWORD lengthNeeded) {
    std::string host;
    if (!lengthNeeded) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!HostPathOf(fileName, host)) {
        return FALSE;
    }
    struct stat st {};
    if (lstat(host.c_str(), &st) != 0) {
        SetLastError(ErrnoToError(errno));
        return FALSE;
    }
    std::vector<BYTE> rel = EffectiveSecurity(host).Relative(info);
    *lengthNeeded = static_cast<DWORD>(rel.size());
    if (!sd || length < rel.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(sd, rel.data(), rel.size());
    return TRUE;
}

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
    tImpersonating = true;
    return TRUE;
}

BOOL RevertToSelf() {
    tImpersonating = false;
    return TRUE;
}

BOOL DuplicateToken(HANDLE existing, SECURITY_IMPERSONATION_LEVEL /*level*/, HANDLE* duplicate) {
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
        DWORD need = static_cast<DWORD>(sizeof(TOKEN_USER) + user.bytes.size());
        *returnLength = need;
        if (!info || length < need) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        auto* tu = static_cast<TOKEN_USER*>(info);
        BYTE* sid = static_cast<BYTE*>(info) + sizeof(TOKEN_USER);
        std::memcpy(sid, user.bytes.data(), user.bytes.size());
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
    if (!t || !t->impersonation()) {
        SetLastError(t ? ERROR_NO_IMPERSONATION_TOKEN : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    SdView v;
    if (!ReadSd(sd, v) || !v.owner || !v.group) {
        SetLastError(ERROR_INVALID_SECURITY_DESCR);
        return FALSE;
    }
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
    DWORD want = desired & ~MAXIMUM_ALLOWED;
    bool ok = (want & ~allowed) == 0 && (!(desired & MAXIMUM_ALLOWED) || allowed != 0);
    if (ok) {
        *granted = (desired & MAXIMUM_ALLOWED) ? (allowed | want) : want;
        *status = TRUE;
    } else {
        *granted = 0;
        *status = FALSE;
        SetLastError(ERROR_ACCESS_DENIED);
    }
    return TRUE;
}

} // extern "C"

namespace zelp::platform {

bool IsTokenHandle(HANDLE h) {
    return IsToken(h);
}

bool ApplyCreationSecurity(const std::string& hostPath, PSECURITY_DESCRIPTOR sd) {
    SdView v;
    if (!ReadSd(sd, v)) {
        SetLastError(ERROR_INVALID_SECURITY_DESCR);
        return false;
    }
    SdValue next = EffectiveSecurity(hostPath);
    SdValue given = SdValue::From(v);
    if (v.owner) {
        next.owner = given.owner;
    }
    if (v.group) {
        next.group = given.group;
    }
    if (v.control & SE_DACL_PRESENT) {
        next.control = given.control;
        next.dacl = given.dacl;
    }
    return StoreSecurity(hostPath, next);
}

namespace {

ACCESS_MASK GrantedOn(const std::string& host, const std::vector<SidValue>& sids,
                      const std::vector<zelp::platform::PathLevel>* levels = nullptr) {
    SdValue eff = EffectiveSecurity(host, levels);
    std::vector<BYTE> rel = eff.Relative(OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION |
                                         DACL_SECURITY_INFORMATION);
    SdView v;
    if (!ReadSd(rel.data(), v)) {
        return 0;
    }
    return GrantedBy(v, (eff.control & SE_DACL_PRESENT) != 0, sids, nullptr);
}

std::string FolderOf(const std::string& host) {
    size_t slash = host.find_last_of('/');
    return slash == std::string::npos ? std::string() : host.substr(0, slash);
}

// Rights granted on a path by the levels its mapping gave, remembered: the
// same levels with the same records, under the same machine facts, always
// grant the same rights, so only what differs in any of them is worked out
// again.
std::mutex gGrantedLock;
std::unordered_map<std::string, ACCESS_MASK> gGranted;
constexpr size_t kMaxGranted = 256;

std::string GrantedKey(const std::string& host,
                       const std::vector<zelp::platform::PathLevel>& levels) {
    const MachineFacts& facts = Facts();
    std::string key = host;
    key += '\0';
    key += facts.administrator ? '1' : '0';
    std::string user;
    zelp::platform::Utf16ToUtf8(facts.userName, user);
    key += user;
    for (const auto& level : levels) {
        key += '\0';
        key += std::to_string(level.path.size());
        if (host.compare(0, level.path.size(), level.path) != 0) {
            key += level.path; // a level that is not the host path's own prefix
        }
        key += level.folder ? 'd' : 'f';
        key += level.hasRecord ? 'r' : '-';
        key += std::to_string(level.record.size());
        key += ':';
        key += level.record;
    }
    return key;
}

ACCESS_MASK GrantedOnLevels(const std::string& host,
                            const std::vector<zelp::platform::PathLevel>& levels) {
    std::string key = GrantedKey(host, levels);
    {
        std::lock_guard<std::mutex> lock(gGrantedLock);
        auto it = gGranted.find(key);
        if (it != gGranted.end()) {
            return it->second;
        }
    }
    ACCESS_MASK granted = GrantedOn(host, TokenSids(), &levels);
    std::lock_guard<std::mutex> lock(gGrantedLock);
    if (gGranted.size() >= kMaxGranted) {
        gGranted.clear();
    }
    gGranted.emplace(std::move(key), granted);
    return granted;
}

} // namespace

bool FileAccessAllowed(const std::string& host, ACCESS_MASK desired,
                       const std::vector<zelp::platform::PathLevel>* levels) {
    bool known = levels != nullptr && !levels->empty() && levels->back().path == host;
    ACCESS_MASK granted = known ? GrantedOnLevels(host, *levels) : 0;
    if (known && (desired & ~granted) == 0) {
        return true;
    }
    std::vector<SidValue> sids = TokenSids();
    if (!known) {
        granted = GrantedOn(host, sids, levels);
    }
    ACCESS_MASK missing = desired & ~granted;
    // The right to delete children of a folder stands in for DELETE on one.
    if ((missing & DELETE) && (GrantedOn(FolderOf(host), sids) & FILE_DELETE_CHILD)) {
        missing &= ~DELETE;
    }
    if (missing) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}

bool FileCreateAllowed(const std::string& host, bool folder) {
    return FileAccessAllowed(FolderOf(host), folder ? FILE_ADD_SUBDIRECTORY : FILE_ADD_FILE);
}

bool OnlyAdministratorsMayChange(const std::string& host) {
    static const SidValue system = MakeSid(5, {SECURITY_LOCAL_SYSTEM_RID});
    static const SidValue admins =
        MakeSid(5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS});
    const ACCESS_MASK change =
        FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER;
    GENERIC_MAPPING fileMap{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                            FILE_ALL_ACCESS};
    for (const std::string& p : {host, FolderOf(host)}) {
        SdValue eff = EffectiveSecurity(p);
        if (!(eff.control & SE_DACL_PRESENT) || eff.dacl.empty()) {
            return false; // no DACL: everyone may change it
        }
        if (!eff.owner.empty() && !SameSid(eff.owner.data(), system.get()) &&
            !SameSid(eff.owner.data(), admins.get())) {
            return false;
        }
        for (const AceView& a : AcesOf(reinterpret_cast<const ACL*>(eff.dacl.data()))) {
            if (a.type != ACCESS_ALLOWED_ACE_TYPE || (a.flags & INHERIT_ONLY_ACE) ||
                SameSid(a.sid, system.get()) || SameSid(a.sid, admins.get())) {
                continue;
            }
            DWORD mask = a.mask;
            MapGenericMask(&mask, &fileMap);
            if (mask & change) {
                return false;
            }
        }
    }
    return true;
}

bool IsHostLink(const std::string& hostPath) {
    struct stat st {};
    return lstat(hostPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool IsLinkW(LPCWSTR path) {
    std::string host;
    return path && MapPath(std::u16string_view(path), host) && IsHostLink(host);
}

bool RemoveLinkW(LPCWSTR path) {
    std::string host;
    if (!path || !MapPath(std::u16string_view(path), host)) {
        return false;
    }
    if (!IsHostLink(host)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    BeneathName name(host);
    if (!name.ok() || unlinkat(name.dir(), name.leaf(), 0) != 0) {
        SetLastError(ErrnoToError(errno));
        return false;
    }
    return true;
}

DWORD HardLinkCountW(LPCWSTR path) {
    std::string host;
    struct stat st {};
    if (!path || !MapPath(std::u16string_view(path), host) || lstat(host.c_str(), &st) != 0) {
        return 0;
    }
    return static_cast<DWORD>(st.st_nlink);
}

} // namespace zelp::platform
