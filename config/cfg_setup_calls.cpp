// The set-up's functions the store reaches through what the set-up installs.
#include "config/cfg_setup_calls.h"

namespace {

// Zero-initialised, so the three pointers start out null. Each wrapper below tests its own pointer
// before the call and answers FALSE while it is null, so callers need no check of their own.
CfgSetupCalls installedCalls{};

} // namespace

// Replaces the whole table, not single entries: a member left null in calls takes out the function
// installed before it.
void CfgInstallSetupCalls(const CfgSetupCalls& calls) {
    installedCalls = calls;
}

BOOL CfgQueryDeviceSilent(SettingContext* ctx) {
    return installedCalls.queryDeviceSilent != nullptr ? installedCalls.queryDeviceSilent(ctx)
                                                       : FALSE;
}

BOOL CfgRefreshBatchPresets(SettingContext* ctx, INT mode) {
    return installedCalls.refreshBatchPresets != nullptr
               ? installedCalls.refreshBatchPresets(ctx, mode)
               : FALSE;
}

BOOL CfgPullServerPrinterData(HANDLE printer, const WCHAR* valueName, DWORD* type, BYTE* buffer,
                              DWORD requested, DWORD* size, DWORD registryType, void* session) {
    return installedCalls.pullServerPrinterData != nullptr
               ? installedCalls.pullServerPrinterData(printer, valueName, type, buffer, requested,
                                                      size, registryType, session)
               : FALSE;
}
