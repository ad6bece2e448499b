// Property sheets: pages made at their first activation, the notifications
// each made page receives, refusals that keep the sheet open, the sheet's
// messages and commands of unknown sheet buttons; the byte layouts.
#include "platform/user/propsheet.h"
#include "tests/support/test_machine.h"
#include "window_fixture.h"

namespace zelp::window_test {
namespace propsheet_test {
namespace {

// PageProc is a plain callback with no access to the fixture, so the tests steer it and collect
// its log through these globals. This one points at the fixture's events from SetUp to TearDown
// and is null outside that time.
std::vector<std::string>* gEvents = nullptr;
int gRefuseApplies = 0;       // PSN_APPLY answers PSNRET_INVALID_NOCHANGEPAGE this often (page 2)
bool gAddSheetButton = false; // page 0 adds button 11111 to the sheet, as a preset editor does
bool gRenameOk = false;       // page 0 turns the sheet's OK button into 22222
int gVetoCancels = 0;         // PSN_QUERYCANCEL keeps the sheet open this often

// Needs gEvents to be set. The texts are compared literally, for example "page 0: init", so a
// change of wording here has to be made in the expected lists as well.
void Event(LPARAM page, const std::string& what) {
    gEvents->push_back("page " + std::to_string(page) + ": " + what);
}

// One procedure serves all three pages and tells them apart by the index in DWLP_USER. That index
// is stored during WM_INITDIALOG, so id is not yet usable there and the branch takes the index
// from the page description instead.
INT_PTR PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    LPARAM id = GetWindowLongPtrW(page, DWLP_USER);
    switch (message) {
    case WM_INITDIALOG: {
        const auto* psp = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
        SetWindowLongPtrW(page, DWLP_USER, psp->lParam);
        Event(psp->lParam, "init");
        if (psp->lParam == 0 && gAddSheetButton) {
            HWND sheet = GetParent(page);
            // The OK button serves as the model for the new button's style, size, row and font.
            HWND ok = GetDlgItem(sheet, IDOK);
            RECT r{};
            GetWindowRect(ok, &r);
            POINT at{r.left, r.top};
            // GetWindowRect answers in screen coordinates, but a child window is placed in its
            // parent's client coordinates.
            ScreenToClient(sheet, &at);
            // The copied style keeps the button a visible child, while clearing BS_DEFPUSHBUTTON
            // leaves OK as the default button. For a child window the menu argument carries the
            // control ID, here 11111.
            HWND extra = CreateWindowExW(0, u"Button", u"Save",
                                         static_cast<DWORD>(GetWindowLongPtrW(ok, GWL_STYLE)) &
                                             ~BS_DEFPUSHBUTTON,
                                         at.x - 100, at.y, r.right - r.left, r.bottom - r.top,
                                         sheet, reinterpret_cast<HMENU>(11111), nullptr, nullptr);
            SendMessageW(extra, WM_SETFONT, SendMessageW(ok, WM_GETFONT, 0, 0), 0);
        }
        if (psp->lParam == 0 && gRenameOk) {
            HWND ok = GetDlgItem(GetParent(page), IDOK);
            // From here on a click reports 22222 instead of IDOK, so the sheet no longer sees its
            // own OK button and hands the command to the page.
            SetWindowLongPtrW(ok, GWLP_ID, 22222);
            SetWindowTextW(ok, u"Overwrite");
            // Wider by a third, keeping its right edge, as a preset editor makes it.
            RECT r{};
            GetWindowRect(ok, &r);
            POINT at{r.left, r.top};
            ScreenToClient(GetParent(page), &at);
            // A button 75 wide becomes 75 * 4 / 3 = 100, and its left edge moves to x + 75 - 100,
            // which is 25 to the left, so the right edge stays put.
            LONG width = (r.right - r.left) * 4 / 3;
            MoveWindow(ok, at.x + (r.right - r.left) - width, at.y, width, r.bottom - r.top, TRUE);
        }
        return TRUE;
    }
    case WM_COMMAND:
        // Typing in the page's edit control ends up here; PSM_CHANGED then tells the sheet that
        // this page has something to apply, which enables Apply.
        if (HIWORD(wParam) == EN_CHANGE)
            SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
        // These IDs belong to buttons on the sheet, not on the page. They arrive because the sheet
        // forwards commands it does not know to the current page.
        if (LOWORD(wParam) == 11111 || LOWORD(wParam) == 22222) {
            Event(id, "command " + std::to_string(LOWORD(wParam)));
            HWND sheet = GetParent(page);
            EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)),
                      page);
            // Posted rather than sent, so this handler returns before the sheet starts on OK and
            // sends killactive and apply to the same page.
            PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
        }
        return TRUE;
    case WM_NOTIFY: {
        // PSHNOTIFY begins with an NMHDR, so the code can be read through it for other
        // notifications too; the extra lParam is read only for PSN_APPLY.
        const auto* n = reinterpret_cast<const PSHNOTIFY*>(lParam);
        switch (static_cast<INT>(n->hdr.code)) {
        case PSN_SETACTIVE:
            Event(id, "setactive");
            break;
        case PSN_KILLACTIVE:
            Event(id, "killactive");
            break;
        case PSN_APPLY:
            // lParam is non-zero when OK caused the apply and zero when the Apply button did, and
            // the two get different log texts.
            Event(id, n->lParam != 0 ? "apply ok" : "apply");
            SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
            // Overrides the acceptance set just above and counts down. With a count of 1 the first
            // OK is refused by page 2 and the second one passes.
            if (id == 2 && gRefuseApplies > 0) {
                --gRefuseApplies;
                SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_INVALID_NOCHANGEPAGE);
            }
            break;
        case PSN_RESET:
            Event(id, "reset");
            break;
        case PSN_HELP:
            Event(id, "help");
            break;
        case PSN_QUERYCANCEL:
            Event(id, "querycancel");
            // TRUE keeps the sheet open, FALSE lets the cancel go on. The answer is taken before
            // the counter drops, so a count of 1 vetoes exactly one cancel.
            SetWindowLongPtrW(page, DWLP_MSGRESULT, gVetoCancels > 0 ? TRUE : FALSE);
            if (gVetoCancels > 0)
                --gVetoCancels;
            break;
        default:
            // Other notifications are left to the default handling and are not logged, so the
            // expected lists hold only the events named above.
            return FALSE;
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

class PropSheet : public ::testing::Test {
  protected:
    // The globals outlive a single test, so each one is set back here; otherwise a test that adds
    // or renames a button would change the next one.
    void SetUp() override {
        gEvents = &events;
        gRefuseApplies = 0;
        gAddSheetButton = false;
        gRenameOk = false;
        gVetoCancels = 0;
        // Page i is titled "Page i" and has one edit control with ID 100 + i. The template memory
        // is asked for only in Run, when the vector has stopped growing and its builders no longer
        // move.
        for (int i = 0; i < 3; ++i) {
            templates.emplace_back(WS_CHILD | DS_CONTROL, u"Page " + std::u16string(1, u'0' + i),
                                   180, 100);
            templates.back().Item(kEdit, static_cast<WORD>(100 + i), WS_TABSTOP | ES_AUTOHSCROLL,
                                  u"", 10, 10, 80, 12);
        }
    }
    void TearDown() override {
        // The script is stopped first, since Event would write through a null pointer if a page
        // were still being driven after the next line.
        StopWindowScript();
        gEvents = nullptr;
    }

    // Runs one sheet of three pages under a script and returns what PropertySheetW answers.
    // Passing flags replaces the default, so leaving out PSH_NOAPPLYNOW gives the sheet an Apply
    // button. The event log is not cleared here: a test that compares events after several runs
    // clears it in between.
    INT_PTR Run(UINT start, const std::string& script, DWORD flags = PSH_NOAPPLYNOW) {
        WindowScript s;
        std::string why;
        EXPECT_TRUE(ParseWindowScript(script, s, &why)) << why;
        // PropertySheetW blocks until the sheet closes, so the script has to be in place
        // beforehand.
        StartWindowScript(s);
        // New handles are made for each run, because under the Win32 contract the sheet takes over
        // the pages it is given and destroys them.
        std::vector<HPROPSHEETPAGE> pages;
        for (int i = 0; i < 3; ++i) {
            PROPSHEETPAGEW psp{};
            psp.dwSize = sizeof psp;
            psp.dwFlags = PSP_DLGINDIRECT | PSP_HASHELP;
            psp.pResource = templates[static_cast<size_t>(i)].Get();
            psp.pfnDlgProc = PageProc;
            psp.lParam = i;
            pages.push_back(CreatePropertySheetPageW(&psp));
            EXPECT_NE(pages.back(), nullptr);
        }
        PROPSHEETHEADERW h{};
        h.dwSize = sizeof h;
        h.dwFlags = flags;
        h.pszCaption = u"Printer";
        h.nPages = 3;
        h.nStartPage = start;
        h.phpage = pages.data();
        return PropertySheetW(&h);
    }

    std::vector<TemplateBuilder> templates;
    std::vector<std::string> events;
};

// In these scripts 0x3020 is the control that switches pages. Cancel asks only the current page
// but resets the pages made so far, in index order. In the refusal case page 1 is never shown and
// so never logged; the first OK gets as far as page 2, which refuses, and the second OK starts
// over, so page 0 is told to apply twice.
TEST_F(PropSheet, PagesAreMadeAtFirstActivationAndOnlyMadePagesAreNotified) {
    struct Case {
        const char* name;
        UINT start;
        const char* script;
        int refuse;
        INT_PTR result;
        std::vector<std::string> events;
    } cases[] = {
        {"OK on the start page",
         0,
         "click IDOK\n",
         0,
         1,
         {"page 0: init", "page 0: setactive", "page 0: killactive", "page 0: apply ok"}},
        {"Cancel after a second page was shown",
         1,
         "select 0x3020 2\nclick IDCANCEL\n",
         0,
         0,
         {"page 1: init", "page 1: setactive", "page 1: killactive", "page 2: init",
          "page 2: setactive", "page 2: querycancel", "page 1: reset", "page 2: reset"}},
        {"a refused apply keeps the sheet open on the current page",
         0,
         "select 0x3020 2\nselect 0x3020 0\nclick IDOK\nexpect 0x3020 cursel 0\nclick IDOK\n",
         1,
         1,
         {"page 0: init", "page 0: setactive", "page 0: killactive", "page 2: init",
          "page 2: setactive", "page 2: killactive", "page 0: setactive", "page 0: killactive",
          "page 0: apply ok", "page 2: apply ok", "page 0: killactive", "page 0: apply ok",
          "page 2: apply ok"}},
        {"nothing left to play cancels the sheet",
         2,
         "",
         0,
         0,
         {"page 2: init", "page 2: setactive", "page 2: querycancel", "page 2: reset"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the previous log has to go before the next run.
        events.clear();
        gRefuseApplies = c.refuse;
        EXPECT_EQ(Run(c.start, c.script), c.result);
        EXPECT_EQ(events, c.events);
        EXPECT_TRUE(WindowScriptFailures().empty())
            << (WindowScriptFailures().empty() ? "" : WindowScriptFailures()[0]);
    }
}

// PSH_PROPTITLE titles the sheet "NAME Properties" in the user's interface
// language.
TEST_F(PropSheet, PropTitleNamesTheObjectInTheUsersLanguage) {
    // 0x0409 is US English and 0x0411 is Japanese.
    const struct {
        LANGID language;
        const char* title;
    } cases[] = {{0x0409, "Printer Properties"},
                 {0x0411, "Printer\u306E\u30D7\u30ED\u30D1\u30C6\u30A3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        platform::MachineFacts facts;
        facts.uiLanguage = c.language;
        // The machine lives for one pass of the loop, and with it the interface language; it must
        // exist before Run creates the sheet.
        test::TempMachine machine(facts);
        EXPECT_EQ(Run(0, std::string("expect self text \"") + c.title + "\"\nclick IDOK\n",
                      PSH_NOAPPLYNOW | PSH_PROPTITLE),
                  1);
        EXPECT_TRUE(WindowScriptFailures().empty())
            << (WindowScriptFailures().empty() ? "" : WindowScriptFailures()[0]);
        // Stops the script while this case's machine still exists; TearDown comes only after the
        // last machine is gone.
        StopWindowScript();
    }
}

// The sheet's own buttons speak the user's interface language as well.
TEST_F(PropSheet, SheetButtonsSpeakTheUsersLanguage) {
    const struct {
        LANGID language;
        const char* cancel;
        const char* apply;
        const char* help;
    } cases[] = {
        {0x0409, "Cancel", "&Apply", "Help"},
        {0x0411, "\u30AD\u30E3\u30F3\u30BB\u30EB", "\u9069\u7528(&A)", "\u30D8\u30EB\u30D7"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cancel);
        platform::MachineFacts facts;
        facts.uiLanguage = c.language;
        test::TempMachine machine(facts);
        const std::string script = std::string("expect IDOK text OK\nexpect IDCANCEL text \"") +
                                   c.cancel + "\"\nexpect 0x3021 text \"" + c.apply +
                                   "\"\nexpect 9 text \"" + c.help + "\"\nclick IDOK\n";
        // PSH_HASHELP alone replaces the default flags, so the sheet has both Help (ID 9) and
        // Apply (ID 0x3021) for the script to read.
        EXPECT_EQ(Run(0, script, PSH_HASHELP), 1);
        EXPECT_TRUE(WindowScriptFailures().empty())
            << (WindowScriptFailures().empty() ? "" : WindowScriptFailures()[0]);
        StopWindowScript();
    }
}

// The click goes from the sheet to page 0 as a command, and the page answers by posting PSBTN_OK.
// What follows equals a click on OK: killactive, apply with the OK mark, result 1.
TEST_F(PropSheet, UnknownSheetButtonsReachTheCurrentPageAndPressButtonClosesWithOk) {
    gAddSheetButton = true;
    EXPECT_EQ(Run(0, "expect 11111 text Save\nclick 11111\n"), 1);
    const std::vector<std::string> want = {"page 0: init", "page 0: setactive",
                                           "page 0: command 11111", "page 0: killactive",
                                           "page 0: apply ok"};
    EXPECT_EQ(events, want);
    EXPECT_TRUE(WindowScriptFailures().empty());
}

TEST_F(PropSheet, HelpCancelVetoAndSheetMessagesReachTheCurrentPage) {
    // The first Cancel is answered with TRUE and uses up the veto; the second gets FALSE and
    // closes the sheet. That gives two querycancel events but one reset.
    gVetoCancels = 1;
    // Help, a vetoed Cancel and a second Cancel that closes.
    EXPECT_EQ(Run(0, "click 9\nclick IDCANCEL\nexpect self visible 1\nclick IDCANCEL\n",
                  PSH_NOAPPLYNOW | PSH_HASHELP),
              0);
    const std::vector<std::string> want = {"page 0: init",        "page 0: setactive",
                                           "page 0: help",        "page 0: querycancel",
                                           "page 0: querycancel", "page 0: reset"};
    EXPECT_EQ(events, want);
    EXPECT_TRUE(WindowScriptFailures().empty())
        << (WindowScriptFailures().empty() ? "" : WindowScriptFailures()[0]);
}

TEST_F(PropSheet, ThePagesMayTurnTheOkButtonIntoTheirOwn) {
    gRenameOk = true;
    EXPECT_EQ(Run(0, "expect 22222 text Overwrite\nclick 22222\n"), 1);
    // The command is logged before killactive, which shows that the renamed button did not act as
    // OK by itself; the sheet closed only because the page asked for it.
    const std::vector<std::string> want = {"page 0: init", "page 0: setactive",
                                           "page 0: command 22222", "page 0: killactive",
                                           "page 0: apply ok"};
    EXPECT_EQ(events, want);
    EXPECT_TRUE(WindowScriptFailures().empty())
        << (WindowScriptFailures().empty() ? "" : WindowScriptFailures()[0]);
}

TEST_F(PropSheet, ButtonsFollowTheFlagsAndChangedEnablesApply) {
    // Apply starts disabled; a change enables it; Apply sends PSN_APPLY without
    // closing, and a sheet applied once answers 1 even when cancelled afterwards.
    EXPECT_EQ(Run(0,
                  "expect 0x3021 enabled 0\nexpect 9 enabled 1\ntype 100 \"x\"\n"
                  "expect 0x3021 enabled 1\nclick 0x3021\nexpect 0x3021 enabled 0\n"
                  "expect self visible 1\nclick IDCANCEL\n",
                  PSH_HASHELP),
              1);
    // "apply" without "ok" marks the Apply button. The page also gets killactive on Apply although
    // it stays current, and no setactive follows.
    const std::vector<std::string> want = {"page 0: init",        "page 0: setactive",
                                           "page 0: killactive",  "page 0: apply",
                                           "page 0: querycancel", "page 0: reset"};
    EXPECT_EQ(events, want);
    EXPECT_TRUE(WindowScriptFailures().empty())
        << (WindowScriptFailures().empty() ? "" : WindowScriptFailures()[0]);
    // Without PSH_NOAPPLYNOW the Apply button exists; with it, there is none.
    events.clear();
    // The default flags leave the Apply button out, so the click finds no target and must be
    // reported as a script failure. Nothing else closes the sheet, so it ends as cancelled with 0.
    EXPECT_EQ(Run(0, "click 0x3021\n"), 0);
    ASSERT_FALSE(WindowScriptFailures().empty()) << "no Apply button with PSH_NOAPPLYNOW";
}

// Programs fill these structures by offset, so size and position are part of the contract. Padding
// counts as well: nPages at 40 takes 4 bytes, yet nStartPage is at 48 because it shares a union
// with a pointer.
TEST(PropSheetLayout, StructuresMatchTheSixtyFourBitLayouts) {
    EXPECT_EQ(sizeof(PROPSHEETPAGEW), 96u);
    EXPECT_EQ(offsetof(PROPSHEETPAGEW, dwFlags), 4u);
    EXPECT_EQ(offsetof(PROPSHEETPAGEW, hInstance), 8u);
    EXPECT_EQ(offsetof(PROPSHEETPAGEW, pszTemplate), 16u);
    EXPECT_EQ(offsetof(PROPSHEETPAGEW, pszTitle), 32u);
    EXPECT_EQ(offsetof(PROPSHEETPAGEW, pfnDlgProc), 40u);
    EXPECT_EQ(offsetof(PROPSHEETPAGEW, lParam), 48u);
    EXPECT_EQ(offsetof(PROPSHEETPAGEW, pfnCallback), 56u);
    EXPECT_EQ(offsetof(PROPSHEETPAGEW, pcRefParent), 64u);
    EXPECT_EQ(offsetof(PROPSHEETPAGEW, hActCtx), 88u);
    EXPECT_EQ(sizeof(PROPSHEETHEADERW), 96u);
    EXPECT_EQ(offsetof(PROPSHEETHEADERW, hwndParent), 8u);
    EXPECT_EQ(offsetof(PROPSHEETHEADERW, pszCaption), 32u);
    EXPECT_EQ(offsetof(PROPSHEETHEADERW, nPages), 40u);
    EXPECT_EQ(offsetof(PROPSHEETHEADERW, nStartPage), 48u);
    EXPECT_EQ(offsetof(PROPSHEETHEADERW, phpage), 56u);
    EXPECT_EQ(offsetof(PROPSHEETHEADERW, pfnCallback), 64u);
    EXPECT_EQ(sizeof(PSHNOTIFY), 32u);
    EXPECT_EQ(offsetof(PSHNOTIFY, lParam), 24u);
    EXPECT_EQ(PSN_APPLY, -202);
    // The messages count from WM_USER, 0x0400: 0x0471 is WM_USER + 113 and 0x0476 is WM_USER +
    // 118.
    EXPECT_EQ(PSM_PRESSBUTTON, 0x0471u);
    EXPECT_EQ(PSM_GETCURRENTPAGEHWND, 0x0476u);
}

TEST(PropSheetPages, BadDescriptionsAreRefusedAndCallbacksBalance) {
    PROPSHEETPAGEW psp{};
    // Smaller than any valid page description, so the size check has to refuse it before later
    // fields are read.
    psp.dwSize = 10;
    EXPECT_EQ(CreatePropertySheetPageW(&psp), nullptr);
    EXPECT_EQ(CreatePropertySheetPageW(nullptr), nullptr);
    UINT refs = 0;
    psp.dwSize = sizeof psp;
    // With this flag the page counts itself in the caller's variable: up to 1 when it is created,
    // back to 0 when it is destroyed. No template is needed, as the page is not shown.
    psp.dwFlags = PSP_USEREFPARENT;
    psp.pcRefParent = &refs;
    HPROPSHEETPAGE page = CreatePropertySheetPageW(&psp);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(refs, 1u);
    EXPECT_TRUE(DestroyPropertySheetPage(page));
    EXPECT_EQ(refs, 0u);
    EXPECT_FALSE(DestroyPropertySheetPage(page)) << "a handle is destroyed once";
    // A header of the wrong size must answer -1, which a caller can tell from 0 for a cancelled
    // sheet and 1 for an applied one.
    PROPSHEETHEADERW h{};
    h.dwSize = 20;
    EXPECT_EQ(PropertySheetW(&h), -1);
}

} // namespace
} // namespace propsheet_test
} // namespace zelp::window_test
