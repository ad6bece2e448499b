// The staple and punch positions of both sample descriptions mean one place
// on the sheet everywhere a person or a program meets them: the word the
// job sends, the keyword the command interface gives the stored value, the
// option's text in English and in Japanese, and the picture the Finishing
// page shows for it.  One row per position; every option of the samples'
// two position lists must have its row.
#include "tests/ui/ui_picture_fixture.h"
#include "tests/ui/ui_sample_lists.h"
#include "ui/ui_picture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace zelp::ui_test;

namespace ui_finishing_positions_test {

namespace {

constexpr const char* kStapleList = "ZPD_IDC_FINISH_CHOICE_STAPLE_TYPE";
constexpr const char* kPunchList = "ZPD_IDC_FINISH_CHOICE_PUNCH_TYPE";
constexpr LONG kPictureSize = 40;
// The colour of the staples and holes (the page's frame is a lighter grey).
constexpr COLORREF kInk = RGB(0x30, 0x30, 0x30);

struct Position {
    const char* list;    // the description's list
    const char* option;  // the option's constant: its picture, and the stored value
    INT stored;          // the stored value (zdmStapleType, zdmPunchType)
    const char* sent;    // the command line the job carries for it
    const char* command; // the command interface's keyword: "@PJL SET STAPLE = LEFTTOP"
    const char* en;      // the position's text, English
    const char* jp;      // and Japanese
    const char* where;   // where the picture's marks sit on the upright page
    int marks;           // how many staples or holes it shows
};

// clang-format off
const Position kPositions[] = {
    {kStapleList, "IDB_STAPLETYPE_50", 50, "@PJL SET STAPLE=TOPLEFT<0D0A>", "LEFTTOP",
     "Top left", "左上", "top left", 1},
    {kStapleList, "IDB_STAPLETYPE_49", 49, "@PJL SET STAPLE=TOPRIGHT<0D0A>", "RIGHTTOP",
     "Top right", "右上", "top right", 1},
    {kStapleList, "IDB_STAPLETYPE_67", 67, "@PJL SET STAPLE=LEFTDOUBLE<0D0A>", "LEFT2",
     "Left, two", "左2か所", "left", 2},
    {kStapleList, "IDB_STAPLETYPE_65", 65, "@PJL SET STAPLE=TOPDOUBLE<0D0A>", "TOP2",
     "Top, two", "上2か所", "top", 2},
    {kPunchList, "IDB_PUNCHTYPE_3", 3, "@PJL SET PUNCH=LEFT2<0D0A>", "LEFT",
     "2 holes, left", "2穴 左", "left", 2},
    {kPunchList, "IDB_PUNCHTYPE_1", 1, "@PJL SET PUNCH=TOP2<0D0A>", "TOP",
     "2 holes, top", "2穴 上", "top", 2},
    {kPunchList, "IDB_PUNCHTYPE_2", 2, "@PJL SET PUNCH=RIGHT2<0D0A>", "RIGHT",
     "2 holes, right", "2穴 右", "right", 2},
    {kPunchList, "IDB_PUNCHTYPE_35", 35, "@PJL SET PUNCH=LEFT4<0D0A>", "LEFT",
     "4 holes, left", "4穴 左", "left", 4},
};
// clang-format on

// Where the dark marks of a 40 x 40 position picture sit on its page (the
// page spans x 8 to 31, y 4 to 35), and how many separate marks there are.
struct Marks {
    std::string where;
    int count = 0;
};

Marks ReadMarks(const std::vector<std::vector<bool>>& ink) {
    Marks marks;
    LONG minX = kPictureSize, maxX = -1, minY = kPictureSize, maxY = -1;
    std::vector<std::vector<bool>> seen(ink.size(), std::vector<bool>(ink[0].size()));
    for (LONG y = 0; y < kPictureSize; ++y)
        for (LONG x = 0; x < kPictureSize; ++x) {
            if (!ink[y][x])
                continue;
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
            if (seen[y][x])
                continue;
            ++marks.count;
            std::vector<std::pair<LONG, LONG>> todo = {{x, y}};
            seen[y][x] = true;
            while (!todo.empty()) {
                const auto [cx, cy] = todo.back();
                todo.pop_back();
                const std::pair<LONG, LONG> next[] = {
                    {cx + 1, cy}, {cx - 1, cy}, {cx, cy + 1}, {cx, cy - 1}};
                for (const auto& [nx, ny] : next)
                    if (nx >= 0 && ny >= 0 && nx < kPictureSize && ny < kPictureSize &&
                        ink[ny][nx] && !seen[ny][nx]) {
                        seen[ny][nx] = true;
                        todo.push_back({nx, ny});
                    }
            }
        }
    if (maxX < 0)
        return marks;
    const bool top = maxY < 12;
    const bool left = maxX < 16;
    const bool right = minX >= 24;
    marks.where = std::string(top ? "top" : "") + (top && (left || right) ? " " : "") +
                  (left    ? "left"
                   : right ? "right"
                           : "");
    return marks;
}

class FinishingPositionsTest : public PictureTest {
  protected:
    Marks PictureMarks(DWORD id) {
        const COLORREF back = RGB(0, 128, 0);
        Canvas canvas(kPictureSize, kPictureSize, back);
        const RECT r{0, 0, kPictureSize, kPictureSize};
        UiDrawImage(ctx, nullptr, nullptr, canvas.dc, &r, 0, 0,
                    reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(id)), kLayerTransparent, TRUE);
        std::vector<std::vector<bool>> ink(kPictureSize, std::vector<bool>(kPictureSize));
        for (LONG y = 0; y < kPictureSize; ++y)
            for (LONG x = 0; x < kPictureSize; ++x) {
                const COLORREF p = canvas.At(x, y);
                ink[y][x] = p == kInk;
            }
        return ReadMarks(ink);
    }
};

TEST(FinishingPositions, EveryOptionOfTheSamplesPositionListsHasItsRow) {
    for (const char* sample : kSampleDescriptions)
        for (const char* list : {kStapleList, kPunchList}) {
            std::set<std::string> rows;
            for (const Position& p : kPositions)
                if (p.list == list)
                    rows.insert(std::string(p.option) + " " + p.sent);
            EXPECT_EQ(SampleListOptions(sample, list), rows) << sample << " " << list;
        }
}

TEST_F(FinishingPositionsTest, WordsCommandAndPictureNameThePlaceTheValueMeans) {
    ASSERT_NE(UseBuiltModule(u"ZL186RJP.DLL"), nullptr);
    std::vector<std::string> japanese;
    for (const Position& p : kPositions) {
        const std::string ids =
            std::string(p.list == kStapleList ? "IDS_STAPLETYPE_" : "IDS_PUNCHTYPE_") +
            std::to_string(p.stored);
        japanese.push_back(ConstantText(ctx->resourceDll, ids.c_str()));
    }
    ASSERT_NE(UseBuiltModule(u"ZL186RUS.DLL"), nullptr);
    ASSERT_NE(UseBuiltPictures(), nullptr);
    for (std::size_t n = 0; n < std::size(kPositions); ++n) {
        const Position& p = kPositions[n];
        SCOPED_TRACE(std::string(p.option) + " " + p.sent);
        const bool staple = p.list == kStapleList;
        const ConstantRecord* option = StgFindConstantByName(p.option);
        ASSERT_NE(option, nullptr);
        EXPECT_EQ(option->second, p.stored) << "the stored value the option stands for";
        EXPECT_EQ(CommandKeyword(staple ? "STAPLE" : "PUNCH", p.stored), p.command);
        const std::string ids =
            std::string(staple ? "IDS_STAPLETYPE_" : "IDS_PUNCHTYPE_") + std::to_string(p.stored);
        EXPECT_EQ(ConstantText(ctx->resourceDll, ids.c_str()), p.en);
        EXPECT_EQ(japanese[n], p.jp);
        const Marks marks = PictureMarks(static_cast<DWORD>(option->value));
        EXPECT_EQ(marks.where, p.where) << "picture " << option->value;
        EXPECT_EQ(marks.count, p.marks) << "picture " << option->value;
    }
}

} // namespace

} // namespace ui_finishing_positions_test
