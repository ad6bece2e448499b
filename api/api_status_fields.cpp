// The margin switch the status handlers of the margin family and the header
// and footer items answer to.
#include "api/api_status_fields.h"

#include "api/api_item_tables.h"
#include "api/api_status.h"
#include "api/api_support.h"
#include "description/rule_evaluator.h"
#include "settings/item_access.h"

namespace {} // namespace

// Looks up the margin switch through the switch setting of its status item, then either reports
// whether it is shown, hidden or without a node, or turns it on. Both routines repeat the lookup
// on each call, so no result is kept between them.
ApiMarginSwitch ApiGetMarginSwitch(SettingContext* ctx) {
    const std::optional<SettingItem> margin =
        SettingItemFromNumber(ApiFindItemSwitchSetting(StatusItem::MarginSwitch, nullptr));
    if (!margin) {
        return ApiMarginSwitch::kNone;
    }
    const ItemNode* node = ApiFindItemNode(ItemId(*margin), ctx);
    if (node == nullptr) {
        return ApiMarginSwitch::kNoNode;
    }
    return DscIsOptionHidden(node, 0, ctx) != 0 ? ApiMarginSwitch::kHidden
                                                : ApiMarginSwitch::kShown;
}

// Does nothing when the item has no switch setting, and the caller gets no sign of that.
void ApiSetMarginSwitchOn(SettingContext* ctx) {
    if (const std::optional<SettingItem> margin =
            SettingItemFromNumber(ApiFindItemSwitchSetting(StatusItem::MarginSwitch, nullptr))) {
        StgSetItem(ctx, *margin, 1);
    }
}
