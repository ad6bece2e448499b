// The test hooks of the description, geometry and tray calls (see the
// header).
#include "settings/pending_description_queries.h"

PendingHooks& StgPendingHooks() {
    static PendingHooks hooks{};
    return hooks;
}
