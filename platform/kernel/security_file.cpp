// The security of files on the machine root: descriptors stored with the
// files, what a file inherits from the folders above it, and the rights the
// machine's user has on a host path.
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/security.h"
#include "platform/kernel/security_internal.h"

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
using namespace zelp::platform::security_detail;

namespace {

constexpr const char* kSecurityAttr = zelp::platform::kSecurityAttribute;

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

// A record that gives an object to one user: the system, the
// administrators (unless left out) and that user have every right, nobody
// else any.
SdValue PrivateRecord(const SidValue& who, bool administrators = true) {
    std::vector<SidValue> keep;
    SdValue out = DefaultSecurity(keep);
    const BYTE inherit = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    std::vector<AceView> aces = {
        {ACCESS_ALLOWED_ACE_TYPE, inherit, FILE_ALL_ACCESS, keep[0].get()},
        {ACCESS_ALLOWED_ACE_TYPE, inherit, FILE_ALL_ACCESS, who.get()},
    };
    if (administrators) {
        aces.insert(aces.begin() + 1,
                    AceView{ACCESS_ALLOWED_ACE_TYPE, inherit, FILE_ALL_ACCESS, keep[1].get()});
    }
    out.owner = who.bytes;
    out.dacl = BuildAcl(aces);
    return out;
}

// The profile folders that belong to no one user.
bool SharedProfileFolder(std::u16string_view name) {
    for (std::u16string_view shared : {u"Public", u"Default", u"Default User", u"All Users"}) {
        if (zelp::platform::EqualNoCase(name, shared)) {
            return true;
        }
    }
    return false;
}

// Folders whose security a fresh Windows machine sets apart from the
// default of its system drive: each user's profile belongs to its user (and
// the system and administrators), and the shared temporary folder lets
// every user create and change files.
bool ImplicitRecord(const std::string& host, SdValue& out) {
    const std::string& root = zelp::platform::MachineRoot();
    if (host.size() <= root.size() + 3 || host.compare(0, root.size(), root) != 0) {
        return false;
    }
    std::string_view rest = std::string_view(host).substr(root.size());
    if (rest.size() > 9 && rest.substr(0, 9) == "/c/users/" &&
        rest.find('/', 9) == std::string_view::npos) {
        // A profile is a folder (a file beside the profiles is no one's own).
        struct stat st {};
        std::u16string name;
        if (lstat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            !zelp::platform::Utf8ToUtf16(rest.substr(9), name) || SharedProfileFolder(name)) {
            return false;
        }
        out = PrivateRecord(UserSid(name));
        return true;
    }
    if (rest != "/c/windows/temp") {
        return false;
    }
    std::vector<SidValue> keep;
    SdValue def = DefaultSecurity(keep);
    const BYTE inherit = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    SidValue users = MakeSid(5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS});
    std::vector<AceView> aces = {
        {ACCESS_ALLOWED_ACE_TYPE, inherit, FILE_ALL_ACCESS, keep[0].get()},
        {ACCESS_ALLOWED_ACE_TYPE, inherit, FILE_ALL_ACCESS, keep[1].get()},
        {ACCESS_ALLOWED_ACE_TYPE, inherit,
         FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE, users.get()},
    };
    out = def;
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

} // extern "C"

namespace zelp::platform {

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

bool ApplyCreatorOwner(const std::string& hostPath, bool folder) {
    static const SidValue creator = MakeSid(3, {SECURITY_CREATOR_OWNER_RID});
    static const SidValue admins =
        MakeSid(5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS});
    const SdValue parent = EffectiveSecurity(ParentOf(hostPath));
    if (!(parent.control & SE_DACL_PRESENT) || parent.dacl.empty()) {
        return true;
    }
    const BYTE inherits =
        folder ? (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE) : OBJECT_INHERIT_ACE;
    bool named = false;
    for (const AceView& a : AcesOf(reinterpret_cast<const ACL*>(parent.dacl.data()))) {
        named = named || (SameSid(a.sid, creator.get()) && (a.flags & inherits));
    }
    if (!named) {
        return true;
    }
    const SidValue owner = Facts().administrator ? admins : TokenSids().front();
    const std::vector<BYTE> inherited = InheritAcl(parent.dacl, folder);
    std::vector<AceView> aces;
    for (const AceView& a : AcesOf(reinterpret_cast<const ACL*>(inherited.data()))) {
        if (!SameSid(a.sid, creator.get()) || (a.flags & INHERIT_ONLY_ACE)) {
            aces.push_back(a);
            continue;
        }
        // The creator's own ACE; a folder passes CREATOR OWNER on as well.
        aces.push_back({a.type, INHERITED_ACE, a.mask, owner.get()});
        if (folder && (a.flags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE))) {
            aces.push_back({a.type, static_cast<BYTE>(a.flags | INHERIT_ONLY_ACE), a.mask, a.sid});
        }
    }
    SdValue record;
    record.control = SE_DACL_PRESENT | SE_DACL_AUTO_INHERITED;
    record.owner = owner.bytes;
    record.group = parent.group;
    record.dacl = BuildAcl(aces);
    return StoreSecurity(hostPath, record);
}

bool KeepStoredSecurity(const std::string& from, const std::string& to) {
    SdValue own;
    return !ReadRecord(from, own) || StoreSecurity(to, own);
}

bool GiveToCurrentUser(const std::string& hostPath, bool administrators) {
    return StoreSecurity(hostPath, PrivateRecord(TokenSids().front(), administrators));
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
