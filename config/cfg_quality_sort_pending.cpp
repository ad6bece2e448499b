// Stand-in for the sort-type test (see the header); it goes when the
// conditional option tables land.
#include "config/cfg_quality_sort_pending.h"

#include "description/desc_image.h"
#include "description/node_queries.h"
#include "settings/item_access.h"

namespace {
constexpr DWORD kSortTypeItem = 119;
}

BOOL CfgIsSortAvailable(SettingContext* ctx) {
    const ItemNode* node = DscFindItemNode(ctx, kSortTypeItem);
    if (node == nullptr) {
        return FALSE;
    }
    const ItemRecord* record = StgFindItem(ctx, kSortTypeItem);
    const DscNodeView view{reinterpret_cast<const BYTE*>(node)};
    for (DscOptionView o = view.options(); o; o = o.next()) {
        const auto option = static_cast<LONG_PTR>(static_cast<WORD>(o.value()));
        if (StgOptionToRaw(ctx, record, option) != 0) {
            return TRUE;
        }
    }
    return FALSE;
}
