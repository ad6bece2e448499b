#include "platform/kernel/errors.h"
#include "platform/kernel/security.h"
#include "tests/support/test_machine.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <vector>

namespace security_test {

namespace {

using zelp::test::MachineTest;
using Bytes = std::vector<BYTE>;

// Asks twice: the call without a buffer must fail and report the size, and the second call fills a
// buffer of that size. The checks are EXPECT and not ASSERT because an ASSERT returns from the
// function without a value, which a function returning Bytes cannot do.
Bytes WellKnown(WELL_KNOWN_SID_TYPE type) {
    DWORD size = 0;
    EXPECT_FALSE(CreateWellKnownSid(type, nullptr, nullptr, &size));
    // The error is read straight after the failing call, since a later call could replace it. It
    // tells a short buffer from any other failure.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    Bytes sid(size);
    EXPECT_TRUE(CreateWellKnownSid(type, nullptr, sid.data(), &size));
    return sid;
}

TEST(SecurityLayout, WellKnownSidsHaveTheirBytes) {
    struct Case {
        WELL_KNOWN_SID_TYPE type;
        Bytes bytes;
    };
    // A SID is 8 bytes plus 4 for each sub-authority, and its second byte holds their count. One
    // sub-authority therefore gives 12 bytes and two give 16, which is also what GetLengthSid must
    // work out from the bytes alone.
    const Case cases[] = {
        {WinWorldSid, {1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
        {WinCreatorOwnerSid, {1, 1, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0}},
        {WinLocalSystemSid, {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0}},
        {WinAuthenticatedUserSid, {1, 1, 0, 0, 0, 0, 0, 5, 11, 0, 0, 0}},
        {WinBuiltinAdministratorsSid, {1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x20, 2, 0, 0}},
        {WinBuiltinUsersSid, {1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x21, 2, 0, 0}},
    };
    for (const Case& c : cases) {
        Bytes sid = WellKnown(c.type);
        EXPECT_EQ(sid, c.bytes) << "type " << c.type;
        EXPECT_EQ(GetLengthSid(sid.data()), c.bytes.size());
        EXPECT_TRUE(IsValidSid(sid.data()));
    }
    // The same SID built from its authority and sub-authorities.
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID admins = nullptr;
    // The count of 2 makes only the first two sub-authority arguments matter; the zeros fill the
    // other six fixed places. The call allocates the SID, so it has to be released with FreeSid.
    ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                         DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &admins));
    Bytes known = WellKnown(WinBuiltinAdministratorsSid);
    EXPECT_TRUE(EqualSid(admins, known.data()));
    Bytes users = WellKnown(WinBuiltinUsersSid);
    EXPECT_FALSE(EqualSid(admins, users.data()));
    // FreeSid returns null on success. The pointer must not be used after this.
    EXPECT_EQ(FreeSid(admins), nullptr);
}

TEST(SecurityLayout, AclAndAceOffsets) {
    Bytes world = WellKnown(WinWorldSid);
    // An allow ACE is a 4-byte header, a 4-byte access mask and then the SID. For the 12-byte
    // Everyone SID that makes 20 bytes.
    DWORD aceSize = 8 + GetLengthSid(world.data());
    // DWORD storage gives the ACL the 4-byte alignment it needs. With sizes 8 and 20 this is 31 /
    // 4 + 1 = 8 DWORDs, so 32 bytes back an ACL of 28.
    std::vector<DWORD> store((sizeof(ACL) + aceSize + 3) / 4 + 1);
    auto* acl = reinterpret_cast<PACL>(store.data());
    // The ACL is told its exact size, 28, and not the 32 bytes behind it. One ACE then fills it,
    // which the refusal of a second ACE below depends on.
    DWORD aclSize = static_cast<DWORD>(sizeof(ACL) + aceSize);
    ASSERT_TRUE(InitializeAcl(acl, aclSize, ACL_REVISION));
    ASSERT_TRUE(AddAccessAllowedAceEx(acl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE,
                                      FILE_ALL_ACCESS, world.data()));
    const BYTE* b = reinterpret_cast<const BYTE*>(acl);
    EXPECT_EQ(b[0], ACL_REVISION);
    EXPECT_EQ(acl->AclSize, aclSize);
    EXPECT_EQ(acl->AceCount, 1);
    EXPECT_EQ(b[8], ACCESS_ALLOWED_ACE_TYPE);
    // The flags are OBJECT_INHERIT_ACE (1) and CONTAINER_INHERIT_ACE (2) together.
    EXPECT_EQ(b[9], 3);
    WORD size = 0;
    // The ACE starts at byte 8, after the ACL header. Its size is therefore at 8 + 2 = 10, its
    // mask at 12 and its SID at 16. The copies avoid reading wider types through a byte pointer.
    std::memcpy(&size, b + 10, 2);
    EXPECT_EQ(size, aceSize);
    DWORD mask = 0;
    std::memcpy(&mask, b + 12, 4);
    EXPECT_EQ(mask, FILE_ALL_ACCESS);
    EXPECT_EQ(std::memcmp(b + 16, world.data(), world.size()), 0);
    // A full ACL refuses another ACE.
    EXPECT_FALSE(AddAccessAllowedAce(acl, ACL_REVISION, 1, world.data()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALLOTTED_SPACE_EXCEEDED));

    // An ACE built on its own and added at the end, as the work folder does.
    std::vector<DWORD> store2((sizeof(ACL) + 2 * aceSize) / 4 + 1);
    auto* acl2 = reinterpret_cast<PACL>(store2.data());
    // Room for exactly two ACEs: 8 + 2 * 20 = 48 bytes.
    ASSERT_TRUE(InitializeAcl(acl2, static_cast<DWORD>(sizeof(ACL) + 2 * aceSize), ACL_REVISION));
    LPVOID first = nullptr;
    // GetAce returns a pointer into the first ACL and not a copy, so store has to stay alive while
    // first is used.
    ASSERT_TRUE(GetAce(acl, 0, &first));
    // Index 0xFFFFFFFF means append at the end, while index 0 in the next call inserts in front
    // and has to move the ACE already there. The last argument is the length in bytes of the ACEs
    // passed, here one.
    ASSERT_TRUE(AddAce(acl2, ACL_REVISION, 0xFFFFFFFFu, first, aceSize));
    ASSERT_TRUE(AddAce(acl2, ACL_REVISION, 0, first, aceSize));
    EXPECT_EQ(acl2->AceCount, 2);
    EXPECT_TRUE(IsValidAcl(acl2));
}

TEST(SecurityLayout, SelfRelativeDescriptor) {
    Bytes admins = WellKnown(WinBuiltinAdministratorsSid);
    SECURITY_DESCRIPTOR sd;
    ASSERT_TRUE(InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION));
    // The absolute form keeps only the pointer, so admins must live until the self-relative copy
    // is made. FALSE marks the owner as set explicitly and not by default.
    ASSERT_TRUE(SetSecurityDescriptorOwner(&sd, admins.data(), FALSE));
    // Present but null is a state of its own: the DACL flag is set, yet there is no list, which
    // grants full access. An empty list would grant nothing.
    ASSERT_TRUE(SetSecurityDescriptorDacl(&sd, TRUE, nullptr, FALSE));
    EXPECT_TRUE(IsValidSecurityDescriptor(&sd));
    DWORD len = 0;
    EXPECT_FALSE(MakeSelfRelativeSD(&sd, nullptr, &len));
    // The 20-byte header and the 16-byte owner SID. The null DACL and the unset group take no
    // space.
    EXPECT_EQ(len, 20u + 16u);
    Bytes rel(len);
    ASSERT_TRUE(MakeSelfRelativeSD(&sd, rel.data(), &len));
    SECURITY_DESCRIPTOR_RELATIVE h;
    std::memcpy(&h, rel.data(), sizeof h);
    // The null DACL survives the conversion only through SE_DACL_PRESENT: its offset is 0, just as
    // it would be if there were no DACL.
    EXPECT_EQ(h.Control, SE_SELF_RELATIVE | SE_DACL_PRESENT);
    EXPECT_EQ(h.Owner, 20u);
    EXPECT_EQ(h.Group, 0u);
    EXPECT_EQ(h.Dacl, 0u); // a null DACL
    PSID owner = nullptr;
    // Starts as TRUE so that the check for FALSE shows the call really wrote it.
    BOOL defaulted = TRUE;
    ASSERT_TRUE(GetSecurityDescriptorOwner(rel.data(), &owner, &defaulted));
    EXPECT_TRUE(EqualSid(owner, admins.data()));
    EXPECT_FALSE(defaulted);
}

// The administrator test as the configuration store runs it.
bool AdminTest() {
    // Gives the thread an impersonation token, without which the open below would find none and
    // AccessCheck would refuse to run. The answer comes from asking for access to a made-up object
    // that only Administrators may use. A failed step leaves the answer false.
    if (!ImpersonateSelf(SecurityImpersonation)) {
        return false;
    }
    HANDLE token = nullptr;
    bool answer = false;
    if (OpenThreadToken(nullptr, TOKEN_QUERY, FALSE, &token)) {
        Bytes admins = WellKnown(WinBuiltinAdministratorsSid);
        // The 16 extra bytes are the ACL header (8) plus the ACE header and mask (8). With the
        // 16-byte Administrators SID the ACL is 32 bytes.
        DWORD aclSize = GetLengthSid(admins.data()) + 16;
        std::vector<DWORD> store(aclSize / 4 + 1);
        auto* acl = reinterpret_cast<PACL>(store.data());
        SECURITY_DESCRIPTOR sd;
        InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
        InitializeAcl(acl, aclSize, ACL_REVISION);
        AddAccessAllowedAce(acl, ACL_REVISION, 3, admins.data());
        SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE);
        // On Windows AccessCheck rejects a descriptor that lacks an owner or a group, so both are
        // set although only the DACL is meant to decide.
        SetSecurityDescriptorGroup(&sd, admins.data(), FALSE);
        SetSecurityDescriptorOwner(&sd, admins.data(), FALSE);
        // Read is bit 1, write is bit 2, execute is nothing and all is 3. The ACE grants 3 and the
        // check asks for 1, so a token that matches the ACE gets it.
        GENERIC_MAPPING map{1, 2, 0, 3};
        BYTE privs[20];
        DWORD privLen = sizeof privs;
        DWORD granted = 0;
        BOOL status = FALSE;
        // The return value only says that the check ran; the verdict is in status. Both have to be
        // true for a yes.
        if (AccessCheck(&sd, token, 1, &map, reinterpret_cast<PPRIVILEGE_SET>(privs), &privLen,
                        &granted, &status)) {
            answer = status != FALSE;
        }
    }
    // Runs also when the token could not be opened, so the thread does not stay impersonating for
    // the code after it.
    RevertToSelf();
    return answer;
}

TEST_F(MachineTest, AccessCheckFollowsTheAdministratorFact) {
    EXPECT_TRUE(AdminTest());
    // Facts left alone keep their defaults; only the administrator fact is switched off.
    zelp::platform::MachineFacts facts;
    facts.administrator = false;
    machine.SetFacts(facts);
    EXPECT_FALSE(AdminTest());
    Bytes admins = WellKnown(WinBuiltinAdministratorsSid);
    Bytes users = WellKnown(WinBuiltinUsersSid);
    // Starts as TRUE so that the FALSE expected for Administrators must come from the call. Losing
    // that group must not cost the membership in Users.
    BOOL member = TRUE;
    ASSERT_TRUE(CheckTokenMembership(nullptr, admins.data(), &member));
    EXPECT_FALSE(member);
    ASSERT_TRUE(CheckTokenMembership(nullptr, users.data(), &member));
    EXPECT_TRUE(member);
}

TEST_F(MachineTest, TokensOfProcessAndThread) {
    HANDLE token = nullptr;
    // A thread that does not impersonate has no token of its own, and that has its own error code.
    EXPECT_FALSE(OpenThreadToken(nullptr, TOKEN_QUERY, TRUE, &token));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_TOKEN));
    ASSERT_TRUE(OpenProcessToken(nullptr, TOKEN_QUERY, &token));
    EXPECT_TRUE(zelp::platform::IsTokenHandle(token));
    // AccessCheck wants an impersonation token.
    SECURITY_DESCRIPTOR sd;
    Bytes admins = WellKnown(WinBuiltinAdministratorsSid);
    InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorOwner(&sd, admins.data(), FALSE);
    SetSecurityDescriptorGroup(&sd, admins.data(), FALSE);
    GENERIC_MAPPING map{1, 2, 0, 3};
    PRIVILEGE_SET ps;
    DWORD psLen = sizeof ps, granted = 0;
    BOOL status = FALSE;
    // The process token is a primary token, so the call itself fails and status says nothing about
    // access.
    EXPECT_FALSE(AccessCheck(&sd, token, 1, &map, &ps, &psLen, &granted, &status));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_IMPERSONATION_TOKEN));
    HANDLE dup = nullptr;
    // Duplicating at impersonation level turns the same identity into a token that AccessCheck
    // accepts. The descriptor and the request stay the same, so the kind of token alone makes the
    // difference.
    ASSERT_TRUE(DuplicateToken(token, SecurityImpersonation, &dup));
    ASSERT_TRUE(AccessCheck(&sd, dup, 1, &map, &ps, &psLen, &granted, &status));
    EXPECT_TRUE(status); // no DACL: everything is granted
    ASSERT_TRUE(ImpersonateSelf(SecurityImpersonation));
    EXPECT_TRUE(OpenThreadToken(nullptr, TOKEN_QUERY, FALSE, &token));
    RevertToSelf();
    // After the revert the thread is back to having no token.
    EXPECT_FALSE(OpenThreadToken(nullptr, TOKEN_QUERY, FALSE, &token));
}

// A descriptor with owner Administrators and one inheritable ACE for Everyone.
struct FolderDescriptor {
    Bytes admins = WellKnown(WinBuiltinAdministratorsSid);
    Bytes world = WellKnown(WinWorldSid);
    // 16 DWORDs are 64 aligned bytes, more than the 8 + 8 + 12 = 28 that the ACL takes.
    std::vector<DWORD> aclStore = std::vector<DWORD>(16);
    // Holds pointers into admins and aclStore. A copy of this struct would still point into the
    // original's buffers, so pass the object itself and keep it alive during the calls.
    SECURITY_DESCRIPTOR sd{};
    explicit FolderDescriptor(DWORD mask) {
        auto* acl = reinterpret_cast<PACL>(aclStore.data());
        InitializeAcl(acl, static_cast<DWORD>(8 + 8 + world.size()), ACL_REVISION);
        AddAccessAllowedAceEx(acl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, mask,
                              world.data());
        InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
        SetSecurityDescriptorOwner(&sd, admins.data(), FALSE);
        SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE);
    }
};

// Returns the descriptor in self-relative form at exactly the size reported. Pointers taken from
// it stay valid only while the returned vector lives.
Bytes FileSecurity(const char16_t* path, SECURITY_INFORMATION info) {
    DWORD need = 0;
    EXPECT_FALSE(GetFileSecurityW(path, info, nullptr, 0, &need));
    Bytes sd(need);
    EXPECT_TRUE(GetFileSecurityW(path, info, sd.data(), need, &need));
    return sd;
}

TEST_F(MachineTest, FileSecurityIsStoredAndInherited) {
    std::filesystem::create_directory(machine.Host(u"C:\\work"));
    FolderDescriptor d(FILE_GENERIC_READ | FILE_GENERIC_WRITE);
    // Only the part named by the flag is taken from the descriptor. The second call must add the
    // DACL without losing the owner, which the owner check below shows.
    ASSERT_TRUE(SetFileSecurityW(u"C:\\work", OWNER_SECURITY_INFORMATION, &d.sd));
    ASSERT_TRUE(SetFileSecurityW(u"C:\\work", DACL_SECURITY_INFORMATION, &d.sd));

    Bytes folder =
        FileSecurity(u"C:\\work", OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION);
    PSID owner = nullptr;
    BOOL flag = FALSE;
    ASSERT_TRUE(GetSecurityDescriptorOwner(folder.data(), &owner, &flag));
    EXPECT_TRUE(EqualSid(owner, d.admins.data()));
    PACL dacl = nullptr;
    BOOL present = FALSE;
    ASSERT_TRUE(GetSecurityDescriptorDacl(folder.data(), &present, &dacl, &flag));
    ASSERT_TRUE(present);
    ASSERT_EQ(dacl->AceCount, 1);
    // Everyone may read and write: group and other get read and write bits.
    struct stat st {};
    ASSERT_EQ(stat(machine.Host(u"C:\\work").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0777u);

    // A file created later inherits the ACE, marked as inherited.
    zelp::test::WriteHostFile(machine.Host(u"C:\\work") + "/later.ini", "x");
    // The file was written by its host path after the folder was secured, and no call here sets
    // security on it. What is read must come from the folder.
    Bytes file = FileSecurity(u"C:\\work\\later.ini", DACL_SECURITY_INFORMATION);
    ASSERT_TRUE(GetSecurityDescriptorDacl(file.data(), &present, &dacl, &flag));
    ASSERT_TRUE(present);
    ASSERT_EQ(dacl->AceCount, 1);
    LPVOID ace = nullptr;
    ASSERT_TRUE(GetAce(dacl, 0, &ace));
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    // Exactly INHERITED_ACE: the two inherit flags of the folder's ACE are dropped, because a file
    // has no children to pass them to.
    EXPECT_EQ(allowed->Header.AceFlags, INHERITED_ACE);
    EXPECT_EQ(allowed->Mask, FILE_GENERIC_READ | FILE_GENERIC_WRITE);
    EXPECT_TRUE(EqualSid(&allowed->SidStart, d.world.data()));

    EXPECT_FALSE(GetFileSecurityW(u"C:\\missing", DACL_SECURITY_INFORMATION, nullptr, 0,
                                  reinterpret_cast<LPDWORD>(&st.st_mode)));
    // Asking for the size also returns FALSE, so the error code is what tells a missing file from
    // a short buffer.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// A descriptor stored beside a file by another program is read only when
// it is whole: anything else counts as no stored descriptor, so the file
// gets what it would inherit.
TEST_F(MachineTest, StoredDescriptorsThatAreNotWholeAreIgnored) {
    // Both files lie in the same folder and inherit the same security. The plain one is never
    // given a record and serves as the reference.
    zelp::test::WriteHostFile(machine.Host(u"C:\\plain.txt"), "x");
    zelp::test::WriteHostFile(machine.Host(u"C:\\stored.txt"), "x");
    const SECURITY_INFORMATION all =
        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    auto Read = [&](const char16_t* file) {
        DWORD needed = 0;
        GetFileSecurityW(file, all, nullptr, 0, &needed);
        Bytes sd(needed);
        EXPECT_TRUE(GetFileSecurityW(file, all, sd.data(), needed, &needed));
        return sd;
    };
    const Bytes inherited = Read(u"C:\\plain.txt");
    const Bytes admins = WellKnown(WinBuiltinAdministratorsSid);
    // Header: revision, control, owner, group, SACL, DACL offsets.
    auto Record = [&](WORD control, DWORD owner, DWORD dacl, const Bytes& tail) {
        // The tail begins at offset 20, right after the header, so an owner or DACL offset of 20
        // points at its first byte. The group and SACL offsets stay 0, meaning absent.
        Bytes r(20, 0);
        r[0] = SECURITY_DESCRIPTOR_REVISION;
        std::memcpy(r.data() + 2, &control, 2);
        std::memcpy(r.data() + 4, &owner, 4);
        std::memcpy(r.data() + 16, &dacl, 4);
        r.insert(r.end(), tail.begin(), tail.end());
        return r;
    };
    // Fifteen sub-authorities would need 8 + 15 * 4 = 68 bytes, but only 16 follow the header.
    Bytes bigSid = admins;
    bigSid[1] = 15; // claims 15 sub-authorities, holds 2
    // The size field says 200 while the list is just its 8-byte header, so it would run far past
    // the end of the 28-byte record.
    Bytes shortAcl = {ACL_REVISION, 0, 200, 0, 0, 0, 0, 0};
    // One byte of padding moves a complete SID to offset 21. Nothing but its alignment is wrong.
    Bytes shifted = {0};
    shifted.insert(shifted.end(), admins.begin(), admins.end());
    const WORD rel = SE_SELF_RELATIVE | SE_DACL_PRESENT;
    // The wrapping offsets catch a bounds check that adds in 32 bits: 0xFFFFFFFC + 16 becomes 12,
    // which would look as if it lay inside the record.
    struct Case {
        const char* what;
        Bytes record;
    } cases[] = {
        {"absolute form with pointers", Record(SE_DACL_PRESENT, 0x12345678, 0x9ABCDEF0, Bytes(16))},
        {"owner beyond the record", Record(rel, 4000, 0, admins)},
        {"owner offset that wraps", Record(rel, 0xFFFFFFFC, 0, admins)},
        {"owner claiming more sub-authorities", Record(rel, 20, 0, bigSid)},
        {"owner not aligned", Record(rel, 21, 0, shifted)},
        {"DACL larger than the record", Record(rel, 0, 20, shortAcl)},
        {"DACL offset that wraps", Record(rel, 0, 0xFFFFFFFC, shortAcl)},
    };
    for (const Case& c : cases) {
        // Flag 0 creates or replaces the attribute, so each case overwrites the one before. This
        // has to be an ASSERT: if nothing were stored, the comparison below would pass without
        // testing anything.
        ASSERT_EQ(setxattr(machine.Host(u"C:\\stored.txt").c_str(), "user.zelp.sd", c.record.data(),
                           c.record.size(), 0),
                  0);
        EXPECT_EQ(Read(u"C:\\stored.txt"), inherited) << c.what;
    }
}

TEST_F(MachineTest, FileSecurityRefusesLinksAndUnprivilegedOwners) {
    std::filesystem::create_directory(machine.Host(u"C:\\target"));
    std::filesystem::create_directory_symlink(machine.Host(u"C:\\target"),
                                              machine.Host(u"C:\\link"));
    FolderDescriptor d(FILE_ALL_ACCESS);
    // Refused although the machine still has its administrator right, so the link is the reason.
    // The later check makes sure the link was not replaced by something else.
    EXPECT_FALSE(SetFileSecurityW(u"C:\\link", DACL_SECURITY_INFORMATION, &d.sd));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(zelp::platform::IsHostLink(machine.Host(u"C:\\link")));

    zelp::platform::MachineFacts facts;
    facts.administrator = false;
    machine.SetFacts(facts);
    // Taken after the facts change, so both snapshots are read under the same conditions and can
    // differ only through the refused calls.
    Bytes before =
        FileSecurity(u"C:\\target", OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION);
    EXPECT_FALSE(SetFileSecurityW(u"C:\\target", OWNER_SECURITY_INFORMATION, &d.sd));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(SetFileSecurityW(u"C:\\target", DACL_SECURITY_INFORMATION, &d.sd));
    EXPECT_EQ(FileSecurity(u"C:\\target", OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION),
              before);
}

} // namespace

} // namespace security_test
