// The covers and chapters module takes no page message until it is built.
#include "modules/fm_callbacks.h"

INT FmCoverChapterOnMessage(SettingContext*, PageRecord*, ControlRecord*, UINT, WPARAM, LPARAM,
                            void*) {
    return 0;
}
