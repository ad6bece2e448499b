// Stand-in until the covers-and-chapters module lands: the module keeps no
// deferred chapter settings yet, so there is no flag to clear.
#include "api/api_devmode.h"

void FmClearDeferredChapterSettings(SettingContext*) {}
