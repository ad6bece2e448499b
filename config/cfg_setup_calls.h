// What the configuration store asks of the printer set-up above it: the
// silent device query the common block falls back on when its stored answer
// is missing, the refresh of the batch presets after a commit, and a value
// of the printer read from its print server.  The set-up (install/) installs
// its functions here when it is linked, and again whenever the library is
// set up or a context opens; until then the query fails, the refresh does
// nothing and no value is read from a server.
#pragma once

#include "settings/setting_context.h"

// A printer data value of the print server's printer into buffer (and into
// the local printer), through the pull session.
using CfgServerValuePull = BOOL (*)(HANDLE printer, const WCHAR* valueName, DWORD* type,
                                    BYTE* buffer, DWORD requested, DWORD* size, DWORD registryType,
                                    void* session);

struct CfgSetupCalls {
    // 1 refreshed or no query possible, 0 failed.
    BOOL (*queryDeviceSilent)(SettingContext* ctx);
    // The preset list's refresh of the given mode.
    BOOL (*refreshBatchPresets)(SettingContext* ctx, INT mode);
    CfgServerValuePull pullServerPrinterData;
};
void CfgInstallSetupCalls(const CfgSetupCalls& calls);

BOOL CfgQueryDeviceSilent(SettingContext* ctx);
BOOL CfgRefreshBatchPresets(SettingContext* ctx, INT mode);
BOOL CfgPullServerPrinterData(HANDLE printer, const WCHAR* valueName, DWORD* type, BYTE* buffer,
                              DWORD requested, DWORD* size, DWORD registryType, void* session);
