// The job identity taken from the job-control stand-in: what reaches the
// job's settings, what a refusing or missing component leaves, the two
// cipher modes of the authentication password, and the character rules of
// a component that manages authentication.
#include "build_paths.h"
#include "context/context_open.h"
#include "graphics/gr_job_identity.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/module.h"
#include "platform/registry/registry.h"
#include "tests/graphics/graphics_fixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace job_identity_test {

namespace {

constexpr const char16_t* kDriverDll =
    u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\USACC64.DLL";
constexpr const char16_t* kUserKey = u"SOFTWARE\\KAVOL\\JobControl\\Printers\\ZELP Sample 186";
constexpr SettingItem kUserCode = SettingItem::zdmUserCode, kOwner = SettingItem::zdmOwnerName,
                      kUserId = SettingItem::zdmUserID, kDocName = SettingItem::zdmDocumentName,
                      kJobPassword = SettingItem::zdmJOBPassword,
                      kAuthUser = SettingItem::wdmAuthenticationUserName,
                      kAuthPassword = SettingItem::wdmAuthenticationPassword,
                      kNetworkKey = SettingItem::wdmAuthenticationNetworkKey;
constexpr SettingItem kAuthMode = SettingItem::zdmPrnFuncAuthenticationMode;

class JobIdentityTest : public GraphicsTest {
  protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        ctx = StgOpenContextLoadMode(printer, printer, nullptr, kLoadSettings, kKindGeneral);
        ASSERT_NE(ctx, nullptr);
    }
    void TearDown() override {
        if (module != nullptr) {
            FreeLibrary(module);
        }
        StgFreeContext(ctx, kCloseFreeNow);
        GraphicsTest::TearDown();
    }
    void Install() {
        std::filesystem::copy_file(std::string(ZELP_BINARY_DIR) + "/lib/libusacc.so",
                                   machine.Host(kDriverDll),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    void Setting(const char16_t* name, DWORD value) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\KAVOL\\JobControl", 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  0);
        RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                       sizeof value);
        RegCloseKey(key);
    }
    // What the component knows for the user (a non-secret value).
    void Known(DWORD id, const std::u16string& text) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kUserKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  0);
        const std::string digits = std::to_string(id);
        const std::u16string name(digits.begin(), digits.end());
        RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * 2));
        RegCloseKey(key);
    }
    std::string Text(SettingItem id) {
        ItemRecord* r = StgFindItem(ctx, id);
        const BYTE* storage = StgItemStorage(ctx, r);
        if (storage == nullptr) {
            return "<no item>";
        }
        const DWORD size = StgDescriptorSize(StgItemDescriptor(r));
        const auto* text = reinterpret_cast<const char*>(storage);
        if (text[size - 1] != 0) {
            return "<unterminated>";
        }
        return text;
    }
    void SetText(SettingItem id, const char* text) {
        ItemRecord* r = StgFindItem(ctx, id);
        std::string value(StgDescriptorSize(StgItemDescriptor(r)), '\0');
        std::memcpy(value.data(), text, std::strlen(text));
        StgWriteRaw(ctx, r, reinterpret_cast<LONG_PTR>(value.data()));
    }
    void SecureMode(DWORD value) {
        ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(u"AuthenticationSecureMode"),
                                  REG_DWORD, reinterpret_cast<LPBYTE>(&value), sizeof value),
                  ERROR_SUCCESS);
    }

    // The stand-in's own tables and a session of it, for the values the
    // component keeps only in a session (passwords and keys).
    struct Tables {
        JobControlInterface* iface = nullptr;
        JobControlCipherInterface* cipher = nullptr;
        void* session = nullptr;
    };
    Tables Open() {
        Tables t;
        module = LoadLibraryW(kDriverDll);
        EXPECT_NE(module, nullptr);
        auto get =
            zelp::platform::ProcAs<JCGetInterfaceProc>(GetProcAddress(module, "JCGetInterface"));
        EXPECT_NE(get, nullptr);
        if (get == nullptr) {
            return t;
        }
        EXPECT_EQ(get(0x205, &t.iface), 0u);
        JobControlInterface* cipher = nullptr;
        EXPECT_EQ(get(kJobControlCipherVersion, &cipher), 0u);
        t.cipher = reinterpret_cast<JobControlCipherInterface*>(cipher);
        EXPECT_EQ(t.iface->open(u"ZELP Sample 186", &t.session), 0u);
        return t;
    }
    static void Secret(const Tables& t, DWORD id, const std::u16string& text) {
        ASSERT_EQ(t.iface->setValue(t.session, id, kJobValueText, text.c_str(),
                                    static_cast<DWORD>((text.size() + 1) * 2)),
                  0u);
    }

    SettingContext* ctx = nullptr;
    HMODULE module = nullptr;
};

TEST_F(JobIdentityTest, WithoutTheComponentNothingChanges) {
    SetText(kUserCode, "KEEP");
    EXPECT_FALSE(GrFetchJobIdentity(ctx, printer, 1, kGrJobIdentityMask));
    EXPECT_TRUE(GrLoadJobIdentity(ctx, printer, 1));
    EXPECT_EQ(Text(kUserCode), "KEEP");
}

TEST_F(JobIdentityTest, ValuesOfTheComponentReachTheSettings) {
    Install();
    Known(1, u"USER12345678"); // 12 characters: the setting keeps 8
    Known(2, u"Owner");
    Known(4, u"uid7");
    Known(5, u"Report.txt");
    SetText(kJobPassword, "old");
    GrJobIdentityOutcome outcome{};
    ASSERT_TRUE(GrFetchJobIdentity(ctx, printer, 1, kGrJobIdentityMask, &outcome));
    EXPECT_TRUE(outcome.sessionOpened);
    EXPECT_FALSE(outcome.authManaged);
    EXPECT_EQ(Text(kUserCode), "USER1234");
    EXPECT_EQ(Text(kOwner), "Owner");
    EXPECT_EQ(Text(kUserId), "uid7");
    EXPECT_EQ(Text(kDocName), "Report.txt");
    EXPECT_EQ(Text(kJobPassword), "old"); // the component reports none: skipped
}

TEST_F(JobIdentityTest, RefusalsOfTheComponent) {
    Install();
    Known(1, u"U1");
    Known(2, u"Owner");
    struct Case {
        const char* what;
        const char16_t* setting;
        DWORD value;
        BOOL fetched;
        const char* userCode;
        const char* owner;
    } cases[] = {
        {"the owner refused", u"Refuse", 0x2, TRUE, "U1", "before"},
        {"interface version refused", u"Version", 0x204, FALSE, "before", "before"},
        {"no cipher", u"Cipher", 0, FALSE, "before", "before"},
    };
    for (const Case& c : cases) {
        Setting(u"Refuse", 0);
        Setting(u"Version", 0x205);
        Setting(u"Cipher", 1);
        Setting(c.setting, c.value);
        SetText(kUserCode, "before");
        SetText(kOwner, "before");
        EXPECT_EQ(GrFetchJobIdentity(ctx, printer, 1, kGrJobIdentityMask), c.fetched) << c.what;
        EXPECT_EQ(Text(kUserCode), c.userCode) << c.what;
        EXPECT_EQ(Text(kOwner), c.owner) << c.what;
    }
}

TEST_F(JobIdentityTest, ThePasswordArrivesOnlyEncoded) {
    Install();
    struct Case {
        const char* what;
        DWORD secure;     // AuthenticationSecureMode, ~0u: absent
        DWORD extra;      // bytes the component adds to its final result
        const char* user; // the authentication user name given
        const char* stored;
    } cases[] = {
        {"plain mode", ~0u, 0, "al", "2A2D"}, // 'p' ^ 0x5A, 'w' ^ 0x5A
        {"secure bit clear", 2, 0, "al", "2A2D"},
        {"keyed mode", 1, 0, "al", "4B41"}, // and ^ 'a', ^ 'l'
        {"result too long for the setting", ~0u, 189, "al", ""},
        {"result just fits", ~0u, 188, "al", nullptr}, // 192 bytes
    };
    for (const Case& c : cases) {
        std::u16string name = u"AuthenticationSecureMode";
        DeletePrinterDataW(printer, name.data());
        if (c.secure != ~0u) {
            SecureMode(c.secure);
        }
        Setting(u"CipherExtra", c.extra);
        Tables t = Open();
        ASSERT_NE(t.session, nullptr);
        Secret(t, 9, std::u16string(c.user, c.user + std::strlen(c.user)));
        Secret(t, 10, u"pw");
        Secret(t, 11, u"k");
        Known(9, u"al");
        GrJobIdentityOutcome outcome{};
        GrApplyJobIdentity(ctx, printer, t.iface, t.cipher, t.session, kGrJobIdentityMask,
                           &outcome);
        if (c.stored != nullptr) {
            EXPECT_EQ(Text(kAuthPassword), c.stored) << c.what;
        } else {
            EXPECT_EQ(Text(kAuthPassword), "2A2D" + std::string(188, 'X')) << c.what;
        }
        EXPECT_EQ(Text(kNetworkKey), "k") << c.what;
        EXPECT_NE(Text(kAuthPassword), "pw") << c.what;
        t.iface->close(t.session);
        FreeLibrary(module);
        module = nullptr;
    }
}

TEST_F(JobIdentityTest, ManagedAuthenticationFollowsTheCharacterRules) {
    Install();
    Setting(u"AuthManaged", 1);
    struct Case {
        const char* what;
        std::u16string user, password;
        const char* storedUser;
        bool passwordStored, refused;
    } cases[] = {
        {"valid", u"alice", u"pw", "alice", true, false},
        {"quote in the user name", u"al\"ice", u"pw", "", false, true},
        {"line break in the password", u"alice", u"p\nw", "", false, true},
        {"password of 129 characters", u"alice", std::u16string(129, u'p'), "", false, true},
        // Accepted, but its encoding is longer than the setting holds.
        {"password of 128 characters", u"alice", std::u16string(128, u'p'), "alice", false, false},
        {"no user name: no password", u"", u"pw", "", false, false},
    };
    for (const Case& c : cases) {
        StgSetItem(ctx, kAuthMode, 1);
        SetText(kAuthUser, "stale");
        SetText(kAuthPassword, "stale");
        Tables t = Open();
        ASSERT_NE(t.session, nullptr);
        if (!c.user.empty()) {
            Known(9, c.user);
        } else {
            HKEY key = nullptr;
            if (RegOpenKeyExW(HKEY_CURRENT_USER, kUserKey, 0, KEY_ALL_ACCESS, &key) == 0) {
                RegDeleteValueW(key, u"9");
                RegCloseKey(key);
            }
        }
        Secret(t, 10, c.password);
        GrJobIdentityOutcome outcome{};
        GrApplyJobIdentity(ctx, printer, t.iface, t.cipher, t.session, kGrJobIdentityMask,
                           &outcome);
        EXPECT_TRUE(outcome.authManaged) << c.what;
        EXPECT_EQ(outcome.authRefused, c.refused) << c.what;
        EXPECT_EQ(Text(kAuthUser), c.storedUser) << c.what;
        EXPECT_EQ(!Text(kAuthPassword).empty(), c.passwordStored) << c.what;
        t.iface->close(t.session);
        FreeLibrary(module);
        module = nullptr;
    }
}

TEST_F(JobIdentityTest, AManagedRefusalFailsTheDocument) {
    Install();
    Setting(u"AuthManaged", 1);
    Known(9, u"bad\"name");
    StgSetItem(ctx, kAuthMode, 1);
    SetText(kAuthUser, "stale");
    EXPECT_FALSE(GrLoadJobIdentity(ctx, printer, 1));
    EXPECT_EQ(Text(kAuthUser), "");
    EXPECT_EQ(Text(kAuthPassword), "");
    // Not managed: the same name is taken as it is.
    Setting(u"AuthManaged", 0);
    EXPECT_TRUE(GrLoadJobIdentity(ctx, printer, 1));
    EXPECT_EQ(Text(kAuthUser), "bad\"name");
}

TEST_F(JobIdentityTest, SecretsAreWipedBeforeTheContextGoes) {
    SetText(kUserCode, "U1");
    SetText(kJobPassword, "jobpw");
    SetText(kAuthPassword, "ENCODED");
    SetText(kNetworkKey, "key");
    GrWipeJobSecrets(ctx);
    EXPECT_EQ(Text(kUserCode), "U1");
    EXPECT_EQ(Text(kJobPassword), "");
    EXPECT_EQ(Text(kAuthPassword), "");
    EXPECT_EQ(Text(kNetworkKey), "");
}

TEST_F(JobIdentityTest, AuthenticationCharacterRules) {
    struct Case {
        const char* text;
        DWORD value;
        BOOL valid;
    } cases[] = {
        {"alice", 9, TRUE},  {"a\"b", 9, FALSE},  {"a\"b", 10, TRUE}, {"a\bb", 9, TRUE},
        {"a\tb", 10, FALSE}, {"a\x7F", 10, TRUE}, {"\x80", 9, FALSE}, {"", 9, TRUE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GrIsValidAuthenticationText(c.text, c.value), c.valid) << c.text;
    }
}

} // namespace

} // namespace job_identity_test
