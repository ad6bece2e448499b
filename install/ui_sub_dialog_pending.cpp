// Stand-in: no sub-dialog can be shown yet, so every one answers as a
// user's Cancel.
#include "install/ui_sub_dialog_pending.h"

INT UiRunSubDialog(SettingContext*, HWND, WORD, INT) {
    return IDCANCEL;
}
