// Drawing of the interface's pictures: one image placed by layer flags,
// opaque or with its key colour transparent over the page's plain or
// visual-style background, optionally stretched with an adjusted palette;
// several drawings composed off-screen and put on the screen in one blit;
// the parts of a picture placed by the placement table.
#pragma once

#include "platform/gdi/gdi_user.h"
#include "settings/setting_context.h"

// Layer flags (only the low 16 bits are read).
inline constexpr DWORD kLayerTransparent = 0x1;    // key areas keep what is there
inline constexpr DWORD kLayerStretch = 0x2;        // natural size, stretched at the end
inline constexpr DWORD kLayerOpaque = 0x4;         // SRCCOPY
inline constexpr DWORD kLayerCentreX = 0x10;       // centre horizontally on the position
inline constexpr DWORD kLayerRight = 0x20;         // the position is the right edge
inline constexpr DWORD kLayerCentreY = 0x40;       // centre vertically on the position
inline constexpr DWORD kLayerBottom = 0x80;        // the position is the bottom edge
inline constexpr DWORD kLayerUnderlayAnd = 0x1000; // an underlay combines with SRCAND
inline constexpr DWORD kLayerAnd = 0x2000;         // SRCAND
inline constexpr DWORD kLayerMergePaint = 0x4000;  // MERGEPAINT

// The key colour of resource images (red 204, green 0, blue 51); a 4-bit
// image uses its bottom-left pixel's colour instead.
inline constexpr COLORREF kImageKeyColour = 0x3300CC;

// Draws `image` into `rect` of `dc` at (x, y) inside the rectangle by the
// layer flags.  The image is 0 (nothing), a bitmap id (below 0x10000), the
// path of a .bmp file (second character ':') or the name of a bitmap of the
// common-bitmap module.  While a composition is pending the drawing goes
// into its off-screen picture.  `noTheme` keeps the visual-style background
// out.
void UiDrawImage(SettingContext* ctx, PageRecord* page, ControlRecord* control, HDC dc,
                 const RECT* rect, INT x, INT y, LPCWSTR image, DWORD flags, BOOL noTheme);

// Starts a composition: later drawings go into one off-screen picture.
void UiBeginPictureComposition(SettingContext* ctx);
// Puts the composed picture onto `rect` (or the window's client area) of
// the lent drawing context or the window's own, stretched when a layer was,
// and frees it.  Nothing when nothing is pending or both are missing.
void UiEndPictureComposition(SettingContext* ctx, HWND window, const RECT* rect);

// The keyed drawing of a preview part whose brightness a feature module
// set: stretched composition at the bitmap's size, key colour transparent,
// with the adjusted palette under flag 0x2.
void UiDrawKeyedImage(SettingContext* ctx, HDC dc, const RECT* rect, INT x, INT y, DWORD bitmapId,
                      DWORD flags);

// Places one bitmap of a picture by its placement row into `rect` (flags
// 0x50 added) or the window's client area.
void UiDrawPreviewPart(SettingContext* ctx, PageRecord* page, ControlRecord* control, HWND window,
                       const RECT* rect, DWORD bitmapId, DWORD flags, BOOL noTheme);
