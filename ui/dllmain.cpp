// The exports of the printer-interface library: each forwards its
// arguments unchanged to its body.
#include "platform/kernel/dllmain.h"
#include "ui/ui_entry.h"

ZELP_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
    return UiOnDllMain(module, reason, reserved);
}

ZELP_EXPORT LONG DrvDocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
    return UiDocumentPropertySheets(info, lParam);
}

ZELP_EXPORT LONG DrvDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName,
                                       DEVMODEW* output, DEVMODEW* input, DWORD mode) {
    return UiDocumentProperties(window, printer, deviceName, output, input, mode);
}

ZELP_EXPORT LONG DrvAdvancedDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName,
                                               DEVMODEW* output, DEVMODEW* input) {
    return UiAdvancedDocumentProperties(window, printer, deviceName, output, input);
}

ZELP_EXPORT LONG DrvDevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
    return UiDevicePropertySheets(info, lParam);
}

ZELP_EXPORT BOOL PrinterProperties(HWND window, HANDLE printer) {
    return UiPrinterProperties(window, printer);
}

ZELP_EXPORT BOOL DrvConvertDevMode(LPWSTR printerName, DEVMODEW* input, DEVMODEW* output,
                                   LONG* size, DWORD mode) {
    return UiConvertDevMode(printerName, input, output, size, mode);
}

ZELP_EXPORT BOOL DrvPrinterEvent(LPWSTR printerName, INT event, DWORD flags, LPARAM lParam) {
    return UiPrinterEvent(printerName, event, flags, lParam);
}

ZELP_EXPORT BOOL DrvUpgradePrinter(DWORD level, LPBYTE info) {
    return UiUpgradePrinter(level, info);
}

ZELP_EXPORT DWORD DrvDeviceCapabilities(HANDLE printer, LPWSTR deviceName, WORD index, void* output,
                                        DEVMODEW* input) {
    return UiDeviceCapabilities(printer, deviceName, index, output, input);
}

ZELP_EXPORT BOOL DevQueryPrintEx(DEVQUERYPRINT_INFO* info) {
    return UiQueryPrintEx(info);
}

ZELP_EXPORT INT DrvDocumentEvent(HANDLE printer, HDC dc, INT escape, ULONG inputSize, void* input,
                                 ULONG outputSize, void* output) {
    return UiDocumentEvent(printer, dc, escape, inputSize, input, outputSize, output);
}

ZELP_DLLMAIN_HOOKS()
