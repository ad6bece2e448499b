// The limitations and locks module answers no action or event until it is built.
#include "modules/fm_callbacks.h"

INT FmLimitationOnAction(SettingContext*, WORD, void*) {
    return 0;
}

INT FmLimitationOnEvent(SettingContext*, DWORD, void*, void*) {
    return 0;
}
