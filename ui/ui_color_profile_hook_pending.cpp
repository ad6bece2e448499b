// Stand-in of the colour-profile module's file-dialog hook until the
// feature modules are built: it keeps the context, filters by the chosen
// file type and accepts an existing file (the module also checks that the
// file is an output profile).
#include "settings/vocab_lookup.h"
#include "ui/ui_file_dialog.h"
#include "ui/ui_file_hook.h"

#include <span>

namespace {

SettingContext* ContextOf(HWND dialog) {
    return reinterpret_cast<SettingContext*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

PageRecord* PageOf(SettingContext* ctx) {
    return StgFindPage(std::span<PageRecord>(ctx->pages.first, ctx->pages.count), ctx->pageId);
}

} // namespace

UINT_PTR FmColorProfileDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const auto* ofn = reinterpret_cast<const OPENFILENAMEW*>(lParam);
        auto* ctx = ofn != nullptr ? reinterpret_cast<SettingContext*>(ofn->lCustData) : nullptr;
        SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(ctx));
        if (ctx != nullptr && ctx->pages.first != nullptr) {
            if (PageRecord* page = PageOf(ctx)) {
                page->hwnd = dialog;
            }
        }
        return 1;
    }
    if (message == WM_HELP || message == WM_CONTEXTMENU) {
        return 1;
    }
    SettingContext* ctx = ContextOf(dialog);
    if (message != WM_COMMAND || ctx == nullptr || ctx->work == nullptr) {
        return 0;
    }
    switch (LOWORD(wParam)) {
    case kFileTypeCombo: {
        if (HIWORD(wParam) != CBN_SELCHANGE) {
            return 0;
        }
        const WCHAR* pattern = UiGetFileDialogFilter(PageOf(ctx));
        SetDlgItemTextW(dialog, kFileNameEdit, pattern != nullptr ? pattern : u"");
        SendMessageW(dialog, WM_COMMAND, IDOK, 0);
        return 1;
    }
    case IDCANCEL:
        ctx->work->acceptFlag = 0;
        return 0;
    case IDOK: {
        WCHAR name[kFileDialogChars] = {};
        GetDlgItemTextW(dialog, kFileNameEdit, name, kFileDialogChars);
        for (const WCHAR* c = name; *c != 0; ++c) {
            if (*c == u'*' || *c == u'?') {
                return 0;
            }
        }
        ctx->work->acceptFlag = 1;
        return 0;
    }
    default:
        return 0;
    }
}
