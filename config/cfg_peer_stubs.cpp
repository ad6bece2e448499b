// Stand-ins for the functions of modules that are not part of the library
// yet, with the answer the configuration store gets in their absence.  Each
// one goes when its module arrives.
#include "config/cfg_peer_stubs.h"

#include "settings/item_access.h"
#include "settings/language.h"

const WCHAR* StgGetHelpFileLanguageCode(SettingContext*) {
    return u"us";
}

const WCHAR* StgGetPrinterHelpLanguageCode(SettingContext*) {
    return u"us";
}

namespace {
const WCHAR* gLanguageCode = nullptr;
constexpr DWORD kLanguageItem = 169; // zdmLanguageID
} // namespace

void CfgSetPeerStubValuesForTest(const WCHAR* languageCode) {
    gLanguageCode = languageCode;
}

// The two letters of the context's interface language (zdmLanguageID); "us"
// without settings.
const WCHAR* StgGetLanguageCode(SettingContext* ctx) {
    if (gLanguageCode != nullptr) {
        return gLanguageCode;
    }
    if (ctx == nullptr || ctx->settings == nullptr) {
        return u"us";
    }
    return StgLanguageToCode2(static_cast<std::uint32_t>(StgGetItem(ctx, kLanguageItem)));
}
