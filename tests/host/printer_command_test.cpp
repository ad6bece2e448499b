// zelphost printer add installs a driver folder so that the spooler finds
// its files; list and show report it.
#include "platform/errors.h"
#include "platform/spooler.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <cstdio>
#include <filesystem>
#include <string>

using zelp::test::Host;
using zelp::test::HostRun;
using zelp::test::MachineTest;
using zelp::test::ReadHostFile;
using zelp::test::WriteHostFile;

namespace {

const std::string kSample = std::string(ZELP_SOURCE_DIR) + "/data/sample";
const std::string kLibs = std::string(ZELP_BINARY_DIR) + "/lib";

std::string AddSample(const std::string& extra = "") {
    return "printer add 'ZELP Sample 186' --driver-dir '" + kSample + "' --libs '" + kLibs + "' " +
           extra;
}

} // namespace

TEST_F(MachineTest, PrinterAddInstallsTheSamplePrinter) {
    HostRun add = Host(AddSample());
    ASSERT_EQ(add.status, 0) << add.output;

    std::u16string name = u"ZELP Sample 186";
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(name.data(), &h, nullptr));
    DWORD needed = 0;
    ASSERT_FALSE(GetPrinterDriverW(h, nullptr, 3, nullptr, 0, &needed));
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterDriverW(h, nullptr, 3, buffer.data(), needed, &needed));
    const auto* d = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
    const std::u16string dir = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";
    EXPECT_EQ(std::u16string(d->pName), u"ZELP Sample 186");
    EXPECT_EQ(std::u16string(d->pDriverPath), dir + u"zelpgr.dll");
    EXPECT_EQ(std::u16string(d->pConfigFile), dir + u"zelpui.dll");
    EXPECT_EQ(std::u16string(d->pDataFile), dir + u"ZLP186.ZPD");
    EXPECT_EQ(std::u16string(d->pHelpFile), dir + u"ZLP186US.HLP");
    ClosePrinter(h);

    // The libraries come from the build under their Windows names; the
    // other files from the folder, byte for byte.
    EXPECT_EQ(ReadHostFile(machine.Host(dir + u"zelpgr.dll")),
              ReadHostFile(kLibs + "/libzelpgr.so"));
    EXPECT_EQ(ReadHostFile(machine.Host(dir + u"zelpui.dll")),
              ReadHostFile(kLibs + "/libzelpui.so"));
    EXPECT_EQ(ReadHostFile(machine.Host(dir + u"zelpexc.dll")),
              ReadHostFile(kLibs + "/libzelpexc.so"));
    std::string ini = ReadHostFile(machine.Host(dir + u"ZLMODEL1.ini"));
    EXPECT_EQ(ini, ReadHostFile(kSample + "/ZLMODEL1.ini"));
    EXPECT_NE(ini.find("[Models]\r\nZELP Sample 186="), std::string::npos);

    HostRun list = Host("printer list");
    EXPECT_EQ(list.status, 0);
    EXPECT_NE(list.output.find("ZELP Sample 186\tdriver \"ZELP Sample 186\""), std::string::npos)
        << list.output;
    HostRun show = Host("printer show 'zelp sample 186'");
    EXPECT_EQ(show.status, 0);
    EXPECT_NE(show.output.find("driver path:      C:\\Windows\\System32\\spool\\drivers\\x64\\3\\"
                               "zelpgr.dll"),
              std::string::npos)
        << show.output;

    HostRun again = Host(AddSample());
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.output.find("exists already"), std::string::npos) << again.output;
}

TEST_F(MachineTest, PrinterAddConnectsToAServersPrinter) {
    HostRun add = Host(AddSample("--server '\\\\PRINTSRV'"));
    ASSERT_EQ(add.status, 0) << add.output;
    HostRun show = Host("printer show '\\\\PRINTSRV\\ZELP Sample 186'");
    EXPECT_EQ(show.status, 0) << show.output;
    EXPECT_NE(show.output.find("server:           \\\\PRINTSRV"), std::string::npos) << show.output;
    HostRun list = Host("printer list");
    EXPECT_NE(list.output.find("\\\\PRINTSRV\\ZELP Sample 186"), std::string::npos) << list.output;
}

TEST_F(MachineTest, PrinterAddReportsBadInputClearly) {
    std::string folder = machine.root() + "/driver-folder";
    std::filesystem::create_directories(folder);
    struct Case {
        std::string manifest;
        std::string args;
        std::string message;
    } const cases[] = {
        {"", "", "driver.conf: cannot read"},
        {"name=X\ndriver=a.dll\nconfig=b.dll\nbogus line\n", "",
         "driver.conf:4: expected key=value"},
        {"name=X\ndriver=../../etc/passwd\n", "",
         "driver.conf:2: '../../etc/passwd' is not a plain"},
        {"name=X\ndriver=a.dll\nconfig=b.dll\n", "", "no 'data' line"},
        {"name=X\ndriver=a.dll\nconfig=b.dll\ndata=c.zpd\n", "", "a.dll: not found"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(folder + "/driver.conf");
        if (!c.manifest.empty()) {
            WriteHostFile(folder + "/driver.conf", c.manifest);
        }
        HostRun r = Host("printer add P --driver-dir '" + folder + "' " + c.args);
        EXPECT_EQ(r.status, 1) << c.manifest;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
    EXPECT_EQ(Host("printer add P").status, 1);
    EXPECT_EQ(Host("printer frobnicate").status, 1);

    zelp::platform::MachineFacts user;
    user.administrator = false;
    machine.SetFacts(user);
    HostRun denied = Host(AddSample());
    EXPECT_EQ(denied.status, 1);
    EXPECT_NE(denied.output.find("access denied"), std::string::npos) << denied.output;
}
