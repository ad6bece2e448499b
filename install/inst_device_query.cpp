// The device query: when it is allowed, the binding of the bidirectional
// library for one connection, the model check and the full, quick and
// automatic queries.
#include "install/inst_device_query.h"

#include "config/cfg_device_config.h"
#include "config/cfg_files.h"
#include "config/cfg_model_ini.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "install/inst_pull.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/module.h"
#include "settings/fm_events.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/language_texts.h"
#include "settings/neighbour_services.h"
#include "settings/private_fields.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr DWORD kModelChars = 33;

BidiApiTable gTable{};

// The library of the printer's driver directory, bound for one use.
struct BoundLibrary {
    HMODULE module = nullptr;
    ~BoundLibrary() {
        if (module != nullptr) {
            FreeLibrary(module);
        }
    }
};

bool BindLibrary(SettingContext* ctx, BoundLibrary* library) {
    WCHAR path[MAX_PATH + 1] = {};
    const WCHAR* made = CfgMakeDriverDirFilePath(ctx, kBidiLibraryName);
    if (made == nullptr) {
        return false;
    }
    std::size_t n = 0;
    for (; made[n] != 0 && n < MAX_PATH; ++n) {
        path[n] = made[n];
    }
    library->module = LoadLibraryW(path);
    if (library->module == nullptr) {
        return false;
    }
    auto init = zelp::platform::ProcAs<BidiInitializeFn>(
        GetProcAddress(library->module, kBidiInitializeExport));
    if (init == nullptr) {
        return false;
    }
    std::memset(&gTable, 0, sizeof gTable);
    init(&gTable);
    return gTable.open != nullptr && gTable.close != nullptr;
}

bool SameText(const WCHAR* a, const WCHAR* b) {
    for (; *a != 0 && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}

// The model check of a connection: true when the device's model is accepted.
// The model ini lists the models a driver serves in the sections "Models1",
// "Models2", ..., each under the driver's name as key.
bool ModelAccepted(SettingContext* ctx, const WCHAR* driverModel, const WCHAR* deviceModel) {
    const BOOL checkOn = InstIsBidiModelCheckOn(ctx);
    const WCHAR* modelIni = CfgGetModelIniPath(ctx);
    const WCHAR* driver = CfgGetDriverName(ctx);
    for (int i = 1;; ++i) {
        WCHAR section[32] = {};
        char digits[32];
        std::snprintf(digits, sizeof digits, "Models%d", i);
        for (int k = 0; digits[k] != 0; ++k) {
            section[k] = static_cast<WCHAR>(digits[k]);
        }
        WCHAR model[kModelChars + 1] = {};
        if (modelIni == nullptr || driver == nullptr ||
            CfgReadIniString(section, driver, u"", model, kModelChars + 1, modelIni) == 0) {
            if (i == 1) {
                // No list: the device must be the driver's own model.
                return !checkOn || SameText(driverModel, deviceModel);
            }
            return false;
        }
        if (checkOn && SameText(model, deviceModel)) {
            return true;
        }
    }
}

void ClearDeviceBlobs(SettingContext* ctx) {
    for (const SettingItem item :
         {SettingItem::zdmSystemVersion, SettingItem::zdmEmulationVersion}) {
        if (ItemRecord* record = StgFindItem(ctx, item)) {
            StgWriteRaw(ctx, record, 0);
        }
    }
}

} // namespace

BidiApiTable* InstGetBidiApiTable() {
    return &gTable;
}

// ---------------------------------------------------------------------------
// Support switches

BOOL InstReadBidiIniSwitch(SettingContext* ctx, const WCHAR* key) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    const WCHAR* ini = CfgGetDriverIniPath(ctx);
    if (ini == nullptr || ini[0] == 0 || ini[1] != u':') {
        return FALSE;
    }
    return CfgReadIniInt(CfgGetLanguageSection(ctx), key, 1, ini) == 1 ? TRUE : FALSE;
}

BOOL InstIsBidiSupported(SettingContext* ctx) {
    return InstReadBidiIniSwitch(ctx, u"bIsBIDISupportForZELP");
}

BOOL InstIsBidiModelCheckOn(SettingContext* ctx) {
    return InstReadBidiIniSwitch(ctx, u"bIsBIDISupportForZELPModel");
}

// ---------------------------------------------------------------------------
// Connections

BOOL InstCanOpenDevice(SettingContext* ctx, DWORD) {
    BoundLibrary library;
    if (!BindLibrary(ctx, &library)) {
        return FALSE;
    }
    HANDLE connection = nullptr;
    BOOL ok = FALSE;
    const BOOL opened = gTable.open(CfgGetPrinterName(ctx), &connection, &ok);
    if (connection != nullptr) {
        gTable.close(connection);
    }
    return opened && ok ? TRUE : FALSE;
}

BOOL InstConnectAndQueryDevice(DWORD kind, SettingContext* ctx) {
    std::vector<WCHAR> deviceModel(kModelChars, 0);
    const WCHAR* driverModel = CfgGetModelKey(ctx);
    if (driverModel == nullptr) {
        return FALSE;
    }
    BoundLibrary library;
    if (!BindLibrary(ctx, &library)) {
        return FALSE;
    }
    HANDLE connection = nullptr;
    BOOL ok = FALSE;
    BOOL result = FALSE;
    if (gTable.open(CfgGetPrinterName(ctx), &connection, &ok) && ok && gTable.getModel != nullptr &&
        gTable.getModel(connection, 0, deviceModel.data(), kModelChars)) {
        deviceModel[kModelChars - 1] = 0;
        if (ModelAccepted(ctx, driverModel, deviceModel.data()) && gTable.begin != nullptr) {
            HANDLE query = nullptr;
            DWORD auxiliary = 0;
            const bool quick = (kind & kQueryQuick) != 0;
            SetLastError(0);
            if (gTable.begin(connection, &query, quick ? kBidiQuickFlags : kBidiFullFlags,
                             &auxiliary) ||
                GetLastError() == kBidiErrorSemIsSet) {
                result = quick ? InstApplyQuickQuery(&gTable, connection, query, ctx)
                               : InstApplyFullQuery(&gTable, connection, query, ctx);
            }
        }
    }
    if (connection != nullptr) {
        gTable.close(connection);
    }
    return result;
}

// ---------------------------------------------------------------------------
// Progress and messages

HWND InstShowQueryProgress(SettingContext* ctx, HWND) {
    return StgShowWaitDialog(ctx, TextId::DeviceQueryProgress);
}

void InstCloseQueryProgress(HWND, HWND window) {
    if (window != nullptr) {
        StgCloseWaitDialog(window);
    }
}

void InstShowQueryFailedMessage(SettingContext* ctx, HWND owner) {
    StgShowWarning(ctx, owner, TextId::DeviceQueryFailed);
}

// ---------------------------------------------------------------------------
// Queries

BOOL InstQueryDevice(SettingContext* ctx, HWND owner, DWORD kind) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    if (InstGetServerPullState(ctx) == 1) {
        return TRUE;
    }
    BOOL result = FALSE;
    if (!InstIsBidiSupported(ctx)) {
        result = TRUE;
        StgPutEnv(ctx, EnvField::BiDirect, 0);
    } else if (CfgIsBidiEnabled(ctx) && InstCanOpenDevice(ctx, kind)) {
        HWND progress =
            (kind & kQueryWithProgress) != 0 ? InstShowQueryProgress(ctx, owner) : nullptr;
        result = InstConnectAndQueryDevice(kind, ctx);
        if ((kind & kQueryWithProgress) != 0) {
            InstCloseQueryProgress(owner, progress);
        }
        if (result) {
            InstWriteBidiFlag(ctx->printer, 1, ctx);
            InstWriteBidiFunc(ctx->printer, StgGetEnv(ctx, EnvField::BidiFunc), ctx);
            StgPutEnv(ctx, EnvField::BiDirect, 1);
            if (InstCanStoreBidiInPrinterData(ctx)) {
                InstClearDeviceCache(ctx);
            } else if (StgGetEnv(ctx, EnvField::ServerClientMode) != 1) {
                InstSaveDeviceCache(ctx);
            }
        } else {
            StgPutEnv(ctx, EnvField::BiDirect, 0);
        }
    } else {
        StgPutEnv(ctx, EnvField::BiDirect, 0);
    }
    if (!result) {
        ClearDeviceBlobs(ctx);
    }
    return result;
}

BOOL InstQueryDeviceSilent(SettingContext* ctx) {
    return InstQueryDevice(ctx, nullptr, kQuerySilent);
}

BOOL InstQueryDeviceWithProgress(SettingContext* ctx, HWND owner) {
    return InstQueryDevice(ctx, owner, kQueryWithProgress);
}

BOOL InstQueryDeviceQuick(SettingContext* ctx, HWND owner) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    if (!InstIsBidiSupported(ctx)) {
        return TRUE;
    }
    BOOL result = FALSE;
    if (CfgIsBidiEnabled(ctx) && InstCanOpenDevice(ctx, kQueryQuick)) {
        HWND progress = InstShowQueryProgress(ctx, owner);
        result = InstConnectAndQueryDevice(kQueryQuick, ctx);
        InstCloseQueryProgress(owner, progress);
    }
    if (!result) {
        ClearDeviceBlobs(ctx);
    }
    return result;
}

BOOL InstSetDeviceInfoState(SettingContext* ctx) {
    StgPutEnv(ctx, EnvField::BiDirect, InstIsBidiSupported(ctx) ? 1 : 0);
    return TRUE;
}

BOOL InstRequestDeviceQuery(SettingContext* ctx, HWND owner) {
    InstQueryRequestEvent event{owner, FALSE};
    StgRaiseModuleEvent(ctx, kEventRequestQuery, &event);
    return event.result != 0 ? TRUE : FALSE;
}

BOOL InstIsQueryForced(SettingContext* ctx) {
    FmAnswerArgs answer{};
    StgRaiseModuleEvent(ctx, kEventQueryForced, &answer);
    return answer.result != 0 ? TRUE : FALSE;
}

BOOL InstAutoQueryDevice(SettingContext* ctx, HWND owner) {
    if (!InstIsBidiSupported(ctx)) {
        return TRUE;
    }
    if (StgGetEnv(ctx, EnvField::ServerClientMode) != 1 && InstHasDeviceCacheEntry(ctx)) {
        return InstIsDeviceCacheValid(ctx) ? InstSetDeviceInfoState(ctx)
                                           : InstRequestDeviceQuery(ctx, owner);
    }
    if (!InstIsBidiFlagSet(ctx->printer, ctx) || InstIsQueryForced(ctx)) {
        return InstRequestDeviceQuery(ctx, owner);
    }
    InstSetDeviceInfoState(ctx);
    BYTE func = 0;
    if (InstReadBidiFunc(ctx->printer, &func, ctx)) {
        StgPutEnv(ctx, EnvField::BidiFunc, func);
    }
    return TRUE;
}
