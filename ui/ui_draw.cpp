// Owner-drawn buttons, solid rectangles, text measuring, the lent drawing
// context and the measure table.
#include "ui/ui_draw.h"

#include "platform/kernel/text.h"
#include "platform/user/window.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_picture.h"
#include "uicommon/ui_strings.h"

namespace {

constexpr INT kDrawCaptionChars = 257; // at most 256 characters and the end

void Line3(HDC dc, COLORREF colour, POINT a, POINT b, POINT c) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
    LineTo(dc, c.x, c.y);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// One frame: upper-left lines, then lower-right lines.
void Frame(HDC dc, const RECT& r, COLORREF upperLeft, COLORREF lowerRight) {
    Line3(dc, upperLeft, {r.left, r.bottom - 2}, {r.left, r.top}, {r.right - 2, r.top});
    Line3(dc, lowerRight, {r.left, r.bottom - 1}, {r.right - 1, r.bottom - 1},
          {r.right - 1, r.top});
}

void Shrink(RECT& r, LONG dx, LONG dy) {
    r.left += dx;
    r.right -= dx;
    r.top += dy;
    r.bottom -= dy;
}

void CornerImages(SettingContext* ctx, PageRecord* page, ControlRecord* control, HDC dc,
                  const RECT& r, DWORD style) {
    const LONG midX = (r.left + r.right) / 2;
    const LONG midY = (r.top + r.bottom) / 2;
    auto draw = [&](DWORD id, RECT quarter, INT x, INT y, DWORD flags) {
        UiDrawImage(ctx, page, control, dc, &quarter, x, y, MAKEINTRESOURCEW(id), flags, FALSE);
    };
    constexpr DWORD kLeft[4] = {0, 220, 221, 222};
    constexpr DWORD kRight[4] = {0, 222, 221, 220};
    if (DWORD id = kLeft[(style & 0x30) >> 4]) {
        draw(id, {r.left, r.top, midX, midY}, 0, 0, 0x04);
        draw(id, {r.left, midY, midX, r.bottom}, 0, r.bottom - midY, 0x84);
    }
    if (DWORD id = kRight[(style & 0xC0) >> 6]) {
        draw(id, {midX, r.top, r.right, midY}, r.right - midX, 0, 0x24);
        draw(id, {midX, midY, r.right, r.bottom}, r.right - midX, r.bottom - midY, 0xA4);
    }
}

void Triangle(HDC dc, const POINT (&points)[3], COLORREF outline) {
    HBRUSH fill = CreateSolidBrush(GetSysColor(COLOR_MENUTEXT));
    HPEN pen = CreatePen(PS_SOLID, 1, outline);
    HGDIOBJ oldBrush = SelectObject(dc, fill);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Polygon(dc, points, 3);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(fill);
}

} // namespace

INT UiPaintOwnerButton(SettingContext* ctx, PageRecord* page, ControlRecord* control, HWND button,
                       HDC dc, const RECT* rect, DWORD style, BOOL pressed, BOOL focused) {
    if (dc == nullptr || rect == nullptr) {
        return 0;
    }
    const COLORREF keptText = GetTextColor(dc);
    RECT r = *rect;
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    HGDIOBJ oldBrush = SelectObject(dc, face);
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, oldBrush);
    DeleteObject(face);
    if (focused) {
        Shrink(r, 1, 1);
    }
    switch (style & 0x0F) {
    case kOwnerButton3d:
        Frame(dc, r, GetSysColor(pressed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT),
              GetSysColor(pressed ? COLOR_BTNFACE : COLOR_3DDKSHADOW));
        Shrink(r, 1, 1);
        Frame(dc, r, GetSysColor(pressed ? COLOR_3DDKSHADOW : COLOR_BTNFACE),
              GetSysColor(pressed ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW));
        break;
    case kOwnerButtonCorners:
        CornerImages(ctx, page, control, dc, r, style);
        Shrink(r, 4, 2);
        break;
    default:
        break;
    }
    INT width = 0;
    if (button != nullptr) {
        WCHAR caption[kDrawCaptionChars] = {};
        const WORD id = ctx != nullptr && ctx->work != nullptr ? ctx->work->buttonLabelId : 0;
        if (id == 0) {
            lstrcpyW(caption, u"...");
        } else if (id != 0xFFFF) {
            UiLoadString(ctx, TextIdFromNumber(id), caption, kDrawCaptionChars, TRUE);
        }
        auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(button, WM_GETFONT, 0, 0));
        HGDIOBJ oldFont = font != nullptr ? SelectObject(dc, font) : nullptr;
        SIZE extent{};
        UiMeasureText(dc, caption, &extent);
        width = extent.cx;
        const INT oldMode = SetBkMode(dc, TRANSPARENT);
        RECT text = r;
        text.top += ((r.bottom - r.top) - extent.cy) / 2;
        const bool left = caption[0] == u'<' && caption[1] == 0;
        const bool right = caption[0] == u'>' && caption[1] == 0;
        if (left || right) {
            RECT sq = r;
            sq.right -= 1;
            if (focused) {
                sq.left -= 1;
            }
            const LONG side = r.right - r.left;
            sq.top = (r.top + r.bottom) / 2 - side / 2;
            sq.bottom = sq.top + side;
            const LONG middle = (sq.top + sq.bottom) / 2;
            if (left) {
                Triangle(dc, {{sq.left, middle}, {sq.right, sq.bottom}, {sq.right, sq.top}},
                         keptText);
            } else {
                Triangle(dc, {{sq.left, sq.top}, {sq.left, sq.bottom}, {sq.right, middle}},
                         keptText);
            }
        } else {
            constexpr UINT kFormat = DT_CENTER | DT_WORDBREAK | DT_EXPANDTABS;
            if (IsWindowEnabled(button)) {
                DrawTextW(dc, caption, -1, &text, kFormat);
            } else {
                RECT shadow{text.left + 1, text.top + 1, text.right + 1, text.bottom + 1};
                SetTextColor(dc, RGB(255, 255, 255));
                DrawTextW(dc, caption, -1, &shadow, kFormat);
                SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
                DrawTextW(dc, caption, -1, &text, kFormat);
                SetTextColor(dc, keptText);
            }
        }
        SetBkMode(dc, oldMode);
        if (oldFont != nullptr) {
            SelectObject(dc, oldFont);
        }
    }
    if (focused) {
        Shrink(r, 2, 2);
        DrawFocusRect(dc, &r);
    }
    return width;
}

void UiFillSolidRect(HDC dc, const RECT* rect, COLORREF colour) {
    if (dc == nullptr || rect == nullptr) {
        return;
    }
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, rect, brush);
    DeleteObject(brush);
}

void UiMeasureText(HDC dc, LPCWSTR text, SIZE* size) {
    if (size == nullptr) {
        return;
    }
    *size = {};
    if (dc == nullptr) {
        return;
    }
    if (text == nullptr) {
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        *size = {tm.tmAveCharWidth, tm.tmHeight};
        return;
    }
    GetTextExtentPoint32W(dc, text, lstrlenW(text), size);
}

HDC UiGetDrawDc(SettingContext* ctx, HWND window) {
    if (ctx != nullptr && ctx->work != nullptr && ctx->work->keptDrawHandle != nullptr) {
        return static_cast<HDC>(ctx->work->keptDrawHandle);
    }
    if (window == nullptr) {
        return nullptr;
    }
    HDC dc = GetDC(window);
    if (dc != nullptr) {
        RECT client{};
        GetClientRect(window, &client);
        IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
    }
    return dc;
}

void UiReleaseDrawDc(SettingContext* ctx, HWND window, HDC dc) {
    if (dc == nullptr) {
        return;
    }
    if (ctx != nullptr && ctx->work != nullptr &&
        dc == static_cast<HDC>(ctx->work->keptDrawHandle)) {
        return;
    }
    ReleaseDC(window, dc);
}

const ControlImageSize* UiFindMeasureEntry(UiControl control) {
    for (const ControlImageSize* row = StgGetControlImageSizes(); row->controlId != 0; ++row) {
        if (row->controlId == ControlId(control)) {
            return row;
        }
    }
    return nullptr;
}

void UiShowWholeRows(HWND list, LONG leastRow) {
    if (list == nullptr) {
        return;
    }
    const auto least =
        leastRow > 0 ? leastRow : static_cast<LONG>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    RECT window{};
    RECT client{};
    RECT first{};
    GetWindowRect(list, &window);
    GetClientRect(list, &client);
    const LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
    if (least <= 0 || SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(top),
                                   reinterpret_cast<LPARAM>(&first)) == LB_ERR) {
        return;
    }
    const LONG border = first.top - client.top;
    const LONG inside = (client.bottom - client.top) - 2 * border;
    const LONG rows = std::max<LONG>(inside / least, 1);
    const LONG row = std::max(inside / rows, least);
    SendMessageW(list, LB_SETITEMHEIGHT, 0, MAKELPARAM(row, 0));
    const LONG height =
        rows * row + 2 * border + (window.bottom - window.top) - (client.bottom - client.top);
    SetWindowPos(list, nullptr, 0, 0, window.right - window.left, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
