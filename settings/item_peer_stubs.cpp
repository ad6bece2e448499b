// Stand-ins for the functions of modules that are not part of the library
// yet, with the answer the library gets in their absence.  Each one goes
// when its module arrives.
#include "settings/item_peer_stubs.h"

#include "settings/item_access.h"
#include "settings/predicates_model.h"

namespace {

constexpr DWORD kPrintQualityItem = 14;
constexpr DWORD kYResolutionItem = 17;
constexpr DWORD kResolutionWItem = 38;
constexpr DWORD kResolutionHItem = 39;

// Runs the writes on the given block (the context's own when null).
template <typename Work> void OnBlock(SettingsBlock* block, SettingContext* ctx, Work work) {
    if (ctx == nullptr) {
        return;
    }
    SettingsBlock* own = ctx->settings;
    if (block != nullptr) {
        ctx->settings = block;
    }
    work();
    ctx->settings = own;
}

} // namespace

void StgSyncQualityFromResolution(SettingsBlock* block, SettingContext* ctx) {
    OnBlock(block, ctx, [&] {
        const LONG_PTR r = StgGetItem(ctx, kResolutionWItem);
        StgSetItem(ctx, kResolutionHItem, r);
        StgSetItem(ctx, kPrintQualityItem, r);
        StgSetItem(ctx, kYResolutionItem, r);
    });
}

void StgSyncResolutionFromQuality(SettingsBlock* block, SettingContext* ctx) {
    OnBlock(block, ctx, [&] {
        const LONG_PTR q = StgGetItem(ctx, kPrintQualityItem);
        StgSetItem(ctx, kYResolutionItem, q);
        StgSetItem(ctx, kResolutionWItem, q);
        StgSetItem(ctx, kResolutionHItem, q);
        StgSetBalanceMacroForResolution(static_cast<DWORD>(q), ctx);
    });
}

// Least form: the source geometry keeps its values.
void StgSetSourceGeometryFromPublic(SettingsBlock*, SettingContext*) {}
