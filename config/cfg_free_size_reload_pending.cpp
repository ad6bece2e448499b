// Stand-in for the reload of the custom sizes from the driver ini, which
// comes with the stored custom-size lists; until then the slot table keeps
// what was captured or stored into it.  Goes when those lists land.
#include "config/cfg_free_sizes.h"

void CfgReloadFreeSizes(SettingContext*) {}
