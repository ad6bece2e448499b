// Sessions of the settings interface: version negotiation, opening and
// closing a session on a printer, handle resolution and last-error codes.
#include "api/api_session.h"

#include "api/api_item_tables.h"
#include "api/api_library_routines.h"
#include "api/api_support.h"
#include "config/cfg_files.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_settings_build.h"
#include "config/cfg_stamp_list.h"
#include "config/cfg_stored_items.h"
#include "context/context_cache.h"
#include "context/context_open.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/text.h"
#include "platform/spooler/spooler.h"
#include "platform/spooler/spooler_driver.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "settings/settings_history.h"
#include "settings/text_convert.h"
#include "uicommon/ui_strings.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

ApiVersionBlock versionBlock{{}, {}, kApiInitialVersion, kApiNewestVersion};

// The open sessions of the process, newest first, and the last handle
// issued.
ApiSession* sessions = nullptr;
DWORD lastHandle = 0;

constexpr INT kApiSessionStampSlot = 256;
constexpr DWORD kSlotPathChars = 260;
// The largest chapter list a session keeps (the page ranges never name
// more chapters).
constexpr LONG_PTR kMaxChapters = 511;

// {system error, session code}, ended by a zero error.
constexpr struct {
    DWORD systemError;
    DWORD code;
} kErrorCodeMap[] = {
    {1, 200},   {2, 200},   {5, 200},  {6, 200},  {7, 200},  {8, 200},  {9, 200},
    {17, 200},  {18, 200},  {55, 200}, {57, 200}, {58, 200}, {59, 200}, {60, 200},
    {101, 200}, {103, 200}, {14, 201}, {56, 201}, {10, 202}, {102, 0},  {0, 0},
};

// A version from the model ini or a program: negative values count as the
// initial version, values above the newest as the newest.
INT ClampVersion(INT v) {
    return v < 0 ? kApiInitialVersion : std::min(v, kApiNewestVersion);
}

DWORD NextHandle() {
    do {
        ++lastHandle;
    } while (lastHandle == 0 || ApiFindSession(lastHandle) != nullptr);
    return lastHandle;
}

void Unlink(ApiSession* session) {
    for (ApiSession** at = &sessions; *at != nullptr; at = &(*at)->next) {
        if (*at == session) {
            *at = session->next;
            return;
        }
    }
}

void FreeState(ApiState* state) {
    if (state == nullptr) {
        return;
    }
    DscFreeMemory(state->itemStates);
    state->itemStates = nullptr;
    DscFreeMemory(state->savedSettings);
    state->savedSettings = nullptr;
    DscFreeMemory(state);
}

// Releases everything of a session record (linked or not).
void FreeSession(ApiSession* session) {
    FreeState(session->state);
    session->state = nullptr;
    DscFreeMemory(session->chapters);
    session->chapters = nullptr;
    if (session->ctx != nullptr) {
        session->ctx->printer = nullptr;
        session->ctx->driverPrinter = nullptr;
        StgCloseContext(session->ctx);
        session->ctx = nullptr;
    }
    DscFreeMemory(session);
    StgFlushContextCaches(TRUE);
}

// The printer's device mode fetched once, so that the interface library
// runs its device-mode road for the printer first.  FALSE only when memory
// runs out.
bool FetchDevmode(HANDLE printer, WCHAR* name) {
    const LONG size = DocumentPropertiesW(nullptr, printer, name, nullptr, nullptr, 0);
    if (size <= 0) {
        return true;
    }
    auto* devmode = static_cast<DEVMODEW*>(StgAllocZeroed(static_cast<SIZE_T>(size)));
    if (devmode == nullptr) {
        return false;
    }
    DocumentPropertiesW(nullptr, printer, name, devmode, nullptr, DM_OUT_BUFFER);
    DscFreeMemory(devmode);
    return true;
}

// The state, allocated with the offered version in force.
bool AllocateState(ApiSession* session) {
    session->state = static_cast<ApiState*>(StgAllocZeroed(sizeof(ApiState)));
    if (session->state == nullptr) {
        return false;
    }
    const INT saved = versionBlock.currentVersion;
    versionBlock.currentVersion = versionBlock.offeredVersion;
    const DWORD entries = ApiGetStatusItemLimit(1) * 8;
    bool ok = true;
    if (entries != 0) {
        session->state->itemStates =
            static_cast<ItemStateFlags*>(StgAllocZeroed(entries * sizeof(ItemStateFlags)));
        ok = session->state->itemStates != nullptr;
        session->state->itemStateCount = ok ? entries : 0;
    }
    session->state->savedSettings =
        static_cast<SettingsBlock*>(StgAllocZeroed(sizeof(SettingsBlock)));
    if (session->state->savedSettings != nullptr && session->ctx->settings != nullptr) {
        std::memcpy(session->state->savedSettings, session->ctx->settings, sizeof(SettingsBlock));
    }
    ok = ok && session->state->savedSettings != nullptr;
    session->state->lastError = 0;
    versionBlock.currentVersion = saved;
    return ok;
}

bool AllocateChapters(ApiSession* session) {
    const LONG_PTR max =
        std::clamp<LONG_PTR>(StgGetItem(session->ctx, SettingItem::wdmChapterMax), 0, kMaxChapters);
    const auto entries = static_cast<DWORD>(max + 1);
    session->chapters = static_cast<BYTE*>(StgAllocZeroed(entries * kApiChapterEntrySize));
    session->chapterCapacity = session->chapters != nullptr ? entries : 0;
    return session->chapters != nullptr;
}

// Quality slot 128: the path of slot 0 with the character before its last
// dot made "y", and the session's quality name.
bool PrepareQualitySlot(SettingContext* ctx) {
    auto* path = static_cast<WCHAR*>(StgAllocZeroed((kSlotPathChars + 1) * sizeof(WCHAR)));
    if (path == nullptr) {
        return false;
    }
    const WCHAR* section = CfgGetPrinterName(ctx);
    const WCHAR* ini = CfgGetDriverIniPath(ctx);
    CfgReadIniString(section, u"QualityList0", u"", path, kSlotPathChars, ini);
    WCHAR* dot = nullptr;
    for (WCHAR* p = path; *p != 0; ++p) {
        if (*p == u'.') {
            dot = p;
        }
    }
    if (dot != nullptr && dot > path) {
        dot[-1] = u'y';
        const std::u16string key = u"QualityList128"; // the session's scratch quality slot
        CfgWriteIniString(section, key.c_str(), path, ini);
        WCHAR name[kTextBufferChars] = {};
        UiLoadString(ctx, TextId::SessionQualityName, name, kTextBufferChars, FALSE);
        CfgWriteIniString(section, (key + u"Name").c_str(), name, ini);
    }
    DscFreeMemory(path);
    return true;
}

// Watermark slot 256: stamp 0 without its text, unless the slot exists.
void PrepareWatermarkSlot(SettingContext* ctx) {
    if (ApiHasSessionWatermark(ctx)) {
        return;
    }
    FmPushSettingsHistory(ctx);
    CfgLoadStamp(ctx, 0);
    StgSetItemText(ctx, StgFindItem(ctx, SettingItem::wdmWmCharName), u"");
    CfgSaveStamp(ctx, kApiSessionStampSlot);
    FmPopSettingsHistory(ctx, 1);
}

} // namespace

// --- Versions ------------------------------------------------------------------------

ApiVersionBlock* ApiGetVersionBlock() {
    return &versionBlock;
}

INT ApiGetVersion() {
    return versionBlock.currentVersion;
}

INT ApiGetOfferedVersion() {
    return versionBlock.offeredVersion;
}

// --- Sessions --------------------------------------------------------------------------

ApiSession* ApiFindSession(DWORD handle) {
    if (handle == 0) {
        return nullptr;
    }
    for (ApiSession* s = sessions; s != nullptr; s = s->next) {
        if (s->handle == handle) {
            return s;
        }
    }
    return nullptr;
}

ApiSession* ApiFindSessionOfContext(const SettingContext* ctx) {
    if (ctx == nullptr) {
        return nullptr;
    }
    for (ApiSession* s = sessions; s != nullptr; s = s->next) {
        if (s->ctx == ctx) {
            return s;
        }
    }
    return nullptr;
}

SettingContext* ApiGetSessionContext(DWORD handle) {
    ApiSession* session = ApiFindSession(handle);
    return session != nullptr ? session->ctx : nullptr;
}

ApiState* ApiGetSessionState(const SettingContext* ctx) {
    ApiSession* session = ApiFindSessionOfContext(ctx);
    return session != nullptr ? session->state : nullptr;
}

DWORD ApiOpenSession(const char* printerName) {
    if (printerName == nullptr || printerName[0] == 0) {
        return 0;
    }
    auto* session = static_cast<ApiSession*>(StgAllocZeroed(sizeof(ApiSession)));
    if (session == nullptr) {
        return 0;
    }
    StgAnsiToWide(session->deviceName, printerName, kPrinterNameChars);
    HANDLE printer = nullptr;
    if (!OpenPrinterW(session->deviceName, &printer, nullptr) || printer == nullptr) {
        DscFreeMemory(session);
        return 0;
    }
    bool ok = FetchDevmode(printer, session->deviceName);
    if (ok) {
        session->ctx = StgOpenContext(printer, printer, session->deviceName, kKindApiSession);
        ok = session->ctx != nullptr;
    }
    if (ok) {
        // Linked now, so the steps below find the session of the context.
        session->handle = NextHandle();
        session->next = sessions;
        sessions = session;
        ApiInitLanguageSection(session->ctx);
        ApiSyncShiftDefaults(session->ctx);
        ok = AllocateState(session) && AllocateChapters(session);
    }
    if (ok) {
        CfgEnsureDeferredSettingsLoaded(session->ctx);
        StgStampEnvironment(session->ctx);
        ApiStampOsKind(session->ctx);
        ok = PrepareQualitySlot(session->ctx);
    }
    if (ok) {
        PrepareWatermarkSlot(session->ctx);
        ApiBindItemControlNode(ItemId(SettingItem::zdmPresetNo), session->ctx);
        ApiMarkLoadShareValues(session->ctx);
    }
    // Between calls the session holds no open printer.
    ClosePrinter(printer);
    if (session->ctx != nullptr) {
        session->ctx->printer = nullptr;
        session->ctx->driverPrinter = nullptr;
    }
    if (!ok) {
        Unlink(session);
        FreeSession(session);
        return 0;
    }
    return session->handle;
}

void ApiCloseSession(DWORD handle) {
    ApiSession* session = ApiFindSession(handle);
    if (session == nullptr) {
        return;
    }
    Unlink(session);
    FreeSession(session);
}

// --- Last error ----------------------------------------------------------------------

BOOL ApiSetLastError(DWORD handle, DWORD code) {
    ApiSession* session = ApiFindSession(handle);
    if (session == nullptr || session->state == nullptr ||
        versionBlock.currentVersion < kApiLastErrorVersion) {
        return FALSE;
    }
    session->state->lastError = code;
    return TRUE;
}

DWORD ApiMapSystemError(DWORD systemError) {
    for (const auto& row : kErrorCodeMap) {
        if (row.systemError == 0) {
            break;
        }
        if (row.systemError == systemError) {
            return row.code;
        }
    }
    return 200;
}

void ApiStoreMappedLastError(SettingContext* ctx) {
    ApiState* state = ApiGetSessionState(ctx);
    if (state != nullptr) {
        state->lastError = ApiMapSystemError(GetLastError());
    }
}

// --- Exported calls --------------------------------------------------------------------

INT ApiCheckApiVersion(const char* printerName) {
    if (printerName == nullptr || printerName[0] == 0) {
        return 0;
    }
    const INT version = ClampVersion(ApiReadOfferedVersion(printerName));
    versionBlock.offeredVersion = version;
    if (version <= kApiInitialVersion) {
        versionBlock.currentVersion = version;
    }
    return version;
}

DWORD ApiEnable(const char* printerName) {
    if (printerName == nullptr || printerName[0] == 0) {
        return 0;
    }
    ApiCheckApiVersion(printerName);
    const INT saved = versionBlock.currentVersion;
    versionBlock.currentVersion = versionBlock.offeredVersion;
    ApiBuildAvailableBitmaps();
    versionBlock.currentVersion = saved;
    return ApiOpenSession(printerName);
}

BOOL ApiDisable(DWORD handle) {
    ApiCloseSession(handle);
    return TRUE;
}

BOOL ApiInit(DWORD flag, const ApiInitRecord* record) {
    if (flag == 0 || record == nullptr) {
        return FALSE;
    }
    versionBlock.currentVersion = versionBlock.offeredVersion;
    const INT client = ClampVersion(record->clientVersion);
    if (client < versionBlock.currentVersion) {
        versionBlock.currentVersion = client;
    }
    return TRUE;
}

INT ApiGetLastError(DWORD handle) {
    ApiSession* session = ApiFindSession(handle);
    if (session == nullptr || session->state == nullptr ||
        versionBlock.currentVersion < kApiLastErrorVersion) {
        return -1;
    }
    return static_cast<INT>(session->state->lastError);
}
