// The drawing functions an application calls: device contexts of windows,
// memory and the display, bitmaps and DIBs, brushes, pens, fonts, palettes
// and regions, block transfers with every raster operation, shapes, paths,
// clipping and text.  They draw through the graphics engine onto engine
// bitmaps; text goes through FreeType with a glyph cache.  Layouts of the
// structures match 64-bit Windows byte for byte.
#pragma once

#include "platform/gdi/gdi_types.h"

#include <cstddef>

using COLORREF = DWORD;
using HGDIOBJ = void*;
// An incomplete type of its own keeps HPEN and HRGN apart, yet both convert silently to HGDIOBJ,
// which is void*, so SelectObject and DeleteObject take them without a cast.
struct HPEN__;
using HPEN = HPEN__*;
struct HRGN__;
using HRGN = HRGN__*;

// Red is in the lowest byte: RGB(0x12, 0x34, 0x56) is 0x00563412. Each component is cut to a byte
// first, so 256 becomes 0 rather than spilling into its neighbour.
#define RGB(r, g, b)                                                                               \
    (static_cast<COLORREF>(static_cast<BYTE>(r) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) | \
                           (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
// The cast to BYTE drops the higher components, so no mask is needed.
#define GetRValue(c) (static_cast<BYTE>(c))
#define GetGValue(c) (static_cast<BYTE>((c) >> 8))
#define GetBValue(c) (static_cast<BYTE>((c) >> 16))
// RGB leaves the top byte zero, so no colour it builds can equal this value.
#define CLR_INVALID 0xFFFFFFFFu
#define GDI_ERROR 0xFFFFFFFFu
// All bits set, not null; a null test alone does not catch it.
#define HGDI_ERROR (reinterpret_cast<HGDIOBJ>(static_cast<LONG_PTR>(-1)))

// Object kinds (GetObjectType) and stock objects.
#define OBJ_PEN 1u
#define OBJ_BRUSH 2u
#define OBJ_DC 3u
#define OBJ_PAL 5u
#define OBJ_FONT 6u
#define OBJ_BITMAP 7u
#define OBJ_REGION 8u
#define OBJ_MEMDC 10u
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
// The same object under a second name. It paints nothing, which leaves the inside of a shape
// untouched.
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
#define DC_BRUSH 18
#define DC_PEN 19

// Background modes, text alignment, fill modes, stretch modes.
#define TRANSPARENT 1
#define OPAQUE 2
// The zero values cannot be tested with a bitwise AND; they are the absence of the other flags.
#define TA_NOUPDATECP 0u
#define TA_UPDATECP 1u
#define TA_LEFT 0u
#define TA_RIGHT 2u
// Contains the TA_RIGHT bit, so test the masked field for equality: (align & TA_CENTER) ==
// TA_RIGHT. A plain AND with TA_RIGHT is also true for centred text.
#define TA_CENTER 6u
#define TA_TOP 0u
#define TA_BOTTOM 8u
// Contains the TA_BOTTOM bit, 24 being 16 + 8, and needs the same masked comparison.
#define TA_BASELINE 24u
// ALTERNATE and WINDING have the values of FP_ALTERNATEMODE and FP_WINDINGMODE, so a fill mode
// needs no conversion.
#define ALTERNATE 1
#define WINDING 2
#define STRETCH_ANDSCANS 1
#define STRETCH_ORSCANS 2
#define STRETCH_DELETESCANS 3
#define STRETCH_HALFTONE 4

// Raster operations of BitBlt (the ternary code in bits 16 to 23).
#define SRCCOPY 0x00CC0020u
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define SRCERASE 0x00440328u
#define NOTSRCCOPY 0x00330008u
#define NOTSRCERASE 0x001100A6u
#define MERGECOPY 0x00C000CAu
#define MERGEPAINT 0x00BB0226u
// The table is the same for both source values, so no source is needed. PATINVERT, DSTINVERT,
// BLACKNESS and WHITENESS share this property, which makes them usable with PatBlt.
#define PATCOPY 0x00F00021u
#define PATPAINT 0x00FB0A09u
#define PATINVERT 0x005A0049u
#define DSTINVERT 0x00550009u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u

// Pens and brushes.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
// Selects the line style from a combined pen style value.
#define PS_STYLE_MASK 0x0000000Fu
#define BS_SOLID 0u
#define BS_NULL 1u
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2u
#define BS_PATTERN 3u
#define BS_DIBPATTERNPT 6u

// Device capabilities.
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
#define RC_BITBLT 0x0001
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_STRETCHBLT 0x0800
#define RC_STRETCHDIB 0x2000

// DIBs.
#define BI_RGB 0u
// The order is the reverse of the surface formats, where BMF_4RLE comes before BMF_8RLE, so a
// mapping has to name each case.
#define BI_RLE8 1u
#define BI_RLE4 2u
// Colour masks for red, green and blue accompany the header and tell where each component lies in
// a pixel.
#define BI_BITFIELDS 3u
#define DIB_RGB_COLORS 0u
// The colour table then holds 16-bit indices into the device context's palette instead of RGBQUAD
// entries, so its size in bytes differs too.
#define DIB_PAL_COLORS 1u
#define CBM_INIT 0x04u

// Palettes.
#define PC_RESERVED 0x01u
#define PC_EXPLICIT 0x02u
#define PC_NOCOLLAPSE 0x04u

// Regions.
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
// Copies the first source region; the second is not used.
#define RGN_COPY 5

// Text output and DrawTextW.
#define ETO_OPAQUE 0x0002u
#define ETO_CLIPPED 0x0004u
#define ETO_GLYPH_INDEX 0x0010u
// DT_TOP and DT_LEFT are zero, hence defaults that a bitwise AND cannot detect.
#define DT_TOP 0x00000000u
#define DT_LEFT 0x00000000u
#define DT_CENTER 0x00000001u
#define DT_RIGHT 0x00000002u
// Takes effect together with DT_SINGLELINE, as does DT_BOTTOM.
#define DT_VCENTER 0x00000004u
#define DT_BOTTOM 0x00000008u
#define DT_WORDBREAK 0x00000010u
#define DT_SINGLELINE 0x00000020u
#define DT_EXPANDTABS 0x00000040u
#define DT_TABSTOP 0x00000080u
#define DT_NOCLIP 0x00000100u
#define DT_EXTERNALLEADING 0x00000200u
// Measures without drawing: the rectangle is adjusted to the text, which is why DrawTextW takes it
// as a non-const pointer.
#define DT_CALCRECT 0x00000400u
#define DT_NOPREFIX 0x00000800u
#define DT_INTERNAL 0x00001000u
#define DT_EDITCONTROL 0x00002000u
#define DT_PATH_ELLIPSIS 0x00004000u
#define DT_END_ELLIPSIS 0x00008000u
// Lets the shortened text with its ellipsis be written back, so DrawTextExW takes a writable
// string and the buffer needs spare room for added characters.
#define DT_MODIFYSTRING 0x00010000u
#define DT_RTLREADING 0x00020000u
#define DT_WORD_ELLIPSIS 0x00040000u
#define DT_NOFULLWIDTHCHARBREAK 0x00080000u
#define DT_HIDEPREFIX 0x00100000u
#define DT_PREFIXONLY 0x00200000u

// Edges, frame controls and system colours.
#define BDR_RAISEDOUTER 0x0001u
#define BDR_SUNKENOUTER 0x0002u
#define BDR_RAISEDINNER 0x0004u
#define BDR_SUNKENINNER 0x0008u
// An edge is an outer line plus an inner one. Raised is 1 | 4 = 5 and sunken 2 | 8 = 10; etched, 2
// | 4 = 6, and bump, 1 | 8 = 9, mix the two directions.
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001u
#define BF_TOP 0x0002u
#define BF_RIGHT 0x0004u
#define BF_BOTTOM 0x0008u
#define BF_RECT 0x000Fu
#define BF_MIDDLE 0x0800u
#define BF_SOFT 0x1000u
// Makes DrawEdge shrink the caller's rectangle to the area inside the edges, hence its non-const
// rect parameter.
#define BF_ADJUST 0x2000u
#define BF_FLAT 0x4000u
#define BF_MONO 0x8000u
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_BTNSHADOW 16
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
// Index 25 is unassigned, so a table indexed by these values needs 31 slots for the range 0 to 30.
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_MENUHILIGHT 29
#define COLOR_MENUBAR 30

// Images from resources.
#define IMAGE_BITMAP 0u
#define IMAGE_ICON 1u
#define IMAGE_CURSOR 2u
#define LR_DEFAULTCOLOR 0x0000u
#define LR_MONOCHROME 0x0001u
#define LR_LOADFROMFILE 0x0010u
#define LR_DEFAULTSIZE 0x0040u
#define LR_SHARED 0x8000u
#define DI_MASK 0x0001u
#define DI_IMAGE 0x0002u
// Both parts together: the mask clears the shape's area and the image then supplies its colours.
#define DI_NORMAL 0x0003u
// The number is carried inside a string pointer, so such a name must be recognised before it is
// read as text.
#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
#define IDI_HAND MAKEINTRESOURCEW(32513)
#define IDI_QUESTION MAKEINTRESOURCEW(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEW(32515)
#define IDI_ASTERISK MAKEINTRESOURCEW(32516)
// Shares 32512 with IDI_APPLICATION. The loading function tells them apart, as icons and cursors
// are separate resource types.
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_HAND MAKEINTRESOURCEW(32649)

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    // Bytes per row, padding included, so it can exceed what bmWidth pixels need.
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};
static_assert(sizeof(BITMAP) == 32);
// The members before the pointer end at byte 20; four bytes of padding bring it to an 8-byte
// boundary.
static_assert(offsetof(BITMAP, bmBits) == 24);

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    // The sign gives the row order: positive is bottom-up, negative top-down with the same number
    // of rows. Use the absolute value for sizes.
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    // May be zero for BI_RGB, where the size follows from width, height and bit count.
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    // Zero stands for the full table of an indexed format: 256 entries at 8 bits.
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// Blue comes first, the reverse of COLORREF and PALETTEENTRY, so red and blue must be swapped when
// converting.
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // First entry of a variable-length table. An 8-bit DIB with 256 colours needs 40 + 256 * 4 =
    // 1064 bytes before its pixels.
    RGBQUAD bmiColors[1];
};
static_assert(sizeof(BITMAPINFO) == 44);

#pragma pack(push, 2)
// The two-byte packing puts bfSize at offset 2. With natural alignment it would move to offset 4
// and the structure would grow from 14 to 16 bytes, no longer matching the file.
struct BITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);

struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
};
// 32 + 40 + 12 = 84 bytes, padded to 88 for the handle, which ends at 96; dsOffset reaches 100 and
// tail padding gives 104.
static_assert(sizeof(DIBSECTION) == 104);

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    // Its meaning depends on lbStyle: a hatch index, a bitmap handle or a pointer to a packed DIB.
    // That is why it is pointer-sized.
    ULONG_PTR lbHatch;
};
static_assert(sizeof(LOGBRUSH) == 16);

struct LOGPEN {
    UINT lopnStyle;
    // The width is in x; y is not used.
    POINT lopnWidth;
    COLORREF lopnColor;
};
static_assert(sizeof(LOGPEN) == 16);

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    // First of palNumEntries entries. A palette of 256 colours takes 4 + 256 * 4 = 1028 bytes.
    PALETTEENTRY palPalEntry[1];
};
static_assert(sizeof(LOGPALETTE) == 8);

struct TEXTMETRICW {
    // Equals tmAscent + tmDescent; external leading between lines comes on top of it.
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
// The members end at byte 57, and three bytes of tail padding make 60.
static_assert(sizeof(TEXTMETRICW) == 60);

// The advance is A + B + C. A and C may be negative where ink overhangs its cell: -1 + 8 + 0 gives
// 7. B is unsigned, so convert it before mixing it with the signed parts.
struct ABC {
    INT abcA;
    UINT abcB;
    INT abcC;
};
static_assert(sizeof(ABC) == 12);

struct DRAWTEXTPARAMS {
    // The caller must set this to the structure's size before the call.
    UINT cbSize;
    INT iTabLength;
    INT iLeftMargin;
    INT iRightMargin;
    // Written by the call: the number of characters processed.
    UINT uiLengthDrawn;
};
static_assert(sizeof(DRAWTEXTPARAMS) == 20);

struct ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
};
static_assert(sizeof(ICONINFO) == 32);
// The three 4-byte members end at 12 and the handle needs offset 16.
static_assert(offsetof(ICONINFO, hbmMask) == 16);

extern "C" {

// Device contexts.  CreateDCW knows the display only ("DISPLAY").
ZELP_PLATFORM_API HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const void* mode);
ZELP_PLATFORM_API HDC CreateCompatibleDC(HDC dc);
ZELP_PLATFORM_API BOOL DeleteDC(HDC dc);
ZELP_PLATFORM_API INT SaveDC(HDC dc);
// A positive number is a level returned by SaveDC; a negative one counts back from the present, so
// -1 restores the latest save.
ZELP_PLATFORM_API BOOL RestoreDC(HDC dc, INT saved);
ZELP_PLATFORM_API INT GetDeviceCaps(HDC dc, INT index);
// Returns the object that was selected before. Keep it and select it back before deleting the new
// one, since an object should not be deleted while selected.
ZELP_PLATFORM_API HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
ZELP_PLATFORM_API HGDIOBJ GetCurrentObject(HDC dc, UINT type);
ZELP_PLATFORM_API BOOL DeleteObject(HGDIOBJ object);
ZELP_PLATFORM_API INT GetObjectW(HGDIOBJ object, INT size, LPVOID out);
ZELP_PLATFORM_API DWORD GetObjectType(HGDIOBJ object);
ZELP_PLATFORM_API HGDIOBJ GetStockObject(INT index);
ZELP_PLATFORM_API COLORREF SetTextColor(HDC dc, COLORREF color);
ZELP_PLATFORM_API COLORREF GetTextColor(HDC dc);
ZELP_PLATFORM_API COLORREF SetBkColor(HDC dc, COLORREF color);
ZELP_PLATFORM_API COLORREF GetBkColor(HDC dc);
ZELP_PLATFORM_API INT SetBkMode(HDC dc, INT mode);
ZELP_PLATFORM_API INT GetBkMode(HDC dc);
ZELP_PLATFORM_API INT SetROP2(HDC dc, INT rop2);
ZELP_PLATFORM_API INT GetROP2(HDC dc);
ZELP_PLATFORM_API UINT SetTextAlign(HDC dc, UINT align);
ZELP_PLATFORM_API UINT GetTextAlign(HDC dc);
ZELP_PLATFORM_API INT SetPolyFillMode(HDC dc, INT mode);
ZELP_PLATFORM_API INT SetStretchBltMode(HDC dc, INT mode);
ZELP_PLATFORM_API BOOL SetBrushOrgEx(HDC dc, INT x, INT y, POINT* old);
ZELP_PLATFORM_API COLORREF SetDCBrushColor(HDC dc, COLORREF color);
ZELP_PLATFORM_API COLORREF SetDCPenColor(HDC dc, COLORREF color);
ZELP_PLATFORM_API BOOL SetViewportOrgEx(HDC dc, INT x, INT y, POINT* old);
ZELP_PLATFORM_API BOOL GetViewportOrgEx(HDC dc, POINT* point);
ZELP_PLATFORM_API BOOL OffsetViewportOrgEx(HDC dc, INT dx, INT dy, POINT* old);
ZELP_PLATFORM_API BOOL SetWindowOrgEx(HDC dc, INT x, INT y, POINT* old);
ZELP_PLATFORM_API BOOL MoveToEx(HDC dc, INT x, INT y, POINT* old);
ZELP_PLATFORM_API BOOL GetCurrentPositionEx(HDC dc, POINT* point);
ZELP_PLATFORM_API COLORREF GetNearestColor(HDC dc, COLORREF color);

// Colours of the system (machine facts may change them).
ZELP_PLATFORM_API DWORD GetSysColor(INT index);
ZELP_PLATFORM_API HBRUSH GetSysColorBrush(INT index);

// Bitmaps.
ZELP_PLATFORM_API HBITMAP CreateBitmap(INT width, INT height, UINT planes, UINT bitCount,
                                       const void* bits);
ZELP_PLATFORM_API HBITMAP CreateCompatibleBitmap(HDC dc, INT width, INT height);
// The address of the pixel memory comes back through bits, so the caller can write pixels
// directly; the memory belongs to the bitmap.
ZELP_PLATFORM_API HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits,
                                           HANDLE section, DWORD offset);
ZELP_PLATFORM_API HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init,
                                         const void* bits, const BITMAPINFO* info, UINT usage);
// With null bits the call fills in the header of info, so a caller can size the buffer first and
// then fetch the rows.
ZELP_PLATFORM_API INT GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits,
                                BITMAPINFO* info, UINT usage);
ZELP_PLATFORM_API INT SetDIBitsToDevice(HDC dc, INT xDest, INT yDest, DWORD width, DWORD height,
                                        INT xSrc, INT ySrc, UINT startScan, UINT lines,
                                        const void* bits, const BITMAPINFO* info, UINT usage);
ZELP_PLATFORM_API INT StretchDIBits(HDC dc, INT xDest, INT yDest, INT destWidth, INT destHeight,
                                    INT xSrc, INT ySrc, INT srcWidth, INT srcHeight,
                                    const void* bits, const BITMAPINFO* info, UINT usage,
                                    DWORD rop);
ZELP_PLATFORM_API COLORREF GetPixel(HDC dc, INT x, INT y);
ZELP_PLATFORM_API COLORREF SetPixel(HDC dc, INT x, INT y, COLORREF color);

// Block transfers (any ternary raster operation).
ZELP_PLATFORM_API BOOL BitBlt(HDC dest, INT x, INT y, INT width, INT height, HDC src, INT xSrc,
                              INT ySrc, DWORD rop);
// Source and destination extents may differ in sign, which mirrors the picture along that axis.
ZELP_PLATFORM_API BOOL StretchBlt(HDC dest, INT x, INT y, INT width, INT height, HDC src, INT xSrc,
                                  INT ySrc, INT srcWidth, INT srcHeight, DWORD rop);
ZELP_PLATFORM_API BOOL PatBlt(HDC dc, INT x, INT y, INT width, INT height, DWORD rop);

// Brushes and pens.
ZELP_PLATFORM_API HBRUSH CreateSolidBrush(COLORREF color);
ZELP_PLATFORM_API HBRUSH CreateHatchBrush(INT hatch, COLORREF color);
ZELP_PLATFORM_API HBRUSH CreatePatternBrush(HBITMAP bitmap);
ZELP_PLATFORM_API HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
ZELP_PLATFORM_API HPEN CreatePen(INT style, INT width, COLORREF color);

// Shapes and lines.
ZELP_PLATFORM_API INT FillRect(HDC dc, const RECT* rect, HBRUSH brush);
ZELP_PLATFORM_API INT FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
ZELP_PLATFORM_API BOOL InvertRect(HDC dc, const RECT* rect);
// Drawn by exclusive OR, so a second call with the same rectangle removes it.
ZELP_PLATFORM_API BOOL DrawFocusRect(HDC dc, const RECT* rect);
ZELP_PLATFORM_API BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags);
ZELP_PLATFORM_API BOOL Rectangle(HDC dc, INT left, INT top, INT right, INT bottom);
ZELP_PLATFORM_API BOOL Ellipse(HDC dc, INT left, INT top, INT right, INT bottom);
ZELP_PLATFORM_API BOOL RoundRect(HDC dc, INT left, INT top, INT right, INT bottom, INT width,
                                 INT height);
ZELP_PLATFORM_API BOOL Arc(HDC dc, INT left, INT top, INT right, INT bottom, INT xStart, INT yStart,
                           INT xEnd, INT yEnd);
ZELP_PLATFORM_API BOOL Pie(HDC dc, INT left, INT top, INT right, INT bottom, INT xStart, INT yStart,
                           INT xEnd, INT yEnd);
// Starts at the current position, which MoveToEx sets, and leaves the end point there. The end
// pixel itself is not drawn, so joined segments do not paint it twice.
ZELP_PLATFORM_API BOOL LineTo(HDC dc, INT x, INT y);
ZELP_PLATFORM_API BOOL Polyline(HDC dc, const POINT* points, INT count);
ZELP_PLATFORM_API BOOL Polygon(HDC dc, const POINT* points, INT count);

// Paths.
ZELP_PLATFORM_API BOOL BeginPath(HDC dc);
ZELP_PLATFORM_API BOOL EndPath(HDC dc);
ZELP_PLATFORM_API BOOL AbortPath(HDC dc);
ZELP_PLATFORM_API BOOL CloseFigure(HDC dc);
ZELP_PLATFORM_API BOOL FillPath(HDC dc);
ZELP_PLATFORM_API BOOL StrokePath(HDC dc);
ZELP_PLATFORM_API BOOL StrokeAndFillPath(HDC dc);

// Regions and clipping (regions are unions of rectangles).
ZELP_PLATFORM_API HRGN CreateRectRgn(INT left, INT top, INT right, INT bottom);
ZELP_PLATFORM_API HRGN CreateRectRgnIndirect(const RECT* rect);
// dest must be an existing region, whose contents are replaced; it may also be one of the sources.
ZELP_PLATFORM_API INT CombineRgn(HRGN dest, HRGN a, HRGN b, INT mode);
ZELP_PLATFORM_API INT GetRgnBox(HRGN region, RECT* rect);
ZELP_PLATFORM_API BOOL PtInRegion(HRGN region, INT x, INT y);
// The device context works with a copy, so the region still belongs to the caller. A null region
// removes the clipping.
ZELP_PLATFORM_API INT SelectClipRgn(HDC dc, HRGN region);
ZELP_PLATFORM_API INT IntersectClipRect(HDC dc, INT left, INT top, INT right, INT bottom);
ZELP_PLATFORM_API INT ExcludeClipRect(HDC dc, INT left, INT top, INT right, INT bottom);
ZELP_PLATFORM_API INT GetClipBox(HDC dc, RECT* rect);

// Palettes.  On a palette display (a machine fact) the display's colours
// are the 20 static colours plus what a realized palette adds.
ZELP_PLATFORM_API HPALETTE CreatePalette(const LOGPALETTE* palette);
ZELP_PLATFORM_API HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL background);
// Acts on the palette chosen with SelectPalette, which therefore comes first.
ZELP_PLATFORM_API UINT RealizePalette(HDC dc);
ZELP_PLATFORM_API UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count,
                                         PALETTEENTRY* entries);
ZELP_PLATFORM_API UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count,
                                         const PALETTEENTRY* entries);
ZELP_PLATFORM_API UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color);

// Fonts and text.
ZELP_PLATFORM_API HFONT CreateFontIndirectW(const LOGFONTW* font);
ZELP_PLATFORM_API BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
ZELP_PLATFORM_API INT GetTextFaceW(HDC dc, INT size, LPWSTR name);
ZELP_PLATFORM_API BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, INT count, SIZE* size);
// Font families: without a family name, the first face of every installed
// family (in name order); with one, every face of that family.  The
// callback's answer 0 ends the walk; the last answer is returned (1 when
// nothing was enumerated).
#define RASTER_FONTTYPE 0x0001u
#define DEVICE_FONTTYPE 0x0002u
#define TRUETYPE_FONTTYPE 0x0004u
// A bit of tmPitchAndFamily in TEXTMETRICW, not a font type for the enumeration callback.
#define TMPF_TRUETYPE 0x04u
using FONTENUMPROCW = INT (*)(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType,
                              LPARAM lParam);
ZELP_PLATFORM_API INT EnumFontFamiliesW(HDC dc, LPCWSTR family, FONTENUMPROCW proc, LPARAM lParam);
// dx receives running totals, whereas the dx of ExtTextOutW holds separate advances: widths 5, 7
// and 6 come back as 5, 12 and 18.
ZELP_PLATFORM_API BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, INT count, INT maxExtent,
                                             INT* fit, INT* dx, SIZE* size);
ZELP_PLATFORM_API BOOL GetCharABCWidthsW(HDC dc, UINT first, UINT last, ABC* abc);
ZELP_PLATFORM_API BOOL GetCharWidth32W(HDC dc, UINT first, UINT last, INT* widths);
ZELP_PLATFORM_API INT SetTextCharacterExtra(HDC dc, INT extra);
ZELP_PLATFORM_API BOOL ExtTextOutW(HDC dc, INT x, INT y, UINT options, const RECT* rect,
                                   LPCWSTR text, UINT count, const INT* dx);
ZELP_PLATFORM_API BOOL TextOutW(HDC dc, INT x, INT y, LPCWSTR text, INT count);
// A count of -1 means that the text ends with a zero. The answer is the height of the text, or 0
// on failure.
ZELP_PLATFORM_API INT DrawTextW(HDC dc, LPCWSTR text, INT count, RECT* rect, UINT format);
ZELP_PLATFORM_API INT DrawTextExW(HDC dc, LPWSTR text, INT count, RECT* rect, UINT format,
                                  DRAWTEXTPARAMS* params);

// Icons, cursors and bitmaps of resource modules (and the system's own).
ZELP_PLATFORM_API HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
// name may be a string or a number wrapped by MAKEINTRESOURCEW; the system's own icons are asked
// for with a null instance.
ZELP_PLATFORM_API HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
ZELP_PLATFORM_API HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
ZELP_PLATFORM_API HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, INT cx, INT cy,
                                    UINT flags);
ZELP_PLATFORM_API HICON CreateIconIndirect(const ICONINFO* info);
ZELP_PLATFORM_API BOOL GetIconInfo(HICON icon, ICONINFO* info);
ZELP_PLATFORM_API BOOL DestroyIcon(HICON icon);
ZELP_PLATFORM_API BOOL DestroyCursor(HCURSOR cursor);
ZELP_PLATFORM_API BOOL DrawIcon(HDC dc, INT x, INT y, HICON icon);
ZELP_PLATFORM_API BOOL DrawIconEx(HDC dc, INT x, INT y, HICON icon, INT cx, INT cy, UINT step,
                                  HBRUSH flicker, UINT flags);

} // extern "C"

namespace zelp::platform {

// The engine surface behind a device context (its selected bitmap, or the
// window's backing surface), for pictures and tests; null for none.
ZELP_PLATFORM_API SURFOBJ* GdiSurfaceOfDc(HDC dc);
// The engine surface of a bitmap handle, or null.
ZELP_PLATFORM_API SURFOBJ* GdiSurfaceOfBitmap(HBITMAP bitmap);
// Empties the text path's glyph caches (faces, metrics and glyph bitmaps),
// so that the next text is drawn cold.
ZELP_PLATFORM_API void GdiFlushGlyphCaches();
// How many glyphs the caches hold.
ZELP_PLATFORM_API size_t GdiCachedGlyphCount();

} // namespace zelp::platform
