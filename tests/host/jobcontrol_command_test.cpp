// zelphost printer add --job-control installs the stand-in component;
// zelphost jobcontrol shows what the client fetched from it.
#include "build_paths.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::ReadHostFile;
using zelp::test::RunHost;

namespace jobcontrol_command_test {

namespace {

// The same name is spelled out again in Keep's registry path and in the wide string given to
// OpenPrinterW, so a change here has to be made in all three places.
const std::string kPrinter = "ZELP Sample 186";
const std::string kSample = std::string(ZELP_SOURCE_DIR) + "/data/sample";
const std::string kLibs = std::string(ZELP_BINARY_DIR) + "/lib";
// A path as the emulated machine sees it; the tests pass it through Host() to reach the real file
// on disk.
constexpr const char16_t* kComponent =
    u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\USACC64.DLL";

class JobControlCommandTest : public MachineTest {
  protected:
    // Puts extra after the fixed arguments and returns the result unchecked, so one helper serves
    // both the adds that must succeed and the one that must be refused.
    static HostResult Add(const std::vector<std::string>& extra, const std::string& libs = kLibs) {
        std::vector<std::string> args = {"printer", "add",    kPrinter, "--driver-dir",
                                         kSample,   "--libs", libs};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunHost(args);
    }
    // What the component hands out for the printer, as its user keeps it.
    static void Keep(const char16_t* valueId, const std::u16string& text) {
        HKEY key = nullptr;
        // A failed assertion here returns from Keep alone; the calling test records the failure
        // but runs on.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER,
                                  u"SOFTWARE\\KAVOL\\JobControl\\Printers\\ZELP Sample 186", 0,
                                  nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  0);
        // The size is in bytes and counts the terminating null: "U77" is (3 + 1) * 2 = 8 bytes.
        RegSetValueExW(key, valueId, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * 2));
        RegCloseKey(key);
    }
    static bool Has(const HostResult& r, const std::string& text) {
        return r.out.find(text) != std::string::npos;
    }
};

TEST_F(JobControlCommandTest, ShowsTheFetchedValuesWithOrWithoutTheComponent) {
    struct Case {
        const char* what;
        std::vector<std::string> addOptions;
        std::vector<std::string> lines;
    };
    // Both cases get the same stored values, so the empty zdmUserCode in the second shows that
    // they reach the output through the component and not straight from the registry.
    const Case cases[] = {
        {"installed",
         {"--job-control"},
         {"job control:    USACC64.DLL, interface 0x205",
          "  1  zdmUserCode                    \"U77\"",
          "  2  zdmOwnerName                   \"Ann\""}},
        {"not installed",
         {},
         {"job control:    none usable (error 126: its library USACC64.DLL is not installed on "
          "the machine)",
          "  1  zdmUserCode                    \"\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new machine for each case keeps the component installed by the first from being found
        // by the second.
        zelp::test::TempMachine fresh;
        const HostResult add = Add(c.addOptions);
        ASSERT_EQ(add.status, 0) << add.both();
        // The add has to mention the component exactly when the option was given; an empty
        // addOptions expects no such line.
        EXPECT_EQ(Has(add, "job control: USACC64.DLL"), !c.addOptions.empty()) << add.out;
        Keep(u"1", u"U77");
        Keep(u"2", u"Ann");
        const HostResult r = RunHost({"jobcontrol", kPrinter});
        ASSERT_EQ(r.status, 0) << r.both();
        for (const std::string& line : c.lines) {
            EXPECT_TRUE(Has(r, line)) << line << "\n" << r.out;
        }
    }
}

TEST_F(JobControlCommandTest, PrinterAddInstallsTheComponentOrNothing) {
    const HostResult add = Add({"--job-control"});
    ASSERT_EQ(add.status, 0) << add.both();
    // Compares contents, since the built libusacc.so is installed under another name, USACC64.DLL.
    EXPECT_EQ(ReadHostFile(machine.Host(kComponent)), ReadHostFile(kLibs + "/libusacc.so"));

    // A library folder without the component adds nothing at all.
    zelp::test::TempMachine fresh;
    const std::string partial = fresh.root() + "/libs";
    std::filesystem::create_directories(partial);
    // Holds libraries other than libusacc.so, because the refusal must name that one as missing.
    // copy_file throws if a source is absent, which fails the test.
    for (const char* lib : {"libzelpgr.so", "libzelpui.so", "libzelpexc.so", "ZL186RUS.DLL",
                            "ZL186RJP.DLL", "ZL18CRXX.DLL", "libzloutput.so", "libkvtstest.so"}) {
        std::filesystem::copy_file(kLibs + "/" + lib, partial + "/" + lib);
    }
    const HostResult refused = Add({"--job-control"}, partial);
    EXPECT_EQ(refused.status, 1) << refused.both();
    EXPECT_NE(refused.err.find("libusacc.so"), std::string::npos) << refused.err;
    // OpenPrinterW takes a non-const name pointer, hence a mutable string instead of a literal.
    std::u16string name = u"ZELP Sample 186";
    HANDLE h = nullptr;
    // The refusal must leave no printer behind and no driver file either: zelpgr.dll is checked
    // although its library was there to copy.
    EXPECT_FALSE(OpenPrinterW(name.data(), &h, nullptr));
    EXPECT_FALSE(std::filesystem::exists(fresh.Host(kComponent)));
    EXPECT_FALSE(std::filesystem::exists(
        fresh.Host(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\zelpgr.dll")));
}

TEST_F(JobControlCommandTest, WrongUsageAndUnknownPrintersAreTold) {
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    // Status 2 stands for wrong arguments, 1 for a printer that is not there and 0 for help. No
    // printer "A" is added here, so a 2 in those rows also shows that arguments are checked before
    // the printer is looked up.
    const Case cases[] = {
        {{"jobcontrol"}, 2},
        {{"jobcontrol", "A", "B"}, 2},
        {{"jobcontrol", "A", "--verbose"}, 2},
        {{"jobcontrol", "No Such Printer"}, 1},
        {{"jobcontrol", "--help"}, 0},
    };
    for (const Case& c : cases) {
        const HostResult r = RunHost(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.size() << "\n" << r.both();
    }
}

} // namespace

} // namespace jobcontrol_command_test
