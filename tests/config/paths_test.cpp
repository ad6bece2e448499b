/*
 * Checks the path side of the configuration code: building file paths into caller buffers,
 * choosing a printer's work folder, naming driver, ini and resource files, and expanding system
 * variables. Tests on MachineTest pass buffers and capacities straight to the functions, while
 * those on ConfigTest go through the fixture's printer handles and a SettingContext. A value put
 * into the registry or printer data stays in force for later steps of the same test, so the order
 * of steps inside a test matters. Buffers often start with a marker word, which tells a result
 * that was emptied from one that was left alone.
 */
#include "config/cfg_language.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_data.h"
#include "description/desc_compile.h"
#include "description/desc_image.h"
#include "platform/registry/registry.h"
#include "tests/config/config_fixture.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace paths_test {

namespace {

using zelp::test::ConfigTest;
using zelp::test::MachineTest;
using Str = std::u16string;

const Str kSystem = u"C:\\Windows\\System32";
// Ends in a separator while kSystem does not, so expectations append a leaf straight to this one
// but put a backslash after kSystem.
const Str kDrivers = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";

TEST_F(MachineTest, PathBuildersKeepTheirCapacity) {
    struct Case {
        // A plain function pointer is enough because the lambdas below capture nothing and convert
        // to it.
        Str (*build)(DWORD capacity, const Str& name);
        Str folder;
    };
    auto system = [](DWORD cap, const Str& name) {
        // 400 units exceed the largest capacity passed, 262, so the capacity argument and not the
        // array sets the limit.
        WCHAR buf[400] = u"untouched";
        CfgMakeSystemDirPath(buf, cap, name.c_str());
        return Str(buf);
    };
    auto windows = [](DWORD cap, const Str& name) {
        WCHAR buf[400] = u"untouched";
        CfgMakeWindowsDirPath(buf, cap, name.c_str());
        return Str(buf);
    };
    const Case builders[] = {{system, kSystem}, {windows, u"C:\\Windows"}};
    for (const Case& b : builders) {
        EXPECT_EQ(b.build(MAX_PATH, u"a.ini"), b.folder + u"\\a.ini");
        // Results of 259, 260 and 261 characters in 259-, 260- and 261-character buffers.
        for (DWORD total : {259u, 260u, 261u}) {
            // Pads the name so that folder, separator and name add up to total: for the 19
            // characters of kSystem and a total of 260, the name gets 240.
            Str name(total - b.folder.size() - 1, u'n');
            for (DWORD cap : {259u, 260u, 261u, 262u}) {
                Str got = b.build(cap, name);
                // total leaves out the terminator, so 259 characters fit a capacity of 260 and 260
                // do not. A result that does not fit is emptied, not cut.
                if (total + 1 <= cap) {
                    EXPECT_EQ(got, b.folder + u"\\" + name) << total << " in " << cap;
                } else {
                    EXPECT_EQ(got, u"") << total << " in " << cap;
                }
            }
        }
    }
    // Capacity exactly the length plus separator plus terminator.
    EXPECT_EQ(system(static_cast<DWORD>(kSystem.size() + 1 + 5 + 1), u"a.ini"),
              kSystem + u"\\a.ini");
    // 19 + 1 + 5 is 25 units, one short of the 26 that the call above passes, so the terminator
    // has no room.
    EXPECT_EQ(system(static_cast<DWORD>(kSystem.size() + 1 + 5), u"a.ini"), u"");
    // Null name or zero capacity leave the buffer as it was.
    WCHAR buf[8] = u"keep";
    // The buffer comes back as the return value even when nothing was built, so a caller cannot
    // read success from the pointer.
    EXPECT_EQ(CfgMakeSystemDirPath(buf, 0, u"a"), buf);
    EXPECT_EQ(Str(buf), u"keep");
    CfgMakeSystemDirPath(buf, 8, nullptr);
    EXPECT_EQ(Str(buf), u"keep");
}

TEST_F(MachineTest, SystemDirParentPaths) {
    struct Case {
        const char16_t* name;
        Str expected;
    };
    // Each leading "..\" takes one folder off C:\Windows\System32. Two can go; a third has nothing
    // left to remove and empties the result. A name without that prefix, or with a forward slash
    // in it, is refused the same way.
    const Case cases[] = {
        {u"..\\a.ini", u"C:\\Windows\\a.ini"},
        {u"..\\..\\a.ini", u"C:\\a.ini"},
        {u"..\\..\\..\\a.ini", u""},
        {u"a.ini", u""},
        {u"../a.ini", u""},
    };
    for (const Case& c : cases) {
        WCHAR buf[MAX_PATH] = u"x";
        CfgMakeSystemDirParentPath(buf, MAX_PATH, c.name);
        EXPECT_EQ(Str(buf), c.expected) << Str(c.name).size();
    }
    // The system directory itself must fit the capacity.
    WCHAR small[20] = u"x";
    // The system directory has 19 characters and needs 20 units with its terminator. At 19 the
    // call fails, although the final "C:\a.ini" would take just 9.
    CfgMakeSystemDirParentPath(small, 20, u"..\\..\\a.ini");
    EXPECT_EQ(Str(small), u"C:\\a.ini");
    CfgMakeSystemDirParentPath(small, 19, u"..\\..\\a.ini");
    EXPECT_EQ(Str(small), u"");
}

TEST_F(MachineTest, PlainLocalPaths) {
    // Accepted are a drive letter in either case, a colon and a backslash, then components without
    // "." or ".."; the bare root counts too. Network and device prefixes, drive-relative names,
    // stream colons, wildcards, doubled backslashes and forward slashes are turned down.
    const std::pair<const char16_t*, BOOL> cases[] = {
        {u"C:\\shared", TRUE},    {u"d:\\a\\b c\\_x", TRUE}, {u"C:\\", TRUE},
        {u"C:\\a\\..\\b", FALSE}, {u"C:\\a\\.", FALSE},      {u"\\\\srv\\share", FALSE},
        {u"\\\\?\\C:\\x", FALSE}, {u"\\\\.\\COM1", FALSE},   {u"C:relative", FALSE},
        {u"shared", FALSE},       {u"C:\\a:stream", FALSE},  {u"C:\\a*", FALSE},
        {u"C:\\a\\\\b", FALSE},   {u"C:/a", FALSE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CfgIsPlainLocalPath(c.first), c.second) << Str(c.first).size();
    }
}

// Also checks that the returned count is the length without the terminator. The zeroed buffer
// makes a call that writes nothing read as an empty string.
Str WorkFolderOf(HANDLE printer) {
    WCHAR buf[MAX_PATH] = {};
    DWORD n = CfgGetPrinterWorkFolderByHandle(buf, MAX_PATH, printer);
    EXPECT_EQ(n, Str(buf).size());
    return buf;
}

// The size is in bytes and covers the terminator: "C:\clients" has 10 characters and goes in as 22
// bytes. A failed assertion leaves this helper but not the test that called it.
void SetClientFolder(HANDLE printer, const Str& value) {
    ASSERT_TRUE(CfgSetPrinterDataString(
        printer, value.c_str(), static_cast<DWORD>((value.size() + 1) * 2), kCfgClientFolderValue));
}

// Three sources are tried in turn: the client value for a connection, then the driver's registry
// value, then the default on the system drive. Each stage below adds to the state left by the one
// before.
TEST_F(ConfigTest, PrinterWorkFolderSources) {
    // Nothing configured: the system drive's root and "_zelp".
    EXPECT_EQ(WorkFolderOf(local), u"C:\\_zelp");
    EXPECT_EQ(WorkFolderOf(remote), u"C:\\_zelp");
    WCHAR def[MAX_PATH];
    EXPECT_EQ(CfgGetDefaultWorkFolder(def, MAX_PATH), 8u);
    // "C:\_zelp" has 8 characters, so a capacity of 8 lacks room for the terminator and the length
    // comes back as 0.
    EXPECT_EQ(CfgGetDefaultWorkFolder(def, 8), 0u);

    // The registry value is used as it stands, when it is a plain local path.
    Str shared = u"D:\\shared";
    ASSERT_TRUE(CfgWriteDriverRegistry(kCfgFolderRegistryValue, shared.c_str(),
                                       static_cast<DWORD>((shared.size() + 1) * 2)));
    EXPECT_EQ(WorkFolderOf(local), u"D:\\shared");
    for (Str bad : {u"C:\\x\\..\\..\\Windows", u"\\\\evil\\share", u"\\\\.\\PIPE\\x"}) {
        CfgWriteDriverRegistry(kCfgFolderRegistryValue, bad.c_str(),
                               static_cast<DWORD>((bad.size() + 1) * 2));
        // A refused registry value counts as no value: the default is taken, and nothing is
        // salvaged from the bad path.
        EXPECT_EQ(WorkFolderOf(local), u"C:\\_zelp");
    }
    // Puts the good value back, so that a refused client value below shows as D:\shared and can be
    // told from the built-in default.
    CfgWriteDriverRegistry(kCfgFolderRegistryValue, shared.c_str(),
                           static_cast<DWORD>((shared.size() + 1) * 2));

    // A connection's client value: an existing folder gets "\_zelp".
    std::filesystem::create_directories(machine.Host(u"C:\\clients"));
    // The folder must exist for the %systemroot% case to be accepted; C:\missing is left out on
    // purpose to show the fallback.
    std::filesystem::create_directories(machine.Host(u"C:\\Windows\\spool"));
    struct Case {
        Str value;
        Str expected;
    };
    // A trailing backslash is not doubled. With %USERPROFILE% the rest of the value is dropped and
    // the LocalLow folder is used. The two values with ".." lead to folders that exist and are
    // still refused, so existence alone does not decide.
    const Case cases[] = {
        {u"C:\\clients", u"C:\\clients\\_zelp"},
        {u"C:\\clients\\", u"C:\\clients\\_zelp"},
        {u"%systemroot%\\spool", u"C:\\Windows\\spool\\_zelp"},
        {u"%USERPROFILE%\\whatever", u"C:\\Users\\User\\AppData\\LocalLow\\_zelp"},
        {u"C:\\missing", u"D:\\shared"},              // falls back to the registry value
        {u"C:\\clients\\..\\Windows", u"D:\\shared"}, // not a plain folder
        {u"\\\\evil\\share", u"D:\\shared"},
        {u"%SYSTEMROOT%\\..\\clients", u"D:\\shared"},
    };
    for (const Case& c : cases) {
        SetClientFolder(remote, c.value);
        EXPECT_EQ(WorkFolderOf(remote), c.expected) << std::string(c.value.begin(), c.value.end());
    }
    // A local printer never uses the client value.
    SetClientFolder(local, u"C:\\clients");
    EXPECT_EQ(WorkFolderOf(local), u"D:\\shared");
    // Validation without a buffer, and a buffer too small.
    SetClientFolder(remote, u"C:\\clients");
    EXPECT_EQ(CfgResolveClientWorkFolder(remote, kCfgClientFolderValue, nullptr, 0), 1);
    WCHAR tiny[8] = u"keep";
    // The result is 1 here too, though "C:\clients\_zelp" needs 17 units and the buffer stays as
    // it was. The result therefore speaks for the value, not for the buffer.
    EXPECT_EQ(CfgResolveClientWorkFolder(remote, kCfgClientFolderValue, tiny, 8), 1);
    EXPECT_EQ(Str(tiny), u"keep");
}

TEST_F(ConfigTest, ClientFolderValueWithoutTerminatorIsCut) {
    // 300 characters with no terminator in printer data.
    Str value(300, u'a');
    // The first three characters make the value start like a local path, so its beginning gives no
    // ground to refuse it.
    value[0] = u'C';
    value[1] = u':';
    value[2] = u'\\';
    ASSERT_TRUE(CfgSetPrinterDataBinary(remote, value.data(), 600, kCfgClientFolderValue));
    EXPECT_EQ(CfgResolveClientWorkFolder(remote, kCfgClientFolderValue, nullptr, 0), 0);
    EXPECT_EQ(WorkFolderOf(remote), u"C:\\_zelp");
}

TEST_F(ConfigTest, DriverFilesAndIniPaths) {
    SettingContext* ctx = Context(local);
    EXPECT_EQ(Str(CfgGetDriverDirectory(ctx)), kDrivers);
    WCHAR buf[MAX_PATH] = {};
    EXPECT_EQ(Str(CfgGetDriverDirectoryByHandle(local, buf, MAX_PATH)), kDrivers);
    EXPECT_EQ(Str(CfgMakeDriverDirFilePath(ctx, u"x.dll")), kDrivers + u"x.dll");
    EXPECT_EQ(Str(CfgGetModelIniPath(ctx)), kDrivers + u"ZLMODEL1.ini");
    EXPECT_EQ(Str(CfgGetModelIniPathByHandle(local, buf, MAX_PATH)), kDrivers + u"ZLMODEL1.ini");
    EXPECT_EQ(Str(CfgGetInstallerIniPath(ctx)), kDrivers + u"PKGSET.INI");
    EXPECT_EQ(Str(CfgGetInstallStateIniPath(ctx)), kSystem + u"\\ZELP.ini");
    WCHAR state[MAX_PATH] = u"keep";
    // The state path has 28 characters and would fit, yet a capacity one below MAX_PATH is refused
    // and the buffer is left alone.
    CfgMakeInstallStateIniPath(state, MAX_PATH - 1);
    EXPECT_EQ(Str(state), u"keep");
    EXPECT_EQ(Str(CfgGetDriverIniPath(ctx)), u"C:\\_zelp\\ZLSETTNG.ini");
    EXPECT_TRUE(CfgGetDriverIniPathByHandle(buf, MAX_PATH, 0, local));
    EXPECT_EQ(Str(buf), u"C:\\_zelp\\ZLSETTNG.ini");
    // The third argument picks the folder: 0 gives the printer's work folder, 1 the user's
    // LocalLow folder.
    EXPECT_TRUE(CfgGetDriverIniPathByHandle(buf, MAX_PATH, 1, local));
    EXPECT_EQ(Str(buf), u"C:\\Users\\User\\AppData\\LocalLow\\_zelp\\ZLSETTNG.ini");
    EXPECT_FALSE(CfgGetDriverIniPathByHandle(buf, 10, 0, local));

    // A driver path is built with the driver query; a failed query leaves it.
    WCHAR dd[MAX_PATH] = u"keep";
    CfgMakeDriverDirPath(dd, MAX_PATH, u"a.ini", nullptr);
    EXPECT_EQ(Str(dd), u"keep");
    CfgMakeDriverDirPath(dd, MAX_PATH, u"a.ini", local);
    EXPECT_EQ(Str(dd), kDrivers + u"a.ini");
    // kDrivers and "a.ini" make 45 characters, so 45 units miss the terminator. This empties the
    // buffer, unlike the failed query above, which keeps it.
    CfgMakeDriverDirPath(dd, static_cast<DWORD>(kDrivers.size() + 5), u"a.ini", local);
    EXPECT_EQ(Str(dd), u"");

    // Without a driver, the driver folder of this environment.
    SettingContext* none = Context(nullptr);
    EXPECT_EQ(Str(CfgGetDriverDirectory(none)), kDrivers);

    // Work copies: the leaf with the extension "zsr".
    WCHAR copy[MAX_PATH];
    EXPECT_TRUE(CfgMakeWorkCopyPath(copy, u"D:\\x\\My.zst", MAX_PATH, ctx));
    EXPECT_EQ(Str(copy), u"C:\\_zelp\\My.zsr");
    // What follows the dot is replaced, so "My." survives above. A leaf without a dot has no such
    // part and gives way as a whole.
    EXPECT_TRUE(CfgMakeWorkCopyPath(copy, u"D:\\x\\plain", MAX_PATH, ctx));
    EXPECT_EQ(Str(copy), u"C:\\_zelp\\zsr");
    EXPECT_FALSE(CfgMakeWorkCopyPath(copy, u"D:\\x\\My.zst", 12, ctx));
}

TEST_F(ConfigTest, AbsoluteModelNamesAreUsedUnchanged) {
    ULONGLONG model[65] = {};
    const char16_t* ini = u"E:\\fixed\\my.ini";
    const char16_t* modelIni = u"E:\\fixed\\model.ini";
    // Slots 2 and 51 carry string pointers as integers: the driver ini name and the model ini
    // name. An absolute path there is taken as it stands and not joined to a folder.
    model[2] = reinterpret_cast<std::uintptr_t>(ini);
    model[51] = reinterpret_cast<std::uintptr_t>(modelIni);
    SettingContext* ctx = Context(local);
    ctx->model = model;
    EXPECT_EQ(Str(CfgGetDriverIniPath(ctx)), ini);
    EXPECT_EQ(Str(CfgGetModelIniPath(ctx)), modelIni);
    WCHAR folder[MAX_PATH];
    EXPECT_EQ(CfgGetUserIniFolder(folder, MAX_PATH, ctx), 8u);
    EXPECT_EQ(Str(folder), u"E:\\fixed");
}

// A description that names its resource DLL, for the whole test program.
const DescImage* ResourceDllDescription() {
    // The initializer runs once, on the first call, and the block is not freed because later calls
    // return the same pointer.
    static const DescImage* image = [] {
        const char text[] = "*UIResDLLName: \"ABCDE1us.dll\"\n";
        void* block = DscBuildImage(DscCompileBuffer(text, sizeof text - 1, nullptr, nullptr));
        DscRelocateImage(block);
        return static_cast<const DescImage*>(block);
    }();
    return image;
}

TEST_F(ConfigTest, ResourceDllNames) {
    SettingContext* ctx = Context(local);
    ctx->description = ResourceDllDescription();
    CfgSetLanguageCodeForTest(u"de");
    EXPECT_EQ(Str(CfgGetResourceDllPath(ctx)), kDrivers + u"ABCDE1de.dll");
    // The neutral name differs in two places: the fifth letter turns from E to C, and the language
    // letters become XX. The language set above does not enter into it.
    EXPECT_EQ(Str(CfgGetNeutralResourceDllPath(ctx)), kDrivers + u"ABCDC1XX.dll");
    EXPECT_FALSE(CfgIsJapaneseLanguage(ctx));
    CfgSetLanguageCodeForTest(u"jp");
    EXPECT_TRUE(CfgIsJapaneseLanguage(ctx));
    // Without "HelpFileName": the resource DLL path ending in "hlp".
    EXPECT_EQ(Str(CfgGetHelpFilePath(ctx)), kDrivers + u"ABCDE1jp.hlp");
    // A bare help-file name is taken; anything else is refused.
    Str help = u"ZLP186US.HLP";
    CfgSetPrinterDataString(local, help.c_str(), static_cast<DWORD>((help.size() + 1) * 2),
                            u"HelpFileName");
    // The stored name is joined unchanged, so its US stays even though the language is jp.
    EXPECT_EQ(Str(CfgGetHelpFilePath(ctx)), kDrivers + help);
    Str bad = u"..\\..\\evil.hlp";
    CfgSetPrinterDataString(local, bad.c_str(), static_cast<DWORD>((bad.size() + 1) * 2),
                            u"HelpFileName");
    EXPECT_EQ(Str(CfgGetHelpFilePath(ctx)), kDrivers + u"ABCDE1jp.hlp");
    // The code is set without a context, so it would reach beyond this one if it were not cleared
    // here.
    CfgSetLanguageCodeForTest(nullptr);
    ctx->description = nullptr;
}

TEST_F(ConfigTest, SystemPathExpansionTable) {
    SettingContext* ctx = Context(local);
    auto narrow = [](const char16_t* text) { return std::string(text, text + Str(text).size()); };
    // %SYSTEMDRIVE% and %SYSTEMROOT% expand with a trailing backslash, which is why
    // "%SYSTEMROOT%\b.ini" gets two. A result too long for the capacity empties the buffer:
    // "C:\abcdefgh" is 11 characters against 10. Relative paths and other variables also return
    // FALSE but keep their text.
    struct Case {
        const char16_t* path;
        INT capacity;
        BOOL result;
        const char16_t* expanded;
    } cases[] = {
        {u"D:\\files\\a.zst", 260, TRUE, u"D:\\files\\a.zst"},
        {u"%SYSTEMDRIVE%_zelp\\a.ini", 260, TRUE, u"C:\\_zelp\\a.ini"},
        {u"%SystemDrive%x", 260, TRUE, u"C:\\x"},
        {u"%SYSTEMROOT%\\b.ini", 260, TRUE, u"C:\\Windows\\\\b.ini"},
        {u"%systemroot%", 260, TRUE, u"C:\\Windows\\"},
        {u"%SYSTEMDRIVE%abcdefgh", 10, FALSE, u""},
        {u"%SYSTEMROOT%\\b.ini", 12, FALSE, u""},
        {u"relative\\a.ini", 260, FALSE, u"relative\\a.ini"},
        {u"%WINDIR%\\a.ini", 260, FALSE, u"%WINDIR%\\a.ini"},
        {u"", 260, FALSE, u""},
    };
    for (const Case& c : cases) {
        WCHAR buffer[MAX_PATH + 1] = {};
        // The function expands in place, so the input is first copied with its terminator into a
        // writable buffer.
        std::memcpy(buffer, c.path, (std::char_traits<char16_t>::length(c.path) + 1) * 2);
        EXPECT_EQ(CfgExpandSystemPath(buffer, c.capacity, ctx), c.result) << narrow(c.path);
        EXPECT_EQ(Str(buffer), c.expanded) << narrow(c.path);
    }
    // A path of 260 characters or more is not expanded.
    const Str tooLong = u"%SYSTEMROOT%" + Str(250, u'x');
    // The text has 12 + 250 = 262 characters and the buffer 300, so it is the length of the path
    // and not the capacity that stops the expansion.
    WCHAR buffer[300] = {};
    std::memcpy(buffer, tooLong.c_str(), (tooLong.size() + 1) * 2);
    EXPECT_FALSE(CfgExpandSystemPath(buffer, 300, ctx));
    EXPECT_EQ(Str(buffer), tooLong);
}

} // namespace

} // namespace paths_test
