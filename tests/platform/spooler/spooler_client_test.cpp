// The spooler's calls into a printer's interface library, the forms, the
// impersonation record and the escapes of a printer device context.
#include "build_paths.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/module.h"
#include "platform/spooler/spooler.h"
#include "platform/spooler/spooler_driver.h"
#include "tests/support/fixture_printer.h"
#include "tests/support/test_machine.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace spooler_client_test {

namespace {

using zelp::test::MachineTest;

// Drivers read these records by raw offset, so size and padding must match the 64-bit Windows
// layout. In FORM_INFO_1W the 4-byte Flags is followed by 4 bytes of padding to align the pointer
// at 8; then 8 for the name, 8 for Size and 16 for ImageableArea give 40.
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

// Gives each test an installed driver and a printer named "Desk", opened through handle. The
// fixture library logs the calls it receives, and tests compare that log with the calls they made,
// so an extra or missing driver call shows up as a failure.
class SpoolerClientTest : public MachineTest {
  protected:
    static constexpr const char16_t* kDir = u"C:\\Windows\\System32\\spool\\drivers\\x64";

    void SetUp() override {
        const std::string dir = machine.Host(kDir);
        std::filesystem::create_directories(dir);
        // The graphics and data files only have to exist here, so one byte each will do. The
        // interface library is the one that must hold real code.
        for (const char* f : {"fixgr.dll", "FIX.ZPD"}) {
            zelp::test::WriteHostFile(dir + "/" + f, "x");
        }
        // Must come before the printer is added, because adding it already calls into this
        // library: its log starts with those calls.
        std::filesystem::copy_file(
            std::string(ZELP_BINARY_DIR) + "/lib/libzelp_platform_fixture_driver.so",
            dir + "/fixui.dll", std::filesystem::copy_options::overwrite_existing);
        handle = zelp::test::AddFixturePrinter(u"Desk", u"ZELP Fixture", u"FIX.ZPD", u"fixgr.dll",
                                               u"fixui.dll");
        ASSERT_NE(handle, nullptr);
    }
    void TearDown() override { ClosePrinter(handle); }

    using LogFn = const char* (*)();
    // Finds the log function through the printer handle, so the printer must still exist at the
    // time of the call. The function pointer it returns can be kept and used after the printer is
    // deleted.
    LogFn LogOf() {
        HMODULE library = zelp::platform::SpoolLoadDriverInterface(handle);
        return zelp::platform::ProcAs<LogFn>(GetProcAddress(library, "FixtureDriverLog"));
    }
    // Copies the text out, so the result stays as it was when later driver calls extend the log.
    std::string Log() {
        LogFn log = LogOf();
        return log != nullptr ? log() : "(no library)";
    }

    // In another process: 0 when it finds the user form "Postcard Wide".
    int RunInChildForms() {
        return zelp::test::RunInChild([] {
            std::u16string printer = u"Desk", form = u"Postcard Wide";
            HANDLE h = nullptr;
            if (!OpenPrinterW(printer.data(), &h, nullptr)) {
                return 1;
            }
            // Ample for this form: 40 bytes of record plus 28 for the name and its terminator.
            BYTE buffer[256] = {};
            DWORD needed = 0;
            const BOOL found = GetFormW(h, form.data(), 1, buffer, sizeof buffer, &needed);
            ClosePrinter(h);
            // Copied into a real record because a plain byte array need not be aligned for one.
            FORM_INFO_1W f{};
            std::memcpy(&f, buffer, sizeof f);
            return found && f.Flags == FORM_USER && f.Size.cx == 120000 ? 0 : 2;
        });
    }

    // Starts null because GoogleTest runs TearDown even when SetUp has failed an assertion.
    HANDLE handle = nullptr;
};

TEST_F(SpoolerClientTest, AddingAPrinterInitialisesItAndStoresTheDriverDefault) {
    // Each machine loads its own copy of the library, so the log is this
    // test's alone.  The default device mode is part of the printer as
    // added; the initialise event follows the completed addition.
    EXPECT_EQ(Log(), "convert 4;convert 4;event 3;");
    DWORD needed = 0;
    // Called without a buffer just to learn the size; its failure is expected and not checked.
    GetPrinterW(handle, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    ASSERT_TRUE(GetPrinterW(handle, 2, info.data(), needed, &needed));
    // pDevMode points into info, so the vector has to outlive dm.
    const DEVMODEW* dm = reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode;
    ASSERT_NE(dm, nullptr);
    // 42 is the copy count the fixture driver writes, which proves that the stored default came
    // from the driver.
    EXPECT_EQ(dm->dmCopies, 42);
}

// Calls go out in a fixed order and the log must repeat it after the three entries left by adding
// the printer. The query for the unknown printer leaves no trace: "caps 18" appears once although
// DeviceCapabilitiesW is called twice.
TEST_F(SpoolerClientTest, ClientCallsReachTheDriver) {
    std::u16string name = u"Desk";
    EXPECT_EQ(DocumentPropertiesW(nullptr, handle, name.data(), nullptr, nullptr, 0),
              static_cast<LONG>(sizeof(DEVMODEW)));
    EXPECT_EQ(DeviceCapabilitiesW(u"Desk", nullptr, DC_COPIES, nullptr, nullptr), 7);
    EXPECT_EQ(DeviceCapabilitiesW(u"No Such", nullptr, DC_COPIES, nullptr, nullptr), -1);
    EXPECT_TRUE(zelp::platform::SpoolRaisePrinterEvent(u"Desk", PRINTER_EVENT_DELETE, 0));
    // The fixture refuses event 99, so FALSE here is the driver's own answer passed back. The
    // event is still logged.
    EXPECT_FALSE(zelp::platform::SpoolRaisePrinterEvent(u"Desk", 99, 0));
    EXPECT_TRUE(zelp::platform::SpoolUpgradePrinter(u"Desk"));
    EXPECT_EQ(Log(), "convert 4;convert 4;event 3;docprops 0;caps 18;event 4;event 99;upgrade 1;");
}

TEST_F(SpoolerClientTest, DeletingAPrinterTellsTheDriverFirst) {
    HANDLE user = nullptr;
    std::u16string name = u"Desk";
    // Opened without printer defaults, this handle carries use access only, whereas the fixture's
    // handle may delete.
    ASSERT_TRUE(OpenPrinterW(name.data(), &user, nullptr));
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(DeletePrinter(user)); // use access only
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    ClosePrinter(user);
    // Fetched before the deletion, since the library is looked up through a printer that will then
    // be gone.
    LogFn log = LogOf();
    ASSERT_NE(log, nullptr);
    const std::string before = log();
    ASSERT_TRUE(DeletePrinter(handle));
    // Exactly one event is added, and reading it here needs the library to stay loaded after the
    // printer is deleted.
    EXPECT_EQ(std::string(log()), before + "event 4;");
    HANDLE gone = nullptr;
    EXPECT_FALSE(OpenPrinterW(name.data(), &gone, nullptr));
    // The handle itself is still open, but its printer no longer exists, so a second deletion
    // fails.
    EXPECT_FALSE(DeletePrinter(handle));
    std::u16string connection = u"\\\\SRV\\Desk";
    EXPECT_FALSE(DeletePrinterConnectionW(connection.data()));
}

TEST_F(SpoolerClientTest, FormsInPaperNumberOrder) {
    // returned starts at 7 so that the check for 0 proves the failing call wrote it.
    DWORD needed = 0, returned = 7;
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(EnumFormsW(handle, 1, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(returned, 0u);
    // The 16 extra bytes are a guard: after the successful call the byte at index needed must
    // still be 0xCD, or the call wrote past the size it was given.
    std::vector<BYTE> buffer(needed + 16, 0xCD);
    // One byte too few must fail, which shows that needed is the exact size and not an estimate.
    EXPECT_FALSE(EnumFormsW(handle, 1, buffer.data(), needed - 1, &needed, &returned));
    ASSERT_TRUE(EnumFormsW(handle, 1, buffer.data(), needed, &needed, &returned));
    EXPECT_EQ(buffer[needed], 0xCD);
    ASSERT_GE(returned, 9u);
    const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
    EXPECT_EQ(std::u16string(forms[0].pName), u"Letter");
    // Forms are listed by paper number, which starts at 1, so A4 with number 9 is found at index
    // 8. Sizes are in thousandths of a millimetre: 210000 by 297000 is 210 by 297 mm.
    EXPECT_EQ(std::u16string(forms[8].pName), u"A4");
    EXPECT_EQ(forms[8].Size.cx, 210000);
    EXPECT_EQ(forms[8].Size.cy, 297000);
    EXPECT_EQ(forms[8].Flags, FORM_BUILTIN);
    EXPECT_FALSE(EnumFormsW(handle, 2, buffer.data(), needed, &needed, &returned));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
    EXPECT_FALSE(EnumFormsW(nullptr, 1, buffer.data(), needed, &needed, &returned));
}

// A level-1 form record with its name kept alive beside it.
struct NewForm {
    std::u16string name;
    FORM_INFO_1W info{};
    NewForm(std::u16string n, LONG cx, LONG cy, RECTL area) : name(std::move(n)) {
        info.Flags = FORM_BUILTIN; // not read: an added form is a user form
        // Points into this object's own string, so the record is valid only while the object lives
        // and stays in place.
        info.pName = name.data();
        info.Size = {cx, cy};
        info.ImageableArea = area;
    }
    LPBYTE Bytes() { return reinterpret_cast<LPBYTE>(&info); }
};

// Fetches a form in three steps: without a buffer to learn the size, with one byte too few, which
// must fail, and with the exact size. error becomes ERROR_SUCCESS only when all three behave as
// expected. For an unknown form the result is empty and error holds the reason. The name pointer
// inside the record leads into the returned vector.
std::vector<BYTE> GetForm(HANDLE printer, std::u16string name, DWORD* error) {
    DWORD needed = 0;
    SetLastError(ERROR_SUCCESS);
    if (GetFormW(printer, name.data(), 1, nullptr, 0, &needed)) {
        return {};
    }
    *error = GetLastError();
    if (*error != ERROR_INSUFFICIENT_BUFFER) {
        return {};
    }
    std::vector<BYTE> buffer(needed);
    // The short call also writes needed, and the last call relies on that value, so a wrong size
    // reported on failure is caught as well.
    if (!GetFormW(printer, name.data(), 1, buffer.data(), needed - 1, &needed) &&
        GetLastError() == ERROR_INSUFFICIENT_BUFFER &&
        GetFormW(printer, name.data(), 1, buffer.data(), needed, &needed)) {
        *error = ERROR_SUCCESS;
    }
    return buffer;
}

// Returns copies of the records, but their pName pointers still lead into buffer. The caller must
// keep the buffer alive, and using it for another call invalidates the names of the earlier list.
std::vector<FORM_INFO_1W> EnumForms(HANDLE printer, std::vector<BYTE>& buffer) {
    DWORD needed = 0, returned = 0;
    EnumFormsW(printer, 1, nullptr, 0, &needed, &returned);
    buffer.assign(needed, 0);
    std::vector<FORM_INFO_1W> out;
    if (EnumFormsW(printer, 1, buffer.data(), needed, &needed, &returned)) {
        const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
        out.assign(forms, forms + returned);
    }
    return out;
}

TEST_F(SpoolerClientTest, UserFormsAreAddedListedFoundAndDeleted) {
    std::vector<BYTE> buffer;
    // Counted first so that the positions below don't depend on how many built-in forms there are.
    const std::size_t builtIn = EnumForms(handle, buffer).size();
    // A form of 120 by 180 mm with a 5 mm margin on each side: 120000 - 5000 gives the right edge
    // 115000.
    NewForm wide(u"Postcard Wide", 120000, 180000, {5000, 5000, 115000, 175000});
    ASSERT_TRUE(AddFormW(handle, 1, wide.Bytes()));
    NewForm slip(u"Slip", 80000, 200000, {0, 0, 80000, 200000});
    ASSERT_TRUE(AddFormW(handle, 1, slip.Bytes()));
    // Listed after the built-in forms, in the order added, as user forms.
    const std::vector<FORM_INFO_1W> forms = EnumForms(handle, buffer);
    ASSERT_EQ(forms.size(), builtIn + 2);
    EXPECT_EQ(std::u16string(forms[builtIn].pName), u"Postcard Wide");
    EXPECT_EQ(forms[builtIn].Flags, FORM_USER);
    EXPECT_EQ(forms[builtIn].Size.cy, 180000);
    EXPECT_EQ(forms[builtIn].ImageableArea.right, 115000);
    EXPECT_EQ(std::u16string(forms[builtIn + 1].pName), u"Slip");
    // Found by name in any case; the record's name follows it in the buffer.
    DWORD error = 0;
    std::vector<BYTE> one = GetForm(handle, u"postcard WIDE", &error);
    ASSERT_EQ(error, static_cast<DWORD>(ERROR_SUCCESS));
    // "Postcard Wide" has 13 characters, so with the terminator the name takes 14 * 2 = 28 bytes
    // and the whole result 68.
    ASSERT_EQ(one.size(), sizeof(FORM_INFO_1W) + 14 * 2);
    FORM_INFO_1W got{};
    std::memcpy(&got, one.data(), sizeof got);
    EXPECT_EQ(reinterpret_cast<BYTE*>(got.pName), one.data() + sizeof(FORM_INFO_1W));
    // The name comes back as it was added, not in the letter case used for the search.
    EXPECT_EQ(std::u16string(got.pName), u"Postcard Wide");
    EXPECT_EQ(got.Flags, FORM_USER);
    EXPECT_EQ(got.ImageableArea.top, 5000);
    one = GetForm(handle, u"A4", &error);
    std::memcpy(&got, one.data(), sizeof got);
    EXPECT_EQ(got.Flags, FORM_BUILTIN);
    // Another process of the machine sees the server's forms.
    EXPECT_EQ(RunInChildForms(), 0);
    // Names are unique among all forms, in any case.
    for (const char16_t* taken : {u"SLIP", u"a4"}) {
        NewForm again(taken, 1000, 1000, {0, 0, 1000, 1000});
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(AddFormW(handle, 1, again.Bytes()));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    }
    std::u16string name = u"postcard wide";
    ASSERT_TRUE(DeleteFormW(handle, name.data()));
    // Only the error matters here; the empty result is dropped.
    GetForm(handle, u"Postcard Wide", &error);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_INVALID_FORM_NAME));
    EXPECT_FALSE(DeleteFormW(handle, name.data()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FORM_NAME));
    std::u16string a4 = u"A4";
    // Deleting a built-in form gives a different error from deleting an unknown name, so callers
    // can tell the two apart.
    EXPECT_FALSE(DeleteFormW(handle, a4.data()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Only "Slip" is left of the two added forms.
    EXPECT_EQ(EnumForms(handle, buffer).size(), builtIn + 1);
    // A form added after a deletion goes to the end.
    ASSERT_TRUE(AddFormW(handle, 1, wide.Bytes()));
    const std::vector<FORM_INFO_1W> after = EnumForms(handle, buffer);
    ASSERT_EQ(after.size(), builtIn + 2);
    EXPECT_EQ(std::u16string(after.back().pName), u"Postcard Wide");
}

// Name, size and area are each broken in turn on an otherwise plain form, and the error shows
// which rule refused it. Name faults give ERROR_INVALID_FORM_NAME; size and area faults share
// ERROR_INVALID_FORM_SIZE. An area reaching exactly to the form's edges is allowed, so 1000 passes
// where 1001 fails.
TEST_F(SpoolerClientTest, BadFormsAreRefused) {
    struct Case {
        const char* what;
        std::u16string name;
        LONG cx, cy;
        RECTL area;
        DWORD error;
    } cases[] = {
        {"empty name", u"", 1000, 1000, {0, 0, 1000, 1000}, ERROR_INVALID_FORM_NAME},
        {"32 characters",
         std::u16string(32, u'x'),
         1000,
         1000,
         {0, 0, 1000, 1000},
         ERROR_INVALID_FORM_NAME},
        {"control character", u"a\tb", 1000, 1000, {0, 0, 1000, 1000}, ERROR_INVALID_FORM_NAME},
        {"unpaired surrogate",
         std::u16string(1, u'\xD800'),
         1000,
         1000,
         {0, 0, 1000, 1000},
         ERROR_INVALID_FORM_NAME},
        {"no width", u"F", 0, 1000, {0, 0, 0, 1000}, ERROR_INVALID_FORM_SIZE},
        {"negative height", u"F", 1000, -5, {0, 0, 1000, 0}, ERROR_INVALID_FORM_SIZE},
        {"area past the width", u"F", 1000, 1000, {0, 0, 1001, 1000}, ERROR_INVALID_FORM_SIZE},
        {"area reversed", u"F", 1000, 1000, {500, 0, 400, 1000}, ERROR_INVALID_FORM_SIZE},
        {"area left of the form", u"F", 1000, 1000, {-1, 0, 1000, 1000}, ERROR_INVALID_FORM_SIZE},
    };
    for (Case& c : cases) {
        NewForm f(c.name, c.cx, c.cy, c.area);
        // Reset so the error checked below must come from this call and not from the case before.
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(AddFormW(handle, 1, f.Bytes())) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    // Thirty-one characters is the longest name accepted; the table above has the first refused
    // length, 32.
    NewForm good(std::u16string(31, u'y'), 1000, 1000, {0, 0, 1000, 1000});
    EXPECT_FALSE(AddFormW(handle, 2, good.Bytes()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
    EXPECT_FALSE(AddFormW(handle, 1, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Only the name pointer is broken for this call and then restored, so the next refusal is due
    // to the null handle alone.
    good.info.pName = nullptr;
    EXPECT_FALSE(AddFormW(handle, 1, good.Bytes()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FORM_NAME));
    good.info.pName = good.name.data();
    EXPECT_FALSE(AddFormW(nullptr, 1, good.Bytes()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // Also shows that the refused attempts stored nothing, since a form left behind under this
    // name would make this call fail as a duplicate.
    EXPECT_TRUE(AddFormW(handle, 1, good.Bytes())); // 31 characters are enough
    DWORD needed = 0;
    std::u16string missing = u"Nothing";
    EXPECT_FALSE(GetFormW(handle, missing.data(), 1, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FORM_NAME));
    // The name is unknown here too, yet the level error is the one reported, so the level is
    // judged before the form is looked up.
    EXPECT_FALSE(GetFormW(handle, missing.data(), 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
    EXPECT_FALSE(GetFormW(handle, nullptr, 1, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(SpoolerClientTest, OnlyAnAdministratorChangesTheForms) {
    NewForm f(u"Label", 50000, 30000, {0, 0, 50000, 30000});
    ASSERT_TRUE(AddFormW(handle, 1, f.Bytes()));
    // Starts from the current facts and changes one field, so the rest of the machine stays the
    // same. "Label" had to be added before this, while the user was still an administrator.
    zelp::platform::MachineFacts facts = zelp::platform::Facts();
    facts.administrator = false;
    machine.SetFacts(facts);
    NewForm other(u"Other", 50000, 30000, {0, 0, 50000, 30000});
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(AddFormW(handle, 1, other.Bytes()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    std::u16string name = u"Label";
    // "Label" exists, so this refusal is about access and not about an unknown name.
    EXPECT_FALSE(DeleteFormW(handle, name.data()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // Every user reads them.
    DWORD error = 0;
    GetForm(handle, u"Label", &error);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_SUCCESS));
    std::vector<BYTE> buffer;
    EXPECT_EQ(std::u16string(EnumForms(handle, buffer).back().pName), u"Label");
}

TEST(SpoolerImpersonation, RecordsRevertAndReturn) {
    // The log is shared by the process and has to be emptied, or entries from earlier calls would
    // break the exact comparison below.
    zelp::platform::SpoolClearImpersonationLog();
    HANDLE token = RevertToPrinterSelf();
    EXPECT_NE(token, nullptr);
    EXPECT_TRUE(ImpersonatePrinterClient(token));
    // A null token fails but is still recorded, under its own entry, so a driver that passes one
    // can be noticed.
    EXPECT_FALSE(ImpersonatePrinterClient(nullptr));
    EXPECT_EQ(zelp::platform::SpoolImpersonationLog(), u"revert;impersonate;impersonate-null;");
}

TEST(SpoolerEscapeDc, EscapesGoToTheirHandler) {
    ULONG got = 0;
    // The handler keeps a reference to got and returns the input size, which makes its answer easy
    // to recognise: ExtEscape with size 10 must return 10.
    HDC dc = zelp::platform::CreateEscapeDC([&](ULONG escape, ULONG size, void*, ULONG, void*) {
        got = escape;
        return size;
    });
    char input[10] = {};
    EXPECT_EQ(ExtEscape(dc, 122, 10, input, 0, nullptr), 10);
    EXPECT_EQ(got, 122u);
    // A negative size gives 0. Had it been passed on, the handler would have returned it and the
    // result would be -1.
    EXPECT_EQ(ExtEscape(dc, 122, -1, input, 0, nullptr), 0);
    zelp::platform::DeleteEscapeDC(dc);
    // The old handle value must no longer reach the handler after deletion; like a null handle, it
    // gives 0.
    EXPECT_EQ(ExtEscape(dc, 122, 10, input, 0, nullptr), 0);
    EXPECT_EQ(ExtEscape(nullptr, 122, 10, input, 0, nullptr), 0);
}

} // namespace

} // namespace spooler_client_test
