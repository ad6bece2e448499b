// The print type module without its dialogs: the copies condition and
// action, the events it answers in each driver library, the paste and key
// filters, the merge file check and the substitute driver version.
#include "config/cfg_paths.h"
#include "description/host_library.h"
#include "description/node_queries.h"
#include "moduledialogs/module_dialogs.h"
#include "modules/print_type.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/text.h"
#include "platform/user/propsheet.h"
#include "platform/user/window_script.h"
#include "settings/item_access.h"
#include "settings/paper_rules.h"
#include "settings/ui_control_state.h"
#include "tests/ui/ui_page_fixture.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace zelp::ui_test {
namespace {

constexpr SettingItem kCopies = SettingItem::dmCopies,
                      kCycle = SettingItem::zdmSeparationSheetCycle,
                      kColorMode = SettingItem::zdmColorMatchingMode,
                      kColorText = SettingItem::wdmColorMatchingText;
constexpr SettingItem kDriverVersion = SettingItem::wdmDriverVersion;

struct Answer {
    std::int64_t result;
};
struct PageArg {
    PageRecord* page;
};
struct ControlArg {
    ControlRecord* control;
    std::int64_t value;
};
struct QualityArg {
    SettingsBlock* block;
    ItemRecord* record;
    std::int64_t value;
};

class PrintTypeTest : public UiPageTest {
  protected:
    void TearDown() override {
        DscSetHostLibrary(kDscHostInterface);
        UiPageTest::TearDown();
    }
    INT Event(DWORD event, void* argument) {
        return FmPrintTypeOnEvent(ctx, event, argument, nullptr);
    }
    std::u16string Text(SettingItem item) {
        WCHAR text[kTextBufferChars] = {};
        StgGetItemText(ctx, StgFindItem(ctx, item), text);
        return text;
    }
};

TEST_F(PrintTypeTest, CopiesAgainstTheSeparationCycle) {
    struct Case {
        SHORT copies, cycle;
        DWORD below;
        SHORT cycleAfter901;
    };
    const Case cases[] = {
        {3, 5, 1, 3}, {5, 5, 0, 5}, {7, 5, 0, 7}, {0, 5, 1, 5}, {-2, 5, 1, 5}, {1, -1, 0, 1},
    };
    for (const Case& c : cases) {
        StgSetItem(ctx, kCopies, c.copies);
        StgSetItem(ctx, kCycle, c.cycle);
        EXPECT_EQ(FmEvalPrintTypeCondition(ctx, 1403), c.below) << c.copies << "/" << c.cycle;
        EXPECT_EQ(FmEvalPrintTypeCondition(ctx, 1404), 0u);
        EXPECT_EQ(FmPrintTypeOnAction(ctx, 901, nullptr), 1);
        EXPECT_EQ(static_cast<SHORT>(StgGetItem(ctx, kCycle)), c.cycleAfter901)
            << c.copies << "/" << c.cycle;
    }
    EXPECT_EQ(FmPrintTypeOnAction(ctx, 309, nullptr), 0);
    EXPECT_EQ(FmEvalPrintTypeCondition(nullptr, 1403), 0u);
}

TEST_F(PrintTypeTest, EventsAnsweredInEachLibrary) {
    struct Case {
        DscHostLibrary host;
        DWORD event;
        INT answered;
        std::int64_t result; // the answer slot, pre-set to 7
    };
    const Case cases[] = {
        {kDscHostInterface, 21, 1, 1},  {kDscHostInterface, 30, 1, 0},
        {kDscHostInterface, 54, 1, 1},  {kDscHostInterface, 33, 0, 7},
        {kDscHostConstraint, 21, 1, 1}, {kDscHostConstraint, 30, 1, 0},
        {kDscHostGraphics, 21, 0, 7},   {kDscHostGraphics, 30, 1, 0},
        {kDscHostGraphics, 54, 1, 1},
    };
    for (const Case& c : cases) {
        DscSetHostLibrary(c.host);
        Answer answer{7};
        EXPECT_EQ(Event(c.event, &answer), c.answered) << c.host << " " << c.event;
        EXPECT_EQ(answer.result, c.result) << c.host << " " << c.event;
    }
    // The window actions exist only in the interface library.
    DscSetHostLibrary(kDscHostGraphics);
    EXPECT_EQ(FmPrintTypeOnAction(ctx, 250, nullptr), 0);
    EXPECT_EQ(FmPrintTypeOnAction(ctx, 324, nullptr), 0);
    EXPECT_EQ(FmPrintTypeOnAction(ctx, 901, nullptr), 1);
    DscSetHostLibrary(kDscHostInterface);
    // Events without their argument are answered without touching it.
    EXPECT_EQ(Event(21, nullptr), 1);
    EXPECT_EQ(Event(67, nullptr), 1);
}

TEST_F(PrintTypeTest, ComboChangeKeepsTheListAtTheNextRefresh) {
    ControlRecord* control = Control(1002, 2017);
    ASSERT_NE(control, nullptr);
    control->lockFlags = 0x1;
    ControlArg arg{control, 0};
    EXPECT_EQ(Event(67, &arg), 1);
    EXPECT_EQ(control->lockFlags, 0x1u | kControlLockKeepList);
}

TEST_F(PrintTypeTest, UnknownPrintQualityTakesTheDescriptionDefault) {
    // Item 38 (the resolution) is a pick-one item with a value map in the
    // sample description: the default option comes back as its stored value.
    ItemRecord* record = StgFindItem(ctx, SettingItem::zdmDstResolutionW);
    ASSERT_NE(record, nullptr);
    const INT option = DscGetItemDefault(ctx, 38);
    QualityArg arg{ctx->settings, record, -99};
    EXPECT_EQ(Event(32, &arg), 1);
    EXPECT_EQ(arg.value, StgOptionToRaw(ctx, record, option));
    EXPECT_NE(arg.value, -99);
}

TEST_F(PrintTypeTest, CancelledSubSheetPutsBackTheRememberedColourChoice) {
    PageRecord* page = StgFindPage(Pages(), UiPage::ZPD_IDD_PRESET);
    ASSERT_NE(page, nullptr);
    StgSetItem(ctx, kColorMode, 1);
    StgSetItem(ctx, kColorText, 1);
    ctx->work->savedColorMatching[0] = 2;
    ctx->work->savedColorMatching[1] = 3;
    ctx->work->savedItemMask = 0x1; // only the mode was remembered
    RaisedEvents().clear();
    const WORD flags = page->flags;
    // A page that is not in a sub-sheet keeps the values.
    page->flags = static_cast<WORD>(flags & ~0x20);
    PageArg arg{page};
    EXPECT_EQ(Event(34, &arg), 1);
    EXPECT_EQ(StgGetItem(ctx, kColorMode), 1);
    EXPECT_TRUE(RaisedEvents().empty());
    page->flags = static_cast<WORD>(flags | 0x20);
    EXPECT_EQ(Event(34, &arg), 1);
    EXPECT_EQ(StgGetItem(ctx, kColorMode), 2);
    EXPECT_EQ(StgGetItem(ctx, kColorText), 1);
    EXPECT_EQ(RaisedEvents(), (std::vector<DWORD>{36, 35}));
    // The confirmation clears the remembered choice.
    EXPECT_EQ(Event(35, &arg), 1);
    EXPECT_EQ(ctx->work->savedItemMask, 0);
    page->flags = flags;
}

TEST_F(PrintTypeTest, HiddenFunctionsOnlyForPrinterProperties) {
    PageRecord* page = StgFindPage(Pages(), UiPage::ZPD_IDD_PRESET);
    struct {
        PageRecord* page;
        ControlRecord* control;
    } arg{page, Control(1001, 2017)};
    StgSetItem(ctx, SettingItem::ZPD_zdmCallSrc, 0); // called by an application
    RaisedEvents().clear();
    EXPECT_EQ(Event(14, &arg), 1);
    EXPECT_TRUE(RaisedEvents().empty()); // no sub-dialog, so no history push
    DscSetHostLibrary(kDscHostConstraint);
    StgSetItem(ctx, SettingItem::ZPD_zdmCallSrc, 1);
    EXPECT_EQ(Event(14, &arg), 0);
}

TEST_F(PrintTypeTest, PasteRules) {
    struct Case {
        const char* text;
        std::size_t size; // bytes the clipboard block holds
        FmPasteRule rule;
        std::size_t limit;
        BOOL refused;
    };
    const Case cases[] = {
        {"AB12", 5, kFmPasteUserId, 8, FALSE},
        {"AB-12", 6, kFmPasteUserId, 8, TRUE},
        {"abcdefgh-", 10, kFmPasteUserId, 8, FALSE}, // past the 8 bytes read
        {"AB\xE9", 4, kFmPasteUserId, 8, TRUE},
        {"", 1, kFmPasteUserId, 8, FALSE},
        {"AB12-", 4, kFmPasteUserId, 8, FALSE}, // no terminator: only the block is read
        {"Jane Doe", 9, kFmPasteName, 16, FALSE},
        {"Jane \"D\"", 9, kFmPasteName, 16, TRUE},
        {"0123456789abcdef\"", 18, kFmPasteName, 16, FALSE},
        {"0123456789abcdef\"", 18, kFmPasteName, 17, TRUE},
        {"user.name@corp", 15, kFmPasteAuthUser, 128, FALSE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FmIsPasteRefused(c.text, c.size, c.rule, c.limit), c.refused)
            << c.text << " rule " << c.rule;
    }
    EXPECT_FALSE(FmIsPasteRefused(nullptr, 4, kFmPasteUserId, 8));
}

TEST_F(PrintTypeTest, PasteRulesSkipTrailBytesOfDoubleByteCharacters) {
    // Under code page 932 the byte after a lead byte is the character's own,
    // even when it is a double quote.
    platform::MachineFacts facts;
    facts.codePage = 932;
    machine.SetFacts(facts);
    ASSERT_EQ(GetACP(), 932u);
    EXPECT_FALSE(FmIsPasteRefused("\x83\x22", 3, kFmPasteName, 16));
    EXPECT_TRUE(FmIsPasteRefused("\x83\x41\x22", 4, kFmPasteName, 16));
    EXPECT_TRUE(FmIsPasteRefused("\x83\x41", 3, kFmPasteUserId, 8));
    EXPECT_TRUE(FmIsPasteRefused("jane\x83\x41", 7, kFmPasteAuthUser, 128));
    // A lead byte at the block's end has no trail byte to skip.
    EXPECT_FALSE(FmIsPasteRefused("ab\x83", 3, kFmPasteName, 16));
    machine.SetFacts(platform::MachineFacts{});
}

TEST_F(PrintTypeTest, ClipboardPasteIsReadAsAnsiText) {
    platform::SetClipboardText(u"AB12");
    EXPECT_FALSE(FmIsClipboardPasteRefused(kFmPasteUserId, 8));
    platform::SetClipboardText(u"AB-12");
    EXPECT_TRUE(FmIsClipboardPasteRefused(kFmPasteUserId, 8));
    platform::SetClipboardText(u"");
    EXPECT_FALSE(FmIsClipboardPasteRefused(kFmPasteUserId, 8));
    // The clipboard is closed again after each check.
    EXPECT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(CloseClipboard());
}

TEST_F(PrintTypeTest, NetworkKeyCharacters) {
    EXPECT_TRUE(FmIsNetworkKeyChar(' '));
    EXPECT_TRUE(FmIsNetworkKeyChar('~'));
    EXPECT_TRUE(FmIsNetworkKeyChar(0x08));
    EXPECT_FALSE(FmIsNetworkKeyChar(0x7F));
    EXPECT_FALSE(FmIsNetworkKeyChar(0xE9));
    EXPECT_FALSE(FmIsNetworkKeyChar(0x3042));
    EXPECT_FALSE(FmIsNetworkKeyChar('\r'));
}

TEST_F(PrintTypeTest, MergeFolderAndName) {
    struct Case {
        const char16_t* value;
        const char16_t* folder;
    };
    const Case cases[] = {
        {u"<OS>\\Temp\\Zmp", u"C:\\Windows\\Temp\\Zmp"},
        {u"<OSDRIVE>\\Jobs", u"C:\\Jobs"},
        {u"D:\\Merge", u"D:\\Merge"},
        {u"<os>\\x", u"<os>\\x"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        WCHAR folder[64] = {};
        EXPECT_TRUE(FmExpandMergeFolder(c.value, u"C:\\Windows", folder, 64));
        EXPECT_EQ(std::u16string(folder), c.folder);
    }
    WCHAR small[8] = {};
    EXPECT_FALSE(FmExpandMergeFolder(u"<OS>\\Temp", u"C:\\Windows", small, 8));
    EXPECT_EQ(small[0], 0);
    for (const char16_t* bad :
         {u"a:b", u"a\\b", u"a/b", u"a;b", u"a,b", u"a*", u"a?", u"\"a", u"<a", u"a>", u"a|b"}) {
        EXPECT_TRUE(FmIsMergeNameInvalid(bad)) << std::string(bad, bad + 3).c_str();
    }
    EXPECT_FALSE(FmIsMergeNameInvalid(u"my job 1.v2"));
    WCHAR path[32] = {};
    EXPECT_TRUE(FmBuildMergeFilePath(u"C:\\Jobs", u"a b", u"zmp", path, 32));
    EXPECT_EQ(std::u16string(path), u"C:\\Jobs\\a b.zmp");
    EXPECT_FALSE(FmBuildMergeFilePath(u"C:\\Jobs", u"a name too long", u"zmp", path, 16));
}

TEST_F(PrintTypeTest, MergeFileMustBeNew) {
    // The default folder: <OS>\Temp\Zmp with the extension "zmp".
    const std::string folder = machine.Host(u"C:\\Windows\\Temp\\Zmp");
    std::filesystem::create_directories(folder);
    test::WriteHostFile(folder + "/taken.zmp", "x");
    EXPECT_EQ(FmCheckMergeFileName(ctx, u""), std::nullopt);
    EXPECT_EQ(FmCheckMergeFileName(ctx, u"fresh name"), std::nullopt);
    EXPECT_EQ(FmCheckMergeFileName(ctx, u"taken"), TextId::MergeFileExists);
    EXPECT_EQ(FmCheckMergeFileName(ctx, u"a:b"), TextId::MergeNameInvalid);
    // The printer's own folder and extension from the driver ini.
    const WCHAR* section = ctx->work->printerName;
    WriteDriverIni(u"DrvDefJobMergePath", u"<OSDRIVE>\\Jobs", section);
    WriteDriverIni(u"DrvDefJobMergeFileExt", u"mrg", section);
    EXPECT_EQ(FmCheckMergeFileName(ctx, u"taken"), std::nullopt);
    std::filesystem::create_directories(machine.Host(u"C:\\Jobs"));
    test::WriteHostFile(machine.Host(u"C:\\Jobs\\taken.mrg"), "x");
    EXPECT_EQ(FmCheckMergeFileName(ctx, u"taken"), TextId::MergeFileExists);
}

TEST_F(PrintTypeTest, VersionDialogShowsTheSubstituteUntilOk) {
    ItemRecord* version = StgFindItem(ctx, kDriverVersion);
    StgSetItemText(ctx, version, u"1.20");
    // Without a substitute nothing changes.
    FmBeginVersionDialog(ctx);
    EXPECT_EQ(Text(kDriverVersion), u"1.20");
    FmEndVersionDialog(ctx);
    EXPECT_EQ(Text(kDriverVersion), u"1.20");
    const WCHAR* modelIni = CfgGetModelIniPath(ctx);
    ASSERT_NE(modelIni, nullptr);
    std::filesystem::create_directories(
        std::filesystem::path(machine.Host(modelIni)).parent_path());
    ASSERT_TRUE(WritePrivateProfileStringW(u"common", u"DummyVersion", u"9.99.123456", modelIni));
    FmBeginVersionDialog(ctx);
    EXPECT_EQ(Text(kDriverVersion), u"9.99.123"); // at most 8 characters
    // Opening again before OK keeps what the item then holds (a Cancel
    // rolls the item back first through the settings history).
    FmBeginVersionDialog(ctx);
    FmEndVersionDialog(ctx);
    EXPECT_EQ(Text(kDriverVersion), u"9.99.123");
    StgSetItemText(ctx, version, u"1.20");
    FmBeginVersionDialog(ctx);
    FmEndVersionDialog(ctx);
    EXPECT_EQ(Text(kDriverVersion), u"1.20");
    EXPECT_EQ(ctx->work->savedDriverVersion[0], 0);
}

} // namespace
} // namespace zelp::ui_test

namespace zelp::ui_test {
namespace {

class PrintTypePageTest : public PrintTypeTest {
  protected:
    INT Send(PageRecord* page, WORD control, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        ControlRecord* record = control != 0 ? Control(page->pageId, control) : nullptr;
        return FmPrintTypePageOnMessage(ctx, page, record, message, wParam, lParam);
    }
    INT Apply(PageRecord* page) {
        NMHDR header{page->hwnd, 0, static_cast<UINT>(PSN_APPLY)};
        return Send(page, 0, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    }
    std::vector<std::string> PlayedFailures() {
        std::vector<std::string> failures = platform::WindowScriptFailures();
        platform::StopWindowScript();
        return failures;
    }
};

TEST_F(PrintTypePageTest, NetworkKeyIsTypedAgainOnApply) {
    PageRecord* page = Open(kFmAdvancedPage);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->hwnd, nullptr);
    StgSetItem(ctx, SettingItem::zdmPrnFuncAuthenticationMode, 1);
    StgSetItem(ctx, SettingItem::zdmPrnFuncAuthenticationSecureMode, 1);
    ItemRecord* key = StgFindItem(ctx, SettingItem::wdmAuthenticationNetworkKey);
    StgSetItemText(ctx, key, u"k3y!");
    // The key edit's characters: printable ASCII and backspace; no paste.
    EXPECT_EQ(Send(page, 2988, WM_CHAR, 'a'), 0);
    EXPECT_EQ(Send(page, 2988, WM_CHAR, 8), 0);
    EXPECT_EQ(Send(page, 2988, WM_CHAR, 0xE9), 1);
    EXPECT_EQ(Send(page, 2988, WM_PASTE), 1);
    // Apply without the key edit focused asks nothing.
    ctx->work->pendingChanges = 0;
    EXPECT_EQ(Apply(page), 0);
    // Focused, the key is asked again: typed alike, the apply goes on.
    EXPECT_EQ(Send(page, 2988, WM_SETFOCUS), 0);
    EXPECT_NE(ctx->work->pendingChanges & kFmPendingNetworkKeyFocused, 0u);
    Script("type 2999 \"k3y!\"\nclick IDOK\n");
    EXPECT_EQ(Apply(page), 0);
    EXPECT_TRUE(PlayedFailures().empty());
    EXPECT_EQ(ctx->work->pendingChanges & kFmPendingNetworkKeyFocused, 0u);
    EXPECT_EQ(Text(SettingItem::wdmAuthenticationNetworkKey), u"k3y!");
    EXPECT_EQ(Text(SettingItem::wdmChkAuthenticationNetworkKey), u"");
    // Typed differently: the warning, the key emptied, the apply refused.
    Send(page, 2988, WM_SETFOCUS);
    Script("type 2999 \"other\"\nclick IDOK\nanswer #12014 OK\n");
    EXPECT_EQ(Apply(page), 1);
    EXPECT_TRUE(PlayedFailures().empty());
    EXPECT_EQ(GetWindowLongPtrW(page->hwnd, DWLP_MSGRESULT), PSNRET_INVALID_NOCHANGEPAGE);
    EXPECT_EQ(Text(SettingItem::wdmAuthenticationNetworkKey), u"");
    // With the secure mode off the key is not asked again.
    StgSetItemText(ctx, key, u"k3y!");
    StgSetItem(ctx, SettingItem::zdmPrnFuncAuthenticationSecureMode, 0);
    Send(page, 2988, WM_SETFOCUS);
    EXPECT_EQ(Apply(page), 0);
    EXPECT_EQ(Text(SettingItem::wdmAuthenticationNetworkKey), u"k3y!");
    // Reset forgets the focus.
    Send(page, 2988, WM_SETFOCUS);
    NMHDR reset{page->hwnd, 0, static_cast<UINT>(PSN_RESET)};
    EXPECT_EQ(Send(page, 0, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&reset)), 0);
    EXPECT_EQ(ctx->work->pendingChanges & kFmPendingNetworkKeyFocused, 0u);
}

TEST_F(PrintTypePageTest, TrayNameFocusFollowsTheEdits) {
    PageRecord* page = StgFindPage(Pages(), UiPage::ZPD_IDD_DIALOG_PRINTPOST);
    ASSERT_NE(page, nullptr);
    constexpr SettingItem kTrayNo = SettingItem::wdmPrintPostTrayNo;
    EXPECT_EQ(Send(page, 2197, WM_SETFOCUS), 0); // edit 3
    EXPECT_EQ(StgGetItemOption(ctx, kTrayNo), 3);
    EXPECT_EQ(Send(page, 2197, WM_KILLFOCUS), 0);
    EXPECT_EQ(StgGetItemOption(ctx, kTrayNo), 0);
    EXPECT_EQ(Send(page, 2201, WM_SETFOCUS), 0); // edit 5
    EXPECT_EQ(StgGetItemOption(ctx, kTrayNo), 5);
    EXPECT_EQ(Send(page, 2209, WM_SETFOCUS), 0); // edit 9
    EXPECT_EQ(StgGetItemOption(ctx, kTrayNo), 9);
    // A command of another control is not the edit's.
    EXPECT_EQ(Send(page, 2201, WM_COMMAND, MAKEWPARAM(2203, EN_CHANGE)), 0);
}

TEST_F(PrintTypePageTest, InitialSettingsPrintAreaAndFitText) {
    PageRecord* page = Open(1010);
    ASSERT_NE(page, nullptr);
    ControlRecord* fit = Control(1010, 2877);
    ASSERT_NE(fit, nullptr);
    ASSERT_TRUE(fit->hwnd != nullptr && IsWindowVisible(fit->hwnd));
    EXPECT_EQ(Send(page, 2877, WM_PAINT), 0);
    WCHAR text[64] = {};
    GetWindowTextW(fit->hwnd, text, 64);
    EXPECT_EQ(std::u16string(text),
              StgIsInchRegion(ctx) != FALSE ? u"Fit to Letter" : u"Fit to A4");
    ControlRecord* area = Control(1010, 2152);
    ASSERT_NE(area, nullptr);
    ASSERT_NE(area->hwnd, nullptr);
    // Two entries: the item's current option and another one.
    SendMessageW(area->hwnd, CB_RESETCONTENT, 0, 0);
    const LONG_PTR current = StgGetControlOption(ctx, area);
    for (LONG_PTR option : {current, current + 1}) {
        const LRESULT row =
            SendMessageW(area->hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"area"));
        SendMessageW(area->hwnd, CB_SETITEMDATA, static_cast<WPARAM>(row), option);
    }
    auto pick = [&](WPARAM row) {
        SendMessageW(area->hwnd, CB_SETCURSEL, row, 0);
        platform::ClearWindowLog();
        Script(row == 1 ? "answer #10056 OK\n" : "");
        EXPECT_EQ(Send(page, 2152, WM_COMMAND, MAKEWPARAM(2152, CBN_SELCHANGE)), 0);
        EXPECT_TRUE(PlayedFailures().empty());
        std::string log;
        for (const std::string& line : platform::WindowLog())
            log += line;
        return log;
    };
    // Picking another print area warns and lets the change go on.
    EXPECT_NE(pick(1).find("print area"), std::string::npos);
    EXPECT_EQ(pick(0).find("print area"), std::string::npos);
    // The user ID paste filter is the print-type dialog's.
    platform::SetClipboardText(u"AB-12");
    EXPECT_EQ(Send(page, 2241, WM_PASTE), 1);
    platform::SetClipboardText(u"AB12");
    EXPECT_EQ(Send(page, 2241, WM_PASTE), 0);
}

// The module table offers the pages' messages to the module.
TEST_F(PrintTypePageTest, PasswordAndKeyEditsAreMasked) {
    StgSetItem(ctx, SettingItem::zdmPrnMethod, kFmPrintStored);
    PageRecord* page = Open(kFmPrintTypePage);
    ASSERT_NE(page, nullptr);
    for (WORD id : {2245, 2533, 3060, 3108}) {
        HWND edit = GetDlgItem(page->hwnd, id);
        ASSERT_NE(edit, nullptr) << id;
        EXPECT_EQ(SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0), u'*') << id;
    }
    // Names are shown as typed.
    EXPECT_EQ(SendMessageW(GetDlgItem(page->hwnd, 2423), EM_GETPASSWORDCHAR, 0, 0), 0);
    PageRecord* advanced = Open(kFmAdvancedPage);
    ASSERT_NE(advanced, nullptr);
    EXPECT_EQ(SendMessageW(GetDlgItem(advanced->hwnd, 2988), EM_GETPASSWORDCHAR, 0, 0), u'*');
}

WNDPROC gFrameProc = nullptr;
std::vector<WPARAM> gChangedPages;

LRESULT SheetRecorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == PSM_CHANGED) {
        gChangedPages.push_back(wParam);
    }
    return CallWindowProcW(gFrameProc, window, message, wParam, lParam);
}

TEST_F(PrintTypePageTest, PaperChoiceMarksTheSheetChangedAtOnce) {
    PageRecord* page = Open(1002);
    ASSERT_NE(page, nullptr);
    HWND frame = GetParent(page->hwnd);
    gChangedPages.clear();
    gFrameProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SheetRecorder)));
    ControlRecord* paper = Control(1002, 2017);
    ASSERT_NE(paper, nullptr);
    EXPECT_EQ(Send(page, 2017, WM_COMMAND, MAKEWPARAM(2017, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(paper->hwnd)),
              1);
    EXPECT_EQ(gChangedPages, (std::vector<WPARAM>{reinterpret_cast<WPARAM>(page->hwnd)}));
    // Other notifications and other controls are the engine's.
    EXPECT_EQ(Send(page, 2017, WM_COMMAND, MAKEWPARAM(2017, CBN_DROPDOWN)), 0);
    EXPECT_EQ(Send(page, 2017, WM_COMMAND, MAKEWPARAM(2007, CBN_SELCHANGE)), 0);
    EXPECT_EQ(gChangedPages.size(), 1u);
    SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gFrameProc));
}

TEST_F(PrintTypePageTest, VersionDialogsAndRefusedRules) {
    PageRecord* version = StgFindPage(Pages(), UiPage::ZPD_IDD_DIALOG_VERSION2);
    ASSERT_NE(version, nullptr);
    const WCHAR* modelIni = CfgGetModelIniPath(ctx);
    std::filesystem::create_directories(
        std::filesystem::path(machine.Host(modelIni)).parent_path());
    ASSERT_TRUE(WritePrivateProfileStringW(u"common", u"DummyVersion", u"0.9", modelIni));
    StgSetItemText(ctx, StgFindItem(ctx, kDriverVersion), u"2.1");
    EXPECT_EQ(Send(version, 0, WM_INITDIALOG), 0);
    EXPECT_EQ(Text(kDriverVersion), u"0.9");
    EXPECT_EQ(Send(version, 0, WM_COMMAND, IDOK), 0);
    EXPECT_EQ(Text(kDriverVersion), u"2.1");
    // A refused rule hands the focus back on the module's pages; pages the
    // module does not serve answer nothing else.
    PageRecord* other = StgFindPage(Pages(), UiPage::ZPD_IDD_EDIT);
    EXPECT_EQ(Send(other, 0, WM_APP + 7, 0), 1);
    EXPECT_EQ(Send(other, 0, WM_COMMAND, IDOK), 0);
    EXPECT_EQ(FmPrintTypePageOnMessage(ctx, nullptr, nullptr, WM_COMMAND, IDOK, 0), 0);
}

} // namespace
} // namespace zelp::ui_test
