// File calls follow the machine's users and rights: the stored security of
// files and folders, and the defaults of a Windows machine's system folders.
#include "build_paths.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/module.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/security.h"
#include "tests/support/granting_descriptor.h"
#include "tests/support/test_machine.h"

#include <cctype>
#include <filesystem>
#include <functional>
#include <map>

using namespace zelp::platform;
using zelp::test::GrantingDescriptor;
using zelp::test::MachineTest;
using zelp::test::ReadHostFile;
namespace fs = std::filesystem;

namespace access_test {

namespace {

// Runs file, profile and library calls on a test machine and checks that stored security and
// folder defaults decide them. The parameterised test pairs each user kind with each place and
// tries every operation: Place tells what a plain user may do, Operation which right it needs, and
// a refusal must report access denied and change nothing. Tests that switch to a plain user
// through SetFacts create their files first. The others cover unreadable files, records that
// change between opens, and code that loads only from files plain users cannot change.
constexpr const char16_t* kWork = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\work";
// Source of the copy and move operations. It lies in the user's own profile, so a refusal comes
// from the target place and not from reading or removing this file.
constexpr const char16_t* kScratch = u"C:\\Users\\User\\scratch.ini";

// A failed assertion leaves only this helper, not the calling test. CREATE_ALWAYS empties an
// existing file first, and the handle must be closed because share mode 0 would block later opens.
void Write(const std::u16string& path, const char* text) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    WriteFile(h, text, static_cast<DWORD>(strlen(text)), &n, nullptr);
    CloseHandle(h);
}

struct Place {
    const char* name;
    std::u16string folder;
    bool userChangesFile;   // a non-administrator may change the file in it
    bool userCreatesInside; // ... and create files and folders there
};

// The read-only place separates the two rights: its file has its own descriptor while its folder
// follows the work folder, so a plain user may add files beside one that he cannot change. The
// names also become part of the test names.
const Place kPlaces[] = {
    {"Windows", u"C:\\Windows", false, false},
    {"System32", u"C:\\Windows\\System32", false, false},
    {"driver folder", u"C:\\Windows\\System32\\spool\\drivers\\x64\\3", false, false},
    {"Program Files", u"C:\\Program Files\\Kavol", false, false},
    {"own profile", u"C:\\Users\\User\\Documents", true, true},
    {"work folder", kWork, true, true},
    {"read-only file in the work folder", std::u16string(kWork) + u"\\ro", false, true},
    {"temporary folder", u"C:\\Windows\\Temp", true, true},
};

struct Operation {
    const char* name;
    bool createsInside; // needs the right to create in the folder, not to change the file
    std::function<bool(const std::u16string& folder, const std::u16string& file)> run;
};

// With GENERIC_WRITE an open alone is not enough: 7 bytes must be written too, so success means
// that the file really changed. A failed open returns at once, which keeps CreateFileW's error for
// the caller.
bool Open(const std::u16string& path, DWORD access, DWORD disposition) {
    HANDLE h =
        CreateFileW(path.c_str(), access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD n = 0;
    bool ok = !(access & GENERIC_WRITE) || WriteFile(h, "changed", 7, &n, nullptr);
    CloseHandle(h);
    return ok;
}

// Many of these remove, replace or hide the file, so they cannot follow one another on one
// machine; each needs a fresh install.
const Operation kOperations[] = {
    {"open for writing", false,
     [](const auto&, const auto& file) { return Open(file, GENERIC_WRITE, OPEN_EXISTING); }},
    {"overwrite", false,
     [](const auto&, const auto& file) { return Open(file, GENERIC_WRITE, CREATE_ALWAYS); }},
    {"delete on close", false,
     [](const auto&, const auto& file) {
         // The handle asks only for DELETE, and the file goes away when it is closed, so
         // CloseHandle is part of the operation.
         HANDLE h = CreateFileW(file.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_DELETE_ON_CLOSE, nullptr);
         return h != INVALID_HANDLE_VALUE && CloseHandle(h);
     }},
    {"delete", false, [](const auto&, const auto& file) { return DeleteFileW(file.c_str()) != 0; }},
    {"move away", false,
     [](const auto&, const auto& file) {
         // The target is in the user's own profile, which leaves the removal from the source place
         // as the right under test.
         return MoveFileExW(file.c_str(), u"C:\\Users\\User\\moved.ini", 0) != 0;
     }},
    {"replace by moving", false,
     [](const auto&, const auto& file) {
         // Without MOVEFILE_REPLACE_EXISTING the move would fail on the existing t.ini even for an
         // administrator.
         return MoveFileExW(kScratch, file.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
     }},
    {"copy over", false,
     [](const auto&, const auto& file) { return CopyFileW(kScratch, file.c_str(), FALSE) != 0; }},
    {"set attributes", false,
     [](const auto&, const auto& file) {
         return SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN) != 0;
     }},
    {"profile write", false,
     [](const auto&, const auto& file) {
         return WritePrivateProfileStringW(u"s", u"k", u"w", file.c_str()) != 0;
     }},
    {"create", true,
     [](const auto& folder, const auto&) {
         return Open(folder + u"\\new.ini", GENERIC_WRITE, CREATE_NEW);
     }},
    {"copy in", true,
     [](const auto& folder, const auto&) {
         return CopyFileW(kScratch, (folder + u"\\copy.ini").c_str(), TRUE) != 0;
     }},
    {"move in", true,
     [](const auto& folder, const auto&) {
         return MoveFileExW(kScratch, (folder + u"\\in.ini").c_str(), 0) != 0;
     }},
    {"create folder", true,
     [](const auto& folder, const auto&) {
         return CreateDirectoryW((folder + u"\\sub").c_str(), nullptr) != 0;
     }},
    {"profile write of a new file", true,
     [](const auto& folder, const auto&) {
         // fresh.ini does not exist yet, so the same call as in "profile write" needs the right to
         // create and not the right to change a file.
         return WritePrivateProfileStringW(u"s", u"k", u"w", (folder + u"\\fresh.ini").c_str()) !=
                0;
     }},
};

// Every entry under a host folder with its content.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
    // The map sorts by path, so two snapshots compare equal whatever order the iterator visits the
    // entries in. Folders get a fixed marker, so a folder made or lost shows up as well.
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        out[e.path().string()] = e.is_regular_file() ? ReadHostFile(e.path().string()) : "<dir>";
    }
    return out;
}

// Builds the machine's files as an administrator would install them.
void Install(zelp::test::TempMachine& machine) {
    // Default MachineFacts stand for an administrator; the tests get a plain user by clearing the
    // administrator flag.
    MachineFacts admin;
    machine.SetFacts(admin);
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Program Files\\Kavol", nullptr));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Users\\User\\Documents", nullptr));
    ASSERT_TRUE(CreateDirectoryW(kWork, nullptr));
    // DELETE is listed apart because the three generic file masks do not contain it, and deleting
    // a file or moving it away calls for it.
    auto everyone = GrantingDescriptor(
        {{WinLocalSystemSid, FILE_ALL_ACCESS},
         {WinBuiltinAdministratorsSid, FILE_ALL_ACCESS},
         {WinWorldSid, FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE}});
    ASSERT_TRUE(SetFileSecurityW(kWork, DACL_SECURITY_INFORMATION, everyone.data()));
    std::u16string ro = std::u16string(kWork) + u"\\ro";
    ASSERT_TRUE(CreateDirectoryW(ro.c_str(), nullptr));
    for (const Place& p : kPlaces) {
        Write(p.folder + u"\\t.ini", "[s]\nk=v\n");
    }
    auto readOnly = GrantingDescriptor(
        {{WinBuiltinAdministratorsSid, FILE_ALL_ACCESS}, {WinBuiltinUsersSid, FILE_GENERIC_READ}});
    // Comes after the loop has written t.ini and applies to that file alone, so the ro folder goes
    // on accepting new files.
    ASSERT_TRUE(
        SetFileSecurityW((ro + u"\\t.ini").c_str(), DACL_SECURITY_INFORMATION, readOnly.data()));
    Write(kScratch, "scratch");
}

} // namespace

// One case a user kind and a place; every operation on a fresh machine.
class FileAccessTest : public ::testing::TestWithParam<std::tuple<bool, int>> {};

TEST_P(FileAccessTest, UserKindFolderAndOperationDecideAccess) {
    const bool administrator = std::get<0>(GetParam());
    const Place& place = kPlaces[std::get<1>(GetParam())];
    for (const Operation& op : kOperations) {
        zelp::test::TempMachine machine;
        Install(machine);
        MachineFacts facts;
        facts.administrator = administrator;
        machine.SetFacts(facts);
        std::u16string file = place.folder + u"\\t.ini";
        std::string folderHost = machine.Host(place.folder);
        auto before = Snapshot(folderHost);
        // For a plain user in the read-only place, "delete" looks at userChangesFile and must
        // fail, while "create" looks at userCreatesInside and must succeed.
        bool allowed =
            administrator || (op.createsInside ? place.userCreatesInside : place.userChangesFile);
        // Clears any code left by the setup; the error is then read straight after the operation,
        // before another call can replace it.
        SetLastError(0);
        bool ok = op.run(place.folder, file);
        DWORD error = GetLastError();
        std::string what = std::string(administrator ? "administrator" : "user") + " / " +
                           place.name + " / " + op.name;
        EXPECT_EQ(ok, allowed) << what << " error " << error;
        if (!allowed) {
            EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED)) << what;
            EXPECT_EQ(Snapshot(folderHost), before) << what;
            EXPECT_EQ(ReadHostFile(machine.Host(kScratch)), "scratch") << what;
            EXPECT_FALSE(fs::exists(machine.Host(u"C:\\Users\\User\\moved.ini"))) << what;
        }
        // Reading stays open to every user.
        EXPECT_TRUE(!fs::exists(machine.Host(file)) || Open(file, GENERIC_READ, OPEN_EXISTING))
            << what;
    }
}

// Two user kinds by eight places make 16 cases, each running 14 operations. A place added to
// kPlaces is picked up through std::size.
INSTANTIATE_TEST_SUITE_P(UsersAndPlaces, FileAccessTest,
                         ::testing::Combine(::testing::Bool(),
                                            ::testing::Range(0,
                                                             static_cast<int>(std::size(kPlaces)))),
                         [](const ::testing::TestParamInfo<std::tuple<bool, int>>& info) {
                             std::string name =
                                 std::string(std::get<0>(info.param) ? "administrator_" : "user_") +
                                 kPlaces[std::get<1>(info.param)].name;
                             // GoogleTest names take only letters, digits and underscores, so
                             // "user_driver folder" becomes "user_driver_folder". The cast keeps
                             // negative char values out of isalnum, where they are undefined.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST_F(MachineTest, AFileThatGrantsNothingCannotBeReadOrSearched) {
    Write(u"C:\\Users\\User\\secret.ini", "[s]\nk=v\n");
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Users\\User\\closed", nullptr));
    auto adminsOnly = GrantingDescriptor({{WinBuiltinAdministratorsSid, FILE_ALL_ACCESS}});
    ASSERT_TRUE(SetFileSecurityW(u"C:\\Users\\User\\secret.ini", DACL_SECURITY_INFORMATION,
                                 adminsOnly.data()));
    ASSERT_TRUE(
        SetFileSecurityW(u"C:\\Users\\User\\closed", DACL_SECURITY_INFORMATION, adminsOnly.data()));
    MachineFacts user;
    user.administrator = false;
    machine.SetFacts(user);
    EXPECT_FALSE(Open(u"C:\\Users\\User\\secret.ini", GENERIC_READ, OPEN_EXISTING));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    WCHAR out[8] = {};
    // A profile read reports the refusal through its fallback: the closed file yields the default
    // "def" and not the stored "v".
    GetPrivateProfileStringW(u"s", u"k", u"def", out, 8, u"C:\\Users\\User\\secret.ini");
    EXPECT_EQ(std::u16string(out), u"def");
    WIN32_FIND_DATAW d;
    EXPECT_EQ(FindFirstFileW(u"C:\\Users\\User\\closed\\*", &d), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // A copy has to read its source, so it must fail here and leave no empty target behind,
    // although the user may write to the profile folder.
    EXPECT_FALSE(CopyFileW(u"C:\\Users\\User\\secret.ini", u"C:\\Users\\User\\copy.ini", FALSE));
    EXPECT_FALSE(fs::exists(machine.Host(u"C:\\Users\\User\\copy.ini")));
}

// An open takes the security records met while its path is mapped: a
// folder's record reaches the files inside whatever the spelling of the
// path, and a record changed between two opens decides the second.
TEST_F(MachineTest, AnOpenFollowsTheFolderRecordsAsTheyStand) {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Users\\User\\shut", nullptr));
    Write(u"C:\\Users\\User\\shut\\inner.ini", "[s]\nk=v\n");
    auto adminsOnly = GrantingDescriptor({{WinBuiltinAdministratorsSid, FILE_ALL_ACCESS}});
    auto everyone = GrantingDescriptor({{WinWorldSid, FILE_ALL_ACCESS}});
    MachineFacts user;
    user.administrator = false;
    const std::u16string spellings[] = {u"C:\\Users\\User\\shut\\inner.ini",
                                        u"c:\\USERS\\user\\SHUT\\Inner.INI"};
    for (int round = 0; round < 2; ++round) {
        bool open = round == 1;
        // The record is set as administrator, because the one stored in round 0 shuts the plain
        // user out; the switch back must come before the opens.
        machine.SetFacts(MachineFacts{});
        ASSERT_TRUE(SetFileSecurityW(u"C:\\Users\\User\\shut", DACL_SECURITY_INFORMATION,
                                     open ? everyone.data() : adminsOnly.data()));
        machine.SetFacts(user);
        for (const std::u16string& path : spellings) {
            SCOPED_TRACE(round);
            EXPECT_EQ(Open(path, GENERIC_READ, OPEN_EXISTING), open);
            if (!open) {
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
            }
        }
    }
}

// The same with the records set by another process between the opens: the
// next open of the same path sees each record at once.
TEST_F(MachineTest, AnOpenSeesTheRecordsAnotherProcessSets) {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Users\\User\\shared", nullptr));
    Write(u"C:\\Users\\User\\shared\\inner.ini", "[s]\nk=v\n");
    const std::u16string path = u"C:\\Users\\User\\Shared\\Inner.ini";
    auto adminsOnly = GrantingDescriptor({{WinBuiltinAdministratorsSid, FILE_ALL_ACCESS}});
    auto everyone = GrantingDescriptor({{WinWorldSid, FILE_ALL_ACCESS}});
    MachineFacts user;
    user.administrator = false;
    machine.SetFacts(user);
    // Opens the path while the test has set no record on it, which shows that the plain user
    // starts with access. A result remembered from this open would fail round 0, where the child
    // has closed the folder.
    ASSERT_TRUE(Open(path, GENERIC_READ, OPEN_EXISTING));
    for (int round = 0; round < 2; ++round) {
        bool open = round == 1;
        const std::vector<BYTE>& record = open ? everyone : adminsOnly;
        ASSERT_EQ(zelp::test::RunInChild([&] {
                      // An administrator's process; the parent keeps the facts it read.
                      MachineFacts admin;
                      machine.SetFacts(admin);
                      // The lambda's value is the child's result: 0 when the record was stored,
                      // which must hold before the parent tries the file again.
                      return SetFileSecurityW(u"C:\\Users\\User\\shared", DACL_SECURITY_INFORMATION,
                                              const_cast<BYTE*>(record.data()))
                                 ? 0
                                 : 1;
                  }),
                  0);
        SCOPED_TRACE(round);
        EXPECT_EQ(Open(path, GENERIC_READ, OPEN_EXISTING), open);
        if (!open) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        }
    }
}

TEST_F(MachineTest, CodeLoadsOnlyFromFilesOnlyAdministratorsMayChange) {
    const std::string so = std::string(ZELP_BINARY_DIR) + "/lib/libzelp_platform_fixture.so";
    struct Case {
        const char16_t* path;
        bool loads;
    } cases[] = {
        {u"C:\\Windows\\System32\\fixture.dll", true},
        {u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\fixture.dll", true},
        {u"C:\\Program Files\\fixture.dll", true},
        {u"C:\\Users\\User\\fixture.dll", false},
        {u"C:\\Windows\\Temp\\fixture.dll", false},
    };
    for (const auto& c : cases) {
        // The fixture is copied on the host side, not through the machine's own file calls, and
        // the test gives it no descriptor, so the defaults of its folder decide.
        fs::copy_file(so, machine.Host(c.path));
        SetLastError(0);
        HMODULE m = LoadLibraryW(c.path);
        std::string name;
        Utf16ToUtf8(c.path, name);
        EXPECT_EQ(m != nullptr, c.loads) << name;
        if (m) {
            FreeLibrary(m);
        } else {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << name;
            // Reading it as data stays allowed.
            HMODULE data = LoadLibraryExW(c.path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
            EXPECT_NE(data, nullptr) << name;
            FreeLibrary(data);
        }
    }
    // A library whose own security lets users change it is refused too.
    auto everyone = GrantingDescriptor({{WinBuiltinAdministratorsSid, FILE_ALL_ACCESS},
                                        {WinWorldSid, FILE_GENERIC_READ | FILE_GENERIC_WRITE}});
    // This path loaded in the first case above, so the refusal must come from the new descriptor:
    // write access for WinWorldSid is enough, whatever the administrators hold.
    ASSERT_TRUE(SetFileSecurityW(u"C:\\Windows\\System32\\fixture.dll", DACL_SECURITY_INFORMATION,
                                 everyone.data()));
    EXPECT_EQ(LoadLibraryW(u"C:\\Windows\\System32\\fixture.dll"), nullptr);
}

} // namespace access_test
