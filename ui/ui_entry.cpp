// The library entry of the printer-interface library.
#include "ui/ui_entry.h"
#include "context/library.h"
#include "platform/kernel/dllmain.h"
#include "platform/kernel/module.h"

#include <atomic>
#include <cstdlib>

namespace {
HINSTANCE moduleHandle = nullptr;
// Set when the process ends.  The handler registered at attach runs when
// the process exits, before the libraries' unload hooks; when the library
// is unloaded on its own, the unload hook runs first.  At process end the
// library frees nothing (as on Windows, where the detach at process
// termination leaves the process's state alone): what it would free may
// already be gone.
std::atomic<bool> processEnding{false};
void MarkProcessEnding() {
    processEnding.store(true);
}
} // namespace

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
        std::atexit(MarkProcessEnding);
        zelp::settings::ProcessAttach();
    } else if (reason == DLL_PROCESS_DETACH && !processEnding.load()) {
        zelp::settings::ProcessDetach();
    }
    return TRUE;
}
