// The notice that turns staple and punch off names, for each position the
// finisher may refuse, the feed that makes it: one row per position and
// sheet orientation, with the position's words as its list shows them and
// the feed as the device sheet's Options page names it, in English and in
// Japanese.  The print road plays the refused cases and the feed named.
#include "tests/ui/ui_fixture.h"
#include "tests/ui/ui_sample_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zelp::ui_test;

namespace ui_finisher_notice_test {

namespace {

constexpr UINT kNoticeText = 10018;
constexpr int kTextChars = 2048;

enum class Sheet { kUpright, kTurned };
enum class Feed { kEither, kShortEdge, kLongEdge };

struct Words {
    const char* en;
    const char* jp;
};

// How a sheet lies and a feed read in the notice, in both languages.
const Words kSheetWords[] = {{"an upright sheet", "縦向きの用紙"},
                             {"a turned sheet", "横向きの用紙"}};
const Words kFeedWords[] = {{"either feed", "どちらの給紙方向でも"},
                            {"\"Feed Direction: Short Edge\"", "[給紙方向: 短辺]"},
                            {"\"Feed Direction: Long Edge\"", "[給紙方向: 長辺]"}};

struct Refusal {
    Words position; // the position as its list shows it
    Sheet sheet;
    Feed works;          // the feed that makes the position
    const char* paperEn; // the paper it needs besides A4 and Letter (null: none)
    const char* paperJp;
};

// clang-format off
const Refusal kRefusals[] = {
    {{"Top left", "左上"}, Sheet::kUpright, Feed::kEither, nullptr, nullptr},
    {{"Top right", "右上"}, Sheet::kTurned, Feed::kEither, nullptr, nullptr},
    {{"Top, two", "上2か所"}, Sheet::kUpright, Feed::kShortEdge, nullptr, nullptr},
    {{"Top, two", "上2か所"}, Sheet::kTurned, Feed::kLongEdge, nullptr, nullptr},
    {{"2 holes, top", "2穴 上"}, Sheet::kUpright, Feed::kShortEdge, nullptr, nullptr},
    {{"2 holes, top", "2穴 上"}, Sheet::kTurned, Feed::kLongEdge, nullptr, nullptr},
    {{"Left, two", "左2か所"}, Sheet::kUpright, Feed::kLongEdge, nullptr, nullptr},
    {{"Left, two", "左2か所"}, Sheet::kTurned, Feed::kShortEdge, nullptr, nullptr},
    {{"2 holes, left", "2穴 左"}, Sheet::kUpright, Feed::kLongEdge, nullptr, nullptr},
    {{"2 holes, left", "2穴 左"}, Sheet::kTurned, Feed::kShortEdge, nullptr, nullptr},
    {{"2 holes, right", "2穴 右"}, Sheet::kUpright, Feed::kLongEdge, nullptr, nullptr},
    {{"2 holes, right", "2穴 右"}, Sheet::kTurned, Feed::kShortEdge, nullptr, nullptr},
    {{"4 holes, left", "4穴 左"}, Sheet::kUpright, Feed::kLongEdge, nullptr, nullptr},
    {{"4 holes, left", "4穴 左"}, Sheet::kTurned, Feed::kShortEdge, "A3", "A3"},
};
// clang-format on

// The sentence of the text that names the position (in the quotes the
// language uses), from its start to its full stop.
std::string SentenceOf(const std::string& text, const std::string& quoted, const char* stop) {
    const std::size_t at = text.find(quoted);
    if (at == std::string::npos)
        return {};
    const std::size_t end = text.find(stop, at);
    return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The part of a sentence that speaks of one sheet orientation: from its
// words to the next orientation's words or the sentence's end.
std::string ClauseOf(const std::string& sentence, Sheet sheet, bool english) {
    const Words& own = kSheetWords[static_cast<int>(sheet)];
    const Words& other = kSheetWords[1 - static_cast<int>(sheet)];
    const std::size_t at = sentence.find(english ? own.en : own.jp);
    if (at == std::string::npos)
        return sentence; // a position that speaks of no orientation
    const std::size_t end = sentence.find(english ? other.en : other.jp, at);
    return sentence.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

class FinisherNoticeTest : public UiTest {
  protected:
    std::string Notice(const char16_t* module) {
        EXPECT_NE(UseBuiltModule(module), nullptr);
        WCHAR buffer[kTextChars] = {};
        if (ctx->resourceDll == nullptr ||
            LoadStringW(ctx->resourceDll, kNoticeText, buffer, kTextChars) <= 0)
            return {};
        return zelp::platform::Utf8Shown(buffer);
    }
};

TEST_F(FinisherNoticeTest, EachRefusedPositionNamesTheFeedThatMakesIt) {
    const std::string jp = Notice(u"ZL186RJP.DLL");
    const std::string en = Notice(u"ZL186RUS.DLL");
    ASSERT_FALSE(en.empty());
    ASSERT_FALSE(jp.empty());
    for (const Refusal& r : kRefusals) {
        SCOPED_TRACE(std::string(r.position.en) + (r.sheet == Sheet::kTurned ? ", turned" : ""));
        const std::string enClause =
            ClauseOf(SentenceOf(en, "\"" + std::string(r.position.en) + "\"", ". "), r.sheet, true);
        const std::string jpClause = ClauseOf(
            SentenceOf(jp, "「" + std::string(r.position.jp) + "」", "。"), r.sheet, false);
        ASSERT_FALSE(enClause.empty()) << en;
        ASSERT_FALSE(jpClause.empty()) << jp;
        const Words& feed = kFeedWords[static_cast<int>(r.works)];
        EXPECT_NE(enClause.find(feed.en), std::string::npos) << enClause;
        EXPECT_NE(jpClause.find(feed.jp), std::string::npos) << jpClause;
        const Words& wrong = kFeedWords[r.works == Feed::kShortEdge ? 2 : 1];
        if (r.works != Feed::kEither) {
            EXPECT_EQ(enClause.find(wrong.en), std::string::npos) << enClause;
            EXPECT_EQ(jpClause.find(wrong.jp), std::string::npos) << jpClause;
        }
        if (r.paperEn != nullptr) {
            EXPECT_NE(enClause.find(r.paperEn), std::string::npos) << enClause;
            EXPECT_NE(jpClause.find(r.paperJp), std::string::npos) << jpClause;
        }
    }
}

} // namespace

} // namespace ui_finisher_notice_test
