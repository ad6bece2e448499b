/*
 * Checks conversion between byte strings and UTF-16 in several code pages, along with the lstr
 * string helpers. The conversion tests run on a test machine because CP_ACP and IsDBCSLeadByte
 * follow its code page fact, 1252 by default and 932 once set. Two helpers convert whole strings
 * by asking for the length first and then filling a buffer of exactly that size, so a size query
 * that disagrees with the conversion fails the test.
 */
#include "platform/kernel/errors.h"
#include "platform/kernel/text.h"
#include "tests/support/test_machine.h"

#include <string>

using zelp::test::MachineTest;

namespace text_test {

namespace {

// The source length is passed explicitly, so no terminator is counted or stored. A result of 0
// gives an empty string and skips the second call.
std::u16string ToWide(UINT cp, const std::string& s, DWORD flags = 0) {
    int n = MultiByteToWideChar(cp, flags, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::u16string w(static_cast<size_t>(n), u'\0');
    if (n > 0) {
        EXPECT_EQ(MultiByteToWideChar(cp, flags, s.data(), static_cast<int>(s.size()), w.data(), n),
                  n);
    }
    return w;
}

std::string ToAnsi(UINT cp, const std::u16string& w, BOOL* usedDefault = nullptr) {
    int n = WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr,
                                usedDefault);
    std::string s(static_cast<size_t>(n), '\0');
    if (n > 0) {
        EXPECT_EQ(WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), s.data(), n,
                                      nullptr, usedDefault),
                  n);
    }
    return s;
}

} // namespace

// Byte 0 is left out, so byte b stands at index b - 1, as the checks below use it.
TEST_F(MachineTest, CodePage1252RoundTripsEveryByte) {
    EXPECT_EQ(GetACP(), 1252u);
    std::string all;
    for (int b = 1; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    std::u16string w = ToWide(CP_ACP, all);
    ASSERT_EQ(w.size(), all.size());
    EXPECT_EQ(w[0x80 - 1], u'\u20AC'); // euro sign
    EXPECT_EQ(w[0x81 - 1], u'\u0081'); // unassigned bytes keep their value
    EXPECT_EQ(w[0xE9 - 1], u'\u00E9');
    EXPECT_EQ(ToAnsi(CP_ACP, w), all);
    BOOL usedDefault = FALSE;
    // U+65E5 has no place in code page 1252, so it becomes the default character and the flag is
    // raised.
    EXPECT_EQ(ToAnsi(1252, u"a\u65E5b", &usedDefault), "a?b");
    EXPECT_TRUE(usedDefault);
    EXPECT_FALSE(IsDBCSLeadByte(0x81));
}

TEST_F(MachineTest, CodePage932DoubleByteText) {
    zelp::platform::MachineFacts f;
    f.codePage = 932;
    machine.SetFacts(f);
    EXPECT_EQ(GetACP(), 932u);
    // "日本" and half-width katakana "ｱ", and a trail byte in the ASCII range (0x5C).
    std::string sjis = "\x93\xFA\x96\x7B \xB1 \x95\x5C";
    std::u16string w = ToWide(CP_ACP, sjis);
    EXPECT_EQ(w, u"\u65E5\u672C \uFF71 \u8868");
    EXPECT_EQ(ToAnsi(CP_ACP, w), sjis);
    // These are the ends of the two lead byte ranges, 0x81 to 0x9F and 0xE0 to 0xFC. The next loop
    // takes bytes just outside them, and 0xB1, a complete half-width character.
    for (int b : {0x81, 0x9F, 0xE0, 0xFC}) {
        EXPECT_TRUE(IsDBCSLeadByte(static_cast<BYTE>(b))) << b;
    }
    for (int b : {0x41, 0x80, 0xA0, 0xB1, 0xDF, 0xFD}) {
        EXPECT_FALSE(IsDBCSLeadByte(static_cast<BYTE>(b))) << b;
    }
    EXPECT_TRUE(IsDBCSLeadByteEx(932, 0x93));
    EXPECT_FALSE(IsDBCSLeadByteEx(1252, 0x93));
    // A cut double-byte character is not decodable.
    EXPECT_EQ(ToWide(CP_ACP, "a\x93"), u"a\uFFFD");
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, "a\x93", 2, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST_F(MachineTest, ConversionBufferRules) {
    char16_t w[8];
    // -1 counts the terminator.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, w, 8), 4);
    EXPECT_EQ(w[3], u'\0');
    // Too small: nothing is claimed written.
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcdef", -1, w, 3), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    char a[4];
    // With -1 the terminator counts too: "abcd" needs five bytes and the buffer has four.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abcd", -1, a, 4, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, nullptr, 3, w, 8), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // A source length of 0 is an error, not an empty conversion.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 0, w, 8), 0);
    // UTF-8 with a lone surrogate.
    EXPECT_EQ(ToAnsi(CP_UTF8, std::u16string{u'x', char16_t(0xD800), u'y'}), "x\xEF\xBF\xBDy");
    EXPECT_EQ(ToWide(CP_UTF8, "\xE2\x82\xAC"), u"\u20AC");
    EXPECT_EQ(ToWide(1251, "\xCF\xF0\xE8"), u"При");
}

TEST(WideStringTest, Helpers) {
    char16_t buf[6];
    EXPECT_EQ(lstrlenW(u"abc"), 3);
    EXPECT_EQ(lstrlenW(nullptr), 0);
    // The count includes the terminator: 6 copies five characters and ends the string.
    lstrcpynW(buf, u"abcdefgh", 6);
    EXPECT_EQ(std::u16string(buf), u"abcde");
    lstrcpyW(buf, u"ab");
    lstrcatW(buf, u"cd");
    EXPECT_EQ(std::u16string(buf), u"abcd");
    EXPECT_EQ(lstrcmpiW(u"Printer", u"PRINTER"), 0);
    // By code value "a" (0x61) comes after "B" (0x42), so a negative result needs a comparison
    // that ignores case.
    EXPECT_LT(lstrcmpiW(u"a", u"B"), 0);
    EXPECT_GT(lstrcmpW(u"b", u"a"), 0);
    EXPECT_EQ(lstrcmpiA("Zelp", "zELP"), 0);
}

} // namespace text_test
