// ui page: one page of a printer's interface opened as the interface opens
// it and played by a script of user actions, each step reported.
#include "host/host.h"
#include "host/ui_page_script.h"
#include "host/ui_sheet.h"

#include "host/description_file.h"
#include "settings/vocab_lookup.h"

#include <cstdio>
#include <cstdlib>
#include <span>

namespace zelp::host {
namespace {

// The whole script is read and parsed before the printer's settings are opened, so a mistake on
// the last line is told before the first step has changed anything. Without --script the step list
// stays empty and the page is opened and, if asked, drawn.
int UiPageRun(const HostArgs& args) {
    std::vector<PageScriptStep> steps;
    if (args.Has("--script")) {
        std::string text, why;
        if (!ReadWholeFile(args.Value("--script"), text, why))
            return Fail(why);
        if (!ParsePageScript(text, steps, &why))
            return Fail(args.Value("--script") + ": " + why);
    }
    // The callback's result is the verb's exit code. Page and session live inside it because the
    // settings context is handed in here.
    return WithPrinterSettings(args.operands[0], [&](SettingContext* ctx, HANDLE) -> int {
        PageRecord* page = FindPageOperand(ctx, args.operands[1]);
        if (page == nullptr)
            return UsageError(*args.verb,
                              "no page '" + args.operands[1] + "' (an id or a ZPD_ name)");
        PageSession session(ctx, page);
        if (!session.open())
            return Fail("page " + std::to_string(page->pageId) +
                        " cannot be opened: the language module has no template of it");
        std::printf("page %u %s opened%s\n", page->pageId, page->name,
                    session.sheet() ? " as a sheet page" : " as a dialog");
        int rc = kExitOk;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const PageScriptStep& step = steps[i];
            // Answers belong to the action before them and must be known before it is played,
            // since that action opens the box they reply to. For click, answer, answer, ok the
            // first round takes steps 0 to 2 and the next starts at 3.
            std::vector<PageScriptStep> answers;
            while (i + 1 < steps.size() && steps[i + 1].verb == "answer")
                answers.push_back(steps[++i]);
            std::string report, why;
            // The session prints the step so that text meant for a secret control comes out
            // masked.
            std::printf("> %s\n", session.Shown(step).c_str());
            for (const PageScriptStep& a : answers)
                std::printf("> %s\n", a.text.c_str());
            const bool played = session.Play(step, answers, report, why);
            // Printed before the result is looked at, so a failed step still shows what it
            // changed.
            std::fputs(report.c_str(), stdout);
            if (!played) {
                std::printf("  failed: line %d: %s\n", step.line, why.c_str());
                rc = kExitFailure;
                break;
            }
            // Steps after the one that closed the page are not played, and this early end is no
            // failure: the exit code stays as it was.
            if (session.closed())
                break;
        }
        // The picture is taken after the last step, and not at all once a step has failed.
        const std::string png = args.Value("--png");
        if (!png.empty() && rc == kExitOk) {
            // This text is the reason given when the page has closed. The closed test comes first
            // in the condition below, so no window is drawn in that case and the text is left
            // unchanged.
            std::string why = "the page closed before its picture was taken";
            if (session.closed() || !WriteWindowPng(session.Frame(), png, why))
                return Fail("cannot draw the page: " + why);
            std::printf("picture: %s\n", png.c_str());
        }
        return rc;
    });
}

const HostOption kUiPageOptions[] = {
    {"--script", "FILE", "the user's actions, one a line"},
    {"--png", "FILE", "write a picture of the page at the end as a PNG file"},
};

} // namespace

const HostVerb kUiPageVerb = {"ui page",
                              "NAME PAGE",
                              2,
                              2,
                              kUiPageOptions,
                              "open a page of a printer's interface and play a script on it",
                              "Opens page PAGE (an id such as 1002, or a name such as\n"
                              "ZPD_IDD_BASIC) of printer NAME as the interface opens it (a\n"
                              "sheet page in a frame with OK and Cancel, any other page as a\n"
                              "dialog), plays the script of --script FILE one step at a time\n"
                              "and prints after each step what it did: values written,\n"
                              "message boxes with the script's answer, transactions run,\n"
                              "changes refused, controls shown, hidden, greyed or enabled,\n"
                              "tooltips shown.  --png FILE writes a picture of the page when\n"
                              "the script is done.",
                              UiPageRun};

} // namespace zelp::host
