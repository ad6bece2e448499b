// Where windows are: showing and placing them, their rectangles and
// coordinates, the windows at a point, and the update regions.
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/user/window_internal.h"

#include <algorithm>
#include <cstdint>

using namespace zelp::platform::win;

extern "C" {

// Returns whether the window was visible before, not whether the call succeeded. If nothing
// changes, no message is sent.
BOOL ShowWindow(HWND window, INT command) {
    auto* rec = Checked(window);
    if (rec == nullptr)
        return FALSE;
    BOOL was = (rec->style & WS_VISIBLE) != 0 ? TRUE : FALSE;
    bool show = command != SW_HIDE;
    if (show == (was != FALSE))
        return was;
    // Sent while the style still has its old value. The handler may destroy the window, so the
    // record is looked up again.
    Deliver(window, WM_SHOWWINDOW, show ? 1 : 0, 0);
    if ((rec = Find(window)) == nullptr)
        return was;
    if (show) {
        rec->style |= WS_VISIBLE;
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    } else {
        rec->style &= ~WS_VISIBLE;
        auto& mine = Mine();
        // A hidden window or its descendant shouldn't keep the keyboard, so the focus goes to the
        // parent.
        if (mine.focus != nullptr && InSubtree(window, mine.focus) && rec->parent != nullptr) {
            SetFocus(rec->parent);
        }
        // The rectangle is in the parent's coordinates already and marks the area that the window
        // uncovers.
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
    // Moving keeps the size: {10, 10, 110, 60} moved to 20, 30 becomes {20, 30, 120, 80}. It comes
    // before sizing, which measures from the new left and top.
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
        // The child list is changed under the table lock. Its front is the top of the order.
        std::lock_guard guard(TableLock());
        auto* p = Find(rec->parent);
        std::erase(p->children, window);
        if (after == HWND_BOTTOM) {
            p->children.push_back(window);
        } else if (after == HWND_TOP || Find(after) == nullptr) {
            // An unknown window in after counts as HWND_TOP. One that exists but isn't a sibling
            // puts the window at the bottom, through the end iterator below.
            p->children.insert(p->children.begin(), window);
        } else {
            auto it = std::find(p->children.begin(), p->children.end(), after);
            p->children.insert(it == p->children.end() ? it : it + 1, window);
        }
    }
    // The messages compare the local copies r and old, which stay valid even if a handler destroys
    // the window. Size is reported before position, each only if it changed.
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
    // The order isn't changed, so the null passed for after has no effect.
    return SetWindowPos(window, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint != FALSE ? 0u : SWP_NOREDRAW));
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    if (Checked(window) == nullptr || rect == nullptr)
        return FALSE;
    *rect = ScreenRect(window);
    return TRUE;
}

// The client area is as large as the whole window. Borders aren't taken off here, which is why the
// edit class subtracts its own inset.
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
    // With no frame between them, the client origin is the window's top left corner on the screen.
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

// A null window stands for the screen, with its origin at 0, 0. From a window at 100, 50 to one at
// 30, 20 the shift is 70, 30, so the point 5, 5 becomes 75, 35. Null points just return the shift.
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

// Looks at direct children only, hidden and disabled ones included, with the point in the parent's
// client coordinates. Outside the parent the result is null; between the children it is the
// parent.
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
    // Top-level windows are tried from the end of their list, while children are tried from the
    // front of theirs.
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
        // Each round goes one level down and starts again with the children of the window found.
        // It ends at a window none of whose children takes the point.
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
                // The cast to INT is needed because HTTRANSPARENT is negative. The point is passed
                // in screen coordinates, as WM_NCHITTEST expects.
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

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    auto* rec = Find(window);
    // A null window succeeds without marking anything; a handle that isn't found fails.
    if (rec == nullptr)
        return window == nullptr ? TRUE : FALSE;
    RECT full{0, 0, rec->rect.right - rec->rect.left, rec->rect.bottom - rec->rect.top};
    RECT r = rect != nullptr ? *rect : full;
    // One rectangle holds all pending updates, so it grows to enclose both: {0, 0, 10, 10} and
    // {50, 50, 60, 60} give {0, 0, 60, 60}.
    if (rec->hasUpdate) {
        r = {std::min(r.left, rec->update.left), std::min(r.top, rec->update.top),
             std::max(r.right, rec->update.right), std::max(r.bottom, rec->update.bottom)};
    }
    rec->update = r;
    rec->hasUpdate = true;
    // Once asked for, erasing stays pending even if later calls don't ask for it.
    rec->erase = rec->erase || erase != FALSE;
    return TRUE;
}

// Drops the whole pending update whatever rectangle is passed.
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
        // The handler may have destroyed the window. If not, the update is marked done even when
        // the handler didn't validate it, so a second call doesn't paint again.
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
                // Children are marked over their full area and at every depth, but RDW_UPDATENOW
                // is masked out, so only the window first passed in is painted at once.
                RedrawWindow(child, nullptr, nullptr, flags & ~RDW_UPDATENOW);
            }
        }
    }
    if ((flags & RDW_UPDATENOW) != 0)
        UpdateWindow(window);
    return TRUE;
}

} // extern "C"
