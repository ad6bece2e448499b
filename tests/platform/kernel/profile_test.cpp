/*
 * Drives the private profile functions, wide and ANSI, through a test machine and checks both what
 * they return and the exact bytes they leave in the host file. Most tests follow one path: put
 * bytes on the host, call through the Windows path, then compare the returned text, the last error
 * and the file. Parsed files, write failures and the deferred and read scopes are state that
 * outlives a single call, so the fixture clears the cache before a test and switches the failure
 * off after it, and tests pair each scope's begin with its end. Two tests skip files and work on
 * IniDocument directly, comparing serialized text.
 */
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/profile_document.h"
#include "platform/kernel/profile_stamp.h"
#include "platform/kernel/profile_test_hooks.h"
#include "tests/support/test_machine.h"

#include <atomic>
#include <chrono>
#include <dirent.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace zelp::platform;
using zelp::test::MachineTest;
using zelp::test::ReadHostFile;
using zelp::test::RunInChild;
using zelp::test::WriteHostFile;

namespace profile_test {

namespace {

// The path as the profile functions take it. ProfileTest::Host() gives the host file behind it, so
// a test can write on one side and check on the other.
constexpr const char16_t* kIni = u"C:\\Windows\\System32\\test.ini";

// A null pointer where the optional is empty.
const char16_t* P(const std::optional<std::u16string>& s) {
    // An empty string still gives a non-null pointer, which matters because a null key or section
    // asks for a list or a deletion. The pointer is good only as long as the optional it came
    // from.
    return s ? s->c_str() : nullptr;
}

// Reads with a buffer of size characters filled with 'X' beforehand.
std::u16string ReadRaw(const char16_t* section, const char16_t* key, const char16_t* def,
                       DWORD size, DWORD& result, const char16_t* file = kIni) {
    // The four spare characters lie past the size given to the call, so a test can see that they
    // still hold 'X'. With size 1 an expected "\0X" proves that index 1 was not touched.
    std::u16string buffer(size + 4, u'X');
    // The count leaves out the terminating zero of a value and the second zero that ends a list.
    result = GetPrivateProfileStringW(section, key, def, buffer.data(), size, file);
    return buffer;
}

// For single values: the count cuts off the terminator and the 'X' filling. A value longer than
// 1023 characters would come back cut, so long texts need ReadRaw with a size of their own.
std::u16string Read(const char16_t* section, const char16_t* key, const char16_t* def = u"",
                    const char16_t* file = kIni) {
    DWORD n = 0;
    std::u16string buffer = ReadRaw(section, key, def, 1024, n, file);
    return buffer.substr(0, n);
}

// Lists a host folder so that a listing taken before a write can be compared with one taken after
// it, which shows temporary files left behind.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        names.push_back(e.path().filename().string());
    }
    // The directory iterator gives names in no fixed order; without sorting, two listings of an
    // unchanged folder could differ.
    std::sort(names.begin(), names.end());
    return names;
}

// A file that exercises the reading rules: comments, blanks, quotes, case,
// LF-only lines, an entry without '=', a repeated section.
const char kReadFixture[] = "; leading comment\r\n"
                            "[General]\r\n"
                            "Count=7\r\n"
                            "  Spaced Key  =   spaced value   \r\n"
                            "Quoted=\"  keep blanks  \"\r\n"
                            "Single='x'\r\n"
                            "Unbalanced=\"abc\r\n"
                            "Empty=\r\n"
                            "Number=12abc\r\n"
                            "Negative=-5\r\n"
                            "BareEntry\r\n"
                            "; comment=not a key\r\n"
                            "\r\n"
                            "[Other]\n"
                            "Key=other\n"
                            "[general]\r\n"
                            "Count=99\r\n";

} // namespace

// The tests share one path, so what one test leaves in the profile code could change the next
// one's result. The two overrides cut that link.
class ProfileTest : public MachineTest {
  protected:
    std::string Host() const { return machine.Host(kIni); }
    // Text parsed from kIni in an earlier test must not answer reads in this one, and the parse
    // counts must start without a cached document.
    void SetUp() override { ProfileCacheClear(); }
    // -1 switches the simulated failure off. Doing it here covers a test that a failed ASSERT ends
    // early, before its own reset.
    void TearDown() override { SetProfileWriteFailure(-1); }
};

// The cases only read, so one file serves the whole table and their order does not matter.
TEST_F(ProfileTest, ReadTable) {
    WriteHostFile(Host(), kReadFixture);
    using S = std::u16string;
    // Expected texts are built with an explicit length because they contain zeros, and a plain
    // literal would end at the first. Where the text is longer than size, its tail is an 'X' that
    // must survive: size 4 with default "abcdef" gives "abc", a zero at index 3 and 'X' at index
    // 4.
    struct Case {
        std::optional<S> section, key, def;
        DWORD size;
        // For a list the count includes the zero after each name but not the closing one. The nine
        // keys of [General] take 6+11+7+7+11+6+7+9+10 = 74, and the buffer holds 75 characters
        // with the closing zero.
        DWORD result;
        S expected; // the buffer's first characters, zeros included
    } cases[] = {
        {u"General", u"Count", u"d", 64, 1, S(u"7\0", 2)},
        {u"GENERAL", u"count", u"d", 64, 1, S(u"7\0", 2)},
        {u"General", u"spaced key", u"", 64, 12, S(u"spaced value\0", 13)},
        {u"  General ", u" Count ", u"", 64, 1, S(u"7\0", 2)},
        {u"General", u"Quoted", u"", 64, 15, S(u"  keep blanks  \0", 16)},
        {u"General", u"Single", u"", 64, 1, S(u"x\0", 2)},
        {u"General", u"Unbalanced", u"", 64, 4, S(u"\"abc\0", 5)},
        {u"General", u"Empty", u"dflt", 64, 0, S(u"\0", 1)},
        {u"General", u"BareEntry", u"dflt", 64, 0, S(u"\0", 1)},
        {u"General", u"; comment", u"dflt", 64, 4, S(u"dflt\0", 5)},
        {u"General", u"Missing", u"dflt \t ", 64, 4, S(u"dflt\0", 5)},
        {u"General", u"Missing", std::nullopt, 64, 0, S(u"\0", 1)},
        {u"NoSection", u"Count", u"dflt", 64, 4, S(u"dflt\0", 5)},
        {u"Other", u"key", u"", 64, 5, S(u"other\0", 6)},
        // The first of two sections with one name is the one read.
        {u"general", u"Count", u"", 64, 1, S(u"7\0", 2)},
        // Values and defaults cut to size - 1.
        {u"General", u"Spaced Key", u"", 7, 6, S(u"spaced\0", 7)},
        {u"General", u"Spaced Key", u"", 1, 0, S(u"\0X", 2)},
        {u"General", u"Missing", u"abcdef", 4, 3, S(u"abc\0X", 5)},
        // Lists: each name with a zero and a second zero at the end.
        {u"General", std::nullopt, u"dflt", 128, 74,
         S(u"Count\0Spaced Key\0Quoted\0Single\0Unbalanced\0Empty\0Number\0Negative\0BareEntry\0\0",
           75)},
        {std::nullopt, std::nullopt, u"dflt", 64, 14, S(u"General\0Other\0\0", 15)},
        {std::nullopt, u"Count", u"", 64, 14, S(u"General\0Other\0\0", 15)},
        {u"NoSection", std::nullopt, u"dflt", 64, 0, S(u"\0\0X", 3)},
        // Lists cut to size - 2, ending in two zeros.
        {u"General", std::nullopt, u"", 10, 8, S(u"Count\0Sp\0\0X", 11)},
        {u"General", std::nullopt, u"", 8, 6, S(u"Count\0\0\0X", 9)},
        {std::nullopt, std::nullopt, u"", 6, 4, S(u"Gene\0\0X", 7)},
        {std::nullopt, std::nullopt, u"", 2, 0, S(u"\0\0X", 3)},
        {std::nullopt, std::nullopt, u"", 1, 0, S(u"\0X", 2)},
    };
    // A cut list keeps size - 2 characters, wherever that falls in a name: size 10 gives
    // "Count\0Sp" and zeros at 8 and 9, while size 8 gives "Count\0" and zeros at 6 and 7. Size 1
    // has room for just one zero.
    for (const auto& c : cases) {
        DWORD n = 0;
        std::u16string buffer = ReadRaw(P(c.section), P(c.key), P(c.def), c.size, n);
        SCOPED_TRACE(std::string("section ") + (c.section ? "set" : "null") + ", size " +
                     std::to_string(c.size) + ", expected " + std::to_string(c.result));
        EXPECT_EQ(n, c.result);
        EXPECT_EQ(buffer.substr(0, c.expected.size()), c.expected);
    }

    // The default answers for a missing key, an empty value and an entry without '='. A value that
    // is there but does not start with a number gives 0 instead, as "spaced value" does, and
    // "12abc" gives its leading 12.
    struct IntCase {
        const char16_t* key;
        // Signed, while the result is unsigned: a default of -1 and a stored -5 come back as their
        // 32-bit wraparound, 4294967295 and 4294967291.
        INT def;
        UINT expected;
    } ints[] = {
        {u"Count", 3, 7},  {u"Number", 3, 12},        {u"Negative", 3, 0u - 5u},
        {u"Empty", 3, 3},  {u"Missing", -1, 0u - 1u}, {u"Spaced Key", 3, 0},
        {u"Quoted", 3, 0}, {u"BareEntry", 4, 4},
    };
    for (const auto& c : ints) {
        // The message narrows the key one character at a time, which works because the keys in
        // this table are ASCII.
        EXPECT_EQ(GetPrivateProfileIntW(u"General", c.key, c.def, kIni), c.expected)
            << std::string(c.key, c.key + std::char_traits<char16_t>::length(c.key));
    }
}

TEST_F(ProfileTest, MissingFileReadsAsDefaults) {
    // Cleared first, so that the error checked below must come from this read.
    SetLastError(0);
    EXPECT_EQ(Read(u"S", u"K", u"fallback"), u"fallback");
    // The error is set even though the call succeeds in handing out the default; it is how a
    // caller can tell a missing file from a missing key.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetPrivateProfileIntW(u"S", u"K", 42, kIni), 42u);
    DWORD n = 9;
    std::u16string list = ReadRaw(nullptr, nullptr, u"", 16, n);
    EXPECT_EQ(n, 0u);
    // An empty list still ends in two zeros, so code that walks it name by name stops at once.
    EXPECT_EQ(list.substr(0, 2), std::u16string(u"\0\0", 2));
    char16_t section[16];
    EXPECT_EQ(GetPrivateProfileSectionW(u"S", section, 16, kIni), 0u);
    // The array starts uninitialized, so a zero here shows that the call ended the text itself.
    EXPECT_EQ(section[0], 0);
    // None of these reads may create the file as a side effect.
    EXPECT_FALSE(std::filesystem::exists(Host()));
}

// Null arguments choose the operation: a null value deletes the key, a null key deletes the
// section and ignores the value, and three nulls flush. Deletion reaches further than reading: a
// null key removes both [S] and [s] with their comments and blank lines, and a null value removes
// both "A=1" and " a =2", while a read stops at the first section of a name.
TEST_F(ProfileTest, WriteTable) {
    using S = std::u16string;
    struct Case {
        const char* name;
        std::optional<std::string> before; // empty: no file
        std::optional<S> section, key, value;
        BOOL result;
        // The whole file in bytes, so a case also fails when a line that should have been left
        // alone changes its blanks, spelling or line end.
        std::optional<std::string> after; // empty: no file
    } cases[] = {
        {"create a missing file", std::nullopt, u"S", u"A", u"1", TRUE, "[S]\r\nA=1\r\n"},
        {"replace keeps the file's spelling and the rest",
         "; head\r\n[S]\r\nKey=1\r\n; note\r\n\r\n[T]\r\nA=1\r\n", u"s", u"KEY", u"2", TRUE,
         "; head\r\n[S]\r\nKey=2\r\n; note\r\n\r\n[T]\r\nA=1\r\n"},
        {"replace a spaced line", "[S]\r\n  a  =  1 \r\nb=2\r\n", u"S", u"A", u"x y", TRUE,
         "[S]\r\na=x y\r\nb=2\r\n"},
        {"new key goes after the section's last non-blank line",
         "[S]\r\nA=1\r\n; c\r\n\r\n[T]\r\nB=2\r\n", u"S", u"New", u"v", TRUE,
         "[S]\r\nA=1\r\n; c\r\nNew=v\r\n\r\n[T]\r\nB=2\r\n"},
        {"new section at the end after a blank line", "[S]\r\nA=1\r\n", u"T", u"B", u"2", TRUE,
         "[S]\r\nA=1\r\n\r\n[T]\r\nB=2\r\n"},
        {"file without a final line end", "[S]\r\nA=1", u"S", u"B", u"2", TRUE,
         "[S]\r\nA=1\r\nB=2\r\n"},
        {"LF lines keep their ends", "[S]\nA=1\nB=2\n", u"S", u"A", u"3", TRUE, "[S]\nA=3\nB=2\n"},
        {"empty value", "[S]\r\nA=1\r\n", u"S", u"A", u"", TRUE, "[S]\r\nA=\r\n"},
        {"same value leaves the file alone", "[S]\r\nA = 1\r\n", u"S", u"a", u"1", TRUE,
         "[S]\r\nA = 1\r\n"},
        {"a value is cut at its first line break", "[S]\r\n", u"S", u"A", u"one\r\n[Evil]\r\nx=1",
         TRUE, "[S]\r\nA=one\r\n"},
        {"null value deletes every line of the key", "[S]\r\nA=1\r\n a =2\r\nB=3\r\n[T]\r\nA=4\r\n",
         u"S", u"A", std::nullopt, TRUE, "[S]\r\nB=3\r\n[T]\r\nA=4\r\n"},
        {"deleting a missing key changes nothing", "[S]\r\nB=3\r\n", u"S", u"A", std::nullopt, TRUE,
         "[S]\r\nB=3\r\n"},
        {"deleting from a missing file creates none", std::nullopt, u"S", u"A", std::nullopt, TRUE,
         std::nullopt},
        {"null key deletes the section with its lines",
         "; head\r\n[S]\r\nA=1\r\n; c\r\n\r\n[T]\r\nB=2\r\n[s]\r\nC=3\r\n", u"S", std::nullopt,
         u"ignored", TRUE, "; head\r\n[T]\r\nB=2\r\n"},
        {"all null flushes", "[S]\r\nA=1\r\n", std::nullopt, std::nullopt, std::nullopt, TRUE,
         "[S]\r\nA=1\r\n"},
        {"null section with a key is refused", "[S]\r\nA=1\r\n", std::nullopt, u"A", u"1", FALSE,
         "[S]\r\nA=1\r\n"},
        {"a key with '=' is refused", "[S]\r\nA=1\r\n", u"S", u"A=B", u"1", FALSE,
         "[S]\r\nA=1\r\n"},
        {"a key with a line break is refused", "[S]\r\n", u"S", u"A\r\nB", u"1", FALSE, "[S]\r\n"},
        {"a key like a comment is refused", "[S]\r\n", u"S", u";A", u"1", FALSE, "[S]\r\n"},
        {"a section with ']' is refused", "[S]\r\n", u"S]x", u"A", u"1", FALSE, "[S]\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from its own file or from none; remove does not fail when there is
        // nothing to delete.
        std::filesystem::remove(Host());
        if (c.before) {
            WriteHostFile(Host(), *c.before);
        }
        SetLastError(0);
        BOOL ok = WritePrivateProfileStringW(P(c.section), P(c.key), P(c.value), kIni);
        EXPECT_EQ(ok, c.result);
        // The refused calls in this table share one error code, and their expected text equals the
        // text before, so a refusal must come before the file is changed.
        if (!ok) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        }
        // Stops the test on a mismatch, since the read below needs the file. It also catches a
        // deletion that creates a missing file.
        ASSERT_EQ(std::filesystem::exists(Host()), c.after.has_value());
        if (c.after) {
            EXPECT_EQ(ReadHostFile(Host()), *c.after);
        }
    }
}

TEST_F(ProfileTest, WrittenValuesReadBack) {
    ASSERT_TRUE(WritePrivateProfileStringW(u"Printer [1", u"Name", u"  padded  ", kIni));
    // Both '=' and ';' are ordinary characters inside a value: the first '=' on the line splits
    // key from value, and ';' starts a comment only at the start of a line.
    ASSERT_TRUE(WritePrivateProfileStringW(u"Printer [1", u"Path", u"C:\\a=b;c", kIni));
    // A section name with '[' is legal; only ']' would end the header early.
    EXPECT_EQ(Read(u"printer [1", u"path"), u"C:\\a=b;c");
    // Blanks around a value are not kept: the file holds them, reading drops them.
    EXPECT_EQ(Read(u"Printer [1", u"Name"), u"padded");
    // The second write found the section made by the first, so there is one header and the new key
    // follows the old one.
    EXPECT_EQ(ReadHostFile(Host()), "[Printer [1]\r\nName=  padded  \r\nPath=C:\\a=b;c\r\n");
}

TEST_F(ProfileTest, SectionsReadAndReplaced) {
    // The comment, the entry without '=' and the blank line are there to show what a section read
    // leaves out and what a section write replaces.
    WriteHostFile(Host(), "[condition]\r\nx = 1\r\n;c\r\nbare\r\n\r\n[disable]\r\ny=\"2\"\r\n");
    char16_t buffer[64];
    std::fill(std::begin(buffer), std::end(buffer), u'X');
    // "x=1" and "bare" with their zeros make 4 + 5 = 9. The comment line is skipped and the blanks
    // around '=' are dropped. The eleven characters compared next are these nine, the closing zero
    // and an untouched 'X'.
    EXPECT_EQ(GetPrivateProfileSectionW(u"CONDITION", buffer, 64, kIni), 9u);
    EXPECT_EQ(std::u16string(buffer, 11), std::u16string(u"x=1\0bare\0\0X", 11));
    std::fill(std::begin(buffer), std::end(buffer), u'X');
    // Room for size - 2 = 4 characters, just "x=1" and its zero, followed by zeros at 4 and 5.
    // Index 6 lies past the size and keeps its 'X'.
    EXPECT_EQ(GetPrivateProfileSectionW(u"condition", buffer, 6, kIni), 4u);
    EXPECT_EQ(std::u16string(buffer, 7), std::u16string(u"x=1\0\0\0X", 7));
    std::fill(std::begin(buffer), std::end(buffer), u'X');
    // Quotes stay: the section comes back as it can be written again.
    EXPECT_EQ(GetPrivateProfileSectionW(u"disable", buffer, 64, kIni), 6u);
    EXPECT_EQ(std::u16string(buffer, 7), std::u16string(u"y=\"2\"\0", 7));
    // "condition" and "disable" with a zero after each: 10 + 8 = 18. The closing zero is not
    // counted but is compared below.
    EXPECT_EQ(GetPrivateProfileSectionNamesW(buffer, 64, kIni), 18u);
    EXPECT_EQ(std::u16string(buffer, 19), std::u16string(u"condition\0disable\0\0", 19));

    // The list replaces every line under the header, the comment and the bare entry included, but
    // the header's spelling and the blank line before the next section stay. Entries go in as
    // given, so "b = 2" keeps its blanks.
    ASSERT_TRUE(WritePrivateProfileSectionW(u"Condition", u"a=1\0b = 2\0\0", kIni));
    EXPECT_EQ(ReadHostFile(Host()), "[condition]\r\na=1\r\nb = 2\r\n\r\n[disable]\r\ny=\"2\"\r\n");
    // A section that is not in the file goes to the end, with a blank line put in front of its
    // header.
    ASSERT_TRUE(WritePrivateProfileSectionW(u"new", u"k=v\0\0", kIni));
    EXPECT_EQ(ReadHostFile(Host()),
              "[condition]\r\na=1\r\nb = 2\r\n\r\n[disable]\r\ny=\"2\"\r\n\r\n[new]\r\nk=v\r\n");
    // An empty list and a null pointer differ: the first empties the section and keeps its header,
    // the second removes the header too. The blank line that stood before [new] belongs to the
    // section above it and so remains in the text compared below.
    ASSERT_TRUE(WritePrivateProfileSectionW(u"disable", u"\0", kIni));
    ASSERT_TRUE(WritePrivateProfileSectionW(u"new", nullptr, kIni));
    EXPECT_EQ(ReadHostFile(Host()), "[condition]\r\na=1\r\nb = 2\r\n\r\n[disable]\r\n\r\n");
    // An entry that would start a section is refused and nothing changes.
    EXPECT_FALSE(WritePrivateProfileSectionW(u"condition", u"a=1\0[x]\0\0", kIni));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // The entry in front of the bad one was valid, yet nothing was replaced: the list must be
    // checked as a whole before the document changes.
    EXPECT_EQ(Read(u"condition", u"b"), u"2");
}

TEST_F(ProfileTest, CodePage1252RoundTrip) {
    ASSERT_TRUE(WritePrivateProfileStringW(u"Größe", u"Schlüssel", u"Grüße €", kIni));
    // The literals are split after an escape because a following 'e' is a hex digit and would be
    // taken into it: "\xDFe" would be a single character.
    EXPECT_EQ(ReadHostFile(Host()), "[Gr\xF6\xDF"
                                    "e]\r\nSchl\xFC"
                                    "ssel=Gr\xFC\xDF"
                                    "e \x80\r\n");
    // Section and key names fold case beyond ASCII.
    EXPECT_EQ(Read(u"GRÖSSE", u"x", u"none"), u"none");
    // Folding goes character by character: Ö matches ö and Ü matches ü, but ß is not equal to SS,
    // which is why the read with "GRÖSSE" found nothing.
    EXPECT_EQ(Read(u"GRÖßE", u"SCHLÜSSEL"), u"Grüße €");

    char value[32];
    // The names come in as code page bytes and must find the section written through the wide
    // form. "Grüße €" is seven characters and one byte each in this code page, hence 7.
    EXPECT_EQ(GetPrivateProfileStringA("Gr\xF6\xDF"
                                       "e",
                                       "Schl\xFC"
                                       "ssel",
                                       "", value, sizeof value, "C:\\Windows\\System32\\test.ini"),
              7u);
    EXPECT_STREQ(value, "Gr\xFC\xDF"
                        "e \x80");
    // Sizes of the ANSI form count bytes.
    EXPECT_EQ(GetPrivateProfileStringA("Gr\xF6\xDF"
                                       "e",
                                       "Schl\xFC"
                                       "ssel",
                                       "", value, 4, "C:\\Windows\\System32\\test.ini"),
              3u);
    // Three bytes and the terminator fill the four given.
    EXPECT_STREQ(value, "Gr\xFC");
    ASSERT_TRUE(WritePrivateProfileStringA("A", "N", "-12x", "C:\\Windows\\System32\\test.ini"));
    // The ANSI integer read follows the same rules as the wide one: it folds case, stops at the
    // first non-digit and returns -12 wrapped to unsigned.
    EXPECT_EQ(GetPrivateProfileIntA("a", "n", 0, "C:\\Windows\\System32\\test.ini"), 0u - 12u);
}

TEST_F(ProfileTest, CodePage932RoundTrip) {
    // The code page has to be set before the first write, because it decides both the bytes that
    // go to the file and how they are read back.
    MachineFacts facts;
    facts.codePage = 932;
    machine.SetFacts(facts);
    // ゾ ends in the byte of ']' and ー in that of '[', 表 in that of '\':
    // names and values must be read as characters, not bytes.
    ASSERT_TRUE(WritePrivateProfileStringW(u"ゾーン", u"表示", u"ソース表", kIni));
    // This write has to find the header in the bytes of the first one. A byte search for ']' would
    // end the name inside ゾ, stored as 83 5D, miss the section and add a second one; the text
    // below shows a single header with both keys.
    ASSERT_TRUE(WritePrivateProfileStringW(u"ゾーン", u"Next", u"1", kIni));
    EXPECT_EQ(ReadHostFile(Host()), "[\x83\x5D\x81\x5B\x83\x93]\r\n"
                                    "\x95\x5C\x8E\xA6=\x83\x5C\x81\x5B\x83\x58\x95\x5C\r\n"
                                    "Next=1\r\n");
    EXPECT_EQ(Read(u"ゾーン", u"表示"), u"ソース表");
    DWORD n = 0;
    std::u16string list = ReadRaw(u"ゾーン", nullptr, u"", 64, n);
    // "表示" and "Next" with their zeros make 3 + 5 = 8 characters, and n + 1 takes in the closing
    // zero. Sizes of the wide form count characters, not the two bytes each that 表 and 示 take in
    // the file.
    EXPECT_EQ(list.substr(0, n + 1), std::u16string(u"表示\0Next\0\0", 9));
}

TEST_F(ProfileTest, UnicodeFilesStayUnicode) {
    // UTF-16LE with its mark.
    std::u16string text = u"\xFEFF[S]\r\nA=1\r\n";
    std::string bytes;
    // Low byte first, spelled out by hand so that the bytes on disk do not depend on the byte
    // order of the host running the test.
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    WriteHostFile(Host(), bytes);
    EXPECT_EQ(Read(u"S", u"A"), u"1");
    // 日本 has no form in code page 1252, so it survives only if the file is rewritten in the
    // encoding it was read in.
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"B", u"日本", kIni));
    std::u16string expected = u"\xFEFF[S]\r\nA=1\r\nB=日本\r\n";
    std::string expectedBytes;
    for (char16_t c : expected) {
        expectedBytes += static_cast<char>(c & 0xFF);
        expectedBytes += static_cast<char>(c >> 8);
    }
    // The comparison includes the mark at the start: without it the next read would take the file
    // for code page text.
    EXPECT_EQ(ReadHostFile(Host()), expectedBytes);
    EXPECT_EQ(Read(u"s", u"b"), u"日本");

    // UTF-8 with its mark.
    WriteHostFile(Host(), "\xEF\xBB\xBF[S]\r\nA=\xC3\xA9\r\n");
    EXPECT_EQ(Read(u"S", u"A"), u"é");
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"B", u"ü", kIni));
    // ü is stored as C3 BC, its UTF-8 form, and not as the single byte FC that the code page test
    // expects for a file without a mark.
    EXPECT_EQ(ReadHostFile(Host()), "\xEF\xBB\xBF[S]\r\nA=\xC3\xA9\r\nB=\xC3\xBC\r\n");
}

TEST_F(ProfileTest, FailedWriteLeavesTheOldFileWhole) {
    const std::string old = "; keep me\r\n[S]\r\nA=1\r\n\r\n[T]\r\nB=2\r\n";
    WriteHostFile(Host(), old);
    std::string folder = std::filesystem::path(Host()).parent_path().string();
    auto before = FolderEntries(folder);
    // The new text of either write is at least 33 bytes long, so these limits all stop it early:
    // before the first byte, inside the leading comment, and inside the line of key A.
    for (int failAfter : {0, 5, 20}) {
        SetProfileWriteFailure(failAfter);
        SetLastError(0);
        EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"A", u"changed", kIni));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
        // The section write takes another route into the document, so it gets the same check:
        // neither call may touch the old file before the new text is complete.
        EXPECT_FALSE(WritePrivateProfileSectionW(u"T", u"x=1\0\0", kIni));
        EXPECT_EQ(ReadHostFile(Host()), old);
        EXPECT_EQ(FolderEntries(folder), before) << "a temporary file was left behind";
        // The changed document must not stay in the cache either, or reads would report a value
        // that the file does not hold.
        EXPECT_EQ(Read(u"S", u"A"), u"1");
    }
    SetProfileWriteFailure(-1);
    // Once there is room again the same write succeeds, so the failures left nothing behind that
    // blocks a later one.
    EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"A", u"changed", kIni));
    EXPECT_EQ(Read(u"S", u"A"), u"changed");
    EXPECT_EQ(FolderEntries(folder), before);
}

TEST_F(ProfileTest, PathsFollowWindowsRules) {
    // A bare name lives in the Windows directory.
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"A", u"1", u"zelptest.ini"));
    // Read through its full path on the host, so a bare name stored in another folder would fail
    // here.
    EXPECT_EQ(ReadHostFile(machine.Host(u"C:\\Windows\\zelptest.ini")), "[S]\r\nA=1\r\n");
    // Upper and lower case in folder and file names must lead to the one file created above, on a
    // host file system that may tell them apart.
    EXPECT_EQ(Read(u"S", u"A", u"", u"c:\\WINDOWS\\ZELPTEST.INI"), u"1");
    EXPECT_EQ(Read(u"S", u"A", u"", u"ZelpTest.ini"), u"1");

    // A missing folder is not created.
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"A", u"1", u"C:\\NoSuchFolder\\x.ini"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // Looks at the host folder that stands for drive C, to catch a folder created before the write
    // failed.
    EXPECT_FALSE(std::filesystem::exists(machine.root() + "/c/NoSuchFolder"));

    // Paths outside the machine are refused for writing and read as defaults.
    EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"A", u"1", u"\\\\server\\share\\x.ini"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_NETPATH));
    EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"A", u"1", u"C:\\..\\..\\x.ini"));
    EXPECT_EQ(Read(u"S", u"A", u"d", u"C:\\..\\..\\x.ini"), u"d");

    // A folder in place of the file.
    std::filesystem::create_directory(machine.Host(u"C:\\Windows\\folder.ini"));
    EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"A", u"1", u"folder.ini"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // Writing to a folder is an error, but reading from one gives the default, as for a missing
    // file.
    EXPECT_EQ(Read(u"S", u"A", u"d", u"folder.ini"), u"d");
}

// Callers can compare stamps to learn whether a file's text changed. The test goes from A=1
// through 2 and 3 and back to 1, mixing writes by the host with writes by the profile functions.
TEST_F(ProfileTest, AStampChangesWithEveryChangeOfTheTextAndOnlyThen) {
    ProfileStamp none;
    // Without a file there is nothing to stamp, and the call says so by returning false.
    EXPECT_FALSE(ProfileFileStamp(kIni, none));
    WriteHostFile(Host(), "[S]\r\nA=1\r\n");
    ProfileStamp first, again;
    ASSERT_TRUE(ProfileFileStamp(kIni, first));
    ASSERT_TRUE(ProfileFileStamp(kIni, again));
    EXPECT_EQ(first, again);
    // A write that leaves the text as it was keeps the stamp.
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"A", u"1", kIni));
    // The value was already "1", so the write reports success without changing the text.
    ASSERT_TRUE(ProfileFileStamp(kIni, again));
    EXPECT_EQ(first, again);
    // Same size, at once, in place and by replacement: each is told apart,
    // though the file's times may not have moved.
    ProfileStamp inPlace, replaced, back;
    WriteHostFile(Host(), "[S]\r\nA=2\r\n");
    ASSERT_TRUE(ProfileFileStamp(kIni, inPlace));
    // Both texts have the same length and are written right after each other, so size and time
    // alone could not tell them apart.
    EXPECT_NE(inPlace, first);
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"A", u"3", kIni));
    ASSERT_TRUE(ProfileFileStamp(kIni, replaced));
    EXPECT_NE(replaced, inPlace);
    EXPECT_NE(replaced, first);
    // Held writes are not on disk yet.
    ProfileBeginDeferredWrites();
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"A", u"1", kIni));
    ASSERT_TRUE(ProfileFileStamp(kIni, back));
    // The held write has already returned TRUE, but the stamp describes the file on disk, which
    // still holds A=3.
    EXPECT_EQ(back, replaced);
    ASSERT_TRUE(ProfileEndDeferredWrites());
    ASSERT_TRUE(ProfileFileStamp(kIni, back));
    // The text is A=1 again after several rewrites, and the stamp equals the very first one. It
    // therefore depends on the text, not on the file's time or on which file now stands at the
    // path.
    EXPECT_EQ(back, first);
}

// What this process wrote is known by its rewrite while the file holds it:
// a write that changes nothing is no rewrite, and any other writer, in place
// or by replacement, at once or later, makes it unknown.
TEST_F(ProfileTest, ARewriteIsKnownWhileTheFileHoldsWhatItWrote) {
    WriteHostFile(Host(), "[S]\r\nA=1\r\n");
    ProfileStamp stamp;
    // Later numbers are taken relative to this one, so the test works whatever the count was when
    // it began.
    const std::uint64_t start = ProfileRewriteCount(kIni);
    // A rewrite that has not happened yet has no stamp, even though the file exists and could be
    // stamped.
    EXPECT_FALSE(ProfileRewriteStamp(kIni, start + 1, stamp));
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"A", u"1", kIni));
    EXPECT_EQ(ProfileRewriteCount(kIni), start);
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"A", u"2", kIni));
    ASSERT_EQ(ProfileRewriteCount(kIni), start + 1);
    ProfileStamp now;
    ASSERT_TRUE(ProfileRewriteStamp(kIni, start + 1, stamp));
    ASSERT_TRUE(ProfileFileStamp(kIni, now));
    EXPECT_EQ(stamp, now);
    // Just the latest rewrite is known. The text of an earlier number is gone from the file, so
    // its number is refused.
    EXPECT_FALSE(ProfileRewriteStamp(kIni, start, stamp));
    // Another process's text of the same size, written in place at once.
    WriteHostFile(Host(), "[S]\r\nA=3\r\n");
    EXPECT_FALSE(ProfileRewriteStamp(kIni, start + 1, stamp));
    // And by replacement in another process.
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"A", u"4", kIni));
    // The host's write of A=3 in between did not count as a rewrite; the next one made here
    // follows directly as start + 2.
    ASSERT_TRUE(ProfileRewriteStamp(kIni, start + 2, stamp));
    // The child has its own copy of the counters, so its write cannot raise the count here. The
    // parent has to find out from the file that its last text was replaced.
    EXPECT_EQ(zelp::test::RunInChild(
                  [] { return WritePrivateProfileStringW(u"S", u"A", u"5", kIni) ? 0 : 1; }),
              0);
    EXPECT_FALSE(ProfileRewriteStamp(kIni, start + 2, stamp));
    EXPECT_EQ(Read(u"S", u"A"), u"5");
}

TEST_F(ProfileTest, RepeatedReadsParseOnceAndSeeEveryChange) {
    std::string text = "[S]\r\n";
    for (int i = 0; i < 200; ++i) {
        text += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    }
    WriteHostFile(Host(), text);
    // Let the file's time fall behind the clock, as it does for a file at rest.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    std::uint64_t before = ProfileParseCount();
    for (int i = 0; i < 200; ++i) {
        // Cycles through Key0 to Key9, twenty times each, while the file holds 200 keys; parsing
        // for each read would make the count below jump to 200.
        std::u16string key = u"Key" + std::u16string(1, u'0' + i % 10);
        ASSERT_EQ(GetPrivateProfileIntW(u"S", key.c_str(), -1, kIni), static_cast<UINT>(i % 10));
    }
    // The first read may have to parse the file; the other 199 must be answered from that
    // document.
    EXPECT_LE(ProfileParseCount() - before, 1u);

    // Changed in place by someone else, same size, at once: seen.
    WriteHostFile(Host(), "[S]\r\nA=1\r\n");
    EXPECT_EQ(Read(u"S", u"A"), u"1");
    WriteHostFile(Host(), "[S]\r\nA=2\r\n");
    // Size is the same and the time may be too, so the cache needs more than those two to notice
    // the change.
    EXPECT_EQ(Read(u"S", u"A"), u"2");
    // Replaced by rename: seen.
    WriteHostFile(Host() + ".new", "[S]\r\nA=3\r\n");
    std::filesystem::rename(Host() + ".new", Host());
    // The rename puts a different file at the same path; a cache tied to the old file would still
    // answer "2".
    EXPECT_EQ(Read(u"S", u"A"), u"3");
    // Our own write: seen, and read back without parsing again.
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"A", u"4", kIni));
    // Taken after the write, so it counts parsing by the read alone. The write has to leave its
    // own finished document in the cache for the count to stay put.
    before = ProfileParseCount();
    EXPECT_EQ(Read(u"S", u"A"), u"4");
    EXPECT_EQ(ProfileParseCount(), before);
    // Written by another process while this one holds the file parsed: seen.
    EXPECT_EQ(RunInChild([] {
                  return WritePrivateProfileStringW(u"S", u"A", u"from child", kIni) ? 0 : 1;
              }),
              0);
    EXPECT_EQ(Read(u"S", u"A"), u"from child");
    // Deleted: defaults again.
    std::filesystem::remove(Host());
    // The last text was still parsed and cached when the file went away; it must not outlive the
    // file.
    EXPECT_EQ(Read(u"S", u"A", u"gone"), u"gone");
}

// Four processes with three threads each write 15 keys, 180 in all, into one file. Each write
// reads the file, changes it and writes it back, so without a lock across both threads and
// processes one writer would overwrite another's key.
TEST_F(ProfileTest, ConcurrentWritersKeepEveryKey) {
    constexpr int kProcesses = 4;
    constexpr int kThreads = 3;
    constexpr int kKeys = 15;
    // The starting gate: the children wait for this file, so they begin writing at about the same
    // time instead of one after another as they are forked.
    std::string start = machine.root() + "/start";
    auto writer = [](const std::u16string& prefix) {
        for (int i = 0; i < kKeys; ++i) {
            std::u16string key = prefix + u"_" + std::u16string(1, u'a' + i);
            // Alternating sections makes each thread insert into the middle of the file as well as
            // at its end: eight keys go to Even and seven to Odd.
            std::u16string section = i % 2 ? u"Odd" : u"Even";
            if (!WritePrivateProfileStringW(section.c_str(), key.c_str(), prefix.c_str(), kIni)) {
                return 1;
            }
        }
        return 0;
    };
    // The writer processes are forked while this process has one thread
    // (forking beside running threads could copy a held allocator lock);
    // each then writes from several threads of its own.
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        pid_t pid = fork();
        if (pid == 0) {
            while (!std::filesystem::exists(start)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            std::vector<std::thread> threads;
            // Shared by the threads of one child, which add their results at the same time.
            std::atomic<int> bad{0};
            for (int t = 0; t < kThreads; ++t) {
                // The thread number is copied because the loop moves on while the thread starts.
                // The rest can be taken by reference, since the threads are joined before it goes
                // out of scope.
                threads.emplace_back([&, t] {
                    std::u16string prefix =
                        u"P" + std::u16string(1, u'0' + p) + u"T" + std::u16string(1, u'0' + t);
                    bad += writer(prefix);
                });
            }
            for (auto& th : threads) {
                th.join();
            }
            // Ends the child right here. A normal return would carry on with the rest of the test
            // in the child, and exit() would run handlers inherited from the parent.
            _exit(bad.load() == 0 ? 0 : 1);
        }
        ASSERT_GT(pid, 0);
        children.push_back(pid);
    }
    WriteHostFile(start, "go");
    int failures = 0;
    for (pid_t pid : children) {
        int status = 0;
        // A child killed by a signal has no exit status, so it is counted as a failure before the
        // status is looked at.
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            ++failures;
        }
    }
    EXPECT_EQ(failures, 0);
    for (int p = 0; p < kProcesses; ++p) {
        for (int t = 0; t < kThreads; ++t) {
            std::u16string prefix =
                u"P" + std::u16string(1, u'0' + p) + u"T" + std::u16string(1, u'0' + t);
            for (int i = 0; i < kKeys; ++i) {
                std::u16string key = prefix + u"_" + std::u16string(1, u'a' + i);
                // The value is the writer's own prefix, such as "P2T1", so both a lost key and a
                // value from another writer show up.
                EXPECT_EQ(Read(i % 2 ? u"Odd" : u"Even", key.c_str()), prefix);
            }
        }
    }
    // One section of each name, and no temporary file left.
    DWORD n = 0;
    std::u16string names = ReadRaw(nullptr, nullptr, u"", 64, n);
    // Even comes first because each writer starts with i = 0, so the first write to get through
    // creates it. The length is 5 + 4 = 9 and the closing zero.
    EXPECT_EQ(names.substr(0, n + 1), std::u16string(u"Even\0Odd\0\0", 10));
    for (const auto& name : FolderEntries(std::filesystem::path(Host()).parent_path().string())) {
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    }
}

TEST(IniDocumentTest, UntouchedBytesSurviveEdits) {
    // Odd bytes, a lone CR, text before the first section, no final line end.
    const std::string text = "junk \x01\xFF\r\r\n[A]\r\nk=v\r\n\x80\x81=\xFE\n[B]\r\nx=1";
    // Works on text in memory, so the code page is passed in rather than taken from the machine.
    IniDocument doc = IniDocument::Parse(text, 1252);
    EXPECT_EQ(doc.Serialize(), text);
    EXPECT_TRUE(doc.SetValue(u"b", u"y", u"2"));
    // The last line had no end, so it gets one before the new key is added; otherwise the result
    // would be "x=1y=2". The other bytes stay as they were.
    EXPECT_EQ(doc.Serialize(), text + "\r\ny=2\r\n");
    EXPECT_TRUE(doc.DeleteKey(u"A", u"K"));
    EXPECT_EQ(doc.Serialize(), "junk \x01\xFF\r\r\n[A]\r\n\x80\x81=\xFE\n[B]\r\nx=1\r\ny=2\r\n");
    std::u16string v;
    // The key's bytes 80 and 81 decode to the euro sign and U+0081. The second has no printable
    // meaning in code page 1252 but still maps to a character, so such a key can be looked up.
    EXPECT_TRUE(doc.GetValue(u"A", u"\u20AC\u0081", v));
    EXPECT_EQ(v, u"\u00FE");
}

// A batch of key writes to one section gives the text, the answer and the
// lookups that the same writes one by one give.
TEST(IniDocumentTest, BatchOfKeysEqualsTheKeysOneByOne) {
    using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;
    // Each case applies the same pairs once through SetValues and once through a loop of SetValue.
    // There is no expected text: the loop is the reference, so the table needs no change when a
    // formatting rule does.
    struct Case {
        const char* name;
        std::string text;
        std::u16string section;
        Pairs values;
    };
    const Case cases[] = {
        {"new keys after the last entry, blanks before the next header kept",
         "[A]\r\nk=1\r\n\r\n[B]\r\nx=1\r\n",
         u"a",
         {{u"n1", u"1"}, {u"n2", u"2"}, {u"n3", u""}}},
        {"existing keys replaced in place, new ones appended",
         "[A]\r\nk=1\r\nm = 2 \r\n",
         u"A",
         {{u"M", u"3"}, {u"z", u"4"}, {u"k", u"1"}}},
        {"a new key given twice keeps its last value and first place",
         "[A]\r\nk=1\r\n",
         u"A",
         {{u"n", u"1"}, {u"o", u"2"}, {u"N", u"3"}}},
        {"nothing changes", "[A]\r\nk=1\r\nlone\r\n", u"A", {{u"k", u"1"}}},
        {"an entry without '=' takes a value", "[A]\r\nlone\r\n", u"A", {{u"lone", u"v"}}},
        {"a missing section is added at the end",
         "[A]\r\nk=1",
         u"New",
         {{u"a", u"1"}, {u"b", u"2"}}},
        {"an empty file", "", u"S", {{u"a", u"1"}}},
        {"the second of two sections of one name is left alone",
         "[A]\r\nk=1\r\n[B]\r\n[A]\r\nk=9\r\n",
         u"A",
         {{u"k", u"2"}, {u"q", u"3"}}},
        {"a file ending without a line end", "[A]\r\nk=1", u"A", {{u"n", u"2"}}},
        {"new keys in the first of three sections move the lines of the others",
         "[A]\r\nk=1\r\n\r\n[B]\r\nx=1\r\ny=2\r\n[C]\r\nz=3\r\n",
         u"A",
         {{u"n1", u"1"}, {u"n2", u"2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniDocument one = IniDocument::Parse(c.text, 1252);
        bool changed = false;
        for (const auto& [key, value] : c.values) {
            // SetValue stands on the left of || so that it runs for each pair; the other way
            // round, the first change would cut off the remaining writes.
            changed = one.SetValue(c.section, key, value) || changed;
        }
        IniDocument batch = IniDocument::Parse(c.text, 1252);
        // The batch must report a change exactly when at least one of the single writes did. For
        // "k" set to the "1" it already has, both sides are false.
        EXPECT_EQ(batch.SetValues(c.section, c.values), changed);
        EXPECT_EQ(batch.Serialize(), one.Serialize());
        for (const auto& [key, value] : c.values) {
            std::u16string a, b;
            // Both strings start empty, so when the lookup fails on both sides the comparison
            // below still holds.
            EXPECT_EQ(batch.GetValue(c.section, key, a), one.GetValue(c.section, key, b));
            EXPECT_EQ(a, b);
        }
        // The index still finds every line after the batch.
        std::vector<std::u16string> left, right;
        EXPECT_EQ(batch.Entries(c.section, left), one.Entries(c.section, right));
        EXPECT_EQ(left, right);
        // One more key after the batch goes to a place worked out from the document's own line
        // positions. If the batch left those out of date, the two texts would differ here.
        EXPECT_TRUE(batch.SetValue(c.section, u"after", u"1"));
        EXPECT_TRUE(one.SetValue(c.section, u"after", u"1"));
        EXPECT_EQ(batch.Serialize(), one.Serialize());
        // Every section reads and edits as the same text parsed afresh.
        IniDocument fresh = IniDocument::Parse(batch.Serialize(), 1252);
        for (const std::u16string& name : fresh.SectionNames()) {
            std::vector<std::u16string> mine, theirs;
            EXPECT_EQ(batch.Entries(name, mine), fresh.Entries(name, theirs));
            EXPECT_EQ(mine, theirs);
            // Adding a key and deleting it again uses the section's end for the insertion and its
            // key positions for the deletion, and both must work in each section, not just in the
            // one the batch wrote to.
            EXPECT_TRUE(batch.SetValue(name, u"last", u"2"));
            EXPECT_TRUE(fresh.SetValue(name, u"last", u"2"));
            EXPECT_TRUE(batch.DeleteKey(name, u"last"));
            EXPECT_TRUE(fresh.DeleteKey(name, u"last"));
        }
        EXPECT_EQ(batch.Serialize(), fresh.Serialize());
    }
}

TEST_F(ProfileTest, InterruptedWriteLeavesATemporaryFileTheNextWriterRemoves) {
    const std::string old = "[S]\r\nA=1\r\n";
    WriteHostFile(Host(), old);
    std::string folder = std::filesystem::path(Host()).parent_path().string();
    std::string leaf = std::filesystem::path(Host()).filename().string();
    auto before = FolderEntries(folder);
    // A writer that ends in the middle of its write.
    int rc = zelp::test::RunInChild([] {
        // Set inside the child, so the interruption stays in that process and the parent can write
        // normally afterwards.
        SetProfileWriteInterrupt(true);
        WritePrivateProfileStringW(u"S", u"A", u"lost", kIni);
        return 0;
    });
    // The function above would return 0, so a 3 shows that the process ended inside the write
    // call.
    EXPECT_EQ(rc, 3);
    EXPECT_EQ(ReadHostFile(Host()), old);
    auto after = FolderEntries(folder);
    // Without exactly one leftover file, the cleanup tested below would have nothing to remove and
    // would pass for no reason.
    ASSERT_EQ(after.size(), before.size() + 1) << "the interrupted write left no file";
    // A temporary file of a writer whose process still runs, and files that
    // only look alike, stay.
    std::vector<std::string> kept = {
        "." + leaf + "." + std::to_string(getppid()) + "-0.tmp",
        "." + leaf + ".x-1.tmp",
        "." + leaf + ".tmp",
        ".other.ini." + std::to_string(999999) + "-0.tmp",
    };
    // The first name carries the number of this process's parent, which is still running. The next
    // two have no valid process number in that place, and the last belongs to a different profile
    // file.
    for (const auto& name : kept) {
        WriteHostFile(folder + "/" + name, "live");
    }
    // This write does the cleaning: it goes to the same profile file, and the process that left
    // the temporary file has ended.
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"A", u"2", kIni));
    EXPECT_EQ(Read(u"S", u"A"), u"2");
    auto now = FolderEntries(folder);
    for (const auto& name : kept) {
        EXPECT_EQ(ReadHostFile(folder + "/" + name), "live") << name;
        std::filesystem::remove(folder + "/" + name);
    }
    // The look-alikes were deleted in the loop, so the listing equals the first one only if the
    // interrupted writer's file is gone as well.
    EXPECT_EQ(FolderEntries(folder), before) << "the stale temporary file is still there";
}

// Held writes: the writing thread reads them at once, the file takes them in
// one rewrite at the end, and a section write in between keeps the order.
TEST_F(ProfileTest, DeferredWritesReachTheFileOnceAtTheEnd) {
    WriteHostFile(Host(), "[S]\r\nA=old\r\nKeep=1\r\n");
    ProfileBeginDeferredWrites();
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"A", u"new", kIni));
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"B", u"2", kIni));
    // A null value is held like any other write: until the end, reads on this thread must treat
    // the key as missing although the file still has it.
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"Keep", nullptr, kIni));
    EXPECT_EQ(Read(u"S", u"A"), u"new");
    EXPECT_EQ(Read(u"S", u"Keep", u"gone"), u"gone");
    // Another thread, like another process, still sees the file.
    std::u16string seen;
    // Joined at once, so the result is complete before it is compared and no other thread runs
    // during the rest of the test.
    std::thread([&] { seen = Read(u"S", u"A"); }).join();
    EXPECT_EQ(seen, u"old");
    EXPECT_EQ(ReadHostFile(Host()), "[S]\r\nA=old\r\nKeep=1\r\n");
    // Nested scopes end with the outermost.
    ProfileBeginDeferredWrites();
    // The inner end succeeds without writing, since the outer scope is still open; the unchanged
    // file below shows it.
    EXPECT_TRUE(ProfileEndDeferredWrites());
    EXPECT_EQ(ReadHostFile(Host()), "[S]\r\nA=old\r\nKeep=1\r\n");
    // A section write flushes what was held first, then replaces.
    ASSERT_TRUE(WritePrivateProfileSectionW(u"T", u"X=1\0", kIni));
    // The three held writes are in the file although the scope is still open, and [T] comes after
    // them. Key writes made from here on are held again until the end.
    EXPECT_EQ(ReadHostFile(Host()), "[S]\r\nA=new\r\nB=2\r\n\r\n[T]\r\nX=1\r\n");
    ASSERT_TRUE(WritePrivateProfileStringW(u"T", u"Y", u"3", kIni));
    EXPECT_TRUE(ProfileEndDeferredWrites());
    EXPECT_EQ(ReadHostFile(Host()), "[S]\r\nA=new\r\nB=2\r\n\r\n[T]\r\nX=1\r\nY=3\r\n");
}

// Many held key writes with a delete and another section between them reach
// the file in their order, as the same writes made one by one.
TEST_F(ProfileTest, DeferredKeyRunsKeepTheOrderOfTheWrites) {
    // K1 is written, deleted and written again, and a write to [T] splits the run on [S]. Merging
    // writes by key without regard to order would give a different text.
    const std::string start = "[S]\r\nA=1\r\n\r\n[T]\r\nX=1\r\n";
    struct Write {
        const char16_t* section;
        const char16_t* key;
        const char16_t* value;
    };
    const Write writes[] = {
        {u"S", u"K1", u"1"},     {u"S", u"K2", u"2"}, {u"S", u"A", u"one"}, {u"S", u"K1", nullptr},
        {u"S", u"K1", u"again"}, {u"T", u"Y", u"2"},  {u"S", u"K3", u"3"},  {u"S", u"K2", u"two"},
    };
    WriteHostFile(Host(), start);
    for (const Write& w : writes) {
        ASSERT_TRUE(WritePrivateProfileStringW(w.section, w.key, w.value, kIni));
    }
    // Produced without a scope, this text is the reference for the held run; its exact form is
    // checked at the end as well.
    const std::string oneByOne = ReadHostFile(Host());
    WriteHostFile(Host(), start);
    ProfileBeginDeferredWrites();
    for (const Write& w : writes) {
        ASSERT_TRUE(WritePrivateProfileStringW(w.section, w.key, w.value, kIni));
    }
    EXPECT_EQ(Read(u"S", u"K1"), u"again");
    EXPECT_EQ(Read(u"S", u"K2"), u"two");
    // The two reads above were answered from the held writes and did not push them to the file.
    EXPECT_EQ(ReadHostFile(Host()), start);
    EXPECT_TRUE(ProfileEndDeferredWrites());
    EXPECT_EQ(ReadHostFile(Host()), oneByOne);
    // K1 stands after K2 because its deletion removed the first line and the later write added a
    // new one at the end. If the delete and the rewrite were merged into a replacement, K1 would
    // still be ahead of K2.
    EXPECT_EQ(oneByOne, "[S]\r\nA=one\r\nK2=two\r\nK1=again\r\nK3=3\r\n\r\n[T]\r\nX=1\r\nY=2\r\n");
}

// A read scope reads each file once: a change by another writer waits for
// the end of the scope, the thread's own write is seen at once.
TEST_F(ProfileTest, ReadScopeReadsEachFileOnce) {
    WriteHostFile(Host(), "[S]\r\nA=1\r\nB=1\r\n");
    EXPECT_EQ(Read(u"S", u"A"), u"1");
    ProfileBeginReadScope();
    // The first read inside the scope settles which text the scope sees; the reads after it must
    // not go back to the file.
    EXPECT_EQ(Read(u"S", u"A"), u"1");
    // Taken once the file is held by the scope, so the comparison further down shows that the
    // later reads did not look it up at all.
    const std::uint64_t lookups = ProfileFileLookupCount();
    WriteHostFile(Host(), "[S]\r\nA=2\r\nB=2\r\n"); // another writer
    ProfileBeginReadScope();
    EXPECT_EQ(Read(u"S", u"A"), u"1");
    ProfileEndReadScope(); // nested: the outer scope still holds
    // B was not read before the other writer changed it, and still gives the old 1: the scope
    // keeps the whole file, not single values.
    EXPECT_EQ(Read(u"S", u"B"), u"1");
    EXPECT_EQ(ProfileFileLookupCount(), lookups);
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"C", u"3", kIni));
    EXPECT_EQ(Read(u"S", u"A"), u"2"); // the write read the file as it is
    // The scope now holds the text this thread wrote, built on the other writer's A=2 and B=2.
    // Building it on the scope's older text would have undone that change.
    EXPECT_EQ(Read(u"S", u"C"), u"3");
    WriteHostFile(Host(), "[S]\r\nA=4\r\n");
    // After its own write the scope is fixed again, so the change to 4 stays out of sight until
    // the scope ends.
    EXPECT_EQ(Read(u"S", u"A"), u"2");
    ProfileEndReadScope();
    EXPECT_EQ(Read(u"S", u"A"), u"4");
}

TEST_F(ProfileTest, DeferredWritesThatCannotBeWrittenFailTheEnd) {
    WriteHostFile(Host(), "[S]\r\nA=old\r\n");
    ProfileBeginDeferredWrites();
    // Returns TRUE because the write is only held. The disk is not tried before the end, so a
    // caller must check the result of the end as well.
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"A", u"new", kIni));
    SetProfileWriteFailure(0);
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(ProfileEndDeferredWrites());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    SetProfileWriteFailure(-1);
    EXPECT_EQ(ReadHostFile(Host()), "[S]\r\nA=old\r\n");
    // Nothing stays held after a failed end.
    EXPECT_EQ(Read(u"S", u"A"), u"old");
}

TEST_F(ProfileTest, DeferredWritesOfSeveralFilesAreKeptAllOrNone) {
    // The small file's new text fits where the large one's does not: the
    // small one, written first, stays as it was all the same.
    const std::u16string small = u"C:\\Windows\\small.ini";
    WriteHostFile(machine.Host(small), "[S]\r\nA=old\r\n");
    WriteHostFile(Host(), "[S]\r\nA=old\r\n");
    ProfileBeginDeferredWrites();
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"A", u"new", small.c_str()));
    // Makes the new text of this file 5 + 2 + 200 + 2 = 209 bytes, while that of the small file is
    // 12.
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"A", std::u16string(200, u'x').c_str(), kIni));
    // A limit between the two sizes, so one file can be written in full and the other cannot. That
    // rules out replacing the files one at a time as each text is finished.
    SetProfileWriteFailure(64);
    EXPECT_FALSE(ProfileEndDeferredWrites());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    SetProfileWriteFailure(-1);
    // Its new text had room, but it may not replace the old one until the text of the other file
    // is complete too.
    EXPECT_EQ(ReadHostFile(machine.Host(small)), "[S]\r\nA=old\r\n");
    EXPECT_EQ(ReadHostFile(Host()), "[S]\r\nA=old\r\n");
    // No new text is left beside either file.
    for (const std::string& file : {Host(), machine.Host(small)})
        for (const auto& e :
             std::filesystem::directory_iterator(std::filesystem::path(file).parent_path()))
            EXPECT_NE(e.path().extension().string(), ".tmp") << e.path();
    // With room, both are written.
    ProfileBeginDeferredWrites();
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"A", u"new", small.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"A", u"new", kIni));
    // A new scope starts without the writes of the failed one, so the long value does not reappear
    // and both files get the short one.
    EXPECT_TRUE(ProfileEndDeferredWrites());
    EXPECT_EQ(Read(u"S", u"A"), u"new");
    EXPECT_EQ(ReadHostFile(machine.Host(small)), "[S]\r\nA=new\r\n");
}

} // namespace profile_test
