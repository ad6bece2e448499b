// The margin switch the status handlers of the margin family and the header
// and footer items answer to.
#include "api/api_status_fields.h"

#include "api/api_item_tables.h"
#include "api/api_status.h"
#include "api/api_support.h"
#include "description/rule_evaluator.h"
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"

namespace {} // namespace

ApiMarginSwitch ApiGetMarginSwitch(SettingContext* ctx) {
    const WORD margin = ApiFindItemSwitchSetting(StatusItem::MarginSwitch, nullptr);
    if (margin == 0) {
        return ApiMarginSwitch::kNone;
    }
    const ItemNode* node = ApiFindItemNode(margin, ctx);
    if (node == nullptr) {
        return ApiMarginSwitch::kNoNode;
    }
    return DscIsOptionHidden(node, 0, ctx) != 0 ? ApiMarginSwitch::kHidden
                                                : ApiMarginSwitch::kShown;
}

void ApiSetMarginSwitchOn(SettingContext* ctx) {
    if (const WORD margin = ApiFindItemSwitchSetting(StatusItem::MarginSwitch, nullptr)) {
        StgSetItemOfId(ctx, margin, 1);
    }
}
