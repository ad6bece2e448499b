/*
 * Pins which paper codes fall into groups 0 to 3 and how the model changes that: paper 8 is group
 * 1 on model 186 but group 0 on model 150. Each test sets items on the fixture's context first,
 * because the predicates read the model and the paper from there. The last test sweeps a range of
 * codes to separate stored custom papers from the wider custom class.
 */
#include "settings/item_access.h"
#include "settings/predicates_paper.h"
#include "tests/settings/predicates_fixture.h"

namespace predicates_paper_test {

namespace {

class PaperPredicates : public PredicateTest {};

TEST_F(PaperPredicates, GroupsPerModel) {
    struct Case {
        LONG_PTR model;
        DWORD paper;
        DWORD group;
    } cases[] = {
        {186, 8, 1},   {186, 12, 1},  {186, 3, 1},   {186, 5, 1},   {186, 9, 2},   {186, 1, 2},
        {186, 6, 3},   {186, 93, 3},  {186, 384, 3}, {186, 393, 3}, {186, 256, 3}, {186, 448, 3},
        {186, 512, 0}, {186, 449, 0}, {186, 0, 0},   {158, 9, 2},   {158, 512, 0}, {144, 1, 2},
        {144, 7, 3},   {162, 512, 1}, {162, 8, 1},   {162, 9, 2},   {150, 8, 0},   {0, 9, 0},
    };
    for (const Case& c : cases) {
        Set(kMachineIdItem, c.model);
        EXPECT_EQ(StgGetPaperGroup(ctx, c.paper), c.group) << c.model << "/" << c.paper;
    }
}

TEST_F(PaperPredicates, EffectivePaperGroup) {
    Set(kMachineIdItem, 186);
    Set(SettingItem::zdmOutPaperSize, 9);
    EXPECT_TRUE(StgIsEffectivePaperGroup(ctx, 2));
    EXPECT_TRUE(StgIsEffectivePaperGroup(ctx, 0x102)); // compared as bytes
    EXPECT_FALSE(StgIsEffectivePaperGroup(ctx, 1));
    // With 1024 as the output paper the group comes from dmPaperSize, here 8 and so group 1.
    Set(SettingItem::zdmOutPaperSize, 1024);
    Set(SettingItem::dmPaperSize, 8);
    EXPECT_TRUE(StgIsEffectivePaperGroup(ctx, 1));
    Set(SettingItem::zdmOutPaperSize, 512);
    EXPECT_TRUE(StgIsEffectivePaperGroup(ctx, 0));
}

TEST_F(PaperPredicates, CustomPaperClasses) {
    for (DWORD code = 0; code < 1100; ++code) {
        const bool stored = (code >= 384 && code <= 393) || code == 449;
        // 256 and 448 are custom without being stored, so the two classifiers must differ on them.
        const bool custom = stored || code == 256 || code == 448;
        EXPECT_EQ(StgClassifyCustomPaper(ctx, code), custom ? 1u : 0u) << code;
        EXPECT_EQ(StgClassifyStoredCustomPaper(ctx, code), stored ? 1u : 0u) << code;
    }
    // This build lists no regional papers.
    for (DWORD paper : {1u, 3u, 8u, 9u, 1027u}) {
        EXPECT_FALSE(StgIsRegionalPaper(ctx, paper)) << paper;
    }
}

} // namespace

} // namespace predicates_paper_test
