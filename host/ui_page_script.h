// A page of a printer's interface opened as the interface opens it, played
// by a script of user actions one step at a time, with what each step did:
// values written, message boxes and their answers, transactions run,
// controls shown, hidden or greyed, tooltips shown.
#pragma once

#include "platform/user/window.h"
#include "settings/page_ids.h"
#include "settings/setting_context.h"

#include <string>
#include <string_view>
#include <vector>

namespace zelp::host {

struct PageScriptStep {
    int line = 0;
    std::string text; // the line as written
    std::string verb;
    std::vector<std::string> args;
};

// One action of the page scripts: its verb, its argument counts and what
// it does; a table, so that more actions are added as rows.
class PageSession;
struct PageScriptAction {
    const char* verb;
    int minArgs;
    int maxArgs;
    const char* help;
    // False with the reason in `why` when the step cannot be played.
    bool (*play)(PageSession& session, const PageScriptStep& step,
                 const std::vector<PageScriptStep>& answers, std::string& why);
};
const std::vector<PageScriptAction>& PageScriptActions();
// Every action of the page scripts (pageActions) or of the window scripts
// of dialogs and file dialogs, one a line with its operands, and what a
// target is.
std::string ScriptActionsHelp(bool pageActions);
// Whether the action is a step of the window scripts, played as it is by
// the window layer (dialogs and file dialogs take these steps too).
bool IsWindowScriptAction(const PageScriptAction& action);

// A step as a trace shows it (ShownStep of a session); without a session
// every text a step types or expects is shown as kSecretShown.
std::string ShownStep(const PageScriptStep& step, const PageSession* session);

// The script's steps, each "answer" line kept with the step before it;
// false with "line N: reason" on the first bad line.
bool ParsePageScript(std::string_view text, std::vector<PageScriptStep>& steps, std::string* why);

class PageSession {
  public:
    // Opens the page: a sheet page (document, device, preset or user
    // settings) in a frame with OK and Cancel under the property-page
    // procedure, any other page as a dialog under the page procedure.
    PageSession(SettingContext* ctx, PageRecord* page);
    // Plays on a page that a real property sheet shows: the sheet's own
    // buttons end it, and the windows stay the sheet's.
    PageSession(SettingContext* ctx, PageRecord* page, HWND pageWindow, HWND sheet);
    ~PageSession();
    PageSession(const PageSession&) = delete;
    PageSession& operator=(const PageSession&) = delete;

    bool open() const { return window_ != nullptr; }
    bool closed() const { return closed_; }
    // Plays one step with the answers that follow it; what happened is
    // appended to `report`, one line each, indented.  False with the
    // reason in `why`.
    bool Play(const PageScriptStep& step, const std::vector<PageScriptStep>& answers,
              std::string& report, std::string& why);
    // The page as the window tree shows it against the settings: hidden
    // controls are greyed and not visible, greyed ones disabled.  Empty
    // when they agree, else the first disagreement.
    std::string CheckAgreement() const;
    // Levels of the settings history above those when the page opened.
    int HistoryLevelsAdded() const;
    // The top-level window of the page, for a picture.
    HWND Frame() const { return frame_ != nullptr ? frame_ : window_; }

    // For the actions.
    SettingContext* context() const { return ctx_; }
    PageRecord* page() const { return page_; }
    HWND window() const { return window_; }
    bool sheet() const { return frame_ != nullptr; }
    bool attached() const { return attached_; }
    ControlRecord* Control(UiControl control) const;
    // Whether a step's target is a password edit or a control of a secret.
    bool SecretTarget(const std::string& target) const;
    // The step as the trace shows it: a text typed into or expected of a
    // secret target as kSecretShown.
    std::string Shown(const PageScriptStep& step) const;
    // Runs platform script steps (with their answers) until they played;
    // with pump false only attaches them, for the message boxes the next
    // call opens, and FinishScript checks them afterwards.
    bool RunPlatformSteps(const std::vector<const PageScriptStep*>& steps, std::string& why,
                          bool pump = true);
    bool FinishScript(std::string& why);
    void Pump();
    void Close(bool accepted);
    // Notifies the page as its sheet does; the page's answer.
    LRESULT Notify(INT code);

  private:
    SettingContext* ctx_;
    PageRecord* page_;
    HWND frame_ = nullptr;
    HWND window_ = nullptr;
    bool closed_ = false;
    bool attached_ = false;
    DWORD historyAtOpen_ = 0;
    alignas(8) unsigned char sheetPage_[96] = {};
};

} // namespace zelp::host
