/*
 * Checks how the driver's work folder is created, secured, shared between users and removed on a
 * simulated machine whose version and current user the tests change through its facts. Paths in
 * Windows form go to the calls under test, while machine.Host gives the matching host path for
 * planting links and looking at results directly. Many tests take a security descriptor before a
 * call and compare it afterwards, byte for byte, to show that a refused or skipped object was not
 * touched. Facts are set before the call they should affect, and the environment cache is reset
 * where the system version changes.
 */
#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "config/cfg_work_folders.h"
#include "platform/kernel/file.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/security.h"
#include "tests/config/config_fixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace work_folders_test {

namespace {

using zelp::test::ConfigTest;
namespace fs = std::filesystem;

// The first call passes no buffer and only learns the size, the second fills it. The descriptor is
// self-contained, with owner and DACL inside the returned bytes, so two results can be compared
// with ==.
std::vector<BYTE> Security(const char16_t* path) {
    DWORD need = 0;
    GetFileSecurityW(path, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr, 0,
                     &need);
    std::vector<BYTE> sd(need);
    EXPECT_TRUE(GetFileSecurityW(path, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                 sd.data(), need, &need));
    return sd;
}

bool OwnerIs(const std::vector<BYTE>& sd, WELL_KNOWN_SID_TYPE type) {
    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof sid;
    CreateWellKnownSid(type, nullptr, sid, &size);
    // GetSecurityDescriptorOwner sets this to a place inside sd, so it is valid only as long as
    // the vector and must not be freed.
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    return GetSecurityDescriptorOwner(const_cast<BYTE*>(sd.data()), &owner, &defaulted) &&
           EqualSid(owner, sid);
}

// The mask Everyone has on a path, and whether WRITE_DAC is among it.
DWORD EveryoneMask(const std::vector<BYTE>& sd) {
    BYTE world[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof world;
    CreateWellKnownSid(WinWorldSid, nullptr, world, &size);
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    GetSecurityDescriptorDacl(const_cast<BYTE*>(sd.data()), &present, &dacl, &defaulted);
    DWORD mask = 0;
    // Masks of several entries for Everyone are combined. Without a DACL the loop does not run and
    // the result is 0.
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        LPVOID ace = nullptr;
        GetAce(dacl, i, &ace);
        auto* a = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        // The SID is stored in the entry itself, beginning at SidStart, so the address of that
        // field serves as the SID pointer.
        if (EqualSid(&a->SidStart, world)) {
            mask |= a->Mask;
        }
    }
    return mask;
}

TEST_F(ConfigTest, WorkFolderIsCreatedWithItsSecurity) {
    ASSERT_TRUE(CfgCreatePrinterWorkFolder(local));
    EXPECT_TRUE(GetFileAttributesW(u"C:\\_zelp") & FILE_ATTRIBUTE_HIDDEN);
    std::vector<BYTE> sd = Security(u"C:\\_zelp");
    EXPECT_TRUE(OwnerIs(sd, WinBuiltinAdministratorsSid));
    DWORD mask = EveryoneMask(sd);
    // FILE_GENERIC_WRITE is made of several bits. Comparing the masked value with the whole
    // constant requires all of them, where a plain nonzero test would accept a single one.
    EXPECT_EQ(mask & FILE_GENERIC_WRITE, FILE_GENERIC_WRITE);
    // With either of these rights any user could rewrite the folder's DACL or become its owner, so
    // write access for Everyone has to stop short of them.
    EXPECT_EQ(mask & (WRITE_DAC | WRITE_OWNER), 0u);
    // A file created afterwards inherits the ACE.
    Plant(u"C:\\_zelp\\ZLSETTNG.ini", "[x]\r\n");
    EXPECT_EQ(EveryoneMask(Security(u"C:\\_zelp\\ZLSETTNG.ini")), mask);

    // An existing folder keeps its security: no second application.
    SettingContext* ctx = Context(local);
    EXPECT_TRUE(CfgCreateWorkFolderForContext(ctx));
    EXPECT_TRUE(CfgSetWorkFolderAccess(ctx)); // owned by the Administrators: allowed
}

// On a system before NT 5 the work folder is the system directory, whose
// files give users no right to write: the work folder's access is set
// through its device cache ini.  A missing cache is made with one empty
// line, an existing one keeps its lines, and every user may write it
// afterwards.
TEST_F(ConfigTest, OlderSystemsOpenTheDeviceCacheToEveryUser) {
    constexpr const char16_t* kCache = u"C:\\Windows\\System32\\KVBIDIFL.ini";
    struct Case {
        const char* name;
        const char* before; // null: no cache yet
        const char* after;
    } cases[] = {
        {"missing", nullptr, "\r\n"},
        {"kept", "[Office]\r\nBidiFlag=1\r\n", "[Office]\r\nBidiFlag=1\r\n"},
    };
    zelp::platform::MachineFacts facts;
    facts.osMajor = 4;
    facts.osMinor = 0;
    machine.SetFacts(facts);
    // The reset follows SetFacts, so that the next calls see version 4.0 and not an environment
    // remembered earlier.
    CfgResetEnvironmentCache();
    SettingContext* ctx = Context(local);
    for (const Case& c : cases) {
        // Removing the file also removes the security the previous case gave it, so the mask
        // checked below must come from this case's call. It does no harm when the file does not
        // exist.
        fs::remove(machine.Host(kCache));
        if (c.before != nullptr)
            zelp::test::WriteHostFile(machine.Host(kCache), c.before);
        EXPECT_TRUE(CfgSetWorkFolderAccess(ctx)) << c.name;
        EXPECT_EQ(zelp::test::ReadHostFile(machine.Host(kCache)), c.after) << c.name;
        const DWORD mask = EveryoneMask(Security(kCache));
        EXPECT_EQ(mask & FILE_GENERIC_WRITE, FILE_GENERIC_WRITE) << c.name;
        EXPECT_EQ(mask & (WRITE_DAC | WRITE_OWNER), 0u) << c.name;
    }
    // Drops what was remembered under version 4.0 so that it does not reach later tests.
    CfgResetEnvironmentCache();
}

TEST_F(ConfigTest, PlantedLinkIsNeverFollowed) {
    // Somebody made C:\_zelp a link to a folder with files of their own.
    fs::create_directories(machine.Host(u"C:\\victim\\deep"));
    Plant(u"C:\\victim\\keep.txt", "mine");
    Plant(u"C:\\victim\\deep\\keep2.txt", "mine");
    // Taken through the real path before the link exists, to be compared after the three refused
    // calls. An equal descriptor shows that none of them reached the target through the link.
    std::vector<BYTE> before = Security(u"C:\\victim");
    fs::create_directory_symlink(machine.Host(u"C:\\victim"), machine.Host(u"C:\\_zelp"));

    EXPECT_FALSE(CfgCreatePrinterWorkFolder(local));
    EXPECT_FALSE(CfgSetWorkFolderAccessByHandle(local));
    EXPECT_FALSE(CfgApplyEveryoneDacl(u"C:\\_zelp", 0));
    EXPECT_EQ(Security(u"C:\\victim"), before);
    // Removing the default folder removes the link only.
    EXPECT_TRUE(CfgRemoveDefaultWorkFolder(local));
    // symlink_status examines the link itself. A plain exists follows it, and would also report a
    // leftover link as gone if its target had been deleted.
    EXPECT_FALSE(fs::exists(fs::symlink_status(machine.Host(u"C:\\_zelp"))));
    EXPECT_TRUE(fs::exists(machine.Host(u"C:\\victim\\keep.txt")));
}

TEST_F(ConfigTest, LinksInsideTheFolderAreRemovedNotFollowed) {
    ASSERT_TRUE(CfgCreatePrinterWorkFolder(local));
    fs::create_directories(machine.Host(u"C:\\victim"));
    Plant(u"C:\\victim\\keep.txt", "mine");
    Plant(u"C:\\_zelp\\a.ini", "a");
    Plant(u"C:\\_zelp\\sub\\b.ini", "b");
    // One link leads to a folder and one to a file, because a walk through the contents meets them
    // in different ways: it could descend into the first and change or delete through the second.
    fs::create_directory_symlink(machine.Host(u"C:\\victim"), machine.Host(u"C:\\_zelp\\junction"));
    fs::create_symlink(machine.Host(u"C:\\victim\\keep.txt"), machine.Host(u"C:\\_zelp\\file.lnk"));
    std::vector<BYTE> before = Security(u"C:\\victim\\keep.txt");

    // Applying to the contents passes over the links.
    EXPECT_TRUE(CfgApplyEveryoneDacl(u"C:\\_zelp", kCfgApplySubfolders | kCfgApplyRecursive));
    EXPECT_EQ(Security(u"C:\\victim\\keep.txt"), before);

    EXPECT_TRUE(CfgRemoveDefaultWorkFolder(local));
    EXPECT_FALSE(fs::exists(machine.Host(u"C:\\_zelp")));
    EXPECT_EQ(zelp::test::ReadHostFile(machine.Host(u"C:\\victim\\keep.txt")), "mine");
}

TEST_F(ConfigTest, FolderNotOwnedByAdministratorsIsLeftAlone) {
    fs::create_directories(machine.Host(u"C:\\_zelp"));
    // The machine's user takes the folder for themselves.
    zelp::platform::MachineFacts facts;
    // The token is opened while the facts describe an ordinary user, so the SID read from it is
    // that user's and not an administrator's.
    facts.administrator = false;
    machine.SetFacts(facts);
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(nullptr, TOKEN_QUERY, &token));
    DWORD need = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &need);
    std::vector<BYTE> user(need);
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, user.data(), need, &need));
    CloseHandle(token);
    // Back to administrator before the call under test, so that its refusal comes from the
    // folder's owner and not from missing rights of the caller.
    facts.administrator = true;
    machine.SetFacts(facts);
    SECURITY_DESCRIPTOR sd;
    InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
    // The descriptor only points at the SID inside the user buffer, so that vector has to live
    // until SetFileSecurityW has returned.
    SetSecurityDescriptorOwner(&sd, reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, FALSE);
    // Only the owner is passed, so the folder's DACL is not replaced here.
    ASSERT_TRUE(SetFileSecurityW(u"C:\\_zelp", OWNER_SECURITY_INFORMATION, &sd));
    std::vector<BYTE> before = Security(u"C:\\_zelp");
    EXPECT_FALSE(CfgSetWorkFolderAccessByHandle(local));
    EXPECT_EQ(Security(u"C:\\_zelp"), before);
    EXPECT_TRUE(CfgCreatePrinterWorkFolder(local)); // present, but security untouched
    EXPECT_EQ(Security(u"C:\\_zelp"), before);
}

TEST_F(ConfigTest, AUserMayReplaceOnlyTheirOwnFilesOfTheSharedFolder) {
    ASSERT_TRUE(CfgCreatePrinterWorkFolder(local));
    SettingContext* ctx = Context(local);
    const std::u16string ini = CfgGetDriverIniPath(ctx);
    ASSERT_EQ(ini, u"C:\\_zelp\\ZLSETTNG.ini");
    // The administrator's files, then the user Bob's.
    ASSERT_TRUE(WritePrivateProfileStringW(u"x", u"k", u"1", ini.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(u"x", u"k", u"1", u"C:\\_zelp\\theirs.zst"));
    // Two facts change: the name and the administrator flag. Files created from here on belong to
    // Bob, those above to the administrator.
    zelp::platform::MachineFacts bob;
    bob.administrator = false;
    bob.userName = u"Bob";
    machine.SetFacts(bob);
    ASSERT_TRUE(WritePrivateProfileStringW(u"x", u"k", u"1", u"C:\\_zelp\\mine.zst"));
    // Bob rewrites both (the folder lets every user write): each keeps its owner.
    ASSERT_TRUE(WritePrivateProfileStringW(u"x", u"k", u"2", u"C:\\_zelp\\theirs.zst"));
    ASSERT_TRUE(WritePrivateProfileStringW(u"x", u"k", u"2", u"C:\\_zelp\\mine.zst"));
    // The expected values are Bob's. Three spellings of the ini path must give the same answer, so
    // case, slashes and dot segments may not matter. The path under Bob's own folder has the same
    // file name as the refused one, which shows that the folder decides and not the name.
    struct Case {
        const char16_t* path;
        CfgSharedFileRight bob;
    } cases[] = {
        {u"C:\\_zelp\\ZLSETTNG.ini", CfgSharedFileRight::kDriverIni},
        {u"c:/_zelp/./zlsettng.INI", CfgSharedFileRight::kDriverIni},
        {u"C:\\_zelp\\sub\\..\\ZLSETTNG.ini", CfgSharedFileRight::kDriverIni},
        {u"C:\\_zelp\\theirs.zst", CfgSharedFileRight::kNotOwned},
        {u"C:\\_zelp\\mine.zst", CfgSharedFileRight::kFree},
        {u"C:\\_zelp\\new.zst", CfgSharedFileRight::kFree},
        {u"C:\\Users\\Bob\\theirs.zst", CfgSharedFileRight::kFree},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CfgSharedFileRightOf(ctx, c.path), c.bob)
            << std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path));
    }
    // Any writer asks the same of the files of a folder run by these rules.
    EXPECT_FALSE(CfgUserMayReplaceFile(u"C:\\_zelp\\theirs.zst"));
    EXPECT_TRUE(CfgUserMayReplaceFile(u"C:\\_zelp\\mine.zst"));
    EXPECT_TRUE(CfgUserMayReplaceFile(u"C:\\_zelp\\new.zst"));
    // Default facts end Bob's turn. The same paths are asked again, and now even the driver ini
    // and the file refused to Bob are free.
    machine.SetFacts(zelp::platform::MachineFacts{});
    EXPECT_TRUE(CfgUserMayReplaceFile(u"C:\\_zelp\\theirs.zst"));
    for (const Case& c : cases) {
        EXPECT_EQ(CfgSharedFileRightOf(ctx, c.path), CfgSharedFileRight::kFree)
            << std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path));
    }
}

TEST_F(ConfigTest, RemovingTheDefaultFolderStopsAtAReadOnlyFile) {
    ASSERT_TRUE(CfgCreatePrinterWorkFolder(local));
    Plant(u"C:\\_zelp\\a.ini", "a");
    Plant(u"C:\\_zelp\\ro.ini", "r");
    ASSERT_TRUE(SetFileAttributesW(u"C:\\_zelp\\ro.ini", FILE_ATTRIBUTE_READONLY));
    // Removal is not undone on failure: a.ini is already gone when the call returns false, so a
    // caller may be left with a partly emptied folder.
    EXPECT_FALSE(CfgRemoveDefaultWorkFolder(local));
    EXPECT_FALSE(fs::exists(machine.Host(u"C:\\_zelp\\a.ini")));
    EXPECT_TRUE(fs::exists(machine.Host(u"C:\\_zelp\\ro.ini")));
}

} // namespace

} // namespace work_folders_test
