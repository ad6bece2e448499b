// The script of user actions: its player (one step at each idle point,
// every action as the messages a user's action causes), the log and the
// window tree dump.  Its reader is in window_script_reader.cpp.
#include "platform/user/window_script.h"
#include "platform/kernel/utf.h"
#include "platform/user/window_internal.h"

#include <cstdio>
#include <deque>
#include <functional>

namespace zelp::platform::win {

// Plays a script's steps as window messages and records what came of them. PumpWindowScript
// empties the message queue and calls ScriptIdle when nothing is queued; ScriptIdle ends a wait,
// delivers one pending input or hands the next step to Play, in that order. Play finds the target
// window, then posts input to it or compares one of its properties, and Fail notes what went
// wrong. The player belongs to one thread, so a script has to be started on the thread that pumps
// it, while the log is shared by the process under a mutex.
std::string Utf8(const std::u16string& text) {
    return Utf8Shown(text);
}

std::u16string Utf16(const std::string& text) {
    return Utf16Shown(text);
}

namespace {

// The mutex is allocated once and not destroyed, so code that logs while the process shuts down
// still finds it; the log's vector below is kept the same way.
std::mutex& LogLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

// The reference is only to be used while LogLock is held, as the functions below do.
std::vector<std::string>& TheLog() {
    static auto* log = new std::vector<std::string>;
    return *log;
}

// One thread's playback. Work waits in three places, taken in this order: the wait, the pending
// input, then the steps from next on. A default-constructed Player means that no script is
// attached.
struct Player {
    bool active = false;
    WindowScript script;
    // Index of the step to play next, already past the step being played, so a modal loop opened
    // by that step goes on with the following one.
    size_t next = 0;
    std::deque<std::function<void()>> pending; // input of a step still to come
    std::vector<std::string> failures;
    bool waiting = false; // a wait step: the clock runs to waitUntil
    std::uint64_t waitUntil = 0;
};

// Each thread gets its own player, so windows on another thread are not driven by this script.
Player& ThePlayer() {
    thread_local Player player;
    return player;
}

// Records the failure for the caller and in the log. It does not stop the script: later steps
// still play, and PumpWindowScript reports false at the end.
void Fail(const WindowScriptStep& step, const std::string& reason) {
    std::string line = "line " + std::to_string(step.line) + ": " + reason;
    ThePlayer().failures.push_back(line);
    LogLine("script failed at " + line);
}

// The window that targets are looked up in. Without a modal dialog, the top-level windows are
// searched from last to first for a visible one of this thread; null when there is none.
HWND Active() {
    if (HWND m = ActiveModal())
        return m;
    auto tops = TopLevelWindows();
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        auto* rec = Find(*it);
        // A window that never takes the activation (a tooltip, a notice
        // below a control) leaves the script on the window beneath it.
        if (rec != nullptr && rec->thread == CurrentThread() && (rec->style & WS_VISIBLE) != 0 &&
            (rec->exStyle & WS_EX_NOACTIVATE) == 0)
            return *it;
    }
    return nullptr;
}

// Finds a descendant by control id. Direct children are all checked before any of them is entered,
// so a direct child wins over a deeper control with the same id, as on a property sheet whose
// pages reuse the ids of its own buttons.
HWND FindId(HWND parent, LONG_PTR id) {
    for (HWND c : ChildrenOf(parent)) {
        if (auto* r = Find(c); r != nullptr && r->id == id)
            return c;
    }
    for (HWND c : ChildrenOf(parent)) {
        if (HWND w = FindId(c, id))
            return w;
    }
    return nullptr;
}

// Turns a target word into a window, or null when nothing is active or an id is not found. Each
// part of a path is searched at any depth below the window found for the part before it, so a path
// can tell apart two controls that share an id.
HWND Resolve(const std::string& word) {
    HWND w = Active();
    if (word == "self" || w == nullptr)
        return w;
    // For "10/20" the first round takes "10" and moves start to 3; the second finds no further
    // slash, takes "20" and returns what that finds.
    size_t start = 0;
    for (;;) {
        size_t slash = word.find('/', start);
        std::string part =
            word.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        long long id = 0;
        // A part that does not read as a number is looked up among the id names, such as IDOK.
        if (!ScriptNumber(part, id))
            ScriptLookup(ScriptWords::Ids, part, id);
        w = FindId(w, static_cast<LONG_PTR>(id));
        if (w == nullptr || slash == std::string::npos)
            return w;
        start = slash + 1;
    }
}

// Compares class names without regard to case, as Windows does, but folds only A to Z: adding 32
// turns 'A' (65) into 'a' (97). Other characters must match exactly.
bool IsClass(HWND w, const char16_t* name) {
    auto* rec = Find(w);
    if (rec == nullptr)
        return false;
    std::u16string a = rec->className, b = name;
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i] >= u'A' && a[i] <= u'Z' ? a[i] + 32 : a[i];
        char16_t y = b[i] >= u'A' && b[i] <= u'Z' ? b[i] + 32 : b[i];
        if (x != y)
            return false;
    }
    return true;
}

// A mouse press at a point of a window's client area: the hit test finds
// the window that gets it (statics let it through), the press goes in now
// and the release at the next idle point, to the capture if one is set.
void Press(HWND target, POINT client, UINT down, UINT up, WPARAM keys) {
    POINT screen = client;
    ClientToScreen(target, &screen);
    // The cursor is moved before the messages go out, so a handler that asks for the cursor
    // position sees the point being pressed.
    SetCursorPos(screen.x, screen.y);
    HWND hit = WindowFromPoint(screen);
    if (hit == nullptr)
        return;
    POINT at = screen;
    // Mouse messages carry coordinates of the window that receives them, and the hit window need
    // not be the target.
    ScreenToClient(hit, &at);
    SendMessageW(hit, WM_SETCURSOR, reinterpret_cast<WPARAM>(hit), MAKELPARAM(HTCLIENT, down));
    PostMessageW(hit, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    PostMessageW(hit, down, keys, MAKELPARAM(at.x, at.y));
    // The release is held back so that the press is handled first and the window can take the
    // capture. The point is kept in screen coordinates because the capture may belong to a window
    // with another origin, and the receiver is checked again because the press may have destroyed
    // it.
    ThePlayer().pending.push_back([hit, screen, up] {
        HWND to = GetCapture() != nullptr ? GetCapture() : hit;
        if (!IsWindow(to))
            return;
        POINT p = screen;
        ScreenToClient(to, &p);
        PostMessageW(to, up, 0, MAKELPARAM(p.x, p.y));
    });
}

// A client rectangle starts at 0,0, so half its right and bottom edges is the middle: 80 by 25
// gives 40,12.
POINT Middle(HWND w) {
    RECT r{};
    GetClientRect(w, &r);
    return {r.right / 2, r.bottom / 2};
}

void Keys(HWND to, WPARAM key) {
    if (to == nullptr)
        return;
    // The last parameter is a repeat count of one.
    PostMessageW(to, WM_KEYDOWN, key, 1);
    // Bits 30 and 31 say that the key was down before and is now being released, as Windows sets
    // them for WM_KEYUP; the low word is again a repeat count of one.
    PostMessageW(to, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001ull));
}

// Moves the focus the way a dialog does for the Tab key: a control that reports DLGC_HASSETSEL
// gets its whole text selected, so typing afterwards replaces the text. The window is checked
// after SetFocus because a focus handler may destroy it.
void FocusAsTab(HWND w) {
    SetFocus(w);
    if (IsWindow(w) && (SendMessageW(w, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0) {
        SendMessageW(w, EM_SETSEL, 0, -1);
    }
}

// Reads one property for "expect" and the dump. Only "text" uses the out parameter, with 0 as the
// result; the rest come back as numbers. A name not handled here gives -1, as does "cursel",
// "data" or "count" on a control of another kind.
long long Property(HWND w, const std::string& name, std::string& text) {
    bool combo = IsClass(w, u"ComboBox"), list = IsClass(w, u"ListBox");
    bool tab = IsClass(w, WC_TABCONTROLW), track = IsClass(w, TRACKBAR_CLASSW),
         tree = IsClass(w, WC_TREEVIEWW), view = IsClass(w, WC_LISTVIEWW);
    if (name == "text") {
        // Room for 1024 characters and the terminator; a longer text is compared by its beginning
        // only.
        WCHAR buffer[1025];
        GetWindowTextW(w, buffer, 1025);
        text = Utf8(buffer);
        return 0;
    }
    if (name == "checked")
        return SendMessageW(w, BM_GETCHECK, 0, 0);
    if (name == "enabled")
        return IsWindowEnabled(w);
    if (name == "visible")
        return IsWindowVisible(w);
    // For a list view this is the first selected row: the search starts at -1, before row 0.
    if (name == "cursel") {
        return combo  ? SendMessageW(w, CB_GETCURSEL, 0, 0)
               : list ? SendMessageW(w, LB_GETCURSEL, 0, 0)
               : tab  ? SendMessageW(w, TCM_GETCURSEL, 0, 0)
               : view ? SendMessageW(w, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)
                      : -1;
    }
    if (name == "data") {
        if (combo)
            return SendMessageW(w, CB_GETITEMDATA,
                                static_cast<WPARAM>(SendMessageW(w, CB_GETCURSEL, 0, 0)), 0);
        if (list)
            return SendMessageW(w, LB_GETITEMDATA,
                                static_cast<WPARAM>(SendMessageW(w, LB_GETCURSEL, 0, 0)), 0);
        if (tab) {
            TCITEMW item{};
            item.mask = TCIF_PARAM;
            SendMessageW(w, TCM_GETITEMW, static_cast<WPARAM>(SendMessageW(w, TCM_GETCURSEL, 0, 0)),
                         reinterpret_cast<LPARAM>(&item));
            return item.lParam;
        }
        if (tree) {
            TVITEMW item{};
            item.mask = TVIF_PARAM;
            // A tree has no index to ask for, so the selected entry is the caret item and its
            // handle is used to read the parameter.
            item.hItem =
                reinterpret_cast<HTREEITEM>(SendMessageW(w, TVM_GETNEXTITEM, TVGN_CARET, 0));
            SendMessageW(w, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
            return item.lParam;
        }
        if (view) {
            LVITEMW item{};
            item.mask = LVIF_PARAM;
            item.iItem = static_cast<INT>(
                SendMessageW(w, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
            // When the row cannot be read, the result is -1 rather than the zero that item was
            // initialized with.
            return SendMessageW(w, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) != FALSE
                       ? item.lParam
                       : -1;
        }
        return -1;
    }
    if (name == "count") {
        return combo  ? SendMessageW(w, CB_GETCOUNT, 0, 0)
               : list ? SendMessageW(w, LB_GETCOUNT, 0, 0)
               : tab  ? SendMessageW(w, TCM_GETITEMCOUNT, 0, 0)
               : tree ? SendMessageW(w, TVM_GETCOUNT, 0, 0)
               : view ? SendMessageW(w, LVM_GETITEMCOUNT, 0, 0)
                      : -1;
    }
    if (name == "pos")
        return track ? SendMessageW(w, TBM_GETPOS, 0, 0) : SendMessageW(w, SBM_GETPOS, 0, 0);
    return -1;
}

// Searches depth first: an item is checked, then everything beneath it, then its next sibling. The
// first match in that order wins, and whether a branch is expanded plays no part. Select passes
// null to start at the top.
HTREEITEM FindTreeItem(HWND tree, HTREEITEM from, LPARAM data) {
    for (auto item = reinterpret_cast<HTREEITEM>(
             SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(from)));
         item != nullptr; item = reinterpret_cast<HTREEITEM>(SendMessageW(
                              tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
        TVITEMW tv{};
        tv.mask = TVIF_PARAM;
        tv.hItem = item;
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
        if (tv.lParam == data)
            return item;
        if (HTREEITEM inner = FindTreeItem(tree, item, data))
            return inner;
    }
    return nullptr;
}

// Whether a person can reach a control: it is shown and not greyed.
bool Reachable(HWND w) {
    return IsWindowEnabled(w) != FALSE && (GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE) != 0;
}

// Finds the entry by its data and picks it as a user would, mostly by a press in its middle. Where
// several entries carry the same data the first is taken, and no match is a failure of the step.
void Select(const WindowScriptStep& step, HWND w, long long data) {
    if (IsClass(w, u"ListBox") || IsClass(w, u"ComboBox")) {
        bool combo = IsClass(w, u"ComboBox");
        auto n = static_cast<INT>(SendMessageW(w, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
        INT index = -1;
        for (INT i = 0; i < n && index < 0; ++i) {
            if (SendMessageW(w, combo ? CB_GETITEMDATA : LB_GETITEMDATA, static_cast<WPARAM>(i),
                             0) == data)
                index = i;
        }
        if (index < 0)
            return Fail(step, "no item with data " + std::to_string(data));
        if (combo) {
            // Press queues its release before the pick is queued below, so the combo box sees
            // button down, button up and then the choice, each at its own idle point.
            Press(w, Middle(w), WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON);
            ThePlayer().pending.push_back([w, index] {
                if (IsWindow(w))
                    ComboUserPick(w, index);
            });
            return;
        }
        // The item's rectangle is in client coordinates, so an item reaching past the client area
        // has to be scrolled before its middle can be hit.
        RECT item{}, client{};
        GetClientRect(w, &client);
        SendMessageW(w, LB_GETITEMRECT, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&item));
        if (item.top < 0 || item.bottom > client.bottom || item.left < 0 ||
            item.right > client.right) {
            // The user scrolls the item into view first.
            bool columns = (Find(w)->style & LBS_MULTICOLUMN) != 0;
            // Rows that fit in one column, needed to turn an index into a column: a client height
            // of 100 with items of 16 gives 6 rows, so item 20 is in column 3. Both limits of 1
            // matter: one avoids dividing by a zero item height, the other by zero rows.
            auto rows = std::max<LONG>(
                1, client.bottom / std::max<LRESULT>(1, SendMessageW(w, LB_GETITEMHEIGHT, 0, 0)));
            // A multicolumn list scrolls sideways by columns; other lists scroll down by items, so
            // there the index itself is the position.
            WORD pos = static_cast<WORD>(columns ? index / rows : index);
            SendMessageW(w, columns ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, pos),
                         0);
            // Scrolling moved the item, so its rectangle is read again before the press.
            SendMessageW(w, LB_GETITEMRECT, static_cast<WPARAM>(index),
                         reinterpret_cast<LPARAM>(&item));
        }
        Press(w, POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2}, WM_LBUTTONDOWN,
              WM_LBUTTONUP, MK_LBUTTON);
        return;
    }
    if (IsClass(w, WC_TABCONTROLW)) {
        auto n = static_cast<INT>(SendMessageW(w, TCM_GETITEMCOUNT, 0, 0));
        for (INT i = 0; i < n; ++i) {
            TCITEMW item{};
            item.mask = TCIF_PARAM;
            SendMessageW(w, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            if (item.lParam == data) {
                RECT r{};
                SendMessageW(w, TCM_GETITEMRECT, static_cast<WPARAM>(i),
                             reinterpret_cast<LPARAM>(&r));
                Press(w, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, WM_LBUTTONDOWN,
                      WM_LBUTTONUP, MK_LBUTTON);
                return;
            }
        }
        return Fail(step, "no tab with data " + std::to_string(data));
    }
    if (IsClass(w, WC_TREEVIEWW)) {
        HTREEITEM item = FindTreeItem(w, nullptr, static_cast<LPARAM>(data));
        if (item == nullptr)
            return Fail(step, "no tree item with data " + std::to_string(data));
        SetFocus(w);
        // Unlike the other controls, the tree gets no press: the item is selected directly, with
        // the action code that stands for a selection by mouse.
        TreeSelect(w, item, TVC_BYMOUSE);
        return;
    }
    if (IsClass(w, WC_LISTVIEWW)) {
        // The user clicks the row whose parameter is the data.
        auto n = static_cast<INT>(SendMessageW(w, LVM_GETITEMCOUNT, 0, 0));
        for (INT i = 0; i < n; ++i) {
            LVITEMW item{};
            item.mask = LVIF_PARAM;
            item.iItem = i;
            SendMessageW(w, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
            if (item.lParam == data) {
                RECT r{};
                SendMessageW(w, LVM_GETITEMRECT, static_cast<WPARAM>(i),
                             reinterpret_cast<LPARAM>(&r));
                Press(w, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, WM_LBUTTONDOWN,
                      WM_LBUTTONUP, MK_LBUTTON);
                return;
            }
        }
        return Fail(step, "no row with data " + std::to_string(data));
    }
    Fail(step, "select needs a list, combo box, list view, tab or tree control");
}

// Carries out one step. Verbs without a target come first; the rest share one lookup of their
// first argument. Arguments are indexed without checking their number, so a step must hold those
// its verb needs.
void Play(const WindowScriptStep& step) {
    const auto& a = step.args;
    const std::string& v = step.verb;
    long long n = 0;
    if (v == "dump") {
        LogLine("dump at line " + std::to_string(step.line) + ":\n" + DumpWindowTree(Active()));
        return;
    }
    // Only sets the deadline; the clock is moved by ScriptIdle. At 1000 ms, "wait 250" sets
    // waitUntil to 1250.
    if (v == "wait") {
        ScriptNumber(a[0], n);
        auto& p = ThePlayer();
        p.waiting = true;
        p.waitUntil = VirtualNow() + static_cast<std::uint64_t>(n);
        return;
    }
    if (v == "key") {
        ScriptLookup(ScriptWords::Keys, a[0], n);
        // Without a focus window the key goes to the active window.
        Keys(GetFocus() != nullptr ? GetFocus() : Active(), static_cast<WPARAM>(n));
        return;
    }
    if (v == "end") {
        if (!ScriptNumber(a[0], n))
            ScriptLookup(ScriptWords::Ids, a[0], n);
        HWND modal = ActiveModal();
        if (modal == nullptr)
            return Fail(step, "no modal dialog is open");
        EndDialog(modal, static_cast<INT_PTR>(n));
        return;
    }
    if (v == "answer") {
        const MessageBoxInfo* box = OpenMessageBox();
        if (box == nullptr)
            return Fail(step, "no message box is open");
        // "#12" asks for string id 12. A lone "#" is too short for that and is searched for as
        // text.
        if (a[0].size() > 1 && a[0][0] == '#') {
            long long id = 0;
            if (!ScriptNumber(a[0].substr(1), id) || box->stringId != static_cast<DWORD>(id)) {
                return Fail(step, "the message box comes from string " +
                                      std::to_string(box->stringId) + ": \"" + Utf8(box->text) +
                                      "\"");
            }
        } else if (Utf8(box->text).find(a[0]) == std::string::npos) {
            return Fail(step, "the message box says \"" + Utf8(box->text) + "\"");
        }
        ScriptLookup(ScriptWords::Answers, a[1], n);
        HWND button = GetDlgItem(box->dialog, static_cast<INT>(n));
        if (button == nullptr)
            return Fail(step, "the message box has no " + ScriptUpper(a[1]) + " button");
        // The button is clicked rather than the box ended here, so the release arrives at a later
        // idle point, before the next step plays.
        Press(button, Middle(button), WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON);
        return;
    }
    // With a target the verb passes on to the lookup below and is handled after it.
    if (v == "f1" && a.empty()) {
        Keys(GetFocus() != nullptr ? GetFocus() : Active(), VK_F1);
        return;
    }
    HWND w = Resolve(a[0]);
    if (w == nullptr)
        return Fail(step, "no window " + a[0]);
    if (v == "click")
        return Press(w, Middle(w), WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON);
    if (v == "rclick")
        return Press(w, Middle(w), WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON);
    // No button is involved, so nothing is left pending. The variable screen is reused: after
    // ScreenToClient it holds the point in the hit window's coordinates.
    if (v == "move") {
        POINT screen = Middle(w);
        ClientToScreen(w, &screen);
        SetCursorPos(screen.x, screen.y);
        HWND hit = WindowFromPoint(screen);
        if (hit == nullptr)
            return;
        ScreenToClient(hit, &screen);
        SendMessageW(hit, WM_SETCURSOR, reinterpret_cast<WPARAM>(hit),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        PostMessageW(hit, WM_MOUSEMOVE, 0, MAKELPARAM(screen.x, screen.y));
        return;
    }
    if (v == "f1") {
        if (GetFocus() != w)
            FocusAsTab(w);
        return Keys(w, VK_F1);
    }
    // A person can neither reach, pick in nor type into a greyed or hidden
    // control: it takes no focus, so no key reaches it either.
    if ((v == "focus" || v == "select" || v == "type" || v == "paste") && !Reachable(w))
        return Fail(step,
                    "control " + a[0] + " is " +
                        ((GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE) == 0 ? "hidden" : "greyed") +
                        ": " +
                        (v == "focus"    ? std::string("it takes no focus")
                         : v == "select" ? std::string("nothing can be picked in it")
                                         : std::string("nothing can be typed into it")));
    if (v == "focus")
        return FocusAsTab(w);
    if (v == "select") {
        ScriptNumber(a[1], n);
        return Select(step, w, n);
    }
    if (v == "type") {
        if (GetFocus() != w)
            FocusAsTab(w);
        // Each UTF-16 unit travels in the high word of a VK_PACKET key, so no keyboard layout is
        // needed: 'A' (0x41) becomes 0x004100E7. A character outside the basic plane is sent as
        // two keys.
        for (char16_t c : Utf16(a[1]))
            Keys(w, VK_PACKET | (static_cast<WPARAM>(c) << 16));
        return;
    }
    if (v == "paste") {
        if (GetFocus() != w)
            FocusAsTab(w);
        // The step overwrites the clipboard text and leaves it there for later steps.
        ClipboardText() = Utf16(a[1]);
        // Sent rather than posted, so the control has handled the paste before the next step can
        // play.
        SendMessageW(w, WM_PASTE, 0, 0);
        return;
    }
    if (v == "scroll") {
        ScriptLookup(ScriptWords::Scrolls, a[1], n);
        long long pos = 0;
        if (a.size() == 3)
            ScriptNumber(a[2], pos);
        UserScroll(w, static_cast<INT>(n), static_cast<INT>(pos));
        return;
    }
    if (v == "expect") {
        std::string text;
        // For "focus" this gives -1, which goes unused: the check below asks GetFocus instead.
        long long got = Property(w, a[1], text);
        if (a[1] == "focus") {
            if (GetFocus() != w)
                Fail(step, "expect " + a[0] + " focus: the focus is elsewhere");
            return;
        }
        if (a[1] == "text") {
            // A password edit's text is never shown, nor the one expected of it.
            const bool secret =
                IsClass(w, u"Edit") && (GetWindowLongW(w, GWL_STYLE) & ES_PASSWORD) != 0;
            if (text != a[2] && secret)
                Fail(step,
                     "expect " + a[0] + " text \"****\": the password edit holds another text");
            else if (text != a[2])
                Fail(step, "expect " + a[0] + " text \"" + a[2] + "\": is \"" + text + "\"");
            return;
        }
        ScriptNumber(a[2], n);
        // Enabled and visible are compared as yes or no, since Windows allows any nonzero value
        // for true: a result of 8 meets an expected 1. Other properties must be equal.
        bool same = a[1] == "enabled" || a[1] == "visible" ? (got != 0) == (n != 0) : got == n;
        if (!same)
            Fail(step, "expect " + a[0] + " " + a[1] + " " + a[2] + ": is " + std::to_string(got));
        return;
    }
}

// Writes a window's line and then its children, each level indented by two more blanks: depth 2
// starts with four. A window without a record is left out along with everything below it.
void DumpInto(HWND w, int depth, std::string& out) {
    auto* rec = Find(w);
    if (rec == nullptr)
        return;
    std::string line(static_cast<size_t>(depth) * 2, ' ');
    line += Utf8(rec->className) + " " + std::to_string(rec->id);
    WCHAR buffer[1025];
    GetWindowTextW(w, buffer, 1025);
    std::u16string text = buffer;
    // A password is written as its mask character repeated, so the dump shows the length but not
    // the text: three characters masked with '*' appear as "***".
    if (IsClass(w, u"Edit") && SendMessageW(w, EM_GETPASSWORDCHAR, 0, 0) != 0) {
        text.assign(text.size(), static_cast<char16_t>(SendMessageW(w, EM_GETPASSWORDCHAR, 0, 0)));
    }
    line += " \"" + Utf8(text) + "\"";
    if ((rec->style & WS_VISIBLE) == 0)
        line += " hidden";
    if ((rec->style & WS_DISABLED) != 0)
        line += " disabled";
    if (GetFocus() == w)
        line += " focus";
    std::string ignored;
    if (IsClass(w, u"Button")) {
        UINT kind = rec->style & BS_TYPEMASK;
        // Push buttons, owner-drawn buttons and group boxes have no check state to show; check
        // boxes and radio buttons do.
        if (kind != BS_PUSHBUTTON && kind != BS_DEFPUSHBUTTON && kind != BS_OWNERDRAW &&
            kind != BS_GROUPBOX) {
            line += " checked=" + std::to_string(Property(w, "checked", ignored));
        }
    } else if (IsClass(w, u"ListBox") || IsClass(w, u"ComboBox") || IsClass(w, WC_TABCONTROLW)) {
        line += " cursel=" + std::to_string(Property(w, "cursel", ignored)) +
                " count=" + std::to_string(Property(w, "count", ignored));
        // The entries' data, which "select" picks them by.
        if (!IsClass(w, WC_TABCONTROLW)) {
            // Entries with data 3, 7 and 9 are written as " data=3,7,9"; an empty list adds
            // nothing.
            const bool combo = IsClass(w, u"ComboBox");
            const auto n = SendMessageW(w, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < n; ++i)
                line += (i == 0 ? " data=" : ",") +
                        std::to_string(SendMessageW(w, combo ? CB_GETITEMDATA : LB_GETITEMDATA,
                                                    static_cast<WPARAM>(i), 0));
        }
    } else if (IsClass(w, u"ScrollBar") || IsClass(w, TRACKBAR_CLASSW)) {
        line += " pos=" + std::to_string(Property(w, "pos", ignored));
    }
    out += line + "\n";
    for (HWND child : ChildrenOf(w))
        DumpInto(child, depth + 1, out);
}

} // namespace

// Takes LogLock itself, so it must not be called with the lock held: the mutex is not recursive.
void LogLine(const std::string& line) {
    std::lock_guard guard(LogLock());
    TheLog().push_back(line);
}

// Gives the virtual time at which the script next needs its turn: the end of a wait, 0 when input
// or steps are ready now, and UINT64_MAX when nothing is left. The wait is tested first because
// steps usually remain behind it and would turn the answer into 0.
std::uint64_t ScriptClockLimit() {
    const auto& p = ThePlayer();
    if (p.waiting)
        return p.waitUntil;
    if (!p.pending.empty() || (p.active && p.next < p.script.steps.size()))
        return 0;
    return UINT64_MAX;
}

// Does one piece of work and returns true, or returns false when nothing is left. After a true
// result the caller should empty the message queue before calling again, so that each action is
// handled before the next one starts.
bool ScriptIdle() {
    auto& p = ThePlayer();
    if (p.waiting) {
        // Every timer due before the end of the wait has come.
        p.waiting = false;
        AdvanceClock(p.waitUntil);
        return true;
    }
    AdvanceClock(VirtualNow());
    if (!p.pending.empty()) {
        // The input is taken off the queue before it runs, because running it may queue more input
        // or enter a loop that comes back here, which would otherwise play it twice.
        auto input = std::move(p.pending.front());
        p.pending.pop_front();
        input();
        return true;
    }
    if (!p.active || p.next >= p.script.steps.size())
        return false;
    // The step is copied and next moved on before Play, because a step can open a modal loop that
    // calls back here or replaces the script. A reference into the list could then dangle, and an
    // unmoved index would repeat the step.
    const WindowScriptStep step = p.script.steps[p.next++];
    Play(step);
    return true;
}

// The hook runs first, while the dialog is still open. It may end or destroy the dialog, so the
// record is looked up afterwards and the line is logged only if the dialog is still there. Closing
// it is left to the caller.
void ScriptStalled(HWND dialog) {
    RunStallHook(dialog);
    if (auto* rec = Find(dialog); rec == nullptr || rec->ended)
        return;
    WCHAR title[256];
    GetWindowTextW(dialog, title, 256);
    LogLine("nothing left to play in \"" + Utf8(title) + "\": it closes with its cancel answer");
}

} // namespace zelp::platform::win

namespace zelp::platform {

using namespace win;

void StartWindowScript(WindowScript script) {
    auto& p = ThePlayer();
    // Starting afresh drops the wait, the pending input and the failures of an earlier script.
    p = Player{};
    p.active = true;
    p.script = std::move(script);
}

// The failures go too, so they have to be read before the script is stopped.
void StopWindowScript() {
    ThePlayer() = Player{};
}

// Tells only whether anything is left to play: it is true with no script attached and also after
// steps that failed.
bool WindowScriptFinished() {
    auto& p = ThePlayer();
    return !p.waiting && p.pending.empty() && (!p.active || p.next >= p.script.steps.size());
}

std::vector<std::string> WindowScriptFailures() {
    return ThePlayer().failures;
}

// Messages come before the script: a step plays only when the queue is empty, and the queue is
// emptied again after it. The loop ends on WM_QUIT, when timers alone have kept it busy too long,
// or when the script has no more work.
bool PumpWindowScript() {
    for (;;) {
        MSG m;
        if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) {
            if (m.message == WM_QUIT) {
                // The quit message was removed from the queue, so it is posted again for the loop
                // outside this one. Steps not yet played then make the result false.
                PostQuitMessage(static_cast<INT>(m.wParam));
                break;
            }
            // A repeating timer could otherwise keep the loop running without end.
            if (m.message == WM_TIMER && TimersAloneTooLong())
                break;
            // Messages for a dialog's controls are offered to the dialog first, which handles keys
            // such as Tab and Enter. One that it has taken must not be dispatched a second time.
            HWND top = m.hwnd != nullptr ? GetAncestor(m.hwnd, GA_ROOT) : nullptr;
            auto* rec = Find(top);
            if (rec == nullptr || !rec->isDialog || IsDialogMessageW(top, &m) == FALSE) {
                TranslateMessage(&m);
                DispatchMessageW(&m);
            }
            continue;
        }
        if (!ScriptIdle())
            break;
    }
    // Both parts are needed: the loop can end early with steps left, and a script can play to its
    // end with failures.
    return ThePlayer().failures.empty() && WindowScriptFinished();
}

// Returns a copy made under the lock, so other threads can go on logging while the caller reads
// it.
std::vector<std::string> WindowLog() {
    std::lock_guard guard(LogLock());
    return TheLog();
}

void ClearWindowLog() {
    std::lock_guard guard(LogLock());
    TheLog().clear();
}

// Counts lines from 0: with five lines logged, from = 3 returns the last two and leaves three. A
// position at or past the end returns nothing and leaves the log as it is.
std::vector<std::string> TakeWindowLog(std::size_t from) {
    std::lock_guard guard(LogLock());
    auto& log = TheLog();
    if (from >= log.size())
        return {};
    std::vector<std::string> taken(log.begin() + static_cast<std::ptrdiff_t>(from), log.end());
    log.resize(from);
    return taken;
}

// The "dump" step passes the active window, so with none active it writes the trees of all
// top-level windows.
std::string DumpWindowTree(HWND root) {
    std::string out;
    if (root != nullptr) {
        DumpInto(root, 0, out);
        return out;
    }
    for (HWND top : TopLevelWindows())
        DumpInto(top, 0, out);
    return out;
}

void SetClipboardText(const std::u16string& text) {
    ClipboardText() = text;
}

std::uint64_t WindowClock() {
    return VirtualNow();
}

} // namespace zelp::platform
