// A printer description damaged after the printer was set up (cut short,
// bits flipped, a statement the compiler refuses) is not compiled over the
// good compiled file: devmode and print fail naming the description and
// why, and the compiled file stays byte for byte.  Put right again, the
// description prints with its job and page header.
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/stat.h>
#include <utime.h>
#include <vector>

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::ReadHostFile;
using zelp::test::RunHost;
using zelp::test::WriteHostFile;

namespace damaged_description_test {

namespace {

const std::string kPrinter = "ZELP Sample 186";
const std::u16string kDriverDir = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";
const std::string kDescription = "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZLP186.ZPD";

// The offset of the n-th statement's "*" after the first quarter of text
// (statements only, not comments): a damage there changes a statement.
std::size_t StatementAt(const std::string& text, int n) {
    std::size_t at = text.size() / 4;
    for (int seen = 0; at != std::string::npos; ++at) {
        at = text.find("\n*", at);
        if (at == std::string::npos || text.compare(at + 2, 1, "%") == 0)
            continue;
        if (seen++ == n)
            return at + 1;
    }
    return std::string::npos;
}

struct Damage {
    const char* name;
    std::function<std::string(const std::string&)> apply;
    const char* why; // what the error says
};

// Moves a host file's time a minute on, so the compiled file is older.
void Touch(const std::string& host, int seconds) {
    struct stat st {};
    ASSERT_EQ(stat(host.c_str(), &st), 0);
    struct utimbuf times {
        st.st_atime, st.st_mtime + seconds
    };
    ASSERT_EQ(utime(host.c_str(), &times), 0);
}

class DamagedDescriptionTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = zelp::test::AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
        const HostResult first = RunHost({"devmode", kPrinter}); // compiles it
        ASSERT_EQ(first.status, 0) << first.both();
    }
};

TEST_F(DamagedDescriptionTest, ADamagedDescriptionIsRefusedAndTheCompiledFileStays) {
    const std::string description = machine.Host(kDriverDir + u"ZLP186.ZPD");
    const std::string compiled = machine.Host(kDriverDir + u"ZLP186.BCS");
    const std::string good = ReadHostFile(description);
    const std::string goodCompiled = ReadHostFile(compiled);
    ASSERT_FALSE(goodCompiled.empty());
    const std::vector<Damage> damages = {
        // Cut inside the statement past the middle (a cut that ends a
        // comment or a whole statement leaves a description that compiles).
        {"cut to half",
         [](const std::string& t) { return t.substr(0, t.find("\n*OpenUI", t.size() / 2) + 5); },
         "is damaged or cut short"},
        {"8 bits flipped in statements' keywords",
         [](const std::string& t) {
             std::string d = t;
             for (int n = 0; n < 8; ++n)
                 d[StatementAt(t, 40 * n) + 2] ^= 0x10;
             return d;
         },
         "is damaged or cut short"},
        {"a quote left open",
         [](const std::string& t) {
             std::string d = t;
             d.insert(StatementAt(t, 20), "*UIResDLLName: \"ZL186RES.DLL\n");
             return d;
         },
         "is damaged or cut short"},
        {"a statement the compiler refuses",
         [](const std::string& t) { return t + "*OpenUI *ZPD_Broken: NoSuchKind\n"; },
         "1 statement refused"},
        {"the low bit of the first 64 bytes flipped",
         [](const std::string& t) {
             std::string d = t;
             for (std::size_t i = 0; i < 64; ++i)
                 d[i] ^= 0x01;
             return d;
         },
         "is not a printer description: it is not text (byte 0x0B on line 1)"},
        {"8 bits flipped into bytes of the upper half",
         [](const std::string& t) {
             std::string d = t;
             for (int n = 0; n < 8; ++n)
                 d[StatementAt(t, 30 * n) + 3] ^= 0x80;
             return d;
         },
         "is damaged or cut short"},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        WriteHostFile(description, damage.apply(good));
        Touch(description, 60);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"devmode", kPrinter}, {"print", kPrinter}}) {
            const HostResult r = RunHost(args);
            EXPECT_EQ(r.status, 1) << args[0] << ":\n" << r.both();
            EXPECT_NE(r.err.find(kDescription), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(damage.why), std::string::npos) << r.err;
        }
        EXPECT_EQ(ReadHostFile(compiled), goodCompiled) << "the good compiled file was replaced";
    }
    // Put right (newer than the compiled file), it prints with its header.
    WriteHostFile(description, good);
    Touch(description, 120);
    const HostResult printed = RunHost({"print", kPrinter});
    ASSERT_EQ(printed.status, 0) << printed.both();
    const std::string job = "C:\\Windows\\System32\\spool\\PRINTERS\\00001.SPL";
    const HostResult decoded = RunHost({"job", "decode", job});
    ASSERT_EQ(decoded.status, 0) << decoded.both();
    for (const char* line : {"COPIES", "RESOLUTION", "PAPER"})
        EXPECT_NE(decoded.out.find(line), std::string::npos) << line << "\n" << decoded.out;
}

} // namespace

} // namespace damaged_description_test
