// Preset and quality lists of the driver ini.
#include "config/cfg_locks.h"
#include "config/cfg_quality_list.h"
#include "config/cfg_stamp_list.h"
#include "config/cfg_stored_lists.h"
#include "tests/config/lists_fixture.h"

#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

namespace zelp::test {
namespace preset_list_test {
namespace {

constexpr SettingItem kMarginItem = SettingItem::zdmShiftMarginX; // zdmShiftMarginX, preset-marked
constexpr SettingItem kBrightnessItem = SettingItem::zdmBrightness; // zdmBrightness, quality-marked

// Tests move values through the context: Set changes a current setting, adding a preset stores the
// current settings, and loading one brings them back. For a load to prove something, the item must
// be changed between the two.
class PresetListTest : public ListsTest {
  protected:
    // A preset with the margin value, added through the list.
    INT AddWithMargin(const char16_t* name, SHORT margin) {
        // Has to come before the add, which takes the margin from the context. The result is the
        // new slot, or -1 when the add is refused.
        Set(kMarginItem, margin);
        return CfgAddPreset(ctx, name, u"note");
    }
    // Reads the stored entry itself rather than asking the list. The path key of slot 1 is
    // "PresetList1", and an entry that is not there reads as "<missing>".
    std::u16string Key(INT n, INT kind = kCfgPresetKeyPath) {
        WCHAR key[kCfgListNameChars];
        return Ini(u"Office", CfgFormatPresetKey(key, n, kind));
    }
    bool HostExists(const char16_t* winPath) {
        return std::filesystem::exists(machine.Host(winPath));
    }
};

TEST_F(PresetListTest, AddedPresetsTakeTheNextSlotAndAFileOfTheirOwn) {
    // Slots count from 0 and an add returns the slot it took, which is why the second add gives 1.
    ASSERT_EQ(AddWithMargin(u"Default", 10), 0);
    ASSERT_EQ(AddWithMargin(u"Wide", 20), 1);
    EXPECT_EQ(CfgGetPresetCount(ctx), 2);
    EXPECT_EQ(Key(0), u"C:\\_zelp\\user0000.zst");
    EXPECT_EQ(Key(1), u"C:\\_zelp\\user0001.zst");
    EXPECT_EQ(Key(1, kCfgPresetKeyName), u"Wide");
    EXPECT_EQ(Key(1, kCfgPresetKeyComment), u"note");
    // The path, name and comment are kept in the driver ini, but the values go to the preset's own
    // file, in the section named after the printer.
    EXPECT_EQ(Ini(u"Office", u"zdmShiftMarginX", u"C:\\_zelp\\user0001.zst"), u"20");
    EXPECT_EQ(CfgFindPreset(ctx, u"Wide"), 1);
    EXPECT_EQ(CfgFindPreset(ctx, u"None"), -1);
}

// A name or comment with a control character is refused whole: the list
// file keeps a value a line, so such a name would be stored cut.
TEST_F(PresetListTest, ANameOrCommentWithAControlCharacterIsRefused) {
    ASSERT_EQ(AddWithMargin(u"Default", 10), 0);
    ASSERT_EQ(AddWithMargin(u"Wide", 20), 1);
    // Besides control characters the list holds names with outer blanks or quotes. The profile
    // functions strip both when reading a value, so such a name would not come back as it was
    // given.
    for (const char16_t* name :
         {u"Zz\nzz", u"Zz\rzz", u"Zz\tzz", u"Zz\x7Fzz", u" Zz", u"Zz ", u"\"Zz\""}) {
        // Cleared first, so that the error checked below must come from this add and not from an
        // earlier round.
        SetLastError(0);
        EXPECT_EQ(CfgAddPreset(ctx, name, u"note"), -1);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
        EXPECT_FALSE(CfgRenamePreset(ctx, 1, name));
    }
    // The comment is held to the same rule: a good name does not save an add whose comment has a
    // line break.
    EXPECT_EQ(CfgAddPreset(ctx, u"Zz", u"two\nlines"), -1);
    EXPECT_EQ(CfgGetPresetCount(ctx), 2);
    EXPECT_EQ(Key(1, kCfgPresetKeyName), u"Wide");
}

// A name the name item cannot keep whole (36 bytes of the machine's code
// page, every character one it holds) is refused by an add and a rename
// alike, never stored cut or as question marks.
TEST_F(PresetListTest, ANameTheNameItemCannotKeepWholeIsRefused) {
    ASSERT_EQ(AddWithMargin(u"Default", 10), 0);
    ASSERT_EQ(AddWithMargin(u"Wide", 20), 1);
    const std::u16string longest(36, u'x');
    const std::u16string over(37, u'x');
    const struct {
        std::u16string name;
        bool kept;
    } cases[] = {
        {longest, true},
        {over, false},
        {u"\uFF2D\uFF49\uFF4E\uFF45", false}, // full-width letters, not in code page 1252
        {u"Caf\u00E9", true},
        {u"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        EXPECT_EQ(CfgIsPresetNameWhole(c.name.c_str()), c.kept ? TRUE : FALSE);
        SetLastError(0);
        EXPECT_EQ(CfgRenamePreset(ctx, 1, c.name.c_str()), c.kept ? TRUE : FALSE);
        if (!c.kept) {
            // Read before the add below, which is refused too and could set the error by itself.
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
            EXPECT_EQ(CfgAddPreset(ctx, c.name.c_str(), u"note"), -1);
        } else {
            EXPECT_EQ(Key(1, kCfgPresetKeyName), c.name);
        }
    }
    // The accepted names went to slot 1 by renaming and the adds were refused, so the list has not
    // grown.
    EXPECT_EQ(CfgGetPresetCount(ctx), 2);
}

TEST_F(PresetListTest, ASecondLoadComesFromTheCache) {
    AddWithMargin(u"Default", 10);
    AddWithMargin(u"Three", 30);
    // The add left 30 in the context, so without this a load that did nothing would pass.
    Set(kMarginItem, 0);
    ASSERT_TRUE(CfgLoadPreset(ctx, 1));
    EXPECT_EQ(Get(kMarginItem), 30);
    EXPECT_EQ(Text(kCfgPresetNameItem), u"Three");
    // With the file gone, the margin and the name can come from nowhere but the copy kept by the
    // first load.
    ASSERT_TRUE(std::filesystem::remove(machine.Host(u"C:\\_zelp\\user0001.zst")));
    Set(kMarginItem, 0);
    SetText(kCfgPresetNameItem, u"");
    EXPECT_TRUE(CfgLoadPreset(ctx, 1));
    EXPECT_EQ(Get(kMarginItem), 30);
    EXPECT_EQ(Text(kCfgPresetNameItem), u"Three");
    // A save frees the cache.
    CfgManagePresetCache(ctx, nullptr, kCfgPresetCacheFree);
    // Cached settings are filed under the slot's list key. After the free there is nothing under
    // it, and a restore reports that with FALSE.
    EXPECT_FALSE(CfgManagePresetCache(ctx, u"PresetList1", kCfgPresetCacheRestore));
}

TEST_F(PresetListTest, CacheRestoresOnlyTheMarkedBitsOfASharedField) {
    // The cache stores the watermark bit as 1 and the poster bit of the same field as 0. Both are
    // then flipped. A restore that copied the whole field would put the poster back to 0, whereas
    // the test expects it to stay 1.
    Set(SettingItem::zdmFuncSelectWaterMark, 1); // zdmFuncSelectWaterMark, preset-marked
    Set(SettingItem::zdmFuncSelectPoster, 0);    // zdmFuncSelectPoster, same field, unmarked
    CfgManagePresetCache(ctx, u"PresetList4", kCfgPresetCacheStore);
    Set(SettingItem::zdmFuncSelectWaterMark, 0);
    Set(SettingItem::zdmFuncSelectPoster, 1);
    EXPECT_TRUE(CfgManagePresetCache(ctx, u"PresetList4", kCfgPresetCacheRestore));
    EXPECT_EQ(Get(SettingItem::zdmFuncSelectWaterMark), 1);
    EXPECT_EQ(Get(SettingItem::zdmFuncSelectPoster), 1);
    EXPECT_FALSE(CfgManagePresetCache(ctx, u"PresetList5", kCfgPresetCacheRestore));
    // Keys are compared with regard to case, so the lower-case spelling finds nothing although
    // "PresetList4" is stored.
    EXPECT_FALSE(CfgManagePresetCache(ctx, u"presetlist4", kCfgPresetCacheRestore));
}

TEST_F(PresetListTest, CompanionFileGivesThePresetItemsOfTheLanguageSection) {
    AddWithMargin(u"Default", 10);
    // The companion shares the preset's base name and has the extension "zsd". Its values stand in
    // a language section, here [us], and not in one named after the printer.
    Plant(u"C:\\_zelp\\user0000.zsd",
          "[us]\r\nZstVersion=322\r\nZstMachine=186\r\nZstLanguage=0\r\nzdmShiftMarginX=42\r\n");
    Set(kMarginItem, 0);
    ASSERT_TRUE(CfgLoadPresetCompanionFile(ctx, 0));
    EXPECT_EQ(Get(kMarginItem), 42);
    // The name still comes from the list, since the companion has none, and the printer name in
    // the context is the printer's own again.
    EXPECT_EQ(Text(kCfgPresetNameItem), u"Default");
    EXPECT_EQ(std::u16string(ctx->work->printerName), u"Office");
    EXPECT_FALSE(CfgLoadPresetCompanionFile(ctx, 1));
    // Slots run from 0 to 15, so 16 lies past the end, while slot 1 above merely has no entry.
    EXPECT_FALSE(CfgLoadPresetCompanionFile(ctx, 16));
}

TEST_F(PresetListTest, APresetWhoseFileFailsStaysListedAndLoadsTheDefault) {
    AddWithMargin(u"Default", 10);
    AddWithMargin(u"Five", 50);
    const std::u16string path = Key(1);
    // Slot 1 has not been loaded yet, so unlike in ASecondLoadComesFromTheCache no cached copy can
    // stand in for the file.
    ASSERT_TRUE(std::filesystem::remove(machine.Host(path)));
    Set(kMarginItem, 0);
    CfgLoadPreset(ctx, 1);
    // The values are those of slot 0, margin 10, but the name stays that of slot 1. A failed file
    // does not cost the preset its place in the list.
    EXPECT_EQ(Get(kMarginItem), 10);
    EXPECT_EQ(Text(kCfgPresetNameItem), u"Five");
    EXPECT_EQ(Key(1), path);
    EXPECT_EQ(CfgGetPresetCount(ctx), 2);
}

TEST_F(PresetListTest, PathsOutsideTheListsFoldersAreNeitherReadNorWritten) {
    AddWithMargin(u"Default", 10);
    // In turn: a foreign folder, a climb out of the work folder, a folder below it, a network
    // share, a stream, and a name without an extension.
    const char16_t* outside[] = {u"C:\\Windows\\outside.zst",       u"C:\\_zelp\\..\\outside.zst",
                                 u"C:\\_zelp\\sub\\x.zst",          u"\\\\SRV\\share\\x.zst",
                                 u"C:\\_zelp\\user0000.zst:stream", u"C:\\_zelp\\noext"};
    for (const char16_t* path : outside) {
        // Written straight into the ini, past the list's own functions, as another program could
        // do. The count of 2 makes slot 1 part of the list.
        PutIni(u"Office", u"PresetList1", path);
        PutIni(u"Office", u"Count", u"2");
        Set(kMarginItem, 99);
        // Without this a copy cached under "PresetList1" in an earlier round could answer the
        // load, and the new path would not be tried.
        CfgManagePresetCache(ctx, nullptr, kCfgPresetCacheFree);
        CfgLoadPreset(ctx, 1);
        // The load falls back to slot 0, so 99 must turn into 10.
        EXPECT_EQ(Get(kMarginItem), 10) << std::string(path, path + 8);
        EXPECT_FALSE(CfgWritePresetFile(ctx, 1));
        EXPECT_FALSE(CfgIsListFilePathAllowed(ctx, path, kCfgListPathRead));
    }
    EXPECT_FALSE(HostExists(u"C:\\Windows\\outside.zst"));
    // This is where "C:\_zelp\..\outside.zst" would end up.
    EXPECT_FALSE(HostExists(u"C:\\outside.zst"));
    // Folders are compared without regard to case, and a path directly in the work folder may be
    // written.
    EXPECT_TRUE(CfgIsListFilePathAllowed(ctx, u"c:\\_ZELP\\user0000.zst", kCfgListPathWrite));
}

TEST_F(PresetListTest, WatermarkOfAMissingStampIsSwitchedOff) {
    Set(SettingItem::zdmFuncSelectWaterMark, 1);
    Set(SettingItem::zdmWmKind, 1);
    // The preset is stored with stamp 4, and the count then drops to 3, so the preset names a
    // stamp that is no longer there.
    Set(SettingItem::zdmWmID, 4);
    AddWithMargin(u"Default", 1);
    CfgSetStampCount(ctx, 3);
    CfgManagePresetCache(ctx, nullptr, kCfgPresetCacheFree);
    // Switched on again before the load, so that the 0 expected below has to come from the load.
    Set(SettingItem::zdmFuncSelectWaterMark, 1);
    CfgLoadPreset(ctx, 0);
    EXPECT_EQ(Get(SettingItem::zdmFuncSelectWaterMark), 0);
    EXPECT_EQ(Get(SettingItem::zdmWmID), 0);
}

TEST_F(PresetListTest, LoadOutsideTheSlotsOnlyEmptiesNameAndComment) {
    SetText(kCfgPresetNameItem, u"x");
    SetText(kCfgPresetCommentItem, u"y");
    Set(kMarginItem, 5);
    // FALSE does not mean that the context is untouched: name and comment are emptied, while the
    // margin stays 5.
    EXPECT_FALSE(CfgLoadPreset(ctx, 16));
    EXPECT_EQ(Text(kCfgPresetNameItem), u"");
    EXPECT_EQ(Text(kCfgPresetCommentItem), u"");
    EXPECT_EQ(Get(kMarginItem), 5);
}

TEST_F(PresetListTest, NewFileNamesSkipFilesOfThisPrinterAndListedOnes) {
    Plant(u"C:\\_zelp\\user0000.zst", "[Office]\r\nZstMachine=186\r\n");
    Plant(u"C:\\_zelp\\user0001.zst", "[Office]\r\nZstMachine=186\r\n");
    // This file exists but has no section for Office, so its name still counts as free for this
    // printer. The two before it have one and are skipped.
    Plant(u"C:\\_zelp\\user0002.zst", "[Hall]\r\nZstMachine=186\r\n");
    WCHAR name[kTextBufferChars] = {};
    ASSERT_TRUE(CfgMakeNewPresetFileName(ctx, name));
    EXPECT_EQ(std::u16string(name), u"C:\\_zelp\\user0002.zst");
    PutIni(u"Office", u"Count", u"1");
    // Being listed is enough to rule a name out, even though the file still has no Office section;
    // the next number is 3.
    PutIni(u"Office", u"PresetList0", u"C:\\_zelp\\user0002.zst");
    ASSERT_TRUE(CfgMakeNewPresetFileName(ctx, name));
    EXPECT_EQ(std::u16string(name), u"C:\\_zelp\\user0003.zst");
}

TEST_F(PresetListTest, AssignKeepsOwnFilesAndReplacesWorkCopiesAndForeignPaths) {
    struct Case {
        const char16_t* before;
        bool kept;
    };
    // Kept is a ".zst" file directly in the work folder. A work copy with "zsr", an empty entry
    // and a path in another folder are replaced by a new name.
    const Case cases[] = {{u"C:\\_zelp\\mine.zst", true},
                          {u"C:\\_zelp\\copy.zsr", false},
                          {u"", false},
                          {u"C:\\Windows\\x.zst", false}};
    for (const Case& c : cases) {
        // Each round overwrites slot 2, so the name given in the round before is no longer listed
        // and user0000 is free again.
        PutIni(u"Office", u"PresetList2", c.before);
        ASSERT_TRUE(CfgAssignPresetFileName(ctx, 2));
        if (c.kept) {
            EXPECT_EQ(Key(2), c.before);
        } else {
            EXPECT_EQ(Key(2), u"C:\\_zelp\\user0000.zst");
        }
        // The path is also left in the context's buffer, and it must agree with the list entry in
        // both outcomes.
        EXPECT_EQ(std::u16string(ctx->work->presetPathBuffer), Key(2));
    }
}

TEST_F(PresetListTest, ReadonlyMarkAndTheRebuildKeepsIt) {
    AddWithMargin(u"Default", 10);
    AddWithMargin(u"Locked", 20);
    const std::u16string path = Key(1);
    // The mark is kept in the preset's own file under the printer's section, not in the driver
    // ini.
    PutIni(u"Office", u"Readonly", u"1", path.c_str());
    EXPECT_FALSE(CfgIsPresetEditable(ctx, 1));
    EXPECT_TRUE(CfgIsPresetEditable(ctx, 0));
    EXPECT_FALSE(CfgIsPresetEditable(ctx, 16));
    EXPECT_FALSE(CfgRenamePreset(ctx, 1, u"Other"));
    PutIni(u"Office", u"Readonly", u"2", path.c_str());
    // A value of 2 does not lock the file, so the check is not simply for a number other than
    // zero.
    EXPECT_TRUE(CfgIsSettingsFileEditable(ctx, path.c_str()));
    PutIni(u"Office", u"Readonly", u"1", path.c_str());
    // Differs from the stored 20 to show both directions: the rebuild must not write the current
    // 77 into the locked preset, nor leave the preset's value behind in the context.
    Set(kMarginItem, 77);
    ASSERT_TRUE(CfgRebuildPresetFiles(ctx));
    EXPECT_EQ(Get(kMarginItem), 77);
    EXPECT_EQ(Ini(u"Office", u"Readonly", path.c_str()), u"1");
    EXPECT_EQ(Ini(u"Office", u"zdmShiftMarginX", path.c_str()), u"20");
}

TEST_F(PresetListTest, RenameAndDelete) {
    AddWithMargin(u"Default", 1);
    AddWithMargin(u"One", 2);
    AddWithMargin(u"Two", 3);
    // Taken before the delete, because slot 1 holds another preset afterwards.
    const std::u16string oneFile = Key(1);
    ASSERT_TRUE(CfgRenamePreset(ctx, 2, u"Second"));
    EXPECT_EQ(Key(2, kCfgPresetKeyName), u"Second");
    // Slot 0 cannot be deleted. Other loads fall back to it, as
    // APresetWhoseFileFailsStaysListedAndLoadsTheDefault shows.
    EXPECT_FALSE(CfgDeletePreset(ctx, 0));
    EXPECT_FALSE(CfgDeletePreset(ctx, 3));
    // Later entries move down one slot: "Second" goes from 2 to 1 and the last key is removed, so
    // no gap remains. The deleted preset's file goes too.
    ASSERT_TRUE(CfgDeletePreset(ctx, 1));
    EXPECT_EQ(CfgGetPresetCount(ctx), 2);
    EXPECT_EQ(Key(1, kCfgPresetKeyName), u"Second");
    EXPECT_EQ(Key(2), u"<missing>");
    EXPECT_FALSE(HostExists(oneFile.c_str()));
    Set(kMarginItem, 0);
    CfgLoadPreset(ctx, 1);
    // Margin 3 belongs to the moved preset, so its path went along with its name.
    EXPECT_EQ(Get(kMarginItem), 3);
}

TEST_F(PresetListTest, TwoProcessesAddingAtOnceKeepEveryEntry) {
    // Two processes add 4 each, and with the default that makes 9 entries, below the limit of 16.
    // A single digit is also enough to number the names.
    constexpr int kPerProcess = 4;
    AddWithMargin(u"Default", 0);
    const std::vector<int> results = RunInChildren(2, [this]() {
        // The process id keeps the two children's names apart; otherwise the set of names below
        // would shrink without any entry being lost.
        const std::string pid = std::to_string(getpid());
        const std::u16string tag(pid.begin(), pid.end());
        for (int i = 0; i < kPerProcess; ++i) {
            const std::u16string name =
                u"p" + tag + u"-" + std::u16string(1, static_cast<char16_t>(u'0' + i));
            if (AddWithMargin(name.c_str(), static_cast<SHORT>(i)) < 0) {
                // Becomes the child's result, which the parent compares with 0.
                return 1;
            }
        }
        return 0;
    });
    ASSERT_EQ(results, (std::vector<int>{0, 0}));
    EXPECT_EQ(CfgGetPresetCount(ctx), 1 + 2 * kPerProcess);
    std::set<std::u16string> files;
    std::set<std::u16string> names;
    for (INT n = 0; n < CfgGetPresetCount(ctx); ++n) {
        files.insert(Key(n));
        names.insert(Key(n, kCfgPresetKeyName));
        EXPECT_TRUE(HostExists(Key(n).c_str())) << n;
    }
    // Both sets must reach 9. Two adds that took the same slot or the same file name would leave
    // fewer distinct values.
    EXPECT_EQ(files.size(), 1u + 2 * kPerProcess);
    EXPECT_EQ(names.size(), 1u + 2 * kPerProcess);
}

TEST_F(PresetListTest, FullListRefusesANewPreset) {
    // Just the count is planted, with no entries behind it, so the refusal goes by the count and
    // not by the slots in use.
    PutIni(u"Office", u"Count", u"16");
    EXPECT_EQ(AddWithMargin(u"Seventeenth", 1), -1);
    EXPECT_EQ(CfgGetPresetCount(ctx), 16);
}

TEST(PresetFileNames, InvalidCharacters) {
    for (char16_t c : std::u16string(u"\"*/<>?\\|")) {
        EXPECT_TRUE(CfgIsInvalidFileNameChar(c)) << static_cast<int>(c);
    }
    // A colon passes this test of single characters; it is the path check that turns down a stream
    // name such as "user0000.zst:stream".
    for (char16_t c : std::u16string(u":a. _")) {
        EXPECT_FALSE(CfgIsInvalidFileNameChar(c)) << static_cast<int>(c);
    }
}

// --- Qualities ----------------------------------------------------------------

TEST_F(PresetListTest, QualitySavedAndLoadedWithItsName) {
    // Puts the quality into the list by hand, because saving needs a place that already has a file
    // name.
    PutIni(u"Office", u"QualityCount", u"1");
    PutIni(u"Office", u"QualityList0", u"C:\\_zelp\\q0.zst");
    Set(kBrightnessItem, 5);
    SetText(kCfgQualityNameItem, u"Bright");
    ASSERT_TRUE(CfgSaveQuality(ctx, 0));
    // The name goes into the driver ini next to the path, and the values go into the quality's own
    // file.
    EXPECT_EQ(Ini(u"Office", u"QualityList0Name"), u"Bright");
    EXPECT_EQ(Ini(u"Office", u"zdmBrightness", u"C:\\_zelp\\q0.zst"), u"5");
    Set(kBrightnessItem, 0);
    SetText(kCfgQualityNameItem, u"");
    ASSERT_TRUE(CfgLoadQuality(ctx, 0));
    EXPECT_EQ(Get(kBrightnessItem), 5);
    EXPECT_EQ(Text(kCfgQualityNameItem), u"Bright");
    EXPECT_EQ(CfgGetQualityCount(ctx), 1);
    // Current value 3 against the stored 5: after the rebuild each must still be where it was.
    Set(kBrightnessItem, 3);
    ASSERT_TRUE(CfgRebuildQualityFiles(ctx));
    EXPECT_EQ(Get(kBrightnessItem), 3);
    EXPECT_EQ(Ini(u"Office", u"zdmBrightness", u"C:\\_zelp\\q0.zst"), u"5");
}

// A quality kept in a place of the list that has no file yet gets a file of
// its own there and the count covers the place; a place with a file keeps
// it; a place past the list's eight takes nothing.
TEST_F(PresetListTest, AnEmptyQualityPlaceTakesAFileOfItsOwn) {
    PutIni(u"Office", u"QualityCount", u"2");
    PutIni(u"Office", u"QualityList0", u"C:\\_zelp\\q0.zst");
    ASSERT_TRUE(CfgAssignQualityFileName(ctx, 4));
    const std::u16string fresh = Ini(u"Office", u"QualityList4");
    EXPECT_EQ(fresh, u"C:\\_zelp\\user0000.zst");
    // Place 4 lies past the count of 2, so the count rises to 5, the place plus one. Places 2 and
    // 3 are now counted although they are empty.
    EXPECT_EQ(CfgGetQualityCount(ctx), 5);
    Set(kBrightnessItem, 7);
    SetText(kCfgQualityNameItem, u"Dark");
    ASSERT_TRUE(CfgSaveQuality(ctx, 4));
    EXPECT_EQ(Ini(u"Office", u"zdmBrightness", fresh.c_str()), u"7");
    // The file now holds this printer's settings: a later place takes the
    // next name, and the count stays when it already covers the place.
    ASSERT_TRUE(CfgAssignQualityFileName(ctx, 2));
    EXPECT_EQ(Ini(u"Office", u"QualityList2"), u"C:\\_zelp\\user0001.zst");
    EXPECT_EQ(CfgGetQualityCount(ctx), 5);
    ASSERT_TRUE(CfgAssignQualityFileName(ctx, 0));
    EXPECT_EQ(Ini(u"Office", u"QualityList0"), u"C:\\_zelp\\q0.zst");
    // The places are 0 to 7, so the number of places is itself out of range and nothing is stored
    // for it.
    EXPECT_FALSE(CfgAssignQualityFileName(ctx, kCfgQualityPlaces));
    EXPECT_EQ(Ini(u"Office", u"QualityList8"), u"<missing>");
}

// An English and a Japanese user of one printer take turns with its
// qualities: each reads what the other stored, and neither's reading, nor
// the rebuild of the lists a set-up runs for either, puts anything over it
// (not even the driver's copy of a shipped quality).
TEST_F(PresetListTest, QualitiesServeUsersOfEitherLanguageInTurn) {
    constexpr SettingItem kLanguageItem = SettingItem::zdmLanguageID;
    constexpr SHORT kJapanese = 0, kEnglish = 1;
    // The shipped copy holds -9 for both languages, a value no user sets, so a step that took it
    // over would show at once.
    Plant(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\q0.zsq",
          "[us]\r\nzdmBrightness=-9\r\n[jp]\r\nzdmBrightness=-9\r\n");
    PutIni(u"Office", u"QualityCount", u"1");
    PutIni(u"Office", u"QualityList0", u"C:\\_zelp\\q0.zst");
    Set(kLanguageItem, kEnglish);
    Set(kBrightnessItem, 5);
    SetText(kCfgQualityNameItem, u"Bright");
    ASSERT_TRUE(CfgSaveQuality(ctx, 0));

    Set(kLanguageItem, kJapanese);
    Set(kBrightnessItem, 0);
    ASSERT_TRUE(CfgLoadQuality(ctx, 0));
    EXPECT_EQ(Get(kBrightnessItem), 5);
    // Differs from the stored 5, so a rebuild that wrote the current settings over the file would
    // be noticed below.
    Set(kBrightnessItem, 2);
    ASSERT_TRUE(CfgRebuildQualityFiles(ctx));
    EXPECT_EQ(Ini(u"Office", u"zdmBrightness", u"C:\\_zelp\\q0.zst"), u"5");
    Set(kBrightnessItem, 7);
    ASSERT_TRUE(CfgSaveQuality(ctx, 0));

    Set(kLanguageItem, kEnglish);
    Set(kBrightnessItem, 0);
    ASSERT_TRUE(CfgLoadQuality(ctx, 0));
    EXPECT_EQ(Get(kBrightnessItem), 7);
    ASSERT_TRUE(CfgRebuildQualityFiles(ctx));
    EXPECT_EQ(Ini(u"Office", u"zdmBrightness", u"C:\\_zelp\\q0.zst"), u"7");
    EXPECT_EQ(Ini(u"Office", u"QualityList0Name"), u"Bright");
}

// The driver ini can be written by every user: a damaged count must not
// make the rebuild walk billions of slots or fill the file with empty names.
TEST_F(PresetListTest, DamagedCountsAreBoundedAndEmptySlotsStayUnwritten) {
    PutIni(u"Office", u"QualityCount", u"2000000000");
    PutIni(u"Office", u"QualityList0", u"C:\\_zelp\\q0.zst");
    PutIni(u"Office", u"QualityList0Name", u"Bright");
    PutIni(u"us", u"StampCount", u"99999");
    EXPECT_EQ(CfgGetQualityCount(ctx), kCfgListCountMost);
    // The two counts react differently: a quality count that is too high is cut to the bound,
    // while a damaged stamp count is reported as not counted. The stamp count is stored in the
    // language section, not in the printer's.
    EXPECT_EQ(CfgGetStampCount(ctx), kCfgStampUncounted);
    PutIni(u"Office", u"QualityCount", u"-5");
    // A negative count reads as an empty list.
    EXPECT_EQ(CfgGetQualityCount(ctx), 0);
    PutIni(u"Office", u"QualityCount", u"2000000000");
    Set(kBrightnessItem, 7);
    ASSERT_TRUE(CfgRebuildQualityFiles(ctx));
    // The quality had no file before, so the rebuild creates one from the current settings. Where
    // a file exists, its own values are kept, as QualitySavedAndLoadedWithItsName shows.
    EXPECT_EQ(Ini(u"Office", u"zdmBrightness", u"C:\\_zelp\\q0.zst"), u"7");
    EXPECT_EQ(Ini(u"Office", u"QualityList0Name"), u"Bright");
    WCHAR keys[4096] = {};
    // A null key name asks for the names of the section's keys, which arrive one after another,
    // each with its own terminator, and with one more at the end.
    const DWORD n = GetPrivateProfileStringW(u"Office", nullptr, u"", keys, 4096, kDriverIni);
    std::set<std::u16string> names;
    // Steps over a name and its terminator, and stops at the closing empty string or at the
    // returned count.
    for (const WCHAR* k = keys; k < keys + n && *k != 0; k += std::u16string(k).size() + 1) {
        names.insert(k);
    }
    // Exactly the planted keys: counted places without a path got neither a path nor a name from
    // the rebuild.
    EXPECT_EQ(names,
              (std::set<std::u16string>{u"QualityCount", u"QualityList0", u"QualityList0Name"}));
}

TEST_F(PresetListTest, QualityWorkCopyGivesItemsAndName) {
    // The listed path supplies just the base name: the work copy is looked for as "fine.zsq" in
    // the work folder.
    PutIni(u"Office", u"QualityList1", u"C:\\somewhere\\fine.zst");
    // A work copy carries every quality item of the build and the name.
    std::string copy = "[us]\r\n";
    for (WORD i = 0; i < ctx->items.count; ++i) {
        const ItemRecord& record = ctx->items.first[i];
        // Goes through the item table and picks by flag, so the copy stays complete when items are
        // added to the quality group.
        if ((record.flags & kItemGroupQuality) != 0) {
            const std::u16string name = record.side->name;
            // Brightness gets -3 and the rest 0, so the value checked below cannot be taken from
            // another item.
            copy += std::string(name.begin(), name.end()) +
                    (record.id == ItemId(kBrightnessItem) ? "=-3\r\n" : "=0\r\n");
        }
    }
    Plant(u"C:\\_zelp\\fine.zsq", copy + "qualityname=Work\r\n");
    // Reads the name alone; the values follow with the separate load below.
    ASSERT_TRUE(CfgReadQualityWorkCopyName(ctx, 1));
    EXPECT_EQ(Text(kCfgQualityNameItem), u"Work");
    ASSERT_TRUE(CfgLoadQualityWorkCopy(ctx, 1));
    EXPECT_EQ(Get(kBrightnessItem), -3);
    // The listed file itself lies outside the lists' folders: never written.
    EXPECT_FALSE(CfgWriteQualityFile(ctx, 1));
}

} // namespace
} // namespace preset_list_test
} // namespace zelp::test
