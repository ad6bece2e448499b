// Stand-ins of the feature modules' services that only the page engine
// calls, until their modules are built.
#include "ui/ui_feature_modules_pending.h"

#include <cstring>

#include "config/cfg_files.h"
#include "config/cfg_paths.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_stored_lists.h"
#include "platform/memory.h"
#include "platform/text.h"
#include "platform/window_paint.h"
#include "settings/neighbour_services.h"
#include "ui/ui_preview.h"

void CfgRestoreChildWindowProcs(SettingContext*, HWND window) {
    if (window == nullptr || (FindWindowW(u"CorelDRAW 8.0", nullptr) == nullptr &&
                              FindWindowW(u"CorelDRAW 9.0", nullptr) == nullptr)) {
        return;
    }
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        WCHAR name[256]{};
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        if (GetClassNameW(child, name, 256) > 0 && GetClassInfoExW(nullptr, name, &wc) != 0) {
            SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(wc.lpfnWndProc));
        }
    }
}

// The watermark module paints its previews onto the picture's paper.
void FmRaisePagePictureEvent(SettingContext* ctx, FmPagePictureArgs* event) {
    FmRaiseModuleEvent(ctx, kEventPagePicture, event);
}
