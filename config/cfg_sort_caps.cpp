// Whether the printer can sort (see the header).
#include "config/cfg_sort_caps.h"

#include "description/command_table.h"
#include "settings/item_ids.h"

#include <vector>

namespace {}

BOOL CfgIsSortAvailable(SettingContext* ctx) {
    DWORD count = 0;
    // The first call passes no buffer and only asks for the count; it must answer 1, whereas the
    // filling call below must answer 0.
    if (DscListAllowedValues(ctx, ItemId(SettingItem::zdmSortType), 0, nullptr, &count) != 1 ||
        count == 0) {
        return FALSE;
    }
    std::vector<INT> values(count);
    DWORD filled = 0;
    if (DscListAllowedValues(ctx, ItemId(SettingItem::zdmSortType), count, values.data(),
                             &filled) != 0 ||
        filled == 0 || filled > count) {
        return FALSE;
    }
    // A lone 0 means no sorting; {1} or {0, 1} means it is available.
    return filled == 1 && values[0] == 0 ? FALSE : TRUE;
}
