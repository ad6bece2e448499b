// Printer events: a printer initialised or deleted, a connection added or
// deleted; the impersonation around the driver's own work.
#include "config/cfg_job_control.h"
#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "context/context_open.h"
#include "install/inst_batch.h"
#include "install/inst_first_use.h"
#include "install/inst_setup.h"
#include "platform/kernel/profile.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "ui/ui_entry.h"
#include "ui/ui_printer_open.h"

#include <string>

namespace {
// Job-control codes sent when a connection or a printer goes.
constexpr DWORD kDeleteConnectionCodes[] = {2, 3, 4, 5, 8, 9, 10};
constexpr DWORD kDeletePrinterCodes[] = {256, 257, 258};

// A printer or connection that goes, opened with the most access it grants.
bool OpenGoingPrinter(UiPrinterHandle& printer, LPCWSTR name) {
    return UiOpenPrinterFirst(printer, name,
                              {PRINTER_ALL_ACCESS, SERVER_ALL_ACCESS, PRINTER_ACCESS_USE});
}

// One job-control session that tells the component the printer's data
// goes: the user values first when asked, then the codes in order.
template <std::size_t N>
void SendJobControlCodes(SettingContext* ctx, const DWORD (&codes)[N], bool values = false) {
    CfgOpenJobControl(ctx);
    if (values) {
        CfgWriteJobControlValues(ctx, 1);
    }
    for (DWORD code : codes) {
        CfgSendJobControlCode(ctx, code);
    }
    CfgCloseJobControl(ctx);
}
} // namespace

bool UiPrinterHandle::Reopen(LPCWSTR name, ACCESS_MASK access) {
    Close();
    if (name == nullptr) {
        return false;
    }
    std::u16string n = name;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    HANDLE h = nullptr;
    if (!OpenPrinterW(n.data(), &h, &defaults)) {
        return false;
    }
    handle_ = h;
    return true;
}

void UiPrinterHandle::Close() {
    if (handle_ != nullptr) {
        ClosePrinter(handle_);
        handle_ = nullptr;
    }
}

bool UiOpenPrinterFirst(UiPrinterHandle& printer, LPCWSTR name,
                        std::initializer_list<ACCESS_MASK> rights) {
    for (ACCESS_MASK access : rights) {
        if (printer.Reopen(name, access)) {
            return true;
        }
    }
    return false;
}

UiSetupScope::UiSetupScope() {
    setupInProgress = 1;
}

void UiSetupScope::Lower() {
    if (raised_) {
        setupInProgress = 0;
        raised_ = false;
    }
}

HANDLE UiRevertToPrinterSelf() {
    return RevertToPrinterSelf();
}

BOOL UiImpersonatePrinterClient(HANDLE token) {
    return token != nullptr ? ImpersonatePrinterClient(token) : FALSE;
}

INT UiOnAddConnection(LPCWSTR printerName) {
    UiPrinterHandle printer;
    if (!UiOpenPrinterFirst(printer, printerName, {PRINTER_ALL_ACCESS, PRINTER_READ})) {
        return 0;
    }
    INT setUp = 0;
    {
        UiSetupScope setup;
        StgGlobalMutexScope mutex(nullptr);
        setUp = InstSetupPrinter(printer.get(), nullptr, 2);
    }
    const INT recorded = InstWriteInstallRecord(printer.get(), 1, 0);
    return setUp && recorded ? 1 : 0;
}

INT UiOnDeleteConnection(LPCWSTR printerName) {
    UiPrinterHandle printer;
    if (!OpenGoingPrinter(printer, printerName)) {
        return 0;
    }
    SettingContext* ctx = StgOpenContext(printer.get(), printer.get(), nullptr, kKindGeneral);
    if (ctx != nullptr) {
        if (ctx->settings != nullptr) {
            StgSetItemText(ctx, StgFindItem(ctx, SettingItem::zdmUserCode), u"");
        }
        SendJobControlCodes(ctx, kDeleteConnectionCodes, true);
        const WCHAR* ini = CfgGetDriverIniPath(ctx);
        const WCHAR* section = CfgGetPrinterName(ctx);
        if (ini != nullptr && ini[0] != 0 && section != nullptr && section[0] != 0) {
            InstWriteBatchInstallDone(ini, section, 0);
            WritePrivateProfileStringW(section, u"DrvInstVersion", u"", ini);
        }
        StgCloseContext(ctx);
    }
    return 1;
}

INT UiOnInitializePrinter(LPCWSTR printerName) {
    UiPrinterHandle printer(printerName, PRINTER_ALL_ACCESS);
    if (!printer) {
        return 0;
    }
    const HANDLE token = UiRevertToPrinterSelf();
    INT result = 1;
    {
        UiSetupScope setup;
        if (!InstIsBatchInstallDone(printer.get()) && !InstPrinterHasBatchSettings(printer.get())) {
            INT setUp = 0;
            {
                StgGlobalMutexScope mutex(nullptr);
                setUp = InstSetupPrinter(printer.get(), nullptr, 1);
            }
            if (setUp) {
                setup.Lower();
                result = InstWriteInstallRecord(printer.get(), 1, 0) ? 1 : 0;
            } else {
                result = 0;
            }
        }
    }
    UiImpersonatePrinterClient(token);
    return result;
}

INT UiOnDeletePrinter(LPCWSTR printerName) {
    UiPrinterHandle printer;
    if (!OpenGoingPrinter(printer, printerName)) {
        return 0;
    }
    SettingContext* ctx = StgOpenContext(printer.get(), printer.get(), nullptr, kKindGeneral);
    if (ctx != nullptr) {
        SendJobControlCodes(ctx, kDeletePrinterCodes);
        StgCloseContext(ctx);
    }
    return 1;
}

BOOL UiPrinterEvent(LPWSTR printerName, INT event, DWORD, LPARAM) {
    switch (event) {
    case PRINTER_EVENT_ADD_CONNECTION: {
        const HANDLE token = UiRevertToPrinterSelf();
        const INT result = UiOnAddConnection(printerName);
        UiImpersonatePrinterClient(token);
        return result ? TRUE : FALSE;
    }
    case PRINTER_EVENT_DELETE_CONNECTION: {
        const HANDLE token = UiRevertToPrinterSelf();
        UiOnDeleteConnection(printerName);
        UiImpersonatePrinterClient(token);
        return TRUE;
    }
    case PRINTER_EVENT_INITIALIZE:
        return UiOnInitializePrinter(printerName) ? TRUE : FALSE;
    case PRINTER_EVENT_DELETE:
        UiOnDeletePrinter(printerName);
        return TRUE;
    default:
        return TRUE;
    }
}
