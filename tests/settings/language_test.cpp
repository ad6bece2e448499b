#include <gtest/gtest.h>

#include <string>

#include "settings/language.h"

namespace language_test {

namespace {

std::u16string S(const char16_t* t) {
    return t ? std::u16string(t) : std::u16string(u"<null>");
}

TEST(Language, FromLcidAndLangId) {
    struct Case {
        LCID lcid;
        std::uint16_t code;
    };
    const Case cases[] = {
        {0x0404, 17},     // Chinese, Taiwan
        {0x0804, 16},     // Chinese, PRC
        {0x0C04, 0xFFFF}, // sublanguage 3: no record names it
        {0x0409, 0xFFFF}, // English records only match a request without a sublanguage
        {0x0011, 0},      // Japanese, sublanguage 0
        {0x0019, 15},     // Russian, sublanguage 0
        {0x0004, 16},     // Chinese without a sublanguage: the first Chinese record
        {0x0401, 0xFFFF}, // Arabic: not listed
        {0x0000, 0xFFFF}, {0x00010412, 0xFFFF}, // sort bits do not help: Korean with sublanguage 1
        {0x00010012, 18},                       // sort id above the language id is ignored
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StgLanguageFromLcid(c.lcid), c.code) << std::hex << c.lcid;
    }
    EXPECT_EQ(StgLanguageFromLangId(9, 0), 1);
    EXPECT_EQ(StgLanguageFromLangId(4, 1), 17);
    EXPECT_EQ(StgLanguageFromLangId(4, 2), 16);
    EXPECT_EQ(StgLanguageFromLangId(0x3FF, 0), 0xFFFF);
}

TEST(Language, ToLangId) {
    std::uint16_t sub = 99;
    EXPECT_EQ(StgLanguageToLangIdEx(17, &sub), 0x04);
    EXPECT_EQ(sub, 1);
    EXPECT_EQ(StgLanguageToLangIdEx(4, &sub), 0x07);
    EXPECT_EQ(sub, 0);
    sub = 99;
    EXPECT_EQ(StgLanguageToLangIdEx(0x0100 + 6, &sub), 0x0C); // low byte of the code
    EXPECT_EQ(sub, 0);
    sub = 99;
    EXPECT_EQ(StgLanguageToLangIdEx(40, &sub), 0);
    EXPECT_EQ(sub, 0);
    EXPECT_EQ(StgLanguageToLangId(15), 0x19);
    EXPECT_EQ(StgLanguageToLangIdEx(16, nullptr), 0x04);
}

TEST(Language, TwoLetterCodes) {
    EXPECT_EQ(StgLanguageFromCode2(u"FR"), 6);
    EXPECT_EQ(StgLanguageFromCode2(u"jp"), 0);
    EXPECT_EQ(StgLanguageFromCode2(u"xx"), 1);
    EXPECT_EQ(StgLanguageFromCode2(u"f"), 1);
    EXPECT_EQ(StgLanguageFromCode2(u"fra"), 1);
    EXPECT_EQ(StgLanguageFromCode2(nullptr), 1);
    EXPECT_EQ(S(StgNormalizeCode2(u"Fr")), u"fr");
    EXPECT_EQ(S(StgNormalizeCode2(u"CT")), u"ct");
    EXPECT_EQ(S(StgNormalizeCode2(u"zz")), u"us");
    EXPECT_EQ(S(StgNormalizeCode2(nullptr)), u"us");
    EXPECT_EQ(S(StgLanguageToCode2(15)), u"ru");
    EXPECT_EQ(S(StgLanguageToCode2(19)), u"us");
    EXPECT_EQ(S(StgLanguageToCode2(0xFFFF)), u"us");
    EXPECT_TRUE(StgIsKnownLanguage(18));
    EXPECT_FALSE(StgIsKnownLanguage(19));
    EXPECT_FALSE(StgIsKnownLanguage(0xFFFF));
}

TEST(Language, FromFileName) {
    struct Case {
        const char16_t* name;
        std::uint16_t code;
        const char16_t* code2;
    };
    const Case cases[] = {
        {u"abc207us.hlp", 1, u"us"},
        {u"abc207gm.hlp", 4, u"gm"},
        {u"C:\\Drivers\\ZELP\\abc207FR.chm", 6, u"fr"},
        {u"abc207xx.hlp", 1, u"us"},        // unknown code
        {u"abc207gm", 1, u"us"},            // no dot
        {u"C:\\help.gm\\abc207", 1, u"us"}, // the only dot is in a folder name
        {u"C:\\help.us\\abc207jp.hlp", 0, u"jp"},
        {u"C:/help/abc207dt.hlp", 9, u"dt"}, // forward slashes
        {u"g.hlp", 1, u"us"},                // one character before the dot
        {u".hlp", 1, u"us"},
        {u"C:\\x\\k.hlp", 1, u"us"}, // must not read before the file name
        {u"kr.hlp", 18, u"kr"},
        {u"a.cs.b.chm", 1, u"us"}, // the last dot counts: "cs" stands before an earlier one
        {u"abc.ru.chm", 15, u"ru"},
        {u"", 1, u"us"},
        {nullptr, 1, u"us"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StgLanguageFromFileName(c.name), c.code) << (c.name ? "" : "null");
        EXPECT_EQ(S(StgCode2FromFileName(c.name)), c.code2);
    }
}

TEST(Language, TableShape) {
    int n = 0;
    const LanguageRecord* r = StgGetLanguageTable();
    for (; r->code != kLanguageNotFound; ++r)
        ++n;
    EXPECT_EQ(n, 19);
    EXPECT_EQ(StgGetLanguageTable()[0].code, 0);
    EXPECT_EQ(StgGetLanguageTable()[18].code, 15); // Russian comes last
}

} // namespace

} // namespace language_test
