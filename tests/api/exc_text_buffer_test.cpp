// The growable text buffer of the command interface: its growth in 4096-byte
// steps, the text it keeps, and its terminating NUL.
#include "api/exc_text_buffer.h"

#include <gtest/gtest.h>
#include <string>

namespace exc_text_buffer_test {

namespace {

class ExcTextBufferTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(ExcInitTextBuffer(&buffer), 0); }
    void TearDown() override { ExcFreeTextBuffer(&buffer); }
    std::string Text() const { return std::string(buffer.text, buffer.length); }

    TextBuffer buffer{};
};

TEST_F(ExcTextBufferTest, StartsWithAZeroedBlock) {
    EXPECT_EQ(buffer.capacity, 4096u);
    EXPECT_EQ(buffer.length, 0u);
    for (DWORD n = 0; n < buffer.capacity; ++n)
        ASSERT_EQ(buffer.text[n], '\0') << n;
}

TEST_F(ExcTextBufferTest, GrowsInStepsAndKeepsTheText) {
    const std::string front(100, 'F');
    ASSERT_EQ(ExcAppendText(&buffer, front.c_str()), 0);
    EXPECT_EQ(buffer.length, 100u);
    const std::string more(5000, 'M');
    ASSERT_EQ(ExcAppendText(&buffer, more.c_str()), 0);
    EXPECT_EQ(buffer.capacity, 8192u);
    EXPECT_EQ(Text(), front + more);
    EXPECT_EQ(buffer.text[buffer.length], '\0');

    TextBuffer empty{};
    ASSERT_EQ(ExcInitTextBuffer(&empty), 0);
    ASSERT_EQ(ExcAppendText(&empty, std::string(9000, 'N').c_str()), 0);
    EXPECT_EQ(empty.capacity, 12288u); // in one call
    EXPECT_EQ(empty.length, 9000u);
    ExcFreeTextBuffer(&empty);
    EXPECT_EQ(empty.capacity, 0u);
    EXPECT_EQ(empty.length, 0u);
    EXPECT_EQ(empty.text, nullptr);
}

// A text that fills the block exactly, with its NUL, still fits; one byte
// more takes the next step.
TEST_F(ExcTextBufferTest, RoomCountsTheNul) {
    ASSERT_EQ(ExcAppendText(&buffer, std::string(4095, 'A').c_str()), 0);
    EXPECT_EQ(buffer.capacity, 4096u);
    ASSERT_EQ(ExcAppendText(&buffer, "B"), 0);
    EXPECT_EQ(buffer.capacity, 8192u);
    EXPECT_EQ(buffer.length, 4096u);
    EXPECT_EQ(buffer.text[4096], '\0');
    EXPECT_EQ(ExcGrowTextBuffer(&buffer, 4096), 0);
    EXPECT_EQ(buffer.capacity, 8192u); // room enough: nothing done
}

// Lists: each value keeps its NUL as a separator, one more NUL ends them.
TEST_F(ExcTextBufferTest, NulSeparatedLists) {
    for (const char* value : {"SORT", "OFF"}) {
        ASSERT_EQ(ExcAppendText(&buffer, value), 0);
        ++buffer.length;
    }
    ASSERT_EQ(ExcAppendChar(&buffer, '\0'), 0);
    EXPECT_EQ(Text(), std::string("SORT\0OFF\0\0", 10));
}

TEST_F(ExcTextBufferTest, AppendedCharsStayTerminated) {
    ASSERT_EQ(ExcAppendText(&buffer, std::string(4094, 'A').c_str()), 0);
    buffer.text[4095] = 'x'; // a leftover after the text
    ASSERT_EQ(ExcAppendChar(&buffer, 'B'), 0);
    EXPECT_EQ(buffer.length, 4095u);
    EXPECT_EQ(buffer.text[4095], '\0');
    ASSERT_EQ(ExcAppendChar(&buffer, 'C'), 0);
    EXPECT_EQ(buffer.length, 4096u);
    ASSERT_GT(buffer.capacity, 4096u);
    EXPECT_EQ(buffer.text[4096], '\0');
    EXPECT_EQ(Text().substr(4093), "ABC");
}

TEST_F(ExcTextBufferTest, FormattedTextIsMeasuredAndGrown) {
    ASSERT_EQ(ExcAppendFormat(&buffer, "%s=%d", "COPIES", 12), 0);
    EXPECT_EQ(Text(), "COPIES=12");
    // More than the free room: the buffer grows by what the text needs.
    ASSERT_EQ(ExcAppendText(&buffer, std::string(4080, 'P').c_str()), 0);
    const std::string wide(300, 'W');
    ASSERT_EQ(ExcAppendFormat(&buffer, "[%s]", wide.c_str()), 0);
    EXPECT_EQ(buffer.length, 9u + 4080 + 302);
    EXPECT_EQ(buffer.capacity, 8192u);
    EXPECT_EQ(Text().substr(9 + 4080), "[" + wide + "]");
    EXPECT_EQ(buffer.text[buffer.length], '\0');
    ASSERT_EQ(ExcAppendFormat(&buffer, "%s", ""), 0);
    EXPECT_EQ(buffer.length, 9u + 4080 + 302);
}

TEST_F(ExcTextBufferTest, RefusedGrowthLeavesTheText) {
    ASSERT_EQ(ExcAppendText(&buffer, "KEEP"), 0);
    EXPECT_EQ(ExcGrowTextBuffer(&buffer, 0xFFFFFFFFu), -1);
    EXPECT_EQ(Text(), "KEEP");
    EXPECT_EQ(buffer.capacity, 4096u);
    EXPECT_EQ(ExcAppendText(&buffer, nullptr), -1);
    EXPECT_EQ(ExcAppendText(nullptr, "X"), -1);
    EXPECT_EQ(ExcAppendChar(nullptr, 'X'), -1);
    EXPECT_EQ(ExcGrowTextBuffer(nullptr, 1), -1);
    EXPECT_EQ(ExcInitTextBuffer(nullptr), -1);
    ExcFreeTextBuffer(nullptr);
    EXPECT_EQ(Text(), "KEEP");
}

// A buffer whose first block could not be had takes one on its first append.
TEST(ExcTextBuffer, AnEmptyBufferTakesABlockOnItsFirstAppend) {
    TextBuffer buffer{};
    ASSERT_EQ(ExcAppendText(&buffer, "LATE"), 0);
    EXPECT_EQ(buffer.capacity, 4096u);
    EXPECT_EQ(std::string(buffer.text), "LATE");
    ExcFreeTextBuffer(&buffer);
    ASSERT_EQ(ExcAppendFormat(&buffer, "%d", 7), 0);
    EXPECT_EQ(std::string(buffer.text), "7");
    ExcFreeTextBuffer(&buffer);
}

} // namespace

} // namespace exc_text_buffer_test
