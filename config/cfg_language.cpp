// The interface language the configuration store asks for, with the
// override tests use to pin it.
#include "config/cfg_language.h"

#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/language.h"

namespace {
const WCHAR* gLanguageCode = nullptr;
} // namespace

void CfgSetLanguageCodeForTest(const WCHAR* languageCode) {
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
