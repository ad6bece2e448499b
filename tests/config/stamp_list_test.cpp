// Watermark stamps and custom paper sizes kept in the driver ini.
#include "config/cfg_custom_size_list.h"
#include "config/cfg_stamp_list.h"
#include "modules/fm_table.h"
#include "settings/custom_size_limits.h"
#include "tests/config/lists_fixture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace zelp::test {
namespace stamp_list_test {
namespace {

// Tests two numbered lists kept in ini files, the stamp entries and the custom paper sizes. The
// setting items of ctx are the channel for both: a save takes an entry's values from them and a
// load writes them back. So most tests put a marker value into an item between steps, to tell a
// fresh load from a leftover. Results are checked in the raw ini text as well as in the items. The
// paper sizes have one more copy, the slot records, which a reload fills from the ini unless a
// flag marks them as current.
class StampListTest : public ListsTest {
  protected:
    // Entry n with a recognisable font number.
    void SaveEntry(INT n, WORD font) {
        // The save reads the live item, so the font has to be set before the call. An ASSERT in a
        // helper leaves just the helper; the calling test goes on.
        Set(SettingItem::wdmWmFont, font);
        ASSERT_TRUE(CfgSaveStamp(ctx, n));
    }
    // Zeroing the item first makes a load that writes nothing show as 0 instead of as the font of
    // the last save. The function returns a value, so it has to use EXPECT; ASSERT compiles in
    // void functions alone.
    INT FontOf(INT n) {
        Set(SettingItem::wdmWmFont, 0);
        EXPECT_TRUE(CfgLoadStamp(ctx, n));
        return static_cast<INT>(Get(SettingItem::wdmWmFont));
    }
};

// Each case starts again from a count of 2. Entry 3 lies past the end and gives 3 + 1 = 4, entry 2
// is the first one past it and gives 3, and entry 1 is inside and leaves 2. The uncounted entry is
// saved too but leaves the count alone.
TEST_F(StampListTest, SavingAnEntryGrowsTheCountOnlyPastTheEnd) {
    struct Case {
        INT entry;
        INT countAfter;
    };
    const Case cases[] = {{3, 4}, {1, 2}, {kCfgStampUncounted, 2}, {2, 3}};
    for (const Case& c : cases) {
        ASSERT_TRUE(CfgSetStampCount(ctx, 2));
        SaveEntry(c.entry, 7);
        EXPECT_EQ(CfgGetStampCount(ctx), c.countAfter) << "entry " << c.entry;
        // The save also writes the entry's number to the watermark ID item, even for the uncounted
        // entry.
        EXPECT_EQ(Get(SettingItem::zdmWmID), c.entry);
    }
    // The count of 3 comes from the last case, entry 2. The Stamp3us section read next is from the
    // first case: setting the count back to 2 did not remove it, so the order of the cases matters
    // to these checks.
    EXPECT_EQ(Ini(u"us", u"StampCount"), u"3");
    EXPECT_EQ(Ini(u"Stamp3us", u"wdmWmFont"), u"7");
    EXPECT_EQ(Ini(u"Stamp3us", u"ZstVersion"), u"322");
}

TEST_F(StampListTest, LoadingAnEntrySetsItsNumberAsTheWatermarkId) {
    SaveEntry(0, 11);
    SaveEntry(1, 22);
    // After the saves the ID is already 1, so without the 9 the check for 1 would pass even if the
    // load never set it.
    Set(SettingItem::zdmWmID, 9);
    EXPECT_EQ(FontOf(1), 22);
    EXPECT_EQ(Get(SettingItem::zdmWmID), 1);
    EXPECT_EQ(FontOf(0), 11);
}

// Entries 0 to 3 carry fonts 100 to 103. Deleting entry 1 moves 102 into section 1 and 103 into
// section 2, and the count drops from 4 to 3.
TEST_F(StampListTest, DeletingMovesTheLaterEntriesDownAndKeepsTheSettings) {
    for (INT n = 0; n < 4; ++n) {
        SaveEntry(n, static_cast<WORD>(100 + n));
    }
    // No entry was saved with font 55, so finding it afterwards shows that the caller's items do
    // not end up with the values of an entry that was moved.
    Set(SettingItem::wdmWmFont, 55);
    Set(SettingItem::wdmWmUnit, 2);
    ASSERT_TRUE(CfgDeleteStamp(ctx, 1));
    EXPECT_EQ(Get(SettingItem::wdmWmFont), 55);
    EXPECT_EQ(Get(SettingItem::wdmWmUnit), 2);
    EXPECT_EQ(CfgGetStampCount(ctx), 3);
    EXPECT_EQ(Ini(u"Stamp1us", u"wdmWmFont"), u"102");
    EXPECT_EQ(Ini(u"Stamp2us", u"wdmWmFont"), u"103");
    // The moved entry carries its new number. A plain copy of section 2 would have brought the ID
    // 2 along.
    EXPECT_EQ(Ini(u"Stamp1us", u"zdmWmID"), u"1");
    // The former last section stays beyond the count.
    EXPECT_EQ(Ini(u"Stamp3us", u"wdmWmFont"), u"103");
    // The entry in front of the deleted one keeps its place and its font.
    EXPECT_EQ(FontOf(0), 100);
}

TEST_F(StampListTest, AnIndexAtOrBeyondTheCountIsRefusedAndChangesNothing) {
    SaveEntry(0, 1);
    SaveEntry(1, 2);
    // With two entries, 2 is the first index out of range. The uncounted entry can be saved but
    // not deleted, since it is not part of the counted list.
    for (INT n : {2, 3, -1, kCfgStampUncounted}) {
        EXPECT_FALSE(CfgDeleteStamp(ctx, n)) << n;
        EXPECT_EQ(CfgGetStampCount(ctx), 2) << n;
    }
    // Deleting from the end leaves no later entry to move, so just the count changes, down to an
    // empty list at 0.
    ASSERT_TRUE(CfgDeleteStamp(ctx, 1));
    EXPECT_EQ(CfgGetStampCount(ctx), 1);
    ASSERT_TRUE(CfgDeleteStamp(ctx, 0));
    EXPECT_EQ(CfgGetStampCount(ctx), 0);
}

TEST_F(StampListTest, TheCountStaysWholeWhileEntriesMove) {
    for (INT n = 0; n < 3; ++n) {
        SaveEntry(n, static_cast<WORD>(n));
    }
    // The history is pushed once the moves start; any reader of the count
    // at that moment must see the whole list.
    static std::u16string seen;
    // The hook below is a plain function pointer, so its lambda can't capture anything and has to
    // reach the string as a static. A static outlives the test, so it is cleared here in case the
    // test runs more than once in one process.
    seen.clear();
    FmSetModuleEventHook([](SettingContext*, DWORD event, void*) -> BOOL {
        // The first count read is the one kept. Later events of the same kind find the string
        // filled, so they can't replace it with the count after the deletion.
        if (event == 26 && seen.empty()) {
            WCHAR buffer[16] = {};
            GetPrivateProfileStringW(u"us", u"StampCount", u"", buffer, 16, kDriverIni);
            seen = buffer;
        }
        return FALSE;
    });
    ASSERT_TRUE(CfgDeleteStamp(ctx, 0));
    // The hook is set without reference to ctx, so it has to be taken off by hand before the test
    // goes on.
    FmSetModuleEventHook(nullptr);
    // The count is still the old 3 while the entries move and becomes 2 once the call has
    // returned. Lowering it first would hide the last entry from a reader in between.
    EXPECT_EQ(seen, u"3");
    EXPECT_EQ(CfgGetStampCount(ctx), 2);
}

// The sections of an ini text, each from its header to the next one.
std::vector<std::string> Sections(const std::string& text) {
    std::vector<std::string> sections;
    // Each piece runs up to the line break in front of the next header and includes it. In
    // "[a]\n[b]\n" the search finds the break at 3, so the first piece is "[a]\n" and the next
    // starts at 4. The search looks for a break before the bracket, so it never finds the header
    // it starts on and the loop always advances. An empty text gives no pieces.
    for (std::size_t at = 0; at < text.size();) {
        std::size_t next = text.find("\n[", at);
        next = next == std::string::npos ? text.size() : next + 1;
        sections.push_back(text.substr(at, next - at));
        at = next;
    }
    return sections;
}

TEST_F(StampListTest, RewritingTheEntriesKeepsTheFileAsItWasArranged) {
    for (INT n = 0; n < 3; ++n) {
        SaveEntry(n, static_cast<WORD>(40 + n));
    }
    // The driver ini as an administrator or another program arranged it:
    // the count's section last, the entries in their order, a blank line
    // between two of them.
    std::vector<std::string> sections = Sections(ReadHostFile(machine.Host(kDriverIni)));
    // A byte-wise sort puts the entries in order and the count's section last, because the capital
    // S of "Stamp" sorts before the small u of "us".
    std::sort(sections.begin(), sections.end());
    // Three entries and the section with the count. The checks on the first and last header make
    // sure the text built below has the order the test relies on.
    ASSERT_EQ(sections.size(), 4u);
    ASSERT_EQ(sections[0].rfind("[Stamp0us]", 0), 0u);
    ASSERT_EQ(sections[3].rfind("[us]", 0), 0u);
    // The extra line break sits between entries 0 and 1, a spot that a writer replacing whole
    // sections could easily drop or move.
    const std::string arranged = sections[0] + "\r\n" + sections[1] + sections[2] + sections[3];
    Plant(kDriverIni, arranged);

    // Loading and saving every entry again changes nothing: not a byte.
    ASSERT_TRUE(CfgRebuildStamps(ctx));
    EXPECT_EQ(ReadHostFile(machine.Host(kDriverIni)), arranged);

    // A changed entry changes its own line where it stands.
    ASSERT_TRUE(CfgLoadStamp(ctx, 1));
    // The load above brought entry 1's values back into the items. Without it the save would write
    // whatever the rebuild left there, and more than the font could differ.
    SaveEntry(1, 77);
    std::string expected = arranged;
    // Entry 1 was saved with 40 + 1 = 41, a font no other entry has. The line break is part of the
    // search, so that 41 matches as a whole value, but not of the replaced length, so it stays in
    // the text.
    const std::size_t line = expected.find("wdmWmFont=41\r\n");
    ASSERT_NE(line, std::string::npos);
    expected.replace(line, std::strlen("wdmWmFont=41"), "wdmWmFont=77");
    EXPECT_EQ(ReadHostFile(machine.Host(kDriverIni)), expected);
}

TEST_F(StampListTest, TheSelectedEntryIsAppliedWhileTheWatermarkIsOn) {
    SaveEntry(0, 5);
    SaveEntry(1, 6);
    struct Case {
        LONG_PTR on, kind;
        bool applied;
    };
    // Being on is not enough: kind 9 is refused as well. In the refused cases the font must stay
    // at the 0 set just before the call, while the applied case brings the 6 of entry 1, not the 5
    // of entry 0.
    for (const Case& c : {Case{1, 1, true}, Case{0, 1, false}, Case{1, 9, false}}) {
        Set(SettingItem::zdmFuncSelectWaterMark, c.on);
        Set(SettingItem::zdmWmKind, c.kind);
        Set(SettingItem::zdmWmID, 1);
        Set(SettingItem::wdmWmFont, 0);
        EXPECT_EQ(CfgApplySelectedStamp(ctx), c.applied ? TRUE : FALSE) << c.on << c.kind;
        EXPECT_EQ(Get(SettingItem::wdmWmFont), c.applied ? 6 : 0);
    }
}

TEST_F(StampListTest, ModelAndFileListsReadTheSameLayout) {
    // The model ini uses the same section and key names as the driver ini. It is read below in two
    // ways: by functions that take the file from ctx, and by functions that are given its path.
    Plant(kModelIni, "[us]\r\nStampCount=2\r\n[Stamp1us]\r\nwdmWmFont=9\r\n");
    EXPECT_EQ(CfgGetModelStampCount(ctx), 2);
    ASSERT_TRUE(CfgLoadModelStamp(ctx, 1));
    EXPECT_EQ(Get(SettingItem::wdmWmFont), 9);
    EXPECT_EQ(CfgReadFileStampCount(kModelIni, u"us"), 2);
    // Cleared so that the second load has to bring the 9 itself.
    Set(SettingItem::wdmWmFont, 0);
    ASSERT_TRUE(CfgLoadStampFromFile(kModelIni, 0, 1, ctx));
    EXPECT_EQ(Get(SettingItem::wdmWmFont), 9);
}

// --- Custom sizes -----------------------------------------------------------

TEST_F(StampListTest, PaperCodesAndSlots) {
    struct Case {
        DWORD code;
        DWORD slot;
        BOOL custom;
    };
    // Codes 384 to 393 are the custom ones, and the slot is the code less 384, so 390 gives 6. A
    // slot of 0 doesn't prove a custom code: 394, 100 and 0 give it too. 256 and 448 have slots 10
    // and 11 of their own without being custom. Callers therefore need the separate code check.
    const Case cases[] = {{384, 0, TRUE},   {390, 6, TRUE},   {393, 9, TRUE},  {394, 0, FALSE},
                          {256, 10, FALSE}, {448, 11, FALSE}, {100, 0, FALSE}, {0, 0, FALSE}};
    for (const Case& c : cases) {
        EXPECT_EQ(StgGetFreeSizeSlot(c.code), c.slot) << c.code;
        EXPECT_EQ(CfgIsFreeSizePaperCode(c.code), c.custom) << c.code;
    }
    // The way back depends on the count passed in. Slot 10 gives 256 under the paper count, but 0
    // under the slot count, which does not reach that far.
    EXPECT_EQ(StgGetFreeSizePaperCode(10, CfgGetFreeSizePaperCount(ctx)), 256u);
    EXPECT_EQ(StgGetFreeSizePaperCode(10, CfgGetFreeSizeSlotCount(ctx)), 0u);
    EXPECT_EQ(StgGetFreeSizePaperCode(6, 12), 390u);
    // Slots count from 0 while the item names count from 1, so slot 9 belongs to wdmFreeSize10.
    EXPECT_EQ(CfgGetFreeSizeSlotItems()[9].orientation, SettingItem::wdmFreeSize10Orient);
    EXPECT_EQ(CfgGetFreeSizeSlotItems().size(), 10u);
}

TEST(CustomSizeUnits, ConversionsRoundTrip) {
    struct Case {
        DWORD inch, mm;
    };
    // The factor is 2.54 with rounding: 1 gives 2.54, stored as 3, and 3 / 2.54 = 1.18 comes back
    // as 1. 850 and 100 convert without a remainder.
    for (const Case& c : {Case{1, 3}, Case{850, 2159}, Case{0, 0}, Case{100, 254}}) {
        EXPECT_EQ(CfgInchToMm(c.inch), c.mm) << c.inch;
        EXPECT_EQ(CfgMmToInch(c.mm), c.inch) << c.mm;
    }
    // The largest DWORD has no room to be multiplied by 2.54, so it must come back as itself and
    // not wrap round to a small size.
    EXPECT_EQ(CfgInchToMm(0xFFFFFFFFu), 0xFFFFFFFFu);
    // 12345 becomes 31356.3. Cutting off the fraction in both directions would give 31356 and then
    // 12344, so this check catches a size that shrinks on the round trip.
    EXPECT_GE(CfgMmToInch(CfgInchToMm(12345)), 12345u);
}

TEST_F(StampListTest, SavedSizeReachesItsSlotAndPaperItems) {
    SetFreeSize(u"Label", 12000, 6000, 3, 2);
    // One save has to reach both the ini section of entry 3 and the paper items of that slot,
    // whose names count from 1 and so carry a 4.
    ASSERT_TRUE(CfgSaveFreeSize(ctx, 3));
    EXPECT_EQ(Ini(u"FreeSize3us", u"wdmFreeSizeWidth"), u"12000");
    EXPECT_EQ(Ini(u"FreeSize3us", u"wdmFreeSizeName"), u"Label");
    EXPECT_EQ(Get(SettingItem::wdmFreeSize4Width), 12000);
    EXPECT_EQ(Get(SettingItem::wdmFreeSize4Orient), 2);
    // A marker unlike the saved 12000: the slot's width below must come from the ini, and the item
    // must still hold 1 after the reload.
    Set(SettingItem::wdmFreeSizeWidth, 1);
    CfgReloadFreeSizes(ctx);
    const FreeSizeSlot* slot = StgGetFreeSizeSlotRecord(ctx, 3);
    EXPECT_STREQ(slot->userName, "Label");
    EXPECT_EQ(slot->width, 12000);
    EXPECT_EQ(slot->length, 6000);
    EXPECT_EQ(slot->tray, 3);
    // The entry items are back as they were; a missing entry gives the
    // model's default size (here the built-in one), not a sheet of nothing.
    EXPECT_EQ(Get(SettingItem::wdmFreeSizeWidth), 1);
    EXPECT_EQ(StgGetFreeSizeSlotRecord(ctx, 4)->width, 9921);
    EXPECT_EQ(StgGetFreeSizeSlotRecord(ctx, 4)->length, 14031);
}

TEST_F(StampListTest, ReloadReadsTheIniOncePerChange) {
    PutIni(u"FreeSize0us", u"wdmFreeSizeWidth", u"500");
    CfgReloadFreeSizes(ctx);
    EXPECT_EQ(StgGetFreeSizeSlotRecord(ctx, 0)->width, 500);
    // The ini changes here without a save call, so the records still count as current and the next
    // reload keeps 500. Clearing kCfgFreeSizesCurrent makes the reload after it read the file and
    // find 600. Code that changes the ini directly has to clear that flag too.
    PutIni(u"FreeSize0us", u"wdmFreeSizeWidth", u"600");
    CfgReloadFreeSizes(ctx);
    EXPECT_EQ(StgGetFreeSizeSlotRecord(ctx, 0)->width, 500);
    StgClearChangeFlags(ctx, kCfgFreeSizesCurrent);
    CfgReloadFreeSizes(ctx);
    EXPECT_EQ(StgGetFreeSizeSlotRecord(ctx, 0)->width, 600);
    EXPECT_EQ(Get(SettingItem::wdmFreeSize1Width), 600);
}

TEST_F(StampListTest, DefaultSizesComeFromTheModelIni) {
    // Slot 2 is given a width and a tray but no length, and slot 5 has no section at all. Defaults
    // are filled in value by value, so slot 2 ends up with 1000 by 14031 and slot 5 with 9921 by
    // 14031.
    Plant(kModelIni, "[us]\r\nFreeSizeCount=10\r\n[FreeSize2us]\r\nwdmFreeSizeWidth=1000\r\n"
                     "wdmFreeSizeTray=7\r\n");
    ASSERT_TRUE(CfgLoadDefaultFreeSizes(ctx));
    const FreeSizeSlot* plain = StgGetFreeSizeSlotRecord(ctx, 5);
    EXPECT_EQ(plain->width, 9921);
    EXPECT_EQ(plain->length, 14031);
    EXPECT_EQ(plain->tray, 4);
    EXPECT_EQ(plain->orientation, 1);
    const FreeSizeSlot* given = StgGetFreeSizeSlotRecord(ctx, 2);
    EXPECT_EQ(given->width, 1000);
    EXPECT_EQ(given->length, 14031);
    EXPECT_EQ(given->tray, 7);
    EXPECT_EQ(CfgGetModelFreeSizeCount(ctx), 10);
    // A count of 10 is reported as it stands, but 9 is reported as 0 and not as a shorter list.
    Plant(kModelIni, "[us]\r\nFreeSizeCount=9\r\n");
    EXPECT_EQ(CfgGetModelFreeSizeCount(ctx), 0);
}

TEST_F(StampListTest, SaveAllWritesEverySlotAndKeepsTheSettings) {
    // The width is put straight into the slot record, which shows that this save takes its values
    // from the records and not from the entry items.
    StgGetFreeSizeSlotRecord(ctx, 7)->width = 4321;
    Set(SettingItem::wdmFreeSizeWidth, 77);
    ASSERT_TRUE(CfgSaveAllFreeSizes(ctx));
    EXPECT_EQ(Ini(u"FreeSize7us", u"wdmFreeSizeWidth"), u"4321");
    // Slot 9 was never filled, and its width of 0 is written as it is. The default size is not put
    // in its place here.
    EXPECT_EQ(Ini(u"FreeSize9us", u"wdmFreeSizeWidth"), u"0");
    EXPECT_EQ(Get(SettingItem::wdmFreeSizeWidth), 77);
}

} // namespace
} // namespace stamp_list_test
} // namespace zelp::test
