/*
 * Checks the values that set-up keeps for a printer and for the machine: names, help and log
 * files, print-log defaults, companion programs and the stored default device mode. Values go in
 * through one interface and are checked through another, often the platform's own spooler and
 * registry calls, so an error shared by a writer and its reader would still show. A second
 * printer, "Plain", supplies the cases that the fixture's printer lacks. Registry keys outlive a
 * table row, so the tables that plant machine values delete their keys before each row.
 */
#include "config/cfg_language.h"
#include "config/cfg_paths.h"
#include "config/cfg_setup_values.h"
#include "platform/kernel/errors.h"
#include "platform/registry/registry.h"
#include "settings/language.h"
#include "settings/private_devmode.h"
#include "settings/private_fields.h"
#include "settings/vocab_tables.h"
#include "tests/config/config_fixture.h"
#include "tests/settings/item_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace setup_values_test {

namespace {

using zelp::test::ConfigTest;
using Str = std::u16string;

// A printer-data value as stored: its type and bytes (type REG_NONE and no
// bytes when it is missing).
struct Stored {
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
    // Keeps a stored terminator as part of the text: 22 bytes give 11 characters, the last one 0.
    // Callers either strip it or add it to what they expect.
    Str Text() const {
        Str s(bytes.size() / 2, u'\0');
        std::memcpy(s.data(), bytes.data(), s.size() * 2);
        return s;
    }
};

Stored ReadData(HANDLE printer, const char16_t* name) {
    Stored out;
    DWORD needed = 0;
    DWORD type = 0;
    // The spooler call takes a non-const name, hence the local copy.
    Str n = name;
    // With no buffer, a value that exists answers ERROR_MORE_DATA and its size. Another answer
    // counts as missing and returns the empty result.
    if (GetPrinterDataW(printer, n.data(), &type, nullptr, 0, &needed) != ERROR_MORE_DATA) {
        return out;
    }
    out.bytes.resize(needed);
    if (GetPrinterDataW(printer, n.data(), &type, out.bytes.data(), needed, &needed) !=
        ERROR_SUCCESS) {
        // The type is stored only at the end, so a failed second read also looks like a missing
        // value.
        out.bytes.clear();
        return out;
    }
    out.type = type;
    return out;
}

// A machine value as stored, by the platform's own calls.
Stored ReadMachine(const char16_t* key, const char16_t* name) {
    Stored out;
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &h) != ERROR_SUCCESS) {
        return out;
    }
    DWORD size = 0;
    DWORD type = 0;
    // Unlike the printer-data call, the registry answers a size query without a buffer with
    // ERROR_SUCCESS.
    if (RegQueryValueExW(h, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        out.bytes.resize(size);
        RegQueryValueExW(h, name, nullptr, &type, out.bytes.data(), &size);
        out.type = type;
    }
    RegCloseKey(h);
    return out;
}

// Creates the key if needed and sets one value. The ASSERT macros return only from this helper, so
// a failure is recorded but the calling test goes on.
void SetMachine(const char16_t* key, const char16_t* name, DWORD type, const void* data,
                DWORD size) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, key, &h), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(h, name, 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS);
    RegCloseKey(h);
}

void SetMachineDword(const char16_t* key, const char16_t* name, DWORD value) {
    SetMachine(key, name, REG_DWORD, &value, sizeof value);
}

// Builds the expected form of a stored DWORD, so that a table can compare type and bytes with what
// was read.
Stored Dword(DWORD v) {
    Stored s;
    s.type = REG_DWORD;
    s.bytes.resize(4);
    std::memcpy(s.bytes.data(), &v, 4);
    return s;
}

class SetupValuesTest : public ConfigTest {
  protected:
    // A second driver whose graphics library has no extension and which has
    // a help file, with a printer "Plain" on it.
    HANDLE AddPlainPrinter(const char16_t* helpFile = u"ZLHELP.CHM") {
        const Str dir = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";
        // The files are planted before the driver is registered, because the spooler expects a
        // driver's files to be in place already.
        for (const char16_t* f : {u"ZELPGR", helpFile}) {
            Plant((dir + f).c_str(), "x");
        }
        Str name = u"Plain Driver", env = ZELP_SPOOL_ENVIRONMENT;
        DRIVER_INFO_3W info{};
        info.cVersion = ZELP_DRIVER_VERSION;
        info.pName = name.data();
        info.pEnvironment = env.data();
        // No extension here: the log file name is derived from this leaf, and the case without a
        // dot needs a driver like this.
        info.pDriverPath = const_cast<LPWSTR>(u"ZELPGR");
        info.pConfigFile = const_cast<LPWSTR>(u"zelpui.dll");
        info.pDataFile = const_cast<LPWSTR>(u"ZLP186.ZPD");
        info.pHelpFile = const_cast<LPWSTR>(helpFile);
        // EXPECT is used because an ASSERT macro cannot return from a function that has a result.
        EXPECT_TRUE(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), 0));
        PRINTER_INFO_2W p{};
        Str printer = u"Plain";
        p.pPrinterName = printer.data();
        p.pPortName = const_cast<LPWSTR>(u"LPT1:");
        p.pDriverName = name.data();
        p.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
        HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
        EXPECT_NE(h, nullptr);
        // The handle from AddPrinterW is dropped in favour of one from the fixture's Open, which
        // the calling test has to close.
        ClosePrinter(h);
        return Open(u"Plain");
    }
};

TEST_F(SetupValuesTest, DriverFileNamesAreWrittenWithTheirSizes) {
    SettingContext* ctx = Context(local);
    // The context is given the model template before the names are written. The cast is needed
    // because the context's pointer is not const.
    ctx->model = const_cast<ModelSlot*>(StgGetModelTemplate());
    ASSERT_TRUE(CfgWriteDriverFileNames(local, ctx));
    struct Case {
        const char16_t* value;
        const char16_t* text; // as stored, terminator included when written
        DWORD bytes;
    };
    // Two values are stored without a terminator and two with one. "ZLOUTPUT.DLL" has 12
    // characters and takes 24 bytes, while "zelpgr.dll" has 10 and takes (10 + 1) * 2 = 22. A
    // reader must not rely on a terminator in the first two.
    const Case cases[] = {
        {u"SPLUserModePrinterDriver", u"ZLOUTPUT.DLL", 24}, // no terminator
        {u"DriverIniFileName", u"ZLSETTNG.ini", 24},
        {u"DriverGRFileName", u"zelpgr.dll", 22},
        {u"DriverEDFileName", u"ZLP186.ED", 20},
    };
    for (const Case& c : cases) {
        Stored s = ReadData(local, c.value);
        EXPECT_EQ(s.type, REG_SZ) << std::string(c.value, c.value + 8);
        EXPECT_EQ(s.bytes.size(), c.bytes);
        Str text = s.Text();
        // Terminators are stripped here because the byte count above has already checked whether
        // one was stored.
        while (!text.empty() && text.back() == 0) {
            text.pop_back();
        }
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(SetupValuesTest, PrinterAndDriverNamesWrittenAndReadBack) {
    ASSERT_TRUE(CfgWritePrinterNameValue(local));
    ASSERT_TRUE(CfgWriteDriverNameValue(local));
    // Both names include their terminator: (6 + 1) * 2 = 14 bytes and (15 + 1) * 2 = 32 bytes.
    EXPECT_EQ(ReadData(local, u"ZELPPrinterName").bytes.size(), 14u); // "Office" + 0
    EXPECT_EQ(ReadData(local, u"DriverName").bytes.size(), 32u);      // 15 characters + 0

    WCHAR buffer[kPrinterNameChars] = {};
    // The reader fills either a caller's buffer or the printer name in the context; the test uses
    // one target at a time and passes null for the other.
    ASSERT_TRUE(CfgReadPrinterNameValue(local, buffer, nullptr));
    EXPECT_EQ(Str(buffer), u"Office");
    SettingContext* ctx = Context(local);
    ASSERT_TRUE(CfgReadPrinterNameValue(local, nullptr, ctx));
    EXPECT_EQ(Str(ctx->work->printerName), u"Office");

    // A printer without the value: the targets keep what they held.
    HANDLE plain = AddPlainPrinter();
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(CfgReadPrinterNameValue(plain, buffer, nullptr));
    EXPECT_EQ(Str(buffer), u"Office");
    EXPECT_FALSE(CfgReadPrinterNameValue(plain, nullptr, ctx));
    EXPECT_EQ(Str(ctx->work->printerName), u"Office");
    ClosePrinter(plain);

    // A handle that may not change the printer fails the writes and the probe.
    HANDLE reader = nullptr;
    Str name = u"Office";
    // Null defaults open the printer for use only, without the right to administer it.
    ASSERT_TRUE(OpenPrinterW(name.data(), &reader, nullptr));
    const DWORD one = 1;
    EXPECT_FALSE(CfgWritePermission(reader, &one, sizeof one));
    EXPECT_FALSE(CfgWritePrinterNameValue(reader));
    ClosePrinter(reader);
    // The probe works by really storing a value, so after a success "Permission" remains in the
    // printer data as a REG_DWORD.
    EXPECT_TRUE(CfgWritePermission(local, &one, sizeof one));
    EXPECT_EQ(ReadData(local, u"Permission").type, REG_DWORD);
}

// The log name is the leaf of the driver's graphics library with its extension replaced:
// "zelpgr.dll" becomes "zelpgr.log". "ZELPGR" has no dot to cut at, so the whole leaf gives way to
// "log".
TEST_F(SetupValuesTest, LeavesOfHelpAndLogFiles) {
    HANDLE plain = AddPlainPrinter();
    ASSERT_NE(plain, nullptr);
    struct Case {
        HANDLE printer;
        const char16_t* help; // null: no help file, nothing written
        const char16_t* log;
    };
    const Case cases[] = {
        {local, nullptr, u"zelpgr.log"},
        {plain, u"ZLHELP.CHM", u"log"}, // a leaf without '.' is replaced whole
    };
    for (const Case& c : cases) {
        SettingContext* ctx = Context(c.printer);
        // The write comes first because the read that follows returns what the printer data holds.
        // Without a help file both fail and the buffer stays empty.
        EXPECT_EQ(CfgWriteHelpFileName(ctx), c.help != nullptr);
        WCHAR help[MAX_PATH] = {};
        // The size is given in bytes, not characters.
        EXPECT_EQ(CfgReadHelpFileName(help, sizeof help, ctx), c.help != nullptr);
        EXPECT_EQ(Str(help), c.help ? c.help : u"");
        // TRUE asks for the log name to be stored.
        ASSERT_TRUE(CfgWriteLogFileName(TRUE, ctx));
        EXPECT_EQ(ReadData(c.printer, u"LogFileName").Text(), Str(c.log) + u'\0');
    }
    // Help-file reads: no buffer, no room, a value that does not fit.
    SettingContext* ctx = Context(plain);
    // Starts with a character so that the check below can see the failed reads empty the buffer.
    WCHAR small[10] = {u'x'};
    EXPECT_FALSE(CfgReadHelpFileName(nullptr, 20, ctx));
    EXPECT_FALSE(CfgReadHelpFileName(small, 0, ctx));
    // One byte is less than a single character.
    EXPECT_FALSE(CfgReadHelpFileName(small, 1, ctx));
    // "ZLHELP.CHM" and its terminator take 22 bytes; the buffer has 20.
    EXPECT_FALSE(CfgReadHelpFileName(small, sizeof small, ctx)); // 11 characters
    EXPECT_EQ(small[0], 0);
    // Exactly 11 characters, or 22 bytes: a value that fills the buffer completely must still be
    // accepted.
    WCHAR exact[11];
    EXPECT_TRUE(CfgReadHelpFileNameByHandle(exact, sizeof exact, plain));
    EXPECT_EQ(Str(exact), u"ZLHELP.CHM");
    ClosePrinter(plain);
}

TEST_F(SetupValuesTest, PrintLogDefaultsFillOnlyWhatIsMissing) {
    WCHAR windows[MAX_PATH] = {};
    CfgGetWindowsDirectory(windows, MAX_PATH);
    // The folder written when none is stored lies under the Windows directory, so the expected
    // text is built from the same directory call and not spelled out.
    const Str defaultFolder = Str(windows) + u"\\temp\\PrintLog";
    Stored defaultFolderValue;
    defaultFolderValue.type = REG_SZ;
    // The stored size includes the terminator, hence the + 1 before doubling.
    defaultFolderValue.bytes.resize((defaultFolder.size() + 1) * 2);
    std::memcpy(defaultFolderValue.bytes.data(), defaultFolder.c_str(),
                defaultFolderValue.bytes.size());
    const Str kept = u"D:\\logs";
    Stored keptValue;
    keptValue.type = REG_SZ;
    keptValue.bytes.resize((kept.size() + 1) * 2);
    std::memcpy(keptValue.bytes.data(), kept.c_str(), keptValue.bytes.size());
    const Str big(400, u'a'); // larger than the reader's buffer: still there

    // A null pointer means the value is not stored, which differs from an empty string or a 0 that
    // is stored.
    struct Case {
        const char* what;
        const Str* folder; // stored before (null: missing)
        const DWORD* size; // stored before (null: missing)
        Stored folderAfter;
        Stored sizeAfter;
    };
    const DWORD zero = 0, thousand = 1000;
    Stored bigValue;
    bigValue.type = REG_SZ;
    bigValue.bytes.resize((big.size() + 1) * 2);
    std::memcpy(bigValue.bytes.data(), big.c_str(), bigValue.bytes.size());
    const Str empty;
    // The two values follow different rules. An empty folder counts as missing and is replaced,
    // but a stored size of 0 is kept. A missing size becomes 64, whether or not a folder is set.
    const Case cases[] = {
        {"nothing stored", nullptr, nullptr, defaultFolderValue, Dword(64)},
        {"empty folder, size 0", &empty, &zero, defaultFolderValue, Dword(0)},
        {"both set", &kept, &thousand, keptValue, Dword(1000)},
        {"long folder", &big, nullptr, bigValue, Dword(64)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes both values at once, so a row does not see the defaults that the row before it
        // wrote.
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kCfgPrintLogKey);
        if (c.folder) {
            // An empty folder is therefore stored as two bytes, the terminator alone, and not as a
            // value without data.
            SetMachine(kCfgPrintLogKey, u"LogFileDirectory", REG_SZ, c.folder->c_str(),
                       static_cast<DWORD>((c.folder->size() + 1) * 2));
        }
        if (c.size) {
            SetMachineDword(kCfgPrintLogKey, u"MaxLogFileSize", *c.size);
        }
        // Set-up without a log name still makes sure of the defaults.
        EXPECT_TRUE(CfgWriteLogFileName(FALSE, Context(local)));
        Stored folder = ReadMachine(kCfgPrintLogKey, u"LogFileDirectory");
        EXPECT_EQ(folder.type, c.folderAfter.type);
        EXPECT_EQ(folder.bytes, c.folderAfter.bytes);
        Stored size = ReadMachine(kCfgPrintLogKey, u"MaxLogFileSize");
        EXPECT_EQ(size.type, c.sizeAfter.type);
        EXPECT_EQ(size.bytes, c.sizeAfter.bytes);
    }
}

// Kind 2 depends on a non-zero INSTALL_COUNT under the job binding key, and kind 8 on a non-zero
// VERSION under the job merging key. The rows that expect FALSE for these kinds set the other
// companion's value where they can, which shows that one does not stand in for the other.
TEST_F(SetupValuesTest, CompanionsAreDetectedFromTheRegistry) {
    struct Case {
        const char* what;
        DWORD workStack; // ~0u: not stored
        DWORD preview;
        DWORD kind;
        BOOL installed;
    };
    // Marks a value that is not stored, so that a stored 0 remains a case of its own.
    const DWORD none = ~0u;
    const Case cases[] = {
        {"job binder installed", 3, none, 2, TRUE},
        {"job binder count 0", 0, 1, 2, FALSE},
        {"job binder missing", none, 1, 2, FALSE},
        {"preview installed", none, 1, 8, TRUE},
        {"preview version 0", 5, 0, 8, FALSE},
        {"other kinds are never installed", 1, 1, 4, FALSE},
        {"kind 0", 1, 1, 0, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both keys go, since a value left from an earlier row could make a companion look
        // installed.
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kCfgJobBindingKey);
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kCfgJobMergingKey);
        if (c.workStack != none) {
            SetMachineDword(kCfgJobBindingKey, u"INSTALL_COUNT", c.workStack);
        }
        if (c.preview != none) {
            SetMachineDword(kCfgJobMergingKey, u"VERSION", c.preview);
        }
        // The check is made without a context, so it has only the registry to go by.
        EXPECT_EQ(CfgIsCompanionInstalled(c.kind, nullptr), c.installed);
    }
}

// Only the low 16 bits are compared, and they must be exactly 1. The bytes {1, 0, 1, 0} are
// 0x00010001 in little-endian order, whose low word is 1, so the setting is on; a 2 leaves it off.
TEST_F(SetupValuesTest, SaveDeviceSetupNeedsADwordOne) {
    struct Case {
        const char* what;
        DWORD type;
        std::vector<BYTE> data; // empty: not stored
        BOOL enabled;
    };
    const Case cases[] = {
        {"REG_DWORD 1", REG_DWORD, {1, 0, 0, 0}, TRUE},
        {"REG_DWORD 0x10001 (first 16 bits)", REG_DWORD, {1, 0, 1, 0}, TRUE},
        {"REG_DWORD 2", REG_DWORD, {2, 0, 0, 0}, FALSE},
        {"REG_SZ \"1\"", REG_SZ, {'1', 0, 0, 0}, FALSE},
        {"missing", REG_DWORD, {}, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kCfgCustomSetupKey);
        // An empty list stands for a value that is not stored, so neither the key nor the value is
        // created.
        if (!c.data.empty()) {
            SetMachine(kCfgCustomSetupKey, u"SaveDeviceSetup", c.type, c.data.data(),
                       static_cast<DWORD>(c.data.size()));
        }
        EXPECT_EQ(CfgIsSaveDeviceSetupEnabled(nullptr), c.enabled);
    }
}

TEST_F(SetupValuesTest, MachineRegistryReadsAndWrites) {
    const DWORD v = 0x11223344;
    // Writing also creates the key, since nothing in this test sets it up beforehand.
    ASSERT_TRUE(CfgWriteMachineRegistry(u"Software\\KAVOL\\Test", u"V", &v, 4, REG_DWORD));
    DWORD back = 0;
    EXPECT_TRUE(CfgReadMachineRegistry(u"Software\\KAVOL\\Test", u"V", &back, 4));
    EXPECT_EQ(back, v);
    WORD small = 0;
    // A buffer smaller than the value makes the read fail; the four bytes are not cut down to two.
    // A missing key and a null buffer fail in the same way.
    EXPECT_FALSE(CfgReadMachineRegistry(u"Software\\KAVOL\\Test", u"V", &small, 2));
    EXPECT_FALSE(CfgReadMachineRegistry(u"Software\\KAVOL\\Missing", u"V", &back, 4));
    EXPECT_FALSE(CfgReadMachineRegistry(u"Software\\KAVOL\\Test", u"V", nullptr, 4));
}

// The stored default device mode of a printer.
class StoredDevmodeTest : public SetupValuesTest {
  protected:
    // Stores a device mode of the given sizes, built from a stamped block.
    void StoreDevmode(HANDLE printer, WORD driverExtra, bool stampAreas) {
        // The block is stamped first, so that the row starts from this driver's own layout and
        // then departs from it in one respect.
        SettingsBlock block{};
        StgStampPrivateDevmode(&block, nullptr);
        if (!stampAreas) {
            // Overwrites a stamped area offset, which makes the block look like another driver's
            // although its sizes are right.
            StgWriteU16(block.bytes + kArea2OffsetWord, 1000);
        }
        auto* dm = reinterpret_cast<DEVMODEW*>(block.bytes);
        // The public part is 220 bytes and the private part follows it, so a driverExtra of 1016
        // makes 1236 bytes in total.
        dm->dmSize = 220;
        dm->dmSpecVersion = 0x401;
        dm->dmDriverExtra = driverExtra;
        // A recognisable count: the test looks for 7 copies to tell whether the stored mode was
        // taken over.
        dm->dmCopies = 7;
        block.bytes[kMachineIdOffset] = 186;
        block.bytes[kDriverTypeOffset] = 1;
        // The vector has the size that the header claims. Taking the smaller of the two sizes
        // keeps the copy inside both buffers, and bytes beyond the block stay 0.
        std::vector<BYTE> bytes(220 + driverExtra, 0);
        std::memcpy(bytes.data(), block.bytes, std::min<size_t>(bytes.size(), sizeof block));
        DWORD needed = 0;
        // The first call is made only for the size it reports; its failure is expected.
        GetPrinterW(printer, 2, nullptr, 0, &needed);
        std::vector<BYTE> info(needed);
        ASSERT_TRUE(GetPrinterW(printer, 2, info.data(), needed, &needed));
        // The printer's current settings are read and only the device mode is replaced, because
        // level 2 sets the whole structure. Its other pointers lead into this buffer, so both
        // vectors must live until SetPrinterW returns.
        auto* p = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
        p->pDevMode = reinterpret_cast<DEVMODEW*>(bytes.data());
        ASSERT_TRUE(SetPrinterW(printer, 2, info.data(), 0)) << GetLastError();
    }
};

// Finding a stored mode and adopting it are separate questions: the first is TRUE in all three
// rows, while copying and adopting need the private size and the area offsets to match.
TEST_F(StoredDevmodeTest, AdoptedOnlyWithThisDriversLayout) {
    // Must come before the first row stores a device mode.
    EXPECT_FALSE(CfgHasStoredDefaultDevmode(local));
    struct Case {
        const char* what;
        WORD driverExtra;
        bool stampAreas;
        BOOL adopted;
    };
    const Case cases[] = {
        {"this driver's sizes", 1016, true, TRUE},
        {"another private size", 1024, true, FALSE},
        {"foreign area offsets", 1016, false, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreDevmode(local, c.driverExtra, c.stampAreas);
        EXPECT_TRUE(CfgHasStoredDefaultDevmode(local));
        // A fresh context for each row, so the copies adopted in the first row cannot pass for a
        // result of the later ones.
        auto items = MakeItemFixture();
        items->ctx.printer = local;
        const WORD copiesBefore = reinterpret_cast<DEVMODEW*>(items->block.bytes)->dmCopies;
        EXPECT_EQ(CfgCopyStoredDefaultDevmode(&items->ctx), c.adopted);
        EXPECT_EQ(CfgAdoptStoredDefaultDevmode(&items->ctx), c.adopted);
        const WORD copies = reinterpret_cast<DEVMODEW*>(items->block.bytes)->dmCopies;
        // A refused mode must leave the block alone, so the count is compared with the one read
        // before the calls.
        EXPECT_EQ(copies, c.adopted ? 7 : copiesBefore);
    }
}

TEST_F(SetupValuesTest, HelpFileLanguagesReadTheirOwnNames) {
    // The driver's help file says German, the printer's stored name French:
    // each function reads its own source.
    HANDLE plain = AddPlainPrinter(u"ZLP186GM.HLP");
    ASSERT_NE(plain, nullptr);
    const Str french = u"ZLP186FR.HLP";
    // Stored directly through the spooler, because CfgWriteHelpFileName would store the driver's
    // own German name and the two sources would agree.
    ASSERT_EQ(SetPrinterDataW(plain, const_cast<LPWSTR>(u"HelpFileName"), REG_SZ,
                              reinterpret_cast<LPBYTE>(const_cast<char16_t*>(french.c_str())),
                              static_cast<DWORD>((french.size() + 1) * sizeof(char16_t))),
              ERROR_SUCCESS);
    struct Case {
        SettingContext* ctx;
        std::uint16_t help;
        const char16_t* helpCode;
        std::uint16_t printerHelp;
        const char16_t* printerHelpCode;
    };
    // The two letters before the extension choose the language: "GM" gives 4 and "FR" gives 6.
    // Without a name to read, or without a context, the answer falls back to 1 and "us".
    const Case cases[] = {
        {Context(plain), 4, u"gm", 6, u"fr"},
        {Context(local), 1, u"us", 1, u"us"}, // no help file, no stored name
        {nullptr, 1, u"us", 1, u"us"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StgGetHelpFileLanguage(c.ctx), c.help);
        EXPECT_EQ(Str(StgGetHelpFileLanguageCode(c.ctx)), c.helpCode);
        EXPECT_EQ(StgGetPrinterHelpLanguage(c.ctx), c.printerHelp);
        EXPECT_EQ(Str(StgGetPrinterHelpLanguageCode(c.ctx)), c.printerHelpCode);
    }
    ClosePrinter(plain);
}

} // namespace

} // namespace setup_values_test
