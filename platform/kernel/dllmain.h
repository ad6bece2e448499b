// Load and unload hooks of a driver library: the platform's loader contract
// (DllMain with process attach and detach) on ELF constructors.
#pragma once

#include "platform/kernel/types.h"

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

// Place once in each driver library, after its DllMain is declared.
#define ZELP_DLLMAIN_HOOKS()                                                                       \
    namespace {                                                                                    \
    __attribute__((constructor)) void ZelpLibraryLoad() {                                          \
        DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr);                                             \
    }                                                                                              \
    __attribute__((destructor)) void ZelpLibraryUnload() {                                         \
        DllMain(nullptr, DLL_PROCESS_DETACH, nullptr);                                             \
    }                                                                                              \
    }
