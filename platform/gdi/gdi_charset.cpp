// Character-set translation of the GDI stand-in.
#include "platform/gdi/gdi_charset.h"

#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/system_info.h"

namespace {

struct CharsetRow {
    UINT charset;
    UINT codePage;
    UINT csbBit; // bit of the font signature's code-page field
};

// The character sets that stand for an ANSI code page, in code-page bit order.
constexpr CharsetRow kCharsets[] = {
    {ANSI_CHARSET, 1252, 0},    {EASTEUROPE_CHARSET, 1250, 1},  {RUSSIAN_CHARSET, 1251, 2},
    {GREEK_CHARSET, 1253, 3},   {TURKISH_CHARSET, 1254, 4},     {HEBREW_CHARSET, 1255, 5},
    {ARABIC_CHARSET, 1256, 6},  {BALTIC_CHARSET, 1257, 7},      {VIETNAMESE_CHARSET, 1258, 8},
    {THAI_CHARSET, 874, 16},    {SHIFTJIS_CHARSET, 932, 17},    {GB2312_CHARSET, 936, 18},
    {HANGEUL_CHARSET, 949, 19}, {CHINESEBIG5_CHARSET, 950, 20}, {JOHAB_CHARSET, 1361, 21},
    {SYMBOL_CHARSET, 42, 31},
};

const CharsetRow* ByCharset(UINT charset) {
    for (const CharsetRow& row : kCharsets) {
        if (row.charset == charset) {
            return &row;
        }
    }
    return nullptr;
}

const CharsetRow* ByCodePage(UINT codePage) {
    for (const CharsetRow& row : kCharsets) {
        if (row.codePage == codePage) {
            return &row;
        }
    }
    return nullptr;
}

const CharsetRow* BySignature(const DWORD* csb) {
    for (const CharsetRow& row : kCharsets) {
        if ((csb[0] >> row.csbBit) & 1u) {
            return &row;
        }
    }
    return nullptr;
}

const CharsetRow* ByLocale(DWORD value) {
    // A language identifier sits in the low word; it is also the LCID of
    // the language's default sort.
    const LCID lcid = value & 0xFFFFu;
    DWORD codePage = 0;
    if (GetLocaleInfoW(lcid, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                       reinterpret_cast<LPWSTR>(&codePage),
                       static_cast<int>(sizeof codePage / sizeof(WCHAR))) == 0) {
        return nullptr;
    }
    return ByCodePage(codePage);
}

} // namespace

extern "C" BOOL TranslateCharsetInfo(DWORD* src, LPCHARSETINFO cs, DWORD flags) {
    if (cs == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Every flag but TCI_SRCFONTSIG passes its source as the pointer's value.
    const auto value = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(src));
    const CharsetRow* row = nullptr;
    switch (flags) {
    case TCI_SRCCHARSET:
        row = value <= 0xFFFFu ? ByCharset(value) : nullptr;
        break;
    case TCI_SRCCODEPAGE:
        row = value <= 0xFFFFu ? ByCodePage(value) : nullptr;
        break;
    case TCI_SRCFONTSIG:
        row = src != nullptr ? BySignature(src) : nullptr;
        break;
    case TCI_SRCLOCALE:
        row = ByLocale(value);
        break;
    default:
        break;
    }
    if (row == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *cs = CHARSETINFO{};
    cs->ciCharset = row->charset;
    cs->ciACP = row->codePage;
    cs->fs.fsCsb[0] = 1u << row->csbBit;
    return TRUE;
}
