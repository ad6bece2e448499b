// The configuration pull while its client is not part of the build: no pull
// is possible for any printer.
#include "install/inst_pull.h"

INT InstGetServerPullState(SettingContext*) {
    return 0;
}

BOOL InstPullServerConfigFull(SettingContext*) {
    return FALSE;
}

BOOL InstClearServerInformation(SettingContext*) {
    return FALSE;
}
