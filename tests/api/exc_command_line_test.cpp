// The command lines: the grammar of one line, the key search in a block and
// the normal form in which lines are written.
#include "api/exc_command_line.h"
#include "api/exc_text_buffer.h"

#include <gtest/gtest.h>
#include <string>

namespace exc_command_line_test {

namespace {

struct Parsed {
    INT taken;
    std::string key;
    std::string value;
};

Parsed Parse(const std::string& text) {
    char key[kExcTokenSize] = "unchanged";
    char value[kExcTokenSize] = "unchanged";
    const INT taken = ExcParseCommandLine(text.c_str(), key, value);
    return {taken, key, value};
}

TEST(ExcCommandLine, GrammarOfOneLine) {
    struct Case {
        const char* text;
        INT taken;
        const char* key; // checked when the line parses
        const char* value;
    } cases[] = {
        {"@PJL SET DUPLEX = ON\r\n", 22, "DUPLEX", "ON"},
        {" \t@PJL SET DUPLEX = ON\r\n", 24, "DUPLEX", "ON"}, // leading blanks count
        {"@PJLSET DUPLEX = ON\r\n", 21, "DUPLEX", "ON"},
        {"@PJL SETDUPLEX = ON\r\n", 21, "DUPLEX", "ON"},
        {"@PJL SET DUPLEX =ON\r\n", 21, "DUPLEX", "ON"},
        {"@PJL SET DUPLEX = ON \t \r\n", 25, "DUPLEX", "ON"},
        {"@PJL\tSET\tDUPLEX\t=\tON\r\n", 22, "DUPLEX", "ON"},
        {"@PJL SET USERCODE = \r\n", 22, "USERCODE", ""}, // empty value
        {"@PJL SET USERCODE =\r\n", 21, "USERCODE", ""},
        {"@PJL SET K = \"A=B\"\r\n", 20, "K", "\"A=B\""},       // '=' and quotes are token bytes
        {"@PJL SET A = 1\r\n@PJL SET B = 2\r\n", 16, "A", "1"}, // the first line only
        {"@PJL SET DUPLEX= ON\r\n", -1, nullptr, nullptr},      // key against '='
        {"@PJL SET DUPLEX = ON\n", -1, nullptr, nullptr},       // bare LF
        {"@PJL SET DUPLEX = ON", -1, nullptr, nullptr},         // no line end
        {"@PJL SET DUPLEX = ON\r", -1, nullptr, nullptr},
        {"@PJL SET DUPLEX = ON\n\r", -1, nullptr, nullptr},
        {"@PJL SET DUPLEX = ON OFF\r\n", -1, nullptr, nullptr}, // blank inside a value
        {"@pjl SET DUPLEX = ON\r\n", -1, nullptr, nullptr},
        {"@PJL set DUPLEX = ON\r\n", -1, nullptr, nullptr},
        {"@PJL INFO STATUS\r\n", -1, nullptr, nullptr},
        {"@PJL SET DUPLEX\r\n", -1, nullptr, nullptr},
        {"\r\n@PJL SET DUPLEX = ON\r\n", -1, nullptr, nullptr},
        {"@PJ", -1, nullptr, nullptr},
        {"@PJL SE", -1, nullptr, nullptr},
        {"  \t ", 0, nullptr, nullptr},
        {"", 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse(c.text);
        EXPECT_EQ(p.taken, c.taken) << c.text;
        if (c.key != nullptr && p.taken > 0) {
            EXPECT_EQ(p.key, c.key) << c.text;
            EXPECT_EQ(p.value, c.value) << c.text;
        }
    }
}

TEST(ExcCommandLine, NullArgumentsEndTheText) {
    char key[kExcTokenSize];
    char value[kExcTokenSize];
    const char* line = "@PJL SET DUPLEX = ON\r\n";
    EXPECT_EQ(ExcParseCommandLine(nullptr, key, value), 0);
    EXPECT_EQ(ExcParseCommandLine(line, nullptr, value), 0);
    EXPECT_EQ(ExcParseCommandLine(line, key, nullptr), 0);
}

// A token fills its 272-byte buffer with at most 271 bytes; a longer key or
// value makes the line fail without writing past the buffer.
TEST(ExcCommandLine, TokensLongerThanTheirBufferAreRefused) {
    const std::string longest(271, 'K');
    Parsed p = Parse("@PJL SET " + longest + " = " + longest + "\r\n");
    EXPECT_EQ(p.taken, static_cast<INT>(9 + 271 + 3 + 271 + 2));
    EXPECT_EQ(p.key, longest);
    EXPECT_EQ(p.value, longest);
    EXPECT_EQ(Parse("@PJL SET " + longest + "K = ON\r\n").taken, -1);
    EXPECT_EQ(Parse("@PJL SET DUPLEX = " + longest + "V\r\n").taken, -1);
    EXPECT_EQ(Parse("@PJL SET DUPLEX = " + std::string(5000, 'V') + "\r\n").taken, -1);
}

TEST(ExcCommandLine, CopyTokenStopsAtBlanksLineEndsAndNul) {
    char token[kExcTokenSize];
    const char* text = " \tA=\"B\" C";
    const char* end = ExcCopyToken(token, text);
    EXPECT_STREQ(token, "A=\"B\"");
    EXPECT_EQ(end, text + 7);
    const char* crlf = "KEY\r\n";
    EXPECT_EQ(ExcCopyToken(token, crlf), crlf + 3);
    EXPECT_STREQ(token, "KEY");
    const char* blanks = "  ";
    EXPECT_EQ(ExcCopyToken(token, blanks), blanks + 2);
    EXPECT_STREQ(token, "");
    const std::string tooLong(272, 'X');
    EXPECT_EQ(ExcCopyToken(token, tooLong.c_str()), nullptr);
    EXPECT_STREQ(token, "");
}

TEST(ExcCommandLine, BytesAboveAsciiAreTokenBytes) {
    const Parsed p = Parse("@PJL SET \xE9T\xC3\xA9 = \x82\xA0\xFF\r\n");
    EXPECT_EQ(p.taken, 21);
    EXPECT_EQ(p.key, "\xE9T\xC3\xA9");
    EXPECT_EQ(p.value, "\x82\xA0\xFF");
}

TEST(ExcCommandLine, KeySearchInABlock) {
    const std::string block = "@PJL SET TRAY = TRAY1\r\n"          // offset 0, 23 bytes
                              "@PJL SET PAPER = A4 \r\n"           // 23, 22 bytes
                              "@PJL SET DUPLEX = ON\r\n"           // 45, 22 bytes
                              "@PJL SET PAPER = A3\r\n"            // 67: a second PAPER
                              "garbage\r\n@PJL SET NUP = OFF\r\n"; // 88: stops here
    struct Case {
        const char* key;
        INT offset;
        const char* value;
    } cases[] = {
        {"TRAY", 0, "TRAY1"}, {"PAPER", 23, "A4"}, {"DUPLEX", 45, "ON"},
        {"duplex", 88, ""},   {"NUP", 88, ""},     {"TRA", 88, ""},
    };
    for (const Case& c : cases) {
        char value[kExcTokenSize] = "unchanged";
        EXPECT_EQ(ExcFindKeyInBlock(block.c_str(), c.key, value), c.offset) << c.key;
        EXPECT_STREQ(value, c.value) << c.key;
    }
    char value[kExcTokenSize] = "unchanged";
    EXPECT_EQ(ExcFindKeyInBlock(nullptr, "TRAY", value), 0);
    EXPECT_STREQ(value, "");
    EXPECT_EQ(ExcFindKeyInBlock(block.c_str(), "TRAY", nullptr), 0);
    const std::string clean = "@PJL SET A = 1\r\n  ";
    EXPECT_EQ(ExcFindKeyInBlock(clean.c_str(), "B", value), 16); // the end
}

// A line that copies its value and then lacks its CR LF leaves no value
// behind in a search that passes it.
TEST(ExcCommandLine, KeySearchLeavesNoValueOfABrokenLine) {
    char value[kExcTokenSize] = "unchanged";
    EXPECT_EQ(ExcFindKeyInBlock("@PJL SET A = 1\r\n@PJL SET B = 2\n", "C", value), 16);
    EXPECT_STREQ(value, "");
}

TEST(ExcCommandLine, LinesAreWrittenInOneForm) {
    TextBuffer buffer{};
    ASSERT_EQ(ExcInitTextBuffer(&buffer), 0);
    ASSERT_EQ(ExcAppendSetLine(&buffer, "PAPER", "A4"), 0);
    EXPECT_EQ(buffer.length, 22u);
    EXPECT_EQ(std::string(buffer.text, buffer.length), "@PJL SET PAPER = A4 \r\n");
    EXPECT_EQ(buffer.text[buffer.length], '\0');
    ASSERT_EQ(ExcAppendSetLine(&buffer, "USERCODE", ""), 0);
    EXPECT_EQ(std::string(buffer.text + 22), "@PJL SET USERCODE =  \r\n");
    // What is written reads back as it was given, whatever the spacing of
    // the line that was read.
    char key[kExcTokenSize];
    char value[kExcTokenSize];
    EXPECT_EQ(ExcParseCommandLine(buffer.text, key, value), 22);
    EXPECT_STREQ(key, "PAPER");
    EXPECT_STREQ(value, "A4");
    EXPECT_EQ(ExcParseCommandLine(buffer.text + 22, key, value), 23);
    EXPECT_STREQ(value, "");
    EXPECT_EQ(ExcParseCommandLine(buffer.text + 45, key, value), 0);
    EXPECT_EQ(ExcAppendSetLine(nullptr, "A", "B"), -1);
    EXPECT_EQ(ExcAppendSetLine(&buffer, nullptr, "B"), -1);
    EXPECT_EQ(buffer.length, 45u);
    ExcFreeTextBuffer(&buffer);
}

TEST(ExcCommandLine, LongLinesGrowTheBuffer) {
    TextBuffer buffer{};
    ASSERT_EQ(ExcInitTextBuffer(&buffer), 0);
    const std::string value(5000, 'V');
    ASSERT_EQ(ExcAppendSetLine(&buffer, "K", value.c_str()), 0);
    EXPECT_EQ(buffer.length, 9u + 1 + 3 + 5000 + 3);
    EXPECT_EQ(buffer.capacity, 8192u);
    EXPECT_EQ(std::string(buffer.text + buffer.length - 4), "V \r\n");
    ExcFreeTextBuffer(&buffer);
}

} // namespace

} // namespace exc_command_line_test
