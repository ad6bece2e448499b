// The settings-file status item: loading a saved settings file into the
// session, the locked settings a file must keep, and the preset name and
// comment a trial load reports.
#include "api/api_status_handlers.h"
#include "config/cfg_settings_file.h"
#include "config/cfg_settings_file_check.h"
#include "platform/kernel/profile.h"
#include "tests/api/api_status_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace api_status_file_test {

namespace {

using zelp::api_test::ApiStatusTest;

constexpr DWORD kFile = 1;
constexpr const char* kPath = "C:\\Windows\\Temp\\office.zst";
constexpr const char16_t* kWidePath = u"C:\\Windows\\Temp\\office.zst";

class ApiFileStatusTest : public ApiStatusTest {
  protected:
    void SetUp() override {
        ApiStatusTest::SetUp();
        Put(SettingItem::zdmPrnMethod, 0);
        // The session's settings, saved as a settings file.
        ApiSessionPrinter printer(session);
        ASSERT_TRUE(CfgSaveSettingsFile(session->printer, kWidePath, kCfgSfWrite, session));
    }
    // A key of the printer's section and of the driver's section (which a
    // load of the file reads).
    // A key changed by hand; the file then has no check line, as an older
    // version's.
    void Key(const char16_t* key, const char16_t* value) {
        ASSERT_TRUE(CfgWriteIniString(CfgGetPrinterName(session), key, value, kWidePath));
        ASSERT_TRUE(CfgWriteIniString(CfgGetDriverName(session), key, value, kWidePath));
        for (const WCHAR* section : {CfgGetPrinterName(session), CfgGetDriverName(session)})
            WritePrivateProfileStringW(section, kCfgZstCheckKey, nullptr, kWidePath);
    }
    static SettingsFileStatusRecord Named(const char* path) {
        SettingsFileStatusRecord r{};
        r.revision = 1;
        std::snprintf(r.fileName, sizeof(r.fileName), "%s", path);
        return r;
    }
};

TEST_F(ApiFileStatusTest, RecordSize) {
    EXPECT_EQ(Get(kFile, nullptr), 824);
}

TEST_F(ApiFileStatusTest, NamesThatAreRefused) {
    for (const char* name : {"", "office.zst", "C:office.zst", "C:\\Windows\\Temp\\none.zst"}) {
        SettingsFileStatusRecord r = Named(name);
        EXPECT_EQ(Get(kFile, &r), -1) << name;
        EXPECT_EQ(LastError(), 10) << name;
        EXPECT_EQ(Set(kFile, &r), -1) << name;
        EXPECT_EQ(LastError(), 10) << name;
    }
    SettingsFileStatusRecord r = Named(kPath);
    std::memset(r.fileName, 'C', sizeof(r.fileName)); // no end within the field
    EXPECT_EQ(Set(kFile, &r), -1);
    EXPECT_EQ(LastError(), 10);
}

TEST_F(ApiFileStatusTest, LoadsTheFile) {
    const LONG_PTR copies = Setting(SettingItem::dmCopies);
    Key(u"dmCopies", copies == 3 ? u"4" : u"3");
    SettingsFileStatusRecord r = Named(kPath);
    ASSERT_EQ(SetAndVerify(kFile, &r), 1);
    EXPECT_EQ(Setting(SettingItem::dmCopies), copies == 3 ? 4 : 3);
}

TEST_F(ApiFileStatusTest, StoredJobsKeepTheirSettings) {
    Put(SettingItem::zdmPrnMethod, 3);
    SettingsFileStatusRecord r = Named("C:\\Windows\\Temp\\none.zst");
    EXPECT_EQ(Set(kFile, &r), -1);
    EXPECT_EQ(LastError(), 7); // refused before the file is looked at
}

TEST_F(ApiFileStatusTest, LockedTrayMustBeKept) {
    const LONG_PTR source = Setting(SettingItem::dmDefaultSource);
    Key(u"dmDefaultSource", source == 7 ? u"8" : u"7");
    Put(SettingItem::zdmLock000InfoBitTray, 1); // the tray lock
    SettingsFileStatusRecord r = Named(kPath);
    EXPECT_EQ(Set(kFile, &r), -1);
    EXPECT_EQ(Setting(SettingItem::dmDefaultSource), source);
    Put(SettingItem::zdmLock000InfoBitTray, 0);
    EXPECT_EQ(Set(kFile, &r), 1);
}

TEST_F(ApiFileStatusTest, ReportsNameAndCommentWithoutLoading) {
    const LONG_PTR copies = Setting(SettingItem::dmCopies);
    Key(u"dmCopies", copies == 3 ? u"4" : u"3");
    Key(u"wdmPresetName", u"Monthly");
    Key(u"wdmPresetComment", u"two\\nlines, one \\ alone");
    SettingsFileStatusRecord r = Named(kPath);
    ASSERT_EQ(Get(kFile, &r), 824);
    EXPECT_STREQ(r.presetName, "Monthly");
    EXPECT_STREQ(r.presetComment, "two\r\nlines, one \\ alone");
    EXPECT_STREQ(r.fileName, kPath);
    EXPECT_EQ(Setting(SettingItem::dmCopies), copies);
}

} // namespace

} // namespace api_status_file_test
