/*
 * Translates between driver language codes, Windows language ids and two-letter codes by linear
 * searches of one table, which ends at the record whose code is kLanguageNotFound. The file-name
 * functions first cut two characters out of the name and then use the same text lookup. Failed
 * lookups differ by direction: those that yield a driver code from text or a two-letter code fall
 * back to the default language, while those that start from a Windows id report kLanguageNotFound.
 * Returned texts point into the table or to a constant, so callers must not free them.
 */
#include "settings/language.h"

namespace {

// Folds only A to Z; other characters must match exactly.
char16_t FoldCase(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

bool SameCode2(const char16_t* a, const char16_t* b) {
    for (;; ++a, ++b) {
        // A shorter text differs at its terminator, so neither text is read past its end.
        if (FoldCase(*a) != FoldCase(*b)) {
            return false;
        }
        if (*a == 0) {
            return true;
        }
    }
}

const LanguageRecord* FindByCode2(const char16_t* text) {
    if (!text) {
        return nullptr;
    }
    for (const LanguageRecord* r = StgGetLanguageTable(); r->code != kLanguageNotFound; ++r) {
        if (SameCode2(r->code2, text)) {
            return r;
        }
    }
    return nullptr;
}

const LanguageRecord* FindByCode(std::uint32_t code) {
    // The end mark is tested before the comparison, so asking for 0xFFFF finds nothing rather than
    // the end record.
    for (const LanguageRecord* r = StgGetLanguageTable(); r->code != kLanguageNotFound; ++r) {
        if (r->code == code) {
            return r;
        }
    }
    return nullptr;
}

constexpr const char16_t* kDefaultCode2 = u"us";

// The two characters before the last '.' of the last path component, or
// false when the component has no '.' or fewer than two characters before it.
bool Code2OfFileName(const char16_t* name, char16_t (&code2)[3]) {
    if (!name) {
        return false;
    }
    const char16_t* leaf = name;
    for (const char16_t* p = name; *p; ++p) {
        if (*p == u'\\' || *p == u'/' || *p == u':') {
            leaf = p + 1;
        }
    }
    const char16_t* dot = nullptr;
    for (const char16_t* p = leaf; *p; ++p) {
        if (*p == u'.') {
            dot = p;
        }
    }
    // The distance is measured from the last component, so the two characters can't come from a
    // directory name. In "help\appus.chm" the leaf is "appus.chm", the dot is at 5 and the result
    // is "us"; "x\a.chm" fails with a distance of 1.
    if (!dot || dot - leaf < 2) {
        return false;
    }
    code2[0] = dot[-2];
    code2[1] = dot[-1];
    code2[2] = 0;
    return true;
}

} // namespace

std::uint16_t StgLanguageFromCode2(const char16_t* text) {
    const LanguageRecord* r = FindByCode2(text);
    return r ? r->code : kLanguageDefault;
}

const char16_t* StgLanguageToCode2(std::uint32_t code) {
    const LanguageRecord* r = FindByCode(code);
    return r ? r->code2 : kDefaultCode2;
}

const char16_t* StgNormalizeCode2(const char16_t* text) {
    const LanguageRecord* r = FindByCode2(text);
    return r ? r->code2 : kDefaultCode2;
}

BOOL StgIsKnownLanguage(std::uint32_t code) {
    return FindByCode(code) ? TRUE : FALSE;
}

std::uint16_t StgLanguageFromLangId(std::uint32_t primary, std::uint32_t sublanguage) {
    // Table order matters: with sublanguage 0 the first record of the primary language wins.
    for (const LanguageRecord* r = StgGetLanguageTable(); r->code != kLanguageNotFound; ++r) {
        if (r->primary != primary) {
            continue;
        }
        // A request without a sublanguage matches any record; otherwise the
        // record must name that sublanguage.
        if (sublanguage == 0 || (r->sublanguage != 0 && r->sublanguage == sublanguage)) {
            return r->code;
        }
    }
    return kLanguageNotFound;
}

std::uint16_t StgLanguageFromLcid(LCID lcid) {
    // The low 10 bits are the primary language and the next 6 the sublanguage: 0x0C0A splits into
    // 0x0A and 3.
    return StgLanguageFromLangId(lcid & 0x3FF, (lcid >> 10) & 0x3F);
}

std::uint16_t StgLanguageToLangIdEx(std::uint32_t code, std::uint16_t* sublanguage) {
    // Only the low byte of the code counts here, unlike in StgIsKnownLanguage: 0x0101 is looked up
    // as 1.
    const std::uint32_t wanted = code & 0xFF;
    for (const LanguageRecord* r = StgGetLanguageTable(); r->code != kLanguageNotFound; ++r) {
        if (r->code == wanted) {
            if (sublanguage) {
                *sublanguage = r->sublanguage;
            }
            return r->primary & 0xFF;
        }
    }
    // The output is cleared on a miss too, so a caller never reads a stale sublanguage.
    if (sublanguage) {
        *sublanguage = 0;
    }
    return 0;
}

std::uint16_t StgLanguageToLangId(std::uint32_t code) {
    return StgLanguageToLangIdEx(code, nullptr);
}

std::uint16_t StgLanguageFromFileName(const char16_t* name) {
    char16_t code2[3];
    // A name without a usable code and a name with an unknown one both end at the default, so the
    // result can't tell them apart.
    return Code2OfFileName(name, code2) ? StgLanguageFromCode2(code2) : kLanguageDefault;
}

const char16_t* StgCode2FromFileName(const char16_t* name) {
    char16_t code2[3];
    return Code2OfFileName(name, code2) ? StgNormalizeCode2(code2) : kDefaultCode2;
}
