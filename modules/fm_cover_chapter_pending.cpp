// The covers and chapters module answers no action or event until it is built.
#include "modules/fm_callbacks.h"

INT FmCoverChapterOnAction(SettingContext*, WORD, void*) {
    return 0;
}

INT FmCoverChapterOnEvent(SettingContext*, DWORD, void*, void*) {
    return 0;
}
