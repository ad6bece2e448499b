// Structures and constants of the printer-driver interface between the
// graphics engine and a graphics driver, with the layouts of 64-bit Windows.
#pragma once

#include "platform/kernel/types.h"

using FLONG = std::uint32_t;
using ROP4 = std::uint32_t;
using MIX = std::uint32_t;
using HGLYPH = std::uint32_t;
using FIX = std::int32_t; // 28.4 fixed point
using FLOATL = float;
using FWORD = std::int16_t;
using LDECI4 = std::int32_t;
using PTRDIFF = std::int64_t;
using PFN = std::intptr_t (*)();

// Each handle becomes a pointer to its own incomplete struct: HSURF is HSURF__*. Different handle
// kinds therefore do not convert into each other without a cast, and a mix-up fails to compile.
#define ZELP_DDI_HANDLE(name)                                                                      \
    struct name##__;                                                                               \
    using name = name##__*
ZELP_DDI_HANDLE(HSURF);
ZELP_DDI_HANDLE(DHSURF);
ZELP_DDI_HANDLE(DHPDEV);
ZELP_DDI_HANDLE(HDEV);
ZELP_DDI_HANDLE(HPALETTE);
#undef ZELP_DDI_HANDLE

// Both coordinates count sixteenths of a pixel: 24 is 1.5 pixels and -8 is half a pixel to the
// left or above.
struct POINTFIX {
    FIX x;
    FIX y;
};
struct RECTFX {
    FIX xLeft;
    FIX yTop;
    FIX xRight;
    FIX yBottom;
};
// 28.36 fixed point: the upper 32 bits of each value read as a FIX, the lower 32 bits add
// precision.
struct POINTQF {
    LONGLONG x;
    LONGLONG y;
};

// Surfaces.
struct SURFOBJ {
    // The driver's own handle, stored by EngCreateDeviceSurface without being interpreted.
    DHSURF dhsurf;
    HSURF hsurf;
    DHPDEV dhpdev;
    HDEV hdev;
    SIZEL sizlBitmap;
    // Row stride times height, padding included.
    ULONG cjBits;
    // Lowest address of the pixel memory. It equals pvScan0 for a top-down bitmap and differs from
    // it for a bottom-up one of more than one row.
    PVOID pvBits;
    PVOID pvScan0;
    // Signed distance in bytes from one row to the row below it. Row y starts at pvScan0 + y *
    // lDelta, which holds for both row orders.
    LONG lDelta;
    // Set from NextUniq, which skips zero.
    ULONG iUniq;
    ULONG iBitmapFormat;
    // One of the STYPE values. IsDrawable accepts STYPE_BITMAP and no other kind, since the
    // engine's own drawing needs pixels in memory.
    USHORT iType;
    // EngCreateBitmap keeps just BMF_TOPDOWN here; the other creation flags are not recorded.
    USHORT fjBitmap;
};

#define STYPE_BITMAP 0u
#define STYPE_DEVICE 1u
#define STYPE_DEVBITMAP 3u

#define BMF_1BPP 1u
#define BMF_4BPP 2u
#define BMF_8BPP 3u
#define BMF_16BPP 4u
#define BMF_24BPP 5u
#define BMF_32BPP 6u
// From here on the formats are compressed and have no fixed pixel size. GdiFormatBits answers 0
// for them, so EngCreateBitmap refuses to create such a surface.
#define BMF_4RLE 7u
#define BMF_8RLE 8u
#define BMF_JPEG 9u
#define BMF_PNG 10u

// The bits a pixel takes in an uncompressed format; 0 for any other format.
constexpr ULONG GdiFormatBits(ULONG format) {
    // The 0 of the default case doubles as the validity test in EngCreateBitmap,
    // EngCreateDeviceSurface and IsDrawable. A new format added here is accepted by all three at
    // once.
    switch (format) {
    case BMF_1BPP:
        return 1;
    case BMF_4BPP:
        return 4;
    case BMF_8BPP:
        return 8;
    case BMF_16BPP:
        return 16;
    case BMF_24BPP:
        return 24;
    case BMF_32BPP:
        return 32;
    default:
        return 0;
    }
}

// Creation flags of EngCreateBitmap and fjBitmap of a SURFOBJ.
#define BMF_TOPDOWN 0x0001u
// Matters when the engine allocates the pixels itself; a caller's buffer is not cleared in either
// case.
#define BMF_NOZEROINIT 0x0002u
#define BMF_DONTCACHE 0x0004u
#define BMF_USERMEM 0x0008u

// Drawing functions a driver hooks on its surface.
#define HOOK_BITBLT 0x00000001u
#define HOOK_STRETCHBLT 0x00000002u
#define HOOK_PLGBLT 0x00000004u
#define HOOK_TEXTOUT 0x00000008u
#define HOOK_PAINT 0x00000010u
#define HOOK_STROKEPATH 0x00000020u
#define HOOK_FILLPATH 0x00000040u
#define HOOK_STROKEANDFILLPATH 0x00000080u
#define HOOK_LINETO 0x00000100u
// The sequence steps over 0x200, so a flag cannot be worked out by counting its place in the list.
#define HOOK_COPYBITS 0x00000400u
#define HOOK_MOVEPANNING 0x00000800u
#define HOOK_SYNCHRONIZE 0x00001000u
#define HOOK_STRETCHBLTROP 0x00002000u

// Clipping.
struct CLIPOBJ {
    ULONG iUniq;
    RECTL rclBounds;
    // Holds a DC_ value: DC_TRIVIAL needs no clipping, DC_RECT clips to rclBounds alone, and
    // DC_COMPLEX requires the region to be enumerated.
    BYTE iDComplexity;
    BYTE iFComplexity;
    BYTE iMode;
    BYTE fjOptions;
};
// A header followed by c rectangles, of which arcl declares the first. The buffer must be sized
// for the count: 3 rectangles take 4 + 3 * 16 = 52 bytes.
struct ENUMRECTS {
    ULONG c;
    RECTL arcl[1];
};

#define DC_TRIVIAL 0u
#define DC_RECT 1u
#define DC_COMPLEX 3u
#define FC_RECT 1u
#define FC_RECT4 2u
#define FC_COMPLEX 3u
#define TC_RECTANGLES 0u
#define TC_PATHOBJ 2u
#define OC_BANK_CLIP 1u
#define CT_RECTANGLES 0u
#define CD_RIGHTDOWN 0u
#define CD_LEFTDOWN 1u
#define CD_RIGHTUP 2u
#define CD_LEFTUP 3u
#define CD_ANY 4u

// Paths.
struct PATHOBJ {
    FLONG fl;
    ULONG cCurves;
};
// One run of a path's points; a long subpath may be spread over several runs. PD_BEGINSUBPATH and
// PD_ENDSUBPATH mark where it starts and ends, so a reader must carry the current point from run
// to run.
struct PATHDATA {
    FLONG flags;
    ULONG count;
    POINTFIX* pptfx;
};

#define PO_BEZIERS 0x0001u
#define PO_ELLIPSE 0x0002u
#define PO_ALL_INTEGERS 0x0004u
#define PO_ENUM_AS_INTEGERS 0x0008u
#define PD_BEGINSUBPATH 0x0001u
#define PD_ENDSUBPATH 0x0002u
#define PD_RESETSTYLE 0x0004u
#define PD_CLOSEFIGURE 0x0008u
// With this flag the points come in threes, two control points and an end point, and the curve
// starts from the point before them.
#define PD_BEZIERS 0x0010u
#define FP_ALTERNATEMODE 1u
#define FP_WINDINGMODE 2u

// The union carries no tag. In LINEATTRS the LA_GEOMETRIC flag decides: geometric lines use the
// float e, cosmetic lines the integer l. Reading the wrong member gives nonsense, as 1.0f seen as
// an integer is 0x3F800000.
union FLOAT_LONG {
    FLOATL e;
    LONG l;
};
struct LINEATTRS {
    FLONG fl;
    ULONG iJoin;
    ULONG iEndCap;
    FLOAT_LONG elWidth;
    FLOATL eMiterLimit;
    // Number of entries in pstyle; zero goes with a solid line.
    ULONG cstyle;
    FLOAT_LONG* pstyle;
    FLOAT_LONG elStyleState;
};

#define LA_GEOMETRIC 0x0001u
#define LA_ALTERNATE 0x0002u
#define LA_STARTGAP 0x0004u
#define LA_STYLED 0x0008u
#define JOIN_ROUND 0u
#define JOIN_BEVEL 1u
#define JOIN_MITER 2u
#define ENDCAP_ROUND 0u
#define ENDCAP_SQUARE 1u
#define ENDCAP_BUTT 2u

// Transforms.
struct XFORMOBJ {
    ULONG ulReserved;
};
// Maps x to eM11 * x + eM21 * y + eDx, and y to eM12 * x + eM22 * y + eDy.
struct XFORML {
    FLOATL eM11;
    FLOATL eM12;
    FLOATL eM21;
    FLOATL eM22;
    FLOATL eDx;
    FLOATL eDy;
};
// Ordered from simplest to most general, so code can pick a cheaper path for low values, such as
// plain addition for GX_OFFSET.
#define GX_IDENTITY 0u
#define GX_OFFSET 1u
#define GX_SCALE 2u
#define GX_GENERAL 3u

// Colour translation and palettes.
struct XLATEOBJ {
    ULONG iUniq;
    FLONG flXlate;
    USHORT iSrcType;
    USHORT iDstType;
    ULONG cEntries;
    // With XO_TABLE set, a source pixel value is an index into these cEntries colours. With
    // XO_TRIVIAL, pixel values pass through unchanged.
    ULONG* pulXlate;
};

#define XO_TRIVIAL 0x0001u
#define XO_TABLE 0x0002u
#define XO_TO_MONO 0x0004u
#define XO_FROM_CMYK 0x0008u
#define XO_DEVICE_ICM 0x0010u
#define XO_HOST_ICM 0x0020u
#define XO_SRCPALETTE 1u
#define XO_DESTPALETTE 2u
#define XO_DESTDCPALETTE 3u
#define XO_SRCBITFIELDS 4u
#define XO_DESTBITFIELDS 5u

#define PAL_INDEXED 0x0001u
#define PAL_BITFIELDS 0x0002u
#define PAL_RGB 0x0004u
#define PAL_BGR 0x0008u
#define PAL_CMYK 0x0010u

// Brushes.
struct BRUSHOBJ {
    // 0xFFFFFFFF means that the brush is not a solid colour, and the pattern must then be taken
    // from the realized brush at pvRbrush.
    ULONG iSolidColor;
    PVOID pvRbrush;
    FLONG flColorType;
};
#define BR_DEVICE_ICM 0x0001u
#define BR_HOST_ICM 0x0002u
#define BR_CMYKCOLOR 0x0004u
#define BR_ORIGCOLOR 0x0008u

#define HS_HORIZONTAL 0u
#define HS_VERTICAL 1u
#define HS_FDIAGONAL 2u
#define HS_BDIAGONAL 3u
#define HS_CROSS 4u
#define HS_DIAGCROSS 5u
#define HS_DDI_MAX 6u

struct COLORADJUSTMENT {
    // Size of the structure in bytes: twelve 16-bit members make 24.
    WORD caSize;
    WORD caFlags;
    WORD caIlluminantIndex;
    WORD caRedGamma;
    WORD caGreenGamma;
    WORD caBlueGamma;
    WORD caReferenceBlack;
    WORD caReferenceWhite;
    SHORT caContrast;
    SHORT caBrightness;
    SHORT caColorfulness;
    SHORT caRedGreenTint;
};
#define CA_NEGATIVE 0x0001u
#define CA_LOG_FILTER 0x0002u

// Stretching modes.
#define BLACKONWHITE 1u
#define WHITEONBLACK 2u
#define COLORONCOLOR 3u
#define HALFTONE 4u

// Binary raster operations (the low byte of a MIX).
#define R2_BLACK 1u
#define R2_NOTMERGEPEN 2u
#define R2_MASKNOTPEN 3u
#define R2_NOTCOPYPEN 4u
#define R2_MASKPENNOT 5u
#define R2_NOT 6u
#define R2_XORPEN 7u
#define R2_NOTMASKPEN 8u
#define R2_MASKPEN 9u
#define R2_NOTXORPEN 10u
#define R2_NOP 11u
#define R2_MERGENOTPEN 12u
#define R2_COPYPEN 13u
#define R2_MERGEPENNOT 14u
#define R2_MERGEPEN 15u
#define R2_WHITE 16u

// Ternary raster operations (one byte of a ROP4).
#define ROP3_SRCCOPY 0xCCu
#define ROP3_SRCPAINT 0xEEu
#define ROP3_SRCAND 0x88u
#define ROP3_SRCINVERT 0x66u
#define ROP3_SRCERASE 0x44u
#define ROP3_NOTSRCCOPY 0x33u
#define ROP3_NOTSRCERASE 0x11u
#define ROP3_MERGECOPY 0xC0u
#define ROP3_MERGEPAINT 0xBBu
#define ROP3_PATCOPY 0xF0u
// Pattern OR inverted source OR destination: 0xF0 | 0x33 | 0xAA = 0xFB.
#define ROP3_PATPAINT 0xFBu
#define ROP3_PATINVERT 0x5Au
#define ROP3_DSTINVERT 0x55u
#define ROP3_BLACKNESS 0x00u
#define ROP3_WHITENESS 0xFFu
// The destination's own table, so the result equals what was there before.
#define ROP3_NOP 0xAAu

// Text.
struct GLYPHBITS {
    POINTL ptlOrigin;
    SIZEL sizlBitmap;
    // First byte of a bitmap whose length depends on sizlBitmap; sizeof does not cover the rest.
    BYTE aj[1];
};
// Nothing in the union tells which pointer is valid. That follows from the kind of glyph asked
// for: FO_GLYPHBITS gives pgb, FO_PATHOBJ gives ppo.
union GLYPHDEF {
    GLYPHBITS* pgb;
    PATHOBJ* ppo;
};
struct GLYPHPOS {
    HGLYPH hg;
    GLYPHDEF* pgdf;
    POINTL ptl;
};
struct GLYPHDATA {
    GLYPHDEF gdf;
    HGLYPH hg;
    // The FIX members are 28.4 values along the baseline: fxD is the advance, fxA the distance to
    // the ink's near edge and fxAB to its far edge, so fxAB - fxA is the ink's width.
    FIX fxD;
    FIX fxA;
    FIX fxAB;
    FIX fxInkTop;
    FIX fxInkBottom;
    RECTL rclInk;
    POINTQF ptqD;
};
struct STROBJ {
    ULONG cGlyphs;
    FLONG flAccel;
    // Nonzero when all glyphs share one advance; zero means that positions must come from the
    // glyph array.
    ULONG ulCharInc;
    RECTL rclBkGround;
    // May be null, in which case the glyph positions have to be enumerated in batches.
    GLYPHPOS* pgp;
    LPWSTR pwszOrg;
};
struct FONTOBJ {
    ULONG iUniq;
    ULONG iFace;
    ULONG cxMax;
    FLONG flFontType;
    ULONG_PTR iTTUniq;
    ULONG_PTR iFile;
    SIZE sizLogResPpi;
    ULONG ulStyleSize;
    PVOID pvConsumer;
    PVOID pvProducer;
};
struct FD_KERNINGPAIR {
    WCHAR wcFirst;
    WCHAR wcSecond;
    // Signed, in the font's design units; a negative value moves the pair closer together.
    FWORD fwdKern;
};
struct PANOSE {
    BYTE bFamilyType;
    BYTE bSerifStyle;
    BYTE bWeight;
    BYTE bProportion;
    BYTE bContrast;
    BYTE bStrokeVariation;
    BYTE bArmStyle;
    BYTE bLetterform;
    BYTE bMidline;
    BYTE bXHeight;
};
// The dp members are byte offsets from the start of this structure, not pointers, so the block can
// be copied or moved whole. The strings and tables they reach must lie in the same block.
struct IFIMETRICS {
    ULONG cjThis;
    ULONG cjIfiExtra;
    PTRDIFF dpwszFamilyName;
    PTRDIFF dpwszStyleName;
    PTRDIFF dpwszFaceName;
    PTRDIFF dpwszUniqueName;
    PTRDIFF dpFontSim;
    LONG lEmbedId;
    LONG lItalicAngle;
    LONG lCharBias;
    PTRDIFF dpCharSets;
    BYTE jWinCharSet;
    BYTE jWinPitchAndFamily;
    USHORT usWinWeight;
    ULONG flInfo;
    USHORT fsSelection;
    USHORT fsType;
    // Scale of the other fwd metrics. A value of 1024 in a font of 2048 units per em, drawn at 12
    // pixels per em, is 1024 * 12 / 2048 = 6 pixels.
    FWORD fwdUnitsPerEm;
    FWORD fwdLowestPPEm;
    FWORD fwdWinAscender;
    FWORD fwdWinDescender;
    FWORD fwdMacAscender;
    FWORD fwdMacDescender;
    FWORD fwdMacLineGap;
    FWORD fwdTypoAscender;
    FWORD fwdTypoDescender;
    FWORD fwdTypoLineGap;
    FWORD fwdAveCharWidth;
    FWORD fwdMaxCharInc;
    FWORD fwdCapHeight;
    FWORD fwdXHeight;
    FWORD fwdSubscriptXSize;
    FWORD fwdSubscriptYSize;
    FWORD fwdSubscriptXOffset;
    FWORD fwdSubscriptYOffset;
    FWORD fwdSuperscriptXSize;
    FWORD fwdSuperscriptYSize;
    FWORD fwdSuperscriptXOffset;
    FWORD fwdSuperscriptYOffset;
    FWORD fwdUnderscoreSize;
    FWORD fwdUnderscorePosition;
    FWORD fwdStrikeoutSize;
    FWORD fwdStrikeoutPosition;
    BYTE chFirstChar;
    BYTE chLastChar;
    BYTE chDefaultChar;
    BYTE chBreakChar;
    WCHAR wcFirstChar;
    WCHAR wcLastChar;
    WCHAR wcDefaultChar;
    WCHAR wcBreakChar;
    POINTL ptlBaseline;
    POINTL ptlAspect;
    POINTL ptlCaret;
    RECTL rclFontBox;
    BYTE achVendId[4];
    ULONG cKerningPairs;
    ULONG ulPanoseCulture;
    PANOSE panose;
    PVOID Align; // 64-bit builds end the structure on a pointer boundary
};

#define FO_TYPE_RASTER 0x00000001u
#define FO_TYPE_DEVICE 0x00000002u
#define FO_TYPE_TRUETYPE 0x00000004u
#define FO_TYPE_OPENTYPE 0x00000008u
#define FO_SIM_BOLD 0x00002000u
#define FO_SIM_ITALIC 0x00004000u
#define FO_EM_HEIGHT 0x00008000u
#define FO_GRAY16 0x00010000u
#define FO_NOGRAY16 0x00020000u
#define FO_NOHINTS 0x00040000u
#define FO_NO_CHOICE 0x00080000u
// Modes of FONTOBJ_cGetGlyphs and answers of DrvGetGlyphMode.
#define FO_HGLYPHS 0u
#define FO_GLYPHBITS 1u
#define FO_PATHOBJ 2u

#define SO_FLAG_DEFAULT_PLACEMENT 0x00000001u
#define SO_HORIZONTAL 0x00000002u
#define SO_VERTICAL 0x00000004u
#define SO_REVERSED 0x00000008u
#define SO_ZERO_BEARINGS 0x00000010u
#define SO_CHAR_INC_EQUAL_BM_BASE 0x00000020u
#define SO_MAXEXT_EQUAL_BM_SIDE 0x00000040u
#define SO_DO_NOT_SUBSTITUTE_DEVICE_FONT 0x00000080u
#define SO_GLYPHINDEX_TEXTOUT 0x00000100u
#define SO_ESC_NOT_ORIENT 0x00000200u
#define SO_DXDY 0x00000400u
#define SO_CHARACTER_EXTRA 0x00000800u
#define SO_BREAK_EXTRA 0x00001000u

#define QFT_LIGATURES 1u
#define QFT_KERNPAIRS 2u
#define QFT_GLYPHSET 3u
#define QAW_GETWIDTHS 0u
#define QAW_GETEASYWIDTHS 1u
// All bits set, the same as DDI_ERROR. Test for it before using an answer as a size or count,
// because as an unsigned number it is the largest possible one.
#define FD_ERROR 0xFFFFFFFFu
#define DDI_ERROR 0xFFFFFFFFu

// Logical fonts.
#define LF_FACESIZE 32
struct LOGFONTW {
    // Positive asks for a cell height, negative for an em height without internal leading, and
    // zero for a default size.
    LONG lfHeight;
    LONG lfWidth;
    // Angles are in tenths of a degree: 900 is a quarter turn.
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    // The terminating zero is included, which leaves 31 characters for the name.
    WCHAR lfFaceName[LF_FACESIZE];
};
#define OUT_DEFAULT_PRECIS 0u
#define OUT_STRING_PRECIS 1u
#define CLIP_DEFAULT_PRECIS 0u
#define CLIP_STROKE_PRECIS 2u
#define DEFAULT_PITCH 0u
#define FIXED_PITCH 1u
#define VARIABLE_PITCH 2u
// The family sits in the upper four bits and the pitch in the lower ones, so lfPitchAndFamily
// combines both: FF_SWISS | VARIABLE_PITCH is 0x22.
#define FF_DONTCARE 0x00u
#define FF_ROMAN 0x10u
#define FF_SWISS 0x20u
#define FF_MODERN 0x30u
#define FW_NORMAL 400
#define FW_BOLD 700

// The device description a driver answers.
struct CIECHROMA {
    LDECI4 x;
    LDECI4 y;
    LDECI4 Y;
};
struct COLORINFO {
    CIECHROMA Red;
    CIECHROMA Green;
    CIECHROMA Blue;
    CIECHROMA Cyan;
    CIECHROMA Magenta;
    CIECHROMA Yellow;
    CIECHROMA AlignmentWhite;
    LDECI4 RedGamma;
    LDECI4 GreenGamma;
    LDECI4 BlueGamma;
    LDECI4 MagentaInCyanDye;
    LDECI4 YellowInCyanDye;
    LDECI4 CyanInMagentaDye;
    LDECI4 YellowInMagentaDye;
    LDECI4 CyanInYellowDye;
    LDECI4 MagentaInYellowDye;
};
struct GDIINFO {
    ULONG ulVersion;
    ULONG ulTechnology;
    ULONG ulHorzSize;
    ULONG ulVertSize;
    ULONG ulHorzRes;
    ULONG ulVertRes;
    ULONG cBitsPixel;
    ULONG cPlanes;
    ULONG ulNumColors;
    ULONG flRaster;
    ULONG ulLogPixelsX;
    ULONG ulLogPixelsY;
    ULONG flTextCaps;
    ULONG ulDACRed;
    ULONG ulDACGreen;
    ULONG ulDACBlue;
    ULONG ulAspectX;
    ULONG ulAspectY;
    ULONG ulAspectXY;
    // GdiCreateDevice divides denStyleStep by this value to get the device's style unit; it does
    // not read yStyleStep.
    LONG xStyleStep;
    LONG yStyleStep;
    LONG denStyleStep;
    POINTL ptlPhysOffset;
    SIZEL szlPhysSize;
    ULONG ulNumPalReg;
    COLORINFO ciDevice;
    ULONG ulDevicePelsDPI;
    ULONG ulPrimaryOrder;
    ULONG ulHTPatternSize;
    ULONG ulHTOutputFormat;
    ULONG flHTFlags;
    ULONG ulVRefresh;
    ULONG ulBltAlignment;
    ULONG ulPanningHorzRes;
    ULONG ulPanningVertRes;
    ULONG xPanningAlignment;
    ULONG yPanningAlignment;
    ULONG cxHTPat;
    ULONG cyHTPat;
    LPBYTE pHTPatA;
    LPBYTE pHTPatB;
    LPBYTE pHTPatC;
    ULONG flShadeBlend;
    ULONG ulPhysicalPixelCharacteristics;
    ULONG ulPhysicalPixelGamma;
};
struct DEVINFO {
    FLONG flGraphicsCaps;
    LOGFONTW lfDefaultFont;
    LOGFONTW lfAnsiVarFont;
    LOGFONTW lfAnsiFixFont;
    ULONG cFonts;
    ULONG iDitherFormat;
    USHORT cxDither;
    USHORT cyDither;
    HPALETTE hpalDefault;
    FLONG flGraphicsCaps2;
};

// The drawing flags of DrawTextW in gdi_user.h share the DT_ prefix but form a separate set:
// DT_RASDISPLAY and DT_CENTER are both 1.
#define DT_PLOTTER 0u
#define DT_RASDISPLAY 1u
#define DT_RASPRINTER 2u
#define GDI_DRIVER_VERSION 0x4000u

#define PRIMARY_ORDER_ABC 0u
#define PRIMARY_ORDER_ACB 1u
#define PRIMARY_ORDER_BAC 2u
#define PRIMARY_ORDER_BCA 3u
#define PRIMARY_ORDER_CBA 4u
#define PRIMARY_ORDER_CAB 5u

#define HT_FORMAT_1BPP 0u
#define HT_FORMAT_4BPP 2u
#define HT_FORMAT_4BPP_IRGB 3u
#define HT_FORMAT_8BPP 4u
#define HT_FORMAT_16BPP 5u
#define HT_FORMAT_24BPP 6u
#define HT_FORMAT_32BPP 7u
#define HT_FLAG_SQUARE_DEVICE_PEL 0x00000001u
#define HT_FLAG_HAS_BLACK_DYE 0x00000002u
#define HT_FLAG_ADDITIVE_PRIMS 0x00000004u

#define GCAPS_BEZIERS 0x00000001u
#define GCAPS_GEOMETRICWIDE 0x00000002u
#define GCAPS_ALTERNATEFILL 0x00000004u
#define GCAPS_WINDINGFILL 0x00000008u
#define GCAPS_HALFTONE 0x00000010u
#define GCAPS_COLOR_DITHER 0x00000020u
#define GCAPS_HORIZSTRIKE 0x00000040u
#define GCAPS_VERTSTRIKE 0x00000080u
#define GCAPS_OPAQUERECT 0x00000100u
#define GCAPS_VECTORFONT 0x00000200u
#define GCAPS_MONO_DITHER 0x00000400u
#define GCAPS_ASYNCCHANGE 0x00000800u
#define GCAPS_ASYNCMOVE 0x00001000u
#define GCAPS_DONTJOURNAL 0x00002000u
#define GCAPS_DIRECTDRAW 0x00004000u
#define GCAPS_ARBRUSHOPAQUE 0x00008000u
#define GCAPS_PANNING 0x00010000u
#define GCAPS_HIGHRESTEXT 0x00040000u
#define GCAPS_PALMANAGED 0x00080000u
#define GCAPS_DITHERONREALIZE 0x00200000u
#define GCAPS_NO64BITMEMACCESS 0x00400000u
#define GCAPS_FORCEDITHER 0x00800000u
#define GCAPS_GRAY16 0x01000000u
#define GCAPS_ICM 0x02000000u
#define GCAPS_CMYKCOLOR 0x04000000u
#define GCAPS_LAYERED 0x08000000u
#define GCAPS_ARBRUSHTEXT 0x10000000u
#define GCAPS_SCREENPRECISION 0x20000000u
#define GCAPS_FONT_RASTERIZER 0x40000000u
#define GCAPS_NUP 0x80000000u

// The driver's answer to DrvEnableDriver.
struct DRVFN {
    ULONG iFunc;
    // Stored under one generic function type. It must be cast back to the function's real
    // signature, such as PFN_DrvBitBlt, before the call.
    PFN pfn;
};
struct DRVENABLEDATA {
    ULONG iDriverVersion;
    ULONG c;
    // Array of c entries. GdiCreateDevice accepts null when c is 0 and otherwise refuses it with
    // ERROR_INVALID_PARAMETER.
    DRVFN* pdrvfn;
};

#define DDI_DRIVER_VERSION_NT4 0x00020000u
#define DDI_DRIVER_VERSION_SP3 0x00020003u
#define DDI_DRIVER_VERSION_NT5 0x00030000u
#define DDI_DRIVER_VERSION_NT5_01 0x00030100u
#define DDI_DRIVER_VERSION_NT5_01_SP1 0x00030101u
#define DRVQUERY_USERMODE 1u

// Indices of the driver functions in a DRVFN table.
#define INDEX_DrvEnablePDEV 0u
#define INDEX_DrvCompletePDEV 1u
#define INDEX_DrvDisablePDEV 2u
#define INDEX_DrvEnableSurface 3u
#define INDEX_DrvDisableSurface 4u
#define INDEX_DrvAssertMode 5u
#define INDEX_DrvOffset 6u
#define INDEX_DrvResetPDEV 7u
#define INDEX_DrvDisableDriver 8u
#define INDEX_DrvCreateDeviceBitmap 10u
#define INDEX_DrvDeleteDeviceBitmap 11u
#define INDEX_DrvRealizeBrush 12u
#define INDEX_DrvDitherColor 13u
#define INDEX_DrvStrokePath 14u
#define INDEX_DrvFillPath 15u
#define INDEX_DrvStrokeAndFillPath 16u
#define INDEX_DrvPaint 17u
#define INDEX_DrvBitBlt 18u
#define INDEX_DrvCopyBits 19u
#define INDEX_DrvStretchBlt 20u
#define INDEX_DrvSetPalette 22u
#define INDEX_DrvTextOut 23u
#define INDEX_DrvEscape 24u
#define INDEX_DrvDrawEscape 25u
#define INDEX_DrvQueryFont 26u
#define INDEX_DrvQueryFontTree 27u
#define INDEX_DrvQueryFontData 28u
#define INDEX_DrvSetPointerShape 29u
#define INDEX_DrvMovePointer 30u
#define INDEX_DrvLineTo 31u
#define INDEX_DrvSendPage 32u
#define INDEX_DrvStartPage 33u
#define INDEX_DrvEndDoc 34u
#define INDEX_DrvStartDoc 35u
#define INDEX_DrvGetGlyphMode 37u
#define INDEX_DrvSynchronize 38u
#define INDEX_DrvSaveScreenBits 40u
#define INDEX_DrvGetModes 41u
#define INDEX_DrvFree 42u
#define INDEX_DrvDestroyFont 43u
#define INDEX_DrvQueryFontCaps 44u
#define INDEX_DrvLoadFontFile 45u
#define INDEX_DrvUnloadFontFile 46u
#define INDEX_DrvFontManagement 47u
#define INDEX_DrvQueryTrueTypeTable 48u
#define INDEX_DrvQueryTrueTypeOutline 49u
#define INDEX_DrvGetTrueTypeFile 50u
#define INDEX_DrvQueryFontFile 51u
#define INDEX_DrvMovePanning 52u
#define INDEX_DrvQueryAdvanceWidths 53u
#define INDEX_DrvSetPixelFormat 54u
#define INDEX_DrvDescribePixelFormat 55u
#define INDEX_DrvSwapBuffers 56u
#define INDEX_DrvStartBanding 57u
#define INDEX_DrvNextBand 58u
#define INDEX_DrvGetDirectDrawInfo 59u
#define INDEX_DrvEnableDirectDraw 60u
#define INDEX_DrvDisableDirectDraw 61u
#define INDEX_DrvQuerySpoolType 62u
#define INDEX_DrvIcmCreateColorTransform 64u
#define INDEX_DrvIcmDeleteColorTransform 65u
#define INDEX_DrvIcmCheckBitmapBits 66u
#define INDEX_DrvIcmSetDeviceGammaRamp 67u
#define INDEX_DrvGradientFill 68u
#define INDEX_DrvStretchBltROP 69u
#define INDEX_DrvPlgBlt 70u
#define INDEX_DrvAlphaBlend 71u
#define INDEX_DrvTransparentBlt 74u
// Inclusive: the bounds tests use <= INDEX_LAST, so a hook table needs 90 slots, 0 to 89.
#define INDEX_LAST 89u

// Local time as the engine reports it.
struct ENG_TIME_FIELDS {
    USHORT usYear;
    USHORT usMonth;
    USHORT usDay;
    USHORT usHour;
    USHORT usMinute;
    USHORT usSecond;
    USHORT usMilliseconds;
    USHORT usWeekday; // 0 Sunday
};

// Signatures of the driver hooks the engine calls back.
using PFN_DrvBitBlt = BOOL (*)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*,
                               POINTL*, BRUSHOBJ*, POINTL*, ROP4);
using PFN_DrvCopyBits = BOOL (*)(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*);
using PFN_DrvRealizeBrush = BOOL (*)(BRUSHOBJ*, SURFOBJ*, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG);
