// The install-record comparison and the install-state synchronisation of
// the first-use check, as the server-configuration merge calls them; a
// stand-in until the first-use check is part of the build
// (inst_first_use_pending.cpp).
#pragma once

#include "platform/types.h"

// 0 only when memory runs out; *state 0 the records match, 1 no per-user
// driver ini yet, 2 to 4 an upgrade is due.
BOOL InstGetInstallRecordState(HANDLE printer, WORD* state);
// 1 to go on, 0 on failure.
BOOL InstSyncInstallStateEx(HANDLE printer, DWORD flags, void* printerInfo);
