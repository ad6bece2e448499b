// Device-mode conversion, printer events and driver upgrade.
#include "config/cfg_paths.h"
#include "settings/private_devmode.h"
#include "tests/ui/ui_entry_fixture.h"

namespace zelp::ui_test {
namespace ui_convert_test {
namespace {

using ConvertTest = EntryTest;

// A null output with a size of 0 asks only for the space needed. The call fails and still writes
// the byte count to size: 1236, which is the public part of 220 plus the private part of 1016.
// Asking must not set the printer up.
TEST_F(ConvertTest, DriverDefaultSizeQuery) {
    std::u16string name = kPrinter;
    LONG size = 0;
    // Clears the last error first, so that the code checked below can only come from this call.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(UiConvertDevMode(name.data(), nullptr, nullptr, &size, CDM_DRIVER_DEFAULT));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(size, 1236);
    EXPECT_TRUE(SetupTypes().empty());
}

// The first request for defaults finds no marks on the printer, so it runs the set-up of type 0
// and records type 1. The second finds them and must still return a complete device mode.
TEST_F(ConvertTest, DriverDefaultSetsUpANewPrinterOnce) {
    std::u16string name = kPrinter;
    std::vector<BYTE> output(StgDevmodeSize);
    LONG size = StgDevmodeSize;
    ASSERT_TRUE(UiConvertDevMode(name.data(), nullptr, Dm(output), &size, CDM_DRIVER_DEFAULT));
    EXPECT_EQ(SetupTypes(), std::vector<int>{0});
    EXPECT_EQ(RecordTypes(), std::vector<int>{1});
    // The set-up left its marks: the next call only resets to defaults.
    const DWORD done = 1;
    // The test writes both marks itself, this value and the stored device mode, before it calls
    // again.
    SetData(u"BatchInstallDone", &done, sizeof done);
    StoreDevmode(DefaultDevmode());
    std::vector<BYTE> again(StgDevmodeSize);
    ASSERT_TRUE(UiConvertDevMode(name.data(), nullptr, Dm(again), &size, CDM_DRIVER_DEFAULT));
    // The list grows over the whole test, so a single entry here shows that the second call ran no
    // set-up.
    EXPECT_EQ(SetupTypes(), std::vector<int>{0});
    EXPECT_EQ(Dm(again)->dmSize + Dm(again)->dmDriverExtra, StgDevmodeSize);
}

// No driver ini is written here, unlike in the next test, so the call converts the device mode and
// neither sets up nor records anything.
TEST_F(ConvertTest, ConvertWithoutDriverIniKeepsTheGenericConversion) {
    std::u16string name = kPrinter;
    std::vector<BYTE> input = DefaultDevmode();
    std::vector<BYTE> output = DefaultDevmode();
    // Only the input is changed. The output starts from the plain defaults, so the five copies
    // must have been carried across.
    Dm(input)->dmCopies = 5;
    LONG size = StgDevmodeSize;
    ASSERT_TRUE(UiConvertDevMode(name.data(), Dm(input), Dm(output), &size, CDM_CONVERT));
    EXPECT_EQ(Dm(output)->dmCopies, 5);
    EXPECT_TRUE(SetupTypes().empty());
    EXPECT_TRUE(RecordTypes().empty());
}

// With a driver ini present and an input one version behind, the conversion records type 2 and
// returns the current version.
TEST_F(ConvertTest, ConvertOfAnOlderVersionRecordsInstallTypeTwo) {
    WCHAR ini[260] = {};
    ASSERT_TRUE(CfgGetDriverIniPathByHandle(ini, 260, 0, printer));
    const std::string host = machine.Host(ini);
    // Writing a file does not create its folders, so they have to exist first.
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    // A section header without any keys is enough for this case.
    test::WriteHostFile(host, "[ZELP Entry]\r\n");

    std::vector<BYTE> input = DefaultDevmode();
    DWORD version = 0;
    // The version lies at a byte offset in a raw buffer, so it is copied out and back rather than
    // read through a cast pointer.
    std::memcpy(&version, input.data() + kDevmodeVersionOffset, 4);
    const DWORD older = version - 1;
    std::memcpy(input.data() + kDevmodeVersionOffset, &older, 4);
    std::vector<BYTE> output = DefaultDevmode();
    std::u16string name = kPrinter;
    LONG size = StgDevmodeSize;
    ASSERT_TRUE(UiConvertDevMode(name.data(), Dm(input), Dm(output), &size, CDM_CONVERT));
    EXPECT_EQ(RecordTypes(), std::vector<int>{2});
    DWORD now = 0;
    std::memcpy(&now, output.data() + kDevmodeVersionOffset, 4);
    EXPECT_EQ(now, version);
}

// The older layout needs 1204 bytes: a public part of 188 and the same private part of 1016. A
// buffer of 100 is refused, and size then holds the 1204 that the second call passes on.
TEST_F(ConvertTest, Convert351NeedsItsBuffer) {
    std::u16string name = kPrinter;
    std::vector<BYTE> input = DefaultDevmode();
    LONG size = 100;
    std::vector<BYTE> small(100);
    EXPECT_FALSE(UiConvertDevMode(name.data(), Dm(input), Dm(small), &size, CDM_CONVERT351));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(size, 1204);
    std::vector<BYTE> old(1204);
    EXPECT_TRUE(UiConvertDevMode(name.data(), Dm(input), Dm(old), &size, CDM_CONVERT351));
    EXPECT_EQ(Dm(old)->dmSize, 188);
    EXPECT_EQ(Dm(old)->dmDriverExtra, 1016);
}

struct EventCase {
    const char* what;
    const char16_t* printer;
    INT event;
    BOOL answer;
    // The whole log expected for one event; empty means that the event neither reverts nor
    // impersonates.
    const char16_t* impersonation;
};

// The order of the rows matters: the check after the loop expects the set-up of initialize before
// that of add connection. For a missing printer both deletions succeed, while initialize and add
// connection fail.
TEST_F(ConvertTest, PrinterEventTable) {
    const EventCase cases[] = {
        {"delete connection of a missing printer", u"No Such", PRINTER_EVENT_DELETE_CONNECTION,
         TRUE, u"revert;impersonate;"},
        {"add connection of a missing printer", u"No Such", PRINTER_EVENT_ADD_CONNECTION, FALSE,
         u"revert;impersonate;"},
        {"delete of a missing printer", u"No Such", PRINTER_EVENT_DELETE, TRUE, u""},
        {"initialize of a missing printer", u"No Such", PRINTER_EVENT_INITIALIZE, FALSE, u""},
        {"cache refresh", kPrinter, PRINTER_EVENT_CACHE_REFRESH, TRUE, u""},
        {"an unknown event", kPrinter, 99, TRUE, u""},
        {"initialize", kPrinter, PRINTER_EVENT_INITIALIZE, TRUE, u"revert;impersonate;"},
        {"add connection", kPrinter, PRINTER_EVENT_ADD_CONNECTION, TRUE, u"revert;impersonate;"},
        {"delete connection", kPrinter, PRINTER_EVENT_DELETE_CONNECTION, TRUE,
         u"revert;impersonate;"},
        {"delete", kPrinter, PRINTER_EVENT_DELETE, TRUE, u""},
    };
    for (const EventCase& c : cases) {
        // Without this the log would still hold the calls of earlier rows.
        platform::SpoolClearImpersonationLog();
        std::u16string name = c.printer;
        EXPECT_EQ(UiPrinterEvent(name.data(), c.event, 0, 0), c.answer) << c.what;
        EXPECT_EQ(platform::SpoolImpersonationLog(), std::u16string(c.impersonation)) << c.what;
    }
    // Initialising ran the set-up of type 1, adding the connection type 2.
    EXPECT_EQ(SetupTypes(), (std::vector<int>{1, 2}));
}

// The same event runs the set-up of type 1 in the table above; with the mark stored it still
// succeeds but runs none.
TEST_F(ConvertTest, InitializeSkipsTheSetUpOfAPrinterSetUpBefore) {
    const DWORD done = 1;
    SetData(u"BatchInstallDone", &done, sizeof done);
    std::u16string name = kPrinter;
    EXPECT_TRUE(UiPrinterEvent(name.data(), PRINTER_EVENT_INITIALIZE, 0, 0));
    EXPECT_TRUE(SetupTypes().empty());
}

TEST_F(ConvertTest, UpgradeWantsLevelOneAndAPrinter) {
    std::u16string name = kPrinter;
    // The second member stays null, and the upgrade at the end succeeds all the same.
    DRIVER_UPGRADE_INFO_1W info{name.data(), nullptr};
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(UiUpgradePrinter(2, reinterpret_cast<LPBYTE>(&info)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // The first refusal left this same error code behind, so it is cleared before the second is
    // tested.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(UiUpgradePrinter(1, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(UiUpgradePrinter(1, reinterpret_cast<LPBYTE>(&info)));
}

} // namespace
} // namespace ui_convert_test
} // namespace zelp::ui_test
