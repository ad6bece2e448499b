#include "context/library.h"

#include "config/cfg_locks.h"
#include "context/context_cache.h"
#include "context/context_open.h"
#include "description/desc_cache.h"
#include "settings/context_template.h"

namespace zelp::settings {

void ProcessAttach() {
    // Two empty context caches and their critical sections.
    StgResetContextCaches();
    CfgInitProcessLocks();
    StgConnectUnits();
}

void ProcessDetach() {
    // Parked contexts go while their locks still exist; then the locks and
    // the global mutex handle.
    StgFlushContextCaches(TRUE);
    DscFreeImageCache();
    CfgFreeProcessLocks();
    StgFreeContextTemplate();
}

} // namespace zelp::settings
