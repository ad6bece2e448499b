#include "settings/library.h"

#include "description/desc_cache.h"
#include "settings/context_cache.h"
#include "settings/context_steps.h"
#include "settings/context_template.h"

namespace zelp::settings {

void ProcessAttach() {
    // Two empty context caches and their critical sections.
    CfgInitProcessLocks();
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
