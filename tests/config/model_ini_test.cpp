/*
 * Exercises model registration, program launching and user defaults against ini files planted on a
 * test machine, then reads the outcome back from files, settings items and work fields. For a
 * model, a [Models] section maps the driver name to a model key, the installer ini supplies that
 * key's load DLL and version, and registration stores them with a resource DLL in a shared
 * registry ini. The [Expand File] tests check which listed programs may run. The user ini tests
 * follow defaults from locale or file into items and back, with ZelpInstDone telling whether a
 * file still waits to be applied.
 */
#include "build_paths.h"
#include "config/cfg_files.h"
#include "config/cfg_locks.h"
#include "config/cfg_model_ini.h"
#include "config/cfg_user_ini.h"
#include "platform/kernel/text.h"
#include "settings/vocab_tables.h"
#include "tests/config/config_fixture.h"
#include "tests/settings/item_fixture.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>

using zelp::test::ConfigTest;
using zelp::test::ReadHostFile;
using zelp::test::RunInChildren;

namespace model_ini_test {

namespace {

// The trailing backslash matters: In() appends a file name directly to this string.
constexpr const char16_t* kDriverDir = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";
constexpr const char16_t* kModelIni =
    u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZLMODEL1.ini";
constexpr const char16_t* kInstallerIni =
    u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PKGSET.INI";
constexpr const char16_t* kRegistryIni = u"C:\\Windows\\System32\\mdlct.ini";

// The default is an empty string, so a missing key and a key with an empty value both come back as
// u"". Expectations against u"" cannot tell the two apart.
std::u16string Read(const char16_t* section, const char16_t* key, const char16_t* file) {
    WCHAR buffer[MAX_PATH] = {};
    CfgReadIniString(section, key, u"", buffer, MAX_PATH, file);
    return buffer;
}

class ModelIniTest : public ConfigTest {
  protected:
    // Returns a temporary string, so In(...).c_str() is good only until the end of the full
    // expression that uses it.
    std::u16string In(const char16_t* name) { return std::u16string(kDriverDir) + name; }
    // A program of the machine: a shell script run by its "#!" line.
    void Program(const char16_t* winPath, const std::string& body) {
        // The interpreter line has to be the very first line, so it is put before the body here
        // and callers pass just the commands.
        Plant(winPath, "#!/bin/sh\n" + body);
        // Without the execute bit the script could not be started directly, and a permitted
        // program would look like one that failed to run.
        chmod(machine.Host(winPath).c_str(), 0755);
    }
    // Follows symbolic links, so a link counts as present only when its target exists.
    bool Exists(const char16_t* winPath) { return std::filesystem::exists(machine.Host(winPath)); }
};

TEST_F(ModelIniTest, ModelKeyOfTheInstalledDriver) {
    EXPECT_EQ(CfgSkipLeadingBlanks(nullptr), nullptr);
    EXPECT_EQ(std::u16string(CfgSkipLeadingBlanks(u"  a b")), u"a b");
    SettingContext* ctx = Context(local);
    EXPECT_EQ(CfgGetModelKey(ctx), nullptr); // the planted model ini has no [Models]
    // The quotes keep the two leading blanks in the value, and the "Other" entry in front shows
    // that the lookup goes by driver name and not by position.
    Plant(kModelIni, "[Models]\r\nOther=XX\r\nZELP Sample 186=\"  ZLP186\"\r\n");
    ASSERT_NE(CfgGetModelKey(ctx), nullptr);
    EXPECT_EQ(std::u16string(CfgGetModelKey(ctx)), u"  ZLP186");
    // The key is handed out with its blanks; removing them is a separate step. "  ZLP186" becomes
    // "ZLP186" only after CfgSkipLeadingBlanks.
    EXPECT_EQ(std::u16string(CfgSkipLeadingBlanks(CfgGetModelKey(ctx))), u"ZLP186");
    // Without a model key nothing is registered.
    Plant(kModelIni, "[Models]\r\nOther=XX\r\n");
    EXPECT_FALSE(CfgRegisterModelDlls(ctx));
    EXPECT_FALSE(CfgRefreshModelRegistry(ctx));
    WCHAR a[8], b[8], c[8];
    EXPECT_FALSE(CfgReadInstallerModelDll(a, 8, b, 8, ctx));
    EXPECT_FALSE(CfgReadModelRegistryEntry(a, 8, b, 8, c, 8, kRegistryIni, ctx));
    // The refused calls must not leave even an empty registry ini behind.
    EXPECT_FALSE(Exists(kRegistryIni));
}

TEST_F(ModelIniTest, TheSampleModelIni) {
    Plant(kModelIni, ReadHostFile(ZELP_SOURCE_DIR "/data/sample/ZLMODEL1.ini"));
    Plant(kInstallerIni, "[ZLP186]\r\nLoadDll32=ZLLOAD64.DLL\r\nVersion32=1.00\r\n");
    SettingContext* ctx = Context(local);
    ASSERT_NE(CfgGetModelKey(ctx), nullptr);
    EXPECT_EQ(std::u16string(CfgGetModelKey(ctx)), u"ZLP186");
    // No registry ini has been planted, so the refresh has to create the entry: Version32 in the
    // installer ini arrives as Version in the registry ini.
    EXPECT_TRUE(CfgRefreshModelRegistry(ctx));
    EXPECT_EQ(Read(u"ZLP186", u"ResDll", kRegistryIni), u"Lx207d64.dll");
    EXPECT_EQ(Read(u"ZLP186", u"Version", kRegistryIni), u"1.00");
    // A leftover count is set on purpose. Reading 0 afterwards shows that a run resets the counter
    // even when it starts no program.
    ctx->work->expandRefused = 7;
    CfgRunExpandFilePrograms(ctx);
    EXPECT_EQ(ctx->work->expandStarted, 0u);
    EXPECT_EQ(ctx->work->expandRefused, 0u);
}

TEST_F(ModelIniTest, SingleModelRegistersTheBuildsResourceDll) {
    Plant(kModelIni, "[Models]\r\nZELP Sample 186= ZLP186\r\n");
    Plant(kInstallerIni, "[ZLP186]\r\nLoadDll32=ZLLOAD64.DLL\r\nVersion32=\r\n");
    Plant(kRegistryIni, "[OTHER]\r\nLoadDll=o.dll\r\n[ZLP186]\r\nVersion=0.9\r\n");
    SettingContext* ctx = Context(local);
    // With just a plain [Models] section and no numbered ones, the call for all models reports
    // FALSE, and the next call registers the single model instead.
    EXPECT_FALSE(CfgRegisterAllModelDlls(ctx));
    EXPECT_TRUE(CfgRegisterModelDlls(ctx));
    EXPECT_EQ(Read(u"ZLP186", u"LoadDll", kRegistryIni), u"ZLLOAD64.DLL");
    // Neither planted ini names a ResDll, so this value comes from the code itself.
    EXPECT_EQ(Read(u"ZLP186", u"ResDll", kRegistryIni), u"Lx207d64.dll");
    EXPECT_EQ(Read(u"ZLP186", u"Version", kRegistryIni), u"0.9"); // an empty value is not written
    EXPECT_EQ(Read(u"OTHER", u"LoadDll", kRegistryIni), u"o.dll");
    WCHAR load[MAX_PATH], res[MAX_PATH], version[MAX_PATH];
    ASSERT_TRUE(CfgReadModelRegistryEntry(load, MAX_PATH, res, MAX_PATH, version, MAX_PATH,
                                          kRegistryIni, ctx));
    EXPECT_EQ(std::u16string(res), u"Lx207d64.dll");
    // Succeeds although Version32 is empty: a load DLL without a version is still a usable
    // installer entry.
    ASSERT_TRUE(CfgReadInstallerModelDll(load, MAX_PATH, version, MAX_PATH, ctx));
    EXPECT_EQ(std::u16string(load), u"ZLLOAD64.DLL");
}

TEST_F(ModelIniTest, EveryListedModelIsRegisteredWithItsOwnResourceDll) {
    // Two numbered sections list this driver, with the keys ZLA and ZLB, and each key has its own
    // section naming a resource DLL. [Models3] lists a different driver, so ZLC must be passed
    // over.
    Plant(kModelIni, "[Models]\r\nZELP Sample 186=ZLP186\r\n"
                     "[Models1]\r\nZELP Sample 186=ZLA\r\n[Models2]\r\nZELP Sample 186= ZLB\r\n"
                     "[Models3]\r\nSomeone else=ZLC\r\n"
                     "[ZLA]\r\nResDll=resa.dll\r\n[ZLB]\r\nResDll=resb.dll\r\n");
    Plant(kInstallerIni, "[ZLA]\r\nLoadDll32=la.dll\r\nVersion32=1.0\r\n"
                         "[ZLB]\r\nLoadDll32=lb.dll\r\nVersion32=2.0\r\n");
    SettingContext* ctx = Context(local);
    EXPECT_TRUE(CfgRegisterModelDlls(ctx));
    EXPECT_EQ(Read(u"ZLA", u"ResDll", kRegistryIni), u"resa.dll");
    EXPECT_EQ(Read(u"ZLB", u"ResDll", kRegistryIni), u"resb.dll");
    EXPECT_EQ(Read(u"ZLB", u"LoadDll", kRegistryIni), u"lb.dll");
    EXPECT_EQ(Read(u"ZLB", u"Version", kRegistryIni), u"2.0");
    EXPECT_EQ(Read(u"ZLP186", u"ResDll", kRegistryIni), u""); // [Models] is not used
    EXPECT_EQ(Read(u"ZLC", u"ResDll", kRegistryIni), u"");

    // A refresh rewrites only when an entry differs other than in case.
    CfgWriteIniString(u"ZLA", u"Version", u"1.0", kRegistryIni);
    CfgWriteIniString(u"ZLB", u"LoadDll", u"LB.DLL", kRegistryIni);
    // The marker is overwritten by the next line, so Version is back at 2.0 and the case of
    // LoadDll is the sole difference the refresh can find.
    CfgWriteIniString(u"ZLB", u"Version", u"marker", kRegistryIni);
    CfgWriteIniString(u"ZLB", u"Version", u"2.0", kRegistryIni);
    EXPECT_TRUE(CfgRefreshModelRegistry(ctx));
    EXPECT_EQ(Read(u"ZLB", u"LoadDll", kRegistryIni), u"LB.DLL");
    // One real difference in ZLA is enough to rewrite the listed models together. That is why ZLB,
    // whose LoadDll differed merely in case, also returns to "lb.dll" below.
    CfgWriteIniString(u"ZLA", u"ResDll", u"stale.dll", kRegistryIni);
    EXPECT_TRUE(CfgRefreshAllModelDlls(ctx));
    EXPECT_EQ(Read(u"ZLA", u"ResDll", kRegistryIni), u"resa.dll");
    EXPECT_EQ(Read(u"ZLB", u"LoadDll", kRegistryIni), u"lb.dll");
}

TEST_F(ModelIniTest, RefreshComparesWithoutRegardToCase) {
    Plant(kModelIni, "[Models]\r\nZELP Sample 186=ZLP186\r\n");
    Plant(kInstallerIni, "[ZLP186]\r\nLoadDll32=zl.dll\r\nVersion32=1.00a\r\n");
    // The three values match what registration would write except for case, so the first refresh
    // succeeds and leaves the old spelling alone.
    Plant(kRegistryIni, "[ZLP186]\r\nLoadDll=ZL.DLL\r\nResDll=LX207D64.DLL\r\nVersion=1.00A\r\n");
    SettingContext* ctx = Context(local);
    EXPECT_TRUE(CfgRefreshModelRegistry(ctx));
    EXPECT_EQ(Read(u"ZLP186", u"Version", kRegistryIni), u"1.00A");
    EXPECT_EQ(Read(u"ZLP186", u"LoadDll", kRegistryIni), u"ZL.DLL");
    // 0.99 against 1.00a is a true difference. The whole entry is then written again, so LoadDll
    // also takes the installer's spelling although it already matched apart from case.
    CfgWriteIniString(u"ZLP186", u"Version", u"0.99", kRegistryIni);
    EXPECT_TRUE(CfgRefreshModelRegistry(ctx));
    EXPECT_EQ(Read(u"ZLP186", u"Version", kRegistryIni), u"1.00a");
    EXPECT_EQ(Read(u"ZLP186", u"LoadDll", kRegistryIni), u"zl.dll");
}

TEST_F(ModelIniTest, TheRegistryIsSharedBetweenProcessesUnderTheGlobalMutex) {
    Plant(kModelIni, "[Models]\r\nZELP Sample 186=ZLP186\r\n[Models1]\r\nZELP Sample 186=ZLA\r\n"
                     "[Models2]\r\nZELP Sample 186=ZLB\r\n"
                     "[ZLA]\r\nResDll=resa.dll\r\n[ZLB]\r\nResDll=resb.dll\r\n");
    Plant(kInstallerIni, "[ZLA]\r\nLoadDll32=la.dll\r\nVersion32=1.0\r\n"
                         "[ZLB]\r\nLoadDll32=lb.dll\r\nVersion32=2.0\r\n");
    Plant(kRegistryIni, "[OTHER]\r\nLoadDll=o.dll\r\nResDll=o.res\r\nVersion=9\r\n");
    SettingContext* ctx = Context(local);
    // The children report through their return value: 0 for success, 1 for a failed refresh, 2 for
    // a failed lock and 3 for an incomplete entry.
    std::vector<int> results = RunInChildren(4, [ctx] {
        for (int i = 0; i < 5; ++i) {
            // Written without the mutex, to give the following refresh something to repair while
            // the other children do the same.
            CfgWriteIniString(u"ZLA", u"Version", u"old", kRegistryIni);
            if (!CfgRefreshModelRegistry(ctx)) {
                return 1;
            }
            // The refresh and the rewrite happen under the mutex: a holder
            // of the mutex sees a whole entry.
            if (!StgLockGlobalMutex(ctx)) {
                return 2;
            }
            // ZLB is checked and not ZLA, because another child may set ZLA's Version to "old" at
            // any moment without holding the mutex. ZLB changes only through a refresh.
            bool whole = Read(u"ZLB", u"LoadDll", kRegistryIni) == u"lb.dll" &&
                         Read(u"ZLB", u"Version", kRegistryIni) == u"2.0";
            // Released before the result is examined, so a child that returns 3 does not leave
            // while still holding the mutex.
            StgUnlockGlobalMutex(ctx);
            if (!whole) {
                return 3;
            }
        }
        return 0;
    });
    EXPECT_EQ(results, std::vector<int>(4, 0));
    // Any write of "old" is followed by a refresh in the same child, so once the children have
    // finished the last state must be 1.0.
    EXPECT_EQ(Read(u"ZLA", u"Version", kRegistryIni), u"1.0");
    EXPECT_EQ(Read(u"ZLA", u"ResDll", kRegistryIni), u"resa.dll");
    // The section of an unrelated model has to survive all the concurrent rewrites.
    EXPECT_EQ(Read(u"OTHER", u"LoadDll", kRegistryIni), u"o.dll");
    EXPECT_EQ(Read(u"OTHER", u"Version", kRegistryIni), u"9");
}

TEST_F(ModelIniTest, OnlyPlainFilesInsideTheDriverDirectoryAreRunnable) {
    Program(In(u"setup.exe").c_str(), "exit 0\n");
    Program(In(u"tools\\prep.exe").c_str(), "exit 0\n");
    Program(u"C:\\Windows\\evil.exe", "exit 0\n");
    std::filesystem::create_directories(machine.Host(In(u"folder").c_str()));
    // The target is a real, executable script, so link.exe is refused for being a link and not for
    // leading nowhere. The directory link "win" does the same for a link in the middle of a path.
    std::filesystem::create_symlink(machine.Host(u"C:\\Windows\\evil.exe"),
                                    machine.Host(In(u"link.exe").c_str()));
    std::filesystem::create_directory_symlink(machine.Host(u"C:\\Windows"),
                                              machine.Host(In(u"win").c_str()));
    // Several refused entries would reach a permitted file if they were normalised, such as
    // "tools\..\setup.exe" and ".\setup.exe". They are turned down by their form: dot components,
    // forward slashes, stream names, trailing dots or blanks and device names, the last even with
    // an extension.
    struct Case {
        const char16_t* entry;
        bool allowed;
    } cases[] = {
        {u"setup.exe", true},
        {u"tools\\prep.exe", true},
        {u"C:\\Windows\\evil.exe", false},
        {u"..\\..\\..\\..\\evil.exe", false},
        {u"tools\\..\\setup.exe", false},
        {u".\\setup.exe", false},
        {u"\\\\SRV\\share\\evil.exe", false},
        {u"\\\\?\\C:\\Windows\\evil.exe", false},
        {u"\\Windows\\evil.exe", false},
        {u"tools/prep.exe", false},
        {u"setup.exe:stream", false},
        {u"setup.exe.", false},
        {u"setup.exe ", false},
        {u"CON", false},
        {u"tools\\nul.exe", false},
        {u"missing.exe", false},
        {u"folder", false},
        {u"tools\\", false},
        {u"link.exe", false},
        {u"win\\evil.exe", false},
        {u"", false},
    };
    for (const Case& c : cases) {
        // Starts with a non-empty string, so that an empty path after a refusal shows the function
        // cleared it.
        WCHAR path[MAX_PATH] = {u'x'};
        EXPECT_EQ(CfgResolveDriverProgram(kDriverDir, c.entry, path, MAX_PATH) != 0, c.allowed)
            << std::string(c.entry, c.entry + std::char_traits<char16_t>::length(c.entry));
        EXPECT_EQ(path[0] != 0, c.allowed);
    }
    WCHAR path[MAX_PATH];
    ASSERT_TRUE(CfgResolveDriverProgram(kDriverDir, u"tools\\prep.exe", path, MAX_PATH));
    EXPECT_EQ(std::u16string(path), In(u"tools\\prep.exe"));
    // The full path has 40 characters of directory and 14 of entry, 55 with the terminator, so a
    // buffer of 20 must lead to a refusal and not to a shortened path.
    EXPECT_FALSE(CfgResolveDriverProgram(kDriverDir, u"tools\\prep.exe", path, 20));
}

TEST_F(ModelIniTest, ExpandFileProgramsRunOneAfterAnotherAndRefusedOnesDoNot) {
    // Each permitted program leaves a mark in its current directory after a
    // pause, so the mark is there only when the run waited for it.
    Program(In(u"tools\\sys.exe").c_str(), "sleep 0.2\necho sys >> expand-mark.txt\n");
    Program(In(u"drv.exe").c_str(), "sleep 0.2\necho drv >> expand-mark.txt\n");
    Program(u"C:\\Windows\\evil.exe", "echo pwned > /dev/null; touch pwned\n");
    // No entry names this program; its mark would appear only if something outside the list were
    // run.
    Program(In(u"tools\\nested\\evil.exe").c_str(), "touch pwned\n");
    std::filesystem::create_symlink(machine.Host(u"C:\\Windows\\evil.exe"),
                                    machine.Host(In(u"link.exe").c_str()));
    Plant(kModelIni, "[Expand File]\r\nSystemDirfiles=6\r\n"
                     "SystemDir2=tools\\sys.exe\r\n"
                     "SystemDir3=C:\\Windows\\evil.exe\r\n"
                     "SystemDir4=..\\..\\..\\..\\..\\Windows\\evil.exe\r\n"
                     "SystemDir5=\\\\SRV\\share\\evil.exe\r\n"
                     "SystemDir6=missing.exe\r\n"
                     "DriverDirfiles=2\r\nDriverDir1=link.exe\r\nDriverDir2=drv.exe\r\n");
    SettingContext* ctx = Context(local);
    CfgRunExpandFilePrograms(ctx);
    // The program lies under the driver directory but its mark is in System32: SystemDir entries
    // run with the system directory as current directory, DriverDir entries with the driver
    // directory. The marks are appended, so a second run of the same program would show as a
    // second line.
    EXPECT_EQ(ReadHostFile(machine.Host(u"C:\\Windows\\System32\\expand-mark.txt")), "sys\n");
    EXPECT_EQ(ReadHostFile(machine.Host(In(u"expand-mark.txt").c_str())), "drv\n");
    EXPECT_EQ(ctx->work->expandStarted, 2u);
    // SystemDir3 to SystemDir6 make four refusals and DriverDir1 the fifth. SystemDir1 is within
    // the count of 6 but has no entry, and it adds to neither counter.
    EXPECT_EQ(ctx->work->expandRefused, 5u);
    // The DriverDir list is handled after the SystemDir list, which makes link.exe the last
    // refusal.
    EXPECT_EQ(std::u16string(ctx->work->expandLastRefused), u"link.exe");
    for (const char16_t* where : {u"C:\\Windows\\System32\\pwned", u"C:\\Windows\\pwned"}) {
        EXPECT_FALSE(Exists(where));
    }
    EXPECT_FALSE(Exists(In(u"pwned").c_str()));

    // Counts of 0 (or no section) start nothing; a negative count is none.
    Plant(kModelIni, "[Expand File]\r\nSystemDirfiles=-1\r\nSystemDir1=drv.exe\r\n");
    // drv.exe is a permitted program, so the count of -1 alone keeps it from starting. The
    // counters fall from 2 and 5 to 0 because a new run resets them.
    CfgRunExpandFilePrograms(ctx);
    EXPECT_EQ(ctx->work->expandStarted, 0u);
    EXPECT_EQ(ctx->work->expandRefused, 0u);
}

// ---------------------------------------------------------------- user ini

constexpr const char16_t* kUserIni = u"C:\\_zelp\\KVUSERCD.ini";

class UserIniTest : public ConfigTest {
  protected:
    void SetUp() override {
        // Has to come first, since the lines below use the machine and the printer handle of the
        // base fixture.
        ConfigTest::SetUp();
        std::filesystem::create_directories(machine.Host(u"C:\\_zelp"));
        items = MakeItemFixture();
        items->ctx.printer = local;
        items->ctx.driverPrinter = local;
        items->work.useMutex = 1;
        // The printer name is also the section name in the user ini, so it must match the [Office]
        // that Key and PlantUserIni use.
        lstrcpyW(items->work.printerName, u"Office");
    }
    void SetLocale(LCID lcid) {
        // The facts are replaced as a whole, so everything except the locale returns to its
        // default.
        zelp::platform::MachineFacts facts;
        facts.userLcid = lcid;
        machine.SetFacts(facts);
    }
    SettingContext* ctx() { return &items->ctx; }
    LONG_PTR Item(SettingItem item) { return StgGetItem(ctx(), item); }
    std::u16string Key(const char16_t* key) { return Read(u"Office", key, kUserIni); }
    void PlantUserIni(const std::string& body) { Plant(kUserIni, "[Office]\r\n" + body); }

    std::unique_ptr<ItemFixture> items;
};

// The digit is the first one of the country code, but of these codes only those starting with 1 or
// 5 keep it; 49, 44 and 82 give 0. Digits 1 and 5 lead to paper 1 and unit 1, digit 0 to paper 9
// and unit 0.
TEST_F(UserIniTest, LocaleCountryDecidesPaperUnitAndLocaleItem) {
    struct Case {
        LCID lcid;
        DWORD digit;
        WORD paper;
        WORD unit;
    } cases[] = {
        {0x0409, 1, 1, 1}, // "1"
        {0x0416, 5, 1, 1}, // "55": only the first digit counts
        {0x0407, 0, 9, 0}, // "49"
        {0x0809, 0, 9, 0}, // "44"
        {0x0412, 0, 9, 0}, // "82"
    };
    for (const Case& c : cases) {
        SetLocale(c.lcid);
        EXPECT_EQ(CfgGetLocaleCountryDigit(ctx()), c.digit) << std::hex << c.lcid;
        // 70 is a paper that no row of the table yields, so an unwanted write to the item would be
        // noticed.
        StgSetItem(ctx(), kItemPaperSize, 70);
        EXPECT_TRUE(CfgSetLocaleCountry(ctx()));
        EXPECT_EQ(items->work.localeCountry, c.digit);
        EXPECT_EQ(items->work.defPaper, c.paper);
        EXPECT_EQ(items->work.defUnit, c.unit);
        EXPECT_EQ(Item(kItemLocaleId), static_cast<LONG_PTR>(c.digit));
        EXPECT_EQ(Item(kItemPaperSize), 70); // paper and unit items are left alone
    }
}

TEST_F(UserIniTest, FirstUseWritesTheDerivedDefaults) {
    SetLocale(0x0407);
    // No user ini exists yet, so there is nothing to apply and the load below has to derive the
    // values.
    EXPECT_FALSE(CfgReadUserIni(nullptr, ctx()));
    CfgLoadUserDefaults(nullptr, ctx());
    // German user, but the driver's help file is in US English: the display
    // language follows the help file.
    EXPECT_EQ(Key(u"DispLang"), u"1");
    EXPECT_EQ(Key(u"DefPaper"), u"9");
    EXPECT_EQ(Key(u"DefUnit"), u"0");
    EXPECT_EQ(Key(u"ZelpInstDone"), u""); // set-up leaves the key to the interface
    EXPECT_EQ(Item(kItemLanguageId), 1);
    EXPECT_EQ(Item(kItemDisplayLanguageId), 1);
    EXPECT_EQ(Item(kItemPaperSize), 9);
    EXPECT_EQ(Item(kItemDisplayUnit), 0);
    EXPECT_EQ(Item(kItemLocaleId), 0);

    // Without the key the file is never applied: a US user's next start
    // derives (and writes) its own defaults.
    SetLocale(0x0409);
    CfgLoadUserDefaults(nullptr, ctx());
    EXPECT_EQ(Key(u"DefPaper"), u"1");
    EXPECT_EQ(Key(u"DefUnit"), u"1");
    EXPECT_EQ(Item(kItemPaperSize), 1);
    EXPECT_EQ(Item(kItemLocaleId), 1);
}

TEST_F(UserIniTest, APendingFileIsAppliedOnce) {
    SetLocale(0x0409);
    PlantUserIni("ZelpInstDone=0\r\nDispLang=1\r\nDefPaper=9\r\nDefUnit=0\r\n"
                 "UserCode=1\r\nUserCodeFIX=1\r\nUserCodeString=AB12345678\r\n");
    CfgLoadUserDefaults(nullptr, ctx());
    // Applying the file turns the 0 into 1, and this is what stops the next load from using it
    // again.
    EXPECT_EQ(Key(u"ZelpInstDone"), u"1");
    EXPECT_EQ(items->work.userCodeUse, 1);
    EXPECT_EQ(items->work.userCodeFix, 1);
    EXPECT_EQ(std::u16string(items->work.userCodeText), u"AB123456"); // at most 8 characters
    EXPECT_EQ(Item(kItemLogCodeUse), 1);
    WCHAR code[32] = {};
    // The item receives the shortened code as well, not the ten characters of the file.
    StgGetItemText(ctx(), StgFindItem(ctx(), kItemLogCode), code);
    EXPECT_EQ(std::u16string(code), u"AB123456");
    EXPECT_EQ(Item(kItemPaperSize), 9); // the file's paper, not the locale's
    EXPECT_EQ(Item(kItemDisplayUnit), 0);
    // The locale item still follows the US locale, although paper and unit were taken from the
    // file.
    EXPECT_EQ(Item(kItemLocaleId), 1);

    // Applied ("1"): the next load writes the derived defaults instead.
    CfgLoadUserDefaults(nullptr, ctx());
    EXPECT_EQ(Key(u"DefPaper"), u"1");
    EXPECT_EQ(Item(kItemPaperSize), 1);
    EXPECT_EQ(Key(u"ZelpInstDone"), u"1");
}

TEST_F(UserIniTest, FilesThatAreNotPendingAreNotRead) {
    const char* bodies[] = {
        "DispLang=1\r\n",                   // no ZelpInstDone
        "ZelpInstDone=1\r\nDispLang=1\r\n", // applied already
        "ZelpInstDone=0\r\n",               // no DispLang
    };
    for (const char* body : bodies) {
        // A file is pending only with ZelpInstDone=0 and a DispLang value together; each body
        // breaks one of these conditions.
        PlantUserIni(body);
        EXPECT_FALSE(CfgReadUserIni(nullptr, ctx())) << body;
    }
    PlantUserIni("ZelpInstDone=0\r\nDispLang=1\r\n");
    EXPECT_TRUE(CfgReadUserIni(nullptr, ctx()));
    EXPECT_EQ(items->work.defPaper, 0); // missing values read as 0
    EXPECT_EQ(items->work.userCodeText[0], 0);
}

TEST_F(UserIniTest, ModelVariantZeroAlwaysStartsWithA4) {
    SetLocale(0x0409);
    ModelSlot model[kModelSlotCount];
    std::copy(StgGetModelTemplate(), StgGetModelTemplate() + kModelSlotCount, model);
    // If the template already had variant 0, the change below would prove nothing.
    ASSERT_NE(model[kModelSlotModelVariant].number, 0u);
    model[kModelSlotModelVariant].number = 0;
    items->ctx.model = model;
    CfgLoadUserDefaults(nullptr, ctx());
    EXPECT_EQ(Key(u"DefPaper"), u"9");
    // Only the paper is forced; the unit still follows the US locale.
    EXPECT_EQ(Key(u"DefUnit"), u"1");
    EXPECT_EQ(Item(kItemPaperSize), 9);
    // The array is local to this test while the fixture's context outlives it, so the pointer is
    // taken back before the array goes away.
    items->ctx.model = nullptr;
}

TEST_F(UserIniTest, SavingWritesTheSettingsAndAppliesThemAgain) {
    StgSetItem(ctx(), kItemLanguageId, 4);
    StgSetItem(ctx(), kItemLocaleId, 5);
    StgSetItem(ctx(), kItemDisplayUnit, 1);
    StgSetItem(ctx(), kItemLogCodeUse, 1);
    StgSetItemText(ctx(), StgFindItem(ctx(), kItemLogCode), u"U77");
    ASSERT_TRUE(CfgSaveUserDefaults(nullptr, ctx()));
    EXPECT_EQ(Key(u"DispLang"), u"4");
    // The saved paper is derived from the locale item: 5 gives 1 here, and 0 gives 9 in the second
    // save.
    EXPECT_EQ(Key(u"DefPaper"), u"1");
    EXPECT_EQ(Key(u"DefUnit"), u"1");
    EXPECT_EQ(Key(u"UserCode"), u"1");
    // No item is set for this key; in both saves it has the same value as UserCode.
    EXPECT_EQ(Key(u"UserCodeFIX"), u"1");
    EXPECT_EQ(Key(u"UserCodeString"), u"U77");
    EXPECT_EQ(Key(u"ZelpInstDone"), u"1"); // written as 0, then applied
    EXPECT_EQ(items->work.dispLang, 4);
    EXPECT_EQ(std::u16string(items->work.userCodeText), u"U77");

    // A code that is not in use is cleared.
    StgSetItem(ctx(), kItemLocaleId, 0);
    // The text item is not emptied here, so the blank UserCodeString below results from the code
    // being switched off.
    StgSetItem(ctx(), kItemLogCodeUse, 0);
    ASSERT_TRUE(CfgSaveUserDefaults(nullptr, ctx()));
    EXPECT_EQ(Key(u"DefPaper"), u"9");
    EXPECT_EQ(Key(u"UserCode"), u"0");
    EXPECT_EQ(Key(u"UserCodeFIX"), u"0");
    EXPECT_EQ(Key(u"UserCodeString"), u"");
}

TEST_F(ConfigTest, ZstVersionCompatibilityTable) {
    SettingContext* ctx = Context(local);
    // The listed versions from 300 to 399 are accepted, while 299 and 410 on either side are not.
    // A file without ZstVersion counts as compatible and sets the missing flag; a rejected version
    // does not set it.
    struct Case {
        const char* file;
        BOOL compatible;
        INT missing;
    } cases[] = {
        {"[us]\r\nZstVersion=322\r\n", TRUE, 0},  {"[us]\r\nZstVersion=399\r\n", TRUE, 0},
        {"[us]\r\nZstVersion=300\r\n", TRUE, 0},  {"[us]\r\nZstVersion=299\r\n", FALSE, 0},
        {"[us]\r\nZstVersion=210\r\n", FALSE, 0}, {"[us]\r\nZstVersion=410\r\n", FALSE, 0},
        {"[us]\r\nOther=1\r\n", TRUE, 1},         {"", TRUE, 1},
    };
    for (const Case& c : cases) {
        Plant(u"C:\\_zelp\\v.zst", c.file);
        // Reset for each row, so that a 1 from an earlier file cannot carry over.
        INT missing = 0;
        EXPECT_EQ(CfgIsZstVersionCompatible(u"C:\\_zelp\\v.zst", nullptr, &missing, ctx),
                  c.compatible)
            << c.file;
        EXPECT_EQ(missing, c.missing) << c.file;
    }
}

} // namespace

} // namespace model_ini_test
