// A workaround for one graphics application that subclasses the controls
// of every dialog it can reach.
#pragma once

#include "platform/user/window.h"
#include "platform/user/window_paint.h"
#include "settings/setting_context.h"

// While a top-level window of that application exists, every child of the
// window gets its class's window procedure back; otherwise does nothing.
void CfgRestoreChildWindowProcs(SettingContext* ctx, HWND window);
