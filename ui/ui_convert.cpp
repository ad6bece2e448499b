// Device-mode conversion and driver upgrade: the moments when the spooler
// asks the driver for its default device mode, hands it a device mode of
// another version, or tells it that its files were replaced.
#include "config/cfg_devmode_merge.h"
#include "config/cfg_job_control.h"
#include "config/cfg_locks.h"
#include "config/cfg_model_ini.h"
#include "config/cfg_paths.h"
#include "config/cfg_print_notify.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_settings_build.h"
#include "config/cfg_setup_values.h"
#include "config/cfg_stored_items.h"
#include "config/cfg_stored_lists.h"
#include "config/cfg_work_folders.h"
#include "context/context_open.h"
#include "description/devmode_convert.h"
#include "description/node_queries.h"
#include "install/inst_batch.h"
#include "install/inst_default_section.h"
#include "install/inst_device_query.h"
#include "install/inst_driver_files.h"
#include "install/inst_first_use.h"
#include "install/inst_printer_info.h"
#include "install/inst_pull.h"
#include "install/inst_setup.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/machine.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/library_memory.h"
#include "settings/neighbour_services.h"
#include "settings/predicates_lock.h"
#include "settings/private_devmode.h"
#include "settings/settings_block.h"
#include "ui/ui_entry.h"
#include "ui/ui_printer_open.h"

#include <cstring>
#include <memory>

namespace {

constexpr WORD kLoadConvert = 768;       // load mode 0, no mutex, no administrator test
constexpr WORD kLoadDefaultsOnly = 6912; // the same, served from a parked context
constexpr INT kInstallTypeFresh = 1;
constexpr INT kInstallTypeUpdate = 2;
constexpr INT kInstallTypeBatch = 3;
constexpr DWORD kServerKindTerminal = 17;

void CopyBlockTo(SettingContext* ctx, DEVMODEW* output) {
    if (output != nullptr && ctx->settings != nullptr) {
        std::memcpy(output, ctx->settings->bytes, StgDevmodeSize);
    }
}

// The default device mode of a printer (CDM_DRIVER_DEFAULT).
BOOL DriverDefault(LPCWSTR name, DEVMODEW* output) {
    UiPrinterHandle printer(name, PRINTER_READ);
    const bool client = printer && CfgIsClientConnectionByHandle(printer.get());
    if (!client) {
        printer.Reopen(name, PRINTER_ALL_ACCESS);
    }
    if (!printer) {
        return FALSE;
    }
    UiSetupScope setup;
    if (client ||
        (InstIsBatchInstallDone(printer.get()) && CfgHasStoredDefaultDevmode(printer.get()))) {
        SettingContext* ctx = StgOpenContextLoadMode(printer.get(), printer.get(), nullptr,
                                                     kLoadDefaultsOnly, kKindGeneral);
        if (ctx == nullptr) {
            return FALSE;
        }
        StgResetToDefaults(ctx);
        CopyBlockTo(ctx, output);
        StgCloseContext(ctx);
        return TRUE;
    }
    {
        CfgGlobalMutexScope mutex(nullptr);
        if (!InstSetupPrinter(printer.get(), reinterpret_cast<BYTE*>(output), 0)) {
            return FALSE;
        }
    }
    setup.Lower();
    // The print server's device mode, when it has one for the printer.
    auto buffer = std::make_unique<BYTE[]>(StgDevmodeSize);
    std::memset(buffer.get(), 0, StgDevmodeSize);
    SettingContext* ctx =
        StgOpenContextLoadMode(printer.get(), printer.get(), nullptr, kLoadConvert, kKindGeneral);
    if (ctx == nullptr) {
        return FALSE;
    }
    BYTE serverKind = 0;
    if (InstGetServerDevmode(ctx, buffer.get(), &serverKind) && ctx->settings != nullptr) {
        const INT relation = StgCompareDevmodeVersion(buffer.get(), StgDevmodeSize);
        if (relation == 1) {
            LONG size = StgDevmodeSize;
            if (StgConvertDevmode(name, buffer.get(), StgDevmodeSize, ctx->settings->bytes, &size,
                                  CDM_CONVERT) == 1) {
                StgUpgradeDevmode(buffer.get(), StgDevmodeSize, ctx);
                StgMergeDevmode(ctx, nullptr, 0, kUiMergeConvert);
                CopyBlockTo(ctx, output);
            }
        } else if (relation == 0 && output != nullptr) {
            std::memcpy(output, buffer.get(), StgDevmodeSize);
        }
    }
    StgCloseContext(ctx);
    const std::u16string_view shown = name;
    const INT selector =
        shown.find(u"\\Client") != std::u16string_view::npos || serverKind == kServerKindTerminal
            ? 0
            : 2;
    return InstWriteInstallRecord(printer.get(), kInstallTypeFresh, selector) ? TRUE : FALSE;
}

// A device mode of another version converted (CDM_CONVERT, after the
// generic conversion filled the output).
BOOL Convert(LPCWSTR name, const DEVMODEW* input, DEVMODEW* output) {
    const std::size_t inputHeld = UiCallerBytes(input);
    const INT relation = StgCompareDevmodeVersion(input, inputHeld);
    UiPrinterHandle printer(name, UiIsClientConnection(name) ? PRINTER_READ : PRINTER_ALL_ACCESS);
    if (!printer) {
        return FALSE;
    }
    auto path = std::make_unique<WCHAR[]>(260);
    path[0] = 0;
    if (CfgGetDriverIniPathByHandle(path.get(), 260, 0, printer.get()) && path[0] != 0 &&
        GetFileAttributesW(path.get()) == INVALID_FILE_ATTRIBUTES) {
        return TRUE; // a printer not yet set up: the generic conversion stands
    }
    UiSetupScope setup;
    SettingContext* ctx =
        StgOpenContextLoadMode(printer.get(), printer.get(), nullptr, kLoadConvert, kKindGeneral);
    if (ctx == nullptr) {
        return FALSE;
    }
    struct Closer {
        SettingContext* ctx;
        ~Closer() { StgCloseContext(ctx); }
    } closer{ctx};
    if (ctx->settings == nullptr) {
        return FALSE;
    }
    CfgSyncJobControlOnSetup(ctx);
    CfgWritePrinterNameValue(printer.get());
    INT installType = kInstallTypeUpdate;
    auto customDefault = [&] {
        StgSetItem(ctx, SettingItem::wdmCustomFunc1,
                   DscGetItemDefault(ctx, ItemId(SettingItem::wdmCustomFunc1)));
        CfgWriteStoredItems(printer.get(), ctx, 2, 0x80000004);
    };
    if (InstHasBatchSettings(name) || InstHasModelIniBatchSettings(name, printer.get())) {
        if (!InstSetupPrinter(printer.get(), reinterpret_cast<BYTE*>(output), 5)) {
            return FALSE;
        }
        installType = kInstallTypeBatch;
    } else if (relation == 1) {
        CfgRefreshModelRegistry(ctx);
        if (output != nullptr) {
            std::memcpy(ctx->settings->bytes, output, StgDevmodeSize);
        }
        InstInstallDriverFiles(ctx, 4096);
        CfgEnsureDeferredSettingsLoaded(ctx);
        customDefault();
        StgUpgradeDevmode(input, inputHeld, ctx);
        CfgLoadPrintNotificationCaps(ctx, 1);
        StgMergeDevmode(ctx, nullptr, 0, kUiMergeConvert);
        CfgResetStoredLists(printer.get(), ctx);
        CopyBlockTo(ctx, output);
        InstUpdatePrinterInformation(printer.get(), 0, 1, ctx);
        CfgSetWorkFolderAccess(ctx);
        if (StgIsLockInfoOn(ctx) && StgIsDefaultLocked(ctx)) {
            InstSyncDefaultSettings(ctx);
        }
    } else if (relation == 2) {
        if (!InstSetupPrinter(printer.get(), reinterpret_cast<BYTE*>(output), 1)) {
            return FALSE;
        }
        if (output != nullptr) {
            StgResetToDefaults(ctx);
            CfgLoadPrintNotificationCaps(ctx, 0);
            CopyBlockTo(ctx, output);
        }
        installType = kInstallTypeFresh;
    } else {
        CfgRefreshModelRegistry(ctx);
        InstInstallDriverFiles(ctx, 4096);
        InstUpdatePrinterInformation(printer.get(), 0, 1, ctx);
        customDefault();
        CfgSetWorkFolderAccess(ctx);
    }
    setup.Lower();
    return InstWriteInstallRecord(printer.get(), installType, 0) ? TRUE : FALSE;
}

} // namespace

BOOL UiConvertDevMode(LPWSTR printerName, DEVMODEW* input, DEVMODEW* output, LONG* size,
                      DWORD mode) {
    const INT r = StgConvertDevmode(printerName, input, UiCallerBytes(input), output, size, mode);
    if (printerName == nullptr) {
        return r == 1 ? TRUE : FALSE;
    }
    if (mode == CDM_DRIVER_DEFAULT && r == 2) {
        return DriverDefault(printerName, output);
    }
    if (mode == CDM_CONVERT && r == 1) {
        return Convert(printerName, input, output);
    }
    return r == 1 ? TRUE : FALSE;
}

INT UiIsClientConnection(LPCWSTR printerName) {
    UiPrinterHandle printer(printerName, PRINTER_READ);
    return printer && CfgIsClientConnectionByHandle(printer.get()) ? 1 : 0;
}

INT UiWriteDriverFileNames(HANDLE printer, SettingContext* ctx) {
    return CfgWriteDriverFileNames(printer, ctx) ? 1 : 0;
}

BOOL UiUpgradePrinter(DWORD level, LPBYTE info) {
    const auto* upgrade = reinterpret_cast<const DRIVER_UPGRADE_INFO_1W*>(info);
    UiPrinterHandle printer;
    if (level == 1 && upgrade != nullptr && upgrade->pPrinterName != nullptr) {
        printer.Reopen(upgrade->pPrinterName, PRINTER_ALL_ACCESS);
    }
    if (!printer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (InstSyncInstallState(printer.get()) != 1) {
        return FALSE;
    }
    SettingContext* ctx = StgOpenContext(printer.get(), printer.get(), nullptr, kKindGeneral);
    if (ctx == nullptr) {
        return FALSE;
    }
    const INT written = UiWriteDriverFileNames(printer.get(), ctx);
    StgCloseContext(ctx);
    return written ? TRUE : FALSE;
}
