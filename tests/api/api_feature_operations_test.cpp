// The feature operations the settings interface's handlers run: the
// colour-matching profiles and the chapter list, without windows.
#include "api/api_caps.h"
#include "api/api_feature_operations.h"
#include "modules/chapter_list.h"
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"
#include "tests/api/api_fixture.h"

#include <gtest/gtest.h>

namespace zelp::api_test {
namespace api_feature_operations_test {
namespace {

using FeatureOperationTest = ApiTest;

TEST_F(FeatureOperationTest, UnknownOperationsDoNotRun) {
    ASSERT_NE(OpenContext(), nullptr);
    ApiFeatureArgs args{};
    // A marker value: finding 7 again afterwards shows that the refused calls did not write to the
    // arguments.
    args.answer = 7;
    EXPECT_EQ(ApiRunFeatureOperation(ctx, 7, &args), 0);
    EXPECT_EQ(ApiRunFeatureOperation(ctx, -1, &args), 0);
    EXPECT_EQ(args.answer, 7);
    // A known operation is refused as well when it gets no arguments.
    EXPECT_EQ(ApiRunFeatureOperation(ctx, kApiOpProfileCount, nullptr), 0);
}

TEST_F(FeatureOperationTest, ComparesTwoChapterListsOverTheChapterCount) {
    ASSERT_NE(OpenContext(), nullptr);
    // Two separate arrays with equal contents, so the comparison has to look at the entries and
    // not at the addresses.
    ChapterEntry a[2] = {{5, 1, 1, 1, {}}, {9, 1, 1, 1, {}}};
    ChapterEntry b[2] = {{5, 1, 1, 1, {}}, {9, 1, 1, 1, {}}};
    StgSetItem(ctx, SettingItem::wdmChapterMax, 8);
    // The comparison runs over this count, so it must not exceed the two entries of each array.
    StgSetItem(ctx, SettingItem::wdmChapterNum, 2);
    ApiFeatureArgs args{};
    args.a = a;
    args.b = b;
    // The return value says that the operation ran; its result is in args.answer, 0 for equal
    // lists and 1 for different ones.
    ASSERT_EQ(ApiRunFeatureOperation(ctx, kApiOpCompareChapters, &args), 1);
    EXPECT_EQ(args.answer, 0);
    // The difference is in the last entry, so it is found only if the comparison reaches index 1.
    b[1].tray = 2;
    ApiRunFeatureOperation(ctx, kApiOpCompareChapters, &args);
    EXPECT_EQ(args.answer, 1);
    args.b = nullptr;
    ApiRunFeatureOperation(ctx, kApiOpCompareChapters, &args);
    EXPECT_EQ(args.answer, 1);
}

TEST_F(FeatureOperationTest, ChaptersAddedByPagesAreDeletedOneOrAll) {
    ASSERT_NE(OpenContext(), nullptr);
    StgSetItem(ctx, SettingItem::wdmChapterMax, 8);
    StgSetItem(ctx, SettingItem::wdmChapterTrayMax, 8);
    // The chapter settings new chapters take: a plain chapter on tray 1.
    StgSetItem(ctx, SettingItem::wdmChapterKind, 0);
    StgSetItem(ctx, SettingItem::wdmChapterTray, 1);
    StgSetItem(ctx, SettingItem::wdmChapterPrint, 1);
    // The list is made after its limits and chapter settings are in place, and before the first
    // chapter is added.
    ASSERT_NE(FmEnsureChapterList(ctx), nullptr);
    struct {
        LONG first, last;
        WORD page;
    } cases[] = {{5, 5, 5}, {12, 0, 12}};
    // The second case gives 0 as last page, below its first page 12, and is still accepted; its
    // chapter starts on page 12.
    for (const auto& c : cases) {
        ApiFeatureArgs args{};
        args.firstPage = c.first;
        args.lastPage = c.last;
        ASSERT_EQ(ApiRunFeatureOperation(ctx, kApiOpAddChapter, &args), 1);
        EXPECT_EQ(args.answer, 0) << c.first;
    }
    ASSERT_EQ(FmGetChapterCount(ctx), 2);
    EXPECT_EQ(FmGetChapterEntry(ctx, 0)->page, 5);
    EXPECT_EQ(FmGetChapterEntry(ctx, 1)->page, 12);
    ApiFeatureArgs one{};
    one.index = 0;
    ASSERT_EQ(ApiRunFeatureOperation(ctx, kApiOpDeleteChapter, &one), 1);
    EXPECT_EQ(one.answer, 0);
    ASSERT_EQ(FmGetChapterCount(ctx), 1);
    // Deleting closes the gap: the chapter of page 12 moves from index 1 to index 0, so indexes
    // held from before a delete no longer fit.
    EXPECT_EQ(FmGetChapterEntry(ctx, 0)->page, 12);
    one.index = 5; // no such chapter
    ApiRunFeatureOperation(ctx, kApiOpDeleteChapter, &one);
    // The same arguments held 0 from the delete that worked, so the 1 comes from this call.
    EXPECT_EQ(one.answer, 1);
    ApiFeatureArgs all{};
    ASSERT_EQ(ApiRunFeatureOperation(ctx, kApiOpDeleteAllChapters, &all), 1);
    EXPECT_EQ(FmGetChapterCount(ctx), 0);
}

TEST_F(FeatureOperationTest, AStoredChapterReadsItsLastPageFromItsRange) {
    ASSERT_NE(OpenContext(), nullptr);
    // The keys are written directly for chapter 0, without the add operation. The zeroed arguments
    // below leave index at 0, the same chapter.
    FmWriteChapterKeyInt(ctx, 0, kChapterKeyPage, 3, nullptr);
    FmWriteChapterKeyInt(ctx, 0, kChapterKeyKind, 3, nullptr);
    FmWriteChapterKeyInt(ctx, 0, kChapterKeyTray, 2, nullptr);
    FmWriteChapterKeyInt(ctx, 0, kChapterKeyPrint, 1, nullptr);
    FmWriteChapterKeyText(ctx, 0, kChapterKeyRange, u"3-7", nullptr);
    ApiFeatureArgs args{};
    ASSERT_EQ(ApiRunFeatureOperation(ctx, kApiOpReadChapter, &args), 1);
    EXPECT_EQ(args.page, 3);
    EXPECT_EQ(args.kind, 3);
    EXPECT_EQ(args.tray, 2);
    EXPECT_EQ(args.print, 1);
    // The last page has no key of its own here: it is the 7 of the range "3-7", while the first
    // page comes from the page key.
    EXPECT_EQ(args.last, 7);
    FmWriteChapterKeyText(ctx, 0, kChapterKeyRange, u"", nullptr);
    ApiRunFeatureOperation(ctx, kApiOpReadChapter, &args);
    // The arguments still held 7 from the first read, so last is written anew and now equals the
    // chapter's own page, 3.
    EXPECT_EQ(args.last, 3);
}

TEST_F(FeatureOperationTest, NoProfilesListedWithoutEntries) {
    ASSERT_NE(OpenContext(), nullptr);
    // Asks the count directly instead of through ApiRunFeatureOperation, on a context for which
    // the test has set up no profiles.
    EXPECT_EQ(ApiGetProfileCount(ctx), 0);
}

} // namespace
} // namespace api_feature_operations_test
} // namespace zelp::api_test
