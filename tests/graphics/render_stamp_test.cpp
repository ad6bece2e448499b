// The text watermark a job's header tells the printer, read back as the
// page picture lays it over the page: which lines make a stamp, values the
// printer would refuse, and where each position puts the stamp's box.
#include "graphics/gr_stream.h"
#include "graphics/jobdecode/job_stamp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace render_stamp_test {

namespace {

using zelp::jobdecode::JobStamp;

// A job of one job-header packet holding text.
std::vector<std::uint8_t> Header(const std::string& text) {
    // The packet begins with its type byte and three zero bytes; the text's length and the text
    // itself follow.
    std::vector<std::uint8_t> job = {kPacketJobHeader, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        // The length goes out as four bytes, lowest first: 300 bytes of text would give 44, 1, 0,
        // 0.
        job.push_back(static_cast<std::uint8_t>(text.size() >> (8 * i)));
    }
    job.insert(job.end(), text.begin(), text.end());
    return job;
}

TEST(RenderStamp, ReadsTheTextStampOfTheJobHeader) {
    const std::vector<std::uint8_t> job = Header(
        "@PJL SET WATERMARK=TEXT\r\n@PJL SET WMKTEXT = \"a'b\" \r\n"
        "@PJL SET WMKFONT = \"Arial\" \r\n@PJL SET WMKSIZE = 48 \r\n"
        "@PJL SET WMKANGLE = 30 \r\n@PJL SET WMKCOLOR=RED\r\n@PJL SET WMKDENSITY = 40 \r\n"
        "@PJL SET WMKPOSITION=TOPRIGHT\r\n@PJL SET WMKTILE=OFF\r\n@PJL SET WMKPAGE=FIRST\r\n");
    JobStamp stamp;
    ASSERT_TRUE(zelp::jobdecode::JobReadTextStamp(job.data(), job.size(), &stamp));
    // Double quotes bound the value, so the single quote inside them belongs to the text.
    EXPECT_EQ(stamp.text, "a'b");
    EXPECT_EQ(stamp.face, "Arial");
    EXPECT_EQ(stamp.points, 48u);
    EXPECT_EQ(stamp.angle, 30u);
    EXPECT_EQ(stamp.density, 40u);
    EXPECT_EQ(stamp.red, 255);
    EXPECT_EQ(stamp.green, 0);
    EXPECT_EQ(stamp.position, "TOPRIGHT");
    EXPECT_FALSE(stamp.tiled);
    EXPECT_TRUE(stamp.firstPageOnly);
}

TEST(RenderStamp, NoTextStampOrValuesOutOfRange) {
    // Each row expects 72, 0 and 100, also where no stamp is read: a size of 0, an angle of 360, a
    // density of 101 or a value that is no plain number leaves these in place. An open quote still
    // makes a stamp.
    struct Case {
        const char* name;
        std::string header;
        bool stamp;
        std::uint32_t points, angle, density;
    } cases[] = {
        {"no watermark line", "@PJL SET WMKTEXT = \"x\" \r\n", false, 72, 0, 100},
        {"an image stamp", "@PJL SET WATERMARK=IMAGE\r\n@PJL SET WMKTEXT = \"x\" \r\n", false, 72,
         0, 100},
        {"no text", "@PJL SET WATERMARK=TEXT\r\n", false, 72, 0, 100},
        {"out of range",
         "@PJL SET WATERMARK=TEXT\r\n@PJL SET WMKTEXT = \"x\" \r\n"
         "@PJL SET WMKSIZE = 0 \r\n@PJL SET WMKANGLE = 360 \r\n"
         "@PJL SET WMKDENSITY = 101 \r\n",
         true, 72, 0, 100},
        {"not numbers",
         "@PJL SET WATERMARK=TEXT\r\n@PJL SET WMKTEXT = \"x\" \r\n"
         "@PJL SET WMKSIZE = -5 \r\n@PJL SET WMKANGLE = 4x \r\n"
         "@PJL SET WMKDENSITY = 99999999999 \r\n",
         true, 72, 0, 100},
        {"a quote left open", "@PJL SET WATERMARK=TEXT\r\n@PJL SET WMKTEXT = \"x\r\n", true, 72, 0,
         100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> job = Header(c.header);
        JobStamp stamp;
        EXPECT_EQ(zelp::jobdecode::JobReadTextStamp(job.data(), job.size(), &stamp), c.stamp);
        EXPECT_EQ(stamp.points, c.points);
        EXPECT_EQ(stamp.angle, c.angle);
        EXPECT_EQ(stamp.density, c.density);
    }
    // The length field still says 25 bytes of text, while the size passed on leaves only 22 of
    // them.
    const std::vector<std::uint8_t> cut = Header("@PJL SET WATERMARK=TEXT\r\n");
    JobStamp stamp;
    EXPECT_FALSE(zelp::jobdecode::JobReadTextStamp(cut.data(), cut.size() - 3, &stamp));
}

// A box of 10 by 20 on an area of 100 by 200 leaves 90 across and 180 down. Left and top give 0,
// right and bottom take the whole remainder, and the middle takes half of it, 45 and 90. A
// position the code does not know is placed as CENTER is.
TEST(RenderStamp, EachPositionPlacesTheBox) {
    struct Case {
        const char* position;
        std::int64_t x, y;
    } cases[] = {
        {"CENTER", 45, 90},       {"TOPLEFT", 0, 0},      {"TOP", 45, 0},
        {"TOPRIGHT", 90, 0},      {"BOTTOMLEFT", 0, 180}, {"BOTTOM", 45, 180},
        {"BOTTOMRIGHT", 90, 180}, {"ELSEWHERE", 45, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        JobStamp stamp;
        stamp.position = c.position;
        // No row expects -1, so a coordinate that JobPlaceStamp failed to set would show up.
        std::int64_t x = -1, y = -1;
        zelp::jobdecode::JobPlaceStamp(stamp, 100, 200, 10, 20, &x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

} // namespace

} // namespace render_stamp_test
