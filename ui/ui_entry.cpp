// The library entry of the printer-interface library.
#include "ui/ui_entry.h"
#include "platform/dllmain.h"
#include "platform/module.h"
#include "settings/library.h"

namespace {
HINSTANCE moduleHandle = nullptr;
}

HINSTANCE UiModuleHandle() {
    return moduleHandle;
}

BOOL UiOnDllMain(HINSTANCE module, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) {
        if (module == nullptr) {
            // The loader's hooks know no module: find it by an address inside.
            GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                   GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               reinterpret_cast<LPCWSTR>(&moduleHandle), &module);
        }
        moduleHandle = module;
        zelp::settings::ProcessAttach();
    } else if (reason == DLL_PROCESS_DETACH) {
        zelp::settings::ProcessDetach();
    }
    return TRUE;
}
