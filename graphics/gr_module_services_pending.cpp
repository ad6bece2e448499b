// The feature-module services the graphics library and the window-free
// settings code call, in their least forms until the feature modules are
// built: no server pull, no module message hooks, no control images or
// labels.
// The chosen file-name offset is complete; the services shared with the
// interface are in settings/fm_services_pending.cpp.
#include "graphics/gr_module_services.h"

#include "description/desc_memory.h"
#include "settings/context_open.h"

#include <atomic>
#include <cstring>

namespace {
std::atomic<INT> chosenFileNameOffset{0};
}

BOOL FmPullServerConfigIfEnabled(DWORD, LONG_PTR, SettingContext*) {
    return FALSE;
}

INT FmSetChosenFileNameOffset(INT offset) {
    chosenFileNameOffset = offset;
    return offset;
}

WORD FmGetControlImageId(const ControlRecord*, WORD) {
    return 0;
}

BOOL FmRunModuleMessageHooks(SettingContext*, PageRecord*, ControlRecord*, UINT, WPARAM, LPARAM) {
    return FALSE;
}
