// What the parts of the graphics engine share: the objects behind the
// handles and structures it gives out, pixel access and raster operations.
#pragma once

#include "platform/gdi/gdi_engine.h"
#include "platform/gdi/gdi_host.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"

#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace zelp::platform::gdi {

// The objects the engine gave out, so that a pointer or handle from a caller
// is used only when it is one of ours.
template <class T> class Registry {
  public:
    T* Add(std::unique_ptr<T> object) {
        std::lock_guard<std::mutex> lock(mutex_);
        T* raw = object.release();
        live_.insert(raw);
        return raw;
    }
    T* Find(const void* p) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = live_.find(static_cast<T*>(const_cast<void*>(p)));
        return it == live_.end() ? nullptr : *it;
    }
    // The object whose public structure (member) a caller handed back.
    template <class P> T* FindBy(const P* p, P T::*member) {
        T* object = Find(p);
        return (object != nullptr && &(object->*member) == p) ? object : nullptr;
    }
    bool Remove(const void* p) {
        T* raw = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = live_.find(static_cast<T*>(const_cast<void*>(p)));
            if (it == live_.end())
                return false;
            raw = *it;
            live_.erase(it);
        }
        delete raw;
        return true;
    }

  private:
    std::mutex mutex_;
    std::unordered_set<T*> live_;
};

ULONG NextUniq();

// A driver function of a DRVFN table as the function type it has.
template <class F> F HookAs(PFN pfn) {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(pfn));
}

struct Device {
    std::array<PFN, INDEX_LAST + 1> hooks{};
    DHPDEV dhpdev = nullptr;
    double styleUnit = 0; // pixels of one style unit of cosmetic lines
};
Device* DeviceOf(HDEV hdev);

struct Surface {
    SURFOBJ so{};
    std::unique_ptr<BYTE[]> storage;
    FLONG hooks = 0;
    bool banding = false;
};
// The surface of a SURFOBJ the engine gave out, or null.
Surface* SurfaceOf(const SURFOBJ* pso);
// The driver hook of the device a surface is associated with, when the
// surface hooks that function.
PFN SurfaceHook(const SURFOBJ* pso, FLONG hook, ULONG index);

inline ULONG FormatMask(ULONG iFormat) {
    int bits = GdiFormatBits(iFormat);
    return bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1u);
}
// Whether pso is an engine bitmap of a format whose pixels the engine draws.
bool IsDrawable(const SURFOBJ* pso);

inline BYTE* RowOf(const SURFOBJ* pso, LONG y) {
    return static_cast<BYTE*>(pso->pvScan0) + static_cast<std::ptrdiff_t>(y) * pso->lDelta;
}
inline ULONG GetPixel(const SURFOBJ* pso, LONG x, LONG y) {
    const BYTE* row = RowOf(pso, y);
    switch (pso->iBitmapFormat) {
    case BMF_1BPP:
        return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case BMF_4BPP:
        return (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4);
    case BMF_8BPP:
        return row[x];
    case BMF_16BPP:
        return row[2 * x] | (static_cast<ULONG>(row[2 * x + 1]) << 8);
    case BMF_24BPP:
        return row[3 * x] | (static_cast<ULONG>(row[3 * x + 1]) << 8) |
               (static_cast<ULONG>(row[3 * x + 2]) << 16);
    default: {
        ULONG v;
        std::memcpy(&v, row + 4 * x, 4);
        return v;
    }
    }
}
inline void PutPixel(const SURFOBJ* pso, LONG x, LONG y, ULONG v) {
    BYTE* row = RowOf(pso, y);
    switch (pso->iBitmapFormat) {
    case BMF_1BPP: {
        BYTE bit = static_cast<BYTE>(0x80u >> (x & 7));
        row[x >> 3] = static_cast<BYTE>((v & 1u) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
        break;
    }
    case BMF_4BPP:
        row[x >> 1] = (x & 1) ? static_cast<BYTE>((row[x >> 1] & 0xF0u) | (v & 0x0Fu))
                              : static_cast<BYTE>((row[x >> 1] & 0x0Fu) | ((v & 0x0Fu) << 4));
        break;
    case BMF_8BPP:
        row[x] = static_cast<BYTE>(v);
        break;
    case BMF_16BPP:
        row[2 * x] = static_cast<BYTE>(v);
        row[2 * x + 1] = static_cast<BYTE>(v >> 8);
        break;
    case BMF_24BPP:
        row[3 * x] = static_cast<BYTE>(v);
        row[3 * x + 1] = static_cast<BYTE>(v >> 8);
        row[3 * x + 2] = static_cast<BYTE>(v >> 16);
        break;
    default:
        std::memcpy(row + 4 * x, &v, 4);
        break;
    }
}

// Colours.
struct Rgb {
    BYTE r = 0, g = 0, b = 0;
};
struct Palette {
    ULONG mode = 0;
    std::vector<ULONG> entries; // PAL_INDEXED: 0x00BBGGRR
    FLONG masks[3]{};           // PAL_BITFIELDS: red, green, blue
};
Palette* PaletteOf(HPALETTE hpal);
Rgb PaletteDecode(const Palette& pal, ULONG value);
ULONG PaletteEncode(const Palette& pal, Rgb rgb);

struct Xlate {
    XLATEOBJ xo{};
    Palette src, dst;
    bool hasSrc = false, hasDst = false;
    std::vector<ULONG> table;
};
Xlate* XlateOf(const XLATEOBJ* pxlo);
// The colour of a source pixel: through the translation's source palette,
// else read as 0x00RRGGBB (one-bit pixels as black and white).
Rgb SourceRgb(const XLATEOBJ* pxlo, ULONG srcFormat, ULONG value);
// A colour in the target format: through the translation's target palette,
// else as 0x00RRGGBB (one-bit targets: 1 for light colours).
ULONG TargetValue(const XLATEOBJ* pxlo, ULONG dstFormat, Rgb rgb);

// Clipping: the rectangles of a clip object inside bounds (ordered top to
// bottom, left to right).  Null, trivial clips give bounds itself.
std::vector<RECTL> ClipRects(const CLIPOBJ* pco, const RECTL& bounds);
bool Intersect(const RECTL& a, const RECTL& b, RECTL& out);

// Brushes: the brush's colour at a target pixel, in the target format.
struct Brush {
    BRUSHOBJ bo{};
    ULONG rgb = 0;
    SURFOBJ* target = nullptr;
    SURFOBJ* patternSource = nullptr;
    XLATEOBJ* xlo = nullptr;
    ULONG hatch = 0xFFFFFFFFu;
    LONG width = 0, height = 0;
    std::vector<ULONG> pattern; // width x height pixels in the target format
    std::vector<std::unique_ptr<BYTE[]>> realizations;
    void* pending = nullptr;
    HBITMAP hatchBitmap = nullptr; // the pattern of a hatch brush
    XLATEOBJ hatchXlate{};         // its colours: entry 0 background, 1 foreground
    ULONG hatchColors[2]{};
};
Brush* BrushOf(const BRUSHOBJ* pbo);
class BrushSampler {
  public:
    BrushSampler(BRUSHOBJ* pbo, const POINTL* origin);
    bool ok() const { return ok_; }
    // Whether the brush is one colour everywhere (and that colour).
    bool Solid(ULONG& value) const {
        value = solid_;
        return brush_ == nullptr;
    }
    ULONG At(LONG x, LONG y) const {
        if (!brush_)
            return solid_;
        Wrap(x, y);
        return brush_->pattern[static_cast<size_t>(y) * brush_->width + x];
    }
    // Whether the brush shows its background at a target pixel (the gaps
    // between the lines of a hatch brush).
    bool Background(LONG x, LONG y) const {
        if (!brush_ || brush_->hatch == 0xFFFFFFFFu || brush_->patternSource == nullptr)
            return false;
        Wrap(x, y);
        return GetPixel(brush_->patternSource, x, y) == 0;
    }

  private:
    // A target pixel as the pixel of the brush's pattern over it.
    void Wrap(LONG& x, LONG& y) const {
        x = (x - ox_) % brush_->width, y = (y - oy_) % brush_->height;
        if (x < 0)
            x += brush_->width;
        if (y < 0)
            y += brush_->height;
    }
    const Brush* brush_ = nullptr;
    ULONG solid_ = 0;
    LONG ox_ = 0, oy_ = 0;
    bool ok_ = true;
};

// A source surface as the engine reads it: run-length-encoded bitmaps
// (BMF_4RLE, BMF_8RLE: cjBits bytes at pvBits, rows from the bottom up)
// decoded into an engine bitmap of 4 or 8 bits per pixel, PNG and JPEG
// pictures (BMF_PNG, BMF_JPEG: the file's bytes) into one of 32 bits per pixel, other surfaces
// as they are.  Null when a compressed source cannot be decoded or a
// picture's size is not the surface's.
class DecodedSource {
  public:
    explicit DecodedSource(SURFOBJ* src);
    ~DecodedSource();
    DecodedSource(const DecodedSource&) = delete;
    DecodedSource& operator=(const DecodedSource&) = delete;
    SURFOBJ* get() const { return so_; }

  private:
    SURFOBJ* so_ = nullptr;
    HBITMAP hbm_ = nullptr;
};
// Decodes RLE4 or RLE8 bits into target (pixels it does not reach stay as
// they are).  Input that ends early leaves the rest undrawn; runs past the
// right edge or the top are cut off.
bool DecodeRle(const BYTE* bits, size_t size, bool four, SURFOBJ* target);
// Decode a PNG or JPEG file of the expected size into a new engine bitmap
// (hbm, locked as out); a picture of another size is refused unread.
bool DecodePng(const BYTE* bits, size_t size, SIZEL expected, SURFOBJ*& out, HBITMAP& hbm);
bool DecodeJpeg(const BYTE* bits, size_t size, SIZEL expected, SURFOBJ*& out, HBITMAP& hbm);

// Raster operations.
inline bool RopUsesSource(BYTE rop) {
    return ((rop >> 2) & 0x33u) != (rop & 0x33u);
}
inline bool RopUsesPattern(BYTE rop) {
    return ((rop >> 4) & 0x0Fu) != (rop & 0x0Fu);
}
// The ternary operation of a binary one (R2_BLACK .. R2_WHITE).
BYTE Rop2ToRop3(ULONG rop2);
// d = rop(p, s, d) over n bytes of packed pixels, many bytes at a time.
void RopBytes(BYTE rop, const BYTE* p, const BYTE* s, BYTE* d, size_t n);

// d = fore(p, s, d) where the mask's bits are set, back(p, s, d) elsewhere,
// over n bytes, in one pass.
void RopBytesMasked(BYTE fore, BYTE back, const BYTE* m, const BYTE* p, const BYTE* s, BYTE* d,
                    size_t n);

// One row of a target, pixels left to right - 1 of row y, drawn with a
// ternary operation: the caller lays the row's source, pattern and mask
// (every bit of a pixel set where the mask chooses the foreground
// operation) out in the target's format with the Put functions or straight
// into the buffers, whose byte 0 is the target's byte of pixel left, or
// names rows already laid out so (UseSourceRow, UseMaskRow); Finish runs the
// operation on the target's row where it lies, leaving the other pixels of
// its first and last byte as they were.
class RopRow {
  public:
    explicit RopRow(const SURFOBJ* target);
    void Start(LONG y, LONG left, LONG right);
    BYTE* Source() { return buffer_.data(); }
    BYTE* Pattern() { return buffer_.data() + bytes_; }
    BYTE* Mask() { return buffer_.data() + 2 * bytes_; }
    size_t Bytes() const { return bytes_; }
    // The bit offset of pixel left in byte 0 (0 for whole-byte formats).
    size_t Phase() const { return static_cast<size_t>(x0Offset()) * static_cast<size_t>(bits_); }
    void PutSource(LONG x, ULONG v) { PutPixel(&sourceView_, x - x0_, 0, v); }
    void PutPattern(LONG x, ULONG v) { PutPixel(&patternView_, x - x0_, 0, v); }
    void PutMask(LONG x, bool fore) { PutPixel(&maskView_, x - x0_, 0, fore ? ~0u : 0u); }
    // The whole pattern row as one value (a solid brush).
    void FillPattern(ULONG v);
    // The row's source: the pixels of row sy of src from sx on, translated.
    void PutSourceRow(const SURFOBJ* src, LONG sx, LONG sy, XLATEOBJ* pxlo);
    // Source or mask bytes laid out as the buffers would hold them, read
    // where they lie until the next Start; never the target's own row.
    void UseSourceRow(const BYTE* bytes) { source_ = bytes; }
    void UseMaskRow(const BYTE* bytes) { mask_ = bytes; }
    void Finish(BYTE fore, BYTE back, bool masked);

  private:
    LONG x0Offset() const { return left_ - x0_; }
    const ULONG* IndexTable(XLATEOBJ* pxlo, int bits);
    const SURFOBJ* target_;
    int bits_;
    SURFOBJ sourceView_{}, patternView_{}, maskView_{};
    std::vector<BYTE> buffer_;
    const BYTE* source_ = nullptr;
    const BYTE* mask_ = nullptr;
    // The translation of every value of an indexed source format.
    std::vector<ULONG> table_;
    const XLATEOBJ* tableXlate_ = nullptr;
    int tableBits_ = 0;
    LONG y_ = 0, x0_ = 0, left_ = 0, right_ = 0;
    size_t first_ = 0, bytes_ = 0;
    BYTE head_ = 0xFF, tail_ = 0xFF;
};

// Painting spans (rows y from x0 to x1 - 1) with a brush and a mix, inside a
// clip.  The mix's low byte is the binary operation for the brush's
// foreground, its high byte the one for the background of a hatch brush (no
// high byte: the foreground's).  On a device surface the spans go as a mask to the driver's
// DrvBitBlt.
struct Span {
    LONG y, x0, x1;
};
bool PaintSpans(SURFOBJ* pso, const std::vector<Span>& spans, CLIPOBJ* pco, BRUSHOBJ* pbo,
                POINTL* pptlBrushOrg, MIX mix);

} // namespace zelp::platform::gdi
