// The custom paper sizes' table kept current with the driver ini (the
// slots themselves: settings/free_size_slots.h).
#pragma once

#include "settings/free_size_slots.h"
#include "settings/setting_context.h"

// The pending change flag that marks the slot table as current; clearing it
// makes the next reload read the driver ini.
constexpr DWORD kCfgFreeSizesCurrent = 0x4000000;
// Fills the slot table and the slots' paper items from the driver ini once
// per change of the custom sizes (nothing while the flag is raised).
void CfgReloadFreeSizes(SettingContext* ctx);
