// The work bitmap a preview draws into before it is copied onto the page
// picture, its text font and the colouring of a text drawn through a mask.
#pragma once

#include "platform/gdi/gdi_user.h"
#include "settings/setting_context.h"

#include <vector>

// The largest paper area a preview draws (the page pictures use 68 x 69).
inline constexpr LONG kPreviewMaxPaper = 4096;

struct PreviewWork {
    HDC target = nullptr; // the active composition
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    HDC mask = nullptr; // white bitmap the text goes into in black
    HBITMAP maskBitmap = nullptr;
    HGDIOBJ oldMask = nullptr;
    LONG w = 0;
    LONG h = 0;
    LONG s = 0; // the paper's short side in dots
    LONG r = 0; // the resolution in dots per inch
    POINT at{}; // the work bitmap's top-left in the composition
    ~PreviewWork();
    // The drawing context the text goes into: the mask when one is used.
    HDC TextDc() const { return mask != nullptr ? mask : dc; }
};

// Sets up a w x h work bitmap (w, h = paper size - 2) compatible with the
// active composition at the paper position (offsets of the watermark or
// the copy-protection preview) with the preview's scale; false when the
// scale is 0 (UiPreviewScale), there is no composition, the paper is empty
// or nothing can be created.
bool UiPreviewBeginWork(SettingContext* ctx, LONG paperWidth, LONG paperHeight, const RECT* rect,
                        POINT offsetTall, POINT offsetWide, PreviewWork* work);
// The text of an item (empty without one), whatever its size.
std::vector<WCHAR> UiPreviewItemText(SettingContext* ctx, const ItemRecord* record);
// A white w x h mask when the work context cannot show `colour` exactly.
void UiPreviewUseMaskFor(PreviewWork* work, COLORREF colour);
// The page font of the control (its parent window's) as a LOGFONT with the
// preview's face, height, escapement and stored style (1 bold, 2 italic,
// 3 both).
HFONT UiPreviewCreateFont(ControlRecord* control, LPCWSTR face, LONG height, LONG escapement,
                          LONG_PTR style);
// Colours the mask's text into the work bitmap: opaque, the text replaces
// what is there by the colour; else the colour is ANDed in.
void UiPreviewColourMask(PreviewWork* work, COLORREF colour, bool opaque);

// The text colour, a transparent background and a solid pen of width 1 in
// the colour, restored (and the pen deleted) at the end of the scope.
class PreviewInk {
  public:
    PreviewInk(HDC dc, COLORREF colour);
    ~PreviewInk();
    PreviewInk(const PreviewInk&) = delete;
    PreviewInk& operator=(const PreviewInk&) = delete;

  private:
    HDC dc_;
    COLORREF oldColour_;
    INT oldMode_;
    HPEN pen_;
    HGDIOBJ oldPen_;
};
