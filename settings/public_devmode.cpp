// The public device-mode fields the settings core itself keeps in step:
// dmFields and the syncs between the print quality, the resolution items
// and the media type.
#include "settings/public_devmode.h"

#include "settings/item_access.h"
#include "settings/predicates_model.h"
#include "settings/settings_block_scope.h"

namespace {

constexpr SettingItem kYResolutionItem = SettingItem::dmYResolution;
constexpr SettingItem kMediaItem = SettingItem::zdmMediaType;

} // namespace

void StgChangePublicFields(SettingContext* ctx, DWORD set, DWORD clear) {
    StgSetItem(ctx, kPublicFieldsItem,
               static_cast<LONG_PTR>(
                   (static_cast<DWORD>(StgGetItem(ctx, kPublicFieldsItem)) & ~clear) | set));
}

void StgSyncPublicMediaType(SettingsBlock* block, SettingContext* ctx) {
    if (ctx == nullptr) {
        return;
    }
    const StgBlockScope scope(ctx, block);
    StgSetItem(ctx, SettingItem::dmMediaType, StgGetItem(ctx, kMediaItem));
}

void StgSyncResolutionFromQuality(SettingsBlock* block, SettingContext* ctx) {
    if (ctx == nullptr) {
        return;
    }
    const StgBlockScope scope(ctx, block);
    const LONG_PTR q = StgGetItem(ctx, kPublicPrintQualityItem);
    StgSetItem(ctx, kYResolutionItem, q);
    StgSetItem(ctx, SettingItem::zdmDstResolutionW, q);
    StgSetItem(ctx, SettingItem::zdmDstResolutionH, q);
    StgSetBalanceMacroFromQuality(static_cast<DWORD>(q), ctx);
}

void StgSyncQualityFromResolution(SettingsBlock* block, SettingContext* ctx) {
    if (ctx == nullptr) {
        return;
    }
    const StgBlockScope scope(ctx, block);
    const LONG_PTR r = StgGetItem(ctx, SettingItem::zdmDstResolutionW);
    StgSetItem(ctx, SettingItem::zdmDstResolutionH, r);
    StgSetItem(ctx, kPublicPrintQualityItem, r);
    StgSetItem(ctx, kYResolutionItem, r);
}

void StgSetBalanceMacroFromQuality(DWORD quality, SettingContext* ctx) {
    StgSetBalanceMacroForResolution(quality, ctx);
}

void StgDefaultNothing() {}
