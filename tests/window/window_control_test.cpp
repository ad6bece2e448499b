// The standard controls as a recording subclass and parent see them:
// what user actions send, and what programmatic changes do not.
#include "tests/window/window_fixture.h"

#include <functional>
#include <map>

namespace zelp::window_test {
namespace {

// Drives the standard controls inside small dialogs and compares what comes out, in order, with
// lists of expected strings. The table and click tests build a dialog, let it settle with an empty
// script, clear this trace, then act by direct message or by a played window script. ParentProc
// and Subclass both append here, so the order between a control's own messages and its parent's
// notifications is kept. Other tests use their own dialog procedures, which write here or to
// static vectors. These lists outlive a test, so each test that compares one clears it before the
// part it measures.
std::vector<std::string> gTrace;
// The window procedure each watched control had before Watch replaced it; Subclass looks it up on
// each message to pass the message on.
std::map<HWND, WNDPROC> gOriginal;

// Looks up by control id as well as code, because notification codes are only unique within one
// kind of control: LBN_SELCHANGE and CBN_SELCHANGE are both 1. A pair that is not listed comes
// back as its decimal number, so an unexpected notification still shows up readably in a failed
// comparison.
std::string Code(WORD id, WORD code) {
    static const std::map<std::pair<WORD, WORD>, const char*> names = {
        {{10, BN_CLICKED}, "BN_CLICKED"},       {{11, BN_CLICKED}, "BN_CLICKED"},
        {{12, BN_CLICKED}, "BN_CLICKED"},       {{13, BN_CLICKED}, "BN_CLICKED"},
        {{14, BN_CLICKED}, "BN_CLICKED"},       {{30, EN_UPDATE}, "EN_UPDATE"},
        {{30, EN_CHANGE}, "EN_CHANGE"},         {{30, EN_SETFOCUS}, "EN_SETFOCUS"},
        {{30, EN_MAXTEXT}, "EN_MAXTEXT"},       {{31, EN_UPDATE}, "EN_UPDATE"},
        {{31, EN_CHANGE}, "EN_CHANGE"},         {{31, EN_SETFOCUS}, "EN_SETFOCUS"},
        {{40, LBN_SELCHANGE}, "LBN_SELCHANGE"}, {{40, LBN_SETFOCUS}, "LBN_SETFOCUS"},
        {{41, CBN_DROPDOWN}, "CBN_DROPDOWN"},   {{41, CBN_SELCHANGE}, "CBN_SELCHANGE"},
        {{41, CBN_SELENDOK}, "CBN_SELENDOK"},   {{41, CBN_CLOSEUP}, "CBN_CLOSEUP"},
        {{41, CBN_SETFOCUS}, "CBN_SETFOCUS"},   {{40, LBN_KILLFOCUS}, "LBN_KILLFOCUS"},
        {{30, EN_KILLFOCUS}, "EN_KILLFOCUS"}};
    auto it = names.find({id, code});
    return it != names.end() ? it->second : std::to_string(code);
}

// Dialog procedure of MakeDialog's dialog. It turns each message of interest into one "parent ..."
// line and returns TRUE for it; FALSE leaves the message to the default dialog handling.
INT_PTR ParentProc(HWND dialog, UINT m, WPARAM wp, LPARAM lp) {
    switch (m) {
    // Runs inside CreateDialogIndirectParamW, so the trackbar and the list contents exist by the
    // time MakeDialog returns. The trackbar is created here with id 50, as it is not part of the
    // template.
    case WM_INITDIALOG: {
        HWND track = CreateWindowExW(0, TRACKBAR_CLASSW, u"", WS_CHILD | WS_VISIBLE, 200, 5, 100,
                                     20, dialog, reinterpret_cast<HMENU>(50), nullptr, nullptr);
        SendMessageW(track, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
        for (int i = 1; i <= 3; ++i) {
            std::u16string text = u"Item " + std::u16string(1, static_cast<char16_t>(u'0' + i));
            // The data goes to the index the control returned, not to an assumed one. The list
            // gets 201 to 203 and the combo box 301 to 303, and scripts name items by these
            // values: "select 40 202" picks "Item 2" at index 1.
            auto at = SendDlgItemMessageW(dialog, 40, LB_ADDSTRING, 0,
                                          reinterpret_cast<LPARAM>(text.c_str()));
            SendDlgItemMessageW(dialog, 40, LB_SETITEMDATA, static_cast<WPARAM>(at), 200 + i);
            at = SendDlgItemMessageW(dialog, 41, CB_ADDSTRING, 0,
                                     reinterpret_cast<LPARAM>(text.c_str()));
            SendDlgItemMessageW(dialog, 41, CB_SETITEMDATA, static_cast<WPARAM>(at), 300 + i);
        }
        // Every dialog therefore starts with the states of 10 to 13 reading 0100, the base for the
        // "checks=" digits in the tests.
        CheckDlgButton(dialog, 11, BST_CHECKED);
        // FALSE keeps the dialog manager from giving a control the default focus, so the first
        // click or selection still produces its SETFOCUS notification.
        return FALSE;
    }
    case WM_COMMAND: {
        std::string line =
            "parent WM_COMMAND " + std::to_string(LOWORD(wp)) + " " + Code(LOWORD(wp), HIWORD(wp));
        // The states are asked for while the notification is being handled, which proves that a
        // button changes before it reports. On a watched control the question itself is recorded
        // as BM_GETCHECK, ahead of the parent's line, because that line is pushed only after the
        // loop.
        if (LOWORD(wp) >= 10 && LOWORD(wp) <= 13) {
            line += " checks=";
            for (int id = 10; id <= 13; ++id)
                line += std::to_string(IsDlgButtonChecked(dialog, id));
        }
        gTrace.push_back(line);
        return TRUE;
    }
    // For a trackbar, lp is the control's handle, so the position is read from the control itself.
    // One page down from 0 gives code 3 with pos=20, then code 8 with the position unchanged.
    case WM_HSCROLL:
        gTrace.push_back(
            "parent WM_HSCROLL " + std::to_string(LOWORD(wp)) +
            " pos=" + std::to_string(SendMessageW(reinterpret_cast<HWND>(lp), TBM_GETPOS, 0, 0)));
        return TRUE;
    case WM_LBUTTONDOWN:
        gTrace.push_back("parent WM_LBUTTONDOWN");
        return TRUE;
    case WM_HELP:
        gTrace.push_back("parent WM_HELP " +
                         std::to_string(reinterpret_cast<HELPINFO*>(lp)->iCtrlId));
        return TRUE;
    // Here wp carries the window that was clicked, so its control id is recovered from the handle.
    case WM_CONTEXTMENU:
        gTrace.push_back("parent WM_CONTEXTMENU " +
                         std::to_string(GetDlgCtrlID(reinterpret_cast<HWND>(wp))));
        return TRUE;
    default:
        return FALSE;
    }
}

// Records the message before forwarding it. Messages that the control sends itself while handling
// one therefore appear after it, as BM_SETSTATE 1 follows WM_LBUTTONDOWN. Messages for which
// Drawing returns true are left out of the trace but still forwarded.
LRESULT Subclass(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (!Drawing(m)) {
        std::string line = "ctl" + std::to_string(GetDlgCtrlID(w)) + " " + Name(m);
        // For these two the value is what matters: 1 for checked or pressed, 0 for cleared or
        // released.
        if (m == BM_SETCHECK || m == BM_SETSTATE)
            line += " " + std::to_string(wp);
        gTrace.push_back(line);
    }
    // The stored value must go through CallWindowProcW, since what SetWindowLongPtrW returns may
    // be a handle that only this function understands, not a callable address.
    return CallWindowProcW(gOriginal[w], w, m, wp, lp);
}

// Builds the dialog shared by the table, click and edit tests; the caller destroys it. WS_GROUP on
// 11 and again on 14 bounds the radio group to 11, 12 and 13, which leaves check box 10 outside
// it.
HWND MakeDialog() {
    TemplateBuilder t(WS_POPUP | WS_VISIBLE | WS_CAPTION, u"Settings", 300, 200);
    t.Item(kButton, 10, BS_AUTOCHECKBOX | WS_TABSTOP, u"Duplex", 5, 5)
        .Item(kButton, 11, BS_AUTORADIOBUTTON | WS_GROUP, u"Portrait", 5, 20)
        .Item(kButton, 12, BS_AUTORADIOBUTTON, u"Landscape", 5, 35)
        .Item(kButton, 13, BS_AUTORADIOBUTTON, u"Rotated", 5, 50)
        .Item(kButton, 14, BS_PUSHBUTTON | WS_GROUP, u"Defaults", 5, 65)
        .Item(kStatic, 20, SS_LEFT, u"Label", 5, 80)
        .Item(kEdit, 30, ES_AUTOHSCROLL, u"", 70, 5, 60, 12)
        .Item(kEdit, 31, ES_MULTILINE, u"", 70, 20, 60, 24)
        .Item(kListBox, 40, LBS_NOTIFY | LBS_HASSTRINGS, u"", 70, 50, 60, 40)
        .Item(kComboBox, 41, CBS_DROPDOWNLIST, u"", 70, 95, 60, 14);
    HWND dialog = CreateDialogIndirectParamW(nullptr, t.Get(), nullptr, ParentProc, 0);
    // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_NE(dialog, nullptr);
    return dialog;
}

// Puts Subclass in front of the control's own procedure. Call it once per control: a second call
// would store Subclass as its own original, and the next message would recurse without end.
void Watch(HWND control) {
    gOriginal[control] = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Subclass)));
}

// Parses and runs a script to its end. An empty text is a valid script, used to let the windows
// paint and settle. The ASSERT on a parse error leaves only this function, so the calling test
// goes on.
void Play(const std::string& text) {
    WindowScript script;
    std::string why;
    ASSERT_TRUE(ParseWindowScript(text, script, &why)) << why;
    StartWindowScript(script);
    // The failures are printed before the script is stopped, and a non-fatal check makes sure the
    // stop is reached.
    EXPECT_TRUE(PumpWindowScript()) << ::testing::PrintToString(WindowScriptFailures());
    StopWindowScript();
}

// Keeps the lines that start with "parent", in their order; rfind with position 0 can match only
// at the start. The result may be empty, so back() on it needs a test that expects at least one
// line.
std::vector<std::string> ParentOnly() {
    std::vector<std::string> out;
    for (const auto& line : gTrace) {
        if (line.rfind("parent", 0) == 0)
            out.push_back(line);
    }
    return out;
}

// One row of the table: act runs first, then script, and either may be null. parentSees must match
// exactly, so an empty list means that the parent must hear nothing at all.
struct Case {
    const char* name;
    std::function<void(HWND)> act; // programmatic change, or null
    const char* script;            // user action, or null
    std::vector<std::string> parentSees;
};

TEST(WindowControls, FaithfulnessTable) {
    // Each row starts from a new dialog with checks=0100. Clicking 10 adds the check box and gives
    // 1100. Clicking 12 moves the radio mark from 11 and gives 0010, with the check box untouched.
    const std::vector<Case> cases = {
        {"BM_SETCHECK is silent",
         [](HWND d) { SendDlgItemMessageW(d, 10, BM_SETCHECK, BST_CHECKED, 0); },
         nullptr,
         {}},
        {"LB_SETCURSEL is silent",
         [](HWND d) { SendDlgItemMessageW(d, 40, LB_SETCURSEL, 1, 0); },
         nullptr,
         {}},
        {"CB_SETCURSEL is silent",
         [](HWND d) { SendDlgItemMessageW(d, 41, CB_SETCURSEL, 2, 0); },
         nullptr,
         {}},
        {"TBM_SETPOS is silent",
         [](HWND d) { SendDlgItemMessageW(d, 50, TBM_SETPOS, TRUE, 40); },
         nullptr,
         {}},
        {"WM_SETTEXT on a single-line edit notifies",
         [](HWND d) { SetDlgItemTextW(d, 30, u"A4"); },
         nullptr,
         {"parent WM_COMMAND 30 EN_UPDATE", "parent WM_COMMAND 30 EN_CHANGE"}},
        {"WM_SETTEXT on a multi-line edit does not",
         [](HWND d) { SetDlgItemTextW(d, 31, u"A4"); },
         nullptr,
         {}},
        {"an auto check box is checked before BN_CLICKED",
         nullptr,
         "click 10",
         {"parent WM_COMMAND 10 BN_CLICKED checks=1100"}},
        {"an auto radio button moves the group before BN_CLICKED",
         nullptr,
         "click 12",
         {"parent WM_COMMAND 12 BN_CLICKED checks=0010"}},
        {"BM_CLICK plays a click",
         [](HWND d) { SendDlgItemMessageW(d, 10, BM_CLICK, 0, 0); },
         nullptr,
         {"parent WM_COMMAND 10 BN_CLICKED checks=1100"}},
        {"a static lets a click through to the dialog",
         nullptr,
         "click 20",
         {"parent WM_LBUTTONDOWN"}},
        {"a user's list choice notifies",
         nullptr,
         "select 40 202",
         {"parent WM_COMMAND 40 LBN_SETFOCUS", "parent WM_COMMAND 40 LBN_SELCHANGE"}},
        {"a user's combo choice notifies",
         nullptr,
         "select 41 303",
         {"parent WM_COMMAND 41 CBN_SETFOCUS", "parent WM_COMMAND 41 CBN_DROPDOWN",
          "parent WM_COMMAND 41 CBN_SELCHANGE", "parent WM_COMMAND 41 CBN_SELENDOK",
          "parent WM_COMMAND 41 CBN_CLOSEUP"}},
        {"typing into a multi-line edit notifies each change",
         nullptr,
         "type 31 \"ab\"",
         {"parent WM_COMMAND 31 EN_SETFOCUS", "parent WM_COMMAND 31 EN_UPDATE",
          "parent WM_COMMAND 31 EN_CHANGE", "parent WM_COMMAND 31 EN_UPDATE",
          "parent WM_COMMAND 31 EN_CHANGE"}},
        {"a trackbar step reports, then ends the track",
         nullptr,
         "scroll 50 PAGEDOWN",
         {"parent WM_HSCROLL 3 pos=20", "parent WM_HSCROLL 8 pos=20"}},
        {"F1 asks the parent for help", nullptr, "f1 14", {"parent WM_HELP 14"}},
        {"a right click asks for the context menu",
         nullptr,
         "rclick 14",
         {"parent WM_CONTEXTMENU 14"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND dialog = MakeDialog();
        Play(""); // paint and settle
        // Whatever creation and painting sent to the parent is dropped here, so that only the
        // row's own action is compared.
        gTrace.clear();
        if (c.act)
            c.act(dialog);
        if (c.script != nullptr)
            Play(c.script);
        EXPECT_EQ(ParentOnly(), c.parentSees);
        DestroyWindow(dialog);
    }
}

// Compares the whole unfiltered trace, so an extra, missing or reordered message fails. Pressing
// only highlights the box (BM_SETSTATE 1); the check changes on release, after the highlight is
// cleared and before the parent is told.
TEST(WindowControls, ClickOnCheckBoxIsTheRealSequence) {
    HWND dialog = MakeDialog();
    Play("");
    Watch(GetDlgItem(dialog, 10));
    gTrace.clear();
    Play("click 10");
    std::vector<std::string> want = {
        "ctl10 WM_NCHITTEST", "ctl10 WM_SETCURSOR", "ctl10 WM_MOUSEMOVE", "ctl10 WM_LBUTTONDOWN",
        "ctl10 WM_SETFOCUS", "ctl10 BM_SETSTATE 1", "ctl10 WM_LBUTTONUP", "ctl10 WM_CAPTURECHANGED",
        "ctl10 BM_SETSTATE 0", "ctl10 BM_SETCHECK 1",
        // the parent reads the state back while it handles BN_CLICKED
        "ctl10 BM_GETCHECK", "parent WM_COMMAND 10 BN_CLICKED checks=1100"};
    EXPECT_EQ(gTrace, want);
    DestroyWindow(dialog);
}

// Box 10 is checked beforehand and must stay so, hence 1001 at the end: 10 and 13 set, 11 and 12
// clear. Button 12 is sent its BM_SETCHECK 0 although it was clear already, so the group is
// cleared without regard to its current state.
TEST(WindowControls, RadioGroupUnchecksItsOthersOnly) {
    HWND dialog = MakeDialog();
    Play("");
    for (int id : {11, 12, 13})
        Watch(GetDlgItem(dialog, id));
    CheckDlgButton(dialog, 10, BST_CHECKED);
    gTrace.clear();
    Play("click 13");
    std::vector<std::string> checks;
    for (const auto& line : gTrace) {
        // Mouse, focus and highlight messages are dropped; the order of the check changes and the
        // parent's notification remains.
        if (line.find("BM_SETCHECK") != std::string::npos || line.rfind("parent", 0) == 0)
            checks.push_back(line);
    }
    std::vector<std::string> want = {"ctl13 BM_SETCHECK 1", "ctl11 BM_SETCHECK 0",
                                     "ctl12 BM_SETCHECK 0",
                                     "parent WM_COMMAND 13 BN_CLICKED checks=1001"};
    EXPECT_EQ(checks, want);
    DestroyWindow(dialog);
}

TEST(WindowControls, EditLimitSelectionPasswordAndPaste) {
    HWND dialog = MakeDialog();
    HWND edit = GetDlgItem(dialog, 30);
    // With room for 4 characters, typing "abcdef" stores "abcd"; the refused ones are reported as
    // EN_MAXTEXT, which must be the last thing the parent hears.
    SendMessageW(edit, EM_LIMITTEXT, 4, 0);
    gTrace.clear();
    Play("type 30 \"abcdef\"");
    WCHAR text[32];
    GetWindowTextW(edit, text, 32);
    EXPECT_EQ(std::u16string(text), u"abcd");
    EXPECT_EQ(ParentOnly().back(), "parent WM_COMMAND 30 EN_MAXTEXT");

    // The end is exclusive, so 1 to 3 selects "bc" of "abcd".
    SendMessageW(edit, EM_SETSEL, 1, 3);
    DWORD a = 0, b = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 3u);
    // The paste replaces the selection: "a" + "XY" + "d". The two removed characters make room, so
    // the result is exactly at the limit of 4. The doubled backslash passes the escape on to the
    // script, which turns it into the line break.
    Play("paste 30 \"XY\\nZ\"");
    GetWindowTextW(edit, text, 32);
    EXPECT_EQ(std::u16string(text), u"aXYd") << "a single-line edit pastes up to the line end";

    // The mask changes only what is shown. GetWindowTextW must still return the real text, while
    // the window dump shows one star for each of the four characters.
    SendMessageW(edit, EM_SETPASSWORDCHAR, u'*', 0);
    EXPECT_EQ(SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0), u'*');
    GetWindowTextW(edit, text, 32);
    EXPECT_EQ(std::u16string(text), u"aXYd") << "the program still reads the text";
    EXPECT_NE(DumpWindowTree(dialog).find("Edit 30 \"****\""), std::string::npos)
        << DumpWindowTree(dialog);

    HWND multi = GetDlgItem(dialog, 31);
    SetFocus(multi);
    SendMessageW(multi, WM_CHAR, u'a', 0);
    // VK_RETURN equals the carriage return character, so as WM_CHAR it is typed text; a multi-line
    // edit stores it as the pair "\r\n".
    SendMessageW(multi, WM_CHAR, VK_RETURN, 0);
    SendMessageW(multi, WM_CHAR, u'b', 0);
    GetWindowTextW(multi, text, 32);
    EXPECT_EQ(std::u16string(text), u"a\r\nb");
    EXPECT_EQ(SendMessageW(multi, EM_GETLINECOUNT, 0, 0), 2);
    DestroyWindow(dialog);
}

// A read-only text of more lines than its box shows scrolls with its scroll
// bar, a line or a page at a time, and shows its first lines again when its
// text is set.
TEST(WindowControls, MultiLineTextScrollsToItsLastLines) {
    TemplateBuilder t(WS_POPUP | WS_VISIBLE | WS_CAPTION, u"Summary", 200, 120);
    t.Item(kEdit, 31, ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER, u"", 5, 5, 90, 40);
    HWND dialog = CreateDialogIndirectParamW(nullptr, t.Get(), nullptr, ParentProc, 0);
    ASSERT_NE(dialog, nullptr);
    HWND edit = GetDlgItem(dialog, 31);
    std::u16string text;
    // The letters run from B to U, since i starts at 1. The text ends with a line break, so an
    // empty 21st line follows the twenty.
    for (int i = 1; i <= 20; ++i)
        text += u"Line " + std::u16string(1, static_cast<char16_t>(u'A' + i)) + u"\r\n";
    SetWindowTextW(edit, text.c_str());
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    SendMessageW(edit, WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
    SendMessageW(edit, WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    // How many lines fit depends on the font, so the bottom position is kept and compared with
    // later ones; only a range from 11 to 19 is asked of it.
    const LRESULT last = SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0);
    EXPECT_GT(last, 10) << "the last lines show full";
    EXPECT_LT(last, 20);
    SendMessageW(edit, WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), last) << "no further than the end";
    SendMessageW(edit, WM_VSCROLL, MAKEWPARAM(SB_PAGEUP, 0), 0);
    // Less than last - 1 means that the page moved by at least two lines, which tells it apart
    // from a line step.
    EXPECT_LT(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), last - 1);
    // a click on the lower arrow of the bar at the right scrolls a line
    SendMessageW(edit, WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    RECT box{};
    GetClientRect(edit, &box);
    SendMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(box.right - 5, box.bottom - 5));
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
    SetWindowTextW(edit, text.c_str());
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    // a text that fits does not scroll
    SetWindowTextW(edit, u"One line");
    SendMessageW(edit, EM_LINESCROLL, 0, 5);
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    DestroyWindow(dialog);
}

// Parent of the owner-drawn controls. It answers a measure request with a height of 20, which the
// list then reports as its item height, and logs draw requests without drawing. Item ids are cast
// to INT so that an id of -1 would print as -1.
INT_PTR OwnerParent(HWND dialog, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_MEASUREITEM) {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
        gTrace.push_back("measure " + std::to_string(mis->CtlID) + " item " +
                         std::to_string(static_cast<INT>(mis->itemID)));
        mis->itemHeight = 20;
        return TRUE;
    }
    if (m == WM_DRAWITEM) {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        gTrace.push_back("draw " + std::to_string(dis->CtlID) + " item " +
                         std::to_string(static_cast<INT>(dis->itemID)) + " action " +
                         std::to_string(dis->itemAction) + " state " +
                         std::to_string(dis->itemState) + " data " + std::to_string(dis->itemData));
        return TRUE;
    }
    (void)dialog;
    (void)wp;
    return m == WM_INITDIALOG;
}

TEST(WindowControls, OwnerDrawnListsAndButtonsAskTheirParent) {
    TemplateBuilder t(WS_POPUP | WS_VISIBLE, u"Owner", 200, 200);
    t.Item(kListBox, 60, LBS_OWNERDRAWFIXED | LBS_MULTICOLUMN | LBS_NOTIFY, u"", 5, 5, 120, 40)
        .Item(kButton, 61, BS_OWNERDRAW, u"Icon", 5, 60);
    // Cleared before the dialog is created, because a list with fixed item height asks for its
    // measurement during its creation. The expected trace has that one request and none for the
    // button.
    gTrace.clear();
    HWND dialog = CreateDialogIndirectParamW(nullptr, t.Get(), nullptr, OwnerParent, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(gTrace, std::vector<std::string>{"measure 60 item 0"});
    HWND list = GetDlgItem(dialog, 60);
    // With a set width of 60 and three rows to a column, item i starts at 60 * (i / 3): item 3
    // starts at 60, in the top row.
    SendMessageW(list, LB_SETCOLUMNWIDTH, 60, 0);
    for (int i = 0; i < 6; ++i)
        SendMessageW(list, LB_ADDSTRING, 0, 1000 + i);
    // The list lacks LBS_HASSTRINGS, so LB_ADDSTRING stores its lParam as the item's data and
    // never reads it as a pointer.
    EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 4, 0), 1004)
        << "without strings the item is its data";
    EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), 20);
    RECT r{};
    SendMessageW(list, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.left, 60) << "three rows of 20 fit in 65 pixels; item 3 opens the second column";
    EXPECT_EQ(r.top, 0);
    Play("");
    gTrace.clear();
    Play("select 60 1004");
    // Selected, and the focus is on the list the user clicked.
    std::vector<std::string> want = {"draw 60 item 4 action 2 state 17 data 1004"};
    // The script finds the item by its data, 1004, which is index 4. State 17 is ODS_SELECTED (1)
    // plus ODS_FOCUS (16), so the focus must already be on the list when the single draw request
    // is made.
    EXPECT_EQ(gTrace, want);
    gTrace.clear();
    // Nothing pumps messages between this call and the check, so the button must ask for its
    // drawing before SendMessageW returns.
    SendMessageW(GetDlgItem(dialog, 61), BM_SETSTATE, TRUE, 0);
    EXPECT_EQ(gTrace, std::vector<std::string>{"draw 61 item 0 action 2 state 1 data 0"});
    DestroyWindow(dialog);
}

TEST(WindowControls, TabsAndTreesNotifyUserChoicesTheParentMayRefuse) {
    // Static, because a lambda passed as a dialog procedure cannot capture; static locals can be
    // used in it without capture. They keep their values between runs, so notes is cleared first.
    static int refusals = 0;
    static std::vector<std::string> notes;
    notes.clear();
    TemplateBuilder t(WS_POPUP | WS_VISIBLE, u"Pages", 200, 200);
    HWND dialog = CreateDialogIndirectParamW(
        nullptr, t.Get(), nullptr,
        [](HWND d, UINT m, WPARAM, LPARAM lp) -> INT_PTR {
            if (m != WM_NOTIFY)
                return m == WM_INITDIALOG;
            // Every WM_NOTIFY structure begins with an NMHDR, so the code can be read without
            // knowing which control sent it. Codes are printed signed, since the common controls
            // number theirs downwards from zero.
            auto* nm = reinterpret_cast<NMHDR*>(lp);
            notes.push_back(std::to_string(static_cast<INT>(nm->code)));
            bool refuse = (nm->code == static_cast<UINT>(TCN_SELCHANGING) ||
                           nm->code == static_cast<UINT>(TVN_SELCHANGINGW)) &&
                          refusals > 0;
            if (refuse)
                --refusals;
            // A dialog procedure's return value says only that the message was handled. The answer
            // itself goes into DWLP_MSGRESULT, where TRUE refuses the change.
            SetWindowLongPtrW(d, DWLP_MSGRESULT, refuse ? TRUE : FALSE);
            return TRUE;
        },
        0);
    HWND tab = CreateWindowExW(0, WC_TABCONTROLW, u"", WS_CHILD | WS_VISIBLE, 0, 0, 280, 100,
                               dialog, reinterpret_cast<HMENU>(70), nullptr, nullptr);
    HWND tree = CreateWindowExW(0, WC_TREEVIEWW, u"", WS_CHILD | WS_VISIBLE, 0, 100, 200, 100,
                                dialog, reinterpret_cast<HMENU>(71), nullptr, nullptr);
    for (int i = 0; i < 3; ++i) {
        TCITEMW item{};
        item.mask = TCIF_TEXT | TCIF_PARAM;
        std::u16string text = u"Page";
        item.pszText = text.data();
        item.lParam = 500 + i;
        EXPECT_EQ(SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(i),
                               reinterpret_cast<LPARAM>(&item)),
                  i);
    }
    TVINSERTSTRUCTW ins{};
    ins.hParent = TVI_ROOT;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_PARAM;
    ins.item.lParam = 900;
    auto root = reinterpret_cast<HTREEITEM>(
        SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
    // The same structure is used again for the child: only the parent and the data change, giving
    // root 900 with child 901 under it.
    ins.hParent = root;
    ins.item.lParam = 901;
    SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins));
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 2);

    // Returns the previous selection: 0, as the first tab inserted became the current one.
    EXPECT_EQ(SendMessageW(tab, TCM_SETCURSEL, 1, 0), 0);
    EXPECT_TRUE(notes.empty()) << "TCM_SETCURSEL is silent";
    // One refusal is spent on the first "select 70 502": -552 (TCN_SELCHANGING) alone, and tab 1
    // stays current. The second try is allowed, giving -552 then -551 (TCN_SELCHANGE). The tree
    // choice adds -450 and -451, its changing and changed pair.
    refusals = 1;
    Play("select 70 502\nexpect 70 cursel 1\nselect 70 502\nexpect 70 data 502\nselect 71 "
         "901\nexpect 71 data 901");
    std::vector<std::string> want = {"-552", "-552", "-551", "-450", "-451"};
    EXPECT_EQ(notes, want);
    DestroyWindow(dialog);
}

} // namespace
} // namespace zelp::window_test

namespace zelp::window_test {
namespace {

TEST(WindowControls, StaticsAndScrollBarsKeepTheirState) {
    static std::vector<std::string> seen;
    seen.clear();
    TemplateBuilder t(WS_POPUP | WS_VISIBLE, u"Misc", 200, 200);
    t.Item(kStatic, 80, SS_BITMAP, u"", 5, 5, 40, 40)
        .Item(kStatic, 81, SS_LEFT | SS_NOTIFY, u"More", 5, 50)
        .Item(kScrollBar, 82, SBS_HORZ, u"", 5, 70, 100, 10);
    HWND dialog = CreateDialogIndirectParamW(
        nullptr, t.Get(), nullptr,
        [](HWND, UINT m, WPARAM wp, LPARAM) -> INT_PTR {
            if (m == WM_COMMAND)
                seen.push_back("command " + std::to_string(LOWORD(wp)) + " " +
                               std::to_string(HIWORD(wp)));
            if (m == WM_HSCROLL)
                seen.push_back("hscroll " + std::to_string(LOWORD(wp)) + " " +
                               std::to_string(HIWORD(wp)));
            if (m == WM_LBUTTONDOWN)
                seen.push_back("dialog click");
            return m == WM_INITDIALOG;
        },
        0);
    ASSERT_NE(dialog, nullptr);
    HWND picture = GetDlgItem(dialog, 80);
    // These image values are plain numbers in place of real bitmaps, as the test asks only what
    // STM_SETIMAGE stores and hands back. The first call returns 0 because no image was set
    // before.
    auto bitmap = reinterpret_cast<LPARAM>(reinterpret_cast<HBITMAP>(0x5150));
    EXPECT_EQ(SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, bitmap), 0);
    EXPECT_EQ(SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, 0x77), bitmap)
        << "the old image comes back";
    EXPECT_EQ(SendMessageW(picture, STM_SETIMAGE, IMAGE_ICON, 0x99), 0)
        << "a bitmap static takes no icon";
    // HTTRANSPARENT passes the mouse to the window below, which is why the script's click on 80
    // arrives as "dialog click" and its click on 81 as a command.
    EXPECT_EQ(SendMessageW(picture, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
    EXPECT_EQ(SendDlgItemMessageW(dialog, 81, WM_NCHITTEST, 0, 0), HTCLIENT)
        << "SS_NOTIFY takes the mouse";

    HWND bar = GetDlgItem(dialog, 82);
    // Range 0 to 100 with a page of 10: the highest position is 100 - 10 + 1 = 91, so the
    // requested 95 is cut to 91.
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 95, 0};
    EXPECT_EQ(SendMessageW(bar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info)), 91)
        << "the position stops where the page ends";
    // Returns the old position and leaves 5. The owner only records the scroll and never sets a
    // position, so the script must still find 5 after the thumb is dragged to 40.
    EXPECT_EQ(SendMessageW(bar, SBM_SETPOS, 5, TRUE), 91);
    INT low = 0, high = 0;
    SendMessageW(bar, SBM_GETRANGE, reinterpret_cast<WPARAM>(&low),
                 reinterpret_cast<LPARAM>(&high));
    EXPECT_EQ(high, 100);

    WindowScript script;
    std::string why;
    ASSERT_TRUE(
        ParseWindowScript("click 80\nclick 81\nscroll 82 THUMB 40\nexpect 82 pos 5", script, &why))
        << why;
    StartWindowScript(script);
    EXPECT_TRUE(PumpWindowScript()) << ::testing::PrintToString(WindowScriptFailures());
    StopWindowScript();
    std::vector<std::string> want = {"dialog click", "command 81 0", "hscroll 4 40", "hscroll 8 0"};
    EXPECT_EQ(seen, want) << "a scroll bar reports and leaves its position to its owner";
    DestroyWindow(dialog);
}

// A greyed control of every kind a page shows takes neither the focus nor
// a key: a script's focus is refused with the reason, the keys that follow
// change nothing and reach the owner as nothing; a control greyed while it
// holds the focus gives it up.
TEST(WindowControls, AGreyedControlTakesNoFocusAndNoKey) {
    static std::vector<std::string> seen;
    TemplateBuilder t(WS_POPUP | WS_VISIBLE, u"Greyed", 300, 200);
    t.Item(kButton, 10, BS_AUTOCHECKBOX | WS_TABSTOP, u"Duplex", 5, 5)
        .Item(kButton, 11, BS_AUTORADIOBUTTON | WS_GROUP, u"Portrait", 5, 20)
        .Item(kButton, 12, BS_AUTORADIOBUTTON, u"Landscape", 5, 35)
        .Item(kEdit, 30, ES_AUTOHSCROLL, u"150", 70, 5, 60, 12)
        .Item(kListBox, 40, LBS_NOTIFY | LBS_HASSTRINGS, u"", 70, 50, 60, 40)
        .Item(kComboBox, 41, CBS_DROPDOWNLIST, u"", 70, 95, 60, 14)
        .Item(kScrollBar, 50, SBS_VERT, u"", 140, 5, 10, 14);
    HWND dialog = CreateDialogIndirectParamW(
        nullptr, t.Get(), nullptr,
        [](HWND, UINT m, WPARAM wp, LPARAM) -> INT_PTR {
            const WORD code = HIWORD(wp);
            // Focus notifications are left out because the test moves the focus on purpose while a
            // control is live; any other command counts as the owner having heard of a key.
            if (m == WM_COMMAND && code != EN_SETFOCUS && code != EN_KILLFOCUS &&
                code != LBN_SETFOCUS && code != LBN_KILLFOCUS && code != CBN_SETFOCUS &&
                code != CBN_KILLFOCUS)
                seen.push_back("command " + std::to_string(LOWORD(wp)) + " " +
                               std::to_string(code));
            if (m == WM_VSCROLL)
                seen.push_back("vscroll " + std::to_string(LOWORD(wp)));
            return m == WM_INITDIALOG;
        },
        0);
    ASSERT_NE(dialog, nullptr);
    for (const char16_t* text : {u"One", u"Two", u"Three"}) {
        SendDlgItemMessageW(dialog, 40, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        SendDlgItemMessageW(dialog, 41, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    // The list, the combo box and the scroll bar start in the middle of their ranges, so a step
    // either way would show.
    SendDlgItemMessageW(dialog, 40, LB_SETCURSEL, 1, 0);
    SendDlgItemMessageW(dialog, 41, CB_SETCURSEL, 1, 0);
    CheckDlgButton(dialog, 11, BST_CHECKED);
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_POS, 0, 100, 0, 50, 0};
    SendDlgItemMessageW(dialog, 50, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));

    // What a person could change in each control.
    auto state = [&] {
        WCHAR text[32] = {};
        GetWindowTextW(GetDlgItem(dialog, 30), text, 32);
        std::string edit;
        for (INT i = 0; text[i] != 0; ++i)
            edit += static_cast<char>(text[i]); // digits only
        return std::to_string(IsDlgButtonChecked(dialog, 11)) +
               std::to_string(IsDlgButtonChecked(dialog, 12)) +
               std::to_string(IsDlgButtonChecked(dialog, 10)) + " " +
               std::to_string(SendDlgItemMessageW(dialog, 40, LB_GETCURSEL, 0, 0)) + " " +
               std::to_string(SendDlgItemMessageW(dialog, 41, CB_GETCURSEL, 0, 0)) + " " +
               std::to_string(SendDlgItemMessageW(dialog, 50, SBM_GETPOS, 0, 0)) + " " + edit;
    };
    // The sequence does not cancel itself out: a live list at index 1 would go to 2, 1, 0 and then
    // to the last item, 2. SPACE would toggle the check box, and BACK would shorten the edit's
    // text.
    const std::string keys = "key DOWN\nkey UP\nkey UP\nkey SPACE\nkey END\nkey BACK\n";
    const struct {
        const char* kind;
        int id;
    } cases[] = {{"check box", 10}, {"radio button", 12}, {"edit", 30},
                 {"list", 40},      {"combo box", 41},    {"spin", 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        HWND w = GetDlgItem(dialog, c.id);
        // With no window focused beforehand, a null GetFocus after the attempt shows that the
        // control refused.
        SetFocus(nullptr);
        EnableWindow(w, FALSE);
        const std::string before = state();
        seen.clear();

        SetFocus(w);
        EXPECT_EQ(GetFocus(), nullptr) << "a greyed control takes the focus";

        WindowScript script;
        std::string why;
        ASSERT_TRUE(ParseWindowScript("focus " + std::to_string(c.id) + "\n" + keys, script, &why))
            << why;
        StartWindowScript(script);
        // The script must fail, but on one point only: the refused focus line. The keys after it
        // go to no window and must not count as further failures.
        EXPECT_FALSE(PumpWindowScript()) << "a script reaches a greyed control";
        // Copied and the script stopped before the fatal check, so that leaving the test there
        // does not leave a script running.
        const auto failures = WindowScriptFailures();
        StopWindowScript();
        ASSERT_EQ(failures.size(), 1u) << ::testing::PrintToString(failures);
        EXPECT_NE(failures[0].find("greyed: it takes no focus"), std::string::npos) << failures[0];
        EXPECT_NE(GetFocus(), w);

        // Focused while it was live, then greyed: the keys reach nobody.
        EnableWindow(w, TRUE);
        SetFocus(w);
        ASSERT_EQ(GetFocus(), w);
        // Greying comes after the focus this time, so it is EnableWindow itself that must take the
        // focus away.
        EnableWindow(w, FALSE);
        EXPECT_EQ(GetFocus(), nullptr) << "a greyed control keeps the focus";
        Play(keys);

        EXPECT_EQ(state(), before) << "keys changed a greyed control";
        EXPECT_EQ(seen, std::vector<std::string>{}) << "the owner heard of a greyed control";
        EnableWindow(w, TRUE);
    }
    DestroyWindow(dialog);
}

} // namespace
} // namespace zelp::window_test

namespace zelp::window_test {
namespace {

// A row of tabs too wide for its control scrolls with two arrows at its
// right end, and a mouse click reaches every tab; tabs are as wide as their
// texts.
TEST(WindowControls, TabRowThatDoesNotFitScrollsAndEveryTabIsReachedByMouse) {
    // A tab row with its control's width in pixels, its number of tabs, and whether the row is
    // expected to be wider than the control.
    struct RowCase {
        LONG width;
        int tabs;
        bool scrolls;
    };
    const RowCase cases[] = {{600, 3, false}, {200, 9, true}, {320, 6, true}};
    for (const RowCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " px, " + std::to_string(c.tabs) + " tabs");
        HWND tab = CreateWindowExW(0, WC_TABCONTROLW, u"", WS_POPUP | WS_VISIBLE, 0, 0, c.width,
                                   100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(tab, nullptr);
        const std::u16string texts[] = {u"Presets", u"Basic", u"Covers and Marks"};
        for (int i = 0; i < c.tabs; ++i) {
            // A local copy, because pszText needs a writable buffer that lives until the message
            // returns.
            std::u16string text = texts[i % 3];
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = text.data();
            SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(i),
                         reinterpret_cast<LPARAM>(&item));
        }
        RECT a{}, b{}, last{};
        SendMessageW(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&a));
        SendMessageW(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&b));
        EXPECT_GT(a.right - a.left, b.right - b.left) << "\"Presets\" is wider than \"Basic\"";
        EXPECT_EQ(b.left, a.right);
        SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(c.tabs - 1),
                     reinterpret_cast<LPARAM>(&last));
        // Nothing has scrolled yet, so the last tab's right edge is the full width of the row.
        EXPECT_EQ(last.right > c.width, c.scrolls);
        // The two arrows take the last 32 pixels, 16 each. At width 200, tabs must end by 168, the
        // left arrow is clicked at 176 and the right one at 192.
        const LONG limit = c.scrolls ? c.width - 32 : c.width;
        for (int i = 0; i < c.tabs; ++i) {
            RECT r{};
            // the right arrow until the tab is in sight, then the tab
            for (int tries = 0; tries < c.tabs; ++tries) {
                SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(i),
                             reinterpret_cast<LPARAM>(&r));
                if (r.left >= 0 && r.right <= limit)
                    break;
                SendMessageW(tab, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.width - 8, 8));
            }
            ASSERT_GE(r.left, 0) << "tab " << i;
            ASSERT_LE(r.right, limit) << "tab " << i;
            SendMessageW(tab, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((r.left + r.right) / 2, 8));
            EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), i);
        }
        if (c.scrolls) {
            // the left arrow brings the first tab back into sight
            for (int i = 0; i < c.tabs; ++i)
                SendMessageW(tab, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.width - 24, 8));
            SendMessageW(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&a));
            EXPECT_EQ(a.left, 0);
            // selecting a tab by message scrolls it into sight as well
            SendMessageW(tab, TCM_SETCURSEL, static_cast<WPARAM>(c.tabs - 1), 0);
            SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(c.tabs - 1),
                         reinterpret_cast<LPARAM>(&last));
            EXPECT_LE(last.right, limit);
        }
        DestroyWindow(tab);
    }
}

} // namespace
} // namespace zelp::window_test
