// Install records: the version compare, the record writer (terminal-server
// mode only) and the state table of the first-use comparison.
#include "build_paths.h"
#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "install/inst_first_use.h"
#include "platform/kernel/file.h"
#include "tests/install/install_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace zelp::test {
namespace {

TEST(InstallVersionTest, SplitAndCompare) {
    struct Case {
        const char16_t* version;
        const char16_t* reference;
        bool older;
    } cases[] = {
        {u"8.62", u"9.10", true},       {u"9.10", u"9.9", false}, {u"9.9", u"9.10", true},
        {u"9.10", u"9.10", false},      {u"", u"8.62", true},     {u"10", u"9.99", false},
        {u"1.2.3", u"1.2.4", true},     // split at the last point: 1 and 3 against 1 and 4
        {u"99999.1", u"65535.2", true}, // saturates at 16 bits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InstIsVersionOlder(c.version, c.reference), c.older ? TRUE : FALSE)
            << std::string(c.version, c.version + std::char_traits<char16_t>::length(c.version));
    }
    WORD major = 0, minor = 0;
    InstSplitVersion(u"8.62", &major, &minor);
    EXPECT_EQ(major, 8);
    EXPECT_EQ(minor, 62);
    InstSplitVersion(nullptr, &major, &minor);
    EXPECT_EQ(major, 0);
    EXPECT_EQ(minor, 0);
}

TEST(InstallVersionTest, TimeIsFourteenDigits) {
    SYSTEMTIME t{};
    t.wYear = 2024;
    t.wMonth = 3;
    t.wDay = 5;
    t.wHour = 7;
    t.wMinute = 8;
    t.wSecond = 9;
    WCHAR text[kInstTimeChars + 1];
    InstFormatInstallTime(&t, text);
    EXPECT_EQ(std::u16string(text), u"20240305070809");
}

class InstallRecordsTest : public InstallTest {
  protected:
    void TerminalServer(bool on) {
        platform::MachineFacts facts = platform::Facts();
        facts.terminalServer = on;
        // A server of the NT 5.2 family answers from its own suite: no test
        // library of the driver is asked.  A later system asks the driver's
        // test library, which answers from the same suite.
        facts.osMajor = later_ ? 6 : 5;
        facts.osMinor = later_ ? 1 : 2;
        machine.SetFacts(facts);
        CfgResetEnvironmentCache();
        if (later_) {
            WCHAR dir[MAX_PATH] = {};
            ASSERT_NE(CfgGetDriverDirectoryByHandle(local, dir, MAX_PATH), nullptr);
            std::filesystem::copy_file(std::string(ZELP_BINARY_DIR) + "/lib/libkvtstest.so",
                                       machine.Host(std::u16string(dir) + u"KVTSTEST.dll"),
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
    // Outside terminal-server mode no record is written and no comparison made.
    void CheckNothingIsWritten() {
        TerminalServer(false);
        EXPECT_TRUE(InstWriteInstallRecord(local, kInstTypeSetup, kInstRecordMachineFirst));
        EXPECT_EQ(Ini(u"Office", kInstRecordTime, MachineIni().c_str()), u"<missing>");
        // The first-use check goes on without comparing anything.
        EXPECT_TRUE(InstSyncInstallState(local));
        EXPECT_FALSE(InstGetFirstUseReport()->compared);
        EXPECT_FALSE(Exists(UserIni()));
    }
    // A new user of a terminal server gets the machine's data at first use.
    void CheckFirstUseCopies() {
        TerminalServer(true);
        PlantLists(2, 1);
        ASSERT_TRUE(InstWriteInstallRecord(local, kInstTypeSetup, kInstRecordMachine));
        ASSERT_FALSE(Exists(UserIni()));
        EXPECT_TRUE(InstSyncInstallState(local));
        const InstFirstUseReport* r = InstGetFirstUseReport();
        EXPECT_TRUE(r->compared);
        EXPECT_EQ(r->recordState, kInstStateNoUserIni);
        EXPECT_EQ(r->copiedFiles, 4); // the ini, two presets and a quality
        ASSERT_TRUE(Exists(UserIni()));
        const std::u16string preset = Ini(u"Office", u"PresetList1", UserIni().c_str());
        EXPECT_NE(preset.find(u"P1.zst"), std::u16string::npos);
        EXPECT_NE(preset, u"C:\\_zelp\\P1.zst");
        EXPECT_TRUE(Exists(preset));
        // The user now has the machine's record: nothing more to do.
        EXPECT_EQ(State(), kInstStateCurrent);
    }
    bool later_ = false; // Windows Vista or later
    std::u16string UserIni() {
        WCHAR path[MAX_PATH + 1] = {};
        EXPECT_TRUE(CfgGetDriverIniPathByHandle(path, MAX_PATH + 1, 1, local));
        return path;
    }
    std::u16string MachineIni() {
        WCHAR path[MAX_PATH + 1] = {};
        EXPECT_TRUE(CfgGetDriverIniPathByHandle(path, MAX_PATH + 1, 0, local));
        return path;
    }
    void Record(const std::u16string& ini, const char* time, const char* first, const char* type,
                const char* version) {
        std::string text = "[Office]\r\n";
        if (*time) {
            text += std::string("DrvInstTime=") + time + "\r\n";
        }
        if (*first) {
            text += std::string("DrvFirstInstTime=") + first + "\r\n";
        }
        if (*type) {
            text += std::string("DrvInstType=") + type + "\r\n";
        }
        if (*version) {
            text += std::string("DrvInstVersion=") + version + "\r\n";
        }
        Plant(ini.c_str(), text);
    }
    WORD State() {
        WORD state = 0xFFFF;
        EXPECT_TRUE(InstCompareInstallRecordsByHandle(local, &state));
        return state;
    }
    void TearDown() override {
        TerminalServer(false);
        InstallTest::TearDown();
    }
};

TEST_F(InstallRecordsTest, NothingIsWrittenOutsideTerminalServerMode) {
    CheckNothingIsWritten();
}

TEST_F(InstallRecordsTest, WriterKeepsTimeTypeAndVersion) {
    TerminalServer(true);
    ASSERT_TRUE(InstWriteInstallRecord(local, kInstTypeSetup, kInstRecordMachineFirst));
    InstallRecord r{};
    InstReadInstallRecord(MachineIni().c_str(), u"Office", &r);
    EXPECT_EQ(std::u16string(r.time), u"20240305102030");
    EXPECT_EQ(std::u16string(r.firstTime), u"20240305102030");
    EXPECT_EQ(r.type, kInstTypeSetup);
    EXPECT_EQ(std::u16string(r.version), InstBuildVersionText());
    // The user's record lives in the user's folder, made by the first copy.
    ASSERT_TRUE(InstCopyMachineDataToUser(local));
    ASSERT_TRUE(InstWriteInstallRecord(local, kInstTypeUpgrade, kInstRecordUser));
    InstReadInstallRecord(UserIni().c_str(), u"Office", &r);
    EXPECT_EQ(r.type, kInstTypeUpgrade);
}

TEST_F(InstallRecordsTest, RecordStateTable) {
    TerminalServer(true);
    const std::string build(InstBuildVersionText(),
                            InstBuildVersionText() +
                                std::char_traits<char16_t>::length(InstBuildVersionText()));
    struct Case {
        const char* userTime;
        const char* userVersion;
        const char* machineTime;
        const char* machineFirst;
        const char* machineType;
        DWORD adminChange;
        WORD state;
    } cases[] = {
        {"20240101000000", "", "20240101000000", "", "2", 0, kInstStateCurrent},
        {"20240102000000", "", "20240101000000", "", "2", 0, kInstStateCurrent},
        {"", "", "20240101000000", "", "1", 0, kInstStateNoUserRecord},
        {"", "", "", "", "", 0, kInstStateUpgrade},
        {"20240101000000", "1.00", "20240102000000", "", "2", 1, kInstStateSetupAgain},
        {"20240101000000", "1.00", "20240102000000", "20240103000000", "2", 0,
         kInstStateSetupAgain},
        {"20240101000000", "1.00", "20240102000000", "", "1", 0, kInstStateSetupAgain},
        {"20240101000000", "1.00", "20240102000000", "", "2", 0, kInstStateUpgrade},
        {"20240101000000", build.c_str(), "20240102000000", "", "2", 0, kInstStateCurrent},
    };
    for (const Case& c : cases) {
        Record(UserIni(), c.userTime, "", "", c.userVersion);
        Record(MachineIni(), c.machineTime, c.machineFirst, c.machineType, "");
        PutU32(u"AdminChange", c.adminChange);
        EXPECT_EQ(State(), c.state)
            << c.userTime << " / " << c.machineTime << " type " << c.machineType;
    }
    ASSERT_TRUE(DeleteFileW(UserIni().c_str()));
    EXPECT_EQ(State(), kInstStateNoUserIni);
}

TEST_F(InstallRecordsTest, FirstUseCopiesTheMachineDataToANewUser) {
    CheckFirstUseCopies();
}

// The same on a later system, where the driver's test library answers.
class InstallRecordsLaterTest : public InstallRecordsTest {
  protected:
    void SetUp() override {
        later_ = true;
        InstallRecordsTest::SetUp();
    }
};

TEST_F(InstallRecordsLaterTest, NothingIsWrittenOutsideTerminalServerMode) {
    CheckNothingIsWritten();
}

TEST_F(InstallRecordsLaterTest, FirstUseCopiesTheMachineDataToANewUser) {
    CheckFirstUseCopies();
}

} // namespace
} // namespace zelp::test

namespace zelp::test {
namespace {

TEST_F(InstallRecordsTest, AConnectionIsSetUpOnceThenRefreshedOnAVersionChange) {
    WCHAR path[MAX_PATH + 1] = {};
    ASSERT_TRUE(CfgGetDriverIniPathByHandle(path, MAX_PATH + 1, 0, remote));
    const std::u16string ini = path;
    const char16_t* name = u"\\\\SRV\\Hall";
    EXPECT_TRUE(InstSyncInstallState(remote));
    EXPECT_TRUE(InstGetFirstUseReport()->connectionSetup);
    EXPECT_EQ(Ini(name, kInstRecordVersion, ini.c_str()), InstBuildVersionText());
    // Once the set-up is recorded, a first use with the same version does
    // nothing and one after a version change installs the files again.
    PutIni(name, u"BatchInstallDone", u"1", ini.c_str());
    EXPECT_TRUE(InstSyncInstallState(remote));
    EXPECT_FALSE(InstGetFirstUseReport()->connectionSetup);
    EXPECT_FALSE(InstGetFirstUseReport()->connectionFiles);
    PutIni(name, kInstRecordVersion, u"8.10", ini.c_str());
    EXPECT_TRUE(InstSyncInstallState(remote));
    EXPECT_FALSE(InstGetFirstUseReport()->connectionSetup);
    EXPECT_TRUE(InstGetFirstUseReport()->connectionFiles);
    EXPECT_EQ(Ini(name, kInstRecordVersion, ini.c_str()), InstBuildVersionText());
    // Without the connection check (the capability query) nothing of it runs.
    PutIni(name, kInstRecordVersion, u"8.10", ini.c_str());
    EXPECT_TRUE(InstSyncInstallStateEx(remote, 0, nullptr));
    EXPECT_FALSE(InstGetFirstUseReport()->connectionFiles);
}

} // namespace
} // namespace zelp::test
