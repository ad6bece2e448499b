// The print type and authentication module takes no page message until it is built.
#include "modules/fm_callbacks.h"

INT FmPrintTypeOnMessage(SettingContext*, PageRecord*, ControlRecord*, UINT, WPARAM, LPARAM,
                         void*) {
    return 0;
}
