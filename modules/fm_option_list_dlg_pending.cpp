// The installable options list module takes no page message until it is built.
#include "modules/fm_callbacks.h"

INT FmOptionListOnMessage(SettingContext*, PageRecord*, ControlRecord*, UINT, WPARAM, LPARAM,
                          void*) {
    return 0;
}
