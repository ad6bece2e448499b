// Default presets and qualities: the import flags, the 16-preset limit, the
// reconcile and the one-time refresh; the settings-file version check.
#include "description/evaluator_stack.h"
#include "install/inst_default_lists.h"
#include "platform/kernel/profile_test_hooks.h"
#include "settings/neighbour_services.h"
#include "tests/description/evaluator_fixture.h"
#include "tests/install/install_fixture.h"

#include <gtest/gtest.h>

namespace zelp::test {
namespace default_lists_test {
namespace {

// The option term P holds while item 705 is 1.
const char* kConditionDescription = R"(*FileVersion: 1.0
*OpenUI *ZPD_ConditionOption: PickOne
*ZPD_ConditionOption ZDMWORKSTACK_PASSTHROUGH PT: "PT"
*ZPD_ConditionOption ZDMWORKSTACK_WORKSTACK WS: "WS"
*DefaultZPD_ConditionOption: ZDMWORKSTACK_PASSTHROUGH
*CloseUI
*Judge 1=P: (ZPD_zdmMGInstalled == 1)
*Judge 2=Q: (ZPD_zdmCallSrc == 1)
*Item 1=Rules: { {ZDMWORKSTACK_PASSTHROUGH P NULL NULL} {ZDMWORKSTACK_WORKSTACK Q NULL NULL} }
*Exclusive: { {ZPD_ConditionOption NULL NULL Rules NULL NULL NULL NULL} }
)";

class DefaultListsTest : public InstallTest {
  protected:
    void SetUp() override {
        InstallTest::SetUp();
        image = LoadDescriptionImage(kConditionDescription);
        ASSERT_NE(image, nullptr);
        ctx->description = static_cast<const DescImage*>(image);
        DscAllocEvalStack(ctx);
        Set(SettingItem::ZPD_zdmMGInstalled, 1);
    }
    // Undoes SetUp in reverse: the evaluator stack goes first, and ctx lets go of the image before
    // it is freed, so the base TearDown never meets a dangling description.
    void TearDown() override {
        DscFreeEvalStack(ctx);
        ctx->description = nullptr;
        DscFreeMemory(image);
        InstallTest::TearDown();
    }

    // A default file listing n presets D1.zsd ... and q qualities E1.zsd ...
    // in the system directory; rules[i] is the extra text of preset i + 1.
    void PlantDefault(int n, int q, const std::vector<std::string>& rules = {}) {
        std::string text = "[us]\r\nNumDeficonfiles=" + std::to_string(n) +
                           "\r\nNumDefqualityfiles=" + std::to_string(q) + "\r\n";
        for (int i = 1; i <= n; ++i) {
            text +=
                "Deficonfiles" + std::to_string(i) + "=%sysdir%D" + std::to_string(i) + ".zsd\r\n";
            const std::string extra = i - 1 < static_cast<int>(rules.size()) ? rules[i - 1] : "";
            Plant(W("C:\\_zelp\\D" + std::to_string(i) + ".zsd").c_str(),
                  extra + "[us]\r\nsetname=Default " + std::to_string(i) +
                      "\r\nsetcomment=From the package\r\nZstVersion=322\r\nzdmScaleType=" +
                      std::to_string(i) + "\r\n");
        }
        for (int i = 1; i <= q; ++i) {
            text += "Defqualityfiles" + std::to_string(i) + "=%sysdir%E" + std::to_string(i) +
                    ".zsd\r\n";
            Plant(W("C:\\_zelp\\E" + std::to_string(i) + ".zsd").c_str(),
                  "[us]\r\nqualityname=Fine " + std::to_string(i) + "\r\nZstVersion=322\r\n");
        }
        Plant(kDefault, text);
    }
    int Count() { return std::stoi(N(Ini(u"Office", u"Count").c_str())); }
    std::u16string Preset(int i) {
        return Ini(u"Office", W("PresetList" + std::to_string(i)).c_str());
    }
    // The script has to be started before the call that asks the question. The ASSERT leaves just
    // this helper, so a script that does not parse fails the test but lets its remaining steps
    // run.
    void AnswerWith(const char* button) {
        platform::WindowScript script;
        std::string why;
        ASSERT_TRUE(
            platform::ParseWindowScript(std::string("answer \"\" ") + button + "\n", script, &why))
            << why;
        platform::StartWindowScript(script);
    }

    void* image = nullptr;
    static constexpr const char16_t* kDefault =
        u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZLDEF.zst";
    static constexpr const char* kDisabled = "[disable]\r\nZELP Sample 186=1\r\n";
    static constexpr const char* kFailing =
        "[condition]\r\nConditionOption0_0=ZDMWORKSTACK_WORKSTACK\r\n";
};

// Comparing rows shows what the bits do. 0x1 registers the listed presets in place of the old
// list, and adding 0x80 keeps P0 and P1 ahead of them; neither looks at conditions, so D3 gets in.
// 0x40 brings in the rule tests. With it, 0x41 and 0xC1 register nothing new, while 0x141 keeps
// the old list, adds D1 and D4 and sets the done mark.
TEST_F(DefaultListsTest, ImportFlagTable) {
    struct Case {
        DWORD flags;
        std::vector<std::u16string> list; // the list afterwards (2 presets before)
        bool doneMark;
    } cases[] = {
        // Without the rule tests only the disable section counts.
        {0x1, {u"C:\\_zelp\\D1.zsr", u"C:\\_zelp\\D3.zsr", u"C:\\_zelp\\D4.zsr"}, false},
        {0x81,
         {u"C:\\_zelp\\P0.zst", u"C:\\_zelp\\P1.zst", u"C:\\_zelp\\D1.zsr", u"C:\\_zelp\\D3.zsr",
          u"C:\\_zelp\\D4.zsr"},
         false},
        {0x141,
         {u"C:\\_zelp\\P0.zst", u"C:\\_zelp\\P1.zst", u"C:\\_zelp\\D1.zsr", u"C:\\_zelp\\D4.zsr"},
         true},
        {0xC1, {u"C:\\_zelp\\P0.zst", u"C:\\_zelp\\P1.zst"}, false},
        {0x41, {}, false},
        {0x0, {u"C:\\_zelp\\P0.zst", u"C:\\_zelp\\P1.zst"}, false},
    };
    for (const Case& c : cases) {
        // Both files are planted afresh for each case, because an import rewrites the list in the
        // driver ini and can leave DrvInstPresetDone in the default file, which the row after
        // 0x141 expects to be missing.
        PlantLists(2, 0);
        // D2 is disabled for this driver, D3 fails its conditions, D4 has
        // the name of an old preset.
        PlantDefault(4, 0, {"", kDisabled, kFailing, ""});
        InstPresetRecord old[1] = {};
        lstrcpyW(old[0].zsdPath, u"C:\\_zelp\\D4.zsd");
        ASSERT_TRUE(InstImportDefaultPresets(kDefault, u"us", c.flags, ctx, 1, old)) << c.flags;
        ASSERT_EQ(Count(), static_cast<int>(c.list.size())) << c.flags;
        for (size_t i = 0; i < c.list.size(); ++i) {
            EXPECT_EQ(Preset(static_cast<int>(i)), c.list[i]) << c.flags << " " << i;
        }
        EXPECT_EQ(Ini(u"us", u"DrvInstPresetDone", kDefault), c.doneMark ? u"1" : u"<missing>")
            << c.flags;
    }
    // A registered preset carries the listed file's name and comment.
    PlantLists(0, 0);
    PlantDefault(1, 0);
    ASSERT_TRUE(InstImportDefaultPresets(kDefault, u"us", 0x1, ctx, 0, nullptr));
    EXPECT_EQ(Ini(u"Office", u"PresetList0Name"), u"Default 1");
    EXPECT_EQ(Ini(u"Office", u"PresetList0Comment"), u"From the package");
}

TEST_F(DefaultListsTest, ConvertAndDeleteTheWorkingCopies) {
    PlantDefault(1, 1);
    ASSERT_TRUE(InstImportDefaultPresets(kDefault, u"us", 0x10, ctx, 0, nullptr));
    ASSERT_TRUE(Exists(u"C:\\_zelp\\D1.zsr"));
    // zdmScaleType stood under [us] in the .zsd and is found under [Office] in the copy, so
    // converting also changes the section.
    EXPECT_EQ(Ini(u"Office", u"zdmScaleType", u"C:\\_zelp\\D1.zsr"), u"1");
    ASSERT_TRUE(InstImportDefaultQualities(kDefault, u"us", 0x11, ctx));
    EXPECT_TRUE(Exists(u"C:\\_zelp\\E1.zsr"));
    EXPECT_EQ(Ini(u"Office", u"QualityCount"), u"1");
    EXPECT_EQ(Ini(u"Office", u"QualityList0"), u"C:\\_zelp\\E1.zsr");
    EXPECT_EQ(Ini(u"Office", u"QualityList0Name"), u"Fine 1");
    ASSERT_TRUE(InstImportDefaultPresets(kDefault, u"us", 0x20, ctx, 0, nullptr));
    ASSERT_TRUE(InstImportDefaultQualities(kDefault, u"us", 0x120, ctx));
    EXPECT_FALSE(Exists(u"C:\\_zelp\\D1.zsr"));
    EXPECT_FALSE(Exists(u"C:\\_zelp\\E1.zsr"));
    EXPECT_EQ(Ini(u"us", u"DrvInstQualityDone", kDefault), u"1");
}

// Five old presets leave room for 11, so D1 lands at index 5 and D11 at index 15, while D12 to D20
// are left out and the import still succeeds. From an empty list, 16 of the 20 go in.
TEST_F(DefaultListsTest, TwentyListedPresetsFillTheListToSixteen) {
    PlantLists(5, 0);
    PlantDefault(20, 0);
    ASSERT_TRUE(InstImportDefaultPresets(kDefault, u"us", 0x81, ctx, 0, nullptr));
    EXPECT_EQ(Count(), 16);
    EXPECT_EQ(Preset(15), u"C:\\_zelp\\D11.zsr");
    PlantLists(0, 0);
    ASSERT_TRUE(InstImportDefaultPresets(kDefault, u"us", 0x1, ctx, 0, nullptr));
    EXPECT_EQ(Count(), 16);
}

TEST_F(DefaultListsTest, DefaultFileWithoutListSucceedsAndChangesNothing) {
    PlantLists(2, 1);
    Plant(kDefault, "[us]\r\nStampCount=0\r\n");
    const std::string before = ReadHostFile(machine.Host(kDriverIni));
    EXPECT_TRUE(InstImportDefaultPresets(kDefault, u"us", 0x82, ctx, 0, nullptr));
    EXPECT_TRUE(InstImportDefaultQualities(kDefault, u"us", 0x2, ctx));
    EXPECT_EQ(ReadHostFile(machine.Host(kDriverIni)), before);
}

// A list count far past what the file lists (a 30-byte default file) costs
// one read of the file, not one per count: the section is read once and
// walked.
TEST_F(DefaultListsTest, AHugeListedCountReadsTheDefaultFileOnce) {
    PlantLists(0, 0);
    Plant(kDefault, "[us]\r\nNumDeficonfiles=45535\r\n");
    for (const DWORD flags : {0x1u, 0x10u, 0x81u}) {
        // The counter runs on across calls, so the cost is taken as a difference. Fewer than 16
        // lookups for a count of 45535 rules out one lookup per entry.
        const std::uint64_t reads = platform::ProfileFileLookupCount();
        EXPECT_TRUE(InstImportDefaultPresets(kDefault, u"us", flags, ctx, 0, nullptr));
        EXPECT_LT(platform::ProfileFileLookupCount() - reads, 16u) << flags;
    }
    Plant(kDefault, "[us]\r\nNumDefqualityfiles=65534\r\n");
    const std::uint64_t reads = platform::ProfileFileLookupCount();
    EXPECT_TRUE(InstImportDefaultQualities(kDefault, u"us", 0x1, ctx));
    EXPECT_LT(platform::ProfileFileLookupCount() - reads, 16u);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Ini(u"Office", u"QualityCount"), u"0");
}

class ReconcileTest : public DefaultListsTest {
  protected:
    // The list: D1's working copy (listed, rules hold), D2's (listed, its
    // conditions fail now), OLD's (no longer listed); the default file
    // lists D1, D2 and a new D3.
    void PlantReconcile() {
        PlantDefault(3, 0, {"", kFailing, ""});
        // The reconcile gets no path, just ctx, and finds the default file through the DefaultZst
        // key written here.
        Plant(kDriverIni,
              "[Office]\r\nDefaultZst=" + N(kDefault) +
                  "\r\nCount=3\r\nPresetList0=C:\\_zelp\\D1.zsr\r\nPresetList0Name=One\r\n"
                  "PresetList1=C:\\_zelp\\D2.zsr\r\nPresetList1Name=Two\r\n"
                  "PresetList2=C:\\_zelp\\OLD.zsr\r\nPresetList2Name=Old\r\n"
                  "PresetList2Comment=Mine\r\n");
    }
};

// From D1, D2, OLD the list becomes D1, OLD, D3: D2 goes, OLD moves from index 2 to 1 together
// with its comment, and D3 is added at the end. One goes and one comes, so Count is 3 before and
// after, and the entries are what show the change.
TEST_F(ReconcileTest, KeepsUnlistedWorkingCopiesAndDropsListedOnesWhoseRulesFail) {
    PlantReconcile();
    ASSERT_TRUE(InstReconcileBatchPresets(ctx, FALSE));
    ASSERT_EQ(Count(), 3);
    EXPECT_EQ(Preset(0), u"C:\\_zelp\\D1.zsr");
    EXPECT_EQ(Preset(1), u"C:\\_zelp\\OLD.zsr");
    EXPECT_EQ(Ini(u"Office", u"PresetList1Comment"), u"Mine");
    EXPECT_EQ(Preset(2), u"C:\\_zelp\\D3.zsr");
}

// TRUE makes the reconcile ask first. The OK half runs on the same files without planting them
// again, which works because the cancelled call left them alone.
TEST_F(ReconcileTest, CancelAtTheQuestionChangesNothing) {
    PlantReconcile();
    const std::string before = ReadHostFile(machine.Host(kDriverIni));
    AnswerWith("CANCEL");
    EXPECT_FALSE(InstReconcileBatchPresets(ctx, TRUE));
    EXPECT_EQ(ReadHostFile(machine.Host(kDriverIni)), before);
    AnswerWith("OK");
    EXPECT_TRUE(InstReconcileBatchPresets(ctx, TRUE));
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(Preset(1), u"C:\\_zelp\\OLD.zsr");
}

TEST_F(ReconcileTest, AnUnreadableDefaultListCancelsTheReconcile) {
    PlantReconcile();
    // A gap in the listed entries stops the whole reconcile, whereas an import passes over missing
    // entries and returns TRUE.
    PutIni(u"us", u"Deficonfiles2", nullptr, kDefault);
    EXPECT_FALSE(InstReconcileBatchPresets(ctx, FALSE));
    PutIni(u"Office", u"DefaultZst", nullptr);
    EXPECT_FALSE(InstReconcileBatchPresets(ctx, FALSE));
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(Ini(u"Office", u"PresetList1"), u"C:\\_zelp\\D2.zsr");
}

// 82,279,066 listed files would size the list at 7 characters in 32-bit
// arithmetic; the count is refused before it sizes anything.
TEST_F(ReconcileTest, AHugeListedCountIsRefusedWithoutTouchingTheList) {
    PlantReconcile();
    // The reconcile refuses 65535 too, though an import takes counts such as 45535 and 65534 and
    // returns TRUE. Each refusal leaves the list alone, so one planting serves the three counts.
    for (const char16_t* count : {u"82279066", u"65535", u"4294967294"}) {
        PutIni(u"us", u"NumDeficonfiles", count, kDefault);
        EXPECT_FALSE(InstReconcileBatchPresets(ctx, FALSE));
        EXPECT_EQ(Count(), 3);
        EXPECT_EQ(Ini(u"Office", u"PresetList1"), u"C:\\_zelp\\D2.zsr");
    }
}

// Mode 1 refreshes whatever PackInstallDone says. Mode 2 refreshes when it is 0; mode 0 refreshes
// unasked when it is 1 and otherwise depends on the dialog.
TEST_F(ReconcileTest, RefreshModeTable) {
    struct Case {
        INT mode;
        int packDone;
        bool refreshed;
    } cases[] = {
        {2, 1, false}, // set up by a batch section: nothing to refresh
        {2, 0, true},  {1, 0, true},
        {1, 1, true},  {0, 0, false}, // the refresh dialog is not accepted
        {0, 1, true},                 // silent after a batch install
    };
    for (const Case& c : cases) {
        PlantReconcile();
        PutIni(u"Office", u"PackInstallDone", c.packDone ? u"1" : u"0");
        // Printer data outlives the replanted ini, so the flag is set back to 0 here; otherwise
        // the 1 of a refreshed row would still be there for the next.
        PutData(u"PresetRefresh", {0, 0, 0, 0});
        std::vector<BYTE> stored;
        // The result is TRUE even where nothing is refreshed, so the outcome is read from the two
        // flags and from index 1, which holds OLD after a reconcile and D2 without one.
        ASSERT_TRUE(InstRefreshBatchPresets(ctx, c.mode)) << c.mode;
        EXPECT_EQ(Ini(u"Office", u"PresetRefresh"), c.refreshed ? u"1" : u"<missing>")
            << c.mode << c.packDone;
        EXPECT_EQ(Preset(1), c.refreshed ? u"C:\\_zelp\\OLD.zsr" : u"C:\\_zelp\\D2.zsr")
            << c.mode << c.packDone;
        ASSERT_TRUE(Data(u"PresetRefresh", &stored));
        EXPECT_EQ(stored, (std::vector<BYTE>{static_cast<BYTE>(c.refreshed ? 1 : 0), 0, 0, 0}))
            << c.mode << c.packDone;
    }
    // Done once: a set "PresetRefresh" stops every later refresh.
    PlantReconcile();
    PutIni(u"Office", u"PresetRefresh", u"1");
    // Mode 1 refreshed in both of its rows above, so D2 still at index 1 shows that the flag
    // stopped it.
    ASSERT_TRUE(InstRefreshBatchPresets(ctx, 1));
    EXPECT_EQ(Preset(1), u"C:\\_zelp\\D2.zsr");
}

} // namespace
} // namespace default_lists_test
} // namespace zelp::test
