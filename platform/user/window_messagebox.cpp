// Message boxes, beeps and help calls.  A message box is a modal dialog
// with a text and its buttons; the script answers it like a user, and the
// log keeps each box with its answer.
#include "platform/gdi/gdi_user.h"
#include "platform/user/window_internal.h"
#include "platform/user/window_script.h"

#include <algorithm>
#include <cstdio>

namespace zelp::platform::win {
namespace {

// Boxes open on this thread, innermost last. MessageBoxW pushes an entry before it runs the dialog
// and cuts the vector back afterwards, so a box opened while another is up sits above it. A push
// may move the entries, so don't keep a pointer to one across another box.
thread_local std::vector<MessageBoxInfo> tBoxes;
// Works for one box: NoteMessageBoxStringId sets it, and the next MessageBoxW on the same thread
// copies it into its record and clears it, so a later box doesn't inherit the id.
thread_local DWORD tNextStringId = 0;

constexpr INT kIconId = 20; // the icon's static, as the system numbers it

struct ButtonSpec {
    INT id;
    const char16_t* label;
};

// The order matters twice: it places the buttons from left to right, and the MB_DEFMASK bits
// choose the default button by its index here.
std::vector<ButtonSpec> ButtonsOf(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, u"&Abort"}, {IDRETRY, u"&Retry"}, {IDIGNORE, u"&Ignore"}};
    case MB_YESNOCANCEL:
        return {{IDYES, u"&Yes"}, {IDNO, u"&No"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNO:
        return {{IDYES, u"&Yes"}, {IDNO, u"&No"}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, u"&Retry"}, {IDCANCEL, u"Cancel"}};
    default:
        return {{IDOK, u"OK"}};
    }
}

const char* AnswerName(INT id) {
    switch (id) {
    case IDOK:
        return "ok";
    case IDCANCEL:
        return "cancel";
    case IDABORT:
        return "abort";
    case IDRETRY:
        return "retry";
    case IDIGNORE:
        return "ignore";
    case IDYES:
        return "yes";
    case IDNO:
        return "no";
    default:
        return "none";
    }
}

INT_PTR MessageBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    switch (message) {
    case WM_INITDIALOG:
        // The system's icon of the box's kind.
        if (!tBoxes.empty() && (tBoxes.back().type & MB_ICONMASK) != 0) {
            // Indexed by the icon bits shifted down by four: MB_ICONWARNING is 0x30, which gives 3
            // and so 32515. Entry 0 only fills the slot for "no icon".
            static const WORD kIcons[] = {0, 32513, 32514, 32515, 32516};
            UINT kind = (tBoxes.back().type & MB_ICONMASK) >> 4;
            if (kind < 5) {
                SendDlgItemMessageW(
                    box, kIconId, STM_SETICON,
                    reinterpret_cast<WPARAM>(LoadIconW(nullptr, MAKEINTRESOURCEW(kIcons[kind]))),
                    0);
            }
        }
        // The focus goes to the default button, wherever it stands in the row. The FALSE returned
        // below tells the dialog manager that the focus is already set.
        for (HWND child : ChildrenOf(box)) {
            if ((SendMessageW(child, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0)
                SetFocus(child);
        }
        return FALSE;
    case WM_COMMAND: {
        auto id = static_cast<INT>(LOWORD(wParam));
        if (HIWORD(wParam) != BN_CLICKED)
            return FALSE;
        // A command closes the box only if the box holds a control with that id. Escape arrives as
        // IDCANCEL, so it picks Cancel where there is one and leaves a Yes/No box open.
        if (GetDlgItem(box, id) != nullptr) {
            EndDialog(box, id);
        } else if (id == IDCANCEL && GetDlgItem(box, IDOK) != nullptr &&
                   GetDlgItem(box, IDYES) == nullptr && GetDlgItem(box, IDRETRY) == nullptr) {
            // Escape answers a box with only OK.
            EndDialog(box, IDOK);
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

} // namespace

// Compares the innermost box with the active modal, so another dialog opened above the box hides
// it. The pointer goes into tBoxes and holds until the next box opens or closes.
const MessageBoxInfo* OpenMessageBox() {
    HWND modal = ActiveModal();
    if (tBoxes.empty() || tBoxes.back().dialog != modal)
        return nullptr;
    return &tBoxes.back();
}

} // namespace zelp::platform::win

using namespace zelp::platform;
using namespace zelp::platform::win;

extern "C" {

// Builds a dialog description in memory, runs it modally and returns the id of the button that
// ended it, or 0 if the dialog failed. A null caption becomes "Error", a null text an empty one.
INT MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    std::u16string body = text != nullptr ? text : u"";
    std::u16string title = caption != nullptr ? caption : u"Error";
    DialogSpec spec;
    spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    spec.title = title;
    spec.pointSize = 8;
    spec.typeface = u"MS Shell Dlg";
    auto buttons = ButtonsOf(type);
    // Three buttons need exactly 60 * 3 + 20 = 200, so the floor of 200 decides the width for one
    // or two.
    spec.cx = static_cast<SHORT>(std::max<size_t>(60 * buttons.size() + 20, 200));
    spec.cy = 80;
    // Icon bits above MB_ICONASTERISK get no picture, which matches the bound of five kinds in
    // MessageBoxProc.
    bool icon = (type & MB_ICONMASK) != 0 && (type & MB_ICONMASK) <= MB_ICONASTERISK;
    if (icon) {
        DialogItemSpec picture;
        picture.style = WS_CHILD | WS_VISIBLE | SS_ICON;
        picture.x = 10;
        picture.y = 10;
        picture.cx = 21;
        picture.cy = 20;
        picture.id = kIconId;
        picture.className.isOrdinal = true;
        picture.className.ordinal = 0x82;
        spec.items.push_back(picture);
    }
    DialogItemSpec label;
    label.style = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT;
    label.x = icon ? 38 : 10;
    label.y = 10;
    label.cx = static_cast<SHORT>(spec.cx - label.x - 10);
    label.cy = 40;
    label.id = 0xFFFF;
    label.className.isOrdinal = true;
    label.className.ordinal = 0x82;
    label.title.text = body;
    spec.items.push_back(label);
    // MB_DEFBUTTON2 is 0x100 and gives index 1. An index past the last button, such as
    // MB_DEFBUTTON3 on a Yes/No box, falls back to the first.
    size_t def = ((type & MB_DEFMASK) >> 8) < buttons.size() ? (type & MB_DEFMASK) >> 8 : 0;
    for (size_t i = 0; i < buttons.size(); ++i) {
        DialogItemSpec b;
        b.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0u) |
                  (i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        b.x = static_cast<SHORT>(10 + 60 * i);
        b.y = 56;
        b.cx = 50;
        b.cy = 14;
        b.id = static_cast<DWORD>(buttons[i].id);
        b.className.isOrdinal = true;
        b.className.ordinal = 0x80;
        b.title.text = buttons[i].label;
        spec.items.push_back(b);
    }
    // The box is known to the script from its creation on.
    tBoxes.push_back(MessageBoxInfo{nullptr, body, title, type, tNextStringId});
    tNextStringId = 0;
    size_t depth = tBoxes.size();
    INT_PTR answer = RunModal(
        nullptr, spec, owner,
        [](HWND box, UINT message, WPARAM w, LPARAM l) -> INT_PTR {
            // The entry was pushed with a null dialog, as the window didn't exist yet. It is
            // filled in before MessageBoxProc runs, so OpenMessageBox can match it from then on.
            if (message == WM_INITDIALOG && !tBoxes.empty() && tBoxes.back().dialog == nullptr) {
                tBoxes.back().dialog = box;
            }
            return MessageBoxProc(box, message, w, l);
        },
        0);
    // Uses the depth noted before the dialog ran, so the stack returns to its earlier height even
    // if something was left above this box.
    tBoxes.resize(depth - 1);
    char line[64];
    std::snprintf(line, sizeof line, " [0x%X] -> %s", type,
                  answer > 0 ? AnswerName(static_cast<INT>(answer)) : "failed");
    LogLine("message box \"" + Utf8(title) + "\": \"" + Utf8(body) + "\"" + line);
    return answer > 0 ? static_cast<INT>(answer) : 0;
}

BOOL MessageBeep(UINT type) {
    char line[32];
    std::snprintf(line, sizeof line, "beep 0x%X", type);
    LogLine(line);
    return TRUE;
}

BOOL WinHelpW(HWND /*window*/, LPCWSTR helpFile, UINT command, ULONG_PTR data) {
    char tail[64];
    std::snprintf(tail, sizeof tail, "\" command 0x%X data %llu", command,
                  static_cast<unsigned long long>(data));
    LogLine("help \"" + Utf8(helpFile != nullptr ? helpFile : u"") + tail);
    return TRUE;
}

} // extern "C"

namespace zelp::platform {

void NoteMessageBoxStringId(DWORD id) {
    win::tNextStringId = id;
}

} // namespace zelp::platform
