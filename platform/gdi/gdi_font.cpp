// Font and string objects: faces of the machine's font folder loaded by FreeType,
// their metrics, glyph bitmaps and outlines, strings of glyph positions, and
// the engine's own text output.
#include "platform/gdi/gdi_freetype.h"

#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <list>
#include <string>
#include <unordered_map>

namespace zelp::platform::gdi {
namespace {

// A glyph as a realised font rendered it: its data and one-bit bitmap.
struct CachedGlyph {
    GLYPHDATA data{};
    // Kept in 26.6 units with y up, beside data, because GdiCreateString moves the pen of a turned
    // string by both components, while fxD in data is only a length.
    FT_Vector advance{};
    std::vector<BYTE> bits; // GLYPHBITS
};

// The registry owns each Font, and callers see only the address of fo, which FontOf maps back.
// There is no destructor: Destroy gives back the size, the shared face, the path and the
// transform, so every other way out must release them by hand.
struct Font {
    FONTOBJ fo{};
    FT_Face face = nullptr; // shared with every font of the same face
    FT_Size size = nullptr; // this font's own size of it
    // While this is false, Use clears the face's transform instead of setting matrix.
    bool transformed = false;
    FT_Matrix matrix{0x10000, 0, 0, 0x10000};
    std::string file;
    std::vector<BYTE> ifi; // IFIMETRICS followed by its names
    XFORMOBJ* xform = nullptr;
    bool simBold = false;
    // The direction of the baseline (escapement), counter-clockwise on the
    // page: glyphs are drawn turned by it and advance along it.
    double cosine = 1.0, sine = 0.0;
    // The glyph FONTOBJ_cGetGlyphs answered last.
    GLYPHDATA data{};
    // A copy of the cached bitmap, so that the pointer handed to the caller survives when the
    // cache starts again; the next bitmap request on this font overwrites it.
    std::vector<BYTE> bits;
    // The last outline handed out, owned by the font: the next successful outline load deletes it,
    // and so does Destroy.
    PATHOBJ* path = nullptr;
    // Glyph bitmaps rendered so far, and what they hold in all.
    std::unordered_map<HGLYPH, CachedGlyph> glyphs;
    // Must stay the sum of the bits sizes in glyphs, so it is raised with each insertion and
    // zeroed with each clear.
    size_t glyphBytes = 0;
    // The logical font it realises and the machine fonts it was matched in,
    // for handing it out again; whether a caller holds it now.
    std::vector<BYTE> key;
    std::uint64_t generation = 0;
    std::atomic<bool> inUse{false};
};

// The pointers run from so to positions, from there to defs, and from defs into bits. The outer
// vectors get their final size before any pointer is taken and must not be resized afterwards. The
// font pointer does not keep the font alive.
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
// A font a caller holds (a realisation kept for reuse is not one).
Font* FontOf(const FONTOBJ* pfo) {
    Font* f = Fonts().FindBy(pfo, &Font::fo);
    return f != nullptr && f->inUse.load() ? f : nullptr;
}
Str* StrOf(const STROBJ* pstro) {
    return Strings().FindBy(pstro, &Str::so);
}

} // namespace

namespace {

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would give a negative
// metric.
FWORD ClampFword(long v) {
    return static_cast<FWORD>(std::clamp<long>(v, -32768, 32767));
}

// Stores the name's byte offset from the start of block, then appends it as UTF-16 with its
// terminator: "Mono" adds (4 + 1) * 2 = 10 bytes. A null or unconvertible name still adds an
// empty, terminated one, so each offset leads to a readable string.
void AppendName(std::vector<BYTE>& block, PTRDIFF& offset, const char* utf8) {
    std::u16string name;
    if (utf8 == nullptr || !Utf8ToUtf16(utf8, name))
        name.clear();
    offset = static_cast<PTRDIFF>(block.size());
    const BYTE* p = reinterpret_cast<const BYTE*>(name.c_str());
    block.insert(block.end(), p, p + (name.size() + 1) * sizeof(char16_t));
}

// Room for the structure is reserved at the front of the block and the names are appended behind
// it. The structure is copied in last, since its offsets and total size are known only then.
// Without an OS/2 table the values fall back to the face's own metrics or to zero. The caller
// holds the FreeType lock.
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
    // Rounds the block up to a multiple of 8 before its size is recorded, so 203 bytes become 208.
    while (block.size() % 8)
        block.push_back(0);
    m.cjThis = static_cast<ULONG>(block.size());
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
    // FreeType's descender is negative below the baseline while the Windows one counts downwards,
    // hence the sign change: -400 gives 400.
    m.fwdWinDescender = ClampFword(os2 != nullptr ? os2->usWinDescent : -face->descender);
    m.fwdMacAscender = ClampFword(face->ascender);
    m.fwdMacDescender = ClampFword(face->descender);
    // The line gap is what the line height leaves beyond ascender and descender; with height 2400,
    // ascender 1900 and descender -400 it is 100.
    m.fwdMacLineGap = ClampFword(face->height - face->ascender + face->descender);
    m.fwdTypoAscender = ClampFword(os2 != nullptr ? os2->sTypoAscender : face->ascender);
    m.fwdTypoDescender = ClampFword(os2 != nullptr ? os2->sTypoDescender : face->descender);
    m.fwdTypoLineGap = ClampFword(os2 != nullptr ? os2->sTypoLineGap : 0);
    m.fwdAveCharWidth =
        ClampFword(os2 != nullptr ? os2->xAvgCharWidth : face->max_advance_width / 2);
    m.fwdMaxCharInc = ClampFword(face->max_advance_width);
    // The OS/2 table carries the cap height and x-height only from version 2 on.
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
    // FreeType walks the character map in ascending order and sets gi to 0 at its end, so last
    // ends as the highest code reached. The walk stops past 0xFFFF because the fields it fills are
    // 16 bits wide.
    FT_ULong first = FT_Get_First_Char(face, &gi), last = first;
    for (FT_ULong c = first; gi != 0 && c <= 0xFFFF; c = FT_Get_Next_Char(face, c, &gi))
        last = c;
    m.wcFirstChar = static_cast<WCHAR>(first), m.wcLastChar = static_cast<WCHAR>(last);
    m.wcDefaultChar = 0x0020, m.wcBreakChar = 0x0020;
    m.ptlBaseline = {1, 0}, m.ptlAspect = {1, 1}, m.ptlCaret = {0, 1};
    // Font units with y up, so the top of the box is yMax and the bottom yMin.
    m.rclFontBox = {static_cast<LONG>(face->bbox.xMin), static_cast<LONG>(face->bbox.yMax),
                    static_cast<LONG>(face->bbox.xMax), static_cast<LONG>(face->bbox.yMin)};
    std::memcpy(block.data(), &m, sizeof m);
    f.ifi = std::move(block);
}

// The advance of a loaded glyph: its length along the baseline (28.4) and
// its device vector (y down).
void SetAdvance(const FT_Vector& advance, GLYPHDATA& data) {
    // 26.6 becomes 28.4 by dropping two bits: 10 pixels are 640 and then 160. A turned advance has
    // a y part, so its length is taken from both components.
    data.fxD = advance.y == 0 ? static_cast<FIX>(advance.x >> 2)
                              : static_cast<FIX>(std::lround(std::hypot(advance.x, advance.y) / 4));
    // Moving from 6 to 32 fraction bits takes a shift of 26, so 64 (one pixel) becomes 2^32. The y
    // part changes sign because FreeType counts upwards.
    data.ptqD = {static_cast<LONGLONG>(advance.x) << 26, -(static_cast<LONGLONG>(advance.y) << 26)};
}

// Makes the shared face draw at the font's size and transform (FreeType
// lock held).
void Use(Font& f) {
    // Other fonts of the same face leave their own size and transform on it, so both must be set
    // again before each load.
    FT_Activate_Size(f.size);
    FT_Set_Transform(f.face, f.transformed ? &f.matrix : nullptr, nullptr);
}

// Loads a glyph at the font's size (outline with the simulations applied).
bool LoadGlyph(Font& f, HGLYPH hg) {
    Use(f);
    // Embedded bitmaps are refused because they would ignore the transform and have no outline to
    // hand out. The glyph lands in the face's single slot and lasts until the next load on that
    // face.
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

// The most glyph bitmap bytes a font keeps; a font that would keep more
// starts its cache again.
constexpr size_t kGlyphCacheBytes = 8u << 20;

// The glyph as GLYPHBITS (rows of (cx + 7) / 8 bytes), rendered on first
// use and kept with the font; null when it cannot be rendered.
const CachedGlyph* RenderGlyph(Font& f, HGLYPH hg) {
    // Needs the FreeType lock, which also guards the cache. The pointer returned holds only until
    // the next call for this font, as that call may empty the cache; callers copy what they keep.
    if (auto it = f.glyphs.find(hg); it != f.glyphs.end())
        return &it->second;
    if (!LoadGlyph(f, hg))
        return nullptr;
    FT_GlyphSlot slot = f.face->glyph;
    CachedGlyph g;
    g.advance = slot->advance;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
        return nullptr;
    const FT_Bitmap& bm = slot->bitmap;
    LONG cx = static_cast<LONG>(bm.width), cy = static_cast<LONG>(bm.rows);
    size_t rowBytes = static_cast<size_t>((cx + 7) / 8);
    // Zero-filled, with at least one byte of pixels and three spare bytes. A glyph 10 wide and 12
    // high takes 2 * 12 + 3 = 27 bytes after the header, and an empty one such as a space takes 4.
    g.bits.assign(offsetof(GLYPHBITS, aj) + std::max<size_t>(rowBytes * cy, 1) + 3, 0);
    auto* gb = reinterpret_cast<GLYPHBITS*>(g.bits.data());
    // bitmap_top counts upwards from the baseline and device y runs down, so a glyph reaching 9
    // pixels above the baseline gets the origin y -9.
    gb->ptlOrigin = {slot->bitmap_left, -slot->bitmap_top};
    gb->sizlBitmap = {cx, cy};
    for (LONG y = 0; y < cy && bm.buffer != nullptr; ++y) {
        // FreeType's rows lie pitch bytes apart, which can be more than rowBytes, so they are
        // packed one at a time.
        const BYTE* src = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
        std::memcpy(gb->aj + y * rowBytes, src, rowBytes);
    }
    GLYPHDATA& data = g.data;
    data.hg = hg;
    SetAdvance(g.advance, data);
    // Whole pixels become 28.4 by a factor of 16: a left edge at 3 gives 48.
    data.fxA = slot->bitmap_left * 16;
    data.fxAB = (slot->bitmap_left + cx) * 16;
    data.fxInkTop = slot->bitmap_top * 16;
    data.fxInkBottom = (slot->bitmap_top - cy) * 16;
    // The ink box has y down, unlike fxInkTop and fxInkBottom above. With bitmap_top 9 and 12 rows
    // it runs from -9 to 3, while fxInkBottom is (9 - 12) * 16 = -48.
    data.rclInk = {slot->bitmap_left, -slot->bitmap_top, slot->bitmap_left + cx,
                   cy - slot->bitmap_top};
    // Checked before the insertion, so the glyph being returned is never the one thrown away, and
    // a single glyph over the limit is still kept.
    if (f.glyphBytes + g.bits.size() > kGlyphCacheBytes) {
        f.glyphs.clear();
        f.glyphBytes = 0;
    }
    f.glyphBytes += g.bits.size();
    return &f.glyphs.emplace(hg, std::move(g)).first->second;
}

// State carried between FreeType's outline callbacks. Once ok turns false the path is not touched
// again; last stays in FreeType's unrounded units, because the next conic curve starts from it.
struct OutlineSink {
    PATHOBJ* path;
    FT_Vector last{};
    bool started = false;
    bool ok = true;
};
// From 26.6 with y up to 28.4 with y down: (100, 100) becomes (25, -25).
POINTFIX Fix(const FT_Vector* v) {
    return {static_cast<FIX>(v->x >> 2), static_cast<FIX>(-(v->y >> 2))};
}
// FreeType reports no end of a contour, so each move closes the figure before it, and
// FONTOBJ_cGetGlyphs closes the last one. The callbacks return 0 even after a failure; that is
// read from ok once the decomposition is over.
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
// Each cubic control point lies two thirds of the way from an end point to the conic's control
// point. Along one axis, start 0, control 30 and end 60 give 20 and 40.
int SinkConic(const FT_Vector* c, const FT_Vector* to, void* user) {
    auto* s = static_cast<OutlineSink*>(user);
    // A quadratic curve as the cubic with the same shape.
    FT_Vector c1{s->last.x + 2 * (c->x - s->last.x) / 3, s->last.y + 2 * (c->y - s->last.y) / 3};
    FT_Vector c2{to->x + 2 * (c->x - to->x) / 3, to->y + 2 * (c->y - to->y) / 3};
    return SinkCubic(&c1, &c2, to, user);
}

} // namespace
} // namespace zelp::platform::gdi

using namespace zelp::platform::gdi;

namespace zelp::platform {

namespace {

// GdiCreateFont realises a logical font with the face of the machine's font
// folder that MatchFace gives.  Realisations no caller holds are kept, so
// that creating the same logical font again hands out the same font (its
// glyphs rendered, its FONTOBJ and iUniq the same for a driver's caches)
// while the machine root stays; the oldest go beyond the limit.
constexpr size_t kIdleFonts = 64;

// The mutex guards the list and generation. Fonts in the list have inUse false, so FontOf does not
// find them, though the registry still owns them.
struct IdleFonts {
    std::mutex mutex;
    std::list<Font*> fonts; // most recently released first
    std::uint64_t generation = 0;
};
IdleFonts& Idle() {
    // Allocated once and never freed, so it is still there for a font released while static
    // objects are being destroyed.
    static auto* idle = new IdleFonts;
    return *idle;
}

// The face name is taken only up to its terminator: whatever lies behind it in the fixed array
// must not make two equal logical fonts differ.
std::vector<BYTE> KeyOf(const LOGFONTW& lf) {
    std::vector<BYTE> key(reinterpret_cast<const BYTE*>(&lf),
                          reinterpret_cast<const BYTE*>(&lf) + offsetof(LOGFONTW, lfFaceName));
    for (WCHAR c : lf.lfFaceName) {
        if (c == 0)
            break;
        key.push_back(static_cast<BYTE>(c)), key.push_back(static_cast<BYTE>(c >> 8));
    }
    return key;
}

// Frees a font no caller holds.
void Destroy(Font* f) {
    {
        std::lock_guard<std::mutex> lock(FreeTypeMutex());
        // The size belongs to the face, so it has to go before the face is released.
        if (f->size != nullptr)
            FT_Done_Size(f->size);
        ReleaseFace(f->face);
    }
    if (f->path != nullptr)
        EngDeletePath(f->path);
    GdiDeleteXform(f->xform);
    // Comes last, since the lines above still read f.
    Fonts().Remove(&f->fo);
}

// A kept realisation of key taken for a caller, or null; every kept one is
// dropped when the machine's fonts changed.
Font* TakeIdle(const std::vector<BYTE>& key) {
    IdleFonts& idle = Idle();
    const std::uint64_t generation = MachineFontsGeneration();
    std::list<Font*> stale;
    Font* found = nullptr;
    {
        std::lock_guard<std::mutex> lock(idle.mutex);
        if (idle.generation != generation) {
            // Stale fonts are only moved aside under the lock and destroyed after it is released,
            // so the idle mutex is never held while Destroy takes the FreeType mutex.
            stale.swap(idle.fonts);
            idle.generation = generation;
        }
        for (auto it = idle.fonts.begin(); it != idle.fonts.end(); ++it) {
            if ((*it)->key == key && (*it)->generation == generation) {
                found = *it;
                idle.fonts.erase(it);
                // Set under the idle mutex, together with the removal from the list, so that two
                // callers cannot be given the same font.
                found->inUse = true;
                break;
            }
        }
    }
    for (Font* f : stale)
        Destroy(f);
    return found;
}

// Makes a realisation of a logical font (null with the last error set).
std::unique_ptr<Font> Realise(const LOGFONTW& lf) {
    FaceMatch match;
    if (!MatchFace(lf, match)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    auto f = std::make_unique<Font>();
    f->file = match.file;
    f->generation = MachineFontsGeneration();
    std::lock_guard<std::mutex> lock(FreeTypeMutex());
    f->face = AcquireFace(match.file, match.index);
    if (f->face == nullptr) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    FT_Face face = f->face;
    // From here on each failing return has to release the face, and later the size as well,
    // because dropping the Font frees neither.
    if (FT_New_Size(face, &f->size) != 0) {
        f->size = nullptr;
        ReleaseFace(face);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // FT_Set_Pixel_Sizes works on the active size, so this font's own must be made active or
    // another font of the face would be rescaled.
    FT_Activate_Size(f->size);
    LONG height = lf.lfHeight == 0 ? 16 : lf.lfHeight;
    // A negative height is the em size itself, so -20 gives 20 pixels per em. A positive one is
    // the cell height and is scaled down by em over ascender plus descent: 20 with an em of 2048
    // and a cell of 2400 units gives 17.07, rounded to 17.
    FT_UInt ppem = static_cast<FT_UInt>(std::abs(height));
    if (height > 0 && face->units_per_EM != 0 && face->ascender - face->descender > 0) {
        ppem = static_cast<FT_UInt>(
            std::max<long>(1, std::lround(static_cast<double>(height) * face->units_per_EM /
                                          (face->ascender - face->descender))));
    }
    if (FT_Set_Pixel_Sizes(face, 0, ppem) != 0) {
        FT_Done_Size(f->size);
        ReleaseFace(face);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    f->fo.flFontType = FT_IS_SFNT(face) ? FO_TYPE_TRUETYPE : 0;
    // The glyph transform: simulated italic shear, then the horizontal
    // scale that gives the asked average width, then the turn of the
    // escapement (tenths of a degree; glyphs stand along the baseline as
    // in GDI's compatible mode, so lfOrientation follows it).
    double shear = 0.0;
    if (lf.lfItalic && !(face->style_flags & FT_STYLE_FLAG_ITALIC)) {
        // About 0.2126, so a point 100 units above the baseline moves some 21 units to the right.
        shear = 0x0366A / 65536.0;
        f->fo.flFontType |= FO_SIM_ITALIC;
    }
    double xScale = 1.0;
    if (lf.lfWidth > 0 && face->units_per_EM != 0) {
        const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        double average = os2 != nullptr && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth
                                                                  : face->max_advance_width / 2.0;
        // The unscaled average width in pixels. An average of 1000 units at 16 pixels per em of
        // 2048 is 7.81, so an lfWidth of 10 gives a scale of 1.28; the clamp below bounds extreme
        // requests.
        double natural = average * ppem / face->units_per_EM;
        if (natural > 0)
            xScale = std::clamp(lf.lfWidth / natural, 1.0 / 64, 64.0);
    }
    double angle = (lf.lfEscapement % 3600) * M_PI / 1800.0;
    f->cosine = std::cos(angle), f->sine = std::sin(angle);
    // The cosine of a quarter turn comes out as a tiny non-zero number. Rounding makes it exactly
    // 0, 1 or -1, which the exact comparisons below and the horizontal test in GdiCreateString
    // rely on.
    if (lf.lfEscapement % 900 == 0) { // exact quarter turns
        f->cosine = std::round(f->cosine), f->sine = std::round(f->sine);
    }
    if (shear != 0.0 || xScale != 1.0 || f->sine != 0.0 || f->cosine != 1.0) {
        // [cos -sin; sin cos] * [xScale 0; 0 1] * [1 shear; 0 1] (y up)
        double a = xScale, b = xScale * shear;
        auto fx = [](double v) { return static_cast<FT_Fixed>(std::lround(v * 65536.0)); };
        // The product written out in 16.16. For an upright baseline with only the shear it is
        // {65536, 13930, 0, 65536}.
        f->matrix = FT_Matrix{fx(f->cosine * a), fx(f->cosine * b - f->sine), fx(f->sine * a),
                              fx(f->sine * b + f->cosine)};
        f->transformed = true;
    }
    FillMetrics(*f, lf);
    if (!match.shownFamily.empty()) {
        // A stand-in is the face the machine lists under its Windows name.
        auto* m = reinterpret_cast<IFIMETRICS*>(f->ifi.data());
        // The replacement names differ in length, so the block is built anew and every offset with
        // it, from a copy of the fixed part.
        std::vector<BYTE> names(f->ifi.begin(), f->ifi.begin() + sizeof(IFIMETRICS));
        IFIMETRICS shown = *m;
        std::string family8;
        Utf16ToUtf8(match.shownFamily, family8);
        auto copyName = [&](PTRDIFF from, PTRDIFF& to) {
            const auto* name = reinterpret_cast<const char16_t*>(f->ifi.data() + from);
            std::string utf8;
            Utf16ToUtf8(name, utf8);
            AppendName(names, to, utf8.c_str());
        };
        AppendName(names, shown.dpwszFamilyName, family8.c_str());
        copyName(m->dpwszStyleName, shown.dpwszStyleName);
        AppendName(names, shown.dpwszFaceName, family8.c_str());
        copyName(m->dpwszUniqueName, shown.dpwszUniqueName);
        while (names.size() % 8)
            names.push_back(0);
        shown.cjThis = static_cast<ULONG>(names.size());
        std::memcpy(names.data(), &shown, sizeof shown);
        // m and copyName read from the old block, so it is replaced only after the last name has
        // been copied.
        f->ifi = std::move(names);
    }
    // Rounds 26.6 up to whole pixels: 1000 is 15.6 pixels and gives 16.
    f->fo.cxMax = static_cast<ULONG>((face->size->metrics.max_advance + 63) >> 6);
    double scale = face->units_per_EM != 0 ? static_cast<double>(ppem) / face->units_per_EM : 1.0;
    // Maps font units to device pixels with the width scale and the turn but without the italic
    // shear. At 16 pixels per em of 2048 an unturned, unscaled font gets 0.0078125 on both axes.
    f->xform = GdiCreateXform({static_cast<FLOATL>(scale * xScale * f->cosine),
                               static_cast<FLOATL>(-scale * xScale * f->sine),
                               static_cast<FLOATL>(scale * f->sine),
                               static_cast<FLOATL>(scale * f->cosine), 0, 0});
    f->fo.iUniq = NextUniq();
    f->fo.iFace = 1;
    f->fo.iTTUniq = f->fo.iUniq;
    f->fo.iFile = static_cast<ULONG_PTR>(std::hash<std::string>{}(match.file));
    return f;
}

} // namespace

// The font stays owned by the registry; the caller holds it until GdiDeleteFont, which usually
// parks it for the next request with an equal key. Null means that Realise failed and has set the
// last error.
FONTOBJ* GdiCreateFont(const LOGFONTW& lf) {
    std::vector<BYTE> key = KeyOf(lf);
    if (Font* kept = TakeIdle(key))
        return &kept->fo;
    std::unique_ptr<Font> f = Realise(lf);
    if (!f)
        return nullptr;
    // The key and the held mark are set before the font enters the registry, where other threads
    // can look it up.
    f->key = std::move(key);
    f->inUse = true;
    return &Fonts().Add(std::move(f))->fo;
}

void GdiDeleteFont(FONTOBJ* pfo) {
    Font* f = FontOf(pfo);
    if (f == nullptr)
        return;
    IdleFonts& idle = Idle();
    Font* oldest = nullptr;
    {
        std::lock_guard<std::mutex> lock(idle.mutex);
        // The exchange lets just one of two simultaneous releases go on, so a font cannot enter
        // the idle list twice.
        if (!f->inUse.exchange(false))
            return; // released by another caller meanwhile
        if (f->generation != idle.generation) {
            oldest = f; // made from another machine's fonts
        } else {
            idle.fonts.push_front(f);
        }
        // The list holds at most 64 fonts between calls, so this is true only right after the push
        // above and cannot overwrite an oldest set by the other branch. The 65th font pushes out
        // the one released longest ago.
        if (idle.fonts.size() > kIdleFonts) {
            oldest = idle.fonts.back();
            idle.fonts.pop_back();
        }
    }
    if (oldest != nullptr)
        Destroy(oldest);
}

// The text belongs to the font, so the pointer must not be used once the font is destroyed.
const char* GdiFontFile(FONTOBJ* pfo) {
    Font* f = FontOf(pfo);
    return f != nullptr ? f->file.c_str() : nullptr;
}

// dx, when given, must hold one advance in whole pixels for each element of text. With
// glyphIndices the elements are glyph numbers already and skip the character map. The font has to
// be one a caller holds, or the result is null with the last error set.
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
    s->positions.resize(n);
    s->defs.resize(n);
    s->bits.resize(n);
    // The pen moves along the baseline in 26.6 device units (y down).
    double penX = 0, penY = 0;
    bool horizontal = f->sine == 0.0 && f->cosine == 1.0;
    // Starts as an empty box at the origin, so the background of a turned string without ink still
    // spans from the origin to the final pen position.
    RECTL ink{origin.x, origin.y, origin.x, origin.y};
    std::lock_guard<std::mutex> lock(FreeTypeMutex());
    for (size_t i = 0; i < n; ++i) {
        HGLYPH hg = glyphIndices ? text[i] : FT_Get_Char_Index(f->face, text[i]);
        GLYPHDATA gd{};
        FT_Vector advance{0, 0};
        if (const CachedGlyph* g = RenderGlyph(*f, hg)) {
            // Copied because rendering a later glyph of this same string may empty the cache.
            s->bits[i] = g->bits;
            gd = g->data;
            advance = g->advance;
        } else {
            // A glyph that cannot be rendered gets a zeroed header of size 0 by 0, so pgb is still
            // valid and nothing is drawn. Its own advance is zero, though a dx entry still moves
            // the pen.
            s->bits[i].assign(offsetof(GLYPHBITS, aj) + 4, 0);
        }
        // Only the position is rounded, not the pen, so fractions are not lost from glyph to
        // glyph: a pen at 100 is 1.56 pixels and places the glyph at 2.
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
            // The given advance runs along the baseline. At a quarter turn (cosine 0, sine 1) a dx
            // of 10 leaves penX alone and lowers penY by 640, which is 10 pixels up the page.
            penX += dx[i] * 64.0 * f->cosine;
            penY -= dx[i] * 64.0 * f->sine;
        } else if (horizontal) {
            // Rounds 28.4 to the nearest pixel and goes back to 26.6: 125 is 7.8 pixels, so (125 +
            // 8) >> 4 = 8 and the pen moves by 512.
            penX += ((gd.fxD + 8) >> 4) * 64.0; // whole pixels, as before
        } else {
            penX += advance.x;
            penY -= advance.y;
        }
    }
    POINTL pen{origin.x + static_cast<LONG>(std::lround(penX / 64.0)),
               origin.y + static_cast<LONG>(std::lround(penY / 64.0))};
    const FT_Size_Metrics& metrics = f->size->metrics;
    STROBJ& so = s->so;
    so.cGlyphs = static_cast<ULONG>(n);
    so.flAccel = (horizontal ? SO_HORIZONTAL : 0u) |
                 (dx == nullptr ? SO_FLAG_DEFAULT_PLACEMENT : 0u) |
                 (glyphIndices ? SO_GLYPHINDEX_TEXTOUT : 0u);
    if (horizontal) {
        // The height comes from the font and not from the ink, with both edges rounded outwards:
        // an ascender of 900 gives 15 rows above the baseline, a descender of -200 gives 4 below.
        so.rclBkGround = {origin.x, origin.y - static_cast<LONG>((metrics.ascender + 63) >> 6),
                          pen.x, origin.y + static_cast<LONG>((-metrics.descender + 63) >> 6)};
    } else {
        // A turned string: the box around its glyphs' ink and its pen path.
        so.rclBkGround = {std::min(ink.left, pen.x), std::min(ink.top, pen.y),
                          std::max(ink.right, pen.x), std::max(ink.bottom, pen.y)};
    }
    so.pgp = s->positions.data();
    so.pwszOrg = s->text.data();
    return &Strings().Add(std::move(s))->so;
}

void GdiDeleteString(STROBJ* pstro) {
    if (StrOf(pstro) != nullptr)
        Strings().Remove(pstro);
}

} // namespace zelp::platform

extern "C" {

// Answers for the first handle only, whatever cGlyph says, and returns 1 or 0. The result lives in
// the font, so the next successful call on the same font replaces it.
ULONG FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph) {
    Font* f = FontOf(pfo);
    if (f == nullptr || cGlyph == 0 || phg == nullptr || ppvGlyph == nullptr)
        return 0;
    std::lock_guard<std::mutex> lock(FreeTypeMutex());
    HGLYPH hg = phg[0];
    if (iMode == FO_GLYPHBITS || iMode == FO_HGLYPHS) {
        const CachedGlyph* g = RenderGlyph(*f, hg);
        if (g == nullptr)
            return 0;
        f->bits = g->bits;
        f->data = g->data;
        // The pointer must lead to the font's own copy made just above. FO_HGLYPHS asks for
        // metrics alone and gets a null one.
        f->data.gdf.pgb =
            iMode == FO_GLYPHBITS ? reinterpret_cast<GLYPHBITS*>(f->bits.data()) : nullptr;
    } else if (iMode == FO_PATHOBJ) {
        if (!LoadGlyph(*f, hg) || f->face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            return 0;
        // Reached only after the new outline has loaded, so a glyph without an outline leaves the
        // earlier path usable.
        if (f->path != nullptr)
            EngDeletePath(f->path);
        f->path = EngCreatePath();
        OutlineSink sink{f->path};
        FT_Outline_Funcs funcs{SinkMove, SinkLine, SinkConic, SinkCubic, 0, 0};
        if (f->path == nullptr ||
            FT_Outline_Decompose(&f->face->glyph->outline, &funcs, &sink) != 0)
            return 0;
        if (sink.started)
            sink.ok = sink.ok && PATHOBJ_bCloseFigure(f->path);
        if (!sink.ok)
            return 0;
        FT_Vector advance = f->face->glyph->advance;
        // Clears what an earlier bitmap request left, so the ink fields are zero for an outline
        // and only the handle, the path and the advances are filled.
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

IFIMETRICS* FONTOBJ_pifi(FONTOBJ* pfo) {
    Font* f = FontOf(pfo);
    return f != nullptr ? reinterpret_cast<IFIMETRICS*>(f->ifi.data()) : nullptr;
}

XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* pfo) {
    Font* f = FontOf(pfo);
    return f != nullptr ? f->xform : nullptr;
}

void STROBJ_vEnumStart(STROBJ*) {}

// Hands out the whole string at once, and FALSE says that no further batch follows. There is no
// position to keep, which is why STROBJ_vEnumStart does nothing. Bad arguments also give FALSE,
// but then the outputs stay unwritten.
BOOL STROBJ_bEnum(STROBJ* pstro, ULONG* pc, GLYPHPOS** ppgpos) {
    Str* s = StrOf(pstro);
    if (s == nullptr || pc == nullptr || ppgpos == nullptr)
        return FALSE;
    *pc = s->so.cGlyphs;
    *ppgpos = s->positions.data();
    return FALSE;
}

// Paints the opaque rectangle first and then all glyph ink and extra rectangles as one list of
// spans, so the text lies on its background. Glyphs come from the string's own positions; pfo is
// only checked for being held.
BOOL EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg,
                MIX mix) {
    Str* s = StrOf(pstro);
    if (pso == nullptr || s == nullptr || FontOf(pfo) == nullptr || pboFore == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Accepts rectangles with swapped edges. Bottom and right are exclusive, so top 2 and bottom 5
    // give rows 2, 3 and 4, and an empty height gives none.
    auto rectSpans = [](const RECTL& r, std::vector<Span>& out) {
        for (LONG y = std::min(r.top, r.bottom); y < std::max(r.top, r.bottom); ++y)
            out.push_back({y, std::min(r.left, r.right), std::max(r.left, r.right)});
    };
    if (prclOpaque != nullptr && pboOpaque != nullptr) {
        std::vector<Span> opaque;
        rectSpans(*prclOpaque, opaque);
        // The background is painted with a plain copy; mix applies only to the ink.
        if (!PaintSpans(pso, opaque, pco, pboOpaque, pptlOrg, R2_COPYPEN))
            return FALSE;
    }
    // On a bitmap the engine draws on, ink off the surface is never painted:
    // glyphs and glyph rows outside it (a band of a page) are not scanned.
    const bool drawable = IsDrawable(pso);
    const LONG surfaceWidth = pso->sizlBitmap.cx;
    const LONG surfaceHeight = pso->sizlBitmap.cy;
    std::vector<Span> ink;
    for (const GLYPHPOS& gp : s->positions) {
        const GLYPHBITS* gb = gp.pgdf != nullptr ? gp.pgdf->pgb : nullptr;
        if (gb == nullptr)
            continue;
        LONG ox = gp.ptl.x + gb->ptlOrigin.x, oy = gp.ptl.y + gb->ptlOrigin.y;
        const LONG cx = gb->sizlBitmap.cx;
        LONG first = 0;
        LONG last = gb->sizlBitmap.cy;
        if (drawable) {
            if (ox >= surfaceWidth || ox + cx <= 0)
                continue;
            // Keeps only the rows that fall on the surface. A glyph of 12 rows at oy -5 starts at
            // row 5; at oy 995 on a surface 1000 high it stops before row 5. When nothing is left,
            // first is not below last and the loop does not run.
            first = std::max<LONG>(first, -oy);
            last = std::min<LONG>(last, surfaceHeight - oy);
        }
        size_t rowBytes = static_cast<size_t>((cx + 7) / 8);
        for (LONG y = first; y < last; ++y) {
            const BYTE* row = gb->aj + y * rowBytes;
            LONG runStart = -1;
            // Goes one step past the last pixel, where on is false, so that a run touching the
            // right edge is still closed.
            for (LONG x = 0; x <= cx; ++x) {
                // A blank byte outside a run is passed over whole.
                if (runStart < 0 && (x & 7) == 0 && x < cx && row[x >> 3] == 0) {
                    // Together with the loop's own increment this moves 8 pixels on. It may pass
                    // cx in a partly used last byte, which is harmless as no run is open then.
                    x += 7;
                    continue;
                }
                // The leftmost pixel is the highest bit. A row byte of 0x38 sets pixels 2, 3 and 4
                // and yields the span from ox + 2 up to, not including, ox + 5.
                bool on = x < cx && ((row[x >> 3] >> (7 - (x & 7))) & 1);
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
        // The list has no count: a rectangle with all four edges zero ends it, so the caller must
        // supply one. The rectangles join the ink and take the foreground brush.
        for (const RECTL* r = prclExtra; r->left | r->top | r->right | r->bottom; ++r)
            rectSpans(*r, ink);
    }
    // The low byte of a MIX is the foreground operation; the background one above it is masked
    // off.
    return PaintSpans(pso, ink, pco, pboFore, pptlOrg, mix & 0xFFu) ? TRUE : FALSE;
}

} // extern "C"
