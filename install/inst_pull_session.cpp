// The pull session with the device-management library: whether a pull may
// happen, the binding of the library's 15 exports, the full pull at printer
// initialisation, the clean-up at connection set-up, the server's device
// mode and its printer-data values.
#include "install/inst_pull.h"

#include "config/cfg_files.h"
#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_data.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_setup_values.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/module.h"
#include "platform/spooler/spooler.h"
#include "settings/build_switches.h"
#include "settings/settings_block.h"
#include "settings/text_convert.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

// The build switch of the full configuration pull.
constexpr DWORD kFullPullSwitch = 7;

// After a successful full pull this value is set to 1, and InstGetServerPullState reads it back to
// report that the pull is done.
constexpr const WCHAR* kHubcfgConnection = u"HubcfgConnection";
constexpr const WCHAR* kHubcfgIni = u"HubcfgIni";
// The pull accepts 17 and 18. AskServerType folds 19 into 17 and reports the difference through a
// separate flag, so 19 is not seen as a kind by its callers.
constexpr BYTE kKindPlain = 17, kKindWithDevmode = 18, kKindConnectless = 19;

BOOL ReadDword(HANDLE printer, const WCHAR* name, DWORD* value) {
    if (value == nullptr) {
        return FALSE;
    }
    // The value is read into a local first, so the caller's variable keeps its old content when
    // the read fails.
    DWORD v = 0;
    if (!CfgGetPrinterData(printer, &v, sizeof v, name)) {
        return FALSE;
    }
    *value = v;
    return TRUE;
}

BOOL WriteDword(HANDLE printer, const WCHAR* name, DWORD value) {
    return CfgSetPrinterDataBinary(printer, &value, sizeof value, name);
}

// The zero fill is what the clean-up relies on: connection 0 means nothing to disconnect and a
// null library means nothing to free. The result is null when memory runs out, so callers test it
// before use.
std::unique_ptr<ServerPullSession> NewSession() {
    std::unique_ptr<ServerPullSession> session(new (std::nothrow) ServerPullSession);
    if (session) {
        std::memset(session.get(), 0, sizeof *session);
    }
    return session;
}

// Asks the server's kind and printer name; 19 becomes 17 and sets
// *connectless.  The kind, 0 on failure.
BYTE AskServerType(ServerPullSession* s, SettingContext* ctx, bool* connectless) {
    const DWORD answer = s->getServerType(CfgGetPrinterName(ctx), sizeof s->serverPrinter,
                                          sizeof s->serverText, s->serverPrinter, s->serverText);
    // The last element of both texts is set to zero, so the conversion and the later calls get
    // terminated text whatever length the library wrote.
    s->serverPrinter[kPullPathChars - 1] = 0;
    s->serverText[sizeof s->serverText - 1] = 0;
    // The kind is the low byte of the answer. An answer of 0x0113, for example, gives 0x13, which
    // is 19, so *connectless becomes true and the stored kind is 17.
    BYTE kind = static_cast<BYTE>(answer & 0xFF);
    *connectless = kind == kKindConnectless;
    if (kind == kKindConnectless) {
        kind = kKindPlain;
    }
    s->serverKind = kind;
    StgWideToAnsi(s->serverPrinterAnsi, s->serverPrinter, sizeof s->serverPrinterAnsi);
    return kind;
}

// A failed disconnect turns the caller's result to FALSE, but a good one leaves it as it was. The
// connection is zeroed either way, so a second call does nothing. It must run before
// InstUnloadServerLibrary, because the disconnect function lives in the library.
void Disconnect(ServerPullSession* s, BOOL* result) {
    if (s->connection != 0) {
        if (s->disconnect(s->connection, s->connectionText, s->serverKind) != 0) {
            *result = FALSE;
        }
        s->connection = 0;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Pull state

BOOL InstReadHubcfgConnection(HANDLE printer, DWORD* value) {
    return ReadDword(printer, kHubcfgConnection, value);
}
BOOL InstWriteHubcfgConnection(HANDLE printer, DWORD value) {
    return WriteDword(printer, kHubcfgConnection, value);
}
BOOL InstReadHubcfgIni(HANDLE printer, DWORD* value) {
    return ReadDword(printer, kHubcfgIni, value);
}
BOOL InstWriteHubcfgIni(HANDLE printer, DWORD value) {
    return WriteDword(printer, kHubcfgIni, value);
}

// An empty buffer is the sign of failure, so callers test the first character. No partial path is
// ever left behind.
void InstGetServerLibraryPath(WCHAR* buffer, DWORD size, SettingContext* ctx) {
    if (buffer == nullptr || size == 0) {
        return;
    }
    buffer[0] = 0;
    WCHAR system[MAX_PATH + 1] = {};
    if (CfgGetSystemDirectory(system, MAX_PATH + 1, ctx) == 0) {
        return;
    }
    const std::size_t a = std::char_traits<WCHAR>::length(system);
    const std::size_t b = std::char_traits<WCHAR>::length(kServerLibraryName);
    // The path needs a + 1 + b characters and a terminator. With a folder of 19 characters and a
    // name of 10 that is 31, so a size of 30 is refused and 31 is enough.
    if (a + 1 + b >= size) {
        return;
    }
    std::memcpy(buffer, system, a * sizeof(WCHAR));
    buffer[a] = u'\\';
    std::memcpy(buffer + a + 1, kServerLibraryName, (b + 1) * sizeof(WCHAR));
}

// Two things must hold: the registry flag is exactly 1, and the library file is present in the
// system directory. A missing flag counts as disabled.
BOOL InstIsServerPullEnabled(SettingContext* ctx) {
    DWORD flag = 0;
    if (!CfgReadMachineRegistry(kServerPullKey, kServerPullValue, &flag, sizeof flag) ||
        flag != 1) {
        return FALSE;
    }
    WCHAR path[MAX_PATH + 1] = {};
    InstGetServerLibraryPath(path, MAX_PATH + 1, ctx);
    return path[0] != 0 && CfgFileExists(path) ? TRUE : FALSE;
}

BOOL InstIsServerPullAvailable(SettingContext* ctx) {
    return ctx != nullptr && CfgIsTerminalServer(ctx->printer) && InstIsServerPullEnabled(ctx)
               ? TRUE
               : FALSE;
}

// Returns 0 when no pull is possible, 1 when one has already succeeded, and 2 when one is possible
// and still to be done. A printer without the stored value also gives 2.
DWORD InstGetServerPullState(SettingContext* ctx) {
    if (!InstIsServerPullAvailable(ctx)) {
        return 0;
    }
    DWORD pulled = 0;
    return InstReadHubcfgConnection(ctx->printer, &pulled) && pulled == 1 ? 1 : 2;
}

// ---------------------------------------------------------------------------
// The library

BOOL InstLoadServerLibrary(ServerPullSession* session, SettingContext* ctx) {
    if (session == nullptr) {
        return FALSE;
    }
    WCHAR path[MAX_PATH + 1] = {};
    InstGetServerLibraryPath(path, MAX_PATH + 1, ctx);
    if (path[0] == 0) {
        return FALSE;
    }
    session->library = LoadLibraryW(path);
    if (session->library == nullptr) {
        return FALSE;
    }
    // The addresses are gathered in a local array first, so the session receives either all 15 or
    // none. One missing export frees the library and fails the load.
    void* slots[15] = {};
    for (int i = 0; i < 15; ++i) {
        FARPROC proc = GetProcAddress(session->library, kServerLibraryExports[i]);
        if (proc == nullptr) {
            InstUnloadServerLibrary(session);
            return FALSE;
        }
        slots[i] = reinterpret_cast<void*>(proc);
    }
    // The copy fills the 15 function pointers at the start of the session in one go. They must
    // therefore stay in front of the library member and in the same order as
    // kServerLibraryExports; the assertion checks the offset but not the order.
    static_assert(offsetof(ServerPullSession, library) == 15 * sizeof(void*));
    std::memcpy(static_cast<void*>(session), slots, sizeof slots);
    return TRUE;
}

void InstUnloadServerLibrary(ServerPullSession* session) {
    if (session != nullptr && session->library != nullptr) {
        FreeLibrary(session->library);
        session->library = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Pulls

BOOL InstPullServerConfigSession(SettingContext* ctx) {
    // From a successful load onwards there is no early return: each step is skipped by a false
    // result instead, so that Disconnect and the unload at the end are reached.
    std::unique_ptr<ServerPullSession> session = NewSession();
    if (!session || ctx == nullptr || !InstLoadServerLibrary(session.get(), ctx)) {
        return FALSE;
    }
    ServerPullSession* s = session.get();
    BOOL result = FALSE;
    bool connectless = false;
    const BYTE kind = AskServerType(s, ctx, &connectless);
    // The connectless flag is tested last, so a connectless server still gets the
    // saveInformationClear call, but no connection is opened and the pull returns FALSE.
    if ((kind == kKindPlain || kind == kKindWithDevmode) &&
        s->saveInformationClear(CfgGetPrinterName(ctx), kind) == 0 && !connectless) {
        DWORD word = 0;
        // The order matters: the connection is needed by clientOsType, and the settings are
        // reloaded only after the server's files have been downloaded.
        if (s->connectEx(kind, &s->connection, s->connectionText, s->serverText, &word) == 0 &&
            s->clientOsType(s->connection, kind, &s->serverOs) == 0) {
            result = InstDownloadServerFiles(s, ctx) && InstReloadPulledSettings(s, ctx);
        }
    }
    // The connection is closed before setDevmode is called. A failed disconnect makes the result
    // FALSE, which also skips the two steps below.
    Disconnect(s, &result);
    if (result) {
        WCHAR ui[MAX_PATH + 1] = {};
        const WCHAR* made = CfgMakeDriverDirFilePath(ctx, u"zelpui.dll");
        // The array is zero-filled and at most MAX_PATH characters are copied, so its last element
        // stays the terminator. Without a path the text passed on is empty.
        if (made != nullptr) {
            std::char_traits<WCHAR>::copy(
                ui, made, std::min<std::size_t>(MAX_PATH, std::char_traits<WCHAR>::length(made)));
        }
        if (s->setDevmode(kind, CfgGetPrinterName(ctx), ui, u"DrvConvertDevMode", 0, 0) != 0) {
            result = FALSE;
        }
    }
    // The flag goes into the file in the printer's pull folder that has the same leaf name as the
    // driver's ini file. For "C:\a\b.ini" the leaf is "b.ini".
    if (result) {
        WCHAR folder[MAX_PATH + 1] = {};
        const WCHAR* driverIni = CfgGetDriverIniPath(ctx);
        if (InstGetPrinterPullFolder(folder, MAX_PATH + 1, ctx) && driverIni != nullptr) {
            const WCHAR* leaf = driverIni;
            for (const WCHAR* p = driverIni; *p != 0; ++p) {
                if (*p == u'\\') {
                    leaf = p + 1;
                }
            }
            std::u16string path = std::u16string(folder) + u"\\" + leaf;
            CfgWriteIniString(u"hubcfg", u"HubcfgFlg", u"1", path.c_str());
        }
    }
    InstUnloadServerLibrary(s);
    return result;
}

BOOL InstPullServerConfigIfEnabled(DWORD switchNumber, SettingContext* ctx) {
    // Switch 0 (the basic pull) is off in this build, so only the full
    // pull can run from here.
    if (switchNumber != kFullPullSwitch || !StgIsBuildFeatureOn(switchNumber)) {
        return FALSE;
    }
    return InstPullServerConfigFull(ctx);
}

BOOL InstPullServerConfigFull(SettingContext* ctx) {
    // A printer already pulled succeeds at once without loading the library or asking the server
    // again.
    switch (InstGetServerPullState(ctx)) {
    case 0:
        return FALSE;
    case 1:
        return TRUE;
    default:
        break;
    }
    const BOOL result = InstPullServerConfigSession(ctx);
    // Both marks are written after success alone, so a failed pull leaves the state at 2 and the
    // next call tries again.
    if (result) {
        InstWriteHubcfgConnection(ctx->printer, 1);
        InstWriteHubcfgIni(ctx->printer, 1);
    }
    return result;
}

BOOL InstClearServerInformation(SettingContext* ctx) {
    std::unique_ptr<ServerPullSession> session = NewSession();
    if (!session || ctx == nullptr || !InstLoadServerLibrary(session.get(), ctx)) {
        return FALSE;
    }
    bool connectless = false;
    const BYTE kind = AskServerType(session.get(), ctx, &connectless);
    BOOL result = FALSE;
    if (kind == kKindPlain || kind == kKindWithDevmode) {
        // The clear call is made for a connectless server too, but the result is then FALSE. No
        // connection is opened here, so there is nothing to disconnect before the unload.
        result = session->saveInformationClear(CfgGetPrinterName(ctx), kind) == 0 && !connectless;
    }
    InstUnloadServerLibrary(session.get());
    return result;
}

BOOL InstGetServerDevmode(SettingContext* ctx, BYTE* devmode, BYTE* serverKind) {
    if (!InstIsServerPullAvailable(ctx)) {
        return FALSE;
    }
    std::unique_ptr<ServerPullSession> session = NewSession();
    if (!session || !InstLoadServerLibrary(session.get(), ctx)) {
        return FALSE;
    }
    ServerPullSession* s = session.get();
    const DWORD answer = s->getServerType(CfgGetPrinterName(ctx), sizeof s->serverPrinter,
                                          sizeof s->serverText, s->serverPrinter, s->serverText);
    s->serverPrinter[kPullPathChars - 1] = 0;
    s->serverText[sizeof s->serverText - 1] = 0;
    // The kind is kept as the server gave it, without the folding done in AskServerType, so the
    // caller can receive 19 here. It is handed out even when the function then returns FALSE.
    s->serverKind = static_cast<BYTE>(answer & 0xFF);
    if (serverKind != nullptr) {
        *serverKind = s->serverKind;
    }
    BOOL result = FALSE;
    if (s->serverKind == kKindWithDevmode && devmode != nullptr) {
        StgWideToAnsi(s->serverPrinterAnsi, s->serverPrinter, sizeof s->serverPrinterAnsi);
        DWORD word = 0;
        DWORD size = 0;
        // The server's size must equal StgDevmodeSize before anything is fetched, so the caller's
        // buffer has to hold that many bytes.
        if (s->connectEx(s->serverKind, &s->connection, s->connectionText, s->serverText, &word) ==
                0 &&
            s->devmodeSize(s->connection, s->serverKind, s->serverPrinterAnsi, &size) == 0 &&
            size == StgDevmodeSize) {
            result =
                s->devmode(s->connection, s->serverKind, s->serverPrinterAnsi, size, devmode) == 0
                    ? TRUE
                    : FALSE;
        }
    }
    Disconnect(s, &result);
    InstUnloadServerLibrary(s);
    return result;
}

BOOL InstPullServerPrinterData(HANDLE printer, const WCHAR* valueName, DWORD* type, BYTE* buffer,
                               DWORD requested, DWORD* size, DWORD registryType, void* session) {
    // The caller passes a session that is already set up: the connection, the kind and the ANSI
    // printer name are used as they stand. A zero-filled session without a loaded library is
    // caught by the null function pointer.
    auto* s = static_cast<ServerPullSession*>(session);
    if (s == nullptr || valueName == nullptr || buffer == nullptr ||
        s->getPrinterDataSize == nullptr) {
        return FALSE;
    }
    char key[32] = {};
    char name[kPullPathChars] = {};
    StgWideToAnsi(key, u"PrinterDriverData", sizeof key);
    StgWideToAnsi(name, valueName, sizeof name);
    DWORD got = 0;
    // The server's size must match the requested one exactly and be above zero. This also bounds
    // the copy below, so buffer must hold at least the requested bytes.
    if (s->getPrinterDataSize(s->connection, s->serverKind, s->serverPrinterAnsi, key, name,
                              &got) != 0 ||
        got != requested || got == 0) {
        return FALSE;
    }
    std::unique_ptr<BYTE[]> data(new (std::nothrow) BYTE[got]());
    if (!data || s->getPrinterData(s->connection, s->serverKind, s->serverPrinterAnsi, key, name,
                                   got, data.get()) != 0) {
        return FALSE;
    }
    // The value name is copied because the spooler call takes a pointer to non-const text.
    std::u16string local = valueName;
    SetPrinterDataW(printer, local.data(), registryType, data.get(), got);
    std::memcpy(buffer, data.get(), got);
    if (type != nullptr) {
        *type = registryType;
    }
    if (size != nullptr) {
        *size = got;
    }
    return TRUE;
}
