// Steps of the context open and release whose owners are not part of the
// library yet.  Each answers the least that lets a context open and goes
// when its owner arrives:
//   CfgLoadDeviceConfig, CfgFreeFontLists - device configuration and font lists
//     (until then the device configuration is the stored items of every area);
//   CfgLoadJobItemsFromPrinterData, CfgPushJobControlValues - the job-control client.
#include "config/cfg_stored_items.h"
#include "settings/context_open.h"
#include "settings/context_steps.h"
#include "settings/item_access.h"

BOOL CfgLoadDeviceConfig(SettingContext* ctx) {
    if (ctx == nullptr) {
        return TRUE;
    }
    return CfgLoadStoredItemClass(ctx->printer, ctx, kStoredAllAreas, kStoredReadNormal);
}

BOOL CfgFreeFontLists(SettingContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr) {
        return TRUE;
    }
    static constexpr DWORD kLists[][2] = {
        {10004, kFontTableItem}, {10006, kDeviceFontItem}, {10008, kOptionFontItem}};
    for (const auto& list : kLists) {
        void* block = reinterpret_cast<void*>(StgGetItem(ctx, list[1]));
        StgFreeItemBlock(ctx, block);
        StgSetItem(ctx, list[0], 0);
        StgSetItem(ctx, list[1], 0);
    }
    return TRUE;
}

BOOL CfgLoadJobItemsFromPrinterData(SettingContext*, DWORD) {
    return FALSE;
}

DWORD CfgPushJobControlValues(SettingContext*, DWORD) {
    return 0;
}
