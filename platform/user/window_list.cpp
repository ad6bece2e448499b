// The LISTBOX and COMBOBOX classes: items with text and item data, owner
// drawing, multi-column lists.  A user's choice notifies the parent;
// LB_SETCURSEL and CB_SETCURSEL never do.
#include "platform/user/window_internal.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace zelp::platform::win {
namespace {

struct DeleteItem {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    HWND hwndItem;
    ULONG_PTR itemData;
};
static_assert(sizeof(DeleteItem) == 32);

constexpr DWORD kDisableNoScroll = 0x1000; // LBS_DISABLENOSCROLL

struct ListState : ControlState {
    std::vector<ListItem> items;
    INT cur = -1;
    INT top = 0;
    UINT itemHeight = 16;
    UINT fieldHeight = 18;
    UINT columnWidth = 0;
    bool focus = false;
    bool dropped = false;
    bool measured = false;
    bool tracking = false;
    bool thumbDrag = false; // the thumb of the list's scroll bar is held
    LONG thumbGrip = 0;     // where on the thumb it was taken
    INT downAt = -1;
    bool downOnEntry = false; // the button went down on an entry
    size_t limit = 0x7FFFFFFE;
};

std::u16string Lower(std::u16string s) {
    for (auto& c : s)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 32);
    return s;
}

bool HasStrings(WindowRecord* rec, bool combo) {
    DWORD od = combo ? (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)
                     : (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE);
    DWORD hs = combo ? CBS_HASSTRINGS : LBS_HASSTRINGS;
    return (rec->style & od) == 0 || (rec->style & hs) != 0;
}

// The entry a typed character picks: the next one after the current one
// whose text begins with the character, letter case aside, going round to
// the top; -1 when none does (or the entries hold no text).  Typing the same
// letter again goes on to the next entry it begins.
INT EntryOfTypedCharacter(WindowRecord* rec, const ListState* s, bool combo, WPARAM key) {
    const auto n = static_cast<INT>(s->items.size());
    if (n == 0 || key < 0x20 || key > 0xFFFF || !HasStrings(rec, combo))
        return -1;
    const std::u16string typed = Lower(std::u16string(1, static_cast<char16_t>(key)));
    for (INT step = 1; step <= n; ++step) {
        const INT at = (std::max(s->cur, -1) + step + n) % n;
        const std::u16string& text = s->items[static_cast<size_t>(at)].text;
        if (!text.empty() && Lower(text.substr(0, 1)) == typed)
            return at;
    }
    return -1;
}

bool OwnerDrawn(WindowRecord* rec, bool combo) {
    DWORD od = combo ? (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)
                     : (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE);
    return (rec->style & od) != 0;
}

void Measure(HWND window, ListState* s, bool combo, INT item, ULONG_PTR data) {
    auto* rec = Find(window);
    if (rec == nullptr || rec->parent == nullptr)
        return;
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = combo ? ODT_COMBOBOX : ODT_LISTBOX;
    mis.CtlID = static_cast<UINT>(rec->id);
    mis.itemID = static_cast<UINT>(item);
    mis.itemHeight = item == -1 ? s->fieldHeight : s->itemHeight;
    mis.itemWidth = static_cast<UINT>(rec->rect.right - rec->rect.left);
    mis.itemData = data;
    SendMessageW(rec->parent, WM_MEASUREITEM, static_cast<WPARAM>(rec->id),
                 reinterpret_cast<LPARAM>(&mis));
    if (mis.itemHeight == 0)
        return;
    if (item == -1) {
        s->fieldHeight = mis.itemHeight;
    } else {
        s->itemHeight = mis.itemHeight;
    }
}

void ComboSetCur(HWND window, ListState* s, INT index);

INT Insert(HWND window, ListState* s, bool combo, INT at, LPARAM lParam, bool sorted) {
    auto* rec = Find(window);
    ListItem item;
    if (HasStrings(rec, combo)) {
        if (lParam == 0)
            return -1;
        item.text = reinterpret_cast<LPCWSTR>(lParam);
    } else {
        item.data = static_cast<ULONG_PTR>(lParam);
    }
    INT n = static_cast<INT>(s->items.size());
    if (sorted && HasStrings(rec, combo)) {
        auto key = Lower(item.text);
        at = 0;
        while (at < n && Lower(s->items[static_cast<size_t>(at)].text) <= key)
            ++at;
    } else if (at < 0 || at > n) {
        if (at > n)
            return -1;
        at = n;
    }
    s->items.insert(s->items.begin() + at, item);
    if (s->cur >= at)
        ++s->cur;
    DWORD variable = combo ? CBS_OWNERDRAWVARIABLE : LBS_OWNERDRAWVARIABLE;
    if ((rec->style & variable) != 0)
        Measure(window, s, combo, at, item.data);
    InvalidateRect(window, nullptr, TRUE);
    return at;
}

void SendDelete(HWND window, bool combo, INT index, ULONG_PTR data) {
    auto* rec = Find(window);
    if (rec == nullptr || rec->parent == nullptr || data == 0)
        return;
    DeleteItem d{combo ? ODT_COMBOBOX : ODT_LISTBOX, static_cast<UINT>(rec->id),
                 static_cast<UINT>(index), window, data};
    SendMessageW(rec->parent, WM_DELETEITEM, static_cast<WPARAM>(rec->id),
                 reinterpret_cast<LPARAM>(&d));
}

INT FindItem(WindowRecord* rec, ListState* s, bool combo, WPARAM startParam, LPARAM lParam,
             bool exact) {
    INT n = static_cast<INT>(s->items.size());
    if (n == 0 || lParam == 0)
        return -1;
    INT start = static_cast<INT>(startParam);
    if (start < -1 || start >= n)
        start = -1;
    bool strings = HasStrings(rec, combo);
    std::u16string key = strings ? Lower(reinterpret_cast<LPCWSTR>(lParam)) : u"";
    for (INT k = 1; k <= n; ++k) {
        INT i = (start + k) % n;
        const auto& item = s->items[static_cast<size_t>(i)];
        if (!strings) {
            if (item.data == static_cast<ULONG_PTR>(lParam))
                return i;
            continue;
        }
        auto text = Lower(item.text);
        if (exact ? text == key : text.compare(0, key.size(), key) == 0)
            return i;
    }
    return -1;
}

LRESULT CopyText(WindowRecord* rec, ListState* s, bool combo, WPARAM index, LPARAM buffer) {
    if (index >= s->items.size())
        return -1;
    const auto& item = s->items[index];
    if (!HasStrings(rec, combo)) {
        if (buffer != 0)
            std::memcpy(reinterpret_cast<void*>(buffer), &item.data, sizeof item.data);
        return sizeof(ULONG_PTR);
    }
    if (buffer == 0)
        return -1;
    auto* out = reinterpret_cast<LPWSTR>(buffer);
    std::copy(item.text.begin(), item.text.end(), out);
    out[item.text.size()] = 0;
    return static_cast<LRESULT>(item.text.size());
}

LONG ListInset(WindowRecord* rec) {
    return (rec->style & WS_BORDER) || (rec->exStyle & WS_EX_CLIENTEDGE) ? 2 : 0;
}

UINT RowsIn(LONG height, ListState* s) {
    return std::max(1u, static_cast<UINT>(std::max<LONG>(height, 1)) / std::max(1u, s->itemHeight));
}

// The width of a column of a multi-column list box.
LONG ColumnWidth(WindowRecord* rec, ListState* s) {
    return s->columnWidth != 0 ? static_cast<LONG>(s->columnWidth)
                               : std::max<LONG>(rec->rect.right - rec->rect.left, 1);
}

// A multi-column list box with WS_HSCROLL shows its scroll bar along its
// foot when its columns do not all fit (always with LBS_DISABLENOSCROLL).
bool HorizontalBarShown(WindowRecord* rec, ListState* s) {
    if ((rec->style & LBS_MULTICOLUMN) == 0 || (rec->style & WS_HSCROLL) == 0)
        return false;
    if ((rec->style & kDisableNoScroll) != 0)
        return true;
    const auto rows =
        static_cast<LONG>(RowsIn(rec->rect.bottom - rec->rect.top - 2 * ListInset(rec), s));
    const auto n = static_cast<LONG>(s->items.size());
    const LONG columns = (n + rows - 1) / rows;
    return columns * ColumnWidth(rec, s) > rec->rect.right - rec->rect.left - 2 * ListInset(rec);
}

// The rows stand inside the list's border (and above a bar along its foot).
UINT RowsPerColumn(WindowRecord* rec, ListState* s) {
    LONG height = rec->rect.bottom - rec->rect.top - 2 * ListInset(rec);
    if (HorizontalBarShown(rec, s))
        height -= GetSystemMetrics(SM_CYHSCROLL);
    return RowsIn(height, s);
}

// The scroll bar of a list box: shown with WS_VSCROLL when the rows do not
// all fit (always with LBS_DISABLENOSCROLL), inside the border at the
// right; a multi-column list's along its foot.
bool BarRect(WindowRecord* rec, ListState* s, RECT* bar) {
    const LONG inset = ListInset(rec);
    const LONG width = rec->rect.right - rec->rect.left;
    const LONG height = rec->rect.bottom - rec->rect.top;
    if ((rec->style & LBS_MULTICOLUMN) != 0) {
        if (!HorizontalBarShown(rec, s))
            return false;
        const LONG top = std::max(inset, height - inset - GetSystemMetrics(SM_CYHSCROLL));
        *bar = {inset, top, std::max(inset, width - inset), std::max(top, height - inset)};
        return true;
    }
    if ((rec->style & WS_VSCROLL) == 0)
        return false;
    if (s->items.size() <= RowsPerColumn(rec, s) && (rec->style & kDisableNoScroll) == 0)
        return false;
    const LONG left = std::max(inset, width - inset - GetSystemMetrics(SM_CXVSCROLL));
    *bar = {left, inset, std::max(left, width - inset), std::max(inset, height - inset)};
    return true;
}

bool Horizontal(WindowRecord* rec) {
    return (rec->style & LBS_MULTICOLUMN) != 0;
}

// The scroll bar's range: rows, or the columns of a multi-column list.
SCROLLINFO BarInfo(WindowRecord* rec, ListState* s) {
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    const auto rows = static_cast<INT>(RowsPerColumn(rec, s));
    if (Horizontal(rec)) {
        const auto n = static_cast<INT>(s->items.size());
        si.nMax = std::max((n + rows - 1) / rows - 1, 0);
        const LONG room = rec->rect.right - rec->rect.left - 2 * ListInset(rec);
        si.nPage = static_cast<UINT>(std::max<LONG>(room / ColumnWidth(rec, s), 1));
        si.nPos = s->top / rows;
        return si;
    }
    si.nMax = std::max(static_cast<INT>(s->items.size()) - 1, 0);
    si.nPage = static_cast<UINT>(rows);
    si.nPos = s->top;
    return si;
}

// The first row that can be at the top: the last page shows full.
INT MaxTop(WindowRecord* rec, ListState* s) {
    auto n = static_cast<INT>(s->items.size());
    if ((rec->style & LBS_MULTICOLUMN) != 0)
        return std::max(n - 1, 0);
    return std::max(n - static_cast<INT>(RowsPerColumn(rec, s)), 0);
}

// An entry's place in the list's client area: inside its border, left of
// a scroll bar beside the rows.
RECT ItemRect(WindowRecord* rec, ListState* s, INT index) {
    RECT r{};
    const INT inset = ListInset(rec);
    INT right = rec->rect.right - rec->rect.left - inset;
    if (RECT bar{}; !Horizontal(rec) && BarRect(rec, s, &bar))
        right = bar.left;
    INT rel = index - s->top;
    const auto height = static_cast<INT>(s->itemHeight);
    if ((rec->style & LBS_MULTICOLUMN) != 0) {
        auto rows = static_cast<INT>(RowsPerColumn(rec, s));
        INT column = rel >= 0 ? rel / rows : (rel - rows + 1) / rows;
        INT row = rel - column * rows;
        INT cw = s->columnWidth != 0 ? static_cast<INT>(s->columnWidth) : right - inset;
        r = {inset + column * cw, inset + row * height, inset + (column + 1) * cw,
             inset + (row + 1) * height};
    } else {
        r = {inset, inset + rel * height, right, inset + (rel + 1) * height};
    }
    return r;
}

INT ItemAt(WindowRecord* rec, ListState* s, INT x, INT y) {
    INT n = static_cast<INT>(s->items.size());
    for (INT i = s->top; i < n; ++i) {
        RECT r = ItemRect(rec, s, i);
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return i;
        if (r.top > rec->rect.bottom - rec->rect.top && (rec->style & LBS_MULTICOLUMN) == 0)
            break;
    }
    return -1;
}

void DrawItem(HWND window, ListState* s, bool combo, INT index, UINT action, RECT rect,
              UINT extraState) {
    UINT state = extraState | (index >= 0 && index == s->cur ? ODS_SELECTED : 0u);
    if (s->focus && index == s->cur)
        state |= ODS_FOCUS;
    ULONG_PTR data = index >= 0 && static_cast<size_t>(index) < s->items.size()
                         ? s->items[static_cast<size_t>(index)].data
                         : 0;
    SendDrawItem(window, combo ? ODT_COMBOBOX : ODT_LISTBOX, index, action, state, nullptr, rect,
                 data);
}

// A list box's selection moves; owner-drawn lists redraw both items at once.
void MoveSelection(HWND window, ListState* s, INT to) {
    auto* rec = Find(window);
    INT from = s->cur;
    if (from == to)
        return;
    s->cur = to;
    // The chosen row scrolls into view.
    if (to >= 0 && (rec->style & LBS_MULTICOLUMN) == 0) {
        const auto rows = static_cast<INT>(RowsPerColumn(rec, s));
        const INT top = to < s->top ? to : to >= s->top + rows ? to - rows + 1 : s->top;
        if (top != s->top) {
            s->top = top;
            InvalidateRect(window, nullptr, TRUE);
            return;
        }
    }
    if (OwnerDrawn(rec, false) && IsWindowVisible(window)) {
        if (from >= 0)
            DrawItem(window, s, false, from, ODA_SELECT, ItemRect(rec, s, from), 0);
        if (to >= 0 && Find(window) != nullptr)
            DrawItem(window, s, false, to, ODA_SELECT, ItemRect(rec, s, to), 0);
    } else {
        InvalidateRect(window, nullptr, TRUE);
    }
}

// The item messages both classes share, in their list box form (a combo
// box's are mapped onto them); select moves the current item.  Empty when
// the message is not one of them.
std::optional<LRESULT> ItemMessage(HWND window, ListState* s, bool combo, UINT message,
                                   WPARAM wParam, LPARAM lParam,
                                   void (*select)(HWND, ListState*, INT)) {
    auto* rec = Find(window);
    auto n = static_cast<INT>(s->items.size());
    switch (message) {
    case LB_ADDSTRING:
        return Insert(window, s, combo, -1, lParam,
                      (rec->style & (combo ? CBS_SORT : LBS_SORT)) != 0);
    case LB_INSERTSTRING:
        return Insert(window, s, combo, static_cast<INT>(wParam), lParam, false);
    case LB_DELETESTRING: {
        if (wParam >= s->items.size())
            return LB_ERR;
        ULONG_PTR data = s->items[wParam].data;
        SendDelete(window, combo, static_cast<INT>(wParam), data);
        if ((s = StateOf<ListState>(window)) == nullptr)
            return LB_ERR;
        s->items.erase(s->items.begin() + static_cast<std::ptrdiff_t>(wParam));
        if (s->cur == static_cast<INT>(wParam)) {
            s->cur = -1;
            select(window, s, -1);
        } else if (s->cur > static_cast<INT>(wParam)) {
            --s->cur;
        }
        InvalidateRect(window, nullptr, TRUE);
        return static_cast<LRESULT>(s->items.size());
    }
    case LB_RESETCONTENT: {
        auto items = std::move(s->items);
        s->items.clear();
        s->cur = -1;
        s->top = 0;
        select(window, s, -1);
        for (size_t i = 0; i < items.size(); ++i)
            SendDelete(window, combo, static_cast<INT>(i), items[i].data);
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    }
    case LB_SETCURSEL: {
        auto index = static_cast<INT>(wParam);
        if (index < -1 || index >= n) {
            select(window, s, -1);
            return LB_ERR;
        }
        select(window, s, index);
        return index == -1 ? LB_ERR : index;
    }
    case LB_GETCURSEL:
        return s->cur;
    case LB_GETTEXT:
        return CopyText(rec, s, combo, wParam, lParam);
    case LB_GETTEXTLEN:
        if (wParam >= s->items.size())
            return LB_ERR;
        return HasStrings(rec, combo) ? static_cast<LRESULT>(s->items[wParam].text.size())
                                      : static_cast<LRESULT>(sizeof(ULONG_PTR));
    case LB_GETCOUNT:
        return n;
    case LB_FINDSTRING:
        return FindItem(rec, s, combo, wParam, lParam, false);
    case LB_FINDSTRINGEXACT:
        return FindItem(rec, s, combo, wParam, lParam, true);
    case LB_SELECTSTRING: {
        INT i = FindItem(rec, s, combo, wParam, lParam, false);
        if (i >= 0)
            select(window, s, i);
        return i;
    }
    case LB_GETITEMDATA:
        return wParam < s->items.size() ? static_cast<LRESULT>(s->items[wParam].data) : LB_ERR;
    case LB_SETITEMDATA:
        if (wParam >= s->items.size())
            return LB_ERR;
        s->items[wParam].data = static_cast<ULONG_PTR>(lParam);
        return TRUE;
    default:
        return std::nullopt;
    }
}

bool Inside(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// A click on the list's scroll bar: an arrow scrolls a row, the track
// beside the thumb a page, and the thumb is held until the button is up.
void BarClick(HWND window, WindowRecord* rec, ListState* s, const RECT& bar, POINT at) {
    const bool across = Horizontal(rec);
    const ScrollBarParts parts = ScrollBarLayout(bar, !across, BarInfo(rec, s));
    INT code = -1;
    if (Inside(parts.first, at)) {
        code = SB_LINEUP;
    } else if (Inside(parts.last, at)) {
        code = SB_LINEDOWN;
    } else if (parts.hasThumb && Inside(parts.thumb, at)) {
        if (across)
            return; // (a multi-column list's thumb is not dragged)
        s->thumbDrag = true;
        s->thumbGrip = at.y - parts.thumb.top;
        s->downAt = s->cur;
        SetCapture(window);
        return;
    } else if (parts.hasThumb) {
        code =
            (across ? at.x < parts.thumb.left : at.y < parts.thumb.top) ? SB_PAGEUP : SB_PAGEDOWN;
    }
    if (code < 0)
        return;
    const UINT message = across ? WM_HSCROLL : WM_VSCROLL;
    SendMessageW(window, message, MAKEWPARAM(code, 0), 0);
    if (Find(window) != nullptr)
        SendMessageW(window, message, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
}

// The held thumb follows the pointer to y: the row it stands for goes to
// the top.
void BarDrag(HWND window, WindowRecord* rec, ListState* s, LONG y, INT code) {
    RECT bar{};
    if (!BarRect(rec, s, &bar))
        return;
    const ScrollBarParts parts = ScrollBarLayout(bar, true, BarInfo(rec, s));
    if (!parts.hasThumb)
        return;
    const LONG room =
        (parts.track.bottom - parts.track.top) - (parts.thumb.bottom - parts.thumb.top);
    const LONG offset =
        std::clamp<LONG>(y - s->thumbGrip - parts.track.top, 0, std::max<LONG>(room, 0));
    const INT maxTop = MaxTop(rec, s);
    const INT top = room > 0 ? static_cast<INT>((offset * maxTop + room / 2) / room) : 0;
    SendMessageW(window, WM_VSCROLL, MAKEWPARAM(code, static_cast<WORD>(top)), 0);
}

} // namespace

LRESULT ListBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = StateOf<ListState>(window);
    auto* rec = Find(window);
    if (s == nullptr || rec == nullptr)
        return 0;
    auto n = static_cast<INT>(s->items.size());
    bool notify = (rec->style & LBS_NOTIFY) != 0;
    if (auto r = ItemMessage(window, s, false, message, wParam, lParam, MoveSelection))
        return *r;
    switch (message) {
    case WM_CREATE:
        if ((rec->style & LBS_OWNERDRAWFIXED) != 0)
            Measure(window, s, false, 0, 0);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_GETTOPINDEX:
        return s->top;
    case LB_SETTOPINDEX:
        if (static_cast<INT>(wParam) < 0 || static_cast<INT>(wParam) >= std::max(n, 1))
            return LB_ERR;
        s->top = static_cast<INT>(wParam);
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case LB_SETITEMHEIGHT:
        if (LOWORD(lParam) == 0)
            return LB_ERR;
        s->itemHeight = LOWORD(lParam);
        return 0;
    case LB_GETITEMHEIGHT:
        return s->itemHeight;
    case LB_SETCOLUMNWIDTH:
        s->columnWidth = static_cast<UINT>(wParam);
        return 0;
    case LB_GETITEMRECT:
        if (static_cast<INT>(wParam) < 0 || static_cast<INT>(wParam) >= n || lParam == 0)
            return LB_ERR;
        *reinterpret_cast<RECT*>(lParam) = ItemRect(rec, s, static_cast<INT>(wParam));
        return 1;
    case WM_VSCROLL:
    case WM_HSCROLL: {
        INT step = message == WM_HSCROLL ? static_cast<INT>(RowsPerColumn(rec, s)) : 1;
        INT top = s->top;
        switch (static_cast<INT>(LOWORD(wParam))) {
        case SB_LINEUP:
            top -= step;
            break;
        case SB_LINEDOWN:
            top += step;
            break;
        case SB_PAGEUP:
            top -= static_cast<INT>(RowsPerColumn(rec, s));
            break;
        case SB_PAGEDOWN:
            top += static_cast<INT>(RowsPerColumn(rec, s));
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            top = static_cast<INT>(HIWORD(wParam)) * step;
            break;
        case SB_TOP:
            top = 0;
            break;
        case SB_BOTTOM:
            top = n - 1;
            break;
        default:
            return 0;
        }
        s->top = std::clamp(top, 0, MaxTop(rec, s));
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        SetFocus(window);
        if ((s = StateOf<ListState>(window)) == nullptr || (rec = Find(window)) == nullptr)
            return 0;
        if (RECT bar{}; BarRect(rec, s, &bar)) {
            const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (Inside(bar, at)) {
                BarClick(window, rec, s, bar, at);
                return 0;
            }
        }
        INT at = ItemAt(rec, s, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        if (message == WM_LBUTTONDBLCLK) {
            if (at >= 0 && notify)
                NotifyParent(window, LBN_DBLCLK);
            return 0;
        }
        s->downAt = s->cur;
        s->downOnEntry = at >= 0;
        if (at >= 0)
            MoveSelection(window, s, at);
        SetCapture(window);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s->thumbDrag && GetCapture() == window)
            BarDrag(window, rec, s, GET_Y_LPARAM(lParam), SB_THUMBTRACK);
        return 0;
    case WM_LBUTTONUP: {
        if (GetCapture() != window)
            return 0;
        if (s->thumbDrag) {
            BarDrag(window, rec, s, GET_Y_LPARAM(lParam), SB_THUMBPOSITION);
            if ((s = StateOf<ListState>(window)) != nullptr)
                s->thumbDrag = false;
            ReleaseCapture();
            SendMessageW(window, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
            return 0;
        }
        ReleaseCapture();
        if ((s = StateOf<ListState>(window)) == nullptr)
            return 0;
        // A click on an entry picks it, the entry already selected too.
        if ((s->cur != s->downAt || s->downOnEntry) && notify)
            NotifyParent(window, LBN_SELCHANGE);
        s->downOnEntry = false;
        return 0;
    }
    case WM_KEYDOWN: {
        INT to = NavigationTarget(wParam, s->cur, n);
        if (to == -2)
            return DefWindowProcW(window, message, wParam, lParam);
        if (n == 0 || to == s->cur)
            return 0;
        MoveSelection(window, s, to);
        if (notify)
            NotifyParent(window, LBN_SELCHANGE);
        return 0;
    }
    case WM_CHAR: {
        const INT to = EntryOfTypedCharacter(rec, s, false, wParam);
        if (to < 0 || to == s->cur)
            return 0;
        MoveSelection(window, s, to);
        if (notify)
            NotifyParent(window, LBN_SELCHANGE);
        return 0;
    }
    case WM_SETFOCUS:
        s->focus = true;
        NotifyParent(window, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s->focus = false;
        NotifyParent(window, LBN_KILLFOCUS);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        AskParentColor(window, WM_CTLCOLORLISTBOX, dc);
        if ((rec = Find(window)) != nullptr && OwnerDrawn(rec, false)) {
            LONG height = rec->rect.bottom - rec->rect.top;
            LONG width = rec->rect.right - rec->rect.left;
            for (INT i = s->top; i < static_cast<INT>(s->items.size()); ++i) {
                RECT r = ItemRect(rec, s, i);
                if (r.top >= height || r.left >= width) {
                    if ((rec->style & LBS_MULTICOLUMN) == 0 || r.left >= width)
                        break;
                    continue;
                }
                DrawItem(window, s, false, i, ODA_DRAWENTIRE, r, 0);
                if ((rec = Find(window)) == nullptr)
                    return 0;
            }
        }
        if (RECT bar{}; (rec = Find(window)) != nullptr && BarRect(rec, s, &bar)) {
            const SCROLLINFO info = BarInfo(rec, s);
            const bool still =
                Horizontal(rec) ? info.nMax < static_cast<INT>(info.nPage) : MaxTop(rec, s) == 0;
            DrawScrollBar(dc, bar, !Horizontal(rec), info, (rec->style & WS_DISABLED) == 0,
                          still ? ESB_DISABLE_BOTH : ESB_ENABLE_BOTH);
        }
        EndPaint(window, &ps);
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

namespace {

void ComboSetCur(HWND window, ListState* s, INT index) {
    auto* rec = Find(window);
    s->cur = index;
    // An editable combo box shows the chosen item in its edit field.
    if ((rec->style & 3u) != CBS_DROPDOWNLIST) {
        rec->text = index >= 0 ? s->items[static_cast<size_t>(index)].text : u"";
    }
    InvalidateRect(window, nullptr, TRUE);
}

void ComboClose(HWND window, ListState* s, bool ok) {
    if (!s->dropped)
        return;
    s->dropped = false;
    NotifyParent(window, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if (Find(window) != nullptr)
        NotifyParent(window, CBN_CLOSEUP);
}

void ComboDrop(HWND window, ListState* s) {
    if (s->dropped)
        return;
    NotifyParent(window, CBN_DROPDOWN);
    if ((s = StateOf<ListState>(window)) != nullptr)
        s->dropped = true;
}

} // namespace

// A user's choice in a combo box's list: the list is open, the item is
// picked and the list closes.
void ComboUserPick(HWND window, INT index) {
    auto* s = StateOf<ListState>(window);
    if (s == nullptr)
        return;
    if (!s->dropped)
        ComboDrop(window, s);
    if ((s = StateOf<ListState>(window)) == nullptr)
        return;
    if (index != s->cur && index >= 0 && index < static_cast<INT>(s->items.size())) {
        ComboSetCur(window, s, index);
        NotifyParent(window, CBN_SELCHANGE);
        if ((s = StateOf<ListState>(window)) == nullptr)
            return;
    }
    ComboClose(window, s, true);
}

LRESULT ComboBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = StateOf<ListState>(window);
    auto* rec = Find(window);
    if (s == nullptr || rec == nullptr)
        return 0;
    auto n = static_cast<INT>(s->items.size());
    bool list = (rec->style & 3u) == CBS_DROPDOWNLIST;
    static const std::map<UINT, UINT> asList = {{CB_ADDSTRING, LB_ADDSTRING},
                                                {CB_INSERTSTRING, LB_INSERTSTRING},
                                                {CB_DELETESTRING, LB_DELETESTRING},
                                                {CB_RESETCONTENT, LB_RESETCONTENT},
                                                {CB_SETCURSEL, LB_SETCURSEL},
                                                {CB_GETCURSEL, LB_GETCURSEL},
                                                {CB_GETLBTEXT, LB_GETTEXT},
                                                {CB_GETLBTEXTLEN, LB_GETTEXTLEN},
                                                {CB_GETCOUNT, LB_GETCOUNT},
                                                {CB_FINDSTRING, LB_FINDSTRING},
                                                {CB_FINDSTRINGEXACT, LB_FINDSTRINGEXACT},
                                                {CB_SELECTSTRING, LB_SELECTSTRING},
                                                {CB_GETITEMDATA, LB_GETITEMDATA},
                                                {CB_SETITEMDATA, LB_SETITEMDATA}};
    if (auto it = asList.find(message); it != asList.end())
        return *ItemMessage(window, s, true, it->second, wParam, lParam, ComboSetCur);
    switch (message) {
    case WM_CREATE:
        if ((rec->style & CBS_OWNERDRAWFIXED) != 0) {
            Measure(window, s, true, -1, 0);
            Measure(window, s, true, 0, 0);
        }
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_GETTEXT:
        if (list) {
            auto* out = reinterpret_cast<LPWSTR>(lParam);
            if (out == nullptr || wParam == 0)
                return 0;
            std::u16string text = s->cur >= 0 && HasStrings(rec, true)
                                      ? s->items[static_cast<size_t>(s->cur)].text
                                      : u"";
            size_t k = std::min(text.size(), static_cast<size_t>(wParam - 1));
            std::copy_n(text.data(), k, out);
            out[k] = 0;
            return static_cast<LRESULT>(k);
        }
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_GETTEXTLENGTH:
        if (list) {
            return s->cur >= 0 && HasStrings(rec, true)
                       ? static_cast<LRESULT>(s->items[static_cast<size_t>(s->cur)].text.size())
                       : 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    case CB_GETDROPPEDSTATE:
        return s->dropped ? TRUE : FALSE;
    case CB_SHOWDROPDOWN:
        if (wParam != 0) {
            ComboDrop(window, s);
        } else if (s->dropped) {
            s->dropped = false;
            NotifyParent(window, CBN_CLOSEUP);
        }
        return TRUE;
    case CB_GETDROPPEDCONTROLRECT: {
        if (lParam == 0)
            return CB_ERR;
        RECT r = ScreenRect(window);
        LONG visible =
            static_cast<LONG>(std::min(std::max(n, 1), 30)) * static_cast<LONG>(s->itemHeight);
        *reinterpret_cast<RECT*>(lParam) = {
            r.left, r.top, r.right, r.top + static_cast<LONG>(s->fieldHeight) + visible + 2};
        return TRUE;
    }
    case CB_SETITEMHEIGHT:
        if (static_cast<INT>(wParam) == -1) {
            s->fieldHeight = static_cast<UINT>(lParam);
        } else {
            s->itemHeight = static_cast<UINT>(lParam);
        }
        return 0;
    case CB_GETITEMHEIGHT:
        return static_cast<INT>(wParam) == -1 ? s->fieldHeight : s->itemHeight;
    case CB_LIMITTEXT:
        s->limit = wParam == 0 ? 0x7FFFFFFE : static_cast<size_t>(wParam);
        return TRUE;
    case WM_LBUTTONDOWN:
        SetFocus(window);
        if ((s = StateOf<ListState>(window)) == nullptr)
            return 0;
        if (s->dropped) {
            ComboClose(window, s, false);
        } else {
            ComboDrop(window, s);
        }
        return 0;
    case WM_LBUTTONUP:
        return 0;
    case WM_CHAR:
        if (list) {
            // A drop-down list takes no text: a character picks an entry.
            const INT to = EntryOfTypedCharacter(rec, s, true, wParam);
            if (to >= 0 && to != s->cur) {
                ComboSetCur(window, s, to);
                NotifyParent(window, CBN_SELCHANGE);
            }
            return 0;
        }
        if (wParam >= 0x20 && rec->text.size() < s->limit) {
            rec->text.push_back(static_cast<WCHAR>(wParam));
            NotifyParent(window, CBN_EDITUPDATE);
            if (Find(window) != nullptr)
                NotifyParent(window, CBN_EDITCHANGE);
        } else if (wParam == VK_BACK && !rec->text.empty()) {
            rec->text.pop_back();
            NotifyParent(window, CBN_EDITUPDATE);
            if (Find(window) != nullptr)
                NotifyParent(window, CBN_EDITCHANGE);
        }
        return 0;
    case WM_KEYDOWN: {
        if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
            ComboClose(window, s, wParam == VK_RETURN);
            return 0;
        }
        INT to = NavigationTarget(wParam, s->cur, n);
        if (to == -2)
            return DefWindowProcW(window, message, wParam, lParam);
        if (n == 0 || to == s->cur)
            return 0;
        ComboSetCur(window, s, to);
        NotifyParent(window, CBN_SELCHANGE);
        return 0;
    }
    case WM_SETFOCUS:
        s->focus = true;
        NotifyParent(window, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s->focus = false;
        ComboClose(window, s, false);
        if (Find(window) != nullptr)
            NotifyParent(window, CBN_KILLFOCUS);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        if (OwnerDrawn(rec, true)) {
            RECT field{0, 0, rec->rect.right - rec->rect.left, static_cast<LONG>(s->fieldHeight)};
            DrawItem(window, s, true, s->cur, ODA_DRAWENTIRE, field, 0x1000 /* ODS_COMBOBOXEDIT */);
        } else {
            AskParentColor(window, list ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, dc);
        }
        EndPaint(window, &ps);
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

bool ListBarRect(HWND window, RECT* bar) {
    auto* rec = Find(window);
    auto* s = rec != nullptr ? dynamic_cast<ListState*>(rec->control.get()) : nullptr;
    return s != nullptr && bar != nullptr && BarRect(rec, s, bar);
}

} // namespace zelp::platform::win
