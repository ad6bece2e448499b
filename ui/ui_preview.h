// The previews painted onto the interface's page pictures: the watermark
// (text or image), the copy-protection pattern and the option-image stack
// of a picture control, with the geometry they share.
#pragma once

#include "platform/gdi/gdi_user.h"
#include "settings/fm_events.h"
#include "settings/setting_context.h"

#include <cstdint>

// Paper areas of the page pictures, in pixels.
inline constexpr LONG kPortraitPaperWidth = 50;
inline constexpr LONG kPortraitPaperHeight = 69;
inline constexpr LONG kLandscapePaperWidth = 68;
inline constexpr LONG kLandscapePaperHeight = 50;

// Module events of the option-image preview.
inline constexpr DWORD kEventPreviewBrightness = kFmEventPreviewBitmap;
inline constexpr DWORD kEventPagePicture = kFmEventPagePicture;
inline constexpr std::uint64_t kPreviewBrightnessUnset = kFmPreviewAnswerUnset;

// Argument of module event 56: a module that wants a brightness for this
// layer writes it (an offset, 0 neutral) over kPreviewBrightnessUnset.
using PreviewBrightnessEvent = FmPreviewBitmapArgs;

// Argument of module event 7: the page picture's paper area, the drawing
// context (or none), the target rectangle moved to the origin and the
// option's row in the placement table (0 when absent).
using PagePictureEvent = FmPagePictureArgs;

// The option-image stack of a picture control: composed into `dc` inside
// `rect` when a drawing context is given, else put on the control's window.
void UiPaintOptionPreview(SettingContext* ctx, PageRecord* page, ControlRecord* control, HDC dc,
                          const RECT* rect);
// The option values UiPaintOptionPreview draws as layers, in order (at
// most `capacity`); answers how many.
INT UiListOptionPreviewLayers(SettingContext* ctx, ControlRecord* control, DWORD* values,
                              INT capacity);
// The paper area of a page-picture bitmap: 1 portrait (50 x 69), 2
// landscape (68 x 50), 0 for any other bitmap.
INT UiPagePictureOrientation(DWORD bitmapId);

// The watermark as set, painted onto the paper area of a page picture in
// the context's active composition.  `dc` is not used.
void UiPaintWatermarkPreview(SettingContext* ctx, ControlRecord* control, LONG paperWidth,
                             LONG paperHeight, HDC dc, const RECT* rect);
// The copy-protection colour sample (control 2931) or pattern sample
// (control 2943), painted the same way.
void UiPaintCopyProtectPreview(SettingContext* ctx, ControlRecord* control, LONG paperWidth,
                               LONG paperHeight, HDC dc, const RECT* rect);

// --- Shared geometry ---------------------------------------------------------

// The preview's scale: S the paper's short side in device dots, R the
// resolution in dots per inch.  False when S, R or S / R is 0 or less: the
// preview is then skipped.
bool UiPreviewScale(SettingContext* ctx, LONG* shortSide, LONG* resolution);
// A text colour: every channel MulDiv(255, levels - density, levels)
// (within 0 to 255), then the channels of the stored colour (0 black,
// 1 red, 2 green, 3 blue, 4 cyan, 5 magenta, 6 yellow) set to 255.
COLORREF UiPreviewColour(LONG_PTR storedColour, LONG_PTR density, LONG levels);
// The font height of a point size at the preview's scale (S / R > 0), with
// the small-height rules of a rotated text.
LONG UiPreviewFontHeight(LONG_PTR points, LONG shortSide, LONG resolution, LONG escapement);

// The escapement (tenths of a degree) of an angle in degrees.
LONG UiPreviewEscapement(LONG_PTR degrees);

// A text's box: the four corners and the text origin turned by the
// escapement's angle and shifted to the origin; width and height are the
// largest X and Y (a circle box is a square).
struct PreviewTextBox {
    POINT corner[4];
    POINT origin;
    LONG width;
    LONG height;
};
// `cx` and `cy` are the text's (enlarged) extent; `origin` where the text
// starts inside the unturned box; `circle` the circle effect's square box.
PreviewTextBox UiPreviewTextBox(LONG cx, LONG cy, POINT origin, LONG escapement, bool circle);
// The ink width of a text: every character's leading, glyph and trailing
// widths plus the overhangs of a negative leading width of the first and a
// negative trailing width of the last character.
LONG UiPreviewInkWidth(HDC dc, LPCWSTR text, INT count);
// The one place of a box on the paper by the stored position (0 centre,
// 2 top centre, 4 top right, 8 bottom left, 16 bottom centre, 32 bottom
// right, any other top left).
POINT UiPreviewPlace(LONG_PTR position, LONG w, LONG h, LONG boxWidth, LONG boxHeight);
