#include "description/node_queries_peer_stubs.h"

DscNodeQueryPeerHooks& DscNodeQueryPeers() {
    static DscNodeQueryPeerHooks hooks{};
    return hooks;
}

BOOL CfgGetFreeSizeSlotSize(SettingContext* ctx, DWORD slot, LONG* width, LONG* length) {
    if (DscNodeQueryPeers().freeSizeSlotSize != nullptr) {
        return DscNodeQueryPeers().freeSizeSlotSize(ctx, slot, width, length);
    }
    const FreeSizeSlot* record = CfgGetFreeSizeSlotRecord(ctx, slot);
    if (record == nullptr) {
        return FALSE;
    }
    if (width != nullptr) {
        *width = record->width;
    }
    if (length != nullptr) {
        *length = record->length;
    }
    return TRUE;
}
