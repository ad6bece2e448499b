// Painting of windows: each top-level window draws into a backing surface
// of its size; window and paint contexts draw into their window's part of
// it.  The standard controls paint in the classic look with the colours
// their parent answers to WM_CTLCOLOR*.  System colours, the screen and the
// display's palette come from the machine facts.
#include "platform/user/window_paint.h"
#include "platform/gdi/gdi_user_internal.h"
#include "platform/user/window_internal.h"

#include "platform/kernel/machine.h"
#include "platform/user/propsheet_host.h"

#include <algorithm>
#include <map>

namespace zelp::platform::gdi::user {
HDC NewWindowDc(HWND window);
}

namespace zelp::platform::win {

using gdi::user::Bitmap;

// Keyed by top-level window: WindowSurface climbs to the top before it looks here, so a child has
// no entry of its own. The mutex guards the map.
struct Surfaces {
    std::recursive_mutex mutex;
    std::map<HWND, Bitmap*> byWindow;
};
Surfaces& TheSurfaces() {
    static Surfaces* s = new Surfaces; // lives as long as the process
    return *s;
}

// Rectangles that don't meet give an empty result, not an inverted one: left 0 to 10 against 20 to
// 30 first gives left 20, right 10, and right is then raised to 20.
RECT Inter(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

namespace {

// Folds only A to Z, so the outcome doesn't depend on the locale; other letters must match
// exactly.
bool SameClass(const std::u16string& a, const char16_t* b) {
    std::u16string_view v(b);
    if (a.size() != v.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto low = [](char16_t c) {
            return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
        };
        if (low(a[i]) != low(v[i]))
            return false;
    }
    return true;
}

// A control's own answer to a query, from its class's procedure: a control
// reads its state while it paints without sending messages a subclass sees.
LRESULT Own(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* rec = Find(window);
    if (rec == nullptr)
        return 0;
    // The class name picks the procedure, whatever procedure the window has now. A class outside
    // this table falls through to SendMessageW, which a subclass does see.
    static const std::pair<const char16_t*, WNDPROC> kProcs[] = {
        {u"Button", ButtonProc},         {u"Static", StaticProc},     {u"Edit", EditProc},
        {u"ListBox", ListBoxProc},       {u"ComboBox", ComboBoxProc}, {u"ScrollBar", ScrollBarProc},
        {TRACKBAR_CLASSW, TrackBarProc}, {WC_TABCONTROLW, TabProc},   {WC_TREEVIEWW, TreeProc}};
    for (const auto& [name, proc] : kProcs)
        if (SameClass(rec->className, name))
            return proc(window, message, wParam, lParam);
    return SendMessageW(window, message, wParam, lParam);
}

// The classic colours of the system.
const COLORREF kClassic[31] = {
    RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128),
    RGB(212, 208, 200), RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(0, 0, 0),       RGB(255, 255, 255), RGB(212, 208, 200), RGB(212, 208, 200),
    RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255), RGB(212, 208, 200),
    RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),
    RGB(255, 255, 225), RGB(181, 181, 181), RGB(0, 0, 128),     RGB(166, 202, 240),
    RGB(192, 192, 192), RGB(49, 106, 197),  RGB(212, 208, 200)};

// A control that was given no font still needs one selected, or its text would be measured and
// drawn in whatever font the context holds.
HFONT FontOfWindow(HWND window) {
    auto* rec = Find(window);
    HFONT f = rec != nullptr ? rec->font : nullptr;
    return f != nullptr ? f : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

RECT ClientOf(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return r;
}

// The brush is the shared one kept by GetSysColorBrush, so there is nothing to delete here.
void Fill(HDC dc, const RECT& r, INT color) {
    FillRect(dc, &r, GetSysColorBrush(color));
}

// Disabled text looks engraved: a highlight copy one pixel down and right, then the grey text over
// it. The order matters, since the grey must cover the highlight where they overlap. The
// background mode stays transparent afterwards, until AskParentColor restores the context.
void Text(HDC dc, const std::u16string& text, RECT r, UINT format, bool enabled) {
    SetBkMode(dc, TRANSPARENT);
    if (!enabled) {
        COLORREF old = SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        RECT shadow{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
        DrawTextW(dc, text.c_str(), static_cast<INT>(text.size()), &shadow, format);
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        DrawTextW(dc, text.c_str(), static_cast<INT>(text.size()), &r, format);
        SetTextColor(dc, old);
        return;
    }
    DrawTextW(dc, text.c_str(), static_cast<INT>(text.size()), &r, format);
}

void CheckMark(HDC dc, LONG x, LONG y) {
    // The classic tick: seven columns, three pixels high.
    static const int kDrop[7] = {2, 3, 4, 3, 2, 1, 0};
    for (int i = 0; i < 7; ++i) {
        RECT r{x + i, y + kDrop[i], x + i + 1, y + kDrop[i] + 3};
        Fill(dc, r, COLOR_WINDOWTEXT);
    }
}

// Takes one of three ways by the button's type: push buttons, group boxes, and everything else as
// a radio button or check box. The first two return early.
void PaintButton(HWND window, WindowRecord* rec, HDC dc, HBRUSH brush) {
    RECT r = ClientOf(window);
    UINT kind = rec->style & BS_TYPEMASK;
    bool enabled = (rec->style & WS_DISABLED) == 0;
    LRESULT state = Own(window, BM_GETSTATE, 0, 0);
    bool focused = GetFocus() == window;
    SelectObject(dc, FontOfWindow(window));
    // Push buttons fill themselves with the face colour and ignore the brush the parent answered.
    if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON) {
        Fill(dc, r, COLOR_BTNFACE);
        RECT e = r;
        if (kind == BS_DEFPUSHBUTTON) {
            FrameRect(dc, &e, GetSysColorBrush(COLOR_WINDOWFRAME));
            // The default button's dark frame takes the outermost pixel, so the raised edge moves
            // one pixel inwards to stay visible.
            e = {e.left + 1, e.top + 1, e.right - 1, e.bottom - 1};
        }
        if (state & BST_PUSHED) {
            FrameRect(dc, &e, GetSysColorBrush(COLOR_BTNSHADOW));
        } else {
            DrawEdge(dc, &e, EDGE_RAISED, BF_RECT);
        }
        // A pushed button moves its text one pixel down and right, along with the flat frame drawn
        // above.
        RECT t = r;
        if (state & BST_PUSHED)
            t = {t.left + 1, t.top + 1, t.right + 1, t.bottom + 1};
        Text(dc, rec->text, t, DT_CENTER | DT_VCENTER | DT_SINGLELINE, enabled);
        if (focused) {
            RECT f{r.left + 4, r.top + 4, r.right - 4, r.bottom - 4};
            DrawFocusRect(dc, &f);
        }
        return;
    }
    if (brush != nullptr && kind != BS_GROUPBOX) // a group box leaves its inside alone
        FillRect(dc, &r, brush);
    if (kind == BS_GROUPBOX) {
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        // The frame's top line runs through the middle of the caption: with a text height of 13 it
        // starts 6 pixels down.
        RECT frame{r.left, r.top + tm.tmHeight / 2, r.right, r.bottom};
        DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
        if (!rec->text.empty()) {
            RECT t{r.left + 8, r.top, r.right - 8, r.top + tm.tmHeight};
            RECT calc = t;
            DrawTextW(dc, rec->text.c_str(), -1, &calc, DT_SINGLELINE | DT_CALCRECT);
            // Painted after the frame and before the caption, to cut a gap in the line where the
            // text goes. The measured width is cut off at the caption's own right limit.
            RECT behind{t.left - 2, t.top, std::min(calc.right + 2, t.right), t.bottom};
            if (brush != nullptr)
                FillRect(dc, &behind, brush);
            Text(dc, rec->text, t, DT_SINGLELINE | DT_LEFT, enabled);
        }
        return;
    }
    bool radio = kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
    LONG box = 13;
    // Centres the box of 13 pixels in the control: in one 20 pixels high it starts 3 pixels down.
    LONG top = r.top + (r.bottom - r.top - box) / 2;
    RECT b{r.left, top, r.left + box, top + box};
    UINT check = static_cast<UINT>(Own(window, BM_GETCHECK, 0, 0));
    if (radio) {
        // Without a pen the ellipses have no outline, so what shows of each is just the part the
        // next one leaves uncovered.
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
        HBRUSH shadow = GetSysColorBrush(COLOR_BTNSHADOW);
        HGDIOBJ oldBrush = SelectObject(dc, shadow);
        // Drawn from the outside in: a shadow disc towards the top left, a highlight disc one
        // pixel down and right, then the inside over both. What remains is a dark rim at the top
        // left and a light one at the bottom right, which makes the ring look sunken.
        Ellipse(dc, b.left, b.top, b.right - 1, b.bottom - 1);
        SelectObject(dc, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
        Ellipse(dc, b.left + 1, b.top + 1, b.right, b.bottom);
        SelectObject(dc, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
        Ellipse(dc, b.left + 2, b.top + 2, b.right - 1, b.bottom - 1);
        if (check == BST_CHECKED) {
            SelectObject(dc, GetSysColorBrush(COLOR_WINDOWTEXT));
            Ellipse(dc, b.left + 4, b.top + 4, b.right - 3, b.bottom - 3);
        }
        // The old brush and pen go back in before the text is drawn.
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
    } else {
        RECT e = b;
        // BF_ADJUST shrinks e to the inside of the edge, from 13 pixels to 9. The fill and the
        // tick below rely on that: the tick of 7 by 7 fits from offset 1, 2.
        DrawEdge(dc, &e, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        Fill(dc, e, check == BST_INDETERMINATE || !enabled ? COLOR_BTNFACE : COLOR_WINDOW);
        // The third state also shows the tick, over the face colour instead of the window colour,
        // which is how it differs from checked.
        if (check != BST_UNCHECKED)
            CheckMark(dc, e.left + 1, e.top + 2);
    }
    RECT t{r.left + box + 4, r.top, r.right, r.bottom};
    Text(dc, rec->text, t, DT_SINGLELINE | DT_VCENTER | DT_LEFT, enabled);
    if (focused && !rec->text.empty()) {
        RECT calc = t;
        // Measured only for its width. The measured rectangle lies at the top of t, while the text
        // was drawn centred, so the focus frame works out its vertical place from the font height.
        DrawTextW(dc, rec->text.c_str(), -1, &calc, DT_SINGLELINE | DT_CALCRECT);
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        LONG ty = r.top + (r.bottom - r.top - tm.tmHeight) / 2;
        RECT f{t.left - 1, ty - 1, std::min(calc.right + 1, r.right), ty + tm.tmHeight + 1};
        DrawFocusRect(dc, &f);
    }
}

void PaintStatic(HWND window, WindowRecord* rec, HDC dc, HBRUSH brush) {
    RECT r = ClientOf(window);
    UINT kind = rec->style & SS_TYPEMASK;
    if (brush != nullptr)
        FillRect(dc, &r, brush);
    // The icon is drawn at the corner in its own size. Without an icon, only the background shows.
    if (kind == SS_ICON) {
        if (auto icon = reinterpret_cast<HICON>(Own(window, STM_GETICON, 0, 0)))
            DrawIcon(dc, 0, 0, icon);
        return;
    }
    if (kind == SS_BITMAP) {
        auto bitmap = reinterpret_cast<HBITMAP>(Own(window, STM_GETIMAGE, IMAGE_BITMAP, 0));
        BITMAP bm{};
        if (bitmap != nullptr && GetObjectW(bitmap, sizeof bm, &bm) != 0) {
            HDC mem = CreateCompatibleDC(dc);
            // The bitmap belongs to the control or its program, so it is taken out of the memory
            // context again before the context is deleted.
            HGDIOBJ old = SelectObject(mem, bitmap);
            BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
            SelectObject(mem, old);
            DeleteDC(mem);
        }
        return;
    }
    // SS_LEFT, SS_CENTER and SS_RIGHT are 0 to 2, so a larger type holds text only if it is one of
    // the two named here. The etched types draw a line or frame, and the rest keep the plain
    // background.
    if (kind > SS_RIGHT && kind != 0x0B /* SS_SIMPLE */ && kind != 0x0C /* SS_LEFTNOWORDWRAP */) {
        if (kind == 0x10 /* SS_ETCHEDHORZ */ || kind == 0x11 || kind == 0x12) {
            RECT e = r;
            DrawEdge(dc, &e, EDGE_ETCHED, kind == 0x10 ? BF_TOP : kind == 0x11 ? BF_LEFT : BF_RECT);
        }
        return;
    }
    SelectObject(dc, FontOfWindow(window));
    UINT format = kind == SS_CENTER ? DT_CENTER : kind == SS_RIGHT ? DT_RIGHT : DT_LEFT;
    if (kind == 0x0B || kind == 0x0C)
        format |= DT_SINGLELINE;
    else
        format |= DT_WORDBREAK | DT_EXPANDTABS;
    if (rec->style & 0x0080 /* SS_NOPREFIX */)
        format |= DT_NOPREFIX;
    // Adds DT_SINGLELINE, because the ellipsis is meant for a single line even where word breaking
    // was chosen above.
    if (rec->style & 0x4000 /* SS_ENDELLIPSIS */)
        format |= DT_END_ELLIPSIS | DT_SINGLELINE;
    Text(dc, rec->text, r, format, (rec->style & WS_DISABLED) == 0);
}

// Changes r for its caller: BF_ADJUST moves it inside the edge, so the fill and the text that
// follow don't paint over the border. Without a border style r stays as it is.
void Sunken(HDC dc, RECT& r, WindowRecord* rec) {
    if ((rec->style & WS_BORDER) || (rec->exStyle & WS_EX_CLIENTEDGE))
        DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
}

void PaintEdit(HWND window, WindowRecord* rec, HDC dc, HBRUSH brush) {
    RECT r = ClientOf(window);
    Sunken(dc, r, rec);
    FillRect(dc, &r, brush != nullptr ? brush : GetSysColorBrush(COLOR_WINDOW));
    SelectObject(dc, FontOfWindow(window));
    std::u16string text = rec->text;
    // The text is masked only when the style asks for it and the mask character isn't zero. The
    // masked copy keeps the length, and rec->text itself stays unchanged.
    auto mask = static_cast<char16_t>(Own(window, EM_GETPASSWORDCHAR, 0, 0));
    if ((rec->style & ES_PASSWORD) && mask != 0)
        text.assign(text.size(), mask);
    RECT t{};
    // The text goes into the control's formatting rectangle, not into r, so the drawn text agrees
    // with the margins the edit control itself works with.
    Own(window, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&t));
    SetBkMode(dc, TRANSPARENT);
    UINT format = DT_NOPREFIX | DT_EXPANDTABS |
                  ((rec->style & ES_MULTILINE) ? DT_WORDBREAK | DT_EDITCONTROL : DT_SINGLELINE);
    const bool enabled = (rec->style & WS_DISABLED) == 0;
    if (!enabled)
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    // A multi-line edit draws from its first shown line, its scroll bar
    // beside the lines when they do not all show.
    const EditScroll scroll = EditScrollOf(window);
    if (scroll.hasBar) {
        DrawScrollBar(dc, scroll.bar, true, scroll.info, enabled, 0);
        t.right = scroll.bar.left - 2;
    }
    // Moves the whole text up by the lines scrolled out of view: with three hidden lines of 13
    // pixels the drawing starts 39 pixels higher. The clip below cuts off what then lies above the
    // field.
    t.top -= scroll.first * scroll.lineHeight;
    // Saved here so that the clip applies to this text alone and is gone after RestoreDC.
    const INT saved = SaveDC(dc);
    IntersectClipRect(dc, r.left, r.top, scroll.hasBar ? scroll.bar.left : r.right, r.bottom);
    DrawTextW(dc, text.c_str(), static_cast<INT>(text.size()), &t, format);
    RestoreDC(dc, saved);
}

void PaintList(HWND window, WindowRecord* rec, HDC dc, HBRUSH brush) {
    RECT r = ClientOf(window);
    Sunken(dc, r, rec);
    FillRect(dc, &r, brush != nullptr ? brush : GetSysColorBrush(COLOR_WINDOW));
    // An owner-drawn list gets its edge and background here; its rows are not drawn by this
    // function.
    if (rec->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))
        return;
    if (RECT bar{}; ListBarRect(window, &bar)) {
        // the list draws its bar after its rows: beside them, or along the
        // foot of a list in columns
        if (bar.top > r.top)
            r.bottom = bar.top;
        else
            r.right = bar.left;
    }
    SelectObject(dc, FontOfWindow(window));
    SetBkMode(dc, TRANSPARENT);
    auto count = static_cast<INT>(Own(window, LB_GETCOUNT, 0, 0));
    auto top = static_cast<INT>(Own(window, LB_GETTOPINDEX, 0, 0));
    auto cur = static_cast<INT>(Own(window, LB_GETCURSEL, 0, 0));
    auto height = static_cast<LONG>(Own(window, LB_GETITEMHEIGHT, 0, 0));
    // With a height of zero all rows would land on one spot, and a negative one would walk
    // upwards, so a usual row height takes its place.
    if (height <= 0)
        height = 13;
    LONG y = r.top;
    // Starts at the first visible row and goes on while a row's top is above the bottom edge, so
    // the last row may show in part.
    for (INT i = std::max(top, 0); i < count && y < r.bottom; ++i, y += height) {
        auto len = static_cast<INT>(Own(window, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0));
        // One character more than the length, because LB_GETTEXT also writes a terminator; the
        // resize below takes it off again. An error answer of -1 counts as length 0.
        std::u16string text(static_cast<size_t>(std::max(len, 0)) + 1, u'\0');
        Own(window, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<size_t>(std::max(len, 0)));
        RECT item{r.left, y, r.right, y + height};
        // This is the colour the parent chose. It is put back after each row, so the highlight
        // colour doesn't carry over to the next.
        COLORREF old = GetTextColor(dc);
        if (i == cur) {
            Fill(dc, item, COLOR_HIGHLIGHT);
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        }
        RECT t{item.left + 2, item.top, item.right, item.bottom};
        DrawTextW(dc, text.c_str(), -1, &t, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
        SetTextColor(dc, old);
    }
}

void DropArrow(HDC dc, RECT b, bool enabled) {
    Fill(dc, b, COLOR_BTNFACE);
    RECT e = b;
    DrawEdge(dc, &e, EDGE_RAISED, BF_RECT);
    LONG cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2 - 1;
    // Four rows, each one pixel shorter at both ends: 7, 5, 3 and 1 pixels wide.
    for (int i = 0; i < 4; ++i) {
        RECT line{cx - 3 + i, cy + i, cx + 4 - i, cy + i + 1};
        Fill(dc, line, enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    }
}

void PaintCombo(HWND window, WindowRecord* rec, HDC dc, HBRUSH brush) {
    RECT r = ClientOf(window);
    // Index -1 asks for the height of the selection field, not of a list row.
    auto field = static_cast<LONG>(Own(window, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    if (field <= 0)
        field = 18;
    // The field height plus 6 leaves room for the sunken edge: 18 gives a box 24 pixels high. What
    // the control's rectangle holds below that is left unpainted.
    RECT f{r.left, r.top, r.right, std::min(r.bottom, r.top + field + 6)};
    DrawEdge(dc, &f, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    bool enabled = (rec->style & WS_DISABLED) == 0;
    FillRect(dc, &f, brush != nullptr ? brush : GetSysColorBrush(COLOR_WINDOW));
    LONG button = GetSystemMetrics(SM_CXVSCROLL);
    if ((rec->style & 0x3) != CBS_SIMPLE)
        DropArrow(dc, {f.right - button, f.top, f.right, f.bottom}, enabled);
    SelectObject(dc, FontOfWindow(window));
    SetBkMode(dc, TRANSPARENT);
    std::u16string text = rec->text;
    auto cur = static_cast<INT>(Own(window, CB_GETCURSEL, 0, 0));
    // A drop-down list without an edit field shows the selected item, so its text comes from the
    // list. The other styles, and a list with no selection, show the window's own text.
    if ((rec->style & 0x3) == CBS_DROPDOWNLIST && cur >= 0) {
        auto len = static_cast<INT>(Own(window, CB_GETLBTEXTLEN, static_cast<WPARAM>(cur), 0));
        text.assign(static_cast<size_t>(std::max(len, 0)) + 1, u'\0');
        Own(window, CB_GETLBTEXT, static_cast<WPARAM>(cur), reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<size_t>(std::max(len, 0)));
    }
    if (!enabled)
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    RECT t{f.left + 2, f.top, f.right - button - 1, f.bottom};
    DrawTextW(dc, text.c_str(), -1, &t, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
}

// The arrow of a scroll bar's button: a triangle pointing up, down, left
// or right (`side` 0 to 3), grey when the arrow is off.
void ScrollArrow(HDC dc, const RECT& b, int side, bool enabled) {
    const LONG cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    const LONG room = std::min(b.right - b.left, b.bottom - b.top);
    // A button 16 pixels wide would allow (16 - 3) / 2 = 6 rows, cut to 4; one of 7 pixels gets 2.
    // A tiny button still gets one.
    const LONG half = std::clamp<LONG>((room - 3) / 2, 1, 4); // rows of the triangle
    for (LONG i = 0; i < half; ++i) {
        // Row i from the tip, i pixels to either side of the middle.
        const LONG at = (side == 0 || side == 2) ? i - half / 2 : half / 2 - i;
        RECT line = side < 2 ? RECT{cx - i, cy + at, cx + i + 1, cy + at + 1}
                             : RECT{cx + at, cy - i, cx + at + 1, cy + i + 1};
        if (!enabled) {
            RECT shadow{line.left + 1, line.top + 1, line.right + 1, line.bottom + 1};
            Fill(dc, shadow, COLOR_BTNHIGHLIGHT);
        }
        Fill(dc, line, enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    }
}

// A scroll bar: the bar control's own look.
void PaintScroll(HWND window, WindowRecord* rec, HDC dc) {
    // Asks for all fields in one go; whatever the control doesn't fill in stays zero, and
    // ScrollBarLayout copes with that.
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    Own(window, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&si));
    DrawScrollBar(dc, ClientOf(window), (rec->style & SBS_VERT) != 0, si,
                  (rec->style & WS_DISABLED) == 0, ScrollArrowsOff(window));
}

void PaintTrack(HWND window, WindowRecord* rec, HDC dc, HBRUSH brush) {
    RECT r = ClientOf(window);
    if (brush != nullptr)
        FillRect(dc, &r, brush);
    bool vertical = (rec->style & TBS_VERT) != 0;
    // The channel stops 8 pixels short of both ends, so the thumb, which reaches 5 or 6 pixels
    // past its position, stays inside the control at either limit.
    RECT channel =
        vertical
            ? RECT{(r.left + r.right) / 2 - 2, r.top + 8, (r.left + r.right) / 2 + 2, r.bottom - 8}
            : RECT{r.left + 8, (r.top + r.bottom) / 2 - 2, r.right - 8, (r.top + r.bottom) / 2 + 2};
    DrawEdge(dc, &channel, EDGE_SUNKEN, BF_RECT);
    auto lo = static_cast<LONG>(Own(window, TBM_GETRANGEMIN, 0, 0));
    auto hi = static_cast<LONG>(Own(window, TBM_GETRANGEMAX, 0, 0));
    auto pos = static_cast<LONG>(Own(window, TBM_GETPOS, 0, 0));
    LONG len = vertical ? channel.bottom - channel.top : channel.right - channel.left;
    // Scales the position to the channel: 5 in a range of 0 to 10 on 100 pixels gives 50. An empty
    // range puts the thumb at the start and avoids a division by zero.
    LONG at = hi > lo ? (pos - lo) * len / (hi - lo) : 0;
    RECT thumb = vertical
                     ? RECT{r.left + 2, channel.top + at - 5, r.right - 2, channel.top + at + 5}
                     : RECT{channel.left + at - 5, r.top + 2, channel.left + at + 6, r.bottom - 2};
    Fill(dc, thumb, COLOR_BTNFACE);
    DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
}

void PaintTab(HWND window, HDC dc, HBRUSH brush) {
    RECT r = ClientOf(window);
    if (brush != nullptr)
        FillRect(dc, &r, brush);
    RECT pane = r;
    // With FALSE the message turns the control's rectangle into the area below the tabs. The frame
    // starts two pixels above it.
    Own(window, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&pane));
    RECT frame{r.left, pane.top - 2, r.right, r.bottom};
    DrawEdge(dc, &frame, EDGE_RAISED, BF_RECT | BF_SOFT);
    SelectObject(dc, FontOfWindow(window));
    SetBkMode(dc, TRANSPARENT);
    auto count = static_cast<INT>(Own(window, TCM_GETITEMCOUNT, 0, 0));
    auto cur = static_cast<INT>(Own(window, TCM_GETCURSEL, 0, 0));
    // A row wider than the control scrolls: two arrows at its right end,
    // and only the tabs wholly left of them are drawn.
    constexpr LONG kArrow = 16;
    RECT first{}, last{};
    Own(window, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    Own(window, TCM_GETITEMRECT, static_cast<WPARAM>(count - 1), reinterpret_cast<LPARAM>(&last));
    // A first tab left of zero means the row has been scrolled already; otherwise the width of the
    // whole row decides. With no tabs the query above asks for index -1, and the count test keeps
    // its result from being used.
    const bool scrolls = count > 0 && (first.left < 0 || last.right - first.left > r.right);
    const LONG limit = scrolls ? r.right - 2 * kArrow : r.right;
    for (INT i = 0; i < count; ++i) {
        RECT item{};
        Own(window, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        // Skips tabs scrolled out on the left as well as those that would run under the arrows. In
        // a control 200 pixels wide that scrolls, the limit is 200 - 32 = 168.
        if (item.left < 0 || item.right > limit)
            continue;
        char16_t buffer[128] = {};
        TCITEMW ti{};
        // The limit is one less than the buffer, which starts zeroed, so the text stays terminated
        // even when a long caption is cut.
        ti.mask = TCIF_TEXT, ti.pszText = buffer, ti.cchTextMax = 127;
        Own(window, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&ti));
        RECT tab = item;
        if (i == cur) // the current tab stands out and joins the pane
            tab = {tab.left - 2, tab.top, tab.right + 2, tab.bottom + 2};
        else
            tab.top += 2;
        Fill(dc, tab, COLOR_BTNFACE);
        RECT edge = tab;
        DrawEdge(dc, &edge, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT | BF_SOFT);
        RECT t{tab.left + 4, tab.top + 1, tab.right - 4, item.bottom};
        DrawTextW(dc, buffer, -1, &t, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    }
    if (scrolls) {
        for (INT side = 0; side < 2; ++side) {
            // The two buttons stand side by side from the limit to the right edge: at a width of
            // 200 they cover 168 to 184 and 184 to 200.
            RECT button{limit + side * kArrow, 2, limit + (side + 1) * kArrow, 2 + kArrow};
            Fill(dc, button, COLOR_BTNFACE);
            DrawEdge(dc, &button, EDGE_RAISED, BF_RECT);
            const LONG cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2;
            POINT tip[3];
            if (side == 0)
                tip[0] = {cx - 3, cy}, tip[1] = {cx + 2, cy - 5}, tip[2] = {cx + 2, cy + 5};
            else
                tip[0] = {cx + 3, cy}, tip[1] = {cx - 2, cy - 5}, tip[2] = {cx - 2, cy + 5};
            // Polygon fills with the selected brush, so the arrow needs one selected. The previous
            // brush goes back in after each arrow.
            HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(COLOR_BTNTEXT));
            Polygon(dc, tip, 3);
            SelectObject(dc, oldBrush);
        }
    }
}

void PaintTree(HWND window, WindowRecord* rec, HDC dc, HBRUSH brush) {
    RECT r = ClientOf(window);
    Sunken(dc, r, rec);
    FillRect(dc, &r, brush != nullptr ? brush : GetSysColorBrush(COLOR_WINDOW));
    SelectObject(dc, FontOfWindow(window));
    SetBkMode(dc, TRANSPARENT);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    // A row is the font height plus 3 pixels, and y starts one pixel below the top of the inside.
    LONG row = tm.tmHeight + 3, y = r.top + 1;
    HTREEITEM selected = reinterpret_cast<HTREEITEM>(Own(window, TVM_GETNEXTITEM, TVGN_CARET, 0));
    // Items in display order: each item, then its children when expanded.
    std::vector<std::pair<HTREEITEM, int>> stack;
    auto first = reinterpret_cast<HTREEITEM>(Own(window, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    if (first != nullptr)
        stack.push_back({first, 0});
    int guard = 0;
    // Each item uses up a row, so the walk normally ends at the bottom edge or when the stack is
    // empty. The guard is a second limit on the number of items visited.
    while (!stack.empty() && y < r.bottom && ++guard < 10000) {
        auto [item, depth] = stack.back();
        stack.pop_back();
        char16_t buffer[128] = {};
        TVITEMW tv{};
        tv.mask = TVIF_TEXT | TVIF_STATE | TVIF_HANDLE, tv.hItem = item;
        tv.pszText = buffer, tv.cchTextMax = 127, tv.stateMask = TVIS_EXPANDED;
        Own(window, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
        auto next = reinterpret_cast<HTREEITEM>(
            Own(window, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
        // The sibling is pushed before the child, so the child comes off the stack first. With A
        // expanded over A1 and followed by B, the rows come out as A, A1, B.
        if (next != nullptr)
            stack.push_back({next, depth});
        if (tv.state & TVIS_EXPANDED) {
            auto child = reinterpret_cast<HTREEITEM>(
                Own(window, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
            if (child != nullptr)
                stack.push_back({child, depth + 1});
        }
        // Each level indents by 16 pixels: an item at depth 2 starts 4 + 32 = 36 pixels in.
        RECT t{r.left + 4 + depth * 16, y, r.right, y + row};
        COLORREF old = GetTextColor(dc);
        if (item == selected) {
            // The highlight covers just the text and a small margin, not the whole row, so the
            // text has to be measured first.
            RECT calc = t;
            DrawTextW(dc, buffer, -1, &calc, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
            RECT hi{t.left - 1, t.top, calc.right + 2, t.bottom};
            Fill(dc, hi, COLOR_HIGHLIGHT);
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        }
        DrawTextW(dc, buffer, -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        SetTextColor(dc, old);
        y += row;
    }
}

} // namespace

// A scroll bar in r: an arrow button at either end (each half of the bar
// when the bar is shorter than two squares, as a spin's is) and a thumb
// when the track between them has room for one.  The track is shaded, a
// pixel of the highlight beside one of the bar's colour, so that the
// raised thumb stands out of it however small it is.
void DrawScrollBar(HDC dc, const RECT& r, bool vertical, const SCROLLINFO& si, bool enabled,
                   UINT arrowsOff) {
    // Uses the same layout function that other code can ask for the parts, so what is drawn agrees
    // with where the parts are said to be.
    const ScrollBarParts parts = ScrollBarLayout(r, vertical, si);
    Fill(dc, parts.track, COLOR_SCROLLBAR);
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    // Sets the pixels whose x and y add up to an even number. Tying the pattern to the
    // coordinates, not to the track's corner, keeps it aligned between bars and repaints.
    for (LONG y = parts.track.top; y < parts.track.bottom; ++y)
        for (LONG x = parts.track.left + ((parts.track.left + y) & 1); x < parts.track.right;
             x += 2)
            SetPixel(dc, x, y, light);
    auto button = [&](const RECT& b) {
        Fill(dc, b, COLOR_BTNFACE);
        RECT edge = b;
        DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
    };
    button(parts.first);
    button(parts.last);
    // An arrow is grey if the whole bar is disabled or its own bit is set in arrowsOff. It is
    // drawn after its button, whose fill would cover it.
    ScrollArrow(dc, parts.first, vertical ? 0 : 2, enabled && (arrowsOff & ESB_DISABLE_LTUP) == 0);
    ScrollArrow(dc, parts.last, vertical ? 1 : 3, enabled && (arrowsOff & ESB_DISABLE_RTDN) == 0);
    if (parts.hasThumb)
        button(parts.thumb);
}

// Where a scroll bar in r puts its arrow buttons and its thumb.
ScrollBarParts ScrollBarLayout(const RECT& r, bool vertical, const SCROLLINFO& si) {
    ScrollBarParts out;
    const LONG start = vertical ? r.top : r.left;
    const LONG len = vertical ? r.bottom - r.top : r.right - r.left;
    const LONG thick = vertical ? r.right - r.left : r.bottom - r.top;
    // Square buttons, unless the bar is too short for two. One 16 thick and 100 long has arrows of
    // 16 and a track of 68; one only 20 long has arrows of 10 and no track.
    const LONG arrow = std::max<LONG>(0, std::min(thick, len / 2));
    // Lets the rest of the function reckon along the bar alone; the direction matters only here
    // and in the three sizes above.
    auto part = [&](LONG at, LONG size) {
        return vertical ? RECT{r.left, start + at, r.right, start + at + size}
                        : RECT{start + at, r.top, start + at + size, r.bottom};
    };
    out.first = part(0, arrow);
    out.last = part(len - arrow, arrow);
    out.track = part(arrow, std::max<LONG>(0, len - 2 * arrow));
    const LONG track = len - 2 * arrow;
    // Both ends count, so 0 to 99 is a range of 100.
    const LONG range = si.nMax - si.nMin + 1;
    // The smallest thumb is 8 pixels, so a track has to be longer than that to let it move.
    // Without a thumb hasThumb isn't set here, and the caller must check it before using the
    // rectangle.
    if (track > 8 && range > 0) {
        LONG thumb =
            std::max<LONG>(8, si.nPage > 0 ? track * static_cast<LONG>(si.nPage) / range : thick);
        // Without a page size the thumb is as long as the bar is thick. It is cut to the track,
        // because such a thumb, unlike one sized by page, may be longer than a short track.
        thumb = std::min(thumb, track);
        // The number of steps the position can take, since the last page starts at nMax - nPage +
        // 1. For 0 to 99 with a page of 50 on a track of 68, the thumb is 34 and the span 50, so
        // position 25 puts it at 25 * 34 / 50 = 17.
        const LONG span = range - std::max<LONG>(static_cast<LONG>(si.nPage), 1);
        const LONG pos = span > 0 ? (si.nPos - si.nMin) * (track - thumb) / span : 0;
        // A position outside the range is held at the nearer end, so the thumb doesn't slide over
        // an arrow.
        out.thumb = part(arrow + std::clamp<LONG>(pos, 0, track - thumb), thumb);
        out.hasThumb = true;
    }
    return out;
}

// WM_CTLCOLOR* to the parent, then the control's classic look drawn with
// the brush and colours it answered.
void AskParentColor(HWND control, UINT message, HDC dc) {
    auto* rec = Find(control);
    if (rec == nullptr)
        return;
    // Edits and lists default to the window colour, the other controls to the face colour. The
    // same choice serves for the text background and for the fallback brush.
    bool window = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
    // The defaults the parent may change.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
    HBRUSH brush = nullptr;
    if (rec->parent != nullptr) {
        brush = reinterpret_cast<HBRUSH>(SendMessageW(
            rec->parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
    }
    // The answer is used only if it is a handle to a brush. Zero, or a handle of another kind,
    // gives way to the default.
    if (gdi::user::As<gdi::user::Brush>(brush, gdi::user::Kind::Brush) == nullptr)
        brush = GetSysColorBrush(window ? COLOR_WINDOW : COLOR_BTNFACE);
    // Looked up again, because the parent's handler ran in between and may have destroyed the
    // control, which would leave the earlier pointer stale.
    rec = Find(control);
    if (rec == nullptr)
        return;
    const std::u16string& cls = rec->className;
    // Saved after the parent has answered, so its colours are in force while the control paints.
    // The restore at the end undoes the fonts, modes and colours the painters leave selected.
    SaveDC(dc);
    if (SameClass(cls, u"Button"))
        PaintButton(control, rec, dc, brush);
    else if (SameClass(cls, u"Static"))
        PaintStatic(control, rec, dc, brush);
    else if (SameClass(cls, u"Edit"))
        PaintEdit(control, rec, dc, brush);
    else if (SameClass(cls, u"ListBox"))
        PaintList(control, rec, dc, brush);
    else if (SameClass(cls, u"ComboBox"))
        PaintCombo(control, rec, dc, brush);
    else if (SameClass(cls, u"ScrollBar"))
        PaintScroll(control, rec, dc);
    else if (SameClass(cls, TRACKBAR_CLASSW))
        PaintTrack(control, rec, dc, brush);
    else if (SameClass(cls, WC_TABCONTROLW))
        PaintTab(control, dc, brush);
    else if (SameClass(cls, WC_TREEVIEWW))
        PaintTree(control, rec, dc, brush);
    RestoreDC(dc, -1);
}

// The default painting of a window: the common controls without a paint
// handler of their own ask their parent's colours and paint.
void PaintDefault(HWND window, HDC dc) {
    auto* rec = Find(window);
    if (rec == nullptr)
        return;
    // The class decides which question the parent gets, and with it the default colours: a tree
    // asks like an edit and so falls back to the window colour. Classes not listed here draw
    // nothing.
    const std::u16string& cls = rec->className;
    if (SameClass(cls, u"ScrollBar"))
        AskParentColor(window, WM_CTLCOLORSCROLLBAR, dc);
    else if (SameClass(cls, TRACKBAR_CLASSW) || SameClass(cls, WC_TABCONTROLW))
        AskParentColor(window, WM_CTLCOLORSTATIC, dc);
    else if (SameClass(cls, WC_TREEVIEWW))
        AskParentColor(window, WM_CTLCOLOREDIT, dc);
}

// A dialog's background: the brush it answers to WM_CTLCOLORDLG, else the
// face colour.
void EraseDialog(HWND dialog, HDC dc) {
    // Set before the message goes out, so that a dialog's handler can replace them in the same
    // context.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    auto brush = reinterpret_cast<HBRUSH>(SendMessageW(
        dialog, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dialog)));
    if (gdi::user::As<gdi::user::Brush>(brush, gdi::user::Kind::Brush) == nullptr)
        brush = GetSysColorBrush(COLOR_BTNFACE);
    RECT r = ClientOf(dialog);
    FillRect(dc, &r, brush);
}

// Forgets the backing surface of a destroyed window.
void DropSurface(HWND window) {
    Surfaces& s = TheSurfaces();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // A child window has no entry, so for it this does nothing.
    auto it = s.byWindow.find(window);
    if (it != s.byWindow.end()) {
        gdi::user::Unregister(it->second);
        s.byWindow.erase(it);
    }
}

} // namespace zelp::platform::win

namespace zelp::platform::gdi::user {

// Finds the surface a window draws on, where the window's corner lies on it, and which part is
// visible, making the surface on first use. The table lock is taken before the surfaces' lock;
// code that needs both has to keep that order to avoid a deadlock.
bool WindowSurface(HWND window, SURFOBJ*& so, POINT& origin, RECT& visible) {
    std::lock_guard<std::recursive_mutex> tableLock(win::TableLock());
    if (win::Find(window) == nullptr)
        return false;
    HWND top = window;
    // Climbs only while the window is a WS_CHILD. A popup that has a parent stops the walk and
    // gets a surface of its own.
    while (true) {
        auto* rec = win::Find(top);
        if (rec == nullptr || rec->parent == nullptr || (rec->style & WS_CHILD) == 0)
            break;
        top = rec->parent;
    }
    RECT topRect = win::ScreenRect(top);
    // A window of no size still gets a surface of one pixel, so the bitmap is never asked for with
    // a zero or negative side.
    LONG w = std::max<LONG>(1, topRect.right - topRect.left);
    LONG h = std::max<LONG>(1, topRect.bottom - topRect.top);
    win::Surfaces& s = win::TheSurfaces();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // A reference into the map: the lookup adds a null entry for a new window, and the assignment
    // below stores the bitmap in place. That is why a failed creation must erase the entry again.
    Bitmap*& bm = s.byWindow[top];
    // A change of size replaces the surface and loses what was drawn on it, so the window has to
    // be painted again.
    if (bm == nullptr || bm->width() != w || bm->height() != h) {
        if (bm != nullptr)
            Unregister(bm);
        bm = NewBitmap(w, h, 32, nullptr, 0, false);
        if (bm == nullptr) {
            s.byWindow.erase(top);
            return false;
        }
        RECTL all{0, 0, w, h};
        // The colour is 212, 208, 200, the classic face colour, written here with red in the high
        // byte, unlike a COLORREF.
        EngEraseSurface(bm->so, &all, 0x00D4D0C8);
    }
    so = bm->so;
    RECT mine = win::ScreenRect(window);
    // A window at 130, 220 on the screen whose top-level window is at 100, 200 has its origin at
    // 30, 20 on the surface.
    origin = {mine.left - topRect.left, mine.top - topRect.top};
    // The window clipped by each of its ancestors.
    RECT vis{origin.x, origin.y, origin.x + (mine.right - mine.left),
             origin.y + (mine.bottom - mine.top)};
    // Walks up from the window to the top one and cuts the visible part by each parent on the way,
    // in the surface's coordinates. A child wholly outside a parent ends up with an empty
    // rectangle.
    for (HWND p = window; p != top;) {
        auto* rec = win::Find(p);
        if (rec == nullptr || rec->parent == nullptr)
            break;
        p = rec->parent;
        RECT pr = win::ScreenRect(p);
        vis = win::Inter(vis, {pr.left - topRect.left, pr.top - topRect.top,
                               pr.right - topRect.left, pr.bottom - topRect.top});
    }
    visible = vis;
    return true;
}

SURFOBJ* DisplaySurface() {
    // Made once, at the first call, and kept from then on, so it doesn't follow a later change of
    // the screen size. If the creation fails, later calls get null as well.
    static Bitmap* display = [] {
        Bitmap* bm = NewBitmap(std::max(1, GetSystemMetrics(SM_CXSCREEN)),
                               std::max(1, GetSystemMetrics(SM_CYSCREEN)), 32, nullptr, 0, false);
        return bm;
    }();
    return display != nullptr ? display->so : nullptr;
}

bool PaletteDisplay() {
    return Facts().paletteDisplay;
}

namespace {
// Guards the list in DisplayColors, which hands out a plain reference: take this lock before
// touching the list, as the two functions below do.
std::mutex& DisplayPaletteLock() {
    static std::mutex m;
    return m;
}
std::vector<COLORREF>& DisplayColors() {
    // The 20 static colours, as COLORREF values with red in the low byte: 0x000080 is a dark red.
    // RealizeOnDisplay relies on there being 20.
    static std::vector<COLORREF> colors = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000,
                                           0x800080, 0x808000, 0xC0C0C0, 0xC0DCC0, 0xF0CAA6,
                                           0xF0FBFF, 0xA4A0A0, 0x808080, 0x0000FF, 0x00FF00,
                                           0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    return colors;
}
} // namespace

// Takes the colour with the smallest sum of squared differences; on a tie the earlier one wins, so
// static colours go before realized ones. Red 240 alone goes to red 255, at a distance of 15 * 15
// = 225.
COLORREF DisplayNearest(COLORREF color) {
    std::lock_guard<std::mutex> lock(DisplayPaletteLock());
    COLORREF best = 0;
    long bestDistance = -1;
    for (COLORREF c : DisplayColors()) {
        long dr = GetRValue(c) - GetRValue(color), dg = GetGValue(c) - GetGValue(color),
             db = GetBValue(c) - GetBValue(color);
        long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance)
            best = c, bestDistance = d;
    }
    return best;
}

void RealizeOnDisplay(const Palette& palette) {
    std::lock_guard<std::mutex> lock(DisplayPaletteLock());
    std::vector<COLORREF>& colors = DisplayColors();
    // Also drops the colours of the palette realized before, so palettes replace each other and
    // don't add up.
    colors.resize(20); // the static colours stay; the realized palette fills the rest
    for (const PALETTEENTRY& e : palette.entries) {
        // The display has 256 entries, so at most the first 236 colours of a palette find a place.
        if (colors.size() >= 256)
            break;
        colors.push_back(RGB(e.peRed, e.peGreen, e.peBlue));
    }
}

} // namespace zelp::platform::gdi::user

namespace zelp::platform {

bool InstallVisualStyleStandIns(const std::string& root, std::string* why) {
    // The second library isn't tried when the first one fails.
    return InstallBuildLibrary(root, "uxtheme.dll", why) &&
           InstallBuildLibrary(root, "comctl32.dll", why);
}

} // namespace zelp::platform

using namespace zelp::platform;
using namespace zelp::platform::win;

extern "C" {

DWORD GetSysColor(INT index) {
    // These bounds match the 31 entries of kClassic; widen them together. An index outside gives
    // black, which a caller can't tell from a real black.
    if (index < 0 || index > 30)
        return 0;
    const MachineFacts& f = Facts();
    // A colour in the machine facts goes before the classic one.
    auto it = f.sysColors.find(static_cast<std::uint32_t>(index));
    return it != f.sysColors.end() ? it->second : kClassic[index];
}

HBRUSH GetSysColorBrush(INT index) {
    // One brush per system colour, as the system keeps them.
    static std::mutex m;
    // The key holds the colour as well as the index, so a changed system colour gets a new brush
    // while handles given out earlier keep their old colour.
    static std::map<std::pair<INT, COLORREF>, HBRUSH> brushes;
    if (index < 0 || index > 30)
        return nullptr;
    COLORREF c = GetSysColor(index);
    std::lock_guard<std::mutex> lock(m);
    HBRUSH& b = brushes[{index, c}];
    if (b == nullptr) {
        b = CreateSolidBrush(c);
        // Marked as stock because callers share this one handle, and none of them owns it.
        if (auto* o = gdi::user::Find(b))
            o->stock = true;
    }
    return b;
}

BOOL SystemParametersInfoW(UINT action, UINT /*param*/, void* pv, UINT /*winIni*/) {
    // The work area is the one question answered here; every other action fails with an error
    // code.
    if (action != SPI_GETWORKAREA || pv == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const MachineFacts& f = Facts();
    LONG height = static_cast<LONG>(f.screenHeight);
    // The task bar takes at most half the screen: 600 pixels with a bar of 28 leave a work area
    // 572 high.
    LONG bar = std::min<LONG>(static_cast<LONG>(f.taskbarHeight), height / 2);
    *static_cast<RECT*>(pv) = {0, 0, static_cast<LONG>(f.screenWidth), height - bar};
    return TRUE;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    auto matches = [&](HWND w) {
        auto* rec = Find(w);
        // A null class or title matches anything. Class names are compared without regard to ASCII
        // case, titles exactly.
        return rec != nullptr && (className == nullptr || SameClass(rec->className, className)) &&
               (windowName == nullptr || rec->text == windowName);
    };
    // Existing windows come first, so once the task bar window has been made, later searches find
    // it here and don't make another.
    for (HWND w : TopLevelWindows())
        if (matches(w))
            return w;
    const MachineFacts& f = Facts();
    // The task bar is made on demand, when asked for by class and when the machine facts give it a
    // height.
    if (className == nullptr || !SameClass(className, u"Shell_TrayWnd") || f.taskbarHeight == 0)
        return nullptr;
    // The task bar along the bottom of the screen; a script's steps never
    // take it for the window they play on.
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"Shell_TrayWnd";
    // The result isn't checked: if the class is registered already, the creation below simply uses
    // it.
    RegisterClassExW(&wc);
    LONG w = static_cast<LONG>(f.screenWidth), h = static_cast<LONG>(f.screenHeight);
    LONG bar = std::min<LONG>(static_cast<LONG>(f.taskbarHeight), h / 2);
    HWND tray = CreateWindowExW(WS_EX_NOACTIVATE, u"Shell_TrayWnd", u"", WS_POPUP | WS_VISIBLE, 0,
                                h - bar, w, bar, nullptr, nullptr, nullptr, nullptr);
    // Checked against the search once more, because the caller may also have asked for a title,
    // and the new window's title is empty.
    return tray != nullptr && matches(tray) ? tray : nullptr;
}

HDC GetDC(HWND window) {
    // A null window stands for the whole screen.
    if (window == nullptr)
        return CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    if (Checked(window) == nullptr)
        return nullptr;
    return gdi::user::NewWindowDc(window);
}

INT ReleaseDC(HWND /*window*/, HDC dc) {
    // The context is deleted, not returned to a pool, so nothing selected into it lasts until the
    // next GetDC.
    return DeleteDC(dc) ? 1 : 0;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    auto* rec = Checked(window);
    if (rec == nullptr || paint == nullptr)
        return nullptr;
    *paint = {};
    paint->hdc = GetDC(window);
    // Without a pending update the whole window counts as needing paint, moved to start at 0, 0.
    paint->rcPaint = rec->hasUpdate ? rec->update
                                    : RECT{0, 0, rec->rect.right - rec->rect.left,
                                           rec->rect.bottom - rec->rect.top};
    // Noted first, then both flags are cleared before the erase message goes out. If the handler
    // invalidates the window again, that request therefore survives and isn't wiped out here.
    bool erase = rec->erase;
    rec->hasUpdate = false;
    rec->erase = false;
    // Drawing stays inside what needs painting.
    IntersectClipRect(paint->hdc, paint->rcPaint.left, paint->rcPaint.top, paint->rcPaint.right,
                      paint->rcPaint.bottom);
    if (erase) {
        // A handler that returns 0 has not erased the background, so fErase tells the program to
        // do it. The clip set above already limits the erasing to the update rectangle.
        paint->fErase =
            Deliver(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) == 0;
    }
    return paint->hdc;
}

// The context goes, and nothing else is left to do: BeginPaint has already cleared the update
// state.
BOOL EndPaint(HWND /*window*/, const PAINTSTRUCT* paint) {
    if (paint != nullptr && paint->hdc != nullptr)
        DeleteDC(paint->hdc);
    return TRUE;
}

} // extern "C"
