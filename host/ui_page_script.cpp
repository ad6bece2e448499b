// Page scripts: a page opened under the interface's page procedures and
// played one step at a time, each step reported by what it changed.
#include "host/ui_page_script.h"

#include "host/host.h"
#include "settings/language.h"

#include "config/cfg_printer_info.h"
#include "description/desc_image.h"
#include "modules/fm_table.h"
#include "platform/kernel/text.h"
#include "platform/kernel/utf.h"
#include "platform/resources/module_resource.h"
#include "platform/user/menu.h"
#include "platform/user/propsheet.h"
#include "platform/user/window_controls.h"
#include "platform/user/window_script.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "settings/page_ids.h"
#include "settings/settings_block.h"
#include "settings/text_convert.h"
#include "settings/ui_control_state.h"
#include "settings/units.h"
#include "settings/vocab_lookup.h"
#include "ui/ui_control_change.h"
#include "ui/ui_page_proc.h"
#include "ui/ui_page_refresh.h"
#include "ui/ui_tooltip.h"
#include "uicommon/ui_strings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace zelp::host {
namespace {

// A page with at least one of these flags is opened as a property sheet page inside a frame. A
// page with none of them is opened as a dialog of its own.
constexpr WORD kSheetPageFlags = kPageDocument | kPageDevice | kPagePreset | kPageSubSheet;
// RecordEvent stores whatever event the modules raise, but ReportChanges turns just these two
// codes into report lines.
constexpr DWORD kEventChangeRefused = 42;
constexpr DWORD kEventTransactsRun = 47;

// The frame a sheet page opens in: at least this big, else as big as the
// page with the OK and Cancel buttons in a row under it, right-aligned.
constexpr int kFrameMinWidth = 520;
constexpr int kFrameMinHeight = 480;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 5;
constexpr int kFrameMargin = 7;

// Places the buttons from the page's real size. A page of 400 by 300 at the frame's corner gives
// width max(520, 407) = 520, button row max(445, 307) = 445 and height 445 + 23 + 12 = 480. Cancel
// then stands at 520 - 7 - 75 = 438 and OK at 438 - 5 - 75 = 358.
void FitFrameToPage(HWND frame, HWND page) {
    RECT r{};
    GetWindowRect(page, &r);
    // GetWindowRect answers in screen coordinates. The corner is turned into the frame's own
    // coordinates so that a page not placed at 0,0 still fits.
    POINT origin{r.left, r.top};
    ScreenToClient(frame, &origin);
    const int width = std::max<int>(kFrameMinWidth, origin.x + (r.right - r.left) + kFrameMargin);
    const int top = std::max<int>(kFrameMinHeight - kButtonHeight - 12,
                                  origin.y + (r.bottom - r.top) + kFrameMargin);
    const int height = top + kButtonHeight + 12;
    SetWindowPos(frame, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    const int cancel = width - kFrameMargin - kButtonWidth;
    SetWindowPos(GetDlgItem(frame, IDCANCEL), nullptr, cancel, top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    SetWindowPos(GetDlgItem(frame, IDOK), nullptr, cancel - kButtonGap - kButtonWidth, top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
}

// Module events of the step being played.
struct RaisedEvent {
    DWORD code;
    // Set for the event that tells of transactions run, and null for the others.
    const ItemNode* node;
};
// The event hook is a plain function with no pointer to a session, so the list is shared by the
// whole process. Play empties it before each step, which means that two sessions cannot usefully
// play at the same time.
std::vector<RaisedEvent>& Raised() {
    static std::vector<RaisedEvent> events;
    return events;
}
BOOL RecordEvent(SettingContext*, DWORD event, void* argument) {
    const ItemNode* node = nullptr;
    if (event == kEventTransactsRun && argument != nullptr) {
        // Mirrors the layout of the argument that comes with this event: the page first, then the
        // node. It has to keep matching what the sender passes, because the cast below checks
        // nothing.
        struct PageNode {
            PageRecord* page;
            const ItemNode* node;
        };
        node = static_cast<PageNode*>(argument)->node;
    }
    Raised().push_back({event, node});
    // The hook records and returns the same answer for every event.
    return FALSE;
}

std::string Utf8(const char16_t* text) {
    return text != nullptr ? platform::Utf8Shown(text) : std::string();
}

// A number without a symbol, or a symbol without a name, gives "?", so the result can be added to
// a string without a null test.
const char* SymbolText(WORD number) {
    const SymbolRecord* s = StgFindSymbolById(SymbolFromNumber(number));
    return s != nullptr && s->name != nullptr ? s->name : "?";
}

// An item with no name, or an empty one, is told by its number, as in "item 12", so that its
// change can still be found.
std::string ItemName(SettingContext* ctx, const ItemRecord& record) {
    const WCHAR* name = StgGetItemName(ctx, StgRecordItem(&record));
    return name != nullptr && name[0] != 0 ? Utf8(name) : "item " + std::to_string(record.id);
}

bool IsText(const ItemRecord& record) {
    const DWORD type = StgDescriptorType(StgItemDescriptor(&record));
    return StgIsAnsiType(type) || StgIsWideType(type);
}

// Reads whatever block ctx->settings points to at the moment. ReportChanges relies on this and
// swaps that pointer to get an item's earlier value with the same code.
std::string ValueOf(SettingContext* ctx, const ItemRecord& record) {
    if (IsText(record)) {
        // The descriptor's size counts bytes, so one wide character for each byte and one for the
        // terminator is room enough for both ANSI and wide text.
        std::u16string text(StgDescriptorSize(StgItemDescriptor(&record)) + 1, u'\0');
        StgGetItemText(ctx, &record, text.data());
        // For a secret item only whether the text is empty is passed on, so the text itself does
        // not reach the report.
        if (IsSecretItem(static_cast<DWORD>(record.id)))
            return ShownSecret(text[0] == 0);
        return "\"" + Utf8(text.c_str()) + "\"";
    }
    return std::to_string(static_cast<long long>(StgReadRaw(ctx, &record)));
}

// What the page looked like before a step.
struct PageLook {
    // A full copy of the settings, compared byte by byte with the live block after the step and
    // also read through ValueOf for the "was" values.
    std::unique_ptr<SettingsBlock> block;
    // Kept in the order of page->controls, so index c means the same control before and after the
    // step.
    std::vector<std::pair<bool, bool>> controls; // visible, enabled
    HWND tooltip = nullptr;
    bool tooltipShown = false;
    std::size_t logFrom = 0; // the log's first line of this step
};

// Taken just before a step is played and handed to ReportChanges afterwards. A null page leaves
// the list of controls empty.
PageLook Look(SettingContext* ctx, PageRecord* page) {
    PageLook look;
    look.logFrom = platform::WindowLog().size();
    look.block = std::make_unique<SettingsBlock>(*ctx->settings);
    for (SHORT c = 0; page != nullptr && c < page->controlCount; ++c) {
        HWND w = page->controls[c].hwnd;
        // A control without a window counts as hidden and disabled, so a window that appears
        // during the step is told as shown.
        look.controls.emplace_back(w != nullptr && IsWindowVisible(w) != 0,
                                   w != nullptr && IsWindowEnabled(w) != 0);
    }
    look.tooltip = ctx->work->tooltipWindow;
    look.tooltipShown = look.tooltip != nullptr && IsWindowVisible(look.tooltip) != 0;
    return look;
}

// Compares the present state with the look taken before the step and appends a line for each
// difference: values, window log, module events, controls and the tooltip, in this order. A null
// page leaves out the control lines.
void ReportChanges(SettingContext* ctx, PageRecord* page, const PageLook& before,
                   std::string& report) {
    // Values written: the items whose storage changed.
    SettingsBlock* now = ctx->settings;
    for (WORD i = 0; i < ctx->items.count; ++i) {
        const ItemRecord& record = ctx->items.first[i];
        // An item with no storage in the block has nothing to compare and is passed over.
        const BYTE* storage = StgItemStorage(ctx, &record);
        if (storage == nullptr)
            continue;
        // The storage pointer lies in the live block. As an offset it finds the same bytes in the
        // earlier copy.
        const std::size_t offset = static_cast<std::size_t>(storage - now->bytes);
        const std::size_t size = StgDescriptorSize(StgItemDescriptor(&record));
        // The bounds test stands first, so the compare does not read past the end of either block.
        // Items whose bytes are equal are dropped here, before any text is built.
        if (offset + size > sizeof(now->bytes) ||
            std::memcmp(now->bytes + offset, before.block->bytes + offset, size) == 0)
            continue;
        // Bytes can differ while the shown value stays the same, for example behind a string's
        // terminator. That is why the two texts are compared as well before a line is written.
        const std::string after = ValueOf(ctx, record);
        // The context looks at the earlier copy just long enough to read the old value. The live
        // pointer must be back before the loop goes on, because StgItemStorage and the offsets
        // above count on it.
        ctx->settings = before.block.get();
        const std::string was = ValueOf(ctx, record);
        ctx->settings = now;
        // A secret shows as **** before and after: its change is still told.
        if (was != after || IsSecretItem(static_cast<DWORD>(record.id)))
            report += "  wrote " + ItemName(ctx, record) + " = " + after + " (was " + was + ")\n";
    }
    // (a dialog the step opened reported its own steps' lines: they are
    // taken out of the log, so this step tells each once)
    for (const std::string& line : platform::TakeWindowLog(before.logFrom))
        report += "  " + line + "\n";
    for (const RaisedEvent& e : Raised()) {
        if (e.code == kEventTransactsRun)
            report += std::string("  transactions of ") +
                      SymbolText(DscNodeView{reinterpret_cast<const BYTE*>(e.node)}.symbol()) +
                      " ran\n";
        else if (e.code == kEventChangeRefused)
            report += "  the change was refused and rolled back\n";
    }
    // The second bound keeps the index inside the earlier list, which is shorter or empty when the
    // page was not there to be looked at.
    for (SHORT c = 0; page != nullptr && c < page->controlCount &&
                      static_cast<std::size_t>(c) < before.controls.size();
         ++c) {
        HWND w = page->controls[c].hwnd;
        // Closing a page clears its window handles, so a closed page does not list each of its
        // controls as hidden.
        if (w == nullptr)
            continue;
        const bool visible = IsWindowVisible(w) != 0;
        const bool enabled = IsWindowEnabled(w) != 0;
        const std::string id = "  control " + std::to_string(page->controls[c].controlId);
        if (visible != before.controls[c].first)
            report += id + (visible ? " shown\n" : " hidden\n");
        if (enabled != before.controls[c].second)
            report += id + (enabled ? " enabled\n" : " greyed\n");
    }
    HWND tip = ctx->work->tooltipWindow;
    const bool shown = tip != nullptr && IsWindowVisible(tip) != 0;
    // A tooltip counts as new when none was visible before, or when a different window shows it
    // now. One that simply stays up is not told again.
    if (shown && (!before.tooltipShown || tip != before.tooltip)) {
        WCHAR text[kTextBufferChars]{};
        GetWindowTextW(tip, text, kTextBufferChars);
        report += "  tooltip \"" + Utf8(text) + "\" shown\n";
    } else if (!shown && before.tooltipShown) {
        report += "  tooltip hidden\n";
    }
}

// Base 0 lets the prefix choose the number system: "16" and "0x10" both give 16, and "010" gives
// 8. The word has to be used up to its end, so "12a" is refused, as is an empty word.
bool ParseNumber(const std::string& word, long long& value) {
    if (word.empty())
        return false;
    char* end = nullptr;
    value = std::strtoll(word.c_str(), &end, 0);
    return end != nullptr && *end == 0;
}

// The control a step names by its number, through the one checked way from a
// number to a control.
std::optional<UiControl> ControlNamed(const std::string& word) {
    // Control numbers are 16 bits wide and 0 names none. The range is tested before the cast to
    // DWORD, so a negative or too large number is not folded onto another control.
    long long id = 0;
    return ParseNumber(word, id) && id > 0 && id <= 0xFFFF
               ? UiControlFromNumber(static_cast<DWORD>(id))
               : std::nullopt;
}

// A word that is no number, a number that is no known control and a control this page lacks all
// end in the same message, with null returned.
ControlRecord* ControlArg(PageSession& s, const std::string& word, std::string& why) {
    const std::optional<UiControl> named = ControlNamed(word);
    ControlRecord* control = named ? s.Control(*named) : nullptr;
    if (control == nullptr)
        why = "the page has no control " + word;
    return control;
}

// The same, for a step that needs the control's window.
ControlRecord* WindowedControlArg(PageSession& s, const std::string& word, std::string& why) {
    ControlRecord* control = ControlArg(s, word, why);
    // A record of the page may have no window. It is refused here, so the callers can send
    // messages to the handle without testing it again.
    if (control != nullptr && control->hwnd == nullptr) {
        why = "control " + word + " has no window";
        return nullptr;
    }
    return control;
}

// Hands the step to the window script engine together with its answers as one script, the step
// first. The answers are then already queued when the step opens a message box.
bool PlayPlatform(PageSession& s, const PageScriptStep& step,
                  const std::vector<PageScriptStep>& answers, std::string& why) {
    std::vector<const PageScriptStep*> steps{&step};
    for (const PageScriptStep& a : answers)
        steps.push_back(&a);
    return s.RunPlatformSteps(steps, why);
}

// Attaches the answers of a step for the message boxes it opens.
bool AttachAnswers(PageSession& s, const std::vector<PageScriptStep>& answers, std::string& why) {
    // Without answers no script is started. PlayHold and PlayClickAt test for the same case at
    // their end and then skip FinishScript.
    if (answers.empty())
        return true;
    std::vector<const PageScriptStep*> replies;
    for (const PageScriptStep& a : answers)
        replies.push_back(&a);
    // The false starts the script without waiting for it. The box does not exist yet: it opens
    // when the caller sends its message, and the caller collects the result with FinishScript.
    return s.RunPlatformSteps(replies, why, false);
}

// The data of every entry a list, combo box, list view or tree shows.
std::vector<LONG_PTR> EntryData(HWND window, const std::u16string& kind) {
    // A window of another class leaves the list empty. Offers asks for the four classes handled
    // here.
    std::vector<LONG_PTR> data;
    if (kind == u"ListBox" || kind == u"ComboBox") {
        const bool combo = kind == u"ComboBox";
        const auto count = SendMessageW(window, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i)
            data.push_back(SendMessageW(window, combo ? CB_GETITEMDATA : LB_GETITEMDATA,
                                        static_cast<WPARAM>(i), 0));
    } else if (kind == WC_LISTVIEWW) {
        const auto count = SendMessageW(window, LVM_GETITEMCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            LVITEMW entry{};
            entry.mask = LVIF_PARAM;
            entry.iItem = static_cast<INT>(i);
            SendMessageW(window, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&entry));
            data.push_back(entry.lParam);
        }
    } else if (kind == WC_TREEVIEWW) {
        // Walks the tree with a stack of entries whose children are still to be read. The null at
        // the start stands for the root, whose children are the top entries. Because the walk asks
        // for children and not for visible rows, collapsed branches are included.
        std::vector<HTREEITEM> open{nullptr};
        while (!open.empty()) {
            const HTREEITEM parent = open.back();
            open.pop_back();
            for (auto entry = reinterpret_cast<HTREEITEM>(SendMessageW(
                     window, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(parent)));
                 entry != nullptr;
                 entry = reinterpret_cast<HTREEITEM>(SendMessageW(
                     window, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(entry)))) {
                TVITEMW tv{};
                tv.mask = TVIF_PARAM;
                tv.hItem = entry;
                SendMessageW(window, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
                data.push_back(tv.lParam);
                // Pushed whether or not it has children: a leaf finds no child when its turn comes
                // and adds nothing.
                open.push_back(entry);
            }
        }
    }
    return data;
}

// Whether the control offers VALUE as a user could pick it: a list, combo
// box, list view or tree an entry whose data is VALUE or stands for the
// same stored value, a check box 0 or 1, a trackbar a position in its
// range.  Any other control (an edit, a radio button) is not asked.
bool Offers(SettingContext* ctx, const ControlRecord& control, LONG_PTR value, std::string& why) {
    // With no window there is nothing to ask, so the value is let through to the settings code.
    if (control.hwnd == nullptr)
        return true;
    WCHAR name[64] = {};
    GetClassNameW(control.hwnd, name, static_cast<INT>(std::size(name)));
    const std::u16string kind(name);
    const std::string shown = std::to_string(value);
    if (kind == u"ListBox" || kind == u"ComboBox" || kind == WC_LISTVIEWW || kind == WC_TREEVIEWW) {
        const std::vector<LONG_PTR> data = EntryData(control.hwnd, kind);
        // Different option values can stand for one stored value. Comparing the stored form also
        // accepts a value that the list holds under another number. A control without an item is
        // matched by the entry's data alone.
        const LONG_PTR stored = StgOptionToRaw(ctx, control.item, value);
        for (const LONG_PTR d : data) {
            if (d == value ||
                (control.item != nullptr && StgOptionToRaw(ctx, control.item, d) == stored))
                return true;
        }
        // The refusal lists the data of the entries, so the script's writer can see which values
        // would have been accepted.
        std::string entries;
        for (const LONG_PTR d : data)
            entries += (entries.empty() ? "" : " ") + std::to_string(d);
        why = "control " + std::to_string(control.controlId) + " offers no entry " + shown +
              " (its entries' data: " + (entries.empty() ? "none" : entries) +
              "); pick a shown entry with select";
        return false;
    }
    if (kind == u"Button") {
        // The mask leaves just the button's kind from the style bits. Radio and push buttons share
        // this window class, and for them every value passes.
        const auto style = static_cast<UINT>(GetWindowLongW(control.hwnd, GWL_STYLE)) & BS_TYPEMASK;
        if ((style == BS_CHECKBOX || style == BS_AUTOCHECKBOX) && value != 0 && value != 1) {
            why = "check box " + std::to_string(control.controlId) + " takes 0 or 1, not " + shown;
            return false;
        }
        return true;
    }
    if (kind == TRACKBAR_CLASSW) {
        // Both ends belong to the range: a trackbar from 0 to 10 takes 0 and 10 and refuses 11.
        const LRESULT low = SendMessageW(control.hwnd, TBM_GETRANGEMIN, 0, 0);
        const LRESULT high = SendMessageW(control.hwnd, TBM_GETRANGEMAX, 0, 0);
        if (value < low || value > high) {
            why = "trackbar " + std::to_string(control.controlId) + " takes " +
                  std::to_string(low) + " to " + std::to_string(high) + ", not " + shown;
            return false;
        }
    }
    return true;
}

// The user picks VALUE in control ID, as the control's kind writes it.
bool PlaySet(PageSession& s, const PageScriptStep& step, const std::vector<PageScriptStep>& answers,
             std::string& why) {
    // All checks come before the first change, so a refused step leaves the settings and the page
    // as they were.
    ControlRecord* control = ControlArg(s, step.args[0], why);
    long long value = 0;
    if (control == nullptr)
        return false;
    if (!ParseNumber(step.args[1], value)) {
        why = "bad value '" + step.args[1] + "'";
        return false;
    }
    // A text item takes text, typed into its edit, never a number.
    if (control->item != nullptr) {
        const DWORD type =
            StgDescriptorType(static_cast<ValueDescriptor>(control->item->descriptor));
        if (StgIsAnsiType(type) || StgIsWideType(type)) {
            why = "control " + step.args[0] + " holds text: type it";
            return false;
        }
    }
    if (!Offers(s.context(), *control, static_cast<LONG_PTR>(value), why))
        return false;
    // The answers have to be waiting before the value is applied, since applying it is what may
    // open the message box.
    if (!AttachAnswers(s, answers, why))
        return false;
    UiApplyControlValue(s.context(), s.page(), control, static_cast<LONG_PTR>(value));
    // One value can change what other controls show or allow. The page is refreshed here so that
    // the report sees those changes as part of this step.
    UiRefreshPage(s.context(), s.page(), 0);
    s.Pump();
    return s.FinishScript(why);
}

// The mouse rests over control ID: the control asks for its tooltip.
bool PlayHover(PageSession& s, const PageScriptStep& step, const std::vector<PageScriptStep>&,
               std::string& why) {
    ControlRecord* control = WindowedControlArg(s, step.args[0], why);
    if (control == nullptr)
        return false;
    RECT r{};
    GetWindowRect(control->hwnd, &r);
    // The middle of the control in screen coordinates: edges at 100 and 140 give 120. The cursor
    // is set with this point before it is turned into the page's own coordinates for the tooltip.
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    SetCursorPos(p.x, p.y);
    ScreenToClient(s.window(), &p);
    UiShowControlTooltip(s.context(), control, s.window(), p.x, p.y);
    // The mouse rests there until the tooltip's delay has passed.
    const std::string delay = std::to_string(kUiTooltipDelay);
    // A made-up wait step lets the virtual clock run through the delay, so the tooltip's timer
    // fires within this step. It keeps the line number of the script's own step.
    const PageScriptStep rest{step.line, "wait " + delay, "wait", {delay}};
    return s.RunPlatformSteps({&rest}, why);
}

// The left button is held on control ID for MS of virtual time, then let
// go: a step button repeats meanwhile.
void ReleaseHeldButton(HWND window, UINT, UINT_PTR id, DWORD) {
    // The timer's id is the button's window handle, which tells this callback where to send the
    // release. A window timer repeats until it is killed, so it is ended first and the button is
    // let go once.
    KillTimer(window, id);
    PostMessageW(reinterpret_cast<HWND>(id), WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
}

bool PlayHold(PageSession& s, const PageScriptStep& step,
              const std::vector<PageScriptStep>& answers, std::string& why) {
    ControlRecord* control = WindowedControlArg(s, step.args[0], why);
    long long ms = 0;
    if (control == nullptr)
        return false;
    // The limits keep the time positive and within a minute, so the cast to the timer's unsigned
    // value loses nothing.
    if (!ParseNumber(step.args[1], ms) || ms < 0 || ms > 60000) {
        why = "bad time '" + step.args[1] + "' (0 to 60000 ms)";
        return false;
    }
    if (!AttachAnswers(s, answers, why))
        return false;
    // The release comes from a timer of the page, keyed by the button.
    SetTimer(s.window(), reinterpret_cast<UINT_PTR>(control->hwnd), static_cast<UINT>(ms),
             ReleaseHeldButton);
    // The timer is started before the press, so the release is already on its way even if the
    // button's handling does not return until it is let go.
    SendMessageW(control->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    s.Pump();
    // With no answers there was no script to start, and the step has succeeded once the messages
    // are through.
    return answers.empty() || s.FinishScript(why);
}

// A click at a point of control ID (client coordinates): the pointer
// passes over it first, so that hot spots answer.
bool PlayClickAt(PageSession& s, const PageScriptStep& step,
                 const std::vector<PageScriptStep>& answers, std::string& why) {
    ControlRecord* control = WindowedControlArg(s, step.args[0], why);
    long long x = 0;
    long long y = 0;
    if (control == nullptr)
        return false;
    // A mouse message packs each coordinate into 16 bits with a sign. Values outside -32768 to
    // 32767 would come out as a different point, so they are refused.
    if (!ParseNumber(step.args[1], x) || !ParseNumber(step.args[2], y) || x < -32768 || x > 32767 ||
        y < -32768 || y > 32767) {
        why = "bad point '" + step.args[1] + " " + step.args[2] + "'";
        return false;
    }
    if (!AttachAnswers(s, answers, why))
        return false;
    POINT p{static_cast<LONG>(x), static_cast<LONG>(y)};
    // Packed now, because ClientToScreen overwrites the point in the next line. The button
    // messages want client coordinates, while the cursor and the hit test want screen coordinates.
    const LPARAM client = MAKELPARAM(p.x, p.y);
    ClientToScreen(control->hwnd, &p);
    SetCursorPos(p.x, p.y);
    SendMessageW(control->hwnd, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
    SendMessageW(control->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, client);
    SendMessageW(control->hwnd, WM_LBUTTONUP, 0, client);
    s.Pump();
    return answers.empty() || s.FinishScript(why);
}

// Plays ok, cancel and apply for three kinds of page: one in a real property sheet, one in the
// frame this session made, and a dialog. In each case the page may refuse to close, and the
// session is then left open.
bool PlayClosing(PageSession& s, const PageScriptStep& step,
                 const std::vector<PageScriptStep>& answers, std::string& why) {
    std::vector<const PageScriptStep*> replies;
    for (const PageScriptStep& a : answers)
        replies.push_back(&a);
    // The answers are started first because pressing a button may bring up a message box before
    // the call returns.
    if (!replies.empty() && !s.RunPlatformSteps(replies, why, false))
        return false;
    const bool ok = step.verb == "ok";
    if (s.attached() && s.sheet()) {
        // The sheet's own buttons: OK and Cancel end it when its pages agree.
        const WPARAM button = ok ? PSBTN_OK : step.verb == "cancel" ? PSBTN_CANCEL : PSBTN_APPLYNOW;
        SendMessageW(s.Frame(), PSM_PRESSBUTTON, button, 0);
        // A sheet that has ended is no longer visible. If a page refused, the sheet is still there
        // and the session goes on.
        if (IsWindowVisible(s.Frame()) == 0)
            s.Close(ok);
    } else if (s.sheet()) {
        // In the session's own frame there is no sheet to do this work, so the page gets the
        // notifications a sheet would send: a reset for cancel, an apply for the other two. OK
        // closes only if the apply was accepted, and apply by itself never closes.
        if (step.verb == "cancel") {
            s.Notify(PSN_RESET);
            s.Close(false);
        } else if (s.Notify(PSN_APPLY) == PSNRET_NOERROR && ok) {
            s.Close(true);
        }
    } else if (step.verb != "apply") {
        // The dialog decides for itself what its buttons do. That it has ended is seen from the
        // window handle cleared in its page record. An apply step has no meaning for a dialog and
        // sends nothing.
        SendMessageW(s.window(), WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
        s.Pump();
        if (s.page()->hwnd == nullptr)
            s.Close(ok);
    }
    s.Pump();
    return s.FinishScript(why);
}

// Lines an action adds to the report of its step.
std::vector<std::string>& ActionNotes() {
    // The play functions can return a failure reason but no report. Lines they want shown are left
    // here, and Play empties the list before the step and copies it into the report afterwards.
    static std::vector<std::string> notes;
    return notes;
}

// One of two words sets an item to one of two values, then the page is
// refreshed.
bool SetByWord(PageSession& s, const std::string& word, SettingItem item, const char* what,
               const char* first, LONG_PTR firstValue, const char* second, LONG_PTR secondValue,
               std::string& why) {
    // A word that matches neither choice is refused before the item is touched, with both valid
    // words named in the message.
    if (word != first && word != second) {
        why =
            std::string("the ") + what + " is " + first + " or " + second + ", not '" + word + "'";
        return false;
    }
    StgSetItemOption(s.context(), item, word == first ? firstValue : secondValue);
    UiRefreshPage(s.context(), s.page(), 0);
    return true;
}

// The display unit of lengths: millimetres or inches.
bool PlayUnit(PageSession& s, const PageScriptStep& step, const std::vector<PageScriptStep>&,
              std::string& why) {
    return SetByWord(s, step.args[0], kDspUnitItem, "unit", "mm", 0, "inch", 1, why);
}

// The decimal separator of the interface language: a language that writes
// a point (English) or a comma (German).
bool PlayDecimal(PageSession& s, const PageScriptStep& step, const std::vector<PageScriptStep>&,
                 std::string& why) {
    return SetByWord(s, step.args[0], kLanguageItem, "separator", "point", 1, "comma", 4, why);
}

// Keys typed one at a time into an edit, each reported with the edit's
// text and the control's value, or as dropped (the edit refused it) or
// undone (its change handling posted a backspace).
bool PlayKeys(PageSession& s, const PageScriptStep& step, const std::vector<PageScriptStep>&,
              std::string& why) {
    ControlRecord* control = WindowedControlArg(s, step.args[0], why);
    if (control == nullptr)
        return false;
    // The first call has no output buffer and just counts. The length is passed explicitly, so no
    // terminator is counted: "é1" is three bytes of UTF-8 and becomes two keys.
    const int units = MultiByteToWideChar(CP_UTF8, 0, step.args[1].data(),
                                          static_cast<int>(step.args[1].size()), nullptr, 0);
    std::u16string keys(static_cast<std::size_t>(std::max(units, 0)), u'\0');
    if (units > 0)
        MultiByteToWideChar(CP_UTF8, 0, step.args[1].data(), static_cast<int>(step.args[1].size()),
                            keys.data(), units);
    SetFocus(control->hwnd);
    // Both ends of the selection lie beyond any text, which puts the caret at the end with nothing
    // selected. The keys are added to the text and do not replace it.
    SendMessageW(control->hwnd, EM_SETSEL, 0x7FFFFFFF, 0x7FFFFFFF);
    const bool secret = s.SecretTarget(step.args[0]);
    for (char16_t key : keys) {
        // Kept to compare with the text after the key. If the two are equal, the edit did not take
        // the key.
        WCHAR before[kTextBufferChars]{};
        GetWindowTextW(control->hwnd, before, kTextBufferChars);
        SendMessageW(control->hwnd, WM_CHAR, key, 0);
        MSG msg{};
        // Looks for a waiting backspace (character 8) without taking it from the queue. This has
        // to happen between sending the key and pumping, because the pump delivers the backspace
        // and the trace of it is gone.
        const bool undone = PeekMessageW(&msg, control->hwnd, WM_CHAR, WM_CHAR, PM_NOREMOVE) != 0 &&
                            msg.wParam == 8;
        s.Pump();
        WCHAR after[kTextBufferChars]{};
        GetWindowTextW(control->hwnd, after, kTextBufferChars);
        // For a secret target neither the key nor the resulting text is written out. What remains
        // visible is whether the key was taken, dropped or undone.
        std::string line =
            "key '" + (secret ? std::string("*") : Utf8(std::u16string(1, key).c_str())) + "' ";
        if (undone)
            line += "undone";
        else if (std::u16string(before) == after)
            line += "dropped";
        else if (secret)
            line += "\"" + std::string(kSecretShown) + "\"";
        else
            line +=
                "\"" + Utf8(after) + "\" value " +
                std::to_string(static_cast<long long>(StgGetControlOption(s.context(), control)));
        ActionNotes().push_back(line);
    }
    // A dropped or undone key is a result to report and no failure, so the rest of the keys are
    // still typed.
    return true;
}

// A click on the information icon beside control ID.
bool PlayIcon(PageSession& s, const PageScriptStep& step,
              const std::vector<PageScriptStep>& answers, std::string& why) {
    ControlRecord* control = ControlArg(s, step.args[0], why);
    if (control == nullptr)
        return false;
    HWND icon = UiFindControlIcon(s.page(), control);
    if (icon == nullptr) {
        why = "control " + step.args[0] + " has no information icon";
        return false;
    }
    std::vector<const PageScriptStep*> replies;
    for (const PageScriptStep& a : answers)
        replies.push_back(&a);
    if (!replies.empty() && !s.RunPlatformSteps(replies, why, false))
        return false;
    // The press and the release are sent to the icon itself, at a point a little inside its
    // corner.
    SendMessageW(icon, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(icon, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    s.Pump();
    return s.FinishScript(why);
}

// The user picks tab INDEX of the tab control ID.
// The sheet's own tab control, which turns its pages, is a window of the
// sheet's frame, no control of the page: a click on tab INDEX, as a person
// picks a page.
bool PlayFrameTab(PageSession& s, const PageScriptStep& step,
                  const std::vector<PageScriptStep>& answers, std::string& why) {
    long long id = 0;
    const HWND tabs = ParseNumber(step.args[0], id) && id > 0 && id <= 0xFFFF
                          ? GetDlgItem(s.Frame(), static_cast<INT>(id))
                          : nullptr;
    // When the frame and the page are the same window there is no sheet around the page. The
    // message is then the one for an unknown control, as it was the number that found nothing.
    if (tabs == nullptr || s.Frame() == s.window()) {
        why = "the page has no control " + step.args[0];
        return false;
    }
    long long index = 0;
    if (!ParseNumber(step.args[1], index) || index < 0 ||
        index >= SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)) {
        why = "control " + step.args[0] + " has no tab " + step.args[1];
        return false;
    }
    // The script engine's select step picks a tab by its item data and not by its index, so the
    // data is read first. If tab 2 carries data 7, "tab 12320 2" is played as "select 12320 7".
    TCITEMW item{};
    item.mask = TCIF_PARAM;
    SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    const std::string data = std::to_string(static_cast<long long>(item.lParam));
    // Carries the line number of the script's own step. The answers follow it in the same script,
    // so they are ready if turning the page opens a box.
    const PageScriptStep click{
        step.line, "select " + step.args[0] + " " + data, "select", {step.args[0], data}};
    std::vector<const PageScriptStep*> steps{&click};
    for (const PageScriptStep& a : answers)
        steps.push_back(&a);
    return s.RunPlatformSteps(steps, why);
}

bool PlayTab(PageSession& s, const PageScriptStep& step, const std::vector<PageScriptStep>& answers,
             std::string& why) {
    const std::optional<UiControl> named = ControlNamed(step.args[0]);
    ControlRecord* control = named ? s.Control(*named) : nullptr;
    // A number that is no control of the page may still be the sheet's own tab control, so that is
    // tried before the step fails.
    if (control == nullptr)
        return PlayFrameTab(s, step, answers, why);
    long long index = 0;
    if (!ParseNumber(step.args[1], index) || index < 0 ||
        index >= SendMessageW(control->hwnd, TCM_GETITEMCOUNT, 0, 0)) {
        why = "control " + step.args[0] + " has no tab " + step.args[1];
        return false;
    }
    // Setting the selection by message does not notify the parent, unlike a user's click. The
    // change notification is therefore sent by hand, or the page would not react to the new tab.
    SendMessageW(control->hwnd, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    NMHDR header{control->hwnd, control->controlId, static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageW(s.window(), WM_NOTIFY, control->controlId, reinterpret_cast<LPARAM>(&header));
    return true;
}

// The next pop-up menu picks the item the "menu" step named, once; what it
// picked is reported with the step that opened the menu.
INT ChooseScriptedItem(void* state, HMENU menu, HWND, POINT) {
    // The state is the number that PlayMenu stored. The chooser is removed before anything else,
    // so a second menu opened by the same step does not get this pick again.
    const INT position = *static_cast<INT*>(state);
    platform::SetMenuChooser(nullptr, nullptr);
    if (position < 0) {
        ActionNotes().push_back("menu dismissed");
        return position;
    }
    WCHAR text[kTextBufferChars]{};
    // Looked up by position and not by command id, so separators count as items too.
    const UINT pos = static_cast<UINT>(position);
    const UINT flags = GetMenuState(menu, pos, MF_BYPOSITION);
    GetMenuStringW(menu, pos, text, kTextBufferChars, MF_BYPOSITION);
    std::string line = "menu item " + std::to_string(position);
    // GetMenuState answers all bits set for a position the menu does not have. This has to be
    // tested before the flags are read, since that value would also look greyed.
    if (flags == static_cast<UINT>(-1))
        line += " does not exist";
    else
        line += std::string(" \"") + Utf8(text) + "\"" +
                ((flags & (MF_GRAYED | MF_DISABLED)) != 0 ? " greyed, not chosen" : " chosen");
    ActionNotes().push_back(line);
    return position;
}

// The user's pick in the next pop-up menu: item N from 0, or -1 to dismiss it.
bool PlayMenu(PageSession&, const PageScriptStep& step, const std::vector<PageScriptStep>&,
              std::string& why) {
    // Static because the chooser keeps its address after this function has returned, until a later
    // step opens a menu.
    static INT choice = -1;
    long long n = 0;
    if (!ParseNumber(step.args[0], n) || n < -1 || n > 0xFFFF) {
        why = "bad menu item '" + step.args[0] + "' (-1 to 65535)";
        return false;
    }
    // Nothing is on screen yet. The pick waits for the next pop-up menu, so the menu step has to
    // stand before the step that opens it. Destroying the session drops a pick that was not used.
    choice = static_cast<INT>(n);
    platform::SetMenuChooser(ChooseScriptedItem, &choice);
    return true;
}

const std::vector<PageScriptAction>& Actions() {
    // Built on first use: the help of the commands reads it.
    static const std::vector<PageScriptAction> actions = {
        {"click", 1, 1, "click TARGET: left button down and up on a control", PlayPlatform},
        {"rclick", 1, 1, "rclick TARGET: right click (pop-up help)", PlayPlatform},
        {"move", 1, 1, "move TARGET: the mouse moves over a control", PlayPlatform},
        {"select", 2, 2,
         "select TARGET DATA: pick the entry with that item data in a list, combo box, list "
         "view, tab or tree",
         PlayPlatform},
        {"type", 2, 2, "type TARGET \"TEXT\": keys into a control", PlayPlatform},
        {"key", 1, 1,
         "key NAME: a key on the focus window (RETURN ESCAPE TAB SPACE BACK DELETE UP DOWN "
         "LEFT RIGHT HOME END PRIOR NEXT F1)",
         PlayPlatform},
        {"focus", 1, 1, "focus TARGET: the focus moves to a control", PlayPlatform},
        {"scroll", 2, 3,
         "scroll TARGET CODE [POS]: a scroll bar or trackbar action (LINEUP LINEDOWN PAGEUP "
         "PAGEDOWN TOP BOTTOM, or THUMB with POS)",
         PlayPlatform},
        {"f1", 0, 1, "f1 [TARGET]: F1 for help", PlayPlatform},
        {"paste", 2, 2,
         "paste TARGET \"TEXT\": TEXT on the clipboard, then pasted into the control",
         PlayPlatform},
        {"wait", 1, 1, "wait MS: time passes on the virtual clock (timers run)", PlayPlatform},
        {"expect", 2, 3,
         "expect TARGET PROPERTY [VALUE]: fails unless the control's text, checked, enabled, "
         "visible, cursel, data, count or pos is VALUE, or it has the focus",
         PlayPlatform},
        {"dump", 0, 0, "dump: the window tree into the log", PlayPlatform},
        {"set", 2, 2,
         "set ID VALUE: the user picks the option VALUE in control ID (one the control offers)",
         PlaySet},
        {"hover", 1, 1,
         "hover ID: the mouse rests over control ID until its tooltip shows (1 s on the virtual "
         "clock)",
         PlayHover},
        {"hold", 2, 2, "hold ID MS: the left button held on control ID for MS ms", PlayHold},
        {"clickat", 3, 3, "clickat ID X Y: a click at a point of control ID", PlayClickAt},
        {"ok", 0, 0, "ok: OK (a sheet page: Apply, then close)", PlayClosing},
        {"cancel", 0, 0, "cancel: Cancel", PlayClosing},
        {"apply", 0, 0, "apply: Apply of the sheet", PlayClosing},
        {"unit", 1, 1, "unit mm|inch: the display unit of lengths", PlayUnit},
        {"decimal", 1, 1, "decimal point|comma: the language's decimal separator", PlayDecimal},
        {"keys", 2, 2, "keys ID \"TEXT\": keys one at a time into an edit, each reported",
         PlayKeys},
        {"icon", 1, 1, "icon ID: click the information icon beside control ID", PlayIcon},
        {"tab", 2, 2, "tab ID INDEX: pick tab INDEX of tab control ID", PlayTab},
        {"menu", 1, 1, "menu N: the next pop-up menu picks its item N (from 0; -1 dismisses it)",
         PlayMenu},
    };
    return actions;
}

// "unknown action 'clik' (did you mean 'click'?); the actions: ...".
std::string UnknownAction(const std::string& verb) {
    // An answer is attached to another step and has no play function, so it is missing from the
    // table. It is added here to take part in the suggestion and the list.
    std::vector<std::string> verbs{"answer"};
    for (const PageScriptAction& a : Actions())
        verbs.emplace_back(a.verb);
    std::string list;
    for (const std::string& v : verbs)
        list += (list.empty() ? "" : ", ") + v;
    return "unknown action '" + verb + "'" + DidYouMean(verb, verbs) + "; the actions: " + list +
           " ('zelphost ui page --help' describes each)";
}

// The pointer leads into a static table that does not change after it is built, so it stays valid.
// "answer" gives null here, and callers have to handle that verb before they ask.
const PageScriptAction* FindAction(const std::string& verb) {
    for (const PageScriptAction& a : Actions())
        if (verb == a.verb)
            return &a;
    return nullptr;
}

} // namespace

const std::vector<PageScriptAction>& PageScriptActions() {
    return Actions();
}

bool IsWindowScriptAction(const PageScriptAction& action) {
    // The play function itself is the mark: what PlayPlatform plays is plain window script, and
    // the other actions need a page session.
    return action.play == PlayPlatform;
}

// With pageActions false, the actions that need a page are left out and the notes on ending
// dialogs, file dialogs and property sheets are added for commands that run a plain window script.
std::string ScriptActionsHelp(bool pageActions) {
    std::vector<std::string> lines;
    for (const PageScriptAction& a : Actions())
        if (pageActions || a.play == PlayPlatform)
            lines.emplace_back(a.help);
    lines.emplace_back("answer \"FRAGMENT\" BUTTON: answers the message box the action before "
                       "opened, whose text holds FRAGMENT (or #STRINGID), with OK, CANCEL, YES, "
                       "NO, ABORT, RETRY or IGNORE");
    if (!pageActions)
        lines.emplace_back("end VALUE: ends the innermost modal dialog with VALUE");
    std::string text;
    for (const std::string& line : lines)
        text += "  " + WrapText(line, 4, 2) + "\n";
    text += "\n" +
            WrapText("A TARGET is a control id (decimal, 0x hex, IDOK, IDCANCEL, IDYES, IDNO, "
                     "IDABORT, IDRETRY or IDIGNORE) of the active window, a path \"ID/ID\" "
                     "down through child windows, or \"self\"; an ID is a control id.  One "
                     "action a line; '#' starts a comment; a word in double quotes may hold "
                     "blanks.  focus, select, type and paste aimed at a greyed or hidden "
                     "control fail with the reason and change nothing, as a person can "
                     "neither reach, pick in nor type into one.",
                     0, 0) +
            "\n";
    if (!pageActions)
        text += "\n" +
                WrapText("In a file dialog \"type 1152 NAME\" types a name, \"select 1121 N\" "
                         "picks entry N of the folder list (0 is the drive root), \"select 1136 "
                         "N\" picks file type N (from 1) and \"click IDOK\" or \"click "
                         "IDCANCEL\" closes it; in a property sheet \"select 0x3020 N\" shows "
                         "page N (from 0).",
                         0, 0) +
                "\n";
    return text;
}

// Fills steps from the text, one for each line that is neither blank nor a comment. On a mistake
// it returns false with the reason in why, if why is not null, and steps then holds the lines read
// before it.
bool ParsePageScript(std::string_view text, std::vector<PageScriptStep>& steps, std::string* why) {
    steps.clear();
    int number = 0;
    std::size_t start = 0;
    // The end is included so that a last line without a line break is read. For "ok" and a line
    // break, size 3, the second round starts at 3, finds an empty line and moves start to 4, which
    // ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end == std::string_view::npos ? text.size() + 1 : end + 1;
        // Counted before blank lines and comments are skipped, so the number in a message is the
        // one an editor shows.
        ++number;
        // Removes the carriage return of a Windows line ending along with trailing blanks, so it
        // does not end up in the last argument.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.remove_suffix(1);
        std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#')
            continue;
        PageScriptStep step;
        step.line = number;
        // The line is kept as written, quotes included, because RunPlatformSteps hands this text
        // to the window script parser again.
        step.text = std::string(line.substr(first));
        std::vector<std::string> words;
        std::string reason;
        if (!platform::SplitWindowScriptLine(step.text, words, &reason)) {
            if (why != nullptr)
                *why = "line " + std::to_string(number) + ": " + reason;
            return false;
        }
        // The line is known to hold something other than blanks, so there is a first word to take
        // as the verb.
        step.verb = words[0];
        step.args.assign(words.begin() + 1, words.end());
        if (step.verb != "answer") {
            // Verb and argument count are checked now, so that a script with a bad line is refused
            // as a whole before its first step runs.
            const PageScriptAction* action = FindAction(step.verb);
            if (action == nullptr || static_cast<int>(step.args.size()) < action->minArgs ||
                static_cast<int>(step.args.size()) > action->maxArgs) {
                if (why != nullptr)
                    *why = "line " + std::to_string(number) + ": " +
                           (action == nullptr ? UnknownAction(step.verb)
                                              : "wrong number of arguments for " + step.verb +
                                                    " (" + action->help + ")");
                return false;
            }
        } else if (step.args.size() != 2) {
            if (why != nullptr)
                *why = "line " + std::to_string(number) + ": answer takes a text and a button";
            return false;
        }
        steps.push_back(std::move(step));
    }
    // Answers follow an action.
    if (!steps.empty() && steps.front().verb == "answer") {
        // Testing the first step is enough: an answer further down follows an action, or other
        // answers that themselves go back to one.
        if (why != nullptr)
            *why = "line " + std::to_string(steps.front().line) +
                   ": an answer needs an action before it";
        return false;
    }
    return true;
}

// Opens the page in windows of its own, which the session then owns and destroys in Close. If the
// language module, the page or the work data is missing, it returns before creating a window.
PageSession::PageSession(SettingContext* ctx, PageRecord* page) : ctx_(ctx), page_(page) {
    HMODULE module = UiGetLanguageResources(ctx);
    if (module == nullptr || page == nullptr || ctx->work == nullptr)
        return;
    // Set before the window is created, since creating it already runs page code that can raise
    // events.
    FmSetModuleEventHook(RecordEvent);
    ctx->pageId = page->pageId;
    if ((page->flags & kSheetPageFlags) != 0) {
        frame_ =
            CreateWindowExW(0, u"Static", CfgGetPrinterName(ctx), WS_POPUP | WS_VISIBLE, 0, 0,
                            kFrameMinWidth, kFrameMinHeight, nullptr, nullptr, nullptr, nullptr);
        CreateWindowExW(0, u"BUTTON", u"OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 0, 0,
                        kButtonWidth, kButtonHeight, frame_, reinterpret_cast<HMENU>(IDOK), nullptr,
                        nullptr);
        CreateWindowExW(0, u"BUTTON", u"Cancel", WS_CHILD | WS_VISIBLE, 0, 0, kButtonWidth,
                        kButtonHeight, frame_, reinterpret_cast<HMENU>(IDCANCEL), nullptr, nullptr);
        // A property sheet passes each page's PROPSHEETPAGEW as the parameter of its init message.
        // The record is imitated here because the page procedure is written for a sheet. It sits
        // in the session itself, so it lasts as long as the page.
        auto* psp = reinterpret_cast<PROPSHEETPAGEW*>(sheetPage_);
        static_assert(sizeof(sheetPage_) == sizeof(PROPSHEETPAGEW));
        psp->dwSize = sizeof(PROPSHEETPAGEW);
        psp->hInstance = module;
        psp->pszTemplate = MAKEINTRESOURCEW(page->pageId);
        psp->pfnDlgProc = UiPropertyPageProc;
        psp->lParam = reinterpret_cast<LPARAM>(ctx);
        window_ = CreateDialogParamW(module, MAKEINTRESOURCEW(page->pageId), frame_,
                                     UiPropertyPageProc, reinterpret_cast<LPARAM>(psp));
        if (window_ != nullptr) {
            // The page has to exist before the frame can be fitted to it. The page is shown next
            // and then told that it is active, which is the notification a sheet sends when it
            // turns to a page.
            FitFrameToPage(frame_, window_);
            SetWindowLongPtrW(window_, GWLP_ID, page->pageId);
            ShowWindow(window_, SW_SHOW);
            Notify(PSN_SETACTIVE);
        }
    } else {
        window_ = CreateDialogParamW(module, MAKEINTRESOURCEW(page->pageId), nullptr,
                                     UiPageDialogProc, reinterpret_cast<LPARAM>(ctx));
        if (window_ != nullptr)
            ShowWindow(window_, SW_SHOW);
    }
    Pump();
    // Read after the pump, so history levels added while the page opened are not counted as the
    // work of the script.
    historyAtOpen_ = ctx->work->historyDepth;
    // The frame was made first. If the page could not be created in it, the empty frame is taken
    // away again.
    if (window_ == nullptr && frame_ != nullptr) {
        DestroyWindow(frame_);
        frame_ = nullptr;
    }
}

// Works on a page that a running sheet has already opened. The windows stay the sheet's own, and
// attached_ keeps Close and the destructor from destroying them.
PageSession::PageSession(SettingContext* ctx, PageRecord* page, HWND pageWindow, HWND sheet)
    : ctx_(ctx), page_(page), frame_(sheet), window_(pageWindow), attached_(true) {
    if (ctx->work != nullptr)
        historyAtOpen_ = ctx->work->historyDepth;
    FmSetModuleEventHook(RecordEvent);
}

PageSession::~PageSession() {
    // A page still open at the end is closed as cancelled. An attached one is left to its sheet.
    if (!closed_ && window_ != nullptr && !attached_)
        Close(false);
    // The hook, the window script and the menu chooser belong to the whole process, so they are
    // removed here and do not act on windows opened later.
    FmSetModuleEventHook(nullptr);
    platform::StopWindowScript();
    platform::SetMenuChooser(nullptr, nullptr);
}

bool PageSession::SecretTarget(const std::string& target) const {
    long long id = 0;
    if (!ParseNumber(target, id) || id <= 0 || id > 0xFFFF)
        return false;
    // The item behind the control is asked first. If it does not settle the matter, the window's
    // own style does, which also covers edits of the dialog that are no control of the page
    // record.
    const std::optional<UiControl> named = UiControlFromNumber(static_cast<DWORD>(id));
    const ControlRecord* control = named ? Control(*named) : nullptr;
    if (control != nullptr && control->item != nullptr &&
        IsSecretItem(static_cast<DWORD>(control->item->id)))
        return true;
    HWND w = control != nullptr && control->hwnd != nullptr
                 ? control->hwnd
                 : GetDlgItem(window_, static_cast<INT>(id));
    // Sixteen characters are enough: a longer class name is cut short, and what is left still
    // cannot equal "Edit".
    WCHAR kind[16] = {};
    // The class is compared before the style because the low style bits mean something different
    // for each window class. ES_PASSWORD says something about edits alone.
    return w != nullptr && GetClassNameW(w, kind, 16) > 0 && std::u16string_view(kind) == u"Edit" &&
           (GetWindowLongW(w, GWL_STYLE) & ES_PASSWORD) != 0;
}

std::string PageSession::Shown(const PageScriptStep& step) const {
    return ShownStep(step, this);
}

// Gives the line as it may be printed. Without a session the control cannot be looked up, so its
// text is masked in any case. With a session it is masked only for a secret target.
std::string ShownStep(const PageScriptStep& step, const PageSession* session) {
    // The operand that carries text: type, paste and keys TARGET "TEXT";
    // expect TARGET text "TEXT".
    const std::vector<std::string>& a = step.args;
    // The size of the list stands for "no text operand". For type, paste and keys the text is
    // argument 1, and for expect with text it is argument 2.
    std::size_t at = a.size();
    if ((step.verb == "type" || step.verb == "paste" || step.verb == "keys") && a.size() == 2)
        at = 1;
    else if (step.verb == "expect" && a.size() == 3 && a[1] == "text")
        at = 2;
    if (at == a.size() || a[at].empty() || (session != nullptr && !session->SecretTarget(a[0])))
        return step.text;
    std::string shown = step.verb;
    // Rebuilds the step from its verb and the arguments before the text, so a secret step "keys
    // 1005 abc" keeps "keys 1005" and ends in the mask.
    for (std::size_t i = 0; i < at; ++i)
        shown += " " + a[i];
    return shown + " \"" + kSecretShown + "\"";
}

// The returned pointer leads into the page's own records, so changes made through it are seen by
// the interface code.
ControlRecord* PageSession::Control(UiControl wanted) const {
    if (page_ == nullptr)
        return nullptr;
    for (SHORT c = 0; c < page_->controlCount; ++c)
        if (ControlOf(page_->controls[c]) == wanted)
            return &page_->controls[c];
    return nullptr;
}

void PageSession::Pump() {
    MSG msg{};
    // The limit of 500 messages keeps a page that posts a new message for each one it handles from
    // holding the session here for good.
    for (int i = 0; i < 500 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
        DispatchMessageW(&msg);
}

// Joins the steps into one script and starts it. With pump true it also waits for the end and
// returns the result. With pump false it returns at once, and the caller does its action and then
// calls FinishScript.
bool PageSession::RunPlatformSteps(const std::vector<const PageScriptStep*>& steps,
                                   std::string& why, bool pump) {
    std::string text;
    for (const PageScriptStep* s : steps)
        text += s->text + "\n";
    platform::WindowScript script;
    // A text the engine cannot parse is refused before the script is started, and why then holds
    // the parser's reason.
    if (!platform::ParseWindowScript(text, script, &why))
        return false;
    platform::StartWindowScript(std::move(script));
    if (!pump)
        return true;
    return FinishScript(why);
}

bool PageSession::FinishScript(std::string& why) {
    const bool played = platform::PumpWindowScript();
    Pump();
    // Both tests are needed: a script can run without a failed step and still have steps left,
    // such as an answer to a box that never opened. If the engine gives no reason, a general one
    // is filled in, so a failure does not come without words.
    if (!played || !platform::WindowScriptFinished()) {
        for (const std::string& f : platform::WindowScriptFailures())
            why += (why.empty() ? "" : "; ") + f;
        if (why.empty())
            why = "the steps did not play through";
        return false;
    }
    return true;
}

// Sends the page a notification as its sheet would and returns the page's reply. The -1 for a
// missing window differs from PSNRET_NOERROR, so PlayClosing does not take it for an accepted
// apply.
LRESULT PageSession::Notify(INT code) {
    if (window_ == nullptr)
        return -1;
    PSHNOTIFY note{};
    note.hdr.hwndFrom = frame_;
    note.hdr.code = static_cast<UINT>(code);
    SendMessageW(window_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&note));
    Pump();
    // A dialog procedure leaves its reply to a notification in the window's message result, not in
    // the return value of SendMessage. The window is tested again because handling the message may
    // have closed the page.
    return window_ != nullptr ? GetWindowLongPtrW(window_, DWLP_MSGRESULT) : -1;
}

// May be called more than once: after the first call it does nothing, so the play functions, Play
// and the destructor need not agree on who closes the page.
void PageSession::Close(bool accepted) {
    if (closed_)
        return;
    closed_ = true;
    if (attached_) {
        // The sheet ended: its pages and windows are the sheet's to close.
        window_ = nullptr;
        frame_ = nullptr;
        return;
    }
    ctx_->work->acceptFlag = accepted ? 1 : 0; // as the sheet's end tells it
    // The tooltip is hidden and its window destroyed, and the work data is cleared with it,
    // because that data outlives this page and would otherwise keep a dead handle.
    UiHideTooltip(ctx_);
    if (ctx_->work->tooltipWindow != nullptr) {
        DestroyWindow(ctx_->work->tooltipWindow);
        ctx_->work->tooltipWindow = nullptr;
        ctx_->work->tooltipTimer = 0;
        ctx_->work->tooltipControlId = 0;
    }
    // The page record belongs to the settings context and is used again after this session. With
    // its handles cleared, later code sees a page that is not open.
    if (page_ != nullptr) {
        page_->hwnd = nullptr;
        for (SHORT c = 0; c < page_->controlCount; ++c)
            page_->controls[c].hwnd = nullptr;
    }
    // A dialog may already have destroyed its window when its button was pressed, hence the
    // IsWindow test. The page goes before the frame it is a child of.
    if (window_ != nullptr && IsWindow(window_))
        DestroyWindow(window_);
    if (frame_ != nullptr && IsWindow(frame_))
        DestroyWindow(frame_);
    window_ = nullptr;
    frame_ = nullptr;
}

int PageSession::HistoryLevelsAdded() const {
    // Both depths are made signed first, so a step that takes levels back below the depth at
    // opening gives a negative number and not a huge one.
    return static_cast<int>(ctx_->work->historyDepth) - static_cast<int>(historyAtOpen_);
}

// Compares each control's recorded state with its real window and returns the first mismatch as
// text. An empty string means that they agree, or that there is no open page to check.
std::string PageSession::CheckAgreement() const {
    if (closed_ || page_ == nullptr || page_->hwnd == nullptr)
        return {};
    for (SHORT c = 0; c < page_->controlCount; ++c) {
        const ControlRecord& control = page_->controls[c];
        if (control.hwnd == nullptr || !IsWindow(control.hwnd))
            continue;
        const std::string id = "control " + std::to_string(control.controlId);
        // This one compares the recorded state with itself: a hidden control has to be greyed too.
        if (UiIsControlHidden(control.state) && !UiIsControlGreyed(control.state))
            return id + " is hidden but not greyed";
        if (UiIsControlHidden(control.state) && IsWindowVisible(control.hwnd) != 0)
            return id + " is hidden but its window is visible";
        // IsWindowVisible is false as soon as a parent is hidden. A control's missing visibility
        // therefore counts only while the page itself is visible.
        if (!UiIsControlHidden(control.state) && IsWindowVisible(control.hwnd) == 0 &&
            IsWindowVisible(page_->hwnd) != 0)
            return id + " is shown but its window is not visible";
        // The two sides are equal when the control is greyed and its window enabled, or neither of
        // them, and both are contradictions. Control 2164 is left out of this test.
        if (control.controlId != 2164 &&
            UiIsControlGreyed(control.state) == (IsWindowEnabled(control.hwnd) != 0))
            return id + (UiIsControlGreyed(control.state) ? " is greyed but its window is enabled"
                                                          : " is enabled but its window is greyed");
    }
    return {};
}

// Plays one step and fills report with what it changed. The report is written for a failed step as
// well, and why then holds the reason.
bool PageSession::Play(const PageScriptStep& step, const std::vector<PageScriptStep>& answers,
                       std::string& report, std::string& why) {
    // Nothing has been touched yet at this point, so a step on a closed page fails without a
    // report.
    if (closed_ || window_ == nullptr) {
        why = "the page is closed";
        return false;
    }
    const PageScriptAction* action = FindAction(step.verb);
    if (action == nullptr) {
        why = UnknownAction(step.verb);
        return false;
    }
    // A user's action moves the mouse off a shown tooltip first.
    if (action->play != PlayHover && ctx_->work->tooltipWindow != nullptr &&
        IsWindowVisible(ctx_->work->tooltipWindow) != 0 && step.verb != "wait")
        UiHideTooltip(ctx_);
    // Emptied before the step so that the report holds just its own events and notes, and not
    // those left from opening the page or from the step before.
    Raised().clear();
    ActionNotes().clear();
    // Taken after the old tooltip was hidden, so that hiding is not reported as something this
    // step did.
    const PageLook before = Look(ctx_, page_);
    const bool played = action->play(*this, step, answers, why);
    // A resting mouse leaves the tooltip's timer to the next step.
    if (!closed_ && action->play != PlayHover)
        Pump();
    // A closing button of a dialog ends it.
    if (!closed_ && page_ != nullptr && page_->hwnd == nullptr)
        Close(ctx_->work->acceptFlag != 0);
    // The action's own notes come first, ahead of the changes that followed from it.
    for (const std::string& line : ActionNotes())
        report += "  " + line + "\n";
    // A page a sheet put away for another shows no controls of its own.
    const bool shown = !closed_ && (!attached_ || IsWindowVisible(window_) != 0);
    ReportChanges(ctx_, shown ? page_ : nullptr, before, report);
    // Written last, after the changes. Close has set the flag for a page the session owns, and for
    // an attached page it is read as it stands.
    if (closed_)
        report += std::string("  the page closed ") +
                  (ctx_->work->acceptFlag != 0 ? "accepted\n" : "cancelled\n");
    return played;
}

} // namespace zelp::host
