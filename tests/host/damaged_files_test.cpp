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
    // Takes the good text by const reference and returns a damaged copy, so one good text read at
    // the start of a test serves all the damages in turn.
    std::function<std::string(const std::string&)> apply;
};

// The order matters: ADamagedSettingsFileIsRefusedWithItsReason picks the changed digit as
// kDamages[6], so a new damage belongs at the end. Both tests that walk this table save a file
// with dmCopies=3 first, which gives that entry a digit to change.
const Damage kDamages[] = {
    {"empty", [](const std::string&) { return std::string(); }},
    {"random bytes",
     [](const std::string& good) {
         std::string out(good.size(), '\0');
         // A fixed seed makes the bytes the same in every run, so a failure can be repeated. The
         // unsigned arithmetic wraps by definition, and the byte is taken from bit 16 up because
         // the low bits of such a generator repeat after short periods. The length stays that of
         // the good file, so only the content is wrong.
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
    {"cut to half", [](const std::string& good) { return good.substr(0, good.size() / 2); }},
    {"cut after two thirds",
     [](const std::string& good) { return good.substr(0, good.size() * 2 / 3); }},
    {"a few bits flipped in the middle",
     [](const std::string& good) {
         std::string out = good;
         // For a file of 1000 bytes these are offsets 500, 507 and 600. Flipping the lowest bit
         // turns a '2' into a '3', so the length is kept and the text can still look plausible.
         for (const size_t at : {out.size() / 2, out.size() / 2 + 7, out.size() * 3 / 5})
             out[at] = static_cast<char>(out[at] ^ 0x01);
         return out;
     }},
    {"one digit changed",
     [](const std::string& good) {
         std::string out = good;
         const size_t at = out.find("dmCopies=");
         // "dmCopies=" is 9 characters long, so at + 9 is the first digit of the value: 3 becomes
         // 4, and 9 becomes 8 so that it stays a digit. The line still reads as a valid setting.
         // Without the key the text comes back unchanged.
         if (at != std::string::npos)
             out[at + 9] = out[at + 9] == '9' ? '8' : static_cast<char>(out[at + 9] + 1);
         return out;
     }},
};

// The file as a version before the check line wrote it.
std::string WithoutCheckLine(const std::string& good) {
    std::string out = good;
    const size_t at = out.find("ZstCheck=");
    // The count takes in the line's own '\n': with the key at 20 and the '\n' at 40, 21 characters
    // go and the next line moves up whole. Were there no '\n', npos + 1 would wrap to 0 and the
    // count to a huge number, which erase limits to the end of the text.
    if (at != std::string::npos)
        out.erase(at, out.find('\n', at) + 1 - at);
    return out;
}

class DamagedFilesTest : public MachineTest {
  protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
        // printer.
        const HostResult add = zelp::test::AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
    }
};

TEST_F(DamagedFilesTest, ADamagedPresetFileIsNotLoaded) {
    ASSERT_EQ(RunHost({"devmode", kPrinter, "--set", "dmCopies=3"}).status, 0);
    const HostResult saved = RunHost({"preset", "save", kPrinter, "Draft"});
    ASSERT_EQ(saved.status, 0) << saved.both();
    // The preset holds 3 copies and the printer now has 7, so a damaged preset applied by mistake
    // would show in the device mode compared below.
    ASSERT_EQ(RunHost({"devmode", kPrinter, "--set", "dmCopies=7"}).status, 0);
    const std::string file = machine.Host(u"C:\\_zelp\\user0000.zst");
    const std::string good = ReadHostFile(file);
    const std::string ini = machine.Host(u"C:\\_zelp\\ZLSETTNG.ini");
    const std::string devmodeBefore = RunHost({"devmode", kPrinter}).out;
    for (const Damage& d : kDamages) {
        WriteHostFile(file, d.apply(good));
        // Read again for each damage, right before the load, so the comparison covers this one
        // load.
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
    // The good file loads again, and so does one an older version wrote.
    for (const std::string& bytes : {good, WithoutCheckLine(good)}) {
        WriteHostFile(file, bytes);
        const HostResult r = RunHost({"preset", "load", kPrinter, "Draft"});
        EXPECT_EQ(r.status, 0) << r.both();
        EXPECT_NE(r.out.find("loaded preset \"Draft\""), std::string::npos) << r.out;
    }
}

// A settings file cut short or changed is refused with its name and the
// reason, and nothing of it is applied; one without the check line (an
// older version's) loads with a note.
TEST_F(DamagedFilesTest, ADamagedSettingsFileIsRefusedWithItsReason) {
    ASSERT_EQ(RunHost({"devmode", kPrinter, "--set", "dmCopies=3"}).status, 0);
    const std::string name = "C:\\Users\\office.zst";
    ASSERT_EQ(RunHost({"settings-file", "save", kPrinter, name}).status, 0);
    ASSERT_EQ(RunHost({"devmode", kPrinter, "--set", "dmCopies=7"}).status, 0);
    const std::string file = machine.Host(u"C:\\Users\\office.zst");
    const std::string good = ReadHostFile(file);
    // WithoutCheckLine returns its input unchanged when the key is missing, so without this the
    // last load of the test would not be one of a file lacking its check.
    ASSERT_NE(good.find("\r\nZstCheck="), std::string::npos) << good.substr(0, 200);
    const std::string devmodeBefore = RunHost({"devmode", kPrinter}).out;
    for (const Damage& d : kDamages) {
        WriteHostFile(file, d.apply(good));
        const HostResult r = RunHost({"settings-file", "load", kPrinter, name});
        EXPECT_EQ(r.status, 1) << d.name << "\n" << r.both();
        EXPECT_NE(r.err.find(name), std::string::npos) << d.name << r.err;
        EXPECT_NE(r.err.find("nothing applied"), std::string::npos) << d.name << r.err;
        EXPECT_EQ(RunHost({"devmode", kPrinter}).out, devmodeBefore) << d.name;
    }
    // The reasons a person reads.
    WriteHostFile(file, good.substr(0, good.size() / 2));
    EXPECT_NE(RunHost({"settings-file", "load", kPrinter, name}).err.find("is cut short"),
              std::string::npos);
    // The changed digit leaves the length as it was, so the reason must be a change and not a cut.
    WriteHostFile(file, kDamages[6].apply(good));
    EXPECT_NE(RunHost({"settings-file", "load", kPrinter, name}).err.find("was changed"),
              std::string::npos);
    // The whole file, and one an older version wrote, load.
    WriteHostFile(file, good);
    HostResult r = RunHost({"settings-file", "load", kPrinter, name});
    EXPECT_EQ(r.status, 0) << r.both();
    // The note is what tells the two successful loads apart: the whole file loads without one, the
    // file without its check line with one.
    EXPECT_EQ(r.out.find("note:"), std::string::npos) << r.out;
    WriteHostFile(file, WithoutCheckLine(good));
    r = RunHost({"settings-file", "load", kPrinter, name});
    EXPECT_EQ(r.status, 0) << r.both();
    EXPECT_NE(r.out.find("carries no check"), std::string::npos) << r.out;
}

// The keys a save writes after the settings (the authentication and
// administrator-lock keys at the end of the file) are under the file's
// check too: a change to them is named, and nothing of the file applies.
TEST_F(DamagedFilesTest, TheKeysAtTheEndOfASettingsFileAreChecked) {
    ASSERT_EQ(RunHost({"devmode", kPrinter, "--set", "dmCopies=3"}).status, 0);
    const std::string name = "C:\\Users\\office.zst";
    ASSERT_EQ(RunHost({"settings-file", "save", kPrinter, name}).status, 0);
    const std::string file = machine.Host(u"C:\\Users\\office.zst");
    const std::string good = ReadHostFile(file);
    const std::string lastLine = "zdmLockDstResolutionBoth=3\r\n";
    // Keeps the subtraction below from wrapping around, which would make substr throw.
    ASSERT_GE(good.size(), lastLine.size());
    ASSERT_EQ(good.substr(good.size() - lastLine.size()), lastLine);
    const std::string checkLine = good.substr(good.find("ZstCheck="));
    // checkLine runs from the key to the end of the file, so its first '\n' ends the check line.
    // With the key at 30 and that '\n' 19 further on, afterCheck is 50, the start of the next
    // line.
    const std::size_t afterCheck = good.find("ZstCheck=") + checkLine.find('\n') + 1;
    // Gives an empty string when the line looked for is not in the file. The ASSERT_FALSE in the
    // loop then stops the test, so a renamed key can't leave a case testing nothing.
    auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string out = good;
        const std::size_t at = out.find(from);
        return at == std::string::npos ? std::string() : out.replace(at, from.size(), to);
    };
    // Works on its own copy and drops the '\r' of one CRLF per round until none is left.
    auto lf = [](std::string text) {
        for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) {
            text.erase(at, 1);
        }
        return text;
    };
    // Where a line is added decides the reason: behind the last line it lies past the covered
    // text, right after the check line it lies within it and counts as a change. Cutting 4 bytes
    // drops "=3\r\n" and leaves the last key without its value.
    const struct {
        const char* what;
        std::string file;
        int status;
        const char* says;
    } cases[] = {
        {"untouched", good, 0, "loaded from section"},
        {"its line ends made LF", lf(good), 0,
         "had its line ends changed from CRLF to LF since it was written"},
        {"its last lock line cut", good.substr(0, good.size() - lastLine.size()), 1,
         "is cut short"},
        {"its last lock line cut in the middle", good.substr(0, good.size() - 4), 1,
         "is cut short"},
        {"a lock value changed",
         replaced("\r\nzdmLock001InfoBitColor=0\r\n", "\r\nzdmLock001InfoBitColor=1\r\n"), 1,
         "was changed since it was written"},
        {"the authentication mode changed",
         replaced("\r\nzdmPrnFuncAuthenticationMode=0\r\n",
                  "\r\nzdmPrnFuncAuthenticationMode=1\r\n"),
         1, "was changed since it was written"},
        {"a key added after the last line", good + "dmCopies=5\r\n", 1,
         "has lines added after the text its check covers"},
        {"a lock key added after the last line", good + "zdmLock000InfoBitDefault=1\r\n", 1,
         "has lines added after the text its check covers"},
        {"a key added after the check line", std::string(good).insert(afterCheck, "dmCopies=5\r\n"),
         1, "was changed since it was written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.file.empty());
        // Set anew for each case, since a load that succeeds changes the device mode. Otherwise
        // the second good file would find the first one's settings in place, and the check that
        // the output differs would fail.
        ASSERT_EQ(RunHost({"devmode", kPrinter, "--set", "dmCopies=7"}).status, 0);
        const std::string before = RunHost({"devmode", kPrinter}).out;
        WriteHostFile(file, c.file);
        const HostResult r = RunHost({"settings-file", "load", kPrinter, name});
        EXPECT_EQ(r.status, c.status) << r.both();
        EXPECT_NE(r.both().find(c.says), std::string::npos) << r.both();
        if (c.status != 0) {
            EXPECT_NE(r.err.find("nothing applied"), std::string::npos) << r.err;
            EXPECT_EQ(RunHost({"devmode", kPrinter}).out, before);
        } else {
            EXPECT_NE(RunHost({"devmode", kPrinter}).out, before);
        }
    }
}

} // namespace

} // namespace damaged_files_test
