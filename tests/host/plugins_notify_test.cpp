// zelphost plugins lists the filters the graphics library would chain;
// printer add --notify installs the print-notification library that the
// driver then asks.
#include "build_paths.h"
#include "config/cfg_plugins.h"
#include "config/cfg_print_notify.h"
#include "platform/kernel/errors.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "tests/host/host_run.h"
#include "tests/settings/item_fixture.h"
#include "tests/support/test_machine.h"

#include <filesystem>
#include <string>

namespace plugins_notify_test {

namespace {

using zelp::test::MachineTest;
using zelp::test::ReadHostFile;
using zelp::test::RunHost;

// The driver files come from the source tree and the built libraries from the build tree, so the
// tests that pass kLibs need a finished build.
const std::string kSample = std::string(ZELP_SOURCE_DIR) + "/data/sample";
const std::string kLibs = std::string(ZELP_BINARY_DIR) + "/lib";
constexpr const char16_t* kNotifyLibrary = u"C:\\Windows\\System32\\JOBDONE.dll";

// Opens the printer and closes it at once; a failed open for whatever reason counts as absent. The
// name is copied first because OpenPrinterW takes a pointer to non-const characters.
bool PrinterExists(const char16_t* name) {
    std::u16string n = name;
    HANDLE h = nullptr;
    if (!OpenPrinterW(n.data(), &h, nullptr)) {
        return false;
    }
    ClosePrinter(h);
    return true;
}

TEST_F(MachineTest, PrinterAddNotifyInstallsTheNotificationLibrary) {
    auto add =
        RunHost({"printer", "add", "Office", "--driver-dir", kSample, "--libs", kLibs, "--notify"});
    ASSERT_EQ(add.status, 0) << add.both();
    EXPECT_NE(add.out.find("print notification: C:\\Windows\\System32\\JOBDONE.dll installed"),
              std::string::npos)
        << add.out;
    // Comparing whole file contents shows that JOBDONE.dll is the built libjobdone.so under its
    // Windows name, which the printed message alone would not prove.
    EXPECT_EQ(ReadHostFile(machine.Host(kNotifyLibrary)), ReadHostFile(kLibs + "/libjobdone.so"));

    // The driver finds the library and learns that the printer supports both
    // notifications; the user has switched none on.
    std::u16string name = u"Office";
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(name.data(), &h, nullptr));
    auto f = MakeItemFixture();
    // Both context fields borrow the one handle opened above, so it must stay open until the caps
    // are loaded and is closed once.
    f->ctx.printer = h;
    f->ctx.driverPrinter = h;
    // Switched on beforehand so that the 0 expected below can only come from the load resetting
    // it, not from a value that was 0 all along.
    StgSetItem(&f->ctx, kCfgItemJobComplete, 1);
    CfgLoadPrintNotificationCaps(&f->ctx, 0);
    EXPECT_EQ(StgGetItem(&f->ctx, kCfgItemSupportJobComplete), 1);
    EXPECT_EQ(StgGetItem(&f->ctx, kCfgItemSupportJobError), 1);
    EXPECT_EQ(StgGetItem(&f->ctx, kCfgItemJobComplete), 0);
    ClosePrinter(h);

    // A library folder without the notification library adds nothing.
    const std::string partial = machine.root() + "/libs";
    std::filesystem::create_directories(partial);
    // Every library named here is copied except libjobdone.so, so the refusal can be traced to
    // that one.
    for (const char* lib : {"libzelpgr.so", "libzelpui.so", "libzelpexc.so", "ZL186RUS.DLL",
                            "ZL186RJP.DLL", "ZL18CRXX.DLL", "libzloutput.so", "libkvtstest.so"}) {
        std::filesystem::copy_file(kLibs + "/" + lib, partial + "/" + lib);
    }
    auto refused =
        RunHost({"printer", "add", "Hall", "--driver-dir", kSample, "--libs", partial, "--notify"});
    EXPECT_EQ(refused.status, 1) << refused.both();
    EXPECT_NE(refused.err.find("libjobdone.so"), std::string::npos) << refused.err;
    // A refused add must not leave a half-installed printer behind.
    EXPECT_FALSE(PrinterExists(u"Hall"));
}

TEST_F(MachineTest, PluginsListsTheChainOfACategory) {
    // Asked before anything is registered: an empty category is an answer with status 0, not an
    // error.
    auto none = RunHost({"plugins", "iZELPFilter"});
    EXPECT_EQ(none.status, 0) << none.both();
    EXPECT_NE(none.out.find("no plug-ins registered for \"iZELPFilter\""), std::string::npos);

    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, u"Software\\KAVOL\\ZelpPlugins\\iZELPFilter\\Stamp",
                            &key),
              ERROR_SUCCESS);
    const std::u16string path = u"C:\\Vendor\\stamp.dll";
    // The size is in bytes and counts the terminating null: 19 characters give (19 + 1) * 2 = 40.
    RegSetValueExW(key, u"InstallPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                   static_cast<DWORD>((path.size() + 1) * 2));
    RegCloseKey(key);
    zelp::test::WriteHostFile(
        machine.Host(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZELPPLUG.ini"),
        "[iZELPFilter]\r\nCount=2\r\nPluginID0=Raw\r\nPluginID1=Escape\r\n"
        "[Raw]\r\nName=Raw filter\r\nInstallPath=raw.dll\r\nForceRAW=1\r\n"
        "[Escape]\r\nInstallPath=..\\..\\evil.dll\r\n");
    auto list = RunHost({"plugins", "iZELPFilter"});
    ASSERT_EQ(list.status, 0) << list.both();
    const std::string& out = list.out;
    // The two leading blanks and the line end match a plug-in's own heading line, not the same
    // word inside a path or a display name.
    const size_t stamp = out.find("  Stamp\n"), raw = out.find("  Raw\n"),
                 escape = out.find("  Escape\n");
    // These must come before the order checks: npos is the largest size_t, so a missing later
    // entry would still compare as greater.
    ASSERT_NE(stamp, std::string::npos) << out;
    ASSERT_NE(raw, std::string::npos) << out;
    ASSERT_NE(escape, std::string::npos) << out;
    // The registry's plug-in comes ahead of those from the ini file, which follow their PluginID
    // numbers.
    EXPECT_LT(stamp, raw);
    EXPECT_LT(raw, escape);
    // A bare file name is resolved against the driver folder holding the ini, while a full path
    // stays as given. Escape, whose path climbs out of that folder, is listed above but has no
    // place in the chain: raw.dll leads straight to the output module.
    EXPECT_NE(out.find("chain: C:\\Vendor\\stamp.dll -> "
                       "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\raw.dll -> output module"),
              std::string::npos)
        << out;
    // ForceRAW=1 stands in the Raw section alone, and that is enough for the note about the job.
    EXPECT_NE(out.find("ForceRAW: the job goes to the filters raw"), std::string::npos);

    // Wrong usage and an unknown printer.
    EXPECT_EQ(RunHost({"plugins"}).status, 2);
    EXPECT_EQ(RunHost({"plugins", "iZELPFilter", "extra"}).status, 2);
    // A well-formed command that names an unknown printer ends with 1, where the malformed ones
    // above end with 2.
    auto missing = RunHost({"plugins", "iZELPFilter", "--printer", "Nowhere"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("Nowhere"), std::string::npos) << missing.err;
}

} // namespace

} // namespace plugins_notify_test
