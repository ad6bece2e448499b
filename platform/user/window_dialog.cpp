// Dialogs: the template reader, dialog creation, the default dialog
// procedure, the dialog keyboard, modal loops (which nest) and EndDialog.
#include "platform/gdi/gdi_user.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/user/window_internal.h"
#include "platform/user/window_template.h"

#include <algorithm>
#include <cstring>

namespace zelp::platform {
namespace {

// Walks forward through the bytes of a template, which it borrows and does not copy. The position
// never passes the size, so size_ - pos_ cannot wrap. A step that does not fit leaves the position
// where it was, records why and returns false.
class TemplateCursor {
  public:
    TemplateCursor(const BYTE* data, size_t size) : data_(data), size_(size) {}

    template <typename T> bool Read(T& value, const char* what) {
        // Comparing with what is left, and not adding to the position, keeps the test from
        // overflowing when the size is SIZE_MAX. The copy by memcpy allows for fields that are not
        // aligned for their type.
        if (sizeof(T) > size_ - pos_)
            return Fail(what);
        std::memcpy(&value, data_ + pos_, sizeof(T));
        pos_ += sizeof(T);
        return true;
    }
    bool Bytes(std::vector<BYTE>& out, size_t n, const char* what) {
        if (n > size_ - pos_)
            return Fail(what);
        out.assign(data_ + pos_, data_ + pos_ + n);
        pos_ += n;
        return true;
    }
    // The closing zero is consumed but not stored. If the bytes run out first, out keeps the
    // characters read so far.
    bool Text(std::u16string& out, const char* what) {
        out.clear();
        for (;;) {
            WORD c = 0;
            if (!Read(c, what))
                return false;
            if (c == 0)
                return true;
            out.push_back(static_cast<char16_t>(c));
        }
    }
    // The first word decides the form: 0 is no name, 0xFFFF is followed by an ordinal, and
    // anything else is already the first character of a string. So FFFF 0005 gives ordinal 5, and
    // 0041 0042 0000 gives "AB". Pass a fresh record, because the empty case leaves out untouched.
    bool Name(TemplateName& out, const char* what) {
        WORD first = 0;
        if (!Read(first, what))
            return false;
        if (first == 0)
            return true;
        if (first == 0xFFFF) {
            out.isOrdinal = true;
            return Read(out.ordinal, what);
        }
        out.text.assign(1, static_cast<char16_t>(first));
        std::u16string rest;
        if (!Text(rest, what))
            return false;
        out.text += rest;
        return true;
    }
    bool AlignDword(const char* what) {
        // The outer remainder turns a pad of 4 into 0: position 22 gives 2, position 24 gives 0.
        // Alignment counts from the start of the template, not from its address in memory.
        size_t pad = (4 - pos_ % 4) % 4;
        if (pad > size_ - pos_)
            return Fail(what);
        pos_ += pad;
        return true;
    }
    bool AlignWord() {
        if (pos_ % 2 != 0 && pos_ < size_)
            ++pos_;
        return true;
    }
    const std::string& Why() const { return why_; }

  private:
    // Returns false so that a reader can report and leave in one statement. The offset is where
    // the field that did not fit begins.
    bool Fail(const char* what) {
        why_ = "offset " + std::to_string(pos_) + ": template ends inside " + what;
        return false;
    }
    const BYTE* data_;
    size_t size_;
    size_t pos_ = 0;
    std::string why_;
};

} // namespace

// Reads the header, the optional font and then the items, in the order in which the bytes lie. The
// result is reset first; after a failure it holds whatever was read up to that point, and why is
// written only then.
bool ReadDialogTemplate(const BYTE* data, size_t size, DialogSpec& out, std::string* why) {
    out = DialogSpec{};
    // With a size of zero the first read fails, so a null pointer takes the ordinary error path
    // and is never followed.
    if (data == nullptr)
        size = 0;
    TemplateCursor c(data, size);
    auto fail = [&] {
        if (why != nullptr)
            *why = c.Why();
        return false;
    };
    // Looks ahead without moving the cursor. Both words must match for the extended layout, since
    // the same four bytes are the style in the classic one. Input shorter than four bytes leaves
    // zeros, and the classic header read then fails.
    WORD head[2] = {0, 0};
    if (size >= 4)
        std::memcpy(head, data, 4);
    out.extended = head[0] == 1 && head[1] == 0xFFFF;
    WORD count = 0;
    if (out.extended) {
        // These two were already checked above; they are read again only to move the cursor past
        // them.
        WORD version = 0, signature = 0;
        if (!c.Read(version, "the header") || !c.Read(signature, "the header") ||
            !c.Read(out.helpId, "the header") || !c.Read(out.exStyle, "the header") ||
            !c.Read(out.style, "the header")) {
            return fail();
        }
    } else if (!c.Read(out.style, "the header") || !c.Read(out.exStyle, "the header")) {
        return fail();
    }
    if (!c.Read(count, "the header") || !c.Read(out.x, "the header") ||
        !c.Read(out.y, "the header") || !c.Read(out.cx, "the header") ||
        !c.Read(out.cy, "the header") || !c.Name(out.menu, "the menu name") ||
        !c.Name(out.className, "the class name") || !c.Text(out.title, "the title")) {
        return fail();
    }
    // The font fields exist only when this style bit is set. Reading them without it would consume
    // bytes of the first item and shift everything after.
    if ((out.style & DS_SETFONT) != 0) {
        if (!c.Read(out.pointSize, "the font"))
            return fail();
        if (out.extended && (!c.Read(out.weight, "the font") || !c.Read(out.italic, "the font") ||
                             !c.Read(out.charset, "the font"))) {
            return fail();
        }
        if (!c.Text(out.typeface, "the font name"))
            return fail();
    }
    // The fixed fields of a classic item take 18 bytes, so a short input cannot hold more than
    // about size / 18 of them. A template of 180 bytes that claims 65535 items reserves room for
    // 11.
    out.items.reserve(std::min<size_t>(count, size / 18 + 1));
    for (WORD i = 0; i < count; ++i) {
        DialogItemSpec item;
        // Each item starts on a multiple of four, while the names and data of the one before can
        // end anywhere.
        if (!c.AlignDword("an item"))
            return fail();
        bool ok = true;
        if (out.extended) {
            // The extended layout puts a help id first and the extended style before the style;
            // the classic one has no help id and the opposite order. The id also differs, with
            // four bytes against two.
            ok = c.Read(item.helpId, "an item") && c.Read(item.exStyle, "an item") &&
                 c.Read(item.style, "an item");
        } else {
            ok = c.Read(item.style, "an item") && c.Read(item.exStyle, "an item");
        }
        // Once one read fails the chain makes no further reads, so the recorded reason stays that
        // of the first failure.
        ok = ok && c.Read(item.x, "an item") && c.Read(item.y, "an item") &&
             c.Read(item.cx, "an item") && c.Read(item.cy, "an item");
        if (ok && out.extended) {
            ok = c.Read(item.id, "an item");
        } else if (ok) {
            WORD id = 0;
            ok = c.Read(id, "an item");
            item.id = id;
        }
        // A count in bytes comes before the data. The bytes are copied, so the finished spec does
        // not depend on the template's memory.
        WORD extra = 0;
        ok = ok && c.Name(item.className, "an item's class") &&
             c.Name(item.title, "an item's title") && c.Read(extra, "an item's creation data") &&
             c.Bytes(item.creationData, extra, "an item's creation data");
        if (!ok)
            return fail();
        out.items.push_back(std::move(item));
    }
    return true;
}

} // namespace zelp::platform

namespace zelp::platform::win {
namespace {

// Four horizontal dialog units make one base width and eight vertical units one base height.
// MulDiv rounds to nearest: 50 units across are 75 pixels, and 14 units down are 22.75, so 23.
constexpr INT kBaseX = 6; // dialog base units of the dialog font
constexpr INT kBaseY = 13;

// The modal dialogs running on this thread, innermost last. RunModalLoop pushes and pops;
// EndDialog searches it to tell a modal dialog from a modeless one.
thread_local std::vector<HWND> tModal;

// The font of a template, one per face and size for the process (at the
// display's 96 pixels per inch).
HFONT DialogFont(const DialogSpec& spec) {
    // The cache is shared by all threads, hence the lock. Entries are never removed here, so
    // dialogs with the same font hold the same handle and must not delete it.
    static std::mutex mutex;
    static std::map<std::u16string, HFONT> fonts;
    LOGFONTW lf{};
    // A negative height asks for the height of the characters without the leading above them.
    // Eight points give 8 * 96 / 72 = 10.67, so -11.
    lf.lfHeight = -MulDiv(spec.pointSize, 96, 72);
    lf.lfWeight = spec.weight != 0 ? spec.weight : FW_NORMAL;
    lf.lfItalic = spec.italic;
    lf.lfCharSet = spec.charset;
    // At most LF_FACESIZE - 1 characters are copied, and the zeroed record supplies the
    // terminator.
    std::copy_n(spec.typeface.begin(), std::min<size_t>(spec.typeface.size(), LF_FACESIZE - 1),
                lf.lfFaceName);
    // The numbers are appended as single characters. The weight is taken after its default is
    // filled in, so a template with weight 0 and one with FW_NORMAL share a font.
    std::u16string key = spec.typeface + u'/' + static_cast<char16_t>(spec.pointSize) +
                         static_cast<char16_t>(lf.lfWeight) + static_cast<char16_t>(spec.italic) +
                         static_cast<char16_t>(spec.charset);
    std::lock_guard<std::mutex> lock(mutex);
    HFONT& f = fonts[key];
    // A null entry is either new or left by a failed creation, which is therefore tried again at
    // the next request.
    if (f == nullptr)
        f = CreateFontIndirectW(&lf);
    return f;
}

// For these messages the value returned by the dialog procedure is the answer itself. For others
// it only says "handled", and DefDlgProcW fetches the answer from DWLP_MSGRESULT.
bool ReturnsDirectly(UINT message) {
    return (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) ||
           message == WM_COMPAREITEM || message == 0x002E /* WM_VKEYTOITEM */ ||
           message == 0x002F /* WM_CHARTOITEM */ || message == 0x0037 /* WM_QUERYDRAGICON */ ||
           message == WM_INITDIALOG;
}

// Takes the first child, in the order of ChildrenOf, that is a tab stop, visible and enabled.
// GetNextDlgTabItem applies the same three tests, so change them together.
HWND FirstTabStop(HWND dialog) {
    for (HWND child : ChildrenOf(dialog)) {
        auto* c = Find(child);
        if (c != nullptr && (c->style & WS_TABSTOP) != 0 && (c->style & WS_VISIBLE) != 0 &&
            (c->style & WS_DISABLED) == 0) {
            return child;
        }
    }
    return nullptr;
}

// Asks each child in turn whether it is the default button, and falls back to the control with the
// id IDOK. The result is null when there is neither.
HWND DefaultButton(HWND dialog) {
    for (HWND child : ChildrenOf(dialog)) {
        if (SendMessageW(child, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
            return child;
    }
    return GetDlgItem(dialog, IDOK);
}

// Builds the window hidden, then its font and controls, sends WM_INITDIALOG, sets the focus and
// shows the dialog last. Messages sent on the way can run code that destroys the dialog, so its
// record is looked up again after them, and the result is null if it is gone.
HWND CreateFromSpec(HINSTANCE instance, const DialogSpec& spec, HWND owner, DLGPROC proc,
                    LPARAM param) {
    RegisterBuiltinClasses();
    auto px = [](INT v) { return MulDiv(v, kBaseX, 4); };
    auto py = [](INT v) { return MulDiv(v, kBaseY, 8); };
    DWORD style = spec.style;
    bool child = (style & WS_CHILD) != 0;
    LPCWSTR cls = u"#32770";
    // This string is declared out here because cls may point into it until the window has been
    // created.
    std::u16string clsName;
    if (!spec.className.isOrdinal && !spec.className.text.empty()) {
        clsName = spec.className.text;
        cls = clsName.c_str();
    }
    INT x = px(spec.x), y = py(spec.y);
    // The position of a child counts from its parent, but other dialogs are placed from the
    // owner's corner on the screen: with the owner's left edge at 100, x = 10 units gives 100 + 15
    // = 115.
    if (!child && owner != nullptr) {
        RECT o = ScreenRect(owner);
        x += o.left;
        y += o.top;
    }
    HWND dialog = CreateWindowExW(spec.exStyle, cls, spec.title.c_str(), style & ~WS_VISIBLE, x, y,
                                  px(spec.cx), py(spec.cy), owner, nullptr, instance, nullptr);
    if (dialog == nullptr)
        return nullptr;
    auto* rec = Find(dialog);
    rec->isDialog = true;
    // The extra bytes must be there before the dialog procedure is stored in them. They are only
    // ever grown, so a class that asked for more keeps it.
    if (rec->extra.size() < 48)
        rec->extra.resize(48, 0);
    SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    HFONT font = (spec.style & DS_SETFONT) != 0 ? DialogFont(spec) : nullptr;
    rec->font = font;
    for (const auto& item : spec.items) {
        std::u16string itemClass;
        LPCWSTR itemCls = nullptr;
        if (item.className.isOrdinal) {
            itemCls = MAKEINTRESOURCEW(item.className.ordinal);
        } else {
            itemClass = item.className.text;
            itemCls = itemClass.c_str();
        }
        std::u16string title = item.title.isOrdinal ? u"" : item.title.text;
        LPVOID data =
            item.creationData.empty() ? nullptr : const_cast<BYTE*>(item.creationData.data());
        // The menu argument carries the control's id, which works only for child windows; that is
        // why WS_CHILD is forced. Only the low 16 bits of the id are kept, as WM_COMMAND has room
        // for no more.
        HWND control = CreateWindowExW(
            item.exStyle | WS_EX_NOPARENTNOTIFY, itemCls, title.c_str(), item.style | WS_CHILD,
            px(item.x), py(item.y), px(item.cx), py(item.cy), dialog,
            reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(item.id & 0xFFFF)), instance, data);
        // One control that cannot be created makes the whole dialog fail, so a caller never gets a
        // partly built one.
        if (control == nullptr) {
            if (Find(dialog) != nullptr)
                DestroyWindow(dialog);
            return nullptr;
        }
        if (font != nullptr)
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
        if (Find(dialog) == nullptr)
            return nullptr;
    }
    HWND first = FirstTabStop(dialog);
    // A nonzero answer asks for the focus to go to the first tab stop; zero means that the dialog
    // procedure has placed it. All the controls exist by now and the window is still hidden.
    INT_PTR focus = SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    if ((rec = Find(dialog)) == nullptr)
        return nullptr;
    if (focus != 0 && first != nullptr && Find(first) != nullptr) {
        SetFocus(first);
        if (auto* r = Find(dialog))
            r->lastFocus = first;
    }
    // This looks at the style of the spec, because the window itself was created without
    // WS_VISIBLE.
    if ((spec.style & WS_VISIBLE) != 0 && Find(dialog) != nullptr)
        ShowWindow(dialog, SW_SHOWNORMAL);
    return Find(dialog) != nullptr ? dialog : nullptr;
}

// The answer a stalled modal dialog closes with: cancel when it has one.
INT_PTR CancelAnswer(HWND dialog) {
    // A dialog without a cancel button gives the id of its default button, so a message with only
    // an OK button closes with IDOK.
    if (GetDlgItem(dialog, IDCANCEL) != nullptr)
        return IDCANCEL;
    if (HWND def = DefaultButton(dialog))
        return GetDlgCtrlID(def);
    return IDCANCEL;
}

// Nobody is left to answer a modal dialog: it is cancelled as a user would,
// and ended with its cancel answer when it does not close by itself.
void Stall(HWND dialog) {
    ScriptStalled(dialog);
    // The stall hook may have played the dialog to its end.
    if (auto* rec = Find(dialog); rec == nullptr || rec->ended)
        return;
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    if (cancel != nullptr && IsWindowEnabled(cancel) != FALSE) {
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(cancel));
    }
    // The dialog procedure may ignore the command, or the cancel button may be disabled. Ending
    // the dialog here lets RunModalLoop finish instead of stalling again.
    if (auto* rec = Find(dialog); rec != nullptr && !rec->ended)
        EndDialog(dialog, CancelAnswer(dialog));
}

} // namespace

// Builds one item for a dialog that is put together in code. Position and size are in dialog
// units, and both strings must be non-null because they are copied into the record.
DialogItemSpec ControlItem(WORD id, const char16_t* className, DWORD style, const char16_t* text,
                           SHORT x, SHORT y, SHORT cx, SHORT cy) {
    DialogItemSpec item;
    item.id = id;
    item.className.text = className;
    item.title.text = text;
    item.style = style | WS_CHILD | WS_VISIBLE;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    return item;
}

HWND CreateDialogFromSpec(HINSTANCE instance, const DialogSpec& spec, HWND owner, DLGPROC proc,
                          LPARAM param) {
    return CreateFromSpec(instance, spec, owner, proc, param);
}

HWND ActiveModal() {
    return tModal.empty() ? nullptr : tModal.back();
}

// Runs until the dialog is marked as ended or is destroyed, and returns its result, or -1 if it no
// longer exists. A handler can open another dialog and so enter this function again; each level
// pushes and pops its own entry, which is why the loop is left by break and not by return.
INT_PTR RunModalLoop(HWND dialog) {
    tModal.push_back(dialog);
    for (;;) {
        auto* rec = Find(dialog);
        // Tested before the next message is taken, so messages still queued when the dialog ends
        // are left for the loop outside.
        if (rec == nullptr || rec->ended)
            break;
        MSG m;
        if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) {
            if (m.message == WM_TIMER && TimersAloneTooLong()) {
                // Only timers have run for a long virtual while: nobody is there.
                Stall(dialog);
                continue;
            }
            if (m.message == WM_QUIT) {
                // The quit stays for the loop outside this one.
                PostQuitMessage(static_cast<INT>(m.wParam));
                break;
            }
            // Only messages that IsDialogMessageW turns down are dispatched here; the others it
            // has already handled.
            if (IsDialogMessageW(dialog, &m) == FALSE) {
                TranslateMessage(&m);
                DispatchMessageW(&m);
            }
            continue;
        }
        // The queue is empty: the owner is told that its dialog is idle, as Windows does.
        if (rec->owner != nullptr) {
            SendMessageW(rec->owner, WM_ENTERIDLE, 0, reinterpret_cast<LPARAM>(dialog));
        }
        // A true answer sends the loop back to the queue; otherwise the dialog is cancelled by
        // Stall.
        if (ScriptIdle())
            continue;
        Stall(dialog);
    }
    tModal.pop_back();
    auto* rec = Find(dialog);
    return rec != nullptr ? rec->endResult : -1;
}

LRESULT DialogClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefDlgProcW(window, message, wParam, lParam);
}

// Creates the dialog, disables the owner while the loop runs, then restores the owner and destroys
// the dialog. It returns -1 when the dialog could not be created.
INT_PTR RunModal(HINSTANCE instance, const DialogSpec& spec, HWND owner, DLGPROC proc,
                 LPARAM param) {
    // Works on a copy because a modal dialog must be a popup: left as a child, it would be
    // disabled along with its owner.
    DialogSpec modal = spec;
    modal.style &= ~WS_CHILD;
    modal.style |= WS_POPUP;
    // The top-level window is used, since disabling it also blocks the controls inside it.
    HWND ownerTop = owner != nullptr ? GetAncestor(owner, GA_ROOT) : nullptr;
    HWND dialog = CreateFromSpec(instance, modal, ownerTop, proc, param);
    if (dialog == nullptr)
        return -1;
    // Remembered so that an owner which was already disabled, for example by an outer dialog, is
    // not enabled on the way out.
    bool ownerWasEnabled = ownerTop != nullptr && IsWindowEnabled(ownerTop) != FALSE;
    // The dialog procedure may call EndDialog during WM_INITDIALOG. The loop is then skipped and
    // the stored result is used.
    if (!Find(dialog)->ended) {
        ShowWindow(dialog, SW_SHOWNORMAL);
        if (ownerWasEnabled)
            EnableWindow(ownerTop, FALSE);
        SetActiveWindow(dialog);
    }
    INT_PTR result = Find(dialog)->ended ? Find(dialog)->endResult : RunModalLoop(dialog);
    if (auto* rec = Find(dialog))
        result = rec->endResult;
    // The owner has to be enabled before the dialog is destroyed. Windows will not activate a
    // disabled window, so the activation could otherwise go to another program.
    if (ownerWasEnabled && Find(ownerTop) != nullptr)
        EnableWindow(ownerTop, TRUE);
    if (Find(dialog) != nullptr)
        DestroyWindow(dialog);
    if (ownerTop != nullptr && Find(ownerTop) != nullptr)
        SetActiveWindow(ownerTop);
    return result;
}

} // namespace zelp::platform::win

using namespace zelp::platform;
using namespace zelp::platform::win;

extern "C" {

// The caller must pass a complete template, as no length comes with it. A null or unreadable one
// gives -1 with ERROR_INVALID_PARAMETER.
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialog, HWND owner,
                                DLGPROC proc, LPARAM param) {
    DialogSpec spec;
    std::string why;
    // Windows reads an in-memory template up to the end its own layout gives.
    if (dialog == nullptr ||
        !ReadDialogTemplate(reinterpret_cast<const BYTE*>(dialog), SIZE_MAX, spec, &why)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    return RunModal(instance, spec, owner, proc, param);
}

// Returns as soon as the dialog is built, so the caller's own loop has to pass messages to
// IsDialogMessageW. The style is kept as given, so this dialog may be a child and stays hidden
// without WS_VISIBLE.
HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialog, HWND owner,
                                DLGPROC proc, LPARAM param) {
    DialogSpec spec;
    std::string why;
    if (dialog == nullptr ||
        !ReadDialogTemplate(reinterpret_cast<const BYTE*>(dialog), SIZE_MAX, spec, &why)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateFromSpec(instance, spec, owner, proc, param);
}

// Only records the answer; it destroys nothing. For a modal dialog RunModal does that after the
// loop ends, while a modeless one stays on the screen until its owner destroys it. A second call
// replaces the result.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    auto* rec = Checked(dialog);
    if (rec == nullptr)
        return FALSE;
    rec->ended = true;
    rec->endResult = result;
    // A modal dialog disappears at once; its loop ends when it next looks.
    if (std::find(tModal.begin(), tModal.end(), dialog) != tModal.end())
        ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

// Lets the dialog procedure see each message first. A nonzero return means it was handled, and
// only a zero return leads to the defaults below.
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWLP_DLGPROC));
    INT_PTR r = proc != nullptr ? proc(dialog, message, wParam, lParam) : 0;
    // Looked up after the call, because the dialog procedure may have destroyed the window.
    auto* rec = Find(dialog);
    if (rec == nullptr)
        return r;
    if (r != 0)
        return ReturnsDirectly(message) ? r : GetWindowLongPtrW(dialog, DWLP_MSGRESULT);
    switch (message) {
    case WM_INITDIALOG:
        return 0;
    // Closing is turned into the cancel command and destroys nothing itself. A disabled cancel
    // button blocks it; with no such button the command is still sent, with a null control.
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        if (cancel == nullptr || IsWindowEnabled(cancel) != FALSE) {
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(cancel));
        }
        return 0;
    }
    // The dialog passes the focus on to the control that last had it, if that is still its child,
    // or else to the first tab stop.
    case WM_SETFOCUS: {
        HWND target = rec->lastFocus != nullptr && IsChild(dialog, rec->lastFocus)
                          ? rec->lastFocus
                          : FirstTabStop(dialog);
        if (target != nullptr)
            SetFocus(target);
        return 0;
    }
    case WM_KILLFOCUS: {
        // For this message wParam is the window that gains the focus. It is remembered only when
        // it lies inside the dialog.
        HWND focus = reinterpret_cast<HWND>(wParam);
        if (focus != nullptr && IsChild(dialog, focus))
            rec->lastFocus = focus;
        return 0;
    }
    case WM_NEXTDLGCTL: {
        // A nonzero low word means that wParam is the control itself; otherwise wParam is a
        // direction, and nonzero means the previous tab stop.
        HWND target = LOWORD(lParam) != 0 ? reinterpret_cast<HWND>(wParam)
                                          : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
        if (target != nullptr)
            SetFocus(target);
        return 0;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return 0;
    case WM_ERASEBKGND:
        EraseDialog(dialog, reinterpret_cast<HDC>(wParam));
        return 1;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(rec->font);
    default:
        return DefWindowProcW(dialog, message, wParam, lParam);
    }
}

// TRUE means the message has been dealt with, and the caller must not dispatch it again. Messages
// for the dialog that are not special keys are therefore dispatched here as well.
BOOL IsDialogMessageW(HWND dialog, MSG* msg) {
    if (msg == nullptr || Find(dialog) == nullptr)
        return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))
        return FALSE;
    if (msg->message == WM_KEYDOWN) {
        // The control is asked first which keys it wants, so that a multi-line edit, for instance,
        // can keep Tab or Enter for itself.
        LRESULT code =
            SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
        if ((code & DLGC_WANTALLKEYS) != 0)
            return FALSE;
        switch (msg->wParam) {
        case VK_TAB:
            if ((code & DLGC_WANTTAB) != 0)
                return FALSE;
            if (HWND next =
                    GetNextDlgTabItem(dialog, GetFocus(), (GetKeyState(VK_SHIFT) & 0x8000) != 0)) {
                SetFocus(next);
                // A text control entered with the Tab key has all its text selected.
                if (IsWindow(next) &&
                    (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0) {
                    SendMessageW(next, EM_SETSEL, 0, -1);
                }
            }
            return TRUE;
        case VK_RETURN: {
            HWND def = DefaultButton(dialog);
            // Without a default button the command is IDOK with a null control. When the default
            // button is disabled nothing is sent, but the key is still used up.
            WORD id = def != nullptr ? static_cast<WORD>(GetDlgCtrlID(def)) : IDOK;
            if (def == nullptr || IsWindowEnabled(def) != FALSE) {
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                             reinterpret_cast<LPARAM>(def));
            }
            return TRUE;
        }
        case VK_ESCAPE: {
            HWND cancel = GetDlgItem(dialog, IDCANCEL);
            if (cancel == nullptr || IsWindowEnabled(cancel) != FALSE) {
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                             reinterpret_cast<LPARAM>(cancel));
            }
            return TRUE;
        }
        default:
            break;
        }
    }
    // The character that follows a handled Enter, Escape or Tab is dropped here unless the control
    // asks for characters. The comparison works because these characters have the same codes as
    // their keys.
    if (msg->message == WM_CHAR &&
        (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE || msg->wParam == VK_TAB)) {
        LRESULT code =
            SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
        if ((code & (DLGC_WANTALLKEYS | DLGC_WANTCHARS)) == 0)
            return TRUE;
    }
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return TRUE;
}

LRESULT SendDlgItemMessageW(HWND dialog, INT id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    return control != nullptr ? SendMessageW(control, message, wParam, lParam) : 0;
}

BOOL SetDlgItemTextW(HWND dialog, INT id, LPCWSTR text) {
    HWND control = GetDlgItem(dialog, id);
    return control != nullptr ? SetWindowTextW(control, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, INT id, LPWSTR buffer, INT size) {
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) {
        // Leaves an empty string when the control is missing, which GetDlgItemInt relies on when
        // it reads its buffer.
        if (buffer != nullptr && size > 0)
            buffer[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(control, buffer, size));
}

BOOL SetDlgItemInt(HWND dialog, INT id, UINT value, BOOL isSigned) {
    // The same bits give different text: 0xFFFFFFFF is written as "-1" when signed and as
    // "4294967295" otherwise.
    std::string text =
        isSigned != FALSE ? std::to_string(static_cast<INT>(value)) : std::to_string(value);
    return SetDlgItemTextW(dialog, id, Utf16(text).c_str());
}

// Accepts spaces, a minus sign if signed, digits and more spaces: " 42 " gives 42, while "12a"
// fails. A failure returns 0, so only ok tells it from a real zero; ok is cleared at the start so
// that every early return reports failure.
UINT GetDlgItemInt(HWND dialog, INT id, BOOL* ok, BOOL isSigned) {
    if (ok != nullptr)
        *ok = FALSE;
    WCHAR buffer[64];
    GetDlgItemTextW(dialog, id, buffer, 64);
    std::u16string text(buffer);
    size_t i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (isSigned != FALSE && i < text.size() && text[i] == u'-') {
        negative = true;
        ++i;
    }
    if (i >= text.size() || text[i] < u'0' || text[i] > u'9')
        return 0;
    std::int64_t v = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        v = v * 10 + (text[i] - u'0');
        // Checking after each digit keeps the 64-bit sum far from overflow, however long the text
        // is. "4294967296" is refused here.
        if (v > 0xFFFFFFFFll)
            return 0;
    }
    while (i < text.size() && text[i] == u' ')
        ++i;
    if (i != text.size())
        return 0;
    if (negative)
        v = -v;
    // Applied after the sign, so "-2147483648" is accepted and "2147483648" is not.
    if (isSigned != FALSE && (v > INT32_MAX || v < INT32_MIN))
        return 0;
    if (ok != nullptr)
        *ok = TRUE;
    return static_cast<UINT>(v);
}

BOOL CheckDlgButton(HWND dialog, INT id, UINT check) {
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr)
        return FALSE;
    SendMessageW(control, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, INT id) {
    HWND control = GetDlgItem(dialog, id);
    return control != nullptr ? static_cast<UINT>(SendMessageW(control, BM_GETCHECK, 0, 0)) : 0;
}

// Goes through every id from first to last, skipping those without a control. If check lies
// outside the range, all the buttons are cleared.
BOOL CheckRadioButton(HWND dialog, INT first, INT last, INT check) {
    for (INT id = first; id <= last; ++id) {
        if (HWND control = GetDlgItem(dialog, id)) {
            SendMessageW(control, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }
    return TRUE;
}

// Wraps at both ends: with stops A, B and C, next after C is A and previous before A is C. A
// control that is not itself a usable stop leads to the first one, or to the last when going
// backwards.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    auto children = ChildrenOf(dialog);
    std::vector<HWND> stops;
    for (HWND c : children) {
        auto* r = Find(c);
        if (r != nullptr && (r->style & WS_TABSTOP) != 0 && (r->style & WS_VISIBLE) != 0 &&
            (r->style & WS_DISABLED) == 0) {
            stops.push_back(c);
        }
    }
    if (stops.empty())
        return nullptr;
    auto it = std::find(stops.begin(), stops.end(), control);
    if (it == stops.end())
        return previous != FALSE ? stops.back() : stops.front();
    if (previous != FALSE)
        return it == stops.begin() ? stops.back() : *(it - 1);
    return it + 1 == stops.end() ? stops.front() : *(it + 1);
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    // Unlike the tab order, this does not skip hidden or disabled controls. With children G1, b,
    // c, G2, where G1 and G2 have WS_GROUP, next after c is G1 and previous before G1 is c.
    auto children = ChildrenOf(dialog);
    auto it = std::find(children.begin(), children.end(), control);
    if (it == children.end())
        return nullptr;
    // The group runs from a WS_GROUP control up to the next one.
    auto start = it;
    while (start != children.begin() && (Find(*start)->style & WS_GROUP) == 0)
        --start;
    // Starts one past the control, so that its own WS_GROUP does not end the group at once.
    auto end = it + 1;
    while (end != children.end() && (Find(*end)->style & WS_GROUP) == 0)
        ++end;
    if (previous != FALSE)
        return it == start ? *(end - 1) : *(it - 1);
    return it + 1 == end ? *start : *(it + 1);
}

// Converts in place with the same scale as CreateFromSpec, so that positions worked out by a
// program match the controls: right = 100 becomes 150 and bottom = 40 becomes 65.
BOOL MapDialogRect(HWND dialog, RECT* rect) {
    if (Checked(dialog) == nullptr || rect == nullptr)
        return FALSE;
    rect->left = MulDiv(rect->left, kBaseX, 4);
    rect->right = MulDiv(rect->right, kBaseX, 4);
    rect->top = MulDiv(rect->top, kBaseY, 8);
    rect->bottom = MulDiv(rect->bottom, kBaseY, 8);
    return TRUE;
}

LONG GetDialogBaseUnits() {
    // The width goes in the low word and the height in the high word, giving 0x00100008. These are
    // not the 6 by 13 units that MapDialogRect uses.
    return MAKELPARAM(8, 16) & 0xFFFFFFFF;
}

} // extern "C"
