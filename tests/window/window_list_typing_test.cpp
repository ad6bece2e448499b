// A character typed into a list box or a drop-down list picks the next
// entry that begins with it, letter case aside, going round to the top; the
// same letter typed again goes on to the next such entry.  The parent hears
// of each pick as of a user's choice.  A list whose entries hold no text
// (owner-drawn without strings) and a letter no entry begins with pick
// nothing.
#include "tests/window/window_fixture.h"

namespace zelp::window_test {
namespace window_list_typing_test {
namespace {

constexpr WORD kList = 40;
constexpr WORD kCombo = 41;
constexpr WORD kPictures = 42;

// The entries of both lists, in this order.
const char16_t* const kEntries[] = {u"Letter", u"A4", u"legal", u"A3", u"Ledger", u"B5", u"封筒"};

std::vector<std::string> gHeard;

INT_PTR Parent(HWND dialog, UINT m, WPARAM wp, LPARAM) {
    if (m == WM_INITDIALOG) {
        for (const char16_t* entry : kEntries) {
            SendDlgItemMessageW(dialog, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
            SendDlgItemMessageW(dialog, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
        }
        for (LPARAM data = 1; data <= 3; ++data)
            SendDlgItemMessageW(dialog, kPictures, LB_ADDSTRING, 0, data);
        return FALSE;
    }
    if (m == WM_COMMAND && (HIWORD(wp) == LBN_SELCHANGE || HIWORD(wp) == CBN_SELCHANGE))
        gHeard.push_back(std::to_string(LOWORD(wp)));
    if (m == WM_DRAWITEM || m == WM_MEASUREITEM)
        return TRUE;
    return FALSE;
}

HWND MakeDialog() {
    TemplateBuilder t(WS_POPUP | WS_VISIBLE | WS_CAPTION, u"Paper", 200, 160);
    t.Item(kListBox, kList, LBS_NOTIFY | WS_TABSTOP, u"", 5, 5, 80, 60)
        .Item(kComboBox, kCombo, CBS_DROPDOWNLIST | WS_TABSTOP, u"", 100, 5, 80, 14)
        .Item(kListBox, kPictures, LBS_NOTIFY | LBS_OWNERDRAWFIXED | WS_TABSTOP, u"", 5, 80, 80,
              40);
    HWND dialog = CreateDialogIndirectParamW(nullptr, t.Get(), nullptr, Parent, 0);
    EXPECT_NE(dialog, nullptr);
    return dialog;
}

void Play(const std::string& text) {
    WindowScript script;
    std::string why;
    ASSERT_TRUE(ParseWindowScript(text, script, &why)) << why;
    StartWindowScript(script);
    EXPECT_TRUE(PumpWindowScript()) << ::testing::PrintToString(WindowScriptFailures());
    StopWindowScript();
}

LRESULT Current(HWND dialog, WORD id) {
    return SendDlgItemMessageW(dialog, id, id == kCombo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
}

struct Typing {
    const char* name;
    LRESULT from;                  // the entry chosen before (-1: none)
    std::vector<const char*> keys; // the characters typed, one key each
    std::vector<LRESULT> at;       // the entry chosen after each key
};

// clang-format off
const Typing kTypings[] = {
    {"a letter picks the first entry it begins", -1, {"a"}, {1}},
    {"the same letter again goes on, then round to the top", 1, {"a", "a", "a"}, {3, 1, 3}},
    {"letter case does not matter", 0, {"L"}, {2}},
    {"the entry after the current one comes first", 2, {"l"}, {4}},
    {"from the last of a letter round to its first", 4, {"l"}, {0}},
    {"a letter no entry begins picks nothing", 3, {"z"}, {3}},
    {"another letter picks its own entry", 0, {"b"}, {5}},
    {"a Japanese character picks the entry it begins", 0, {"封"}, {6}},
};
// clang-format on

TEST(WindowListTyping, ACharacterPicksTheNextEntryItBegins) {
    for (const WORD id : {kList, kCombo}) {
        for (const Typing& c : kTypings) {
            SCOPED_TRACE(std::string(id == kList ? "list box: " : "drop-down list: ") + c.name);
            HWND dialog = MakeDialog();
            SendDlgItemMessageW(dialog, id, id == kCombo ? CB_SETCURSEL : LB_SETCURSEL,
                                static_cast<WPARAM>(c.from), 0);
            Play("focus " + std::to_string(id) + "\n");
            gHeard.clear();
            std::vector<LRESULT> at;
            std::size_t picks = 0;
            LRESULT before = c.from;
            for (const char* key : c.keys) {
                Play("type " + std::to_string(id) + " \"" + key + "\"\n");
                at.push_back(Current(dialog, id));
                picks += at.back() != before ? 1 : 0;
                before = at.back();
            }
            EXPECT_EQ(at, c.at);
            EXPECT_EQ(gHeard, std::vector<std::string>(picks, std::to_string(id)))
                << "the parent hears of each pick, and of nothing else";
            DestroyWindow(dialog);
        }
    }
}

TEST(WindowListTyping, AListWithoutTextPicksNothing) {
    HWND dialog = MakeDialog();
    SendDlgItemMessageW(dialog, kPictures, LB_SETCURSEL, 0, 0);
    gHeard.clear();
    Play("type 42 \"a\"\n");
    EXPECT_EQ(Current(dialog, kPictures), 0);
    EXPECT_TRUE(gHeard.empty());
    DestroyWindow(dialog);
}

} // namespace
} // namespace window_list_typing_test
} // namespace zelp::window_test
