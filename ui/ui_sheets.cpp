// The document and device property sheets: the callbacks the common
// property-sheet host calls at each stage of a sheet's life, and printer
// properties run through the host.
#include "config/cfg_device_config.h"
#include "config/cfg_job_control.h"
#include "config/cfg_settings_commit.h"
#include "config/cfg_settings_file.h"
#include "config/cfg_setup_values.h"
#include "config/cfg_user_ini.h"
#include "context/context_open.h"
#include "install/inst_batch.h"
#include "install/inst_default_lists.h"
#include "install/inst_first_use.h"
#include "install/inst_setup.h"
#include "platform/kernel/machine.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "settings/page_ids.h"
#include "settings/predicates_input.h"
#include "settings/settings_block.h"
#include "ui/ui_choice_drop.h"
#include "ui/ui_entry.h"
#include "ui/ui_preset_refresh.h"
#include "ui/ui_property_pages.h"
#include "uicommon/ui_message_box.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr SettingItem kItemAuthenticationSecureMode =
    SettingItem::zdmPrnFuncAuthenticationSecureMode;

// Job-control masks and codes of the sheets' ends.
constexpr DWORD kJobWriteDocument = 158;
constexpr DWORD kJobWritePassword = 4096;
constexpr DWORD kJobWriteNetworkKey = 8192;
constexpr DWORD kJobReadUserCode = 1;
constexpr DWORD kJobCodeNoUser = 9;
// Authentication fields present: user name, password, network key in secure mode.
constexpr DWORD kAuthUser = 1;
constexpr DWORD kAuthPassword = 2;
constexpr DWORD kAuthNetworkKey = 4;

constexpr WORD kSheetIcon = 64082;
constexpr WORD kSheetHeaderFlags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
constexpr WORD kPageAuthentication = PageId(UiPage::ZPD_IDD_ADVANCED);
constexpr WORD kControlNetworkKey = 2988;
constexpr DWORD kExportDeviceText = 8;

// What the sheet knows of the device's options: whether they were taken
// over once already, and whether the device has information to give now.
// The options are fetched when it has and they were not.
bool OptionsFetched(SettingContext* ctx) {
    const bool known = InstIsBidiExFlagSet(ctx) != FALSE;
    bool available = false;
    if ((StgGetItem(ctx, SettingItem::ZPD_zdmServerClientMode) & 0xFF) != 1 &&
        InstHasDeviceCacheEntry(ctx)) {
        available = InstIsDeviceCacheValid(ctx) != FALSE;
    } else {
        available = InstIsBidiFlagSet(ctx->printer, ctx) != FALSE;
    }
    return available && !known;
}

void EmptyText(SettingContext* ctx, SettingItem item) {
    if (ItemRecord* record = StgFindItem(ctx, item)) {
        StgSetItemText(ctx, record, u"");
    }
}

void FillHeader(PROPSHEETUI_INFO_HEADER* header, LPWSTR title) {
    if (header == nullptr) {
        return;
    }
    header->Flags = kSheetHeaderFlags;
    header->pTitle = title;
    header->hInst = UiModuleHandle();
    header->IconID = kSheetIcon;
}

// The reasons both sheets answer alike: the header, the result the host
// tells, no icon of their own, and 1 for any other.
LONG AnswerReason(PROPSHEETUI_INFO* info, LPARAM lParam, LPWSTR title) {
    switch (info->Reason) {
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
        FillHeader(reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam), title);
        return 1;
    case PROPSHEETUI_REASON_SET_RESULT:
        if (const auto* set = reinterpret_cast<const SETRESULT_INFO*>(lParam)) {
            info->Result = static_cast<ULONG_PTR>(set->Result);
        }
        return 1;
    case PROPSHEETUI_REASON_GET_ICON:
        return -1;
    default:
        return 1;
    }
}

void ExportDeviceSetup(SettingContext* ctx) {
    if (CfgIsSaveDeviceSetupEnabled(ctx)) {
        CfgExportDefaultDeviceSettings(ctx);
        CfgExportDeviceSettingsText(nullptr, kExportDeviceText, ctx);
    }
}

// The sheet's outcome is OK: the host hears it from the sheet itself.
void ReportOk(PROPSHEETUI_INFO* info, SettingContext* ctx) {
    info->Result = CPSUI_OK;
    PropertySheetState& sheet = ctx->work->sheet;
    if (sheet.hostCallback != nullptr) {
        sheet.hostCallback(sheet.hostHandle, CPSFUNC_SET_RESULT, 0, CPSUI_OK);
    }
}

// The sheet was cancelled: the host hears Cancel, also after an Apply that
// told it OK.
void ReportCancel(PROPSHEETUI_INFO* info, SettingContext* ctx) {
    info->Result = CPSUI_CANCEL;
    PropertySheetState& sheet = ctx->work->sheet;
    if (sheet.hostCallback != nullptr) {
        sheet.hostCallback(sheet.hostHandle, CPSFUNC_SET_RESULT, 0, CPSUI_CANCEL);
    }
}

// A sheet closed with OK parks its context, so that a sheet shown again
// at once opens with what the person chose; a cancelled sheet's context
// holds the changes the person threw away, and is freed.  The sheet's
// windows are gone: a context shown again knows none of them until its
// own pages are up (a caption is then read from the page's template).
void CloseSheetContext(PROPSHEETUI_INFO* info, SettingContext* ctx) {
    PropertySheetState& sheet = ctx->work->sheet;
    const bool accepted = ctx->work->acceptFlag == 1;
    std::free(sheet.deviceOptionCopy);
    sheet.deviceOptionCopy = nullptr;
    UiForgetHandedInDrops(ctx);
    for (PageRecord& page : StgPagesOf(ctx)) {
        page.hwnd = nullptr;
        for (ControlRecord& control : StgControlsOf(&page)) {
            control.hwnd = nullptr;
        }
    }
    ctx->work->firstPageId = 0;
    sheet.hostCallback = nullptr;
    sheet.hostHandle = nullptr;
    info->UserData = 0;
    if (accepted) {
        StgCloseContext(ctx);
    } else {
        StgCloseContextKind(ctx, kCloseFreeNow);
    }
}

// The job-control values of an accepted document sheet.
void SendDocumentJobValues(SettingContext* ctx) {
    CfgOpenJobControl(ctx);
    CfgWriteJobControlValues(ctx, kJobWriteDocument);
    const DWORD present = StgGetAuthFieldsPresent(ctx, kAuthUser | kAuthPassword);
    if ((present & kAuthUser) == 0) {
        CfgSendJobControlCode(ctx, kJobCodeNoUser);
        EmptyText(ctx, SettingItem::wdmAuthenticationUserName);
    }
    if ((present & kAuthPassword) == 0) {
        EmptyText(ctx, SettingItem::wdmAuthenticationPassword);
        CfgWriteJobControlValues(ctx, kJobWritePassword);
    }
    CfgReadJobControlValues(ctx, kJobReadUserCode);
    CfgCloseJobControl(ctx);
}

void DestroyDocumentSheet(PROPSHEETUI_INFO* info, SettingContext* ctx, bool fetched) {
    PropertySheetState& sheet = ctx->work->sheet;
    if (ctx->work->acceptFlag == 1) {
        SendDocumentJobValues(ctx);
        if ((sheet.callerMode & (DM_UPDATE | DM_COPY)) != 0) {
            CfgCommitPrinterDefaults(ctx);
        }
        if (fetched) {
            InstSetBidiExFlag(ctx);
        }
        ExportDeviceSetup(ctx);
        // The refresh its opening asked for, kept with the OK alone, made
        // through a handle that may change the printer (the sheet's own may
        // only use it); one that cannot be made is told.
        if (!UiMakeHeldPresetRefresh(ctx, sheet.presetRefreshHeld)) {
            UiShowSystemError(ctx, GetLastError(), nullptr);
        }
        ReportOk(info, ctx);
    } else {
        // Cancel answers Cancel, whatever the sheet kept: device settings
        // applied on a page stand, and device options fetched for the first
        // time are kept without the user's other changes.
        if (sheet.committed != 1 && fetched && sheet.deviceOptionCopy != nullptr) {
            std::memcpy(ctx->settings->bytes, sheet.deviceOptionCopy, StgSettingsBlockSize);
            CfgCommitPrinterDefaults(ctx);
        }
        if (fetched) {
            InstSetBidiExFlag(ctx);
        }
        ReportCancel(info, ctx);
    }
    CloseSheetContext(info, ctx);
}

LONG OpenDocumentSheet(PROPSHEETUI_INFO* info, DOCUMENTPROPERTYHEADER* header) {
    UiOpenRequest request;
    request.road = UiRoad::DocumentSheet;
    request.printer = header->hPrinter;
    request.mode = header->fMode;
    request.input = header->pdmIn;
    request.inputHeld = UiCallerBytes(header->pdmIn);
    SettingContext* ctx = UiOpenContext(request);
    if (ctx == nullptr) {
        return -1;
    }
    const bool fetched = OptionsFetched(ctx);
    void* copy = nullptr;
    if (fetched) {
        InstApplyBidiDefaultTrays(ctx);
        copy = std::calloc(1, StgSettingsBlockSize);
        if (copy == nullptr) {
            UiForgetHandedInDrops(ctx);
            StgCloseContext(ctx);
            return -1;
        }
    }
    info->UserData = reinterpret_cast<ULONG_PTR>(ctx);
    if ((header->fMode & DM_PROMPT) != 0 &&
        StgGetItem(ctx, SettingItem::zdmPrnFuncAuthenticationMode) != 0) {
        StgSetItem(ctx, SettingItem::zdmFuncSelectCardAuthentication,
                   CfgIsAuthManagedByJobControl(ctx) ? 1 : 0);
    }
    CfgSetLocaleCountry(ctx);
    if (fetched) {
        InstApplyBidiDefaultTrays(ctx);
        std::memcpy(copy, ctx->settings->bytes, StgSettingsBlockSize);
    }
    PropertySheetState& sheet = ctx->work->sheet;
    sheet.input = header->pdmIn;
    sheet.inputHeld = request.inputHeld;
    sheet.output = header->pdmOut;
    sheet.outputHeld = StgDevmodeSize;
    sheet.callerMode = header->fMode;
    sheet.hostCallback = info->pfnComPropSheet;
    sheet.hostHandle = info->hComPropSheet;
    sheet.committed = 0;
    sheet.kind = kSheetDocument;
    sheet.deviceOptionCopy = copy;
    UiAddPropertyPages(ctx, kUiSheetDocument);
    return 1;
}

} // namespace

LONG UiDocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
    auto* header =
        reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info != nullptr ? info->lParamInit : lParam);
    if (header == nullptr) {
        return -1;
    }
    if ((info != nullptr || (header->fMode != 0 && header->pdmOut != nullptr)) &&
        InstSyncInstallState(header->hPrinter) != 1) {
        return -1;
    }
    if (info == nullptr) {
        return UiDocumentPropertiesNoUi(header);
    }
    if (info->Reason == PROPSHEETUI_REASON_INIT) {
        return OpenDocumentSheet(info, header);
    }
    auto* ctx = reinterpret_cast<SettingContext*>(info->UserData);
    if (ctx == nullptr || ctx->work == nullptr) {
        return -1;
    }
    const bool fetched = OptionsFetched(ctx);
    if ((header->fMode & DM_PROMPT) != 0 &&
        StgGetItem(ctx, SettingItem::zdmPrnFuncAuthenticationMode) != 0) {
        StgSetItem(ctx, SettingItem::zdmFuncSelectCardAuthentication,
                   CfgIsAuthManagedByJobControl(ctx) ? 1 : 0);
    }
    if (info->Reason == PROPSHEETUI_REASON_DESTROY) {
        DestroyDocumentSheet(info, ctx, fetched);
        return 1;
    }
    return AnswerReason(info, lParam, header->pszPrinterName);
}

// --- The device sheet --------------------------------------------------------------------

namespace {

// The network key of an accepted device sheet: kept only in secure mode.
void SendDeviceJobValues(SettingContext* ctx) {
    const DWORD present = StgGetAuthFieldsPresent(ctx, kAuthNetworkKey);
    CfgOpenJobControl(ctx);
    if ((present & kAuthNetworkKey) != 0) {
        CfgWriteJobControlValues(ctx, kJobWriteNetworkKey);
    } else {
        EmptyText(ctx, SettingItem::wdmAuthenticationNetworkKey);
        CfgWriteJobControlValues(ctx, kJobWriteNetworkKey);
        ctx->work->workText[0] = 0;
        for (WORD i = 0; i < ctx->pages.count; ++i) {
            PageRecord& page = ctx->pages.first[i];
            if (page.pageId != kPageAuthentication) {
                continue;
            }
            for (SHORT c = 0; c < page.controlCount; ++c) {
                if (page.controls[c].controlId == kControlNetworkKey &&
                    page.controls[c].hwnd != nullptr) {
                    SetWindowTextW(page.controls[c].hwnd, ctx->work->workText);
                }
            }
        }
    }
    if (StgGetItem(ctx, SettingItem::zdmPrnFuncAuthenticationMode) == 0) {
        StgSetItem(ctx, kItemAuthenticationSecureMode, 0);
    }
    CfgCloseJobControl(ctx);
}

// 1, or ERR_CPSUI_GETLASTERROR with the last error when a setting of an
// accepted sheet could not be kept (the person has been told why).
LONG DestroyDeviceSheet(PROPSHEETUI_INFO* info, SettingContext* ctx) {
    DWORD failed = 0;
    if (ctx->work->acceptFlag == 1) {
        SendDeviceJobValues(ctx);
        CfgCommitDeviceItems(ctx);
        failed = ctx->work->sheet.saveError;
        // What follows the settings is kept only when they were.
        if (failed == 0) {
            ExportDeviceSetup(ctx);
            InstRefreshBatchPresets(ctx, 1);
            if (InstCanStoreBidiInPrinterData(ctx)) {
                InstClearDeviceCache(ctx);
            }
        }
        if (failed != 0) {
            UiShowSystemError(ctx, failed, nullptr);
            info->Result = CPSUI_CANCEL;
        } else {
            ReportOk(info, ctx);
        }
    } else {
        // The refresh the opening announced, kept on its own.
        if (ctx->work->sheet.presetRefreshHeld != 0) {
            InstRefreshBatchPresets(ctx, 1);
        }
        info->Result = CPSUI_CANCEL;
    }
    CloseSheetContext(info, ctx);
    if (failed != 0) {
        SetLastError(failed);
        return ERR_CPSUI_GETLASTERROR;
    }
    return 1;
}

LONG OpenDeviceSheet(PROPSHEETUI_INFO* info, DEVICEPROPERTYHEADER* header) {
    UiOpenRequest request;
    request.road = UiRoad::DeviceSheet;
    request.printer = header->hPrinter;
    request.deviceFlags = header->Flags;
    SettingContext* ctx = UiOpenContext(request);
    if (ctx == nullptr) {
        return -1;
    }
    info->UserData = reinterpret_cast<ULONG_PTR>(ctx);
    return 1;
}

} // namespace

LONG UiDevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
    auto* header =
        info != nullptr ? reinterpret_cast<DEVICEPROPERTYHEADER*>(info->lParamInit) : nullptr;
    if (header == nullptr) {
        return -1;
    }
    // A sheet can always be closed: its end skips the first-use check.
    if (info->Reason != PROPSHEETUI_REASON_DESTROY && InstSyncInstallState(header->hPrinter) != 1) {
        return -1;
    }
    if (info->Reason == PROPSHEETUI_REASON_INIT && OpenDeviceSheet(info, header) != 1) {
        return -1;
    }
    auto* ctx = reinterpret_cast<SettingContext*>(info->UserData);
    if (ctx == nullptr || ctx->work == nullptr) {
        return -1;
    }
    // The printer's directory entry follows its settings.
    PRINTER_INFO_7W publish{};
    publish.dwAction = DSPRINT_UPDATE;
    SetPrinterW(header->hPrinter, 7, reinterpret_cast<LPBYTE>(&publish), 0);
    PropertySheetState& sheet = ctx->work->sheet;
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
        CfgSetLocaleCountry(ctx);
        const bool denied = (header->Flags & DPS_NOPERMISSION) != 0;
        StgSetItem(ctx, SettingItem::ZPD_zdmCallSrc, 1);
        StgSetItem(ctx, SettingItem::ZPD_zdmPropertyType, 1);
        StgSetItem(ctx, SettingItem::ZPD_zdmNoPermission, denied ? 1 : 0);
        sheet.deviceSettingsAllowed = denied ? 0 : 1;
        sheet.hostCallback = info->pfnComPropSheet;
        sheet.hostHandle = info->hComPropSheet;
        sheet.committed = 0;
        sheet.kind = kSheetDevice;
        UiAddPropertyPages(ctx, kUiSheetDevice);
        return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
        return DestroyDeviceSheet(info, ctx);
    default:
        return AnswerReason(info, lParam, header->pszPrinterName);
    }
}

BOOL UiPrinterProperties(HWND window, HANDLE printer) {
    DEVICEPROPERTYHEADER header{};
    header.cbSize = sizeof header;
    header.hPrinter = printer;
    // The right to change the printer, probed by writing to it.
    const DWORD permission = 1;
    if (!CfgWritePermission(printer, &permission, sizeof permission)) {
        header.Flags |= DPS_NOPERMISSION;
    }
    DWORD result = 1;
    // A host that cannot be loaded showed nothing: that is no success.
    if (UiCallCommonPropertySheet(window, UiDevicePropertySheets, reinterpret_cast<LPARAM>(&header),
                                  &result) < 0) {
        return FALSE;
    }
    return result != 0 ? TRUE : FALSE;
}
