// Font and string objects: faces found by fontconfig and loaded by FreeType,
// their metrics, glyph bitmaps and outlines, strings of glyph positions, and
// the engine's own text output.
#include "platform/gdi_freetype.h"

#include <fontconfig/fontconfig.h>

#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <string>

namespace zelp::platform::gdi {
namespace {

// Fonts and strings live in two registries, and callers hold the address of the embedded fo or so,
// which FontOf and StrOf map back to the owner. GdiCreateFont turns a logical font into a FreeType
// face with size and transform fixed; GdiCreateString renders glyphs from it into buffers the
// string owns, and EngTextOut paints those buffers as spans. The glyph slot of a face is
// overwritten by each load, so glyph work runs under FreeTypeMutex. Font has no destructor:
// GdiDeleteFont must release the face, the path and the xform.
struct Font {
    FONTOBJ fo{};
    FT_Face face = nullptr;
    std::string file;
    std::vector<BYTE> ifi; // IFIMETRICS followed by its names
    XFORMOBJ* xform = nullptr;
    bool simBold = false;
    // The direction of the baseline (escapement), counter-clockwise on the
    // page: glyphs are drawn turned by it and advance along it.
    double cosine = 1.0, sine = 0.0;
    // The glyph FONTOBJ_cGetGlyphs answered last.
    GLYPHDATA data{};
    // Backs data.gdf.pgb in FO_GLYPHBITS mode, so the next glyph query on this font overwrites
    // what the caller was given.
    std::vector<BYTE> bits;
    // Owned by the font: replaced by the next FO_PATHOBJ query and deleted with the font.
    PATHOBJ* path = nullptr;
};

// The members point into each other: positions refer to defs, defs to the buffers in bits, and so
// to positions and text. None of them may be resized or reassigned once GdiCreateString has linked
// them.
struct Str {
    STROBJ so{};
    Font* font = nullptr;
    std::u16string text;
    std::vector<GLYPHPOS> positions;
    std::vector<GLYPHDEF> defs;
    std::vector<std::vector<BYTE>> bits;
};

Registry<Font>& Fonts() {
    static Registry<Font> registry;
    return registry;
}
Registry<Str>& Strings() {
    static Registry<Str> registry;
    return registry;
}
// Gives null for a pointer that is not the fo of a registered font; the entry points rely on this
// to refuse bad handles.
Font* FontOf(const FONTOBJ* pfo) {
    return Fonts().FindBy(pfo, &Font::fo);
}
Str* StrOf(const STROBJ* pstro) {
    return Strings().FindBy(pstro, &Str::so);
}

// Null means the charset implies no language, and MatchFace then adds no FC_LANG to the pattern.
const char* LanguageOf(BYTE charset) {
    switch (charset) {
    case 128:
        return "ja";
    case 129:
        return "ko";
    case 134:
        return "zh-cn";
    case 136:
        return "zh-tw";
    default:
        return nullptr;
    }
}

// The high four bits hold the family and the low two the pitch. With no family given, the pitch
// can still decide: 0x01 has family 0 and FIXED_PITCH, so it gives "monospace", while 0x00 gives
// null and adds no fallback.
const char* GenericOf(BYTE pitchAndFamily) {
    switch (pitchAndFamily & 0xF0) {
    case FF_ROMAN:
        return "serif";
    case FF_SWISS:
        return "sans-serif";
    case FF_MODERN:
        return "monospace";
    case 0x40:
        return "cursive";
    case 0x50:
        return "fantasy";
    default:
        return (pitchAndFamily & 0x03) == FIXED_PITCH ? "monospace" : nullptr;
    }
}

} // namespace

// The local static is initialised once even when several threads arrive together, and a failed
// FcInit is remembered, not retried.
bool FontconfigReady() {
    // fontconfig's configuration lives as long as the process, and is
    // released when it ends.
    static struct Session {
        bool ready = FcInit() != 0;
        ~Session() {
            if (ready)
                FcFini();
        }
    } session;
    return session.ready;
}

// The file and face index fontconfig matches for a logical font.
bool MatchFace(const LOGFONTW& lf, std::string& file, int& index) {
    if (!FontconfigReady())
        return false;
    // The search stops at LF_FACESIZE, so a name that fills the whole array without a terminator
    // is still read within bounds.
    std::u16string name(lf.lfFaceName,
                        std::find(lf.lfFaceName, lf.lfFaceName + LF_FACESIZE, u'\0'));
    std::string family;
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return false;
    // This family goes in before the generic one below, because fontconfig prefers earlier values
    // of a property.
    if (!name.empty() && Utf16ToUtf8(name, family))
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // A weight of 0 leaves the choice to fontconfig. Other weights are converted to fontconfig's
    // own scale, where 400 becomes 80 and 700 becomes 200.
    if (lf.lfWeight > 0)
        FcPatternAddInteger(pattern, FC_WEIGHT,
                            FcWeightFromOpenType(std::min<LONG>(lf.lfWeight, 1000)));
    if (lf.lfItalic)
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ITALIC);
    if (const char* lang = LanguageOf(lf.lfCharSet))
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
    // The family kind stands in when the face is not installed.
    if (const char* generic = GenericOf(lf.lfPitchAndFamily))
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(generic));
    // FcFontMatch expects a pattern that has been through both substitutions: first the
    // configuration's rules, then defaults for whatever is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return false;
    // The string belongs to match, so it is copied into file before match is destroyed.
    FcChar8* path = nullptr;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr;
    if (ok)
        file = reinterpret_cast<const char*>(path);
    // A pattern without an index means the first face of the file.
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch)
        index = 0;
    FcPatternDestroy(match);
    return ok;
}

namespace {

// Saturates where a plain cast would wrap: a usWinAscent of 40000 becomes 32767, not a negative
// number.
FWORD ClampFword(long v) {
    return static_cast<FWORD>(std::clamp<long>(v, -32768, 32767));
}

// Stores the block's current size as the name's offset, then appends the name with its terminator.
// A null or unconvertible name becomes an empty string, so the offset still leads to a terminated
// name. "Ab" takes 6 bytes.
void AppendName(std::vector<BYTE>& block, PTRDIFF& offset, const char* utf8) {
    std::u16string name;
    if (utf8 == nullptr || !Utf8ToUtf16(utf8, name))
        name.clear();
    offset = static_cast<PTRDIFF>(block.size());
    const BYTE* p = reinterpret_cast<const BYTE*>(name.c_str());
    block.insert(block.end(), p, p + (name.size() + 1) * sizeof(char16_t));
}

// Builds the metrics in a local struct and copies them over the reserved front of the block last.
// The names must be appended first, since they supply the offsets and cjThis, and each append may
// move the block's storage, which would leave a pointer into it dangling. Values taken from the
// face are in font units, not pixels.
void FillMetrics(Font& f, const LOGFONTW& lf) {
    FT_Face face = f.face;
    std::vector<BYTE> block(sizeof(IFIMETRICS));
    IFIMETRICS m{};
    std::string unique = std::string(face->family_name ? face->family_name : "") + " " +
                         (face->style_name ? face->style_name : "");
    AppendName(block, m.dpwszFamilyName, face->family_name);
    AppendName(block, m.dpwszStyleName, face->style_name);
    AppendName(block, m.dpwszFaceName, face->family_name);
    AppendName(block, m.dpwszUniqueName, unique.c_str());
    // Pads the total to a multiple of 8 before cjThis records it, so cjThis covers the names and
    // the padding.
    while (block.size() % 8)
        block.push_back(0);
    m.cjThis = static_cast<ULONG>(block.size());
    // Null when the face has no OS/2 table; every use below then falls back to FreeType's general
    // face fields, to zero, or is skipped.
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    m.jWinCharSet = lf.lfCharSet;
    m.jWinPitchAndFamily =
        static_cast<BYTE>(FT_IS_FIXED_WIDTH(face) ? FIXED_PITCH : VARIABLE_PITCH);
    m.usWinWeight = os2 != nullptr
                        ? os2->usWeightClass
                        : static_cast<USHORT>((face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400);
    m.fsSelection = os2 != nullptr ? os2->fsSelection : 0;
    m.fsType = os2 != nullptr ? os2->fsType : 0;
    m.fwdUnitsPerEm = ClampFword(face->units_per_EM);
    m.fwdLowestPPEm = 1;
    m.fwdWinAscender = ClampFword(os2 != nullptr ? os2->usWinAscent : face->ascender);
    // usWinDescent counts downwards as a positive number while FreeType's descender is negative
    // below the baseline, hence the sign change in the fallback.
    m.fwdWinDescender = ClampFword(os2 != nullptr ? os2->usWinDescent : -face->descender);
    m.fwdMacAscender = ClampFword(face->ascender);
    m.fwdMacDescender = ClampFword(face->descender);
    // The height is the distance between baselines, so the gap is what ascent and descent leave
    // over: height 1200, ascender 900 and descender -200 give 100.
    m.fwdMacLineGap = ClampFword(face->height - face->ascender + face->descender);
    m.fwdTypoAscender = ClampFword(os2 != nullptr ? os2->sTypoAscender : face->ascender);
    m.fwdTypoDescender = ClampFword(os2 != nullptr ? os2->sTypoDescender : face->descender);
    m.fwdTypoLineGap = ClampFword(os2 != nullptr ? os2->sTypoLineGap : 0);
    m.fwdAveCharWidth =
        ClampFword(os2 != nullptr ? os2->xAvgCharWidth : face->max_advance_width / 2);
    m.fwdMaxCharInc = ClampFword(face->max_advance_width);
    // sCapHeight and sxHeight exist only from version 2 of the OS/2 table onwards.
    m.fwdCapHeight = ClampFword(os2 != nullptr && os2->version >= 2 ? os2->sCapHeight : 0);
    m.fwdXHeight = ClampFword(os2 != nullptr && os2->version >= 2 ? os2->sxHeight : 0);
    if (os2 != nullptr) {
        m.fwdSubscriptXSize = os2->ySubscriptXSize, m.fwdSubscriptYSize = os2->ySubscriptYSize;
        m.fwdSubscriptXOffset = os2->ySubscriptXOffset,
        m.fwdSubscriptYOffset = os2->ySubscriptYOffset;
        m.fwdSuperscriptXSize = os2->ySuperscriptXSize,
        m.fwdSuperscriptYSize = os2->ySuperscriptYSize;
        m.fwdSuperscriptXOffset = os2->ySuperscriptXOffset;
        m.fwdSuperscriptYOffset = os2->ySuperscriptYOffset;
        m.fwdStrikeoutSize = os2->yStrikeoutSize, m.fwdStrikeoutPosition = os2->yStrikeoutPosition;
        std::memcpy(m.achVendId, os2->achVendID, 4);
        std::memcpy(&m.panose, os2->panose, sizeof(PANOSE));
    }
    m.fwdUnderscoreSize = ClampFword(face->underline_thickness);
    m.fwdUnderscorePosition = ClampFword(face->underline_position);
    m.chFirstChar = 0x20, m.chLastChar = 0xFF, m.chDefaultChar = 0x1F, m.chBreakChar = 0x20;
    FT_UInt gi = 0;
    FT_ULong first = FT_Get_First_Char(face, &gi), last = first;
    // Walks the character map in ascending order. A glyph index of 0 marks its end, and the limit
    // of 0xFFFF keeps last within one WCHAR when the font also maps supplementary characters.
    for (FT_ULong c = first; gi != 0 && c <= 0xFFFF; c = FT_Get_Next_Char(face, c, &gi))
        last = c;
    m.wcFirstChar = static_cast<WCHAR>(first), m.wcLastChar = static_cast<WCHAR>(last);
    m.wcDefaultChar = 0x0020, m.wcBreakChar = 0x0020;
    m.ptlBaseline = {1, 0}, m.ptlAspect = {1, 1}, m.ptlCaret = {0, 1};
    // Font units with y up, so top takes yMax and bottom takes yMin.
    m.rclFontBox = {static_cast<LONG>(face->bbox.xMin), static_cast<LONG>(face->bbox.yMax),
                    static_cast<LONG>(face->bbox.xMax), static_cast<LONG>(face->bbox.yMin)};
    std::memcpy(block.data(), &m, sizeof m);
    f.ifi = std::move(block);
}

// The advance of a loaded glyph: its length along the baseline (28.4) and
// its device vector (y down).
void SetAdvance(const FT_Vector& advance, GLYPHDATA& data) {
    // FreeType gives 26.6 fixed point, and dropping two bits makes it 28.4: 640 (10 pixels)
    // becomes 160. A turned advance has a y part, so its length comes from both components and is
    // divided by 4 instead.
    data.fxD = advance.y == 0 ? static_cast<FIX>(advance.x >> 2)
                              : static_cast<FIX>(std::lround(std::hypot(advance.x, advance.y) / 4));
    // Shifting 26.6 left by 26 gives 32.32: 64, one pixel, becomes 2 to the power 32.
    data.ptqD = {static_cast<LONGLONG>(advance.x) << 26, -(static_cast<LONGLONG>(advance.y) << 26)};
}

// Loads a glyph at the font's size (outline with the simulations applied).
bool LoadGlyph(Font& f, HGLYPH hg) {
    // Embedded bitmaps are refused so that a scalable face delivers its outline, which the
    // transform set in GdiCreateFont can shear, stretch and turn. The result stays in the face's
    // slot only until the next load.
    if (FT_Load_Glyph(f.face, hg, FT_LOAD_NO_BITMAP) != 0)
        return false;
    FT_GlyphSlot slot = f.face->glyph;
    if (f.simBold && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Pos strength = FT_MulFix(f.face->units_per_EM, f.face->size->metrics.y_scale) / 24;
        FT_Outline_EmboldenXY(&slot->outline, strength, 0);
        slot->advance.x += strength;
    }
    return true;
}

// Renders the loaded glyph as GLYPHBITS into store (rows of (cx + 7) / 8 bytes).
bool RenderBits(Font& f, HGLYPH hg, std::vector<BYTE>& store, GLYPHDATA* data) {
    if (!LoadGlyph(f, hg))
        return false;
    FT_GlyphSlot slot = f.face->glyph;
    FT_Vector advance = slot->advance;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
        return false;
    const FT_Bitmap& bm = slot->bitmap;
    LONG cx = static_cast<LONG>(bm.width), cy = static_cast<LONG>(bm.rows);
    // Rows are packed to whole bytes without further alignment: 10 pixels take 2 bytes. EngTextOut
    // computes the same stride when it reads them.
    size_t rowBytes = static_cast<size_t>((cx + 7) / 8);
    // Reserves at least one pixel byte even for a blank glyph such as a space. Assigning may move
    // the storage, so pointers into the old contents die here.
    store.assign(offsetof(GLYPHBITS, aj) + std::max<size_t>(rowBytes * cy, 1) + 3, 0);
    auto* gb = reinterpret_cast<GLYPHBITS*>(store.data());
    // bitmap_top counts upwards from the baseline and the device's y runs down, so a bitmap
    // starting 9 pixels above the baseline has origin y -9.
    gb->ptlOrigin = {slot->bitmap_left, -slot->bitmap_top};
    gb->sizlBitmap = {cx, cy};
    for (LONG y = 0; y < cy && bm.buffer != nullptr; ++y) {
        // FreeType's pitch may be wider than the packed row, so rows are copied one by one.
        const BYTE* src = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
        std::memcpy(gb->aj + y * rowBytes, src, rowBytes);
    }
    if (data != nullptr) {
        *data = GLYPHDATA{};
        data->hg = hg;
        SetAdvance(advance, *data);
        // Whole pixels become 28.4 by multiplying by 16. The fxInk values keep y up while rclInk
        // has y down: left 1, top 9, width 6 and height 11 give fxInkTop 144, fxInkBottom -32 and
        // rclInk {1, -9, 7, 2}.
        data->fxA = slot->bitmap_left * 16;
        data->fxAB = (slot->bitmap_left + cx) * 16;
        data->fxInkTop = slot->bitmap_top * 16;
        data->fxInkBottom = (slot->bitmap_top - cy) * 16;
        data->rclInk = {slot->bitmap_left, -slot->bitmap_top, slot->bitmap_left + cx,
                        cy - slot->bitmap_top};
    }
    return true;
}

// State shared by the outline callbacks. Once ok is false, the && in each callback skips further
// path calls; the callbacks still return 0, so FreeType finishes the walk and FONTOBJ_cGetGlyphs
// must test ok itself. last is the current point, which a quadratic curve needs as its start.
struct OutlineSink {
    PATHOBJ* path;
    FT_Vector last{};
    bool started = false;
    bool ok = true;
};
// Converts 26.6 with y up into 28.4 with y down: (100, 40) becomes (25, -10).
POINTFIX Fix(const FT_Vector* v) {
    return {static_cast<FIX>(v->x >> 2), static_cast<FIX>(-(v->y >> 2))};
}
// FreeType does not announce the end of a contour, so a new start closes the figure before it. The
// final figure has no successor and is closed by FONTOBJ_cGetGlyphs.
int SinkMove(const FT_Vector* to, void* user) {
    auto* s = static_cast<OutlineSink*>(user);
    if (s->started)
        s->ok = s->ok && PATHOBJ_bCloseFigure(s->path);
    s->ok = s->ok && PATHOBJ_bMoveTo(s->path, Fix(to));
    s->started = true;
    s->last = *to;
    return 0;
}
int SinkLine(const FT_Vector* to, void* user) {
    auto* s = static_cast<OutlineSink*>(user);
    POINTFIX p = Fix(to);
    s->ok = s->ok && PATHOBJ_bPolyLineTo(s->path, &p, 1);
    s->last = *to;
    return 0;
}
int SinkCubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* s = static_cast<OutlineSink*>(user);
    POINTFIX p[3] = {Fix(c1), Fix(c2), Fix(to)};
    s->ok = s->ok && PATHOBJ_bPolyBezierTo(s->path, p, 3);
    s->last = *to;
    return 0;
}
int SinkConic(const FT_Vector* c, const FT_Vector* to, void* user) {
    auto* s = static_cast<OutlineSink*>(user);
    // A quadratic curve as the cubic with the same shape.
    FT_Vector c1{s->last.x + 2 * (c->x - s->last.x) / 3, s->last.y + 2 * (c->y - s->last.y) / 3};
    // Each cubic control point lies two thirds of the way from its end point to the quadratic one.
    // From (0, 0) through (30, 60) to (60, 0) they are (20, 40) and (40, 40). SinkCubic then
    // updates last.
    FT_Vector c2{to->x + 2 * (c->x - to->x) / 3, to->y + 2 * (c->y - to->y) / 3};
    return SinkCubic(&c1, &c2, to, user);
}

} // namespace
} // namespace zelp::platform::gdi

using namespace zelp::platform::gdi;

namespace zelp::platform {

// Matches a file, opens the face, then sets size and transform before the derived metrics are
// stored. Returns null with the last error set when the match, the loading or the sizing fails.
FONTOBJ* GdiCreateFont(const LOGFONTW& lf) {
    std::string file;
    int index = 0;
    if (!MatchFace(lf, file, index)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    auto f = std::make_unique<Font>();
    f->file = file;
    {
        std::lock_guard<std::mutex> lock(FreeTypeMutex());
        FT_Library lib = FreeType();
        if (lib == nullptr || FT_New_Face(lib, file.c_str(), index, &f->face) != 0) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
        FT_Face face = f->face;
        LONG height = lf.lfHeight == 0 ? 16 : lf.lfHeight;
        // A negative height is the em size itself. A positive one is the height of the cell,
        // ascent plus descent, and is scaled down to the em: height 24 with 2048 units per em,
        // ascender 1900 and descender -500 gives 24 * 2048 / 2400, rounded to 20.
        FT_UInt ppem = static_cast<FT_UInt>(std::abs(height));
        if (height > 0 && face->units_per_EM != 0 && face->ascender - face->descender > 0) {
            ppem = static_cast<FT_UInt>(
                std::max<long>(1, std::lround(static_cast<double>(height) * face->units_per_EM /
                                              (face->ascender - face->descender))));
        }
        if (FT_Set_Pixel_Sizes(face, 0, ppem) != 0) {
            // The Font being dropped would not release the face, so this early exit has to.
            FT_Done_Face(face);
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        f->fo.flFontType = FT_IS_SFNT(face) ? FO_TYPE_TRUETYPE : 0;
        // The glyph transform: simulated italic shear, then the horizontal
        // scale that gives the asked average width, then the turn of the
        // escapement (tenths of a degree; glyphs stand along the baseline as
        // in GDI's compatible mode, so lfOrientation follows it).
        double shear = 0.0;
        // Only a face that is not already italic is sheared; a true italic would otherwise be
        // slanted twice.
        if (lf.lfItalic && !(face->style_flags & FT_STYLE_FLAG_ITALIC)) {
            shear = 0x0366A / 65536.0;
            f->fo.flFontType |= FO_SIM_ITALIC;
        }
        double xScale = 1.0;
        if (lf.lfWidth > 0 && face->units_per_EM != 0) {
            const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
            double average = os2 != nullptr && os2->xAvgCharWidth > 0
                                 ? os2->xAvgCharWidth
                                 : face->max_advance_width / 2.0;
            // The average width in pixels without stretching. An average of 1024 units at 20
            // pixels per em of 2048 gives 10, so lfWidth 15 makes xScale 1.5. A width of 0 or less
            // keeps the natural proportions.
            double natural = average * ppem / face->units_per_EM;
            if (natural > 0)
                xScale = std::clamp(lf.lfWidth / natural, 1.0 / 64, 64.0);
        }
        double angle = (lf.lfEscapement % 3600) * M_PI / 1800.0;
        f->cosine = std::cos(angle), f->sine = std::sin(angle);
        // std::cos of a quarter turn is a tiny number rather than 0. Rounding makes the values
        // exact, which the comparisons with 0.0 and 1.0 here and in GdiCreateString depend on.
        if (lf.lfEscapement % 900 == 0) { // exact quarter turns
            f->cosine = std::round(f->cosine), f->sine = std::round(f->sine);
        }
        if (shear != 0.0 || xScale != 1.0 || f->sine != 0.0 || f->cosine != 1.0) {
            // [cos -sin; sin cos] * [xScale 0; 0 1] * [1 shear; 0 1] (y up)
            double a = xScale, b = xScale * shear;
            auto fx = [](double v) { return static_cast<FT_Fixed>(std::lround(v * 65536.0)); };
            // 16.16 fixed point. A plain quarter turn gives [0 -1; 1 0], which takes an advance of
            // (640, 0) to (0, 640), straight up the page.
            FT_Matrix m{fx(f->cosine * a), fx(f->cosine * b - f->sine), fx(f->sine * a),
                        fx(f->sine * b + f->cosine)};
            // The face keeps a copy of the matrix and applies it to outline and advance at each
            // later FT_Load_Glyph, so no other code here turns glyphs.
            FT_Set_Transform(face, &m, nullptr);
        }
        FillMetrics(*f, lf);
        // 26.6 rounded up to whole pixels: 650 becomes 11.
        f->fo.cxMax = static_cast<ULONG>((face->size->metrics.max_advance + 63) >> 6);
        // Device pixels per font unit, for instance 20 / 2048; a face without an em size uses 1.
        double scale =
            face->units_per_EM != 0 ? static_cast<double>(ppem) / face->units_per_EM : 1.0;
        f->xform = GdiCreateXform({static_cast<FLOATL>(scale * xScale * f->cosine),
                                   static_cast<FLOATL>(-scale * xScale * f->sine),
                                   static_cast<FLOATL>(scale * f->sine),
                                   static_cast<FLOATL>(scale * f->cosine), 0, 0});
    }
    f->fo.iUniq = NextUniq();
    f->fo.iFace = 1;
    f->fo.iTTUniq = f->fo.iUniq;
    // Hashes the path, so fonts opened from the same file share iFile while iUniq tells them
    // apart.
    f->fo.iFile = static_cast<ULONG_PTR>(std::hash<std::string>{}(file));
    return &Fonts().Add(std::move(f))->fo;
}

// Ignores a pointer that is no registered font. Removal from the registry comes last because f is
// used up to that point.
void GdiDeleteFont(FONTOBJ* pfo) {
    Font* f = FontOf(pfo);
    if (f == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(FreeTypeMutex());
        FT_Done_Face(f->face);
    }
    if (f->path != nullptr)
        EngDeletePath(f->path);
    GdiDeleteXform(f->xform);
    Fonts().Remove(pfo);
}

// The text belongs to the font and must not be used after GdiDeleteFont.
const char* GdiFontFile(FONTOBJ* pfo) {
    Font* f = FontOf(pfo);
    return f != nullptr ? f->file.c_str() : nullptr;
}

// Renders one glyph per UTF-16 unit, or per index when glyphIndices is set, and places it at the
// pen. When dx is given it must hold an entry for each unit of text; its pixel distances then
// replace the font's advances.
STROBJ* GdiCreateString(FONTOBJ* pfo, std::u16string_view text, POINTL origin, const LONG* dx,
                        bool glyphIndices) {
    Font* f = FontOf(pfo);
    if (f == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto s = std::make_unique<Str>();
    s->font = f;
    s->text.assign(text);
    size_t n = text.size();
    // All three vectors get their final size before the loop takes addresses inside them.
    s->positions.resize(n);
    s->defs.resize(n);
    s->bits.resize(n);
    // The pen moves along the baseline in 26.6 device units (y down).
    double penX = 0, penY = 0;
    bool horizontal = f->sine == 0.0 && f->cosine == 1.0;
    RECTL ink{origin.x, origin.y, origin.x, origin.y};
    // Held to the end of the function: the loop reads the advance from the shared slot after
    // RenderBits returns.
    std::lock_guard<std::mutex> lock(FreeTypeMutex());
    for (size_t i = 0; i < n; ++i) {
        HGLYPH hg = glyphIndices ? text[i] : FT_Get_Char_Index(f->face, text[i]);
        GLYPHDATA gd{};
        FT_Vector advance{0, 0};
        if (!RenderBits(*f, hg, s->bits[i], &gd)) {
            // A glyph that cannot be rendered gets an empty bitmap, so pgb is still valid and
            // painting draws nothing. Its own advance is 0, though dx still moves the pen.
            s->bits[i].assign(offsetof(GLYPHBITS, aj) + 4, 0);
        } else {
            advance = f->face->glyph->advance;
        }
        // The pen keeps its fraction and only the position is rounded, so errors do not add up:
        // turned advances of 90/64 pixel put the glyphs at 0, 1, 3 and 4 along an axis.
        POINTL at{origin.x + static_cast<LONG>(std::lround(penX / 64.0)),
                  origin.y + static_cast<LONG>(std::lround(penY / 64.0))};
        s->defs[i].pgb = reinterpret_cast<GLYPHBITS*>(s->bits[i].data());
        s->positions[i] = {hg, &s->defs[i], at};
        const GLYPHBITS* gb = s->defs[i].pgb;
        if (gb->sizlBitmap.cx > 0 && gb->sizlBitmap.cy > 0) {
            ink.left = std::min(ink.left, at.x + gb->ptlOrigin.x);
            ink.top = std::min(ink.top, at.y + gb->ptlOrigin.y);
            ink.right = std::max(ink.right, at.x + gb->ptlOrigin.x + gb->sizlBitmap.cx);
            ink.bottom = std::max(ink.bottom, at.y + gb->ptlOrigin.y + gb->sizlBitmap.cy);
        }
        if (dx != nullptr) {
            // Sine and cosine split the distance along the baseline. With dx 10 and a quarter turn
            // the pen moves 640 up, which is 10 pixels.
            penX += dx[i] * 64.0 * f->cosine;
            penY -= dx[i] * 64.0 * f->sine;
        } else if (horizontal) {
            // Rounds the 28.4 advance to whole pixels: 168 (10.5 pixels) becomes 11.
            penX += ((gd.fxD + 8) >> 4) * 64.0; // whole pixels, as before
        } else {
            // The face's transform has already turned this advance; only its y direction needs
            // flipping.
            penX += advance.x;
            penY -= advance.y;
        }
    }
    POINTL pen{origin.x + static_cast<LONG>(std::lround(penX / 64.0)),
               origin.y + static_cast<LONG>(std::lround(penY / 64.0))};
    FT_Size_Metrics& metrics = f->face->size->metrics;
    STROBJ& so = s->so;
    so.cGlyphs = static_cast<ULONG>(n);
    so.flAccel = (horizontal ? SO_HORIZONTAL : 0u) |
                 (dx == nullptr ? SO_FLAG_DEFAULT_PLACEMENT : 0u) |
                 (glyphIndices ? SO_GLYPHINDEX_TEXTOUT : 0u);
    if (horizontal) {
        // Ascent and descent are rounded up so the box covers partial pixels: 1184 gives 19 rows
        // above the baseline and -300 gives 5 below.
        so.rclBkGround = {origin.x, origin.y - static_cast<LONG>((metrics.ascender + 63) >> 6),
                          pen.x, origin.y + static_cast<LONG>((-metrics.descender + 63) >> 6)};
    } else {
        // A turned string: the box around its glyphs' ink and its pen path.
        so.rclBkGround = {std::min(ink.left, pen.x), std::min(ink.top, pen.y),
                          std::max(ink.right, pen.x), std::max(ink.bottom, pen.y)};
    }
    so.pgp = s->positions.data();
    so.pwszOrg = s->text.data();
    // Only the unique_ptr is moved, not the Str, so the pointers stored in so stay valid.
    return &Strings().Add(std::move(s))->so;
}

void GdiDeleteString(STROBJ* pstro) {
    if (StrOf(pstro) != nullptr)
        Strings().Remove(pstro);
}

} // namespace zelp::platform

extern "C" {

// Answers for phg[0] alone, whatever cGlyph says, and returns 1 or 0. The result points at the
// font's own data, so a caller must finish with it before asking the same font again.
ULONG FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph) {
    Font* f = FontOf(pfo);
    if (f == nullptr || cGlyph == 0 || phg == nullptr || ppvGlyph == nullptr)
        return 0;
    std::lock_guard<std::mutex> lock(FreeTypeMutex());
    HGLYPH hg = phg[0];
    if (iMode == FO_GLYPHBITS || iMode == FO_HGLYPHS) {
        // FO_HGLYPHS renders as well, because the ink box is measured on the bitmap; only the pgb
        // pointer is withheld.
        if (!RenderBits(*f, hg, f->bits, &f->data))
            return 0;
        // Set after RenderBits, which clears the data and may move the bits.
        f->data.gdf.pgb =
            iMode == FO_GLYPHBITS ? reinterpret_cast<GLYPHBITS*>(f->bits.data()) : nullptr;
    } else if (iMode == FO_PATHOBJ) {
        if (!LoadGlyph(*f, hg) || f->face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            return 0;
        if (f->path != nullptr)
            EngDeletePath(f->path);
        f->path = EngCreatePath();
        OutlineSink sink{f->path};
        // The order is fixed by FreeType: move, line, conic, cubic, then a shift and a delta, both
        // 0 to leave coordinates as they are.
        FT_Outline_Funcs funcs{SinkMove, SinkLine, SinkConic, SinkCubic, 0, 0};
        if (f->path == nullptr ||
            FT_Outline_Decompose(&f->face->glyph->outline, &funcs, &sink) != 0)
            return 0;
        // A glyph without contours, such as a space, never starts a figure and yields an empty
        // path.
        if (sink.started)
            sink.ok = sink.ok && PATHOBJ_bCloseFigure(f->path);
        if (!sink.ok)
            return 0;
        FT_Vector advance = f->face->glyph->advance;
        // In this mode only the handle, the path and the advance are filled in; the ink fields
        // stay 0.
        f->data = GLYPHDATA{};
        f->data.gdf.ppo = f->path;
        f->data.hg = hg;
        SetAdvance(advance, f->data);
    } else {
        return 0;
    }
    *ppvGlyph = &f->data;
    return 1;
}

// Points into the block FillMetrics built, which stays unchanged until the font is deleted.
IFIMETRICS* FONTOBJ_pifi(FONTOBJ* pfo) {
    Font* f = FontOf(pfo);
    return f != nullptr ? reinterpret_cast<IFIMETRICS*>(f->ifi.data()) : nullptr;
}

XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* pfo) {
    Font* f = FontOf(pfo);
    return f != nullptr ? f->xform : nullptr;
}

// Nothing to rewind, since STROBJ_bEnum keeps no position and hands out the whole string each
// time.
void STROBJ_vEnumStart(STROBJ*) {}

BOOL STROBJ_bEnum(STROBJ* pstro, ULONG* pc, GLYPHPOS** ppgpos) {
    Str* s = StrOf(pstro);
    if (s == nullptr || pc == nullptr || ppgpos == nullptr)
        return FALSE;
    *pc = s->so.cGlyphs;
    *ppgpos = s->positions.data();
    // FALSE means that no further batch follows, so the caller must still use the glyphs just
    // delivered. Bad arguments also return FALSE but leave both outputs untouched.
    return FALSE;
}

// Paints the opaque rectangle first so that the text lands on top of it, then the glyphs and extra
// rectangles together with the foreground brush. pfo is only checked for validity; the pixels come
// from the bitmaps stored in the string.
BOOL EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg,
                MIX mix) {
    Str* s = StrOf(pstro);
    if (pso == nullptr || s == nullptr || FontOf(pfo) == nullptr || pboFore == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // One span per row, with right and bottom excluded. Swapped edges are put in order first, and
    // an empty rectangle adds no visible area.
    auto rectSpans = [](const RECTL& r, std::vector<Span>& out) {
        for (LONG y = std::min(r.top, r.bottom); y < std::max(r.top, r.bottom); ++y)
            out.push_back({y, std::min(r.left, r.right), std::max(r.left, r.right)});
    };
    if (prclOpaque != nullptr && pboOpaque != nullptr) {
        std::vector<Span> opaque;
        rectSpans(*prclOpaque, opaque);
        // The background is copied whatever mix says; mix applies to the foreground alone.
        if (!PaintSpans(pso, opaque, pco, pboOpaque, pptlOrg, R2_COPYPEN))
            return FALSE;
    }
    std::vector<Span> ink;
    for (const GLYPHPOS& gp : s->positions) {
        const GLYPHBITS* gb = gp.pgdf != nullptr ? gp.pgdf->pgb : nullptr;
        if (gb == nullptr)
            continue;
        LONG ox = gp.ptl.x + gb->ptlOrigin.x, oy = gp.ptl.y + gb->ptlOrigin.y;
        size_t rowBytes = static_cast<size_t>((gb->sizlBitmap.cx + 7) / 8);
        for (LONG y = 0; y < gb->sizlBitmap.cy; ++y) {
            const BYTE* row = gb->aj + y * rowBytes;
            LONG runStart = -1;
            // Runs one step past the last pixel so that a run touching the right edge is closed
            // too; the width test comes first and keeps that step from reading the row. Bits count
            // from the highest: a row 01110000 of width 4 starts a run at x 1 and ends it at 4,
            // giving the span from 1 up to but not including 4.
            for (LONG x = 0; x <= gb->sizlBitmap.cx; ++x) {
                bool on = x < gb->sizlBitmap.cx && ((row[x >> 3] >> (7 - (x & 7))) & 1);
                if (on && runStart < 0)
                    runStart = x;
                if (!on && runStart >= 0) {
                    ink.push_back({oy + y, ox + runStart, ox + x});
                    runStart = -1;
                }
            }
        }
    }
    if (prclExtra != nullptr) {
        // The list has no count: a rectangle of four zeros ends it, so the caller must supply one.
        for (const RECTL* r = prclExtra; r->left | r->top | r->right | r->bottom; ++r)
            rectSpans(*r, ink);
    }
    // The low byte of a MIX is the foreground operation; the rest is masked off.
    return PaintSpans(pso, ink, pco, pboFore, pptlOrg, mix & 0xFFu) ? TRUE : FALSE;
}

} // extern "C"
