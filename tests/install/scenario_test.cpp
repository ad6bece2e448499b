// Scenario codes, folders, export and delete; the default section; the
// expansion of system paths.
#include "config/cfg_files.h"
#include "config/cfg_settings_file.h"
#include "config/cfg_work_folders.h"
#include "install/inst_default_section.h"
#include "install/inst_printer_info.h"
#include "install/inst_scenario.h"
#include "install/inst_scenario_save.h"
#include "settings/neighbour_services.h"
#include "tests/install/install_fixture.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace zelp::test {
namespace scenario_test {
namespace {

class ScenarioTest : public InstallTest {
  protected:
    static constexpr const char16_t* kChosen = u"C:\\Users\\Report.zst";
    static constexpr const char16_t* kMain = u"C:\\_zelp\\zelp\\20240305102030Report\\ZSSR0Q61.zsb";
    static constexpr const char16_t* kFolder = u"C:\\_zelp\\zelp\\20240305102030Report";

    // The save both roads take: folders, main file, export; a failure
    // removes the scenario folder; the chosen file is saved in any case.
    BOOL Save(const char16_t* chosen, std::u16string* main) {
        InstScenarioSave save;
        InstSaveScenario(local, chosen, &save, ctx);
        *main = save.main;
        return save.whole ? TRUE : FALSE;
    }
    std::string Bytes(const std::u16string& path) {
        return Exists(path) ? ReadHostFile(machine.Host(path)) : "<none>";
    }
    // The folders and files below the printer's folder of scenarios.
    std::vector<std::string> Scenarios() {
        std::vector<std::string> out;
        const std::string root = machine.Host(u"C:\\_zelp\\zelp");
        std::error_code ec;
        for (const auto& e : std::filesystem::recursive_directory_iterator(root, ec)) {
            out.push_back(std::filesystem::relative(e.path(), root).string());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(ScenarioTest, CodeTable) {
    const SYSTEMTIME t{2024, 3, 2, 5, 10, 20, 30, 0};
    EXPECT_EQ(InstScenarioTimeSeconds(&t), 1741342830u);
    WCHAR code[7];
    InstFormatBase36(1741342830u, code);
    EXPECT_EQ(std::u16string(code), u"SSR0Q6");
    InstFormatBase36(0xFFFFFFFFu, code);
    EXPECT_EQ(std::u16string(code), u"Z141Z3");
    struct Case {
        const char16_t* from;
        const char16_t* up;
        const char16_t* down;
    } cases[] = {
        {u"SSR0Q6", u"SSR0Q7", u"SSR0Q5"}, {u"SSR0QZ", u"SSR0R0", u"SSR0QY"},
        {u"SSR0Q9", u"SSR0QA", u"SSR0Q8"}, {u"SSR0QA", u"SSR0QB", u"SSR0Q9"},
        {u"ZZZZZZ", u"000000", u"ZZZZZY"}, {u"000000", u"000001", u"ZZZZZZ"},
        {u"SSR100", u"SSR101", u"SSR0ZZ"},
    };
    for (const Case& c : cases) {
        WCHAR up[7], down[7];
        std::memcpy(up, c.from, sizeof up);
        std::memcpy(down, c.from, sizeof down);
        InstIncrementBase36Name(up);
        InstDecrementBase36Name(down);
        EXPECT_EQ(std::u16string(up), c.up) << N(c.from);
        EXPECT_EQ(std::u16string(down), c.down) << N(c.from);
    }
}

TEST_F(ScenarioTest, ScenarioPathIsTimeStampedUnderTheWorkFolder) {
    WCHAR main[MAX_PATH + 1] = {u'x'};
    ASSERT_TRUE(InstMakeScenarioPath(kChosen, main, ctx));
    EXPECT_EQ(std::u16string(main), kMain);
    EXPECT_TRUE(Exists(kFolder));
    // A name without extension is used whole; separators of any kind end
    // the folder part.
    ASSERT_TRUE(InstMakeScenarioPath(u"C:\\x\\a/..\\..\\b", main, ctx));
    EXPECT_EQ(std::u16string(main), u"C:\\_zelp\\zelp\\20240305102030b\\ZSSR0Q61.zsb");
}

TEST_F(ScenarioTest, LongChosenNameIsCutSoTheMainPathFits) {
    const std::u16string chosen = u"C:\\" + std::u16string(240, u'n') + u".zst";
    WCHAR main[MAX_PATH + 1] = {};
    ASSERT_TRUE(InstMakeScenarioPath(chosen.c_str(), main, ctx));
    const std::u16string path = main;
    EXPECT_LT(path.size(), static_cast<size_t>(MAX_PATH));
    // 260 - 34 - length of "C:\_zelp" characters of the name.
    EXPECT_EQ(path,
              u"C:\\_zelp\\zelp\\20240305102030" + std::u16string(218, u'n') + u"\\ZSSR0Q61.zsb");
    EXPECT_TRUE(Exists(path.substr(0, path.rfind(u'\\'))));
}

TEST_F(ScenarioTest, ExportWritesTheWholeFileSet) {
    PlantLists(16, 2);
    Set(SettingItem::dmCopies, 3);
    std::u16string main;
    ASSERT_TRUE(Save(kChosen, &main));
    ASSERT_EQ(main, kMain);
    // The main file: lists, header, custom sizes, stamps.
    EXPECT_EQ(Ini(u"us", u"NumDeficonfiles", kMain), u"16");
    EXPECT_EQ(Ini(u"us", u"Deficonfiles1", kMain), u"%sysdir%ZSSR0Q60.zsd");
    EXPECT_EQ(Ini(u"us", u"Deficonfiles16", kMain), u"%sysdir%ZSSR0Q6F.zsd");
    EXPECT_EQ(Ini(u"us", u"NumDefqualityfiles", kMain), u"2");
    EXPECT_EQ(Ini(u"us", u"Defqualityfiles2", kMain), u"%sysdir%ZSSR0Q71.zsq");
    EXPECT_EQ(Ini(u"us", u"ZstVersion", kMain), u"322");
    EXPECT_EQ(Ini(u"us", u"FreeSizeCount", kMain), u"10");
    EXPECT_EQ(Ini(u"FreeSize9us", u"wdmFreeSizeName", kMain), u"Size9");
    EXPECT_EQ(Ini(u"us", u"StampCount", kMain), u"1");
    EXPECT_EQ(Ini(u"Stamp0us", u"zdmWmKind", kMain), u"1");
    EXPECT_EQ(Ini(u"ScenarioInstallData", u"DefaultZstName", kMain), kChosen);
    EXPECT_EQ(Ini(u"ScenarioInstallData", u"DriverType", kMain), u"ZELP");
    EXPECT_EQ(Ini(u"ScenarioInstallData", u"DriverVersion", kMain), u"8.62");
    EXPECT_EQ(Ini(u"ScenarioInstallData", u"DrvInst", kMain), u"ZELP Sample 186");
    // Sixteen preset files named 0-9 and A-F, the qualities by the next code.
    const std::u16string folder = std::u16string(kFolder) + u"\\";
    for (const char16_t* leaf : {u"ZSSR0Q60.zsd", u"ZSSR0Q69.zsd", u"ZSSR0Q6A.zsd"}) {
        EXPECT_TRUE(Exists(folder + leaf)) << N(leaf);
    }
    const std::u16string lastPreset = folder + u"ZSSR0Q6F.zsd";
    EXPECT_EQ(Ini(u"us", u"dmCopies", lastPreset.c_str()), u"16");
    EXPECT_EQ(Ini(u"us", u"setname", lastPreset.c_str()), u"Preset 15");
    EXPECT_EQ(Ini(u"us", u"setcomment", lastPreset.c_str()), u"Note 15");
    EXPECT_EQ(Ini(u"condition", u"ConditionOption0_0", lastPreset.c_str()), u"X");
    EXPECT_EQ(Ini(u"ScenarioInstallData", u"DriverType", lastPreset.c_str()), u"ZELP");
    const std::u16string quality = folder + u"ZSSR0Q71.zsq";
    EXPECT_EQ(Ini(u"us", u"zdmGamma", quality.c_str()), u"1");
    EXPECT_EQ(Ini(u"us", u"qualityname", quality.c_str()), u"Quality 1");
    EXPECT_FALSE(Exists(folder + u"ZSSR0Q62.zsq"));
    // The list file beside the chosen file.
    const char16_t* list = u"C:\\Users\\Report.lst";
    EXPECT_EQ(Ini(u"ScenarioInstallData", u"KAVOLZELPDriverFileList", list), u"1");
    EXPECT_EQ(Ini(u"ScenarioInstallData", u"DefaultZst", list), kMain);
    EXPECT_EQ(Ini(u"ScenarioInstallData", u"OtherFiles16", list), lastPreset);
    EXPECT_EQ(Ini(u"ScenarioInstallData", u"OtherFiles17", list), folder + u"ZSSR0Q70.zsq");
    EXPECT_EQ(Ini(u"ScenarioInstallData", u"OtherFiles19", list), u"<missing>");
    EXPECT_EQ(Ini(u"ScenarioInstallData", u"DriverType", kChosen), u"ZELP");
}

TEST_F(ScenarioTest, CodeEndingInZCarriesIntoTheQualityNames) {
    ENG_TIME_FIELDS t{2024, 3, 5, 10, 20, 59, 0, 2}; // code SSR0QZ
    platform::GdiSetLocalTime(&t);
    PlantLists(1, 1);
    std::u16string main;
    ASSERT_TRUE(Save(kChosen, &main));
    EXPECT_EQ(main, u"C:\\_zelp\\zelp\\20240305102059Report\\ZSSR0QZ1.zsb");
    EXPECT_EQ(Ini(u"us", u"Defqualityfiles1", main.c_str()), u"%sysdir%ZSSR0R00.zsq");
    EXPECT_TRUE(Exists(u"C:\\_zelp\\zelp\\20240305102059Report\\ZSSR0R00.zsq"));
}

// Two scenarios of one name saved in one second get folders of their own:
// the second takes the next second, its code with it, across the end of a
// minute, a day and a year.
TEST_F(ScenarioTest, TwoSavesInOneSecondGetFoldersOfTheirOwn) {
    const struct {
        ENG_TIME_FIELDS time;
        const char16_t* first;
        const char16_t* second;
    } cases[] = {
        {{2024, 3, 5, 10, 20, 30, 0, 2},
         u"C:\\_zelp\\zelp\\20240305102030Report\\ZSSR0Q61.zsb",
         u"C:\\_zelp\\zelp\\20240305102031Report\\ZSSR0Q71.zsb"},
        {{2024, 12, 31, 23, 59, 59, 0, 2},
         u"C:\\_zelp\\zelp\\20241231235959Report\\ZT8GVZZ1.zsb",
         u"C:\\_zelp\\zelp\\20250101000000Report\\ZT8GW001.zsb"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(machine.Host(u"C:\\_zelp\\zelp"));
        ENG_TIME_FIELDS t = c.time;
        platform::GdiSetLocalTime(&t);
        WCHAR first[MAX_PATH + 1] = {};
        WCHAR second[MAX_PATH + 1] = {};
        ASSERT_TRUE(InstMakeScenarioPath(kChosen, first, ctx));
        ASSERT_TRUE(InstMakeScenarioPath(u"C:\\Users\\Report.abc", second, ctx));
        EXPECT_EQ(std::u16string(first), c.first);
        EXPECT_EQ(std::u16string(second), c.second);
    }
}

TEST_F(ScenarioTest, FailedExportRemovesItsFolderAndKeepsTheChosenFile) {
    PlantLists(2, 0);
    Plant(u"C:\\_zelp\\P1.zst", "[Other]\r\nx=1\r\n"); // no settings of this printer
    std::u16string main;
    EXPECT_FALSE(Save(kChosen, &main));
    // The entry that ended it is named.
    InstScenarioSave save;
    InstSaveScenario(local, kChosen, &save, ctx);
    ASSERT_EQ(save.leftOut.size(), 1u);
    EXPECT_TRUE(save.leftOut[0].preset);
    EXPECT_EQ(save.leftOut[0].slot, 1);
    EXPECT_FALSE(save.leftOut[0].another);
    EXPECT_FALSE(Exists(kFolder));
    // Nor the folder of scenarios the save made for it.
    EXPECT_FALSE(Exists(u"C:\\_zelp\\zelp"));
    EXPECT_TRUE(Exists(kChosen));
}

// A chosen file whose list file would be another's is refused, and nothing
// is written: the list file takes the chosen file's name with the
// extension lst, so files of one name share it.
TEST_F(ScenarioTest, SaveRefusesAChosenFileWhoseListIsAnothers) {
    PlantLists(1, 1);
    const char16_t* list = u"C:\\Users\\Report.lst";
    const char16_t* other = u"C:\\Users\\Report.abc";
    const struct {
        const char* what;
        std::function<void()> before;
        const char16_t* chosen;
        InstScenarioRefusal refusal;
    } cases[] = {
        {"the list file itself", [] {}, list, InstScenarioRefusal::kListIsChosen},
        {"a file of the list's name that is no list",
         [this, list] { Plant(list, "[Notes]\r\nline=1\r\n"); }, kChosen,
         InstScenarioRefusal::kNotAList},
        {"a name the code page cannot hold", [] {}, u"C:\\Users\\\uFF32eport.zst",
         InstScenarioRefusal::kCodePage},
        {"the list of the scenario saved with Report.zst",
         [this] {
             std::u16string main;
             ASSERT_TRUE(Save(kChosen, &main));
         },
         other, InstScenarioRefusal::kListOfAnother},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(machine.Host(u"C:\\_zelp\\zelp"));
        std::filesystem::remove_all(machine.Host(u"C:\\Users"));
        std::filesystem::create_directories(machine.Host(u"C:\\Users"));
        c.before();
        const std::vector<std::string> scenarios = Scenarios();
        const std::string listBytes = Bytes(list);
        const std::string chosenBytes = Bytes(c.chosen);
        InstScenarioSave save;
        EXPECT_FALSE(InstSaveScenario(local, c.chosen, &save, ctx)) << c.what;
        EXPECT_EQ(save.refusal, c.refusal) << c.what;
        EXPECT_EQ(Scenarios(), scenarios) << c.what;
        EXPECT_EQ(Bytes(list), listBytes) << c.what;
        EXPECT_EQ(Bytes(c.chosen), chosenBytes) << c.what;
    }
    // Once the file the list's scenario was saved with is gone, the other
    // file's save replaces that scenario: its folder goes with it.
    ASSERT_TRUE(std::filesystem::remove(machine.Host(kChosen)));
    ENG_TIME_FIELDS later{2024, 3, 5, 10, 20, 40, 0, 2};
    platform::GdiSetLocalTime(&later);
    InstScenarioSave save;
    ASSERT_TRUE(InstSaveScenario(local, other, &save, ctx));
    EXPECT_EQ(save.refusal, InstScenarioRefusal::kNone);
    EXPECT_TRUE(save.whole && save.replaced && save.replacedGone);
    EXPECT_FALSE(Exists(kFolder));
    EXPECT_EQ(Ini(u"ScenarioInstallData", u"DefaultZst", list), std::u16string(save.main));
}

// A save cut short (a process killed) leaves its mark beside the folder it
// made: the next opening undoes it while its list file does not name that
// folder (the folder goes, the chosen file is put back), and finishes it
// once the list does (the folder the list named before goes).  A folder
// no mark names is never touched, nor what another user's mark names.
TEST_F(ScenarioTest, ASaveCutShortIsUndoneOrFinishedByTheNextOpening) {
    PlantLists(1, 0);
    const char16_t* list = u"C:\\Users\\Report.lst";
    const std::u16string fresh = u"C:\\_zelp\\zelp\\20240305102031Report";
    const std::u16string freshMain = fresh + u"\\ZSSR0Q71.zsb";
    const std::u16string alone = u"C:\\_zelp\\zelp\\20230101000000Alone\\ZSSR0Q61.zsb";
    const struct {
        const char* what;
        bool listWritten; // the list file names the new folder
    } cases[] = {{"cut before its list", false}, {"cut after its list", true}};
    for (const auto& c : cases) {
        std::filesystem::remove_all(machine.Host(u"C:\\_zelp\\zelp"));
        std::u16string main;
        ASSERT_TRUE(Save(kChosen, &main)) << c.what;
        ASSERT_EQ(main, kMain);
        Plant(alone.c_str(), "[us]\r\n");
        const std::string old = Bytes(kChosen);
        const std::string oldList = Bytes(list);
        // What the save had made when it was killed.
        Plant(freshMain.c_str(), "[us]\r\n");
        Plant((fresh + u"\\~chosen.was").c_str(), old);
        Plant(kChosen, "[us]\r\nnew=1\r\n");
        if (c.listWritten) {
            Plant(list, "[ScenarioInstallData]\r\nDefaultZst=" + N(freshMain.c_str()) + "\r\n");
        }
        Plant((fresh + u".writing").c_str(),
              "[Writing]\r\nMain=" + N(freshMain.c_str()) + "\r\nChosen=" + N(kChosen) +
                  "\r\nChosenWas=1\r\nList=" + N(list) + "\r\nReplaces=" + N(kMain) + "\r\n");
        EXPECT_TRUE(InstFinishScenarioSaves(ctx)) << c.what;
        EXPECT_FALSE(Exists(fresh + u".writing")) << c.what;
        EXPECT_FALSE(Exists(fresh + u"\\~chosen.was")) << c.what;
        EXPECT_EQ(Exists(freshMain), c.listWritten) << c.what;
        EXPECT_EQ(Exists(kMain), !c.listWritten) << c.what;
        EXPECT_EQ(Bytes(kChosen) == old, !c.listWritten) << c.what;
        if (!c.listWritten) {
            EXPECT_EQ(Bytes(list), oldList) << c.what;
        }
        EXPECT_TRUE(Exists(alone)) << c.what;
    }
    // A mark another user wrote names files the user may write: it is left
    // for its owner, and nothing it names is touched.
    const std::string kept = Bytes(kChosen);
    Plant(freshMain.c_str(), "[us]\r\n");
    // The folder of scenarios is every user's, as the work folder is.
    ASSERT_TRUE(CfgApplyEveryoneDacl(u"C:\\_zelp\\zelp", kCfgApplyPathOnly));
    platform::MachineFacts bob;
    bob.userName = u"Bob";
    bob.administrator = false;
    machine.SetFacts(bob);
    const std::u16string mark = fresh + u".writing";
    ASSERT_TRUE(CfgWriteIniString(u"Writing", u"Main", freshMain.c_str(), mark.c_str()));
    CfgWriteIniString(u"Writing", u"Chosen", kChosen, mark.c_str());
    CfgWriteIniString(u"Writing", u"ChosenWas", u"0", mark.c_str());
    machine.SetFacts(platform::MachineFacts{});
    EXPECT_FALSE(InstFinishScenarioSaves(ctx));
    EXPECT_TRUE(Exists(mark));
    EXPECT_TRUE(Exists(freshMain));
    EXPECT_EQ(Bytes(kChosen), kept);
}

TEST_F(ScenarioTest, DeleteTable) {
    const char16_t* list = u"C:\\Users\\Report.lst";
    struct Case {
        const char* what;
        const char16_t* named;   // DefaultZst of the list file
        const char16_t* planted; // a file planted in the named folder
        bool removed;
    } cases[] = {
        {"own scenario folder", kMain, kMain, true},
        {"foreign folder", u"C:\\Data\\20240305102030Report\\ZSSR0Q61.zsb",
         u"C:\\Data\\20240305102030Report\\ZSSR0Q61.zsb", false},
        {"deeper below zelp", u"C:\\_zelp\\zelp\\x\\20240305102030R\\ZSSR0Q61.zsb",
         u"C:\\_zelp\\zelp\\x\\20240305102030R\\ZSSR0Q61.zsb", false},
        {"wrong name form", u"C:\\_zelp\\zelp\\2024Report\\ZSSR0Q61.zsb",
         u"C:\\_zelp\\zelp\\2024Report\\ZSSR0Q61.zsb", false},
        {"other main name", u"C:\\_zelp\\zelp\\20240305102030Report\\keep.ini",
         u"C:\\_zelp\\zelp\\20240305102030Report\\keep.ini", false},
        {"missing main file", kMain, u"C:\\_zelp\\zelp\\20240305102030Report\\ZSSR0Q60.zsd", false},
        {"the work folder itself", u"C:\\_zelp\\ZSSR0Q61.zsb", u"C:\\_zelp\\ZSSR0Q61.zsb", false},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(machine.Host(u"C:\\_zelp\\zelp"));
        Plant(c.planted, "[us]\r\n");
        Plant(list, "[ScenarioInstallData]\r\nDefaultZst=" + N(c.named) + "\r\n");
        const std::u16string planted = c.planted;
        const std::u16string folder = planted.substr(0, planted.rfind(u'\\'));
        EXPECT_TRUE(InstDeleteScenario(kChosen, ctx)) << c.what;
        EXPECT_EQ(!Exists(folder), c.removed) << c.what;
        EXPECT_EQ(!Exists(list), c.removed) << c.what;
        EXPECT_TRUE(Exists(u"C:\\_zelp\\ZLSETTNG.ini")) << c.what;
    }
    // Without a list file or without an extension nothing happens.
    EXPECT_TRUE(InstDeleteScenario(u"C:\\Users\\me\\None.zst", ctx));
    EXPECT_TRUE(InstDeleteScenario(u"C:\\Users\\me.d\\Plain", ctx));
    EXPECT_FALSE(InstDeleteScenarioFolder(u"", ctx));
}

TEST_F(ScenarioTest, DefaultSectionWithoutMachineIdIsAbsentAndSyncFallsBackToLockDefaults) {
    Plant(kDriverIni, "[Office.DefaultSection]\r\ndmCopies=9\r\n");
    EXPECT_FALSE(InstLoadDefaultSection(ctx));
    EXPECT_EQ(Get(SettingItem::dmCopies), 0);
    // The locked defaults carry 7 copies.
    Set(SettingItem::dmCopies, 7);
    const std::vector<BYTE> locked(ctx->settings->bytes,
                                   ctx->settings->bytes + sizeof(SettingsBlock));
    Set(SettingItem::dmCopies, 2);
    PutData(u"LockDefaultData", locked);
    ASSERT_TRUE(InstSyncDefaultSettings(ctx));
    EXPECT_EQ(Get(SettingItem::dmCopies), 2);
    EXPECT_EQ(Ini(u"Office.DefaultSection", u"dmCopies"), u"7");
    EXPECT_EQ(std::memcmp(blocks->lockDefault.bytes, locked.data(), locked.size()), 0);
    EXPECT_EQ(Ini(u"Office", u"dmCopies"), u"<missing>");
}

TEST_F(ScenarioTest, DefaultSectionWithMachineIdLoadsAndSaves) {
    Set(SettingItem::dmCopies, 4);
    Set(SettingItem::zdmMachineID, 186);
    ASSERT_TRUE(InstSaveDefaultSection(ctx));
    EXPECT_EQ(Ini(u"Office.DefaultSection", u"dmCopies"), u"4");
    EXPECT_EQ(Ini(u"Office.DefaultSection", u"zdmMachineID"), u"186");
    EXPECT_EQ(std::u16string(ctx->work->printerName), u"Office");
    Set(SettingItem::dmCopies, 1);
    ASSERT_TRUE(InstLoadDefaultSection(ctx));
    EXPECT_EQ(Get(SettingItem::dmCopies), 4);
}

} // namespace
} // namespace scenario_test
} // namespace zelp::test
