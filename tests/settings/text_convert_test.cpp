// ANSI and UTF-16 conversion within the destination's capacity.
#include "settings/text_convert.h"

#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace text_convert_test {

namespace {

TEST(TextConvert, AnsiToWide) {
    struct Case {
        const char* text;
        INT count;
        std::u16string expected;
    } cases[] = {
        {"ABCDEFGH", 5, u"ABCD"},
        {"ABCDEFGH", 9, u"ABCDEFGH"},
        {"ABCDEFGH", 20, u"ABCDEFGH"},
        {"AB", 1, u""},
        {"", 4, u""},
        {"ABC", 0, u"ABC"},
        {"ABC", -3, u"ABC"},
        {nullptr, 3, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const size_t room = c.count > 0 ? static_cast<size_t>(c.count) : 16;
        std::vector<WCHAR> out(room + 4, u'#');
        EXPECT_EQ(StgAnsiToWide(out.data(), c.text, c.count), out.data());
        EXPECT_EQ(std::u16string(out.data()), c.expected);
        if (c.count > 0) {
            EXPECT_EQ(out[room - 1], 0);
            for (size_t i = room; i < out.size(); ++i) {
                EXPECT_EQ(out[i], u'#') << "written past the destination at " << i;
            }
        }
    }
    EXPECT_EQ(StgAnsiToWide(nullptr, "x", 4), nullptr);
}

TEST(TextConvert, WideToAnsi) {
    struct Case {
        std::u16string text;
        INT size;
        std::string expected;
    } cases[] = {
        {std::u16string(20, u'w'), 9, std::string(8, 'w')},
        {u"short", 9, "short"},
        {u"12345678", 9, "12345678"},
        {u"x", 1, ""},
        {u"abc", 0, "abc"},
        {u"abc", -1, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const size_t room = c.size > 0 ? static_cast<size_t>(c.size) : c.text.size() + 1;
        std::vector<char> out(room + 4, '#');
        EXPECT_EQ(StgWideToAnsi(out.data(), c.text.c_str(), c.size), out.data());
        EXPECT_EQ(std::string(out.data()), c.expected);
        for (size_t i = c.expected.size(); i < room; ++i) {
            EXPECT_EQ(out[i], 0) << i; // zero-filled
        }
        for (size_t i = room; i < out.size(); ++i) {
            EXPECT_EQ(out[i], '#') << "written past the destination at " << i;
        }
    }
    char out[4] = {'#', '#', '#', '#'};
    StgWideToAnsi(out, nullptr, 4);
    EXPECT_EQ(std::string(out, 4), std::string(4, '\0'));
    EXPECT_EQ(StgWideToAnsi(nullptr, u"x", 4), nullptr);
}

// Bounded sources: nothing is read beyond the given length.
TEST(TextConvert, BoundedSources) {
    const char ansi[4] = {'a', 'b', 'c', 'd'}; // no terminator
    WCHAR wide[8];
    StgAnsiToWideN(wide, 8, ansi, 4);
    EXPECT_EQ(std::u16string(wide), u"abcd");
    StgAnsiToWideN(wide, 3, ansi, 4);
    EXPECT_EQ(std::u16string(wide), u"ab");
    const WCHAR text[3] = {u'x', u'y', u'z'};
    char narrow[8];
    StgWideToAnsiN(narrow, 8, text, 3);
    EXPECT_EQ(std::string(narrow), "xyz");
}

// Numbers as the stored files write them: plain decimal digits, a '-' before
// a negative one, the whole range of the writers' types.
// A value put between the quotes of a command line cannot close them or
// start a line: on a Japanese machine (code page 932) a character cut short
// would take the closing quote as its second byte.
class SafeCommandText : public zelp::test::MachineTest {};

TEST_F(SafeCommandText, StaysInsideItsQuotes) {
    struct Case {
        std::uint32_t codePage;
        std::string text, safe;
    } cases[] = {
        {1252, "plain", "plain"},
        {1252, "a\"b", "a'b"},
        {1252, "a\r\n@PJL SET HOLD=ON", "a@PJL SET HOLD=ON"},
        {1252, "\x01tab\there\x7F", "tabhere"},
        {1252, "caf\xE9", "caf\xE9"},
        {932, "\x8E\xD0\x8A\x4F\x94\xE9", "\x8E\xD0\x8A\x4F\x94\xE9"}, // three kanji
        {932, "\x94\x5C", "\x94\x5C"},                                 // a trail byte '\\'
        {932, "ab\x8E", "ab"},                                         // a lead byte cut short
        {932, "\x8E\"x", "'x"},                                        // a quote is no trail byte
        {932, "\x8E\r\n", ""},
        {932, "\xB1\xB2", "\xB1\xB2"}, // single-byte kana
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        zelp::platform::MachineFacts facts;
        facts.codePage = c.codePage;
        machine.SetFacts(facts);
        std::string text = c.text;
        EXPECT_EQ(StgMakeSafeCommandText(text.data()), text.data());
        EXPECT_EQ(std::string(text.c_str()), c.safe);
    }
    EXPECT_EQ(StgMakeSafeCommandText(nullptr), nullptr);
}

TEST(TextConvert, DecimalText) {
    const struct {
        long long value;
        std::u16string text;
    } cases[] = {{0, u"0"},
                 {7, u"7"},
                 {-42, u"-42"},
                 {4294967295LL, u"4294967295"},
                 {-9223372036854775807LL - 1, u"-9223372036854775808"},
                 {9223372036854775807LL, u"9223372036854775807"}};
    for (const auto& c : cases)
        EXPECT_EQ(StgDecimalText(c.value), c.text) << c.value;
}

} // namespace

} // namespace text_convert_test
