// The exports of the application-interface library: each forwards its
// arguments unchanged to its body.
#include "platform/kernel/dllmain.h"
#include "api/api_devmode.h"
#include "api/api_item_tables.h"
#include "api/api_session.h"
#include "api/api_status.h"
#include "api/exc_command_values.h"
#include "api/exc_engine.h"
#include "api/exc_session.h"
#include "api/exc_session_calls.h"
#include "context/library.h"
#include "description/host_library.h"

ZELP_EXPORT BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        DscSetHostLibrary(kDscHostConstraint);
        zelp::settings::ProcessAttach();
    } else if (reason == DLL_PROCESS_DETACH) {
        zelp::settings::ProcessDetach();
    }
    return TRUE;
}

ZELP_EXPORT INT ZELPDrvCheckAPIVer(const char* printerName) {
    return ApiCheckApiVersion(printerName);
}

ZELP_EXPORT DWORD ZELPDrvEnable(const char* printerName) {
    return ApiEnable(printerName);
}

ZELP_EXPORT INT ZELPDrvDisable(DWORD handle) {
    return ApiDisable(handle);
}

ZELP_EXPORT INT ZELPDrvInit(DWORD flag, const ApiInitRecord* record) {
    return ApiInit(flag, record);
}

ZELP_EXPORT INT ZELPDrvGetLastError(DWORD handle) {
    return ApiGetLastError(handle);
}

ZELP_EXPORT INT ZELPDrvGetCaps(DWORD handle, DWORD item, void* buffer) {
    return ApiGetCaps(handle, item, buffer);
}

ZELP_EXPORT INT ZELPDrvGetStatus(DWORD handle, DWORD item, void* record, DWORD revision) {
    return ApiGetStatus(handle, item, record, revision);
}

ZELP_EXPORT INT ZELPDrvSetStatus(DWORD handle, DWORD item, void* record, BYTE* changed,
                                 DWORD mode) {
    return ApiSetStatus(handle, item, record, changed, mode);
}

ZELP_EXPORT INT ZELPDrvGetDevmode(DWORD handle, DWORD flags, void* out) {
    return ApiGetDevmode(handle, flags, out);
}

ZELP_EXPORT INT ZELPDrvGetDevmodeEx(DWORD handle, DWORD flags, void* out, const void* in) {
    return ApiGetDevmodeEx(handle, flags, out, in);
}

ZELP_EXPORT INT ZELPDrvSaveQualityData(DWORD handle) {
    return ApiSaveQualityData(handle);
}

ZELP_EXPORT INT ZELPDrvRestoreQualityData(DWORD handle) {
    return ApiRestoreQualityData(handle);
}

ZELP_EXPORT ExcSession* ExcGetExclusive(const char* printerName) {
    return ExcOpenExclusive(printerName);
}

ZELP_EXPORT void ExcFreeExclusive(ExcSession* session) {
    ExcCloseExclusive(session);
}

ZELP_EXPORT INT ExcGetIniFileName(const char* printerName, INT size, char* buffer, INT* needed) {
    return ExcReadIniFileName(printerName, size, buffer, needed);
}

ZELP_EXPORT INT ExcGetDriverDevmode(const char* printerName, INT flags, INT size, void* out,
                                    INT* needed) {
    return ExcReadDriverDevmode(printerName, flags, size, out, needed);
}

ZELP_EXPORT INT ExcGetCommandBase(ExcSession* session, INT size, char* buffer, INT* needed) {
    return ExcReadCommandBase(session, size, buffer, needed);
}

ZELP_EXPORT INT ExcGetCommandChange(ExcSession* session, INT size, char* buffer, INT* needed) {
    return ExcTakeCommandChange(session, size, buffer, needed);
}

ZELP_EXPORT INT ExcGetWaterMarkList(ExcSession* session, INT kind, INT size, char* buffer,
                                    INT* needed) {
    return ExcReadWaterMarkList(session, kind, size, buffer, needed);
}

ZELP_EXPORT INT ExcSetCommandBase(ExcSession* session, const char* text, INT* changeLength) {
    return ExcApplyCommandBase(session, text, changeLength);
}

ZELP_EXPORT INT ExcUpdateCommand(ExcSession* session, const char* line, INT* changeLength) {
    return ExcApplyUpdateLine(session, line, changeLength);
}

ZELP_EXPORT INT ExcGetPrinterOption(ExcSession* session, const char* key, INT size, char* buffer,
                                    INT* needed) {
    return ExcReadPrinterOption(session, key, size, buffer, needed);
}

ZELP_EXPORT INT ExcGetCommandValue(ExcSession* session, const char* key, INT onlyAllowed, INT size,
                                   char* buffer, INT* needed) {
    return ExcReadCommandValue(session, key, onlyAllowed, size, buffer, needed);
}

ZELP_EXPORT INT ExcGetPrinterValue(ExcSession* session, const char* key, INT size, char* buffer,
                                   INT* needed) {
    return ExcReadPrinterValue(session, key, size, buffer, needed);
}

ZELP_DLLMAIN_HOOKS()
