// The custom paper sizes module takes no page message until it is built.
#include "modules/fm_callbacks.h"

INT FmCustomSizeOnMessage(SettingContext*, PageRecord*, ControlRecord*, UINT, WPARAM, LPARAM,
                          void*) {
    return 0;
}
