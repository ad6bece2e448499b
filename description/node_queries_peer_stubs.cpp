#include "description/node_queries_peer_stubs.h"

DscNodeQueryPeerHooks& DscNodeQueryPeers() {
    static DscNodeQueryPeerHooks hooks{};
    return hooks;
}

DWORD CfgGetFreeSizeSlot(DWORD paperCode, SettingContext*) {
    if (paperCode >= 384 && paperCode <= 393) {
        return paperCode - 384;
    }
    if (paperCode == 256) {
        return 10;
    }
    if (paperCode == 448) {
        return 11;
    }
    return 0;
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
