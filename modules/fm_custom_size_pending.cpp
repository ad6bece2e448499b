// The custom paper sizes module answers no action or event and gives no
// control range until it is built.
#include "modules/fm_callbacks.h"

#include "settings/neighbour_services.h"

INT FmCustomSizeOnAction(SettingContext*, WORD, void*) {
    return 0;
}

INT FmCustomSizeOnEvent(SettingContext*, DWORD, void*, void*) {
    return 0;
}

BOOL FmGetFreeSizeControlRange(SettingContext*, const ControlRecord*, INT*, INT*) {
    return FALSE;
}
