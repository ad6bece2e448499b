// The common opening road of the entry points and document properties
// without a dialog.
#include "config/cfg_paths.h"
#include "config/cfg_setup_values.h"
#include "context/context_open.h"
#include "platform/kernel/profile.h"
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"
#include "settings/private_devmode.h"
#include "tests/ui/ui_entry_fixture.h"

namespace zelp::ui_test {
namespace ui_open_test {
namespace {

constexpr SettingItem kItemCallSrc = SettingItem::ZPD_zdmCallSrc;
constexpr SettingItem kItemOSKind = SettingItem::ZPD_zdmOSKind;
constexpr SettingItem kItemNoPermission = SettingItem::ZPD_zdmNoPermission;
constexpr SettingItem kItemPropertyType = SettingItem::ZPD_zdmPropertyType;
constexpr SettingItem kItemLanguage = SettingItem::zdmLanguageID;

using OpenRoadTest = EntryTest;

SettingContext* OpenRoad(HANDLE printer, UiRoad road, DWORD mode, WORD flags = 0,
                         const std::vector<BYTE>* input = nullptr) {
    UiOpenRequest request;
    request.road = road;
    request.printer = printer;
    request.mode = mode;
    request.deviceFlags = flags;
    if (input != nullptr) {
        request.input = reinterpret_cast<const DEVMODEW*>(input->data());
        request.inputHeld = input->size();
    }
    return UiOpenContext(request);
}

TEST_F(OpenRoadTest, ForeignStoredDevmodeStartsFromDefaultsAndTheCallerStillMerges) {
    std::vector<BYTE> foreign(sizeof(DEVMODEW) + 16);
    DEVMODEW* dm = Dm(foreign);
    dm->dmSpecVersion = 0x401;
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmDriverExtra = 16;
    dm->dmFields = DM_COPIES;
    dm->dmCopies = 9;
    StoreDevmode(foreign);

    std::vector<BYTE> input = DefaultDevmode();
    Dm(input)->dmFields |= DM_COPIES;
    Dm(input)->dmCopies = 3;
    SettingContext* ctx =
        OpenRoad(printer, UiRoad::DocumentNoUi, DM_IN_BUFFER | DM_OUT_BUFFER, 0, &input);
    ASSERT_NE(ctx, nullptr);
    const auto* block = reinterpret_cast<const DEVMODEW*>(ctx->settings->bytes);
    EXPECT_EQ(block->dmDriverExtra, StgDevmodeSize - sizeof(DEVMODEW));
    EXPECT_EQ(block->dmCopies, 3);
    EXPECT_EQ(StgGetItem(ctx, kItemOSKind), 2);
    StgCloseContext(ctx);
}

TEST_F(OpenRoadTest, OlderPrivateVersionIsUpgradedNotReset) {
    std::vector<BYTE> stored = DefaultDevmode();
    DWORD version = 0;
    std::memcpy(&version, stored.data() + kDevmodeVersionOffset, 4);
    ASSERT_GT(version % 100, 0u);
    const DWORD older = version - 1;
    std::memcpy(stored.data() + kDevmodeVersionOffset, &older, 4);
    Dm(stored)->dmCopies = 7;
    ASSERT_EQ(StgCompareDevmodeVersion(stored.data(), stored.size()), 1);
    StoreDevmode(stored);

    SettingContext* ctx = OpenRoad(printer, UiRoad::DeviceSheet, 0);
    ASSERT_NE(ctx, nullptr);
    DWORD now = 0;
    std::memcpy(&now, ctx->settings->bytes + kDevmodeVersionOffset, 4);
    EXPECT_EQ(now, version);
    EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(ctx->settings->bytes)->dmCopies, 7);
    StgCloseContext(ctx);
}

TEST_F(OpenRoadTest, UserIniLanguageTakesTheLowByteOfDispLang) {
    SettingContext* probe = StgOpenContext(printer, printer, nullptr, kKindGeneral);
    ASSERT_NE(probe, nullptr);
    WCHAR ini[260] = {};
    ASSERT_NE(CfgMakeWorkFolderPath(ini, 260, u"KVUSERCD.ini", probe), nullptr);
    StgCloseContext(probe);
    StgFlushContextCaches(TRUE);
    const std::string host = machine.Host(ini);
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    test::WriteHostFile(host, "[ZELP Entry]\r\nZelpInstDone=1\r\nDispLang=499\r\n");
    // A printer set up under its present name: the road takes it for no
    // renamed printer, whose handling would save the user defaults anew.
    ASSERT_TRUE(CfgWritePrinterNameValue(printer));

    SettingContext* ctx = OpenRoad(printer, UiRoad::DocumentSheet, 0);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(StgGetItem(ctx, kItemLanguage), 0xF3);
    StgCloseContext(ctx);
}

struct EnvironmentCase {
    const char* what;
    UiRoad road;
    DWORD mode;
    WORD flags;
    LONG_PTR callSrc, noPermission, propertyType;
};

TEST_F(OpenRoadTest, EnvironmentItemsFollowRoadAndMode) {
    const EnvironmentCase cases[] = {
        {"device sheet without permission", UiRoad::DeviceSheet, 0, DPS_NOPERMISSION, 1, 1, 1},
        {"device sheet", UiRoad::DeviceSheet, 0, 0, 1, 0, 1},
        {"printing preferences", UiRoad::DocumentSheet, DM_USER_DEFAULT, 0, 1, 0, 0},
        {"document sheet", UiRoad::DocumentSheet, DM_NOPERMISSION, 0, 0, 1, 0},
        {"no dialog", UiRoad::DocumentNoUi, DM_OUT_BUFFER, 0, 0, 0, 0},
    };
    for (const EnvironmentCase& c : cases) {
        SettingContext* ctx = OpenRoad(printer, c.road, c.mode, c.flags);
        ASSERT_NE(ctx, nullptr) << c.what;
        EXPECT_EQ(StgGetItem(ctx, kItemCallSrc), c.callSrc) << c.what;
        EXPECT_EQ(StgGetItem(ctx, kItemNoPermission), c.noPermission) << c.what;
        EXPECT_EQ(StgGetItem(ctx, kItemPropertyType), c.propertyType) << c.what;
        StgCloseContext(ctx);
    }
}

TEST_F(OpenRoadTest, DocumentPropertiesWithoutDialog) {
    std::u16string name = kPrinter;
    EXPECT_EQ(UiDocumentProperties(nullptr, printer, name.data(), nullptr, nullptr, 0),
              static_cast<LONG>(StgDevmodeSize));
    std::vector<BYTE> input = DefaultDevmode();
    Dm(input)->dmFields |= DM_COPIES;
    Dm(input)->dmCopies = 4;
    std::vector<BYTE> output(StgDevmodeSize, 0xCD);
    EXPECT_EQ(UiDocumentProperties(nullptr, printer, name.data(), Dm(output), Dm(input),
                                   DM_IN_BUFFER | DM_OUT_BUFFER),
              1);
    EXPECT_EQ(Dm(output)->dmSize, sizeof(DEVMODEW));
    EXPECT_EQ(Dm(output)->dmCopies, 4);
    // A dialog cannot run without the sheet host: a failure, nothing written.
    std::vector<BYTE> untouched(StgDevmodeSize, 0xCD);
    EXPECT_LT(UiDocumentProperties(nullptr, printer, name.data(), Dm(untouched), nullptr,
                                   DM_OUT_BUFFER | DM_PROMPT),
              0);
    EXPECT_EQ(untouched[100], 0xCD);
}

TEST_F(OpenRoadTest, FailedFirstUseCheckFailsTheSheetCallWithoutAContext) {
    // The printer is deleted under the open handle: the first-use check
    // cannot read the printer's information.
    HANDLE other = Open(kPrinter);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(DeletePrinter(other));
    ClosePrinter(other);
    std::u16string name = kPrinter;
    std::vector<BYTE> output(StgDevmodeSize, 0xCD);
    DOCUMENTPROPERTYHEADER header{};
    header.cbSize = sizeof header;
    header.hPrinter = printer;
    header.pszPrinterName = name.data();
    header.pdmOut = Dm(output);
    header.fMode = DM_OUT_BUFFER;
    EXPECT_EQ(UiDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&header)), -1);
    EXPECT_EQ(output[0], 0xCD);
    EXPECT_EQ(
        static_cast<INT>(UiDeviceCapabilities(printer, name.data(), DC_PAPERS, nullptr, nullptr)),
        -1);
    EXPECT_EQ(StgFlushContextCaches(TRUE), 0u);
}

} // namespace
} // namespace ui_open_test
} // namespace zelp::ui_test
