// The print-server configuration pull against the stand-in device-management
// library: the pull switch and states, the server kinds, the download into
// the pull folder with hostile list names refused, the server's printer data
// and device mode, and the merge into the user's data.
#include "build_paths.h"
#include "config/cfg_device_config.h"
#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_settings_file.h"
#include "install/inst_device_query.h"
#include "install/inst_pull.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/module.h"
#include "settings/settings_block.h"
#include "tests/install/install_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

namespace zelp::test {
namespace pull_test {
namespace {

// Plays a client whose printer is the connection \\SRV\Hall, against a server made of planted
// files: server.ini sets what the loaded library answers and which of its calls fail, and the
// _zelp folder holds what can be downloaded. Data goes from there into the connection's pull
// folder and, by a separate merge, into the user's driver ini and C:\_zelp. Progress is kept in
// printer data of the connection and in the pulled ini. The pull state reads 0 when no pull is
// possible, 2 while one is pending and 1 once it is done, and a merge needs a full pull before it.
constexpr const char16_t* kLibrary = u"C:\\Windows\\System32\\CFGBRIDG.dll";
constexpr const char16_t* kServerIni = u"C:\\Servers\\SRV\\server.ini";
constexpr const char16_t* kServerZelp = u"C:\\Servers\\SRV\\_zelp\\";

// The fixture leaves each test with a pull that is possible and pending: switch on, library in
// place, server of kind 18. Tests then spoil one condition at a time by calling the same helpers
// again.
class PullTest : public InstallTest {
  protected:
    void SetUp() override {
        InstallTest::SetUp();
        platform::MachineFacts facts;
        facts.osMajor = 5;
        facts.osMinor = 2;
        facts.osBuild = 3790;
        facts.productType = 1; // the terminal-server test of the platform, not its library
        facts.terminalServer = true;
        machine.SetFacts(facts);
        // Has to come after SetFacts: answers about the system cached under the earlier facts
        // would otherwise still hold, and the pull depends on the terminal-server answer.
        CfgResetEnvironmentCache();
        // copy_file does not make missing folders, so the library's parent folder has to exist
        // first.
        std::filesystem::create_directories(
            std::filesystem::path(machine.Host(kLibrary)).parent_path());
        std::filesystem::copy_file(std::string(ZELP_BINARY_DIR) + "/lib/libcfgbridg.so",
                                   machine.Host(kLibrary),
                                   std::filesystem::copy_options::overwrite_existing);
        Enable(1);
        // The context works on the connection \\SRV\Hall.
        ctx->printer = remote;
        ctx->driverPrinter = remote;
        // With the stored name emptied, CfgGetPrinterName has to find the name anew from the
        // handle just set. The check on the next line also fills the buffer again, which
        // ServerPreset later saves and restores.
        std::memset(ctx->work->printerName, 0, sizeof ctx->work->printerName);
        ASSERT_EQ(N(CfgGetPrinterName(ctx)), "\\\\SRV\\Hall");
        Server("Kind=18\r\n");
        ServerFile("KVBIDIFL.ini", "[Hall]\r\nBidiFlag=1\r\nBidiFunc=5\r\n");
        ServerFile("ZLSETTNG.ini",
                   "[Hall]\r\nCount=2\r\nPresetList0=C:\\_zelp\\user0003.zst\r\n"
                   "PresetList0Name=Office\r\nPresetList0Comment=From the server\r\n"
                   "PresetList1=C:\\_zelp\\user0004.zst\r\nPresetList1Name=Draft\r\n"
                   "QualityCount=1\r\nQualityList0=C:\\_zelp\\q1.zst\r\nQualityList0Name=Fine\r\n");
        ServerPreset("user0003.zst");
        ServerPreset("user0004.zst");
        ServerFile("q1.zst", "[Hall]\r\nZstVersion=322\r\nzdmGamma=2\r\n");
    }
    // RegCreateKeyExW opens the key when it is already there, so a test can call this again with 0
    // to turn the pull off after SetUp turned it on.
    void Enable(DWORD value) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kServerPullKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  0);
        RegSetValueExW(key, kServerPullValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                       sizeof value);
        RegCloseKey(key);
    }
    // Takes the full set of keys for the server, not an addition: a test that wants a failing call
    // has to repeat Kind=18 beside its Fail key.
    void Server(const std::string& keys) { Plant(kServerIni, "[Server]\r\n" + keys); }
    void ServerFile(const std::string& name, const std::string& bytes) {
        Plant((std::u16string(kServerZelp) + W(name)).c_str(), bytes);
    }
    // A preset file as the server's driver saves it for its printer Hall:
    // every key of a preset under its header.
    void ServerPreset(const std::string& name) {
        // The preset's section header is taken from the context's printer name, so the name is
        // swapped to Hall for the save and put back afterwards. Without the restore the context
        // would go on as the local printer name Hall instead of \\SRV\Hall. The buffer is zeroed
        // first, which ends the four copied characters.
        WCHAR saved[kPrinterNameChars] = {};
        std::memcpy(saved, ctx->work->printerName, sizeof saved);
        std::memset(ctx->work->printerName, 0, sizeof ctx->work->printerName);
        std::char_traits<WCHAR>::copy(ctx->work->printerName, u"Hall", 4);
        const std::u16string path = std::u16string(kServerZelp) + W(name);
        EXPECT_TRUE(CfgSaveSettingsFile(ctx->printer, path.c_str(), kCfgSfPresetFile, ctx));
        std::memcpy(ctx->work->printerName, saved, sizeof saved);
    }
    std::u16string PullFolder() {
        WCHAR folder[kPullPathChars + 1] = {};
        EXPECT_TRUE(InstGetPrinterPullFolder(folder, kPullPathChars + 1, ctx));
        return folder;
    }
    bool Pulled(const std::string& name) { return Exists(PullFolder() + u"\\" + W(name)); }
    // What the pull state is made of, for a failure message: the answer of
    // the terminal-server test and how its library loads, the pull switch
    // with the server library, and the connection's pulled flag.
    std::string StateParts(const std::u16string& testLibrary) {
        // Each condition behind the pull state is asked for separately, since the state alone
        // reads 0 whichever of them is not met.
        std::string parts = "terminal-server test " + std::to_string(CfgIsTerminalServer(remote));
        HMODULE library = LoadLibraryW(testLibrary.c_str());
        parts +=
            library != nullptr
                ? ", its library loads"
                : ", its library does not load (error " + std::to_string(GetLastError()) + ", " +
                      (std::filesystem::exists(machine.Host(testLibrary)) ? "present" : "absent") +
                      " on disk)";
        if (library != nullptr)
            FreeLibrary(library);
        DWORD pulled = 0;
        const BOOL read = InstReadHubcfgConnection(remote, &pulled);
        return parts + ", pull switch and library " + std::to_string(InstIsServerPullEnabled(ctx)) +
               ", pulled flag " + (read ? std::to_string(pulled) : std::string("unread"));
    }
    // Reads a DWORD of the connection's printer data. A value that is absent or not four bytes
    // long reads as 0xFFFFFFFF, which keeps "never written" apart from a stored 0.
    DWORD Hub(const char16_t* name) {
        std::vector<BYTE> bytes;
        if (!Data(name, &bytes) || bytes.size() != 4) {
            return 0xFFFFFFFF;
        }
        DWORD v = 0;
        std::memcpy(&v, bytes.data(), 4);
        return v;
    }
    // Printer data of the connection.
    bool Data(const char16_t* name, std::vector<BYTE>* bytes) {
        DWORD t = 0, needed = 0;
        std::u16string n = name;
        // The first call has no buffer and only learns the size; the second fetches the bytes and
        // decides the result. The name is copied into a string because GetPrinterDataW takes a
        // pointer to non-const characters.
        GetPrinterDataW(remote, n.data(), &t, nullptr, 0, &needed);
        bytes->assign(needed, 0);
        return GetPrinterDataW(remote, n.data(), &t, bytes->data(), needed, &needed) == 0;
    }
};

// Characters that cannot stand in a file name are dropped, not replaced, so \\SRV\Hall becomes
// SRVHall. Colon and space stay, as "Office: 2" shows.
TEST_F(PullTest, FolderNames) {
    struct Case {
        const char16_t* name;
        const char16_t* folder;
    } cases[] = {
        {u"\\\\server\\office*1", u"serveroffice1"},
        {u"a/b?c\"d<e>f|g", u"abcdefg"},
        {u"Office: 2", u"Office: 2"},
    };
    for (const Case& c : cases) {
        WCHAR buffer[kPullPathChars] = {};
        std::char_traits<WCHAR>::copy(buffer, c.name, std::char_traits<WCHAR>::length(c.name) + 1);
        EXPECT_TRUE(InstPrinterNameToFolderName(buffer, kPullPathChars));
        EXPECT_EQ(std::u16string(buffer), c.folder);
    }
    // kPullPathChars characters and their terminator need one place more than the stated size, so
    // this is the shortest name that has to be refused.
    std::u16string longName(kPullPathChars, u'x');
    std::vector<WCHAR> buffer(longName.begin(), longName.end());
    buffer.push_back(0);
    EXPECT_FALSE(InstPrinterNameToFolderName(buffer.data(), kPullPathChars));
    EXPECT_EQ(PullFolder(), u"C:\\_zelp\\SRVHall");
}

// Two dots in a row refuse a name wherever they stand, even in a..b, and so do either separator, a
// colon, a control character and an empty name. A space is allowed.
TEST_F(PullTest, HostileNames) {
    struct Case {
        const char16_t* name;
        BOOL safe;
    } cases[] = {
        {u"user0003.zst", TRUE},
        {u"..", FALSE},
        {u"..\\x", FALSE},
        {u"a/../b", FALSE},
        {u"C:evil.zst", FALSE},
        {u"a\x01.zst", FALSE},
        {u"", FALSE},
        {u"a..b", FALSE},
        {u"sub\\file", FALSE},
        {u"name with space", TRUE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InstIsSafeServerFileName(c.name), c.safe) << N(c.name);
    }
}

// The path goes out with its environment variable unexpanded, because the folder meant is the
// server's and not the client's. Major version 4 selects %SystemRoot%, version 5 the _zelp folder
// of %SystemDrive%.
TEST_F(PullTest, ServerPaths) {
    OSVERSIONINFOW os{};
    WCHAR path[kPullPathChars] = {};
    os.dwMajorVersion = 4;
    InstFormatServerPath(&os, u"KVBIDIFL.ini", path, kPullPathChars);
    EXPECT_EQ(std::u16string(path), u"%SystemRoot%\\KVBIDIFL.ini");
    os.dwMajorVersion = 5;
    InstFormatServerPath(&os, u"KVBIDIFL.ini", path, kPullPathChars);
    EXPECT_EQ(std::u16string(path), u"%SystemDrive%\\_zelp\\KVBIDIFL.ini");
}

TEST_F(PullTest, StatesAndSwitch) {
    EXPECT_EQ(InstGetServerPullState(ctx), 2u);
    Enable(0);
    EXPECT_EQ(InstGetServerPullState(ctx), 0u);
    EXPECT_FALSE(InstPullServerConfigFull(ctx));
    Enable(1);
    // The switch is on again here, so the 0 that follows comes from the missing library alone.
    std::filesystem::remove(machine.Host(kLibrary));
    EXPECT_EQ(InstGetServerPullState(ctx), 0u);
}

// A full pull records itself in three places: HubcfgConnection and HubcfgIni in the connection's
// printer data, and HubcfgFlg in the pulled ZLSETTNG.ini. The state moves from 2 to 1 with them.
TEST_F(PullTest, FullPullDownloadsAndMarksThePrinter) {
    ASSERT_TRUE(InstPullServerConfigFull(ctx));
    EXPECT_EQ(Hub(u"HubcfgConnection"), 1u);
    EXPECT_EQ(Hub(u"HubcfgIni"), 1u);
    EXPECT_EQ(InstGetServerPullState(ctx), 1u);
    for (const char* f :
         {"KVBIDIFL.ini", "ZLSETTNG.ini", "user0003.zst", "user0004.zst", "q1.zst"}) {
        EXPECT_TRUE(Pulled(f)) << f;
    }
    EXPECT_EQ(Ini(u"hubcfg", u"HubcfgFlg", (PullFolder() + u"\\ZLSETTNG.ini").c_str()), u"1");
    // Pulled once: nothing is pulled again.
    Server("Kind=18\r\nFail=ZMGetServerType\r\n");
    // Asking the server for its type would now fail, so TRUE can only come from the recorded pull.
    EXPECT_TRUE(InstPullServerConfigFull(ctx));
}

TEST_F(PullTest, ServerKinds) {
    struct Case {
        const char* kind;
        BOOL pulled;
    } cases[] = {{"17", TRUE}, {"18", TRUE}, {"19", FALSE}, {"20", FALSE}, {"0", FALSE}};
    for (const Case& c : cases) {
        Server(std::string("Kind=") + c.kind + "\r\n");
        // The session form is used because it does not stop at an earlier success: kind 19 fails
        // right after kind 18 has passed. The full form would answer TRUE from its record.
        EXPECT_EQ(InstPullServerConfigSession(ctx), c.pulled) << c.kind;
    }
    BYTE devmode[StgDevmodeSize] = {};
    BYTE kind = 0;
    Server("Kind=17\r\n");
    // No device mode is to be had from a server of kind 17, yet the kind is still handed back
    // through the last argument, so a caller can tell this case apart.
    EXPECT_FALSE(InstGetServerDevmode(ctx, devmode, &kind));
    EXPECT_EQ(kind, 17);
    Server("Kind=19\r\n");
    EXPECT_FALSE(InstClearServerInformation(ctx));
    Server("Kind=18\r\n");
    EXPECT_TRUE(InstClearServerInformation(ctx));
}

// The pulled flag is written only when every step has succeeded, the disconnect and the device
// mode included. As a failed round writes nothing, HubcfgConnection stays unread, the state stays
// 2, and the next round of the loop starts from the same point.
TEST_F(PullTest, EveryFailedStepLeavesThePullPending) {
    for (const char* call :
         {"ZMSaveInformationClear", "ZMPrintConfigConnectEx", "ZMClientOSType", "ZMRegFileGetSize",
          "ZMGetDataFile", "ZMPrintConfigDisConnect", "ZMSetDevmode"}) {
        Server(std::string("Kind=18\r\nFail=") + call + "\r\nFailError=5\r\n");
        EXPECT_FALSE(InstPullServerConfigFull(ctx)) << call;
        EXPECT_EQ(Hub(u"HubcfgConnection"), 0xFFFFFFFFu) << call;
        EXPECT_EQ(InstGetServerPullState(ctx), 2u) << call;
    }
}

TEST_F(PullTest, OldServerIsAskedUnderSystemRoot) {
    Server("Kind=18\r\nOSMajor=4\r\n");
    // The old server keeps its files under its Windows folder.
    Plant(u"C:\\Servers\\SRV\\Windows\\KVBIDIFL.ini", "[Hall]\r\nBidiFlag=1\r\n");
    Plant(u"C:\\Servers\\SRV\\Windows\\ZLSETTNG.ini", "[Hall]\r\nCount=0\r\n");
    // With the _zelp copy gone, the pulled file can only be the one under the Windows folder. Its
    // text differs too: it has no BidiFunc key.
    std::filesystem::remove(machine.Host(std::u16string(kServerZelp) + u"KVBIDIFL.ini"));
    ASSERT_TRUE(InstPullServerConfigSession(ctx));
    EXPECT_EQ(ReadHostFile(machine.Host(PullFolder() + u"\\KVBIDIFL.ini")),
              "[Hall]\r\nBidiFlag=1\r\n");
}

// A bad entry is passed over without failing the pull. Of the four presets the first has no
// backslash, the second ends in two dots and the third has them inside the part after its last
// backslash; the fourth and the quality list are still fetched.
TEST_F(PullTest, ListEntriesWithoutBackslashOrWithHostileNamesAreSkipped) {
    ServerFile("ZLSETTNG.ini",
               "[Hall]\r\nCount=4\r\nPresetList0=plain.zst\r\nPresetList1=C:\\_zelp\\..\r\n"
               "PresetList2=C:\\_zelp\\x/../evil.zst\r\nPresetList3=C:\\_zelp\\user0004.zst\r\n"
               "QualityCount=1\r\nQualityList0=C:\\_zelp\\q1.zst\r\n");
    ASSERT_TRUE(InstPullServerConfigSession(ctx));
    EXPECT_TRUE(Pulled("user0004.zst"));
    EXPECT_TRUE(Pulled("q1.zst"));
    EXPECT_FALSE(Pulled("plain.zst"));
    EXPECT_FALSE(Exists(u"C:\\evil.zst"));
    EXPECT_FALSE(Exists(u"C:\\_zelp\\evil.zst"));
}

// Size zero is a valid answer and not a failed size query: the file is made in the pull folder,
// empty.
TEST_F(PullTest, ServerFileOfSizeZero) {
    ServerFile("KVBIDIFL.ini", "");
    ASSERT_TRUE(InstPullServerConfigSession(ctx));
    EXPECT_TRUE(Pulled("KVBIDIFL.ini"));
    EXPECT_EQ(ReadHostFile(machine.Host(PullFolder() + u"\\KVBIDIFL.ini")), "");
}

// The merge moves entries from the server's section [Hall] to the section [\\SRV\Hall] of the
// user's ini and copies the preset files into C:\_zelp, so the listed paths hold on the client as
// well. HubcfgIni and HubcfgFlg go from 1 to 2, and that value keeps a second merge from running.
TEST_F(PullTest, MergeTakesTheListsAndTheDeviceCache) {
    const std::u16string userIni = CfgGetDriverIniPath(ctx);
    // The checks below tell the user's ini from the machine's only if they are two files, so this
    // is made sure of first.
    ASSERT_NE(userIni, u"C:\\_zelp\\ZLSETTNG.ini") << N(userIni.c_str());
    // The user's own driver ini as the first use makes it: a copy of the
    // machine's, whose install record is then the user's, no older.
    Plant(userIni.c_str(), "[\\\\SRV\\Hall]\r\nDrvInstTime=20261213120000\r\n");
    ASSERT_TRUE(InstPullServerConfigFull(ctx));
    ASSERT_TRUE(InstMergeServerConfig(ctx));
    EXPECT_EQ(Ini(u"\\\\SRV\\Hall", u"Count", userIni.c_str()), u"2");
    EXPECT_EQ(Ini(u"\\\\SRV\\Hall", u"PresetList0", userIni.c_str()), u"C:\\_zelp\\user0003.zst");
    EXPECT_EQ(Ini(u"\\\\SRV\\Hall", u"PresetList0Name", userIni.c_str()), u"Office");
    EXPECT_EQ(Ini(u"\\\\SRV\\Hall", u"PresetList0Comment", userIni.c_str()), u"From the server");
    EXPECT_EQ(Ini(u"\\\\SRV\\Hall", u"QualityList0", userIni.c_str()), u"C:\\_zelp\\q1.zst");
    EXPECT_TRUE(Exists(u"C:\\_zelp\\user0003.zst"));
    EXPECT_EQ(Hub(u"HubcfgIni"), 2u);
    EXPECT_EQ(Ini(u"hubcfg", u"HubcfgFlg", (PullFolder() + u"\\ZLSETTNG.ini").c_str()), u"2");
    EXPECT_TRUE(InstHasDeviceCacheEntry(ctx));
    // Once merged, not again.
    EXPECT_FALSE(InstMergeServerConfig(ctx));
}

TEST_F(PullTest, AServerPresetThatIsRefusedIsLeftAsItIsAndReported) {
    const std::u16string userIni = CfgGetDriverIniPath(ctx);
    Plant(userIni.c_str(), "[\\\\SRV\\Hall]\r\nDrvInstTime=20261213120000\r\n");
    ASSERT_TRUE(InstPullServerConfigFull(ctx));
    const std::u16string pulled = PullFolder() + u"\\user0004.zst";
    // Read before the loop overwrites the pulled file, since the last case is built from these
    // bytes. Its substr start is held to the file's size because a start past the end would throw.
    const std::string good = ReadHostFile(machine.Host(pulled));
    const std::string local = "[\\\\SRV\\Hall]\r\nthe user's own copy\r\n";
    // The random bytes are given with their length, 14, because they contain zeros: as a plain C
    // string they would end after three bytes.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"random bytes", std::string("\x9c\x01\xfe\x00\x7f[Hall\x00=\x13\xff", 14)},
        {"another model's header",
         "[Hall]\r\nZstVersion=322\r\nZstMachine=999\r\nZstLanguage=0\r\n"},
        {"first bytes flipped",
         std::string(64, '\xff') + good.substr(std::min<std::size_t>(64, good.size()))},
    };
    // Merging the downloaded lists works on files already in the pull folder, so no library is
    // loaded and only the server's printer name is filled in. Five characters are copied to take
    // the terminator along. Calling this step directly also lets it run once for each case, which
    // InstMergeServerConfig would not.
    ServerPullSession session{};
    std::char_traits<WCHAR>::copy(session.serverPrinter, u"Hall", 5);
    for (const Case& c : cases) {
        Plant(pulled.c_str(), c.bytes);
        Plant(u"C:\\_zelp\\user0004.zst", local);
        // Removed in each round, so that finding the file afterwards proves this round's merge
        // copied it and not an earlier one.
        std::remove(machine.Host(u"C:\\_zelp\\user0003.zst").c_str());
        std::vector<std::u16string> refused;
        ASSERT_TRUE(InstMergeDownloadedLists(&session, ctx, &refused)) << c.what;
        // The good preset is taken, the refused one left as it was and named.
        EXPECT_TRUE(Exists(u"C:\\_zelp\\user0003.zst")) << c.what;
        EXPECT_EQ(ReadHostFile(machine.Host(u"C:\\_zelp\\user0004.zst")), local) << c.what;
        // A refused preset is reported by its path in the pull folder, not by the local path it
        // would have gone to, and exactly once.
        EXPECT_EQ(std::count(refused.begin(), refused.end(), pulled), 1) << c.what;
        EXPECT_EQ(std::count(refused.begin(), refused.end(), PullFolder() + u"\\user0003.zst"), 0)
            << c.what;
    }
}

// The pulled cache has a section for another printer only. The merge takes the server's missing
// BidiFlag as "no device information" and removes the client's own entry, which is saved
// beforehand so that there is one to remove.
TEST_F(PullTest, ServerCacheWithoutBidiFlagClearsTheLocalSection) {
    ServerFile("KVBIDIFL.ini", "[Other]\r\nBidiFlag=1\r\n");
    ASSERT_TRUE(InstPullServerConfigFull(ctx));
    InstSaveDeviceCache(ctx);
    ASSERT_TRUE(InstHasDeviceCacheEntry(ctx));
    ASSERT_TRUE(InstMergeServerConfig(ctx));
    EXPECT_FALSE(InstHasDeviceCacheEntry(ctx));
}

TEST_F(PullTest, ActivePullKeepsTheDeviceQueryAway) {
    ASSERT_TRUE(InstPullServerConfigFull(ctx));
    Set(SettingItem::zdmTrayField0, 0);
    // Taken as a copy, because StgGetArea2 points into the live settings and comparing those with
    // themselves would prove nothing.
    const std::vector<BYTE> before(StgGetArea2(ctx), StgGetArea2(ctx) + StgArea2Size);
    // While a pull is in force the query reports success and leaves the settings area byte for
    // byte as it was.
    EXPECT_TRUE(InstQueryDevice(ctx, nullptr, kQuerySilent));
    EXPECT_EQ(std::vector<BYTE>(StgGetArea2(ctx), StgGetArea2(ctx) + StgArea2Size), before);
}

// The size asked for must equal the size stored: the four-byte value is refused for a request of 2
// and delivered for a request of 4, although the buffer has room for 8 both times.
TEST_F(PullTest, PrinterDataOfAnotherSizeIsIgnored) {
    std::u16string name = u"zdmTest";
    DWORD value = 7;
    HANDLE server = Open(u"\\\\SRV\\Hall");
    ASSERT_EQ(SetPrinterDataW(server, name.data(), REG_BINARY, reinterpret_cast<BYTE*>(&value), 4),
              0u);
    ClosePrinter(server);
    ServerPullSession session{};
    ASSERT_TRUE(InstLoadServerLibrary(&session, ctx));
    DWORD word = 0;
    // The session is filled by hand and connected through the library's own entry, standing in for
    // the steps a whole pull would take before it reads printer data.
    std::strcpy(session.serverText, "\\\\SRV");
    std::strcpy(session.serverPrinterAnsi, "Hall");
    session.serverKind = 18;
    ASSERT_EQ(session.connectEx(18, &session.connection, session.connectionText, session.serverText,
                                &word),
              0u);
    BYTE buffer[8] = {};
    DWORD type = 0, size = 0;
    EXPECT_FALSE(InstPullServerPrinterData(remote, name.c_str(), &type, buffer, 2, &size,
                                           REG_BINARY, &session));
    EXPECT_TRUE(InstPullServerPrinterData(remote, name.c_str(), &type, buffer, 4, &size, REG_BINARY,
                                          &session));
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(buffer[0], 7);
    // The disconnect entry belongs to the library, so the connection has to be closed before the
    // library is unloaded.
    session.disconnect(session.connection, session.connectionText, 18);
    InstUnloadServerLibrary(&session);
}

// On a later system the pull asks the driver's terminal-server test library,
// which answers from the machine's suite; without it no pull is possible.
TEST_F(PullTest, PullOnALaterSystemAsksTheTestLibrary) {
    WCHAR dir[MAX_PATH] = {};
    // The file name is joined straight onto this folder, so the folder has to come back with its
    // closing backslash.
    ASSERT_NE(CfgGetDriverDirectoryByHandle(remote, dir, MAX_PATH), nullptr);
    const std::string library = machine.Host(std::u16string(dir) + u"KVTSTEST.dll");
    std::filesystem::copy_file(std::string(ZELP_BINARY_DIR) + "/lib/libkvtstest.so", library,
                               std::filesystem::copy_options::overwrite_existing);
    // The order matters. The first case completes a pull, so the later two show that 0 wins over a
    // pull already recorded. The case without the library comes last because nothing puts the file
    // back.
    struct Case {
        bool terminalServer, installed;
        DWORD state;
    } cases[] = {{true, true, 2}, {false, true, 0}, {true, false, 0}};
    for (const Case& c : cases) {
        platform::MachineFacts facts;
        facts.osMajor = 6;
        facts.osMinor = 1;
        facts.terminalServer = c.terminalServer;
        machine.SetFacts(facts);
        CfgResetEnvironmentCache();
        if (!c.installed) {
            std::filesystem::remove(library);
        }
        EXPECT_EQ(InstGetServerPullState(ctx), c.state)
            << "terminal server " << c.terminalServer << " library " << c.installed << ": "
            << StateParts(std::u16string(dir) + u"KVTSTEST.dll");
        if (c.state == 2) {
            EXPECT_TRUE(InstPullServerConfigFull(ctx))
                << StateParts(std::u16string(dir) + u"KVTSTEST.dll");
            EXPECT_EQ(InstGetServerPullState(ctx), 1u);
            EXPECT_TRUE(Pulled("ZLSETTNG.ini"));
        }
    }
    // Drops the answers cached under this test's facts, so they do not outlive it.
    CfgResetEnvironmentCache();
}

} // namespace
} // namespace pull_test
} // namespace zelp::test
