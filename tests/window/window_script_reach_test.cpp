// A script plays a person: a greyed or hidden list, drop-down list or edit
// takes no pick and no text from it.  The step fails, saying why, and the
// control and its parent are left as they were; the same control shown and
// not greyed takes the step.
#include "tests/window/window_fixture.h"

namespace zelp::window_test {
namespace window_script_reach_test {
namespace {

constexpr WORD kList = 50;
constexpr WORD kCombo = 51;
constexpr WORD kText = 52;
constexpr LPARAM kFirstData = 7;
constexpr LPARAM kSecondData = 8;

std::vector<std::string> gHeard;

INT_PTR Parent(HWND dialog, UINT m, WPARAM wp, LPARAM) {
    if (m == WM_INITDIALOG) {
        for (const LPARAM data : {kFirstData, kSecondData}) {
            const auto at = static_cast<WPARAM>(
                SendDlgItemMessageW(dialog, kList, LB_ADDSTRING, 0, LPARAM(u"entry")));
            SendDlgItemMessageW(dialog, kList, LB_SETITEMDATA, at, data);
            const auto in = static_cast<WPARAM>(
                SendDlgItemMessageW(dialog, kCombo, CB_ADDSTRING, 0, LPARAM(u"entry")));
            SendDlgItemMessageW(dialog, kCombo, CB_SETITEMDATA, in, data);
        }
        SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, 0, 0);
        SendDlgItemMessageW(dialog, kCombo, CB_SETCURSEL, 0, 0);
        return FALSE;
    }
    if (m == WM_COMMAND &&
        (HIWORD(wp) == LBN_SELCHANGE || HIWORD(wp) == CBN_SELCHANGE || HIWORD(wp) == EN_CHANGE))
        gHeard.push_back(std::to_string(LOWORD(wp)));
    return FALSE;
}

HWND MakeDialog() {
    TemplateBuilder t(WS_POPUP | WS_VISIBLE | WS_CAPTION, u"Reach", 200, 120);
    t.Item(kListBox, kList, LBS_NOTIFY | WS_TABSTOP, u"", 5, 5, 80, 40)
        .Item(kComboBox, kCombo, CBS_DROPDOWNLIST | WS_TABSTOP, u"", 100, 5, 80, 40)
        .Item(kEdit, kText, ES_AUTOHSCROLL | WS_TABSTOP, u"", 5, 60, 80, 14);
    HWND dialog = CreateDialogIndirectParamW(nullptr, t.Get(), nullptr, Parent, 0);
    EXPECT_NE(dialog, nullptr);
    return dialog;
}

std::vector<std::string> Play(const std::string& text) {
    WindowScript script;
    std::string why;
    EXPECT_TRUE(ParseWindowScript(text, script, &why)) << why;
    StartWindowScript(script);
    PumpWindowScript();
    std::vector<std::string> failures = WindowScriptFailures();
    StopWindowScript();
    return failures;
}

// What a control shows: a list's chosen entry's data, an edit's text.
std::string Shown(HWND dialog, WORD id) {
    if (id == kText) {
        WCHAR text[64] = {};
        GetDlgItemTextW(dialog, id, text, 64);
        return std::to_string(lstrlenW(text));
    }
    const UINT cur = id == kList ? LB_GETCURSEL : CB_GETCURSEL;
    const UINT data = id == kList ? LB_GETITEMDATA : CB_GETITEMDATA;
    const auto at = static_cast<WPARAM>(SendDlgItemMessageW(dialog, id, cur, 0, 0));
    return std::to_string(SendDlgItemMessageW(dialog, id, data, at, 0));
}

struct Reach {
    const char* how;    // greyed, hidden or shown
    const char* reason; // the failure's reason ("" for none)
};

const Reach kReaches[] = {
    {"greyed", "is greyed"},
    {"hidden", "is hidden"},
    {"shown", ""},
};

TEST(WindowScriptReach, AGreyedOrHiddenControlTakesNoPickAndNoText) {
    struct Step {
        WORD id;
        std::string step;
    };
    const Step kSteps[] = {
        {kList, "select 50 " + std::to_string(kSecondData)},
        {kCombo, "select 51 " + std::to_string(kSecondData)},
        {kText, "type 52 \"abc\""},
        {kText, "paste 52 \"abc\""},
    };
    for (const Reach& r : kReaches) {
        for (const Step& s : kSteps) {
            SCOPED_TRACE(std::string(r.how) + ": " + s.step);
            HWND dialog = MakeDialog();
            HWND control = GetDlgItem(dialog, s.id);
            if (std::string(r.how) == "greyed")
                EnableWindow(control, FALSE);
            if (std::string(r.how) == "hidden")
                ShowWindow(control, SW_HIDE);
            const std::string before = Shown(dialog, s.id);
            gHeard.clear();
            const std::vector<std::string> failures = Play(s.step + "\n");
            if (*r.reason == 0) {
                EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
                EXPECT_NE(Shown(dialog, s.id), before);
                EXPECT_FALSE(gHeard.empty());
            } else {
                EXPECT_EQ(failures.size(), 1u);
                EXPECT_TRUE(!failures.empty() && failures[0].find(r.reason) != std::string::npos)
                    << ::testing::PrintToString(failures);
                EXPECT_EQ(Shown(dialog, s.id), before);
                EXPECT_TRUE(gHeard.empty()) << ::testing::PrintToString(gHeard);
            }
            DestroyWindow(dialog);
        }
    }
}

} // namespace
} // namespace window_script_reach_test
} // namespace zelp::window_test
