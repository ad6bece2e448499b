// The entry points of the printer-interface library and their bodies: the
// common opening road that takes a printer handle to a ready settings
// context, document properties without a dialog, device-mode conversion,
// printer events, driver upgrade, device capabilities, document events and
// the job check before printing.
#pragma once

#include "platform/spooler/spooler_driver.h"
#include "platform/user/propsheet_host.h"
#include "settings/private_devmode.h"
#include "settings/setting_context.h"

#include <cstddef>

// The bytes a caller's device mode holds: what its own header words claim
// (the caller's side of the interface: it hands in that much).
inline std::size_t UiCallerBytes(const DEVMODEW* devmode) {
    return StgClaimedDevmodeBytes(devmode);
}

// --- Library entry ----------------------------------------------------------------------
// Process attach keeps the module and creates the context-cache locks;
// detach releases the caches, the description images and the locks.
BOOL UiOnDllMain(HINSTANCE module, DWORD reason, void* reserved);
// The library's own module (the instance of its property sheets).
HINSTANCE UiModuleHandle();

// --- The opening road -------------------------------------------------------------------
// The three roads that run the road in full.
enum class UiRoad {
    DocumentSheet, // S: the document property sheet
    DocumentNoUi,  // N: document properties without a dialog
    DeviceSheet,   // D: the device property sheet
};
// Merge flags and context kinds of the entry points.
constexpr DWORD kUiMergeDocumentSheet = 0x02000000;
constexpr DWORD kUiMergeNotifyCaps = 0x00400000;
constexpr DWORD kUiMergeDocumentNoUi = 0x22000008;
constexpr DWORD kUiMergeDeviceSheet = 0x0400000A;
constexpr DWORD kUiMergeConvert = 0x04000008;
constexpr DWORD kUiMergeQueryPrint = 0x08000008;
constexpr DWORD kUiMergeDeviceCaps = 0x01000008;

struct UiOpenRequest {
    UiRoad road = UiRoad::DocumentNoUi;
    HANDLE printer = nullptr;
    DWORD mode = 0;                  // the caller's fMode (roads S and N)
    WORD deviceFlags = 0;            // DEVICEPROPERTYHEADER flags (road D)
    const DEVMODEW* input = nullptr; // the caller's device mode (roads S and N)
    std::size_t inputHeld = 0;       // its bytes
};
// What the road remembers for the step after the merge.
struct UiOpenMemo {
    BYTE wsInstalled = 0;
    BYTE mgInstalled = 0;
    BYTE userCodeGet = 0;
};
// Steps 2 to 13 of the road (the first-use check is the caller's); the
// ready context, or null with nothing left open.
SettingContext* UiOpenContext(const UiOpenRequest& request);
// Step 3 alone: the stored device mode at the start of the settings block
// checked; a foreign one resets to defaults and reloads the device
// configuration, an older one of this model is upgraded.
void UiCheckStoredDevmode(SettingContext* ctx);
// The machine-wide companion facts and the user-defaults step of the road.
void UiApplyUserIni(SettingContext* ctx);

// --- Document properties ----------------------------------------------------------------
LONG UiDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output,
                          DEVMODEW* input, DWORD mode);
LONG UiAdvancedDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output,
                                  DEVMODEW* input);
LONG UiRunDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output,
                             DEVMODEW* input, DWORD mode);
LONG UiDocumentPropertiesNoUi(DOCUMENTPROPERTYHEADER* header);
// The sheets: the callbacks the common property-sheet host calls at each
// stage of a sheet (ui/ui_sheets.cpp).
LONG UiDocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam);
LONG UiDevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam);
BOOL UiPrinterProperties(HWND window, HANDLE printer);
// Runs a sheet through the common property-sheet host: the host's answer,
// or -1 when the host cannot be loaded or lacks its function.
LONG UiCallCommonPropertySheet(HWND owner, PFNPROPSHEETUI sheet, LPARAM lParam, DWORD* result);

// --- Conversion, events, upgrade --------------------------------------------------------
BOOL UiConvertDevMode(LPWSTR printerName, DEVMODEW* input, DEVMODEW* output, LONG* size,
                      DWORD mode);
INT UiIsClientConnection(LPCWSTR printerName);
BOOL UiPrinterEvent(LPWSTR printerName, INT event, DWORD flags, LPARAM lParam);
INT UiOnAddConnection(LPCWSTR printerName);
INT UiOnDeleteConnection(LPCWSTR printerName);
INT UiOnInitializePrinter(LPCWSTR printerName);
INT UiOnDeletePrinter(LPCWSTR printerName);
HANDLE UiRevertToPrinterSelf();
BOOL UiImpersonatePrinterClient(HANDLE token);
BOOL UiUpgradePrinter(DWORD level, LPBYTE info);
INT UiWriteDriverFileNames(HANDLE printer, SettingContext* ctx);

// --- Device capabilities ----------------------------------------------------------------
DWORD UiDeviceCapabilities(HANDLE printer, LPWSTR deviceName, WORD index, void* output,
                           const DEVMODEW* input);
INT UiQueryContextCapability(HANDLE printer, WORD index, void* output, const DEVMODEW* input);
INT UiGetDuplexCapability(HANDLE printer);
INT UiGetColorDeviceCapability(HANDLE printer);
INT UiReadStoredDevMode(HANDLE printer, BYTE* buffer);
INT UiGetTrueTypeCapability(SettingContext* ctx);
INT UiGetCollateCapability(SettingContext* ctx);
INT UiGetPersonality(WCHAR* output);
INT UiGetPrintRatePpm(HANDLE printer);
INT UiListMediaReady(SettingContext* ctx, WCHAR* output);
INT UiGetStapleCapability(SettingContext* ctx);
INT UiListNupCapability(HANDLE printer, BYTE lockByte, DWORD* output);
// Entry sizes (UTF-16 characters) of the name lists.
constexpr INT kUiBinNameChars = 24;
constexpr INT kUiPaperNameChars = 64;
constexpr INT kUiPersonalityChars = 32;

// --- Document events and the job check --------------------------------------------------
// One record of the escape-122 table (526 bytes, little-endian).
constexpr DWORD kUiEscapeTextChars = 261;
#pragma pack(push, 2)
struct EscapeStringRecord {
    WORD key;      // an option value of zdmHFPageForm; 0 ends the table
    WORD stringId; // the text's id in the string library
    WCHAR text[kUiEscapeTextChars];
};
#pragma pack(pop)
static_assert(sizeof(EscapeStringRecord) == 526);
constexpr DWORD kUiEscapeStringRecords = 3;
constexpr DWORD kUiEscapeStringBytes = (kUiEscapeStringRecords + 1) * sizeof(EscapeStringRecord);
static_assert(kUiEscapeStringBytes == 2104);
// The process's table, as the last document start filled it.
EscapeStringRecord* UiEscapeStringTable();

INT UiDocumentEvent(HANDLE printer, HDC dc, INT escape, ULONG inputSize, void* input,
                    ULONG outputSize, void* output);
INT UiIsIniPrintType5Or7(HANDLE printer);
INT UiIsApiInUse(HANDLE printer);
void UiSendStringsToGraphics(HANDLE printer, HDC dc);
INT UiLoadHelpDllString(HANDLE printer, HMODULE* slot, UINT stringId, WCHAR* text, INT capacity);
HMODULE UiGetHelpDll(HANDLE printer, HMODULE* slot);
void UiFreeLibrary(HMODULE module);
BOOL UiQueryPrintEx(DEVQUERYPRINT_INFO* info);
INT UiCheckJobForm(DEVQUERYPRINT_INFO* info, SettingContext* ctx);
FORM_INFO_1W* UiEnumForms(HANDLE printer, DWORD* count);
// The form a job's device mode names: 0 found, 1 a custom size (no form of
// that size), 2 none decided.  name takes CCHFORMNAME characters.
INT UiMatchDevModeForm(HANDLE printer, DEVMODEW* devmode, FORM_INFO_1W* form, WCHAR* name);
