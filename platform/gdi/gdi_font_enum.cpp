// The machine's font families: its font folder's faces and the Windows
// faces the substitution table gives stand-ins for.
#include "platform/gdi/gdi_charset.h"
#include "platform/gdi/gdi_freetype.h"
#include "platform/gdi/gdi_user.h"

#include <string>

using namespace zelp::platform::gdi;

// Calls proc for faces from the sorted machine list, one per family when family is null, otherwise
// each style of the exactly matching name, until proc returns 0.
INT EnumFontFamiliesW(HDC, LPCWSTR family, FONTENUMPROCW proc, LPARAM lParam) {
    if (proc == nullptr)
        return 0;
    // A copy, taken before the callbacks, so proc runs without the engine lock and may itself
    // match fonts.
    const std::vector<MachineFace> faces = MachineFaces();
    const std::u16string wanted = family != nullptr ? std::u16string(family) : std::u16string();
    // Stays 1 when no face matches and proc is never called.
    INT answer = 1;
    const std::u16string* last = nullptr;
    for (const MachineFace& face : faces) {
        const std::u16string& name = face.family;
        // Sorting puts equal names side by side, so weights 400 and 700 of one family yield only
        // the 400 entry.
        if (family != nullptr ? name != wanted : (last != nullptr && *last == name))
            continue;
        last = &name;
        LOGFONTW lf{};
        lf.lfWeight = face.weight;
        lf.lfItalic = face.italic ? 1 : 0;
        lf.lfCharSet = ANSI_CHARSET;
        lf.lfPitchAndFamily = static_cast<BYTE>(face.fixed ? FIXED_PITCH : VARIABLE_PITCH);
        std::copy(name.begin(), name.end(), lf.lfFaceName);
        TEXTMETRICW tm{};
        tm.tmWeight = face.weight;
        tm.tmItalic = face.italic ? 1 : 0;
        tm.tmCharSet = ANSI_CHARSET;
        // The low bit means variable pitch here, so a proportional TrueType face gives 1 | 4 = 5.
        tm.tmPitchAndFamily =
            static_cast<BYTE>((face.fixed ? 0 : 1) | (face.outline ? TMPF_TRUETYPE : 0));
        const DWORD type = face.outline ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
        answer = proc(&lf, &tm, type, lParam);
        if (answer == 0)
            break;
    }
    return answer;
}
