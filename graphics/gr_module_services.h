// Feature-module services the graphics library calls (window-free ones).
#pragma once

#include "modules/chapter_list.h"
#include "settings/fm_services.h"
#include "settings/setting_context.h"

// The server configuration pull behind a build switch; 0 when none ran.
BOOL FmPullServerConfigIfEnabled(DWORD switchNumber, LONG_PTR ignored, SettingContext* ctx);
// Keeps the file-name offset of the last chosen path and returns it.
INT FmSetChosenFileNameOffset(INT offset);
WORD FmGetControlImageId(const ControlRecord* control, WORD option);
// 1 when a module handled the message.
BOOL FmRunModuleMessageHooks(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                             UINT message, WPARAM wParam, LPARAM lParam);
