// What a damaged file holds reaches the terminal escaped: control bytes and
// C1 controls show as \xNN in every listing and error that quotes a file.
#include "build_paths.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::ReadHostFile;
using zelp::test::RunHost;
using zelp::test::WriteHostFile;

namespace damaged_file_text_test {

namespace {

const std::string kPrinter = "ZELP Sample 186";
// An escape sequence that would recolour the terminal and ring its bell,
// and a byte of the code page that is a C1 control character (U+008D).
const std::string kHostile = "\x1B[31mRED\x07\x8D";
const std::string kShown = "\\x1B[31mRED\\x07";

// The first control byte other than a line end in text (C1 controls as
// UTF-8 too), or -1.
int ControlByte(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b < 0x20 && b != '\n') || b == 0x7F)
            return b;
        if (b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0)
            return static_cast<unsigned char>(text[i + 1]);
    }
    return -1;
}

class DamagedFileTextTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = zelp::test::AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
    }
};

TEST_F(DamagedFileTextTest, ListingsOfDamagedFilesShowBytesEscaped) {
    const std::string zst = machine.Host(u"C:\\Users\\User\\damaged.zst");
    WriteHostFile(zst, "[ZELP Sample 186]\r\nZstVersion=" + kHostile + "\r\nkey" + kHostile + "=" +
                           kHostile + "\r\n");
    WriteHostFile(machine.Host(u"C:\\Windows\\System32\\ZELP.ini"),
                  "[ZELP Sample 186]\r\nDefaultZst=" + kHostile + "\r\n");
    struct Listing {
        const char* what;
        std::vector<std::string> args;
    };
    for (const Listing& listing : std::vector<Listing>{
             {"settings-file show", {"settings-file", "show", "C:\\Users\\User\\damaged.zst"}},
             {"settings-file load",
              {"settings-file", "load", kPrinter, "C:\\Users\\User\\damaged.zst"}},
             {"batch show", {"batch", "show"}},
         }) {
        const HostResult r = RunHost(listing.args);
        EXPECT_EQ(ControlByte(r.both()), -1) << listing.what << ":\n" << r.both();
        EXPECT_NE(r.both().find(kShown), std::string::npos) << listing.what << ":\n" << r.both();
    }
}

TEST_F(DamagedFileTextTest, ADamagedMachineFactsFileIsQuotedEscaped) {
    const std::string facts = machine.root() + "/machine.conf";
    WriteHostFile(facts, ReadHostFile(facts) + "syscolor" + kHostile + "=1\n");
    const HostResult r = RunHost({"printer", "list"});
    EXPECT_NE(r.status, 0) << r.both();
    EXPECT_EQ(ControlByte(r.both()), -1) << r.both();
    EXPECT_NE(r.err.find("machine.conf:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(kShown), std::string::npos) << r.err;
}

} // namespace

} // namespace damaged_file_text_test
