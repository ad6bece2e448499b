// A control change judged by its node's alerts: the outcome table of the
// alert styles and answers, the posted alert of a numeric edit, the
// transactions with the page they open, and the preset the rules choose.
#include "config/cfg_preset_list.h"
#include "settings/item_access.h"
#include "settings/vocab_lookup.h"
#include "tests/ui/ui_page_fixture.h"
#include "ui/ui_control_change.h"
#include "ui/ui_page_refresh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace zelp::ui_test;

namespace ui_control_change_test {

namespace {

constexpr WORD kPagePreset = 1001;
constexpr WORD kCopiesEdit = 2029;
constexpr SettingItem kItemCopies = SettingItem::dmCopies;
constexpr SettingItem kItemCollate = SettingItem::dmCollate;
constexpr SettingItem kItemPresetNo = SettingItem::zdmPresetNo;

// Copies above 10 raise the alert; every answer's action sets collate.
std::string AlertRules(const char* icon, const char* buttons) {
    return std::string(R"(*FileVersion: 1.0
*OpenUI *ZPD_IDC_PRESET_EDIT_COPIES: Numeric
*NumericValue: 0 "3 1 1 999 1 10 1 1"
*CloseUI
*Judge 1=Many: (ZPD_IDC_PRESET_EDIT_COPIES > 10)
*Action 1=Collate: { {ZPD_dmCollate 1} }
*Transact 1=SetCollate: { {NULL Collate} }
*AlertAction 1=Answers: {
    {IDOKBUTTON SetCollate ZPD_IDD_PRESET ZPD_IDC_PRESET_EDIT_COPIES}
    {IDCANCELBUTTON SetCollate ZPD_IDD_PRESET ZPD_IDC_PRESET_EDIT_COPIES}
    {IDYESBUTTON SetCollate ZPD_IDD_PRESET ZPD_IDC_PRESET_EDIT_COPIES}
    {IDNOBUTTON SetCollate ZPD_IDD_PRESET ZPD_IDC_PRESET_EDIT_COPIES} }
*Alert 1=Check: { {Many ZPD_DuplexOnMessage )") +
           icon + " " + buttons + R"( AlertAtOnce Answers} }
*Exclusive: {
    {ZPD_IDC_PRESET_EDIT_COPIES NULL NULL NULL Check NULL NULL NULL}
}
)";
}

class UiChangeTest : public UiPageTest {
  protected:
    std::string PresetSymbol() {
        const SymbolRecord* s = StgFindSymbolById(SymbolOf(*StgFindItem(ctx, kItemPresetNo)));
        return s != nullptr ? s->name : "";
    }
    void SetUp() override {
        UiPageTest::SetUp();
        if (HasFatalFailure())
            return;
        page = Open(kPagePreset);
        ASSERT_NE(page, nullptr);
        copies = Control(kPagePreset, kCopiesEdit);
        ASSERT_NE(copies, nullptr);
    }
    PageRecord* page = nullptr;
    ControlRecord* copies = nullptr;
};

TEST_F(UiChangeTest, AlertOutcomeByStyleIconAndAnswer) {
    struct Case {
        const char* icon;
        const char* buttons;
        const char* answer;
        INT refused;
    } cases[] = {
        {"MB_ICONINFORMATION", "MB_OK", "OK", 0}, // informational: kept
        {"MB_ICONEXCLAMATION", "MB_OK", "OK", 1}, // a warning refuses
        {"MB_ICONEXCLAMATION", "MB_OKCANCEL", "OK", 0},
        {"MB_ICONEXCLAMATION", "MB_OKCANCEL", "CANCEL", 1},
        {"MB_ICONQUESTION", "MB_YESNO", "YES", 1}, // Yes/No always refuse
        {"MB_ICONQUESTION", "MB_YESNO", "NO", 1},
    };
    const WORD text = MessageString("ZPD_DuplexOnMessage");
    copies->kind = 48; // a kind that shows its alert at once
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.buttons) + " " + c.answer);
        UseRules(AlertRules(c.icon, c.buttons));
        StgSetItem(ctx, kItemCopies, 2);
        StgSetItem(ctx, kItemCollate, 0);
        RaisedEvents().clear();
        Script("answer #" + std::to_string(text) + " " + c.answer + "\n");
        EXPECT_EQ(UiApplyControlValue(ctx, page, copies, 20), c.refused);
        EXPECT_TRUE(zelp::platform::WindowScriptFinished());
        EXPECT_EQ(StgGetItem(ctx, kItemCopies), c.refused ? 2 : 20);
        EXPECT_EQ(StgGetItem(ctx, kItemCollate), 1); // the answer's action ran
        const bool tellsRefusal =
            std::find(RaisedEvents().begin(), RaisedEvents().end(), 42u) != RaisedEvents().end();
        EXPECT_EQ(tellsRefusal, c.refused == 1);
    }
}

// A list entry clicked and refused by its node's alert (a stop box): the
// list shows again the entry of the value that stands, as the job prints it.
TEST_F(UiChangeTest, ARefusedListEntryIsNotLeftShown) {
    constexpr WORD kLayoutPage = 1003;
    constexpr WORD kOrderList = 2085;
    constexpr SettingItem kItemNup = SettingItem::zdmFuncSelectNup;
    constexpr SettingItem kItemNupType = SettingItem::zdmNUPType;
    constexpr LONG_PTR kFirstOrder = 6245;
    std::string text =
        zelp::test::ReadHostFile(std::string(ZELP_SOURCE_DIR) + "/data/sample/ZLP186.ZPD");
    const std::string notice = "*Alert 4=NupNotice: {";
    const std::size_t at = text.find(notice);
    ASSERT_NE(at, std::string::npos);
    text.replace(
        at, text.find('\n', at) - at,
        "*Alert 4=NupNotice: { {NupOn ZPD_NupOnMessage MB_ICONSTOP MB_OK AlertDialog NULL} }");
    UseRules(text);
    StgSetItem(ctx, kItemNup, 1);
    PageRecord* layout = Open(kLayoutPage);
    ASSERT_NE(layout, nullptr);
    ControlRecord* list = Control(kLayoutPage, kOrderList);
    ASSERT_NE(list, nullptr);
    const LONG_PTR before = StgGetItem(ctx, kItemNupType);
    ASSERT_EQ(SendMessageW(list->hwnd, LB_GETITEMDATA, 0, 0), kFirstOrder);
    SendMessageW(list->hwnd, LB_SETCURSEL, 1, 0); // the user's click on the second entry
    Script("answer #" + std::to_string(MessageString("ZPD_NupOnMessage")) + " OK\n");
    SendMessageW(layout->hwnd, WM_COMMAND, MAKEWPARAM(kOrderList, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list->hwnd));
    EXPECT_TRUE(zelp::platform::WindowScriptFinished());
    EXPECT_EQ(StgGetItem(ctx, kItemNupType), before);
    EXPECT_EQ(SendMessageW(list->hwnd, LB_GETCURSEL, 0, 0), 0);
}

TEST_F(UiChangeTest, ConflictBoxIsCaptionedWithThePrinterName) {
    UseRules(AlertRules("MB_ICONINFORMATION", "MB_OK"));
    StgSetItem(ctx, kItemCopies, 20);
    const AlertRecord* entry = DscFindTrueAlertEntry(DscGetNodeAlerts(copies->ruleNode), ctx);
    ASSERT_NE(entry, nullptr);
    zelp::platform::ClearWindowLog();
    Script("answer #" + std::to_string(MessageString("ZPD_DuplexOnMessage")) + " OK\n");
    EXPECT_EQ(UiShowConflictMessage(ctx, entry, page->hwnd), IDOK);
    std::string log;
    for (const std::string& line : zelp::platform::WindowLog())
        log += line + "\n";
    EXPECT_NE(log.find("ZELP Sample 186"), std::string::npos) << log;
    // An alert whose message has no record shows nothing and answers 0.
    BYTE fake[32] = {};
    EXPECT_EQ(UiShowConflictMessage(ctx, reinterpret_cast<const AlertRecord*>(fake), page->hwnd),
              0);
}

TEST_F(UiChangeTest, NumericEditPostsItsAlertAndOkWaitsForIt) {
    UseRules(AlertRules("MB_ICONEXCLAMATION", "MB_OKCANCEL"));
    StgSetItem(ctx, kItemCopies, 2);
    // The edit's alert is posted; the change stands for now (answer IDOK).
    EXPECT_EQ(UiApplyControlValue(ctx, page, copies, 20), 0);
    EXPECT_EQ(StgGetItem(ctx, kItemCopies), 20);
    MSG queued{};
    ASSERT_TRUE(
        PeekMessageW(&queued, page->hwnd, kUiShowPostedAlert, kUiShowPostedAlert, PM_NOREMOVE));
    EXPECT_EQ(queued.wParam, kCopiesEdit);
    // OK is held while the alert waits.
    SendMessageW(page->hwnd, WM_COMMAND, IDOK, 0);
    EXPECT_NE(page->hwnd, nullptr);
    EXPECT_TRUE(IsWindow(windows.back()));
    // The page then shows it, and the edit gets the focus.
    Script("answer #" + std::to_string(MessageString("ZPD_DuplexOnMessage")) + " OK\n");
    Pump();
    EXPECT_TRUE(zelp::platform::WindowScriptFinished());
    EXPECT_EQ(GetFocus(), copies->hwnd);
}

std::string TransactRules(const std::string& presetSymbol) {
    return R"(*FileVersion: 1.0
*OpenUI *ZPD_IDC_PRESET_EDIT_COPIES: Numeric
*NumericValue: 0 "3 1 1 999 1 10 1 1"
*CloseUI
*OpenUI *ZPD_dmCollate: Boolean
*ZPD_dmCollate True: ""
*ZPD_dmCollate False: ""
*DefaultZPD_dmCollate: False
*CloseUI
*Action 1=ToFinish: { {ZPD_IDD_FINISH 1} }
*Action 2=Modified: { {)" +
           presetSymbol + R"( 118} }
*Transact 1=OpenFinish: { {NULL ToFinish} }
*Transact 2=Unpreset: { {NULL Modified} }
*Exclusive: {
    {ZPD_IDC_PRESET_EDIT_COPIES NULL NULL NULL NULL OpenFinish NULL NULL}
    {ZPD_dmCollate NULL NULL NULL NULL Unpreset NULL NULL}
}
)";
}

TEST_F(UiChangeTest, TransactionNeverReopensThePageOpenForItsNode) {
    UseRules(TransactRules(PresetSymbol()));
    RaisedEvents().clear();
    // The first change opens the rule's page (the runner answers Cancel).
    EXPECT_EQ(UiRunNodeTransacts(ctx, page, copies->ruleNode, 0), 1);
    EXPECT_EQ(ctx->work->resolutionPending, 1);
    EXPECT_EQ(ctx->work->resolutionNode, copies->ruleNode);
    EXPECT_EQ(RaisedEvents().front(), 47u);
    // While it is open, the same node's changes do not open it again.
    RaisedEvents().clear();
    EXPECT_EQ(UiRunNodeTransacts(ctx, page, copies->ruleNode, 0), 0);
    EXPECT_TRUE(RaisedEvents().empty());
    // A closing command ends the guard.
    UiClearPendingResolution(ctx, WM_COMMAND, IDCANCEL, 0, 0);
    EXPECT_EQ(ctx->work->resolutionPending, 0);
    EXPECT_EQ(UiRunNodeTransacts(ctx, page, copies->ruleNode, 0), 1);
    // Without a node or context nothing runs.
    EXPECT_EQ(UiRunNodeTransacts(ctx, page, nullptr, 0), 0);
    EXPECT_EQ(UiRunNodeTransacts(nullptr, page, copies->ruleNode, 0), 0);
}

TEST_F(UiChangeTest, TransactionChoosingAPresetLoadsItAndMovesTheList) {
    UseRules(TransactRules(PresetSymbol()));
    // A control editing collate, whose transaction marks the settings as
    // no stored preset.
    ItemRecord* collateItem = StgFindItem(ctx, kItemCollate);
    ControlRecord collate = *copies;
    collate.item = collateItem;
    collate.ruleNode = StgGetItemNode(ctx, SymbolOf(*collateItem));
    collate.kind = 48;
    ASSERT_NE(collate.ruleNode, nullptr);
    // A stored preset is chosen, with its name and comment, and the list
    // shows it.
    StgSetItemOption(ctx, kItemPresetNo, 120);
    std::strcpy(CfgGetPresetNameBuffer(ctx), "Mine");
    std::strcpy(CfgGetPresetCommentBuffer(ctx), "Kept");
    ControlRecord* list = Control(kPagePreset, 2001);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->hwnd, nullptr);
    for (const char16_t* entry : {u"0", u"1", u"2"})
        SendMessageW(list->hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    SendMessageW(list->hwnd, LB_SETCURSEL, 1, 0);
    EXPECT_EQ(UiApplyControlValue(ctx, page, &collate, 1), 0);
    // The chosen "preset" is loaded: name and comment are cleared, the
    // selection reads 118 and the list follows it off the stored presets.
    EXPECT_EQ(StgGetItemOption(ctx, kItemPresetNo), 118);
    EXPECT_STREQ(CfgGetPresetNameBuffer(ctx), "");
    EXPECT_STREQ(CfgGetPresetCommentBuffer(ctx), "");
    EXPECT_EQ(SendMessageW(list->hwnd, LB_GETCURSEL, 0, 0), LB_ERR);
}

TEST_F(UiChangeTest, ActionCodeZeroStillReachesTheModules) {
    UseRules(TransactRules(PresetSymbol()));
    ctx->work->resolutionPending = 1;
    ctx->work->resolutionNode = nullptr;
    copies->actionCode = 2; // raises the change flag 0x10000000
    StgClearChangeFlags(ctx, 0x10000000);
    EXPECT_EQ(UiRunNodeTransacts(ctx, page, copies->ruleNode, 2), 1);
    EXPECT_EQ(StgGetChangeFlags(ctx) & 0x10000000u, 0x10000000u);
}

TEST_F(UiChangeTest, ChangeWithoutNodeOrPageIsNotJudged) {
    ControlRecord loose = *copies;
    loose.ruleNode = nullptr;
    EXPECT_EQ(UiApplyControlValue(ctx, page, &loose, 7), 0);
    EXPECT_EQ(StgGetItem(ctx, kItemCopies), 7);
    EXPECT_EQ(UiApplyControlValue(ctx, nullptr, copies, 9), 0);
    EXPECT_EQ(StgGetItem(ctx, kItemCopies), 7);
}

} // namespace

} // namespace ui_control_change_test
