// The EDIT class: single- and multi-line text with a limit, a selection,
// password characters and paste.  A single-line edit notifies EN_UPDATE
// and EN_CHANGE when its text is set with WM_SETTEXT; a multi-line one
// does not.
#include "platform/user/window_internal.h"

#include "platform/gdi/gdi_user.h"

#include <algorithm>

namespace zelp::platform::win {

// The text is kept per thread, so a copy made on one thread isn't seen by a paste on another.
// WM_COPY and WM_CUT assign through the returned reference, and WM_PASTE reads it.
std::u16string& ClipboardText() {
    thread_local std::u16string text;
    return text;
}

namespace {

// The text itself is in the window record; this holds what an edit needs besides. Offsets count
// UTF-16 units of that text.
struct EditState : ControlState {
    // selStart stays at or below selEnd, and equal values mean a bare caret. Replace subtracts one
    // from the other, so code that sets them must keep that order.
    size_t selStart = 0;
    size_t selEnd = 0;
    // Bounds what Replace inserts. WM_SETTEXT doesn't look at it, so the text may already be
    // longer.
    size_t limit = 0x7FFFFFFE;
    // Non-zero marks a password edit, whose text WM_COPY and WM_CUT don't put on the clipboard.
    WCHAR password = 0;
    bool modified = false;
    INT firstLine = 0; // the first line a multi-line edit shows
};

bool Multi(WindowRecord* rec) {
    return (rec->style & ES_MULTILINE) != 0;
}

// Pixels of the sunken border inside an edit's frame, of the margin before
// and after its text, and of the gap above its first line.
constexpr LONG kBorderInset = 2;
constexpr LONG kTextMargin = 2;
constexpr LONG kTextTop = 1;

// Either border style gives the same inset; having both doesn't double it.
LONG Inset(WindowRecord* rec) {
    return (rec->style & WS_BORDER) || (rec->exStyle & WS_EX_CLIENTEDGE) ? kBorderInset : 0;
}

// The lines of a multi-line edit's text wrapped in a width, in its font.
INT WrappedLines(HWND window, WindowRecord* rec, LONG width, LONG* lineHeight) {
    HDC dc = GetDC(window);
    HGDIOBJ old =
        SelectObject(dc, rec->font != nullptr ? rec->font : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW metrics{};
    // The height is raised to at least 1 below because this function and EditScrollOf both divide
    // by it.
    GetTextMetricsW(dc, &metrics);
    *lineHeight = std::max<LONG>(metrics.tmHeight, 1);
    // DT_CALCRECT draws nothing and only grows the bottom of this rectangle to fit the wrapped
    // text. For empty text the call is skipped and the height stays 0.
    RECT calc{0, 0, std::max<LONG>(width, 1), 0};
    if (!rec->text.empty())
        DrawTextW(dc, rec->text.c_str(), static_cast<INT>(rec->text.size()), &calc,
                  DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_EXPANDTABS);
    // The earlier font goes back into the context before the context is released.
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    // Rounds up to whole lines: 33 pixels at a line height of 16 give (33 + 15) / 16 = 3. Empty
    // text gives 0 lines.
    return static_cast<INT>((calc.bottom - calc.top + *lineHeight - 1) / *lineHeight);
}

// The first line that can be at the top: the last lines show full.
INT MaxFirstLine(const EditScroll& scroll) {
    return std::max(scroll.lines - scroll.shown, 0);
}

// The parent may destroy the edit while it handles EN_UPDATE, so the window is looked up again
// before EN_CHANGE.
void Changed(HWND window) {
    NotifyParent(window, EN_UPDATE);
    if (Find(window) != nullptr)
        NotifyParent(window, EN_CHANGE);
}

// Replaces the selection with text, cut to the limit; notifies the parent.
void Replace(HWND window, std::u16string text, bool user) {
    // Typing, deleting, pasting and EM_REPLACESEL all change the text through here; deleting
    // passes an empty string. The user flag decides whether the edit becomes modified. The
    // notifications at the end run the parent's code, so callers shouldn't use their record or
    // state pointers afterwards.
    auto* rec = Find(window);
    auto* s = StateOf<EditState>(window);
    if (rec == nullptr || s == nullptr)
        return;
    if (!Multi(rec)) {
        // A single-line edit keeps only what precedes the first line break: "ab", CR, LF, "cd"
        // becomes "ab".
        auto end = text.find_first_of(u"\r\n");
        if (end != std::u16string::npos)
            text.resize(end);
    }
    // Only the letters a to z and A to Z change case, and 32 is the distance between the two
    // ranges. Other letters stay as they are. If both styles are set, upper case wins.
    if ((rec->style & ES_UPPERCASE) != 0) {
        for (auto& c : text)
            if (c >= u'a' && c <= u'z')
                c = static_cast<char16_t>(c - 32);
    } else if ((rec->style & ES_LOWERCASE) != 0) {
        for (auto& c : text)
            if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c + 32);
    }
    // The offsets are clamped because the text may have become shorter than the stored selection.
    size_t start = std::min(s->selStart, rec->text.size());
    size_t end = std::min(s->selEnd, rec->text.size());
    size_t kept = rec->text.size() - (end - start);
    bool cut = false;
    // The limit applies to the text that would result. With a limit of 10, 9 characters and 2 of
    // them selected, kept is 7, so an insertion of 5 is cut to 3. The comparison before the
    // subtraction avoids an unsigned wrap when kept alone exceeds the limit.
    if (kept + text.size() > s->limit) {
        text.resize(s->limit > kept ? s->limit - kept : 0);
        cut = true;
    }
    // Nothing can be inserted: text and selection stay untouched, and the parent gets EN_MAXTEXT
    // without EN_UPDATE or EN_CHANGE.
    if (cut && text.empty()) {
        NotifyParent(window, EN_MAXTEXT);
        return;
    }
    rec->text.replace(start, end - start, text);
    // The caret ends up just behind the inserted text.
    s->selStart = s->selEnd = start + text.size();
    if (user)
        s->modified = true;
    InvalidateRect(window, nullptr, TRUE);
    Changed(window);
    // Changed may have led to the window's destruction, so only the handle is used from here on.
    if (cut && Find(window) != nullptr)
        NotifyParent(window, EN_MAXTEXT);
}

// Scrolls a multi-line edit so that line `first` is at its top.
void ScrollTo(HWND window, EditState* s, INT first) {
    // Callers may pass any line, even a negative one. With 10 lines and 4 shown, 8 becomes 6 and
    // -1 becomes 0. The window is repainted only if the top line really changes.
    const EditScroll scroll = EditScrollOf(window);
    const INT to = std::clamp(first, 0, MaxFirstLine(scroll));
    if (to != s->firstLine) {
        s->firstLine = to;
        InvalidateRect(window, nullptr, TRUE);
    }
}

// A click on the scroll bar: an arrow scrolls a line, the track beside the
// thumb a page.
void BarClick(HWND window, EditState* s, const EditScroll& scroll, POINT at) {
    // The layout comes from the same bar rectangle and scroll info that EditScrollOf reports. The
    // arrows are tested before the track, since an arrow also lies above or below the thumb. A
    // click on the thumb itself matches no branch and does nothing.
    const ScrollBarParts parts = ScrollBarLayout(scroll.bar, true, scroll.info);
    const auto inside = [&](const RECT& r) {
        return at.x >= r.left && at.x < r.right && at.y >= r.top && at.y < r.bottom;
    };
    if (inside(parts.first))
        ScrollTo(window, s, s->firstLine - 1);
    else if (inside(parts.last))
        ScrollTo(window, s, s->firstLine + 1);
    else if (parts.hasThumb && at.y < parts.thumb.top)
        ScrollTo(window, s, s->firstLine - scroll.shown);
    else if (parts.hasThumb && at.y >= parts.thumb.bottom)
        ScrollTo(window, s, s->firstLine + scroll.shown);
}

} // namespace

// Measures the text anew at each call, so the result follows changes of text, font and size. A
// window that isn't a multi-line edit gets a default EditScroll; the dynamic_cast is what tells
// other controls apart.
EditScroll EditScrollOf(HWND window) {
    EditScroll out;
    auto* rec = Find(window);
    auto* s = rec != nullptr ? dynamic_cast<EditState*>(rec->control.get()) : nullptr;
    if (s == nullptr || !Multi(rec))
        return out;
    RECT client{};
    GetClientRect(window, &client);
    const LONG inset = Inset(rec);
    // The bar's width is taken off even when the text turns out to fit. Whether the bar appears
    // depends on the line count, which depends on the width, and a fixed width avoids that circle.
    const LONG bar = (rec->style & WS_VSCROLL) != 0 ? GetSystemMetrics(SM_CXVSCROLL) : 0;
    const LONG height = client.bottom - client.top - 2 * inset;
    // A client width of 200 with a border and a bar of 17 leaves 200 - 4 - 4 - 17 = 175 pixels for
    // the text.
    const LONG width = client.right - client.left - 2 * inset - 2 * kTextMargin - bar;
    out.lines = WrappedLines(window, rec, width, &out.lineHeight);
    // Only full lines count: 50 pixels at a line height of 16 show 3. The minimum of 1 keeps page
    // scrolling moving in a very low window.
    out.shown = std::max<INT>(static_cast<INT>(height / out.lineHeight), 1);
    // The stored first line can be too large once the text has shrunk or the window has grown. It
    // is clamped for the result only; the state keeps its value.
    out.first = std::min(s->firstLine, MaxFirstLine(out));
    out.hasBar = bar != 0 && out.lines > out.shown;
    if (out.hasBar) {
        const LONG left = std::max(inset, client.right - inset - bar);
        // The max calls keep the rectangle from turning inside out when the window is smaller than
        // its borders and bar.
        out.bar = {left, inset, std::max(left, client.right - inset),
                   std::max(inset, client.bottom - inset)};
        // With a range of 0 to lines - 1 and a page of shown lines, the last thumb position is
        // lines - shown, the same as MaxFirstLine.
        out.info = {
            sizeof out.info, SIF_ALL,  0, std::max(out.lines - 1, 0), static_cast<UINT>(out.shown),
            out.first,       out.first};
    }
    return out;
}

// Both pointers are fetched once per message. Replace, Changed and SetFocus can run foreign code
// that destroys the window, so the cases return right after them or look the state up again.
LRESULT EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = StateOf<EditState>(window);
    auto* rec = Find(window);
    if (s == nullptr || rec == nullptr)
        return 0;
    bool readOnly = (rec->style & ES_READONLY) != 0;
    switch (message) {
    case WM_NCCREATE:
        if ((rec->style & ES_PASSWORD) != 0)
            s->password = u'*';
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS;
        // With ES_WANTRETURN a multi-line edit claims all keys, so that Enter reaches it and not
        // the dialog's default button.
        if (Multi(rec) && (rec->style & ES_WANTRETURN) != 0)
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_SETTEXT:
        // The text is stored as given: the limit, the case styles and the cut at a line break
        // belong to Replace and don't apply here. A null pointer empties the edit.
        rec->text = lParam != 0 ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : u"";
        s->selStart = s->selEnd = 0;
        s->modified = false;
        s->firstLine = 0;
        InvalidateRect(window, nullptr, TRUE);
        if (!Multi(rec))
            Changed(window);
        return TRUE;
    case WM_CHAR: {
        WCHAR c = static_cast<WCHAR>(wParam);
        // The control codes come before the read-only test, so copying and selecting all still
        // work in a read-only edit. Paste and cut test for read-only in their own cases.
        if (c == 0x16)
            return SendMessageW(window, WM_PASTE, 0, 0);
        if (c == 0x03)
            return SendMessageW(window, WM_COPY, 0, 0);
        if (c == 0x18)
            return SendMessageW(window, WM_CUT, 0, 0);
        if (c == 0x01) {
            s->selStart = 0;
            s->selEnd = rec->text.size();
            return 0;
        }
        if (readOnly)
            return 0;
        if (c == VK_BACK) {
            // Without a selection, the character before the caret is selected first and then
            // removed like any selection. At offset 0 nothing is selected, and the parent hears
            // nothing.
            if (s->selStart == s->selEnd && s->selStart > 0)
                --s->selStart;
            if (s->selStart != s->selEnd)
                Replace(window, u"", true);
            return 0;
        }
        // Enter is stored as CR LF, the pair that EM_GETLINECOUNT counts. In a single-line edit it
        // falls to the next test and is dropped.
        if (c == u'\r' && Multi(rec)) {
            Replace(window, u"\r\n", true);
            return 0;
        }
        if (c < 0x20)
            return 0;
        // This covers typed characters only; pasted text goes to Replace without it.
        if ((rec->style & ES_NUMBER) != 0 && (c < u'0' || c > u'9')) {
            MessageBeep(0xFFFFFFFF);
            return 0;
        }
        Replace(window, std::u16string(1, c), true);
        return 0;
    }
    case WM_KEYDOWN: {
        size_t n = rec->text.size();
        switch (wParam) {
        case VK_DELETE:
            if (readOnly)
                return 0;
            // Mirrors backspace: the character after the caret is selected and removed, and at the
            // end of the text nothing happens.
            if (s->selStart == s->selEnd && s->selEnd < n)
                ++s->selEnd;
            if (s->selStart != s->selEnd)
                Replace(window, u"", true);
            return 0;
        case VK_HOME:
            s->selStart = s->selEnd = 0;
            return 0;
        case VK_END:
            s->selStart = s->selEnd = n;
            return 0;
        case VK_LEFT:
            // Left collapses a selection to one before its start and Right to one past its end:
            // from 3 to 5 they give 2 and 6, within the text.
            s->selStart = s->selEnd = s->selStart > 0 ? s->selStart - 1 : 0;
            return 0;
        case VK_RIGHT:
            s->selStart = s->selEnd = std::min(s->selEnd + 1, n);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
        }
    }
    case WM_PASTE:
        if (!readOnly)
            Replace(window, ClipboardText(), true);
        return 0;
    case WM_COPY:
    case WM_CUT:
    case WM_CLEAR: {
        size_t a = std::min(s->selStart, rec->text.size());
        size_t b = std::min(s->selEnd, rec->text.size());
        if (a == b)
            return 0;
        if (message != WM_CLEAR && s->password == 0)
            ClipboardText() = rec->text.substr(a, b - a);
        // Clearing works in a password edit, but cutting does nothing there, since the text would
        // be lost without a copy. In a read-only edit a cut acts as a copy.
        if (message != WM_COPY && !readOnly && !(message == WM_CUT && s->password != 0)) {
            Replace(window, u"", true);
        }
        return 0;
    }
    case EM_GETSEL: {
        auto a = static_cast<DWORD>(std::min(s->selStart, s->selEnd));
        auto b = static_cast<DWORD>(std::max(s->selStart, s->selEnd));
        if (wParam != 0)
            *reinterpret_cast<DWORD*>(wParam) = a;
        if (lParam != 0)
            *reinterpret_cast<DWORD*>(lParam) = b;
        // Each offset has 16 bits in the result. Testing b is enough because a is never larger;
        // longer texts need the two pointers.
        return b > 0xFFFF ? -1 : MAKELPARAM(a, b);
    }
    case EM_SETSEL: {
        auto start = static_cast<INT>(wParam);
        auto end = static_cast<INT>(lParam);
        size_t n = rec->text.size();
        // A negative start drops the selection and leaves the caret at its end.
        if (start < 0) {
            s->selStart = s->selEnd = std::min(s->selEnd, n);
            return 0;
        }
        size_t a = std::min(static_cast<size_t>(start), n);
        // A negative end stands for the end of the text: 0 and -1 on 5 characters select 0 to 5.
        // Reversed offsets are put in order below, so 4 and 1 become 1 to 4.
        size_t b = end < 0 ? n : std::min(static_cast<size_t>(end), n);
        s->selStart = std::min(a, b);
        s->selEnd = std::max(a, b);
        return 0;
    }
    // The change comes from the program, so the modified flag keeps its value.
    case EM_REPLACESEL:
        if (lParam != 0)
            Replace(window, reinterpret_cast<LPCWSTR>(lParam), false);
        return 0;
    case EM_LIMITTEXT:
        // Zero restores the default limit. Text already over a new limit isn't shortened.
        s->limit = wParam == 0 ? 0x7FFFFFFE : static_cast<size_t>(wParam);
        return 0;
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(s->limit);
    case EM_SETPASSWORDCHAR:
        // The style bit follows the character, so the two agree after this message.
        s->password = static_cast<WCHAR>(wParam);
        if (s->password != 0) {
            rec->style |= ES_PASSWORD;
        } else {
            rec->style &= ~ES_PASSWORD;
        }
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case EM_GETPASSWORDCHAR:
        return s->password;
    case EM_SETREADONLY:
        if (wParam != 0) {
            rec->style |= ES_READONLY;
        } else {
            rec->style &= ~ES_READONLY;
        }
        return TRUE;
    case EM_GETMODIFY:
        return s->modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        s->modified = wParam != 0;
        return 0;
    case EM_GETRECT: {
        // the rectangle the text is drawn in, inside the border
        if (lParam == 0)
            return 0;
        RECT client{};
        GetClientRect(window, &client);
        // With a border, a client area of 100 by 60 gives left 4, top 3, right 96 and bottom 58.
        const LONG inset = Inset(rec);
        *reinterpret_cast<RECT*>(lParam) = {
            client.left + inset + kTextMargin, client.top + inset + kTextTop,
            client.right - inset - kTextMargin, client.bottom - inset};
        return 0;
    }
    // Counts line breaks, not wrapped lines, so it can differ from EditScrollOf. Empty text has 1
    // line; the test i + 1 < size also avoids an unsigned wrap there.
    case EM_GETLINECOUNT: {
        LRESULT lines = 1;
        for (size_t i = 0; i + 1 < rec->text.size(); ++i) {
            if (rec->text[i] == u'\r' && rec->text[i + 1] == u'\n')
                ++lines;
        }
        return lines;
    }
    case EM_GETFIRSTVISIBLELINE:
        return Multi(rec) ? EditScrollOf(window).first : 0;
    case EM_LINESCROLL:
        if (!Multi(rec))
            return FALSE;
        // lParam is a signed number of lines, negative towards the top; wParam isn't used.
        ScrollTo(window, s, s->firstLine + static_cast<INT>(lParam));
        return TRUE;
    case WM_VSCROLL: {
        const EditScroll scroll = EditScrollOf(window);
        switch (static_cast<INT>(LOWORD(wParam))) {
        case SB_LINEUP:
            ScrollTo(window, s, s->firstLine - 1);
            break;
        case SB_LINEDOWN:
            ScrollTo(window, s, s->firstLine + 1);
            break;
        case SB_PAGEUP:
            ScrollTo(window, s, s->firstLine - scroll.shown);
            break;
        case SB_PAGEDOWN:
            ScrollTo(window, s, s->firstLine + scroll.shown);
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            ScrollTo(window, s, static_cast<INT>(HIWORD(wParam)));
            break;
        case SB_TOP:
            ScrollTo(window, s, 0);
            break;
        case SB_BOTTOM:
            // One past the last line on purpose: ScrollTo clamps it to the last full view.
            ScrollTo(window, s, scroll.lines);
            break;
        default:
            break;
        }
        return 0;
    }
    case WM_LBUTTONDOWN: {
        SetFocus(window);
        // Taking the focus sends messages to this window and the one that loses it, and a handler
        // may destroy the edit. The state is fetched again, and rec isn't used after this point.
        if ((s = StateOf<EditState>(window)) == nullptr)
            return 0;
        const EditScroll scroll = EditScrollOf(window);
        const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (scroll.hasBar && at.x >= scroll.bar.left && at.x < scroll.bar.right)
            BarClick(window, s, scroll, at);
        return 0;
    }
    case WM_SETFOCUS:
        NotifyParent(window, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        NotifyParent(window, EN_KILLFOCUS);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        // A read-only or disabled edit asks its parent for colours as a static control does.
        AskParentColor(
            window,
            readOnly || (rec->style & WS_DISABLED) != 0 ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, dc);
        EndPaint(window, &ps);
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace zelp::platform::win
