// The SCROLLBAR class and the common controls the interface uses: the
// trackbar, the tab control and the tree control (their storage and
// notifications; nothing is drawn).
#include "platform/gdi/gdi_user.h"
#include "platform/user/window_internal.h"

#include <algorithm>

namespace zelp::platform::win {
namespace {

// Keeps the state of scroll bars, trackbars, tab rows and trees and answers their messages. Each
// window procedure fetches its state through StateOf and returns 0 when there is none. Arrow keys,
// clicks on tabs and tree selections go through UserScroll, TabSelect and TreeSelect, which notify
// the parent. The parent's handler can destroy the control, so those functions check that it still
// exists before they go on. Tab positions are not stored: they are measured from the text whenever
// they are needed.
struct ScrollState : ControlState {
    INT min = 0;
    INT max = 100;
    UINT page = 0;
    INT pos = 0;
    UINT arrows = ESB_ENABLE_BOTH;
};

INT ClampScroll(const ScrollState* s, INT pos) {
    // The last position keeps a full page in view: range 0 to 100 with a page of 10 stops at 91,
    // and with a page of 0 or 1 at 100. A page larger than the range would put this below min, so
    // the next line raises it to min and clamp gets its bounds in order.
    INT top = s->max - std::max(static_cast<INT>(s->page) - 1, 0);
    return std::clamp(pos, s->min, std::max(top, s->min));
}

// UserScroll moves pos by line or page. Whatever changes pos or the range clamps pos again, so it
// stays inside min and max, or at min when max is the smaller.
struct TrackState : ControlState {
    INT min = 0;
    INT max = 100;
    INT pos = 0;
    INT line = 1;
    INT page = 20;
    INT ticFreq = 1;
};

struct TabItem {
    std::u16string text;
    INT image = -1;
    LPARAM param = 0;
};

constexpr LONG kTabMinWidth = 40;
constexpr LONG kTabPadding = 16; // text inset on both sides of a tab
constexpr LONG kTabHeight = 24;
constexpr LONG kTabArrowWidth = 16; // each of the two scroll arrows

struct TabState : ControlState {
    std::vector<TabItem> items;
    // Index into items, or -1 when no tab is selected. Inserting or deleting a tab before it
    // shifts it, so that it stays on the same tab.
    INT cur = -1;
    INT first = 0; // the first tab shown when the row scrolls
};

// Nodes refer to each other by handle. A null parent marks a root, whose handle is listed in
// TreeState::roots instead of in a parent's children.
struct TreeNode {
    HTREEITEM parent = nullptr;
    std::vector<HTREEITEM> children;
    std::u16string text;
    LPARAM param = 0;
    UINT state = 0;
    INT image = 0;
    INT selectedImage = 0;
    // The count the program claims; TVM_GETITEMW reports it only while the node has no children
    // here.
    INT cChildren = 0;
};

struct TreeState : ControlState {
    // The key is the handle's numeric value. A handle is only looked up here, never followed as a
    // pointer.
    std::map<ULONG_PTR, TreeNode> nodes;
    std::vector<HTREEITEM> roots;
    HTREEITEM selected = nullptr;
    // Handles run 0x100, 0x110, 0x120 and so on. The counter is not set back when items are
    // deleted, so an old handle does not come to mean a new item.
    ULONG_PTR next = 0x100;
};

// The size counts the terminator: a buffer of 4 receives "tab" and a NUL from "tabs". A null
// buffer or a size of zero or less is left untouched.
void CopyOut(const std::u16string& text, LPWSTR out, INT size) {
    if (out == nullptr || size <= 0)
        return;
    size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::copy_n(text.data(), n, out);
    out[n] = 0;
}

std::vector<HTREEITEM>& Siblings(TreeState* s, HTREEITEM parent) {
    if (parent == nullptr)
        return s->roots;
    // Indexing the map would create an empty node for an unknown handle, so callers must pass a
    // parent that exists.
    return s->nodes[reinterpret_cast<ULONG_PTR>(parent)].children;
}

void Erase(TreeState* s, HTREEITEM item) {
    auto it = s->nodes.find(reinterpret_cast<ULONG_PTR>(item));
    if (it == s->nodes.end())
        return;
    // Walks a copy of the list, because each recursive call removes its child from the original
    // while the loop is running.
    for (HTREEITEM child : std::vector<HTREEITEM>(it->second.children))
        Erase(s, child);
    // This must come before the node is erased, since the parent's handle is read from it. The
    // children are already gone by now, so no node is left with a missing parent.
    std::erase(Siblings(s, it->second.parent), item);
    if (s->selected == item)
        s->selected = nullptr;
    s->nodes.erase(reinterpret_cast<ULONG_PTR>(item));
}

void Describe(TreeState* s, HTREEITEM item, TVITEMW& out) {
    // A null or unknown item leaves the structure all zero, which is how the notifications express
    // that there is no old or no new selection.
    out = {};
    auto it = s->nodes.find(reinterpret_cast<ULONG_PTR>(item));
    if (it == s->nodes.end())
        return;
    out.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
    out.hItem = item;
    out.state = it->second.state;
    out.lParam = it->second.param;
}

} // namespace

// A selection of the tree, by the user (action TVC_BYMOUSE) or by
// TVM_SELECTITEM (TVC_UNKNOWN): the parent may refuse it while it changes.
bool TreeSelect(HWND window, HTREEITEM item, UINT action) {
    auto* s = StateOf<TreeState>(window);
    if (s == nullptr)
        return false;
    // A null item is allowed and clears the selection; any other handle must be in the tree.
    if (item != nullptr && !s->nodes.contains(reinterpret_cast<ULONG_PTR>(item)))
        return false;
    // Selecting the current item again succeeds without notifying the parent.
    if (item == s->selected)
        return true;
    NMTREEVIEWW nm{};
    nm.hdr.code = static_cast<UINT>(TVN_SELCHANGINGW);
    nm.action = action;
    Describe(s, s->selected, nm.itemOld);
    Describe(s, item, nm.itemNew);
    // A nonzero answer refuses the change. Nothing has been altered yet, so there is nothing to
    // undo.
    if (NotifyParentNm(window, &nm.hdr) != 0)
        return false;
    // The parent may have destroyed the window while it handled the notification, so the earlier
    // pointer cannot be relied on.
    if ((s = StateOf<TreeState>(window)) == nullptr)
        return false;
    // TVIS_SELECTED moves together with s->selected: the old node loses it here and the new one
    // gains it below. The old node is looked up by handle because there may be none, or the parent
    // may have just deleted it.
    if (auto it = s->nodes.find(reinterpret_cast<ULONG_PTR>(s->selected)); it != s->nodes.end()) {
        it->second.state &= ~TVIS_SELECTED;
    }
    s->selected = item;
    if (auto it = s->nodes.find(reinterpret_cast<ULONG_PTR>(item)); it != s->nodes.end()) {
        it->second.state |= TVIS_SELECTED;
    }
    nm.hdr.code = static_cast<UINT>(TVN_SELCHANGEDW);
    // Described again so that its state now includes TVIS_SELECTED; itemOld still shows the old
    // item as it was before the change.
    Describe(s, item, nm.itemNew);
    NotifyParentNm(window, &nm.hdr);
    InvalidateRect(window, nullptr, TRUE);
    return true;
}

namespace {

// Widths of the tabs: each fits its text in the control's font.
std::vector<LONG> TabWidths(HWND window, const TabState* s) {
    std::vector<LONG> widths;
    HDC dc = GetDC(window);
    auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    // A control that was given no font is measured with the stock GUI font. The previous object is
    // kept so it can be put back before the DC is released.
    HGDIOBJ old = SelectObject(dc, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
    for (const TabItem& t : s->items) {
        SIZE size{};
        GetTextExtentPoint32W(dc, t.text.c_str(), static_cast<INT>(t.text.size()), &size);
        // Text 50 pixels wide gives a tab of 66; text 10 pixels wide would give 26 and is raised
        // to 40.
        widths.push_back(std::max(kTabMinWidth, size.cx + kTabPadding));
    }
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return widths;
}

// True when the tabs do not fit in one row: two arrows at the right end
// scroll the row.
bool TabScrolls(HWND window, const std::vector<LONG>& widths) {
    RECT r{};
    GetClientRect(window, &r);
    LONG total = 0;
    for (LONG w : widths)
        total += w;
    // An exact fit does not scroll: tabs adding up to 198 fit a client width of 198 but not 197.
    return total > r.right - r.left;
}

// The rectangle of tab `index` in the scrolled row.
RECT TabRect(const std::vector<LONG>& widths, INT first, INT index) {
    // Adds the widths before the tab, then takes off those scrolled out. With widths 40, 66, 50
    // and first 1, tab 2 runs from 66 to 116, and tab 0 lies at -40 to 0. Both index and first
    // must be valid for widths, as neither is checked.
    LONG x = 0;
    for (INT i = 0; i < index; ++i)
        x += widths[i];
    for (INT i = 0; i < first; ++i)
        x -= widths[i];
    return {x, 0, x + widths[index], kTabHeight};
}

// Scrolls the row so the tab is shown whole left of the arrows.
void TabShow(HWND window, TabState* s, INT index) {
    std::vector<LONG> widths = TabWidths(window, s);
    if (!TabScrolls(window, widths)) {
        s->first = 0;
        return;
    }
    RECT client{};
    GetClientRect(window, &client);
    const LONG limit = client.right - 2 * kTabArrowWidth;
    // Makes first a valid index before TabRect sums that many widths.
    s->first = std::clamp(s->first, 0, std::max(0, static_cast<INT>(widths.size()) - 1));
    if (index < s->first)
        s->first = index;
    // Drops tabs from the left until the wanted one ends before the arrows. With five tabs of 60
    // and a client width of 200 the limit is 168; for tab 4 its right edge goes 300, 240, 180,
    // 120, so first becomes 3. The loop ends at the tab itself, even if that tab alone is wider
    // than the space.
    while (s->first < index && TabRect(widths, s->first, index).right > limit)
        ++s->first;
}

} // namespace

// A user's click on a tab: the parent may refuse the change.
bool TabSelect(HWND window, INT index) {
    auto* s = StateOf<TabState>(window);
    if (s == nullptr || index < 0 || index >= static_cast<INT>(s->items.size()))
        return false;
    // Clicking the current tab succeeds without notifications.
    if (index == s->cur)
        return true;
    NMHDR nm{};
    nm.code = static_cast<UINT>(TCN_SELCHANGING);
    // The parent sees the old selection if it asks now, and a nonzero answer keeps it.
    if (NotifyParentNm(window, &nm) != 0)
        return false;
    // The handler may have destroyed the control, so its state is fetched again.
    if ((s = StateOf<TabState>(window)) == nullptr)
        return false;
    s->cur = index;
    TabShow(window, s, index);
    InvalidateRect(window, nullptr, TRUE);
    // Sent after cur is set, so a parent that asks for TCM_GETCURSEL in its handler gets the new
    // tab.
    nm.code = static_cast<UINT>(TCN_SELCHANGE);
    NotifyParentNm(window, &nm);
    return true;
}

// A user's scroll action on a scroll bar or trackbar: the notifications to
// the parent that it causes.
void UserScroll(HWND window, INT code, INT pos) {
    auto* rec = Find(window);
    if (rec == nullptr || rec->parent == nullptr)
        return;
    // Copied out because rec may not outlive the first message to the parent; the style is
    // likewise read before that send.
    HWND parent = rec->parent;
    if (rec->className == TRACKBAR_CLASSW) {
        auto* s = StateOf<TrackState>(window);
        INT p = s->pos;
        switch (code) {
        case TB_LINEUP:
            p -= s->line;
            break;
        case TB_LINEDOWN:
            p += s->line;
            break;
        case TB_PAGEUP:
            p -= s->page;
            break;
        case TB_PAGEDOWN:
            p += s->page;
            break;
        case TB_TOP:
            p = s->min;
            break;
        case TB_BOTTOM:
            p = s->max;
            break;
        case TB_THUMBPOSITION:
        case TB_THUMBTRACK:
            // Only the two thumb codes use the pos argument; the others work from the stored
            // position.
            p = pos;
            break;
        default:
            break;
        }
        // The inner max keeps the bounds in order when the range is reversed; the position then
        // settles at min.
        s->pos = std::clamp(p, s->min, std::max(s->min, s->max));
        UINT msg = (rec->style & TBS_VERT) != 0 ? WM_VSCROLL : WM_HSCROLL;
        // The high word holds only 16 bits and is filled only for thumb codes, with the clamped
        // position. For the other codes the parent can read it with TBM_GETPOS, since s->pos is
        // set before the message goes out.
        WORD hi = code == TB_THUMBPOSITION || code == TB_THUMBTRACK ? static_cast<WORD>(s->pos) : 0;
        SendMessageW(parent, msg, MAKEWPARAM(code, hi), reinterpret_cast<LPARAM>(window));
        // The parent may have destroyed the trackbar in its handler, and the closing message is
        // sent only if the window still exists.
        if (Find(window) != nullptr)
            SendMessageW(parent, msg, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(window));
        return;
    }
    // A scroll bar only reports; its owner moves it.
    UINT msg = (rec->style & SBS_VERT) != 0 ? WM_VSCROLL : WM_HSCROLL;
    // The position goes out as given, without clamping, and the stored one does not change;
    // SBM_SETPOS clamps it when the owner moves the bar.
    WORD hi = code == SB_THUMBPOSITION || code == SB_THUMBTRACK ? static_cast<WORD>(pos) : 0;
    SendMessageW(parent, msg, MAKEWPARAM(code, hi), reinterpret_cast<LPARAM>(window));
    if (Find(window) != nullptr)
        SendMessageW(parent, msg, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(window));
}

UINT ScrollArrowsOff(HWND window) {
    auto* s = StateOf<ScrollState>(window);
    // Keeps only the disable bits. A window without scroll state reports both arrows as enabled.
    return s != nullptr ? s->arrows & ESB_DISABLE_BOTH : ESB_ENABLE_BOTH;
}

LRESULT ScrollBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = StateOf<ScrollState>(window);
    if (s == nullptr)
        return 0;
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case SBM_SETPOS: {
        // The reply is the position before the change, so it is saved before the clamp overwrites
        // it.
        INT old = s->pos;
        s->pos = ClampScroll(s, static_cast<INT>(wParam));
        if (lParam != 0)
            InvalidateRect(window, nullptr, TRUE);
        return old;
    }
    case SBM_GETPOS:
        return s->pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        INT old = s->pos;
        s->min = static_cast<INT>(wParam);
        s->max = static_cast<INT>(lParam);
        // A narrower range may leave the old position outside, so it is pulled back in.
        s->pos = ClampScroll(s, s->pos);
        return old;
    }
    case SBM_GETRANGE:
        if (wParam != 0)
            *reinterpret_cast<INT*>(wParam) = s->min;
        if (lParam != 0)
            *reinterpret_cast<INT*>(lParam) = s->max;
        return 0;
    case SBM_ENABLE_ARROWS:
        s->arrows = static_cast<UINT>(wParam);
        return TRUE;
    case SBM_SETSCROLLINFO: {
        auto* info = reinterpret_cast<const SCROLLINFO*>(lParam);
        if (info == nullptr)
            return s->pos;
        // fMask picks the fields that count. They are all stored before the single clamp below, so
        // moving from 0 to 100 to a range of 0 to 200 with position 150 in one call works;
        // clamping against the old range would give 100.
        if ((info->fMask & SIF_RANGE) != 0) {
            s->min = info->nMin;
            s->max = info->nMax;
        }
        if ((info->fMask & SIF_PAGE) != 0)
            s->page = info->nPage;
        if ((info->fMask & SIF_POS) != 0)
            s->pos = info->nPos;
        // Runs even without SIF_POS, because a new range or a larger page can push the old
        // position out. Unlike SBM_SETPOS, the reply is the resulting position.
        s->pos = ClampScroll(s, s->pos);
        if (wParam != 0)
            InvalidateRect(window, nullptr, TRUE);
        return s->pos;
    }
    case SBM_GETSCROLLINFO: {
        auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
        if (info == nullptr)
            return FALSE;
        if ((info->fMask & SIF_RANGE) != 0) {
            info->nMin = s->min;
            info->nMax = s->max;
        }
        if ((info->fMask & SIF_PAGE) != 0)
            info->nPage = s->page;
        if ((info->fMask & SIF_POS) != 0)
            info->nPos = s->pos;
        // No separate drag position is kept, so the current position is reported in its place.
        if ((info->fMask & SIF_TRACKPOS) != 0)
            info->nTrackPos = s->pos;
        return TRUE;
    }
    case WM_KEYDOWN:
        // Keys only send a notification to the parent; the bar moves when the owner sets a new
        // position.
        if (wParam == VK_UP || wParam == VK_LEFT)
            UserScroll(window, SB_LINEUP, 0);
        if (wParam == VK_DOWN || wParam == VK_RIGHT)
            UserScroll(window, SB_LINEDOWN, 0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT TrackBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = StateOf<TrackState>(window);
    if (s == nullptr)
        return 0;
    // For the position and range messages wParam is the redraw flag. The lambda must not be used
    // where wParam means something else, as in TBM_SETTICFREQ.
    auto redraw = [&] {
        if (wParam != 0)
            InvalidateRect(window, nullptr, TRUE);
    };
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case TBM_GETPOS:
        return s->pos;
    case TBM_GETRANGEMIN:
        return s->min;
    case TBM_GETRANGEMAX:
        return s->max;
    case TBM_SETPOS:
        s->pos = std::clamp(static_cast<INT>(lParam), s->min, std::max(s->min, s->max));
        redraw();
        return 0;
    case TBM_SETRANGE:
        // Each half is read as a signed 16-bit number, so lParam 0x0064FFF6 gives a range of -10
        // to 100. The separate min and max messages take a full INT.
        s->min = static_cast<SHORT>(LOWORD(lParam));
        s->max = static_cast<SHORT>(HIWORD(lParam));
        s->pos = std::clamp(s->pos, s->min, std::max(s->min, s->max));
        redraw();
        return 0;
    case TBM_SETRANGEMIN:
        s->min = static_cast<INT>(lParam);
        // The two ends arrive in separate messages, so min can be above max for a while; the inner
        // max keeps clamp valid until the other end is set.
        s->pos = std::clamp(s->pos, s->min, std::max(s->min, s->max));
        redraw();
        return 0;
    case TBM_SETRANGEMAX:
        s->max = static_cast<INT>(lParam);
        s->pos = std::clamp(s->pos, s->min, std::max(s->min, s->max));
        redraw();
        return 0;
    case TBM_SETTICFREQ:
        s->ticFreq = static_cast<INT>(wParam);
        return 0;
    case TBM_SETPAGESIZE: {
        // The previous step is returned, which lets a caller restore it later.
        INT old = s->page;
        s->page = static_cast<INT>(lParam);
        return old;
    }
    case TBM_GETPAGESIZE:
        return s->page;
    case TBM_SETLINESIZE: {
        INT old = s->line;
        s->line = static_cast<INT>(lParam);
        return old;
    }
    case TBM_GETLINESIZE:
        return s->line;
    case WM_KEYDOWN:
        // Keys become trackbar codes, so UserScroll moves the position and tells the parent in one
        // place.
        switch (wParam) {
        case VK_LEFT:
        case VK_UP:
            UserScroll(window, TB_LINEUP, 0);
            return 0;
        case VK_RIGHT:
        case VK_DOWN:
            UserScroll(window, TB_LINEDOWN, 0);
            return 0;
        case VK_PRIOR:
            UserScroll(window, TB_PAGEUP, 0);
            return 0;
        case VK_NEXT:
            UserScroll(window, TB_PAGEDOWN, 0);
            return 0;
        case VK_HOME:
            UserScroll(window, TB_TOP, 0);
            return 0;
        case VK_END:
            UserScroll(window, TB_BOTTOM, 0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
        }
    case WM_LBUTTONDOWN:
        SetFocus(window);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT TabProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = StateOf<TabState>(window);
    if (s == nullptr)
        return 0;
    // Counted before the message is handled, so in the insert and delete cases it is the old
    // number of tabs.
    auto n = static_cast<INT>(s->items.size());
    switch (message) {
    case TCM_GETITEMCOUNT:
        return n;
    case TCM_INSERTITEMW: {
        auto* item = reinterpret_cast<const TCITEMW*>(lParam);
        if (item == nullptr)
            return -1;
        TabItem t;
        if ((item->mask & TCIF_TEXT) != 0 && item->pszText != nullptr)
            t.text = item->pszText;
        if ((item->mask & TCIF_IMAGE) != 0)
            t.image = item->iImage;
        if ((item->mask & TCIF_PARAM) != 0)
            t.param = item->lParam;
        // An index past the end appends: with 3 tabs, index 9 becomes 3. The index actually used
        // is returned.
        INT at = std::clamp(static_cast<INT>(wParam), 0, n);
        s->items.insert(s->items.begin() + at, t);
        // With nothing selected, tab 0 becomes current without a notification. Otherwise a tab put
        // at or before the current one moves it along: with cur 2, an insert at 1 makes it 3.
        if (s->cur < 0) {
            s->cur = 0;
        } else if (s->cur >= at) {
            ++s->cur;
        }
        InvalidateRect(window, nullptr, TRUE);
        return at;
    }
    case TCM_SETITEMW:
    case TCM_GETITEMW: {
        auto* item = reinterpret_cast<TCITEMW*>(lParam);
        if (item == nullptr || static_cast<INT>(wParam) < 0 || static_cast<INT>(wParam) >= n)
            return FALSE;
        // Taken by reference, so the set branch changes the stored tab directly; the index was
        // checked above.
        auto& t = s->items[wParam];
        if (message == TCM_GETITEMW) {
            if ((item->mask & TCIF_TEXT) != 0)
                CopyOut(t.text, item->pszText, item->cchTextMax);
            if ((item->mask & TCIF_IMAGE) != 0)
                item->iImage = t.image;
            if ((item->mask & TCIF_PARAM) != 0)
                item->lParam = t.param;
        } else {
            // With TCIF_TEXT set, a null pointer clears the text; without the flag the old text
            // stays.
            if ((item->mask & TCIF_TEXT) != 0)
                t.text = item->pszText != nullptr ? item->pszText : u"";
            if ((item->mask & TCIF_IMAGE) != 0)
                t.image = item->iImage;
            if ((item->mask & TCIF_PARAM) != 0)
                t.param = item->lParam;
        }
        return TRUE;
    }
    case TCM_DELETEITEM:
        if (static_cast<INT>(wParam) < 0 || static_cast<INT>(wParam) >= n)
            return FALSE;
        s->items.erase(s->items.begin() + static_cast<std::ptrdiff_t>(wParam));
        // Deleting the current tab leaves none selected. Deleting an earlier one moves the index
        // down: with cur 3, deleting tab 1 makes it 2.
        if (s->cur == static_cast<INT>(wParam)) {
            s->cur = -1;
        } else if (s->cur > static_cast<INT>(wParam)) {
            --s->cur;
        }
        return TRUE;
    case TCM_DELETEALLITEMS:
        s->items.clear();
        s->cur = -1;
        return TRUE;
    case TCM_GETCURSEL:
        return s->cur;
    case TCM_SETCURSEL: {
        // A selection made by the program sends no notifications, unlike TabSelect. The reply is
        // the previous index, which is -1 if none was selected, and -1 also answers a bad index.
        INT old = s->cur;
        if (static_cast<INT>(wParam) < 0 || static_cast<INT>(wParam) >= n)
            return -1;
        s->cur = static_cast<INT>(wParam);
        TabShow(window, s, s->cur);
        InvalidateRect(window, nullptr, TRUE);
        return old;
    }
    case TCM_GETITEMRECT: {
        // One row of tabs, each as wide as its text, scrolled to the first
        // tab shown.
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (r == nullptr || static_cast<INT>(wParam) < 0 || static_cast<INT>(wParam) >= n)
            return FALSE;
        *r = TabRect(TabWidths(window, s), s->first, static_cast<INT>(wParam));
        return TRUE;
    }
    case WM_LBUTTONDOWN: {
        INT x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        SetFocus(window);
        if (y < 0 || y >= kTabHeight)
            return 0;
        std::vector<LONG> widths = TabWidths(window, s);
        RECT client{};
        GetClientRect(window, &client);
        LONG limit = client.right;
        if (TabScrolls(window, widths)) {
            // The arrows: left scrolls back, right scrolls on while the
            // last tab is not shown whole.
            limit = client.right - 2 * kTabArrowWidth;
            // With a client width of 200 the limit is 168: x from 168 to 183 is the left arrow and
            // from 184 on the right one. A click here ends the handling, so it cannot also pick a
            // tab lying under the arrows.
            if (x >= limit) {
                if (x < limit + kTabArrowWidth) {
                    s->first = std::max(0, s->first - 1);
                } else if (TabRect(widths, s->first, n - 1).right > limit) {
                    ++s->first;
                }
                InvalidateRect(window, nullptr, TRUE);
                return 0;
            }
        }
        // Starts at the first tab shown, since earlier ones lie left of 0. The limit keeps the
        // hidden part of a cut-off tab from being clicked.
        for (INT i = s->first; i < n; ++i) {
            RECT r = TabRect(widths, s->first, i);
            if (x >= r.left && x < r.right && x < limit) {
                TabSelect(window, i);
                // The loop must stop here: TabSelect notifies the parent, which may have destroyed
                // the state that the loop reads.
                break;
            }
        }
        return 0;
    }
    case TCM_ADJUSTRECT: {
        // One row of tabs over a frame 2 pixels wide.
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (r == nullptr)
            return 0;
        // A nonzero wParam grows a display area into the control's rectangle; zero does the
        // reverse. A control of 0, 0, 200, 100 has the display area 2, 26, 198, 98, and the two
        // directions undo each other.
        if (wParam != 0) {
            r->left -= 2;
            r->right += 2;
            r->top -= kTabHeight + 2;
            r->bottom += 2;
        } else {
            r->left += 2;
            r->right -= 2;
            r->top += kTabHeight + 2;
            r->bottom -= 2;
        }
        return 0;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_KEYDOWN:
        // Arrow keys take the same path as a click, so the parent may refuse them too. With no tab
        // selected, right picks tab 0; at either end of the row the key goes to the default
        // procedure.
        if (wParam == VK_LEFT && s->cur > 0)
            TabSelect(window, s->cur - 1);
        else if (wParam == VK_RIGHT && s->cur + 1 < n)
            TabSelect(window, s->cur + 1);
        else
            return DefWindowProcW(window, message, wParam, lParam);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT TreeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = StateOf<TreeState>(window);
    if (s == nullptr)
        return 0;
    switch (message) {
    case TVM_INSERTITEMW: {
        auto* ins = reinterpret_cast<const TVINSERTSTRUCTW*>(lParam);
        if (ins == nullptr)
            return 0;
        // A root is stored with a null parent, so TVI_ROOT is turned into null before the check
        // that the parent exists.
        HTREEITEM parent = ins->hParent == TVI_ROOT ? nullptr : ins->hParent;
        if (parent != nullptr && !s->nodes.contains(reinterpret_cast<ULONG_PTR>(parent)))
            return 0;
        auto handle = reinterpret_cast<HTREEITEM>(s->next);
        s->next += 0x10;
        TreeNode node;
        node.parent = parent;
        const TVITEMW& item = ins->item;
        if ((item.mask & TVIF_TEXT) != 0 && item.pszText != nullptr)
            node.text = item.pszText;
        if ((item.mask & TVIF_PARAM) != 0)
            node.param = item.lParam;
        // Only the bits named in stateMask are taken. TVIS_SELECTED is dropped, because TreeSelect
        // sets it together with s->selected.
        if ((item.mask & TVIF_STATE) != 0)
            node.state = item.state & item.stateMask & ~TVIS_SELECTED;
        if ((item.mask & TVIF_IMAGE) != 0)
            node.image = item.iImage;
        if ((item.mask & TVIF_CHILDREN) != 0)
            node.cChildren = item.cChildren;
        s->nodes[reinterpret_cast<ULONG_PTR>(handle)] = node;
        auto& siblings = Siblings(s, parent);
        if (ins->hInsertAfter == TVI_FIRST) {
            siblings.insert(siblings.begin(), handle);
        } else {
            // hInsertAfter is searched for among the siblings. TVI_LAST is not an item's handle,
            // so it is not found and the item goes to the end, as it does for a handle under
            // another parent.
            auto it = std::find(siblings.begin(), siblings.end(), ins->hInsertAfter);
            siblings.insert(it == siblings.end() ? it : it + 1, handle);
        }
        InvalidateRect(window, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(handle);
    }
    case TVM_DELETEITEM: {
        auto item = reinterpret_cast<HTREEITEM>(lParam);
        // Clearing everything leaves s->next alone, so handles from before do not match items
        // added later.
        if (item == TVI_ROOT || item == nullptr) {
            s->nodes.clear();
            s->roots.clear();
            s->selected = nullptr;
            return TRUE;
        }
        if (!s->nodes.contains(reinterpret_cast<ULONG_PTR>(item)))
            return FALSE;
        Erase(s, item);
        return TRUE;
    }
    case TVM_GETCOUNT:
        return static_cast<LRESULT>(s->nodes.size());
    case TVM_EXPAND: {
        auto it = s->nodes.find(static_cast<ULONG_PTR>(lParam));
        if (it == s->nodes.end())
            return FALSE;
        // The low two bits select the action; higher bits may hold extra flags and are masked off.
        if ((wParam & 3u) == TVE_EXPAND)
            it->second.state |= TVIS_EXPANDED;
        if ((wParam & 3u) == TVE_COLLAPSE)
            it->second.state &= ~TVIS_EXPANDED;
        return TRUE;
    }
    case TVM_GETNEXTITEM: {
        auto item = reinterpret_cast<HTREEITEM>(lParam);
        // Uses find, so a null or unknown handle gives end() and adds no node. The root and caret
        // queries do not need the result.
        auto node = s->nodes.find(reinterpret_cast<ULONG_PTR>(item));
        switch (static_cast<UINT>(wParam)) {
        case TVGN_ROOT:
            return s->roots.empty() ? 0 : reinterpret_cast<LRESULT>(s->roots.front());
        case TVGN_CARET:
            return reinterpret_cast<LRESULT>(s->selected);
        case TVGN_CHILD: {
            // The last branch is a temporary, so the whole expression yields a copy of the chosen
            // list, and the reference keeps that copy alive to the end of the case.
            const auto& list = item == nullptr || item == TVI_ROOT ? s->roots
                               : node != s->nodes.end()            ? node->second.children
                                                                   : std::vector<HTREEITEM>{};
            return list.empty() ? 0 : reinterpret_cast<LRESULT>(list.front());
        }
        case TVGN_PARENT:
            // A root has a null parent, so it gives 0, the same reply as an unknown item.
            return node == s->nodes.end() ? 0 : reinterpret_cast<LRESULT>(node->second.parent);
        case TVGN_NEXT:
        case TVGN_PREVIOUS: {
            if (node == s->nodes.end())
                return 0;
            auto& siblings = Siblings(s, node->second.parent);
            // The item is in this list because inserting and erasing keep the node map and the
            // sibling lists in step; the steps to either side rely on that.
            auto it = std::find(siblings.begin(), siblings.end(), item);
            if (wParam == TVGN_NEXT)
                return it + 1 < siblings.end() ? reinterpret_cast<LRESULT>(*(it + 1)) : 0;
            return it != siblings.begin() ? reinterpret_cast<LRESULT>(*(it - 1)) : 0;
        }
        default:
            return 0;
        }
    }
    case TVM_SELECTITEM:
        // Only the low byte names the action, and only changing the selection is supported.
        if ((wParam & 0xFFu) != TVGN_CARET)
            return FALSE;
        return TreeSelect(window, reinterpret_cast<HTREEITEM>(lParam), TVC_UNKNOWN) ? TRUE : FALSE;
    case TVM_GETITEMW:
    case TVM_SETITEMW: {
        auto* item = reinterpret_cast<TVITEMW*>(lParam);
        if (item == nullptr)
            return FALSE;
        // The caller names the item in hItem for both reading and writing; an unknown handle fails
        // with nothing changed.
        auto it = s->nodes.find(reinterpret_cast<ULONG_PTR>(item->hItem));
        if (it == s->nodes.end())
            return FALSE;
        auto& node = it->second;
        if (message == TVM_GETITEMW) {
            if ((item->mask & TVIF_TEXT) != 0)
                CopyOut(node.text, item->pszText, item->cchTextMax);
            if ((item->mask & TVIF_PARAM) != 0)
                item->lParam = node.param;
            // Here stateMask is input: only the bits it names are reported.
            if ((item->mask & TVIF_STATE) != 0)
                item->state = node.state & item->stateMask;
            if ((item->mask & TVIF_IMAGE) != 0)
                item->iImage = node.image;
            if ((item->mask & TVIF_CHILDREN) != 0) {
                // Real children take precedence over the stored value, and the reply is then 1
                // however many there are.
                item->cChildren = node.children.empty() ? node.cChildren : 1;
            }
        } else {
            if ((item->mask & TVIF_TEXT) != 0)
                node.text = item->pszText != nullptr ? item->pszText : u"";
            if ((item->mask & TVIF_PARAM) != 0)
                node.param = item->lParam;
            if ((item->mask & TVIF_STATE) != 0) {
                // Bits outside stateMask keep their old value: state 0x22 with mask 0x20 and new
                // state 0 becomes 0x02.
                node.state = (node.state & ~item->stateMask) | (item->state & item->stateMask);
            }
            if ((item->mask & TVIF_IMAGE) != 0)
                node.image = item->iImage;
            if ((item->mask & TVIF_CHILDREN) != 0)
                node.cChildren = item->cChildren;
            InvalidateRect(window, nullptr, TRUE);
        }
        return TRUE;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
        SetFocus(window);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace zelp::platform::win
