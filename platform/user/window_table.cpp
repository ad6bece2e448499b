// The window handle table: classes, creation and destruction, slots, text,
// geometry, focus and capture, and the update regions.
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/user/window_internal.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <unordered_map>

namespace zelp::platform::win {
namespace {

struct ClassRecord {
    std::u16string name;
    WNDPROC proc = nullptr;
    INT wndExtra = 0;
    HINSTANCE instance = nullptr;
    bool builtin = false;
};

struct Table {
    std::recursive_mutex lock;
    std::unordered_map<ULONG_PTR, std::unique_ptr<WindowRecord>> windows;
    std::vector<HWND> topLevel; // creation order; the last is on top
    std::map<std::u16string, ClassRecord> classes;
    ULONG_PTR next = 0x10010;
};

Table& TheTable() {
    static Table* table = new Table; // lives as long as the process
    return *table;
}

struct ThreadWindows {
    HWND focus = nullptr;
    HWND capture = nullptr;
    HWND active = nullptr;
    POINT cursor{};
    int depth = 0;
    std::vector<std::unique_ptr<WindowRecord>> graveyard;
};

ThreadWindows& Mine() {
    thread_local ThreadWindows state;
    return state;
}

std::u16string Folded(std::u16string_view name) {
    std::u16string out(name);
    for (auto& c : out) {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 32);
    }
    return out;
}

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

void AddBuiltin(const char16_t* name, WNDPROC proc, INT extra) {
    auto& t = TheTable();
    ClassRecord c;
    c.name = name;
    c.proc = proc;
    c.wndExtra = extra;
    c.builtin = true;
    t.classes[Folded(name)] = c;
}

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

void SendDestroy(HWND window) {
    auto* rec = Find(window);
    if (rec == nullptr)
        return;
    rec->destroying = true;
    Deliver(window, WM_DESTROY, 0, 0);
    for (HWND child : ChildrenOf(window))
        SendDestroy(child);
}

void SendNcDestroy(HWND window) {
    for (HWND child : ChildrenOf(window))
        SendNcDestroy(child);
    if (Find(window) == nullptr)
        return;
    Deliver(window, WM_NCDESTROY, 0, 0);
    std::lock_guard guard(TableLock());
    Unlink(window);
}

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

} // namespace

std::recursive_mutex& TableLock() {
    return TheTable().lock;
}

WindowRecord* Find(HWND window) {
    auto& t = TheTable();
    std::lock_guard guard(t.lock);
    auto it = t.windows.find(reinterpret_cast<ULONG_PTR>(window));
    return it == t.windows.end() ? nullptr : it->second.get();
}

WindowRecord* Checked(HWND window) {
    auto* rec = Find(window);
    if (rec == nullptr)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return rec;
}

std::vector<HWND> ChildrenOf(HWND window) {
    std::lock_guard guard(TableLock());
    auto* rec = Find(window);
    return rec == nullptr ? std::vector<HWND>{} : rec->children;
}

std::vector<HWND> TopLevelWindows() {
    std::lock_guard guard(TableLock());
    return TheTable().topLevel;
}

std::uint64_t CurrentThread() {
    static std::atomic<std::uint64_t> counter{0};
    thread_local std::uint64_t id = ++counter;
    return id;
}

LRESULT Deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* rec = Find(window);
    if (rec == nullptr || rec->proc == nullptr)
        return 0;
    auto& mine = Mine();
    ++mine.depth;
    LRESULT r = rec->proc(window, message, wParam, lParam);
    if (--mine.depth == 0)
        mine.graveyard.clear();
    return r;
}

void NotifyParent(HWND control, INT code) {
    auto* rec = Find(control);
    if (rec == nullptr || rec->parent == nullptr)
        return;
    HWND parent = rec->parent;
    WPARAM w = MAKEWPARAM(static_cast<WORD>(rec->id), static_cast<WORD>(code));
    Deliver(parent, WM_COMMAND, w, reinterpret_cast<LPARAM>(control));
}

LRESULT NotifyParentNm(HWND control, NMHDR* header) {
    auto* rec = Find(control);
    if (rec == nullptr || rec->parent == nullptr)
        return 0;
    header->hwndFrom = control;
    header->idFrom = static_cast<UINT_PTR>(rec->id);
    return Deliver(rec->parent, WM_NOTIFY, static_cast<WPARAM>(rec->id),
                   reinterpret_cast<LPARAM>(header));
}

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
    dis.hDC = dc != nullptr ? dc : own;
    dis.rcItem = rect;
    dis.itemData = data;
    SendMessageW(rec->parent, WM_DRAWITEM, static_cast<WPARAM>(rec->id),
                 reinterpret_cast<LPARAM>(&dis));
    if (own != nullptr)
        ReleaseDC(control, own);
}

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
        rec->style = style & ~WS_VISIBLE;
        rec->exStyle = exStyle;
        rec->instance = instance;
        rec->thread = CurrentThread();
        if (x == CW_USEDEFAULT)
            x = y = 0;
        if (width == CW_USEDEFAULT) {
            width = 320;
            height = 240;
        }
        rec->rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
        if (child) {
            rec->parent = parent;
            rec->id = static_cast<LONG_PTR>(reinterpret_cast<ULONG_PTR>(menu));
            Find(parent)->children.push_back(window);
        } else {
            // The owner of a top-level window is the top-level ancestor of the one given.
            HWND owner = parent;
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
    if (Deliver(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == 0)
        return fail();
    if (Find(window) == nullptr)
        return nullptr;
    if (Deliver(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1)
        return fail();
    if (auto* rec = Find(window)) {
        RECT r = rec->rect;
        Deliver(window, WM_SIZE, 0, MAKELPARAM(r.right - r.left, r.bottom - r.top));
        Deliver(window, WM_MOVE, 0, MAKELPARAM(r.left, r.top));
    }
    if ((style & WS_CHILD) != 0 && (exStyle & WS_EX_NOPARENTNOTIFY) == 0) {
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
    return Find(window) != nullptr ? window : nullptr;
}

BOOL DestroyWindow(HWND window) {
    auto* rec = Checked(window);
    if (rec == nullptr)
        return FALSE;
    if (rec->destroying)
        return TRUE;
    // Owned windows go first.
    for (HWND w : TopLevelWindows()) {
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
        mine.focus = nullptr;
        Deliver(old, WM_KILLFOCUS, 0, 0);
    }
    if (mine.active == window)
        mine.active = nullptr;
    SendDestroy(window);
    SendNcDestroy(window);
    return TRUE;
}

BOOL IsWindow(HWND window) {
    return Find(window) != nullptr ? TRUE : FALSE;
}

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

BOOL IsWindowEnabled(HWND window) {
    auto* rec = Find(window);
    return rec != nullptr && (rec->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

BOOL IsChild(HWND parent, HWND window) {
    auto* rec = Find(window);
    return rec != nullptr && rec->parent != nullptr && InSubtree(parent, rec->parent) ? TRUE
                                                                                      : FALSE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
    auto* rec = Checked(window);
    if (rec == nullptr)
        return FALSE;
    BOOL wasDisabled = (rec->style & WS_DISABLED) != 0 ? TRUE : FALSE;
    if ((enable != FALSE) == (wasDisabled == FALSE))
        return wasDisabled;
    if (enable != FALSE) {
        rec->style &= ~WS_DISABLED;
    } else {
        rec->style |= WS_DISABLED;
        auto& mine = Mine();
        if (mine.focus != nullptr && InSubtree(window, mine.focus))
            SetFocus(nullptr);
    }
    Deliver(window, WM_ENABLE, enable != FALSE ? 1 : 0, 0);
    InvalidateRect(window, nullptr, TRUE);
    return wasDisabled;
}

BOOL ShowWindow(HWND window, INT command) {
    auto* rec = Checked(window);
    if (rec == nullptr)
        return FALSE;
    BOOL was = (rec->style & WS_VISIBLE) != 0 ? TRUE : FALSE;
    bool show = command != SW_HIDE;
    if (show == (was != FALSE))
        return was;
    Deliver(window, WM_SHOWWINDOW, show ? 1 : 0, 0);
    if ((rec = Find(window)) == nullptr)
        return was;
    if (show) {
        rec->style |= WS_VISIBLE;
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    } else {
        rec->style &= ~WS_VISIBLE;
        auto& mine = Mine();
        if (mine.focus != nullptr && InSubtree(window, mine.focus) && rec->parent != nullptr) {
            SetFocus(rec->parent);
        }
        if (rec->parent != nullptr)
            InvalidateRect(rec->parent, &rec->rect, TRUE);
    }
    return was;
}

BOOL SetWindowPos(HWND window, HWND after, INT x, INT y, INT cx, INT cy, UINT flags) {
    auto* rec = Checked(window);
    if (rec == nullptr)
        return FALSE;
    RECT old = rec->rect;
    RECT r = old;
    if ((flags & SWP_NOMOVE) == 0) {
        r.right = x + (r.right - r.left);
        r.bottom = y + (r.bottom - r.top);
        r.left = x;
        r.top = y;
    }
    if ((flags & SWP_NOSIZE) == 0) {
        r.right = r.left + std::max(cx, 0);
        r.bottom = r.top + std::max(cy, 0);
    }
    rec->rect = r;
    if ((flags & SWP_NOZORDER) == 0 && rec->parent != nullptr) {
        std::lock_guard guard(TableLock());
        auto* p = Find(rec->parent);
        std::erase(p->children, window);
        if (after == HWND_BOTTOM) {
            p->children.push_back(window);
        } else if (after == HWND_TOP || Find(after) == nullptr) {
            p->children.insert(p->children.begin(), window);
        } else {
            auto it = std::find(p->children.begin(), p->children.end(), after);
            p->children.insert(it == p->children.end() ? it : it + 1, window);
        }
    }
    if (r.right - r.left != old.right - old.left || r.bottom - r.top != old.bottom - old.top) {
        Deliver(window, WM_SIZE, 0, MAKELPARAM(r.right - r.left, r.bottom - r.top));
    }
    if (r.left != old.left || r.top != old.top)
        Deliver(window, WM_MOVE, 0, MAKELPARAM(r.left, r.top));
    if ((flags & SWP_SHOWWINDOW) != 0)
        ShowWindow(window, SW_SHOWNA);
    if ((flags & SWP_HIDEWINDOW) != 0)
        ShowWindow(window, SW_HIDE);
    if ((flags & SWP_NOREDRAW) == 0 && Find(window) != nullptr) {
        InvalidateRect(window, nullptr, TRUE);
    }
    return TRUE;
}

BOOL MoveWindow(HWND window, INT x, INT y, INT width, INT height, BOOL repaint) {
    return SetWindowPos(window, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint != FALSE ? 0u : SWP_NOREDRAW));
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    if (Checked(window) == nullptr || rect == nullptr)
        return FALSE;
    *rect = ScreenRect(window);
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    auto* rec = Checked(window);
    if (rec == nullptr || rect == nullptr)
        return FALSE;
    *rect = {0, 0, rec->rect.right - rec->rect.left, rec->rect.bottom - rec->rect.top};
    return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
    if (Checked(window) == nullptr || point == nullptr)
        return FALSE;
    RECT r = ScreenRect(window);
    point->x += r.left;
    point->y += r.top;
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
    if (Checked(window) == nullptr || point == nullptr)
        return FALSE;
    RECT r = ScreenRect(window);
    point->x -= r.left;
    point->y -= r.top;
    return TRUE;
}

INT MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    RECT a = from != nullptr ? ScreenRect(from) : RECT{};
    RECT b = to != nullptr ? ScreenRect(to) : RECT{};
    LONG dx = a.left - b.left;
    LONG dy = a.top - b.top;
    for (UINT i = 0; points != nullptr && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return MAKELPARAM(static_cast<WORD>(dx), static_cast<WORD>(dy)) & 0xFFFFFFFF;
}

HWND ChildWindowFromPoint(HWND parent, POINT point) {
    auto* rec = Find(parent);
    if (rec == nullptr)
        return nullptr;
    RECT client{};
    GetClientRect(parent, &client);
    if (point.x < 0 || point.y < 0 || point.x >= client.right || point.y >= client.bottom) {
        return nullptr;
    }
    for (HWND child : ChildrenOf(parent)) {
        auto* c = Find(child);
        if (c == nullptr)
            continue;
        if (point.x >= c->rect.left && point.x < c->rect.right && point.y >= c->rect.top &&
            point.y < c->rect.bottom) {
            return child;
        }
    }
    return parent;
}

HWND WindowFromPoint(POINT point) {
    auto tops = TopLevelWindows();
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        auto* rec = Find(*it);
        if (rec == nullptr || (rec->style & WS_VISIBLE) == 0)
            continue;
        RECT r = rec->rect;
        if (point.x < r.left || point.x >= r.right || point.y < r.top || point.y >= r.bottom) {
            continue;
        }
        // Down the visible, enabled children; a child that answers
        // HTTRANSPARENT lets the point through to the ones beneath it.
        HWND at = *it;
        for (;;) {
            HWND found = nullptr;
            for (HWND child : ChildrenOf(at)) {
                auto* c = Find(child);
                if (c == nullptr || (c->style & WS_VISIBLE) == 0 || (c->style & WS_DISABLED) != 0) {
                    continue;
                }
                RECT s = ScreenRect(child);
                if (point.x < s.left || point.x >= s.right || point.y < s.top ||
                    point.y >= s.bottom) {
                    continue;
                }
                if (static_cast<INT>(Deliver(child, WM_NCHITTEST, 0,
                                             MAKELPARAM(point.x, point.y))) == HTTRANSPARENT) {
                    continue;
                }
                found = child;
                break;
            }
            if (found == nullptr)
                return at;
            at = found;
        }
    }
    return nullptr;
}

HWND GetParent(HWND window) {
    auto* rec = Checked(window);
    if (rec == nullptr)
        return nullptr;
    return (rec->style & WS_CHILD) != 0 ? rec->parent : rec->owner;
}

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
    HWND root = window;
    while (auto* r = Find(root)) {
        if (r->parent == nullptr)
            break;
        root = r->parent;
    }
    if (flags == GA_ROOTOWNER) {
        while (auto* r = Find(root)) {
            if (r->owner == nullptr)
                break;
            root = r->owner;
        }
    }
    return root;
}

HWND GetDesktopWindow() {
    return nullptr;
}

INT GetDlgCtrlID(HWND window) {
    auto* rec = Checked(window);
    return rec == nullptr ? 0 : static_cast<INT>(rec->id);
}

HWND GetDlgItem(HWND dialog, INT id) {
    for (HWND child : ChildrenOf(dialog)) {
        auto* c = Find(child);
        if (c != nullptr && static_cast<INT>(c->id) == id)
            return child;
    }
    if (Find(dialog) != nullptr)
        SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

LONG_PTR GetWindowLongPtrW(HWND window, INT index) {
    auto* rec = Checked(window);
    if (rec == nullptr)
        return 0;
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(rec->proc);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(rec->instance);
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(rec->parent ? rec->parent : rec->owner);
    case GWLP_ID:
        return rec->id;
    case GWL_STYLE:
        return static_cast<LONG>(rec->style);
    case GWL_EXSTYLE:
        return static_cast<LONG>(rec->exStyle);
    case GWLP_USERDATA:
        return rec->userData;
    default:
        break;
    }
    if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > rec->extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    LONG_PTR v = 0;
    std::memcpy(&v, rec->extra.data() + index, sizeof v);
    return v;
}

LONG_PTR SetWindowLongPtrW(HWND window, INT index, LONG_PTR value) {
    auto* rec = Checked(window);
    if (rec == nullptr)
        return 0;
    LONG_PTR old = GetWindowLongPtrW(window, index);
    switch (index) {
    case GWLP_WNDPROC:
        if (value != 0)
            rec->proc = reinterpret_cast<WNDPROC>(value);
        return old;
    case GWLP_HINSTANCE:
        rec->instance = reinterpret_cast<HINSTANCE>(value);
        return old;
    case GWLP_HWNDPARENT:
        rec->owner = reinterpret_cast<HWND>(value);
        return old;
    case GWLP_ID:
        rec->id = value;
        return old;
    case GWL_STYLE:
        rec->style = static_cast<DWORD>(value);
        return old;
    case GWL_EXSTYLE:
        rec->exStyle = static_cast<DWORD>(value);
        return old;
    case GWLP_USERDATA:
        rec->userData = value;
        return old;
    default:
        break;
    }
    if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > rec->extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    std::memcpy(rec->extra.data() + index, &value, sizeof value);
    return old;
}

LONG GetWindowLongW(HWND window, INT index) {
    return static_cast<LONG>(GetWindowLongPtrW(window, index));
}

LONG SetWindowLongW(HWND window, INT index, LONG value) {
    return static_cast<LONG>(SetWindowLongPtrW(window, index, value));
}

INT GetClassNameW(HWND window, LPWSTR buffer, INT size) {
    auto* rec = Checked(window);
    if (rec == nullptr || buffer == nullptr || size <= 0)
        return 0;
    size_t n = std::min(rec->className.size(), static_cast<size_t>(size - 1));
    std::copy_n(rec->className.data(), n, buffer);
    buffer[n] = 0;
    return static_cast<INT>(n);
}

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
    if (Checked(window) == nullptr)
        return FALSE;
    return static_cast<BOOL>(SendMessageW(window, WM_SETTEXT, 0,
                                          reinterpret_cast<LPARAM>(text != nullptr ? text : u"")));
}

INT GetWindowTextW(HWND window, LPWSTR buffer, INT size) {
    if (buffer != nullptr && size > 0)
        buffer[0] = 0;
    if (Checked(window) == nullptr || buffer == nullptr || size <= 0)
        return 0;
    return static_cast<INT>(SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(size),
                                         reinterpret_cast<LPARAM>(buffer)));
}

INT GetWindowTextLengthW(HWND window) {
    if (Checked(window) == nullptr)
        return 0;
    return static_cast<INT>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetPropW(HWND window, LPCWSTR name, HANDLE data) {
    auto* rec = Checked(window);
    if (rec == nullptr || name == nullptr)
        return FALSE;
    rec->props[ClassKey(name)] = data;
    return TRUE;
}

HANDLE GetPropW(HWND window, LPCWSTR name) {
    auto* rec = Find(window);
    if (rec == nullptr || name == nullptr)
        return nullptr;
    auto it = rec->props.find(ClassKey(name));
    return it == rec->props.end() ? nullptr : it->second;
}

HANDLE RemovePropW(HWND window, LPCWSTR name) {
    auto* rec = Find(window);
    if (rec == nullptr || name == nullptr)
        return nullptr;
    auto it = rec->props.find(ClassKey(name));
    if (it == rec->props.end())
        return nullptr;
    HANDLE h = it->second;
    rec->props.erase(it);
    return h;
}

HWND SetFocus(HWND window) {
    auto& mine = Mine();
    if (window != nullptr && Checked(window) == nullptr)
        return nullptr;
    HWND old = mine.focus;
    if (old == window)
        return old;
    mine.focus = window;
    if (old != nullptr && Find(old) != nullptr)
        Deliver(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    if (window != nullptr && mine.focus == window) {
        Deliver(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
    return old;
}

HWND GetFocus() {
    return Mine().focus;
}

HWND SetCapture(HWND window) {
    auto& mine = Mine();
    HWND old = mine.capture;
    if (old == window)
        return old;
    mine.capture = window;
    if (old != nullptr)
        Deliver(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    return old;
}

HWND GetCapture() {
    return Mine().capture;
}

BOOL ReleaseCapture() {
    auto& mine = Mine();
    HWND old = mine.capture;
    mine.capture = nullptr;
    if (old != nullptr)
        Deliver(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetActiveWindow() {
    return Mine().active;
}

HWND SetActiveWindow(HWND window) {
    auto& mine = Mine();
    HWND old = mine.active;
    mine.active = window != nullptr ? GetAncestor(window, GA_ROOT) : nullptr;
    return old;
}

HWND GetForegroundWindow() {
    return Mine().active;
}
BOOL SetForegroundWindow(HWND window) {
    SetActiveWindow(window);
    return TRUE;
}

BOOL GetCursorPos(POINT* point) {
    if (point == nullptr)
        return FALSE;
    *point = Mine().cursor;
    return TRUE;
}

BOOL SetCursorPos(INT x, INT y) {
    Mine().cursor = {x, y};
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
    thread_local HCURSOR current = nullptr;
    HCURSOR old = current;
    current = cursor;
    return old;
}

SHORT GetKeyState(INT /*key*/) {
    return 0;
}

INT GetSystemMetrics(INT index) {
    switch (index) {
    case SM_CXSCREEN:
        return static_cast<INT>(zelp::platform::Facts().screenWidth);
    case SM_CYSCREEN:
        return static_cast<INT>(zelp::platform::Facts().screenHeight);
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CXHSCROLL:
        return 17;
    default:
        return 0;
    }
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    auto* rec = Find(window);
    if (rec == nullptr)
        return window == nullptr ? TRUE : FALSE;
    RECT full{0, 0, rec->rect.right - rec->rect.left, rec->rect.bottom - rec->rect.top};
    RECT r = rect != nullptr ? *rect : full;
    if (rec->hasUpdate) {
        r = {std::min(r.left, rec->update.left), std::min(r.top, rec->update.top),
             std::max(r.right, rec->update.right), std::max(r.bottom, rec->update.bottom)};
    }
    rec->update = r;
    rec->hasUpdate = true;
    rec->erase = rec->erase || erase != FALSE;
    return TRUE;
}

BOOL ValidateRect(HWND window, const RECT* /*rect*/) {
    auto* rec = Find(window);
    if (rec == nullptr)
        return FALSE;
    rec->hasUpdate = false;
    rec->erase = false;
    return TRUE;
}

BOOL GetUpdateRect(HWND window, RECT* rect, BOOL /*erase*/) {
    auto* rec = Find(window);
    if (rec == nullptr || !rec->hasUpdate) {
        if (rect != nullptr)
            *rect = {};
        return FALSE;
    }
    if (rect != nullptr)
        *rect = rec->update;
    return TRUE;
}

BOOL UpdateWindow(HWND window) {
    auto* rec = Find(window);
    if (rec == nullptr)
        return FALSE;
    if (rec->hasUpdate && IsWindowVisible(window)) {
        Deliver(window, WM_PAINT, 0, 0);
        if (auto* r = Find(window))
            r->hasUpdate = false;
    }
    return TRUE;
}

BOOL RedrawWindow(HWND window, const RECT* rect, void* /*region*/, UINT flags) {
    if (Find(window) == nullptr)
        return FALSE;
    if ((flags & RDW_INVALIDATE) != 0) {
        InvalidateRect(window, rect, (flags & RDW_ERASE) != 0 ? TRUE : FALSE);
        if ((flags & RDW_ALLCHILDREN) != 0) {
            for (HWND child : ChildrenOf(window)) {
                RedrawWindow(child, nullptr, nullptr, flags & ~RDW_UPDATENOW);
            }
        }
    }
    if ((flags & RDW_UPDATENOW) != 0)
        UpdateWindow(window);
    return TRUE;
}

INT MulDiv(INT number, INT numerator, INT denominator) {
    if (denominator == 0)
        return -1;
    // Rounded half away from zero, as the system does.
    std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    std::int64_t den = denominator;
    bool negative = (product < 0) != (den < 0);
    std::uint64_t p = static_cast<std::uint64_t>(product < 0 ? -product : product);
    std::uint64_t d = static_cast<std::uint64_t>(den < 0 ? -den : den);
    std::uint64_t q = (p + d / 2) / d;
    if (q > 0x7FFFFFFFull)
        return -1;
    return negative ? -static_cast<INT>(q) : static_cast<INT>(q);
}

} // extern "C"
