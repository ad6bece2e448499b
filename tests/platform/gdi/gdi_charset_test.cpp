/*
 * Checks TranslateCharsetInfo, which finds one character set record from any of several keys: code
 * page, character set, font signature bit or locale. A single table drives the first three lookups
 * and expects them to agree on the same row. Further tests cover keys that must be refused and
 * locales that resolve to their ANSI code page. The locale cases run on a machine fixture, the
 * others as plain tests.
 */
#include "platform/gdi/gdi_charset.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

namespace gdi_charset_test {

namespace {

// Carries a plain number in the pointer parameter, as the API expects for every source used here
// except TCI_SRCFONTSIG, which reads real memory.
DWORD* Value(UINT_PTR value) {
    return reinterpret_cast<DWORD*>(value);
}

TEST(GdiCharset, CodePagesAndCharacterSets) {
    struct Case {
        UINT charset;
        UINT codePage;
        DWORD csb;
    } cases[] = {
        {ANSI_CHARSET, 1252, 1u << 0},       {EASTEUROPE_CHARSET, 1250, 1u << 1},
        {RUSSIAN_CHARSET, 1251, 1u << 2},    {GREEK_CHARSET, 1253, 1u << 3},
        {TURKISH_CHARSET, 1254, 1u << 4},    {HEBREW_CHARSET, 1255, 1u << 5},
        {ARABIC_CHARSET, 1256, 1u << 6},     {BALTIC_CHARSET, 1257, 1u << 7},
        {VIETNAMESE_CHARSET, 1258, 1u << 8}, {THAI_CHARSET, 874, 1u << 16},
        {SHIFTJIS_CHARSET, 932, 1u << 17},   {GB2312_CHARSET, 936, 1u << 18},
        {HANGEUL_CHARSET, 949, 1u << 19},    {CHINESEBIG5_CHARSET, 950, 1u << 20},
        {JOHAB_CHARSET, 1361, 1u << 21},     {SYMBOL_CHARSET, 42, 1u << 31},
    };
    for (const Case& c : cases) {
        CHARSETINFO info;
        ASSERT_TRUE(TranslateCharsetInfo(Value(c.codePage), &info, TCI_SRCCODEPAGE)) << c.codePage;
        EXPECT_EQ(info.ciCharset, c.charset);
        EXPECT_EQ(info.ciACP, c.codePage);
        EXPECT_EQ(info.fs.fsCsb[0], c.csb);
        EXPECT_EQ(info.fs.fsCsb[1], 0u);

        ASSERT_TRUE(TranslateCharsetInfo(Value(c.charset), &info, TCI_SRCCHARSET)) << c.charset;
        EXPECT_EQ(info.ciACP, c.codePage);

        // The signature is passed by address as two DWORDs, with the code page bit in the first.
        DWORD signature[2] = {c.csb, 0};
        ASSERT_TRUE(TranslateCharsetInfo(signature, &info, TCI_SRCFONTSIG)) << c.csb;
        EXPECT_EQ(info.ciCharset, c.charset);
    }
}

TEST(GdiCharset, Refusals) {
    CHARSETINFO info{};
    // 1252 + 0x10000 keeps 1252 in its low 16 bits, so a lookup that truncated the key to a WORD
    // would wrongly accept it.
    for (UINT_PTR codePage : {0u, 437u, 65001u, 1252u + 0x10000u}) {
        // Cleared each time so that the error checked below comes from this call and not an
        // earlier pass.
        SetLastError(0);
        EXPECT_FALSE(TranslateCharsetInfo(Value(codePage), &info, TCI_SRCCODEPAGE)) << codePage;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    EXPECT_FALSE(TranslateCharsetInfo(Value(DEFAULT_CHARSET), &info, TCI_SRCCHARSET));
    EXPECT_FALSE(TranslateCharsetInfo(Value(1252), nullptr, TCI_SRCCODEPAGE));
    EXPECT_FALSE(TranslateCharsetInfo(Value(1252), &info, 0));
    EXPECT_FALSE(TranslateCharsetInfo(nullptr, &info, TCI_SRCFONTSIG));
    // Bit 12 belongs to no row of the table above, so a nonzero signature alone is not enough.
    DWORD reserved[2] = {1u << 12, 0};
    EXPECT_FALSE(TranslateCharsetInfo(reserved, &info, TCI_SRCFONTSIG));
}

class GdiCharsetLocale : public zelp::test::MachineTest {};

TEST_F(GdiCharsetLocale, LocalesGiveTheirAnsiCodePage) {
    CHARSETINFO info{};
    ASSERT_TRUE(TranslateCharsetInfo(Value(0x0419), &info, TCI_SRCLOCALE));
    EXPECT_EQ(info.ciCharset, RUSSIAN_CHARSET);
    EXPECT_EQ(info.ciACP, 1251u);
    // Both halves hold 0x0411, Japanese; the value still resolves to code page 932's character
    // set, as a full 32-bit key.
    ASSERT_TRUE(TranslateCharsetInfo(Value(0x04110411), &info, TCI_SRCLOCALE));
    EXPECT_EQ(info.ciCharset, SHIFTJIS_CHARSET);
    ASSERT_TRUE(TranslateCharsetInfo(Value(0x0409), &info, TCI_SRCLOCALE));
    EXPECT_EQ(info.ciACP, 1252u);
}

} // namespace

} // namespace gdi_charset_test
