// zelphost devmode NAME --merge FILE: a caller's device mode read from a
// file, merged, shown with the reasons of what changed, and written out;
// files that cannot be device modes are refused with the reason.
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::ReadHostFile;
using zelp::test::RunHost;
using zelp::test::WriteHostFile;

namespace devmode_merge_command_test {

namespace {

// Runs the host's devmode command with --merge on device-mode files built byte by byte, and checks
// the exit status, the printed text and the file written. SetUp adds the sample printer and merges
// a blank public part, which yields the printer's full device mode in own. Tests then patch a copy
// of own, or a public part built from nothing, at fixed DEVMODEW offsets, write it under the
// machine root and pass its path to Merge. The files "seed" and "own" that SetUp leaves behind are
// still there for the test body.
const std::string kPrinter = "ZELP Sample 186";

class DevmodeMergeCommandTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = zelp::test::AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
        // The printer's own device mode, as an application gets it.
        const HostResult out = Merge(Write("seed", Public(220, 0)), Path("own"));
        ASSERT_EQ(out.status, 0) << out.both();
        own = ReadHostFile(Path("own"));
        // 1236 is a public part of 220 bytes plus 1016 driver bytes. The tests write at fixed
        // offsets up to 1234 without checking, so a shorter result has to stop the test here.
        ASSERT_EQ(own.size(), 1236u);
    }
    std::string Path(const std::string& name) const { return machine.root() + "/" + name; }
    std::string Write(const std::string& name, const std::string& bytes) const {
        WriteHostFile(Path(name), bytes);
        return Path(name);
    }
    // An empty out or road leaves its option off the command line, so the command's own default
    // applies; Merge(file) alone runs without --out and --road.
    static HostResult Merge(const std::string& file, const std::string& out = {},
                            const std::string& road = {}) {
        std::vector<std::string> args{"devmode", kPrinter, "--merge", file};
        if (!out.empty()) {
            args.push_back("--out");
            args.push_back(out);
        }
        if (!road.empty()) {
            args.push_back("--road");
            args.push_back(road);
        }
        return RunHost(args);
    }
    // A public part of dmSize bytes claiming extra driver bytes.
    static std::string Public(std::uint16_t size, std::uint16_t extra) {
        // Only size bytes are made, whatever extra says: Public(220, 1016) holds 220 bytes but
        // claims 1236. The size must be at least 72, since the last write fills bytes 70 and 71.
        std::string dm(size, '\0');
        Put16(&dm, 64, 0x0401);
        Put16(&dm, 68, size);
        Put16(&dm, 70, extra);
        return dm;
    }
    // Nothing checks the range: at + 2 must lie within the string. memcpy is used because the
    // bytes of a string need not be aligned for the value.
    static void Put16(std::string* dm, std::size_t at, std::uint16_t v) {
        std::memcpy(dm->data() + at, &v, 2);
    }
    static void Put32(std::string* dm, std::size_t at, std::uint32_t v) {
        std::memcpy(dm->data() + at, &v, 4);
    }
    static bool Has(const HostResult& r, const std::string& text) {
        return r.both().find(text) != std::string::npos;
    }
    // The printer's device mode as SetUp read it back; tests change a copy.
    std::string own;
};

TEST_F(DevmodeMergeCommandTest, ShowsWhatChangedAndWhy) {
    std::string dm = own;
    // This replaces all of dmFields, so 0x103 marks just these three members as set by the caller,
    // whatever the printer's own device mode had marked.
    Put32(&dm, 72, 0x1 | 0x2 | 0x100); // orientation, paper size, copies
    Put16(&dm, 76, 1);
    Put16(&dm, 78, 43); // a postcard: the rules feed it from the bypass
    Put16(&dm, 86, 5);
    dm[1234] = 0; // zdmAdmin: the printer's own byte stays
    // The property sheets' road runs the Transact rules.
    const HostResult r = Merge(Write("postcard", dm), Path("merged"), "dialog");
    ASSERT_EQ(r.status, 0) << r.both();
    for (const char* line :
         {"merged:           this driver's device mode", "road:             dialog:",
          "  dmPaperSize            43", "  dmCopies               5", "changed by the merge",
          "dmDefaultSource                  7 -> 4: rule: Transact", "written to "}) {
        EXPECT_TRUE(Has(r, line)) << line << "\n" << r.both();
    }
    const std::string merged = ReadHostFile(Path("merged"));
    ASSERT_EQ(merged.size(), 1236u);
    // Offset 276 is 56 bytes into the driver part, which starts at 220. The length 8 is given so
    // that the closing zero byte is compared too.
    EXPECT_EQ(merged.compare(276, 8, std::string("ZCOMMON\0", 8)), 0);
}

TEST_F(DevmodeMergeCommandTest, ForeignDevmodeGivesItsPublicPartOnly) {
    // The 16 bytes appended below make good the claim of 220 + 16 = 236, so the file passes the
    // size check and is judged by its content.
    std::string dm = Public(220, 16);
    dm.append(16, 'x');
    Put32(&dm, 72, 0x100);
    Put16(&dm, 86, 7);
    const HostResult r = Merge(Write("foreign", dm));
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_TRUE(Has(r, "a foreign device mode (its public part only)")) << r.both();
    EXPECT_TRUE(Has(r, "  dmCopies               7")) << r.both();
}

TEST_F(DevmodeMergeCommandTest, BadFilesAreRefusedWithTheReason) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    std::string claimsMore = Public(220, 1016);
    std::string tiny = Public(72, 0);
    // The small size is patched in afterwards, because Public(40, 0) would write its words past
    // the end of a 40-byte string.
    Put16(&tiny, 68, 40);
    const Case cases[] = {
        {"empty", "", "holds 0 bytes; a device mode needs at least the 72 bytes"},
        {"short", std::string(50, 'a'), "holds 50 bytes; a device mode needs"},
        {"claims more", claimsMore, "but its dmSize 220 and dmDriverExtra 1016 claim 1236"},
        {"dmSize too small", tiny, "dmSize is 40, too small for a device mode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HostResult r = Merge(Write(c.name, c.bytes), Path("never"));
        EXPECT_EQ(r.status, 1) << r.both();
        EXPECT_TRUE(Has(r, c.reason)) << r.both();
        EXPECT_TRUE(Has(r, "nothing merged")) << r.both();
        // All cases name the same output file, so one written by an earlier refusal would show up
        // here as well.
        EXPECT_TRUE(ReadHostFile(Path("never")).empty());
    }
    const HostResult missing = Merge(Path("no-such-file"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(Has(missing, "cannot read")) << missing.both();
    // From here status 2 marks wrong usage, against 1 for a file that is refused. The seed file
    // exists, so it is the combination of --merge with --set that fails, not the reading.
    const HostResult both =
        RunHost({"devmode", kPrinter, "--merge", Path("seed"), "--set", "dmCopies=2"});
    EXPECT_EQ(both.status, 2) << both.both();
    const HostResult outAlone = RunHost({"devmode", kPrinter, "--out", Path("x")});
    EXPECT_EQ(outAlone.status, 2) << outAlone.both();
    const HostResult badRoad = Merge(Path("seed"), {}, "nowhere");
    EXPECT_EQ(badRoad.status, 2) << badRoad.both();
}

// Without the rule roads' flags the Transact rules do not run: the postcard
// keeps the tray the application gave.
TEST_F(DevmodeMergeCommandTest, DocumentRoadRunsNoTransactRules) {
    std::string dm = own;
    // Only the paper size is marked as set. It is the same paper 43 that moves the tray from 7 to
    // 4 on the dialog road.
    Put32(&dm, 72, 0x2);
    Put16(&dm, 78, 43);
    const HostResult r = Merge(Write("postcard", dm));
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_TRUE(Has(r, "road:             document:")) << r.both();
    EXPECT_FALSE(Has(r, "rule: Transact")) << r.both();
}

} // namespace

} // namespace devmode_merge_command_test
