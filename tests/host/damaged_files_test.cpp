// Damaged files are not taken as good: the command names the file, says
// what is wrong, ends with a failure and leaves the good data as it was.
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::ReadHostFile;
using zelp::test::RunHost;
using zelp::test::WriteHostFile;

namespace damaged_files_test {

namespace {

const std::string kPrinter = "ZELP Sample 186";

// The ways a file is found damaged.
struct Damage {
    const char* name;
    std::function<std::string(const std::string&)> apply;
};

const Damage kDamages[] = {
    {"empty", [](const std::string&) { return std::string(); }},
    {"random bytes",
     [](const std::string& good) {
         std::string out(good.size(), '\0');
         unsigned state = 12345;
         for (char& c : out) {
             state = state * 1103515245u + 12345u;
             c = static_cast<char>(state >> 16);
         }
         return out;
     }},
    {"first 64 bytes flipped",
     [](const std::string& good) {
         std::string out = good;
         for (size_t i = 0; i < out.size() && i < 64; ++i)
             out[i] = static_cast<char>(~out[i]);
         return out;
     }},
};

class DamagedFilesTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = zelp::test::AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
    }
};

TEST_F(DamagedFilesTest, ADamagedPresetFileIsNotLoaded) {
    ASSERT_EQ(RunHost({"devmode", kPrinter, "--set", "dmCopies=3"}).status, 0);
    const HostResult saved = RunHost({"preset", "save", kPrinter, "Draft"});
    ASSERT_EQ(saved.status, 0) << saved.both();
    ASSERT_EQ(RunHost({"devmode", kPrinter, "--set", "dmCopies=7"}).status, 0);
    const std::string file = machine.Host(u"C:\\_zelp\\user0000.zst");
    const std::string good = ReadHostFile(file);
    const std::string ini = machine.Host(u"C:\\_zelp\\ZLSETTNG.ini");
    const std::string devmodeBefore = RunHost({"devmode", kPrinter}).out;
    for (const Damage& d : kDamages) {
        WriteHostFile(file, d.apply(good));
        const std::string iniBefore = ReadHostFile(ini);
        const HostResult r = RunHost({"preset", "load", kPrinter, "Draft"});
        EXPECT_EQ(r.status, 1) << d.name << "\n" << r.both();
        EXPECT_NE(r.err.find("C:\\_zelp\\user0000.zst"), std::string::npos) << d.name << r.err;
        EXPECT_NE(r.err.find("(warning 10023)"), std::string::npos) << d.name << r.err;
        EXPECT_NE(r.err.find("The settings file could not be loaded."), std::string::npos)
            << d.name << r.err;
        // The entry keeps its file, and the printer its device mode.
        EXPECT_EQ(ReadHostFile(ini), iniBefore) << d.name;
        EXPECT_EQ(RunHost({"devmode", kPrinter}).out, devmodeBefore) << d.name;
    }
    // The good file loads again.
    WriteHostFile(file, good);
    const HostResult r = RunHost({"preset", "load", kPrinter, "Draft"});
    EXPECT_EQ(r.status, 0) << r.both();
    EXPECT_NE(r.out.find("loaded preset \"Draft\""), std::string::npos) << r.out;
}

} // namespace

} // namespace damaged_files_test
