// zelphost printer setup, printer first-use and batch show: what each set-up
// type writes, the batch install through the set-up, a failed context open,
// the rename and two processes setting up at once.
#include "platform/kernel/errors.h"
#include "platform/spooler/spooler.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>
#include <vector>

namespace zelp::test {
namespace setup_command_test {
namespace {

const std::string kPrinter = "ZELP Sample 186";

// Each test starts from a printer that adding has already set up. Tests put their conditions in
// place first (an install ini, a removed file, forgotten printer data), then run the set-up and
// check its report, the ini text or what a later command shows.
class SetupCommandTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
    }
    // Hands the result back unchecked, since some tests expect the set-up to fail.
    HostResult RunSetup(const std::string& type) {
        return RunHost({"printer", "setup", kPrinter, "--type", type});
    }
    // Replaces the whole install ini, so it has to be called before the set-up that should read
    // it.
    void InstallIni(const std::string& text) {
        WriteHostFile(machine.Host(u"C:\\Windows\\System32\\ZELP.ini"), text);
    }
    std::string InstallIniText() {
        return ReadHostFile(machine.Host(u"C:\\Windows\\System32\\ZELP.ini"));
    }
    // Looks at the standard output only; tests that expect an error message search r.err
    // themselves.
    static bool Has(const HostResult& r, const std::string& text) {
        return r.out.find(text) != std::string::npos;
    }
    // Adding the printer already set it up as the spooler does; takes away
    // what that set-up left (the printer data, the data folder with the
    // driver ini and the default lists) so a set-up starts from nothing.
    void ForgetAddedSetUp() {
        // Widening char by char is enough because the name is plain ASCII.
        std::u16string name(kPrinter.begin(), kPrinter.end());
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE h = nullptr;
        ASSERT_TRUE(OpenPrinterW(name.data(), &h, &all));
        DWORD needed = 0, count = 0;
        // The first call has no buffer and only asks for the size; the second fills a buffer of
        // that size.
        EnumPrinterDataExW(h, u"PrinterDriverData", nullptr, 0, &needed, &count);
        std::vector<BYTE> values(needed);
        ASSERT_EQ(
            EnumPrinterDataExW(h, u"PrinterDriverData", values.data(), needed, &needed, &count),
            static_cast<DWORD>(ERROR_SUCCESS));
        // The value names point into the buffer, so it must outlive the loop. Deleting works from
        // this finished list, so no entry is passed over as the printer's data shrinks.
        const auto* v = reinterpret_cast<const PRINTER_ENUM_VALUESW*>(values.data());
        for (DWORD i = 0; i < count; ++i) {
            EXPECT_EQ(DeletePrinterDataW(h, v[i].pValueName), static_cast<DWORD>(ERROR_SUCCESS));
        }
        ClosePrinter(h);
        std::filesystem::remove_all(machine.Host(u"C:\\_zelp"));
    }
};

// What each set-up type writes, on a fresh printer each.
struct TypeCase {
    // The value given to --type, kept as text because it also ends the test's name.
    const char* type;
    bool printerNames; // HelpFileName, ZELPPrinterName, DriverName, LogFileName
    bool drvInstVersion;
    bool devmode;
    bool deviceItems; // device items and font lists, not only description fonts
};

class SetupTypeTest : public SetupCommandTest, public ::testing::WithParamInterface<TypeCase> {};

// The set-up left by adding the printer is removed first; otherwise its values could hide what
// this type does or does not write.
TEST_P(SetupTypeTest, WritesWhatItsTypeAsks) {
    const TypeCase& c = GetParam();
    ForgetAddedSetUp();
    const HostResult r = RunSetup(c.type);
    ASSERT_EQ(r.status, 0) << r.both();
    for (const char* name : {"printer data  HelpFileName = ", "printer data  ZELPPrinterName = ",
                             "printer data  DriverName = ", "printer data  LogFileName = "}) {
        // Compared with the flag rather than just expected, so a type that writes too much fails
        // as well as one that writes too little.
        EXPECT_EQ(Has(r, name), c.printerNames) << name;
    }
    EXPECT_EQ(Has(r, "DrvInstVersion = 8.62"), c.drvInstVersion);
    EXPECT_EQ(Has(r, "device mode   1236 bytes handed back"), c.devmode);
    EXPECT_EQ(Has(r, "printer data  HDD = "), c.deviceItems);
    EXPECT_EQ(Has(r, "printer data  BidiFlag = 0"), c.printerNames);
    // Checked one way only: types that write the names must also write BatchInstallDone, while for
    // the others (2 and 7) either outcome passes.
    EXPECT_TRUE(Has(r, "printer data  BatchInstallDone = ") || !c.printerNames);
    EXPECT_TRUE(Has(r, "file copied   C:\\_zelp\\ZLPRE1.zsd"));
    // Small binary values show their numbers, not their sizes.
    for (const char* size : {" = 1 bytes\n", " = 2 bytes\n", " = 4 bytes\n"}) {
        EXPECT_FALSE(Has(r, size)) << size << r.out;
    }
}

// Types 0 and 5 expect the same full result, type 1 the same without a device mode, type 6 the
// names alone, and types 2 and 7 just the version.
INSTANTIATE_TEST_SUITE_P(Types, SetupTypeTest,
                         ::testing::Values(TypeCase{"0", true, false, true, true},
                                           TypeCase{"1", true, false, false, true},
                                           TypeCase{"2", false, true, false, false},
                                           TypeCase{"5", true, false, true, true},
                                           TypeCase{"6", true, false, false, false},
                                           TypeCase{"7", false, true, false, false}),
                         [](const ::testing::TestParamInfo<TypeCase>& info) {
                             // Gives names such as Type0; googletest takes only letters, digits
                             // and underscores here.
                             return std::string("Type") + info.param.type;
                         });

TEST_F(SetupCommandTest, RefusesUnknownTypes) {
    const HostResult r = RunSetup("3");
    EXPECT_EQ(r.status, 2) << r.both();
    EXPECT_NE(r.err.find("--type must be"), std::string::npos);
}

// The driver default keeps the installed options the printer data holds
// (memory, hard disk, bypass tray, trays); on a printer whose data holds
// none they take the description's defaults, never 0 (no memory option).
TEST_F(SetupCommandTest, DriverDefaultKeepsTheInstalledOptions) {
    const auto settings = [&] {
        return RunHost({"settings", kPrinter, "zdmPrinterMemory", "zdmOutputOptionTypeHDD",
                        "zdmSourceOptionTypeManual", "zdmTrayField0"});
    };
    // Reads the first word after the item's name, whatever the spacing. An item that is not listed
    // gives "(missing)", which matches no expected number and so fails the comparison.
    const auto value = [](const HostResult& r, const std::string& item) {
        const std::size_t at = r.out.find(item);
        if (at == std::string::npos)
            return std::string("(missing)");
        std::istringstream line(r.out.substr(at + item.size()));
        std::string v;
        line >> v;
        return v;
    };
    // The pass on the printer as added must come first, because forgetting destroys the data it
    // relies on. Both passes expect the same four values.
    for (const bool forget : {false, true}) {
        SCOPED_TRACE(forget ? "printer data forgotten" : "as added");
        if (forget)
            ForgetAddedSetUp();
        const HostResult r = RunSetup("0");
        ASSERT_EQ(r.status, 0) << r.both();
        EXPECT_FALSE(Has(r, "printer data  RAM = 0")) << r.out;
        const HostResult after = settings();
        EXPECT_EQ(value(after, "zdmPrinterMemory"), "256") << after.out;
        EXPECT_EQ(value(after, "zdmOutputOptionTypeHDD"), "1") << after.out;
        EXPECT_EQ(value(after, "zdmSourceOptionTypeManual"), "1") << after.out;
        EXPECT_EQ(value(after, "zdmTrayField0"), "1") << after.out;
    }
}

TEST_F(SetupCommandTest, AFailedContextOpenWritesNothing) {
    std::filesystem::remove(
        machine.Host(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZLP186.ZPD"));
    // Taken after the description file is removed, so both listings are made under the same
    // condition and only the set-up can make them differ.
    const HostResult before = RunHost({"printer", "show", kPrinter});
    const HostResult r = RunSetup("0");
    EXPECT_EQ(r.status, 1) << r.both();
    // The printer keeps what its set-up at add time left, and nothing more.
    const HostResult show = RunHost({"printer", "show", kPrinter});
    EXPECT_NE(show.out.find("printer data:"), std::string::npos) << show.out;
    EXPECT_EQ(show.out, before.out);
}

// Follows the section through its life: shown with the key masked, applied by the set-up, its keys
// deleted and marks written, then DrvInstSet turned from 1 to 0 by the next command that opens the
// printer's context.
TEST_F(SetupCommandTest, BatchSectionIsAppliedOnceAndConsumed) {
    InstallIni("[ZELP Sample 186]\r\nDefaultZst=ZLDEFLT.zsb\r\nSetUserCode=12345678\r\n"
               "SetOwnerID=Team\r\nSetAuthenticationNetworkKey=Key42\r\n");
    const HostResult shown = RunHost({"batch", "show"});
    EXPECT_NE(shown.out.find("install keys: yes"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("SetAuthenticationNetworkKey  ****"), std::string::npos);
    EXPECT_EQ(shown.out.find("Key42"), std::string::npos);
    const HostResult r = RunSetup("0");
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_TRUE(Has(r, "[ZELP Sample 186] PackInstallDone = 1")) << r.out;
    EXPECT_TRUE(Has(r, "install ini   [ZELP Sample 186] DefaultZst deleted"));
    EXPECT_TRUE(Has(r, "install ini   [ZELP Sample 186] SetUserCode deleted"));
    EXPECT_TRUE(Has(r, "install ini   [ZELP Sample 186] BatchInstallDone = 1"));
    EXPECT_TRUE(Has(r, "install ini   [ZELP Sample 186] DrvInstSet = 1"));
    EXPECT_TRUE(Has(r, "printer data  UserCodeUse = "));
    // The key must appear neither in the report nor in the ini left behind; the printer data holds
    // it in sealed form only.
    EXPECT_EQ(r.out.find("Key42"), std::string::npos);
    EXPECT_EQ(InstallIniText().find("Key42"), std::string::npos);
    EXPECT_FALSE(Has(r, "printer data  wdmAuthenticationNetworkKey = \""));
    EXPECT_TRUE(Has(r, "printer data  wdmAuthenticationNetworkKeySealed = (sealed, "));
    // The next full context open hands the values over once.
    ASSERT_EQ(RunHost({"settings", kPrinter}).status, 0);
    EXPECT_NE(InstallIniText().find("DrvInstSet=0"), std::string::npos) << InstallIniText();
}

TEST_F(SetupCommandTest, AFailedBatchInstallWritesNoPackInstallDone) {
    InstallIni("[ZELP Sample 186]\r\nDefaultZst=Missing.zst\r\n");
    // The set-up itself still succeeds when the settings file named in the ini does not exist;
    // only the mark of a finished install is withheld.
    const HostResult r = RunSetup("0");
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_FALSE(Has(r, "PackInstallDone")) << r.out;
    // The administrator's key stays for the next set-up to retry.
    EXPECT_NE(InstallIniText().find("DefaultZst=Missing.zst"), std::string::npos);
}

TEST_F(SetupCommandTest, FirstUseOutsideTerminalServerGoesOn) {
    ASSERT_EQ(RunSetup("0").status, 0);
    const HostResult r = RunHost({"printer", "first-use", kPrinter});
    EXPECT_EQ(r.status, 0) << r.both();
    EXPECT_NE(r.out.find("install records: not kept outside terminal-server mode"),
              std::string::npos)
        << r.out;
}

// Types 0 and 1 both write the printer names and BatchInstallDone, so the final listing must hold
// them whichever run ends last. Each thread fills its own result, which is read only after both
// have joined.
TEST_F(SetupCommandTest, TwoProcessesSettingUpAtOnce) {
    HostResult a, b;
    std::thread first([&] { a = RunSetup("0"); });
    std::thread second([&] { b = RunSetup("1"); });
    first.join();
    second.join();
    EXPECT_EQ(a.status, 0) << a.both();
    EXPECT_EQ(b.status, 0) << b.both();
    const HostResult show = RunHost({"printer", "show", kPrinter});
    EXPECT_NE(show.out.find("ZELPPrinterName"), std::string::npos);
    EXPECT_NE(show.out.find("BatchInstallDone"), std::string::npos);
}

} // namespace
} // namespace setup_command_test
} // namespace zelp::test
