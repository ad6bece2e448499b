// Font selection: the font of a text call described as a FontSelection, the
// road its string takes (device text, outlines or downloaded glyphs), and the
// font-select record written when the font differs from the page's last.
#pragma once

#include <cstring>

#include "graphics/gr_font_selection.h"
#include "platform/gdi/gdi_types.h"

struct Pdev;

// The em and the ascent and descent of a text call's font in device pixels.
struct TextMetrics {
    LONG emWidth;
    LONG emHeight;
    LONG ascent;
    LONG descent;
};

// Device text or outlines: writes record 80 unless the font is current.
BOOL GrSelectFont(Pdev* pdev, STROBJ* str, FONTOBJ* font, CLIPOBJ* clip, IFIMETRICS* ifi,
                  const XFORML* transform, const TextMetrics* metrics, FontSelection* out);
// Device text or downloaded glyphs: record 86 for glyphs, 80 for device text.
BOOL GrSelectFontEx(Pdev* pdev, STROBJ* str, FONTOBJ* font, CLIPOBJ* clip, IFIMETRICS* ifi,
                    const XFORML* transform, const TextMetrics* metrics, FontSelection* out);
void GrInvalidateFontSelectCache(Pdev* pdev);

// The print method that keeps the printer's own fonts out of a job.
inline constexpr DWORD kGrPrintMethodNoDeviceFonts = 5;

// Whether a face is the end-user-defined characters' font.
inline bool GrIsEudcFace(const char* name) {
    return std::strcmp(name, "EUDC") == 0;
}
