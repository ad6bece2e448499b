// The allowed-value lists are generated with the item table, which provides
// StgGetItemValueLists; kept in its own file so that the lookups above link
// without it.
#include "settings/vocab_lookup.h"

const ItemValueList* StgGetItemValueLists();

BOOL StgIsExtraAllowedValue(std::uint32_t item, std::int32_t value) {
    return StgFindValueInLists(StgGetItemValueLists(), item, value);
}
