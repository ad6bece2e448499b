// Calls of the paper queries into the item validation and the custom-size
// list of the configuration store.  Until those modules are linked, the
// stand-ins in node_queries_peer_stubs.cpp answer: every value allowed and
// the fixed slot of each custom paper code.  Tests replace an answer
// through DscNodeQueryPeerHooks().
#pragma once

// The slot table and the capture of a user-defined size into it.
#include "config/cfg_free_sizes.h"
#include "settings/setting_context.h"

// 1 allowed (or allowed but hidden), 0 refused, 2 no description link,
// 3 no node: the check of a value without repairing it.
INT StgIsItemValueAllowed(DWORD item, LONG_PTR value, SettingContext* ctx);
// The custom-size slot of a paper code (384 to 393: 0 to 9, 256: 10,
// 448: 11), 0 for any other code.
DWORD CfgGetFreeSizeSlot(DWORD paperCode, SettingContext* ctx);
// The width and length (1/1200 inch) of a slot of the work area's table.
BOOL CfgGetFreeSizeSlotSize(SettingContext* ctx, DWORD slot, LONG* width, LONG* length);

struct DscNodeQueryPeerHooks {
    INT (*itemValueAllowed)(DWORD item, LONG_PTR value, SettingContext* ctx);
    BOOL (*freeSizeSlotSize)(SettingContext* ctx, DWORD slot, LONG* width, LONG* length);
};
DscNodeQueryPeerHooks& DscNodeQueryPeers();
