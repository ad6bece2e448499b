// Loading and storing the device configuration of a context.
#include "config/cfg_device_config.h"

#include "config/cfg_font_lists.h"
#include "config/cfg_stored_items.h"
#include "config/cfg_user_code.h"
#include "platform/kernel/machine.h"
#include "settings/neighbour_services.h"
#include "settings/private_fields.h"

// Moves device settings between a printer's stored data and a context. Loading takes the stored
// items, font lists and user code first and lays a valid device cache over them last; saving and
// set-up write the area 2 items, then the fonts.
BOOL CfgLoadStoredItemClasses(HANDLE printer, INT which, SettingContext* ctx) {
    switch (which) {
    case -1:
        CfgLoadStoredItemClass(printer, ctx, kStoredAllAreas, kStoredReadNormal);
        CfgLoadFontLists(printer, ctx);
        break;
    case 1:
        CfgLoadStoredItemClass(printer, ctx, 3, kStoredReadNormal);
        CfgLoadStoredItemClass(printer, ctx, 1, kStoredReadNormal);
        break;
    case 2:
        CfgLoadStoredItemClass(printer, ctx, 2, kStoredReadNormal);
        CfgLoadFontLists(printer, ctx);
        break;
    default:
        break;
    }
    return TRUE;
}

BOOL CfgLoadDeviceConfig(SettingContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr) {
        return TRUE;
    }
    CfgLoadStoredItemClasses(ctx->printer, -1, ctx);
    CfgLoadUserCodeForContext(ctx);
    if (StgGetEnv(ctx, EnvField::ServerClientMode) == 1 || !InstIsDeviceCacheValid(ctx)) {
        return TRUE;
    }
    InstLoadDeviceCache(ctx);
    // The probe reads BidiFlag and writes the same value back, so it fails where the flag is
    // missing or cannot be written. The cache section then stays for a later load.
    if (InstCanStoreBidiInPrinterData(ctx)) {
        CfgWriteStoredItems(ctx->printer, ctx, 2, kStoredWriteForce | kStoredWriteDeviceItems);
        InstClearDeviceCache(ctx);
    }
    return TRUE;
}

BOOL CfgSaveDeviceItemsAndFonts(HANDLE printer, SettingContext* ctx) {
    const BOOL stored = CfgWriteStoredItems(printer, ctx, 2, 0);
    // Read before the font lists are saved, since calls made there may replace the thread's last
    // error.
    const DWORD why = GetLastError();
    CfgSaveChangedFontLists(printer, ctx);
    if (!stored) {
        SetLastError(why); // the reason the items were not stored, for the caller to tell
    }
    return stored;
}

// The result is fixed at 1: neither write's outcome reaches the caller.
BOOL CfgInitDeviceItemsAndFonts(HANDLE printer, SettingContext* ctx) {
    CfgWriteStoredItems(printer, ctx, 2, 0);
    CfgWriteDescriptionFonts(printer, ctx);
    return TRUE;
}
