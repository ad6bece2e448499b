// The limitations and locks module: the saved locked values, the lock
// resets, the lock keys of preset and quality files, the stamp lock
// sections, the scenario export's stripped files, what each driver library
// answers, and the limitation dialog.
#include "config/cfg_locks_admin.h"
#include "config/cfg_paths.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_stamp_list.h"
#include "config/cfg_stored_lists.h"
#include "context/context_open.h"
#include "description/command_table.h"
#include "description/host_library.h"
#include "description/node_queries.h"
#include "moduledialogs/module_dialogs.h"
#include "modules/fm_table.h"
#include "modules/limitation.h"
#include "modules/preset.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/spooler/spooler.h"
#include "settings/lock_table.h"
#include "settings/public_devmode.h"
#include "settings/vocab_tables.h"
#include "tests/support/setting_items.h"
#include "tests/ui/ui_page_fixture.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace zelp::ui_test {
namespace {

constexpr SettingItem kTextName = SettingItem::wdmWmCharName;
const std::u16string kAbsent = u"<absent>";

class LimitationTest : public UiPageTest {
  protected:
    void SetUp() override {
        UiPageTest::SetUp();
        if (HasFatalFailure())
            return;
        FmSetModuleEventHook(nullptr);
        DscSetHostLibrary(kDscHostInterface);
        const std::u16string ini = CfgGetDriverIniPath(ctx);
        folder = ini.substr(0, ini.rfind(u'\\') + 1);
        CfgClearPresetList(ctx);
        for (SettingItem lock : zelp::test::ItemsOfRun(
                 {SettingItem::zdmLock000InfoBitDefault, SettingItem::zdmLock001InfoBitColor}))
            StgSetItem(ctx, lock, 0);
    }
    void TearDown() override {
        DscSetHostLibrary(kDscHostInterface);
        UiPageTest::TearDown();
    }

    std::u16string Section() { return CfgGetPrinterName(ctx); }
    // key = value lines ("" for none) into a file of the lists' folder.
    std::u16string File(const std::u16string& leaf,
                        const std::map<std::u16string, std::u16string>& keys) {
        const std::u16string path = folder + leaf;
        DeleteFileW(path.c_str());
        for (const auto& [key, value] : keys)
            EXPECT_TRUE(WritePrivateProfileStringW(Section().c_str(), key.c_str(), value.c_str(),
                                                   path.c_str()));
        return path;
    }
    static std::u16string Get(const std::u16string& path, const std::u16string& section,
                              const std::u16string& key) {
        WCHAR value[260]{};
        GetPrivateProfileStringW(section.c_str(), key.c_str(), kAbsent.c_str(), value, 260,
                                 path.c_str());
        return value;
    }
    std::u16string Get(const std::u16string& path, const std::u16string& key) {
        return Get(path, Section(), key);
    }
    void Presets(const std::vector<std::u16string>& paths) {
        CfgClearPresetList(ctx);
        for (const std::u16string& path : paths)
            ASSERT_TRUE(CfgAppendPreset(ctx, path.c_str(), u"n", u"c"));
    }
    void Qualities(const std::vector<std::u16string>& paths) {
        WriteDriverIni(u"QualityCount", Utf16(std::to_string(paths.size())).c_str(),
                       Section().c_str());
        for (size_t i = 0; i < paths.size(); ++i)
            WriteDriverIni(Utf16("QualityList" + std::to_string(i)).c_str(), paths[i].c_str(),
                           Section().c_str());
    }
    static std::u16string Utf16(const std::string& text) {
        return std::u16string(text.begin(), text.end());
    }
    INT Event(DWORD code, void* argument = nullptr) {
        return FmLimitationOnEvent(ctx, code, argument, nullptr);
    }
    INT Action(WORD code) { return FmLimitationOnAction(ctx, code, nullptr); }

    std::u16string folder;
};

TEST_F(LimitationTest, InitLockInfoSavesTheLockableValues) {
    std::vector<const LockRow*> kept;
    for (const LockRow& lock : StgLockRows())
        if (lock.keptFrom)
            kept.push_back(&lock);
    ASSERT_FALSE(kept.empty());
    // Each setting a value of its own (as far as its storage holds it), each
    // work item one no setting holds.
    LONG_PTR v = 2;
    for (const LockRow* lock : kept) {
        StgSetItem(ctx, *lock->keptFrom, v++);
        StgSetItem(ctx, lock->keptIn, 999);
    }
    EXPECT_EQ(Action(kFmActionInitLockInfo), 1);
    for (const LockRow* lock : kept)
        EXPECT_EQ(StgGetItem(ctx, lock->keptIn), StgGetItem(ctx, *lock->keptFrom))
            << ItemId(*lock->keptFrom);
}

// The locks an administrator took, applied from printer data as a user's
// settings are: the setting a lock holds allows, to outside programs, only
// the value the lock gave it, whether the function was locked on or off.
TEST_F(LimitationTest, ALockedSettingAllowsOnlyTheValueItWasLockedAt) {
    const struct {
        const char* what;
        SettingItem bit;
        std::map<std::u16string, DWORD> data;
        SettingItem setting;
        LONG_PTR locked;
    } cases[] = {
        {"tray 2",
         SettingItem::zdmLock000InfoBitTray,
         {{u"LockTrayData", 3}},
         SettingItem::dmDefaultSource,
         3},
        {"mono",
         SettingItem::zdmLock001InfoBitColor,
         {{u"LockColorData", 1}},
         SettingItem::dmColor,
         1},
        {"duplex on",
         SettingItem::zdmLock000InfoBitDuplex,
         {{u"LockDuplexTypeData", 1}, {u"LockDuplexData", 1}},
         SettingItem::zdmFuncSelectDuplex,
         1},
        {"duplex off",
         SettingItem::zdmLock000InfoBitDuplex,
         {{u"LockDuplexTypeData", 1}, {u"LockDuplexData", 0}},
         SettingItem::zdmFuncSelectDuplex,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (SettingItem lock : zelp::test::ItemsOfRun(
                 {SettingItem::zdmLock000InfoBitDefault, SettingItem::zdmLock001InfoBitColor}))
            StgSetItem(ctx, lock, 0);
        for (const auto& [name, value] : c.data) {
            BYTE bytes[4];
            std::memcpy(bytes, &value, sizeof bytes);
            std::u16string key = name;
            ASSERT_EQ(SetPrinterDataW(ctx->printer, key.data(), REG_BINARY, bytes, sizeof bytes),
                      ERROR_SUCCESS);
        }
        StgSetItem(ctx, c.bit, 1);
        EXPECT_TRUE(CfgApplyAdminLocks(ctx->printer, ctx));
        EXPECT_EQ(StgGetItem(ctx, c.setting), c.locked);
        INT values[16] = {};
        DWORD count = 0;
        EXPECT_EQ(DscListAllowedValues(ctx, ItemId(c.setting), 16, values, &count), 0);
        EXPECT_EQ(std::vector<INT>(values, values + count),
                  std::vector<INT>{static_cast<INT>(c.locked)});
    }
}

TEST_F(LimitationTest, PrintTypeLockKeepsMethodsTwoFiveAndSevenOut) {
    const struct {
        LONG_PTR method;
        LONG_PTR kept;
    } cases[] = {{0, 0}, {1, 1}, {2, 9}, {3, 3}, {5, 9}, {7, 9}, {8, 8}};
    for (const auto& c : cases) {
        StgSetItem(ctx, SettingItem::zdmLockPrnMethod, 9);
        StgSetItem(ctx, SettingItem::zdmPrnMethod, c.method);
        EXPECT_EQ(Action(kFmActionLockUpdatePrnMethod), 1);
        EXPECT_EQ(StgGetItem(ctx, SettingItem::zdmLockPrnMethod), c.kept) << c.method;
    }
}

TEST_F(LimitationTest, LockResetTakesTheLockDefaultOnlyWhileDefaultLocked) {
    WORD code = 0;
    for (const LockItemPair* pair = StgGetLockItemMap(); pair->code != 0; ++pair)
        if (pair->item == ItemId(kPublicDefaultSourceItem))
            code = pair->code;
    ASSERT_NE(code, 0);
    ASSERT_NE(ctx->work->lockDefaultBlock, nullptr);
    StgSetItem(ctx, kPublicDefaultSourceItem, 4);
    std::memcpy(ctx->work->lockDefaultBlock, ctx->settings, sizeof(SettingsBlock));
    StgSetItem(ctx, kPublicDefaultSourceItem, 2);
    EXPECT_EQ(Action(code), 0); // the default lock is off
    EXPECT_EQ(StgGetItem(ctx, kPublicDefaultSourceItem), 2);
    StgSetItem(ctx, SettingItem::zdmLock000InfoBitDefault, 1);
    EXPECT_EQ(Action(code), 1);
    EXPECT_EQ(StgGetItem(ctx, kPublicDefaultSourceItem), 4);
    // Codes past the reset range change nothing, even where the map has
    // them (the lock items themselves).
    EXPECT_EQ(Action(kFmActionLockResetLast + 4), 0);
    EXPECT_EQ(Action(309), 0);
}

TEST_F(LimitationTest, TrayLockKeepsEachPresetsTrayAndGivesItBack) {
    const std::u16string p0 = File(u"p0.zst", {{u"dmDefaultSource", u"2"}});
    const std::u16string p1 = File(u"p1.zst", {{u"dmDefaultSource", u"7"}});
    const std::u16string p2 = File(u"p2.zst", {{u"dmColor", u"1"}});
    Presets({p0, p1, p2});
    StgSetItem(ctx, kPublicDefaultSourceItem, 7);
    StgSetItem(ctx, SettingItem::zdmLock000InfoBitTray, 1);
    EXPECT_EQ(Event(kFmEventLocksToPresets), 1);
    EXPECT_EQ(Get(p0, u"dmDefaultSource"), u"7");
    EXPECT_EQ(Get(p0, u"dmDefaultSourceLock"), u"2");
    EXPECT_EQ(Get(p1, u"dmDefaultSource"), u"7");
    EXPECT_EQ(Get(p1, u"dmDefaultSourceLock"), u"7");
    EXPECT_EQ(Get(p2, u"dmDefaultSource"), kAbsent); // never touched
    EXPECT_EQ(Get(p2, u"dmDefaultSourceLock"), kAbsent);
    // Locked again at another tray: the value before the first lock stays.
    StgSetItem(ctx, kPublicDefaultSourceItem, 4);
    Event(kFmEventLocksToPresets);
    EXPECT_EQ(Get(p0, u"dmDefaultSource"), u"4");
    EXPECT_EQ(Get(p0, u"dmDefaultSourceLock"), u"2");
    // Unlocked: the old trays come back where they differ, the keys go.
    StgSetItem(ctx, SettingItem::zdmLock000InfoBitTray, 0);
    StgSetItem(ctx, kPublicDefaultSourceItem, 7);
    Event(kFmEventLocksToPresets);
    EXPECT_EQ(Get(p0, u"dmDefaultSource"), u"2");
    EXPECT_EQ(Get(p1, u"dmDefaultSource"), u"4"); // its kept tray is the current one
    for (const std::u16string& p : {p0, p1, p2})
        EXPECT_EQ(Get(p, u"dmDefaultSourceLock"), kAbsent);
    // Other locks were off: their keys never appeared.
    EXPECT_EQ(Get(p2, u"dmColorLock"), kAbsent);
}

TEST_F(LimitationTest, PresetFilesOutsideTheListsFoldersAreLeftAlone) {
    const std::u16string inside = File(u"in.zst", {{u"dmColor", u"1"}});
    const std::u16string outside = u"C:\\elsewhere.zst";
    ASSERT_TRUE(WritePrivateProfileStringW(Section().c_str(), u"dmColor", u"1", outside.c_str()));
    Presets({outside, inside});
    StgSetItem(ctx, SettingItem::dmColor, 2);
    StgSetItem(ctx, SettingItem::zdmLock001InfoBitColor, 1);
    Event(kFmEventLocksToPresets);
    EXPECT_EQ(Get(outside, u"dmColor"), u"1");
    EXPECT_EQ(Get(outside, u"dmColorLock"), kAbsent);
    EXPECT_EQ(Get(inside, u"dmColor"), u"2");
    EXPECT_EQ(Get(inside, u"dmColorLock"), u"1");
}

TEST_F(LimitationTest, ResolutionLockMovesWidthAndHeightWithTheCombinedKey) {
    // Code 4 is 1200 x 1200 dpi.
    const std::u16string q0 = File(u"q0.zsq", {{u"zdmDstResolutionBoth", u"3"},
                                               {u"zdmDstResolutionW", u"600"},
                                               {u"zdmDstResolutionH", u"600"}});
    const std::u16string q1 =
        File(u"q1.zsq", {{u"zdmDstResolutionBoth", u"1"}, {u"zdmDstResolutionW", u"300"}});
    Qualities({q0, q1});
    StgSetItem(ctx, SettingItem::zdmDstResolutionBoth, 4);
    StgSetItem(ctx, SettingItem::zdmDstResolutionW, 1200);
    StgSetItem(ctx, SettingItem::zdmDstResolutionH, 1200);
    StgSetItem(ctx, SettingItem::zdmLock000InfoBitResolution, 1);
    EXPECT_EQ(Event(kFmEventLocksToQualities), 1);
    EXPECT_EQ(Get(q0, u"zdmDstResolutionBoth"), u"4");
    EXPECT_EQ(Get(q0, u"zdmDstResolutionBothLock"), u"3");
    EXPECT_EQ(Get(q0, u"zdmDstResolutionW"), u"1200");
    EXPECT_EQ(Get(q0, u"zdmDstResolutionWLock"), u"600");
    EXPECT_EQ(Get(q0, u"zdmDstResolutionH"), u"1200");
    EXPECT_EQ(Get(q1, u"zdmDstResolutionW"), u"1200");
    EXPECT_EQ(Get(q1, u"zdmDstResolutionWLock"), u"300");
    EXPECT_EQ(Get(q1, u"zdmDstResolutionH"), kAbsent); // only the keys the file has
    EXPECT_EQ(Get(q1, u"zdmDstResolutionHLock"), kAbsent);
    // Unlocked: all three come back and every lock key goes.
    StgSetItem(ctx, SettingItem::zdmLock000InfoBitResolution, 0);
    Event(kFmEventLocksToQualities);
    EXPECT_EQ(Get(q0, u"zdmDstResolutionBoth"), u"3");
    EXPECT_EQ(Get(q0, u"zdmDstResolutionW"), u"600");
    EXPECT_EQ(Get(q0, u"zdmDstResolutionH"), u"600");
    EXPECT_EQ(Get(q1, u"zdmDstResolutionBoth"), u"1");
    EXPECT_EQ(Get(q1, u"zdmDstResolutionW"), u"300");
    for (const std::u16string& q : {q0, q1})
        for (const char16_t* key :
             {u"zdmDstResolutionBothLock", u"zdmDstResolutionWLock", u"zdmDstResolutionHLock"})
            EXPECT_EQ(Get(q, key), kAbsent);
}

TEST_F(LimitationTest, AQualityWithoutTheCombinedKeyLocksWidthAndHeightSeparately) {
    const std::u16string q0 = File(u"q0.zsq", {{u"zdmDstResolutionBoth", u"3"},
                                               {u"zdmDstResolutionW", u"600"},
                                               {u"zdmDstResolutionH", u"600"}});
    const std::u16string q1 =
        File(u"q1.zsq", {{u"zdmDstResolutionW", u"300"}, {u"zdmDstResolutionH", u"300"}});
    Qualities({q0, q1});
    StgSetItem(ctx, SettingItem::zdmDstResolutionBoth, 4);
    StgSetItem(ctx, SettingItem::zdmDstResolutionW, 1200);
    StgSetItem(ctx, SettingItem::zdmDstResolutionH, 400);
    StgSetItem(ctx, SettingItem::zdmLock000InfoBitResolution, 1);
    EXPECT_FALSE(FmApplyLockToQualityFiles(ctx, SettingItem::zdmDstResolutionBoth, TRUE, 2));
    Event(kFmEventLocksToQualities);
    EXPECT_EQ(Get(q1, u"zdmDstResolutionBothLock"), kAbsent);
    EXPECT_EQ(Get(q1, u"zdmDstResolutionW"), u"1200");
    EXPECT_EQ(Get(q1, u"zdmDstResolutionWLock"), u"300");
    EXPECT_EQ(Get(q1, u"zdmDstResolutionH"), u"400"); // the current item, not the table
    EXPECT_EQ(Get(q1, u"zdmDstResolutionHLock"), u"300");
    EXPECT_EQ(Get(q0, u"zdmDstResolutionH"), u"400");
    EXPECT_EQ(Get(q0, u"zdmDstResolutionHLock"), u"600");
}

TEST_F(LimitationTest, StampLockSectionsAreWrittenRestoredAndCleared) {
    CfgSetStampCount(ctx, 0);
    StgSetItem(ctx, kCfgStampKindItem, 1);
    for (INT i = 0; i < 2; ++i) {
        StgSetItemText(ctx, StgFindItem(ctx, kTextName), i == 0 ? u"A" : u"B");
        ASSERT_TRUE(CfgSaveStamp(ctx, i));
    }
    StgSetItemText(ctx, StgFindItem(ctx, kTextName), u"current");
    StgSetItem(ctx, SettingItem::zdmLock000InfoBitDefault, 1);
    EXPECT_EQ(Event(kFmEventDefaultLocked), 1);
    // The settings are as before.
    WCHAR text[64]{};
    StgGetItemText(ctx, StgFindItem(ctx, kTextName), text);
    EXPECT_EQ(std::u16string(text), u"current");
    WCHAR section[kCfgListNameChars]{};
    CfgFormatStampSection(section, 1, 0, ctx);
    const std::u16string lock1 = std::u16string(section) + u"Lock";
    EXPECT_EQ(Get(CfgGetDriverIniPath(ctx), lock1, u"wdmWmCharName"), u"B");
    // Stamp 1 changed later: its locked copy comes back by action 319.
    StgSetItemText(ctx, StgFindItem(ctx, kTextName), u"changed");
    ASSERT_TRUE(CfgSaveStamp(ctx, 1));
    StgSetItem(ctx, kCfgStampIdItem, 0);
    EXPECT_EQ(Action(kFmActionStampLockFirst + 1), 1);
    StgGetItemText(ctx, StgFindItem(ctx, kTextName), text);
    EXPECT_EQ(std::u16string(text), u"B");
    EXPECT_EQ(StgGetItemOption(ctx, kCfgStampIdItem), 1);
    // Without the default lock the action does nothing.
    StgSetItem(ctx, SettingItem::zdmLock000InfoBitDefault, 0);
    StgSetItemText(ctx, StgFindItem(ctx, kTextName), u"kept");
    EXPECT_EQ(Action(kFmActionStampLockFirst + 1), 0);
    StgGetItemText(ctx, StgFindItem(ctx, kTextName), text);
    EXPECT_EQ(std::u16string(text), u"kept");
    EXPECT_EQ(Event(kFmEventDefaultNotLocked), 1);
    EXPECT_EQ(Get(CfgGetDriverIniPath(ctx), lock1, u"wdmWmCharName"), kAbsent);
}

TEST_F(LimitationTest, ScenarioExportDropsTheLockKeysOfLockedItems) {
    const std::u16string language = StgGetLanguageSectionName(ctx);
    ASSERT_FALSE(language.empty());
    const std::u16string main = folder + u"Z00000Z1.zsb";
    // Presets at base-36 positions 0 and 1; qualities carry the next code.
    const std::u16string presets[] = {folder + u"Z00000Z0.zsd", folder + u"Z00000Z1.zsd"};
    const std::u16string quality = folder + u"Z0000100.zsq";
    for (const std::u16string& p : presets) {
        ASSERT_TRUE(
            WritePrivateProfileStringW(language.c_str(), u"dmDefaultSourceLock", u"2", p.c_str()));
        ASSERT_TRUE(WritePrivateProfileStringW(language.c_str(), u"dmColorLock", u"1", p.c_str()));
    }
    ASSERT_TRUE(WritePrivateProfileStringW(language.c_str(), u"zdmDstResolutionBothLock", u"3",
                                           quality.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(language.c_str(), u"zdmDstResolutionWLock", u"600",
                                           quality.c_str()));
    Presets({folder + u"a.zst", folder + u"b.zst"});
    Qualities({folder + u"q.zsq"});
    StgSetItem(ctx, SettingItem::zdmLock000InfoBitTray, 1);
    StgSetItem(ctx, SettingItem::zdmLock000InfoBitResolution, 1);
    FmScenarioArgs args{main.c_str()};
    EXPECT_EQ(Event(kFmEventScenarioPresets, &args), 1);
    EXPECT_EQ(Event(kFmEventScenarioQualities, &args), 1);
    for (const std::u16string& p : presets) {
        EXPECT_EQ(Get(p, language, u"dmDefaultSourceLock"), kAbsent);
        EXPECT_EQ(Get(p, language, u"dmColorLock"), u"1"); // the colour lock is off
    }
    EXPECT_EQ(Get(quality, language, u"zdmDstResolutionBothLock"), kAbsent);
    EXPECT_EQ(Get(quality, language, u"zdmDstResolutionWLock"), kAbsent);
}

TEST_F(LimitationTest, GraphicsAndApplicationLibrariesAnswerOnlyTheirShare) {
    StgSetItem(ctx, SettingItem::zdmLock000InfoBitDefault, 1);
    for (DscHostLibrary host : {kDscHostGraphics, kDscHostConstraint}) {
        DscSetHostLibrary(host);
        EXPECT_EQ(Action(kFmActionInitLockInfo), 1);
        EXPECT_EQ(Action(kFmActionLockUpdateDevmode), 0);
        EXPECT_EQ(Action(kFmActionLockUpdatePrnMethod), 0);
        EXPECT_EQ(Action(kFmActionStampLockFirst), 0);
        EXPECT_EQ(Event(kFmEventLocksToPresets), 1);
        EXPECT_EQ(Event(kFmEventLocksToQualities), 1);
        for (DWORD code : {kFmEventDefaultLocked, kFmEventDefaultNotLocked, kFmEventScenarioPresets,
                           kFmEventScenarioQualities})
            EXPECT_EQ(Event(code), 0) << code;
    }
    DscSetHostLibrary(kDscHostInterface);
    EXPECT_EQ(Event(kFmEventSettingsLoaded), 0);
    EXPECT_EQ(Action(kFmActionStampWriteFile), 0);
}

TEST_F(LimitationTest, LockedValueTextsNameTheSavedOptions) {
    StgSetItem(ctx, SettingItem::wdmLock001Info, 7); // stored 7 = option 1
    StgSetItem(ctx, SettingItem::wdmLock008Info, 2); // stored 2 = option 38
    StgSetItem(ctx, SettingItem::wdmLock003Info, 3); // stored 3 = option 66
    EXPECT_EQ(FmLockedValueStringId(ctx, kPublicDefaultSourceItem, SettingItem::wdmLock001Info), 1);
    EXPECT_EQ(FmLockedValueStringId(ctx, SettingItem::dmColor, SettingItem::wdmLock008Info), 38);
    StgSetItem(ctx, SettingItem::zdmLock000InfoBitNupKindAll, 0);
    EXPECT_EQ(FmNupLockStringIds(ctx), std::vector<WORD>{66});
    // All kinds: the combo's options the rules allow, in option order.
    UseRules(R"(*FileVersion: 1.0
*OpenUI *ZPD_IDC_EDIT_CHOICE_NUP: Boolean
*ZPD_IDC_EDIT_CHOICE_NUP True: ""
*ZPD_IDC_EDIT_CHOICE_NUP False: ""
*DefaultZPD_IDC_EDIT_CHOICE_NUP: False
*CloseUI
*OpenUI *ZPD_IDC_EDIT_CHOICE_NUP_KIND: PickOne
*ZPD_IDC_EDIT_CHOICE_NUP_KIND IDS_NUPPOSTKIND_1 K1: ""
*ZPD_IDC_EDIT_CHOICE_NUP_KIND IDS_NUPPOSTKIND_2 K2: ""
*ZPD_IDC_EDIT_CHOICE_NUP_KIND IDS_NUPPOSTKIND_3 K3: ""
*DefaultZPD_IDC_EDIT_CHOICE_NUP_KIND: IDS_NUPPOSTKIND_1
*CloseUI
*Judge 1=NupOff: (ZPD_IDC_EDIT_CHOICE_NUP == 0)
*Item 1=KindRules: { {IDS_NUPPOSTKIND_2 NupOff NULL NULL} }
*Exclusive: {
    {ZPD_IDC_EDIT_CHOICE_NUP_KIND NULL NULL KindRules NULL NULL NULL NULL}
}
)");
    StgSetItem(ctx, SettingItem::zdmLock000InfoBitNupKindAll, 1);
    StgSetItem(ctx, SettingItem::zdmFuncSelectNup, 0);
    EXPECT_EQ(FmNupLockStringIds(ctx), (std::vector<WORD>{64, 66}));
    StgSetItem(ctx, SettingItem::zdmFuncSelectNup, 1);
    EXPECT_EQ(FmNupLockStringIds(ctx), (std::vector<WORD>{64, 65, 66}));
}

TEST_F(LimitationTest, TheSampleDescribesTheLimitationControls) {
    // Every check box of the dialog and the resolution combo have a node on
    // the sample printer as it ships; the combo offers the three resolutions.
    PageRecord* page = Open(kFmLimitationPage);
    ASSERT_NE(page, nullptr);
    for (WORD id : {3141, 3143, 3145, 3147, 3148, 3149, 3151, 3152, 3153, 3156}) {
        const ControlRecord* control = Control(kFmLimitationPage, id);
        ASSERT_NE(control, nullptr) << id;
        EXPECT_NE(StgGetItemNode(ctx, SymbolOf(*control)), nullptr) << id;
    }
    EXPECT_EQ(DscCountItemOptions(ctx, ItemId(SettingItem::zdmLockDstResolutionBoth)), 3);
    EXPECT_EQ(DscGetItemDefault(ctx, ItemId(SettingItem::zdmLockDstResolutionBoth)), 86); // 600 dpi
    // All N-up kinds locked: the sample's kinds, nine pages not on A3.
    StgSetItem(ctx, SettingItem::zdmLock000InfoBitNupKindAll, 1);
    StgSetItem(ctx, SettingItem::dmPaperSize, 9); // A4
    EXPECT_EQ(FmNupLockStringIds(ctx), (std::vector<WORD>{64, 65, 66}));
    StgSetItem(ctx, SettingItem::dmPaperSize, 8); // A3
    EXPECT_EQ(FmNupLockStringIds(ctx), (std::vector<WORD>{64, 65}));
    // The locked print type names its option: stored print.
    StgSetItem(ctx, SettingItem::wdmLock006Info, 3);
    EXPECT_EQ(FmLockedValueStringId(ctx, SettingItem::zdmPrnMethod, SettingItem::wdmLock006Info),
              56);
}

TEST_F(LimitationTest, PresetTextItemsFollowTheCurrentPreset) {
    CfgClearPresetList(ctx);
    ASSERT_TRUE(CfgAppendPreset(ctx, u"C:\\a.zst", u"Office", u"for letters"));
    ASSERT_TRUE(CfgAppendPreset(ctx, u"C:\\b.zst", u"Draft", u"saves toner"));
    const auto text = [&](SettingItem item) {
        WCHAR value[kFmPresetTextChars]{};
        StgGetItemText(ctx, StgFindItem(ctx, item), value);
        return std::u16string(value);
    };
    StgSetItemOption(ctx, kFmPresetNoItem, kFmFirstPresetOption + 1);
    FmLoadPresetTextItems(ctx);
    EXPECT_EQ(text(kFmPresetNameItem), u"Draft");
    EXPECT_EQ(text(kFmPresetCommentItem), u"saves toner");
    StgSetItemOption(ctx, kFmPresetNoItem, kFmUnsavedPresetOption);
    FmLoadPresetTextItems(ctx);
    EXPECT_EQ(text(kFmPresetNameItem), u"");
    EXPECT_EQ(text(kFmPresetCommentItem), u"");
}

TEST_F(LimitationTest, DialogOkAsksAndMarksTheLocksChanged) {
    PageRecord* page = Open(kFmLimitationPage);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->hwnd, nullptr);
    ctx->work->lockChanged = 0;
    StgSetItem(ctx, SettingItem::zdmLockDstResolutionBoth, 4);
    StgSetItem(ctx, SettingItem::wdmLock007Info, 0);
    // Cancel of the question keeps the dialog open and nothing changes.
    Script("answer #12034 CANCEL\n");
    EXPECT_EQ(FmLimitationOnMessage(ctx, page, nullptr, WM_COMMAND, IDOK, 0, nullptr), 1);
    EXPECT_TRUE(platform::WindowScriptFailures().empty());
    platform::StopWindowScript();
    EXPECT_EQ(ctx->work->lockChanged, 0);
    EXPECT_EQ(StgGetItem(ctx, SettingItem::wdmLock007Info), 0);
    Script("answer #12034 OK\n");
    EXPECT_EQ(FmLimitationOnMessage(ctx, page, nullptr, WM_COMMAND, IDOK, 0, nullptr), 0);
    EXPECT_TRUE(platform::WindowScriptFailures().empty());
    platform::StopWindowScript();
    EXPECT_EQ(ctx->work->lockChanged, 1);
    EXPECT_EQ(StgGetItem(ctx, SettingItem::wdmLock007Info), 4);
}

TEST_F(LimitationTest, ResolutionCheckBoxSetsTheResolutionLock) {
    PageRecord* page = Open(kFmLimitationPage);
    ASSERT_NE(page, nullptr);
    ControlRecord* check = Control(kFmLimitationPage, kFmLimitResolutionCheck);
    ASSERT_NE(check, nullptr);
    ASSERT_NE(check->hwnd, nullptr);
    for (const bool on : {true, false}) {
        SendMessageW(check->hwnd, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
        EXPECT_EQ(FmLimitationOnMessage(ctx, page, check, WM_COMMAND,
                                        MAKEWPARAM(ControlId(kFmLimitResolutionCheck), BN_CLICKED),
                                        0, nullptr),
                  1);
        EXPECT_EQ(StgGetItem(ctx, SettingItem::zdmLock000InfoBitResolution), on ? 1 : 0);
    }
    // Another control's message is not this control's command.
    EXPECT_EQ(FmLimitationOnMessage(ctx, page, check, WM_COMMAND, MAKEWPARAM(3141, BN_CLICKED), 0,
                                    nullptr),
              0);
}

TEST_F(LimitationTest, NupAllSwitchActsOnlyWhenItDisagrees) {
    PageRecord* page = Open(kFmLimitationPage);
    ASSERT_NE(page, nullptr);
    ControlRecord* check = Control(kFmLimitationPage, kFmLimitNupAllCheck);
    ASSERT_NE(check, nullptr);
    ASSERT_NE(check->hwnd, nullptr);
    StgSetItem(ctx, SettingItem::zdmLock000InfoBitNupKindAll, 0);
    SendMessageW(check->hwnd, BM_SETCHECK, BST_UNCHECKED, 0);
    const WPARAM command = MAKEWPARAM(ControlId(kFmLimitNupAllCheck), BN_CLICKED);
    EXPECT_EQ(FmLimitationOnMessage(ctx, page, check, WM_COMMAND, command, 0, nullptr), 0);
    SendMessageW(check->hwnd, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(FmLimitationOnMessage(ctx, page, check, WM_COMMAND, command, 0, nullptr), 1);
    EXPECT_EQ(StgGetItem(ctx, SettingItem::zdmLock000InfoBitNupKindAll), 1);
}

} // namespace
} // namespace zelp::ui_test

namespace zelp::ui_test {
namespace {

TEST_F(LimitationTest, ReloadedLockedDefaultsKeepTheBidirectionalItems) {
    constexpr SettingItem kBiDirect = SettingItem::ZPD_zdmBiDirect,
                          kBidiFunc = SettingItem::ZPD_zdmBidiFunc,
                          kPropertyType = SettingItem::ZPD_zdmPropertyType;
    StgSetItem(ctx, kBiDirect, 1);
    StgSetItem(ctx, kBidiFunc, 0x44);
    StgSetItem(ctx, kPropertyType, 0);
    EXPECT_EQ(Action(kFmActionLockUpdateDevmode), 1);
    EXPECT_EQ(StgGetItem(ctx, kBiDirect), 1);
    EXPECT_EQ(StgGetItem(ctx, kBidiFunc), 0x44);
    EXPECT_EQ(StgGetItem(ctx, kPropertyType), 1);
}

TEST_F(LimitationTest, StatusWindowPaintsTheSettingsSummary) {
    PageRecord* page = Open(kFmLimitationStatusPage);
    ASSERT_NE(page, nullptr);
    ControlRecord* list = Control(kFmLimitationStatusPage, kFmLimitStatusList);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->hwnd, nullptr);
    SetWindowTextW(list->hwnd, u"");
    EXPECT_EQ(FmLimitationOnMessage(ctx, page, list, WM_PAINT, 0, 0, nullptr), 0);
    WCHAR text[64]{};
    GetWindowTextW(list->hwnd, text, 64);
    EXPECT_NE(text[0], 0);
    // Other pages' paints are not this module's.
    SetWindowTextW(list->hwnd, u"");
    PageRecord other = *page;
    other.pageId = PageId(kFmLimitationPage) + 100;
    EXPECT_EQ(FmLimitationOnMessage(ctx, &other, list, WM_PAINT, 0, 0, nullptr), 0);
    GetWindowTextW(list->hwnd, text, 64);
    EXPECT_EQ(text[0], 0);
}

} // namespace
} // namespace zelp::ui_test
