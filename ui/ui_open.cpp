// The common opening road of the entry points, and document properties
// without a dialog.
#include "config/cfg_device_config.h"
#include "config/cfg_devmode_merge.h"
#include "config/cfg_font_lists.h"
#include "config/cfg_job_control.h"
#include "config/cfg_locks.h"
#include "config/cfg_locks_admin.h"
#include "config/cfg_paths.h"
#include "config/cfg_print_notify.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_settings_build.h"
#include "config/cfg_settings_commit.h"
#include "config/cfg_setup_values.h"
#include "config/cfg_user_ini.h"
#include "context/context_open.h"
#include "description/devmode_convert.h"
#include "install/inst_batch.h"
#include "install/inst_default_lists.h"
#include "install/inst_device_query.h"
#include "install/inst_first_use.h"
#include "install/inst_pull.h"
#include "install/inst_setup.h"
#include "platform/kernel/file.h"
#include "platform/kernel/profile.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "settings/private_devmode.h"
#include "settings/settings_block.h"
#include "ui/ui_choice_drop.h"
#include "ui/ui_entry.h"
#include "ui/ui_preset_refresh.h"

namespace {

// Companion kinds.
constexpr DWORD kCompanionWorkStack = 2;
constexpr DWORD kCompanionPreview = 8;
constexpr DWORD kFetchDeviceSheet = 8192;

BYTE Env(SettingContext* ctx, SettingItem item) {
    return static_cast<BYTE>(StgGetItem(ctx, item) & 0xFF);
}

} // namespace

void UiCheckStoredDevmode(SettingContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr) {
        return;
    }
    const BYTE* stored = ctx->settings->bytes;
    const std::size_t held = StgDevmodeSize;
    const auto* dm = reinterpret_cast<const DEVMODEW*>(stored);
    bool reset = DWORD{dm->dmSize} + dm->dmDriverExtra != StgDevmodeSize;
    if (!reset && !StgIsDevmodeExact(stored, held, ctx)) {
        if (StgIsDevmodeSameModel(stored, held, ctx) &&
            StgCompareDevmodeVersion(stored, held) == 1) {
            // The upgrade reads the old private part while it rewrites the
            // block: it works on a copy.
            BYTE copy[StgDevmodeSize];
            std::memcpy(copy, stored, sizeof copy);
            StgUpgradeDevmode(copy, sizeof copy, ctx);
        } else {
            reset = true;
        }
    }
    if (reset) {
        StgResetToDefaults(ctx);
        CfgFreeFontLists(ctx);
        CfgLoadDeviceConfig(ctx);
    }
}

void UiApplyUserIni(SettingContext* ctx) {
    WCHAR path[260] = {};
    if (CfgMakeWorkFolderPath(path, 260, u"KVUSERCD.ini", ctx) == nullptr || path[0] == 0 ||
        GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) {
        return;
    }
    const WCHAR* section = CfgGetPrinterName(ctx);
    if (section == nullptr || section[0] == 0) {
        return;
    }
    const INT done = static_cast<INT>(GetPrivateProfileIntW(section, u"ZelpInstDone", -1, path));
    if (done == 1) {
        const UINT language = GetPrivateProfileIntW(section, u"DispLang", 0, path);
        StgSetItem(ctx, SettingItem::zdmLanguageID, static_cast<LONG_PTR>(language & 0xFF));
    } else if (done == 0) {
        CfgLoadUserDefaults(section, ctx);
    }
}

SettingContext* UiOpenContext(const UiOpenRequest& request) {
    const bool sheet = request.road == UiRoad::DocumentSheet;
    const bool noUi = request.road == UiRoad::DocumentNoUi;
    const bool device = request.road == UiRoad::DeviceSheet;
    // 2. The context.
    SettingContext* ctx =
        noUi ? StgOpenDocPropsContext(request.printer, request.printer, nullptr, kKindDocProps,
                                      static_cast<INT>(request.mode))
             : StgOpenContext(request.printer, request.printer, nullptr, kKindGeneral);
    if (ctx == nullptr) {
        return nullptr;
    }
    if (ctx->description == nullptr || ctx->settings == nullptr) {
        StgCloseContext(ctx);
        return nullptr;
    }
    // 3. The stored device mode; 4. a renamed printer; 5. the server's
    // configuration.
    UiCheckStoredDevmode(ctx);
    InstHandlePrinterRename(ctx);
    if (sheet || noUi) {
        InstMergeServerConfig(ctx);
    }
    DWORD mergeFlags = device ? kUiMergeDeviceSheet : kUiMergeDocumentSheet | request.mode;
    if (!noUi) {
        // 6. User defaults; 7. terminal server and administrator.
        UiApplyUserIni(ctx);
        StgSetItem(ctx, SettingItem::ZPD_zdmTSE, CfgIsTerminalServer(request.printer) ? 1 : 0);
        StgSetItem(ctx, SettingItem::ZPD_zdmAdmin, CfgCheckAdministrator(ctx) ? 1 : 0);
    }
    // 8. Print notification of a document sheet.
    if (sheet && Env(ctx, SettingItem::ZPD_zdmPresentUIMode) == 0) {
        CfgLoadPrintNotificationCaps(ctx, 1);
        mergeFlags |= kUiMergeNotifyCaps;
    }
    // 9. Device information.
    if (!noUi) {
        if (Env(ctx, SettingItem::ZPD_zdmServerClientMode) != 1 && InstIsDeviceCacheValid(ctx)) {
            InstLoadDeviceCache(ctx);
        }
        if (device) {
            InstRequestDeviceQuery(ctx, nullptr);
        } else {
            InstAutoQueryDevice(ctx, nullptr);
        }
    }
    // 10. Environment items.
    StgSetItem(ctx, SettingItem::ZPD_zdmOSKind, 2);
    const bool userDefault = (request.mode & DM_USER_DEFAULT) != 0;
    StgSetItem(ctx, SettingItem::ZPD_zdmCallSrc, device || userDefault ? 1 : 0);
    if (device) {
        StgSetItem(ctx, SettingItem::ZPD_zdmPropertyType, 1);
        StgSetItem(ctx, SettingItem::ZPD_zdmNoPermission,
                   (request.deviceFlags & DPS_NOPERMISSION) != 0 ? 1 : 0);
    } else {
        if (sheet) {
            StgSetItem(ctx, SettingItem::ZPD_zdmPropertyType, 0);
        }
        StgSetItem(ctx, SettingItem::ZPD_zdmNoPermission,
                   (request.mode & DM_NOPERMISSION) != 0 ? 1 : 0);
    }
    if (noUi) {
        StgSetItem(ctx, SettingItem::ZPD_zdmServerClientMode, CfgIsClientConnection(ctx) ? 1 : 0);
    }
    UiOpenMemo memo;
    memo.wsInstalled = CfgIsCompanionInstalled(kCompanionWorkStack, ctx) ? 1 : 0;
    memo.mgInstalled = CfgIsCompanionInstalled(kCompanionPreview, ctx) ? 1 : 0;
    StgSetItem(ctx, SettingItem::ZPD_zdmWSInstalled, memo.wsInstalled);
    StgSetItem(ctx, SettingItem::ZPD_zdmMGInstalled, memo.mgInstalled);
    memo.userCodeGet = Env(ctx, SettingItem::ZPD_zdmUserCodeGet);
    // 11. Job-control values and batch presets.
    if (device) {
        CfgFetchJobControlValues(ctx, kFetchDeviceSheet);
        if (Env(ctx, SettingItem::ZPD_zdmNoPermission) == 0 &&
            Env(ctx, SettingItem::ZPD_zdmBiDirect) == 0) {
            ctx->work->sheet.presetRefreshHeld = InstAnnounceBatchPresetRefresh(ctx);
        }
    } else if (sheet && Env(ctx, SettingItem::ZPD_zdmCallSrc) == 1 &&
               Env(ctx, SettingItem::ZPD_zdmNoPermission) == 0 && UiMayAdministerPrinter(ctx)) {
        // (a user who may not change the printer is not asked: the refresh
        // stays owed to one who may)
        ctx->work->sheet.presetRefreshHeld = InstAskBatchPresetRefresh(ctx);
    }
    // 12. The merge.
    const void* input = nullptr;
    std::size_t held = 0;
    bool merge = true;
    if (noUi) {
        merge = (request.mode & DM_IN_BUFFER) != 0 && request.input != nullptr;
        mergeFlags = request.mode | kUiMergeDocumentNoUi;
        // A new document of a user the default lock holds starts from the
        // locked defaults, checked as a merged device mode is.
        if (!merge && CfgStartFromLockedDefaults(ctx)) {
            merge = true;
            mergeFlags &= ~static_cast<DWORD>(DM_IN_BUFFER);
        }
    }
    if (!device) {
        input = request.input;
        held = request.inputHeld;
    }
    if (merge) {
        // (a document sheet tells what the merge takes away of the device
        // mode it opens on)
        if (!(sheet ? UiMergeHandedIn(ctx, input, held, mergeFlags)
                    : StgMergeDevmode(ctx, input, held, mergeFlags))) {
            StgCloseContext(ctx);
            return nullptr;
        }
        // 13. What the merge may have taken from the caller's device mode.
        if (!device) {
            StgSetItem(ctx, SettingItem::ZPD_zdmWSInstalled, memo.wsInstalled);
            StgSetItem(ctx, SettingItem::ZPD_zdmMGInstalled, memo.mgInstalled);
            const BYTE code = memo.userCodeGet == 1 ? 1 : 0;
            StgSetItem(ctx, SettingItem::ZPD_zdmUserCodeGet, code);
            StgSetItem(ctx, SettingItem::ZPD_zdmUserCodeDLL, code);
        }
    }
    return ctx;
}

// --- Document properties ----------------------------------------------------------------

LONG UiDocumentPropertiesNoUi(DOCUMENTPROPERTYHEADER* header) {
    if (header == nullptr) {
        return -1;
    }
    header->cbOut = StgDevmodeSize;
    if (header->fMode == 0 || header->pdmOut == nullptr) {
        return static_cast<LONG>(StgDevmodeSize);
    }
    UiOpenRequest request;
    request.road = UiRoad::DocumentNoUi;
    request.printer = header->hPrinter;
    request.mode = header->fMode;
    request.input = header->pdmIn;
    request.inputHeld = UiCallerBytes(header->pdmIn);
    SettingContext* ctx = UiOpenContext(request);
    if (ctx == nullptr) {
        return -1;
    }
    PropertySheetState& state = ctx->work->sheet;
    state.input = header->pdmIn;
    state.inputHeld = request.inputHeld;
    state.output = header->pdmOut;
    state.outputHeld = StgDevmodeSize;
    state.callerMode = header->fMode;
    if ((header->fMode & (DM_UPDATE | DM_COPY)) != 0) {
        CfgUpdateOutputDevmode(ctx);
    }
    StgCloseContext(ctx);
    return 1;
}

LONG UiRunDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output,
                             DEVMODEW* input, DWORD mode) {
    DOCUMENTPROPERTYHEADER header{};
    header.cbSize = sizeof header;
    header.hPrinter = printer;
    header.pszPrinterName = deviceName;
    header.pdmIn = input;
    header.pdmOut = output;
    header.cbOut = 0;
    header.fMode = mode;
    if ((mode & DM_PROMPT) != 0) {
        // The sheet host runs the dialog; its result is what the sheet set.
        DWORD result = 0;
        const LONG r = UiCallCommonPropertySheet(window, UiDocumentPropertySheets,
                                                 reinterpret_cast<LPARAM>(&header), &result);
        return r < 0 ? r : static_cast<LONG>(result);
    }
    return UiDocumentPropertiesNoUi(&header);
}

LONG UiDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output,
                          DEVMODEW* input, DWORD mode) {
    if (mode == 0 || output == nullptr) {
        return static_cast<LONG>(StgDevmodeSize);
    }
    InstSyncInstallState(printer);
    const LONG r = UiRunDocumentProperties(window, printer, deviceName, output, input, mode);
    return r > 0 ? 1 : r == 0 ? 2 : r;
}

LONG UiAdvancedDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output,
                                  DEVMODEW* input) {
    if (output == nullptr) {
        return static_cast<LONG>(StgDevmodeSize);
    }
    InstSyncInstallState(printer);
    const LONG r = UiRunDocumentProperties(window, printer, deviceName, output, input,
                                           DM_ADVANCED | DM_IN_PROMPT | DM_OUT_BUFFER);
    return r > 0 ? 1 : 0;
}
