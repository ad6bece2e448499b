// What the parts of the application drawing functions share: the objects
// behind their handles, the device contexts and the way a context draws
// through the graphics engine.
#pragma once

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/gdi_user.h"

#include <optional>
#include <string>
#include <vector>

namespace zelp::platform::gdi::user {

enum class Kind { Pen, Brush, Bitmap, Font, Palette, Region, Icon };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Kind kind;
    bool stock = false;
    int selections = 0; // device contexts it is selected into
};

// A bitmap: an engine bitmap and the palette that tells its pixel values.
struct Bitmap : Object {
    Bitmap() : Object(Kind::Bitmap) {}
    ~Bitmap() override;
    HBITMAP engine = nullptr;
    SURFOBJ* so = nullptr;
    int bits = 32;
    HPALETTE palette = nullptr; // owned unless it is the shared RGB palette
    bool ownPalette = false;
    std::vector<RGBQUAD> colors; // of an indexed bitmap
    bool dib = false;            // a DIB section (bottom-up rows in memory)
    LONG width() const { return so->sizlBitmap.cx; }
    LONG height() const { return so->sizlBitmap.cy; }
};

struct Brush : Object {
    Brush() : Object(Kind::Brush) {}
    ~Brush() override;
    UINT style = BS_SOLID;
    COLORREF color = 0;
    INT hatch = 0;
    Bitmap* pattern = nullptr; // a copy the brush owns
};

struct Pen : Object {
    Pen() : Object(Kind::Pen) {}
    INT style = PS_SOLID;
    INT width = 1;
    COLORREF color = 0;
};

struct Font : Object {
    Font() : Object(Kind::Font) {}
    LOGFONTW lf{};
};

struct Palette : Object {
    Palette() : Object(Kind::Palette) {}
    std::vector<PALETTEENTRY> entries;
};

// A region: the union of rectangles that do not overlap.
struct Region : Object {
    Region() : Object(Kind::Region) {}
    std::vector<RECTL> rects;
};

struct Icon : Object {
    Icon() : Object(Kind::Icon) {}
    ~Icon() override;
    bool isIcon = true;
    POINT hotspot{};
    Bitmap* mask = nullptr;  // AND mask (1 bit); for a mono icon twice the height
    Bitmap* color = nullptr; // XOR image, or null for a mono icon
    bool shared = false;
};

// The live objects; handles are their addresses.
Object* Find(const void* handle);
template <class T> T* As(const void* handle, Kind kind) {
    Object* o = Find(handle);
    return o != nullptr && o->kind == kind ? static_cast<T*>(o) : nullptr;
}
void* Register(std::unique_ptr<Object> object);
void Unregister(Object* object);

// The engine palette of 32-bit pixels 0x00RRGGBB that every colour surface
// of a window or compatible bitmap uses.
HPALETTE RgbPalette();
// A new bitmap of the given format (top-down rows for 32, 1 and compatible
// bitmaps); null when it cannot be made.  With pixels, the bitmap's rows
// are those bytes (stride bytes a row, in the order bottomUp says), which
// stay the caller's and must outlive it.
Bitmap* NewBitmap(LONG width, LONG height, int bits, const RGBQUAD* colors, size_t colorCount,
                  bool bottomUp, void* pixels = nullptr, LONG stride = 0);
ULONG FormatOf(int bits);

enum class DcKind { Memory, Window, Display };

struct DcState {
    Pen* pen = nullptr;
    Brush* brush = nullptr;
    Font* font = nullptr;
    Bitmap* bitmap = nullptr;
    Palette* palette = nullptr;
    COLORREF text = 0, bk = 0xFFFFFF, dcBrush = 0xFFFFFF, dcPen = 0;
    INT bkMode = OPAQUE, rop2 = R2_COPYPEN, fillMode = ALTERNATE, stretchMode = STRETCH_ANDSCANS;
    UINT align = 0;
    INT charExtra = 0;
    POINT pos{}, brushOrg{}, viewportOrg{}, windowOrg{};
    bool hasClip = false;
    std::vector<RECTL> clip; // device coordinates
};

// A path in device coordinates while it is recorded and after EndPath.
struct PathFigure {
    std::vector<POINT> points;
    bool closed = false;
};
struct DcPath {
    bool open = false, done = false;
    std::vector<PathFigure> figures;
};

struct Dc {
    DcKind kind = DcKind::Memory;
    HWND window = nullptr;
    POINT origin{}; // device offset of the window's client area
    RECT visible{}; // device rectangle drawing may reach (window DCs)
    DcState st;
    std::vector<DcState> saved;
    DcPath path;
    Bitmap* defaultBitmap = nullptr; // a memory context's own 1x1 bitmap
};
Dc* DcOf(HDC dc);
// Selects an object into a slot of a context's state, counting the
// contexts it is selected into.
void Select(Object*& slot, Object* next);
template <class T> void SelectInto(T*& slot, T* next) {
    Object* s = slot;
    Select(s, next);
    slot = next;
}

// The surface a context draws on (null for a memory context without one).
SURFOBJ* Target(Dc* dc);
// The rectangles drawing may reach, device coordinates (the surface, the
// window's visible part, the clip region).
std::vector<RECTL> ClipArea(Dc* dc);
// A clip object of those rectangles (delete with EngDeleteClip).
CLIPOBJ* MakeClip(Dc* dc);
POINT ToDevice(Dc* dc, LONG x, LONG y);
// A colour as a pixel value of the context's surface.
ULONG PixelOf(Dc* dc, COLORREF color);
COLORREF ColorOfPixel(Dc* dc, ULONG value);
// A brush realized for the context's surface (delete with GdiDeleteBrush);
// null for the null brush.
BRUSHOBJ* RealizeBrush(Dc* dc, Brush* brush);
BRUSHOBJ* SolidBrush(Dc* dc, COLORREF color);
// Paints device spans with a brush and the context's binary raster operation.
bool Paint(Dc* dc, const std::vector<Span>& spans, BRUSHOBJ* brush, ULONG rop2);
// Spans of a device rectangle.
void RectSpans(const RECTL& r, std::vector<Span>& out);
// The rectangles both lists cover (regions and clips).
std::vector<RECTL> IntersectRects(const std::vector<RECTL>& a, const std::vector<RECTL>& b);
// A rectangle of two corners, left above right below.
RECTL Normal(LONG l, LONG t, LONG r, LONG b);

// The pixels of a PNG file, 4 bytes each (blue, green, red, alpha) top row
// first; a picture wider or higher than maxSide is refused unread.
bool ReadPngPixels(const BYTE* data, size_t size, LONG maxSide, LONG& width, LONG& height,
                   std::vector<BYTE>& bgra, std::string* why);
// A logical font of a face, height and weight.
HFONT MakeFont(const char16_t* face, LONG height, LONG weight);

// The window layer's side: the backing surface of a window's top-level
// window, the offset of its client area there and the part of it drawing
// may reach.  False when the window has no surface.
bool WindowSurface(HWND window, SURFOBJ*& so, POINT& origin, RECT& visible);
// The display's surface (a machine-sized bitmap made on first use).
SURFOBJ* DisplaySurface();
// Whether the display is palette-based (a machine fact).
bool PaletteDisplay();
// The colour a palette display shows for a colour (the nearest of the
// static colours and the realized palette).
COLORREF DisplayNearest(COLORREF color);
void RealizeOnDisplay(const Palette& palette);

} // namespace zelp::platform::gdi::user
