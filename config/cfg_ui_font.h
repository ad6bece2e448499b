// The default interface font of the dialogs and previews.
#pragma once

#include "settings/setting_context.h"

// Copies the default interface font name into the buffer (at least 32
// characters): "Arial", or the Japanese Gothic face when the resource
// library's language letters are "jp".
void CfgGetDefaultUiFontName(SettingContext* ctx, WCHAR* buffer);
