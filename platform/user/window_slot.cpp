// What a window keeps for its callers: its slots (the window longs), its
// class name, its text and its properties.
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/user/window_internal.h"

#include <algorithm>
#include <cstring>

using namespace zelp::platform::win;

extern "C" {

// Zero is both a possible stored value and the failure result; a bad handle or index also sets the
// last error.
LONG_PTR GetWindowLongPtrW(HWND window, INT index) {
    auto* rec = Checked(window);
    if (rec == nullptr)
        return 0;
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(rec->proc);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(rec->instance);
    case GWLP_HWNDPARENT:
        // A child reports its parent and a window without one its owner.
        return reinterpret_cast<LONG_PTR>(rec->parent ? rec->parent : rec->owner);
    case GWLP_ID:
        return rec->id;
    case GWL_STYLE:
        // The cast to LONG comes first, so the sign is extended: a style of 0x80000000 comes back
        // as -2147483648.
        return static_cast<LONG>(rec->style);
    case GWL_EXSTYLE:
        return static_cast<LONG>(rec->exStyle);
    case GWLP_USERDATA:
        return rec->userData;
    default:
        break;
    }
    // The sign is tested before the cast because -1 would become the largest size_t and wrap to a
    // small sum that passes. The whole LONG_PTR must fit: with 48 extra bytes and 8-byte slots the
    // last valid index is 40.
    if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > rec->extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    LONG_PTR v = 0;
    // Copied by bytes because the index need not be aligned for a LONG_PTR.
    std::memcpy(&v, rec->extra.data() + index, sizeof v);
    return v;
}

LONG_PTR SetWindowLongPtrW(HWND window, INT index, LONG_PTR value) {
    auto* rec = Checked(window);
    if (rec == nullptr)
        return 0;
    // Read before anything is written, as the old value is what the caller gets back. Subclassing
    // code depends on it to chain to the previous procedure.
    LONG_PTR old = GetWindowLongPtrW(window, index);
    switch (index) {
    case GWLP_WNDPROC:
        // A null procedure is ignored, so the window keeps the one it has.
        if (value != 0)
            rec->proc = reinterpret_cast<WNDPROC>(value);
        return old;
    case GWLP_HINSTANCE:
        rec->instance = reinterpret_cast<HINSTANCE>(value);
        return old;
    case GWLP_HWNDPARENT:
        // Writes the owner and leaves the parent and the child lists alone; SetParent changes
        // those.
        rec->owner = reinterpret_cast<HWND>(value);
        return old;
    case GWLP_ID:
        rec->id = value;
        return old;
    case GWL_STYLE:
        // Just the field changes: no message is sent and nothing is redrawn here.
        rec->style = static_cast<DWORD>(value);
        return old;
    case GWL_EXSTYLE:
        rec->exStyle = static_cast<DWORD>(value);
        return old;
    case GWLP_USERDATA:
        rec->userData = value;
        return old;
    default:
        break;
    }
    if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > rec->extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    std::memcpy(rec->extra.data() + index, &value, sizeof value);
    return old;
}

LONG GetWindowLongW(HWND window, INT index) {
    return static_cast<LONG>(GetWindowLongPtrW(window, index));
}

LONG SetWindowLongW(HWND window, INT index, LONG value) {
    return static_cast<LONG>(SetWindowLongPtrW(window, index, value));
}

// size counts the terminator. "Button" into a buffer of 5 gives "Butt" and returns 4.
INT GetClassNameW(HWND window, LPWSTR buffer, INT size) {
    auto* rec = Checked(window);
    if (rec == nullptr || buffer == nullptr || size <= 0)
        return 0;
    size_t n = std::min(rec->className.size(), static_cast<size_t>(size - 1));
    std::copy_n(rec->className.data(), n, buffer);
    buffer[n] = 0;
    return static_cast<INT>(n);
}

// The text goes through the window procedure, so a control or a subclass can handle it in its own
// way. Null is sent as an empty string.
BOOL SetWindowTextW(HWND window, LPCWSTR text) {
    if (Checked(window) == nullptr)
        return FALSE;
    return static_cast<BOOL>(SendMessageW(window, WM_SETTEXT, 0,
                                          reinterpret_cast<LPARAM>(text != nullptr ? text : u"")));
}

INT GetWindowTextW(HWND window, LPWSTR buffer, INT size) {
    // Cleared before the handle is checked, so a caller that ignores the result still finds a
    // terminated string.
    if (buffer != nullptr && size > 0)
        buffer[0] = 0;
    if (Checked(window) == nullptr || buffer == nullptr || size <= 0)
        return 0;
    return static_cast<INT>(SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(size),
                                         reinterpret_cast<LPARAM>(buffer)));
}

INT GetWindowTextLengthW(HWND window) {
    if (Checked(window) == nullptr)
        return 0;
    return static_cast<INT>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
}

// ClassKey folds ASCII case, so "Data" and "data" name the same property, and setting it again
// replaces the handle.
BOOL SetPropW(HWND window, LPCWSTR name, HANDLE data) {
    auto* rec = Checked(window);
    if (rec == nullptr || name == nullptr)
        return FALSE;
    rec->props[ClassKey(name)] = data;
    return TRUE;
}

// Uses Find, so an unknown window leaves the last error alone. A property stored as null looks the
// same as a missing one.
HANDLE GetPropW(HWND window, LPCWSTR name) {
    auto* rec = Find(window);
    if (rec == nullptr || name == nullptr)
        return nullptr;
    auto it = rec->props.find(ClassKey(name));
    return it == rec->props.end() ? nullptr : it->second;
}

// Hands the stored handle back and drops the entry; whatever the handle refers to is not freed
// here.
HANDLE RemovePropW(HWND window, LPCWSTR name) {
    auto* rec = Find(window);
    if (rec == nullptr || name == nullptr)
        return nullptr;
    auto it = rec->props.find(ClassKey(name));
    if (it == rec->props.end())
        return nullptr;
    HANDLE h = it->second;
    rec->props.erase(it);
    return h;
}

} // extern "C"
