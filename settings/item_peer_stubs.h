// Functions of other modules that the item accessors call (see
// item_peer_stubs.cpp for the stand-ins used until those modules exist).
#pragma once

#include "settings/setting_context.h"

// 1 when the printed sheet is in landscape orientation (condition 819).
int DscCondPrintPaperOrient(SettingContext* ctx);
