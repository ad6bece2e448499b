// The sheets' pages: one page per page record of the sheet, created under
// the property-page procedure and handed to the common property-sheet host;
// and the host loaded for one sheet when the library shows it on its own.
#include "ui/ui_property_pages.h"

#include "description/option_lists.h"
#include "platform/kernel/module.h"
#include "ui/ui_entry.h"
#include "ui/ui_page_proc.h"
#include "uicommon/ui_strings.h"

bool UiIsSheetPage(SettingContext* ctx, const PageRecord& page, WORD mask) {
    if ((page.flags & mask) == 0) {
        return false;
    }
    // A page without a symbol is never hidden.
    return StgIsItemConstrained(ctx, SymbolOf(page)) == 0;
}

INT UiAddPropertyPages(SettingContext* ctx, WORD mask) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return 0;
    }
    PropertySheetState& sheet = ctx->work->sheet;
    if (sheet.hostCallback == nullptr || sheet.hostHandle == nullptr) {
        return 0;
    }
    ctx->work->acceptFlag = 0;
    HMODULE resources = UiGetLanguageResources(ctx);
    INT added = 0;
    for (WORD i = 0; i < ctx->pages.count; ++i) {
        const PageRecord& page = ctx->pages.first[i];
        if (!UiIsSheetPage(ctx, page, mask)) {
            continue;
        }
        PROPSHEETPAGEW psp{};
        psp.dwSize = sizeof psp;
        psp.dwFlags = PSP_HASHELP;
        psp.hInstance = resources;
        psp.pszTemplate = MAKEINTRESOURCEW(page.pageId);
        psp.pfnDlgProc = UiPropertyPageProc;
        psp.lParam = reinterpret_cast<LPARAM>(ctx);
        // A page that cannot be made is still offered; the host refuses it.
        HPROPSHEETPAGE handle = CreatePropertySheetPageW(&psp);
        if (sheet.hostCallback(sheet.hostHandle, CPSFUNC_ADD_HPROPSHEETPAGE,
                               reinterpret_cast<LPARAM>(handle), 0) != 0) {
            ++added;
        } else if (handle != nullptr) {
            DestroyPropertySheetPage(handle);
        }
    }
    return added;
}

LONG UiCallCommonPropertySheet(HWND owner, PFNPROPSHEETUI sheet, LPARAM lParam, DWORD* result) {
    HMODULE host = LoadLibraryA("compstui.dll");
    if (host == nullptr) {
        return -1;
    }
    auto common = reinterpret_cast<PFNCOMMONPROPERTYSHEETUIW>(
        reinterpret_cast<void (*)()>(GetProcAddress(host, "CommonPropertySheetUIW")));
    LONG answer = -1;
    if (common != nullptr) {
        answer = common(owner, sheet, lParam, result);
    }
    FreeLibrary(host);
    return answer;
}
