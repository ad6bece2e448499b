#include "build_paths.h"
#include "config/cfg_build_options.h"
#include "config/cfg_print_notify.h"
#include "platform/kernel/errors.h"
#include "platform/registry/registry.h"
#include "settings/item_access_by_id.h"
#include "tests/config/config_fixture.h"
#include "tests/settings/item_fixture.h"

#include <filesystem>
#include <string>

namespace print_notify_test {

namespace {

using zelp::test::ConfigTest;

constexpr const char16_t* kLibraryPath = u"C:\\Windows\\System32\\JOBDONE.dll";

enum class Library { None, StandIn, ValueExportMissing };

class PrintNotifyTest : public ConfigTest {
  protected:
    void Install(Library which) {
        const std::string target = machine.Host(kLibraryPath);
        std::filesystem::remove(target);
        if (which == Library::None) {
            return;
        }
        const std::string built =
            std::string(ZELP_BINARY_DIR) + "/lib/" +
            (which == Library::StandIn ? "libjobdone.so" : "libzelp_config_jobdone_partial.so");
        std::filesystem::copy_file(built, target);
    }

    static void SetDword(HKEY root, const char16_t* key, const char16_t* name, DWORD value) {
        RegDeleteKeyW(root, key);
        if (value == kUnset) {
            return;
        }
        HKEY h = nullptr;
        ASSERT_EQ(RegCreateKeyW(root, key, &h), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(h, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4),
                  ERROR_SUCCESS);
        RegCloseKey(h);
    }

    static constexpr DWORD kUnset = ~0u;
};

TEST_F(PrintNotifyTest, CapabilitiesAndSwitchesFromTheLibrary) {
    struct Case {
        const char* what;
        Library library;
        DWORD capability;   // the library's registration of "Office" (kUnset: none)
        DWORD notify;       // the user's switches (kUnset: none)
        DWORD flags;        // of the call
        LONG_PTR before[4]; // items 562, 563, 530, 531
        LONG_PTR after[4];
    };
    const Case cases[] = {
        {"no library", Library::None, 3, 3, 0, {1, 1, 1, 0}, {0, 0, 1, 0}},
        {"value export missing", Library::ValueExportMissing, 3, 3, 0, {1, 1, 0, 1}, {0, 0, 0, 1}},
        {"printer unknown to the library",
         Library::StandIn,
         kUnset,
         3,
         0,
         {1, 1, 1, 1},
         {0, 0, 1, 1}},
        {"job errors only", Library::StandIn, 2, 1, 0, {0, 0, 0, 1}, {0, 1, 1, 0}},
        {"both, user has none on", Library::StandIn, 3, kUnset, 0, {0, 0, 1, 1}, {1, 1, 0, 0}},
        {"capabilities only",
         Library::StandIn,
         1,
         1,
         kCfgNotifyCapsOnly,
         {0, 1, 0, 1},
         {1, 0, 0, 1}},
    };
    const SettingItem items[4] = {kCfgItemSupportJobComplete, kCfgItemSupportJobError,
                                  kCfgItemJobComplete, kCfgItemJobError};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Install(c.library);
        SetDword(HKEY_LOCAL_MACHINE, u"SOFTWARE\\KAVOL\\JobDone\\Printers", u"Office",
                 c.capability);
        SetDword(HKEY_CURRENT_USER, u"SOFTWARE\\KAVOL\\JobDone", u"Notify", c.notify);
        auto f = MakeItemFixture();
        f->ctx.printer = local;
        f->ctx.driverPrinter = local;
        for (int i = 0; i < 4; ++i) {
            StgSetItem(&f->ctx, items[i], c.before[i]);
        }
        CfgLoadPrintNotificationCaps(&f->ctx, c.flags);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(StgGetItem(&f->ctx, items[i]), c.after[i]) << "item " << items[i];
        }
    }
}

TEST(BuildOptionsTest, ConstantsOfTheBuild) {
    const std::pair<DWORD, BOOL> options[] = {{0, FALSE}, {1, TRUE},  {2, FALSE},
                                              {8, FALSE}, {9, FALSE}, {~0u, FALSE}};
    for (const auto& [option, on] : options) {
        EXPECT_EQ(CfgIsBuildOptionEnabled(option), on) << option;
    }
    EXPECT_FALSE(CfgIsOverrideFlagSet());
    EXPECT_FALSE(CfgIsFunctionBit15Set());
}

TEST(BuildOptionsTest, CustomFunctionItemsAndDeviceValues) {
    auto f = MakeItemFixture();
    // Neighbours of the range: a tray name (a text, read as its address) and
    // a count.
    CfgSetDeviceItemValue(0, SettingItem::wdmCustomMediaMaxNum, 5, &f->ctx);
    EXPECT_EQ(StgGetItem(&f->ctx, SettingItem::wdmCustomMediaMaxNum),
              5); // the setter reaches any item
    ASSERT_NE(StgGetItem(&f->ctx, SettingItem::wdmPrintPostTray9Name), 0);
    for (SettingItem item : {SettingItem::wdmCustomFunc0, SettingItem::wdmCustomFunc15,
                             SettingItem::wdmCustomFunc31}) {
        CfgSetDeviceItemValue(0, item, 1, &f->ctx);
    }
    const std::pair<SettingItem, LONG_PTR> reads[] = {
        {SettingItem::wdmPrintPostTray9Name, 0}, {SettingItem::wdmCustomFunc0, 1},
        {SettingItem::wdmCustomFunc1, 0},        {SettingItem::wdmCustomFunc15, 1},
        {SettingItem::wdmCustomFunc31, 1},       {SettingItem::wdmCustomMediaMaxNum, 0}};
    for (const auto& [item, value] : reads) {
        EXPECT_EQ(CfgGetCustomFuncItem(&f->ctx, item), value) << ItemId(item);
    }
}

} // namespace

} // namespace print_notify_test
