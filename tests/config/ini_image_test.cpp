#include "config/cfg_files.h"
#include "config/cfg_ini_image.h"
#include "platform/kernel/file.h"
#include "tests/config/config_fixture.h"

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ini_image_test {

namespace {

using zelp::test::MachineTest;
using Str = std::u16string;

struct Lookup {
    const char* image;
    const char* body = nullptr;
    DWORD offset = 0;
    explicit Lookup(const char* text, const char16_t* section) : image(text) {
        body = CfgIniImageFindSection(section, image);
    }
    Str Get(const char16_t* key, WORD capacity = 64) {
        WCHAR out[64] = {};
        CfgIniImageGetString(key, u"<none>", out, capacity, body, &offset);
        return out;
    }
};

const char kSettings[] = "junk line\r\n"
                         "[Other]\r\n"
                         "Count=1\r\n"
                         "[Printer,1,]\r\n"
                         "Alpha=1\r\n"
                         "Beta=two\r\n"
                         "Count2=5\r\n"
                         "count=7\r\n"
                         " Gamma=3\r\n"
                         "Delta = 4\r\n"
                         "Empty=\r\n"
                         "Num=12abc\r\n"
                         "[Last]\r\n"
                         "Alpha=last";

TEST(IniImage, FindsSectionsAndKeys) {
    EXPECT_EQ(CfgIniImageFindSection(u"missing", kSettings), nullptr);
    WCHAR name[] = u"Printer[1]";
    Lookup s(kSettings, CfgSanitizeSectionName(name));
    ASSERT_NE(s.body, nullptr);
    EXPECT_EQ(std::string(s.body, 7), "Alpha=1");
    EXPECT_EQ(Lookup(kSettings, u"PRINTER,1,").body, s.body); // case does not matter

    // In file order: each found in one forward pass.
    EXPECT_EQ(s.Get(u"Alpha"), u"1");
    EXPECT_EQ(s.Get(u"Beta"), u"two");
    EXPECT_EQ(s.Get(u"Count"), u"7"); // not Count2, and case-insensitive
    EXPECT_EQ(s.Get(u"Gamma"), u"<none>");
    EXPECT_EQ(s.Get(u"Delta"), u"<none>");
    // In reverse order: found through the wrap.
    EXPECT_EQ(s.Get(u"Count"), u"7");
    EXPECT_EQ(s.Get(u"Beta"), u"two");
    EXPECT_EQ(s.Get(u"Alpha"), u"1");
    EXPECT_EQ(Lookup(kSettings, u"Other").Get(u"Count"), u"1");
    EXPECT_EQ(Lookup(kSettings, u"Last").Get(u"Alpha"), u"last"); // no line end at all
}

TEST(IniImage, RunningOffsetAndDefaults) {
    Lookup s(kSettings, u"Printer,1,");
    EXPECT_EQ(s.Get(u"Beta"), u"two");
    DWORD after = s.offset;
    EXPECT_EQ(std::string(s.body + after, 7), "Count2=");
    // An absent key leaves the offset.
    EXPECT_EQ(s.Get(u"Nope"), u"<none>");
    EXPECT_EQ(s.offset, after);
    // From the end of the section an absent key resets it to 0.
    EXPECT_EQ(s.Get(u"Num"), u"12abc");
    EXPECT_EQ(s.body[s.offset], '[');
    EXPECT_EQ(s.Get(u"Nope"), u"<none>");
    EXPECT_EQ(s.offset, 0u);
    // Results: bytes of the value, or characters of the default.
    WCHAR out[8];
    DWORD off = 0;
    EXPECT_EQ(CfgIniImageGetString(u"Beta", u"d", out, 8, s.body, &off), 3);
    EXPECT_EQ(CfgIniImageGetString(u"Nope", u"dflt", out, 8, s.body, &off), 4);
    EXPECT_EQ(Str(out), u"dflt");
    EXPECT_EQ(CfgIniImageGetString(u"Nope", u"defaultlong", out, 8, s.body, &off), 7);
    EXPECT_EQ(Str(out), u"default");
    // A value longer than capacity - 1 is cut.
    off = 0;
    EXPECT_EQ(CfgIniImageGetString(u"Beta", u"", out, 3, s.body, &off), 2);
    EXPECT_EQ(Str(out), u"tw");
    // A null body: default, offset 0.
    off = 9;
    EXPECT_EQ(CfgIniImageGetString(u"Beta", u"d", out, 8, nullptr, &off), 1);
    EXPECT_EQ(off, 0u);
    // Integers.
    off = 0;
    EXPECT_EQ(CfgIniImageGetInt(u"Num", -1, s.body, &off), 12);
    EXPECT_EQ(CfgIniImageGetInt(u"Empty", -1, s.body, &off), -1);
    EXPECT_EQ(CfgIniImageGetInt(u"Nope", 42, s.body, &off), 42);
}

TEST(IniImage, LineFeedOnlyFilesYieldEveryValue) {
    const char text[] = "[S]\nA=1\nB=2\nC=3\n";
    Lookup s(text, u"S");
    EXPECT_EQ(s.Get(u"A"), u"1");
    EXPECT_EQ(s.Get(u"B"), u"2"); // found after the wrap
    EXPECT_EQ(s.Get(u"C"), u"3");
    EXPECT_EQ(s.Get(u"A"), u"1");
}

TEST(IniImage, LineHelpers) {
    const char text[] = "ab\ncd";
    EXPECT_EQ(CfgNextLine(text), text + 3);
    EXPECT_EQ(CfgNextLine(text + 3), text + 5);
    DWORD count = 0;
    EXPECT_EQ(CfgNextLineCounted(text, &count), text + 3);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(CfgNextLineCounted(text + 3, &count), text + 6);
    EXPECT_EQ(count, 3u); // the zero is counted
    char out[4];
    EXPECT_EQ(CfgCopyIniValue(out, "value\r\n", 4), 3);
    EXPECT_EQ(std::string(out), "val");
    EXPECT_EQ(CfgCopyIniValue(out, "v", 0), 0);
    DWORD length = 0;
    const char doc[] = "[a]\r\nx=1\r\n[B]\r\ny=2\r\n\r\n[c]\r\n";
    const char* at = CfgLocateSectionText("b", doc, sizeof doc - 1, &length);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(std::string(at, length), "[B]\r\ny=2\r\n\r\n");
    EXPECT_EQ(CfgLocateSectionText("d", doc, sizeof doc - 1, &length), nullptr);
    WCHAR name[] = u"[x]]";
    EXPECT_EQ(Str(CfgSanitizeSectionName(name)), u",x,,");
    EXPECT_EQ(CfgSanitizeSectionName(nullptr), nullptr);
}

TEST(IniImage, SectionBufferIsBoundedByItsSize) {
    std::vector<char> buffer(kCfgIniWriteBufferSize, 0);
    DWORD length = 0;
    ASSERT_TRUE(CfgIniBufferAddSection(&length, u"Printer,1,", buffer.data()));
    ASSERT_TRUE(CfgIniBufferAddKey(&length, u"Alpha", u"1", buffer.data()));
    ASSERT_TRUE(CfgIniBufferAddKey(&length, u"Empty", u"", buffer.data()));
    ASSERT_TRUE(CfgIniBufferAddKey(&length, u"", u"ignored", buffer.data()));
    EXPECT_EQ(std::string(buffer.data(), length), "[Printer,1,]\r\nAlpha=1\r\nEmpty=\r\n");
    EXPECT_FALSE(CfgIniBufferAddKey(&length, nullptr, u"x", buffer.data()));
    // Fill to the end: the line that does not fit is refused whole.
    Str big(1000, u'v');
    DWORD before = 0;
    BOOL ok = TRUE;
    while (ok) {
        before = length;
        ok = CfgIniBufferAddKey(&length, u"K", big.c_str(), buffer.data());
    }
    EXPECT_EQ(length, before);
    EXPECT_LE(length, kCfgIniWriteBufferSize);
    EXPECT_GT(length + 1005, kCfgIniWriteBufferSize);
}

class IniFileTest : public zelp::test::ConfigTest {
  protected:
    std::string Rewrite(const std::string& before, const char16_t* section,
                        const std::string& text) {
        Plant(u"C:\\ini\\s.zst", before);
        EXPECT_TRUE(CfgRewriteIniSection(nullptr, u"C:\\ini\\s.zst", section, text.data(),
                                         static_cast<DWORD>(text.size())));
        return zelp::test::ReadHostFile(machine.Host(u"C:\\ini\\s.zst"));
    }
};

TEST_F(IniFileTest, RewriteKeepsTheRestByteForByte) {
    const std::string doc = "[A]\r\na=1\r\n[B]\r\nb=2\r\n[C]\r\nc=3\r\n";
    const std::string next = "[B]\r\nb=9\r\n";
    struct Case {
        const char* what;
        std::string before;
        const char16_t* section;
        std::string text;
        std::string after;
    };
    const Case cases[] = {
        // A changed section is replaced where it stands (the name is matched
        // without regard to case); the others keep their places.
        {"changed, in the middle", doc, u"b", next, "[A]\r\na=1\r\n" + next + "[C]\r\nc=3\r\n"},
        {"changed, first", doc, u"A", "[A]\r\n", "[A]\r\n[B]\r\nb=2\r\n[C]\r\nc=3\r\n"},
        {"changed, last without a line end", "[A]\r\na=1\r\n[B]\r\nb=2", u"B", next,
         "[A]\r\na=1\r\n" + next},
        // The blank lines that end a section stay after it.
        {"changed, blank lines after", "[A]\r\na=1\r\n\r\n[B]\r\nb=2\r\n", u"A", "[A]\r\na=5\r\n",
         "[A]\r\na=5\r\n\r\n[B]\r\nb=2\r\n"},
        // A new section goes in front of the first one.
        {"new", doc, u"Z", "[Z]\r\nz=0\r\n", "[Z]\r\nz=0\r\n" + doc},
        {"new, empty file", "", u"Z", "[Z]\r\n", "[Z]\r\n"},
        // Lines before the first header belong to no section, before and after.
        {"new, lines before the first header", "pre\r\n[B]\r\nb=1\r\n", u"Z", "[Z]\r\n",
         "pre\r\n[Z]\r\n[B]\r\nb=1\r\n"},
        {"new, only a line without end", "pre", u"Z", "[Z]\r\n", "pre\r\n[Z]\r\n"},
        {"changed, lines before the first header", "pre\r\n[B]\r\nb=1\r\n", u"B", next,
         "pre\r\n" + next},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Rewrite(c.before, c.section, c.text), c.after) << c.what;
    }
    EXPECT_EQ(Rewrite(doc, u"b", next), "[A]\r\na=1\r\n" + next + "[C]\r\nc=3\r\n");

    // Reading the file back through the image.
    char* image = CfgOpenIniImage(u"C:\\ini\\s.zst", FALSE);
    ASSERT_NE(image, nullptr);
    DWORD off = 0;
    WCHAR out[8];
    CfgIniImageGetString(u"b", u"", out, 8, CfgIniImageFindSection(u"B", image), &off);
    EXPECT_EQ(Str(out), u"9");
    CfgFreeIniImage(image);
    EXPECT_EQ(CfgOpenIniImage(u"relative.zst", FALSE), nullptr);
    // A missing file is created empty; the large-only flag refuses small files.
    char* empty = CfgOpenIniImage(u"C:\\ini\\new.zst", FALSE);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], 0);
    CfgFreeIniImage(empty);
    EXPECT_EQ(CfgOpenIniImage(u"C:\\ini\\s.zst", TRUE), nullptr);
}

// A file that starts with a byte-order mark is read in its encoding: its
// first section is found behind the mark, and its text reads as the
// machine's code page holds it, a character it cannot hold as its default
// character, never the encoding's bytes taken one by one.
TEST_F(IniFileTest, AMarkedFileReadsInItsEncoding) {
    // [A] / name=ユーザー / [B] / n=2
    const std::string utf8 = "\xEF\xBB\xBF[A]\r\nname=\xE3\x83\xA6\xE3\x83\xBC\xE3\x82\xB6"
                             "\xE3\x83\xBC\r\n[B]\r\nn=2\r\n";
    std::string utf16 = "\xFF\xFE";
    for (char16_t c : std::u16string(u"[A]\r\nname=\u30E6\u30FC\u30B6\u30FC\r\n[B]\r\nn=2\r\n")) {
        utf16 += static_cast<char>(c & 0xFF);
        utf16 += static_cast<char>(c >> 8);
    }
    const struct {
        const char* what;
        const std::string& bytes;
        std::uint32_t codePage;
        const char16_t* name;
    } cases[] = {
        {"UTF-8, Japanese machine", utf8, 932, u"\u30E6\u30FC\u30B6\u30FC"},
        {"UTF-16, Japanese machine", utf16, 932, u"\u30E6\u30FC\u30B6\u30FC"},
        {"UTF-8, English machine", utf8, 1252, u"????"},
        {"UTF-16, English machine", utf16, 1252, u"????"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zelp::platform::MachineFacts facts;
        facts.codePage = c.codePage;
        machine.SetFacts(facts);
        Plant(u"C:\\ini\\marked.zst", c.bytes);
        char* image = CfgOpenIniImage(u"C:\\ini\\marked.zst", FALSE);
        ASSERT_NE(image, nullptr);
        DWORD off = 0;
        WCHAR out[16] = {};
        CfgIniImageGetString(u"name", u"<none>", out, 16, CfgIniImageFindSection(u"A", image),
                             &off);
        EXPECT_EQ(Str(out), c.name);
        off = 0;
        EXPECT_EQ(CfgIniImageGetInt(u"n", 0, CfgIniImageFindSection(u"B", image), &off), 2);
        CfgFreeIniImage(image);
    }
    machine.SetFacts(zelp::platform::MachineFacts{});
}

TEST_F(IniFileTest, FailedRewriteLeavesTheFileWhole) {
    const std::string doc = "[A]\r\na=1\r\n";
    Plant(u"C:\\ini\\s.zst", doc);
    WorkArea work{};
    SettingContext ctx{};
    ctx.work = &work;
    const std::string text = "[A]\r\na=2\r\n";
    // A read-only file cannot be replaced: nothing changes, no temporary file stays.
    ASSERT_TRUE(SetFileAttributesW(u"C:\\ini\\s.zst", FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(CfgRewriteIniSection(&ctx, u"C:\\ini\\s.zst", u"A", text.data(),
                                      static_cast<DWORD>(text.size())));
    EXPECT_NE(work.fileLoadStatus, 0u);
    EXPECT_EQ(zelp::test::ReadHostFile(machine.Host(u"C:\\ini\\s.zst")), doc);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(u"C:\\ini\\*.tmp", &data);
    EXPECT_EQ(find, INVALID_HANDLE_VALUE);
    if (find != INVALID_HANDLE_VALUE) {
        FindClose(find);
    }
    ASSERT_TRUE(SetFileAttributesW(u"C:\\ini\\s.zst", FILE_ATTRIBUTE_NORMAL));
    work.fileLoadStatus = 0;
    // The folder refuses new files: the temporary file cannot be created.
    std::string folder = machine.Host(u"C:\\ini");
    chmod(folder.c_str(), 0555);
    if (access(folder.c_str(), W_OK) == 0) {
        chmod(folder.c_str(), 0755);
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    }
    EXPECT_FALSE(CfgRewriteIniSection(&ctx, u"C:\\ini\\s.zst", u"A", text.data(),
                                      static_cast<DWORD>(text.size())));
    EXPECT_NE(work.fileLoadStatus, 0u);
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(zelp::test::ReadHostFile(machine.Host(u"C:\\ini\\s.zst")), doc);
}

} // namespace

} // namespace ini_image_test
