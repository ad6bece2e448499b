// The device-management library of the printer family ("CFGBRIDG.dll" in
// the system directory) through which a terminal server pulls a printer's
// configuration from its print server.  Every call answers 0 for success.
#pragma once

#include "platform/kernel/system_info.h"
#include "platform/kernel/types.h"

using ZMRegFileGetSizeFn = DWORD (*)(DWORD64 connection, DWORD kind, const char* serverPath,
                                     BYTE one, const char* serverPrinter, DWORD* size);
using ZMRegFileGetDataFn = DWORD (*)();
using ZMGetPrinterDataFn = DWORD (*)(DWORD64 connection, DWORD kind, const char* serverPrinter,
                                     const char* key, const char* valueName, DWORD size,
                                     BYTE* buffer);
using ZMGetPrinterDataSizeFn = DWORD (*)(DWORD64 connection, DWORD kind, const char* serverPrinter,
                                         const char* key, const char* valueName, DWORD* size);
using ZMDevmodeFn = DWORD (*)(DWORD64 connection, DWORD kind, const char* serverPrinter, DWORD size,
                              BYTE* buffer);
using ZMDevmodeSizeFn = DWORD (*)(DWORD64 connection, DWORD kind, const char* serverPrinter,
                                  DWORD* size);
using ZMSetDevmodeFn = DWORD (*)(DWORD kind, const WCHAR* printer, const WCHAR* driverLibrary,
                                 const WCHAR* function, DWORD, DWORD);
using ZMSaveDevmodeClearFn = DWORD (*)();
using ZMGetDataFileFn = DWORD (*)(DWORD64 connection, DWORD kind, const char* serverPath,
                                  const char* localPath, void*, void*, DWORD size);
using ZMPrintConfigDisConnectFn = DWORD (*)(DWORD64 connection, char* connectionText, DWORD kind);
using ZMPrintConfigConnectFn = DWORD (*)();
using ZMPrintConfigConnectExFn = DWORD (*)(DWORD kind, DWORD64* connection, char* connectionText,
                                           char* serverText, DWORD* word);
using ZMSaveInformationClearFn = DWORD (*)(const WCHAR* printer, DWORD kind);
using ZMClientOSTypeFn = DWORD (*)(DWORD64 connection, DWORD kind, OSVERSIONINFOW* version);
// Result's low byte: the server kind.  nameBytes and textBytes are the
// sizes of the two buffers.
using ZMGetServerTypeFn = DWORD (*)(const WCHAR* printer, DWORD nameBytes, DWORD textBytes,
                                    WCHAR* serverPrinter, char* serverText);

// The 15 exports, in the order of the session's table.
inline constexpr const char* kServerLibraryExports[15] = {"ZMRegFileGetSize",
                                                          "ZMRegFileGetData",
                                                          "ZMGetPrinterData",
                                                          "ZMGetPrinterDataSize",
                                                          "ZMDevmode",
                                                          "ZMDevmodeSize",
                                                          "ZMSetDevmode",
                                                          "ZMSaveDevmodeClear",
                                                          "ZMGetDataFile",
                                                          "ZMPrintConfigDisConnect",
                                                          "ZMPrintConfigConnect",
                                                          "ZMPrintConfigConnectEx",
                                                          "ZMSaveInformationClear",
                                                          "ZMClientOSType",
                                                          "ZMGetServerType"};

// The name has no directory part, so the system directory has to come from the code that loads the
// library; a bare name given to LoadLibrary goes through the loader's search order instead. It is
// a wide string, while the export names above are narrow, because GetProcAddress takes export
// names as plain char text. Those names stand in the same order as the function types above, so a
// new export needs its type and its name at the same position.
inline constexpr const WCHAR* kServerLibraryName = u"CFGBRIDG.dll";
// The path names no root key, so the code that opens it chooses the hive. Each doubled backslash
// is a single separator in the string, and there is none at either end, as the registry functions
// expect of a subkey.
inline constexpr const WCHAR* kServerPullKey = u"Software\\KAVOL\\Vaxo Printer Driver";
// This is a value name within the key above and not part of its path: the key is opened first and
// the value is then asked for by this name. Joining the two into one path would name a subkey
// instead.
inline constexpr const WCHAR* kServerPullValue = u"ZMBIDI_FLG";
