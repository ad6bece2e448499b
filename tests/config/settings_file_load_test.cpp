// Settings-file load and save: the driver's section of plain files, the
// language-code section on request, what a plain load keeps and repairs,
// a save that leaves the context as it was, and the rebuild of a quality
// file whose header no longer fits.
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "tests/config/settings_file_fixture.h"
#include "tests/support/setting_items.h"

#include <gtest/gtest.h>

namespace zelp::test {
namespace settings_file_load_test {
namespace {

using SettingsFileLoadTest = SettingsFileTest;

// Saves with flags 0, then loads the same file back. The watermark item is moved from 6 to 1 in
// between, so a 6 afterwards can come only from the file. The printer name in the work area is
// checked after both steps because the file's section is named by the driver, and neither call may
// leave that name behind in the context.
TEST_F(SettingsFileLoadTest, PlainFilesCarryTheDriverSection) {
    Set(SettingItem::zdmWmID, 6);
    ASSERT_TRUE(CfgSaveSettingsFile(local, kFile, 0, ctx));
    // rfind with position 0 can match only at the start of the text, so this requires the driver's
    // section to be the very first thing in the file, with the ZstVersion line straight after it.
    EXPECT_EQ(Bytes(kFile).rfind(std::string("[") + kDriver + "]\r\nZstVersion=322\r\n", 0), 0u);
    EXPECT_EQ(std::u16string(ctx->work->printerName), u"Office");

    Set(SettingItem::zdmWmID, 1);
    EXPECT_EQ(CfgLoadSettingsFile(local, kFile, 0, ctx), CfgLoadResult::kApplied);
    EXPECT_EQ(StgGetFileLoadStatus(ctx), kCfgSfApplied);
    EXPECT_EQ(Get(SettingItem::zdmWmID), 6);
    EXPECT_EQ(std::u16string(ctx->work->printerName), u"Office");

    // The older form: a section named by the printer.
    Plant(kFile, "[Office]\r\n" + Header() + "zdmWmID=4\r\n");
    // A header and one key give kPartlyApplied, yet the stored status is still kCfgSfApplied. The
    // return value is the finer of the two; the status alone doesn't show that keys were absent.
    EXPECT_EQ(CfgLoadSettingsFile(local, kFile, 0, ctx), CfgLoadResult::kPartlyApplied);
    EXPECT_EQ(StgGetFileLoadStatus(ctx), kCfgSfApplied);
    EXPECT_EQ(Get(SettingItem::zdmWmID), 4);
}

// Each outcome of a load told apart, with what reached the context: a
// file cut short is applied as far as it goes and says so.
TEST_F(SettingsFileLoadTest, TheResultSaysWhatTheLoadDid) {
    Set(SettingItem::zdmWmID, 6);
    ASSERT_TRUE(CfgSaveSettingsFile(local, kFile, 0, ctx));
    const std::string whole = Bytes(kFile);
    // Searching from the middle for a line end puts the cut between two lines, so the shortened
    // file ends in a whole key and not in half of one. The cases add 2 to keep the CR and LF.
    const std::size_t cut = whole.find("\r\n", whole.size() / 2);
    ASSERT_NE(cut, std::string::npos);
    // The same file as a version before the check line wrote it.
    std::string older = whole;
    const std::size_t check = older.find("ZstCheck=");
    ASSERT_NE(check, std::string::npos);
    // The count runs from the key through its line feed: with the key at 40 and the line feed at
    // 60 it is 60 + 1 - 40 = 21, which takes out the whole line and leaves no blank one.
    older.erase(check, older.find('\n', check) + 1 - check);
    // Worked out anew because erasing the check line changed the length and may have moved the
    // offsets. The cut-short case expects watermark 6, so zdmWmID has to lie before this cut.
    const std::size_t olderCut = older.find("\r\n", older.size() / 2);
    std::string emptied = older;
    const std::size_t form = emptied.find("zdmWmID=6");
    ASSERT_NE(form, std::string::npos);
    // The 9 is the length of "zdmWmID=6". The key stays and just its value goes, which the load
    // treats differently from a missing key: the result is kApplied, not kPartlyApplied, and the
    // item keeps its 1.
    emptied.replace(form, 9, "zdmWmID=");
    struct Case {
        const char* name;
        std::string body;
        CfgLoadResult result;
        INT status;
        LONG_PTR watermark; // item 118 afterwards, from 1
    };
    // With the check line present, a cut or a single changed digit makes the file unreadable and
    // the item stays 1. Without that line the same kind of cut is applied as far as it goes. A new
    // outcome needs both its result and its status here, since kApplied and kPartlyApplied share
    // one status.
    const Case cases[] = {
        {"as saved", whole, CfgLoadResult::kApplied, kCfgSfApplied, 6},
        {"cut short", whole.substr(0, cut + 2), CfgLoadResult::kUnreadable, kCfgSfUnreadable, 1},
        {"changed",
         whole.substr(0, whole.find("zdmWmID=6")) + "zdmWmID=5" +
             whole.substr(whole.find("zdmWmID=6") + 9),
         CfgLoadResult::kUnreadable, kCfgSfUnreadable, 1},
        {"an older file", older, CfgLoadResult::kApplied, kCfgSfApplied, 6},
        {"an older file cut short", older.substr(0, olderCut + 2), CfgLoadResult::kPartlyApplied,
         kCfgSfApplied, 6},
        {"a value left empty", emptied, CfgLoadResult::kApplied, kCfgSfApplied, 1},
        {"a few keys", "[Office]\r\n" + Header() + "zdmWmID=4\r\n", CfgLoadResult::kPartlyApplied,
         kCfgSfApplied, 4},
        {"foreign language", "[Office]\r\n" + Header(322, 186, 4) + "zdmWmID=4\r\n",
         CfgLoadResult::kHeaderRefused, kCfgSfHeaderRefused, 1},
        {"no header", "[Office]\r\nzdmWmID=4\r\n", CfgLoadResult::kHeaderRefused,
         kCfgSfHeaderRefused, 1},
    };
    for (const Case& c : cases) {
        // Every case starts from 1, a value no body carries for this item, so an expected 1 means
        // that nothing was written and no case sees what the one before it loaded.
        Set(SettingItem::zdmWmID, 1);
        Plant(kFile, c.body);
        EXPECT_EQ(CfgLoadSettingsFile(local, kFile, 0, ctx), c.result) << c.name;
        EXPECT_EQ(StgGetFileLoadStatus(ctx), c.status) << c.name;
        EXPECT_EQ(Get(SettingItem::zdmWmID), c.watermark) << c.name;
    }
    EXPECT_EQ(CfgLoadSettingsFile(local, u"", 0, ctx), CfgLoadResult::kNotRun);
    EXPECT_EQ(CfgLoadSettingsFile(local, kFile, 0, nullptr), CfgLoadResult::kNotRun);
}

TEST_F(SettingsFileLoadTest, SaveIntoTheLanguageSection) {
    ASSERT_TRUE(CfgSaveSettingsFile(local, kFile, kCfgSfSaveToLanguage, ctx));
    const std::string language = Language();
    // An empty name would turn the expected start of the file into "[]", so the test stops here
    // before comparing against it.
    ASSERT_FALSE(language.empty());
    EXPECT_EQ(Bytes(kFile).rfind("[" + language + "]\r\nZstVersion=322\r\nZstMachine=186\r\n", 0),
              0u);
    EXPECT_EQ(std::u16string(ctx->work->printerName), u"Office");
}

TEST_F(SettingsFileLoadTest, PlainLoadKeepsAndRepairs) {
    Set(SettingItem::ZPD_zdmOSKind, 2); // zdmOSKind of this system
    for (SettingItem id :
         zelp::test::ItemsOfRun({SettingItem::wdmSpecial1, SettingItem::wdmSpecial16})) {
        Set(id, 1);
    }
    // 0x02800000 is 0x02000000 (DM_MEDIATYPE) plus 0x00800000 (DM_ICMMETHOD). The file's dmFields,
    // 33554432, is 0x02000000 again, so the media type bit is set on both sides and can be clear
    // afterwards only if the load itself removes it.
    Set(SettingItem::dmFields, 0x02800000); // DM_MEDIATYPE and DM_ICMMETHOD
    Set(SettingItem::zdmUIModeChange, 1);
    Plant(kFile, "[Office]\r\n" + Header() +
                     "wdmSpecial1=0\r\nwdmSpecial16=0\r\nzdmPresetNo=3\r\ndmFields=33554432\r\n");
    EXPECT_EQ(CfgLoadSettingsFile(local, kFile, 0, ctx), CfgLoadResult::kPartlyApplied);
    for (SettingItem id :
         zelp::test::ItemsOfRun({SettingItem::wdmSpecial1, SettingItem::wdmSpecial16})) {
        // The file says 0 for wdmSpecial1 and wdmSpecial16, so a 1 here shows that a plain load
        // keeps the context's values for them.
        EXPECT_EQ(Get(id), 1) << id;
    }
    EXPECT_EQ(Get(SettingItem::ZPD_zdmOSKind), 2);
    EXPECT_EQ(Get(SettingItem::dmFields) & DM_MEDIATYPE, 0);
    // The file asks for preset 3, but the low byte ends as 255. The mask leaves the upper bits of
    // the item out of the check.
    EXPECT_EQ(Get(SettingItem::zdmPresetNo) & 0xFF, 255);
    EXPECT_EQ(Get(SettingItem::zdmUIModeChange), 1);
}

TEST_F(SettingsFileLoadTest, LockedLoadSkipsEverything) {
    Set(SettingItem::dmDefaultSource, 7);
    Set(SettingItem::zdmLock000InfoBitTray, 1);
    Set(SettingItem::zdmPresetNo, 5);
    Plant(kFile, "[Office]\r\n" + Header() + "dmDefaultSource=8\r\nzdmWmID=5\r\n");
    // The file wants source 8 where the context holds 7 with the tray lock on. The refusal comes
    // before the fix-ups: zdmPresetNo keeps its 5, while a refused header still turns its low byte
    // into 255.
    EXPECT_EQ(CfgLoadSettingsFile(local, kFile, 0, ctx), CfgLoadResult::kLockRefused);
    EXPECT_EQ(StgGetFileLoadStatus(ctx), kCfgSfLockRefused);
    EXPECT_EQ(Get(SettingItem::dmDefaultSource), 7);
    EXPECT_EQ(Get(SettingItem::zdmPresetNo), 5); // no fix-up ran
}

TEST_F(SettingsFileLoadTest, RefusedHeaderIsNoFailure) {
    Set(SettingItem::zdmPresetNo, 5);
    Plant(kFile, "[Office]\r\n" + Header(322, 186, 4) + "zdmWmID=5\r\n");
    Set(SettingItem::zdmWmID, 2);
    EXPECT_EQ(CfgLoadSettingsFile(local, kFile, 0, ctx), CfgLoadResult::kHeaderRefused);
    EXPECT_EQ(StgGetFileLoadStatus(ctx), kCfgSfHeaderRefused);
    EXPECT_EQ(Get(SettingItem::zdmWmID), 2);
    EXPECT_EQ(Get(SettingItem::zdmPresetNo) & 0xFF, 255); // the fix-ups still ran
}

TEST_F(SettingsFileLoadTest, SaveLeavesTheSettingsAsTheyWere) {
    Set(SettingItem::zdmWmID, 6);
    Set(SettingItem::dmCopies, 2);
    // Cleared after the Set calls, so that a nonzero flag later can come only from the save.
    ctx->work->settingsDirty = 0;
    const SettingsBlock before = blocks->block;
    ASSERT_TRUE(CfgSaveSettingsFile(local, kFile, 0, ctx));
    // Comparing the whole block catches a change to any item in it, not just the two set above.
    // The same snapshot is used again after the preset save, so neither kind of save may leave a
    // trace.
    EXPECT_EQ(std::memcmp(&before, &blocks->block, sizeof before), 0);
    EXPECT_EQ(ctx->work->settingsDirty, 0);
    ASSERT_TRUE(CfgSaveSettingsFile(local, kFile, kCfgSfPresetFile, ctx));
    EXPECT_EQ(std::memcmp(&before, &blocks->block, sizeof before), 0);
}

TEST_F(SettingsFileLoadTest, PresetAndQualityFilesOfTheLists) {
    Set(SettingItem::zdmWmID, 6);
    Set(SettingItem::zdmDstResolutionW, 600);
    ASSERT_TRUE(CfgSaveSettingsFile(local, kFile, kCfgSfPresetFile, ctx));
    ASSERT_TRUE(CfgSaveSettingsFile(local, u"C:\\_zelp\\q.zsq", kCfgSfQualityFile, ctx));
    Set(SettingItem::zdmWmID, 1);
    // Both items are moved away from their saved values before either load. The preset file then
    // brings back the watermark and leaves 300 alone, and the quality file brings back 600, which
    // shows which file carries which item.
    Set(SettingItem::zdmDstResolutionW, 300);
    EXPECT_TRUE(CfgLoadApplied(CfgLoadSettingsFile(local, kFile, kCfgSfPresetFileQuiet, ctx)));
    EXPECT_EQ(StgGetFileLoadStatus(ctx), kCfgSfApplied);
    EXPECT_EQ(Get(SettingItem::zdmWmID), 6);
    EXPECT_EQ(Get(SettingItem::zdmDstResolutionW), 300); // not a preset item
    EXPECT_TRUE(
        CfgLoadApplied(CfgLoadSettingsFile(local, u"C:\\_zelp\\q.zsq", kCfgSfQualityFile, ctx)));
    EXPECT_EQ(Get(SettingItem::zdmDstResolutionW), 600);
}

// Three brightness values tell the sources apart: 1 in the context, 4 in the outdated working file
// and -9 in the driver folder's copy of the same file name. The first load is refused but rewrites
// the working file from that copy, moving the language section's keys under the printer's section
// and bringing the condition section along. The second load depends on that rewrite and is the one
// that takes -9 into the context.
TEST_F(SettingsFileLoadTest, QualityFileWithAnOldHeaderIsRebuilt) {
    const char16_t* driverCopy = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\Fine.zsq";
    Plant(driverCopy, "[" + Language() +
                          "]\r\nzdmBrightness=-9\r\nReadonly=1\r\n[condition]\r\n"
                          "ConditionOption0_0=A\r\n");
    const char16_t* work = u"C:\\_zelp\\Fine.zsq";
    Plant(work, "[Office]\r\nZstVersion=210\r\nzdmBrightness=4\r\n");
    Set(SettingItem::zdmBrightness, 1);
    EXPECT_EQ(CfgLoadSettingsFile(local, work, kCfgSfQualityFile, ctx),
              CfgLoadResult::kHeaderRefused);
    EXPECT_EQ(StgGetFileLoadStatus(ctx), kCfgSfHeaderRefused);
    EXPECT_EQ(Get(SettingItem::zdmBrightness), 1); // the context is as before the rebuild
    EXPECT_EQ(IniValue(u"Office", u"zdmBrightness", work), u"-9");
    EXPECT_EQ(IniValue(u"Office", u"ZstVersion", work), u"322");
    EXPECT_EQ(IniValue(u"Office", u"Readonly", work), u"1");
    EXPECT_EQ(IniValue(u"condition", u"ConditionOption0_0", work), u"A");
    // Now it loads.
    EXPECT_TRUE(CfgLoadApplied(CfgLoadSettingsFile(local, work, kCfgSfQualityFile, ctx)));
    EXPECT_EQ(StgGetFileLoadStatus(ctx), kCfgSfApplied);
    EXPECT_EQ(Get(SettingItem::zdmBrightness), -9);
}

} // namespace
} // namespace settings_file_load_test
} // namespace zelp::test
