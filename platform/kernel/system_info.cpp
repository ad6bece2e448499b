/*
 * Answers Win32-style queries about the machine: Windows version, user and computer names, locale
 * data and environment variables. The exported functions draw on Facts() and on helpers in the
 * unnamed namespace: both version queries go through FillVersion, and a locale query passes from
 * FindLocale to LocaleText to CopyOut. The state changed here is the list of variables the process
 * has set, guarded by one mutex and searched before a table built from the machine facts. Failures
 * set the last error and return zero or FALSE. Whether a reported size counts the terminator
 * differs between functions, and callers depend on that.
 */
#include "platform/kernel/system_info.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

namespace zelp::platform {
namespace {

// ------------------------------------------------------------------ version

void FillVersion(OSVERSIONINFOEXW& v, bool extended) {
    // GetVersionExW and VerifyVersionInfoW both build on this, so what a caller reads and what a
    // comparison is made against agree. dwOSVersionInfoSize is left for the caller to set.
    const MachineFacts& f = Facts();
    v.dwMajorVersion = f.osMajor;
    v.dwMinorVersion = f.osMinor;
    v.dwBuildNumber = f.osBuild;
    v.dwPlatformId = VER_PLATFORM_WIN32_NT;
    // The whole array is cleared first, so the text copied below needs no terminator of its own
    // and no old characters remain behind it.
    std::memset(v.szCSDVersion, 0, sizeof v.szCSDVersion);
    if (f.servicePack > 0) {
        // Service pack 1 gives "Service Pack 1"; without a service pack the string stays empty.
        std::u16string csd = u"Service Pack ";
        for (char c : std::to_string(f.servicePack)) {
            // Decimal digits are ASCII, so widening each char gives the right UTF-16 unit.
            csd += static_cast<char16_t>(c);
        }
        std::copy(csd.begin(), csd.end(), v.szCSDVersion);
    }
    // The fields from wServicePackMajor on exist only in the larger structure. When extended is
    // false they keep the values the caller put there.
    if (extended) {
        v.wServicePackMajor = static_cast<WORD>(f.servicePack);
        v.wServicePackMinor = 0;
        v.wSuiteMask = f.terminalServer ? VER_SUITE_TERMINAL : VER_SUITE_SINGLEUSERTS;
        v.wProductType = static_cast<BYTE>(f.productType);
        v.wReserved = 0;
    }
}

// Reads back the 3-bit condition that VerSetConditionMask stored for a type bit. The index of the
// bit picks the slot: VER_BUILDNUMBER is 0x4, index 2, so its condition sits in bits 6 to 8 of the
// mask. Pass a single type bit; with several, the lowest would win here, while VerSetConditionMask
// goes by the highest.
BYTE ConditionOf(ULONGLONG mask, DWORD type) {
    int index = 0;
    while (index < 8 && !(type & (1u << index))) {
        ++index;
    }
    return static_cast<BYTE>((mask >> (3 * index)) & 7);
}

// cmp is the sign from Compare with the machine's value on the left, so VER_GREATER asks for a
// machine above the wanted value. Condition 0, which is what an unset slot reads as, and VER_AND
// and VER_OR are not orderings and give false.
bool Holds(BYTE condition, int cmp) {
    switch (condition) {
    case VER_EQUAL:
        return cmp == 0;
    case VER_GREATER:
        return cmp > 0;
    case VER_GREATER_EQUAL:
        return cmp >= 0;
    case VER_LESS:
        return cmp < 0;
    case VER_LESS_EQUAL:
        return cmp <= 0;
    default:
        return false;
    }
}

// Compares instead of subtracting, because the difference of unsigned values wraps around and has
// no sign: 6 against 10 gives -1 here.
int Compare(std::uint64_t have, std::uint64_t want) {
    return have < want ? -1 : (have > want ? 1 : 0);
}

// ------------------------------------------------------------------ locales

struct LocaleRow {
    // A 16-bit language id. FindLocale masks the id it looks for to 16 bits, so a row that carried
    // a sort id would not be found.
    LCID lcid;
    // LocaleText also cuts the language and country codes out of this name, so it has to keep the
    // form language, hyphen, two-letter country. A suffix as in es-ES_tradnl does no harm there.
    const char16_t* name;       // LOCALE_SNAME
    const char16_t* language;   // English language name
    const char16_t* country;    // English country name
    const char16_t* nativeLang; // language name in itself
    const char16_t* nativeCtry; // country name in the language
    const char16_t* abbrevLang; // LOCALE_SABBREVLANGNAME
    const char16_t* abbrevCtry; // LOCALE_SABBREVCTRYNAME
    unsigned countryCode;       // LOCALE_ICOUNTRY
    unsigned ansiCodePage;
    unsigned oemCodePage;
    unsigned macCodePage;
    const char16_t* decimal;
    const char16_t* thousand;
    const char16_t* list;
    unsigned measure;   // 0 metric, 1 US
    unsigned paperSize; // 1 letter, 9 A4
};

// The locales of the machines the system is installed on.
const LocaleRow kLocales[] = {
    {0x0409, u"en-US", u"English", u"United States", u"English", u"United States", u"ENU", u"USA",
     1, 1252, 437, 10000, u".", u",", u",", 1, 1},
    {0x0809, u"en-GB", u"English", u"United Kingdom", u"English", u"United Kingdom", u"ENG", u"GBR",
     44, 1252, 850, 10000, u".", u",", u",", 0, 9},
    {0x0407, u"de-DE", u"German", u"Germany", u"Deutsch", u"Deutschland", u"DEU", u"DEU", 49, 1252,
     850, 10000, u",", u".", u";", 0, 9},
    {0x040C, u"fr-FR", u"French", u"France", u"fran\u00E7ais", u"France", u"FRA", u"FRA", 33, 1252,
     850, 10000, u",", u"\u00A0", u";", 0, 9},
    {0x0410, u"it-IT", u"Italian", u"Italy", u"italiano", u"Italia", u"ITA", u"ITA", 39, 1252, 850,
     10000, u",", u".", u";", 0, 9},
    {0x0C0A, u"es-ES", u"Spanish", u"Spain", u"espa\u00F1ol", u"Espa\u00F1a", u"ESN", u"ESP", 34,
     1252, 850, 10000, u",", u".", u";", 0, 9},
    {0x040A, u"es-ES_tradnl", u"Spanish", u"Spain", u"espa\u00F1ol", u"Espa\u00F1a", u"ESP", u"ESP",
     34, 1252, 850, 10000, u",", u".", u";", 0, 9},
    {0x0413, u"nl-NL", u"Dutch", u"Netherlands", u"Nederlands", u"Nederland", u"NLD", u"NLD", 31,
     1252, 850, 10000, u",", u".", u";", 0, 9},
    {0x0416, u"pt-BR", u"Portuguese", u"Brazil", u"portugu\u00EAs", u"Brasil", u"PTB", u"BRA", 55,
     1252, 850, 10000, u",", u".", u";", 0, 9},
    {0x0816, u"pt-PT", u"Portuguese", u"Portugal", u"portugu\u00EAs", u"Portugal", u"PTG", u"PRT",
     351, 1252, 850, 10000, u",", u".", u";", 0, 9},
    {0x0406, u"da-DK", u"Danish", u"Denmark", u"dansk", u"Danmark", u"DAN", u"DNK", 45, 1252, 850,
     10000, u",", u".", u";", 0, 9},
    {0x041D, u"sv-SE", u"Swedish", u"Sweden", u"svenska", u"Sverige", u"SVE", u"SWE", 46, 1252, 850,
     10000, u",", u"\u00A0", u";", 0, 9},
    {0x0414, u"nb-NO", u"Norwegian (Bokm\u00E5l)", u"Norway", u"norsk (bokm\u00E5l)", u"Norge",
     u"NOR", u"NOR", 47, 1252, 850, 10000, u",", u"\u00A0", u";", 0, 9},
    {0x040B, u"fi-FI", u"Finnish", u"Finland", u"suomi", u"Suomi", u"FIN", u"FIN", 358, 1252, 850,
     10000, u",", u"\u00A0", u";", 0, 9},
    {0x0415, u"pl-PL", u"Polish", u"Poland", u"polski", u"Polska", u"PLK", u"POL", 48, 1250, 852,
     10029, u",", u"\u00A0", u";", 0, 9},
    {0x0405, u"cs-CZ", u"Czech", u"Czech Republic", u"\u010De\u0161tina",
     u"\u010Cesk\u00E1 republika", u"CSY", u"CZE", 420, 1250, 852, 10029, u",", u"\u00A0", u";", 0,
     9},
    {0x040E, u"hu-HU", u"Hungarian", u"Hungary", u"magyar", u"Magyarorsz\u00E1g", u"HUN", u"HUN",
     36, 1250, 852, 10029, u",", u"\u00A0", u";", 0, 9},
    {0x0408, u"el-GR", u"Greek", u"Greece", u"\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC",
     u"\u0395\u03BB\u03BB\u03AC\u03B4\u03B1", u"ELL", u"GRC", 30, 1253, 737, 10006, u",", u".",
     u";", 0, 9},
    {0x041F, u"tr-TR", u"Turkish", u"Turkey", u"T\u00FCrk\u00E7e", u"T\u00FCrkiye", u"TRK", u"TUR",
     90, 1254, 857, 10081, u",", u".", u";", 0, 9},
    {0x0419, u"ru-RU", u"Russian", u"Russia", u"\u0440\u0443\u0441\u0441\u043A\u0438\u0439",
     u"\u0420\u043E\u0441\u0441\u0438\u044F", u"RUS", u"RUS", 7, 1251, 866, 10007, u",", u"\u00A0",
     u";", 0, 9},
    {0x0411, u"ja-JP", u"Japanese", u"Japan", u"\u65E5\u672C\u8A9E", u"\u65E5\u672C", u"JPN",
     u"JPN", 81, 932, 932, 10001, u".", u",", u",", 0, 9},
    {0x0412, u"ko-KR", u"Korean", u"Korea", u"\uD55C\uAD6D\uC5B4", u"\uB300\uD55C\uBBFC\uAD6D",
     u"KOR", u"KOR", 82, 949, 949, 10003, u".", u",", u",", 0, 9},
    {0x0804, u"zh-CN", u"Chinese (Simplified)", u"People's Republic of China",
     u"\u4E2D\u6587(\u7B80\u4F53)", u"\u4E2D\u534E\u4EBA\u6C11\u5171\u548C\u56FD", u"CHS", u"CHN",
     86, 936, 936, 10008, u".", u",", u",", 0, 9},
    {0x0404, u"zh-TW", u"Chinese (Traditional)", u"Taiwan", u"\u4E2D\u6587(\u7E41\u9AD4)",
     u"\u53F0\u7063", u"CHT", u"TWN", 886, 950, 950, 10002, u".", u",", u",", 0, 9},
};

// Resolves special ids to a real language id, then scans the table. Returns null when no row
// matches, which also happens when the user's own locale is not in the table. The pointer refers
// to static data, so it stays valid and must not be freed.
const LocaleRow* FindLocale(LCID lcid) {
    LCID want = lcid & 0xFFFF; // the sort id does not change the answers
    // These ids are markers and have no rows of their own, so without the substitution the scan
    // below would find nothing for them.
    if (want == LOCALE_USER_DEFAULT || want == LOCALE_NEUTRAL || want == LOCALE_CUSTOM_DEFAULT) {
        want = Facts().userLcid & 0xFFFF;
    } else if (want == LOCALE_SYSTEM_DEFAULT) {
        want = Facts().userLcid & 0xFFFF;
    } else if (want == LOCALE_INVARIANT) {
        // The invariant locale is answered from the en-US row, so its LOCALE_SNAME reads en-US
        // too.
        want = 0x0409;
    }
    for (const auto& row : kLocales) {
        if (row.lcid == want) {
            return &row;
        }
    }
    return nullptr;
}

// Formats n in decimal, or as four lowercase hex digits with leading zeros kept and higher bits
// dropped. 0x0409 gives "0409" in hex form and "1033" in decimal.
std::u16string Number(unsigned n, bool hex4 = false) {
    std::string s;
    if (hex4) {
        static const char* digits = "0123456789abcdef";
        // Takes the hex digits from the highest down: for 0x040C the shifts 12, 8, 4 and 0 give 0,
        // 4, 0 and c.
        for (int shift = 12; shift >= 0; shift -= 4) {
            s += digits[(n >> shift) & 15];
        }
    } else {
        s = std::to_string(n);
    }
    return std::u16string(s.begin(), s.end());
}

// The text of a locale field, or false for a type this layer does not answer.
bool LocaleText(const LocaleRow& row, DWORD type, std::u16string& text, unsigned& number,
                bool& numeric) {
    // Numeric fields are tried first. The default case clears the flag, which sends control on to
    // the text fields in the second switch and lets GetLocaleInfoW refuse a number request for a
    // text field.
    numeric = true;
    switch (type) {
    case LOCALE_ILANGUAGE:
    case LOCALE_IDEFAULTLANGUAGE:
        // Language ids differ from the other numeric fields in having hexadecimal text, so they
        // return before the decimal formatting below. number still holds the plain value, 1033 for
        // en-US.
        number = row.lcid;
        text = Number(row.lcid, true);
        return true;
    case LOCALE_ICOUNTRY:
    case LOCALE_IDEFAULTCOUNTRY:
        number = row.countryCode;
        break;
    case LOCALE_IDEFAULTCODEPAGE:
        number = row.oemCodePage;
        break;
    case LOCALE_IDEFAULTANSICODEPAGE:
        number = row.ansiCodePage;
        break;
    case LOCALE_IDEFAULTMACCODEPAGE:
        number = row.macCodePage;
        break;
    case LOCALE_IMEASURE:
        number = row.measure;
        break;
    case LOCALE_IPAPERSIZE:
        number = row.paperSize;
        break;
    default:
        numeric = false;
    }
    if (numeric) {
        text = Number(number);
        return true;
    }
    std::u16string name(row.name);
    switch (type) {
    case LOCALE_SLANGUAGE:
        // The en-US row gives "English (United States)".
        text = std::u16string(row.language) + u" (" + row.country + u")";
        return true;
    case LOCALE_SENGLANGUAGE:
        text = row.language;
        // "Chinese (Simplified)" is the display name; the language is Chinese.
        if (text.find(u" (") != std::u16string::npos && row.name[0] == u'z') {
            // The test for a name starting with z limits this to the Chinese rows. The nb-NO row
            // also has a parenthesis in its language name and keeps it.
            text = u"Chinese";
        }
        return true;
    case LOCALE_SNATIVELANGNAME:
        text = row.nativeLang;
        return true;
    case LOCALE_SCOUNTRY:
    case LOCALE_SENGCOUNTRY:
        text = row.country;
        return true;
    case LOCALE_SNATIVECTRYNAME:
        text = row.nativeCtry;
        return true;
    case LOCALE_SABBREVLANGNAME:
        text = row.abbrevLang;
        return true;
    case LOCALE_SABBREVCTRYNAME:
        text = row.abbrevCtry;
        return true;
    case LOCALE_SLIST:
        text = row.list;
        return true;
    case LOCALE_SDECIMAL:
        text = row.decimal;
        return true;
    case LOCALE_STHOUSAND:
        text = row.thousand;
        return true;
    case LOCALE_SISO639LANGNAME:
        // Everything before the hyphen: de-DE gives "de".
        text = name.substr(0, name.find(u'-'));
        return true;
    case LOCALE_SISO3166CTRYNAME:
        // Takes two characters and not the whole rest, so es-ES_tradnl gives "ES".
        text = name.substr(name.find(u'-') + 1, 2);
        return true;
    case LOCALE_SNAME:
        text = name;
        return true;
    default:
        return false;
    }
}

// Copies text with its terminator: characters written, the size needed when
// size is 0, or 0 with ERROR_INSUFFICIENT_BUFFER.
int CopyOut(const std::u16string& text, LPWSTR buffer, int size) {
    // The terminator counts both when measuring and when copying, so "de-DE" returns 6 either way.
    int needed = static_cast<int>(text.size() + 1);
    if (size == 0) {
        return needed;
    }
    // A buffer that is too small is left untouched; no shortened text is written.
    if (!buffer || size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return needed;
}

// The variables this process set (SetEnvironmentVariableW): they hide the
// machine's own of the same name.  An empty optional is a removed variable.
std::mutex gProcessEnvironmentLock;
// Hold gProcessEnvironmentLock for as long as the returned list is in use. The list is allocated
// on first use and never deleted, so code running during static destruction can still read it.
std::vector<std::pair<std::u16string, std::optional<std::u16string>>>& ProcessEnvironment() {
    static auto* variables =
        new std::vector<std::pair<std::u16string, std::optional<std::u16string>>>();
    return *variables;
}

// Looks the name up among the process's own variables and then in the machine's table. value is
// written only when the result is true.
bool Environment(std::u16string_view name, std::u16string& value) {
    {
        // The value is copied out while the lock is held, because another thread may replace the
        // stored string as soon as it is released. The table below is local and needs no lock.
        std::lock_guard<std::mutex> lock(gProcessEnvironmentLock);
        for (const auto& [key, v] : ProcessEnvironment()) {
            if (EqualNoCase(name, key)) {
                if (!v) {
                    // A removed variable ends the search. Going on to the table would bring the
                    // machine's value back, for example Path after the process had removed it.
                    return false;
                }
                value = *v;
                return true;
            }
        }
    }
    const MachineFacts& f = Facts();
    // The profile directory is derived from the user name, and further entries from the directory:
    // user "demo" gives C:\Users\demo and, for LOCALAPPDATA, C:\Users\demo\AppData\Local. The
    // table is built anew on each call that gets this far.
    std::u16string profile = u"C:\\Users\\" + f.userName;
    const std::pair<const char16_t*, std::u16string> table[] = {
        {u"SystemRoot", u"C:\\Windows"},
        {u"windir", u"C:\\Windows"},
        {u"SystemDrive", u"C:"},
        {u"ProgramFiles", u"C:\\Program Files"},
        {u"ProgramData", u"C:\\ProgramData"},
        {u"ALLUSERSPROFILE", u"C:\\ProgramData"},
        {u"USERPROFILE", profile},
        {u"APPDATA", profile + u"\\AppData\\Roaming"},
        {u"LOCALAPPDATA", profile + u"\\AppData\\Local"},
        {u"TEMP", u"C:\\Windows\\Temp"},
        {u"TMP", u"C:\\Windows\\Temp"},
        {u"USERNAME", f.userName},
        {u"COMPUTERNAME", f.computerName},
        {u"OS", u"Windows_NT"},
        {u"PROCESSOR_ARCHITECTURE", f.is64Bit ? u"AMD64" : u"x86"},
        {u"Path", u"C:\\Windows\\System32;C:\\Windows"},
    };
    for (const auto& [key, v] : table) {
        if (EqualNoCase(name, key)) {
            value = v;
            return true;
        }
    }
    return false;
}

} // namespace
} // namespace zelp::platform

using namespace zelp::platform;

extern "C" {

// dwOSVersionInfoSize is an input: it tells which structure the caller passed and so how many
// bytes may be written to it.
BOOL GetVersionExW(LPOSVERSIONINFOW info) {
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD size = info->dwOSVersionInfoSize;
    if (size != sizeof(OSVERSIONINFOW) && size != sizeof(OSVERSIONINFOEXW)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // Always filled as the larger structure and then cut to size. This works because the first 276
    // bytes of OSVERSIONINFOEXW have the same layout as OSVERSIONINFOW.
    OSVERSIONINFOEXW v{};
    bool extended = size == sizeof(OSVERSIONINFOEXW);
    FillVersion(v, extended);
    // FillVersion does not set this field, and the copy below would otherwise overwrite the
    // caller's size with zero.
    v.dwOSVersionInfoSize = size;
    std::memcpy(info, &v, size);
    return TRUE;
}

// Returns the mask with the 3-bit slot of one type replaced. Calls are chained, one for each type,
// and the final mask goes to VerifyVersionInfoW. A zero type or condition, or a type without a bit
// among the low eight, leaves the mask unchanged.
ULONGLONG VerSetConditionMask(ULONGLONG conditionMask, DWORD typeMask, BYTE condition) {
    if (typeMask == 0 || condition == 0) {
        return conditionMask;
    }
    // One type per call: the most significant bit given decides the place.
    for (int index = 7; index >= 0; --index) {
        if (typeMask & (1u << index)) {
            ULONGLONG shift = 3 * static_cast<ULONGLONG>(index);
            // The slot is cleared before it is written, so setting a type twice keeps the later
            // condition and does not mix the two. VER_MAJORVERSION is bit 1, so VER_GREATER_EQUAL
            // on an empty mask gives 3 << 3 = 0x18.
            return (conditionMask & ~(7ull << shift)) |
                   (static_cast<ULONGLONG>(condition & 7) << shift);
        }
    }
    return conditionMask;
}

// Tests the machine against the values in info, looking only at the fields named in typeMask. The
// version numbers are judged together, then build, platform, product type and suite must each hold
// as well. A test that does not hold sets ERROR_OLD_WIN_VERSION, which tells it apart from bad
// arguments.
BOOL VerifyVersionInfoW(LPOSVERSIONINFOEXW info, DWORD typeMask, ULONGLONG conditionMask) {
    if (!info || typeMask == 0 || conditionMask == 0) {
        SetLastError(ERROR_BAD_ARGUMENTS);
        return FALSE;
    }
    OSVERSIONINFOEXW have{};
    FillVersion(have, true);
    bool ok = true;
    // Major, minor and service-pack numbers compare as one version: the most
    // significant field that differs decides, with its own condition.
    struct Field {
        // The entries run from most to least significant, and the loop below relies on that order.
        DWORD type;
        std::uint64_t have, want;
    } fields[] = {
        {VER_MAJORVERSION, have.dwMajorVersion, info->dwMajorVersion},
        {VER_MINORVERSION, have.dwMinorVersion, info->dwMinorVersion},
        {VER_SERVICEPACKMAJOR, have.wServicePackMajor, info->wServicePackMajor},
        {VER_SERVICEPACKMINOR, have.wServicePackMinor, info->wServicePackMinor},
    };
    // last keeps the condition of the field compared most recently; any records whether typeMask
    // named a version field at all, since without one there is nothing to judge here.
    BYTE last = 0;
    bool decided = false, any = false;
    for (const auto& f : fields) {
        if (!(typeMask & f.type)) {
            continue;
        }
        any = true;
        last = ConditionOf(conditionMask, f.type);
        int cmp = Compare(f.have, f.want);
        if (cmp != 0) {
            // Machine 10.0 against wanted 6.1 with VER_GREATER_EQUAL on both: the major numbers
            // give cmp 1, which holds, and the loop stops before minor 0 against 1 could spoil the
            // result.
            ok = Holds(last, cmp);
            decided = true;
            break;
        }
    }
    if (any && !decided) {
        // All the named fields were equal, so the condition of the least significant one decides:
        // 6.1 against 6.1 holds with VER_GREATER_EQUAL and fails with VER_GREATER.
        ok = Holds(last, 0);
    }
    // The build number stands outside the combined comparison, so a higher major version does not
    // make up for a build that fails its own condition.
    if (ok && (typeMask & VER_BUILDNUMBER)) {
        ok = Holds(ConditionOf(conditionMask, VER_BUILDNUMBER),
                   Compare(have.dwBuildNumber, info->dwBuildNumber));
    }
    if (ok && (typeMask & VER_PLATFORMID)) {
        ok = Holds(ConditionOf(conditionMask, VER_PLATFORMID),
                   Compare(have.dwPlatformId, info->dwPlatformId));
    }
    if (ok && (typeMask & VER_PRODUCT_TYPE)) {
        ok = Holds(ConditionOf(conditionMask, VER_PRODUCT_TYPE),
                   Compare(have.wProductType, info->wProductType));
    }
    if (ok && (typeMask & VER_SUITENAME)) {
        BYTE c = ConditionOf(conditionMask, VER_SUITENAME);
        WORD want = info->wSuiteMask;
        // With VER_OR one shared suite bit is enough; any other condition asks for all the wanted
        // bits. A wanted mask of 0 therefore fails with VER_OR and holds otherwise.
        ok = c == VER_OR ? (have.wSuiteMask & want) != 0 : (have.wSuiteMask & want) == want;
    }
    if (!ok) {
        SetLastError(ERROR_OLD_WIN_VERSION);
        return FALSE;
    }
    return TRUE;
}

// On success *size counts the terminator, unlike in GetComputerNameW: a four-letter name needs a
// size of 5 and reports 5.
BOOL GetUserNameW(LPWSTR buffer, LPDWORD size) {
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::u16string& name = Facts().userName;
    DWORD needed = static_cast<DWORD>(name.size() + 1);
    // A null buffer is treated like one that is too small, so it can be used to ask for the size.
    if (!buffer || *size < needed) {
        *size = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::copy(name.begin(), name.end(), buffer);
    buffer[name.size()] = 0;
    *size = needed;
    return TRUE;
}

// The size needed counts the terminator, but the size reported on success does not: a four-letter
// name needs 5 and reports 4.
BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size) {
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::u16string& name = Facts().computerName;
    // A size equal to the name's length is too small as well, since the terminator takes one more
    // place.
    if (!buffer || *size <= name.size()) {
        *size = static_cast<DWORD>(name.size() + 1);
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    std::copy(name.begin(), name.end(), buffer);
    buffer[name.size()] = 0;
    *size = static_cast<DWORD>(name.size());
    return TRUE;
}

LCID GetUserDefaultLCID() {
    return Facts().userLcid;
}
LCID GetSystemDefaultLCID() {
    return Facts().systemLcid;
}
LANGID GetUserDefaultLangID() {
    // The language id is the low 16 bits of the locale id, so a sort id is dropped.
    return LANGIDFROMLCID(Facts().userLcid);
}
LANGID GetSystemDefaultLangID() {
    return LANGIDFROMLCID(Facts().systemLcid);
}
LANGID GetUserDefaultUILanguage() {
    return Facts().uiLanguage;
}
// The user and system UI languages come from the same fact, so the two functions give the same
// answer.
LANGID GetSystemDefaultUILanguage() {
    return Facts().uiLanguage;
}

// LocaleText produces the text and, for numeric fields, the number; LOCALE_RETURN_NUMBER decides
// which one is handed back. size counts 16-bit characters in both forms.
int GetLocaleInfoW(LCID locale, DWORD type, LPWSTR buffer, int size) {
    if (size < 0 || (size > 0 && !buffer)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const LocaleRow* row = FindLocale(locale);
    bool returnNumber = type & LOCALE_RETURN_NUMBER;
    // These flags modify the request and are not part of the field id. Left in, they would keep
    // the cases in LocaleText from matching.
    DWORD field = type & ~(LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP | LOCALE_RETURN_NUMBER);
    std::u16string text;
    unsigned number = 0;
    bool numeric = false;
    // The row is tested first because LocaleText takes it by reference. A number is refused for
    // text fields such as LOCALE_SDECIMAL.
    if (!row || !LocaleText(*row, field, text, number, numeric) || (returnNumber && !numeric)) {
        SetLastError(row ? ERROR_INVALID_FLAGS : ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (returnNumber) {
        if (size == 0) {
            // A 4-byte DWORD fills the space of two 16-bit characters, hence 2 both as the size
            // needed and as the count written.
            return 2;
        }
        if (size < 2) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        auto value = static_cast<DWORD>(number);
        // Copied bytewise because buffer is only sure to be aligned for 16-bit characters.
        std::memcpy(buffer, &value, sizeof value);
        return 2;
    }
    return CopyOut(text, buffer, size);
}

// The result counts the terminator only when nothing was copied. For the value "C:" a size of 3
// copies and returns 2, while a size of 2 copies nothing and returns 3. With a buffer given, a
// result above size therefore means it was too small; the last error is not set in that case.
DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
    std::u16string value;
    if (!name || !Environment(name, value)) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    if (!buffer || size <= value.size()) {
        return static_cast<DWORD>(value.size() + 1);
    }
    std::copy(value.begin(), value.end(), buffer);
    buffer[value.size()] = 0;
    return static_cast<DWORD>(value.size());
}

// Changes only the process's list; the machine facts stay as they are. A null value is stored as
// an empty optional, while an empty string is stored as a real value.
BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value) {
    // The null test has to come first, since both name[0] and the string view read through the
    // pointer.
    if (!name || !name[0] || std::u16string_view(name).find(u'=') != std::u16string_view::npos) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(gProcessEnvironmentLock);
    auto& variables = ProcessEnvironment();
    std::optional<std::u16string> v;
    if (value) {
        v = std::u16string(value);
    }
    for (auto& [key, old] : variables) {
        // A name that matches without regard to case reuses its entry, so the list holds one entry
        // for a name and keeps the spelling first given.
        if (EqualNoCase(name, key)) {
            old = std::move(v);
            return TRUE;
        }
    }
    // A removal is stored even if the process never set the variable, because this entry is what
    // hides the machine's value in Environment.
    variables.emplace_back(name, std::move(v));
    return TRUE;
}
}
