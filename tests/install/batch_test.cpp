// The batch section of the system install ini: its reader and install-key
// test, the user code, identity, authentication, data-folder and spool-folder
// keys (each consumed whether applied or not), and the sealed secrets.
#include "config/cfg_job_control.h"
#include "config/cfg_job_secrets.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_data.h"
#include "config/cfg_setup_values.h"
#include "config/cfg_user_ini.h"
#include "install/inst_batch.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/registry/registry.h"
#include "settings/private_fields.h"
#include "tests/install/install_fixture.h"

#include <gtest/gtest.h>

namespace zelp::test {
namespace batch_test {
namespace {

// Plants [Office] sections in the system install ini, runs the batch installer's functions on them
// and checks where the values ended up: in the live settings of ctx, in printer data or under the
// driver's registry key. A key that was handled must be gone from the ini afterwards. Results such
// as TRUE mostly say that a key was found, so the stored values are what show whether it was
// applied. Several tests build later steps on values left by earlier ones, so their order matters.
constexpr const char16_t* kInstallIni = u"C:\\Windows\\System32\\ZELP.ini";

class BatchTest : public InstallTest {
  protected:
    void Section(const std::string& body) { Plant(kInstallIni, "[Office]\r\n" + body); }
    std::u16string Key(const char16_t* key) { return Ini(u"Office", key, kInstallIni); }
    bool HasKey(const char16_t* key) {
        WCHAR buffer[300] = {};
        GetPrivateProfileStringW(u"Office", key, u"<none>", buffer, 300, kInstallIni);
        return std::u16string(buffer) != u"<none>";
    }
    std::u16string Registry(const char16_t* name) {
        WCHAR buffer[300] = {};
        HKEY key = nullptr;
        if (RegOpenKeyW(HKEY_LOCAL_MACHINE, kCfgDriverRegistryKey, &key) != ERROR_SUCCESS) {
            return u"<none>";
        }
        DWORD size = sizeof buffer, type = 0;
        const LSTATUS rc =
            RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
        RegCloseKey(key);
        return rc == ERROR_SUCCESS ? std::u16string(buffer) : u"<none>";
    }
};

// Emptiness is judged key by key: an empty SetUserCode or SetAuthenticationMode counts as an
// install key, an empty SetUserID, SetOwnerID or DefaultZst does not. SetUserCode=* does not count
// either, nor do the spool keys on their own.
TEST_F(BatchTest, InstallKeysAreTheKeysThatConfigureThePrinter) {
    struct Case {
        const char* body;
        bool keys;
    } cases[] = {
        {"", false},
        {"SpoolDirectory=C:\\Spool\r\nSpoolDirectoryAll=ON\r\n", false},
        {"SetUserCode=*\r\nDefaultZst=\r\n", false},
        {"SetUserCode=\r\n", true},
        {"SetUserID=\r\nSetOwnerID=\r\n", false},
        {"SetOwnerID=Team\r\n", true},
        {"SetAuthenticationMode=\r\n", true},
        {"ZELPDirectoryClient=D:\\x\r\n", true},
        {"DefaultZst=a.zst\r\n", true},
    };
    for (const Case& c : cases) {
        Section(c.body);
        EXPECT_EQ(InstIsBatchSectionEmpty(kInstallIni, u"Office"), c.keys ? FALSE : TRUE) << c.body;
        EXPECT_EQ(InstHasBatchSettings(u"Office"), c.keys ? TRUE : FALSE) << c.body;
    }
    ASSERT_TRUE(DeleteFileW(kInstallIni));
    EXPECT_FALSE(InstHasBatchSettings(u"Office"));
}

TEST_F(BatchTest, UserCodeIsCheckedThenConsumed) {
    struct Case {
        const char* value;
        LONG_PTR use;
        const char16_t* code;
        BYTE printLog;
        INT set;
    } cases[] = {
        {"12345678", 1, u"12345678", 1, 1},
        {"", 0, u"", 0, 1},
        {"12ab5678", 0, u"keep", 0, 0},
        {"1234567890", 1, u"12345678", 1, 1}, // read as its first eight
    };
    for (const Case& c : cases) {
        // Both items are reset for each case so that a refusal shows: 12ab5678 must leave keep in
        // place, whereas the empty value must replace it with nothing.
        Set(kItemLogCodeUse, 0);
        SetText(kItemLogCode, u"keep");
        Section(std::string("SetUserCode=") + c.value + "\r\n");
        BOOL changed = FALSE;
        EXPECT_TRUE(InstApplyBatchUserCode(kInstallIni, u"Office", &changed, ctx));
        // changed is TRUE for the refused value too, so it does not tell whether a code was
        // stored. batchUserCodeSet does, and it must drop back to 0 after the case before set it
        // to 1.
        EXPECT_TRUE(changed);
        EXPECT_EQ(Get(kItemLogCodeUse), c.use) << c.value;
        EXPECT_EQ(Text(kItemLogCode), c.code) << c.value;
        EXPECT_EQ(StgGetEnv(ctx, EnvField::PrintLog), c.printLog) << c.value;
        EXPECT_EQ(ctx->work->batchUserCodeSet, c.set) << c.value;
        EXPECT_FALSE(HasKey(u"SetUserCode")) << c.value;
    }
    // Only the switch is stored in printer data; the code has no key.
    std::vector<BYTE> bytes;
    EXPECT_TRUE(Data(u"UserCodeUse", &bytes));
    EXPECT_FALSE(Data(u"zdmLogCode", &bytes));
}

TEST_F(BatchTest, IdentityKeysAreCheckedThenConsumed) {
    SetText(SettingItem::zdmUserID, u"OLDID");
    SetText(SettingItem::zdmOwnerName, u"Old owner");
    Section("SetUserID=ABCDEFGHI\r\nSetOwnerID=0123456789abcdef\r\n");
    EXPECT_TRUE(InstApplyBatchIdentity(kInstallIni, u"Office", ctx));
    EXPECT_EQ(Text(SettingItem::zdmUserID), u"OLDID"); // nine letters: refused
    EXPECT_EQ(Text(SettingItem::zdmOwnerName), u"0123456789abcdef");
    EXPECT_FALSE(HasKey(u"SetUserID"));
    EXPECT_FALSE(HasKey(u"SetOwnerID"));
    EXPECT_EQ(Key(u"DrvInstSet"), u"1");

    // The hyphen makes AB-12 invalid, and the owner is now 17 characters, one more than was
    // accepted above. It is refused whole, not cut to fit as a user code is.
    Section("SetUserID=AB-12\r\nSetOwnerID=0123456789abcdefg\r\n");
    InstApplyBatchIdentity(kInstallIni, u"Office", ctx);
    EXPECT_EQ(Text(SettingItem::zdmUserID), u"OLDID");
    EXPECT_EQ(Text(SettingItem::zdmOwnerName), u"0123456789abcdef");
    Section("SetUserID=AB12\r\n");
    InstApplyBatchIdentity(kInstallIni, u"Office", ctx);
    EXPECT_EQ(Text(SettingItem::zdmUserID), u"AB12");
}

TEST_F(BatchTest, NetworkKeyForcesBothModesAndOutranksALaterModeKey) {
    // Both modes start at 0, so the 1s expected below must come from the network key; the
    // section's own mode keys ask for 0 and lose.
    StgSetItemOption(ctx, SettingItem::zdmPrnFuncAuthenticationMode, 0);
    StgSetItemOption(ctx, SettingItem::zdmPrnFuncAuthenticationSecureMode, 0);
    Section("SetAuthenticationNetworkKey=Key42\r\nSetAuthenticationMode=0\r\n"
            "SetAuthenticationSecureMode=0\r\n");
    EXPECT_TRUE(InstApplyBatchIdentity(kInstallIni, u"Office", ctx));
    EXPECT_EQ(Text(SettingItem::wdmAuthenticationNetworkKey), u"Key42");
    EXPECT_EQ(StgGetItemOption(ctx, SettingItem::zdmPrnFuncAuthenticationMode), 1);
    EXPECT_EQ(StgGetItemOption(ctx, SettingItem::zdmPrnFuncAuthenticationSecureMode), 1);
    EXPECT_EQ(ctx->work->batchAuthFlags, 0x07);
    for (const char16_t* k : {u"SetAuthenticationNetworkKey", u"SetAuthenticationMode",
                              u"SetAuthenticationSecureMode"}) {
        EXPECT_FALSE(HasKey(k));
    }
    // Saved with the user set after the default file, the key never lies in
    // printer data in the clear: only its sealed form.
    ASSERT_TRUE(CfgSaveJobItemsToPrinterData(ctx, kJobMaskInstall));
    std::vector<BYTE> bytes;
    EXPECT_FALSE(Data(u"wdmAuthenticationNetworkKey", &bytes));
    ASSERT_TRUE(Data(u"wdmAuthenticationNetworkKeySealed", &bytes));
    const std::string raw(bytes.begin(), bytes.end());
    // Searches for the clear key as UTF-16LE bytes. The zero bytes before 4 and 2 are written with
    // three octal digits so that the digit after them is not read as part of the escape. The
    // length 9 is passed because the text itself contains zero bytes.
    EXPECT_EQ(raw.find("K\0e\0y\0004\0002", 0, 9), std::string::npos);
    SetText(SettingItem::wdmAuthenticationNetworkKey, u"");
    EXPECT_TRUE(CfgUnsealJobItem(ctx, SettingItem::wdmAuthenticationNetworkKey));
    EXPECT_EQ(Text(SettingItem::wdmAuthenticationNetworkKey), u"Key42");
    CfgDropSealedJobItems(ctx, kJobMaskNetworkKey);
    EXPECT_FALSE(Data(u"wdmAuthenticationNetworkKeySealed", &bytes));
}

// A failed unseal must return FALSE and leave the live item as it was. The test tries an intact
// blob under a foreign name, then a blob with one flipped bit under its own name.
TEST_F(BatchTest, SealedSecretsAreBoundToTheirName) {
    SetText(SettingItem::wdmAuthenticationNetworkKey, u"Key42");
    ASSERT_TRUE(CfgSealJobItem(ctx, SettingItem::wdmAuthenticationNetworkKey));
    std::vector<BYTE> bytes;
    ASSERT_TRUE(Data(u"wdmAuthenticationNetworkKeySealed", &bytes));
    // Copied under another secret's name, or altered, it does not unseal.
    PutData(u"wdmAuthenticationPasswordSealed", bytes);
    SetText(SettingItem::wdmAuthenticationPassword, u"mine");
    EXPECT_FALSE(CfgUnsealJobItem(ctx, SettingItem::wdmAuthenticationPassword));
    EXPECT_EQ(Text(SettingItem::wdmAuthenticationPassword), u"mine");
    bytes.back() ^= 1;
    PutData(u"wdmAuthenticationNetworkKeySealed", bytes);
    SetText(SettingItem::wdmAuthenticationNetworkKey, u"");
    EXPECT_FALSE(CfgUnsealJobItem(ctx, SettingItem::wdmAuthenticationNetworkKey));
    EXPECT_EQ(Text(SettingItem::wdmAuthenticationNetworkKey), u"");
}

// A key with an empty value is still a setting here: the empty user name replaces someone.
// InstApplyBatchIdentity returns TRUE even for an unusable value such as SetAuthenticationMode=x,
// and FALSE when the section holds none of its keys.
TEST_F(BatchTest, EmptyUserNameAndBadModesAreHandled) {
    StgSetItemOption(ctx, SettingItem::zdmPrnFuncAuthenticationMode, 0);
    SetText(SettingItem::wdmAuthenticationUserName, u"someone");
    Section("SetAuthenticationUserName=\r\nSetAuthenticationSecureMode=7\r\n");
    EXPECT_TRUE(InstApplyBatchIdentity(kInstallIni, u"Office", ctx));
    EXPECT_EQ(Text(SettingItem::wdmAuthenticationUserName), u"");
    EXPECT_EQ(StgGetItemOption(ctx, SettingItem::zdmPrnFuncAuthenticationMode), 1);
    EXPECT_EQ(ctx->work->batchAuthFlags & 0x31, 0x31);
    Section("SetAuthenticationMode=0\r\n");
    InstApplyBatchIdentity(kInstallIni, u"Office", ctx);
    EXPECT_EQ(StgGetItemOption(ctx, SettingItem::zdmPrnFuncAuthenticationMode), 0);
    Section("SetAuthenticationMode=x\r\n");
    EXPECT_TRUE(InstApplyBatchIdentity(kInstallIni, u"Office", ctx));
    EXPECT_EQ(StgGetItemOption(ctx, SettingItem::zdmPrnFuncAuthenticationMode), 0);
    EXPECT_FALSE(HasKey(u"SetAuthenticationMode"));
    Section("Other=1\r\n");
    EXPECT_FALSE(InstApplyBatchIdentity(kInstallIni, u"Office", ctx));
}

// The folder must exist for the key to take effect, so C:\Data is made first and C:\Missing is not
// applied. An applied path has its variables expanded in either letter case, loses a trailing
// backslash and gains \_zelp, while .. stays as written. An empty value is stored as an empty
// string.
TEST_F(BatchTest, DataFolderKeys) {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Data", nullptr));
    struct Case {
        std::string value;
        const char16_t* registry;
    } cases[] = {
        {"%SystemDrive%\\Data", u"C:\\Data\\_zelp"},
        {"%SYSTEMROOT%\\..\\Data\\", u"C:\\Windows\\..\\Data\\_zelp"},
        {"C:\\Missing", u"<none>"},
        {"C:\\Data\\" + std::string(220, 'x'), u"<none>"}, // too long: not applied
        {"", u""},
    };
    for (const Case& c : cases) {
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kCfgDriverRegistryKey);
        Section("ZELPDirectory=" + c.value + "\r\nZELPDirectoryClient=D:\\Client\r\n");
        EXPECT_TRUE(InstApplyDataDirectoryKeys(local, u"Office", kInstallIni));
        EXPECT_EQ(Registry(kCfgFolderRegistryValue), c.registry) << c.value;
        EXPECT_FALSE(HasKey(u"ZELPDirectory")) << c.value;
        EXPECT_FALSE(HasKey(u"ZELPDirectoryClient"));
    }
    std::vector<BYTE> bytes;
    ASSERT_TRUE(Data(kCfgClientFolderValue, &bytes));
    // D:\Client is 9 characters of 2 bytes each, so 18; a stored terminator would make it 20.
    EXPECT_EQ(bytes.size(), 18u); // no terminator
}

// SpoolDirectoryAll decides where the folder goes: without it into printer data, with ON under the
// driver's registry key.
TEST_F(BatchTest, SpoolFolderKeys) {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Spool", nullptr));
    Section("SpoolDirectory=%SystemDrive%\\Spool\r\n");
    EXPECT_TRUE(InstApplyBatchSpoolDirectory(kInstallIni, u"Office", ctx));
    std::vector<BYTE> bytes;
    ASSERT_TRUE(Data(u"SpoolDirectory", &bytes));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(bytes.data())), u"C:\\Spool");
    EXPECT_FALSE(HasKey(u"SpoolDirectory"));

    Section("SpoolDirectory=C:\\Spool\r\nSpoolDirectoryAll=ON\r\n");
    InstApplyBatchSpoolDirectory(kInstallIni, u"Office", ctx);
    EXPECT_EQ(Registry(u"SpoolDirectory"), u"C:\\Spool");
    EXPECT_FALSE(HasKey(u"SpoolDirectoryAll"));

    // The refused name of 239 characters must leave the folder from the step before in the
    // registry, yet its key is still consumed.
    const std::string longName = "C:\\Spool\\" + std::string(230, 'y');
    Section("SpoolDirectory=" + longName + "\r\nSpoolDirectoryAll=ON\r\n");
    InstApplyBatchSpoolDirectory(kInstallIni, u"Office", ctx);
    EXPECT_EQ(Registry(u"SpoolDirectory"), u"C:\\Spool");
    EXPECT_FALSE(HasKey(u"SpoolDirectory"));

    Section("SpoolDirectory=\r\nSpoolDirectoryAll=ON\r\n");
    InstApplyBatchSpoolDirectory(kInstallIni, u"Office", ctx);
    EXPECT_EQ(Registry(u"SpoolDirectory"), u"");
}

// A DrvInstSet of 0 reads the same as a missing key, so writing 0 takes the mark back.
// BatchInstallDone is a separate mark, written here to the driver ini.
TEST_F(BatchTest, DoneFlagsAndDrvInstSet) {
    EXPECT_FALSE(CfgIsDrvInstSet(kInstallIni, u"Office"));
    ASSERT_TRUE(CfgWriteDrvInstSet(kInstallIni, u"Office", 1));
    EXPECT_TRUE(CfgIsDrvInstSet(kInstallIni, u"Office"));
    ASSERT_TRUE(CfgWriteDrvInstSet(kInstallIni, u"Office", 0));
    EXPECT_FALSE(CfgIsDrvInstSet(kInstallIni, u"Office"));
    ASSERT_TRUE(InstRecordBatchInstallDone(kDriverIni, u"Office", 1, TRUE, ctx));
    EXPECT_EQ(Ini(u"Office", u"BatchInstallDone"), u"1");
    EXPECT_TRUE(InstIsBatchInstallDone(local));
}

// The default file named here does not exist, so the call fails with DefaultZst still in place and
// no done mark, and a later run meets the same request again.
TEST_F(BatchTest, ABadDefaultFileIsRetriedNotConsumed) {
    Section("DefaultZst=Missing.zst\r\n");
    EXPECT_FALSE(InstApplyBatchDefaultZst(0, ctx, FALSE));
    EXPECT_EQ(Key(u"DefaultZst"), u"Missing.zst");
    EXPECT_FALSE(HasKey(u"BatchInstallDone"));
    EXPECT_FALSE(HasKey(u"DefaultZstName"));
    EXPECT_FALSE(InstIsBatchInstallDone(local));
    // A section with install keys but no default file falls back and is
    // marked done.
    Section("SetOwnerID=Team\r\n");
    // The result is FALSE although SetOwnerID was consumed and the section marked done, so FALSE
    // does not mean that nothing happened.
    EXPECT_FALSE(InstRunBatchInstall(ctx));
    EXPECT_EQ(Key(u"BatchInstallDone"), u"1");
    EXPECT_FALSE(HasKey(u"SetOwnerID"));
}

} // namespace
} // namespace batch_test
} // namespace zelp::test
