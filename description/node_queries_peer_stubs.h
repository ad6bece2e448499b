// Calls of the paper queries into the item validation and the custom-size
// list of the configuration store.  Until the custom-size list is linked,
// the stand-ins in node_queries_peer_stubs.cpp answer the fixed slot of
// each custom paper code.  Tests replace an answer through
// DscNodeQueryPeerHooks(), the validation's answer (StgIsItemValueAllowed)
// too.
#pragma once

// The slot table and the capture of a user-defined size into it.
#include "config/cfg_free_sizes.h"
#include "settings/item_validate.h"
#include "settings/setting_context.h"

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
