// The test hooks of the description, geometry and tray calls (see the
// header).
#include "settings/predicate_queries.h"

PredicateQueryHooks& StgPredicateQueryHooks() {
    static PredicateQueryHooks hooks{};
    return hooks;
}
