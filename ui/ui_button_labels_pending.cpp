// Stand-in for the button-label table: no button is listed.

#include "ui/ui_button_labels_pending.h"

WORD FmSetButtonLabelId(SettingContext* ctx, const ControlRecord*) {
    if (ctx != nullptr && ctx->work != nullptr) {
        ctx->work->buttonLabelId = 0;
    }
    return 0;
}

void FmClearButtonLabelId(SettingContext* ctx) {
    if (ctx != nullptr && ctx->work != nullptr) {
        ctx->work->buttonLabelId = 0;
    }
}
