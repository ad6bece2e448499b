// zelphost device attach / device query against the stand-in bidirectional
// library that printer add --bidi installs, and zelphost machine
// server-config with zelphost pull against the stand-in device-management
// library on a terminal server.
#include "build_paths.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/security.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;
using zelp::test::WriteHostFile;

namespace device_pull_command_test {

namespace {

const std::string kPrinter = "ZELP Sample 186";
const std::string kSample = std::string(ZELP_SOURCE_DIR) + "/data/sample";
const std::string kLibs = std::string(ZELP_BINARY_DIR) + "/lib";

bool Has(const HostResult& r, const std::string& text) {
    return r.out.find(text) != std::string::npos;
}

class DeviceCommandTest : public MachineTest {
  protected:
    void PullRoad(DWORD major, DWORD minor, DWORD productType);
};

TEST_F(DeviceCommandTest, QueryShowsWhatTheDeviceChanged) {
    const HostResult add =
        RunHost({"printer", "add", kPrinter, "--driver-dir", kSample, "--libs", kLibs, "--bidi"});
    ASSERT_EQ(add.status, 0) << add.both();
    EXPECT_TRUE(Has(add, "bidirectional library: bdlib464.dll")) << add.out;
    const std::string device = machine.root() + "/device.ini";
    WriteHostFile(device, "[Device]\nModel=ZLP186\nTrays=3,5\nOptions=1\nMemory=524288\n"
                          "SystemVersion=SYS 9\n");
    const HostResult attach = RunHost({"device", "attach", kPrinter, device});
    ASSERT_EQ(attach.status, 0) << attach.both();
    const HostResult query = RunHost({"device", "query", kPrinter});
    ASSERT_EQ(query.status, 0) << query.both();
    EXPECT_TRUE(Has(query, "query:      full answered")) << query.out;
    EXPECT_TRUE(Has(query, "zdmPrinterMemory")) << query.out;
    EXPECT_TRUE(Has(query, "-> 512")) << query.out;
    EXPECT_TRUE(Has(query, "zdmBiDirect: 1")) << query.out;
    // What the query found is stored: the printer says so, and a fresh look
    // at its settings finds it.
    EXPECT_TRUE(Has(query, "stored:     the changed items")) << query.out;
    const HostResult memory = RunHost({"settings", kPrinter, "zdmPrinterMemory"});
    EXPECT_TRUE(Has(memory, "= RAM512")) << memory.out;
    // A device of another model is not asked.
    WriteHostFile(device, "Model=ZLP999\n");
    ASSERT_EQ(RunHost({"device", "attach", kPrinter, device}).status, 0);
    const HostResult refused = RunHost({"device", "query", kPrinter});
    EXPECT_EQ(refused.status, 1) << refused.both();
    EXPECT_TRUE(Has(refused, "query:      full failed")) << refused.out;
}

// A user who is no administrator cannot store what the device answers in the
// printer data; the answer waits in the device cache, which the settings of
// every user read at once, and both the query and printer show say so.
TEST_F(DeviceCommandTest, AQueryOfAUserWhoIsNoAdministratorSaysWhereItsAnswerWaits) {
    ASSERT_EQ(
        RunHost({"printer", "add", kPrinter, "--driver-dir", kSample, "--libs", kLibs, "--bidi"})
            .status,
        0);
    const std::string device = machine.root() + "/device.ini";
    WriteHostFile(device, "[Device]\nModel=ZLP186\nTrays=3,5\nMemory=524288\n");
    ASSERT_EQ(RunHost({"device", "attach", kPrinter, device}).status, 0);
    zelp::platform::MachineFacts user;
    user.administrator = false;
    machine.SetFacts(user);
    const HostResult query = RunHost({"device", "query", kPrinter});
    ASSERT_EQ(query.status, 0) << query.both();
    EXPECT_TRUE(Has(query, "-> 512")) << query.out;
    EXPECT_TRUE(Has(query, "stored:     in the printer's device cache")) << query.out;
    const HostResult show = RunHost({"printer", "show", kPrinter});
    EXPECT_TRUE(Has(show, "a device query's answer waits in the device cache")) << show.out;
    EXPECT_TRUE(Has(RunHost({"settings", kPrinter, "zdmPrinterMemory"}), "= RAM512"));
}

// The pull road on a terminal server of the given system: on XP x64 the
// platform's suite answers, on later systems the driver's test library.
void DeviceCommandTest::PullRoad(DWORD major, DWORD minor, DWORD productType) {
    zelp::platform::MachineFacts facts;
    facts.osMajor = major;
    facts.osMinor = minor;
    facts.productType = productType;
    facts.terminalServer = true;
    machine.SetFacts(facts);
    const HostResult add = RunHost({"printer", "add", kPrinter, "--driver-dir", kSample, "--libs",
                                    kLibs, "--server", "\\\\SRV"});
    ASSERT_EQ(add.status, 0) << add.both();
    const std::string connection = "\\\\SRV\\" + kPrinter;
    const HostResult off = RunHost({"pull", connection});
    EXPECT_EQ(off.status, 1) << off.both();
    EXPECT_TRUE(Has(off, "pull state:       no pull possible")) << off.out;
    const HostResult on = RunHost({"machine", "server-config", "on"});
    ASSERT_EQ(on.status, 0) << on.both();
    const std::string server = machine.Host(u"C:\\Servers\\SRV\\_zelp");
    std::filesystem::create_directories(server);
    WriteHostFile(server + "/KVBIDIFL.ini", "[" + kPrinter + "]\r\nBidiFlag=1\r\n");
    WriteHostFile(server + "/ZLSETTNG.ini", "[" + kPrinter +
                                                "]\r\nCount=1\r\nPresetList0=C:\\_zelp\\p1.zst\r\n"
                                                "PresetList0Name=Office\r\n");
    WriteHostFile(server + "/p1.zst", "[" + kPrinter + "]\r\nZstVersion=322\r\n");
    const HostResult pull = RunHost({"pull", connection});
    ASSERT_EQ(pull.status, 0) << pull.both();
    EXPECT_TRUE(Has(pull, "pull:             done")) << pull.out;
    EXPECT_TRUE(Has(pull, "  p1.zst")) << pull.out;
    EXPECT_TRUE(Has(pull, "pull state:       pulled")) << pull.out;
    EXPECT_TRUE(Has(pull, "HubcfgIni:        1")) << pull.out;
    // The user's own driver ini, as the first use makes it.
    const HostResult firstUse = RunHost({"printer", "first-use", connection});
    ASSERT_EQ(firstUse.status, 0) << firstUse.both();
    const HostResult merge = RunHost({"pull", connection, "--merge"});
    ASSERT_EQ(merge.status, 0) << merge.both();
    EXPECT_TRUE(Has(merge, "merge:            done")) << merge.out;
    EXPECT_TRUE(Has(merge, "presets:          1")) << merge.out;
    EXPECT_TRUE(Has(merge, "HubcfgIni:        2")) << merge.out;
    // The server's preset file has no header that fits: it is named, not taken.
    EXPECT_NE(merge.err.find("p1.zst was not taken"), std::string::npos) << merge.err;
    EXPECT_FALSE(std::filesystem::exists(machine.Host(u"C:\\_zelp\\p1.zst")));
    EXPECT_EQ(RunHost({"pull", connection, "--merge"}).status, 1);
    const HostResult disable = RunHost({"machine", "server-config", "off"});
    ASSERT_EQ(disable.status, 0) << disable.both();
    EXPECT_TRUE(Has(RunHost({"pull", connection}), "no pull possible"));
}

TEST_F(DeviceCommandTest, PullFetchesTheServersFilesAndMergesThem) {
    PullRoad(5, 2, 1);
}

TEST_F(DeviceCommandTest, PullOnVistaAndLaterAsksTheDriversTestLibrary) {
    PullRoad(6, 1, 1);
    // Without the test library a later system is no terminal server to the
    // driver, whatever its suite.
    ASSERT_EQ(RunHost({"machine", "server-config", "on"}).status, 0);
    const std::string library =
        machine.Host(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\KVTSTEST.dll");
    ASSERT_TRUE(std::filesystem::exists(library));
    std::filesystem::remove(library);
    EXPECT_TRUE(Has(RunHost({"pull", "\\\\SRV\\" + kPrinter}), "no pull possible"));
}

} // namespace

namespace {

// The pull names the files of its folder as the user may see them: a user
// who may not list the folder is told so, and none of its files is named.
TEST_F(DeviceCommandTest, APullFolderTheUserMayNotListIsNotListed) {
    zelp::platform::MachineFacts facts;
    facts.osMajor = 5;
    facts.osMinor = 2;
    facts.productType = 1;
    facts.terminalServer = true;
    machine.SetFacts(facts);
    ASSERT_EQ(RunHost({"printer", "add", kPrinter, "--driver-dir", kSample, "--libs", kLibs,
                       "--server", "\\\\SRV"})
                  .status,
              0);
    ASSERT_EQ(RunHost({"machine", "server-config", "on"}).status, 0);
    const std::string server = machine.Host(u"C:\\Servers\\SRV\\_zelp");
    std::filesystem::create_directories(server);
    WriteHostFile(server + "/ZLSETTNG.ini", "[" + kPrinter +
                                                "]\r\nCount=1\r\nPresetList0=C:\\_zelp\\p1.zst\r\n"
                                                "PresetList0Name=Office\r\n");
    WriteHostFile(server + "/p1.zst", "[" + kPrinter + "]\r\nZstVersion=322\r\n");
    const std::string connection = "\\\\SRV\\" + kPrinter;
    const HostResult first = RunHost({"pull", connection});
    ASSERT_EQ(first.status, 0) << first.both();
    ASSERT_TRUE(Has(first, "  p1.zst")) << first.out;
    const std::string label = "pull folder:      ";
    const std::size_t at = first.out.find(label);
    ASSERT_NE(at, std::string::npos) << first.out;
    const std::string folder =
        first.out.substr(at + label.size(), first.out.find('\n', at) - at - label.size());
    std::u16string wide;
    ASSERT_TRUE(zelp::platform::Utf8ToUtf16(folder, wide));

    // The machine's user may do all with the folder but list it.
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(nullptr, TOKEN_QUERY, &token));
    DWORD need = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &need);
    std::vector<BYTE> user(need);
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, user.data(), need, &need));
    CloseHandle(token);
    PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
    std::vector<BYTE> acl(256);
    ASSERT_TRUE(InitializeAcl(reinterpret_cast<PACL>(acl.data()), static_cast<DWORD>(acl.size()),
                              ACL_REVISION));
    ASSERT_TRUE(AddAccessDeniedAceEx(reinterpret_cast<PACL>(acl.data()), ACL_REVISION, 0,
                                     FILE_LIST_DIRECTORY, sid));
    ASSERT_TRUE(AddAccessAllowedAce(reinterpret_cast<PACL>(acl.data()), ACL_REVISION,
                                    FILE_ALL_ACCESS, sid));
    SECURITY_DESCRIPTOR sd;
    InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&sd, TRUE, reinterpret_cast<PACL>(acl.data()), FALSE);
    ASSERT_TRUE(SetFileSecurityW(wide.c_str(), DACL_SECURITY_INFORMATION, &sd));

    const HostResult refused = RunHost({"pull", connection});
    EXPECT_EQ(refused.status, 1) << refused.both();
    EXPECT_FALSE(Has(refused, "p1.zst")) << refused.out;
    EXPECT_NE(refused.err.find("cannot list the pull folder"), std::string::npos) << refused.err;
}

// The pull is turned on before any printer is added: a fresh machine has no
// software key yet, and the command makes it.
TEST_F(DeviceCommandTest, ServerConfigOnAFreshMachine) {
    const HostResult on = RunHost({"machine", "server-config", "on"});
    ASSERT_EQ(on.status, 0) << on.both();
    EXPECT_TRUE(std::filesystem::exists(machine.Host(u"C:\\Windows\\System32\\CFGBRIDG.dll")));
    const HostResult off = RunHost({"machine", "server-config", "off"});
    EXPECT_EQ(off.status, 0) << off.both();
}

} // namespace

} // namespace device_pull_command_test
