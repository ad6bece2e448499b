// The EDIT class: single- and multi-line text with a limit, a selection,
// password characters and paste.  A single-line edit notifies EN_UPDATE
// and EN_CHANGE when its text is set with WM_SETTEXT; a multi-line one
// does not.
#include "platform/user/window_internal.h"

#include <algorithm>

namespace zelp::platform::win {

std::u16string& ClipboardText() {
    thread_local std::u16string text;
    return text;
}

namespace {

struct EditState : ControlState {
    size_t selStart = 0;
    size_t selEnd = 0;
    size_t limit = 0x7FFFFFFE;
    WCHAR password = 0;
    bool modified = false;
};

bool Multi(WindowRecord* rec) {
    return (rec->style & ES_MULTILINE) != 0;
}

void Changed(HWND window) {
    NotifyParent(window, EN_UPDATE);
    if (Find(window) != nullptr)
        NotifyParent(window, EN_CHANGE);
}

// Replaces the selection with text, cut to the limit; notifies the parent.
void Replace(HWND window, std::u16string text, bool user) {
    auto* rec = Find(window);
    auto* s = StateOf<EditState>(window);
    if (rec == nullptr || s == nullptr)
        return;
    if (!Multi(rec)) {
        auto end = text.find_first_of(u"\r\n");
        if (end != std::u16string::npos)
            text.resize(end);
    }
    if ((rec->style & ES_UPPERCASE) != 0) {
        for (auto& c : text)
            if (c >= u'a' && c <= u'z')
                c = static_cast<char16_t>(c - 32);
    } else if ((rec->style & ES_LOWERCASE) != 0) {
        for (auto& c : text)
            if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c + 32);
    }
    size_t start = std::min(s->selStart, rec->text.size());
    size_t end = std::min(s->selEnd, rec->text.size());
    size_t kept = rec->text.size() - (end - start);
    bool cut = false;
    if (kept + text.size() > s->limit) {
        text.resize(s->limit > kept ? s->limit - kept : 0);
        cut = true;
    }
    if (cut && text.empty()) {
        NotifyParent(window, EN_MAXTEXT);
        return;
    }
    rec->text.replace(start, end - start, text);
    s->selStart = s->selEnd = start + text.size();
    if (user)
        s->modified = true;
    InvalidateRect(window, nullptr, TRUE);
    Changed(window);
    if (cut && Find(window) != nullptr)
        NotifyParent(window, EN_MAXTEXT);
}

} // namespace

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
        if (Multi(rec) && (rec->style & ES_WANTRETURN) != 0)
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_SETTEXT:
        rec->text = lParam != 0 ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : u"";
        s->selStart = s->selEnd = 0;
        s->modified = false;
        InvalidateRect(window, nullptr, TRUE);
        if (!Multi(rec))
            Changed(window);
        return TRUE;
    case WM_CHAR: {
        WCHAR c = static_cast<WCHAR>(wParam);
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
            if (s->selStart == s->selEnd && s->selStart > 0)
                --s->selStart;
            if (s->selStart != s->selEnd)
                Replace(window, u"", true);
            return 0;
        }
        if (c == u'\r' && Multi(rec)) {
            Replace(window, u"\r\n", true);
            return 0;
        }
        if (c < 0x20)
            return 0;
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
        return b > 0xFFFF ? -1 : MAKELPARAM(a, b);
    }
    case EM_SETSEL: {
        auto start = static_cast<INT>(wParam);
        auto end = static_cast<INT>(lParam);
        size_t n = rec->text.size();
        if (start < 0) {
            s->selStart = s->selEnd = std::min(s->selEnd, n);
            return 0;
        }
        size_t a = std::min(static_cast<size_t>(start), n);
        size_t b = end < 0 ? n : std::min(static_cast<size_t>(end), n);
        s->selStart = std::min(a, b);
        s->selEnd = std::max(a, b);
        return 0;
    }
    case EM_REPLACESEL:
        if (lParam != 0)
            Replace(window, reinterpret_cast<LPCWSTR>(lParam), false);
        return 0;
    case EM_LIMITTEXT:
        s->limit = wParam == 0 ? 0x7FFFFFFE : static_cast<size_t>(wParam);
        return 0;
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(s->limit);
    case EM_SETPASSWORDCHAR:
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
    case EM_GETLINECOUNT: {
        LRESULT lines = 1;
        for (size_t i = 0; i + 1 < rec->text.size(); ++i) {
            if (rec->text[i] == u'\r' && rec->text[i + 1] == u'\n')
                ++lines;
        }
        return lines;
    }
    case WM_LBUTTONDOWN:
        SetFocus(window);
        return 0;
    case WM_SETFOCUS:
        NotifyParent(window, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        NotifyParent(window, EN_KILLFOCUS);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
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
