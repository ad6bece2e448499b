// The list-view class in report view: columns with widths and captions,
// rows with text, a parameter and a state.  A view whose columns have
// captions shows them in a header row at the top of the client area (not
// with LVS_NOCOLUMNHEADER); rows are 16 pixels high under it, inside the view's
// sunken border when it has one; owner-drawn views
// (LVS_OWNERDRAWFIXED) have each row drawn by the parent through WM_DRAWITEM.  Every change of a
// row's state, by the user's click or by LVM_SETITEMSTATE, notifies the
// parent with LVN_ITEMCHANGED.
#include "platform/gdi/gdi_user.h"
#include "platform/user/window_internal.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zelp::platform::win {
namespace {

constexpr LONG kRowHeight = 16;
// The header row's height and the room before a caption.
constexpr LONG kHeaderHeight = 18;
constexpr LONG kCaptionIndent = 6;

struct ListViewRow {
    std::u16string text;
    LPARAM param = 0;
    UINT state = 0;
};

struct ListViewColumn {
    INT width = 0;
    std::u16string text;
};

struct ListViewState : ControlState {
    std::vector<ListViewRow> rows;
    std::vector<ListViewColumn> columns;
};

// The header row's height: none without a column caption or with
// LVS_NOCOLUMNHEADER.
LONG HeaderHeight(HWND window) {
    auto* s = StateOf<ListViewState>(window);
    auto* rec = Find(window);
    if (s == nullptr || rec == nullptr || (rec->style & LVS_NOCOLUMNHEADER) != 0 ||
        std::none_of(s->columns.begin(), s->columns.end(),
                     [](const ListViewColumn& c) { return !c.text.empty(); }))
        return 0;
    return kHeaderHeight;
}

// Rows stand inside the view's border, under the header row.
RECT RowRect(HWND window, INT index) {
    RECT client{};
    GetClientRect(window, &client);
    const LONG inset = BorderInset(window);
    const LONG top = inset + HeaderHeight(window);
    return RECT{client.left + inset, top + index * kRowHeight, client.right - inset,
                top + (index + 1) * kRowHeight};
}

// The header row: a raised cell of each column with its caption, and the
// room right of the last column in the cells' colour.
void PaintHeader(HWND window, HDC dc, const RECT& inside) {
    auto* s = StateOf<ListViewState>(window);
    const LONG height = HeaderHeight(window);
    if (s == nullptr || height == 0)
        return;
    RECT row{inside.left, inside.top, inside.right, inside.top + height};
    FillRect(dc, &row, GetSysColorBrush(COLOR_BTNFACE));
    auto* rec = Find(window);
    HGDIOBJ oldFont =
        rec != nullptr && rec->font != nullptr ? SelectObject(dc, rec->font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    LONG x = inside.left;
    for (const ListViewColumn& column : s->columns) {
        RECT cell{x, row.top, x + column.width, row.bottom};
        x = cell.right;
        if (cell.right <= cell.left)
            continue;
        RECT edge = cell;
        DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT | BF_SOFT);
        RECT text{cell.left + kCaptionIndent, cell.top, cell.right - 2, cell.bottom};
        DrawTextW(dc, column.text.c_str(), static_cast<INT>(column.text.size()), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if (x < row.right) {
        RECT rest{x, row.top, row.right, row.bottom};
        DrawEdge(dc, &rest, EDGE_RAISED, BF_RECT | BF_SOFT);
    }
    if (oldFont != nullptr)
        SelectObject(dc, oldFont);
}

// Sets a row's state bits under the mask and tells the parent when they
// changed; false when the window went away meanwhile.
bool SetRowState(HWND window, INT index, UINT state, UINT mask) {
    auto* s = StateOf<ListViewState>(window);
    if (s == nullptr || index < 0 || static_cast<size_t>(index) >= s->rows.size())
        return s != nullptr;
    ListViewRow& row = s->rows[static_cast<size_t>(index)];
    const UINT old = row.state;
    row.state = (old & ~mask) | (state & mask);
    if (row.state == old)
        return true;
    NMLISTVIEW nm{};
    nm.hdr.code = static_cast<UINT>(LVN_ITEMCHANGED);
    nm.iItem = index;
    nm.uNewState = row.state;
    nm.uOldState = old;
    nm.uChanged = LVIF_STATE;
    nm.lParam = row.param;
    InvalidateRect(window, nullptr, TRUE);
    NotifyParentNm(window, &nm.hdr);
    return Find(window) != nullptr;
}

LRESULT GetRow(ListViewState* s, LVITEMW* item) {
    if (item == nullptr || item->iItem < 0 || static_cast<size_t>(item->iItem) >= s->rows.size())
        return FALSE;
    const ListViewRow& row = s->rows[static_cast<size_t>(item->iItem)];
    if ((item->mask & LVIF_TEXT) != 0 && item->pszText != nullptr && item->cchTextMax > 0) {
        const size_t n = std::min(row.text.size(), static_cast<size_t>(item->cchTextMax - 1));
        std::copy_n(row.text.data(), n, item->pszText);
        item->pszText[n] = 0;
    }
    if ((item->mask & LVIF_PARAM) != 0)
        item->lParam = row.param;
    if ((item->mask & LVIF_STATE) != 0)
        item->state = row.state & item->stateMask;
    return TRUE;
}

} // namespace

LRESULT ListViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = StateOf<ListViewState>(window);
    if (s == nullptr)
        return 0;
    const auto count = static_cast<INT>(s->rows.size());
    switch (message) {
    case LVM_GETITEMCOUNT:
        return count;
    case LVM_DELETEALLITEMS:
        s->rows.clear();
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    case LVM_INSERTCOLUMNW: {
        const auto* column = reinterpret_cast<const LVCOLUMNW*>(lParam);
        if (column == nullptr)
            return -1;
        ListViewColumn c;
        if ((column->mask & LVCF_WIDTH) != 0)
            c.width = std::max(column->cx, 0);
        if ((column->mask & LVCF_TEXT) != 0 && column->pszText != nullptr)
            c.text = column->pszText;
        const size_t at = std::min(static_cast<size_t>(wParam), s->columns.size());
        s->columns.insert(s->columns.begin() + static_cast<std::ptrdiff_t>(at), c);
        return static_cast<LRESULT>(at);
    }
    case LVM_GETCOLUMNW: {
        auto* column = reinterpret_cast<LVCOLUMNW*>(lParam);
        if (column == nullptr || wParam >= s->columns.size())
            return FALSE;
        const ListViewColumn& c = s->columns[wParam];
        if ((column->mask & LVCF_WIDTH) != 0)
            column->cx = c.width;
        if ((column->mask & LVCF_TEXT) != 0 && column->pszText != nullptr &&
            column->cchTextMax > 0) {
            const size_t n = std::min(c.text.size(), static_cast<size_t>(column->cchTextMax - 1));
            std::copy_n(c.text.data(), n, column->pszText);
            column->pszText[n] = 0;
        }
        return TRUE;
    }
    case LVM_GETCOLUMNWIDTH:
        return wParam < s->columns.size() ? s->columns[wParam].width : 0;
    case LVM_SETCOLUMNWIDTH:
        // The width in the low word of lParam, as a signed 16-bit count.
        if (wParam >= s->columns.size())
            return FALSE;
        s->columns[wParam].width = std::max<INT>(static_cast<SHORT>(LOWORD(lParam)), 0);
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    case LVM_INSERTITEMW: {
        const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        if (item == nullptr || item->iItem < 0)
            return -1;
        ListViewRow row;
        if ((item->mask & LVIF_TEXT) != 0 && item->pszText != nullptr)
            row.text = item->pszText;
        if ((item->mask & LVIF_PARAM) != 0)
            row.param = item->lParam;
        const INT at = std::min(item->iItem, count);
        s->rows.insert(s->rows.begin() + at, row);
        InvalidateRect(window, nullptr, TRUE);
        if ((item->mask & LVIF_STATE) != 0 && item->state != 0)
            SetRowState(window, at, item->state, item->stateMask);
        return at;
    }
    case LVM_GETITEMW:
        return GetRow(s, reinterpret_cast<LVITEMW*>(lParam));
    case LVM_GETITEMSTATE:
        return static_cast<INT>(wParam) >= 0 && static_cast<INT>(wParam) < count
                   ? static_cast<LRESULT>(s->rows[wParam].state & static_cast<UINT>(lParam))
                   : 0;
    case LVM_SETITEMSTATE: {
        const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        if (item == nullptr)
            return FALSE;
        const auto index = static_cast<INT>(wParam);
        if (index == -1) {
            for (INT i = 0; i < count; ++i)
                if (!SetRowState(window, i, item->state, item->stateMask))
                    return FALSE;
            return TRUE;
        }
        return index >= 0 && index < count &&
               SetRowState(window, index, item->state, item->stateMask);
    }
    case LVM_GETNEXTITEM: {
        const UINT wanted = static_cast<UINT>(lParam) & LVNI_SELECTED ? LVIS_SELECTED : 0u;
        for (INT i = static_cast<INT>(wParam) + 1; i < count; ++i)
            if ((s->rows[static_cast<size_t>(i)].state & wanted) == wanted)
                return i;
        return -1;
    }
    case LVM_GETITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (rect == nullptr || static_cast<INT>(wParam) < 0 || static_cast<INT>(wParam) >= count)
            return FALSE;
        *rect = RowRect(window, static_cast<INT>(wParam));
        return TRUE;
    }
    case WM_LBUTTONDOWN: {
        const INT y =
            static_cast<SHORT>(HIWORD(lParam)) - BorderInset(window) - HeaderHeight(window);
        const INT index = y >= 0 ? y / kRowHeight : -1;
        if (index < 0 || index >= count)
            return 0;
        SetFocus(window);
        for (INT i = 0; i < count; ++i)
            if (i != index && !SetRowState(window, i, 0, LVIS_SELECTED | LVIS_FOCUSED))
                return 0;
        SetRowState(window, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        auto* rec = Find(window);
        // the view's background inside its sunken border, the rows on it
        RECT client{};
        GetClientRect(window, &client);
        if (BorderInset(window) > 0)
            DrawEdge(dc, &client, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
        PaintHeader(window, dc, client);
        client.top += HeaderHeight(window);
        const INT saved = SaveDC(dc);
        IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
        if (rec != nullptr && (rec->style & LVS_OWNERDRAWFIXED) != 0) {
            for (INT i = 0; i < count; ++i) {
                s = StateOf<ListViewState>(window);
                if (s == nullptr || static_cast<size_t>(i) >= s->rows.size())
                    break;
                const ListViewRow& row = s->rows[static_cast<size_t>(i)];
                UINT state = (row.state & LVIS_SELECTED) != 0 ? ODS_SELECTED : 0u;
                state |= (row.state & LVIS_FOCUSED) != 0 ? ODS_FOCUS : 0u;
                SendDrawItem(window, ODT_LISTVIEW, i, ODA_DRAWENTIRE, state, dc, RowRect(window, i),
                             static_cast<ULONG_PTR>(row.param));
                if (Find(window) == nullptr)
                    return 0;
            }
        }
        RestoreDC(dc, saved);
        EndPaint(window, &ps);
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace zelp::platform::win
