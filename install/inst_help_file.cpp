// The help file of the machine's interface language among a package's.
#include "install/inst_help_file.h"

#include "settings/language.h"

namespace {

constexpr LANGID kPrimaryMask = 0x3FF;
constexpr std::uint32_t kAnySublanguage = 0;

} // namespace

WORD InstDriverLanguageOf(LANGID language) {
    std::uint16_t code = StgLanguageFromLcid(language);
    if (code == kLanguageNotFound) {
        code = StgLanguageFromLangId(language & kPrimaryMask, kAnySublanguage);
    }
    return code == kLanguageNotFound ? kLanguageDefault : code;
}

INT InstChooseHelpFile(const WCHAR* const* names, INT count, LANGID language) {
    if (names == nullptr || count <= 0) {
        return -1;
    }
    const WORD wanted = InstDriverLanguageOf(language);
    INT english = -1;
    for (INT i = 0; i < count; ++i) {
        const std::uint16_t of = StgLanguageFromFileName(names[i]);
        if (of == wanted) {
            return i;
        }
        if (of == kLanguageDefault && english < 0) {
            english = i;
        }
    }
    return english >= 0 ? english : 0;
}
