// The steps of other parts of the library that opening and freeing a
// context run.
#pragma once

#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "platform/spooler/spooler.h"
#include "settings/setting_context.h"

// --- Compiled description --------------------------------------------------

// --- Settings block (settings/settings_build.h) ----------------------------
// A new settings block for the load mode (the caller installs it), or null.
SettingsBlock* StgBuildSettingsBlock(SettingContext* ctx, INT mode);

// --- Device configuration, stored items and job control ---------------------
#include "config/cfg_device_config.h"
#include "config/cfg_font_lists.h"
#include "config/cfg_job_control.h"

// Printer information, paths and process locks come from the configuration
// store (config/cfg_printer_info.h, config/cfg_paths.h, config/cfg_locks.h).
