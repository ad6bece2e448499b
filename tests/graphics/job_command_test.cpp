// zelphost job decode FILE lists a job stream's packets and records, and
// says where a damaged one goes wrong.
#include "graphics/gr_state_records.h"
#include "tests/graphics/stream_fixture.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <filesystem>

using zelp::test::HostResult;
using zelp::test::RunHost;

namespace job_command_test {

namespace {

class JobCommandTest : public StreamTest {
  protected:
    void TearDown() override {
        std::filesystem::remove(path);
        StreamTest::TearDown();
    }
    std::string Write(const std::vector<BYTE>& bytes) {
        zelp::test::WriteHostFile(path, std::string(bytes.begin(), bytes.end()));
        return path;
    }
    std::string path = std::filesystem::temp_directory_path().string() + "/job-decode-" +
                       std::to_string(::getpid()) + ".bin";
};

TEST_F(JobCommandTest, ListsPacketsAndRecords) {
    BrushState brush{};
    brush.kind = 1;
    brush.foreground = 0x0000FF;
    ASSERT_NE(GrWriteBrushRecord(channel, &brush), nullptr);
    ASSERT_NE(GrWriteEndPageRecord(channel), nullptr);
    const std::vector<BYTE> stream = Flushed();
    const HostResult good = RunHost({"job", "decode", Write(stream)});
    EXPECT_EQ(good.status, 0) << good.both();
    EXPECT_EQ(good.out, "0x00000000 packet 245 records, 12 bytes\n"
                        "0x00000008   +0x000000 record 48 brush, foreground 0x0000ff [8 bytes]\n"
                        "0x00000010   +0x000008 record 97 page end [4 bytes]\n" +
                            path + ": 1 packet, 2 records\n");

    const HostResult cut =
        RunHost({"job", "decode", Write(std::vector<BYTE>(stream.begin(), stream.end() - 2))});
    EXPECT_EQ(cut.status, 1);
    EXPECT_NE(cut.err.find(": malformed at byte 0x00000000 (after 0 packets, 0 records): packet "
                           "245 (records) announces 12 bytes, only 10 follow\n"),
              std::string::npos)
        << cut.both();

    std::filesystem::remove(path);
    const HostResult missing = RunHost({"job", "decode", path});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cannot read " + path + ": No such file or directory"),
              std::string::npos)
        << missing.err;
}

TEST_F(JobCommandTest, RendersAPageAsAPicture) {
    ASSERT_NE(GrWritePageStartRecord(channel, 40, 30, 600, 600), nullptr);
    BrushState brush{};
    brush.kind = 1;
    brush.foreground = 0x0000FF;
    ASSERT_NE(GrWriteBrushRecord(channel, &brush), nullptr);
    const RECTL rect{5, 5, 20, 20};
    ASSERT_NE(GrWriteRectRecord(channel, &rect, &rect, kRectFilled), nullptr);
    ASSERT_NE(GrWriteEndPageRecord(channel), nullptr);
    const std::string file = Write(Flushed());
    const std::string png = path + ".png";
    const HostResult good = RunHost({"job", "render", file, "--page", "1", "--out", png});
    EXPECT_EQ(good.status, 0) << good.both();
    EXPECT_EQ(good.out, file + ": page 1, 40 x 30 pixels, written to " + png + "\n");
    EXPECT_TRUE(std::filesystem::exists(png));
    std::filesystem::remove(png);

    const HostResult absent = RunHost({"job", "render", file, "--page", "2", "--out", png});
    EXPECT_EQ(absent.status, 1);
    EXPECT_NE(absent.err.find("no page 2"), std::string::npos) << absent.err;
    EXPECT_FALSE(std::filesystem::exists(png));
    const HostResult bad = RunHost({"job", "render", file, "--page", "0", "--out", png});
    EXPECT_EQ(bad.status, 2);
    const HostResult noOut = RunHost({"job", "render", file});
    EXPECT_EQ(noOut.status, 2);
}

} // namespace

} // namespace job_command_test
