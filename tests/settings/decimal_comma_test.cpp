#include "settings/decimal_comma.h"
#include "tests/settings/predicates_fixture.h"

#include <string>

namespace decimal_comma_test {

namespace {

using DecimalComma = PredicateTest;

TEST(DecimalCommaText, CommaDecimalsStopAtTheParenthesis) {
    struct Case {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {u"1.5 (2.5)", u"1.5 (2,5)"}, {u"1.5", u"1,5"}, {u"1.2.3", u"1,2,3"},
        {u"(1.5", u"(1,5"},           {u"", u""},       {u"x (", u"x ("},
    };
    for (const Case& c : cases) {
        std::u16string text = c.in;
        StgCommaDecimals(text.data());
        EXPECT_EQ(text, c.out);
    }
    StgCommaDecimals(nullptr);
}

TEST_F(DecimalComma, FollowsTheInterfaceLanguage) {
    for (DWORD language = 0; language < 20; ++language) {
        Set(SettingItem::zdmLanguageID, language);
        EXPECT_EQ(StgUsesCommaDecimal(ctx), language >= 2 && language <= 15 ? 1 : 0) << language;
    }
}

} // namespace

} // namespace decimal_comma_test
