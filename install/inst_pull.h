// The configuration pull from a print server, as the printer set-up sees it.
#pragma once

#include "settings/setting_context.h"

// 0 no pull possible, 1 already pulled, 2 pull pending.
INT InstGetServerPullState(SettingContext* ctx);
// 1 when the configuration is (or already was) pulled.
BOOL InstPullServerConfigFull(SettingContext* ctx);
// 1 when the server's saved information for this printer was cleared.
BOOL InstClearServerInformation(SettingContext* ctx);
