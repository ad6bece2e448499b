#include "platform/kernel/dllmain.h"
#include "context/library.h"
#include "description/host_library.h"
#include "graphics/gr_pdev.h"
#include "platform/kernel/module.h"

ZELP_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        grModule = static_cast<HMODULE>(instance);
        if (grModule == nullptr) {
            // The load hook passes no instance: the module is found from an
            // address inside it.
            GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                   GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               reinterpret_cast<LPCWSTR>(reinterpret_cast<const void*>(&DllMain)),
                               &grModule);
        }
        DscSetHostLibrary(kDscHostGraphics);
        zelp::settings::ProcessAttach();
    } else if (reason == DLL_PROCESS_DETACH) {
        zelp::settings::ProcessDetach();
        grModule = nullptr;
    }
    return TRUE;
}

ZELP_DLLMAIN_HOOKS()
