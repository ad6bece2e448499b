// Stand-in for the window-free colour-matching operations of the settings
// interface until they are built with the feature operations: no profile
// is listed and none can be selected.
#include "api/api_caps.h"

INT ApiGetProfileCount(SettingContext*) {
    return 0;
}

BOOL ApiSelectProfile(SettingContext*, INT, WCHAR*) {
    return FALSE;
}
