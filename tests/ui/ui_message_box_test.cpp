#include "build_paths.h"
#include "platform/kernel/utf.h"
#include "platform/user/window.h"
#include "tests/support/resource_module.h"
#include "tests/ui/ui_fixture.h"
#include "uicommon/ui_message_box.h"
#include "uicommon/ui_strings.h"

#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace zelp::ui_test;
using zelp::platform::ClearWindowLog;
using zelp::platform::WindowLog;

namespace ui_message_box_test {

namespace {

// Strings of the module the tests build, at ids of the string tables (an id
// no table has is no string: it loads empty).
constexpr WORD kCopies = 10002, kFile = 10003, kPlain = 10005, kCaption = 10007, kValue = 10008,
               kLong = 10010;

std::string Module() {
    zelp::test::ResourceModuleBuilder b;
    b.AddString(kCopies, u"Copies %d, %d and %d.");
    b.AddString(kFile, u"The file %s cannot be used.");
    b.AddString(kPlain, u"Plain text.");
    b.AddString(kCaption, u"Caption");
    b.AddString(kValue, u"Value %d.");
    b.AddString(kLong, std::u16string(1023, u'x'));
    return b.Bytes();
}

// Plays a script that answers every box with `button`.
void AnswerWith(const char* button) {
    zelp::platform::WindowScript script;
    std::string why;
    ASSERT_TRUE(zelp::platform::ParseWindowScript(
        std::string("answer \"\" ") + button + "\nanswer \"\" " + button + "\n", script, &why))
        << why;
    zelp::platform::StartWindowScript(script);
}

// The id of one of the strings above.
std::optional<TextId> Id(WORD number) {
    return TextIdFromNumber(number);
}

const WORD kNumbers[9] = {10, 20, 30, 40, 50, 60, 70, 80, 90};

} // namespace

TEST_F(UiTest, ComposerTable) {
    UseModuleBytes(Module());
    struct Case {
        const char* what;
        MessageBoxRequest request;
        INT result;
        const char* log; // null: no box
    } cases[] = {
        {"numbers in order",
         {Id(kCopies), std::nullopt, 48, MB_OK, nullptr, 2, 3, kNumbers, nullptr},
         IDOK,
         "message box \"ZELP Sample 186\": \"Copies 10, 20 and 30.\" [0x30] -> ok"},
        {"a count above eight formats the first value only",
         {Id(kCopies), std::nullopt, 48, MB_OK, nullptr, 2, 9, kNumbers, nullptr},
         IDOK,
         "message box \"ZELP Sample 186\": \"Copies 10,  and .\" [0x30] -> ok"},
        {"number count 0",
         {Id(kValue), std::nullopt, 48, MB_OK, nullptr, 2, 0, kNumbers, nullptr},
         0,
         nullptr},
        {"inserts without a kind",
         {Id(kValue), std::nullopt, 48, MB_OK, nullptr, 0, 1, kNumbers, nullptr},
         0,
         nullptr},
        {"text insert",
         {Id(kFile), Id(kCaption), 64, MB_OKCANCEL, nullptr, 1, 0, u"a.bmp", nullptr},
         IDOK,
         "message box \"Caption\": \"The file a.bmp cannot be used.\" [0x41] -> ok"},
        {"prefix and suffix",
         {Id(kPlain), std::nullopt, 48, MB_OK, u"Before", 1, 0, nullptr, u"After"},
         IDOK,
         "message box \"ZELP Sample 186\": \"Before\r\n\r\nPlain text.\r\n\r\nAfter\r\n\r\n\" "
         "[0x30] -> ok"},
        {"unknown string",
         {TextIdFromNumber(999), std::nullopt, 48, MB_OK, nullptr, 1, 0, nullptr, nullptr},
         IDOK,
         "message box \"ZELP Sample 186\": \"\" [0x30] -> ok"},
    };
    for (const Case& c : cases) {
        ClearWindowLog();
        AnswerWith("OK");
        EXPECT_EQ(UiComposeMessageBox(ctx, &c.request, nullptr), c.result) << c.what;
        const std::vector<std::string> log = WindowLog();
        if (c.log == nullptr) {
            EXPECT_TRUE(log.empty()) << c.what;
        } else {
            ASSERT_EQ(log.size(), 1u) << c.what;
            EXPECT_EQ(log[0], c.log) << c.what;
        }
        zelp::platform::StopWindowScript();
    }
    EXPECT_EQ(UiComposeMessageBox(ctx, nullptr, nullptr), 0);
}

TEST_F(UiTest, WrappersAskAndAnswer) {
    UseModuleBytes(Module());
    ClearWindowLog();
    AnswerWith("CANCEL");
    EXPECT_EQ(UiAskWarningOkCancel(ctx, nullptr, Id(kPlain)), IDCANCEL);
    zelp::platform::StopWindowScript();
    AnswerWith("OK");
    EXPECT_EQ(UiShowWarningWithText(ctx, nullptr, Id(kFile), u"x.zst"), IDOK);
    zelp::platform::StopWindowScript();
    const std::vector<std::string> log = WindowLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "message box \"ZELP Sample 186\": \"Plain text.\" [0x31] -> cancel");
    EXPECT_EQ(log[1], "message box \"ZELP Sample 186\": \"The file x.zst cannot be used.\" "
                      "[0x30] -> ok");
}

TEST_F(UiTest, MissingModuleShowsEmptyTexts) {
    ClearWindowLog();
    AnswerWith("OK");
    MessageBoxRequest request{Id(kPlain), Id(kCaption), 48, MB_OK, nullptr, 1, 0, nullptr, nullptr};
    EXPECT_EQ(UiComposeMessageBox(ctx, &request, nullptr), IDOK);
    request.caption.reset();
    EXPECT_EQ(UiComposeMessageBox(ctx, &request, nullptr), IDOK);
    const std::vector<std::string> log = WindowLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "message box \"\": \"\" [0x30] -> ok");
    EXPECT_EQ(log[1], "message box \"ZELP Sample 186\": \"\" [0x30] -> ok");
}

TEST_F(UiTest, ANearFullMessageIsCutNotOverrun) {
    UseModuleBytes(Module());
    // 1023 characters of text, a prefix and a suffix that fill their own
    // allowance: the line breaks around them do not fit and are cut.
    const std::u16string prefix(600, u'p');
    const std::u16string suffix(600, u's');
    MessageBoxRequest request{Id(kLong), std::nullopt,  48, MB_OK, prefix.c_str(), 1, 0,
                              nullptr,   suffix.c_str()};
    ClearWindowLog();
    AnswerWith("OK");
    EXPECT_EQ(UiComposeMessageBox(ctx, &request, nullptr), IDOK);
    const std::vector<std::string> log = WindowLog();
    ASSERT_EQ(log.size(), 1u);
    const std::string& line = log[0];
    const std::size_t open = line.find(": \"") + 3;
    const std::string text = line.substr(open, line.rfind("\" [") - open);
    // 2048 bytes + both texts with their terminators, in characters, less one.
    EXPECT_EQ(text.size(), (2048 + 601 * 2 * 2) / 2 - 1);
    EXPECT_EQ(text.substr(0, 604), std::string(600, 'p') + "\r\n\r\n");
    EXPECT_EQ(text.substr(604, 1023), std::string(1023, 'x'));
}

// Every text of both language modules is shown whole by a message box: the
// composer takes at most 1023 characters of a message's text, and a longer
// one would lose its end unseen.
TEST_F(UiTest, EveryTextOfBothLanguagesIsShownWhole) {
    constexpr int kLongest = 4096;
    for (const auto& [folder, module] :
         {std::pair{"us", u"ZL186RUS.DLL"}, std::pair{"jp", u"ZL186RJP.DLL"}}) {
        ASSERT_NE(UseBuiltModule(module), nullptr);
        std::istringstream in(zelp::test::ReadHostFile(std::string(ZELP_SOURCE_DIR) +
                                                       "/ui/resources/" + folder + "/strings.txt"));
        std::size_t shown = 0;
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string verb;
            long id = 0;
            if (!(words >> verb >> id) || verb != "string")
                continue;
            std::vector<WCHAR> whole(kLongest);
            // (as the composer loads it, decorated, with room for any length)
            UiLoadString(ctx, TextIdFromNumber(static_cast<DWORD>(id)), whole.data(), kLongest,
                         TRUE);
            if (whole[0] == 0)
                continue;
            ClearWindowLog();
            AnswerWith("OK");
            MessageBoxRequest request{TextIdFromNumber(static_cast<DWORD>(id)),
                                      std::nullopt,
                                      MB_ICONINFORMATION,
                                      MB_OK,
                                      nullptr,
                                      0,
                                      0,
                                      nullptr,
                                      nullptr};
            UiComposeMessageBox(ctx, &request, nullptr);
            zelp::platform::StopWindowScript();
            const std::vector<std::string> log = WindowLog();
            ASSERT_EQ(log.size(), 1u) << folder << " " << id;
            const std::string text = zelp::platform::Utf8Shown(whole.data());
            EXPECT_NE(log[0].find(": \"" + text + "\" ["), std::string::npos)
                << folder << " string " << id << " (" << std::u16string(whole.data()).size()
                << " characters) is cut: " << log[0];
            ++shown;
        }
        EXPECT_GT(shown, 0u) << folder;
    }
}

// The refusals of the dialogs say why in both languages: a warning of an id
// the language module has no text for would be an empty box.
TEST_F(UiTest, RefusalWarningsHaveTextsInBothLanguages) {
    const TextId warnings[] = {TextId::PresetNameTaken, TextId::FixedStampUndeletable,
                               TextId::ColorProfileListFull, TextId::SettingsFileLockedDiffer};
    for (const WCHAR* module : {u"ZL186RUS.DLL", u"ZL186RJP.DLL"}) {
        ASSERT_NE(UseBuiltModule(module), nullptr);
        for (const TextId warning : warnings) {
            ClearWindowLog();
            AnswerWith("OK");
            EXPECT_EQ(UiShowWarning(ctx, nullptr, warning), IDOK);
            zelp::platform::StopWindowScript();
            const std::vector<std::string> log = WindowLog();
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0].find(": \"\" ["), std::string::npos)
                << zelp::platform::Utf8Shown(module) << " " << TextNumber(warning) << ": "
                << log[0];
        }
    }
}

TEST_F(UiTest, SystemErrorBox) {
    ClearWindowLog();
    AnswerWith("OK");
    EXPECT_EQ(UiShowSystemError(ctx, 5, nullptr), 1);
    EXPECT_EQ(UiShowSystemError(ctx, 0xE0001234, nullptr), 1); // nothing to describe it
    const std::vector<std::string> log = WindowLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "message box \"ZELP Sample 186\": \"Access is denied.\r\n\" [0x30] -> ok");
}

namespace {
SettingContext* gCtx = nullptr;
HMODULE gModule = nullptr;
INT gBoxAnswer = 0;

INT_PTR InnerProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        PostMessageW(dialog, WM_APP + 5, 0, 0);
        return TRUE;
    }
    if (message == WM_APP + 5) {
        gBoxAnswer = UiShowWarningButtons(gCtx, nullptr, TextId::PresetNameEmpty, MB_YESNO);
        EndDialog(dialog, 300 + gBoxAnswer);
        return TRUE;
    }
    return FALSE;
}

INT_PTR OuterProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        // The wait template of the module, run modal inside this dialog.
        EndDialog(dialog, DialogBoxParamW(gModule, MAKEINTRESOURCEW(4006), dialog, InnerProc, 0));
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

// A classic template: a captioned pop-up with one OK push button.
std::vector<BYTE> OuterTemplate() {
    std::vector<BYTE> t;
    auto put16 = [&](WORD v) {
        t.push_back(static_cast<BYTE>(v & 0xFF));
        t.push_back(static_cast<BYTE>(v >> 8));
    };
    auto put32 = [&](DWORD v) {
        put16(static_cast<WORD>(v & 0xFFFF));
        put16(static_cast<WORD>(v >> 16));
    };
    put32(WS_POPUP | WS_CAPTION);
    put32(0);
    for (WORD w : std::initializer_list<WORD>{1, 0, 0, 100, 60, 0, 0, u'O',
                                              0}) { // 1 item, box, no menu, class, "O"
        put16(w);
    }
    while (t.size() % 4 != 0) {
        t.push_back(0);
    }
    put32(WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON);
    put32(0);
    for (WORD w : std::initializer_list<WORD>{5, 5, 40, 14, IDOK, 0xFFFF, 0x80, u'K', 0, 0}) {
        put16(w);
    }
    return t;
}
} // namespace

TEST_F(UiTest, MessageBoxInAModalDialogInAnother) {
    gModule = UseBuiltModule(u"ZL186RUS.DLL");
    gCtx = ctx;
    zelp::platform::WindowScript script;
    std::string why;
    ASSERT_TRUE(
        zelp::platform::ParseWindowScript("click IDOK\nanswer \"Enter a name\" NO\n", script, &why))
        << why;
    ClearWindowLog();
    zelp::platform::StartWindowScript(script);
    const std::vector<BYTE> outer = OuterTemplate();
    const INT_PTR result = DialogBoxIndirectParamW(
        nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(outer.data()), nullptr, OuterProc, 0);
    EXPECT_EQ(gBoxAnswer, IDNO);
    EXPECT_EQ(result, 300 + IDNO);
    EXPECT_TRUE(zelp::platform::WindowScriptFailures().empty())
        << ::testing::PrintToString(zelp::platform::WindowScriptFailures());
    const std::vector<std::string> log = WindowLog();
    ASSERT_EQ(log.size(), 1u) << ::testing::PrintToString(log);
    EXPECT_EQ(log[0], "message box \"ZELP Sample 186\": \"Enter a name for the preset.\" [0x34] "
                      "-> no");
}

TEST_F(UiTest, WaitDialogFromTheModule) {
    UseBuiltModule(u"ZL186RUS.DLL");
    HWND wait = UiShowWaitDialog(ctx, nullptr, TextId::DeviceQueryProgress);
    ASSERT_NE(wait, nullptr);
    WCHAR text[256];
    GetWindowTextW(wait, text, 256);
    EXPECT_EQ(std::u16string(text), u"ZELP Sample 186");
    GetDlgItemTextW(wait, kWaitDialogText, text, 256);
    EXPECT_EQ(std::u16string(text), u"Reading the printer's installed options. Please wait...");
    EXPECT_EQ(std::u16string(ctx->work->textBuffer), std::u16string(text));
    EXPECT_TRUE(UiCloseWaitDialog(nullptr, wait));
    EXPECT_FALSE(IsWindow(wait));
    // Without the module there is no template and no dialog.
    UiFreeResourceDlls(ctx);
    EXPECT_EQ(UiShowWaitDialog(ctx, nullptr, TextId::DeviceQueryProgress), nullptr);
}

TEST_F(UiTest, ScriptAnswersABoxByItsStringId) {
    UseModuleBytes(Module());
    const struct {
        const char* steps;
        bool answered;
    } cases[] = {{"answer #10007 YES\n", true}, {"answer #10008 YES\n", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        zelp::platform::WindowScript script;
        std::string why;
        ASSERT_TRUE(zelp::platform::ParseWindowScript(c.steps, script, &why)) << why;
        zelp::platform::StartWindowScript(script);
        const INT result = UiShowMessage(ctx, nullptr, Id(kCaption), MB_ICONWARNING, MB_YESNO);
        EXPECT_EQ(zelp::platform::WindowScriptFailures().empty(), c.answered);
        if (c.answered) {
            EXPECT_EQ(result, IDYES);
        }
        zelp::platform::StopWindowScript();
    }
    // A box shown without a composer carries no string id.
    zelp::platform::WindowScript script;
    std::string why;
    ASSERT_TRUE(zelp::platform::ParseWindowScript("answer #10007 OK\n", script, &why)) << why;
    zelp::platform::StartWindowScript(script);
    MessageBoxW(nullptr, u"Caption", u"t", MB_OK);
    EXPECT_FALSE(zelp::platform::WindowScriptFailures().empty());
    zelp::platform::StopWindowScript();
}

} // namespace ui_message_box_test
