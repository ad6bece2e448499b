// Sessions of the settings interface: version negotiation, opening and
// closing, the scratch slots of a session, last-error codes, and the item
// tables with their availability bitmaps and the caps frame.
#include "api/api_item_tables.h"
#include "api/api_session.h"
#include "config/cfg_files.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_stamp_list.h"
#include "context/context_open.h"
#include "platform/kernel/machine.h"
#include "tests/api/api_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace api_session_test {

namespace {

using zelp::api_test::ApiTest;

// Shared state is the point of this fixture: the version block outlives a test, so SetUp puts it
// back to its starting versions with empty availability bitmaps. Opened handles collect in one
// list, whose last entry is the session that DriverIni and several tests look at.
class ApiSessionTest : public ApiTest {
  protected:
    void SetUp() override {
        ApiTest::SetUp();
        *ApiGetVersionBlock() = ApiVersionBlock{{}, {}, kApiInitialVersion, kApiNewestVersion};
    }
    // Sessions still open are closed before the base class takes down its environment. Tests that
    // close a handle themselves clear the list.
    void TearDown() override {
        for (DWORD handle : handles) {
            ApiDisable(handle);
        }
        ApiTest::TearDown();
    }
    // A failed opening returns 0 and is kept out of the list, so handles.back() is the last
    // session that really opened.
    DWORD Enable() {
        const DWORD handle = ApiEnable(kPrinterAnsi);
        if (handle != 0) {
            handles.push_back(handle);
        }
        return handle;
    }
    // Only the ini file changes here; the offered version moves when ApiCheckApiVersion or
    // ApiEnable next reads it.
    void Offer(int version) {
        WriteModelIni("[ZUDAVAZ]\r\nZUDAVAZVer=" + std::to_string(version) + "\r\n");
    }
    // Needs an earlier successful Enable, since back() on an empty vector is undefined. A missing
    // key and an empty value both come back as an empty string.
    std::u16string DriverIni(const char16_t* key) {
        SettingContext* c = ApiGetSessionContext(handles.back());
        WCHAR value[MAX_PATH + 1] = {};
        CfgReadIniString(CfgGetPrinterName(c), key, u"", value, MAX_PATH + 1,
                         CfgGetDriverIniPath(c));
        return value;
    }
    static INT Current() { return ApiGetVersion(); }
    static INT Offered() { return ApiGetOfferedVersion(); }

    std::vector<DWORD> handles;
};

TEST_F(ApiSessionTest, OfferedVersionFromTheModelIni) {
    // No key: 3, and the current version follows.
    EXPECT_EQ(ApiCheckApiVersion(kPrinterAnsi), 3);
    EXPECT_EQ(Offered(), 3);
    EXPECT_EQ(Current(), 3);
    // Above the newest: 16, the current version stays.
    Offer(25);
    EXPECT_EQ(ApiCheckApiVersion(kPrinterAnsi), 16);
    EXPECT_EQ(Offered(), 16);
    // The check takes the smaller of the current and the offered version: 3 against 16 stays 3,
    // while 3 against 2 further down becomes 2.
    EXPECT_EQ(Current(), 3);
    // A negative value counts as 3; a small one lowers the current version.
    Offer(-5);
    EXPECT_EQ(ApiCheckApiVersion(kPrinterAnsi), 3);
    Offer(2);
    EXPECT_EQ(ApiCheckApiVersion(kPrinterAnsi), 2);
    EXPECT_EQ(Current(), 2);
    // No name: 0 and nothing changes.
    EXPECT_EQ(ApiCheckApiVersion(""), 0);
    EXPECT_EQ(ApiCheckApiVersion(nullptr), 0);
    // Still the 2 of the last check that had a printer name.
    EXPECT_EQ(Offered(), 2);
}

TEST_F(ApiSessionTest, InitNegotiatesDownOnly) {
    // No check or opening has run here, so the cap is the 16 of the fresh version block and a
    // client asking for 20 gets 16.
    ApiInitRecord record{0, 20};
    EXPECT_TRUE(ApiInit(1, &record));
    EXPECT_EQ(Current(), 16);
    record.clientVersion = 9;
    EXPECT_TRUE(ApiInit(1, &record));
    EXPECT_EQ(Current(), 9);
    // 12 differs from the current 9, so a refused call that stored it anyway would show. A first
    // argument of 0 and a null record are both refused.
    record.clientVersion = 12;
    EXPECT_FALSE(ApiInit(0, &record));
    EXPECT_EQ(Current(), 9);
    EXPECT_FALSE(ApiInit(1, nullptr));
    EXPECT_EQ(Current(), 9);
    record.clientVersion = -4; // counts as 3
    EXPECT_TRUE(ApiInit(1, &record));
    EXPECT_EQ(Current(), 3);
}

TEST_F(ApiSessionTest, EnableOpensAndDisableCloses) {
    Offer(16);
    EXPECT_EQ(ApiEnable(nullptr), 0u);
    EXPECT_EQ(ApiEnable(""), 0u);
    EXPECT_EQ(ApiEnable("No Such Printer"), 0u);
    const DWORD handle = Enable();
    ASSERT_NE(handle, 0u);
    SettingContext* c = ApiGetSessionContext(handle);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->work->contextKind & kKindApiSession, kKindApiSession);
    EXPECT_EQ(c->printer, nullptr); // no printer is held between calls
    ApiSession* session = ApiFindSession(handle);
    ASSERT_NE(session, nullptr);
    ASSERT_NE(session->state, nullptr);
    // 269 is the status item limit of version 16, although the current version is still 3 with a
    // limit of 35. The array therefore does not depend on the version at opening, and ApiInit may
    // raise it later.
    EXPECT_EQ(session->state->itemStateCount, 269u * 8);
    EXPECT_NE(session->chapters, nullptr);
    EXPECT_GE(session->chapterCapacity, 1u);
    // The current version was 3 at opening: no last error yet.
    EXPECT_EQ(ApiGetLastError(handle), -1);
    // The same open session starts to report errors once the version is raised; it does not have
    // to be reopened.
    ApiInitRecord record{0, 16};
    ApiInit(1, &record);
    EXPECT_EQ(ApiGetLastError(handle), 0);
    EXPECT_TRUE(ApiDisable(handle));
    // The handle is closed already, so TearDown must not find it in the list.
    handles.clear();
    EXPECT_EQ(ApiFindSession(handle), nullptr);
    EXPECT_EQ(ApiGetLastError(handle), -1);
    EXPECT_TRUE(ApiDisable(handle)); // a closed or unknown handle: 1
    EXPECT_TRUE(ApiDisable(0));
    EXPECT_EQ(ApiGetLastError(0), -1);
    EXPECT_EQ(ApiGetCaps(handle, 0, nullptr), -1); // a stale handle is refused
}

TEST_F(ApiSessionTest, LastErrorsFromVersionNine) {
    Offer(16);
    const DWORD handle = Enable();
    ASSERT_NE(handle, 0u);
    // 8 is the last version without error codes: both the set and the get refuse. The 0 read after
    // moving to 9 shows that the refused 7 was not stored.
    ApiInitRecord record{0, 8};
    ApiInit(1, &record);
    EXPECT_FALSE(ApiSetLastError(handle, 7));
    EXPECT_EQ(ApiGetLastError(handle), -1);
    record.clientVersion = 9;
    ApiInit(1, &record);
    EXPECT_EQ(ApiGetLastError(handle), 0);
    EXPECT_TRUE(ApiSetLastError(handle, 7));
    EXPECT_EQ(ApiGetLastError(handle), 7);
    EXPECT_FALSE(ApiSetLastError(0, 5));
    // System errors are mapped and stored at any version.
    SettingContext* c = ApiGetSessionContext(handle);
    // ApiStoreMappedLastError picks up the thread's system error, so it has to be set right before
    // the call. 102 maps to 0, which replaces the 7 stored above.
    SetLastError(102);
    ApiStoreMappedLastError(c);
    EXPECT_EQ(ApiGetLastError(handle), 0);
    record.clientVersion = 5;
    ApiInit(1, &record);
    SetLastError(999);
    ApiStoreMappedLastError(c);
    // At version 5 ApiGetLastError would answer -1, so the stored code is read from the session
    // state directly.
    EXPECT_EQ(ApiFindSession(handle)->state->lastError, 200u);
    // 102 is the one error here that maps to 0. System error 0 gives 200, the same code as the
    // unlisted 999 above.
    const struct {
        DWORD error;
        DWORD code;
    } cases[] = {{2, 200},  {5, 200},  {103, 200}, {14, 201},
                 {56, 201}, {10, 202}, {102, 0},   {0, 200}};
    for (const auto& c2 : cases) {
        EXPECT_EQ(ApiMapSystemError(c2.error), c2.code) << c2.error;
    }
    ApiStoreMappedLastError(nullptr); // no session: nothing
}

TEST_F(ApiSessionTest, TwoSessionsShareTheVersions) {
    Offer(16);
    const DWORD first = Enable();
    ASSERT_NE(first, 0u);
    ApiInitRecord record{0, 16};
    ApiInit(1, &record);
    EXPECT_EQ(ApiGetLastError(first), 0);
    // A second opening for a printer that offers 3 sets 3 for every session.
    Offer(3);
    // Opening repeats the version check, which lowers the shared current version from 16 to 3. The
    // first session stays open, but its error code can no longer be read because 3 is below 9.
    const DWORD second = Enable();
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);
    EXPECT_EQ(Current(), 3);
    EXPECT_EQ(ApiGetLastError(first), -1);
}

TEST_F(ApiSessionTest, QualitySlotOfTheSession) {
    Offer(16);
    // The work folder's driver ini names the first quality file.
    SettingContext* probe = StgOpenContext(printer, printer, nullptr, kKindApiSession);
    ASSERT_NE(probe, nullptr);
    const std::u16string section = CfgGetPrinterName(probe);
    const std::u16string ini = CfgGetDriverIniPath(probe);
    StgCloseContext(probe);
    StgFlushContextCaches(TRUE);
    CfgWriteIniString(section.c_str(), u"QualityList0", u"C:\\q\\user0001.zsq", ini.c_str());
    ASSERT_NE(Enable(), 0u);
    // Slot 128 takes the path of the first quality file with the last character of its base name
    // changed to y: user0001 becomes user000y.
    EXPECT_EQ(DriverIni(u"QualityList128"), u"C:\\q\\user000y.zsq");
    ApiDisable(handles.back());
    handles.clear();
    // Without a first quality file nothing is written.
    CfgWriteIniString(section.c_str(), u"QualityList0", nullptr, ini.c_str());
    // Slot 128 is removed as well; otherwise the name written by the first session would still be
    // there and the check below would prove nothing.
    CfgWriteIniString(section.c_str(), u"QualityList128", nullptr, ini.c_str());
    ASSERT_NE(Enable(), 0u);
    EXPECT_EQ(DriverIni(u"QualityList128"), u"");
}

TEST_F(ApiSessionTest, WatermarkSlotIsMadeOnce) {
    Offer(16);
    ASSERT_NE(Enable(), 0u);
    SettingContext* c = ApiGetSessionContext(handles.back());
    WCHAR section[64] = {};
    CfgFormatStampSection(section, 256, 0, c);
    WCHAR kind[16] = {};
    CfgReadIniString(section, u"zdmWmKind", u"", kind, 16, CfgGetDriverIniPath(c));
    // Opening the session has filled the slot; which kind it holds does not matter here.
    ASSERT_NE(kind[0], 0);
    // Changed by the first session, the slot is kept by the second.
    CfgWriteIniString(section, u"zdmWmKind", u"3", CfgGetDriverIniPath(c));
    // The first session stays open, and c still belongs to it. Had the second opening made the
    // slot again, the 3 written above would be lost.
    ASSERT_NE(Enable(), 0u);
    CfgReadIniString(section, u"zdmWmKind", u"", kind, 16, CfgGetDriverIniPath(c));
    EXPECT_EQ(std::u16string(kind), u"3");
}

// --- Item tables ------------------------------------------------------------------------

TEST(ApiItemTableTest, BitmapLayout) {
    // 64 bytes hold ids 1 to 512, highest bit first: id n is in byte (n - 1) / 8 under the mask
    // 0x80 >> ((n - 1) % 8). Id 257 gives byte 32 and mask 0x80; 513 would fall in byte 64. Id 0
    // has no bit and tests as false.
    BYTE bitmap[64] = {};
    ApiSetItemBit(bitmap, 1);
    ApiSetItemBit(bitmap, 9);
    ApiSetItemBit(bitmap, 257);
    ApiSetItemBit(bitmap, 513); // beyond the bitmap: ignored
    EXPECT_EQ(bitmap[0], 0x80);
    EXPECT_EQ(bitmap[1], 0x80);
    EXPECT_EQ(bitmap[32], 0x80);
    EXPECT_TRUE(ApiTestItemBit(bitmap, 257));
    EXPECT_FALSE(ApiTestItemBit(bitmap, 2));
    EXPECT_FALSE(ApiTestItemBit(bitmap, 0));
}

TEST(ApiItemTableTest, RecordsAndSwitches) {
    // These tests have no fixture, so the version is set by hand and put back at the end for the
    // tests that follow.
    ApiGetVersionBlock()->currentVersion = 16;
    const StatusItemRecord* paper = ApiFindStatusItem(7);
    ASSERT_NE(paper, nullptr);
    EXPECT_EQ(paper->level, 2u);
    EXPECT_EQ(paper->guardSetting, 8u);
    EXPECT_EQ(std::vector<WORD>(paper->relatedSettings, paper->relatedSettings + 4),
              (std::vector<WORD>{8, 10, 9, 0}));
    // A disabled item still has a record; callers must look at the enabled field and not only for
    // a null pointer.
    EXPECT_EQ(ApiFindStatusItem(37)->enabled, 0u);
    const StatusItemRecord* chapter = ApiFindStatusItem(67);
    EXPECT_EQ(chapter->level, 2u);
    EXPECT_EQ(chapter->guardSetting, 69u);
    EXPECT_EQ(chapter->relatedSettings[7], 1008);
    EXPECT_EQ(ApiFindStatusItem(260)->guardSetting, 178u);
    EXPECT_EQ(ApiFindStatusItem(260)->relatedSettings[0], 0);
    EXPECT_EQ(ApiFindStatusItem(66)->guardSetting, 0u);
    EXPECT_EQ(ApiFindStatusItem(80), nullptr); // beyond the table at version 16
    // Ids have gaps: 80 has no record, yet 260 and 269 do. The limit of 269 is thus the highest id
    // and not a count of records.
    EXPECT_EQ(ApiFindStatusItem(269)->id, 269u);
    EXPECT_EQ(ApiFindStatusItem(270), nullptr);
    EXPECT_EQ(ApiFindCapsItem(68)->enabled, 0u);
    EXPECT_EQ(ApiFindCapsItem(85)->guardSetting, 37u);
    EXPECT_EQ(ApiFindCapsItem(CapsItemId(CapsItem::Special))->id, CapsItemId(CapsItem::Special));
    EXPECT_EQ(ApiGetCapsItemLimit(2), 1u);
    const SwitchSettingRecord* row = nullptr;
    EXPECT_EQ(ApiFindItemSwitchSetting(12, &row), 65);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->flags, 3u);
    // row still points at the record of item 12, so the null afterwards shows that a miss clears
    // it.
    EXPECT_EQ(ApiFindItemSwitchSetting(22, &row), 0);
    EXPECT_EQ(row, nullptr);
    ApiGetVersionBlock()->currentVersion = 3;
    EXPECT_EQ(ApiFindStatusItem(36), nullptr); // above version 3's 35
    EXPECT_EQ(ApiGetStatusItemLimit(0), 35u);
    ApiGetVersionBlock()->currentVersion = 40; // above the table reads row 16
    EXPECT_EQ(ApiGetStatusItemLimit(1), 269u);
    ApiGetVersionBlock()->currentVersion = kApiInitialVersion;
}

TEST_F(ApiSessionTest, StatusBitmapByVersion) {
    Offer(16);
    const DWORD handle = Enable();
    ASSERT_NE(handle, 0u);
    // Never available: 37 (disabled), 44 (disabled), 263 (not supported).
    EXPECT_FALSE(ApiIsItemAvailable(kApiStatusItems, 37));
    EXPECT_FALSE(ApiIsItemAvailable(kApiStatusItems, 44));
    EXPECT_FALSE(ApiIsItemAvailable(kApiStatusItems, 263));
    EXPECT_TRUE(ApiIsItemAvailable(kApiStatusItems, 262));
    EXPECT_FALSE(ApiIsItemAvailable(kApiCapsItems, 273));
    EXPECT_TRUE(ApiIsItemAvailable(kApiCapsItems, CapsItemId(CapsItem::Special)));

    ApiInitRecord record{0, 5};
    ApiInit(1, &record);
    // The 0xEE filling makes bytes that the call leaves alone recognizable.
    std::vector<BYTE> bitmap(64, 0xEE);
    // A null buffer asks for the size only. 32 bytes cover ids up to 256, enough for version 5.
    EXPECT_EQ(ApiGetCaps(handle, 0, nullptr), 32);
    EXPECT_EQ(ApiGetCaps(handle, 0, bitmap.data()), 32);
    EXPECT_EQ(bitmap[4], 0xF0); // ids 33 to 36 of version 5
    EXPECT_EQ(bitmap[5], 0x00);
    EXPECT_EQ(bitmap[32], 0xEE); // nothing written past 32 bytes

    // From version 6 there are ids above 256, so the bitmap doubles to 64 bytes and a caller must
    // ask for the size again after a version change.
    record.clientVersion = 6;
    ApiInit(1, &record);
    EXPECT_EQ(ApiGetCaps(handle, 0, bitmap.data()), 64);
    EXPECT_EQ(bitmap[32] & 0x80, 0x80); // item 257
    // Item 37 is bit (37 - 1) % 8 = 4 of byte 4, mask 0x08. It stays clear because its record is
    // disabled.
    EXPECT_EQ(bitmap[4] & 0x08, 0x00);  // item 37

    // Availability was built for the offered version; the records follow
    // the current one.
    record.clientVersion = 10;
    ApiInit(1, &record);
    EXPECT_TRUE(ApiIsItemAvailable(kApiCapsItems, 100));
    EXPECT_EQ(ApiFindCapsItem(100), nullptr);
    EXPECT_EQ(ApiGetCaps(handle, 100, nullptr), 0);
    // A caps item whose record is not enabled answers 0; so does an
    // unavailable one.
    EXPECT_EQ(ApiGetCaps(handle, 59, nullptr), 0);
    EXPECT_EQ(ApiGetCaps(handle, 58, nullptr), 0);
    // A zero handle gives -1 for the bitmap and for a single item alike, unlike the 0 of an item
    // that is not available.
    EXPECT_EQ(ApiGetCaps(0, 0, nullptr), -1);
    EXPECT_EQ(ApiGetCaps(0, 5, nullptr), -1);
}

TEST(ApiItemTableTest, NothingIsAvailableBeforeAnyOpening) {
    *ApiGetVersionBlock() = ApiVersionBlock{{}, {}, kApiInitialVersion, kApiNewestVersion};
    EXPECT_FALSE(ApiIsItemAvailable(kApiStatusItems, 2));
    EXPECT_FALSE(ApiIsItemAvailable(kApiCapsItems, 1));
    // The special caps item is available even with empty bitmaps, so its answer does not come from
    // them.
    EXPECT_TRUE(ApiIsItemAvailable(kApiCapsItems, CapsItemId(CapsItem::Special)));
    BYTE supported[64] = {};
    // The supported items can be built without a session, into a buffer of the caller; the shared
    // version block is not needed for the result to be read.
    ApiBuildSupportedItems(kApiStatusItems, supported);
    EXPECT_TRUE(ApiTestItemBit(supported, 36));
    EXPECT_FALSE(ApiTestItemBit(supported, 37));
    EXPECT_FALSE(ApiTestItemBit(supported, 44));
    EXPECT_FALSE(ApiTestItemBit(supported, 263));
    ApiBuildSupportedItems(kApiCapsItems, supported);
    EXPECT_FALSE(ApiTestItemBit(supported, 58));
    EXPECT_FALSE(ApiTestItemBit(supported, 68));
    EXPECT_TRUE(ApiTestItemBit(supported, 282));
}

} // namespace

} // namespace api_session_test
