// The property-sheet roads until the sheet host and the pages run them: a
// sheet call without a sheet answers as the road without a dialog, every
// dialog answers as with a missing sheet host.
#include "install/inst_batch.h"
#include "install/inst_first_use.h"
#include "install/inst_setup.h"
#include "ui/ui_entry.h"

LONG UiCallCommonPropertySheet(HWND, PFNPROPSHEETUI, LPARAM, DWORD*) {
    return -1;
}

LONG UiDocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
    if (info == nullptr) {
        auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lParam);
        if (header == nullptr) {
            return -1;
        }
        if (header->fMode != 0 && header->pdmOut != nullptr &&
            InstSyncInstallState(header->hPrinter) != 1) {
            return -1;
        }
        return UiDocumentPropertiesNoUi(header);
    }
    return -1;
}

LONG UiDevicePropertySheets(PROPSHEETUI_INFO*, LPARAM) {
    return -1;
}

BOOL UiPrinterProperties(HWND window, HANDLE printer) {
    DEVICEPROPERTYHEADER header{};
    header.cbSize = sizeof header;
    header.hPrinter = printer;
    DWORD result = 1;
    if (UiCallCommonPropertySheet(window, UiDevicePropertySheets, reinterpret_cast<LPARAM>(&header),
                                  &result) < 0) {
        return FALSE;
    }
    return result != 0 ? TRUE : FALSE;
}
