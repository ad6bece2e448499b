// The chapter list: typed page lists, the merge and its refusals, the
// deletes, the tray bookkeeping, the keys and the module events.
#include "config/cfg_files.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_stored_items.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/profile_test_hooks.h"
#include "tests/modules/chapter_fixture.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

namespace zelp::test {
namespace chapter_list_test {
namespace {

using Rows = std::vector<std::string>;

struct ParseCase {
    const char16_t* text;
    LONG kind;
    Rows rows;                     // the list after the request
    std::optional<TextId> refusal; // empty: none
};

class ChapterParseTest : public ChapterTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(ChapterParseTest, TypedPagesBecomeEntries) {
    const ParseCase& c = GetParam();
    const INT result = Add(c.text, c.kind, 1, 1);
    EXPECT_EQ(Entries(), c.rows);
    if (!c.refusal.has_value()) {
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(log.refusals.empty());
    } else {
        EXPECT_EQ(result, 1);
        EXPECT_EQ(log.refusals, std::vector<TextId>{*c.refusal});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Grammar, ChapterParseTest,
    ::testing::Values(
        ParseCase{u"3,1-2", 0, {"1/0/1/1", "2/0/1/1", "3/0/1/1"}, std::nullopt},
        ParseCase{u"10-8", 0, {"8/0/1/1", "9/0/1/1", "10/0/1/1"}, std::nullopt},
        ParseCase{u"5,", 0, {"5/0/1/1"}, std::nullopt},
        ParseCase{
            u"7,1-2,3-4", 1, {"1/1/0/0", "2/1/0/0", "3/1/0/0", "4/1/0/0", "7/1/0/0"}, std::nullopt},
        ParseCase{u"1-2,4-5", 0, {"1/0/1/1", "2/0/1/1", "4/0/1/1", "5/0/1/1"}, std::nullopt},
        ParseCase{u"007,3,3", 0, {"3/0/1/1", "7/0/1/1"}, std::nullopt},
        ParseCase{u"", 0, {}, std::nullopt}, ParseCase{u",5", 0, {}, TextId::ChapterBadPages},
        ParseCase{u"5,,6", 0, {}, TextId::ChapterBadPages},
        ParseCase{u"1-2-3", 0, {}, TextId::ChapterBadPages},
        ParseCase{u"-3", 0, {}, TextId::ChapterBadPages},
        ParseCase{u"3-", 0, {}, TextId::ChapterBadPages},
        ParseCase{u"3-,4", 0, {}, TextId::ChapterBadPages},
        ParseCase{u",1-2", 0, {}, TextId::ChapterBadPages},
        ParseCase{u"1-2,-3", 0, {}, TextId::ChapterBadPages},
        ParseCase{u"0", 0, {}, TextId::ChapterBadPages},
        ParseCase{u"30001", 0, {}, TextId::ChapterBadPages},
        ParseCase{u"0-4", 0, {}, TextId::ChapterBadPages},
        ParseCase{u"29999-30001", 0, {}, TextId::ChapterBadPages},
        ParseCase{u"99999999999999999999", 0, {}, TextId::ChapterBadPages},
        ParseCase{u"1 2", 0, {}, TextId::ChapterBadChars},
        ParseCase{u"1;2", 0, {}, TextId::ChapterBadChars},
        ParseCase{u"1-21", 0, {}, TextId::ChapterTooMany},
        ParseCase{u"5-9", 3, {"5/3/1/1/5-9"}, std::nullopt},
        ParseCase{u"7", 3, {"7/3/1/1/7"}, std::nullopt},
        ParseCase{u"9-5,5", 3, {"5/3/1/1/5-9"}, std::nullopt},
        ParseCase{u"12-14,1-3,8", 3, {"1/3/1/1/1-3", "8/3/1/1/8", "12/3/1/1/12-14"}, std::nullopt},
        ParseCase{u"5-9,5-7", 3, {"5/3/1/1/5-9"}, std::nullopt},
        ParseCase{u"5-9,7", 3, {}, TextId::ChapterOverlap}));

TEST_F(ChapterTest, RangesBeyondTheRequestBufferAreRefusedNotOverrun) {
    Set(SettingItem::wdmChapterMax, 2000); // more than a request can hold
    EXPECT_EQ(Add(u"1-30000"), 1);
    EXPECT_EQ(log.refusals, std::vector<TextId>{TextId::ChapterTooMany});
    EXPECT_EQ(FmGetChapterCount(ctx), 0);
    EXPECT_EQ(Add(u"1-511"), 0);
    EXPECT_EQ(FmGetChapterCount(ctx), 511);
}

TEST_F(ChapterTest, NoEntriesAtAllWhenTheLimitIsZero) {
    Set(SettingItem::wdmChapterMax, 0);
    EXPECT_EQ(Add(u"4"), 1);
    EXPECT_EQ(log.refusals, std::vector<TextId>{TextId::ChapterTooMany});
    EXPECT_EQ(Add(u"1-2"), 1);
    EXPECT_EQ(log.refusals, std::vector<TextId>{TextId::ChapterTooMany});
}

TEST_F(ChapterTest, ANewPageReplacesTheEntryAndTheListStaysSorted) {
    ASSERT_EQ(Add(u"2,6"), 0);
    ASSERT_EQ(Add(u"6,4", 1, 3, 0), 0);
    EXPECT_EQ(Entries(), (Rows{"2/0/1/1", "4/1/0/0", "6/1/0/0"}));
    EXPECT_EQ(log.selections, std::vector<INT>{2});
}

TEST_F(ChapterTest, FullListRefusesAndKeepsWhatItHad) {
    Set(SettingItem::wdmChapterMax, 3);
    ASSERT_EQ(Add(u"1,5,9"), 0);
    EXPECT_EQ(Add(u"5,7"), 1);
    EXPECT_EQ(log.refusals, std::vector<TextId>{TextId::ChapterTooMany});
    EXPECT_EQ(Entries(), (Rows{"1/0/1/1", "5/0/1/1", "9/0/1/1"}));
    EXPECT_EQ(Add(u"5"), 0); // a replacement still fits
}

TEST_F(ChapterTest, RangesRefuseOverlapsWithEveryEntry) {
    ASSERT_EQ(Add(u"10-12", 3), 0);
    ASSERT_EQ(Add(u"20-25", 3), 0);
    EXPECT_EQ(Add(u"22"), 1) << "a page inside a later range";
    EXPECT_EQ(log.refusals, std::vector<TextId>{TextId::ChapterOverlap});
    EXPECT_EQ(Add(u"8-30", 3), 1) << "a range around another";
    EXPECT_EQ(Add(u"2"), 0);
    EXPECT_EQ(Add(u"1-3", 3), 1) << "a range holding a chapter page";
    EXPECT_EQ(log.refusals, std::vector<TextId>{TextId::ChapterOverlap});
    EXPECT_EQ(Entries(), (Rows{"2/0/1/1", "10/3/1/1/10-12", "20/3/1/1/20-25"}));
}

TEST_F(ChapterTest, ARangeFromPageOneClashesWithAPrintedCover) {
    Set(SettingItem::zdmFuncSelectCover, 1);
    Set(SettingItem::zdmCoverType, 2);
    EXPECT_EQ(Add(u"1-4", 3), 1);
    EXPECT_EQ(log.refusals, std::vector<TextId>{TextId::ChapterCoverPage});
    Set(SettingItem::zdmCoverType, 1); // the cover is not printed
    EXPECT_EQ(Add(u"1-4", 3), 0);
}

TEST_F(ChapterTest, DistinctChapterTraysAreCountedAndLimited) {
    Set(SettingItem::wdmChapterTrayMax, 2);
    ASSERT_EQ(Add(u"1", 0, 1), 0);
    ASSERT_EQ(Add(u"2", 0, 2), 0);
    EXPECT_EQ(Get(SettingItem::wdmChapterTrayNum), 2);
    EXPECT_EQ(Get(SettingItem::wdmChapterUseTray1), 1);
    EXPECT_EQ(Get(SettingItem::wdmChapterUseTray2), 2);
    EXPECT_EQ(Add(u"3", 0, 11), 1);
    EXPECT_EQ(log.refusals, std::vector<TextId>{TextId::ChapterTooManyTrays});
    EXPECT_EQ(FmGetChapterCount(ctx), 2);
    EXPECT_EQ(Add(u"4", 0, 1), 0) << "a tray already in use";
}

TEST_F(ChapterTest, TrayIndexesPastThirtyOneStayDistinct) {
    // Stored values without a map entry are their own option: indexes 286 and 299.
    EXPECT_EQ(FmGetChapterTrayIndex(ctx, 13551), 286);
    EXPECT_EQ(FmGetChapterTrayIndex(ctx, 13552), 299);
    ASSERT_EQ(Add(u"1", 0, 13551), 0);
    ASSERT_EQ(Add(u"2", 0, 13552), 0);
    ASSERT_EQ(Add(u"3", 0, 1), 0);
    EXPECT_EQ(Get(SettingItem::wdmChapterTrayNum), 3);
    FmCollectChapterTrays(ctx);
    EXPECT_EQ(Get(SettingItem::wdmChapterTrayNum), 3);
    EXPECT_EQ(Get(SettingItem::wdmChapterUseTray3), 1);
}

TEST_F(ChapterTest, OneTrayCannotFeedBothTwoSidedAndOneSidedSheets) {
    ASSERT_EQ(Add(u"1", 0, 2, 1), 0);
    EXPECT_EQ(Add(u"5", 0, 2, 2), 1);
    EXPECT_EQ(log.refusals, std::vector<TextId>{TextId::ChapterDuplexTray});
    EXPECT_EQ(Add(u"5", 0, 3, 2), 0);
}

TEST_F(ChapterTest, TheWindowFreeMergeTakesOneValue) {
    Set(SettingItem::wdmChapterKind, 3);
    Set(SettingItem::wdmChapterTray, 2);
    EXPECT_EQ(FmMergeChapterValue(ctx, 4, u"4-8"), 0);
    EXPECT_EQ(FmMergeChapterValue(ctx, 6, u"6"), 1);
    EXPECT_EQ(FmMergeChapterValue(ctx, 0, nullptr), 1);
    EXPECT_EQ(Entries(), (Rows{"4/3/2/0/4-8"}));
}

TEST_F(ChapterTest, DeletingSelectsTheRowThatFollows) {
    ASSERT_EQ(Add(u"1,2,3"), 0);
    log = DialogLog{};
    const ChapterDialog dialog = log.Dialog();
    EXPECT_EQ(FmDeleteChapterEntry(ctx, &dialog, 2), 0);
    EXPECT_EQ(Entries(), (Rows{"1/0/1/1", "2/0/1/1"}));
    EXPECT_EQ(log.selections, std::vector<INT>{1});
    EXPECT_EQ(ctx->work->savedChapterCount, 3);
    EXPECT_EQ(FmDeleteChapterEntry(ctx, &dialog, 0), 0);
    EXPECT_EQ(Entries(), (Rows{"2/0/1/1"}));
    EXPECT_EQ(log.selections.back(), 0);
    EXPECT_EQ(FmDeleteChapterEntry(ctx, &dialog, 0), 0);
    EXPECT_EQ(FmGetChapterCount(ctx), 0);
    EXPECT_EQ(log.selections.back(), 0);
    EXPECT_EQ(FmDeleteChapterEntry(ctx, &dialog, 0), 1) << "no entry to delete";
}

TEST_F(ChapterTest, DeletingAllKeepsTheCountForCancel) {
    ASSERT_EQ(Add(u"4,8"), 0);
    EXPECT_EQ(FmDeleteAllChapterEntries(ctx, nullptr), 0);
    EXPECT_EQ(FmGetChapterCount(ctx), 0);
    EXPECT_EQ(ctx->work->savedChapterCount, 2);
    EXPECT_EQ(FmGetChapterEntry(ctx, 0), nullptr);
}

TEST_F(ChapterTest, KeysAreNumberedFromOne) {
    WCHAR key[kChapterKeyChars];
    EXPECT_EQ(std::u16string(FmFormatChapterKey(key, 0, kChapterKeyPage)), u"wdmChapterPage1");
    EXPECT_EQ(std::u16string(FmFormatChapterKey(key, 9, kChapterKeyRange)),
              u"wdmChapterPageRange10");
    EXPECT_EQ(std::u16string(FmFormatChapterKey(key, 2, kChapterKeyPrint)), u"wdmChapterPrint3");
}

TEST_F(ChapterTest, AListRoundTripsThroughTheDriverIni) {
    ASSERT_EQ(Add(u"3-5", 3, 2, 2), 0);
    ASSERT_EQ(Add(u"9", 0, 256, 1), 0);
    FmSaveChapterList(ctx, nullptr);
    const WCHAR* ini = CfgGetDriverIniPath(ctx);
    const WCHAR* section = CfgGetPrinterName(ctx);
    EXPECT_EQ(IniValue(section, u"wdmChapterPageRange1", ini), u"3-5");
    EXPECT_EQ(IniValue(section, u"wdmChapterTray2", ini), u"256");
    FmDeleteAllChapterEntries(ctx, nullptr);
    Set(SettingItem::wdmChapterNum, 2);
    EXPECT_EQ(FmLoadChapterList(ctx, nullptr), 2);
    EXPECT_EQ(Entries(), (Rows{"3/3/2/2/3-5", "9/0/256/1"}));
}

// The list loaded, then the file changed behind it, then one page added:
// the save stores the whole list, not only the new entry.
TEST_F(ChapterTest, ASaveAfterALoadStoresTheListWhateverChangedTheFileMeanwhile) {
    struct Case {
        const char16_t* key;
        const char16_t* value; // null: the key is deleted
    };
    const Case cases[] = {
        {u"wdmChapterPage2", u"7"},  // same size
        {u"wdmChapterPage2", u"27"}, // longer
        {u"wdmChapterTray3", nullptr},
        {u"wdmChapterPageRange1", u"1-2"},
    };
    const WCHAR* ini = CfgGetDriverIniPath(ctx);
    const WCHAR* section = CfgGetPrinterName(ctx);
    for (const Case& c : cases) {
        FmDeleteAllChapterEntries(ctx, nullptr);
        ASSERT_EQ(Add(u"1,2,3", 0, 2, 1), 0);
        FmSaveChapterList(ctx, nullptr);
        Set(SettingItem::wdmChapterNum, 3);
        ASSERT_EQ(FmLoadChapterList(ctx, nullptr), 3);
        // Another writer, not through the list's own functions.
        ASSERT_TRUE(WritePrivateProfileStringW(section, c.key, c.value, ini));
        ASSERT_EQ(Add(u"9", 0, 2, 1), 0);
        FmSaveChapterList(ctx, nullptr);
        std::vector<std::u16string> pages, trays, ranges;
        for (const char16_t* n : {u"1", u"2", u"3", u"4"}) {
            pages.push_back(
                IniValue(section, (u"wdmChapterPage" + std::u16string(n)).c_str(), ini));
            trays.push_back(
                IniValue(section, (u"wdmChapterTray" + std::u16string(n)).c_str(), ini));
            ranges.push_back(
                IniValue(section, (u"wdmChapterPageRange" + std::u16string(n)).c_str(), ini));
        }
        const std::string name(c.key, c.key + std::char_traits<char16_t>::length(c.key));
        EXPECT_EQ(pages, (std::vector<std::u16string>{u"1", u"2", u"3", u"9"})) << name;
        EXPECT_EQ(trays, (std::vector<std::u16string>{u"2", u"2", u"2", u"2"})) << name;
        EXPECT_EQ(ranges, (std::vector<std::u16string>{u"", u"", u"", u""})) << name;
    }
}

// Saving a list one entry longer than the one just loaded reads none of the
// file's entries again: an add costs one entry, not the list.
TEST_F(ChapterTest, ASaveRightAfterALoadReadsNoKeysOfTheFile) {
    Set(SettingItem::wdmChapterMax, 300);
    ASSERT_EQ(Add(u"1-200"), 0);
    ASSERT_EQ(FmGetChapterCount(ctx), 200);
    FmSaveChapterList(ctx, nullptr);
    ASSERT_EQ(FmLoadChapterList(ctx, nullptr), 200);
    ASSERT_EQ(Add(u"250"), 0);
    const std::uint64_t lookups = zelp::platform::ProfileFileLookupCount();
    FmSaveChapterList(ctx, nullptr);
    EXPECT_EQ(zelp::platform::ProfileFileLookupCount(), lookups);
    const WCHAR* ini = CfgGetDriverIniPath(ctx);
    const WCHAR* section = CfgGetPrinterName(ctx);
    EXPECT_EQ(IniValue(section, u"wdmChapterPage201", ini), u"250");
    EXPECT_EQ(IniValue(section, u"wdmChapterPage200", ini), u"200");
    // Loaded again from the file, the list is the one in memory.
    const std::vector<std::string> before = Entries();
    FmDeleteAllChapterEntries(ctx, nullptr);
    Set(SettingItem::wdmChapterNum, 201);
    ASSERT_EQ(FmLoadChapterList(ctx, nullptr), 201);
    EXPECT_EQ(Entries(), before);
}

// A load right after a save takes the entries the save wrote without
// reading a key, whether the save wrote the file itself or an enclosing
// deferred scope did (as the stored-item write does); an edit another
// process makes in between is seen by the next load and kept by the next
// save.
TEST_F(ChapterTest, ALoadAfterASaveReadsNoKeysYetSeesAnotherProcesssEdit) {
    const WCHAR* ini = CfgGetDriverIniPath(ctx);
    const WCHAR* section = CfgGetPrinterName(ctx);
    for (const bool enclosed : {false, true}) {
        SCOPED_TRACE(enclosed ? "inside a deferred scope" : "on its own");
        FmDeleteAllChapterEntries(ctx, nullptr);
        Set(SettingItem::wdmChapterMax, 300);
        ASSERT_EQ(Add(u"1-50"), 0);
        auto save = [&] {
            if (enclosed) {
                zelp::platform::ProfileBeginDeferredWrites();
            }
            FmSaveChapterList(ctx, nullptr);
            if (enclosed) {
                ASSERT_TRUE(zelp::platform::ProfileEndDeferredWrites());
            }
        };
        save();
        const Rows saved = Entries();
        const std::uint64_t lookups = zelp::platform::ProfileFileLookupCount();
        ASSERT_EQ(FmLoadChapterList(ctx, nullptr), 50);
        EXPECT_EQ(zelp::platform::ProfileFileLookupCount(), lookups);
        EXPECT_EQ(Entries(), saved);
        // Another process gives the second entry another tray, at once.
        ASSERT_EQ(zelp::test::RunInChild([&] {
                      return WritePrivateProfileStringW(section, u"wdmChapterTray2", u"5", ini) ? 0
                                                                                                : 1;
                  }),
                  0);
        ASSERT_EQ(FmLoadChapterList(ctx, nullptr), 50);
        EXPECT_EQ(Entries()[1], "2/0/5/1");
        ASSERT_EQ(Add(u"60"), 0);
        save();
        EXPECT_EQ(IniValue(section, u"wdmChapterTray2", ini), u"5");
        EXPECT_EQ(IniValue(section, u"wdmChapterPage51", ini), u"60");
        // And the list loaded afresh from the file is the one in memory.
        const Rows now = Entries();
        FmDeleteAllChapterEntries(ctx, nullptr);
        zelp::platform::ProfileCacheClear();
        Set(SettingItem::wdmChapterNum, 51);
        ASSERT_EQ(FmLoadChapterList(ctx, nullptr), 51);
        EXPECT_EQ(Entries(), now);
    }
}

TEST_F(ChapterTest, AnEmptyEntryBelowTheCountEndsTheStoredList) {
    ASSERT_EQ(Add(u"1,2,3"), 0);
    ChapterEntry* third = FmGetChapterEntry(ctx, 2);
    ASSERT_NE(third, nullptr);
    *third = ChapterEntry{};
    FmSaveChapterList(ctx, nullptr);
    EXPECT_EQ(FmGetChapterCount(ctx), 2);
    EXPECT_EQ(IniValue(CfgGetPrinterName(ctx), u"wdmChapterPage3", CfgGetDriverIniPath(ctx)), u"0");
}

TEST_F(ChapterTest, LoadingWithNoCountLeavesEveryEntryEmpty) {
    ASSERT_EQ(Add(u"1,2"), 0);
    FmSaveChapterList(ctx, nullptr);
    Set(SettingItem::wdmChapterNum, 0);
    EXPECT_EQ(FmLoadChapterList(ctx, nullptr), 0);
    const ChapterEntry* list = FmEnsureChapterList(ctx);
    for (INT i = 0; i <= 20; ++i) {
        EXPECT_EQ(list[i].page, 0) << i;
    }
}

TEST_F(ChapterTest, AStoredCountPastTheLimitIsCutToIt) {
    Set(SettingItem::wdmChapterMax, 2);
    const WCHAR* ini = CfgGetDriverIniPath(ctx);
    const WCHAR* section = CfgGetPrinterName(ctx);
    for (INT n = 1; n <= 5; ++n) {
        const std::u16string key = u"wdmChapterPage" + std::u16string(1, char16_t(u'0' + n));
        CfgWriteIniString(section, key.c_str(), key.c_str() + 14, ini);
    }
    Set(SettingItem::wdmChapterNum, 5);
    EXPECT_EQ(FmLoadChapterList(ctx, nullptr), 2);
    EXPECT_EQ(FmGetChapterCount(ctx), 2);
    EXPECT_EQ(Entries(), (Rows{"1/0/0/0", "2/0/0/0"}));
}

TEST_F(ChapterTest, AGrownLimitKeepsTheEntries) {
    Set(SettingItem::wdmChapterMax, 2);
    ASSERT_EQ(Add(u"4,6"), 0);
    Set(SettingItem::wdmChapterMax, 300);
    ASSERT_EQ(Add(u"100-110"), 0);
    EXPECT_EQ(FmGetChapterCount(ctx), 13);
    EXPECT_EQ(ctx->work->chapterCapacity, 300);
    EXPECT_EQ(Entries().front(), "4/0/1/1");
}

TEST_F(ChapterTest, ValidationPassesTraysThroughTheRules) {
    ASSERT_EQ(Add(u"2", 0, 3), 0);
    Set(SettingItem::wdmChapterTray, 5);
    Set(SettingItem::wdmChapterPrint, 2);
    FmValidateChapterEntries(ctx);
    EXPECT_EQ(Get(SettingItem::wdmChapterTray), 5) << "remembered values come back";
    EXPECT_EQ(Get(SettingItem::wdmChapterPrint), 2);
    EXPECT_EQ(Entries(), (Rows{"2/0/3/1"}));
}

TEST_F(ChapterTest, OwnNameTransfersMoveOnlyTheChapterItems) {
    for (SettingItem id : {SettingItem::wdmChapterMax, SettingItem::wdmChapterTrayMax,
                           SettingItem::wdmChapterNum, SettingItem::wdmChapterUseTray8}) {
        FmItemTransferEvent e{2, Item(id), 0};
        FmCoverChapterOnEvent(ctx, kFmEventBeforeItemWrite, &e, nullptr);
        EXPECT_EQ(e.answer,
                  id == SettingItem::wdmChapterNum || id == SettingItem::wdmChapterUseTray8 ? 0 : 1)
            << id;
    }
}

TEST_F(ChapterTest, SettingsFilesCarryTheListWhenTheirModeSaysSo) {
    const std::u16string file = u"C:\\_zelp\\chapters.zst";
    Plant(file.c_str(), "");
    ASSERT_EQ(Add(u"7"), 0);
    struct {
        DWORD64 mode;
        const WCHAR* path;
    } e{2, file.c_str()};
    FmCoverChapterOnEvent(ctx, 24, &e, nullptr);
    const WCHAR* section = CfgGetPrinterName(ctx);
    EXPECT_EQ(IniValue(section, u"wdmChapterPage1", file.c_str()), u"7");

    // A preset file carries it only while the count item is preset-marked.
    FmDeleteAllChapterEntries(ctx, nullptr);
    ASSERT_EQ(Add(u"8"), 0);
    Item(SettingItem::wdmChapterNum)->flags &= ~DWORD64{0xC};
    e.mode = 4 | 2;
    FmCoverChapterOnEvent(ctx, 24, &e, nullptr);
    EXPECT_EQ(IniValue(section, u"wdmChapterPage1", file.c_str()), u"7");
    Item(SettingItem::wdmChapterNum)->flags |= 0x4;
    FmCoverChapterOnEvent(ctx, 24, &e, nullptr);
    EXPECT_EQ(IniValue(section, u"wdmChapterPage1", file.c_str()), u"8");

    FmDeleteAllChapterEntries(ctx, nullptr);
    Set(SettingItem::wdmChapterNum, 1);
    e.mode = 1;
    FmCoverChapterOnEvent(ctx, 24, &e, nullptr);
    EXPECT_EQ(Entries(), (Rows{"8/0/1/1"}));
}

TEST_F(ChapterTest, PreparationRunsOncePerContextAndBoundsTheTrayLimit) {
    const WCHAR* ini = CfgGetDriverIniPath(ctx);
    const WCHAR* section = CfgGetPrinterName(ctx);
    CfgWriteIniString(section, u"ChapterMax", u"10", ini);
    CfgWriteIniString(section, u"ChapterTrayMax", u"40", ini);
    CfgWriteIniString(section, u"wdmChapterNum", u"1", ini);
    CfgWriteIniString(section, u"wdmChapterPage1", u"12", ini);
    CfgWriteIniString(section, u"wdmChapterTray1", u"2", ini);
    Set(SettingItem::wdmChapterMax, 0); // not read yet
    ctx->work->loadMode = kLoadFull;
    EXPECT_EQ(CfgEnsureDeferredSettingsLoaded(ctx), TRUE);
    EXPECT_EQ(Get(SettingItem::wdmChapterMax), 10);
    EXPECT_EQ(Get(SettingItem::wdmChapterTrayMax), 8);
    EXPECT_EQ(Get(SettingItem::wdmChapterNum), 1);
    EXPECT_EQ(Entries(), (Rows{"12/0/2/0"}));
    EXPECT_EQ(ctx->work->chapterPrepared, 1);

    CfgWriteIniString(section, u"ChapterMax", u"3", ini);
    EXPECT_EQ(CfgEnsureDeferredSettingsLoaded(ctx), TRUE);
    EXPECT_EQ(Get(SettingItem::wdmChapterMax), 10) << "prepared once";
}

TEST_F(ChapterTest, ChaptersOffLeaveTheDeferredSettingsAlone) {
    Set(SettingItem::zdmFuncSelectChapter, 0);
    FmCoverChapterOnEvent(ctx, 13, nullptr, nullptr);
    EXPECT_EQ(ctx->work->chapterPrepared, 0);
    Set(SettingItem::zdmFuncSelectChapter, 1);
    FmCoverChapterOnEvent(ctx, 13, nullptr, nullptr);
    EXPECT_EQ(ctx->work->chapterPrepared, 1);
}

TEST_F(ChapterTest, ActionsWithoutTheChapterPageChangeNothing) {
    // The interface library answers the dialog's actions; without its page
    // table nothing is read or shown.
    EXPECT_EQ(FmCoverChapterOnAction(ctx, 300, nullptr), 1);
    EXPECT_EQ(FmGetChapterCount(ctx), 0);
}

} // namespace
} // namespace chapter_list_test
} // namespace zelp::test
