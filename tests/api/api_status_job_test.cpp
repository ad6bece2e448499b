// The job type, user id and job action status items: the record, the tests
// of each job type with their error codes, the revision masks and what the
// getter writes.
#include "api/api_status_handlers.h"
#include "tests/api/api_status_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace api_status_job_test {

namespace {

using zelp::api_test::ApiStatusTest;

// The two numbers pick the record that Get, Set and Verify exchange: item 10 takes a
// JobTypeStatusRecord, item 26 a UserIdStatusRecord.
constexpr DWORD kJobType = 10;
constexpr DWORD kUserId = 26;

// Starting point of the job tests: values pass the value check, the job is a normal one and no
// watermark is on. A test then fills one record with Job, sends it with Set, and checks the
// answer, the error code and the setting that was written. Because the value check agrees to
// everything, a refusal here comes from the handler's own rules.
class ApiJobStatusTest : public ApiStatusTest {
  protected:
    // The two settings decide later results, so they are put to 0 for each test. A watermark left
    // at 1 would refuse the type 7 job of OverlayJobs.
    void SetUp() override {
        ApiStatusTest::SetUp();
        AllowAll();
        Put(SettingItem::zdmPrnMethod, 0);
        Put(SettingItem::zdmFuncSelectWaterMark, 0);
    }
    // The record is zeroed first, so text fields a test does not fill are empty and terminated.
    // The user id is filled even when its bit is missing from fields; tests that need a bad id
    // overwrite it afterwards. Revision 3 is the longest form, 484 bytes.
    static JobTypeStatusRecord Job(DWORD type, DWORD fields, DWORD revision = 3) {
        JobTypeStatusRecord r{};
        r.revision = revision;
        r.jobType = type;
        r.fields = fields;
        std::strcpy(r.userId, "kim01");
        return r;
    }
};

// The sample printer as it ships: the value check asks its description.
class ApiSampleJobStatusTest : public ApiJobStatusTest {
  protected:
    // The hook is cleared after the parent's SetUp, because AllowAll in there would otherwise
    // leave it accepting everything and the printer's description would not be asked.
    void SetUp() override {
        ApiJobStatusTest::SetUp();
        DscNodeQueryPeers().itemValueAllowed = nullptr;
    }
};

TEST_F(ApiSampleJobStatusTest, TheSampleTakesItsPrintTypes) {
    JobTypeStatusRecord locked = Job(1, kJobFieldUserId | kJobFieldJobPassword);
    std::strcpy(locked.jobPassword, "1234");
    ASSERT_EQ(Set(kJobType, &locked), 1);
    EXPECT_EQ(Verify(kJobType, &locked), 1);
    EXPECT_EQ(Setting(SettingItem::zdmPrnMethod), 1);
    JobTypeStatusRecord proof = Job(2, kJobFieldUserId);
    ASSERT_EQ(Set(kJobType, &proof), 1);
    EXPECT_EQ(Setting(SettingItem::zdmPrnMethod), 2);
    // Saving on the printer's disk is no print type of the sample.
    JobTypeStatusRecord save = Job(9, kJobFieldUserId | kJobFieldSavePassword);
    std::strcpy(save.savePassword, "12345678");
    // The refusal must come before the write: the method stays at 2 from the proof job and does
    // not become 9.
    EXPECT_EQ(Set(kJobType, &save), -1);
    EXPECT_EQ(LastError(), 7);
    EXPECT_EQ(Setting(SettingItem::zdmPrnMethod), 2);
    JobTypeStatusRecord normal = Job(0, 0);
    ASSERT_EQ(Set(kJobType, &normal), 1);
    EXPECT_EQ(Setting(SettingItem::zdmPrnMethod), 0);
}

// With a null record Get writes nothing and answers the size the caller has to provide. The job
// record grows with its revision, by 16 bytes from 1 to 2 and by 76 from 2 to 3.
TEST_F(ApiJobStatusTest, RecordSizesByRevision) {
    EXPECT_EQ(Get(kJobType, nullptr, 1), 392);
    EXPECT_EQ(Get(kJobType, nullptr, 2), 408);
    EXPECT_EQ(Get(kJobType, nullptr, 3), 484);
    EXPECT_EQ(Get(kUserId, nullptr), 392);
    EXPECT_EQ(Get(30, nullptr), 32);
}

TEST_F(ApiJobStatusTest, PasswordFaultsAndTheirCodes) {
    struct Case {
        DWORD type;
        DWORD fields;
        const char* password; // into the field the bit names
        INT answer;
        INT error;
    };
    // The rows share one session and depend on their order. The accepted "1234" row expects error
    // 7, which is the code of the "12a4" refusal above it, since a success is not expected to
    // clear the last error. Moving rows can therefore change the expected codes.
    const Case cases[] = {
        {1, kJobFieldUserId | kJobFieldJobPassword, "12a4", -1, 7},
        {1, kJobFieldUserId | kJobFieldJobPassword, "1234", 1, 7},
        {1, kJobFieldUserId | kJobFieldJobPasswordLong, "123456", -1, 7}, // above the limit 4
        {9, kJobFieldUserId | kJobFieldSavePassword, "12a4", -1, 11},
        {9, kJobFieldUserId | kJobFieldSavePassword, "123", -1, 7},
        {9, kJobFieldUserId | kJobFieldSavePassword, "12345678", 1, 7}, // no limit for saves
        {3, kJobFieldStoredPasswordLong, "123456", -1, 7},
        {3, kJobFieldStoredPasswordLong, "", 1, 7},
        {3, kJobFieldStoredPassword, "4321", 1, 7},
    };
    for (const Case& c : cases) {
        JobTypeStatusRecord r = Job(c.type, c.fields);
        char* field = (c.fields & kJobFieldJobPassword) != 0       ? r.jobPassword
                      : (c.fields & kJobFieldJobPasswordLong) != 0 ? r.jobPasswordLong
                      : (c.fields & kJobFieldStoredPassword) != 0  ? r.storedPassword
                                                                   : r.storedPasswordLong;
        std::strcpy(field, c.password);
        EXPECT_EQ(Set(kJobType, &r), c.answer) << c.type << " " << c.password;
        EXPECT_EQ(LastError(), c.error) << c.type << " " << c.password;
        // A refused record has left nothing to compare, so the setting is read back for accepted
        // rows alone.
        if (c.answer == 1) {
            EXPECT_EQ(Verify(kJobType, &r), 1);
            EXPECT_EQ(Setting(SettingItem::zdmPrnMethod), static_cast<LONG_PTR>(c.type));
        }
    }
}

TEST_F(ApiJobStatusTest, UserIdsAndNames) {
    JobTypeStatusRecord r = Job(8, kJobFieldUserId | kJobFieldHoldDocument);
    // The same bad id gives a different code by job type: 11 for type 8 here, 7 for type 1 below.
    std::strcpy(r.userId, "kim-01");
    EXPECT_EQ(Set(kJobType, &r), -1);
    EXPECT_EQ(LastError(), 11);
    r = Job(1, kJobFieldUserId | kJobFieldJobPassword);
    std::strcpy(r.userId, "kim-01");
    std::strcpy(r.jobPassword, "1234");
    EXPECT_EQ(Set(kJobType, &r), -1);
    EXPECT_EQ(LastError(), 7);
    r = Job(3, kJobFieldUserId | kJobFieldOwnerName);
    std::strcpy(r.ownerName, "a\"b");
    EXPECT_EQ(Set(kJobType, &r), -1);
    r = Job(1, kJobFieldUserId | kJobFieldJobPassword);
    // Each byte is an allowed letter, so the missing terminator is the reason left to refuse. The
    // setter has to stop looking at the end of the field.
    std::memset(r.userId, 'k', sizeof(r.userId)); // no end within the field
    std::strcpy(r.jobPassword, "1234");
    EXPECT_EQ(Set(kJobType, &r), -1);
    // Types 4, 6 and above 10 are refused.
    for (DWORD type : {4u, 6u, 11u}) {
        // No field bits are set, so the type alone must cause the refusal; type 0 with the same
        // empty fields is accepted.
        r = Job(type, 0);
        EXPECT_EQ(Set(kJobType, &r), -1) << type;
    }
}

TEST_F(ApiJobStatusTest, RevisionMasksLaterFields) {
    // At revision 1 the hold document bit does not exist: a quote in the
    // name is not tested, and the name is not written.
    Put(SettingItem::zdmDocumentName, 0);
    JobTypeStatusRecord r = Job(8, kJobFieldUserId | kJobFieldHoldDocument, 1);
    std::strcpy(r.documentName, "a\"b");
    EXPECT_EQ(Set(kJobType, &r), 1);
    EXPECT_EQ(Text(206), "");
    EXPECT_EQ(Text(202), "kim01");
    // The same record at revision 3 is refused for its quote, which shows that the earlier success
    // came from the mask and not from a lenient name check.
    r.revision = 3;
    EXPECT_EQ(Set(kJobType, &r), -1);
    EXPECT_EQ(LastError(), 11);
}

TEST_F(ApiJobStatusTest, StoredJobReadBack) {
    JobTypeStatusRecord r = Job(3, kJobFieldUserId | kJobFieldOwnerName | kJobFieldDocumentName |
                                       kJobFieldStoredPasswordLong);
    std::strcpy(r.ownerName, "Kim");
    std::strcpy(r.documentName, "Report");
    std::strcpy(r.storedPasswordLong, "2468");
    ASSERT_EQ(Set(kJobType, &r), 1);
    // Set reaches beyond the session: the job type is also stored as text in the printer's driver
    // ini.
    EXPECT_EQ(DriverIni(CfgGetPrinterName(session), u"PrnMethod"), u"3");

    JobTypeStatusRecord back{};
    EXPECT_EQ(Get(kJobType, &back, 3), 484);
    EXPECT_EQ(back.jobType, 3u);
    // The stored password is flagged as set, and handed out nowhere.
    EXPECT_EQ(back.fields, 0x7FF9u & ~(kJobFieldJobPassword | kJobFieldJobPasswordLong));
    EXPECT_STREQ(back.userId, "kim01");
    EXPECT_STREQ(back.ownerName, "Kim");
    EXPECT_STREQ(back.documentName, "Report");
    EXPECT_STREQ(back.storedPasswordLong, "");
    EXPECT_STREQ(back.storedPassword, "");
    // One document name serves both fields; no save name was ever set.
    EXPECT_STREQ(back.saveDocumentName, "Report");
    EXPECT_STREQ(back.savePassword, "");
    EXPECT_STREQ(back.printSavePassword, "");
}

TEST_F(ApiJobStatusTest, OlderRecordsAreWrittenOnlyToTheirSize) {
    for (DWORD revision : {1u, 2u}) {
        // The buffer is filled with 0xEE as a guard. At revision 1 the bytes from 392 on must keep
        // that value, at revision 2 those from 408 on; a getter writing the full record would
        // overrun the smaller buffer of an older caller.
        std::vector<BYTE> bytes(sizeof(JobTypeStatusRecord), 0xEE);
        const INT size = Get(kJobType, bytes.data(), revision);
        ASSERT_EQ(size, revision == 1 ? 392 : 408);
        for (std::size_t i = static_cast<std::size_t>(size); i < bytes.size(); ++i) {
            ASSERT_EQ(bytes[i], 0xEE) << "revision " << revision << " byte " << i;
        }
        // The flags sit at byte 8, behind revision and job type, and are copied out because the
        // buffer is plain bytes.
        DWORD fields = 0;
        std::memcpy(&fields, bytes.data() + 8, 4);
        // No password is set: no password flag.
        EXPECT_EQ(fields, 0x79u);
    }
}

TEST_F(ApiJobStatusTest, OverlayJobs) {
    JobTypeStatusRecord r = Job(7, kJobFieldOverlayPath);
    std::strcpy(r.overlayPath, "C:\\Windows\\Temp\\form.txt");
    EXPECT_EQ(Set(kJobType, &r), -1); // not an overlay file
    std::strcpy(r.overlayPath, "C:\\Windows\\Temp\\form.zpo");
    // The path is now acceptable, so the watermark is the one reason left to refuse; turning it
    // off lets the same record through.
    Put(SettingItem::zdmFuncSelectWaterMark, 1);
    EXPECT_EQ(Set(kJobType, &r), -1); // a watermark is on
    Put(SettingItem::zdmFuncSelectWaterMark, 0);
    ASSERT_EQ(Set(kJobType, &r), 1);
    EXPECT_EQ(Text(953), "C:\\Windows\\Temp\\form.zpo");
    // A merge file name must be a plain name.
    r = Job(5, kJobFieldMergeFile);
    std::strcpy(r.mergeFileName, "a\\b");
    EXPECT_EQ(Set(kJobType, &r), -1);
    std::strcpy(r.mergeFileName, "letters");
    EXPECT_EQ(Set(kJobType, &r), 1);
    EXPECT_EQ(Text(205), "letters");
}

TEST_F(ApiJobStatusTest, UserIdItem) {
    UserIdStatusRecord r{};
    Put(SettingItem::zdmPrnMethod, 0);
    EXPECT_EQ(Set(kUserId, &r), 1); // empty while the job is a normal one
    // The record is still empty; the changed print method alone turns the answer from 1 to -1.
    Put(SettingItem::zdmPrnMethod, 1);
    EXPECT_EQ(Set(kUserId, &r), -1); // a locked print needs an owner
    std::strcpy(r.userId, "ab_c");
    EXPECT_EQ(Set(kUserId, &r), -1);
    std::strcpy(r.userId, "abc9");
    EXPECT_EQ(Set(kUserId, &r), 1);
    UserIdStatusRecord back{};
    EXPECT_EQ(Get(kUserId, &back), 392);
    EXPECT_STREQ(back.userId, "abc9");
    // The getter flags the id as present, although the record handed in was all zero.
    EXPECT_EQ(back.fields, 1u);
}

TEST_F(ApiJobStatusTest, ActionsWriteTheActionWord) {
    StatusValueRecord r{1, 1, {}};
    ASSERT_EQ(SetAndVerify(30, &r), 1);
    EXPECT_EQ(Setting(SettingItem::zdmActionProof), 1);
    EXPECT_NE(DriverIni(CfgGetPrinterName(session), u"zdmAction"), u"");
    StatusValueRecord back{};
    EXPECT_EQ(Get(30, &back), 32);
    EXPECT_EQ(back.value, 1u);
    // The hook's 3 is not zero but still has to refuse the value, so the setter must look for the
    // answer 1 and not for any nonzero answer.
    DscNodeQueryPeers().itemValueAllowed = [](DWORD, LONG_PTR, SettingContext*) -> INT {
        return 3; // no description node
    };
    EXPECT_EQ(Set(31, &r), -1);
}

} // namespace

} // namespace api_status_job_test
