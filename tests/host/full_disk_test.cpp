// A printer added on a disk that is full, or fills while the printer is
// added, at several levels of free space: the command says the disk is
// full, leaves nothing half-added behind and never calls the registry
// database damaged; once there is room again the same add works.  The
// machine root lies on a small memory file system of a mount namespace of
// the test's own (skipped where such a namespace cannot be made).
#include "build_paths.h"
#include "tests/host/host_run.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace full_disk_test {

namespace {

namespace fs = std::filesystem;

constexpr const char* kFileSystemSize = "160m"; // the driver's files and a little more

// Runs the shell script in a user and mount namespace of its own; its
// output (both streams) into out.  The exit status of the script, or -1.
int RunInOwnMounts(const std::string& script, std::string& out) {
    const fs::path dir = fs::temp_directory_path() / ("zelp-full-" + std::to_string(getpid()));
    fs::create_directories(dir / "mnt");
    const std::string scriptFile = (dir / "run.sh").string();
    const std::string outFile = (dir / "out.txt").string();
    if (std::FILE* f = std::fopen(scriptFile.c_str(), "w")) {
        std::fputs(("D=" + (dir / "mnt").string() + "\n" + script).c_str(), f);
        std::fclose(f);
    }
    const std::string command =
        "unshare --user --map-root-user --mount sh " + scriptFile + " > " + outFile + " 2>&1";
    const int status = std::system(command.c_str());
    out = zelp::test::SlurpAndRemove(outFile);
    std::error_code ec;
    fs::remove_all(dir, ec);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The script for one level: a fresh machine on the small file system,
// filled to leave `free` bytes, the add, then the same add with room.
std::string Script(long free) {
    const std::string zelphost = std::string(ZELP_BINARY_DIR) + "/bin/zelphost";
    const std::string add = "\"" + zelphost + "\" printer add 'ZELP Sample 186' --driver-dir '" +
                            ZELP_SOURCE_DIR "/data/sample' --libs '" ZELP_BINARY_DIR "/lib'";
    return std::string("mount -t tmpfs -o size=") + kFileSystemSize +
           " zelpfull \"$D\" || exit 97\n" + "export ZELP_MACHINE=\"$D/root\"\n" + "\"" + zelphost +
           "\" machine init \"$ZELP_MACHINE\" > /dev/null || exit 98\n" +
           "avail=$(df --output=avail -B1 \"$D\" | tail -1)\n" + "fill=$((avail - " +
           std::to_string(free) + "))\n" +
           "[ \"$fill\" -gt 0 ] && head -c \"$fill\" /dev/zero > \"$D/fill\" 2>/dev/null\n" +
           "echo \"free: $(df --output=avail -B1 \"$D\" | tail -1)\"\n" + add +
           "\necho \"add: $?\"\n" + "rm -f \"$D/fill\"\n" + "\"" + zelphost +
           "\" printer list\necho \"list: $?\"\n" + add + "\necho \"again: $?\"\n";
}

TEST(FullDiskTest, APrinterAddOnAFullDiskSaysSoAndLeavesNothingBehind) {
    std::string probe;
    if (RunInOwnMounts("mount -t tmpfs -o size=1m zelpfull \"$D\" || exit 97\n", probe) != 0)
        GTEST_SKIP() << "no mount namespace of the test's own here: " << probe;
    // Free space: none, a few pages, the size of the registry's first
    // writes, and enough for some of the driver's files but not all.
    for (const long free : {0L, 16L << 10, 64L << 10, 256L << 10, 1L << 20, 24L << 20}) {
        SCOPED_TRACE("free " + std::to_string(free));
        std::string out;
        ASSERT_EQ(RunInOwnMounts(Script(free), out), 0) << out;
        EXPECT_NE(out.find("add: 1\n"), std::string::npos) << out;
        std::string lower = out;
        for (char& ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_NE(lower.find("no space left"), std::string::npos) << out;
        EXPECT_EQ(out.find("damaged"), std::string::npos) << out;
        EXPECT_EQ(out.find("Bus error"), std::string::npos) << out;
        // Nothing of the printer is there afterwards, and the add works.
        EXPECT_NE(out.find("list: 0\n"), std::string::npos) << out;
        const std::size_t list = out.find("list: 0\n");
        const std::size_t added = out.find("printer added: ZELP Sample 186");
        EXPECT_NE(added, std::string::npos) << out;
        EXPECT_EQ(
            out.substr(out.find("add: 1\n"), list - out.find("add: 1\n")).find("ZELP Sample 186"),
            std::string::npos)
            << out;
        EXPECT_NE(out.find("again: 0\n"), std::string::npos) << out;
    }
}

} // namespace

} // namespace full_disk_test
