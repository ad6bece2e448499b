// Dialogs: templates read from bytes, modal loops that nest, EndDialog's
// value, DWLP_MSGRESULT, message boxes answered by the script, and the
// script reader.
#include "tests/window/window_fixture.h"

#include "platform/user/window_template.h"

namespace zelp::window_test {
namespace window_dialog_test {
namespace {

// Runs dialogs built from in-memory templates and checks what comes back: EndDialog values,
// message results, script answers, and the parsed form of templates and scripts. A test that needs
// input parses a script text and starts it; the steps are played later, by a modal loop or by
// PumpWindowScript. The script, its failures and the window log are shared by the tests, so a test
// clears the log before counting on its contents and stops the script when done. The dialog
// procedures are lambdas without captures, as a plain function pointer requires, so file-level
// variables carry what they share with the test body.
bool Played(const std::string& text) {
    WindowScript script;
    std::string why;
    if (!ParseWindowScript(text, script, &why)) {
        // A fatal ASSERT needs a function returning void, so the failure is recorded here and
        // callers wrap the call in ASSERT_TRUE to stop the test.
        ADD_FAILURE() << why;
        return false;
    }
    StartWindowScript(script);
    return true;
}

// Filled by the dialog procedure and read after the modal loop has ended; it outlives a test, so
// the test clears it first.
std::vector<std::string> gOrder;

TEST(WindowDialogs, EndDialogValueAndPostedMessagesInOrder) {
    TemplateBuilder t(WS_POPUP, u"Wait");
    StopWindowScript();
    gOrder.clear();
    // The last argument, 99, arrives as the LPARAM of WM_INITDIALOG, and the call returns only
    // once EndDialog has been called, with the value given there.
    INT_PTR r = DialogBoxIndirectParamW(
        nullptr, t.Get(), nullptr,
        [](HWND d, UINT m, WPARAM wp, LPARAM lp) -> INT_PTR {
            if (m == WM_INITDIALOG) {
                EXPECT_EQ(lp, 99);
                // Posted, not sent: WM_INITDIALOG returns first, and the modal loop then takes the
                // three messages from the queue in the order they went in.
                for (UINT i = 1; i <= 3; ++i)
                    PostMessageW(d, WM_APP + i, 0, 0);
                return TRUE;
            }
            if (m >= WM_APP + 1 && m <= WM_APP + 3) {
                gOrder.push_back(std::to_string(m - WM_APP));
                MSG peek;
                if (m == WM_APP + 1) {
                    // Message 1 has already left the queue while it is handled, so 2 is the next
                    // in range. PM_NOREMOVE leaves it there; removing it would make gOrder "1",
                    // "3".
                    EXPECT_TRUE(PeekMessageW(&peek, d, WM_APP, WM_APP + 10, PM_NOREMOVE));
                    EXPECT_EQ(peek.message, WM_APP + 2) << "PM_NOREMOVE sees what comes next";
                }
                // Ending at the last message lets all three be recorded before the loop stops.
                if (m == WM_APP + 3)
                    EndDialog(d, 4711);
                (void)wp;
                return TRUE;
            }
            return FALSE;
        },
        99);
    EXPECT_EQ(r, 4711);
    EXPECT_EQ(gOrder, (std::vector<std::string>{"1", "2", "3"}));
}

// The outer procedure cannot capture the inner template, so it finds it here; the test sets it
// before the outer dialog starts.
LPCDLGTEMPLATEW gInner = nullptr;

TEST(WindowDialogs, MessageBoxInsideModalInsideModal) {
    TemplateBuilder outer(WS_POPUP | WS_CAPTION, u"Outer");
    outer.Item(kButton, 100, BS_PUSHBUTTON, u"Open", 5, 5);
    TemplateBuilder inner(WS_POPUP | WS_CAPTION, u"Inner");
    inner.Item(kButton, 200, BS_PUSHBUTTON, u"Reset", 5, 5);
    gInner = inner.Get();
    ClearWindowLog();
    // One script drives all three levels: the first click opens Inner, "self" then means that
    // dialog, the second click opens the message box, and the answer matches on "Sure", a part of
    // the box's text.
    ASSERT_TRUE(Played("click 100\nexpect self text Inner\nclick 200\nanswer \"Sure\" YES"));
    INT_PTR r = DialogBoxIndirectParamW(
        nullptr, outer.Get(), nullptr,
        [](HWND d, UINT m, WPARAM wp, LPARAM) -> INT_PTR {
            if (m == WM_COMMAND && LOWORD(wp) == 100) {
                INT_PTR got = DialogBoxIndirectParamW(
                    nullptr, gInner, d,
                    [](HWND in, UINT mm, WPARAM w2, LPARAM) -> INT_PTR {
                        if (mm == WM_COMMAND && LOWORD(w2) == 200) {
                            // The outer dialog was passed as the parent, which makes it the owner
                            // that stays disabled while the inner loop runs.
                            EXPECT_FALSE(IsWindowEnabled(GetWindow(in, GW_OWNER)))
                                << "the owner waits";
                            // The message box runs to its end before EndDialog is called, so its
                            // answer becomes the inner dialog's result.
                            EndDialog(in, MessageBoxW(in, u"Sure to reset the settings?",
                                                      u"Printer", MB_YESNO | MB_ICONQUESTION));
                            return TRUE;
                        }
                        return mm == WM_INITDIALOG;
                    },
                    0);
                EXPECT_TRUE(IsWindowEnabled(d)) << "enabled again when the inner dialog ends";
                // Adding 1000 shows that the value passed through both dialogs: IDYES is 6, so the
                // outer call returns 1006.
                EndDialog(d, 1000 + got);
                return TRUE;
            }
            return m == WM_INITDIALOG;
        },
        0);
    EXPECT_EQ(r, 1000 + IDYES);
    EXPECT_TRUE(WindowScriptFailures().empty()) << ::testing::PrintToString(WindowScriptFailures());
    auto log = WindowLog();
    ASSERT_EQ(log.size(), 1u) << ::testing::PrintToString(log);
    // 0x24 is MB_YESNO (0x04) together with MB_ICONQUESTION (0x20).
    EXPECT_EQ(log[0], "message box \"Printer\": \"Sure to reset the settings?\" [0x24] -> yes");
    StopWindowScript();
}

TEST(WindowDialogs, WithNothingToPlayBoxesTakeTheirCancelOrDefaultAnswer) {
    StopWindowScript();
    struct Row {
        UINT type;
        INT answer;
    };
    // A box with a Cancel button answers IDCANCEL; the others answer their default button.
    // MB_YESNO alone defaults to Yes, and MB_DEFBUTTON2 moves the default to No.
    for (Row row :
         {Row{MB_OK, IDOK}, Row{MB_OKCANCEL, IDCANCEL}, Row{MB_YESNO | MB_DEFBUTTON2, IDNO},
          Row{MB_YESNO, IDYES}, Row{MB_RETRYCANCEL, IDCANCEL}}) {
        EXPECT_EQ(MessageBoxW(nullptr, u"Paper out", nullptr, row.type), row.answer) << row.type;
    }
    ClearWindowLog();
    // The quoted text is looked for in the message, not in the caption: "Paper" is found in "Paper
    // out", so Retry is given instead of the cancel answer.
    ASSERT_TRUE(Played("answer \"Paper\" RETRY"));
    EXPECT_EQ(MessageBoxW(nullptr, u"Paper out", u"Tray", MB_RETRYCANCEL), IDRETRY);
    // "Toner" does not occur in the message. The box still returns, with its ordinary answer, and
    // the mismatch is kept as a failure with the script line it came from.
    ASSERT_TRUE(Played("answer \"Toner\" OK"));
    EXPECT_EQ(MessageBoxW(nullptr, u"Paper out", u"Tray", MB_OK), IDOK);
    ASSERT_EQ(WindowScriptFailures().size(), 1u);
    EXPECT_EQ(WindowScriptFailures()[0], "line 1: the message box says \"Paper out\"");
    StopWindowScript();
    MessageBeep(MB_ICONWARNING);
    WinHelpW(nullptr, u"ZELP.HLP", HELP_CONTEXT, 1203);
    auto log = WindowLog();
    // Message boxes write to the log as well, so only the last two entries are compared, those of
    // the beep and the help call.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "beep 0x30");
    // HELP_CONTEXT is 1, logged in hexadecimal, while the data is logged in decimal.
    EXPECT_EQ(log.back(), "help \"ZELP.HLP\" command 0x1 data 1203");
}

TEST(WindowDialogs, MessageResultAnswersForTheDialogProcedure) {
    TemplateBuilder t(WS_POPUP, u"Page");
    HWND dialog = CreateDialogIndirectParamW(
        nullptr, t.Get(), nullptr,
        [](HWND d, UINT m, WPARAM wp, LPARAM) -> INT_PTR {
            if (m == WM_NOTIFY && wp == 1) {
                // For most messages TRUE only says "handled"; what SendMessageW returns is the
                // value stored in DWLP_MSGRESULT, here 77.
                SetWindowLongPtrW(d, DWLP_MSGRESULT, 77);
                return TRUE;
            }
            // The WM_CTLCOLOR messages are an exception to that rule: the procedure's own return
            // value, normally a brush, goes straight to the sender.
            if (m == WM_CTLCOLORSTATIC)
                return 0x55;
            if (m == WM_APP) {
                // The stored 5 must not reach the sender, because FALSE says the message was not
                // handled; the expected answer is 0.
                SetWindowLongPtrW(d, DWLP_MSGRESULT, 5);
                return FALSE;
            }
            return m == WM_INITDIALOG;
        },
        0);
    ASSERT_NE(dialog, nullptr);
    NMHDR nm{};
    EXPECT_EQ(SendMessageW(dialog, WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&nm)), 77);
    EXPECT_EQ(SendMessageW(dialog, WM_CTLCOLORSTATIC, 0, 0), 0x55)
        << "returned as the procedure returns it";
    EXPECT_EQ(SendMessageW(dialog, WM_APP, 0, 0), 0) << "FALSE leaves the message to the default";
    // DWLP_USER belongs to the application: it starts at zero and keeps what is put there.
    EXPECT_EQ(GetWindowLongPtrW(dialog, DWLP_USER), 0);
    SetWindowLongPtrW(dialog, DWLP_USER, 0x1234);
    EXPECT_EQ(GetWindowLongPtrW(dialog, DWLP_USER), 0x1234);
    DestroyWindow(dialog);

    // A dialog without a procedure is made all the same.
    HWND plain = CreateDialogIndirectParamW(nullptr, t.Get(), nullptr, nullptr, 0);
    ASSERT_NE(plain, nullptr);
    // With no procedure to handle it, the same notification that gave 77 above gives 0.
    EXPECT_EQ(SendMessageW(plain, WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&nm)), 0);
    DestroyWindow(plain);
}

TEST(WindowDialogs, StalledModalLoopClosesWithCancel) {
    StopWindowScript();
    ClearWindowLog();
    TemplateBuilder t(WS_POPUP, u"Idle");
    t.Item(kButton, IDCANCEL, BS_PUSHBUTTON, u"Cancel", 5, 5);
    // There is no procedure and no script, so nothing could ever call EndDialog. The loop ends
    // itself with IDCANCEL instead of hanging, and the log names the dialog by its title.
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.Get(), nullptr, nullptr, 0), IDCANCEL);
    ASSERT_FALSE(WindowLog().empty());
    EXPECT_EQ(WindowLog().back(),
              "nothing left to play in \"Idle\": it closes with its cancel answer");
    // The script's "end" step closes a dialog with a value of its own, so 17 comes back although
    // no procedure exists.
    ASSERT_TRUE(Played("end 17"));
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.Get(), nullptr, nullptr, 0), 17);
    StopWindowScript();
}

TEST(WindowDialogs, TemplatesReadInBothLayouts) {
    TemplateBuilder classic(WS_POPUP | WS_CAPTION, u"Title");
    // The class is given as an ordinal and the numbers after the text are the position and size;
    // the second item leaves its size to the builder's defaults.
    classic.Item(kEdit, 7, ES_PASSWORD, u"pw", 1, 2, 3, 4).Item(kStatic, 8, SS_LEFT, u"x", 5, 6);
    DialogSpec spec;
    std::string why;
    ASSERT_TRUE(ReadDialogTemplate(classic.Bytes().data(), classic.Bytes().size(), spec, &why))
        << why;
    EXPECT_FALSE(spec.extended);
    EXPECT_EQ(spec.title, u"Title");
    EXPECT_EQ(spec.typeface, u"MS Shell Dlg");
    ASSERT_EQ(spec.items.size(), 2u);
    EXPECT_EQ(spec.items[0].id, 7u);
    EXPECT_TRUE(spec.items[0].className.isOrdinal);
    EXPECT_EQ(spec.items[0].className.ordinal, kEdit);
    EXPECT_EQ(spec.items[0].title.text, u"pw");
    EXPECT_EQ(spec.items[1].x, 5);

    // DLGTEMPLATEEX: version 1, signature 0xFFFF, help id, ex style, style,
    // count, rectangle, menu, class, title, font (size, weight, italic,
    // charset, face); an item with help id, 32-bit id, a class named by
    // text, a title by ordinal and two bytes of creation data.
    std::vector<BYTE> ex = {1,    0, 0xFF, 0xFF, 9, 0, 0,    0,  0, 0,  0,   0, 0x40, 0, 0,
                            0x80, 1, 0,    0,    0, 0, 0,    50, 0, 20, 0,   0, 0,    0, 0,
                            'T',  0, 0,    0,    8, 0, 0x90, 1,  0, 1,  'F', 0, 0,    0};
    // Items start on a four-byte boundary. The header above is 44 bytes long, so nothing is added
    // now, but the loop keeps the rule if its strings change length.
    while (ex.size() % 4 != 0)
        ex.push_back(0);
    std::vector<BYTE> item = {3,   0, 0, 0,  0,    0,    0,    0,    0,    0, 0,    0x50, 1,
                              0,   2, 0, 30, 0,    10,   0,    0x10, 0x27, 1, 0,    'B',  0,
                              'u', 0, 0, 0,  0xFF, 0xFF, 0x64, 0,    2,    0, 0xAB, 0xCD};
    ex.insert(ex.end(), item.begin(), item.end());
    // The spec still holds the two items of the classic template; the count of one below shows
    // that a read replaces old contents instead of adding to them.
    ASSERT_TRUE(ReadDialogTemplate(ex.data(), ex.size(), spec, &why)) << why;
    EXPECT_TRUE(spec.extended);
    EXPECT_EQ(spec.helpId, 9u);
    EXPECT_EQ(spec.weight, 400);
    EXPECT_EQ(spec.charset, 1);
    EXPECT_EQ(spec.title, u"T");
    ASSERT_EQ(spec.items.size(), 1u);
    EXPECT_EQ(spec.items[0].helpId, 3u);
    // The id is larger than 0xFFFF, so it would come out wrong if it were read as the 16-bit id of
    // the classic layout.
    EXPECT_EQ(spec.items[0].id, 0x12710u);
    EXPECT_EQ(spec.items[0].className.text, u"Bu");
    EXPECT_EQ(spec.items[0].title.ordinal, 0x64);
    EXPECT_EQ(spec.items[0].creationData, (std::vector<BYTE>{0xAB, 0xCD}));

    // Every shorter cut fails with a reason and reads nothing past its end.
    for (size_t n = 0; n < ex.size(); ++n) {
        // Each cut is a separate copy of exactly n bytes, from none at all up to all but the last,
        // which is the final byte of the creation data.
        std::vector<BYTE> cut(ex.begin(), ex.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(ReadDialogTemplate(cut.data(), cut.size(), spec, &why)) << n;
        EXPECT_NE(why.find("template ends inside"), std::string::npos) << why;
    }
}

TEST(WindowScripts, ReaderReportsLineAndReason) {
    struct Row {
        const char* text;
        const char* why;
    };
    const Row rows[] = {
        {"click 10\njump 4", "line 2: unknown action 'jump'"},
        {"# comment\n\ntype 30 \"abc", "line 3: unterminated quote"},
        {"click", "line 1: click takes 1 argument"},
        {"click ten", "line 1: bad target 'ten'"},
        {"select 40 many", "line 1: bad item data 'many'"},
        {"key PAUSE", "line 1: unknown key 'PAUSE'"},
        {"scroll 50 THUMB", "line 1: THUMB and only THUMB takes a position"},
        {"scroll 50 LINEUP 3", "line 1: THUMB and only THUMB takes a position"},
        {"answer \"x\" MAYBE", "line 1: unknown answer 'MAYBE'"},
        {"expect 10 colour 1", "line 1: unknown property 'colour'"},
        {"expect 10 checked", "line 1: checked needs a value"},
        {"expect 10 focus 1", "line 1: focus takes no value"},
        {"dump now", "line 1: dump takes 0 arguments"},
        {"type 30 \"a\"b", "line 1: text after a closing quote"},
    };
    for (const auto& row : rows) {
        WindowScript script;
        std::string why;
        EXPECT_FALSE(ParseWindowScript(row.text, script, &why)) << row.text;
        EXPECT_EQ(why, row.why) << row.text;
    }
    WindowScript script;
    std::string why;
    // The accepted text mixes CRLF and LF ends, blanks around a step, a step without arguments and
    // escaped quotes.
    ASSERT_TRUE(ParseWindowScript(
        "click IDOK\r\n  select 40/41 0x10 \n f1\nexpect self text \"A \\\"B\\\"\"\n", script,
        &why))
        << why;
    ASSERT_EQ(script.steps.size(), 4u);
    EXPECT_EQ(script.steps[1].line, 2);
    // The arguments leave out the action word and stay as text; "0x10" is not turned into a number
    // here.
    EXPECT_EQ(script.steps[1].args, (std::vector<std::string>{"40/41", "0x10"}));
    EXPECT_EQ(script.steps[3].args[2], "A \"B\"");
}

TEST(WindowScripts, ExpectAndDumpReadTheTreeBack) {
    TemplateBuilder t(WS_POPUP | WS_VISIBLE, u"Tree");
    t.Item(kButton, 10, BS_AUTOCHECKBOX, u"Duplex", 5, 5).Item(kEdit, 30, 0, u"", 5, 25, 60, 12);
    HWND dialog = CreateDialogIndirectParamW(nullptr, t.Get(), nullptr, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    ClearWindowLog();
    ASSERT_TRUE(Played(
        "click 10\nexpect 10 checked 1\nexpect 10 checked 0\ntype 30 \"A4\"\nexpect 30 text A4\n"
        "expect 30 focus\nexpect 99 visible 1\ndump"));
    EXPECT_FALSE(PumpWindowScript());
    auto failures = WindowScriptFailures();
    std::vector<std::string> want = {"line 3: expect 10 checked 0: is 1", "line 7: no window 99"};
    EXPECT_EQ(failures, want);
    auto log = WindowLog();
    ASSERT_FALSE(log.empty());
    // The dump gives class, id and text for each window, children indented by two blanks. The edit
    // control has the focus because the script typed into it.
    EXPECT_EQ(log.back(), "dump at line 8:\n#32770 0 \"Tree\"\n  Button 10 \"Duplex\" checked=1\n  "
                          "Edit 30 \"A4\" focus\n");
    StopWindowScript();
    DestroyWindow(dialog);
}

} // namespace
} // namespace window_dialog_test
} // namespace zelp::window_test
