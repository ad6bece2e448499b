#include "platform/dllmain.h"
#include "settings/library.h"

ZELP_EXPORT BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        zelp::settings::ProcessAttach();
    } else if (reason == DLL_PROCESS_DETACH) {
        zelp::settings::ProcessDetach();
    }
    return TRUE;
}

ZELP_DLLMAIN_HOOKS()
