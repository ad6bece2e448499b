// Every command that takes a device mode from a file checks its sizes the
// same way: a whole 1,236-byte device mode whose dmSize claims more than
// the file holds is refused by each with the same reason, before any of it
// reaches the driver (in the sanitizer tree a read past the file's bytes
// would stop the run), and the printer's own device mode passes every road.
#include "platform/user/propsheet_host.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace devmode_file_sizes_test {

namespace {

const std::string kPrinter = "ZELP Sample 186";
constexpr std::size_t kSizeWordAt = 68;

// The commands that read a device mode from FILE.
struct Road {
    const char* name;
    std::vector<std::string> args; // "FILE" stands for the device-mode file, "SCRIPT" for
                                   // a script that presses OK
};

const Road kRoads[] = {
    {"api devmode --merge", {"api", "devmode", kPrinter, "--merge", "FILE"}},
    {"devmode --merge", {"devmode", kPrinter, "--merge", "FILE"}},
    {"print --devmode", {"print", kPrinter, "--pages", "1", "--quiet", "--devmode", "FILE"}},
    {"docprops --in", {"docprops", kPrinter, "--in", "FILE"}},
    {"convert --in", {"convert", kPrinter, "--in", "FILE", "--out", "FILE.out"}},
    {"sheet document --in", {"sheet", "document", kPrinter, "--in", "FILE", "--script", "SCRIPT"}},
};

class DevmodeFileSizesTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = zelp::test::AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
        std::string why;
        ASSERT_TRUE(zelp::platform::InstallPropertySheetHost(machine.root(), &why)) << why;
        const HostResult out = RunHost({"docprops", kPrinter, "--out", File("own.dm")});
        ASSERT_EQ(out.status, 0) << out.both();
        own = zelp::test::ReadHostFile(File("own.dm"));
        ASSERT_EQ(own.size(), 1236u);
        zelp::test::WriteHostFile(File("ok.script"), "ok\n");
    }
    std::string File(const std::string& name) const { return machine.root() + "/" + name; }
    HostResult Run(const Road& road, const std::string& file) const {
        std::vector<std::string> args;
        for (const std::string& arg : road.args) {
            args.push_back(arg == "FILE"       ? file
                           : arg == "FILE.out" ? file + ".out"
                           : arg == "SCRIPT"   ? File("ok.script")
                                               : arg);
        }
        return RunHost(args);
    }
    std::string own;
};

TEST_F(DevmodeFileSizesTest, EveryRoadRefusesSizesPastTheFile) {
    const struct {
        std::uint16_t dmSize;
        const char* reason;
    } sizes[] = {
        {221, "it holds 1236 bytes, but its dmSize 221 and dmDriverExtra 1016 claim 1237"},
        {400, "it holds 1236 bytes, but its dmSize 400 and dmDriverExtra 1016 claim 1416"},
        {0xFFFF, "it holds 1236 bytes, but its dmSize 65535 and dmDriverExtra 1016 claim 66551"},
    };
    for (const auto& size : sizes) {
        std::string bytes = own;
        std::memcpy(bytes.data() + kSizeWordAt, &size.dmSize, 2);
        const std::string file = File("size" + std::to_string(size.dmSize) + ".dm");
        zelp::test::WriteHostFile(file, bytes);
        for (const Road& road : kRoads) {
            SCOPED_TRACE(std::string(road.name) + ", dmSize " + std::to_string(size.dmSize));
            const HostResult r = Run(road, file);
            EXPECT_EQ(r.status, 1) << r.both();
            EXPECT_NE(r.err.find("\"" + file + "\" holds no whole device mode: " + size.reason),
                      std::string::npos)
                << r.both();
            EXPECT_EQ(r.out.find("answer"), std::string::npos) << r.both();
        }
    }
}

TEST_F(DevmodeFileSizesTest, EveryRoadTakesTheWholeDeviceMode) {
    // The printer's own device mode, with bytes after what it claims that
    // no road keeps.
    const std::string file = File("whole.dm");
    zelp::test::WriteHostFile(file, own + std::string(16, 'x'));
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.name);
        const HostResult r = Run(road, file);
        EXPECT_EQ(r.status, 0) << r.both();
    }
}

} // namespace

} // namespace devmode_file_sizes_test
