/*
 * Checks how Windows character sets and code pages become the driver's own codes, first through
 * the plain conversions and then through the setting items filled from the machine's ANSI code
 * page. Code 0 stands for anything without a driver code.
 */
#include "settings/charset.h"
#include "settings/item_access.h"
#include "tests/settings/predicates_fixture.h"
#include "tests/support/test_machine.h"

namespace charset_test {

namespace {

TEST(Charset, DriverCodesOfTheCharacterSets) {
    struct Case {
        DWORD charset;
        DWORD code;
    } cases[] = {
        {128, 1},  {0, 2},    {238, 3}, {161, 4},  {204, 5},  {162, 6},
        {186, 7},  {134, 8},  {136, 9}, {177, 10}, {178, 11}, {222, 12},
        {130, 13}, {129, 13}, {2, 0},   {163, 0},  {255, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StgCharsetToDriverCode(c.charset), c.code) << c.charset;
    }
    EXPECT_EQ(StgCodePageToDriverCode(1252), 2u);
    EXPECT_EQ(StgCodePageToDriverCode(1251), 5u);
    EXPECT_EQ(StgCodePageToDriverCode(932), 1u);
    EXPECT_EQ(StgCodePageToDriverCode(1258), 0u);  // Vietnamese: not listed
    EXPECT_EQ(StgCodePageToDriverCode(65001), 0u); // no character set
}

class SystemCharset : public zelp::test::MachineTest {
  protected:
    void CodePage(std::uint32_t codePage) {
        // Starts from default facts each time, so only the code page differs between steps.
        zelp::platform::MachineFacts facts;
        facts.codePage = codePage;
        machine.SetFacts(facts);
    }
    std::unique_ptr<PredicateFixture> fixture = std::make_unique<PredicateFixture>();
    // Initialised from fixture, so it must stay declared after it.
    SettingContext* ctx = &fixture->ctx;
};

TEST_F(SystemCharset, ItemsFollowTheAnsiCodePage) {
    CodePage(1251);
    // The argument is a bit mask: 1 selects the user name item, 2 the password item, and 3 both.
    StgSetAuthCharsets(ctx, 3);
    EXPECT_EQ(fixture->Get(kAuthUserNameCharsetItem), 5);
    EXPECT_EQ(fixture->Get(kAuthPasswordCharsetItem), 5);
    StgSetItemToSystemCharset(ctx, kCharsetItem);
    EXPECT_EQ(fixture->Get(kCharsetItem), 5);

    CodePage(1252);
    StgSetAuthCharsets(ctx, 1);
    EXPECT_EQ(fixture->Get(kAuthUserNameCharsetItem), 2);
    EXPECT_EQ(fixture->Get(kAuthPasswordCharsetItem), 5); // not asked for
    StgSetAuthCharsets(ctx, 2);
    EXPECT_EQ(fixture->Get(kAuthPasswordCharsetItem), 2);

    CodePage(65001);
    StgSetItemToSystemCharset(ctx, kCharsetItem);
    // The item held 5 from the first step, so 0 proves that an unlisted code page overwrites the
    // old value.
    EXPECT_EQ(fixture->Get(kCharsetItem), 0);
}

} // namespace

} // namespace charset_test
