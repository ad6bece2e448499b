// zelphost sheet document / sheet device: a printer's property sheets as an
// application opens them (DocumentPropertiesW with a dialog, the driver's
// PrinterProperties), with a page script playing the user inside the
// sheet's own loop.
#include "host/description_file.h"
#include "host/host.h"
#include "host/ui_page_script.h"
#include "host/ui_sheet.h"

#include "context/context_open.h"
#include "description/rule_evaluator.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/module.h"
#include "platform/spooler/spooler.h"
#include "platform/spooler/spooler_driver.h"
#include "platform/user/propsheet.h"
#include "platform/user/propsheet_host.h"
#include "platform/user/window_picture.h"
#include "platform/user/window_script.h"
#include "settings/item_access.h"
#include "settings/settings_block.h"
#include "ui/ui_control_change.h"
#include "ui/ui_property_pages.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace zelp::host {
namespace {

constexpr UINT kNextStep = WM_APP + 60;

// One run of a sheet: the script, where it stands, and what it pictured.
struct SheetRun {
    WORD mask = kUiSheetDocument;
    std::vector<PageScriptStep> steps;
    std::size_t next = 0;
    HWND owner = nullptr;
    HWND sheet = nullptr;
    std::string pngDir;
    std::set<WORD> pictured;
    WORD shown = 0; // the page last shown
    std::unique_ptr<PageSession> session;
    HWND sessionPage = nullptr;
    bool listed = false;
    bool busy = false;
    int rc = kExitOk;
    // The dialogs a step opened from a page, played by the steps after it.
    std::vector<std::unique_ptr<PageSession>> dialogs;
    // --every-dialog: every button pressed in turn, and the dialogs it opened.
    bool everyDialog = false;
    // --preferences: the document sheet opened for the user's defaults.
    bool preferences = false;
    bool walked = false;
    int depth = 0;              // dialogs open above the sheet
    std::string pressing;       // "page P button B" of the press under way
    std::set<WORD> dialogsSeen; // the dialogs pictured
};
SheetRun* gRun = nullptr;

// Takes the script's next step with the answers that follow it.
const PageScriptStep& TakeStep(SheetRun& run, std::vector<PageScriptStep>& answers) {
    const PageScriptStep& step = run.steps[run.next++];
    while (run.next < run.steps.size() && run.steps[run.next].verb == "answer")
        answers.push_back(run.steps[run.next++]);
    return step;
}

// Echoes a step and its answers as the trace shows them (a secret typed or
// expected as "****").
void EchoStep(const PageScriptStep& step, const std::vector<PageScriptStep>& answers,
              const PageSession* session) {
    std::printf("> %s\n", ShownStep(step, session).c_str());
    for (const PageScriptStep& a : answers)
        std::printf("> %s\n", a.text.c_str());
}

// Plays a step on a page session; a step that fails ends the script.
void PlayStep(SheetRun& run, PageSession& session, const PageScriptStep& step,
              const std::vector<PageScriptStep>& answers) {
    EchoStep(step, answers, &session);
    std::string report, why;
    const bool played = session.Play(step, answers, report, why);
    std::fputs(report.c_str(), stdout);
    if (!played) {
        std::printf("  failed: line %d: %s\n", step.line, why.c_str());
        run.rc = kExitFailure;
        run.next = run.steps.size();
    }
}

// Steps left when the sheet closed on its own (a preset saved by a page's
// save button presses the sheet's OK, as the driver does) were never
// played: the run fails and names the first of them.
void ReportUnplayed(SheetRun& run) {
    if (run.next >= run.steps.size())
        return;
    std::printf("  failed: line %d: the sheet closed before this step was played\n",
                run.steps[run.next].line);
    run.rc = kExitFailure;
}

// The page the sheet shows now: its window and record.
HWND CurrentPage(HWND sheet, SettingContext** ctx, PageRecord** page) {
    *ctx = nullptr;
    *page = nullptr;
    for (HWND child = GetWindow(sheet, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        auto* c = reinterpret_cast<SettingContext*>(GetWindowLongPtrW(child, DWLP_USER));
        if (c == nullptr || IsWindowVisible(child) == 0)
            continue;
        for (WORD i = 0; i < c->pages.count; ++i) {
            if (c->pages.first[i].hwnd == child) {
                *ctx = c;
                *page = &c->pages.first[i];
                return child;
            }
        }
    }
    return nullptr;
}

void ListPages(SheetRun& run, SettingContext* ctx) {
    std::printf("pages offered:");
    for (WORD i = 0; i < ctx->pages.count; ++i) {
        const PageRecord& p = ctx->pages.first[i];
        if (UiIsSheetPage(ctx, p, run.mask))
            std::printf(" %u %s", p.pageId, p.name != nullptr ? p.name : "?");
    }
    std::printf("\n");
}

void Picture(SheetRun& run, PageRecord* page) {
    if (run.pngDir.empty() || page == nullptr || run.pictured.count(page->pageId) != 0 ||
        run.everyDialog)
        return;
    run.pictured.insert(page->pageId);
    const std::string path = run.pngDir + "/page-" + std::to_string(page->pageId) + ".png";
    std::string why;
    if (WriteWindowPng(run.sheet, path, why)) {
        std::printf("  picture of page %u: %s\n", page->pageId, path.c_str());
    } else {
        std::fprintf(stderr, "zelphost: no picture of page %u: %s\n", page->pageId, why.c_str());
        run.rc = kExitFailure;
    }
}

// A dialog a page opened (a modal dialog of the printer's interface, or a
// property sheet of its own, owned by the sheet) waits for the user: the
// steps that follow the one that opened it play in it until it closes; the
// steps left after that go on on the sheet.
void PlayInDialog(SheetRun& run, HWND dialog) {
    if (dialog == run.sheet || run.next >= run.steps.size())
        return;
    const bool sheet = GetDlgItem(dialog, ID_SHEET_TABCONTROL) != nullptr;
    // The page that plays a step: the dialog's own, or the page its sheet shows.
    auto pageOf = [&](SettingContext** ctx, PageRecord** page) -> HWND {
        if (sheet)
            return CurrentPage(dialog, ctx, page);
        *ctx = reinterpret_cast<SettingContext*>(GetWindowLongPtrW(dialog, DWLP_USER));
        *page = nullptr;
        for (WORD i = 0;
             *ctx != nullptr && (*ctx)->pages.first != nullptr && i < (*ctx)->pages.count; ++i)
            if ((*ctx)->pages.first[i].hwnd == dialog)
                *page = &(*ctx)->pages.first[i];
        return *page != nullptr ? dialog : nullptr;
    };
    SettingContext* ctx = nullptr;
    PageRecord* page = nullptr;
    HWND pageWindow = pageOf(&ctx, &page);
    if (page == nullptr)
        return;
    std::printf("%s %u %s shown\n", sheet ? "sheet page" : "dialog", page->pageId,
                page->name != nullptr ? page->name : "?");
    if (!run.pngDir.empty()) {
        const std::string path = run.pngDir + "/dialog-" + std::to_string(page->pageId) + ".png";
        std::string why;
        if (WriteWindowPng(dialog, path, why)) {
            std::printf("  picture of dialog %u: %s\n", page->pageId, path.c_str());
        } else {
            std::fprintf(stderr, "zelphost: no picture of dialog %u: %s\n", page->pageId,
                         why.c_str());
            run.rc = kExitFailure;
        }
    }
    HWND playing = nullptr;
    PageSession* session = nullptr;
    while (run.next < run.steps.size() && IsWindow(dialog) && IsWindowVisible(dialog) != 0) {
        pageWindow = pageOf(&ctx, &page);
        if (page == nullptr)
            break;
        if (pageWindow != playing) {
            run.dialogs.push_back(
                std::make_unique<PageSession>(ctx, page, pageWindow, sheet ? dialog : nullptr));
            session = run.dialogs.back().get();
            playing = pageWindow;
        }
        if (session->closed())
            break;
        std::vector<PageScriptStep> answers;
        const PageScriptStep& step = TakeStep(run, answers);
        PlayStep(run, *session, step, answers);
        if (session->closed())
            break;
    }
}

// Messages dispatched after a click before the next one.
constexpr int kSettleMessages = 200;
// Levels of dialogs the walk presses the buttons of (a dialog's button may
// open another: the margins' Units..., whose display-unit dialog opens nothing
// more; the levels leave room for deeper ones).
constexpr int kDialogLevels = 4;
// A dialog's own buttons (OK, Cancel, Yes, No, Close, Help): never pressed.
const std::set<WORD> kOwnButtons = {IDOK, IDCANCEL, IDYES, IDNO, 8, 9};

void Settle() {
    MSG msg{};
    for (int k = 0; k < kSettleMessages && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++k)
        DispatchMessageW(&msg);
}

void ClickAt(HWND window, LONG x, LONG y) {
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

void PressEveryButton(SheetRun& run, SettingContext* ctx, PageRecord* page,
                      const std::function<bool()>& again);

// Names and pictures a dialog the first time it opens (dialog-PAGE.png);
// false when it was pictured before.
bool PictureDialog(SheetRun& run, HWND window, const PageRecord& page) {
    if (!run.dialogsSeen.insert(page.pageId).second)
        return false;
    std::printf("dialog %u %s opened by %s\n", page.pageId, page.name != nullptr ? page.name : "?",
                run.pressing.c_str());
    if (!run.pngDir.empty()) {
        const std::string path = run.pngDir + "/dialog-" + std::to_string(page.pageId) + ".png";
        std::string why;
        if (!WriteWindowPng(window, path, why)) {
            std::fprintf(stderr, "zelphost: no picture of dialog %u: %s\n", page.pageId,
                         why.c_str());
            run.rc = kExitFailure;
        }
    }
    return true;
}

// Shows each page of a sheet in turn and presses its buttons, bringing the
// page back in sight before each press (a dialog may have left another page
// in sight).  A sheet a button opened (`opened`: the user settings, whose
// pages open together) has each of its pages pictured as a dialog with the
// sheet around it first; a sheet of the document or device sheet's own
// pages (a preset's settings) is theirs: it closes as it is.
void PressEachPagesButtons(SheetRun& run, HWND sheet, HWND tab, bool opened) {
    const int tabs = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < tabs; ++i) {
        auto show = [&]() {
            SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(i), 0);
            Settle();
        };
        show();
        SettingContext* ctx = nullptr;
        PageRecord* page = nullptr;
        if (CurrentPage(sheet, &ctx, &page) == nullptr)
            continue;
        if (opened && ((page->flags & (kUiSheetDocument | kUiSheetDevice)) != 0 ||
                       !PictureDialog(run, sheet, *page) || run.depth >= kDialogLevels))
            continue;
        const WORD pageId = page->pageId;
        PressEveryButton(run, ctx, page, [&]() {
            SettingContext* c = nullptr;
            PageRecord* p = nullptr;
            if (CurrentPage(sheet, &c, &p) == nullptr || p->pageId != pageId)
                show();
            return CurrentPage(sheet, &c, &p) != nullptr && p->pageId == pageId;
        });
    }
}

// --every-dialog: on the sheet, shows each page and presses its buttons; a
// dialog a press opens is pictured once (dialog-PAGE.png), its own buttons
// are pressed in turn, and it closes with its cancel answer.  A button the
// rules grey or hide opens the dialog its description names all the same.
void PressEveryDialog(SheetRun& run, HWND window) {
    HWND tab = GetDlgItem(window, ID_SHEET_TABCONTROL);
    if (run.depth == 0 && tab != nullptr) {
        if (run.walked)
            return;
        run.walked = true;
        run.sheet = window;
        PressEachPagesButtons(run, window, tab, false);
        return;
    }
    if (tab != nullptr) {
        PressEachPagesButtons(run, window, tab, true);
        return;
    }
    auto* ctx = reinterpret_cast<SettingContext*>(GetWindowLongPtrW(window, DWLP_USER));
    PageRecord* page = nullptr;
    for (WORD i = 0; ctx != nullptr && ctx->pages.first != nullptr && i < ctx->pages.count; ++i)
        if (ctx->pages.first[i].hwnd == window)
            page = &ctx->pages.first[i];
    if (page == nullptr)
        return; // a message box: it closes as it is
    Settle();
    if (!PictureDialog(run, window, *page))
        return;
    if (run.depth < kDialogLevels)
        PressEveryButton(run, ctx, page, [] { return true; });
}

// Presses each push button of the page but the dialog's own; `ready`
// brings the page back in sight before each press.
void PressEveryButton(SheetRun& run, SettingContext* ctx, PageRecord* page,
                      const std::function<bool()>& ready) {
    const WORD pageId = page->pageId;
    std::vector<WORD> buttons;
    for (std::int16_t k = 0; k < page->controlCount; ++k) {
        const ControlRecord& c = page->controls[k];
        if ((c.kind == 21 || c.kind == 24) && !kOwnButtons.contains(c.controlId))
            buttons.push_back(c.controlId);
    }
    for (WORD id : buttons) {
        if (!ready())
            return;
        HWND button = GetDlgItem(page->hwnd, id);
        ControlRecord* record = nullptr;
        for (std::int16_t k = 0; k < page->controlCount; ++k)
            if (page->controls[k].controlId == id)
                record = &page->controls[k];
        const std::string before = run.pressing;
        run.pressing = "page " + std::to_string(pageId) + " button " + std::to_string(id);
        ++run.depth;
        if (button != nullptr && IsWindowVisible(button) != 0 && IsWindowEnabled(button) != 0) {
            RECT r{};
            GetClientRect(button, &r);
            ClickAt(button, r.right / 2, r.bottom / 2);
        } else if (const std::optional<UiPage> dialogPage =
                       record != nullptr && record->ruleNode != nullptr
                           ? UiPageFromNumber(DscNodeTransactPage(record->ruleNode))
                           : std::nullopt) {
            run.pressing += " (its dialog opened though the button is off)";
            UiOpenSubDialogPage(ctx, *dialogPage, page->hwnd);
        }
        Settle();
        --run.depth;
        run.pressing = before;
    }
}

// Plays the next step of the script on the page shown; the next one comes
// through the queue, so the sheet's loop stays busy until the script ends.
void PlayNext(SheetRun& run) {
    if (run.busy || run.sheet == nullptr || IsWindowVisible(run.sheet) == 0)
        return;
    run.busy = true;
    SettingContext* ctx = nullptr;
    PageRecord* page = nullptr;
    HWND pageWindow = CurrentPage(run.sheet, &ctx, &page);
    if (ctx != nullptr && !run.listed) {
        run.listed = true;
        char16_t title[256] = {};
        GetWindowTextW(run.sheet, title, 256);
        std::string text;
        platform::Utf16ToUtf8(title, text);
        std::printf("sheet \"%s\"\n", text.c_str());
        ListPages(run, ctx);
        // What the sheet told as it opened (the choices of the device mode
        // it opened on that the printer no longer offers).
        for (const std::string& line : platform::TakeWindowLog(0))
            std::printf("  %s\n", line.c_str());
    }
    if (page != nullptr && page->pageId != run.shown) {
        run.shown = page->pageId;
        std::printf("page %u %s shown\n", page->pageId, page->name != nullptr ? page->name : "?");
        Picture(run, page);
    }
    if (run.next >= run.steps.size()) {
        std::printf("nothing left to play: the sheet is cancelled\n");
        run.busy = false;
        return;
    }
    std::vector<PageScriptStep> answers;
    const PageScriptStep& step = TakeStep(run, answers);
    if (page == nullptr) {
        EchoStep(step, answers, nullptr);
        std::printf("  failed: line %d: the sheet shows no page of the printer\n", step.line);
        run.rc = kExitFailure;
        run.next = run.steps.size();
        run.busy = false;
        return;
    }
    if (run.sessionPage != pageWindow) {
        run.session = std::make_unique<PageSession>(ctx, page, pageWindow, run.sheet);
        run.sessionPage = pageWindow;
    }
    PlayStep(run, *run.session, step, answers);
    run.busy = false;
    if (!run.session->closed() && IsWindowVisible(run.sheet) != 0)
        PostMessageW(run.owner, kNextStep, 0, 0);
}

// The application's window that owns the sheet: the sheet's loop tells it
// when it is idle.
LRESULT OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (gRun != nullptr && message == WM_ENTERIDLE && gRun->sheet == nullptr) {
        // The sheet is up: the steps come through the queue, and a moment
        // of the window script keeps the loop looking at it.
        gRun->sheet = reinterpret_cast<HWND>(lParam);
        PostMessageW(window, kNextStep, 0, 0);
        platform::WindowScript moment;
        if (platform::ParseWindowScript("wait 0\n", moment, nullptr))
            platform::StartWindowScript(std::move(moment));
        return 0;
    }
    if (gRun != nullptr && message == kNextStep) {
        PlayNext(*gRun);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeOwner() {
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = OwnerProc;
        wc.lpszClassName = u"ZelpHostApplication";
        registered = RegisterClassExW(&wc) != 0;
    }
    return CreateWindowExW(0, u"ZelpHostApplication", u"zelphost", WS_POPUP, 0, 0, 640, 480,
                           nullptr, nullptr, nullptr, nullptr);
}

// The items of the private device mode whose values differ between two
// device modes of the printer, one line each.
void PrintItemChanges(const std::string& name, const std::vector<BYTE>& before,
                      const std::vector<BYTE>& after) {
    HANDLE h = nullptr;
    int exitCode = kExitOk;
    SettingContext* ctx = OpenPrinterSettings(name, &h, &exitCode);
    if (ctx == nullptr)
        return;
    std::string changes;
    if (before.size() >= StgDevmodeSize && after.size() >= StgDevmodeSize) {
        SettingsBlock* own = ctx->settings;
        auto was = std::make_unique<SettingsBlock>(*own);
        auto now = std::make_unique<SettingsBlock>(*own);
        std::memcpy(was->bytes, before.data(), StgDevmodeSize);
        std::memcpy(now->bytes, after.data(), StgDevmodeSize);
        for (WORD i = 0; i < ctx->items.count; ++i) {
            const ItemRecord& record = ctx->items.first[i];
            const BYTE* storage = StgItemStorage(ctx, &record);
            if (storage == nullptr || storage < own->bytes ||
                storage >= own->bytes + StgDevmodeSize)
                continue;
            ctx->settings = was.get();
            const std::string a = ItemValueText(ctx, &record);
            ctx->settings = now.get();
            const std::string b = ItemValueText(ctx, &record);
            ctx->settings = own;
            if (a != b) {
                const WCHAR* itemName = StgGetItemName(ctx, StgRecordItem(&record));
                changes += "  " +
                           (itemName != nullptr && itemName[0] != 0
                                ? U(itemName)
                                : "item " + std::to_string(record.id)) +
                           ": " + a + " -> " + b + "\n";
            }
        }
        ctx->settings = own;
    }
    std::printf("items changed:%s\n%s", changes.empty() ? " none" : "", changes.c_str());
    StgCloseContext(ctx);
    ClosePrinter(h);
}

int ReadSteps(const std::string& script, SheetRun& run) {
    std::string text, why;
    if (!ReadWholeFile(script, text, why))
        return Fail(why);
    if (!ParsePageScript(text, run.steps, &why))
        return Fail(script + ": " + why);
    return kExitOk;
}

int ReadSteps(const HostArgs& args, SheetRun& run) {
    return args.Has("--script") ? ReadSteps(args.Value("--script"), run) : kExitOk;
}

// The folder of --png made before any work starts (with the folders above
// it), so that a wrong name is said at once.
int PreparePictureFolder(const HostArgs& args, SheetRun& run) {
    if (!args.Has("--png"))
        return kExitOk;
    const std::string given = args.Value("--png");
    std::string why;
    if (!HostFilePath(given, &run.pngDir, &why))
        return Fail(why);
    if (!MakeFolders(run.pngDir, why))
        return Fail("cannot make the picture folder " + given + ": " + why);
    return kExitOk;
}

// The run plays in the dialogs that stall from here on, under an owner
// window of its own; EndPlaying lets them be.
void BeginPlaying(SheetRun& run) {
    run.owner = MakeOwner();
    gRun = &run;
    platform::SetWindowStallHook([&run](HWND dialog) {
        if (run.everyDialog)
            PressEveryDialog(run, dialog);
        else
            PlayInDialog(run, dialog);
    });
    platform::ClearWindowLog();
}

void EndPlaying(SheetRun& run) {
    platform::SetWindowStallHook({});
    run.dialogs.clear();
    run.session.reset();
    gRun = nullptr;
}

// One opening of the document sheet, from the input device mode (none:
// the printer's), played by the run's steps; OK's device mode is written to
// out when one is named.
int PlayDocumentSheet(const std::string& name, HANDLE h, SheetRun& run,
                      const std::vector<BYTE>& input, const std::string& out) {
    std::u16string device = W(name);
    const LONG size = DocumentPropertiesW(nullptr, h, device.data(), nullptr, nullptr, 0);
    if (size <= 0)
        return Fail("the driver of printer \"" + name + "\" answers no device-mode size");
    std::vector<BYTE> output(static_cast<std::size_t>(size), 0);
    std::vector<BYTE> before = input;
    if (before.empty()) {
        before.resize(output.size());
        DocumentPropertiesW(nullptr, h, device.data(), reinterpret_cast<DEVMODEW*>(before.data()),
                            nullptr, DM_OUT_BUFFER);
    }
    // (the driver may write into the device mode handed in: each opening
    // gets its own copy)
    std::vector<BYTE> handedIn = input;
    const DWORD mode = DM_PROMPT | DM_OUT_BUFFER | (input.empty() ? 0 : DM_IN_BUFFER) |
                       (run.preferences ? DM_USER_DEFAULT : 0);
    BeginPlaying(run);
    SetLastError(ERROR_SUCCESS);
    const LONG answer = DocumentPropertiesW(
        run.owner, h, device.data(), reinterpret_cast<DEVMODEW*>(output.data()),
        handedIn.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(handedIn.data()), mode);
    const DWORD error = GetLastError();
    EndPlaying(run);
    platform::StopWindowScript();
    DestroyWindow(run.owner);
    ReportUnplayed(run);
    std::printf("result %d (%s)\n", answer,
                answer == IDOK       ? "OK"
                : answer == IDCANCEL ? "Cancel"
                                     : "failed");
    if (answer < 0)
        return Fail("the document sheet of printer \"" + name + "\" cannot be shown: " +
                    (error != ERROR_SUCCESS ? ErrorText(error)
                                            : "the property-sheet host is missing or refused"));
    if (answer == IDOK) {
        DEVMODEW head{};
        std::memcpy(&head, output.data(), std::min<std::size_t>(sizeof head, output.size()));
        const std::size_t written = std::size_t{head.dmSize} + head.dmDriverExtra;
        if (head.dmSize == 0 || written > output.size())
            return Fail("the driver wrote no output device mode");
        std::printf("output device mode:\n");
        PrintDevmodeChanges(before.data(), before.size(), output.data(), written);
        PrintItemChanges(name, before, output);
        int exitCode = kExitOk;
        if (!out.empty() && !WriteDevmodeFile(out, output.data(), written, &exitCode))
            return exitCode;
        // The printer folder keeps what Printing Preferences' OK hands back
        // as the user's own defaults of the printer, for that user only.
        if (run.preferences) {
            PRINTER_INFO_9W own{reinterpret_cast<DEVMODEW*>(output.data())};
            if (!SetPrinterW(h, 9, reinterpret_cast<LPBYTE>(&own), 0))
                return Fail("Printing Preferences of printer \"" + name +
                            "\" could not be kept: " + ErrorText(GetLastError()));
            std::printf("kept as the defaults of user %s for printer \"%s\" (their new "
                        "documents and prints start from them)\n",
                        U(platform::Facts().userName).c_str(), name.c_str());
        }
    }
    return run.rc;
}

int SheetDocumentRun(const HostArgs& args) {
    const std::string& name = args.operands[0];
    const std::vector<std::string> scripts = args.Values("--script");
    const std::vector<std::string> outs = args.Values("--out");
    if (scripts.size() > 1 && outs.size() > 1 && outs.size() != scripts.size())
        return UsageError(*args.verb, "give one --out for each --script (" +
                                          std::to_string(scripts.size()) + " scripts, " +
                                          std::to_string(outs.size()) + " outs)");
    if (scripts.size() > 1 && outs.size() == 1)
        return UsageError(*args.verb, "with several --script, give one --out for each");
    if (scripts.size() > 1 && args.Has("--every-dialog"))
        return UsageError(*args.verb, "--every-dialog plays no script");
    // Every script read before the first sheet opens, so that a wrong one
    // is said at once.
    std::vector<SheetRun> runs(std::max<std::size_t>(scripts.size(), 1));
    for (std::size_t i = 0; i < runs.size(); ++i) {
        runs[i].mask = kUiSheetDocument;
        runs[i].everyDialog = args.Has("--every-dialog");
        runs[i].preferences = args.Has("--preferences");
        if (int failed = PreparePictureFolder(args, runs[i]); failed != kExitOk)
            return failed;
        if (i < scripts.size())
            if (int failed = ReadSteps(scripts[i], runs[i]); failed != kExitOk)
                return failed;
    }
    const std::vector<std::string> ins = args.Values("--in");
    if (ins.size() > 1 && ins.size() != runs.size())
        return UsageError(*args.verb, "give one --in, or one for each --script (" +
                                          std::to_string(runs.size()) + " scripts, " +
                                          std::to_string(ins.size()) + " ins)");
    int exitCode = kExitOk;
    HANDLE h = nullptr;
    // The printer folder's Printing Preferences open the printer with every
    // right the user has, as its device sheet does.
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    std::u16string wide;
    if (!args.Has("--preferences") || !platform::Utf8ToUtf16(name, wide) ||
        !OpenPrinterW(wide.data(), &h, &all)) {
        h = nullptr;
        if (!OpenNamedPrinter(name, &h, &exitCode))
            return exitCode;
    }
    int rc = kExitOk;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (runs.size() > 1)
            std::printf("sheet %zu of %zu: %s\n", i + 1, runs.size(), scripts[i].c_str());
        // (each opening's device mode read as it opens: an earlier opening's
        // --out may be a later one's --in)
        std::vector<BYTE> input;
        const std::string in = ins.empty() ? "" : ins.size() == 1 ? ins[0] : ins[i];
        if (!in.empty() && !ReadDevmodeFile(in, input, &exitCode)) {
            ClosePrinter(h);
            return exitCode;
        }
        const int one = PlayDocumentSheet(name, h, runs[i], input, i < outs.size() ? outs[i] : "");
        if (one != kExitOk)
            rc = one;
        if (runs.size() > 1) {
            std::printf("sheet %zu exit %d\n", i + 1, one);
            std::fflush(stdout);
        }
    }
    ClosePrinter(h);
    return rc;
}

// The user code the printer's next opening shows for this user and
// whether it is in use, as one text; "" when the settings cannot be opened.
// The device sheet keeps the user's code in the user's own stores, apart
// from the printer's settings.
std::string UserCodeNow(const std::string& name) {
    std::u16string wide;
    HANDLE h = nullptr;
    if (!platform::Utf8ToUtf16(name, wide) || !OpenPrinterW(wide.data(), &h, nullptr))
        return {};
    std::string code;
    if (SettingContext* ctx = StgOpenContextLoadMode(h, h, nullptr, kLoadFull, kKindGeneral)) {
        const ItemRecord* text = StgFindItem(ctx, SettingItem::zdmLogCode);
        code = std::to_string(StgGetItem(ctx, SettingItem::zdmLogCodeUse)) + ":" +
               (text != nullptr ? ItemValueText(ctx, text) : std::string());
        StgCloseContext(ctx);
    }
    ClosePrinter(h);
    return code;
}

int SheetDeviceRun(const HostArgs& args) {
    const std::string& name = args.operands[0];
    SheetRun run;
    run.mask = kUiSheetDevice;
    if (int failed = PreparePictureFolder(args, run); failed != kExitOk)
        return failed;
    if (int failed = ReadSteps(args, run); failed != kExitOk)
        return failed;
    run.everyDialog = args.Has("--every-dialog");
    int exitCode = kExitOk;
    HANDLE h = nullptr;
    // The printer folder opens the printer with every right the user has,
    // so that an administrator's changes can be stored; others get the
    // plain handle and a sheet that cannot change the printer.
    std::u16string wide;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    DEVICEPROPERTYHEADER header{};
    header.cbSize = sizeof header;
    if (!platform::Utf8ToUtf16(name, wide) || !OpenPrinterW(wide.data(), &h, &all)) {
        h = nullptr;
        if (!OpenNamedPrinter(name, &h, &exitCode))
            return exitCode;
        header.Flags |= DPS_NOPERMISSION;
    }
    // Like the printer folder, the sheet is opened through the common
    // property-sheet host with the printer's name, which titles it.
    HMODULE library = platform::SpoolLoadDriverInterface(h);
    auto sheet = library != nullptr ? reinterpret_cast<PFNPROPSHEETUI>(reinterpret_cast<void (*)()>(
                                          GetProcAddress(library, "DrvDevicePropertySheets")))
                                    : nullptr;
    if (sheet == nullptr) {
        ClosePrinter(h);
        return Fail("the driver of printer \"" + name + "\" has no device property sheet");
    }
    HMODULE host = LoadLibraryW(u"compstui.dll");
    auto common = host != nullptr
                      ? reinterpret_cast<PFNCOMMONPROPERTYSHEETUIW>(reinterpret_cast<void (*)()>(
                            GetProcAddress(host, "CommonPropertySheetUIW")))
                      : nullptr;
    if (common == nullptr) {
        if (host != nullptr)
            FreeLibrary(host);
        ClosePrinter(h);
        return Fail("the common property-sheet host compstui.dll cannot be loaded (run machine "
                    "init)");
    }
    header.hPrinter = h;
    header.pszPrinterName = wide.data();
    const std::string codeBefore = UserCodeNow(name);
    BeginPlaying(run);
    DWORD result = 1;
    SetLastError(ERROR_SUCCESS);
    const LONG shown = common(run.owner, sheet, reinterpret_cast<LPARAM>(&header), &result);
    const DWORD error = GetLastError();
    const BOOL answer = shown >= 0 && result != 0 ? TRUE : FALSE;
    EndPlaying(run);
    platform::StopWindowScript();
    DestroyWindow(run.owner);
    FreeLibrary(host);
    ClosePrinter(h);
    ReportUnplayed(run);
    // In the numbers the document sheet answers with: 1 OK, 2 Cancel.
    std::printf("result %s\n", shown < 0 ? "-1 (failed)"
                               : answer  ? "1 (OK, the printer's settings were kept)"
                                         : "2 (Cancel)");
    if (!answer && run.sheet == nullptr)
        return Fail("the device sheet of printer \"" + name + "\" cannot be shown");
    const std::string reason =
        error != ERROR_SUCCESS ? ErrorText(error) : "the driver gives no reason";
    // A sheet that failed after it kept the user's own code says so: the
    // code changed is what happened, whatever else could not be kept.
    if (shown < 0 && !codeBefore.empty() && UserCodeNow(name) != codeBefore)
        return Fail("the device sheet of printer \"" + name +
                    "\" kept the user code (the next opening shows it and the printer's jobs "
                    "carry it) but could not keep the other settings: " +
                    reason);
    if (shown < 0)
        return Fail("the device sheet of printer \"" + name +
                    "\" could not keep the settings: " + reason);
    return run.rc;
}

const HostOption kSheetDocumentOptions[] = {
    {"--in", "FILE",
     "start the sheet from the application's device mode in FILE (DM_IN_BUFFER; one for each "
     "--script, \"\" for none)",
     false, true},
    {"--out", "FILE", "where to write the output device mode after OK (one for each --script)",
     false, true},
    {"--script", "FILE", "the user's actions (the page script of 'ui page')", false, true},
    {"--png", "DIR", "write a picture of each page visited into DIR"},
    {"--every-dialog", nullptr,
     "press every button of every page and of the dialogs they open, and picture each dialog"},
    {"--preferences", nullptr,
     "open it as the printer folder's Printing Preferences does (DM_USER_DEFAULT)"},
};
const HostOption kSheetDeviceOptions[] = {
    {"--script", "FILE", "the user's actions (the page script of 'ui page')"},
    {"--png", "DIR", "write a picture of each page visited into DIR"},
    {"--every-dialog", nullptr,
     "press every button of every page and of the dialogs they open, and picture each dialog"},
};

} // namespace

const HostVerb kSheetDocumentVerb = {
    "sheet document",
    "NAME",
    1,
    1,
    kSheetDocumentOptions,
    "the document property sheet of a printer, played by a script",
    "Calls DocumentPropertiesW with a dialog for printer NAME, as an\n"
    "application does: the driver runs its document sheet through the common\n"
    "property-sheet host.  The script plays the user on the page shown (the\n"
    "actions of 'ui page'; \"select 0x3020 N\" shows page N, \"ok\" presses\n"
    "OK); a dialog a step opens (a button's dialog, the sheet of a preset's\n"
    "settings) takes the steps that follow until it closes.  When the script\n"
    "ends the sheet is cancelled; when the sheet closes first (a preset saved\n"
    "with a page's save button presses OK) the steps left fail the run.\n"
    "Shows the pages offered, each action's effect, the result and what\n"
    "changed in the output device mode.\n"
    "With --in FILE the sheet starts from the device mode an application\n"
    "hands in (DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER; the file docprops\n"
    "--out, devmode --out or an earlier sheet's --out wrote); --out FILE\n"
    "writes the device mode OK hands back, which print --devmode FILE prints\n"
    "with.\n"
    "With --preferences the sheet opens as the printer folder's Printing\n"
    "Preferences opens it, for the user's defaults (DM_USER_DEFAULT), from\n"
    "the defaults the user kept; its OK keeps the device mode it hands back\n"
    "as that user's own defaults of the printer (the spooler's per-user\n"
    "default device mode), which that user's new documents (docprops) and\n"
    "prints without a device mode start from, under the administrator's\n"
    "locks; other users keep theirs, or the printer's (devmode --set).  Its\n"
    "opening may first ask to refresh the preset list, which an OK keeps\n"
    "(only a user who may change the printer is asked; for anybody else the\n"
    "refresh waits for one who may).\n"
    "Several --script FILE open the sheet once for each in this one program,\n"
    "as an application that shows its dialog again, each from the same --in\n"
    "device mode, or with one --in for each the Nth from the Nth (read as it\n"
    "opens, so that it may be an earlier opening's --out; \"\" hands in\n"
    "none); the Nth OK writes the Nth --out.  Each opening's output\n"
    "starts with \"sheet N of M: FILE\" and ends with \"sheet N exit CODE\", and\n"
    "the command fails when one of them did.\n"
    "With --every-dialog (in place of a script) every push button of every\n"
    "page is pressed in turn, and those of the dialogs they open; each dialog\n"
    "that opens is named with the button that opened it, pictured once as\n"
    "dialog-PAGE.png in the --png folder, and cancelled.  A button the rules\n"
    "grey or hide opens the dialog its description names all the same.  A\n"
    "sheet a button opens (the user settings, whose pages open together) has\n"
    "each of its pages pictured as a dialog, with the sheet around it.",
    SheetDocumentRun};

const HostVerb kSheetDeviceVerb = {
    "sheet device",
    "NAME",
    1,
    1,
    kSheetDeviceOptions,
    "the device property sheet of a printer, played by a script",
    "Opens the device sheet of printer NAME as the printer folder does: the\n"
    "driver's DrvDevicePropertySheets runs through the common property-sheet\n"
    "host with the printer's name (\"NAME Properties\" is its title), read-only\n"
    "when the user may not change the printer.  The script plays the user as\n"
    "for 'sheet document', and the result is shown; --every-dialog presses\n"
    "every button as there.",
    SheetDeviceRun};

} // namespace zelp::host
