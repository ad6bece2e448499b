// Stand-ins for the functions of modules that are not part of the library
// yet, with the answer the configuration store gets in their absence.  Each
// one goes when its module arrives.
#include "config/cfg_peer_stubs.h"

#include "platform/errors.h"
#include "platform/spooler.h"

const WCHAR* StgGetHelpFileLanguageCode(SettingContext*) {
    return u"us";
}

const WCHAR* StgGetPrinterHelpLanguageCode(SettingContext*) {
    return u"us";
}

namespace {
const WCHAR* gUiResDllName = nullptr;
const WCHAR* gLanguageCode = u"us";
} // namespace

void CfgSetPeerStubValuesForTest(const WCHAR* uiResDllName, const WCHAR* languageCode) {
    gUiResDllName = uiResDllName;
    gLanguageCode = languageCode ? languageCode : u"us";
}

const WCHAR* DscGetUiResDllName(SettingContext*) {
    return gUiResDllName;
}

const WCHAR* StgGetLanguageCode(SettingContext*) {
    return gLanguageCode;
}

BOOL CfgReadHelpFileName(WCHAR* buffer, DWORD size, SettingContext* ctx) {
    if (!buffer || size < sizeof(WCHAR) || !ctx) {
        return FALSE;
    }
    DWORD type = 0;
    DWORD needed = 0;
    buffer[0] = 0;
    if (GetPrinterDataW(ctx->printer, const_cast<LPWSTR>(u"HelpFileName"), &type,
                        reinterpret_cast<LPBYTE>(buffer), size, &needed) != ERROR_SUCCESS) {
        buffer[0] = 0;
        return FALSE;
    }
    buffer[size / sizeof(WCHAR) - 1] = 0;
    return buffer[0] != 0;
}

void StgResetContextCaches() {}
