// Where the interface's pictures come from and how their colours change:
// bitmaps and icons of the two resource modules by id range, the user's
// .bmp files (checked before anything of them is used), colours adjusted by
// the colour-balance settings, the process palette of a palette display,
// and the common controls' version.
#pragma once

#include "platform/gdi/gdi_user.h"
#include "settings/setting_context.h"
#include "uicommon/ui_bitmap_file.h"

#include <cstddef>
#include <cstdint>

// The module that holds bitmap `id` by the static id ranges (the first range
// of the id whose module is loaded): the language or the common-bitmap
// module, or null.
HMODULE UiBitmapModule(SettingContext* ctx, DWORD id);

// LoadBitmapW of the id from its module; null when none.
HBITMAP UiLoadBitmap(SettingContext* ctx, DWORD id);
// The RT_BITMAP resource of the id (a packed DIB) and its size; null when
// none.  The bytes stay valid while the module is loaded.
const BYTE* UiLoadBitmapResource(SettingContext* ctx, DWORD id, DWORD* size = nullptr);
// LoadBitmapW of a named bitmap of the common-bitmap module; null without it.
HBITMAP UiLoadCommonBitmapByName(SettingContext* ctx, LPCWSTR name);

// Icon `id` of the language module drawn at (x, y) and released; nothing
// without a drawing context or the module.
void UiDrawResourceIcon(SettingContext* ctx, HDC dc, INT x, INT y, DWORD id);
// The same at (0, 0) of the window's own drawing context.
void UiDrawControlIcon(SettingContext* ctx, HWND window, DWORD id);

// What a bitmap file holds, as the driver reads it: the BITMAPINFOHEADER at
// offset 14, its colour table (4 x 2^bits bytes for 8 bits or fewer), the
// rows right after the table.
inline constexpr LONG kBitmapFileMaxSide = 16384;
inline constexpr std::uint64_t kBitmapFileMaxBytes = std::uint64_t{64} << 20;
struct UiBitmapFileLayout {
    LONG width = 0;
    LONG height = 0; // as stored: negative for rows top-down
    WORD bitCount = 0;
    DWORD headerBytes = 0;      // header and colour table
    std::uint32_t rowBytes = 0; // rows padded to 4 bytes
    std::uint64_t imageBytes = 0;
};
// Checks the first `size` bytes of a bitmap file (at least the header; the
// colour table when the bytes reach it): false with the reason in `why` when
// the driver refuses the file.  Accepted: header size 40, width > 0,
// 0 < |height|, both at most kBitmapFileMaxSide, 1, 4, 8, 16, 24 or 32 bits
// a pixel, uncompressed, rows of at most kBitmapFileMaxBytes in all.
bool UiCheckBitmapFileHeader(const BYTE* data, std::size_t size, UiBitmapFileLayout* layout,
                             const char** why);

// A bitmap file as a device-dependent bitmap of the display: the rows after
// the colour table, a short file's missing rows zero; null (width and height
// 0) when the file is refused or cannot be read.  `why`, when given, says
// why a file was refused.
HBITMAP UiLoadBitmapFile(LPCWSTR path, LONG* width, LONG* height, const char** why = nullptr);

// A colour adjusted by the context's colour balance; with `grey` set the
// result is grey.
COLORREF UiAdjustPaletteColor(SettingContext* ctx, COLORREF colour, BOOL grey);
// The same with the six parameters given (brightness, contrast, saturation,
// red, green, blue; 50 neutral).
COLORREF UiAdjustColorBy(const INT balance[6], COLORREF colour, BOOL grey);

// The process palette: without a drawing context the answer says whether
// the display is palette-based (decided once per process); on such a
// display an index of 0 or more sets that entry (answer null) and a
// negative one selects and realizes the palette in the context, answering
// the palette it replaced.  Null on a display without palette.
HPALETTE UiSetPaletteEntry(HDC dc, INT index, COLORREF colour);
// Whether the display is palette-based (the same decision).
BOOL UiIsPaletteDisplay();

// major x 100 + minor of comctl32.dll's DllGetVersion; 0 when missing.
DWORD UiGetCommonControlsVersion();

// The working state of the pictures of a context, made neutral on first
// use (back colour COLOR_BTNFACE, colour balance 50).
WorkArea* UiPictureWork(SettingContext* ctx);
