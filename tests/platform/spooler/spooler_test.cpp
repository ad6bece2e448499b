/*
 * Tests the printing API (printers, drivers, printer data, jobs) against a test machine whose
 * Windows paths map to host files. The fixture first writes driver files and installs a driver,
 * because a printer can be added only where its driver is known; each test then adds printers,
 * drives them through handles and reads the results back through the API, the registry or the host
 * files. Answers of variable size go through helpers that probe the exact buffer size, so the
 * pointers in a returned record are valid only while its buffer lives. Work done in child
 * processes shows what is shared by the machine rather than held by one process.
 */
#include "platform/kernel/errors.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "tests/support/test_machine.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace zelp::platform;
using zelp::test::MachineTest;
using zelp::test::RunInChild;

// Layouts that callers compiled for 64-bit Windows read.
static_assert(offsetof(PRINTER_INFO_2W, pServerName) == 0);
// Four 8-byte pointers come before this one, so it sits at 4 * 8 = 32. A build with 4-byte
// pointers would fail here.
static_assert(offsetof(PRINTER_INFO_2W, pDriverName) == 32);
static_assert(offsetof(PRINTER_INFO_2W, pParameters) == 88);
// The pointers end at 104; Attributes, Priority, DefaultPriority, StartTime and UntilTime take 4
// bytes each, which gives 104 + 20 = 124.
static_assert(offsetof(PRINTER_INFO_2W, Status) == 124);
static_assert(offsetof(PRINTER_INFO_7W, pszObjectGUID) == 0);
// cVersion is 4 bytes, but the pointer after it must be aligned to 8, so 4 bytes of padding lie
// between them.
static_assert(offsetof(DRIVER_INFO_3W, cVersion) == 0 && offsetof(DRIVER_INFO_3W, pName) == 8);
static_assert(offsetof(DRIVER_INFO_3W, pDataFile) == 32);
static_assert(offsetof(DRIVER_INFO_3W, pConfigFile) == 40);
static_assert(offsetof(DRIVER_INFO_3W, pDependentFiles) == 56);
static_assert(offsetof(PRINTER_DEFAULTSW, pDevMode) == 8);

namespace spooler_test {

namespace {

// Lets a null string field be compared and printed by the test macros, where building a u16string
// from null would be undefined. The result is a copy, so it outlives the buffer the pointer came
// from.
std::u16string Str(const char16_t* s) {
    return s ? std::u16string(s) : std::u16string(u"(null)");
}

// Installs a small driver (files written into the driver directory) and
// printers on this machine or on a print server of it.
class SpoolerTest : public MachineTest {
  protected:
    // Gives each file different contents, built from its own name, so that a later test can tell
    // from the bytes which source file a copy came from.
    void SetUp() override {
        for (const char* name : {"fixgr.dll", "fixui.dll", "FIX.ZPD", "FIXUS.HLP", "fixexc.dll"}) {
            zelp::test::WriteHostFile(
                machine.Host(u"C:\\Windows\\System32\\spool\\drivers\\x64\\") + std::string("/") +
                    name,
                std::string("contents of ") + name);
        }
        // The tests add printers that name this driver, so a failed installation ends the test
        // here instead of surfacing as many unrelated errors.
        ASSERT_TRUE(AddDriver(nullptr));
    }

    // Mixes the accepted spellings on purpose: the data file is a full path, the others are bare
    // names looked up in the driver directory. A null server means this machine. The strings are
    // locals, so they must stay alive until the call at the end returns.
    BOOL AddDriver(const char16_t* server) {
        std::u16string name = u"ZELP Fixture", path = u"fixgr.dll",
                       data = u"C:\\Windows\\System32\\spool\\drivers\\x64\\FIX.ZPD",
                       config = u"fixui.dll", help = u"FIXUS.HLP";
        // The explicit length keeps the embedded nulls, which the constructor without a length
        // would stop at. It counts 10 + 1 for the first name, 7 + 1 for the second and 1 for the
        // empty string that ends the list, 20 in total.
        std::u16string deps(u"fixexc.dll\0FIX.ZPD\0\0", 20);
        // The API takes a writable pointer, so the name is copied into a string of our own;
        // whether null is passed is decided later by server, not by this copy.
        std::u16string srv = server ? server : u"";
        DRIVER_INFO_3W info{};
        info.cVersion = 3;
        info.pName = name.data();
        info.pDriverPath = path.data();
        info.pDataFile = data.data();
        info.pConfigFile = config.data();
        info.pHelpFile = help.data();
        info.pDependentFiles = deps.data();
        // APD_COPY_NEW_FILES asks for the files to be copied. The result is returned unchecked
        // because one test expects a refusal.
        return AddPrinterDriverExW(server ? srv.data() : nullptr, 3,
                                   reinterpret_cast<LPBYTE>(&info), APD_COPY_NEW_FILES);
    }

    // Adds a printer using the fixture driver and returns the handle of the new printer, or null
    // with the last error set. That handle may change the printer, which several tests rely on,
    // and the caller has to close it.
    HANDLE AddPrinter(const char16_t* name, const char16_t* server = nullptr,
                      DWORD attributes = PRINTER_ATTRIBUTE_QUEUED) {
        std::u16string n = name, port = u"FILE:", driver = u"ZELP Fixture", comment = u"fixture";
        std::u16string srv = server ? server : u"";
        PRINTER_INFO_2W info{};
        info.pPrinterName = n.data();
        info.pPortName = port.data();
        info.pDriverName = driver.data();
        info.pComment = comment.data();
        info.Attributes = attributes;
        return AddPrinterW(server ? srv.data() : nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    }

    // An access of 0 passes no defaults at all, which is a different request from defaults that
    // ask for nothing. A failed open is recorded but does not stop the test, so the caller may get
    // null back.
    static HANDLE Open(const char16_t* name, ACCESS_MASK access) {
        std::u16string n = name;
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
        HANDLE h = nullptr;
        EXPECT_TRUE(OpenPrinterW(n.data(), &h, access ? &defaults : nullptr)) << GetLastError();
        return h;
    }

    // Stores the text with its terminator and passes the size in bytes, not characters: 12
    // characters become (12 + 1) * 2 = 26. Returns the error code of the call itself; the last
    // error is not involved.
    static DWORD SetString(HANDLE h, const char16_t* name, const std::u16string& text) {
        std::u16string n = name;
        return SetPrinterDataW(h, n.data(), REG_SZ,
                               reinterpret_cast<LPBYTE>(const_cast<char16_t*>(text.c_str())),
                               static_cast<DWORD>((text.size() + 1) * 2));
    }

    // Reads a string value of up to 127 characters plus terminator. A failure comes back as the
    // text "error (null)", which matches none of the expected values, so a comparison fails
    // visibly without a separate check.
    static std::u16string GetString(HANDLE h, const char16_t* name) {
        std::u16string n = name;
        // Zeroed so that the text is terminated even if the stored data carries no terminator and
        // is shorter than the buffer.
        char16_t buf[128] = {};
        DWORD type = 0, needed = 0;
        DWORD rc =
            GetPrinterDataW(h, n.data(), &type, reinterpret_cast<LPBYTE>(buf), sizeof buf, &needed);
        return rc == ERROR_SUCCESS ? std::u16string(buf) : u"error " + Str(nullptr);
    }
};

// Runs a Get call through the size query and checks the answer lies in the buffer.
std::vector<BYTE> SizeQueried(const std::function<BOOL(LPBYTE, DWORD, LPDWORD)>& call,
                              const char* what) {
    // Makes three calls: no buffer, one byte too few, and exactly enough. The first two must fail
    // with the same needed size, and the third must succeed with exactly that size, so a size
    // reported too small or too large by the first call is noticed.
    DWORD needed = 0;
    // Cleared so that an error left by an earlier call cannot pass for the one expected below.
    SetLastError(0);
    EXPECT_FALSE(call(nullptr, 0, &needed)) << what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER)) << what;
    EXPECT_GT(needed, 0u) << what;
    // The 64 extra bytes are a guard zone. The call is told the buffer is needed bytes long, so
    // the 0xCD pattern beyond that must survive.
    std::vector<BYTE> buffer(needed + 64, 0xCD);
    DWORD again = 0;
    EXPECT_FALSE(call(buffer.data(), needed - 1, &again)) << what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER)) << what;
    EXPECT_EQ(again, needed) << what;
    EXPECT_TRUE(call(buffer.data(), needed, &again)) << what;
    // Nothing written past the needed size.
    for (size_t i = needed; i < buffer.size(); ++i) {
        EXPECT_EQ(buffer[i], 0xCD) << what << " wrote byte " << i;
    }
    // Shrinking a vector does not move its storage, and returning it hands over the same block.
    // Pointers inside the record, which point into this buffer, therefore stay valid for the
    // caller; copying the vector would leave them aimed at the original.
    buffer.resize(needed);
    return buffer;
}

// Checks that a pointer starts within the buffer, with the end excluded. It looks at the first
// byte alone and does not prove that the string behind it also ends inside.
bool Inside(const std::vector<BYTE>& buffer, const void* p) {
    auto* b = static_cast<const BYTE*>(p);
    return b >= buffer.data() && b < buffer.data() + buffer.size();
}

} // namespace

// Runs the size probe on printer levels 2 and 7, driver level 3 and the driver directory, then
// checks that an unsupported level or environment gets its own error rather than a size.
TEST_F(SpoolerTest, SizeQueryPatternOfEveryLevel) {
    HANDLE add = AddPrinter(u"Office");
    ASSERT_NE(add, nullptr);
    // The printer outlives the handle that created it, so it can be opened again by name with read
    // access.
    ClosePrinter(add);
    HANDLE h = Open(u"Office", PRINTER_READ);

    auto info2 = SizeQueried(
        [&](LPBYTE b, DWORD cb, LPDWORD n) { return GetPrinterW(h, 2, b, cb, n); }, "level 2");
    const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(info2.data());
    // A printer on this machine has no server name; a connection does, as a later test shows.
    EXPECT_EQ(p2->pServerName, nullptr);
    // Asserted rather than expected, since the lines below dereference these pointers.
    ASSERT_TRUE(Inside(info2, p2->pPrinterName) && Inside(info2, p2->pDriverName));
    EXPECT_EQ(Str(p2->pPrinterName), u"Office");
    EXPECT_EQ(Str(p2->pDriverName), u"ZELP Fixture");
    EXPECT_EQ(Str(p2->pPortName), u"FILE:");
    EXPECT_EQ(Str(p2->pComment), u"fixture");
    EXPECT_EQ(p2->pDevMode, nullptr);
    // The printer was added with QUEUED alone; LOCAL is set by the spooler.
    EXPECT_EQ(p2->Attributes, PRINTER_ATTRIBUTE_QUEUED | PRINTER_ATTRIBUTE_LOCAL);

    auto info7 = SizeQueried(
        [&](LPBYTE b, DWORD cb, LPDWORD n) { return GetPrinterW(h, 7, b, cb, n); }, "level 7");
    // A new printer counts as not published in the directory.
    EXPECT_EQ(reinterpret_cast<const PRINTER_INFO_7W*>(info7.data())->dwAction, DSPRINT_UNPUBLISH);

    auto driver3 = SizeQueried(
        [&](LPBYTE b, DWORD cb, LPDWORD n) { return GetPrinterDriverW(h, nullptr, 3, b, cb, n); },
        "driver level 3");
    const auto* d = reinterpret_cast<const DRIVER_INFO_3W*>(driver3.data());
    ASSERT_TRUE(Inside(driver3, d->pDriverPath) && Inside(driver3, d->pDependentFiles));

    // This call fills the buffer with a bare string, not a structure, so the result is read as
    // characters from its first byte. The path stops at the architecture, without the version
    // subdirectory that installed files are in.
    auto dir = SizeQueried(
        [&](LPBYTE b, DWORD cb, LPDWORD n) {
            return GetPrinterDriverDirectoryW(nullptr, nullptr, 1, b, cb, n);
        },
        "driver directory");
    EXPECT_EQ(Str(reinterpret_cast<const char16_t*>(dir.data())),
              u"C:\\Windows\\System32\\spool\\drivers\\x64");

    DWORD needed = 0;
    // Even as a size query, a level that is not supported must report ERROR_INVALID_LEVEL.
    // Reporting an insufficient buffer would send the caller into allocating for a record it
    // cannot get.
    EXPECT_FALSE(GetPrinterW(h, 3, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
    EXPECT_FALSE(
        GetPrinterDriverW(h, const_cast<LPWSTR>(u"Windows NT x86"), 3, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ENVIRONMENT));
    ClosePrinter(h);
}

// Installation turns bare names and full paths alike into full paths in the version subdirectory,
// and those paths lead to real copies of the source files.
TEST_F(SpoolerTest, DriverFilesAreWindowsPathsOfCopiedFiles) {
    HANDLE h = AddPrinter(u"Office");
    ASSERT_NE(h, nullptr);
    auto buffer = SizeQueried(
        [&](LPBYTE b, DWORD cb, LPDWORD n) { return GetPrinterDriverW(h, nullptr, 3, b, cb, n); },
        "driver level 3");
    const auto* d = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
    const std::u16string dir = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";
    EXPECT_EQ(d->cVersion, 3u);
    EXPECT_EQ(Str(d->pName), u"ZELP Fixture");
    EXPECT_EQ(Str(d->pEnvironment), u"Windows x64");
    EXPECT_EQ(Str(d->pDriverPath), dir + u"fixgr.dll");
    EXPECT_EQ(Str(d->pDataFile), dir + u"FIX.ZPD");
    EXPECT_EQ(Str(d->pConfigFile), dir + u"fixui.dll");
    EXPECT_EQ(Str(d->pHelpFile), dir + u"FIXUS.HLP");
    std::vector<std::u16string> deps;
    // Walks the list of strings: each step skips one string and its terminator, and the empty
    // string at the end stops the loop. From "FIX.ZPD" at the end of a path, the next unit after
    // its null is the closing null.
    for (const char16_t* f = d->pDependentFiles; *f; f += std::u16string_view(f).size() + 1) {
        deps.emplace_back(f);
    }
    EXPECT_EQ(deps, (std::vector<std::u16string>{dir + u"fixexc.dll", dir + u"FIX.ZPD"}));
    for (const char16_t* path : {d->pDriverPath, d->pDataFile, d->pConfigFile}) {
        std::string host = machine.Host(path);
        // The last part of the host path is the file name, which gives the contents SetUp wrote:
        // for FIX.ZPD the copy must read "contents of FIX.ZPD".
        std::string leaf = host.substr(host.rfind('/') + 1);
        EXPECT_EQ(zelp::test::ReadHostFile(host), "contents of " + leaf);
    }
    ClosePrinter(h);

    // A driver whose file is missing is not installed.
    std::u16string name = u"Broken", missing = u"missing.dll";
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = name.data();
    // One missing file serves for the three paths, so whichever of them is checked first, the
    // error is the same.
    info.pDriverPath = info.pDataFile = info.pConfigFile = missing.data();
    EXPECT_FALSE(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// Values written through one handle are read back by another process and by a later handle in this
// one, so they must be stored on the machine and not in the handle.
TEST_F(SpoolerTest, PrinterDataRoundTripsAcrossProcesses) {
    HANDLE h = AddPrinter(u"Office");
    ASSERT_NE(h, nullptr);
    DWORD dword = 1;
    // The zero bytes inside show that binary data is stored by its given length and is not cut at
    // the first zero.
    BYTE blob[5] = {1, 0, 2, 0, 3};
    ASSERT_EQ(SetString(h, u"DriverIniFileName", u"ZLSETTNG.ini"), ERROR_SUCCESS);
    std::u16string permission = u"Permission", lock = u"LockDefaultData";
    ASSERT_EQ(SetPrinterDataW(h, permission.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&dword), 4),
              ERROR_SUCCESS);
    ASSERT_EQ(SetPrinterDataW(h, lock.data(), REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
    ClosePrinter(h);

    // The child opens the printer by name, since the parent's handle is closed by now. Upper-case
    // printer name and lower-case value name check that both are matched without regard to case.
    // The codes 1, 2 and 3 tell which step failed.
    int child = RunInChild([] {
        HANDLE c = nullptr;
        std::u16string name = u"OFFICE", value = u"permission";
        if (!OpenPrinterW(name.data(), &c, nullptr)) {
            return 1;
        }
        DWORD type = 0, v = 0, needed = 0;
        if (GetPrinterDataW(c, value.data(), &type, reinterpret_cast<LPBYTE>(&v), 4, &needed) !=
                ERROR_SUCCESS ||
            type != REG_DWORD || v != 1 || needed != 4) {
            return 2;
        }
        return ClosePrinter(c) ? 0 : 3;
    });
    EXPECT_EQ(child, 0);

    // Use access is enough to read printer data, though not to write it.
    h = Open(u"Office", PRINTER_ACCESS_USE);
    EXPECT_EQ(GetString(h, u"driverinifilename"), u"ZLSETTNG.ini");
    DWORD type = 0, needed = 0;
    // Two bytes are too few for the 5-byte value, so the call must report ERROR_MORE_DATA and a
    // needed size of 5.
    BYTE small[2];
    EXPECT_EQ(GetPrinterDataW(h, lock.data(), &type, small, sizeof small, &needed),
              static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_EQ(needed, sizeof blob);
    // A size query on printer data also answers ERROR_MORE_DATA as its return value, unlike
    // GetPrinterW, which returns FALSE and sets ERROR_INSUFFICIENT_BUFFER.
    EXPECT_EQ(GetPrinterDataW(h, lock.data(), &type, nullptr, 0, &needed),
              static_cast<DWORD>(ERROR_MORE_DATA));
    std::u16string absent = u"AdminChange";
    // A value that does not exist is told apart from one that does not fit, even though the buffer
    // is just as small.
    EXPECT_EQ(GetPrinterDataW(h, absent.data(), &type, small, sizeof small, &needed),
              static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // The plain calls are the "PrinterDriverData" key of the Ex calls.
    BYTE out[8] = {};
    EXPECT_EQ(
        GetPrinterDataExW(h, u"PrinterDriverData", u"LockDefaultData", &type, out, 8, &needed),
        ERROR_SUCCESS);
    EXPECT_EQ(std::memcmp(out, blob, sizeof blob), 0);
    ClosePrinter(h);
}

// The Ex calls take a key path below the printer: setting a value creates the nested key, names
// ignore case, and a value there stays apart from the plain printer data.
TEST_F(SpoolerTest, ExKeysAreSubkeysOfThePrinter) {
    HANDLE h = AddPrinter(u"Office");
    ASSERT_NE(h, nullptr);
    DWORD v = 42, type = 0, needed = 0, got = 0;
    EXPECT_EQ(SetPrinterDataExW(h, u"DsSpooler\\Nested", u"Value", REG_DWORD,
                                reinterpret_cast<LPBYTE>(&v), 4),
              ERROR_SUCCESS);
    EXPECT_EQ(GetPrinterDataExW(h, u"dsspooler\\NESTED", u"value", &type,
                                reinterpret_cast<LPBYTE>(&got), 4, &needed),
              ERROR_SUCCESS);
    EXPECT_EQ(got, 42u);
    std::u16string value = u"Value";
    // The plain call looks in PrinterDriverData, so it must not find a value of this name that was
    // stored under another key.
    EXPECT_EQ(GetPrinterDataW(h, value.data(), &type, reinterpret_cast<LPBYTE>(&got), 4, &needed),
              static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetPrinterDataExW(h, u"NoSuchKey", u"Value", &type, nullptr, 0, &needed),
              static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // An empty key name is a bad argument, while a name that merely does not exist is reported as
    // not found in the check above.
    EXPECT_EQ(GetPrinterDataExW(h, u"", u"Value", &type, nullptr, 0, &needed),
              static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(DeletePrinterDataExW(h, u"DsSpooler\\Nested", u"VALUE"), ERROR_SUCCESS);
    // The second delete proves that the first one removed the value, and that deleting an absent
    // value is an error rather than a silent success.
    EXPECT_EQ(DeletePrinterDataExW(h, u"DsSpooler\\Nested", u"VALUE"),
              static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // Enumeration lists names, types and data; an empty key lists nothing.
    DWORD none = 9;
    // With nothing to list, the call succeeds even without a buffer. The count starts at 9, so the
    // 0 checked below must have been written by the call.
    EXPECT_EQ(EnumPrinterDataExW(h, u"PrinterDriverData", nullptr, 0, &needed, &none),
              ERROR_SUCCESS);
    EXPECT_EQ(none, 0u);
    EXPECT_EQ(needed, 0u);
    ASSERT_EQ(SetString(h, u"HelpFileName", u"FIXUS.HLP"), ERROR_SUCCESS);
    DWORD count = 0;
    EXPECT_EQ(EnumPrinterDataExW(h, u"PrinterDriverData", nullptr, 0, &needed, &count),
              static_cast<DWORD>(ERROR_MORE_DATA));
    std::vector<BYTE> buffer(needed);
    // needed is passed both as the size and as the place for the result; the size is taken by
    // value before the call can overwrite it.
    ASSERT_EQ(EnumPrinterDataExW(h, u"PrinterDriverData", buffer.data(), needed, &needed, &count),
              ERROR_SUCCESS);
    ASSERT_EQ(count, 1u);
    const auto* e = reinterpret_cast<const PRINTER_ENUM_VALUESW*>(buffer.data());
    EXPECT_EQ(Str(e->pValueName), u"HelpFileName");
    EXPECT_EQ(e->dwType, REG_SZ);
    // FIXUS.HLP has 9 characters, so with the terminator it takes (9 + 1) * 2 = 20 bytes.
    EXPECT_EQ(e->cbData, 20u);
    EXPECT_EQ(Str(reinterpret_cast<const char16_t*>(e->pData)), u"FIXUS.HLP");
    ClosePrinter(h);
}

// Covers two separate gates: the access a handle was opened with, which applies to an
// administrator too, and the rights of the user, which limit what a handle can be opened with.
TEST_F(SpoolerTest, OnlyAdministeringHandlesChangeThePrinter) {
    HANDLE add = AddPrinter(u"Office");
    ASSERT_NE(add, nullptr);
    // Stores the value that the refused changes below must leave as it is. The handle from adding
    // the printer is allowed to write it.
    ASSERT_EQ(SetString(add, u"DriverName", u"ZELP Fixture"), ERROR_SUCCESS);
    ClosePrinter(add);

    std::u16string name = u"DriverName";
    // 0 makes Open pass no defaults, so the first round covers the access a caller gets without
    // asking.
    for (ACCESS_MASK access : {0u, PRINTER_READ, PRINTER_ACCESS_USE}) {
        HANDLE h = Open(u"Office", access);
        EXPECT_EQ(SetString(h, u"DriverName", u"changed"), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        EXPECT_EQ(DeletePrinterDataW(h, name.data()), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        PRINTER_INFO_7W publish{nullptr, DSPRINT_PUBLISH};
        EXPECT_FALSE(SetPrinterW(h, 7, reinterpret_cast<LPBYTE>(&publish), 0));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        // Reading through the same handle must still work and show that neither the write nor the
        // delete took effect.
        EXPECT_EQ(GetString(h, u"DriverName"), u"ZELP Fixture");
        ClosePrinter(h);
    }

    // A user who is not an administrator cannot even ask for administer access.
    MachineFacts user;
    user.administrator = false;
    // From here the machine reports a user without administrator rights; the printer added before
    // the switch stays in place.
    machine.SetFacts(user);
    std::u16string office = u"Office";
    for (ACCESS_MASK access : {PRINTER_ALL_ACCESS, PRINTER_ACCESS_ADMINISTER, 0x10000000u}) {
        HANDLE h = nullptr;
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
        EXPECT_FALSE(OpenPrinterW(office.data(), &h, &defaults)) << access;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        EXPECT_EQ(h, nullptr);
    }
    // Asking for the most that is allowed succeeds where asking for administer access failed, but
    // the handle gets no more than this user has, so writing through it is still refused.
    HANDLE h = Open(u"Office", 0x02000000u /* maximum allowed */);
    EXPECT_EQ(SetString(h, u"DriverName", u"changed"), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(GetString(h, u"DriverName"), u"ZELP Fixture");
    ClosePrinter(h);
    EXPECT_EQ(AddPrinter(u"Another"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(AddDriver(nullptr));
}

// Follows a level 2 change from reading the record to storing it and reading it back, then checks
// that bad records are refused, and last takes level 7 through its actions.
TEST_F(SpoolerTest, SetPrinterStoresDevModeAttributesAndName) {
    HANDLE h = AddPrinter(u"Office");
    ASSERT_NE(h, nullptr);
    auto buffer = SizeQueried(
        [&](LPBYTE b, DWORD cb, LPDWORD n) { return GetPrinterW(h, 2, b, cb, n); }, "level 2");
    PRINTER_INFO_2W info;
    // Copies the record alone. Its strings still lie in buffer, which must therefore stay alive
    // and unmoved while info is used, down to the last level 2 call.
    std::memcpy(&info, buffer.data(), sizeof info);

    // A device mode with a private part, as drivers store it.
    std::vector<BYTE> dm(sizeof(DEVMODEW) + 16, 0);
    auto* devmode = reinterpret_cast<DEVMODEW*>(dm.data());
    // 14 bytes are the 6 characters and the terminator, 7 * 2.
    std::memcpy(devmode->dmDeviceName, u"Office", 14);
    devmode->dmSpecVersion = DM_SPECVERSION;
    devmode->dmSize = sizeof(DEVMODEW);
    devmode->dmDriverExtra = 16;
    devmode->dmCopies = 3;
    // Marks the very last byte of the private part, so a copy that drops the driver's extra bytes
    // or ends one byte early fails the comparison.
    dm[sizeof(DEVMODEW) + 15] = 0x5A;
    info.pDevMode = devmode;
    // BIDI is a flag the caller may change and must come back; NETWORK is asked for as well but
    // must be dropped, since this printer is local.
    info.Attributes |= PRINTER_ATTRIBUTE_ENABLE_BIDI | PRINTER_ATTRIBUTE_NETWORK;
    std::u16string renamed = u"Front Office";
    info.pPrinterName = renamed.data();
    ASSERT_TRUE(SetPrinterW(h, 2, reinterpret_cast<LPBYTE>(&info), 0)) << GetLastError();

    // The handle was opened under the old name and must go on working after the rename.
    auto after =
        SizeQueried([&](LPBYTE b, DWORD cb, LPDWORD n) { return GetPrinterW(h, 2, b, cb, n); },
                    "level 2 after");
    const auto* p = reinterpret_cast<const PRINTER_INFO_2W*>(after.data());
    EXPECT_EQ(Str(p->pPrinterName), u"Front Office");
    EXPECT_EQ(p->Attributes,
              PRINTER_ATTRIBUTE_QUEUED | PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_ENABLE_BIDI);
    ASSERT_NE(p->pDevMode, nullptr);
    // The device mode follows the strings in the buffer, whose length can be odd in units of 8, so
    // it has to be placed at an aligned offset for a caller to read it as a structure.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p->pDevMode) % 8, 0u);
    EXPECT_EQ(std::memcmp(p->pDevMode, dm.data(), dm.size()), 0);
    ClosePrinter(h);
    std::u16string old = u"Office";
    HANDLE gone = nullptr;
    // The rename moves the printer: the old name must stop working and not remain as a second
    // entry.
    EXPECT_FALSE(OpenPrinterW(old.data(), &gone, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));

    // A device mode that is not one is refused and nothing changes.
    h = Open(u"Front Office", PRINTER_ALL_ACCESS);
    // A size of 10 is far below the fixed header, so the block cannot be a device mode whatever
    // else it holds.
    devmode->dmSize = 10;
    info.pDevMode = devmode;
    // Takes the name out of the request, leaving the device mode as the reason for the refusal.
    info.pPrinterName = nullptr;
    std::u16string unknown = u"No Such Driver";
    EXPECT_FALSE(SetPrinterW(h, 2, reinterpret_cast<LPBYTE>(&info), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Removes the bad device mode so that the unknown driver is now the fault being reported.
    info.pDevMode = nullptr;
    info.pDriverName = unknown.data();
    EXPECT_FALSE(SetPrinterW(h, 2, reinterpret_cast<LPBYTE>(&info), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINTER_DRIVER));

    // Level 7: publish, update, unpublish.
    PRINTER_INFO_7W ds{nullptr, DSPRINT_PUBLISH};
    ASSERT_TRUE(SetPrinterW(h, 7, reinterpret_cast<LPBYTE>(&ds), 0));
    ds.dwAction = DSPRINT_UPDATE;
    ASSERT_TRUE(SetPrinterW(h, 7, reinterpret_cast<LPBYTE>(&ds), 0));
    auto info7 = SizeQueried(
        [&](LPBYTE b, DWORD cb, LPDWORD n) { return GetPrinterW(h, 7, b, cb, n); }, "level 7");
    const auto* p7 = reinterpret_cast<const PRINTER_INFO_7W*>(info7.data());
    // After an update the printer still reads as published; UPDATE is a request and not a state
    // that is stored.
    EXPECT_EQ(p7->dwAction, DSPRINT_PUBLISH);
    // A GUID in text form has 32 hexadecimal digits, 4 hyphens and 2 braces, 38 characters.
    EXPECT_EQ(Str(p7->pszObjectGUID).size(), 38u);
    ds.dwAction = DSPRINT_UNPUBLISH;
    ASSERT_TRUE(SetPrinterW(h, 7, reinterpret_cast<LPBYTE>(&ds), 0));
    // A value that is none of the publishing actions must be refused and not ignored.
    ds.dwAction = 0x40;
    EXPECT_FALSE(SetPrinterW(h, 7, reinterpret_cast<LPBYTE>(&ds), 0));
    ClosePrinter(h);
}

// A device mode left in storage by another program is handed out only when
// the caller can read all of it: its header and every byte it claims.
TEST_F(SpoolerTest, AStoredDevModeThatIsNotOneIsNotHandedOut) {
    HANDLE h = AddPrinter(u"Office");
    ASSERT_NE(h, nullptr);
    // One block is enough for the cases: the header fields and the number of bytes stored change
    // per case, while the memory behind them is large enough for the largest store.
    std::vector<BYTE> whole(sizeof(DEVMODEW) + 16, 0);
    auto* dm = reinterpret_cast<DEVMODEW*>(whole.data());
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmDriverExtra = 16;
    // stored is how many bytes go into the registry, while size and extra are what the header
    // claims. The block is valid when the claim fits: with a 16-byte private part stored, an extra
    // of 16 fits exactly and 17 runs one byte past the end.
    struct Case {
        const char* what;
        std::size_t stored;
        WORD size, extra;
        bool handedOut;
    } cases[] = {
        {"whole", whole.size(), sizeof(DEVMODEW), 16, true},
        {"shorter than its header", 40, sizeof(DEVMODEW), 16, false},
        {"empty", 0, sizeof(DEVMODEW), 16, false},
        {"claims more than is stored", 200, sizeof(DEVMODEW), 16, false},
        {"private part claimed beyond the end", whole.size(), sizeof(DEVMODEW), 17, false},
        {"public part below its header", whole.size(), 20, 0, false},
    };
    for (const Case& c : cases) {
        dm->dmSize = c.size;
        dm->dmDriverExtra = c.extra;
        HKEY key = nullptr;
        // Writes straight to the printer's registry key, because SetPrinterW would refuse such a
        // block and it would not reach storage.
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                                u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Office", 0,
                                KEY_ALL_ACCESS, &key),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, u"Default DevMode", 0, REG_BINARY, whole.data(),
                                 static_cast<DWORD>(c.stored)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        // The level 2 answer itself must succeed in each case; a bad device mode leaves pDevMode
        // null and does not make the printer unreadable. The handle from before the write is used,
        // so the new value must be picked up.
        auto buffer = SizeQueried(
            [&](LPBYTE b, DWORD cb, LPDWORD n) { return GetPrinterW(h, 2, b, cb, n); }, c.what);
        const auto* p = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
        EXPECT_EQ(p->pDevMode != nullptr, c.handedOut) << c.what;
        if (p->pDevMode != nullptr) {
            // Adds the two claimed sizes to the start of the block and checks that the end still
            // lies within the buffer, which is the room a caller would read.
            EXPECT_LE(reinterpret_cast<const BYTE*>(p->pDevMode) + p->pDevMode->dmSize +
                          p->pDevMode->dmDriverExtra,
                      buffer.data() + buffer.size())
                << c.what;
        }
    }
    ClosePrinter(h);
}

// A printer of the same name exists on the server and on this machine with different data, so a
// connection that resolved to the wrong one would show it at once.
TEST_F(SpoolerTest, AConnectionReadsTheServersPrinterData) {
    // The server keeps drivers of its own, and adding the queue there needs one; the driver from
    // SetUp is on this machine.
    ASSERT_TRUE(AddDriver(u"\\\\PRINTSRV"));
    HANDLE server = AddPrinter(u"Queue", u"\\\\PRINTSRV", PRINTER_ATTRIBUTE_ENABLE_BIDI);
    ASSERT_NE(server, nullptr);
    ASSERT_EQ(SetString(server, u"DriverIniFileName", u"on the server"), ERROR_SUCCESS);
    ClosePrinter(server);
    HANDLE local = AddPrinter(u"Queue");
    ASSERT_NE(local, nullptr);
    ASSERT_EQ(SetString(local, u"DriverIniFileName", u"on this machine"), ERROR_SUCCESS);
    ClosePrinter(local);

    HANDLE h = Open(u"\\\\printsrv\\QUEUE", PRINTER_READ);
    EXPECT_EQ(GetString(h, u"DriverIniFileName"), u"on the server");
    auto buffer =
        SizeQueried([&](LPBYTE b, DWORD cb, LPDWORD n) { return GetPrinterW(h, 2, b, cb, n); },
                    "connection level 2");
    const auto* p = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    // The server part keeps the spelling the caller opened it with, whereas the printer part of
    // the full name is given as it was created: \\printsrv\QUEUE comes back as \\printsrv\Queue.
    EXPECT_EQ(Str(p->pServerName), u"\\\\printsrv");
    EXPECT_EQ(Str(p->pPrinterName), u"\\\\printsrv\\Queue");
    // A connection is marked NETWORK, and does not get the LOCAL flag that a printer of this
    // machine has.
    EXPECT_EQ(p->Attributes, PRINTER_ATTRIBUTE_ENABLE_BIDI | PRINTER_ATTRIBUTE_NETWORK);
    // Its driver is the copy installed here.
    auto driver = SizeQueried(
        [&](LPBYTE b, DWORD cb, LPDWORD n) { return GetPrinterDriverW(h, nullptr, 3, b, cb, n); },
        "connection driver");
    EXPECT_EQ(Str(reinterpret_cast<const DRIVER_INFO_3W*>(driver.data())->pConfigFile),
              u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\fixui.dll");
    ClosePrinter(h);

    // Listed once the user connects.
    auto names = [] {
        DWORD needed = 0, count = 0;
        EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0,
                      &needed, &count);
        std::vector<BYTE> buffer(needed);
        std::vector<std::u16string> out;
        if (EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, buffer.data(),
                          needed, &needed, &count)) {
            for (DWORD i = 0; i < count; ++i) {
                out.push_back(
                    Str(reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data())[i].pPrinterName));
            }
        }
        return out;
    };
    // Having opened the server's printer does not count as connecting to it, so only the local
    // queue is listed.
    EXPECT_EQ(names(), (std::vector<std::u16string>{u"Queue"}));
    std::u16string path = u"\\\\PRINTSRV\\queue", missing = u"\\\\PRINTSRV\\Nothing";
    EXPECT_TRUE(AddPrinterConnectionW(path.data()));
    EXPECT_FALSE(AddPrinterConnectionW(missing.data()));
    // The connection is listed by the server name as given when connecting and the printer name as
    // created. The failed connection must leave no entry.
    EXPECT_EQ(names(), (std::vector<std::u16string>{u"Queue", u"\\\\PRINTSRV\\Queue"}));
}

// Bad input has to end in a specific error code, because callers choose what to do next by that
// code.
TEST_F(SpoolerTest, BadHandlesNamesAndArgumentsAreRefused) {
    HANDLE h = AddPrinter(u"Office");
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(ClosePrinter(h));
    DWORD needed = 0;
    std::u16string value = u"V";
    // Covers a null handle, one that was valid until it was closed, and a number that was not
    // handed out as a handle. The closed one matters most: it must be recognised as ended.
    for (HANDLE bad : {static_cast<HANDLE>(nullptr), h, reinterpret_cast<HANDLE>(0x77)}) {
        EXPECT_FALSE(GetPrinterW(bad, 2, nullptr, 0, &needed));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(GetPrinterDriverW(bad, nullptr, 3, nullptr, 0, &needed));
        EXPECT_EQ(GetPrinterDataW(bad, value.data(), nullptr, nullptr, 0, &needed),
                  static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_EQ(SetPrinterDataW(bad, value.data(), REG_SZ, nullptr, 0),
                  static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(ClosePrinter(bad));
    }
    // In order: empty, unknown, slashes alone, a server without a printer, a server that does not
    // have the printer, and two names with characters that a printer name may not hold.
    for (const char16_t* name :
         {u"", u"Nobody", u"\\\\", u"\\\\SRV", u"\\\\SRV\\Office", u"Off\\ice", u"a,b"}) {
        std::u16string n = name;
        // Starts as a non-null value, so the null checked below must have been written by the
        // failing call.
        HANDLE out = reinterpret_cast<HANDLE>(1);
        EXPECT_FALSE(OpenPrinterW(n.data(), &out, nullptr)) << Str(name).size();
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
        EXPECT_EQ(out, nullptr);
    }
    EXPECT_EQ(AddPrinter(u"Office"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINTER_ALREADY_EXISTS));
    EXPECT_EQ(AddPrinter(u"bad\\name"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
    // The fixture driver is installed on this machine but not on that server, so the server's own
    // drivers are what counts.
    EXPECT_EQ(AddPrinter(u"Elsewhere", u"\\\\NODRIVER"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINTER_DRIVER));
}

// Printer and driver answers asked again while nothing changed are given
// alike (the spooler keeps them); a change of the printer's driver, of the
// driver's data file or of the printer's record, made by another process or
// by this one, shows in the very next answer.
TEST_F(SpoolerTest, RepeatedAnswersFollowEveryChangeAtOnce) {
    HANDLE h = AddPrinter(u"Office");
    ASSERT_NE(h, nullptr);
    // Captures the handle and asks anew on each call. The buffer is local, so the path is returned
    // as a copied string, and a failure becomes a text that the table below can expect.
    auto dataFile = [&] {
        BYTE buffer[2048];
        DWORD needed = 0;
        if (!GetPrinterDriverW(h, nullptr, 2, buffer, sizeof buffer, &needed))
            return std::u16string(u"(failed)");
        return Str(reinterpret_cast<const DRIVER_INFO_2W*>(buffer)->pDataFile);
    };
    auto comment = [&] {
        BYTE buffer[4096];
        DWORD needed = 0;
        if (!GetPrinterW(h, 2, buffer, sizeof buffer, &needed))
            return std::u16string(u"(failed)");
        return Str(reinterpret_cast<const PRINTER_INFO_2W*>(buffer)->pComment);
    };
    // Changes the registry directly, past the printer calls. It returns 0, 1 or 2 instead of
    // asserting, so that the same code can serve as the exit code of a child process.
    auto setString = [](const char16_t* key, const char16_t* value, const char16_t* text) {
        HKEY k = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS)
            return 1;
        std::u16string t = text;
        LONG rc = RegSetValueExW(k, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(t.c_str()),
                                 static_cast<DWORD>((t.size() + 1) * 2));
        RegCloseKey(k);
        return rc == ERROR_SUCCESS ? 0 : 2;
    };
    const char16_t* driverKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\"
                                u"Windows x64\\Drivers\\Version-3\\ZELP Fixture";
    const char16_t* printerKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Office";
    const std::u16string dir = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";
    // One change per step, with the answers expected right after it. The steps build on each
    // other: the comment changed in the third stays changed to the end, and the driver removed in
    // the fourth is put back in the fifth.
    const struct {
        bool inChild;
        const char16_t* key;
        const char16_t* value;
        const char16_t* text;
        std::u16string expectedData;
        std::u16string expectedComment;
    } steps[] = {
        {true, driverKey, u"Data File", u"NEW.ZPD", dir + u"NEW.ZPD", u"fixture"},
        {false, driverKey, u"Data File", u"FIX.ZPD", dir + u"FIX.ZPD", u"fixture"},
        {true, printerKey, u"Description", u"changed", dir + u"FIX.ZPD", u"changed"},
        {true, printerKey, u"Printer Driver", u"No Such Driver", u"(failed)", u"changed"},
        {false, printerKey, u"Printer Driver", u"ZELP Fixture", dir + u"FIX.ZPD", u"changed"},
    };
    EXPECT_EQ(dataFile(), dir + u"FIX.ZPD");
    for (const auto& step : steps) {
        // Asks twice before the change so that a kept answer exists; without that, the step would
        // not show that such an answer is dropped.
        EXPECT_EQ(dataFile(), dataFile());
        EXPECT_EQ(comment(), comment());
        if (step.inChild) {
            EXPECT_EQ(RunInChild([&] { return setString(step.key, step.value, step.text); }), 0);
        } else {
            EXPECT_EQ(setString(step.key, step.value, step.text), 0);
        }
        // The first round must already show the change, and the second checks that the answer kept
        // from it is the new one. With an unknown driver the driver query fails while the printer
        // record is still readable.
        for (int again = 0; again < 2; ++again) {
            EXPECT_EQ(dataFile(), step.expectedData);
            EXPECT_EQ(comment(), step.expectedComment);
        }
    }
    ClosePrinter(h);
}

// Names two printers could share (ini files drop the blanks around section
// names) or that hold characters a printer name may not hold are refused
// for a new printer and for a rename alike.
TEST_F(SpoolerTest, NamesWindowsRefusesAreRefusedForNewAndRenamedPrinters) {
    // This printer is the one that the renames below try to change; it also makes "Office" with
    // blanks around it a near duplicate of an existing name.
    HANDLE h = AddPrinter(u"Office");
    ASSERT_NE(h, nullptr);
    const std::u16string refused[] = {u"Off\\ice", u"a,b",     u"tab\there", u"line\nbreak",
                                      u"del\x7F",  u" Office", u"Office ",   u"Office  "};
    for (const std::u16string& name : refused) {
        // Narrowing each character is enough here, as the names hold nothing beyond ASCII.
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        EXPECT_EQ(AddPrinter(name.c_str()), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
        std::u16string renamed = name;
        // Only the name is set. The other fields are null or zero, and the name must be what the
        // refusal reports.
        PRINTER_INFO_2W info{};
        info.pPrinterName = renamed.data();
        EXPECT_FALSE(SetPrinterW(h, 2, reinterpret_cast<LPBYTE>(&info), 0));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
    }
    // Blanks inside a name are fine.
    HANDLE inner = AddPrinter(u"Front  Office");
    EXPECT_NE(inner, nullptr);
    ClosePrinter(inner);
    ClosePrinter(h);
}

namespace {

// Starts a job and leaves it open: the caller has to end it with EndDocPrinter on the same handle.
// Returns the job id, or 0 with the last error set.
DWORD StartJob(HANDLE h) {
    std::u16string doc = u"Report", type = u"RAW";
    DOC_INFO_1W info{doc.data(), nullptr, type.data()};
    return StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&info));
}

// Gives the name a job's data has while it is still being written, by swapping the last three
// characters of the finished file's name for TMP. It relies on that ending being three characters
// long.
std::u16string PartFile(DWORD jobId) {
    std::u16string spool = JobSpoolFile(jobId);
    return spool.substr(0, spool.size() - 3) + u"TMP";
}

DWORD JobStatus(HANDLE h, DWORD jobId) {
    std::vector<BYTE> buffer(1024);
    DWORD needed = 0;
    // A record larger than the 1024 bytes would also end up here, so a job with very long strings
    // needs a larger buffer to be seen.
    if (!GetJobW(h, jobId, 1, buffer.data(), static_cast<DWORD>(buffer.size()), &needed)) {
        return 0xFFFFFFFFu; // no such job
    }
    return reinterpret_cast<const JOB_INFO_1W*>(buffer.data())->Status;
}

} // namespace

// A job whose process was killed while it spooled is cleared when the
// spooler next starts on the machine, its part file too; a job whose
// process still runs is left alone.
TEST_F(SpoolerTest, TheSpoolersStartClearsJobsOfEndedProcesses) {
    // Uses three processes: this one holds a job open, the first child leaves one half written,
    // and the second child merely starts up and opens the printer.
    HANDLE h = AddPrinter(u"Office");
    ASSERT_NE(h, nullptr);
    const DWORD live = StartJob(h);
    ASSERT_NE(live, 0u);
    // A process that dies in the middle of its job.
    ASSERT_EQ(RunInChild([] {
                  HANDLE mine = nullptr;
                  std::u16string name = u"Office";
                  if (!OpenPrinterW(name.data(), &mine, nullptr) || StartJob(mine) == 0) {
                      return 1;
                  }
                  DWORD written = 0;
                  char bytes[] = "half a job";
                  WritePrinter(mine, bytes, sizeof bytes, &written);
                  // Leaves without running destructors or exit handlers, and without ending the
                  // job or closing the handle, which is how a killed process would leave things.
                  _exit(0);
              }),
              0);
    // Job ids are handed out one after the other, and nothing else starts a job in between, so the
    // child's id can be worked out here.
    const DWORD orphan = live + 1;
    // The record and the part file must still exist at this point; otherwise the clearing checked
    // below would prove nothing.
    EXPECT_EQ(JobStatus(h, orphan), static_cast<DWORD>(JOB_STATUS_SPOOLING));
    EXPECT_TRUE(std::filesystem::exists(machine.Host(PartFile(orphan))));
    // The next process on the machine starts the spooler.
    EXPECT_EQ(RunInChild([] {
                  HANDLE any = nullptr;
                  std::u16string name = u"Office";
                  return OpenPrinterW(name.data(), &any, nullptr) ? 0 : 1;
              }),
              0);
    EXPECT_EQ(JobStatus(h, orphan), 0xFFFFFFFFu);
    EXPECT_FALSE(std::filesystem::exists(machine.Host(PartFile(orphan))));
    // This process is still running, so its job must survive the clearing with its state and file,
    // and be able to finish normally.
    EXPECT_EQ(JobStatus(h, live), static_cast<DWORD>(JOB_STATUS_SPOOLING));
    EXPECT_TRUE(std::filesystem::exists(machine.Host(PartFile(live))));
    ASSERT_TRUE(EndDocPrinter(h));
    EXPECT_EQ(JobStatus(h, live), static_cast<DWORD>(JOB_STATUS_COMPLETE));
    ClosePrinter(h);
}

// A link planted at the name of the next job's spool file refuses that job
// alone, clearly, and leads nowhere; the jobs after it spool as before.
TEST_F(SpoolerTest, ALinkPlantedAtASpoolNameRefusesThatJobOnly) {
    HANDLE h = AddPrinter(u"Office");
    ASSERT_NE(h, nullptr);
    // A complete first job tells where the numbering stands, from which the name of the next part
    // file is predicted.
    DWORD first = StartJob(h);
    ASSERT_NE(first, 0u);
    ASSERT_TRUE(EndDocPrinter(h));
    const std::string victim = machine.Host(u"C:\\Windows\\victim.txt");
    zelp::test::WriteHostFile(victim, "untouched");
    // Links with different targets, among them ones whose target does not exist: creating a file
    // through such a link would make the target, which must not happen either.
    for (const char* target : {"../../../victim.txt", "/etc/passwd-none", "missing"}) {
        SCOPED_TRACE(target);
        const DWORD next = first + 1;
        const std::string planted = machine.Host(PartFile(next));
        // Clears the name first, because creating the link fails if something already has it.
        std::filesystem::remove(planted);
        std::filesystem::create_symlink(target, planted);
        EXPECT_EQ(StartJob(h), 0u);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
        EXPECT_EQ(JobStatus(h, next), 0xFFFFFFFFu); // no record left of the refused job
        EXPECT_EQ(zelp::test::ReadHostFile(victim), "untouched");
        // The refusal leaves the link as it was, neither followed nor replaced, so it has to be
        // removed here before the next round.
        EXPECT_TRUE(std::filesystem::is_symlink(planted));
        std::filesystem::remove(planted);
        // The next job goes on.
        const DWORD later = StartJob(h);
        ASSERT_NE(later, 0u);
        DWORD written = 0;
        char bytes[] = "page";
        ASSERT_TRUE(WritePrinter(h, bytes, sizeof bytes, &written));
        ASSERT_TRUE(EndDocPrinter(h));
        EXPECT_EQ(JobStatus(h, later), static_cast<DWORD>(JOB_STATUS_COMPLETE));
        EXPECT_EQ(zelp::test::ReadHostFile(victim), "untouched");
        // The next prediction starts from the id that was really given out, so the test does not
        // depend on whether a refused job uses up a number.
        first = later;
    }
    ClosePrinter(h);
}

// The job records EnumJobsW and GetJobW lay out, field by field as a
// program compiled for 64-bit Windows reads them.
TEST(JobRecordLayout, FieldsSitWhere64BitWindowsPutsThem) {
    // at is the offset the compiler chose and expected the one required. The name starts with the
    // level of the record, since the two structures share many field names.
    struct Field {
        const char* name;
        size_t at, expected;
    };
    // The numbers follow from alignment. In level 1, Submitted begins at 76 and takes 16 bytes,
    // ending at 92, and the size is rounded up to 96 because the structure holds 8-byte pointers.
    // In level 2, PagesPrinted ends at 156, rounded up to 160.
    const Field fields[] = {
        {"1 JobId", offsetof(JOB_INFO_1W, JobId), 0},
        {"1 pPrinterName", offsetof(JOB_INFO_1W, pPrinterName), 8},
        {"1 pMachineName", offsetof(JOB_INFO_1W, pMachineName), 16},
        {"1 pUserName", offsetof(JOB_INFO_1W, pUserName), 24},
        {"1 pDocument", offsetof(JOB_INFO_1W, pDocument), 32},
        {"1 pDatatype", offsetof(JOB_INFO_1W, pDatatype), 40},
        {"1 pStatus", offsetof(JOB_INFO_1W, pStatus), 48},
        {"1 Status", offsetof(JOB_INFO_1W, Status), 56},
        {"1 Priority", offsetof(JOB_INFO_1W, Priority), 60},
        {"1 Position", offsetof(JOB_INFO_1W, Position), 64},
        {"1 TotalPages", offsetof(JOB_INFO_1W, TotalPages), 68},
        {"1 PagesPrinted", offsetof(JOB_INFO_1W, PagesPrinted), 72},
        {"1 Submitted", offsetof(JOB_INFO_1W, Submitted), 76},
        {"1 size", sizeof(JOB_INFO_1W), 96},
        {"2 JobId", offsetof(JOB_INFO_2W, JobId), 0},
        {"2 pPrinterName", offsetof(JOB_INFO_2W, pPrinterName), 8},
        {"2 pNotifyName", offsetof(JOB_INFO_2W, pNotifyName), 40},
        {"2 pDatatype", offsetof(JOB_INFO_2W, pDatatype), 48},
        {"2 pPrintProcessor", offsetof(JOB_INFO_2W, pPrintProcessor), 56},
        {"2 pParameters", offsetof(JOB_INFO_2W, pParameters), 64},
        {"2 pDriverName", offsetof(JOB_INFO_2W, pDriverName), 72},
        {"2 pDevMode", offsetof(JOB_INFO_2W, pDevMode), 80},
        {"2 pStatus", offsetof(JOB_INFO_2W, pStatus), 88},
        {"2 pSecurityDescriptor", offsetof(JOB_INFO_2W, pSecurityDescriptor), 96},
        {"2 Status", offsetof(JOB_INFO_2W, Status), 104},
        {"2 Priority", offsetof(JOB_INFO_2W, Priority), 108},
        {"2 Position", offsetof(JOB_INFO_2W, Position), 112},
        {"2 StartTime", offsetof(JOB_INFO_2W, StartTime), 116},
        {"2 UntilTime", offsetof(JOB_INFO_2W, UntilTime), 120},
        {"2 TotalPages", offsetof(JOB_INFO_2W, TotalPages), 124},
        {"2 Size", offsetof(JOB_INFO_2W, Size), 128},
        {"2 Submitted", offsetof(JOB_INFO_2W, Submitted), 132},
        {"2 Time", offsetof(JOB_INFO_2W, Time), 148},
        {"2 PagesPrinted", offsetof(JOB_INFO_2W, PagesPrinted), 152},
        {"2 size", sizeof(JOB_INFO_2W), 160},
    };
    for (const Field& f : fields) {
        EXPECT_EQ(f.at, f.expected) << f.name;
    }
}

namespace {

// A whole job of pages pages and bytes bytes.
DWORD PrintJob(HANDLE h, const char16_t* document, DWORD pages, DWORD bytes) {
    // Returns the job id, or 0 if the job could not be started or ended. Results of the page calls
    // are not checked here; a failure there shows up later as a wrong page count or size.
    std::u16string doc = document, type = u"RAW";
    DOC_INFO_1W info{doc.data(), nullptr, type.data()};
    const DWORD id = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&info));
    std::string data(bytes, 'x');
    for (DWORD p = 0; p < pages; ++p) {
        StartPagePrinter(h);
        DWORD written = 0;
        // The division drops a remainder, so bytes should be a multiple of pages for the job to
        // have the size asked for: 300 bytes on 3 pages are written as 100 each.
        WritePrinter(h, data.data(), bytes / pages, &written);
        EndPagePrinter(h);
    }
    return id != 0 && EndDocPrinter(h) ? id : 0;
}

// EnumJobsW into a buffer of its own asking; the records and how many.
std::vector<BYTE> EnumJobs(HANDLE h, DWORD first, DWORD count, DWORD level, DWORD& returned) {
    // Needs at least one job in the requested window. An empty window succeeds without a buffer,
    // which would fail the first expectation, so that case is tested by a direct call.
    DWORD needed = 0;
    returned = 0;
    EXPECT_FALSE(EnumJobsW(h, first, count, level, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> buffer(needed);
    // One byte too few must be refused, and must report the full size again, because the next call
    // uses the needed value this one wrote.
    EXPECT_FALSE(EnumJobsW(h, first, count, level, buffer.data(), needed - 1, &needed, &returned));
    EXPECT_TRUE(EnumJobsW(h, first, count, level, buffer.data(), needed, &needed, &returned));
    return buffer;
}

} // namespace

// Every record of an enumeration is whole: its own id, position, counts and
// strings (inside the caller's buffer), not the first record's or zeros.
TEST_F(SpoolerTest, EnumJobsListsEachJobOfThePrinterInTheOrderStarted) {
    HANDLE office = AddPrinter(u"Office");
    HANDLE hall = AddPrinter(u"Hall");
    ASSERT_NE(office, nullptr);
    ASSERT_NE(hall, nullptr);
    const DWORD a = PrintJob(office, u"Letter", 1, 100);
    // A job on another printer falls between the first and second of this one. It must not be
    // listed, and must not leave a gap in the positions.
    const DWORD other = PrintJob(hall, u"Poster", 1, 10);
    const DWORD b = PrintJob(office, u"Report with a longer name", 3, 300);
    const DWORD c = PrintJob(office, u"Memo", 2, 40);
    ASSERT_TRUE(a && other && b && c);
    // What one job's record must show; size is the number of bytes written to the job, and
    // position counts from 1.
    struct Want {
        DWORD id;
        const char16_t* document;
        DWORD pages, size, position;
    };
    const Want want[] = {{a, u"Letter", 1, 100, 1},
                         {b, u"Report with a longer name", 3, 300, 2},
                         {c, u"Memo", 2, 40, 3}};
    DWORD returned = 0;
    // The two levels are kept in separate buffers that stay alive through the loop, because the
    // records point into them.
    const std::vector<BYTE> two = EnumJobs(office, 0, 10, 2, returned);
    ASSERT_EQ(returned, 3u);
    const auto* jobs2 = reinterpret_cast<const JOB_INFO_2W*>(two.data());
    const std::vector<BYTE> one = EnumJobs(office, 0, 10, 1, returned);
    ASSERT_EQ(returned, 3u);
    const auto* jobs1 = reinterpret_cast<const JOB_INFO_1W*>(one.data());
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(jobs2[i].JobId, want[i].id);
        EXPECT_EQ(Str(jobs2[i].pDocument), want[i].document);
        EXPECT_EQ(Str(jobs2[i].pPrinterName), u"Office");
        EXPECT_EQ(Str(jobs2[i].pDriverName), u"ZELP Fixture");
        EXPECT_EQ(Str(jobs2[i].pDatatype), u"RAW");
        EXPECT_TRUE(Inside(two, jobs2[i].pDocument) && Inside(two, jobs2[i].pUserName));
        EXPECT_EQ(jobs2[i].TotalPages, want[i].pages);
        EXPECT_EQ(jobs2[i].Size, want[i].size);
        EXPECT_EQ(jobs2[i].Position, want[i].position);
        EXPECT_EQ(jobs2[i].Status, static_cast<DWORD>(JOB_STATUS_COMPLETE));
        // The submission time is not known in advance, so the check is merely that one was filled
        // in.
        EXPECT_NE(jobs2[i].Submitted.wYear, 0);
        EXPECT_EQ(jobs1[i].JobId, want[i].id);
        EXPECT_EQ(Str(jobs1[i].pDocument), want[i].document);
        EXPECT_EQ(Str(jobs1[i].pUserName), u"User");
        EXPECT_TRUE(Inside(one, jobs1[i].pDocument));
        EXPECT_EQ(jobs1[i].TotalPages, want[i].pages);
        EXPECT_EQ(jobs1[i].Position, want[i].position);
    }
    // A window of the queue; past its end, none.
    const std::vector<BYTE> window = EnumJobs(office, 1, 1, 1, returned);
    ASSERT_EQ(returned, 1u);
    EXPECT_EQ(reinterpret_cast<const JOB_INFO_1W*>(window.data())->JobId, b);
    DWORD needed = 0;
    // The printer has three jobs, so index 3 is just past the end. That is a success with nothing
    // returned, not an error.
    EXPECT_TRUE(EnumJobsW(office, 3, 5, 1, nullptr, 0, &needed, &returned));
    EXPECT_EQ(returned, 0u);
    EXPECT_FALSE(EnumJobsW(office, 0, 1, 3, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
    ClosePrinter(hall);
    ClosePrinter(office);
}

// Cancelling takes the job's record and spool file; only its owner or an
// administrator may, and a job still being written is refused.
TEST_F(SpoolerTest, SetJobCancelsAJobWithItsSpoolFile) {
    // Goes through the rules in turn: another user's job, one's own, an administrator's cancel, a
    // job already gone, an unsupported command, and a job still being written.
    HANDLE h = AddPrinter(u"Office");
    ASSERT_NE(h, nullptr);
    const DWORD done = PrintJob(h, u"Letter", 1, 10);
    const DWORD kept = PrintJob(h, u"Memo", 1, 10);
    ASSERT_TRUE(done && kept);
    // A finished job keeps its spool file, so its disappearance later is the work of the cancel.
    ASSERT_TRUE(std::filesystem::exists(machine.Host(JobSpoolFile(done))));

    MachineFacts bob;
    bob.userName = u"Bob";
    bob.administrator = false;
    // Switches the current user, so the handle opened below belongs to Bob, while h was opened
    // before by the administrator who owns the two jobs.
    machine.SetFacts(bob);
    HANDLE his = nullptr;
    std::u16string name = u"Office";
    ASSERT_TRUE(OpenPrinterW(name.data(), &his, nullptr));
    EXPECT_FALSE(SetJobW(his, done, 0, nullptr, JOB_CONTROL_DELETE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    const DWORD bobs = PrintJob(his, u"Bob's", 1, 10);
    ASSERT_NE(bobs, 0u);
    EXPECT_TRUE(SetJobW(his, bobs, 0, nullptr, JOB_CONTROL_CANCEL)); // his own
    ClosePrinter(his);
    // Goes back to the default facts, under which the user is an administrator again.
    machine.SetFacts({});

    EXPECT_TRUE(SetJobW(h, done, 0, nullptr, JOB_CONTROL_DELETE));
    EXPECT_EQ(JobStatus(h, done), 0xFFFFFFFFu);
    EXPECT_FALSE(std::filesystem::exists(machine.Host(JobSpoolFile(done))));
    // Cancelling one job must not touch its neighbour on the same printer.
    EXPECT_EQ(JobStatus(h, kept), static_cast<DWORD>(JOB_STATUS_COMPLETE));
    EXPECT_TRUE(std::filesystem::exists(machine.Host(JobSpoolFile(kept))));
    EXPECT_FALSE(SetJobW(h, done, 0, nullptr, JOB_CONTROL_DELETE)); // gone already
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(SetJobW(h, kept, 0, nullptr, 1)); // pausing is not offered
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    const DWORD writing = StartJob(h);
    ASSERT_NE(writing, 0u);
    // Even its owner, who is an administrator, cannot cancel a job in this state; the state is the
    // reason, so the error differs from the access error above.
    EXPECT_FALSE(SetJobW(h, writing, 0, nullptr, JOB_CONTROL_DELETE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_STATE));
    // Nor does the printer go while the job is written.
    HANDLE admin = nullptr;
    // Asks for full access explicitly, since deleting a printer changes it. The job goes on being
    // written through h meanwhile.
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(name.data(), &admin, &all));
    EXPECT_FALSE(DeletePrinter(admin));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_STATE));
    ASSERT_TRUE(EndDocPrinter(h));
    // Once it is whole the printer goes with its jobs' files.
    EXPECT_TRUE(DeletePrinter(admin));
    EXPECT_FALSE(std::filesystem::exists(machine.Host(JobSpoolFile(kept))));
    // This job was completed a moment ago, so its data is by now under the final name, and that
    // file has to go as well.
    EXPECT_FALSE(std::filesystem::exists(machine.Host(JobSpoolFile(writing))));
    ClosePrinter(admin);
    ClosePrinter(h);
}

} // namespace spooler_test
