// Device contexts and what their state holds: the table of the objects
// behind handles, the stock objects, selecting objects into a context, and
// how a context reaches its surface, clip and colours.
#include "platform/gdi/gdi_user_internal.h"
#include "platform/kernel/arith.h"

#include "platform/kernel/machine.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>
#include <utility>

namespace zelp::platform::gdi::user {
namespace {

// Keeps the tables of live objects and contexts and carries out everything that reads or changes a
// context's state. A handle is the address of its object, and Find and DcOf accept it only if that
// address is in the matching table. Selecting raises a count on the object and deselecting lowers
// it, and DeleteObject relies on that count. For drawing, Target finds the surface, ClipArea and
// ToDevice work in its coordinates, and PixelOf and RealizeBrush turn colours and brushes into its
// format. The one mutex behind the tables is recursive because functions holding it call others
// that take it again.
std::recursive_mutex& Lock() {
    static std::recursive_mutex m;
    return m;
}
// The tables live as long as the process (objects may be used until it ends).
std::unordered_set<Object*>& Live() {
    static auto* live = new std::unordered_set<Object*>;
    return *live;
}
// Contexts have a table of their own, so an object's handle is never accepted as a context, nor a
// context's as an object.
std::unordered_set<Dc*>& Dcs() {
    static auto* dcs = new std::unordered_set<Dc*>;
    return *dcs;
}

// The stock objects, made once and never deleted.
Object* Stock(INT index) {
    // The table is built on the first call. Slots that no line below fills stay null, so
    // GetStockObject answers null for them as it does for an index outside 0 to 19.
    static std::vector<Object*> table = [] {
        std::vector<Object*> t(20, nullptr);
        auto brush = [&](INT i, UINT style, COLORREF c) {
            auto b = std::make_unique<Brush>();
            b->style = style, b->color = c, b->stock = true;
            t[i] = static_cast<Object*>(Register(std::move(b)));
        };
        brush(WHITE_BRUSH, BS_SOLID, RGB(255, 255, 255));
        brush(LTGRAY_BRUSH, BS_SOLID, RGB(192, 192, 192));
        brush(GRAY_BRUSH, BS_SOLID, RGB(128, 128, 128));
        brush(DKGRAY_BRUSH, BS_SOLID, RGB(64, 64, 64));
        brush(BLACK_BRUSH, BS_SOLID, 0);
        brush(NULL_BRUSH, BS_NULL, 0);
        brush(DC_BRUSH, BS_SOLID, 0xFFFFFFFFu); // the context's DC brush colour
        auto pen = [&](INT i, INT style, COLORREF c) {
            auto p = std::make_unique<Pen>();
            p->style = style, p->color = c, p->stock = true;
            t[i] = static_cast<Object*>(Register(std::move(p)));
        };
        pen(WHITE_PEN, PS_SOLID, RGB(255, 255, 255));
        pen(BLACK_PEN, PS_SOLID, 0);
        pen(NULL_PEN, PS_NULL, 0);
        // The same marker as the DC brush: PenColor swaps it for the context's DC pen colour when
        // a line is drawn.
        pen(DC_PEN, PS_SOLID, 0xFFFFFFFFu);
        auto font = [&](INT i, const char16_t* face, LONG height, BYTE pitch) {
            auto f = std::make_unique<Font>();
            // A positive height asks for the height of the character cell, a negative one for that
            // of the characters themselves.
            f->lf.lfHeight = height, f->lf.lfWeight = FW_NORMAL, f->lf.lfPitchAndFamily = pitch;
            std::u16string_view name(face);
            std::copy(name.begin(), name.end(), f->lf.lfFaceName);
            f->stock = true;
            t[i] = static_cast<Object*>(Register(std::move(f)));
        };
        font(SYSTEM_FONT, u"Arial", 16, VARIABLE_PITCH | FF_SWISS);
        font(DEFAULT_GUI_FONT, u"MS Shell Dlg", -11, VARIABLE_PITCH | FF_SWISS);
        font(ANSI_VAR_FONT, u"MS Sans Serif", -11, VARIABLE_PITCH | FF_SWISS);
        font(ANSI_FIXED_FONT, u"Courier New", -13, FIXED_PITCH | FF_MODERN);
        font(OEM_FIXED_FONT, u"Courier New", -13, FIXED_PITCH | FF_MODERN);
        font(SYSTEM_FIXED_FONT, u"Courier New", -13, FIXED_PITCH | FF_MODERN);
        font(DEVICE_DEFAULT_FONT, u"Arial", 16, VARIABLE_PITCH | FF_SWISS);
        auto pal = std::make_unique<Palette>();
        static const COLORREF kStatic[20] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000,
                                             0x800080, 0x808000, 0xC0C0C0, 0xC0DCC0, 0xF0CAA6,
                                             0xF0FBFF, 0xA4A0A0, 0x808080, 0x0000FF, 0x00FF00,
                                             0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
        // A COLORREF keeps red in its lowest byte, so the fields are taken apart with the macros
        // rather than copied as they are.
        for (COLORREF c : kStatic)
            pal->entries.push_back({GetRValue(c), GetGValue(c), GetBValue(c), 0});
        pal->stock = true;
        t[DEFAULT_PALETTE] = static_cast<Object*>(Register(std::move(pal)));
        return t;
    }();
    return index >= 0 && index < static_cast<INT>(table.size()) ? table[index] : nullptr;
}

// The bitmap slot is left alone, since only memory contexts have one; CreateCompatibleDC fills it
// afterwards.
void InitState(DcState& st) {
    SelectInto(st.pen, static_cast<Pen*>(Stock(BLACK_PEN)));
    SelectInto(st.brush, static_cast<Brush*>(Stock(WHITE_BRUSH)));
    SelectInto(st.font, static_cast<Font*>(Stock(SYSTEM_FONT)));
    SelectInto(st.palette, static_cast<Palette*>(Stock(DEFAULT_PALETTE)));
}
// Gives back the count this state holds on each of its objects. Nothing is deleted, so the objects
// stay valid for their owners. It has to run before a state is dropped, or its objects would count
// as selected for good and DeleteObject would keep refusing them.
void ReleaseState(DcState& st) {
    SelectInto(st.pen, static_cast<Pen*>(nullptr));
    SelectInto(st.brush, static_cast<Brush*>(nullptr));
    SelectInto(st.font, static_cast<Font*>(nullptr));
    SelectInto(st.bitmap, static_cast<Bitmap*>(nullptr));
    SelectInto(st.palette, static_cast<Palette*>(nullptr));
}
// Makes a second state that holds its own counts on the same objects. The local copy is taken and
// counted before the target is released, so the source's values are still intact even if both are
// the same state.
void CopyState(DcState& to, const DcState& from) {
    DcState copy = from;
    for (Object* o : {static_cast<Object*>(copy.pen), static_cast<Object*>(copy.brush),
                      static_cast<Object*>(copy.font), static_cast<Object*>(copy.bitmap),
                      static_cast<Object*>(copy.palette)}) {
        if (o != nullptr)
            ++o->selections;
    }
    ReleaseState(to);
    to = std::move(copy);
}

// Takes over the context and gives it the default objects before it enters the table, so a handle
// that DcOf accepts already has a pen, brush, font and palette.
HDC NewDc(std::unique_ptr<Dc> dc) {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    Dc* raw = dc.release();
    InitState(raw->st);
    Dcs().insert(raw);
    return reinterpret_cast<HDC>(raw);
}

// A field of a context's state set (when the value is valid) or read; the
// old value answers, fail for a bad context or value.
template <class T> T SetField(HDC dc, T DcState::*field, T value, bool valid, T fail) {
    Dc* d = DcOf(dc);
    // An invalid value leaves the field as it was and answers fail, just like a bad context; only
    // the latter sets the last error, through DcOf.
    return d != nullptr && valid ? std::exchange(d->st.*field, value) : fail;
}
template <class T> T GetField(HDC dc, T DcState::*field, T fail) {
    Dc* d = DcOf(dc);
    return d != nullptr ? d->st.*field : fail;
}
BOOL SetPoint(HDC dc, POINT DcState::*field, POINT value, POINT* old) {
    Dc* d = DcOf(dc);
    if (d == nullptr)
        return FALSE;
    // The old point is stored before the field changes. Passing null for it is allowed when the
    // caller doesn't need it.
    if (old != nullptr)
        *old = d->st.*field;
    d->st.*field = value;
    return TRUE;
}
BOOL GetPoint(HDC dc, POINT DcState::*field, POINT* out) {
    Dc* d = DcOf(dc);
    if (d == nullptr || out == nullptr)
        return FALSE;
    *out = d->st.*field;
    return TRUE;
}

} // namespace

// Moves one selection count from the old object to the new one. Selecting the object already in
// the slot lowers and raises the same count and so changes nothing. An object whose count falls to
// zero isn't deleted here.
void Select(Object*& slot, Object* next) {
    if (slot != nullptr)
        --slot->selections;
    slot = next;
    if (next != nullptr)
        ++next->selections;
}

Bitmap::~Bitmap() {
    if (engine != nullptr)
        EngDeleteSurface(reinterpret_cast<HSURF>(engine));
    // A bitmap may use a palette it doesn't own, which must outlive it, so only an owned one is
    // deleted.
    if (ownPalette && palette != nullptr)
        EngDeletePalette(palette);
}
// Usually runs from within Unregister, which already holds the lock, so the nested Unregister for
// the pattern depends on the mutex being recursive.
Brush::~Brush() {
    if (pattern != nullptr)
        Unregister(pattern);
}
Icon::~Icon() {
    if (mask != nullptr)
        Unregister(mask);
    if (color != nullptr)
        Unregister(color);
}

// Looks the address up without reading through it, so a stale or made-up handle gives null instead
// of a bad access. The lock ends with this call: code that needs the object to stay alive across
// several steps, such as SelectObject, takes the lock itself first.
Object* Find(const void* handle) {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    auto it = Live().find(static_cast<Object*>(const_cast<void*>(handle)));
    return it == Live().end() ? nullptr : *it;
}
// Takes ownership and returns the address as an Object*, the same form Find looks up. The object
// then lives until Unregister.
void* Register(std::unique_ptr<Object> object) {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    Object* raw = object.release();
    Live().insert(raw);
    return raw;
}
void Unregister(Object* object) {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    // The entry goes first and the object second. An address no longer in the table is ignored, so
    // a second call for the same object doesn't delete twice, and the destructor may itself call
    // Unregister for the parts it owns.
    if (Live().erase(object) != 0)
        delete object;
}

HPALETTE RgbPalette() {
    // Made once and shared by everything that isn't a bitmap in a memory context, so callers
    // mustn't delete it.
    static HPALETTE pal = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    return pal;
}

// Checks a context handle the way Find checks an object's, and also sets the last error, so
// callers can simply return their failure value.
Dc* DcOf(HDC dc) {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    auto it = Dcs().find(reinterpret_cast<Dc*>(dc));
    if (it == Dcs().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return *it;
}

// Finds the surface a context draws on. Null means there is nothing to draw on: no context, no
// bitmap selected, or a window without a surface.
SURFOBJ* Target(Dc* dc) {
    if (dc == nullptr)
        return nullptr;
    switch (dc->kind) {
    case DcKind::Memory:
        return dc->st.bitmap != nullptr ? dc->st.bitmap->so : nullptr;
    case DcKind::Window: {
        SURFOBJ* so = nullptr;
        POINT origin{};
        RECT visible{};
        if (!WindowSurface(dc->window, so, origin, visible))
            return nullptr;
        // Origin and visible area are fetched anew on each call because a window can move or be
        // covered between two drawing calls. Code that reads either field must call Target first.
        dc->origin = origin, dc->visible = visible;
        return so;
    }
    default:
        return DisplaySurface();
    }
}

// Returns the drawable area as rectangles in surface coordinates: the whole surface, cut to the
// window's visible part and then to the application's clip. On an 800 by 600 surface, a visible
// part {100, 100, 500, 400} and a clip {0, 0, 200, 200} leave {100, 100, 200, 200}.
std::vector<RECTL> ClipArea(Dc* dc) {
    SURFOBJ* so = Target(dc);
    if (so == nullptr)
        return {};
    std::vector<RECTL> area{{0, 0, so->sizlBitmap.cx, so->sizlBitmap.cy}};
    if (dc->kind == DcKind::Window)
        area = IntersectRects(area, {dc->visible});
    // The flag tells a context without a clip, which may draw everywhere, from one whose clip is
    // empty and lets nothing through.
    if (dc->st.hasClip)
        area = IntersectRects(area, dc->st.clip);
    return area;
}

// The caller owns the clip and frees it with EngDeleteClip. It is a snapshot of the area at this
// moment, so it is made for one drawing call and not kept.
CLIPOBJ* MakeClip(Dc* dc) {
    std::vector<RECTL> area = ClipArea(dc);
    return GdiCreateClip(area.data(), static_cast<ULONG>(area.size()));
}

POINT ToDevice(Dc* dc, LONG x, LONG y) {
    if (dc->kind == DcKind::Window)
        Target(dc); // the window's place in its surface, as it is now
    // Logical units are pixels, so the mapping only shifts. With a window origin of 10, a viewport
    // origin of 5 and a window placed at 100 in its surface, x = 30 becomes 30 - 10 + 5 + 100 =
    // 125.
    return {x - dc->st.windowOrg.x + dc->st.viewportOrg.x + dc->origin.x,
            y - dc->st.windowOrg.y + dc->st.viewportOrg.y + dc->origin.y};
}

// Turns a colour into the pixel value of the context's surface. Without a surface the answer is 0.
ULONG PixelOf(Dc* dc, COLORREF color) {
    SURFOBJ* so = Target(dc);
    Rgb rgb{GetRValue(color), GetGValue(color), GetBValue(color)};
    // On a palette display the colour is first replaced by the nearest one the display can show,
    // and that one is encoded.
    if (dc->kind != DcKind::Memory && PaletteDisplay()) {
        COLORREF n = DisplayNearest(color);
        rgb = {GetRValue(n), GetGValue(n), GetBValue(n)};
    }
    if (so == nullptr)
        return 0;
    Bitmap* bm = dc->kind == DcKind::Memory ? dc->st.bitmap : nullptr;
    // A monochrome bitmap without a colour table has no colours to compare with. The background
    // colour becomes 1, and others go by brightness: with a white background, pure red gives 255 *
    // 30 / 100 = 76 and so 0, pure yellow gives 226 and so 1. The mask is needed because
    // SetBkColor stores the colour as given.
    if (bm != nullptr && bm->bits == 1 && bm->colors.empty())
        return RGB(rgb.r, rgb.g, rgb.b) == (dc->st.bk & 0xFFFFFF)    ? 1u
               : (rgb.r * 30 + rgb.g * 59 + rgb.b * 11) / 100 >= 128 ? 1u
                                                                     : 0u;
    gdi::Palette* pal = PaletteOf(bm != nullptr ? bm->palette : RgbPalette());
    return pal != nullptr ? PaletteEncode(*pal, rgb) : 0;
}

// The way back from PixelOf, using the same choice of palette: that of the selected bitmap in a
// memory context, the shared RGB one otherwise.
COLORREF ColorOfPixel(Dc* dc, ULONG value) {
    Bitmap* bm = dc->kind == DcKind::Memory ? dc->st.bitmap : nullptr;
    gdi::Palette* pal = PaletteOf(bm != nullptr ? bm->palette : RgbPalette());
    if (pal == nullptr)
        return CLR_INVALID;
    Rgb c = PaletteDecode(*pal, value);
    return RGB(c.r, c.g, c.b);
}

// The brush carries both the pixel value for this surface and the plain colour. The caller frees
// it with GdiDeleteBrush.
BRUSHOBJ* SolidBrush(Dc* dc, COLORREF color) {
    return GdiCreateSolidBrush(PixelOf(dc, color), color & 0xFFFFFF);
}

// Turns an application brush into one the engine can paint with on this context's surface. The
// result depends on the context's present colours and surface, so it is made for each drawing call
// and freed by the caller with GdiDeleteBrush. Null comes back for a missing brush and for the
// null brush, which paints nothing.
BRUSHOBJ* RealizeBrush(Dc* dc, Brush* brush) {
    if (brush == nullptr || brush->style == BS_NULL)
        return nullptr;
    SURFOBJ* so = Target(dc);
    if (brush->style == BS_HATCHED && so != nullptr) {
        COLORREF back = dc->st.bkMode == OPAQUE ? dc->st.bk : dc->st.bk;
        return GdiCreateHatchBrush(static_cast<ULONG>(brush->hatch), PixelOf(dc, brush->color),
                                   PixelOf(dc, back), so);
    }
    if ((brush->style == BS_PATTERN || brush->style == BS_DIBPATTERNPT) &&
        brush->pattern != nullptr && so != nullptr) {
        Bitmap* bm = dc->kind == DcKind::Memory ? dc->st.bitmap : nullptr;
        HPALETTE srcPal = brush->pattern->palette, tempPal = nullptr;
        // A monochrome pattern without colours takes them from the context: 0 bits show the text
        // colour and 1 bits the background colour. They are read now, so the same brush can look
        // different after SetTextColor or SetBkColor.
        if (brush->pattern->bits == 1 && brush->pattern->colors.empty()) {
            ULONG two[2] = {dc->st.text & 0xFFFFFF, dc->st.bk & 0xFFFFFF};
            srcPal = tempPal = EngCreatePalette(PAL_INDEXED, 2, two, 0, 0, 0);
        }
        XLATEOBJ* xlo = GdiCreateXlate(srcPal, bm != nullptr ? bm->palette : RgbPalette());
        BRUSHOBJ* b = GdiCreatePatternBrush(brush->pattern->so, xlo, so);
        // The translation and the two-colour palette serve only to build the brush, so both are
        // released before it is returned.
        GdiDeleteXlate(xlo);
        if (tempPal != nullptr)
            EngDeletePalette(tempPal);
        return b;
    }
    // The marker is resolved at drawing time, so SetDCBrushColor takes effect without selecting
    // the brush again.
    COLORREF c = brush->color == 0xFFFFFFFFu ? dc->st.dcBrush : brush->color;
    return SolidBrush(dc, c);
}

// One span for each row, with the right and bottom edges left out: {2, 5, 6, 7} gives rows 5 and
// 6, each covering x from 2 to 5. A bottom at or above the top adds nothing.
void RectSpans(const RECTL& r, std::vector<Span>& out) {
    for (LONG y = r.top; y < r.bottom; ++y)
        out.push_back({y, r.left, r.right});
}

// Paints spans given in surface coordinates through the context's current clip. The brush stays
// the caller's to free, and a null brush simply answers false.
bool Paint(Dc* dc, const std::vector<Span>& spans, BRUSHOBJ* brush, ULONG rop2) {
    SURFOBJ* so = Target(dc);
    if (so == nullptr || brush == nullptr)
        return false;
    CLIPOBJ* clip = MakeClip(dc);
    // The brush origin fixes where hatches and patterns start, so neighbouring fills line up.
    POINTL org{dc->st.brushOrg.x, dc->st.brushOrg.y};
    bool ok = PaintSpans(so, spans, clip, brush, &org, rop2);
    EngDeleteClip(clip);
    return ok;
}

// Exposed to the window layer: a window's device context.
HDC NewWindowDc(HWND window) {
    auto dc = std::make_unique<Dc>();
    dc->kind = DcKind::Window;
    dc->window = window;
    return NewDc(std::move(dc));
}

COLORREF DisplayNearest(COLORREF color);

} // namespace zelp::platform::gdi::user

using namespace zelp::platform::gdi::user;

namespace zelp::platform {

SURFOBJ* GdiSurfaceOfDc(HDC dc) {
    // A bad handle makes DcOf return null, which Target accepts and passes on as null.
    return Target(DcOf(dc));
}

SURFOBJ* GdiSurfaceOfBitmap(HBITMAP bitmap) {
    Bitmap* bm = As<Bitmap>(bitmap, Kind::Bitmap);
    return bm != nullptr ? bm->so : nullptr;
}

} // namespace zelp::platform

extern "C" {

HDC CreateDCW(LPCWSTR driver, LPCWSTR /*device*/, LPCWSTR /*output*/, const void* /*mode*/) {
    std::u16string name = driver != nullptr ? std::u16string(driver) : std::u16string();
    // Only the letters a to z are raised, which is enough for the comparison to ignore case. A
    // null driver has become an empty name and is refused below.
    for (char16_t& c : name)
        c = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    if (name != u"DISPLAY") {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto dc = std::make_unique<Dc>();
    dc->kind = DcKind::Display;
    return NewDc(std::move(dc));
}

HDC CreateCompatibleDC(HDC other) {
    // The other context is only checked for being valid; nothing is taken from it. Null is
    // accepted.
    if (other != nullptr && DcOf(other) == nullptr)
        return nullptr;
    auto dc = std::make_unique<Dc>();
    dc->kind = DcKind::Memory;
    // A new memory context starts with a one by one monochrome bitmap, so it has a surface before
    // the application selects its own. The context owns this bitmap and DeleteDC removes it.
    Bitmap* one = NewBitmap(1, 1, 1, nullptr, 0, false);
    if (one == nullptr)
        return nullptr;
    dc->defaultBitmap = one;
    HDC handle = NewDc(std::move(dc));
    // Ownership has passed to the table, so the context is fetched again through its handle. The
    // bitmap is selected only now because NewDc leaves that slot empty.
    Dc* d = DcOf(handle);
    SelectInto(d->st.bitmap, one);
    return handle;
}

BOOL DeleteDC(HDC dc) {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    Dc* d = DcOf(dc);
    if (d == nullptr)
        return FALSE;
    // All states, the current and the saved ones, let go of their objects before the default
    // bitmap is unregistered. The other way round, lowering its count would write to a deleted
    // bitmap.
    ReleaseState(d->st);
    for (DcState& s : d->saved)
        ReleaseState(s);
    if (d->defaultBitmap != nullptr)
        Unregister(d->defaultBitmap);
    Dcs().erase(d);
    delete d;
    return TRUE;
}

INT SaveDC(HDC dc) {
    Dc* d = DcOf(dc);
    if (d == nullptr)
        return 0;
    d->saved.emplace_back();
    // The saved state holds its own counts, so an object that is deselected later still can't be
    // deleted while a saved level refers to it. A path is kept outside the state and isn't saved.
    CopyState(d->saved.back(), d->st);
    // The depth after saving is the level RestoreDC expects, so the first save answers 1 and 0 is
    // free to mean failure.
    return static_cast<INT>(d->saved.size());
}

BOOL RestoreDC(HDC dc, INT saved) {
    Dc* d = DcOf(dc);
    if (d == nullptr)
        return FALSE;
    INT n = static_cast<INT>(d->saved.size());
    // A negative number counts back from the latest save: with three saved, -1 is level 3 and -3
    // is level 1. A positive one names the level itself, and 0 fails the check below.
    INT level = saved < 0 ? n + saved + 1 : saved;
    if (level < 1 || level > n)
        return FALSE;
    // The state is copied out before its level is removed. All later levels go with it: restoring
    // level 2 of 3 drops 3 and 2 and keeps 1.
    CopyState(d->st, d->saved[level - 1]);
    while (static_cast<INT>(d->saved.size()) >= level) {
        ReleaseState(d->saved.back());
        d->saved.pop_back();
    }
    return TRUE;
}

INT GetDeviceCaps(HDC dc, INT index) {
    Dc* d = DcOf(dc);
    if (d == nullptr)
        return 0;
    SURFOBJ* so = Target(d);
    bool palette = d->kind != DcKind::Memory && PaletteDisplay();
    // A context without a surface reports 32 bits; a palette display reports 8 whatever its
    // surface's format is.
    int bits = palette ? 8 : so != nullptr ? GdiFormatBits(so->iBitmapFormat) : 32;
    // Every context measures as the display, whose size is a machine fact.
    const INT screenWidth = static_cast<INT>(zelp::platform::Facts().screenWidth);
    const INT screenHeight = static_cast<INT>(zelp::platform::Facts().screenHeight);
    switch (index) {
    case HORZRES:
        return screenWidth;
    case VERTRES:
        return screenHeight;
    case HORZSIZE:
        // Millimetres at 96 pixels to the inch, since 25.4 / 96 equals 254 / 960: a width of 1920
        // gives 508.
        return MulDiv(screenWidth, 254, 960);
    case VERTSIZE:
        return MulDiv(screenHeight, 254, 960);
    case BITSPIXEL:
        return bits;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return bits <= 8 ? 20 : -1;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case RASTERCAPS:
        return RC_BITBLT | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB | (palette ? RC_PALETTE : 0);
    case SIZEPALETTE:
        return palette ? 256 : 0;
    case NUMRESERVED:
        return palette ? 20 : 0;
    case COLORRES:
        return palette ? 18 : 24;
    default:
        return 0;
    }
}

// Puts an object into the slot for its kind and returns the one it replaces, so the caller can
// select that again later. The lock is held throughout so that the object can't be deleted between
// finding and counting it. Palettes fall to the default case and are refused; they go through
// SelectPalette.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    Dc* d = DcOf(dc);
    Object* o = Find(object);
    if (d == nullptr || o == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    switch (o->kind) {
    case Kind::Pen: {
        Pen* old = d->st.pen;
        SelectInto(d->st.pen, static_cast<Pen*>(o));
        // A Pen pointer is returned directly as a handle. This works only while the Object base
        // sits at the start of each derived type, because Find compares Object addresses.
        return old;
    }
    case Kind::Brush: {
        Brush* old = d->st.brush;
        SelectInto(d->st.brush, static_cast<Brush*>(o));
        return old;
    }
    case Kind::Font: {
        Font* old = d->st.font;
        SelectInto(d->st.font, static_cast<Font*>(o));
        return old;
    }
    case Kind::Bitmap: {
        auto* bm = static_cast<Bitmap*>(o);
        // A bitmap lives in one memory context at a time.
        if (d->kind != DcKind::Memory || (bm->selections > 0 && d->st.bitmap != bm))
            return nullptr;
        // Selecting the bitmap the context already holds passes the check above, and the same
        // handle comes back as the old one.
        Bitmap* old = d->st.bitmap;
        SelectInto(d->st.bitmap, bm);
        return old;
    }
    case Kind::Region: {
        // A region becomes the clip and isn't kept in a slot, so the answer is the result code of
        // SelectClipRgn and not an earlier handle.
        INT r = SelectClipRgn(dc, static_cast<HRGN>(object));
        return reinterpret_cast<HGDIOBJ>(static_cast<LONG_PTR>(r));
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
    Dc* d = DcOf(dc);
    if (d == nullptr)
        return nullptr;
    switch (type) {
    case OBJ_PEN:
        return d->st.pen;
    case OBJ_BRUSH:
        return d->st.brush;
    case OBJ_FONT:
        return d->st.font;
    case OBJ_BITMAP:
        return d->st.bitmap;
    case OBJ_PAL:
        return d->st.palette;
    default:
        return nullptr;
    }
}

// Deletes an object that nobody has selected. Icons are refused here, and a stock object answers
// TRUE but stays, even while it is selected, because that check comes first.
BOOL DeleteObject(HGDIOBJ object) {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    Object* o = Find(object);
    if (o == nullptr || o->kind == Kind::Icon)
        return FALSE;
    if (o->stock)
        return TRUE;
    if (o->selections > 0) // still selected: Windows refuses too
        return FALSE;
    Unregister(o);
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ object) {
    // Contexts are looked for first, in their own table; other handles go on to the object table.
    // Icons and unknown handles answer 0.
    if (Dc* d = (object != nullptr ? DcOf(static_cast<HDC>(object)) : nullptr))
        return d->kind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
    Object* o = Find(object);
    if (o == nullptr)
        return 0;
    switch (o->kind) {
    case Kind::Pen:
        return OBJ_PEN;
    case Kind::Brush:
        return OBJ_BRUSH;
    case Kind::Bitmap:
        return OBJ_BITMAP;
    case Kind::Font:
        return OBJ_FONT;
    case Kind::Palette:
        return OBJ_PAL;
    case Kind::Region:
        return OBJ_REGION;
    default:
        return 0;
    }
}

INT GetObjectW(HGDIOBJ object, INT size, LPVOID out) {
    Object* o = Find(object);
    if (o == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // Shared ending for each kind: a null buffer asks for the size needed, and a buffer too small
    // gets nothing rather than a part.
    auto give = [&](const void* data, INT n) -> INT {
        if (out == nullptr)
            return n;
        if (size < n)
            return 0;
        std::memcpy(out, data, static_cast<size_t>(n));
        return n;
    };
    switch (o->kind) {
    case Kind::Bitmap: {
        auto* bm = static_cast<Bitmap*>(o);
        DIBSECTION ds{};
        ds.dsBm.bmWidth = bm->width(), ds.dsBm.bmHeight = bm->height();
        ds.dsBm.bmPlanes = 1, ds.dsBm.bmBitsPixel = static_cast<WORD>(bm->bits);
        // A DIB reports the size of its real row step, which may be negative in the surface. Other
        // bitmaps report rows rounded up to 16 bits: 17 pixels at 1 bit give (17 + 15) / 16 = 2
        // words, or 4 bytes.
        ds.dsBm.bmWidthBytes =
            bm->dib ? std::abs(bm->so->lDelta) : ((bm->width() * bm->bits + 15) / 16) * 2;
        if (bm->dib) {
            ds.dsBm.bmBits = bm->so->pvBits;
            ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
            ds.dsBmih.biWidth = bm->width(), ds.dsBmih.biHeight = bm->height();
            ds.dsBmih.biPlanes = 1, ds.dsBmih.biBitCount = static_cast<WORD>(bm->bits);
            ds.dsBmih.biSizeImage = static_cast<DWORD>(bm->so->cjBits);
            ds.dsBmih.biClrUsed = static_cast<DWORD>(bm->colors.size());
            // Only a caller whose size has room for the full DIBSECTION gets it; a smaller one
            // gets the plain BITMAP part. This also decides which size is reported for a null
            // buffer.
            if (size >= static_cast<INT>(sizeof(DIBSECTION)))
                return give(&ds, sizeof(DIBSECTION));
        }
        return give(&ds.dsBm, sizeof(BITMAP));
    }
    case Kind::Brush: {
        auto* b = static_cast<Brush*>(o);
        LOGBRUSH lb{b->style, b->color, static_cast<ULONG_PTR>(b->hatch)};
        return give(&lb, sizeof lb);
    }
    case Kind::Pen: {
        auto* p = static_cast<Pen*>(o);
        // LOGPEN holds the width as a point, of which only x counts.
        LOGPEN lp{static_cast<UINT>(p->style), {p->width, 0}, p->color};
        return give(&lp, sizeof lp);
    }
    case Kind::Font:
        return give(&static_cast<Font*>(o)->lf, sizeof(LOGFONTW));
    case Kind::Palette: {
        // For a palette the answer is just the number of entries; GetPaletteEntries reads the
        // colours.
        WORD n = static_cast<WORD>(static_cast<Palette*>(o)->entries.size());
        return give(&n, sizeof n);
    }
    default:
        return 0;
    }
}

HGDIOBJ GetStockObject(INT index) {
    return Stock(index);
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
    // The colour is stored with its upper byte, so code that compares or uses it later masks it to
    // 24 bits.
    return SetField(dc, &DcState::text, color, true, CLR_INVALID);
}
COLORREF GetTextColor(HDC dc) {
    return GetField(dc, &DcState::text, CLR_INVALID);
}
COLORREF SetBkColor(HDC dc, COLORREF color) {
    return SetField(dc, &DcState::bk, color, true, CLR_INVALID);
}
COLORREF GetBkColor(HDC dc) {
    return GetField(dc, &DcState::bk, CLR_INVALID);
}
INT SetBkMode(HDC dc, INT mode) {
    // Zero isn't a valid mode, so it can stand for failure next to the old value. The same holds
    // for the raster operation, fill and stretch modes below.
    return SetField(dc, &DcState::bkMode, mode, mode == TRANSPARENT || mode == OPAQUE, 0);
}
INT GetBkMode(HDC dc) {
    return GetField(dc, &DcState::bkMode, 0);
}
INT SetROP2(HDC dc, INT rop2) {
    return SetField(dc, &DcState::rop2, rop2,
                    rop2 >= static_cast<INT>(R2_BLACK) && rop2 <= static_cast<INT>(R2_WHITE), 0);
}
INT GetROP2(HDC dc) {
    return GetField(dc, &DcState::rop2, 0);
}
UINT SetTextAlign(HDC dc, UINT align) {
    return SetField(dc, &DcState::align, align, true, GDI_ERROR);
}
UINT GetTextAlign(HDC dc) {
    return GetField(dc, &DcState::align, GDI_ERROR);
}
INT SetPolyFillMode(HDC dc, INT mode) {
    return SetField(dc, &DcState::fillMode, mode, mode == ALTERNATE || mode == WINDING, 0);
}
INT SetStretchBltMode(HDC dc, INT mode) {
    return SetField(dc, &DcState::stretchMode, mode,
                    mode >= STRETCH_ANDSCANS && mode <= STRETCH_HALFTONE, 0);
}
COLORREF SetDCBrushColor(HDC dc, COLORREF color) {
    return SetField(dc, &DcState::dcBrush, color, true, CLR_INVALID);
}
COLORREF SetDCPenColor(HDC dc, COLORREF color) {
    return SetField(dc, &DcState::dcPen, color, true, CLR_INVALID);
}
BOOL SetBrushOrgEx(HDC dc, INT x, INT y, POINT* old) {
    return SetPoint(dc, &DcState::brushOrg, {x, y}, old);
}
BOOL SetViewportOrgEx(HDC dc, INT x, INT y, POINT* old) {
    return SetPoint(dc, &DcState::viewportOrg, {x, y}, old);
}
BOOL GetViewportOrgEx(HDC dc, POINT* point) {
    return GetPoint(dc, &DcState::viewportOrg, point);
}
BOOL OffsetViewportOrgEx(HDC dc, INT dx, INT dy, POINT* old) {
    POINT now{};
    // Reads the origin first and then sets the sum, so calls add up: an origin of 5 moved by 3
    // becomes 8, and old receives 5.
    return GetViewportOrgEx(dc, &now) &&
           SetPoint(dc, &DcState::viewportOrg, {now.x + dx, now.y + dy}, old);
}
BOOL SetWindowOrgEx(HDC dc, INT x, INT y, POINT* old) {
    return SetPoint(dc, &DcState::windowOrg, {x, y}, old);
}
BOOL MoveToEx(HDC dc, INT x, INT y, POINT* old) {
    if (!SetPoint(dc, &DcState::pos, {x, y}, old))
        return FALSE;
    Dc* d = DcOf(dc);
    // In an open path a move begins a new figure. The point is stored in device coordinates, so
    // changing an origin later doesn't shift what was already recorded.
    if (d->path.open)
        d->path.figures.push_back({{ToDevice(d, x, y)}, false});
    return TRUE;
}
BOOL GetCurrentPositionEx(HDC dc, POINT* point) {
    return GetPoint(dc, &DcState::pos, point);
}

COLORREF GetNearestColor(HDC dc, COLORREF color) {
    Dc* d = DcOf(dc);
    if (d == nullptr)
        return CLR_INVALID;
    if (d->kind != DcKind::Memory)
        return PaletteDisplay() ? DisplayNearest(color) : (color & 0xFFFFFF);
    // Encoding and decoding again gives the colour that the selected bitmap can really hold.
    return ColorOfPixel(d, PixelOf(d, color));
}

} // extern "C"
