// The limitations and locks module takes no page message until it is built.
#include "modules/fm_callbacks.h"

INT FmLimitationOnMessage(SettingContext*, PageRecord*, ControlRecord*, UINT, WPARAM, LPARAM,
                          void*) {
    return 0;
}
