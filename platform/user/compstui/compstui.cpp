// The common property-sheet host.  CommonPropertySheetUIW runs one sheet for
// its caller: the caller's sheet function is called with INIT (it adds its
// pages through the host's function), GET_INFO_HEADER (title, flags), then
// the sheet runs, then SET_RESULT with the sheet's outcome and DESTROY; the
// result the caller set with CPSFUNC_SET_RESULT (else the sheet's outcome)
// is handed back.
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/user/propsheet_host.h"

#include <vector>

namespace {

struct Host {
    std::vector<HPROPSHEETPAGE> pages;
    bool resultSet = false;
    ULONG_PTR result = CPSUI_CANCEL;
};

thread_local std::vector<Host*> tHosts; // nested sheets run on one thread

Host* HostOf(HANDLE handle) {
    for (Host* h : tHosts) {
        if (reinterpret_cast<HANDLE>(h) == handle)
            return h;
    }
    return nullptr;
}

LONG_PTR ComPropSheet(HANDLE handle, UINT function, LPARAM lParam1, LPARAM lParam2) {
    Host* host = HostOf(handle);
    if (host == nullptr)
        return 0;
    switch (function) {
    case CPSFUNC_ADD_HPROPSHEETPAGE: {
        auto page = reinterpret_cast<HPROPSHEETPAGE>(lParam1);
        if (page == nullptr)
            return 0;
        host->pages.push_back(page);
        return static_cast<LONG_PTR>(host->pages.size());
    }
    case CPSFUNC_ADD_PROPSHEETPAGEW: {
        HPROPSHEETPAGE page =
            CreatePropertySheetPageW(reinterpret_cast<const PROPSHEETPAGEW*>(lParam1));
        if (page == nullptr)
            return 0;
        host->pages.push_back(page);
        return static_cast<LONG_PTR>(host->pages.size());
    }
    case CPSFUNC_GET_PAGECOUNT:
        return static_cast<LONG_PTR>(host->pages.size());
    case CPSFUNC_SET_RESULT:
        host->resultSet = true;
        host->result = static_cast<ULONG_PTR>(lParam2);
        return 1;
    default:
        return 0;
    }
}

LONG Call(PFNPROPSHEETUI sheet, PROPSHEETUI_INFO& info, WORD reason, LPARAM lParam) {
    info.Reason = reason;
    return sheet(&info, lParam);
}

} // namespace

extern "C" __attribute__((visibility("default"))) LONG
CommonPropertySheetUIW(HWND owner, PFNPROPSHEETUI sheet, LPARAM lParam, DWORD* result) {
    if (sheet == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERR_CPSUI_GETLASTERROR;
    }
    Host host;
    tHosts.push_back(&host);
    PROPSHEETUI_INFO info{};
    info.cbSize = sizeof info;
    info.Version = PROPSHEETUI_INFO_VERSION;
    info.Flags = PSUIINFO_UNICODE;
    info.hComPropSheet = reinterpret_cast<HANDLE>(&host);
    info.pfnComPropSheet = ComPropSheet;
    info.lParamInit = lParam;

    LONG answer = CPSUI_CANCEL;
    INT_PTR outcome = -1; // the sheet's: -1 not shown
    PROPSHEETUI_INFO_HEADER header{};
    header.cbSize = sizeof header;
    header.Flags = PSUIHDRF_PROPTITLE;
    header.hWndParent = owner;
    if (Call(sheet, info, PROPSHEETUI_REASON_INIT, lParam) > 0 &&
        Call(sheet, info, PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header)) >
            0) {
        PROPSHEETHEADERW h{};
        h.dwSize = sizeof h;
        if ((header.Flags & PSUIHDRF_EXACT_PTITLE) == 0 && (header.Flags & PSUIHDRF_PROPTITLE) != 0)
            h.dwFlags |= PSH_PROPTITLE;
        if ((header.Flags & PSUIHDRF_NOAPPLYNOW) != 0)
            h.dwFlags |= PSH_NOAPPLYNOW;
        h.hwndParent = header.hWndParent;
        h.hInstance = header.hInst;
        h.pszCaption = header.pTitle;
        h.nPages = static_cast<UINT>(host.pages.size());
        h.phpage = host.pages.data();
        outcome = PropertySheetW(&h);
        host.pages.clear(); // the sheet has destroyed them
        if (outcome >= 0) {
            SETRESULT_INFO set{};
            set.cbSize = sizeof set;
            set.hSetResult = info.hComPropSheet;
            set.Result = outcome > 0 ? CPSUI_OK : CPSUI_CANCEL;
            Call(sheet, info, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&set));
            answer = outcome == ID_PSREBOOTSYSTEM     ? CPSUI_REBOOTSYSTEM
                     : outcome == ID_PSRESTARTWINDOWS ? CPSUI_RESTARTWINDOWS
                                                      : CPSUI_OK;
        } else {
            answer = ERR_CPSUI_GETLASTERROR;
        }
    }
    // Pages added but never shown are the host's to destroy.
    for (HPROPSHEETPAGE page : host.pages)
        DestroyPropertySheetPage(page);
    // A sheet whose end could not keep what was accepted answers so.
    if (Call(sheet, info, PROPSHEETUI_REASON_DESTROY, outcome >= 0 ? 1 : 0) < 0 && answer >= 0)
        answer = ERR_CPSUI_GETLASTERROR;
    tHosts.pop_back();
    if (result != nullptr) {
        *result = static_cast<DWORD>(host.resultSet ? host.result
                                                    : (outcome > 0 ? CPSUI_OK : CPSUI_CANCEL));
    }
    return answer;
}
