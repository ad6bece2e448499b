// The job-control client against the stand-in component installed in the
// driver directory, and against components that answer badly.
#include "build_paths.h"
#include "config/cfg_job_control.h"
#include "config/cfg_job_secrets.h"
#include "platform/kernel/errors.h"
#include "tests/config/stored_fixture.h"

#include <cstring>
#include <filesystem>
#include <functional>

namespace zelp::test {
namespace job_control_test {
namespace {

constexpr const char16_t* kDriverDll =
    u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\USACC64.DLL";
constexpr const char16_t* kUserKey = u"SOFTWARE\\KAVOL\\JobControl\\Printers\\Office";

class JobControlTest : public StoredItemsTest {
  protected:
    void Install(const char* library = "libusacc.so") {
        const std::string target = machine.Host(kDriverDll);
        std::filesystem::copy_file(std::string(ZELP_BINARY_DIR) + "/lib/" + library, target,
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
    // What the component keeps for the user: the text of a value id, or
    // "<none>".
    std::u16string Kept(const char16_t* valueName) {
        WCHAR buffer[64] = {};
        DWORD size = sizeof buffer;
        DWORD type = 0;
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kUserKey, 0, KEY_READ, &key) != 0) {
            return u"<none>";
        }
        const LSTATUS rc = RegQueryValueExW(key, valueName, nullptr, &type,
                                            reinterpret_cast<BYTE*>(buffer), &size);
        RegCloseKey(key);
        if (rc != 0) {
            return u"<none>";
        }
        if (type == REG_DWORD) {
            DWORD v = 0;
            std::memcpy(&v, buffer, 4);
            std::string digits = std::to_string(v);
            return std::u16string(digits.begin(), digits.end());
        }
        return buffer;
    }
    std::u16string Text(SettingItem item) {
        WCHAR buffer[300] = {};
        StgGetItemText(ctx, StgFindItem(ctx, item), buffer);
        return buffer;
    }
    void SetText(SettingItem item, const char16_t* text) { StgSetItemText(ctx, Item(item), text); }
    void FillJobItems() {
        SetText(SettingItem::zdmUserCode, u"U1234");
        SetText(SettingItem::zdmOwnerName, u"Owner");
        SetText(SettingItem::zdmJOBPassword, u"jobpw");
        SetText(SettingItem::zdmDocumentName, u"Report");
        Set(SettingItem::zdmTelLine, 3);
        SetText(SettingItem::wdmAuthenticationUserName, u"alice");
    }
    void ClearJobItems() {
        for (SettingItem id :
             {SettingItem::zdmUserCode, SettingItem::zdmOwnerName, SettingItem::zdmJOBPassword,
              SettingItem::zdmDocumentName, SettingItem::wdmAuthenticationUserName}) {
            SetText(id, u"");
        }
        Set(SettingItem::zdmTelLine, 0);
    }
};

TEST_F(JobControlTest, TheClientAgainstTheStandIn) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::function<DWORD()> act;
        DWORD result;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"push, then fetch into emptied items",
         [this] {
             Install();
             FillJobItems();
         },
         [this] {
             const DWORD pushed = CfgPushJobControlValues(ctx, kJobMaskAll | 0x40);
             ClearJobItems();
             Set(SettingItem::ZPD_zdmUserCodeGet, 1);
             Set(SettingItem::ZPD_zdmUserCodeDLL, 1);
             return pushed | CfgFetchJobControlValues(ctx, kJobMaskAll | 0x40);
         },
         0,
         [this] {
             EXPECT_EQ(Text(SettingItem::zdmUserCode), u"U1234");
             EXPECT_EQ(Text(SettingItem::zdmOwnerName), u"Owner");
             EXPECT_EQ(Text(SettingItem::zdmDocumentName), u"Report");
             EXPECT_EQ(Get(SettingItem::zdmTelLine), 3);
             EXPECT_EQ(Text(SettingItem::wdmAuthenticationUserName), u"alice");
             EXPECT_EQ(Text(SettingItem::zdmJOBPassword),
                       u""); // a secret lives only in the session that got it
             EXPECT_EQ(Get(SettingItem::ZPD_zdmUserCodeGet),
                       0); // the user-code source flags are cleared
             EXPECT_EQ(Get(SettingItem::ZPD_zdmUserCodeDLL), 0);
             EXPECT_EQ(Kept(u"1"), u"U1234");
             EXPECT_EQ(Kept(u"3"), u"<none>");
         }},
        {"write and read in one session",
         [this] {
             Install();
             SetText(SettingItem::zdmUserCode, u"ABC");
         },
         [this] {
             DWORD r = CfgOpenJobControl(ctx);
             r |= CfgWriteJobControlValues(ctx, kJobMaskUserCode);
             SetText(SettingItem::zdmUserCode, u"X");
             r |= CfgReadJobControlValues(ctx, kJobMaskUserCode);
             // A secret written and read in the same session comes back.
             SetText(SettingItem::zdmJOBPassword, u"pw");
             r |= CfgWriteJobControlValues(ctx, 0x4);
             SetText(SettingItem::zdmJOBPassword, u"");
             r |= CfgReadJobControlValues(ctx, 0x4);
             r |= CfgCloseJobControl(ctx);
             return r;
         },
         0,
         [this] {
             EXPECT_EQ(Text(SettingItem::zdmUserCode), u"ABC");
             EXPECT_EQ(Text(SettingItem::zdmJOBPassword), u"pw");
             EXPECT_EQ(ctx->work->jobControl.module, nullptr);
         }},
        {"reset empties the items and the component's values",
         [this] {
             Install();
             FillJobItems();
             CfgPushJobControlValues(ctx, kJobMaskAll | 0x40);
         },
         [this] {
             DWORD r = CfgOpenJobControl(ctx);
             r |= CfgResetJobControlValues(ctx, kJobMaskUserCode | 0x40);
             r |= CfgCloseJobControl(ctx);
             SetText(SettingItem::zdmUserCode, u"KEEP");
             r |= CfgFetchJobControlValues(ctx, kJobMaskUserCode);
             return r;
         },
         0,
         [this] {
             EXPECT_EQ(Kept(u"1"), u"");
             EXPECT_EQ(Kept(u"7"), u"0");
             EXPECT_EQ(Get(SettingItem::zdmTelLine), 0); // the description default (none here)
             EXPECT_EQ(Text(SettingItem::zdmUserCode), u"KEEP"); // an empty answer leaves the item
         }},
        {"the driver's identity",
         [this] {
             Install();
             SetText(SettingItem::wdmDriverVersion, u"3.22.0");
             Set(SettingItem::zdmLanguageID, 0);
         },
         [this] { return CfgPushJobControlValues(ctx, kJobMaskDriverIdentity); }, 0,
         [this] {
             EXPECT_EQ(Kept(u"256"), u"ZELP");
             EXPECT_EQ(Kept(u"257"), u"3.22.0");
             EXPECT_NE(Kept(u"258"), u"<none>");
         }},
        {"no component in the driver directory", [this] { FillJobItems(); },
         [this] {
             Set(SettingItem::ZPD_zdmUserCodeGet, 1);
             return CfgFetchJobControlValues(ctx, kJobMaskAll);
         },
         ERROR_MOD_NOT_FOUND,
         [this] {
             EXPECT_EQ(Text(SettingItem::zdmUserCode), u"U1234");
             EXPECT_EQ(Text(SettingItem::wdmAuthenticationUserName), u"alice");
             EXPECT_EQ(Get(SettingItem::ZPD_zdmUserCodeGet), 1); // not cleared after a failed bind
         }},
        {"a component without its dispose export",
         [this] {
             Install("libusacc_without_dispose.so");
             FillJobItems();
         },
         [this] { return CfgPushJobControlValues(ctx, kJobMaskAll); }, ERROR_PROC_NOT_FOUND,
         [this] {
             EXPECT_EQ(ctx->work->jobControl.module, nullptr);
             EXPECT_EQ(Kept(u"1"), u"<none>");
         }},
        {"a component that offers another version",
         [this] {
             Install();
             Setting(u"Version", 0x204);
         },
         [this] { return CfgFetchJobControlValues(ctx, kJobMaskAll); }, ERROR_NOT_SUPPORTED,
         [this] { EXPECT_EQ(ctx->work->jobControl.iface, nullptr); }},
        {"a refused request",
         [this] {
             Install();
             FillJobItems();
             CfgPushJobControlValues(ctx, kJobMaskUserCode);
             Setting(u"Refuse", 0x1);
             SetText(SettingItem::zdmUserCode, u"NEW");
         },
         [this] {
             CfgOpenJobControl(ctx);
             const DWORD refused = CfgWriteJobControlValue(ctx, 1, kJobOpWrite);
             const DWORD masked = CfgWriteJobControlValues(ctx, kJobMaskUserCode);
             CfgCloseJobControl(ctx);
             EXPECT_EQ(masked, 0u); // a masked write does not report single values
             return refused;
         },
         ERROR_ACCESS_DENIED,
         [this] {
             EXPECT_EQ(Kept(u"1"), u"U1234");
             EXPECT_EQ(Text(SettingItem::zdmUserCode), u"NEW");
         }},
        {"authentication managed by the component",
         [this] {
             Install();
             Setting(u"AuthManaged", 1);
             FillJobItems();
             SetText(SettingItem::wdmAuthenticationPassword, u"secret");
         },
         [this] {
             EXPECT_TRUE(CfgIsAuthManagedByJobControl(ctx));
             return CfgPushJobControlValues(ctx, kJobMaskDocument);
         },
         0,
         [this] {
             EXPECT_EQ(Kept(u"2"), u"Owner");
             EXPECT_EQ(Kept(u"9"), u"<none>");
             EXPECT_EQ(Kept(u"10"), u"<none>");
         }},
        {"set-up synchronisation with a component",
         [this] {
             Install();
             SetText(SettingItem::wdmDriverVersion, u"3.22.0");
         },
         [this] { return CfgSyncJobControlOnSetup(ctx); }, 0,
         [this] { EXPECT_EQ(Kept(u"256"), u"ZELP"); }},
        {"the interface language and the document start",
         [this] {
             Install();
             Setting(u"AuthManaged", 1);
             Set(SettingItem::zdmLanguageID, 0);
         },
         [this] {
             DWORD r = CfgOpenJobControl(ctx);
             r |= CfgSetJobControlLanguage(ctx);
             r |= CfgSendJobControlCode(ctx, 2);
             r |= CfgCloseJobControl(ctx);
             CfgNotifyJobControlDocument(local);
             return r;
         },
         0, [this] { EXPECT_NE(Kept(u"Language"), u"<none>"); }},
        {"an operation code the dispatcher does not know", [this] { Install(); },
         [this] { return CfgRunJobControlOp(ctx, 0x12345, kJobMaskAll); }, 0,
         [this] { EXPECT_EQ(ctx->work->jobControl.module, nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(machine.Host(kDriverDll));
        RegDeleteKeyW(HKEY_CURRENT_USER, kUserKey);
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\KAVOL\\JobControl");
        ClearJobItems();
        c.arrange();
        EXPECT_EQ(c.act(), c.result);
        c.check();
        EXPECT_EQ(ctx->work->jobControl.session, nullptr);
    }
}

TEST_F(JobControlTest, SecretsNeverGoToPrinterData) {
    FillJobItems();
    SetText(SettingItem::zdmStoredPassword, u"stored");
    SetText(SettingItem::wdmAuthenticationPassword, u"authpw");
    SetText(SettingItem::wdmAuthenticationNetworkKey, u"netkey");
    PutData(u"zdmJOBPassword", {'o', 'l', 'd', 0}); // left by an older writer
    ASSERT_TRUE(CfgSaveJobItemsToPrinterData(ctx, kJobMaskInstall));
    std::vector<BYTE> bytes;
    EXPECT_TRUE(Data(u"zdmOwnerName", &bytes));
    for (const char16_t* name : {u"zdmJOBPassword", u"zdmStoredPassword",
                                 u"wdmAuthenticationPassword", u"wdmAuthenticationNetworkKey"}) {
        EXPECT_FALSE(Data(name, &bytes)) << std::string(name, name + 6);
    }
    // Only the sealed form is kept, and only it is believed on the way back:
    // a clear value planted under the item's name is ignored.
    ASSERT_TRUE(Data(u"zdmStoredPasswordSealed", &bytes));
    PutData(u"zdmStoredPassword", {'p', 'w', 0});
    SetText(SettingItem::zdmStoredPassword, u"");
    ClearJobItems();
    CfgLoadJobItemsFromPrinterData(ctx, kJobMaskInstall);
    EXPECT_EQ(Text(SettingItem::zdmOwnerName), u"Owner");
    EXPECT_EQ(Text(SettingItem::zdmStoredPassword), u"stored");
    CfgDropSealedJobItems(ctx, kJobMaskInstall);
    SetText(SettingItem::zdmStoredPassword, u"");
    CfgLoadJobItemsFromPrinterData(ctx, kJobMaskInstall);
    EXPECT_EQ(Text(SettingItem::zdmStoredPassword), u"");
}

// A component in the process, answering what a test tells it.
struct FakeAnswers {
    DWORD firstNeeded = 0;
    DWORD secondResult = 0;
    std::vector<BYTE> bytes; // written into the buffer, at most its size
};
FakeAnswers gFake;

DWORD FakeAttributes(void*, DWORD, DWORD* attributes) {
    *attributes = kJobAttrAvailable;
    return 0;
}
DWORD FakeGet(void*, DWORD, DWORD, void* buffer, DWORD size, DWORD* needed) {
    if (buffer == nullptr) {
        *needed = gFake.firstNeeded;
        return 0;
    }
    std::memcpy(buffer, gFake.bytes.data(), std::min<size_t>(size, gFake.bytes.size()));
    *needed = 0xFFFFFFFF; // a second size answer is never believed
    return gFake.secondResult;
}

TEST_F(JobControlTest, BadAnswersStayInsideTheBuffers) {
    JobControlInterface fake{};
    fake.getAttributes = FakeAttributes;
    fake.getValue = FakeGet;
    struct Case {
        const char* what;
        DWORD needed;
        DWORD secondResult;
        size_t bytes;
        std::u16string expected;
    };
    const Case cases[] = {
        {"a larger size and no terminator", 40, 0, 40, u"AAAAAAAA"},
        {"a size larger than the buffer given", 18, 0, 40, u"AAAAAAAA"},
        {"an absurd size", 0xFFFFFFF0, 0, 64, u"KEEP"},
        {"a failed second call", 40, 5, 40, u"KEEP"},
    };
    for (const Case& c : cases) {
        gFake = {c.needed, c.secondResult, {}};
        for (size_t i = 0; i < c.bytes / 2; ++i) {
            gFake.bytes.push_back('A');
            gFake.bytes.push_back(0);
        }
        SetText(SettingItem::zdmUserCode, u"KEEP");
        ctx->work->jobControl.iface = &fake;
        ctx->work->jobControl.session = &gFake;
        ctx->work->jobControl.version = kJobControlVersion;
        CfgReadJobControlValue(ctx, 1);
        EXPECT_EQ(Text(SettingItem::zdmUserCode), c.expected) << c.what;
        ctx->work->jobControl = {};
    }
}

} // namespace
} // namespace job_control_test
} // namespace zelp::test
