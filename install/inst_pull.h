// The configuration pull of a terminal server's printer from its print
// server: the session with the device-management library, the download of
// the server's files into the printer's pull folder and their merge into
// the user's driver ini, presets, qualities and device cache.
#pragma once

#include "install/inst_server_library.h"
#include "settings/setting_context.h"

#include <string>
#include <vector>

inline constexpr DWORD kPullPathChars = 260;

struct ServerPullSession {
    ZMRegFileGetSizeFn regFileGetSize;
    ZMRegFileGetDataFn regFileGetData;
    ZMGetPrinterDataFn getPrinterData;
    ZMGetPrinterDataSizeFn getPrinterDataSize;
    ZMDevmodeFn devmode;
    ZMDevmodeSizeFn devmodeSize;
    ZMSetDevmodeFn setDevmode;
    ZMSaveDevmodeClearFn saveDevmodeClear;
    ZMGetDataFileFn getDataFile;
    ZMPrintConfigDisConnectFn disconnect;
    ZMPrintConfigConnectFn connect;
    ZMPrintConfigConnectExFn connectEx;
    ZMSaveInformationClearFn saveInformationClear;
    ZMClientOSTypeFn clientOsType;
    ZMGetServerTypeFn getServerType;
    HMODULE library;
    BYTE serverKind;
    WCHAR serverPrinter[kPullPathChars];
    char serverPrinterAnsi[kPullPathChars];
    char serverText[512];
    char connectionText[512];
    DWORD64 connection;
    OSVERSIONINFOW serverOs;
    char serverPathAnsi[kPullPathChars];
    char localPathAnsi[kPullPathChars];
    WCHAR serverPath[kPullPathChars];
    WCHAR localPath[kPullPathChars];
};

// --- Binding and session --------------------------------------------------------
BOOL InstIsServerPullEnabled(SettingContext* ctx);
void InstGetServerLibraryPath(WCHAR* buffer, DWORD size, SettingContext* ctx);
BOOL InstIsServerPullAvailable(SettingContext* ctx);
// 0 no pull possible, 1 already pulled, 2 pull pending.
DWORD InstGetServerPullState(SettingContext* ctx);
BOOL InstLoadServerLibrary(ServerPullSession* session, SettingContext* ctx);
void InstUnloadServerLibrary(ServerPullSession* session);
BOOL InstPullServerConfigFull(SettingContext* ctx);
// The full pull when the build switch asks for it: switch 7 (on) runs
// InstPullServerConfigFull; 0 for any other switch or when the pull did not
// run.
BOOL InstPullServerConfigIfEnabled(DWORD switchNumber, SettingContext* ctx);
BOOL InstPullServerConfigSession(SettingContext* ctx);
BOOL InstClearServerInformation(SettingContext* ctx);
BOOL InstGetServerDevmode(SettingContext* ctx, BYTE* devmode, BYTE* serverKind);
BOOL InstPullServerPrinterData(HANDLE printer, const WCHAR* valueName, DWORD* type, BYTE* buffer,
                               DWORD requested, DWORD* size, DWORD registryType, void* session);
BOOL InstReadHubcfgConnection(HANDLE printer, DWORD* value);
BOOL InstWriteHubcfgConnection(HANDLE printer, DWORD value);
BOOL InstReadHubcfgIni(HANDLE printer, DWORD* value);
BOOL InstWriteHubcfgIni(HANDLE printer, DWORD value);

// --- Download and merge -----------------------------------------------------------
BOOL InstDownloadServerFiles(ServerPullSession* session, SettingContext* ctx);
BOOL InstDownloadServerFile(ServerPullSession* session, const WCHAR* serverPath,
                            const WCHAR* localPath, const WCHAR* fileName, SettingContext* ctx);
BOOL InstCreateEmptyLocalFile(const WCHAR* path);
BOOL InstReloadPulledSettings(ServerPullSession* session, SettingContext* ctx);
// The merge of a done pull; refused, when given, receives the downloaded
// preset and quality files that were refused (a damaged file, a header that
// does not fit): their local files are left as they are.
BOOL InstMergeServerConfig(SettingContext* ctx, std::vector<std::u16string>* refused = nullptr);
BOOL InstMergeDownloadedLists(ServerPullSession* session, SettingContext* ctx,
                              std::vector<std::u16string>* refused = nullptr);
BOOL InstMergeServerDeviceCache(ServerPullSession* session, SettingContext* ctx);
BOOL InstMergeDownloadedDeviceCache(const WCHAR* path, ServerPullSession* session,
                                    SettingContext* ctx);
BOOL InstCreatePrinterPullFolder(SettingContext* ctx);
BOOL InstGetPrinterPullFolder(WCHAR* buffer, DWORD size, SettingContext* ctx);
BOOL InstPrinterNameToFolderName(WCHAR* name, DWORD size);
// A file name taken from the print server's lists: 1 when it is a plain
// name (no '\', '/', ':', "..", control character, not empty).
BOOL InstIsSafeServerFileName(const WCHAR* name);
// The server-side path of a file for the server's OS version.
void InstFormatServerPath(const OSVERSIONINFOW* serverOs, const WCHAR* fileName, WCHAR* out,
                          DWORD size);
