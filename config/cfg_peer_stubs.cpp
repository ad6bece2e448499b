// Stand-ins for the functions of modules that are not part of the library
// yet, with the answer the configuration store gets in their absence.  Each
// one goes when its module arrives.
#include "config/cfg_peer_stubs.h"

const WCHAR* StgGetHelpFileLanguageCode(SettingContext*) {
    return u"us";
}

const WCHAR* StgGetPrinterHelpLanguageCode(SettingContext*) {
    return u"us";
}

namespace {
const WCHAR* gLanguageCode = u"us";
} // namespace

void CfgSetPeerStubValuesForTest(const WCHAR* languageCode) {
    gLanguageCode = languageCode ? languageCode : u"us";
}

const WCHAR* StgGetLanguageCode(SettingContext*) {
    return gLanguageCode;
}
