// Stand-in for the merge pipeline's run of every item's Transact rules,
// which the trial setting of the command table needs; it goes when the
// merge pipeline provides it.
#pragma once

#include "settings/setting_context.h"

// Runs the first Transact list of the node of every item of the context's
// item table that has one, in table order; the number of items.
INT StgRunAllTransacts(SettingContext* ctx);
