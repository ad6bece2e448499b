// Stand-in for the stored quality load (see the header); it goes when the
// quality lists land.
#include "config/cfg_quality_sort_pending.h"

BOOL CfgLoadQuality(SettingContext*, INT) {
    return FALSE;
}
