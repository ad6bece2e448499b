/*
 * Checks the calls that tell where a user's folders are, and the built-in system modules through
 * which such calls are found by name. The folder tests compare Windows paths, and the first also
 * sees that each folder exists in the host tree. The module test goes from a name to a module
 * handle, from there to an export, and then calls what it found.
 */
#include "platform/kernel/errors.h"
#include "platform/kernel/known_folders.h"
#include "platform/kernel/security.h"
#include "tests/support/test_machine.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace known_folders_test {

namespace {

using zelp::test::MachineTest;

// The step through void (*)() keeps compilers from warning about a cast between unlike function
// types. Fn has to be the true type of the export, since a call through another type is undefined.
template <typename Fn> Fn As(FARPROC p) {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(p));
}

TEST_F(MachineTest, KnownFoldersOfTheUser) {
    struct Case {
        const KNOWNFOLDERID* id;
        std::u16string path;
    };
    const Case cases[] = {
        {&FOLDERID_LocalAppDataLow, u"C:\\Users\\User\\AppData\\LocalLow"},
        {&FOLDERID_LocalAppData, u"C:\\Users\\User\\AppData\\Local"},
        {&FOLDERID_RoamingAppData, u"C:\\Users\\User\\AppData\\Roaming"},
        {&FOLDERID_Profile, u"C:\\Users\\User"},
        {&FOLDERID_ProgramData, u"C:\\ProgramData"},
        {&FOLDERID_System, u"C:\\Windows\\system32"},
    };
    for (const Case& c : cases) {
        PWSTR path = nullptr;
        ASSERT_EQ(SHGetKnownFolderPath(*c.id, 0, nullptr, &path), S_OK);
        EXPECT_EQ(std::u16string(path), c.path);
        EXPECT_TRUE(std::filesystem::is_directory(machine.Host(path)));
        // The caller owns the string, and the checks above still read it, so it is released last.
        CoTaskMemFree(path);
    }
    // Starts out non-null to show that a failed call sets the result to null and leaves the caller
    // no stale pointer to free.
    PWSTR path = reinterpret_cast<PWSTR>(1);
    const KNOWNFOLDERID unknown = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(SHGetKnownFolderPath(unknown, 0, nullptr, &path), E_INVALIDARG);
    EXPECT_EQ(path, nullptr);

    WCHAR buf[MAX_PATH];
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buf),
              S_OK);
    EXPECT_EQ(std::u16string(buf), u"C:\\Users\\User\\AppData\\Local");
}

TEST_F(MachineTest, UserProfileDirectoryFollowsTheUserName) {
    zelp::platform::MachineFacts facts;
    facts.userName = u"Mara";
    machine.SetFacts(facts);
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(nullptr, TOKEN_QUERY, &token));
    const std::u16string expected = u"C:\\Users\\Mara";
    DWORD size = static_cast<DWORD>(expected.size()); // one short: no room for the terminator
    WCHAR buf[MAX_PATH] = {};
    // The path has 13 characters, so a size of 13 is refused and comes back as 14, which the
    // second call uses as it stands.
    EXPECT_FALSE(GetUserProfileDirectoryW(token, buf, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(size, expected.size() + 1);
    ASSERT_TRUE(GetUserProfileDirectoryW(token, buf, &size));
    EXPECT_EQ(std::u16string(buf), expected);
    EXPECT_FALSE(GetUserProfileDirectoryW(nullptr, buf, &size));
}

// Module names are looked up without regard to case, a full path gives the same handle as the bare
// name, and the .dll ending may be left out.
TEST_F(MachineTest, SystemModulesResolveByName) {
    HMODULE shell = zelp::platform::FindBuiltinModule(u"SHELL32.DLL");
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(zelp::platform::FindBuiltinModule(u"C:\\Windows\\system32\\shell32.dll"), shell);
    EXPECT_NE(zelp::platform::FindBuiltinModule(u"ole32"), nullptr);
    EXPECT_NE(zelp::platform::FindBuiltinModule(u"userenv.dll"), nullptr);
    EXPECT_EQ(zelp::platform::FindBuiltinModule(u"kvtstest.dll"), nullptr);
    EXPECT_TRUE(zelp::platform::IsBuiltinModule(shell));

    auto get = As<PFN_SHGetKnownFolderPath>(
        zelp::platform::FindBuiltinExport(shell, "SHGetKnownFolderPath"));
    auto release = As<PFN_CoTaskMemFree>(zelp::platform::FindBuiltinExport(
        zelp::platform::FindBuiltinModule(u"ole32.dll"), "CoTaskMemFree"));
    ASSERT_NE(get, nullptr);
    ASSERT_NE(release, nullptr);
    PWSTR path = nullptr;
    ASSERT_EQ(get(FOLDERID_LocalAppDataLow, 0, nullptr, &path), S_OK);
    EXPECT_EQ(std::u16string(path), u"C:\\Users\\User\\AppData\\LocalLow");
    // The string comes from one module's export and is freed through another's, so both have to
    // work on the same allocator.
    release(path);
    EXPECT_EQ(zelp::platform::FindBuiltinExport(shell, "NoSuchExport"), nullptr);

    // Registered modules resolve the same way.
    zelp::platform::RegisterBuiltinModule(
        u"probe.dll", {{"Probe", zelp::platform::FindBuiltinExport(shell, "SHGetFolderPathW")}});
    HMODULE probe = zelp::platform::FindBuiltinModule(u"PROBE");
    ASSERT_NE(probe, nullptr);
    EXPECT_NE(zelp::platform::FindBuiltinExport(probe, "Probe"), nullptr);
}

} // namespace

} // namespace known_folders_test
