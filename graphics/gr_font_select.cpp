// The font-select steps: what the engine's font and string say about the
// font, the rules that send a string as outlines where the device's font of
// that name would not match (embedding limits, mirrored text, temporary and
// private fonts, glyph indices), and the per-page cache of the last font.
#include "graphics/gr_font_select.h"

#include "graphics/gr_font_selection.h"
#include "graphics/gr_geometry.h"
#include "graphics/gr_pdev.h"
#include "graphics/gr_records.h"
#include "graphics/gr_text_convert.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// Turns the engine's font, string and transform into a FontSelection, chooses how the string is
// drawn and writes the matching record. GrSelectFont decides between device text and outlines,
// GrSelectFontEx between device text and glyphs; both start with FillCommon and end in
// WriteSelection. They share the Pdev's fontSelectCache, which suppresses the record while the
// font stays the same and must be invalidated when the output no longer carries that selection.
constexpr ULONG kNameCharacters = 128;
constexpr USHORT kEmbedReadOnly = 0x4;
constexpr USHORT kEmbedPreviewPrint = 0x8;

// A UTF-16 name of the font's metrics, at most 128 characters, never past
// the metrics' own size.
std::u16string_view IfiName(const IFIMETRICS* ifi, PTRDIFF offset) {
    // The sign is tested before the cast, because a negative offset would turn into a large
    // unsigned value.
    if (offset <= 0 || static_cast<ULONG>(offset) >= ifi->cjThis) {
        return {};
    }
    const auto* name =
        reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(ifi) + offset);
    // Room is in characters: with cjThis 200 and offset 180, at most 10 are read. The returned
    // view points into the metrics and must not outlive them.
    const ULONG room = (ifi->cjThis - static_cast<ULONG>(offset)) / 2;
    ULONG n = 0;
    while (n < room && n < kNameCharacters && name[n] != 0) {
        ++n;
    }
    return {name, n};
}

// The name in the system code page into a zeroed 260-byte buffer.
void ConvertName(char (&out)[260], std::u16string_view name) {
    // Zeroing first also ends the string: 128 characters of two bytes each fill 256 of the 260
    // bytes. The conversion takes its length in bytes.
    std::memset(out, 0, sizeof out);
    if (!name.empty()) {
        GrUnicodeToMultiByte(out, reinterpret_cast<const WCHAR*>(name.data()),
                             static_cast<ULONG>(name.size() * 2));
    }
}

bool Contains(std::u16string_view name, std::u16string_view part) {
    return name.find(part) != std::u16string_view::npos;
}

bool HasTmp(std::u16string_view name) {
    // Just these two spellings match; a mixed one such as .Tmp does not.
    return Contains(name, u".tmp") || Contains(name, u".TMP");
}

bool AllDigits(std::u16string_view name) {
    // Without this an empty name would pass the loop and count as all digits.
    if (name.empty()) {
        return false;
    }
    for (char16_t c : name) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

// The full-width letters DFG in code page 932, with which temporary fonts of
// some applications begin.
bool BeginsDfg(const char* name) {
    static const unsigned char kDfg[] = {0x82, 0x63, 0x82, 0x65, 0x82, 0x66};
    // Reads six bytes whatever the length of the name, so the caller must pass a buffer of at
    // least that size, as the 260-byte names are.
    return std::memcmp(name, kDfg, sizeof kDfg) == 0;
}

// The device's own Japanese faces in code page 932.
bool IsDeviceFace(const char* name) {
    static const char* const kFaces[] = {"\x96\xBE\x92\xA9", "\xBA\xDE\xBC\xAF\xB8",
                                         "\x40\x96\xBE\x92\xA9", "\x40\xBA\xDE\xBC\xAF\xB8"};
    for (const char* face : kFaces) {
        if (std::strcmp(name, face) == 0) {
            return true;
        }
    }
    return false;
}

// Rules 7 to 9 of one name: private fonts.
void PrivateFontRules(const Pdev* pdev, const char* name, std::u16string_view wide,
                      FontSelection* f) {
    // With eudcEnabled off, this is the one rule that takes outlines back to device text, even
    // when an earlier rule chose them. Rules that must hold regardless have to run after this
    // function.
    if (GrIsEudcFace(name)) {
        if (pdev->eudcEnabled != 0) {
            f->renderKind = kRenderOutlines;
        } else if (f->renderKind == kRenderOutlines) {
            f->renderKind = kRenderDeviceText;
        }
    }
    if (f->renderKind != kRenderOutlines && BeginsDfg(name)) {
        f->renderKind = kRenderOutlines;
    }
    if (pdev->eudcEnabled != 0 && Contains(wide, u"\u5916\u5B57")) {
        f->renderKind = kRenderOutlines;
    }
}

// "_" and the font's id in hexadecimal behind a name, as far as it fits.
void AppendId(char (&name)[260], ULONG id) {
    const std::size_t used = std::strlen(name);
    // The name EUDC with id 0x1a becomes EUDC_1a. snprintf cuts and terminates a suffix that does
    // not fit.
    std::snprintf(name + used, sizeof name - used, "_%lx", static_cast<unsigned long>(id));
}

// The fields both steps fill alike.
void FillCommon(STROBJ* str, FONTOBJ* font, IFIMETRICS* ifi, const XFORML* m,
                const TextMetrics* metrics, FontSelection* f) {
    std::memset(f, 0, sizeof *f);
    f->italic = (font->flFontType & FO_SIM_ITALIC) != 0 ? 1 : 0;
    f->bold = (font->flFontType & FO_SIM_BOLD) != 0 ? 1 : 0;
    f->boldCopy = f->bold;
    f->underline = 0;
    f->vertical = (str->flAccel & SO_VERTICAL) != 0 ? 1 : 0;
    f->weight = ifi->usWinWeight;
    // Scaling by 5000 keeps the direction of small fractions in whole numbers: 0.5 and 0.5 become
    // 2500 and 2500, an angle of 45.
    const auto x = static_cast<SHORT>(GrScaleFloat(m->eM11, 5000));
    const auto y = static_cast<SHORT>(GrScaleFloat(m->eM12, 5000));
    const SHORT angle = GrAngleFromVector(x, y);
    // Reverses the sense of rotation and brings the result into 0 to 359: 45 becomes 315, -90
    // becomes 90 and 0 stays 0.
    f->escapement = static_cast<SHORT>(angle > 0 ? 360 - angle : -angle);
    f->emWidth = static_cast<WORD>(metrics->emWidth);
    f->emHeight = static_cast<WORD>(metrics->emHeight);
    // Works in tenths so that the width is rounded, not cut: width 11 at scale 0.5 gives 55
    // tenths, and r makes that 6.
    const int w10 = ifi->fwdAveCharWidth * 10;
    const auto r = [](int v) { return (v + 5) / 10; };
    f->averageWidth =
        static_cast<WORD>(GrIntHypot(r(GrScaleFloat(m->eM11, w10)), r(GrScaleFloat(m->eM12, w10))));
    const LONG leading = metrics->ascent + metrics->descent - metrics->emHeight;
    // Ascent 90 and descent 25 on an em of 100 give 15; a font whose sum is smaller than its em
    // gets 0.
    f->internalLeading = static_cast<SHORT>(leading < 0 ? 0 : leading);
    f->charSet = ifi->jWinCharSet;
    f->pitchAndFamily = ifi->jWinPitchAndFamily;
    f->defaultChar = ifi->wcDefaultChar;
    f->codeKind = (str->flAccel & SO_GLYPHINDEX_TEXTOUT) != 0 ? kCodeGlyphIndices : kCodeCharacters;
}

// Rule 15: the record unless the font is current; the cache takes the font
// once its record is written (or is left invalid when asked).
BOOL WriteSelection(Pdev* pdev, FONTOBJ* font, const FontSelection* f, bool keepInvalid,
                    bool glyphRecord) {
    FontSelectCache& cache = pdev->fontSelectCache;
    // Only the font's iUniq and the code kind are compared. Differences in other fields of the
    // selection do not cause a new record.
    if (!keepInvalid && cache.valid != 0 && cache.fontId == font->iUniq &&
        cache.codeKind == f->codeKind) {
        return TRUE;
    }
    BYTE* record = glyphRecord ? GrWriteFontSelectRecordEx(&pdev->channel, f)
                               : GrWriteFontSelectRecord(&pdev->channel, f);
    if (record == nullptr) {
        // The record did not get out, so the next call must write it again.
        cache.valid = 0;
        return FALSE;
    }
    cache.fontId = font->iUniq;
    cache.codeKind = f->codeKind;
    cache.valid = keepInvalid ? 0 : 1;
    return TRUE;
}

bool Invalid(Pdev* pdev, STROBJ* str, FONTOBJ* font, IFIMETRICS* ifi, const XFORML* m,
             const TextMetrics* metrics, FontSelection* out) {
    return pdev == nullptr || str == nullptr || font == nullptr || ifi == nullptr || m == nullptr ||
           metrics == nullptr || out == nullptr;
}

} // namespace

void GrInvalidateFontSelectCache(Pdev* pdev) {
    pdev->fontSelectCache.valid = 0;
}

// The draw kind starts from the embedding bits and is then revised by rules whose order matters,
// since PrivateFontRules can undo outlines chosen before it. FALSE means a missing argument or a
// record that could not be written.
BOOL GrSelectFont(Pdev* pdev, STROBJ* str, FONTOBJ* font, CLIPOBJ*, IFIMETRICS* ifi,
                  const XFORML* m, const TextMetrics* metrics, FontSelection* f) {
    if (Invalid(pdev, str, font, ifi, m, metrics, f)) {
        return FALSE;
    }
    FillCommon(str, font, ifi, m, metrics, f);
    const bool vista = pdev->osVersion.dwMajorVersion >= 6;
    // From major version 6 on, only bit 0x4 forces outlines; before that 0x8 does too. A font with
    // just 0x8 is thus device text on version 6 and outlines on version 5.
    const USHORT embedMask = vista ? kEmbedReadOnly : (kEmbedReadOnly | kEmbedPreviewPrint);
    f->renderKind = (ifi->fsType & embedMask) != 0 ? kRenderOutlines : kRenderDeviceText;
    const int m11 = GrScaleFloat(m->eM11, 5000);
    const int m22 = GrScaleFloat(m->eM22, 5000);
    // Opposite signs on the diagonal mean mirrored text. A quarter turn has zeros there and is not
    // caught.
    if ((m11 > 0 && m22 < 0) || (m11 < 0 && m22 > 0)) {
        f->renderKind = kRenderOutlines;
    }
    const std::u16string_view family = IfiName(ifi, ifi->dpwszFamilyName);
    const std::u16string_view face = IfiName(ifi, ifi->dpwszFaceName);
    ConvertName(f->familyName, family);
    PrivateFontRules(pdev, f->familyName, family, f);
    const bool noDeviceFonts = pdev->printMethod == kGrPrintMethodNoDeviceFonts ||
                               pdev->apiUse != 0 || pdev->coreHook != 0;
    if (f->renderKind != kRenderOutlines) {
        // From version 6 on, a suspicious family name is enough by itself. Earlier versions look
        // only for the tmp mark, and only when device fonts are kept out.
        if (vista ? (HasTmp(family) || Contains(family, u"___") || AllDigits(family))
                  : (noDeviceFonts && HasTmp(family))) {
            f->renderKind = kRenderOutlines;
        }
    }
    ConvertName(f->faceName, face);
    PrivateFontRules(pdev, f->faceName, face, f);
    if (noDeviceFonts && f->renderKind != kRenderOutlines && HasTmp(face)) {
        f->renderKind = kRenderOutlines;
    }
    // Placed after both name passes so that the EUDC rule cannot turn glyph indices back into
    // device text.
    if (f->codeKind == kCodeGlyphIndices) {
        f->renderKind = kRenderOutlines;
    }
    bool gaijiText = false;
    if (pdev->eudcEnabled != 0) {
        if (str->pwszOrg != nullptr) {
            for (ULONG i = 0; i < str->cGlyphs; ++i) {
                const WCHAR c = str->pwszOrg[i];
                // One character of the Unicode private use area is enough to draw the whole string
                // as outlines.
                if (c >= 0xE000 && c <= 0xF8FF) {
                    gaijiText = true;
                    f->renderKind = kRenderOutlines;
                    break;
                }
            }
        }
        // Must be decided before AppendId, which changes the names that GrIsEudcFace compares
        // exactly.
        gaijiText = gaijiText || GrIsEudcFace(f->familyName) || GrIsEudcFace(f->faceName);
    }
    const bool ownName = gaijiText && f->renderKind == kRenderOutlines;
    if (ownName) {
        // Every private-area string selects its own font name.
        AppendId(f->familyName, font->iUniq);
        AppendId(f->faceName, font->iUniq);
        // Together with keepInvalid in WriteSelection this forces a record now and again for the
        // next string, which would otherwise reuse this special name.
        pdev->fontSelectCache.valid = 0;
    }
    return WriteSelection(pdev, font, f, ownName, false);
}

// Glyphs are the default, and device text is used only if the family or the face is one of the
// device's own. The embedding, mirroring and private-font rules of GrSelectFont do not apply here.
BOOL GrSelectFontEx(Pdev* pdev, STROBJ* str, FONTOBJ* font, CLIPOBJ*, IFIMETRICS* ifi,
                    const XFORML* m, const TextMetrics* metrics, FontSelection* f) {
    if (Invalid(pdev, str, font, ifi, m, metrics, f)) {
        return FALSE;
    }
    FillCommon(str, font, ifi, m, metrics, f);
    f->renderKind = kRenderGlyphs;
    ConvertName(f->familyName, IfiName(ifi, ifi->dpwszFamilyName));
    ConvertName(f->faceName, IfiName(ifi, ifi->dpwszFaceName));
    if (IsDeviceFace(f->familyName) || IsDeviceFace(f->faceName)) {
        f->renderKind = kRenderDeviceText;
    }
    // GrSelectFont leaves these two fields at zero; only this step fills them.
    f->fontId = font->iUniq;
    f->cacheGeneration = pdev->glyphCacheGeneration;
    return WriteSelection(pdev, font, f, false, f->renderKind == kRenderGlyphs);
}
