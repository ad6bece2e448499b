// Printer keys of the driver ini and the stored lists carried at set-up,
// rename and upgrade.
#include "config/cfg_custom_size_list.h"
#include "config/cfg_driver_ini_keys.h"
#include "config/cfg_list_migration.h"
#include "config/cfg_paths.h"
#include "config/cfg_stamp_list.h"
#include "config/cfg_stored_lists.h"
#include "tests/config/lists_fixture.h"

#include "modules/fm_table.h"
#include "platform/kernel/text.h"

#include <chrono>
#include <filesystem>

namespace zelp::test {
namespace list_migration_test {
namespace {

class ListMigrationTest : public ListsTest {
  protected:
    static constexpr const char16_t* kOldIni = u"C:\\_zelp\\old.ini";
    static constexpr const char16_t* kDriverDir =
        u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";

    // A model ini with two stamps and ten custom sizes.
    void PlantModel(const std::string& extra = "") {
        std::string text = "[us]\r\nStampCount=2\r\nFreeSizeCount=10\r\nZstVersion=322\r\n"
                           "bIsBIDISupportForZELP=1\r\n" +
                           extra;
        for (int n = 0; n < 2; ++n) {
            text += "[Stamp" + std::to_string(n) + "us]\r\nZstVersion=322\r\n";
            for (DWORD id : kCfgStampListItems) {
                const SettingItem item = *SettingItemFromNumber(id);
                text += std::string(Narrow(StgGetItemName(ctx, item))) + "=" +
                        (item == SettingItem::zdmWmKind ? "1" : std::to_string(n + 1)) + "\r\n";
            }
        }
        for (int n = 0; n < 10; ++n) {
            text += "[FreeSize" + std::to_string(n) + "us]\r\nwdmFreeSizeName=Size" +
                    std::to_string(n) + "\r\nwdmFreeSizeWidth=" + std::to_string(1000 + n) +
                    "\r\nwdmFreeSizeLength=2000\r\nwdmFreeSizeTray=1\r\nwdmFreeSizeOrient=1\r\n";
        }
        Plant(kModelIni, text);
    }
    static std::string Narrow(const char16_t* text) {
        std::string out;
        for (; text != nullptr && *text; ++text) {
            out += static_cast<char>(*text);
        }
        return out;
    }
    std::filesystem::file_time_type Time(const char16_t* path) {
        return std::filesystem::last_write_time(machine.Host(path));
    }
};

TEST_F(ListMigrationTest, CopyAllTakesThePlatformPathKeysAndThePresetRefreshFlag) {
    Plant(kModelIni, "[us]\r\nMergeKey=M\r\nDrvDefJobMergePath=plain\r\n"
                     "DrvDefJobMergePath2k=C:\\merge\r\nDrvDefPreviewPathnt=old\r\n");
    ASSERT_TRUE(CfgSyncPrinterIniKeys(ctx, kCfgSyncCopyAll, nullptr));
    EXPECT_EQ(Ini(u"Office", u"MergeKey"), u"M");
    EXPECT_EQ(Ini(u"Office", u"DrvDefJobMergePath"), u"C:\\merge");
    EXPECT_EQ(Ini(u"Office", u"DrvDefPreviewPath"), u"");
    EXPECT_EQ(Ini(u"Office", u"APIAPLInfo"), u"");
    EXPECT_EQ(Ini(u"Office", u"PresetRefresh"), u"0");
    EXPECT_EQ(Ini(u"Office", u"DefaultZst"), u"<missing>");
    PutU32(u"PresetRefresh", 1);
    ASSERT_TRUE(CfgSyncPrinterIniKeys(ctx, kCfgSyncCopyAll, nullptr));
    EXPECT_EQ(Ini(u"Office", u"PresetRefresh"), u"1");
    ASSERT_TRUE(CfgSyncPrinterIniKeys(ctx, kCfgSyncSetDefaultZst, u"d.zst"));
    EXPECT_EQ(Ini(u"Office", u"DefaultZst"), u"d.zst");
    EXPECT_FALSE(CfgSyncPrinterIniKeys(ctx, kCfgSyncSetDefaultZst, nullptr));
}

TEST_F(ListMigrationTest, RefreshKeepsKeysTheModelDefinesAndEmptiesOthers) {
    Plant(kModelIni, "[us]\r\nMergeKey=model\r\n");
    PutIni(u"Office", u"MergeKey", u"mine");
    PutIni(u"Office", u"MergeSubKey", u"mine");
    PutIni(u"Office", u"PresetRefresh", u"0");
    ASSERT_TRUE(CfgRefreshPrinterIniKeys(ctx));
    EXPECT_EQ(Ini(u"Office", u"MergeKey"), u"mine");
    EXPECT_EQ(Ini(u"Office", u"MergeSubKey"), u"");
    EXPECT_EQ(Ini(u"Office", u"PresetRefresh"), u"1");
}

TEST_F(ListMigrationTest, UpgradeMigratesOnlyAnotherVersionSeries) {
    PlantModel();
    struct Case {
        const char* target; // null: no target file
        bool migrated;
    };
    const Case cases[] = {{nullptr, true},
                          {"[us]\r\nZstVersion=322\r\nStampCount=5\r\n", false},
                          {"[us]\r\nZstVersion=399\r\nStampCount=5\r\n", false},
                          {"[us]\r\nZstVersion=210\r\nStampCount=5\r\n", true},
                          {"[us]\r\nStampCount=5\r\n", true}};
    for (const Case& c : cases) {
        std::filesystem::remove(machine.Host(kOldIni));
        if (c.target != nullptr) {
            Plant(kOldIni, c.target);
        }
        static LONG_PTR kept;
        kept = -1;
        FmSetModuleEventHook([](SettingContext*, DWORD event, void* argument) -> BOOL {
            if (event == kFmEventListsCopied) {
                kept = static_cast<FmListsCopiedEvent*>(argument)->kept;
            }
            return FALSE;
        });
        ASSERT_TRUE(CfgMigrateStoredLists(kOldIni, kModelIni, ctx));
        FmSetModuleEventHook(nullptr);
        EXPECT_EQ(kept, c.migrated ? 0 : 1) << (c.target ? c.target : "none");
        EXPECT_EQ(Ini(u"us", u"StampCount", kOldIni), c.migrated ? u"2" : u"5");
        if (c.migrated) {
            EXPECT_EQ(Ini(u"us", u"FreeSizeCount", kOldIni), u"10");
            EXPECT_EQ(Ini(u"FreeSize9us", u"wdmFreeSizeWidth", kOldIni), u"1009");
            EXPECT_EQ(Ini(u"Stamp1us", u"wdmWmFont", kOldIni), u"2");
            EXPECT_EQ(Ini(u"Stamp1us", u"ZstVersion", kOldIni), u"322");
            EXPECT_EQ(Ini(u"us", u"ZstVersion", kOldIni), u"322");
            EXPECT_EQ(Ini(u"us", u"bIsBIDISupportForZELP", kOldIni), u"1");
            EXPECT_EQ(Ini(u"us", u"bIsBIDISupportForZELPFont", kOldIni), u"");
        }
    }
    ASSERT_TRUE(CfgCopyZstVersion(kOldIni, kModelIni, ctx));
}

TEST_F(ListMigrationTest, RenamedPrinterGetsItsKeysAndRepairedLists) {
    PlantModel("MergeKey=renamed\r\n");
    // The printer's new name names the section of its keys; the language
    // lists are shared and repaired from the model.
    lstrcpyW(ctx->work->printerName, u"Office 2");
    Set(SettingItem::wdmWmFont, 444);
    ASSERT_TRUE(CfgSyncPrinterIniKeys(ctx, kCfgSyncCopyAll, nullptr));
    ASSERT_TRUE(CfgRepairStoredLists(ctx));
    EXPECT_EQ(Ini(u"Office 2", u"MergeKey"), u"renamed");
    EXPECT_EQ(CfgGetStampCount(ctx), 2);
    EXPECT_EQ(Ini(u"Stamp1us", u"wdmWmFont"), u"2");
    EXPECT_EQ(Ini(u"us", u"FreeSizeCount"), u"10");
    EXPECT_EQ(Ini(u"FreeSize4us", u"wdmFreeSizeWidth"), u"1004");
    EXPECT_EQ(Ini(u"FreeSize4us", u"wdmFreeSizeName"), u"Size4");
    EXPECT_EQ(Get(SettingItem::wdmWmFont), 444);
}

TEST_F(ListMigrationTest, RepairKeepsUserEntriesAndCompletesMissingKeys) {
    PlantModel();
    // Three user stamps; entry 2 is an image watermark without a text.
    for (INT n = 0; n < 3; ++n) {
        Set(SettingItem::zdmWmKind, n == 2 ? 2 : 1);
        Set(SettingItem::wdmWmFont, static_cast<LONG_PTR>(10 + n));
        SetText(SettingItem::wdmWmChar, u"text");
        SetText(SettingItem::wdmWmImage, u"image.bmp");
        SetText(SettingItem::wdmWmCharName, u"name");
        SetText(SettingItem::wdmWmImageName, u"imagename");
        ASSERT_TRUE(CfgSaveStamp(ctx, n));
    }
    PutIni(u"Stamp2us", u"wdmWmChar", u"");
    for (INT n = 0; n < 10; ++n) {
        Set(SettingItem::wdmFreeSizeWidth, 5000 + n);
        ASSERT_TRUE(CfgSaveFreeSize(ctx, n));
    }
    ASSERT_TRUE(CfgRepairStoredLists(ctx));
    EXPECT_EQ(CfgGetStampCount(ctx), 3);
    EXPECT_EQ(Ini(u"Stamp2us", u"wdmWmFont"), u"12");
    EXPECT_EQ(Ini(u"FreeSize3us", u"wdmFreeSizeWidth"), u"5003");

    // An image entry without its image is broken: completed from the model.
    PutIni(u"Stamp2us", u"wdmWmImage", nullptr);
    ASSERT_TRUE(CfgRepairStoredLists(ctx));
    EXPECT_EQ(CfgGetStampCount(ctx), 3);
    EXPECT_EQ(Ini(u"Stamp2us", u"wdmWmFont"), u"12");
    EXPECT_EQ(Ini(u"Stamp2us", u"wdmWmImage"), u"1");
    EXPECT_EQ(Ini(u"Stamp0us", u"wdmWmFont"), u"10");
}

// The model ini a driver ships is UTF-8 with a byte-order mark, so that
// both languages' texts read the same on every machine.  A Japanese
// interface's default custom sizes are repaired from it: a Japanese machine
// stores their names whole, an English one, whose code page cannot hold
// them, the model's English names, never the UTF-8 bytes read as
// characters of its own code page.
TEST_F(ListMigrationTest, RepairedSizesKeepTheModelsNamesInTheMachinesCodePage) {
    std::string model = "\xEF\xBB\xBF[jp]\r\nFreeSizeCount=10\r\n";
    for (int n = 0; n < 10; ++n) {
        const std::string number = std::to_string(n);
        for (const char* language : {"us", "jp"}) {
            const bool jp = language[0] == 'j';
            model += "[FreeSize" + number + language + "]\r\nwdmFreeSizeName=" +
                     // ユーザー定義サイズ
                     (jp ? "\xE3\x83\xA6\xE3\x83\xBC\xE3\x82\xB6\xE3\x83\xBC"
                           "\xE5\xAE\x9A\xE7\xBE\xA9\xE3\x82\xB5\xE3\x82\xA4\xE3\x82\xBA"
                         : "User size ") +
                     std::to_string(n + 1) + "\r\nwdmFreeSizeWidth=" + std::to_string(9000 + n) +
                     "\r\nwdmFreeSizeLength=14031\r\nwdmFreeSizeTray=4\r\n"
                     "wdmFreeSizeOrient=1\r\n";
        }
    }
    const struct {
        std::uint32_t codePage;
        const char16_t* first;
        const char16_t* last;
    } cases[] = {
        {932, u"\u30E6\u30FC\u30B6\u30FC\u5B9A\u7FA9\u30B5\u30A4\u30BA1",
         u"\u30E6\u30FC\u30B6\u30FC\u5B9A\u7FA9\u30B5\u30A4\u30BA10"},
        {1252, u"User size 1", u"User size 10"},
    };
    CfgSetLanguageCodeForTest(u"jp");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        platform::MachineFacts facts;
        facts.codePage = c.codePage;
        machine.SetFacts(facts);
        ASSERT_EQ(GetACP(), c.codePage);
        Plant(kModelIni, model);
        Plant(kDriverIni, "");
        ASSERT_TRUE(CfgRepairStoredLists(ctx));
        EXPECT_EQ(Ini(u"FreeSize0jp", u"wdmFreeSizeName"), c.first);
        EXPECT_EQ(Ini(u"FreeSize9jp", u"wdmFreeSizeName"), c.last);
        EXPECT_EQ(Ini(u"FreeSize9jp", u"wdmFreeSizeWidth"), u"9009");
        // and the sheet's list reads it so
        ASSERT_TRUE(CfgLoadFreeSize(ctx, 0));
        EXPECT_EQ(Text(SettingItem::wdmFreeSizeName), c.first);
    }
    machine.SetFacts(platform::MachineFacts{});
}

TEST_F(ListMigrationTest, DefaultSizesOfTheDefaultFileAndTheBatchMarker) {
    PlantModel("DefaultZst=defaults.zst\r\n");
    Plant((std::u16string(kDriverDir) + u"defaults.zst").c_str(),
          "[FreeSize1us]\r\nwdmFreeSizeWidth=777\r\nwdmFreeSizeName=\r\n");
    const auto before = Time(kModelIni);
    ASSERT_TRUE(CfgCopyDefaultFreeSizes(kOldIni, kModelIni, ctx));
    EXPECT_EQ(Ini(u"FreeSize1us", u"wdmFreeSizeWidth", kOldIni), u"777");
    EXPECT_EQ(Ini(u"FreeSize1us", u"wdmFreeSizeName", kOldIni), u"<missing>");
    EXPECT_EQ(Ini(u"BatchInstallDone", u"BatchInstallDone", kModelIni), u"1");
    // The time comes back to the file's 100-nanosecond precision.
    EXPECT_LT(std::chrono::abs(Time(kModelIni) - before), std::chrono::microseconds(1));
    PlantModel();
    EXPECT_FALSE(CfgCopyDefaultFreeSizes(kOldIni, kModelIni, ctx));
}

TEST_F(ListMigrationTest, ResetRewritesEveryListAndKeepsTheSettings) {
    PlantModel();
    ASSERT_TRUE(CfgSaveStamp(ctx, 0));
    PutIni(u"Stamp0us", u"ZstVersion", u"210");
    Set(SettingItem::wdmWmFont, 31);
    ASSERT_TRUE(CfgResetStoredLists(local, ctx));
    EXPECT_EQ(Ini(u"Stamp0us", u"ZstVersion"), u"322");
    EXPECT_EQ(Ini(u"FreeSize9us", u"ZstVersion"), u"322");
    EXPECT_EQ(Ini(u"Office", u"PresetRefresh"), u"1");
    EXPECT_EQ(Get(SettingItem::wdmWmFont), 31);
}

TEST_F(ListMigrationTest, UserWorkPathsPointIntoThePerUserFolder) {
    WCHAR ini[MAX_PATH + 1] = {};
    ASSERT_TRUE(CfgGetDriverIniPathByHandle(ini, MAX_PATH, 1, local));
    Plant(ini, "");
    ASSERT_TRUE(CfgSetUserWorkPaths(local));
    const std::u16string merge = Ini(u"Office", u"DrvDefJobMergePath", ini);
    const std::u16string preview = Ini(u"Office", u"DrvDefPreviewPath", ini);
    EXPECT_TRUE(merge.ends_with(u"\\_zelp\\ZMP")) << Narrow(merge.c_str());
    EXPECT_TRUE(preview.ends_with(u"\\_zelp\\PREVIEW")) << Narrow(preview.c_str());
}

} // namespace
} // namespace list_migration_test
} // namespace zelp::test
