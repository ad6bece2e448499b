// The presets module: the list of the driver ini (append, find, duplicates,
// moves, deletion), the files added from a file dialog, the save dialog's
// checks, the greyed maintenance buttons and the icon list's pop-up menu.
#include "config/cfg_paths.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_printer_info.h"
#include "context/context_open.h"
#include "description/option_lists.h"
#include "moduledialogs/module_dialogs.h"
#include "modules/fm_table.h"
#include "modules/preset.h"
#include "platform/user/menu.h"
#include "tests/ui/ui_page_fixture.h"
#include "ui/ui_page_proc.h"

#include <string>
#include <thread>
#include <vector>

namespace zelp::ui_test {
namespace preset_test {
namespace {

class PresetTest : public UiPageTest {
  protected:
    void SetUp() override {
        UiPageTest::SetUp();
        if (HasFatalFailure())
            return;
        FmSetModuleEventHook(nullptr);
        CfgClearPresetList(ctx);
    }
    // Presets named by the letters; their files do not exist.
    void List(const std::u16string& names) {
        CfgClearPresetList(ctx);
        for (size_t i = 0; i < names.size(); ++i) {
            const std::u16string path = u"C:\\presets\\p" + std::u16string(1, names[i]) + u".zst";
            ASSERT_TRUE(CfgAppendPreset(ctx, path.c_str(), std::u16string(1, names[i]).c_str(),
                                        (u"about " + std::u16string(1, names[i])).c_str()));
        }
    }
    std::u16string Row(INT row, INT kind) {
        std::u16string text(kFmPresetTextChars, u'#');
        FmReadPresetRowValue(ctx, nullptr, row, kind, text.data());
        text.resize(std::char_traits<char16_t>::length(text.c_str()));
        return text;
    }
    std::u16string Raw(const char16_t* key) {
        WCHAR value[kFmPresetTextChars]{};
        GetPrivateProfileStringW(CfgGetPrinterName(ctx), key, u"<absent>", value,
                                 kFmPresetTextChars, CfgGetDriverIniPath(ctx));
        return value;
    }
    // The names of the list, one letter each.
    std::u16string Names() {
        std::u16string names;
        for (INT n = 0; n < CfgGetPresetCount(ctx); ++n)
            names += Row(n, kCfgPresetKeyName);
        return names;
    }
    void SetName(const char16_t* name) {
        StgSetItemText(ctx, StgFindItem(ctx, kFmPresetNameItem), name);
    }
    LONG_PTR PresetNo() { return StgGetItemOption(ctx, kFmPresetNoItem); }
    void WriteFile(const char16_t* path, const char16_t* key, const char16_t* value) {
        ASSERT_TRUE(WritePrivateProfileStringW(CfgGetPrinterName(ctx), key, value, path));
    }
};

TEST_F(PresetTest, AppendWritesTheThreeKeysAndTheCount) {
    List(u"AB");
    EXPECT_EQ(Raw(u"Count"), u"2");
    EXPECT_EQ(Raw(u"PresetList1"), u"C:\\presets\\pB.zst");
    EXPECT_EQ(Raw(u"PresetList1Name"), u"B");
    EXPECT_EQ(Raw(u"PresetList1Comment"), u"about B");
    EXPECT_EQ(Row(1, kCfgPresetKeyComment), u"about B");
    EXPECT_EQ(Row(5, kCfgPresetKeyName), u""); // past the list: empty, not stale text
    EXPECT_TRUE(CfgClearPresetList(ctx));
    EXPECT_EQ(Raw(u"Count"), u"0");
}

// Two writers adding to the list at once, each on its own context and thread
// as two processes would: every entry survives under its own row.
TEST_F(PresetTest, AppendsOfTwoWritersAtOnceAllSurvive) {
    constexpr int kEach = kFmPresetLimit / 2;
    const auto writer = [this](char16_t letter) {
        SettingContext* own = StgOpenContextLoadMode(printer, printer, nullptr, 1, kKindGeneral);
        ASSERT_NE(own, nullptr);
        for (int i = 0; i < kEach; ++i) {
            const std::u16string name = letter + std::u16string(1, u'a' + i);
            const std::u16string path = u"C:\\presets\\" + name + u".zst";
            EXPECT_TRUE(CfgAppendPreset(own, path.c_str(), name.c_str(), u""));
        }
        StgFreeContext(own, kCloseFreeNow);
    };
    for (int trial = 0; trial < 4; ++trial) {
        CfgClearPresetList(ctx);
        std::thread a(writer, u'A'), b(writer, u'B');
        a.join();
        b.join();
        ASSERT_EQ(CfgGetPresetCount(ctx), 2 * kEach) << "trial " << trial;
        for (char16_t letter : {u'A', u'B'}) {
            for (int i = 0; i < kEach; ++i) {
                const std::u16string name = letter + std::u16string(1, u'a' + i);
                INT found = -1;
                for (INT row = 0; row < 2 * kEach && found < 0; ++row)
                    found = Row(row, kCfgPresetKeyName) == name &&
                                    Row(row, kCfgPresetKeyPath) == u"C:\\presets\\" + name + u".zst"
                                ? row
                                : -1;
                EXPECT_GE(found, 0)
                    << "trial " << trial << ": lost " << std::string(name.begin(), name.end());
            }
        }
    }
}

TEST_F(PresetTest, FindPrefersTheGivenIndexAndFindsDuplicates) {
    List(u"ABCB");
    EXPECT_EQ(FmFindPresetByName(ctx, u"B", -1), 1);
    EXPECT_EQ(FmFindPresetByName(ctx, u"B", 3), 3);
    EXPECT_EQ(FmFindPresetByName(ctx, u"B", 2), 1); // preferred row has another name
    EXPECT_EQ(FmFindPresetByName(ctx, u"b", -1), -1);
    EXPECT_EQ(FmFindPresetByName(ctx, u"Z", 0), -1);
    EXPECT_EQ(FmFindDuplicatePresetName(ctx, nullptr, -1), 3);
    List(u"ABCD");
    EXPECT_EQ(FmFindDuplicatePresetName(ctx, nullptr, -1), -1);
    // A count past the sixteen rows does not make the searches read on.
    WriteDriverIni(u"Count", u"1000000", CfgGetPrinterName(ctx));
    EXPECT_EQ(FmFindPresetByName(ctx, u"nothing", -1), -1);
}

TEST_F(PresetTest, RowsTradeTheirContentsAndKeepTheirKeys) {
    List(u"ABC");
    EXPECT_TRUE(FmSwapPresetRows(ctx, 1, 2));
    EXPECT_EQ(Names(), u"ACB");
    EXPECT_EQ(Raw(u"PresetList1"), u"C:\\presets\\pC.zst");
    EXPECT_EQ(Raw(u"PresetList2Comment"), u"about B");
}

TEST_F(PresetTest, DeletingRowTwoOfFiveShiftsTheLaterRowsUp) {
    List(u"ABCDE");
    EXPECT_TRUE(FmRemovePresetRow(ctx, 2));
    EXPECT_EQ(Raw(u"Count"), u"4");
    EXPECT_EQ(Names(), u"ABDE");
    EXPECT_EQ(Raw(u"PresetList2"), u"C:\\presets\\pD.zst");
    EXPECT_EQ(Raw(u"PresetList4"), u"");
    EXPECT_EQ(Raw(u"PresetList4Name"), u"");
    EXPECT_EQ(Raw(u"PresetList4Comment"), u"");
    // Row 0 and rows past the list are never deleted.
    EXPECT_FALSE(FmRemovePresetRow(ctx, 0));
    EXPECT_FALSE(FmRemovePresetRow(ctx, 4));
    EXPECT_EQ(Names(), u"ABDE");
}

TEST_F(PresetTest, ChosenFilesSplitIntoFolderAndNames) {
    struct Case {
        const char16_t* text;
        INT offset;
        std::vector<std::u16string> paths;
    };
    const Case cases[] = {
        {u"C:\\set\\one.zst", 7, {u"C:\\set\\one.zst"}},
        {u"C:\\set a.zst b.zst", 7, {u"C:\\set\\a.zst", u"C:\\set\\b.zst"}},
        {u"C:\\ a.zst  b.zst ", 4, {u"C:\\a.zst", u"C:\\b.zst"}}, // root keeps one separator
        {u"", 0, {}},
        {u"C:\\x.zst", 99, {u"C:\\x.zst"}}, // an offset past the text
        {u"a b", 0, {u"a", u"b"}},
    };
    for (const Case& c : cases) {
        std::vector<std::u16string> got;
        const INT n = FmForEachChosenFile(
            c.text, c.offset,
            [](void* state, const WCHAR* path) {
                static_cast<std::vector<std::u16string>*>(state)->push_back(path);
                return true;
            },
            &got);
        EXPECT_EQ(got, c.paths) << std::string(c.text, c.text + 3);
        EXPECT_EQ(n, static_cast<INT>(c.paths.size()));
    }
}

TEST_F(PresetTest, AddedFileTakesItsStoredNameOrItsFileName) {
    const char16_t* named = u"C:\\Windows\\Temp\\named.zst";
    WriteFile(named, u"wdmPresetName", u"Booklets");
    WriteFile(named, u"wdmPresetComment", u"two-up");
    const char16_t* plain = u"C:\\Windows\\Temp\\report.v2.zst";
    WriteFile(plain, u"Other", u"1");
    List(u"A");
    EXPECT_EQ(FmAddPresetFile(ctx, named), 1);
    EXPECT_EQ(FmAddPresetFile(ctx, plain), 2);
    EXPECT_EQ(Row(1, kCfgPresetKeyName), u"Booklets");
    EXPECT_EQ(Row(1, kCfgPresetKeyComment), u"two-up");
    EXPECT_EQ(Row(2, kCfgPresetKeyName), u"report.v2");
    WCHAR name[16]{};
    FmPresetNameFromPath(u"noext", name, 16);
    EXPECT_EQ(std::u16string(name), u"noext");
    FmPresetNameFromPath(u"C:\\dir.d\\file", name, 16);
    EXPECT_EQ(std::u16string(name), u"file");
}

TEST_F(PresetTest, FiveChosenFilesWithFourteenPresetsAddTwo) {
    List(u"ABCDEFGHIJKLMN");
    ControlRecord* list = Control(kFmMaintenancePage, kFmMaintenanceList);
    ASSERT_NE(list, nullptr);
    // The files lie in the printer's work folder, where preset files load.
    WCHAR folder[MAX_PATH + 1]{};
    ASSERT_NE(CfgGetWorkFolder(ctx, folder, MAX_PATH), 0u);
    std::u16string dir(folder);
    if (!dir.empty() && dir.back() == u'\\')
        dir.pop_back();
    for (const char16_t* leaf : {u"v", u"w", u"x"}) {
        const std::u16string path = dir + u"\\" + leaf + u".zst";
        WriteFile(path.c_str(), u"wdmPresetComment", leaf);
    }
    const std::u16string chosen = dir + u" v.zst w.zst x.zst y.zst z.zst";
    std::copy(chosen.begin(), chosen.end(), ctx->work->chosenFilePath);
    ctx->work->chosenFilePath[chosen.size()] = 0;
    ctx->work->chosenFileNameOffset = static_cast<WORD>(dir.size() + 1);
    FmLoadPresetFiles(ctx, StgFindPage(Pages(), kFmMaintenancePage), list);
    EXPECT_EQ(CfgGetPresetCount(ctx), 16);
    EXPECT_EQ(Row(14, kCfgPresetKeyName), u"v");
    EXPECT_EQ(Row(15, kCfgPresetKeyName), u"w");
    EXPECT_EQ(Row(15, kCfgPresetKeyComment), u"w");
    EXPECT_EQ(Raw(u"PresetList15"), dir + u"\\w.zst");
    EXPECT_EQ(Raw(u"PresetList16"), u"<absent>");
    EXPECT_EQ(StgGetControlOption(ctx, list), 119 + 15);
}

struct SaveCase {
    const char* what;
    const char16_t* list;
    LONG_PTR current; // option of zdmPresetNo
    const char16_t* name;
    BOOL answer; // to the overwrite question
    std::optional<TextId> refusal;
    LONG_PTR after; // zdmPresetNo when allowed
    int asked;
};

TEST_F(PresetTest, SaveDialogChecks) {
    std::u16string sixteen = u"ABCDEFGHIJKLMNOP";
    const SaveCase cases[] = {
        {"new name, unsaved", u"ABC", 118, u"Z", TRUE, std::nullopt, 118, 0},
        {"unsaved over preset 2, yes", u"ABC", 118, u"C", TRUE, std::nullopt, 121, 1},
        {"unsaved over preset 2, no", u"ABC", 118, u"C", FALSE, TextId::PresetOverwriteQuestion,
         118, 1},
        {"current preset 1, new name: a new preset", u"ABC", 120, u"Z", TRUE, std::nullopt, 118, 0},
        {"current preset 1 kept", u"ABC", 120, u"B", TRUE, std::nullopt, 120, 0},
        {"current 1 named like 2", u"ABC", 120, u"C", TRUE, TextId::PresetNameTaken, 120, 0},
        {"new name, sixteen presets", sixteen.c_str(), 118, u"Z", TRUE,
         TextId::TooManyFilesForPresets, 118, 0},
        {"overwrite, sixteen presets", sixteen.c_str(), 118, u"P", TRUE, std::nullopt, 134, 1},
        // The default preset is never written: storing under its name is
        // refused instead of being dropped silently.
        {"unsaved under preset 0", u"ABC", 118, u"A", TRUE, TextId::NameUnusable, 118, 0},
        {"current preset 0 kept", u"ABC", 119, u"A", TRUE, TextId::NameUnusable, 119, 0},
        {"current preset 0, new name: a new preset", u"ABC", 119, u"Copy of A", TRUE, std::nullopt,
         118, 0},
    };
    for (const SaveCase& c : cases) {
        List(c.list);
        StgSetItemOption(ctx, kFmPresetNoItem, c.current);
        SetName(c.name);
        struct Asked {
            BOOL answer;
            int count;
            std::optional<TextId> message;
        } asked{c.answer, 0, std::nullopt};
        const std::optional<TextId> refusal = FmCheckPresetSave(
            ctx,
            [](void* state, TextId message) {
                auto* a = static_cast<Asked*>(state);
                ++a->count;
                a->message = message;
                return a->answer;
            },
            &asked);
        EXPECT_EQ(refusal, c.refusal) << c.what;
        EXPECT_EQ(PresetNo(), c.after) << c.what;
        EXPECT_EQ(asked.count, c.asked) << c.what;
        if (c.asked != 0) {
            EXPECT_EQ(asked.message, TextId::PresetOverwriteQuestion) << c.what;
        }
    }
}

TEST_F(PresetTest, ReadOnlyPresetIsNotOverwritten) {
    const char16_t* locked = u"C:\\Windows\\Temp\\locked.zst";
    WriteFile(locked, u"Readonly", u"1");
    List(u"AB");
    ASSERT_TRUE(CfgAppendPreset(ctx, locked, u"L", u""));
    StgSetItemOption(ctx, kFmPresetNoItem, 118);
    SetName(u"L");
    EXPECT_EQ(FmCheckPresetSave(ctx, nullptr, nullptr), TextId::NameUnusable);
}

TEST_F(PresetTest, SaveDialogProposesACopyNameForAnExistingPreset) {
    List(u"AB");
    StgSetItemOption(ctx, kFmPresetNoItem, 120);
    SetName(u"B");
    FmInitSavePresetDialog(ctx);
    WCHAR name[64]{};
    StgGetItemText(ctx, StgFindItem(ctx, kFmPresetNameItem), name);
    EXPECT_EQ(std::u16string(name), u"Copy of B");
    SetName(u"Fresh");
    FmInitSavePresetDialog(ctx);
    StgGetItemText(ctx, StgFindItem(ctx, kFmPresetNameItem), name);
    EXPECT_EQ(std::u16string(name), u"Fresh");
}

TEST_F(PresetTest, MaintenanceButtonsGreyByRowAndCount) {
    PageRecord* page = StgFindPage(Pages(), kFmMaintenancePage);
    ASSERT_NE(page, nullptr);
    // Greyed (1) or enabled (0) for: move up, move down, delete, load
    // files, save.
    struct Case {
        const char16_t* list;
        SHORT row;
        const char* greyed;
    };
    const Case cases[] = {
        {u"A", 0, "11100"},                // one preset: nothing moves or goes
        {u"ABC", 0, "11100"},              // row 0 never moves or goes
        {u"ABC", 1, "10000"},              // row 1 never moves into row 0
        {u"ABC", 2, "01000"},              // the last row moves up only
        {u"ABC", -1, "11101"},             // nothing selected
        {u"ABCDEFGHIJKLMNOP", 5, "00010"}, // a full list takes no more files
    };
    const WORD ids[] = {2143, 2144, 2140, 2142, 2705};
    for (const Case& c : cases) {
        List(c.list);
        StgSetItem(ctx, kFmMaintenanceRowItem, c.row);
        std::string got;
        for (WORD id : ids) {
            ControlRecord* control = Control(kFmMaintenancePage, id);
            ASSERT_NE(control, nullptr) << id;
            control->state = 0x0003; // the constraint bits are left alone
            ControlStateEvent event{control, page, 0, control->state, id};
            EXPECT_EQ(FmPresetOnEvent(ctx, kModuleEventControlState, &event, nullptr), 1);
            EXPECT_EQ(event.answered, 1u);
            EXPECT_EQ(control->state & 0x3, 0x3);
            got.push_back((control->state & 0xC) == 0x4 ? '1' : '0');
        }
        EXPECT_EQ(got, c.greyed) << c.greyed << " row " << c.row;
    }
    // Other controls, pages without the list and other events are left to
    // the rules.
    ControlRecord* name = Control(kFmMaintenancePage, kFmMaintenanceName);
    ControlStateEvent other{name, page, 0, 0, ControlId(kFmMaintenanceName)};
    EXPECT_EQ(FmPresetOnEvent(ctx, kModuleEventControlState, &other, nullptr), 0);
    ControlStateEvent elsewhere{Control(kFmMaintenancePage, 2140),
                                StgFindPage(Pages(), kFmSavePresetPage), 0, 0, 2140};
    EXPECT_EQ(FmPresetOnEvent(ctx, kModuleEventControlState, &elsewhere, nullptr), 0);
    EXPECT_EQ(elsewhere.answered, 0u);
    EXPECT_EQ(FmPresetOnEvent(ctx, 4, &elsewhere, nullptr), 0);
}

// The pages driven by the page engine, which offers their messages to the
// module as the module table will.
std::string PresetRules() {
    std::string rules = "*FileVersion: 1.0\n";
    for (const char* node : {"ZPD_IDC_BASIC_CHOICE_PRESETNAME", "ZPD_IDC_MAINTENANCE_ICONLIST"}) {
        rules += std::string("*OpenUI *") + node + ": PickOne\n";
        for (int n = 0; n < 6; ++n) {
            rules += std::string("*") + node + " IDS_PRESETNO_" + std::to_string(n) + " P" +
                     std::to_string(n) + ": \"\"\n";
        }
        rules += "*CloseUI\n";
    }
    return rules;
}

LRESULT OfferToPresets(SettingContext* ctx, PageRecord* page, ControlRecord* control, UINT message,
                       WPARAM wParam, LPARAM lParam) {
    return FmPresetOnMessage(ctx, page, control, message, wParam, lParam, nullptr);
}

class PresetPageTest : public PresetTest {
  protected:
    void SetUp() override {
        PresetTest::SetUp();
        if (HasFatalFailure())
            return;
        UseRules(PresetRules());
        UiSetModuleMessageHook(OfferToPresets);
    }
    static std::u16string ComboText(HWND combo, int row) {
        WCHAR text[64]{};
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
        return text;
    }
};

TEST_F(PresetPageTest, ComboListsTheStoredPresetsOnly) {
    List(u"ABC");
    StgSetItemOption(ctx, kFmPresetNoItem, 120);
    Open(1002);
    ControlRecord* combo = Control(1002, 2036);
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(combo->hwnd, nullptr);
    // Six options in the description, three presets stored.
    EXPECT_EQ(SendMessageW(combo->hwnd, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(ComboText(combo->hwnd, 0), u"A");
    EXPECT_EQ(ComboText(combo->hwnd, 2), u"C");
    EXPECT_EQ(SendMessageW(combo->hwnd, CB_GETITEMDATA, 2, 0), 121);
    EXPECT_EQ(SendMessageW(combo->hwnd, CB_GETCURSEL, 0, 0), 1);
}

TEST_F(PresetPageTest, RefusedChangePutsTheFocusOnThePagesNameField) {
    List(u"A");
    PageRecord* page = Open(1002);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(FmPresetOnMessage(ctx, page, nullptr, WM_APP + 7, 0, 0, nullptr), 1);
    EXPECT_EQ(GetFocus(), GetDlgItem(page->hwnd, 2388));
    EXPECT_EQ(FmPresetOnMessage(ctx, nullptr, nullptr, WM_APP + 7, 0, 0, nullptr), 0);
}

TEST_F(PresetPageTest, MaintenanceMovesRowsButNeverRowZero) {
    List(u"ABCD");
    PageRecord* page = Open(kFmMaintenancePage);
    ASSERT_NE(page, nullptr);
    ControlRecord* list = Control(kFmMaintenancePage, kFmMaintenanceList);
    ASSERT_NE(list->hwnd, nullptr);
    auto press = [&](WORD id) {
        ControlRecord* button = Control(kFmMaintenancePage, id);
        return FmMaintenanceOnMessage(ctx, page, button, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                                      reinterpret_cast<LPARAM>(button->hwnd));
    };
    SendMessageW(list->hwnd, LB_SETCURSEL, 1, 0);
    EXPECT_EQ(press(2144), 1); // B down
    EXPECT_EQ(Names(), u"ACBD");
    EXPECT_EQ(SendMessageW(list->hwnd, LB_GETCURSEL, 0, 0), 2);
    WCHAR name[64]{};
    StgGetItemText(ctx, StgFindItem(ctx, kFmPresetNameItem), name);
    EXPECT_EQ(std::u16string(name), u"B"); // the fields follow the moved row
    EXPECT_EQ(press(2143), 1);             // and back up
    EXPECT_EQ(press(2143), 1);             // row 1 does not move into row 0
    EXPECT_EQ(Names(), u"ABCD");
    SendMessageW(list->hwnd, LB_SETCURSEL, 0, 0);
    EXPECT_EQ(press(2144), 1);
    EXPECT_EQ(Names(), u"ABCD");
    // Another control's command is not the module's.
    ControlRecord* up = Control(kFmMaintenancePage, 2143);
    EXPECT_EQ(FmMaintenanceOnMessage(ctx, page, up, WM_COMMAND, MAKEWPARAM(2144, BN_CLICKED), 0),
              0);
}

TEST_F(PresetPageTest, DuplicateNamesAreReportedToTheDialog) {
    List(u"ABAC");
    PageRecord* page = Open(kFmMaintenancePage);
    ASSERT_NE(page, nullptr);
    Pump();
    EXPECT_EQ(FmCheckDuplicatePresetName(ctx, page->hwnd, -1), 2);
    Script("answer \"\" OK\n");
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, page->hwnd, WM_APP + 4, WM_APP + 4, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 2u);
    EXPECT_EQ(FmMaintenanceOnMessage(ctx, page, nullptr, msg.message, msg.wParam, msg.lParam), 1);
    ControlRecord* list = Control(kFmMaintenancePage, kFmMaintenanceList);
    EXPECT_EQ(SendMessageW(list->hwnd, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(StgGetControlOption(ctx, list), 121);
}

// What the menu chooser was shown, and the item it picks.
struct MenuPick {
    INT position = -1;
    int asked = 0;
    std::u16string first, second;
    UINT firstState = 0, secondState = 0;
};

INT PickFromMenu(void* state, HMENU menu, HWND, POINT) {
    auto* pick = static_cast<MenuPick*>(state);
    pick->asked++;
    WCHAR text[64]{};
    GetMenuStringW(menu, 0, text, 64, MF_BYPOSITION);
    pick->first = text;
    GetMenuStringW(menu, 1, text, 64, MF_BYPOSITION);
    pick->second = text;
    pick->firstState = GetMenuState(menu, 0, MF_BYPOSITION);
    pick->secondState = GetMenuState(menu, 1, MF_BYPOSITION);
    return pick->position;
}

void SetGreyed(ControlRecord* control, bool greyed) {
    control->state = static_cast<WORD>((control->state & ~kControlGreyBits) |
                                       (greyed ? 1u << kControlGreyShift : 0u));
}

TEST_F(PresetPageTest, IconListMenuStandsForTheMaintenanceAndChangeButtons) {
    List(u"AB");
    PageRecord* page = Open(kFmPresetPage);
    ASSERT_NE(page, nullptr);
    ControlRecord* list = Control(kFmPresetPage, kFmPresetIconList);
    ControlRecord* maintenance = Control(kFmPresetPage, 2002);
    ControlRecord* change = Control(kFmPresetPage, 2003);
    ASSERT_NE(list->hwnd, nullptr);
    ASSERT_NE(maintenance, nullptr);
    ASSERT_NE(change, nullptr);
    // The module table offers the list's messages to the module; the
    // test's own offer would make it twice.
    UiSetModuleMessageHook(nullptr);
    MenuPick pick;
    platform::SetMenuChooser(PickFromMenu, &pick);
    struct ChooserReset {
        ~ChooserReset() { platform::SetMenuChooser(nullptr, nullptr); }
    } reset;
    // A right click on the list; the commands posted to the page are
    // collected, the menu's own dispatched as the page's loop would.
    auto rightClick = [&]() {
        Pump();
        SendMessageW(list->hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(4, 4));
        std::vector<WORD> posted;
        MSG msg{};
        while (PeekMessageW(&msg, page->hwnd, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
            posted.push_back(LOWORD(msg.wParam));
            if (LOWORD(msg.wParam) > 20000)
                DispatchMessageW(&msg);
        }
        return posted;
    };
    struct Case {
        INT position;
        bool maintenanceGreyed, changeGreyed;
        std::vector<WORD> posted;
    } cases[] = {
        {1, false, false, {20002, 2003}}, // change the current preset
        {0, false, false, {20003, 2002}}, // the maintenance dialog
        {1, false, true, {}},             // greyed with the change button
        {0, true, false, {}},             // greyed with the maintenance button
        {-1, false, false, {}},           // dismissed
    };
    for (const Case& c : cases) {
        SetGreyed(maintenance, c.maintenanceGreyed);
        SetGreyed(change, c.changeGreyed);
        SetGreyed(list, false);
        pick.position = c.position;
        EXPECT_EQ(rightClick(), c.posted) << c.position << c.maintenanceGreyed << c.changeGreyed;
        EXPECT_EQ(pick.firstState, c.maintenanceGreyed ? MF_GRAYED : MF_ENABLED);
        EXPECT_EQ(pick.secondState, c.changeGreyed ? MF_GRAYED : MF_ENABLED);
    }
    EXPECT_EQ(pick.asked, 5);
    EXPECT_EQ(pick.first, u"Preset &Maintenance...");
    EXPECT_EQ(pick.second, u"&Change Settings...");
    // A greyed list offers no menu.
    SetGreyed(change, false);
    SetGreyed(list, true);
    pick.position = 1;
    EXPECT_EQ(
        FmPresetOnMessage(ctx, page, list, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(4, 4), nullptr),
        0);
    EXPECT_EQ(pick.asked, 5);
}

} // namespace
} // namespace preset_test
} // namespace zelp::ui_test
