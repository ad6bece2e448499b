#include "settings/language.h"

extern "C" LCID GetUserDefaultLCID(void);

std::uint16_t StgGetUserLanguage() {
    return StgLanguageFromLcid(GetUserDefaultLCID());
}
