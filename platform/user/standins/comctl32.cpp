// The common controls' version entry as a machine with visual styles has
// it: DllGetVersion answers version 6.0.
#include "platform/kernel/types.h"

namespace {

struct DllVersionInfo {
    DWORD cbSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformID;
};
static_assert(sizeof(DllVersionInfo) == 20);

constexpr HRESULT kOk = 0;
constexpr HRESULT kInvalidArg = static_cast<HRESULT>(0x80070057u);

} // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetVersion(void* info) {
    auto* v = static_cast<DllVersionInfo*>(info);
    if (v == nullptr || v->cbSize < sizeof(DllVersionInfo))
        return kInvalidArg;
    v->dwMajorVersion = 6;
    v->dwMinorVersion = 0;
    v->dwBuildNumber = 7601;
    v->dwPlatformID = 2; // Windows NT
    return kOk;
}
