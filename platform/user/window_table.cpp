// The window handle table: classes, creation and destruction, and the tree
// of windows.
#include "platform/gdi/gdi_user.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/user/window_internal.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <unordered_map>

namespace zelp::platform::win {
namespace {

// What a new window copies from its class: name, procedure and extra byte count. Since they are
// copied, removing or replacing a class leaves existing windows as they are. builtin marks entries
// a program may replace but not unregister.
struct ClassRecord {
    std::u16string name;
    WNDPROC proc = nullptr;
    INT wndExtra = 0;
    HINSTANCE instance = nullptr;
    bool builtin = false;
};

// The process-wide state behind every handle. Threads share it under lock, while focus, capture
// and the like are kept per thread in Mine.
struct Table {
    // Recursive because code that holds it calls Find, which takes it again; ChildrenOf is one
    // such case.
    std::recursive_mutex lock;
    std::unordered_map<ULONG_PTR, std::unique_ptr<WindowRecord>> windows;
    std::vector<HWND> topLevel; // creation order; the last is on top
    // Keyed by ClassKey, so lookups ignore ASCII case; the record keeps the name as registered.
    std::map<std::u16string, ClassRecord> classes;
    // The first handle value. CreateWindowExW steps it by 4 and destruction does not give values
    // back, so a stale handle does not come to mean a newer window.
    ULONG_PTR next = 0x10010;
};

// The table is not deleted, so code that runs during static destruction can still look up windows.
Table& TheTable() {
    static Table* table = new Table; // lives as long as the process
    return *table;
}

// Folds ASCII letters only; other characters must match exactly.
std::u16string Folded(std::u16string_view name) {
    std::u16string out(name);
    for (auto& c : out) {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 32);
    }
    return out;
}

// The caller holds TableLock.
void AddBuiltin(const char16_t* name, WNDPROC proc, INT extra) {
    auto& t = TheTable();
    ClassRecord c;
    c.name = name;
    c.proc = proc;
    c.wndExtra = extra;
    c.builtin = true;
    t.classes[Folded(name)] = c;
}

// Takes a window out of its parent's list, the top-level list and the table; the caller holds
// TableLock. The record is moved to the graveyard instead of being freed, because calls further up
// the stack may still hold a pointer to it. Deliver frees it later.
void Unlink(HWND window) {
    auto& t = TheTable();
    auto it = t.windows.find(reinterpret_cast<ULONG_PTR>(window));
    if (it == t.windows.end())
        return;
    auto* rec = it->second.get();
    if (rec->parent != nullptr) {
        if (auto* p = Find(rec->parent))
            std::erase(p->children, window);
    }
    std::erase(t.topLevel, window);
    DropSurface(window);
    Mine().graveyard.push_back(std::move(it->second));
    t.windows.erase(it);
}

// Tells a window before its children, the reverse of SendNcDestroy.
void SendDestroy(HWND window) {
    auto* rec = Find(window);
    if (rec == nullptr)
        return;
    // Set before the message, so a handler that calls DestroyWindow on the same window gets TRUE
    // at once instead of starting over.
    rec->destroying = true;
    Deliver(window, WM_DESTROY, 0, 0);
    for (HWND child : ChildrenOf(window))
        SendDestroy(child);
}

// Works from the leaves up, so a parent is still in the table while its children are taken out.
void SendNcDestroy(HWND window) {
    for (HWND child : ChildrenOf(window))
        SendNcDestroy(child);
    if (Find(window) == nullptr)
        return;
    Deliver(window, WM_NCDESTROY, 0, 0);
    // Taken after the message, so the handler does not run under a lock acquired here.
    std::lock_guard guard(TableLock());
    Unlink(window);
}

} // namespace

// Each thread has its own focus, capture, active window, delivery depth and graveyard, so they
// need no lock.
ThreadWindows& Mine() {
    thread_local ThreadWindows state;
    return state;
}

// Turns a name or an atom into the key used for classes and window properties. Other atoms become
// their decimal number after a #: atom 32770 gives "#32770", the key under which the dialog class
// is registered.
std::u16string ClassKey(LPCWSTR name) {
    if (name == nullptr)
        return {};
    if (IS_INTRESOURCE(name)) {
        // The atoms of the dialog template classes.
        switch (reinterpret_cast<ULONG_PTR>(name)) {
        case 0x80:
            return u"button";
        case 0x81:
            return u"edit";
        case 0x82:
            return u"static";
        case 0x83:
            return u"listbox";
        case 0x84:
            return u"scrollbar";
        case 0x85:
            return u"combobox";
        default:
            return u"#" + Utf16(std::to_string(reinterpret_cast<ULONG_PTR>(name)));
        }
    }
    return Folded(name);
}

// Climbs parent links from window, with root itself counted as inside. Owners are not followed, so
// an owned dialog is outside its owner's subtree.
bool InSubtree(HWND root, HWND window) {
    for (HWND w = window; w != nullptr;) {
        if (w == root)
            return true;
        auto* rec = Find(w);
        if (rec == nullptr)
            return false;
        w = rec->parent;
    }
    return false;
}

std::recursive_mutex& TableLock() {
    return TheTable().lock;
}

// The lock covers the lookup, not the record returned. After anything that can run a window
// procedure, look the handle up again, as DestroyWindow does, because the window may be gone.
WindowRecord* Find(HWND window) {
    auto& t = TheTable();
    std::lock_guard guard(t.lock);
    auto it = t.windows.find(reinterpret_cast<ULONG_PTR>(window));
    return it == t.windows.end() ? nullptr : it->second.get();
}

// For calls that must report a bad handle; Find is the silent form.
WindowRecord* Checked(HWND window) {
    auto* rec = Find(window);
    if (rec == nullptr)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return rec;
}

// A copy, so callers can loop over it while handlers create or destroy children. An entry may be
// dead by the time it is reached.
std::vector<HWND> ChildrenOf(HWND window) {
    std::lock_guard guard(TableLock());
    auto* rec = Find(window);
    return rec == nullptr ? std::vector<HWND>{} : rec->children;
}

std::vector<HWND> TopLevelWindows() {
    std::lock_guard guard(TableLock());
    return TheTable().topLevel;
}

// Small ids from 1 upward, given to a thread at its first call and kept for its life.
std::uint64_t CurrentThread() {
    static std::atomic<std::uint64_t> counter{0};
    thread_local std::uint64_t id = ++counter;
    return id;
}

// Calls the window procedure directly, on the calling thread, and returns its answer. A missing
// window or procedure answers 0.
LRESULT Deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* rec = Find(window);
    if (rec == nullptr || rec->proc == nullptr)
        return 0;
    auto& mine = Mine();
    ++mine.depth;
    LRESULT r = rec->proc(window, message, wParam, lParam);
    // Records of destroyed windows are freed when the outermost delivery ends. If a handler at
    // depth 1 destroys its own window, the nested messages run at depth 2 and return to 1, so the
    // record survives until that handler is done.
    if (--mine.depth == 0)
        mine.graveyard.clear();
    return r;
}

void NotifyParent(HWND control, INT code) {
    auto* rec = Find(control);
    if (rec == nullptr || rec->parent == nullptr)
        return;
    HWND parent = rec->parent;
    // The control id goes in the low word and the code in the high word: id 5 with code 1 gives
    // 0x10005. Both are cut to 16 bits.
    WPARAM w = MAKEWPARAM(static_cast<WORD>(rec->id), static_cast<WORD>(code));
    Deliver(parent, WM_COMMAND, w, reinterpret_cast<LPARAM>(control));
}

// Fills in the sender's fields and leaves code to the caller. The result is the parent's answer,
// or 0 without a parent, so a control can act on it.
LRESULT NotifyParentNm(HWND control, NMHDR* header) {
    auto* rec = Find(control);
    if (rec == nullptr || rec->parent == nullptr)
        return 0;
    header->hwndFrom = control;
    header->idFrom = static_cast<UINT_PTR>(rec->id);
    return Deliver(rec->parent, WM_NOTIFY, static_cast<WPARAM>(rec->id),
                   reinterpret_cast<LPARAM>(header));
}

// Rectangles are stored relative to the parent, so the origins of the ancestors are added up. A
// child at {10, 10, 30, 20} in a top-level window at 100, 50 gives {110, 60, 130, 70}. An unknown
// window gives an empty rectangle.
RECT ScreenRect(HWND window) {
    std::lock_guard guard(TableLock());
    RECT r{};
    auto* rec = Find(window);
    if (rec == nullptr)
        return r;
    r = rec->rect;
    for (HWND p = rec->parent; p != nullptr;) {
        auto* pr = Find(p);
        if (pr == nullptr)
            break;
        r.left += pr->rect.left;
        r.right += pr->rect.left;
        r.top += pr->rect.top;
        r.bottom += pr->rect.top;
        p = pr->parent;
    }
    return r;
}

LONG BorderInset(HWND control) {
    auto* rec = Find(control);
    return rec != nullptr &&
                   ((rec->style & WS_BORDER) != 0 || (rec->exStyle & WS_EX_CLIENTEDGE) != 0)
               ? kSunkenBorder
               : 0;
}

// Asks the parent to draw an item. With a null dc it gets one for the control, prepares it and
// releases it afterwards; a dc passed in is used as it is and stays the caller's.
void SendDrawItem(HWND control, UINT type, INT item, UINT action, UINT state, HDC dc,
                  const RECT& rect, ULONG_PTR data) {
    auto* rec = Find(control);
    if (rec == nullptr || rec->parent == nullptr)
        return;
    DRAWITEMSTRUCT dis{};
    dis.CtlType = type;
    dis.CtlID = static_cast<UINT>(rec->id);
    dis.itemID = static_cast<UINT>(item);
    dis.itemAction = action;
    dis.itemState = state | ((rec->style & WS_DISABLED) != 0 ? ODS_DISABLED : 0u);
    dis.hwndItem = control;
    HDC own = dc != nullptr ? nullptr : GetDC(control);
    if (own != nullptr) {
        // The item draws in the control's font, inside its border.
        if (rec->font != nullptr)
            SelectObject(own, rec->font);
        if (const LONG inset = BorderInset(control); inset > 0) {
            const LONG width = rec->rect.right - rec->rect.left;
            const LONG height = rec->rect.bottom - rec->rect.top;
            // Clips in the control's own coordinates: with an inset of 2, a control 100 wide can
            // be drawn on from 2 to 98.
            IntersectClipRect(own, inset, inset, width - inset, height - inset);
        }
    }
    dis.hDC = dc != nullptr ? dc : own;
    dis.rcItem = rect;
    dis.itemData = data;
    SendMessageW(rec->parent, WM_DRAWITEM, static_cast<WPARAM>(rec->id),
                 reinterpret_cast<LPARAM>(&dis));
    if (own != nullptr)
        ReleaseDC(control, own);
}

// The item a key moves to, or -2 if the key does not navigate. -2 stays apart from -1, which
// VK_DOWN and VK_END give when count is 0. VK_UP and VK_HOME give 0 even then, so callers must
// handle an empty list.
INT NavigationTarget(WPARAM key, INT current, INT count) {
    switch (key) {
    case VK_UP:
        return std::max(current - 1, 0);
    case VK_DOWN:
        return std::min(current + 1, count - 1);
    case VK_HOME:
        return 0;
    case VK_END:
        return count - 1;
    default:
        return -2;
    }
}

// Runs its body once per process. The calls that register, query or create call it first, so no
// separate start-up step is needed.
void RegisterBuiltinClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::lock_guard guard(TableLock());
        AddBuiltin(u"Button", ButtonProc, 0);
        AddBuiltin(u"Static", StaticProc, 0);
        AddBuiltin(u"Edit", EditProc, 0);
        AddBuiltin(u"ListBox", ListBoxProc, 0);
        AddBuiltin(u"ComboBox", ComboBoxProc, 0);
        AddBuiltin(u"ScrollBar", ScrollBarProc, 0);
        AddBuiltin(TRACKBAR_CLASSW, TrackBarProc, 0);
        AddBuiltin(WC_TABCONTROLW, TabProc, 0);
        AddBuiltin(WC_TREEVIEWW, TreeProc, 0);
        AddBuiltin(WC_LISTVIEWW, ListViewProc, 0);
        // The one built-in class here with extra bytes, which GetWindowLongPtrW and
        // SetWindowLongPtrW reach by index.
        AddBuiltin(u"#32770", DefDlgProcW, 48);
    });
}

} // namespace zelp::platform::win

using namespace zelp::platform::win;

extern "C" {

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
    RegisterBuiltinClasses();
    if (wc == nullptr || wc->cbSize != sizeof(WNDCLASSEXW) || wc->lpszClassName == nullptr ||
        wc->lpfnWndProc == nullptr || wc->cbWndExtra < 0 || wc->cbWndExtra > 4096) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard guard(TableLock());
    auto key = ClassKey(wc->lpszClassName);
    auto& classes = TheTable().classes;
    auto it = classes.find(key);
    // A program may take over a built-in name. The new record is not builtin, so a second
    // registration of that name fails.
    if (it != classes.end() && !it->second.builtin) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    ClassRecord c;
    c.name = IS_INTRESOURCE(wc->lpszClassName) ? key : std::u16string(wc->lpszClassName);
    c.proc = wc->lpfnWndProc;
    c.wndExtra = wc->cbWndExtra;
    c.instance = wc->hInstance;
    classes[key] = c;
    return static_cast<ATOM>(0xC000 + classes.size());
}

BOOL GetClassInfoExW(HINSTANCE /*instance*/, LPCWSTR className, WNDCLASSEXW* wc) {
    RegisterBuiltinClasses();
    if (wc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard guard(TableLock());
    auto& classes = TheTable().classes;
    auto it = classes.find(ClassKey(className));
    if (it == classes.end()) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // The name points into the table, which keeps it while the class lives.
    wc->style = 0;
    // The table keeps the procedure, extra size, instance and name; the remaining fields are
    // reported as zero or null.
    wc->lpfnWndProc = it->second.proc;
    wc->cbClsExtra = 0;
    wc->cbWndExtra = it->second.wndExtra;
    wc->hInstance = it->second.instance;
    wc->hIcon = nullptr;
    wc->hCursor = nullptr;
    wc->hbrBackground = nullptr;
    wc->lpszMenuName = nullptr;
    wc->lpszClassName = it->second.name.c_str();
    wc->hIconSm = nullptr;
    return TRUE;
}

// Built-in classes are reported as missing and stay registered.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE /*instance*/) {
    std::lock_guard guard(TableLock());
    auto& classes = TheTable().classes;
    auto it = classes.find(ClassKey(className));
    if (it == classes.end() || it->second.builtin) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    classes.erase(it);
    return TRUE;
}

// Builds and links the record under the lock, then sends the creation messages after releasing it.
// Handlers can already find the window by its handle, and may destroy it, so the code looks it up
// again between messages.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, INT x,
                     INT y, INT width, INT height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
    RegisterBuiltinClasses();
    HWND window = nullptr;
    {
        std::lock_guard guard(TableLock());
        auto& t = TheTable();
        auto it = t.classes.find(ClassKey(className));
        if (it == t.classes.end()) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        bool child = (style & WS_CHILD) != 0;
        // Checked before a handle is used up or a record made, so a refused call leaves the table
        // unchanged.
        if (child && Find(parent) == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        auto rec = std::make_unique<WindowRecord>();
        window = reinterpret_cast<HWND>(t.next);
        t.next += 4;
        rec->handle = window;
        rec->className = it->second.name;
        rec->proc = it->second.proc;
        rec->extra.assign(static_cast<size_t>(it->second.wndExtra), 0);
        // The window counts as hidden during the creation messages; the flag is set at the end if
        // the caller asked for it.
        rec->style = style & ~WS_VISIBLE;
        rec->exStyle = exStyle;
        rec->instance = instance;
        rec->thread = CurrentThread();
        if (x == CW_USEDEFAULT)
            x = y = 0;
        // A default width replaces the height as well, whatever the caller passed for it.
        if (width == CW_USEDEFAULT) {
            width = 320;
            height = 240;
        }
        // Negative sizes become 0, so right and bottom are not less than left and top.
        rec->rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
        if (child) {
            rec->parent = parent;
            // For a child the menu argument carries its control id, which GetDlgItem searches for.
            rec->id = static_cast<LONG_PTR>(reinterpret_cast<ULONG_PTR>(menu));
            Find(parent)->children.push_back(window);
        } else {
            // The owner of a top-level window is the top-level ancestor of the one given.
            HWND owner = parent;
            // Given a button inside a dialog, this climbs to the dialog. The owner is therefore a
            // window without a parent, and destroying that window takes this one with it.
            while (auto* o = Find(owner)) {
                if (o->parent == nullptr)
                    break;
                owner = o->parent;
            }
            rec->owner = Find(owner) != nullptr ? owner : nullptr;
            t.topLevel.push_back(window);
        }
        t.windows.emplace(reinterpret_cast<ULONG_PTR>(window), std::move(rec));
    }
    CREATESTRUCTW cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    // Position and size are passed with the defaults already filled in.
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    auto fail = [&] {
        DestroyWindow(window);
        return nullptr;
    };
    // A handler refuses the window with 0 here and with -1 for WM_CREATE. The window is linked by
    // then, so refusal goes through DestroyWindow, with its usual messages.
    if (Deliver(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == 0)
        return fail();
    if (Find(window) == nullptr)
        return nullptr;
    if (Deliver(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1)
        return fail();
    if (auto* rec = Find(window)) {
        // Copied, since the WM_SIZE handler may change or destroy the window before WM_MOVE is
        // built.
        RECT r = rec->rect;
        Deliver(window, WM_SIZE, 0, MAKELPARAM(r.right - r.left, r.bottom - r.top));
        Deliver(window, WM_MOVE, 0, MAKELPARAM(r.left, r.top));
    }
    if ((style & WS_CHILD) != 0 && (exStyle & WS_EX_NOPARENTNOTIFY) == 0) {
        // The notice climbs one parent at a time. For a button in a panel in a dialog, the panel
        // is told and then the dialog; there it stops, because the dialog is not a child. A window
        // with WS_EX_NOPARENTNOTIFY stops it too.
        for (HWND w = window; auto* rec = Find(w);) {
            if ((rec->style & WS_CHILD) == 0 || (rec->exStyle & WS_EX_NOPARENTNOTIFY) != 0)
                break;
            HWND p = rec->parent;
            Deliver(p, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, static_cast<WORD>(Find(window)->id)),
                    reinterpret_cast<LPARAM>(window));
            w = p;
        }
    }
    if ((style & WS_VISIBLE) != 0 && Find(window) != nullptr) {
        Find(window)->style |= WS_VISIBLE;
        InvalidateRect(window, nullptr, TRUE);
    }
    // A handler may have destroyed the window, and a dead handle must not reach the caller.
    return Find(window) != nullptr ? window : nullptr;
}

// Destroys owned windows first, tells the parent, releases capture and focus, then sends the
// destroy messages and unlinks the tree. Handlers run at several of these steps, which is why the
// record is looked up again between them.
BOOL DestroyWindow(HWND window) {
    auto* rec = Checked(window);
    if (rec == nullptr)
        return FALSE;
    if (rec->destroying)
        return TRUE;
    // Owned windows go first.
    for (HWND w : TopLevelWindows()) {
        // The list is a copy, and an earlier pass may have destroyed this entry.
        auto* o = Find(w);
        if (o != nullptr && o->owner == window)
            DestroyWindow(w);
    }
    rec = Find(window);
    if (rec == nullptr)
        return TRUE;
    if ((rec->style & WS_CHILD) != 0 && (rec->exStyle & WS_EX_NOPARENTNOTIFY) == 0) {
        Deliver(rec->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, static_cast<WORD>(rec->id)),
                reinterpret_cast<LPARAM>(window));
    }
    if ((rec = Find(window)) == nullptr)
        return TRUE;
    rec->style &= ~WS_VISIBLE;
    auto& mine = Mine();
    if (mine.capture != nullptr && InSubtree(window, mine.capture))
        ReleaseCapture();
    if (mine.focus != nullptr && InSubtree(window, mine.focus)) {
        HWND old = mine.focus;
        // Cleared before the message, so the handler already sees that this thread has no focus.
        mine.focus = nullptr;
        Deliver(old, WM_KILLFOCUS, 0, 0);
    }
    if (mine.active == window)
        mine.active = nullptr;
    // Two full passes: for a window A with a child B the order is WM_DESTROY to A and B, then
    // WM_NCDESTROY to B and A. Handles and child links are still valid during the first pass.
    SendDestroy(window);
    SendNcDestroy(window);
    return TRUE;
}

BOOL IsWindow(HWND window) {
    return Find(window) != nullptr ? TRUE : FALSE;
}

// A window is visible when it and every ancestor have WS_VISIBLE, so hiding a parent hides its
// children without touching their styles.
BOOL IsWindowVisible(HWND window) {
    std::lock_guard guard(TableLock());
    for (auto* rec = Find(window); rec != nullptr; rec = Find(rec->parent)) {
        if ((rec->style & WS_VISIBLE) == 0)
            return FALSE;
        if (rec->parent == nullptr)
            return TRUE;
    }
    return FALSE;
}

// Looks at the window's own flag; a disabled parent does not count.
BOOL IsWindowEnabled(HWND window) {
    auto* rec = Find(window);
    return rec != nullptr && (rec->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

// The search starts at the parent, so a window is not its own child; deeper descendants do count.
BOOL IsChild(HWND parent, HWND window) {
    auto* rec = Find(window);
    return rec != nullptr && rec->parent != nullptr && InSubtree(parent, rec->parent) ? TRUE
                                                                                      : FALSE;
}

// Returns whether the window was disabled before the call, not whether the call succeeded.
BOOL EnableWindow(HWND window, BOOL enable) {
    auto* rec = Checked(window);
    if (rec == nullptr)
        return FALSE;
    BOOL wasDisabled = (rec->style & WS_DISABLED) != 0 ? TRUE : FALSE;
    // Nothing to change: no message is sent and nothing is redrawn.
    if ((enable != FALSE) == (wasDisabled == FALSE))
        return wasDisabled;
    if (enable != FALSE) {
        rec->style &= ~WS_DISABLED;
    } else {
        rec->style |= WS_DISABLED;
        auto& mine = Mine();
        // Focus must not stay in a disabled window or in a control inside it.
        if (mine.focus != nullptr && InSubtree(window, mine.focus))
            SetFocus(nullptr);
    }
    Deliver(window, WM_ENABLE, enable != FALSE ? 1 : 0, 0);
    InvalidateRect(window, nullptr, TRUE);
    return wasDisabled;
}

HWND GetParent(HWND window) {
    auto* rec = Checked(window);
    if (rec == nullptr)
        return nullptr;
    return (rec->style & WS_CHILD) != 0 ? rec->parent : rec->owner;
}

// Moves the window between child lists or the top-level list and returns the old parent, null if
// it had none. Style and rectangle stay as they are, so the same coordinates now count from the
// new parent.
HWND SetParent(HWND window, HWND parent) {
    std::lock_guard guard(TableLock());
    auto* rec = Checked(window);
    if (rec == nullptr)
        return nullptr;
    HWND old = rec->parent;
    if (old != nullptr) {
        if (auto* p = Find(old))
            std::erase(p->children, window);
    } else {
        std::erase(TheTable().topLevel, window);
    }
    if (auto* p = Find(parent)) {
        rec->parent = parent;
        p->children.push_back(window);
    } else {
        // A null or unknown parent makes the window top-level, and it goes on top.
        rec->parent = nullptr;
        TheTable().topLevel.push_back(window);
    }
    return old;
}

HWND GetWindow(HWND window, UINT command) {
    std::lock_guard guard(TableLock());
    auto* rec = Checked(window);
    if (rec == nullptr)
        return nullptr;
    if (command == GW_CHILD)
        return rec->children.empty() ? nullptr : rec->children.front();
    if (command == GW_OWNER)
        return rec->owner;
    std::vector<HWND> siblings;
    if (rec->parent != nullptr) {
        siblings = Find(rec->parent)->children;
    } else {
        auto tops = TheTable().topLevel;
        // The top-level list has the topmost window last, so it is reversed to start from the top.
        // If A, B and C were created in that order, GW_HWNDFIRST gives C and GW_HWNDNEXT of C
        // gives B. Children stay in list order.
        siblings.assign(tops.rbegin(), tops.rend());
    }
    auto it = std::find(siblings.begin(), siblings.end(), window);
    switch (command) {
    case GW_HWNDFIRST:
        return siblings.front();
    case GW_HWNDLAST:
        return siblings.back();
    case GW_HWNDNEXT:
        return it + 1 < siblings.end() ? *(it + 1) : nullptr;
    case GW_HWNDPREV:
        return it != siblings.begin() ? *(it - 1) : nullptr;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

// Null stands for the top-level windows, whose last entry is on top; otherwise it is the first
// child.
HWND GetTopWindow(HWND window) {
    if (window == nullptr) {
        auto tops = TopLevelWindows();
        return tops.empty() ? nullptr : tops.back();
    }
    return GetWindow(window, GW_CHILD);
}

HWND GetAncestor(HWND window, UINT flags) {
    auto* rec = Checked(window);
    if (rec == nullptr)
        return nullptr;
    if (flags == GA_PARENT)
        return rec->parent;
    // Climbs to the window without a parent. Flags other than GA_PARENT and GA_ROOTOWNER get this
    // root as the answer.
    HWND root = window;
    while (auto* r = Find(root)) {
        if (r->parent == nullptr)
            break;
        root = r->parent;
    }
    // From the root on, owners are followed, so a dialog owned by a main window leads to that main
    // window.
    if (flags == GA_ROOTOWNER) {
        while (auto* r = Find(root)) {
            if (r->owner == nullptr)
                break;
            root = r->owner;
        }
    }
    return root;
}

// No record stands for the desktop; a null handle takes its place, and GetTopWindow reads it as
// the top-level list.
HWND GetDesktopWindow() {
    return nullptr;
}

INT GetDlgCtrlID(HWND window) {
    auto* rec = Checked(window);
    return rec == nullptr ? 0 : static_cast<INT>(rec->id);
}

// Searches direct children only, and the first match in list order wins when ids repeat.
HWND GetDlgItem(HWND dialog, INT id) {
    for (HWND child : ChildrenOf(dialog)) {
        auto* c = Find(child);
        if (c != nullptr && static_cast<INT>(c->id) == id)
            return child;
    }
    // The error is set just for a live dialog without such a control; an unknown dialog gives null
    // and leaves the last error alone.
    if (Find(dialog) != nullptr)
        SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

} // extern "C"
