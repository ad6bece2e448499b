// The paper queries' call into the item validation: tests replace its
// answer (StgIsItemValueAllowed) through DscNodeQueryPeers(); a null hook
// leaves the validation's own answer.
#pragma once

#include "settings/setting_context.h"

struct DscNodeQueryPeerHooks {
    INT (*itemValueAllowed)(DWORD item, LONG_PTR value, SettingContext* ctx);
};
DscNodeQueryPeerHooks& DscNodeQueryPeers();
