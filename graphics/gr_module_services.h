// Feature-module services the graphics library calls (window-free ones).
#pragma once

#include "modules/chapter_list.h"
#include "settings/setting_context.h"
#include "settings/settings_history.h"

// Keeps the file-name offset of the last chosen path and returns it.
INT FmSetChosenFileNameOffset(INT offset);
