// Every paper type a sample offers, in every list (the document sheet's,
// the trays', the covers', the mark paper's and the chapters'): the text the
// user reads in English and in Japanese and the name the printer is sent
// mean the same paper, the one the stored value stands for.
#include "build_paths.h"
#include "settings/vocab_lookup.h"
#include "tests/support/test_machine.h"
#include "tests/ui/ui_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>

using namespace zelp::ui_test;

namespace ui_media_names_test {

namespace {

// What each stored paper-type value means, and the name a peer speaks for it.
struct MediaMeaning {
    const char* keyword;
    const char* en;
    const char* jp;
};
const std::map<int, MediaMeaning> kMeanings = {
    {1, {"PLAIN", "Plain", "普通紙"}},
    {2, {"TRANSPARENCY", "Transparency", "OHPフィルム"}},
    {257, {"THICK", "Thick", "厚紙"}},
    {258, {"SPECIAL", "Special", "特殊紙"}},
    {260, {"RECYCLED", "Recycled", "再生紙"}},
    {262, {"LABELS", "Labels", "ラベル紙"}},
    {263, {"TRANSLUCENT", "Translucent", "トレーシングペーパー"}},
    {264, {"USERCOLOR1", "Colour", "色紙"}},
    {265, {"LETTERHEAD", "Letterhead", "レターヘッド"}},
    {266, {"PREPRINTED", "Preprinted", "印刷済み用紙"}},
    {267, {"PREPUNCHED", "Prepunched", "穴あき用紙"}},
    {268, {"BOND", "Bond", "ボンド紙"}},
    {269, {"CARDSTOCK", "Cardstock", "カード紙"}},
    {272, {"TABSTOCK", "Tab Stock", "インデックス紙"}},
    {279, {"USERCOLOR2", "Colour 2", "色紙2"}},
    {300, {"PLAINORRECYCLED", "Plain or Recycled", "普通紙または再生紙"}},
    {301, {"AUTO", "Auto Select", "自動選択"}},
};

std::string Utf8(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string Text(HMODULE dll, UINT id) {
    char16_t buffer[256] = {};
    const int n = LoadStringW(dll, id, buffer, 256);
    return Utf8(std::u16string(buffer, n > 0 ? n : 0));
}

TEST_F(UiTest, EveryPaperTypeShowsAndSendsWhatItsValueMeans) {
    // "*ZPD_Tray1MediaType IDS_TRAY1MEDIA_260 RECYCLED: """ and the like.
    const std::regex option(R"re(^\*(ZPD_\w*(?:MediaType|MEDIATYPE|PAPERMEDIA)) )re"
                            R"re((ID[SC]_\w+?_(\d+)) (\w+): "(.*)"\r?$)re");
    // The language modules, one at a time (a context holds one).
    for (const bool english : {true, false}) {
        SCOPED_TRACE(english ? "English" : "Japanese");
        HMODULE dll = UseBuiltModule(english ? u"ZL186RUS.DLL" : u"ZL186RJP.DLL");
        ASSERT_NE(dll, nullptr);
        for (const char* sample : {"/data/sample/ZLP186.ZPD", "/data/sample-color/ZLP186C.ZPD"}) {
            SCOPED_TRACE(sample);
            std::istringstream text(
                zelp::test::ReadHostFile(std::string(ZELP_SOURCE_DIR) + sample));
            int offered = 0;
            for (std::string line; std::getline(text, line);) {
                std::smatch m;
                if (!std::regex_match(line, m, option))
                    continue;
                SCOPED_TRACE(line);
                ++offered;
                const int value = std::stoi(m[3].str());
                const auto meaning = kMeanings.find(value);
                ASSERT_NE(meaning, kMeanings.end()) << "a paper type of no known meaning";
                EXPECT_EQ(m[4].str(), meaning->second.keyword);
                // The command sent: the keyword itself, or a "@PJL SET ...=" line.
                const std::string sent = m[5].str();
                if (!sent.empty()) {
                    const std::size_t eq = sent.find('=');
                    const std::string name = eq == std::string::npos
                                                 ? sent
                                                 : sent.substr(eq + 1, sent.find('<') - eq - 1);
                    EXPECT_EQ(name, meaning->second.keyword);
                }
                const ConstantRecord* constant = StgFindConstantByName(m[2].str().c_str());
                ASSERT_NE(constant, nullptr);
                EXPECT_EQ(constant->second, value);
                EXPECT_EQ(Text(dll, constant->value),
                          english ? meaning->second.en : meaning->second.jp);
            }
            EXPECT_GT(offered, 50);
        }
    }
}

} // namespace

} // namespace ui_media_names_test
