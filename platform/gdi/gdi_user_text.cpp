// Fonts and text of the application drawing functions: logical fonts
// realized by fontconfig and FreeType, their metrics, extents and ABC
// widths, ExtTextOutW and DrawTextW.  Realized faces and their hinted,
// one-bit glyphs stay in a cache until it is flushed.  A character the
// face lacks is drawn from a linked face of the machine that has it (the
// fallback face of the character's language), as the system links its
// dialog faces to the Japanese ones.
#include "platform/gdi/gdi_charset.h"
#include "platform/gdi/gdi_freetype.h"
#include "platform/gdi/gdi_user_internal.h"

#include FT_TRUETYPE_TABLES_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <utility>

namespace zelp::platform::gdi::user {
namespace {

struct Glyph {
    LONG advance = 0;
    LONG left = 0, top = 0, width = 0, height = 0; // ink box; top above the baseline
    std::vector<BYTE> bits;                        // rows of (width + 7) / 8 bytes
};

struct Face {
    FT_Face face = nullptr; // shared with the engine's other fonts of the face
    FT_Size size = nullptr; // this font's own size of it
    bool shear = false;     // simulated italic
    bool simBold = false;
    TEXTMETRICW tm{};
    LONG underlinePos = 0, underlineSize = 1, strikePos = 0;
    std::u16string family;
    LOGFONTW lf{};            // the logical font it realizes
    std::vector<Face*> links; // faces for the characters it lacks, made on first need
    bool linksMade = false;
    std::unordered_map<UINT, Glyph> glyphs;
    // Destroyed with FreeTypeMutex held.
    ~Face() {
        if (size != nullptr)
            FT_Done_Size(size);
        if (face != nullptr)
            ReleaseFace(face);
    }
};

struct Cache {
    std::mutex mutex;
    std::uint64_t generation = 0; // of the machine fonts the faces come from
    std::map<std::vector<BYTE>, std::unique_ptr<Face>> faces;
};
// The cache lives as long as the process: its faces are never closed after
// FreeType itself.
Cache& TheCache() {
    static auto* cache = new Cache;
    return *cache;
}

LONG Scale(long v, LONG ppem, long upem, bool up) {
    if (upem <= 0)
        return 0;
    double x = static_cast<double>(v) * ppem / upem;
    return static_cast<LONG>(up ? std::ceil(x - 1e-6) : std::lround(x));
}

// The face's own size and transform made current (FreeType lock held).
void Use(Face& f) {
    FT_Activate_Size(f.size);
    FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
    FT_Set_Transform(f.face, f.shear ? &shear : nullptr, nullptr);
}

std::unique_ptr<Face> Realize(const LOGFONTW& lf) {
    FaceMatch match;
    if (!MatchFace(lf, match))
        return nullptr;
    std::lock_guard<std::mutex> lock(FreeTypeMutex());
    auto f = std::make_unique<Face>(); // destroyed before the lock is let go
    f->face = AcquireFace(match.file, match.index);
    if (f->face == nullptr || FT_New_Size(f->face, &f->size) != 0) {
        f->size = nullptr;
        return nullptr;
    }
    FT_Activate_Size(f->size);
    FT_Face face = f->face;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    long upem = face->units_per_EM != 0 ? face->units_per_EM : 1000;
    long winA = os2 != nullptr && os2->usWinAscent != 0 ? os2->usWinAscent : face->ascender;
    long winD = os2 != nullptr && os2->usWinAscent != 0 ? os2->usWinDescent : -face->descender;
    if (winA + winD <= 0)
        winA = upem, winD = 0;
    LONG height = lf.lfHeight == 0 ? 16 : lf.lfHeight;
    LONG ppem = height < 0
                    ? -height
                    : std::max<LONG>(1, static_cast<LONG>(std::lround(static_cast<double>(height) *
                                                                      upem / (winA + winD))));
    ppem = std::clamp<LONG>(ppem, 1, 2000);
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem)) != 0)
        return nullptr;
    bool faceBold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    f->simBold = lf.lfWeight >= 600 && !faceBold;
    f->shear = lf.lfItalic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
    TEXTMETRICW& tm = f->tm;
    tm.tmAscent = Scale(winA, ppem, upem, true);
    tm.tmDescent = Scale(winD, ppem, upem, true);
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - ppem);
    long hheaGap = face->height - (face->ascender - face->descender);
    long external = hheaGap - ((winA + winD) - (face->ascender - face->descender));
    tm.tmExternalLeading = std::max<LONG>(0, Scale(external, ppem, upem, false));
    tm.tmAveCharWidth = Scale(
        os2 != nullptr && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : face->max_advance_width / 2,
        ppem, upem, false);
    tm.tmMaxCharWidth = Scale(face->max_advance_width, ppem, upem, false);
    tm.tmWeight = lf.lfWeight != 0 ? lf.lfWeight : (faceBold ? FW_BOLD : FW_NORMAL);
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20, tm.tmLastChar = 0xFFFC, tm.tmDefaultChar = 0x1F, tm.tmBreakChar = 0x20;
    tm.tmItalic = lf.lfItalic ? 0xFF : 0;
    tm.tmUnderlined = lf.lfUnderline ? 0xFF : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 0xFF : 0;
    // Low bit set: variable pitch; 0x04: a TrueType face; 0x02: a vector face.
    tm.tmPitchAndFamily =
        static_cast<BYTE>((FT_IS_FIXED_WIDTH(face) ? 0 : 0x01) | 0x02 |
                          (FT_IS_SFNT(face) ? 0x04 : 0) | (lf.lfPitchAndFamily & 0xF0));
    tm.tmCharSet = lf.lfCharSet;
    f->underlinePos = std::max<LONG>(1, -Scale(face->underline_position, ppem, upem, false));
    f->underlineSize = std::max<LONG>(1, Scale(face->underline_thickness, ppem, upem, false));
    f->strikePos = os2 != nullptr && os2->yStrikeoutPosition > 0
                       ? Scale(os2->yStrikeoutPosition, ppem, upem, false)
                       : tm.tmAscent / 3;
    std::u16string family = match.shownFamily;
    if (family.empty() && face->family_name != nullptr)
        Utf8ToUtf16(face->family_name, family);
    f->family = family;
    f->lf = lf;
    return f;
}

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

// The cached face of a key, or made now (cache lock held).
Face* CachedFace(const LOGFONTW& lf, std::vector<BYTE> key) {
    Cache& cache = TheCache();
    auto it = cache.faces.find(key);
    if (it != cache.faces.end())
        return it->second.get();
    std::unique_ptr<Face> f = Realize(lf);
    if (!f)
        return nullptr;
    return cache.faces.emplace(std::move(key), std::move(f)).first->second.get();
}

// The face of a logical font, from the cache or made now (cache lock held).
Face* FaceFor(const LOGFONTW& lf) {
    Cache& cache = TheCache();
    std::vector<BYTE> key = KeyOf(lf);
    const std::uint64_t generation = MachineFontsGeneration();
    if (generation != cache.generation) {
        // Another machine root: its fonts are other files.
        std::lock_guard<std::mutex> ft(FreeTypeMutex());
        cache.faces.clear();
        cache.generation = generation;
    }
    return CachedFace(lf, std::move(key));
}

// Characters of the Japanese faces: CJK radicals, symbols and punctuation,
// kana, ideographs, compatibility ideographs, vertical forms and the full-
// and half-width forms.
bool IsJapaneseChar(UINT code) {
    return (code >= 0x2E80 && code <= 0x9FFF) || (code >= 0xF900 && code <= 0xFAFF) ||
           (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFFEF);
}

// The faces a face's missing characters are drawn with: the fallback face
// of its family kind and pitch for Japanese and for Latin text (no face
// name), a face without pitch taken as proportional, as the dialog faces are.
void MakeLinks(Face& f) {
    f.linksMade = true;
    for (BYTE charset : {static_cast<BYTE>(SHIFTJIS_CHARSET), static_cast<BYTE>(ANSI_CHARSET)}) {
        LOGFONTW lf = f.lf;
        std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), u'\0');
        lf.lfCharSet = charset;
        if ((lf.lfPitchAndFamily & 0x03) == DEFAULT_PITCH)
            lf.lfPitchAndFamily = static_cast<BYTE>(lf.lfPitchAndFamily | VARIABLE_PITCH);
        Face* link = CachedFace(lf, KeyOf(lf));
        if (link != nullptr && link != &f)
            f.links.push_back(link);
    }
}

// The face that draws character `code` of face `f`: `f` when it has the
// character, else the first linked face that has it (Japanese characters
// try the Japanese face first), else `f` (its missing-glyph box).  Cache
// lock held.
Face& FaceOfChar(Face& f, UINT code) {
    if (code < 0x20)
        return f;
    {
        std::lock_guard<std::mutex> lock(FreeTypeMutex());
        if (FT_Get_Char_Index(f.face, code) != 0)
            return f;
    }
    if (!f.linksMade)
        MakeLinks(f);
    std::vector<Face*> order = f.links;
    if (!IsJapaneseChar(code))
        std::reverse(order.begin(), order.end());
    std::lock_guard<std::mutex> lock(FreeTypeMutex());
    for (Face* link : order)
        if (FT_Get_Char_Index(link->face, code) != 0)
            return *link;
    return f;
}

// One-bit glyphs are fitted to the pixel grid by FreeType's own hinter, the
// same way for every face.  The faces' instructions are made for grey
// rendering and may leave an outline's extreme on a pixel centre, which the
// one-bit rasterizer lights: the machine's dialog face (Liberation Sans 2)
// grows a pixel either side of its zero at 11 to 13 pixels, so the zeros of
// "100" join into a line.
constexpr FT_Int32 kGlyphLoadFlags = FT_LOAD_TARGET_MONO | FT_LOAD_FORCE_AUTOHINT;
// The hinter widens bold stems to whole pixels but keeps the advance, so a
// bold glyph's ink may fill its cell or run past it ("3", "6" and "9" of the
// dialog face at 11 pixels), and the digits of a number join.  A bold glyph
// keeps its first column free and its ink inside its advance.
constexpr LONG kBoldWeight = 600;

// A glyph of a face by character or glyph index, rendered on first use
// (cache lock held).
const Glyph& GlyphOf(Face& f, UINT code, bool isIndex) {
    UINT key = isIndex ? (code | 0x80000000u) : code;
    auto it = f.glyphs.find(key);
    if (it != f.glyphs.end())
        return it->second;
    Face& from = isIndex ? f : FaceOfChar(f, code);
    Glyph g;
    std::lock_guard<std::mutex> lock(FreeTypeMutex());
    Use(from);
    FT_UInt gi = isIndex ? code : FT_Get_Char_Index(from.face, code);
    if (FT_Load_Glyph(from.face, gi, kGlyphLoadFlags) == 0) {
        FT_GlyphSlot slot = from.face->glyph;
        LONG extra = 0;
        if (from.simBold && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_Outline_EmboldenXY(&slot->outline, 64, 0);
            extra = 1;
        }
        g.advance = static_cast<LONG>((slot->advance.x + 32) >> 6) + extra;
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) == 0) {
            const FT_Bitmap& bm = slot->bitmap;
            g.left = slot->bitmap_left, g.top = slot->bitmap_top;
            g.width = static_cast<LONG>(bm.width), g.height = static_cast<LONG>(bm.rows);
            size_t row = static_cast<size_t>((g.width + 7) / 8);
            g.bits.resize(row * static_cast<size_t>(g.height));
            for (LONG y = 0; y < g.height && bm.buffer != nullptr; ++y)
                std::memcpy(g.bits.data() + row * y,
                            bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch, row);
            if (f.tm.tmWeight >= kBoldWeight && g.width > 0) {
                g.left = std::max<LONG>(g.left, 1);
                g.advance = std::max(g.advance, g.left + g.width);
            }
        }
    }
    return f.glyphs.emplace(key, std::move(g)).first->second;
}

// The font a context draws with.
LOGFONTW FontOf(Dc* dc) {
    return dc->st.font != nullptr ? dc->st.font->lf : LOGFONTW{};
}

// Advances of a run of text (the context's character extra added).
std::vector<LONG> Advances(Dc* dc, Face& f, std::u16string_view text, bool isIndex) {
    std::vector<LONG> out;
    out.reserve(text.size());
    for (char16_t c : text)
        out.push_back(GlyphOf(f, c, isIndex).advance + dc->st.charExtra);
    return out;
}

LONG Sum(const std::vector<LONG>& v) {
    LONG s = 0;
    for (LONG x : v)
        s += x;
    return s;
}

// Draws a run of glyphs with the pen at (x, baseline), device coordinates.
void DrawGlyphs(Dc* dc, Face& f, std::u16string_view text, LONG x, LONG baseline,
                const std::vector<LONG>& advances, bool isIndex, std::vector<Span>& spans) {
    LONG pen = x;
    for (size_t i = 0; i < text.size(); ++i) {
        const Glyph& g = GlyphOf(f, text[i], isIndex);
        size_t row = static_cast<size_t>((g.width + 7) / 8);
        LONG ox = pen + g.left, oy = baseline - g.top;
        for (LONG y = 0; y < g.height; ++y) {
            const BYTE* r = g.bits.data() + row * y;
            LONG run = -1;
            for (LONG xx = 0; xx <= g.width; ++xx) {
                bool on = xx < g.width && ((r[xx >> 3] >> (7 - (xx & 7))) & 1);
                if (on && run < 0)
                    run = xx;
                if (!on && run >= 0) {
                    spans.push_back({oy + y, ox + run, ox + xx});
                    run = -1;
                }
            }
        }
        pen += advances[i];
    }
    (void)dc;
}

// A clip narrowed to a device rectangle for the time of one drawing.
class ClipGuard {
  public:
    ClipGuard(Dc* dc, const RECTL* rect) : dc_(dc), had_(dc->st.hasClip), clip_(dc->st.clip) {
        if (rect == nullptr)
            return;
        std::vector<RECTL> base =
            had_ ? clip_ : std::vector<RECTL>{{-(1 << 28), -(1 << 28), 1 << 28, 1 << 28}};
        std::vector<RECTL> out;
        for (const RECTL& r : base) {
            RECTL i;
            if (Intersect(r, *rect, i))
                out.push_back(i);
        }
        dc->st.hasClip = true;
        dc->st.clip = out;
    }
    ~ClipGuard() {
        dc_->st.hasClip = had_;
        dc_->st.clip = clip_;
    }

  private:
    Dc* dc_;
    bool had_;
    std::vector<RECTL> clip_;
};

// Text drawn at a device pen position with the context's colours.
bool TextAt(Dc* dc, Face& f, std::u16string_view text, LONG x, LONG top,
            const std::vector<LONG>& advances, bool isIndex, bool opaqueCell) {
    LONG baseline = top + f.tm.tmAscent;
    LONG width = Sum(advances);
    if (opaqueCell) {
        std::vector<Span> bg;
        RectSpans({x, top, x + width, top + f.tm.tmHeight}, bg);
        BRUSHOBJ* b = SolidBrush(dc, dc->st.bk);
        Paint(dc, bg, b, R2_COPYPEN);
        GdiDeleteBrush(b);
    }
    std::vector<Span> ink;
    DrawGlyphs(dc, f, text, x, baseline, advances, isIndex, ink);
    if (f.tm.tmUnderlined)
        RectSpans(
            {x, baseline + f.underlinePos, x + width, baseline + f.underlinePos + f.underlineSize},
            ink);
    if (f.tm.tmStruckOut)
        RectSpans({x, baseline - f.strikePos, x + width, baseline - f.strikePos + f.underlineSize},
                  ink);
    BRUSHOBJ* fg = SolidBrush(dc, dc->st.text);
    bool ok = Paint(dc, ink, fg, R2_COPYPEN);
    GdiDeleteBrush(fg);
    return ok;
}

std::u16string_view ViewOf(LPCWSTR text, INT count) {
    if (text == nullptr)
        return {};
    if (count < 0)
        return std::u16string_view(text);
    return std::u16string_view(text, static_cast<size_t>(count));
}

// DrawTextW's layout of one line.
struct TextLine {
    std::u16string text;
    LONG underline = -1; // index of the prefixed character
};

struct TextLayout {
    Dc* dc;
    Face* face;
    UINT format;
    LONG tab;

    // The width of a line with its tabs expanded.
    LONG Width(std::u16string_view s) const {
        LONG w = 0;
        for (char16_t c : s) {
            if (c == u'\t' && (format & DT_EXPANDTABS) && tab > 0)
                w = (w / tab + 1) * tab;
            else
                w += GlyphOf(*face, c, false).advance + dc->st.charExtra;
        }
        return w;
    }
    // x of character i.
    LONG XOf(std::u16string_view s, size_t i) const { return Width(s.substr(0, i)); }
};

// Removes the prefix marks: "&&" stays one "&", "&x" underlines x.
TextLine StripPrefix(std::u16string_view s, UINT format) {
    TextLine line;
    if (format & DT_NOPREFIX) {
        line.text.assign(s);
        return line;
    }
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'&' && i + 1 < s.size()) {
            ++i;
            if (s[i] != u'&')
                line.underline = static_cast<LONG>(line.text.size());
        } else if (s[i] == u'&') {
            continue;
        }
        line.text.push_back(s[i]);
    }
    return line;
}

// Shortens a line with "..." so that it fits the width.
void Ellipsize(const TextLayout& lay, TextLine& line, LONG width, UINT format) {
    if (lay.Width(line.text) <= width)
        return;
    const std::u16string dots = u"...";
    if (format & DT_PATH_ELLIPSIS) {
        size_t slash = line.text.find_last_of(u"\\/");
        std::u16string tail =
            slash == std::u16string::npos ? std::u16string() : line.text.substr(slash);
        std::u16string head =
            slash == std::u16string::npos ? line.text : line.text.substr(0, slash);
        while (!head.empty() && lay.Width(head + dots + tail) > width)
            head.pop_back();
        if (!head.empty() || lay.Width(dots + tail) <= width) {
            line.text = head + dots + tail;
            if (line.underline >= static_cast<LONG>(head.size()))
                line.underline = -1;
            return;
        }
        line.text = tail; // the file name alone, cut at the end below
    }
    std::u16string t = line.text;
    while (!t.empty() && lay.Width(t + dots) > width) {
        if (format & DT_WORD_ELLIPSIS) {
            size_t space = t.find_last_of(u' ');
            t.resize(space == std::u16string::npos ? 0 : space);
            while (!t.empty() && t.back() == u' ')
                t.pop_back();
        } else {
            t.pop_back();
        }
    }
    if (line.underline >= static_cast<LONG>(t.size()))
        line.underline = -1;
    line.text = t + dots;
}

// Breaks a paragraph into lines no wider than width (a word longer than the
// line stands alone on it, broken only for an edit control).
std::vector<TextLine> WrapLine(const TextLayout& lay, const TextLine& para, LONG width,
                               UINT format) {
    std::vector<TextLine> out;
    const std::u16string& s = para.text;
    size_t start = 0;
    while (true) {
        if (lay.Width(std::u16string_view(s).substr(start)) <= width) {
            out.push_back({s.substr(start), -1});
            break;
        }
        size_t fit = start; // the longest prefix that fits, ending at a break
        size_t lastBreak = std::u16string::npos;
        for (size_t i = start; i <= s.size(); ++i) {
            if (i == s.size() || s[i] == u' ' || s[i] == u'\t') {
                if (lay.Width(std::u16string_view(s).substr(start, i - start)) <= width)
                    lastBreak = i;
                else
                    break;
            }
        }
        size_t end;
        if (lastBreak != std::u16string::npos && lastBreak > start) {
            end = lastBreak;
        } else if (format & DT_EDITCONTROL) {
            end = start + 1;
            while (end < s.size() &&
                   lay.Width(std::u16string_view(s).substr(start, end + 1 - start)) <= width)
                ++end;
        } else {
            end = s.find_first_of(u" \t", start + 1);
            if (end == std::u16string::npos)
                end = s.size();
        }
        (void)fit;
        out.push_back({s.substr(start, end - start), -1});
        start = end;
        while (start < s.size() && s[start] == u' ') // the space of the break is not drawn
            ++start;
        if (start >= s.size())
            break;
    }
    // The prefix underline goes with the line that holds its character.
    if (para.underline >= 0) {
        LONG at = 0;
        size_t pos = 0;
        for (TextLine& l : out) {
            size_t found = s.find(l.text, pos);
            if (found == std::u16string::npos)
                break;
            if (para.underline >= static_cast<LONG>(found) &&
                para.underline < static_cast<LONG>(found + l.text.size()))
                l.underline = para.underline - static_cast<LONG>(found);
            pos = found + l.text.size();
        }
        (void)at;
    }
    return out;
}

INT DrawTextCore(HDC handle, std::u16string text, RECT* rect, UINT format, DRAWTEXTPARAMS* params,
                 LPWSTR writeBack, INT writeBackSize) {
    Dc* dc = DcOf(handle);
    if (dc == nullptr || rect == nullptr)
        return 0;
    std::lock_guard<std::mutex> lock(TheCache().mutex);
    Face* face = FaceFor(FontOf(dc));
    if (face == nullptr)
        return 0;
    LONG tabChars = 8;
    // DrawTextW takes the tab length from bits 8 to 15 of the format (they
    // then stand for no other flag); DrawTextExW from its parameters.
    if ((format & DT_TABSTOP) && params == nullptr) {
        tabChars = (format >> 8) & 0xFF;
        format &= ~0xFF00u;
        format |= DT_TABSTOP;
    }
    if (params != nullptr && (format & DT_TABSTOP) && params->iTabLength > 0)
        tabChars = params->iTabLength;
    TextLayout lay{dc, face, format, tabChars * face->tm.tmAveCharWidth};
    RECT r = *rect;
    if (params != nullptr) {
        r.left += params->iLeftMargin;
        r.right -= params->iRightMargin;
    }
    LONG width = r.right - r.left;
    // Paragraphs, then lines.
    std::vector<TextLine> lines;
    std::vector<std::u16string> paras;
    if (format & DT_SINGLELINE) {
        // Line ends do not break the line: each shows as one space.
        std::u16string one;
        for (size_t i = 0; i < text.size(); ++i) {
            bool end = text[i] == u'\r' || text[i] == u'\n';
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            one.push_back(end ? u' ' : text[i]);
        }
        paras.push_back(one);
    } else {
        std::u16string cur;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == u'\r' || text[i] == u'\n') {
                paras.push_back(cur);
                cur.clear();
                if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                    ++i;
            } else {
                cur.push_back(text[i]);
            }
        }
        paras.push_back(cur);
    }
    bool ellipsis = (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) != 0;
    for (const std::u16string& p : paras) {
        TextLine para = StripPrefix(p, format);
        if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE) &&
            !(format & DT_CALCRECT && width <= 0)) {
            for (TextLine& l : WrapLine(lay, para, width, format))
                lines.push_back(std::move(l));
        } else {
            lines.push_back(std::move(para));
        }
    }
    if (ellipsis) {
        for (TextLine& l : lines)
            Ellipsize(lay, l, width, format);
        if ((format & DT_MODIFYSTRING) && writeBack != nullptr && lines.size() == 1 &&
            !(format & DT_CALCRECT)) {
            size_t n = std::min<size_t>(lines[0].text.size(),
                                        static_cast<size_t>(std::max(writeBackSize - 1, 0)));
            std::copy_n(lines[0].text.begin(), n, writeBack);
            if (writeBackSize > 0)
                writeBack[n] = 0;
        }
    }
    LONG lineHeight =
        face->tm.tmHeight + ((format & DT_EXTERNALLEADING) ? face->tm.tmExternalLeading : 0);
    LONG total = lineHeight * static_cast<LONG>(lines.size());
    LONG y = r.top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = r.top + ((r.bottom - r.top) - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = r.bottom - lineHeight;
    }
    if (params != nullptr)
        params->uiLengthDrawn = static_cast<UINT>(text.size());
    if (format & DT_CALCRECT) {
        LONG widest = 0;
        for (const TextLine& l : lines)
            widest = std::max(widest, lay.Width(l.text));
        rect->right = rect->left + widest +
                      (params != nullptr ? params->iLeftMargin + params->iRightMargin : 0);
        rect->bottom = rect->top + total;
        return total;
    }
    POINT o = ToDevice(dc, 0, 0);
    RECTL clipRect{r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y};
    ClipGuard guard(dc, (format & DT_NOCLIP) ? nullptr : &clipRect);
    std::vector<Span> underlines;
    for (const TextLine& l : lines) {
        LONG lw = lay.Width(l.text);
        LONG x = (format & DT_CENTER)  ? r.left + (width - lw) / 2
                 : (format & DT_RIGHT) ? r.right - lw
                                       : r.left;
        if (!(format & DT_PREFIXONLY)) {
            // Runs between tabs, each at its tab stop.
            size_t start = 0;
            LONG at = 0;
            while (start <= l.text.size()) {
                size_t tabAt =
                    (format & DT_EXPANDTABS) ? l.text.find(u'\t', start) : std::u16string::npos;
                size_t end = tabAt == std::u16string::npos ? l.text.size() : tabAt;
                std::u16string_view run = std::u16string_view(l.text).substr(start, end - start);
                std::vector<LONG> adv = Advances(dc, *face, run, false);
                POINT p = ToDevice(dc, x + at, y);
                TextAt(dc, *face, run, p.x, p.y, adv, false, dc->st.bkMode == OPAQUE);
                at += Sum(adv);
                if (tabAt == std::u16string::npos)
                    break;
                if (lay.tab > 0)
                    at = (at / lay.tab + 1) * lay.tab;
                start = tabAt + 1;
            }
        }
        if (l.underline >= 0 && !(format & DT_HIDEPREFIX) &&
            static_cast<size_t>(l.underline) < l.text.size()) {
            LONG ux = lay.XOf(l.text, static_cast<size_t>(l.underline));
            LONG uw = GlyphOf(*face, l.text[static_cast<size_t>(l.underline)], false).advance;
            POINT p = ToDevice(dc, x + ux, y + face->tm.tmAscent + 1);
            underlines.push_back({p.y, p.x, p.x + uw});
        }
        y += lineHeight;
    }
    if (!underlines.empty()) {
        BRUSHOBJ* fg = SolidBrush(dc, dc->st.text);
        Paint(dc, underlines, fg, R2_COPYPEN);
        GdiDeleteBrush(fg);
    }
    if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)))
        return (y - r.top);
    return total;
}

} // namespace
} // namespace zelp::platform::gdi::user

using namespace zelp::platform::gdi::user;
using zelp::platform::GdiDeleteBrush;
using zelp::platform::gdi::Span;
namespace zgdi = zelp::platform::gdi;

namespace zelp::platform {

void GdiFlushGlyphCaches() {
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    std::lock_guard<std::mutex> ft(zgdi::FreeTypeMutex());
    cache.faces.clear();
}

size_t GdiCachedGlyphCount() {
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    size_t n = 0;
    for (const auto& [key, face] : cache.faces)
        n += face->glyphs.size();
    return n;
}

} // namespace zelp::platform

extern "C" {

HFONT CreateFontIndirectW(const LOGFONTW* font) {
    if (font == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto f = std::make_unique<Font>();
    f->lf = *font;
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    return static_cast<HFONT>(Register(std::move(f)));
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics) {
    Dc* d = DcOf(dc);
    if (d == nullptr || metrics == nullptr)
        return FALSE;
    std::lock_guard<std::mutex> lock(TheCache().mutex);
    Face* f = FaceFor(FontOf(d));
    if (f == nullptr)
        return FALSE;
    *metrics = f->tm;
    return TRUE;
}

INT GetTextFaceW(HDC dc, INT size, LPWSTR name) {
    Dc* d = DcOf(dc);
    if (d == nullptr)
        return 0;
    std::lock_guard<std::mutex> lock(TheCache().mutex);
    Face* f = FaceFor(FontOf(d));
    if (f == nullptr)
        return 0;
    if (name == nullptr)
        return static_cast<INT>(f->family.size() + 1);
    if (size <= 0)
        return 0;
    size_t n = std::min<size_t>(f->family.size(), static_cast<size_t>(size - 1));
    std::copy_n(f->family.begin(), n, name);
    name[n] = 0;
    return static_cast<INT>(n);
}

BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, INT count, INT maxExtent, INT* fit, INT* dx,
                           SIZE* size) {
    Dc* d = DcOf(dc);
    if (d == nullptr || (text == nullptr && count > 0) || count < 0 || size == nullptr)
        return FALSE;
    std::lock_guard<std::mutex> lock(TheCache().mutex);
    Face* f = FaceFor(FontOf(d));
    if (f == nullptr)
        return FALSE;
    std::vector<LONG> adv = Advances(d, *f, ViewOf(text, count), false);
    LONG w = 0;
    INT fits = 0;
    for (size_t i = 0; i < adv.size(); ++i) {
        w += adv[i];
        if (dx != nullptr)
            dx[i] = w;
        if (maxExtent < 0 || w <= maxExtent)
            fits = static_cast<INT>(i + 1);
    }
    if (fit != nullptr)
        *fit = fits;
    *size = {w, f->tm.tmHeight};
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, INT count, SIZE* size) {
    return GetTextExtentExPointW(dc, text, count, -1, nullptr, nullptr, size);
}

BOOL GetCharABCWidthsW(HDC dc, UINT first, UINT last, ABC* abc) {
    Dc* d = DcOf(dc);
    if (d == nullptr || abc == nullptr || last < first || last > 0xFFFF)
        return FALSE;
    std::lock_guard<std::mutex> lock(TheCache().mutex);
    Face* f = FaceFor(FontOf(d));
    if (f == nullptr)
        return FALSE;
    for (UINT c = first; c <= last; ++c) {
        const Glyph& g = GlyphOf(*f, c, false);
        ABC& out = abc[c - first];
        if (g.width == 0) { // no ink: all of the advance is spacing
            out = {0, static_cast<UINT>(std::max<LONG>(g.advance, 0)), 0};
            continue;
        }
        out.abcA = g.left;
        out.abcB = static_cast<UINT>(g.width);
        out.abcC = g.advance - g.left - g.width;
    }
    return TRUE;
}

BOOL GetCharWidth32W(HDC dc, UINT first, UINT last, INT* widths) {
    Dc* d = DcOf(dc);
    if (d == nullptr || widths == nullptr || last < first || last > 0xFFFF)
        return FALSE;
    std::lock_guard<std::mutex> lock(TheCache().mutex);
    Face* f = FaceFor(FontOf(d));
    if (f == nullptr)
        return FALSE;
    for (UINT c = first; c <= last; ++c)
        widths[c - first] = GlyphOf(*f, c, false).advance;
    return TRUE;
}

INT SetTextCharacterExtra(HDC dc, INT extra) {
    Dc* d = DcOf(dc);
    if (d == nullptr)
        return static_cast<INT>(0x80000000);
    return std::exchange(d->st.charExtra, extra);
}

BOOL ExtTextOutW(HDC dc, INT x, INT y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const INT* dx) {
    Dc* d = DcOf(dc);
    if (d == nullptr || (text == nullptr && count > 0))
        return FALSE;
    std::lock_guard<std::mutex> lock(TheCache().mutex);
    Face* f = FaceFor(FontOf(d));
    if (f == nullptr)
        return FALSE;
    bool isIndex = (options & ETO_GLYPH_INDEX) != 0;
    std::u16string_view run = ViewOf(text, static_cast<INT>(count));
    std::vector<LONG> adv =
        dx != nullptr ? std::vector<LONG>(dx, dx + count) : Advances(d, *f, run, isIndex);
    LONG width = Sum(adv);
    if (d->st.align & TA_UPDATECP)
        x = d->st.pos.x, y = d->st.pos.y;
    LONG left = x;
    switch (d->st.align & TA_CENTER) {
    case TA_RIGHT:
        left = x - width;
        break;
    case TA_CENTER:
        left = x - width / 2;
        break;
    default:
        break;
    }
    LONG top = y;
    if ((d->st.align & TA_BASELINE) == TA_BASELINE)
        top = y - f->tm.tmAscent;
    else if (d->st.align & TA_BOTTOM)
        top = y - f->tm.tmHeight;
    if (d->st.align & TA_UPDATECP)
        d->st.pos.x = (d->st.align & TA_CENTER) == TA_RIGHT ? left : left + width;
    POINT origin = ToDevice(d, 0, 0);
    RECTL box{};
    if (rect != nullptr)
        box = {rect->left + origin.x, rect->top + origin.y, rect->right + origin.x,
               rect->bottom + origin.y};
    if ((options & ETO_OPAQUE) && rect != nullptr) {
        std::vector<Span> bg;
        RectSpans(box, bg);
        BRUSHOBJ* b = SolidBrush(d, d->st.bk);
        Paint(d, bg, b, R2_COPYPEN);
        GdiDeleteBrush(b);
    }
    ClipGuard guard(d, (options & ETO_CLIPPED) && rect != nullptr ? &box : nullptr);
    POINT p = ToDevice(d, left, top);
    return TextAt(d, *f, run, p.x, p.y, adv, isIndex,
                  d->st.bkMode == OPAQUE && !((options & ETO_OPAQUE) && rect != nullptr))
               ? TRUE
               : FALSE;
}

BOOL TextOutW(HDC dc, INT x, INT y, LPCWSTR text, INT count) {
    if (count < 0)
        return FALSE;
    return ExtTextOutW(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

INT DrawTextW(HDC dc, LPCWSTR text, INT count, RECT* rect, UINT format) {
    if (text == nullptr)
        return 0;
    std::u16string t(ViewOf(text, count));
    return DrawTextCore(dc, t, rect, format, nullptr,
                        (format & DT_MODIFYSTRING) ? const_cast<LPWSTR>(text) : nullptr,
                        static_cast<INT>(t.size()) + 5);
}

INT DrawTextExW(HDC dc, LPWSTR text, INT count, RECT* rect, UINT format, DRAWTEXTPARAMS* params) {
    if (text == nullptr)
        return 0;
    if (params != nullptr && params->cbSize != sizeof(DRAWTEXTPARAMS))
        return 0;
    std::u16string t(ViewOf(text, count));
    return DrawTextCore(dc, t, rect, format, params, (format & DT_MODIFYSTRING) ? text : nullptr,
                        static_cast<INT>(t.size()) + 5);
}

} // extern "C"
