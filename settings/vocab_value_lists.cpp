// The built-in allowed values of the items, generated with the item table.
#include "settings/item_table.h"
#include "settings/vocab_lookup.h"

BOOL StgIsExtraAllowedValue(std::uint32_t item, std::int32_t value) {
    return StgFindValueInLists(kItemValueLists, item, value);
}
