// The companion tests of the machine registry, ahead of the rest of the
// set-up values they belong with.
#pragma once

#include "settings/setting_context.h"

// Companion kinds: 2 the job-binding application, 8 the job-merging one.
constexpr DWORD kCfgCompanionJobBinding = 2;
constexpr DWORD kCfgCompanionJobMerging = 8;

// 1 when the companion's DWORD under the machine's "Software\KAVOL\ToolBundle"
// key reads and is nonzero; any other kind gives 0.
BOOL CfgIsCompanionInstalled(DWORD kind, SettingContext* ctx);
