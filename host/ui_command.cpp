// zelphost ui ...: plays a user in front of the printer interface's windows,
// headless: "ui message" shows a message box the interface composes from
// the printer's strings and answers it; "ui dialog" opens a dialog template
// of the printer's language resource module, plays a script of user
// actions on it and prints the window tree.
#include "host/description_file.h"
#include "host/host.h"
#include "host/ui_sheet.h"

#include "platform/kernel/machine.h"
#include "platform/resources/module_resource.h"
#include "platform/spooler/spooler.h"
#include "platform/user/window_script.h"
#include "uicommon/ui_message_box.h"
#include "uicommon/ui_strings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace zelp::host {
namespace {

// A number operand of 1 to 65535, or 0.
WORD Ordinal(const std::string& text) {
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 0);
    return text.empty() || *end != 0 || errno != 0 || value < 1 || value > 0xFFFF
               ? 0
               : static_cast<WORD>(value);
}

// An insert that is a 16-bit number.
bool NumberInsert(const std::string& text, WORD& value) {
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 0);
    if (text.empty() || *end != 0 || errno != 0 || v < 0 || v > 0xFFFF)
        return false;
    value = static_cast<WORD>(v);
    return true;
}

// Prints the window log (message boxes with their answers, failures).
void PrintLog() {
    for (const std::string& line : platform::WindowLog())
        std::printf("%s\n", line.c_str());
}

struct Answer {
    const char* word;
    const char* button; // the script's button word
    WORD buttons;       // the box's buttons that offer it
};

constexpr Answer kAnswers[] = {
    {"ok", "OK", MB_OK},
    {"cancel", "CANCEL", MB_OKCANCEL},
    {"yes", "YES", MB_YESNO},
    {"no", "NO", MB_YESNO},
};

int UiMessageRun(const HostArgs& args) {
    const std::string& name = args.operands[0];
    const WORD id = Ordinal(args.operands[1]);
    if (id == 0)
        return UsageError(*args.verb, "string id '" + args.operands[1] + "' is not 1 to 65535");
    const Answer* answer = nullptr;
    if (args.Has("--answer")) {
        for (const Answer& a : kAnswers) {
            if (args.Value("--answer") == a.word)
                answer = &a;
        }
        if (answer == nullptr)
            return UsageError(*args.verb, "--answer takes ok, cancel, yes or no");
    }
    const std::vector<std::string> inserts = args.Values("--insert");
    std::vector<WORD> numbers;
    for (const std::string& insert : inserts) {
        WORD value = 0;
        if (NumberInsert(insert, value))
            numbers.push_back(value);
    }
    const bool textInsert = !inserts.empty() && numbers.size() != inserts.size();
    if (textInsert && inserts.size() > 1)
        return UsageError(*args.verb, "a text insert comes alone (numbers may be up to eight)");
    if (numbers.size() > 8)
        return UsageError(*args.verb, "at most eight number inserts");
    return WithPrinterSettings(name, [&](SettingContext* ctx, HANDLE) -> int {
        if (UiGetLanguageResources(ctx) == nullptr)
            std::fprintf(stderr, "zelphost: warning: the printer's language resource module cannot "
                                 "be loaded; its texts are empty\n");
        const std::u16string text = textInsert ? W(inserts[0]) : std::u16string();
        MessageBoxRequest request{};
        request.message = TextIdFromNumber(id);
        request.iconFlags = kWarningIcon;
        request.buttonFlags = answer != nullptr ? answer->buttons : MB_OK;
        if (textInsert) {
            request.insertKind = kInsertText;
            request.inserts = text.c_str();
        } else if (!numbers.empty()) {
            request.insertKind = kInsertNumbers;
            request.insertCount = static_cast<WORD>(numbers.size());
            request.inserts = numbers.data();
        }
        platform::WindowScript script;
        std::string why;
        const std::string steps =
            std::string("answer \"\" ") + (answer != nullptr ? answer->button : "OK") + "\n";
        platform::ParseWindowScript(steps, script, &why);
        platform::ClearWindowLog();
        platform::StartWindowScript(script);
        const INT result = UiComposeMessageBox(ctx, &request, nullptr);
        platform::StopWindowScript();
        PrintLog();
        return result == 0 ? Fail("the message box could not be shown") : kExitOk;
    });
}

// The procedure of a dialog opened for a look: it takes the focus as
// Windows' default does and ends on OK or Cancel.
INT_PTR NeutralDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED &&
        (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

int UiDialogRun(const HostArgs& args) {
    const std::string& name = args.operands[0];
    std::vector<WORD> ids;
    for (size_t i = 1; i < args.operands.size(); ++i) {
        const WORD id = Ordinal(args.operands[i]);
        if (id == 0)
            return UsageError(*args.verb, "template '" + args.operands[i] + "' is not 1 to 65535");
        ids.push_back(id);
    }
    const bool sheet = args.Has("--sheet");
    if (!sheet && ids.size() > 1)
        return UsageError(*args.verb, "several templates are pages of a sheet: give --sheet");
    const std::string png = args.Value("--png");
    platform::WindowScript script;
    if (int failed = ReadScriptOption(args, script); failed != kExitOk)
        return failed;
    return WithPrinterSettings(name, [&](SettingContext* ctx, HANDLE) -> int {
        int rc = kExitOk;
        HMODULE module = UiGetLanguageResources(ctx);
        if (module == nullptr)
            return Fail("the language resource module of printer \"" + name +
                        "\" cannot be loaded");
        if (sheet) {
            // The sheet is modal: the script plays in its loop; when nothing is
            // left to play the sheet is printed (and pictured) and closes.
            std::string pictureWhy;
            bool pictured = png.empty();
            auto atEnd = [&](HWND window) {
                std::printf("%s", platform::DumpWindowTree(window).c_str());
                if (!png.empty())
                    pictured = WriteWindowPng(window, png, pictureWhy);
            };
            platform::ClearWindowLog();
            platform::StartWindowScript(script);
            DWORD result = 0;
            std::string why;
            const bool shown = RunTemplatesInSheet(module, ids, W(name), atEnd, result, why);
            const std::vector<std::string> failures = platform::WindowScriptFailures();
            platform::StopWindowScript();
            PrintLog();
            if (!shown)
                return Fail(why);
            std::printf("result %lu\n", static_cast<unsigned long>(result));
            if (!pictured)
                return Fail(pictureWhy.empty() ? "the sheet closed before its picture was taken"
                                               : pictureWhy);
            if (!failures.empty())
                rc = Fail("the script did not play through");
            return rc;
        }
        const WORD id = ids[0];
        HWND dialog =
            CreateDialogParamW(module, MAKEINTRESOURCEW(id), nullptr, NeutralDialogProc, 0);
        if (dialog == nullptr) {
            rc = Fail("printer \"" + name + "\" has no dialog template " + std::to_string(id) +
                      ": " + ErrorText(GetLastError()));
        } else {
            ShowWindow(dialog, SW_SHOWNORMAL);
            platform::ClearWindowLog();
            platform::StartWindowScript(script);
            const bool played = platform::PumpWindowScript();
            const std::vector<std::string> failures = platform::WindowScriptFailures();
            platform::StopWindowScript();
            std::printf("%s", platform::DumpWindowTree(dialog).c_str());
            PrintLog();
            std::string why;
            if (!png.empty() && IsWindow(dialog) && !WriteWindowPng(dialog, png, why))
                rc = Fail(why);
            if (!played || !failures.empty())
                rc = Fail("the script did not play through");
            DestroyWindow(dialog);
        }
        return rc;
    });
}

// Options of the ui verbs (kept in tables so that more verbs can share them).
const HostOption kUiMessageOptions[] = {
    {"--insert", "VALUE", "an insert of the message: one text, or up to eight numbers in order",
     false, true},
    {"--answer", "ok|cancel|yes|no",
     "the user's answer (the box offers it: OK, OK and Cancel, "
     "or Yes and No)"},
};

const HostOption kUiDialogOptions[] = {
    {"--script", "FILE", "a script of user actions to play on the dialog"},
    {"--sheet", nullptr, "show the templates as the pages of a property sheet"},
    {"--png", "FILE", "write a picture of the dialog or sheet as a PNG file"},
};

} // namespace

const HostVerb kUiMessageVerb = {
    "ui message",
    "NAME ID",
    2,
    2,
    kUiMessageOptions,
    "show a message box of a printer's interface and answer it",
    "Composes the message box the interface of printer NAME shows for string\n"
    "ID of its language resource module (a warning captioned with the printer\n"
    "name), with the inserts given (--insert TEXT once, or --insert NUMBER up\n"
    "to eight times, in order), answers it as --answer says (OK when not\n"
    "given) and prints the box with its answer.  Cancel is offered with OK,\n"
    "Yes and No with each other.  A printer without its language module shows\n"
    "an empty text.",
    UiMessageRun};

const HostVerb kUiDialogVerb = {
    "ui dialog",
    "NAME TEMPLATE [TEMPLATE...]",
    2,
    -1,
    kUiDialogOptions,
    "open a dialog template of a printer's interface, play a script, print the windows",
    "Opens dialog TEMPLATE (a number) of the language resource module of\n"
    "printer NAME as a modeless dialog under a neutral procedure (OK and\n"
    "Cancel end it), plays the script of user actions given with --script\n"
    "(its steps are listed below) and prints the window tree\n"
    "and the window log (message boxes, failed expectations).  Fails when a\n"
    "step of the script fails.\n"
    "With --sheet the templates are the pages of a property sheet captioned\n"
    "\"NAME Properties\" shown through the common property-sheet host under a\n"
    "page procedure that accepts OK; the script plays in the sheet's modal\n"
    "loop, and when it has nothing left to play the sheet's window tree is\n"
    "printed and the sheet closes with Cancel (the sheet's result is printed).\n"
    "--png FILE writes a picture of the dialog (after the script) or of the\n"
    "sheet (when the script is done) with its frame and caption.",
    UiDialogRun};

} // namespace zelp::host
