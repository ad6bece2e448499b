// Calls of the paper queries into the item validation and the custom-size
// list of the configuration store (the slot of a paper code comes from the
// custom-size list).  Tests replace an answer through
// DscNodeQueryPeerHooks(), the validation's answer (StgIsItemValueAllowed)
// too.
#pragma once

// The slot table and the capture of a user-defined size into it.
#include "config/cfg_custom_size_list.h"
#include "config/cfg_free_sizes.h"
#include "settings/item_validate.h"
#include "settings/setting_context.h"

// The width and length (1/1200 inch) of a slot of the work area's table.
BOOL CfgGetFreeSizeSlotSize(SettingContext* ctx, DWORD slot, LONG* width, LONG* length);

struct DscNodeQueryPeerHooks {
    INT (*itemValueAllowed)(DWORD item, LONG_PTR value, SettingContext* ctx);
    BOOL (*freeSizeSlotSize)(SettingContext* ctx, DWORD slot, LONG* width, LONG* length);
};
DscNodeQueryPeerHooks& DscNodeQueryPeers();
