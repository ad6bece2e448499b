// The spooler's calls into a printer's interface library, the forms, the
// impersonation record and the escapes of a printer device context.
#include "platform/errors.h"
#include "platform/module.h"
#include "platform/spooler_driver.h"
#include "tests/support/test_machine.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using zelp::test::MachineTest;

// Runs the spooler API against a small driver library that logs the calls it receives. The shared
// fixture installs that driver, adds a printer named Desk and keeps the handle from the addition.
// Its tests make client calls and compare the log with an exact string, so a missing, extra or
// reordered call fails. The layout, impersonation and escape tests need no printer and stand
// outside the fixture. Layout figures assume 8-byte pointers, so padding counts: the 4-byte Flags
// of FORM_INFO_1W is followed by 4 unused bytes before pName at 8.
TEST(SpoolerDriverLayout, RecordsMatch64BitWindows) {
    EXPECT_EQ(sizeof(FORM_INFO_1W), 40u);
    EXPECT_EQ(offsetof(FORM_INFO_1W, pName), 8u);
    EXPECT_EQ(offsetof(FORM_INFO_1W, Size), 16u);
    EXPECT_EQ(offsetof(FORM_INFO_1W, ImageableArea), 24u);
    EXPECT_EQ(sizeof(DEVQUERYPRINT_INFO), 40u);
    EXPECT_EQ(offsetof(DEVQUERYPRINT_INFO, Level), 2u);
    EXPECT_EQ(offsetof(DEVQUERYPRINT_INFO, hPrinter), 8u);
    EXPECT_EQ(offsetof(DEVQUERYPRINT_INFO, pDevMode), 16u);
    EXPECT_EQ(offsetof(DEVQUERYPRINT_INFO, pszErrorStr), 24u);
    EXPECT_EQ(offsetof(DEVQUERYPRINT_INFO, cchErrorStr), 32u);
    EXPECT_EQ(offsetof(DEVQUERYPRINT_INFO, cchNeeded), 36u);
    EXPECT_EQ(sizeof(DRIVER_UPGRADE_INFO_1W), 16u);
    EXPECT_EQ(offsetof(DRIVER_UPGRADE_INFO_1W, pOldDriverDirectory), 8u);
    EXPECT_EQ(sizeof(DOCUMENTPROPERTYHEADER), 48u);
    EXPECT_EQ(offsetof(DOCUMENTPROPERTYHEADER, hPrinter), 8u);
    EXPECT_EQ(offsetof(DOCUMENTPROPERTYHEADER, pszPrinterName), 16u);
    EXPECT_EQ(offsetof(DOCUMENTPROPERTYHEADER, pdmIn), 24u);
    EXPECT_EQ(offsetof(DOCUMENTPROPERTYHEADER, pdmOut), 32u);
    EXPECT_EQ(offsetof(DOCUMENTPROPERTYHEADER, cbOut), 40u);
    EXPECT_EQ(offsetof(DOCUMENTPROPERTYHEADER, fMode), 44u);
    EXPECT_EQ(sizeof(DEVICEPROPERTYHEADER), 24u);
    EXPECT_EQ(offsetof(DEVICEPROPERTYHEADER, Flags), 2u);
    EXPECT_EQ(offsetof(DEVICEPROPERTYHEADER, pszPrinterName), 16u);
}

class SpoolerClientTest : public MachineTest {
  protected:
    static constexpr const char16_t* kDir = u"C:\\Windows\\System32\\spool\\drivers\\x64";

    void SetUp() override {
        const std::string dir = machine.Host(kDir);
        std::filesystem::create_directories(dir);
        // These two hold only the text x; the loadable code is in fixui.dll, copied below. The
        // files are in place before the driver is added, since the driver record names them
        // without a directory.
        for (const char* f : {"fixgr.dll", "FIX.ZPD"}) {
            zelp::test::WriteHostFile(dir + "/" + f, "x");
        }
        std::filesystem::copy_file(
            std::string(ZELP_BINARY_DIR) + "/lib/libzelp_platform_fixture_driver.so",
            dir + "/fixui.dll", std::filesystem::copy_options::overwrite_existing);
        // The record fields are pointers to writable strings, so the names live in local strings
        // that outlast both calls below.
        std::u16string name = u"ZELP Fixture", path = u"fixgr.dll", data = u"FIX.ZPD",
                       config = u"fixui.dll";
        DRIVER_INFO_3W info{};
        info.cVersion = 3;
        info.pName = name.data();
        info.pDriverPath = path.data();
        info.pDataFile = data.data();
        info.pConfigFile = config.data();
        ASSERT_TRUE(
            AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_NEW_FILES));
        std::u16string printer = u"Desk", port = u"FILE:";
        PRINTER_INFO_2W p{};
        p.pPrinterName = printer.data();
        p.pPortName = port.data();
        p.pDriverName = name.data();
        handle = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
        // A fatal failure in SetUp skips the test body but still runs TearDown, which is why
        // handle starts as null.
        ASSERT_NE(handle, nullptr);
    }
    void TearDown() override { ClosePrinter(handle); }

    using LogFn = const char* (*)();
    // Finds the log function through the printer's own driver, so it needs a handle whose printer
    // still exists. The result is null when the export can't be found.
    LogFn LogOf() {
        HMODULE library = zelp::platform::SpoolLoadDriverInterface(handle);
        return zelp::platform::ProcAs<LogFn>(GetProcAddress(library, "FixtureDriverLog"));
    }
    std::string Log() {
        LogFn log = LogOf();
        return log != nullptr ? log() : "(no library)";
    }

    HANDLE handle = nullptr;
};

TEST_F(SpoolerClientTest, AddingAPrinterInitialisesItAndStoresTheDriverDefault) {
    // Each machine loads its own copy of the library, so the log is this
    // test's alone.  The default device mode is part of the printer as
    // added; the initialise event follows the completed addition.
    EXPECT_EQ(Log(), "convert 4;convert 4;event 3;");
    // The first call passes no buffer and only learns the size; the second fills a buffer of
    // exactly that size.
    DWORD needed = 0;
    GetPrinterW(handle, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    ASSERT_TRUE(GetPrinterW(handle, 2, info.data(), needed, &needed));
    const DEVMODEW* dm = reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode;
    ASSERT_NE(dm, nullptr);
    // A count of 42 is unlikely as a generic default, so it tells the driver's device mode from a
    // plain one.
    EXPECT_EQ(dm->dmCopies, 42);
}

TEST_F(SpoolerClientTest, ClientCallsReachTheDriver) {
    std::u16string name = u"Desk";
    // Mode 0 with no buffers asks only for the size of the device mode.
    EXPECT_EQ(DocumentPropertiesW(nullptr, handle, name.data(), nullptr, nullptr, 0),
              static_cast<LONG>(sizeof(DEVMODEW)));
    EXPECT_EQ(DeviceCapabilitiesW(u"Desk", nullptr, DC_COPIES, nullptr, nullptr), 7);
    // An unknown printer yields -1 and reaches no driver: the log below has a single caps entry,
    // 18 being DC_COPIES.
    EXPECT_EQ(DeviceCapabilitiesW(u"No Such", nullptr, DC_COPIES, nullptr, nullptr), -1);
    EXPECT_TRUE(zelp::platform::SpoolRaisePrinterEvent(u"Desk", PRINTER_EVENT_DELETE, 0));
    // The false result is not a refusal by the spooler, as event 99 still appears in the log.
    EXPECT_FALSE(zelp::platform::SpoolRaisePrinterEvent(u"Desk", 99, 0));
    EXPECT_TRUE(zelp::platform::SpoolUpgradePrinter(u"Desk"));
    // The log accumulates, so it begins with the three entries left by SetUp.
    EXPECT_EQ(Log(), "convert 4;convert 4;event 3;docprops 0;caps 18;event 4;event 99;upgrade 1;");
}

TEST_F(SpoolerClientTest, DeletingAPrinterTellsTheDriverFirst) {
    HANDLE user = nullptr;
    std::u16string name = u"Desk";
    // Null defaults request no administrative rights, unlike the handle that AddPrinterW returned.
    ASSERT_TRUE(OpenPrinterW(name.data(), &user, nullptr));
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(DeletePrinter(user)); // use access only
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    ClosePrinter(user);
    // The function pointer is fetched while the printer exists and is called directly afterwards,
    // because Log() would look the library up again through the deleted printer's handle.
    LogFn log = LogOf();
    ASSERT_NE(log, nullptr);
    // Copied into a string so that later log entries can't change the text being compared.
    const std::string before = log();
    ASSERT_TRUE(DeletePrinter(handle));
    EXPECT_EQ(std::string(log()), before + "event 4;");
    HANDLE gone = nullptr;
    EXPECT_FALSE(OpenPrinterW(name.data(), &gone, nullptr));
    EXPECT_FALSE(DeletePrinter(handle));
    std::u16string connection = u"\\\\SRV\\Desk";
    EXPECT_FALSE(DeletePrinterConnectionW(connection.data()));
}

TEST_F(SpoolerClientTest, FormsInPaperNumberOrder) {
    // Starting returned at 7 shows that the failing call itself writes the zero.
    DWORD needed = 0, returned = 7;
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(EnumFormsW(handle, 1, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(returned, 0u);
    // The 16 extra bytes hold a known pattern; buffer[needed] must keep it, which proves the call
    // doesn't write past the size it was given.
    std::vector<BYTE> buffer(needed + 16, 0xCD);
    // One byte too few must fail, so the reported size is exact and not just generous.
    EXPECT_FALSE(EnumFormsW(handle, 1, buffer.data(), needed - 1, &needed, &returned));
    ASSERT_TRUE(EnumFormsW(handle, 1, buffer.data(), needed, &needed, &returned));
    EXPECT_EQ(buffer[needed], 0xCD);
    ASSERT_GE(returned, 9u);
    const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
    EXPECT_EQ(std::u16string(forms[0].pName), u"Letter");
    // Paper numbers start at 1, so a form sits at its number minus one: A4 is paper 9 and has
    // index 8. The check for at least nine forms keeps that index valid.
    EXPECT_EQ(std::u16string(forms[8].pName), u"A4");
    // Form sizes are in thousandths of a millimetre: 210 mm by 297 mm gives 210000 by 297000.
    EXPECT_EQ(forms[8].Size.cx, 210000);
    EXPECT_EQ(forms[8].Size.cy, 297000);
    EXPECT_EQ(forms[8].Flags, FORM_BUILTIN);
    EXPECT_FALSE(EnumFormsW(handle, 2, buffer.data(), needed, &needed, &returned));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
    EXPECT_FALSE(EnumFormsW(nullptr, 1, buffer.data(), needed, &needed, &returned));
}

TEST(SpoolerImpersonation, RecordsRevertAndReturn) {
    // The record outlives a single call, so it is emptied first to make the exact comparison below
    // hold.
    zelp::platform::SpoolClearImpersonationLog();
    HANDLE token = RevertToPrinterSelf();
    EXPECT_NE(token, nullptr);
    EXPECT_TRUE(ImpersonatePrinterClient(token));
    // A null token fails but is still recorded, under its own name.
    EXPECT_FALSE(ImpersonatePrinterClient(nullptr));
    EXPECT_EQ(zelp::platform::SpoolImpersonationLog(), u"revert;impersonate;impersonate-null;");
}

TEST(SpoolerEscapeDc, EscapesGoToTheirHandler) {
    ULONG got = 0;
    // The handler returns the input size, so a result of 10 shows that the size arrived and the
    // answer came back. It writes to got by reference, which therefore has to outlive the device
    // context.
    HDC dc = zelp::platform::CreateEscapeDC([&](ULONG escape, ULONG size, void*, ULONG, void*) {
        got = escape;
        return size;
    });
    char input[10] = {};
    EXPECT_EQ(ExtEscape(dc, 122, 10, input, 0, nullptr), 10);
    EXPECT_EQ(got, 122u);
    // Had -1 reached the handler, it would have come back as the result; 0 shows the negative size
    // was refused.
    EXPECT_EQ(ExtEscape(dc, 122, -1, input, 0, nullptr), 0);
    zelp::platform::DeleteEscapeDC(dc);
    // A deleted context gives 0, as a null one does, rather than calling the old handler.
    EXPECT_EQ(ExtEscape(dc, 122, 10, input, 0, nullptr), 0);
    EXPECT_EQ(ExtEscape(nullptr, 122, 10, input, 0, nullptr), 0);
}

} // namespace
