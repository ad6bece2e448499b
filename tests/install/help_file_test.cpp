// The help file a package installs: the one of the machine's interface
// language, else the English one, else the first.
#include "install/inst_help_file.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(HelpFileTest, TheMachinesLanguageChoosesAmongThePackagesHelpFiles) {
    const std::vector<const WCHAR*> sample = {u"ZLP186US.HLP", u"ZLP186JP.HLP"};
    const std::vector<const WCHAR*> japaneseFirst = {u"zlp186jp.hlp", u"zlp186us.hlp"};
    const std::vector<const WCHAR*> noEnglish = {u"ZLP186GM.HLP", u"ZLP186FR.HLP"};
    const std::vector<const WCHAR*> chinese = {u"ZLP186US.HLP", u"ZLP186CS.HLP", u"ZLP186CT.HLP"};
    struct Case {
        const std::vector<const WCHAR*>* names;
        LANGID language;
        INT chosen;
    } const cases[] = {
        {&sample, 0x0409, 0},        // English (United States)
        {&sample, 0x0809, 0},        // English (United Kingdom): the primary language
        {&sample, 0x0411, 1},        // Japanese
        {&japaneseFirst, 0x0409, 1}, // the letters in any case
        {&japaneseFirst, 0x0411, 0},
        {&sample, 0x0407, 0},    // German: none of its own, the English one
        {&sample, 0x0000, 0},    // no language at all
        {&noEnglish, 0x0410, 0}, // Italian, and no English one: the first
        {&noEnglish, 0x040C, 1}, // French
        {&chinese, 0x0804, 1},   // Chinese (PRC): simplified
        {&chinese, 0x0404, 2},   // Chinese (Taiwan): traditional
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "language 0x" << std::hex << c.language);
        EXPECT_EQ(
            InstChooseHelpFile(c.names->data(), static_cast<INT>(c.names->size()), c.language),
            c.chosen);
    }
    EXPECT_EQ(InstChooseHelpFile(sample.data(), 0, 0x0411), -1);
    EXPECT_EQ(InstChooseHelpFile(nullptr, 2, 0x0411), -1);
}

TEST(HelpFileTest, DriverLanguageOfAnInterfaceLanguage) {
    EXPECT_EQ(InstDriverLanguageOf(0x0411), 0);  // jp
    EXPECT_EQ(InstDriverLanguageOf(0x0409), 1);  // us
    EXPECT_EQ(InstDriverLanguageOf(0x0407), 4);  // gm
    EXPECT_EQ(InstDriverLanguageOf(0x0404), 17); // ct
    EXPECT_EQ(InstDriverLanguageOf(0x0804), 16); // cs
    EXPECT_EQ(InstDriverLanguageOf(0x0425), 1);  // Estonian: not in the table, "us"
}

} // namespace
