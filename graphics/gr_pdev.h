// The graphics driver's per-device record, the hook table GDI receives, and
// the creation, check and release of a Pdev.
#pragma once

#include "config/cfg_plugins.h"
#include "graphics/gr_pool.h"
#include "graphics/gr_state_records.h"
#include "graphics/gr_stream.h"
#include "platform/gdi/gdi_types.h"
#include "platform/kernel/system_info.h"
#include "settings/setting_context.h"

constexpr DWORD kPdevMagic = 0x19651013;
constexpr DWORD kGrDriverVersion = 0x30101;
constexpr ULONG kGrHookCount = 30;

// Pdev::flags.
constexpr DWORD kPdevDocOpen = 0x4;
constexpr DWORD kPdevOutputFailed = 0x8;
constexpr DWORD kPdevPageOpen = 0x8000;
constexpr DWORD kPdevContinued = 0x100000;

// The one-entry cache of the clip last written to the device.
struct ClipCache {
    DWORD valid;
    LONG clipId;
    LONG_PTR clipToken;
    DWORD complexity; // 0 none, 1 rectangle, 3 complex
    RECTL rectangle;
};

struct GlyphCacheEntry;

// The pen last written to the device on this page.
struct PenCache {
    SHORT valid;
    SHORT width;
    DWORD styleMask;
    BYTE cap;
    BYTE join;
    BYTE styleOffset;
    DWORD miterLimit;
    DWORD styleUnit;
};

// The font last selected on this page.
struct FontSelectCache {
    WORD valid;
    DWORD fontId; // the FONTOBJ's iUniq
    BYTE codeKind;
};

struct Pdev {
    DWORD headMagic;
    SettingContext* context;
    MemoryPool* pool;
    HANDLE hPrinter;
    HDEV hdev;
    HSURF surface;
    HPALETTE palette;
    DWORD flags;
    LONG paperWidth, paperLength;
    LONG physWidth, physHeight;
    LONG pageWidth, pageHeight;
    LONG pageWidthMm10, pageHeightMm10;
    DWORD paperSize;
    LONG offsetX, offsetY;
    LONG pageCount;
    HMODULE module;
    SHORT copies;
    SHORT imagePrint;
    SHORT colorProcess;
    SHORT orientation;
    WORD resolution;
    SHORT languageId;
    SHORT passThrough;
    DWORD machineTypeColor;
    DWORD emfSpool;
    DWORD color;
    SHORT extPrintArea;
    DWORD deviceFonts;
    DWORD eudcEnabled;
    DWORD hiddenFunc18;
    SHORT monoDeviceSurface;
    SHORT hookSet;
    DWORD curveLimit;
    char* jobName;
    SHORT jobNameLength;
    void* deviceFontTable;
    ClipCache* clipCache;
    RealizedBrush solidBrush; // the built-in brush of solid colours
    OutputChannel channel;
    DrawStateCache drawState; // ROP, background mode, pattern and brush last written
    LONG bandX, bandY;
    LONG bandCount;
    // While a band is sent in grey, the image writer notes where each of its
    // rows holds other than white (GrImageInk), so that only those pixels are
    // whitened for the next band; pool memory, grown to the band's height.
    GrImageInk bandInk;
    LONG surfaceWidth, surfaceHeight;
    const WCHAR* outputModuleName;
    void* colorTransforms[2];
    BYTE colorMatching;
    BYTE icmType;
    DWORD textAsBitmap;
    WORD glyphCacheGeneration;
    DWORD printMethod;
    DEVMODEW* devmodeCopy;
    DWORD jobId;
    LONG pageStarted;
    DWORD takeOver;
    DWORD apiUse;
    DWORD coreHook;
    DWORD printMethod7;
    OSVERSIONINFOW osVersion;
    DWORD imageReduction;
    LONG filterPresent;
    PluginList* filterPlugins;
    PluginIdList* filterChain;
    LONG filterForceRaw;
    void* filterInterface;
    void* getInterface;
    void* disposeInterface;
    PenCache penCache;                 // DrvStartPage clears valid
    FontSelectCache fontSelectCache;   // DrvStartPage clears valid
    GlyphCacheEntry* glyphCache[1024]; // glyphs the device holds this page, by bucket
    DWORD tailMagic;
};

// The module handle kept at process attach (null before).
extern HMODULE grModule;

// The 30 hooks in the order GDI receives them.
extern const DRVFN grHookTable[kGrHookCount];

BOOL GrIsValidPdev(const Pdev* pdev);
void GrFreePdev(Pdev* pdev);
BOOL GrReadPdevSettings(Pdev* pdev);
// Deletes the Pdev's colour transform and closes its profile, if any.
void GrFreeColorTransforms(Pdev* pdev);

// The device description (GDIINFO, DEVINFO, palette and halftone pattern).
void GrFillGdiInfo(Pdev* pdev, ULONG size, GDIINFO* out);
BOOL GrFillDevInfo(Pdev* pdev, ULONG size, DEVINFO* out, ULONG patternIndex);
ULONG GrSelectHalftonePattern(ULONG xResolution, ULONG yResolution, BOOL smaller);
// Pixels of one style element of a cosmetic styled line at a resolution:
// the style step the device gives GDI, and the unit its pen records use, so
// that a dashed line prints alike whether the device or the engine draws it.
LONG GrCosmeticStyleUnit(ULONG resolution);
// {character set, code page} of a code page of the table; 1 when listed.
struct GrCharsetPair {
    ULONG charset;
    ULONG codePage;
};
BOOL GrCharsetToCodePage(ULONG codePage, GrCharsetPair* out, ULONG direction);
ULONG GrGetCurrentAnsiCodePage();

#include "graphics/gr_hooks.h"

// The device of a surface the engine hands a drawing hook (null without
// one; the hooks check it before use).
inline Pdev* GrSurfacePdev(SURFOBJ* surface) {
    return surface != nullptr ? reinterpret_cast<Pdev*>(surface->dhpdev) : nullptr;
}

// Whether the device prints in black and white only.
inline bool GrIsMonochrome(const Pdev* pdev) {
    return pdev->colorProcess == 1 && pdev->color == 1;
}
