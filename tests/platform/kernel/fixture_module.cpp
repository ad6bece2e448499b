// A small library that the module tests install into a machine as a ".DLL".
#include "platform/kernel/module.h"
#include "platform/kernel/types.h"

namespace {
int gLoads = 0;
__attribute__((constructor)) void CountLoad() {
    ++gLoads;
}
} // namespace

ZELP_EXPORT int FixtureAdd(int a, int b) {
    return a + b;
}

ZELP_EXPORT int FixtureLoadCount() {
    return gLoads;
}

// The library's own file name as the platform reports it, found from an
// address inside the library (the way a driver finds its own module).
ZELP_EXPORT DWORD FixtureOwnPath(WCHAR* buffer, DWORD size) {
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&FixtureAdd), &self)) {
        return 0;
    }
    return GetModuleFileNameW(self, buffer, size);
}
