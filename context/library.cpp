#include "context/library.h"

#include "config/cfg_locks.h"
#include "context/context_cache.h"
#include "context/context_open.h"
#include "description/desc_cache.h"
#include "install/inst_setup.h"
#include "settings/context_template.h"
#include "uicommon/ui_strings.h"

namespace zelp::settings {

void ProcessAttach() {
    // Two empty context caches and their critical sections.
    StgResetContextCaches();
    CfgInitProcessLocks();
    UiInstallLanguageTexts();
    StgInstallSetupContextCalls();
    InstInstallStoreCalls();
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
