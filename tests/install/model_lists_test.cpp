// The model data a set-up takes beside the printer information: the chapter
// limits of the model's section and the stamps of the model's other
// languages.
#include "config/cfg_language.h"
#include "config/cfg_model_ini.h"
#include "config/cfg_printer_info.h"
#include "install/inst_model_lists.h"
#include "tests/install/install_fixture.h"

#include <gtest/gtest.h>

namespace inst_model_lists_test {

namespace {

using zelp::test::InstallTest;

constexpr SettingItem kChapterMax = SettingItem::wdmChapterMax;
constexpr SettingItem kChapterTrayMax = SettingItem::wdmChapterTrayMax;
constexpr SettingItem kLanguage = SettingItem::zdmLanguageID;
constexpr LONG_PTR kJapanese = 0; // driver language code of "jp"
constexpr LONG_PTR kEnglish = 1;  // "us"

class ModelListsTest : public InstallTest {
  protected:
    void SetUp() override {
        InstallTest::SetUp();
        // The sections follow the context's language item, as in a printer.
        CfgSetLanguageCodeForTest(nullptr);
        Set(kLanguage, kEnglish);
        driver = N(CfgGetDriverName(ctx));
    }
    // The model ini with [Models] naming this driver's model "ZLP186" and
    // the given text after it.
    void PlantModel(const std::string& more) {
        Plant(kModelIni, "[Models]\r\n" + driver + "=ZLP186\r\n" + more);
    }
    std::string driver;
};

struct LimitCase {
    const char* name;
    const char* model;          // the model's section, after [ZLP186]
    const char* printer;        // the printer's section before
    const char16_t* max;        // "ChapterMax" of the printer after
    const char16_t* trays;      // "ChapterTrayMax" of the printer after
    LONG_PTR maxItem, trayItem; // items 994 and 995 after
    BOOL result;
};

const LimitCase kLimitCases[] = {
    {"model_values", "ChapterMax=100\r\nChapterTrayMax=3\r\n", "", u"100", u"3", 100, 3, TRUE},
    // More than a page list holds, more trays than the use-tray items.
    {"bounded", "ChapterMax=2000\r\nChapterTrayMax=12\r\n", "", u"511", u"8", 511, 8, TRUE},
    // A key the model does not give keeps the printer's.
    {"model_gives_one", "ChapterTrayMax=2\r\n", "ChapterMax=40\r\n", u"40", u"2", 0, 2, TRUE},
    {"model_gives_none", "", "ChapterMax=40\r\nChapterTrayMax=1\r\n", u"40", u"1", 0, 0, FALSE},
    // A negative or unreadable value is no value.
    {"negative", "ChapterMax=-5\r\nChapterTrayMax=x\r\n", "", u"<missing>", u"0", 0, 0, TRUE},
};

class ChapterLimits : public ModelListsTest, public testing::WithParamInterface<LimitCase> {};

TEST_P(ChapterLimits, ComeFromTheModelsSection) {
    const LimitCase& c = GetParam();
    PlantModel(std::string("[ZLP186]\r\n") + c.model);
    Plant(kDriverIni, std::string("[Office]\r\n") + c.printer);
    EXPECT_EQ(InstApplyChapterLimits(ctx), c.result);
    EXPECT_EQ(Ini(u"Office", u"ChapterMax"), c.max);
    EXPECT_EQ(Ini(u"Office", u"ChapterTrayMax"), c.trays);
    EXPECT_EQ(Get(kChapterMax), c.maxItem);
    EXPECT_EQ(Get(kChapterTrayMax), c.trayItem);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChapterLimits, testing::ValuesIn(kLimitCases),
                         [](const testing::TestParamInfo<LimitCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ModelListsTest, ChapterLimitsNeedTheModelKey) {
    Plant(kModelIni, "[Models]\r\nOther Driver=ZLP186\r\n[ZLP186]\r\nChapterMax=100\r\n");
    EXPECT_EQ(InstApplyChapterLimits(ctx), FALSE);
    EXPECT_EQ(Ini(u"Office", u"ChapterMax"), u"<missing>");
}

// A stamp of the model's Japanese list.
std::string JapaneseStamp(int i, const std::string& text) {
    return "[Stamp" + std::to_string(i) + "jp]\r\nzdmWmKind=1\r\nzdmWmID=" + std::to_string(i) +
           "\r\nwdmWmChar=" + text + "\r\nwdmWmCharName=" + text +
           "\r\nwdmWmFontName=Arial\r\nwdmWmFontPoint=72\r\nwdmWmAngle=45\r\nwdmWmDensity=30\r\n";
}

TEST_F(ModelListsTest, OtherLanguagesGetTheModelsStamps) {
    PlantModel("[us]\r\nStampCount=0\r\n[jp]\r\nStampCount=2\r\n" + JapaneseStamp(0, "A") +
               JapaneseStamp(1, "B") + "[gm]\r\nStampCount=0\r\n");
    Plant(kDriverIni, "[Office]\r\n");
    EXPECT_EQ(InstRepairListsOfOtherLanguages(ctx), 1);
    EXPECT_EQ(Ini(u"jp", u"StampCount"), u"2");
    EXPECT_EQ(Ini(u"Stamp0jp", u"wdmWmChar"), u"A");
    EXPECT_EQ(Ini(u"Stamp1jp", u"wdmWmChar"), u"B");
    EXPECT_EQ(Ini(u"Stamp1jp", u"wdmWmFontName"), u"Arial");
    // No language without stamps in the model got a list.
    EXPECT_EQ(Ini(u"gm", u"StampCount"), u"<missing>");
    // The context's language is as before.
    EXPECT_EQ(Get(kLanguage), kEnglish);
    EXPECT_EQ(std::u16string(CfgGetLanguageSection(ctx)), u"us");
}

// A stored entry of another language keeps what it holds; a list shorter
// than the model's is completed from the model, as in its own set-up.
TEST_F(ModelListsTest, AStoredEntryOfAnotherLanguageIsKept) {
    PlantModel("[jp]\r\nStampCount=2\r\n" + JapaneseStamp(0, "A") + JapaneseStamp(1, "B"));
    Plant(kDriverIni, "[jp]\r\nStampCount=1\r\n" + JapaneseStamp(0, "MINE"));
    EXPECT_EQ(InstRepairListsOfOtherLanguages(ctx), 1);
    EXPECT_EQ(Ini(u"jp", u"StampCount"), u"2");
    EXPECT_EQ(Ini(u"Stamp0jp", u"wdmWmChar"), u"MINE");
    EXPECT_EQ(Ini(u"Stamp1jp", u"wdmWmChar"), u"B");
}

// A stamp of the model's list of a language, in a model ini of UTF-8.
std::string ModelStamp(int i, const std::string& language, const std::string& text,
                       const std::string& font) {
    return "[Stamp" + std::to_string(i) + language +
           "]\r\nzdmWmKind=1\r\nzdmWmID=" + std::to_string(i) + "\r\nwdmWmChar=" + text +
           "\r\nwdmWmCharName=" + text + "\r\nwdmWmFontName=" + font + "\r\n";
}

// An English machine's code page cannot hold the Japanese stamps of a model
// ini in UTF-8: its Japanese list gets the English stamps instead of texts
// it would garble.  (A Japanese machine keeps them as they are: the
// Japanese machine's journey.)
TEST_F(ModelListsTest, StampTextsTheCodePageCannotHoldGiveWayToTheEnglishOnes) {
    Plant(kModelIni, "\xEF\xBB\xBF[Models]\r\n" + driver + "=ZLP186\r\n[us]\r\nStampCount=2\r\n" +
                         ModelStamp(0, "us", "CONFIDENTIAL", "Arial") +
                         ModelStamp(1, "us", "DRAFT", "Arial") + "[jp]\r\nStampCount=2\r\n" +
                         ModelStamp(0, "jp", "\xE7\xA4\xBE\xE5\xA4\x96\xE7\xA7\x98", "Gothic") +
                         ModelStamp(1, "jp", "\xE4\xB8\x8B\xE6\x9B\xB8\xE3\x81\x8D", "Gothic"));
    Plant(kDriverIni, "[Office]\r\n");
    EXPECT_EQ(InstRepairListsOfOtherLanguages(ctx), 1);
    EXPECT_EQ(Ini(u"jp", u"StampCount"), u"2");
    EXPECT_EQ(Ini(u"Stamp0jp", u"wdmWmChar"), u"CONFIDENTIAL");
    EXPECT_EQ(Ini(u"Stamp1jp", u"wdmWmCharName"), u"DRAFT");
    EXPECT_EQ(Ini(u"Stamp1jp", u"wdmWmFontName"), u"Arial");
    EXPECT_EQ(Get(kLanguage), kEnglish);
    EXPECT_EQ(std::u16string(CfgGetLanguageSection(ctx)), u"us");
}

TEST_F(ModelListsTest, TheOwnLanguageIsLeftToTheSetUp) {
    Set(kLanguage, kJapanese);
    PlantModel("[jp]\r\nStampCount=1\r\n" + JapaneseStamp(0, "A"));
    Plant(kDriverIni, "[Office]\r\n");
    EXPECT_EQ(InstRepairListsOfOtherLanguages(ctx), 0);
    EXPECT_EQ(Ini(u"jp", u"StampCount"), u"<missing>");
    EXPECT_EQ(Get(kLanguage), kJapanese);
}

} // namespace

} // namespace inst_model_lists_test
