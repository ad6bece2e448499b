// The sub-dialog runner: commit or rollback of everything changed inside,
// module events 34 and 35, the parent sheet's change mark, the sheets of
// sub-pages, unknown pages and a full settings history; the arrow keys on
// a dialog's length edit.
#include "tests/ui/ui_sub_dialog_fixture.h"

#include "description/node_queries.h"
#include "description/option_lists.h"
#include "description/rule_evaluator.h"
#include "platform/user/propsheet.h"
#include "settings/item_access_by_id.h"
#include "settings/predicate_queries.h"
#include "settings/settings_history.h"
#include "uicommon/ui_strings.h"

#include <cstring>
#include <memory>
#include <string>

namespace ui_sub_dialog_test {

namespace {

constexpr WORD kRotationPage = 1012;
constexpr SettingItem kCopiesItem = SettingItem::dmCopies;
// The two-sided switch, by the symbol of the Layout page's box that edits it.
constexpr Symbol kTwoSidedSymbol = Symbol::ZPD_IDC_EDIT_CHOICE_DUPLEX;

// Settings changed while the dialog is open: two items and the change
// word, as a control change and its rules leave them.
void ChangeInside(SettingContext* c) {
    StgSetItem(c, kCopiesItem, 7);
    if (ItemRecord* duplex = StgFindItemBySymbol(c, kTwoSidedSymbol)) {
        const SettingItem item = *SettingItemFromNumber(static_cast<DWORD>(duplex->id));
        StgSetItem(c, item, StgGetItem(c, item) == 0 ? 1 : 0);
    }
    StgRaiseChangeFlags(c, 0x00100000);
}

TEST_F(SubDialogTest, CancelRollsBackEverySettingAndOkKeepsThem) {
    const auto before = std::make_unique<SettingsBlock>(*ctx->settings);
    const DWORD changesBefore = StgGetChangeFlags(ctx);
    const DWORD depth = ctx->work->historyDepth;
    ctx->pageId = 1002;

    insidePush() = ChangeInside;
    EXPECT_EQ(Run(4, kRotationPage, "click 2\n"), IDCANCEL);
    EXPECT_EQ(std::memcmp(ctx->settings, before.get(), sizeof(SettingsBlock)), 0);
    EXPECT_EQ(StgGetChangeFlags(ctx), changesBefore);
    EXPECT_EQ(ctx->work->historyDepth, depth);
    EXPECT_EQ(ctx->pageId, 1002);
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0].code, kFmEventSubDialogCancelled);
    EXPECT_EQ(events()[0].pageId, kRotationPage);

    events().clear();
    insidePush() = ChangeInside;
    EXPECT_EQ(Run(4, kRotationPage, "click 1\n"), IDOK);
    EXPECT_EQ(StgGetItem(ctx, kCopiesItem), 7);
    EXPECT_EQ(ctx->work->historyDepth, depth);
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0].code, kFmEventSubDialogAccepted);
}

// A window that counts the PSM_CHANGED it receives.
int gChanged = 0;
LRESULT SheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == PSM_CHANGED) {
        ++gChanged;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(SubDialogTest, OkMarksTheParentSheetChangedExceptForStatusAndVersion) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = SheetProc;
    wc.lpszClassName = u"ZelpTestSheet";
    RegisterClassExW(&wc);
    HWND sheet = CreateWindowExW(0, u"ZelpTestSheet", u"", WS_POPUP, 0, 0, 300, 200, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(sheet, nullptr);
    HWND pageWindow = CreateWindowExW(0, u"Static", u"", WS_CHILD, 0, 0, 100, 100, sheet, nullptr,
                                      nullptr, nullptr);
    PageRecord* parent = StgFindPage(Pages(), UiPage::ZPD_IDD_BASIC);
    ASSERT_NE(parent, nullptr);
    parent->hwnd = pageWindow;
    const struct {
        WORD page;
        HWND owner;
        int changed;
    } cases[] = {{kRotationPage, pageWindow, 1},
                 {1020, pageWindow, 0},
                 {1025, pageWindow, 0},
                 {kRotationPage, nullptr, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        gChanged = 0;
        ctx->pageId = 1002;
        EXPECT_EQ(Run(4, c.page, "click 1\n", c.owner), IDOK);
        EXPECT_EQ(gChanged, c.changed);
    }
    parent->hwnd = nullptr;
    DestroyWindow(sheet);
}

// The page 1038's symbol answers with the duplex node, which the sample's
// rules constrain while no duplex unit is installed.
const ItemNode* gDuplexNode = nullptr;
const ItemNode* PageNode(SettingContext*, Symbol symbol) {
    return symbol == Symbol::ZPD_IDD_DIALOG_USER_BALANCE ? gDuplexNode : nullptr;
}

TEST_F(SubDialogTest, SubSheetPagesOpenAsOneSheetCaptionedUserQuality) {
    struct Case {
        WORD page;
        bool constrained;
        const char* script;
    } cases[] = {
        {1021, false,
         "expect self text \"User Quality\"\nexpect 0x3020 count 3\nexpect 0x3020 cursel 0\n"},
        {1029, false, "expect 0x3020 count 3\nexpect 0x3020 cursel 2\n"},
        {1038, false, "expect 0x3020 count 3\nexpect 0x3020 cursel 1\n"},
        {1021, true, "expect 0x3020 count 2\nexpect 0x3020 cursel 0\n"},
    };
    gDuplexNode = StgGetItemNode(ctx, kTwoSidedSymbol);
    ASSERT_NE(gDuplexNode, nullptr);
    ASSERT_EQ(StgIsItemConstrained(ctx, kTwoSidedSymbol), 1u) << "the sample has no duplex unit";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        StgPredicateQueryHooks().itemNode = c.constrained ? PageNode : nullptr;
        const DWORD depth = ctx->work->historyDepth;
        EXPECT_EQ(Run(4, c.page, std::string(c.script) + "click IDOK\n"), 1);
        EXPECT_EQ(ctx->work->historyDepth, depth);
    }
    StgPredicateQueryHooks() = PredicateQueryHooks{};
}

TEST_F(SubDialogTest, UnknownPageMissingModuleAndFullHistory) {
    const DWORD depth = ctx->work->historyDepth;
    ctx->pageId = 1002;
    const auto before = std::make_unique<SettingsBlock>(*ctx->settings);
    // A number no page has never reaches the runner.
    EXPECT_FALSE(UiPageFromNumber(999).has_value());
    EXPECT_EQ(ctx->work->historyDepth, depth);
    EXPECT_EQ(ctx->pageId, 1002);
    EXPECT_EQ(std::memcmp(ctx->settings, before.get(), sizeof(SettingsBlock)), 0);

    // A history without room for the dialog's level and its check-loads:
    // the dialog does not open and answers as cancelled.
    while (ctx->work->historyDepth + kSubDialogHistoryLevels <= kHistoryLevels) {
        FmPushSettingsHistory(ctx);
    }
    const DWORD full = ctx->work->historyDepth;
    EXPECT_EQ(Run(4, kRotationPage, ""), IDCANCEL);
    EXPECT_EQ(ctx->work->historyDepth, full);
    EXPECT_TRUE(events().empty());
    while (ctx->work->historyDepth > depth) {
        FmPopSettingsHistory(ctx, 0);
    }
    // One level less in use: the dialog opens.
    EXPECT_EQ(Run(4, kRotationPage, "click 1\n"), IDOK);

    // The settings library's callers reach the runner.
    zelp::platform::WindowScript s;
    std::string why;
    ASSERT_TRUE(zelp::platform::ParseWindowScript("click 1\n", s, &why));
    zelp::platform::StartWindowScript(s);
    EXPECT_EQ(UiRunSubDialog(ctx, 4, UiPage::ZPD_IDD_DIALOG_OPTION, nullptr), IDOK);
    zelp::platform::StopWindowScript();

    UiFreeResourceDlls(ctx);
    zelp::test::WriteHostFile(machine.Host(CfgGetResourceDllPath(ctx)), "not a module");
    EXPECT_EQ(UiRunSubDialogWindow(ctx, 4, UiPage::ZPD_IDD_DIALOG_ROTATION, nullptr), -1);
    EXPECT_EQ(ctx->work->historyDepth, depth);
}

// The arrow keys step a length edit by one display unit (0.1 mm: 4 dots)
// and stop at the ends of its range (the margin's 0 to 2362 dots); a key
// at an end leaves the length as it was.
TEST_F(SubDialogTest, ArrowKeysStepALengthEditAndStopAtItsEnds) {
    constexpr UiPage kMarginPage = UiPage::ZPD_IDD_DIALOG_MARGIN;
    constexpr WORD kMarginEdit = ControlId(UiControl::ZPD_IDC_MARGIN_EDIT_MARGIN);
    struct Case {
        LONG_PTR start;
        const char* key;
        LONG_PTR after;
    } cases[] = {
        {1000, "UP", 1004},
        {1000, "DOWN", 996},
        {2362, "UP", 2362},
        {0, "DOWN", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " " + c.key);
        StgSetItemOption(ctx, SettingItem::zdmShiftMarginX, c.start);
        EXPECT_EQ(Run(4, kMarginPage,
                      "focus " + std::to_string(kMarginEdit) + "\nkey " + c.key + "\nclick IDOK\n"),
                  IDOK);
        EXPECT_EQ(StgGetItemOption(ctx, SettingItem::zdmShiftMarginX), c.after);
    }
}

} // namespace

} // namespace ui_sub_dialog_test
