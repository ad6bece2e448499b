// The watermarks module answers no action or event until it is built.
#include "modules/fm_callbacks.h"

INT FmWatermarkOnAction(SettingContext*, WORD, void*) {
    return 0;
}

INT FmWatermarkOnEvent(SettingContext*, DWORD, void*, void*) {
    return 0;
}
