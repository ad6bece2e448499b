// The display as windows see it: the work area beside the task bar, and
// finding top-level windows (the task bar among them).  The screen's size,
// the task bar's height and the system colours are machine facts.
#pragma once

#include "platform/user/window.h"

#include <string>

#define SPI_GETWORKAREA 0x0030u

namespace zelp::platform {

// Installs the small stand-ins of "uxtheme.dll" (themes of "Tab" and
// "Window", always active) and of "comctl32.dll" (DllGetVersion answers
// 6.0) into the machine root's System32, for a machine with visual styles.
ZELP_PLATFORM_API bool InstallVisualStyleStandIns(const std::string& root, std::string* why);

} // namespace zelp::platform

extern "C" {

// SPI_GETWORKAREA: the screen without the task bar, in the RECT at pv.
ZELP_PLATFORM_API BOOL SystemParametersInfoW(UINT action, UINT param, void* pv, UINT winIni);
// The first top-level window of that class and caption (either may be
// null).  The task bar ("Shell_TrayWnd") is made when first looked for on
// a machine that has one.
ZELP_PLATFORM_API HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);

} // extern "C"
