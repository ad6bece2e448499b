// The driver's entry points as the host calls them, playing the graphics
// engine: their types, the engine version it announces and the cast from
// the addresses the driver hands back.
#pragma once

#include "platform/gdi/gdi_types.h"

namespace zelp::host {

using PfnEnableDriver = BOOL (*)(ULONG, ULONG, DRVENABLEDATA*);
using PfnEnablePdev = DHPDEV (*)(DEVMODEW*, LPWSTR, ULONG, HSURF*, ULONG, ULONG*, ULONG, DEVINFO*,
                                 HDEV, LPWSTR, HANDLE);
using PfnCompletePdev = void (*)(DHPDEV, HDEV);
using PfnDisablePdev = void (*)(DHPDEV);

inline constexpr ULONG kEngineVersion = 0x30101;
// The pattern brushes the engine hands DrvEnablePDEV.
inline constexpr ULONG kPatternHandles = 6;

// A hook's address as the function type it is called by.
template <class F> F As(PFN p) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(p));
}

} // namespace zelp::host
