/*
 * Drives the module loader against a temporary machine whose Windows paths map to host files. The
 * tests place a host shared library, or plain bytes, under a DLL name, load it by its Windows path
 * or bare name, and then query exports, paths and handles. Loads of one file share a single handle
 * and are counted, so each successful load or counted lookup needs its own FreeLibrary. Failures
 * are told apart by the last-error code, which has to be read directly after the failing call.
 */
#include "build_paths.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/module.h"
#include "tests/support/test_machine.h"

#include <filesystem>
#include <string>

using namespace zelp::platform;
using zelp::test::MachineTest;

namespace module_test {

namespace {

const char16_t* kDriverDll = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\USACC64.DLL";

std::string FixtureSo() {
    return std::string(ZELP_BINARY_DIR) + "/lib/libzelp_platform_fixture.so";
}

// Puts the fixture library where the loader will look for winPath. The bytes stay those of a host
// shared object, so only the name is that of a DLL.
void Install(const zelp::test::TempMachine& machine, const char16_t* winPath) {
    std::filesystem::copy_file(FixtureSo(), machine.Host(winPath),
                               std::filesystem::copy_options::overwrite_existing);
}

// The returned length excludes the terminator, so it gives the string its exact size. A failed
// query returns 0 and yields an empty string.
std::u16string FileName(HMODULE m) {
    WCHAR buf[MAX_PATH];
    DWORD n = GetModuleFileNameW(m, buf, MAX_PATH);
    return std::u16string(buf, n);
}

using AddFn = int (*)(int, int);
using CountFn = int (*)();
using PathFn = DWORD (*)(WCHAR*, DWORD);

// Its address serves as a point inside the test executable, for finding or registering the module
// that contains it.
int ExecutableMarker() {
    return 42;
}

} // namespace

TEST_F(MachineTest, LibraryUnderADllNameLoadsAndExports) {
    Install(machine, kDriverDll);
    HMODULE m = LoadLibraryW(kDriverDll);
    ASSERT_NE(m, nullptr) << GetLastError();
    auto add = ProcAs<AddFn>(GetProcAddress(m, "FixtureAdd"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(2, 3), 5);
    auto count = ProcAs<CountFn>(GetProcAddress(m, "FixtureLoadCount"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count(), 1); // constructors ran once

    // Missing exports, exports of the libraries it uses, and ordinals.
    for (const char* name : {"FixtureMissing", "GetLastError", "malloc", ""}) {
        // Cleared in each round, so an error left by the previous name cannot satisfy the check
        // below.
        SetLastError(0);
        EXPECT_EQ(GetProcAddress(m, name), nullptr) << name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    }
    // An ordinal travels as a small integer in place of the name pointer, so the value 1 must be
    // recognised before anything reads it as a string.
    EXPECT_EQ(GetProcAddress(m, reinterpret_cast<LPCSTR>(1)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));

    // The module knows its Windows path, also when it asks from inside.
    EXPECT_EQ(FileName(m), kDriverDll);
    auto own = ProcAs<PathFn>(GetProcAddress(m, "FixtureOwnPath"));
    ASSERT_NE(own, nullptr);
    WCHAR buf[MAX_PATH];
    DWORD n = own(buf, MAX_PATH);
    EXPECT_EQ(std::u16string(buf, n), kDriverDll);
    // A small buffer gets the cut path.
    EXPECT_EQ(GetModuleFileNameW(m, buf, 5), 5u);
    // The size 5 includes the terminator: four characters, "C:\W", and a null. The return value
    // then equals the buffer size, not the text length, which is how a caller notices the cut.
    EXPECT_EQ(std::u16string(buf), u"C:\\W");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

    // Another spelling of the same file is the same module, counted twice.
    HMODULE again = LoadLibraryExW(u"c:\\windows\\system32\\SPOOL\\drivers\\x64\\3\\usacc64.dll",
                                   nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    EXPECT_EQ(again, m);
    // The second load only adds a reference; the library's constructors do not run again.
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(GetModuleHandleW(u"USACC64.DLL"), m);
    // Two loads need two frees. After the first one the code must stay mapped, so the add pointer
    // still works; after the second the name is no longer found.
    EXPECT_TRUE(FreeLibrary(again));
    EXPECT_EQ(add(1, 1), 2); // still loaded
    EXPECT_TRUE(FreeLibrary(m));
    EXPECT_EQ(GetModuleHandleW(u"USACC64.DLL"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(MachineTest, MissingAndForeignLibrariesFailAsOnWindows) {
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(kDriverDll), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(LoadLibraryW(u"KVTSTEST.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(LoadLibraryW(u"\\\\server\\share\\x.dll"), nullptr);
    // From here the file exists, so the failure moves on from "not found" to "bad format". The
    // bare name "jobdone" still reaches it, through the added extension and the ignored case.
    zelp::test::WriteHostFile(machine.Host(u"C:\\Windows\\System32\\JOBDONE.dll"),
                              "MZ this is not a library of this machine");
    EXPECT_EQ(LoadLibraryW(u"jobdone"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
    // The second parameter is reserved and must be null, so even a name that resolves is refused.
    EXPECT_EQ(LoadLibraryExW(u"jobdone.dll", reinterpret_cast<HANDLE>(1), 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // No load returned 0x1000, so handles have to be checked against the known modules before they
    // are used as addresses.
    EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(0x1000)));
    EXPECT_FALSE(FreeLibrary(nullptr));
    EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(0x1000), "x"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(0x1000), nullptr, 0), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(MachineTest, BareNamesResolveInTheSystemDirectory) {
    Install(machine, u"C:\\Windows\\System32\\jobdone.dll");
    HMODULE m = LoadLibraryW(u"JOBDONE"); // ".dll" added, case ignored
    ASSERT_NE(m, nullptr);
    // The reported name is built from the spelling of the request, "JOBDONE" plus ".dll", and not
    // from the lower-case name of the file on disk.
    EXPECT_EQ(FileName(m), u"C:\\Windows\\System32\\JOBDONE.dll");
    EXPECT_EQ(LoadLibraryW(u"jobdone.dll"), m); // already loaded
    EXPECT_EQ(GetModuleHandleW(u"JobDone"), m);
    HMODULE counted = nullptr;
    // With flags 0 the lookup adds a reference. Together with the two loads that makes three, so
    // three frees succeed and the fourth fails.
    ASSERT_TRUE(GetModuleHandleExW(0, u"jobdone.dll", &counted));
    EXPECT_EQ(counted, m);
    EXPECT_TRUE(FreeLibrary(counted));
    EXPECT_TRUE(FreeLibrary(m));
    EXPECT_TRUE(FreeLibrary(m));
    EXPECT_FALSE(FreeLibrary(m));
}

TEST_F(MachineTest, PlatformSystemLibrariesNeedNoFile) {
    // The test installs none of these, and they come as a bare name, a name without extension and
    // a full path, so all three forms must lead to a built-in module.
    for (const char16_t* name : {u"shell32.dll", u"OLE32", u"C:\\Windows\\System32\\userenv.dll"}) {
        HMODULE m = LoadLibraryW(name);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(FreeLibrary(m));
    }
    HMODULE shell = LoadLibraryW(u"shell32.dll");
    EXPECT_NE(GetProcAddress(shell, "SHGetKnownFolderPath"), nullptr);
    EXPECT_EQ(GetProcAddress(shell, "NoSuchExport"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
}

TEST_F(MachineTest, DataFileModulesAreMappedNotRun) {
    const char16_t* res = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZLRESus.dll";
    zelp::test::WriteHostFile(machine.Host(res), "resource bytes");
    // The content is no library at all, yet the load succeeds, because a data file is mapped
    // without its format being checked.
    HMODULE m = LoadLibraryExW(res, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(m, nullptr);
    // The low bit marks a data file handle. Real mappings are page-aligned, so the bit is free for
    // this, but the handle is not itself the address of the bytes; ModuleDataImage supplies that.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(m) & 1, 1u);
    const void* data = nullptr;
    size_t size = 0;
    ASSERT_TRUE(ModuleDataImage(m, data, size));
    // The mapped bytes carry no terminator of their own, so the length must come from size.
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), "resource bytes");
    std::string host;
    ASSERT_TRUE(ModuleHostPath(m, host));
    EXPECT_EQ(host, machine.Host(res));
    EXPECT_EQ(FileName(m), res);
    EXPECT_EQ(GetProcAddress(m, "FixtureAdd"), nullptr);
    EXPECT_TRUE(FreeLibrary(m));
}

TEST_F(MachineTest, ExecutableAndRegisteredModules) {
    // Unregistered: the host file name in the system directory.
    std::u16string exe = FileName(nullptr);
    EXPECT_EQ(exe, u"C:\\Windows\\System32\\zelp_platform_kernel_tests.exe");
    EXPECT_EQ(GetModuleHandleW(nullptr), GetModuleHandleW(nullptr));
    HMODULE fromAddress = nullptr;
    // The address flag makes the name parameter a code address, and the unchanged-count flag means
    // that no FreeLibrary is owed for the result.
    ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                       GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                   reinterpret_cast<LPCWSTR>(&ExecutableMarker), &fromAddress));
    EXPECT_EQ(fromAddress, GetModuleHandleW(nullptr));

    // The host says where its driver library stands in the machine.
    ASSERT_TRUE(RegisterModulePath(reinterpret_cast<const void*>(&GetLastError),
                                   u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\zelpui.dll"));
    // Registration used the address of GetLastError, so the library holding that function now
    // answers to this name without having been loaded by it.
    HMODULE platform = GetModuleHandleW(u"ZELPUI.DLL");
    ASSERT_NE(platform, nullptr);
    EXPECT_EQ(FileName(platform), u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\zelpui.dll");
    EXPECT_NE(GetProcAddress(platform, "GetLastError"), nullptr);
    HMODULE loaded = LoadLibraryW(u"zelpui.dll");
    EXPECT_EQ(loaded, platform);
    EXPECT_TRUE(FreeLibrary(loaded));
    // An address within the executable changes the path of the null module, so the default name
    // had to be checked earlier in this test.
    ASSERT_TRUE(RegisterModulePath(reinterpret_cast<const void*>(&ExecutableMarker),
                                   u"C:\\Windows\\explorer.exe"));
    EXPECT_EQ(FileName(nullptr), u"C:\\Windows\\explorer.exe");
    EXPECT_FALSE(RegisterModulePath(nullptr, u"C:\\x.dll"));
}

} // namespace module_test
