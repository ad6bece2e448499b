// Stand-in of the page engine's procedures for the sub-dialogs: binding,
// filling, control commands, OK and Cancel, and the property-sheet
// notifications that carry the outcome.  The page engine replaces it.
#include "ui/ui_page_proc_pending.h"

#include "platform/propsheet.h"
#include "settings/vocab_lookup.h"
#include "ui/ui_control_binding.h"
#include "ui/ui_control_dispatch.h"
#include "ui/ui_file_dialog.h"

#include <span>

namespace {

std::span<PageRecord> Pages(SettingContext* ctx) {
    return {ctx->pages.first, ctx->pages.count};
}

SettingContext* ContextOf(HWND window) {
    return reinterpret_cast<SettingContext*>(GetWindowLongPtrW(window, DWLP_USER));
}

void ForgetWindows(PageRecord* page) {
    page->hwnd = nullptr;
    for (SHORT i = 0; i < page->controlCount; ++i) {
        page->controls[i].hwnd = nullptr;
    }
}

INT_PTR OnInit(HWND window, SettingContext* ctx) {
    SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(ctx));
    if (ctx == nullptr || ctx->work == nullptr) {
        return TRUE;
    }
    PageRecord* page = StgFindPage(Pages(ctx), ctx->pageId);
    if (page == nullptr) {
        return TRUE;
    }
    page->hwnd = window;
    if (ctx->work->firstPageId == 0) {
        ctx->work->firstPageId = page->pageId;
    }
    UiBindControls(ctx, page);
    for (SHORT i = 0; i < page->controlCount; ++i) {
        ControlRecord* control = &page->controls[i];
        control->hwnd = GetDlgItem(window, control->controlId);
        control->oldWndProc = nullptr;
        UiFillControl(ctx, page, control);
    }
    return TRUE;
}

INT_PTR OnCommand(HWND window, SettingContext* ctx, PageRecord* page, WPARAM wParam,
                  LPARAM lParam) {
    const WORD id = LOWORD(wParam);
    switch (id) {
    case IDOK:
    case IDCANCEL:
    case IDYES:
    case IDNO:
    case 8: // Close
        ctx->work->acceptFlag = id == IDCANCEL || id == IDNO ? 0 : 1;
        ForgetWindows(page);
        if (UiIsFilePage(page)) {
            return FALSE;
        }
        EndDialog(window, id);
        return TRUE;
    default:
        break;
    }
    for (SHORT i = 0; i < page->controlCount; ++i) {
        ControlRecord* control = &page->controls[i];
        if (control->hwnd != nullptr &&
            UiOnControlCommand(ctx, page, control, wParam, lParam) == 1) {
            return TRUE;
        }
    }
    return FALSE;
}

INT_PTR OnNotify(HWND window, SettingContext* ctx, PageRecord* page, LPARAM lParam) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header == nullptr) {
        return FALSE;
    }
    switch (static_cast<INT>(header->code)) {
    case PSN_SETACTIVE:
        ctx->pageId = page->pageId;
        return FALSE;
    case PSN_RESET:
        ctx->work->acceptFlag = 0;
        return FALSE;
    case PSN_APPLY:
        ctx->work->acceptFlag = 1;
        SetWindowLongPtrW(window, DWLP_MSGRESULT, PSNRET_NOERROR);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

INT_PTR UiPageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        return OnInit(window, reinterpret_cast<SettingContext*>(lParam));
    }
    SettingContext* ctx = ContextOf(window);
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    PageRecord* page = StgFindPageByWindow(Pages(ctx), window);
    if (page == nullptr) {
        return FALSE;
    }
    switch (message) {
    case WM_COMMAND:
        return OnCommand(window, ctx, page, wParam, lParam);
    case WM_NOTIFY:
        return OnNotify(window, ctx, page, lParam);
    default:
        return FALSE;
    }
}

INT_PTR UiPropertyPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_INITDIALOG) {
        return UiPageDialogProc(window, message, wParam, lParam);
    }
    const auto* sheetPage = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
    if (sheetPage == nullptr) {
        return TRUE;
    }
    auto* ctx = reinterpret_cast<SettingContext*>(sheetPage->lParam);
    if (ctx != nullptr) {
        ctx->pageId = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(sheetPage->pszTemplate));
    }
    return UiPageDialogProc(window, message, wParam, reinterpret_cast<LPARAM>(ctx));
}

void UiClearPendingResolution(SettingContext*, UINT, WPARAM, LPARAM, INT) {}

void UiRefreshPage(SettingContext* ctx, PageRecord* page, INT) {
    if (ctx == nullptr || page == nullptr || page->hwnd == nullptr) {
        return;
    }
    for (SHORT i = 0; i < page->controlCount; ++i) {
        if (page->controls[i].hwnd != nullptr) {
            UiRefreshControl(ctx, page, &page->controls[i]);
        }
    }
}
