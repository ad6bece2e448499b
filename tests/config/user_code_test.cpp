// The logged user code from printer data and from the user's own user ini.
#include "config/cfg_job_control.h"
#include "config/cfg_locks.h"
#include "config/cfg_user_code.h"
#include "platform/kernel/file.h"
#include "platform/kernel/machine.h"
#include "tests/config/stored_fixture.h"

#include <functional>

namespace zelp::test {
namespace user_code_test {
namespace {

// Tests here share one printer and one user ini, so each case has to remove what an earlier one
// left before it can say where a code came from.
class UserCodeTest : public StoredItemsTest {
  protected:
    // The buffer is zeroed first, so the result is an empty string if the call writes no text.
    std::u16string Code() {
        WCHAR buffer[16] = {};
        StgGetItemText(ctx, Item(kItemLogCode), buffer);
        return buffer;
    }
    // Copies the current facts and changes only the name, so the rest of the simulated machine
    // stays as it was. The cache reset comes after SetFacts, so that nothing remembered for the
    // previous user answers for the new one.
    void BecomeUser(const char16_t* name) {
        platform::MachineFacts facts = platform::Facts();
        facts.userName = name;
        machine.SetFacts(facts);
        CfgResetEnvironmentCache();
    }
    // A failed path gives a visible marker instead of an empty string, because some tests expect
    // u"" for a missing entry and would otherwise pass without having read an ini at all.
    std::u16string UserIni(const char16_t* section, const char16_t* key) {
        WCHAR path[MAX_PATH + 1] = {};
        if (!CfgMakeUserCodeIniPath(path, MAX_PATH + 1)) {
            return u"<no path>";
        }
        return IniValue(section, key, path);
    }
    // A failed ASSERT_TRUE returns from this helper only. The failure is recorded, but the calling
    // test runs on.
    void WriteUserIni(const char16_t* section, const char16_t* key, const char16_t* value) {
        WCHAR path[MAX_PATH + 1] = {};
        ASSERT_TRUE(CfgMakeUserCodeIniPath(path, MAX_PATH + 1));
        WritePrivateProfileStringW(section, key, value, path);
    }
};

TEST_F(UserCodeTest, TheCodeComesFromPrinterDataOrTheUsersIni) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        LONG_PTR inUse;
        std::u16string code;
    };
    const Case cases[] = {
        {"printer data with \"ServerUse\"",
         [this] {
             PutData(u"ServerUse", {1});
             PutData(u"UserCodeUse", {1});
             PutData(u"UserCode", {'1', '2', '3', '4', '5', '6', '7', '8', 0});
         },
         1, u"12345678"},
        {"printer data code without a terminator",
         [this] {
             PutData(u"ServerUse", {1});
             PutData(u"UserCodeUse", {1});
             // Nine characters with no zero among them: the expected code is the first eight, so
             // the length has to be bounded without relying on a terminator.
             PutData(u"UserCode", {'9', '9', '9', '9', '9', '9', '9', '9', '9'});
         },
         1, u"99999999"},
        {"no user ini yet", [] {}, 0, u""},
        {"the printer's own entry",
         [this] {
             // The entry's "UserCode" value 1 becomes the in-use item, and the text comes from
             // "UserCodeString". The recently used code is planted as well, to show that the
             // printer's own entry goes before it.
             WriteUserIni(u"Office", u"UserCode", u"1");
             WriteUserIni(u"Office", u"UserCodeString", u"U42");
             WriteUserIni(kCfgUserCodeMruSection, u"MRUUserCode", u"MRU");
         },
         1, u"U42"},
        {"no entry, the code used last",
         [this] { WriteUserIni(kCfgUserCodeMruSection, u"MRUUserCode", u"MRU7"); }, 0, u"MRU7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Printer data left by the first two cases would win over the ini in the later ones, so
        // all three values go before each case.
        for (const char16_t* name : {u"ServerUse", u"UserCodeUse", u"UserCode"}) {
            std::u16string n = name;
            DeletePrinterDataW(local, n.data());
        }
        WCHAR path[MAX_PATH + 1] = {};
        ASSERT_TRUE(CfgMakeUserCodeIniPath(path, MAX_PATH + 1));
        // With the ini gone, the last case sees only the recently used code and not the "Office"
        // entry written by the case before it.
        DeleteFileW(path);
        // 5 is neither of the expected values 0 and 1, so a load that left the item untouched
        // would fail the case.
        Set(kItemLogCodeUse, 5);
        c.arrange();
        EXPECT_TRUE(CfgLoadUserCodeSource(ctx));
        EXPECT_EQ(Get(kItemLogCodeUse), c.inUse);
        EXPECT_EQ(Code(), c.code);
    }
    // Without an entry the printer's entry is written ("UserCode" "0").
    EXPECT_EQ(UserIni(u"Office", u"UserCode"), u"0");
    // These closing checks read the ini as the last case left it: the load copied MRU7 into the
    // printer's entry. A case added at the end of the table would change what they see.
    EXPECT_EQ(UserIni(u"Office", u"UserCodeString"), u"MRU7");
}

TEST_F(UserCodeTest, AConnectionReadsNothing) {
    SettingContext* remoteCtx = Context(remote);
    // The remote context points at the same settings as the local one, so a load that went ahead
    // would have somewhere to write and would overwrite the 7.
    remoteCtx->settings = ctx->settings;
    remoteCtx->items = ctx->items;
    Set(kItemLogCodeUse, 7);
    EXPECT_FALSE(CfgLoadUserCodeSource(remoteCtx));
    EXPECT_EQ(Get(kItemLogCodeUse), 7);
}

TEST_F(UserCodeTest, TwoUsersKeepTheirCodesApart) {
    BecomeUser(u"Alice");
    WriteUserIni(u"Office", u"UserCode", u"1");
    WriteUserIni(u"Office", u"UserCodeString", u"ALICE1");
    WriteUserIni(kCfgUserCodeMruSection, u"MRUUserCode", u"ALICE1");
    ASSERT_TRUE(CfgLoadUserCodeSource(ctx));
    EXPECT_EQ(Code(), u"ALICE1");

    BecomeUser(u"Bob");
    // Bob has no ini entries yet, so the item falls to 0 and the text left in the same context by
    // Alice's load must be replaced by an empty one.
    ASSERT_TRUE(CfgLoadUserCodeSource(ctx));
    EXPECT_EQ(Get(kItemLogCodeUse), 0);
    EXPECT_EQ(Code(), u""); // neither Alice's code nor her most recent one
    EXPECT_EQ(UserIni(kCfgUserCodeMruSection, u"MRUUserCode"), u"");

    BecomeUser(u"Alice");
    // Alice's code comes back without being written again, which shows that Bob's load did not
    // touch her ini.
    ASSERT_TRUE(CfgLoadUserCodeSource(ctx));
    EXPECT_EQ(Code(), u"ALICE1");
}

TEST_F(UserCodeTest, SetUpPushesTheLoggedCodeWhenNoComponentAnswers) {
    // No component: the logged code goes nowhere and the items keep it.
    PutData(u"ServerUse", {1});
    PutData(u"UserCodeUse", {1});
    PutData(u"UserCode", {'L', 'O', 'G', 0});
    // Starts at 1 so that the 0 expected after the call can only come from the call itself.
    Set(SettingItem::ZPD_zdmUserCodeGet, 1);
    EXPECT_NE(CfgSyncJobControlOnSetup(ctx), 0u);
    EXPECT_EQ(Get(SettingItem::ZPD_zdmUserCodeGet), 0); // the source flags are cleared
    WCHAR code[16] = {};
    StgGetItemText(ctx, Item(SettingItem::zdmUserCode), code);
    EXPECT_EQ(std::u16string(code), u"LOG");
}

} // namespace
} // namespace user_code_test
} // namespace zelp::test
