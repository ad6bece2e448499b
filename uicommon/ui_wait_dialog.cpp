// The modeless wait dialog shown while a long operation runs.
#include "config/cfg_printer_info.h"
#include "platform/resources/module_resource.h"
#include "uicommon/ui_message_box.h"
#include "uicommon/ui_strings.h"

HWND UiShowWaitDialog(SettingContext* ctx, void*, TextId stringId) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return nullptr;
    }
    HMODULE module = UiGetLanguageResources(ctx);
    // No procedure of its own: it shows while the caller works.
    HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(kWaitDialogTemplate),
                                     GetActiveWindow(), nullptr, 0);
    if (dialog == nullptr) {
        return nullptr;
    }
    WCHAR* text = ctx->work->textBuffer;
    UiLoadString(ctx, stringId, text, static_cast<INT>(kTextBufferChars), TRUE);
    SetWindowTextW(dialog, CfgGetPrinterName(ctx));
    SetDlgItemTextW(dialog, kWaitDialogText, text);
    return dialog;
}

BOOL UiCloseWaitDialog(void*, HWND dialog) {
    return DestroyWindow(dialog);
}
