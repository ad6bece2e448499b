// The child-window procedure workaround.
#include "config/cfg_window_workaround.h"

namespace {

// The application's main window classes.
constexpr const WCHAR* kSubclassingApplications[] = {u"CorelDRAW 8.0", u"CorelDRAW 9.0"};
constexpr int kClassNameChars = 48;

bool SubclassingApplicationRuns() {
    for (const WCHAR* name : kSubclassingApplications) {
        if (FindWindowW(name, nullptr) != nullptr) {
            return true;
        }
    }
    return false;
}

} // namespace

void CfgRestoreChildWindowProcs(SettingContext*, HWND window) {
    if (window == nullptr || !SubclassingApplicationRuns()) {
        return;
    }
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        WCHAR name[kClassNameChars]{};
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        if (GetClassNameW(child, name, kClassNameChars) > 0 &&
            GetClassInfoExW(nullptr, name, &wc) != 0) {
            SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(wc.lpfnWndProc));
        }
    }
}
