// Geometry the watermark and copy-protection previews share: the scale, the
// faded colour, the font height, the turned text box and its place.
#include "platform/user/window.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/trig_tables.h"
#include "ui/ui_preview.h"

#include <algorithm>
#include <climits>

namespace {

// Computes the scale, colour, font height, turned box and place that the watermark and
// copy-protection previews share. UiPreviewScale yields the short side and resolution that
// UiPreviewFontHeight divides by; UiPreviewInkWidth widens a measured text before UiPreviewTextBox
// turns it, and UiPreviewPlace then puts the box on the paper. Nothing is kept between calls.
// Angles travel as GDI escapements in tenths of a degree and become table indexes only inside the
// box calculation.
constexpr LONG kMaxFontHeight = 1000;

LONG Clamp(LONG_PTR v, LONG lo, LONG hi) {
    return static_cast<LONG>(std::clamp<LONG_PTR>(v, lo, hi));
}

// Whole degrees of an escapement in tenths, within 0 to 359.
LONG AngleOf(LONG escapement) {
    // GDI turns counterclockwise while Y grows downwards, so the angle is mirrored: 450 gives 315
    // and -900 gives 90. The second remainder keeps negative angles inside the tables; tenths are
    // dropped.
    const LONG degrees = escapement / 10;
    return ((360 - degrees % 360) % 360 + 360) % 360;
}

} // namespace

bool UiPreviewScale(SettingContext* ctx, LONG* shortSide, LONG* resolution) {
    const LONG_PTR width = StgGetItemOption(ctx, SettingItem::zdmDstPaperWidthDot);
    const LONG_PTR length = StgGetItemOption(ctx, SettingItem::zdmDstPaperLengthDot);
    const LONG s = Clamp(std::min(width, length), 0, INT_MAX);
    const LONG r = Clamp(StgGetItem(ctx, SettingItem::zdmDstResolutionW), 0, INT_MAX);
    *shortSide = s;
    *resolution = r;
    // The quotient is the short side in whole inches: 4960 dots at 600 dpi give 8, while 500 dots
    // give 0 and fail. Both outputs are written even then.
    return s > 0 && r > 0 && s / r > 0;
}

COLORREF UiPreviewColour(LONG_PTR storedColour, LONG_PTR density, LONG levels) {
    // Density 0 gives white and `levels` the full colour. Density 20 of 100 makes the level 204,
    // so cyan becomes RGB(204, 255, 255). The clamp keeps the subtraction from overflowing.
    const LONG d = Clamp(density, -levels, 2 * levels);
    const auto level = static_cast<BYTE>(std::clamp(MulDiv(255, levels - d, levels), 0, 255));
    BYTE red = level;
    BYTE green = level;
    BYTE blue = level;
    switch (storedColour) {
    case 1:
        red = 255;
        break;
    case 2:
        green = 255;
        break;
    case 3:
        blue = 255;
        break;
    case 4:
        green = blue = 255;
        break;
    case 5:
        red = blue = 255;
        break;
    case 6:
        red = green = 255;
        break;
    default:
        break;
    }
    return RGB(red, green, blue);
}

LONG UiPreviewFontHeight(LONG_PTR points, LONG shortSide, LONG resolution, LONG escapement) {
    const LONG divisor = resolution > 0 ? shortSide / resolution : 0;
    if (divisor <= 0) {
        return 0;
    }
    // Beyond a thousand pixels a text covers the paper many times over; the
    // glyphs of such a height are not rasterised.
    LONG height =
        std::min<LONG>(MulDiv(Clamp(points, -32768, 32767), 50, 72) / divisor, kMaxFontHeight);
    // With a short side of 8 inches, 36 points give 25 / 8 = 3, and 12 points give 1, raised to 2,
    // or to 3 when turned. Zero and negative sizes are raised too.
    if (height <= 2 && escapement != 0) {
        height = 3;
    } else if (height <= 1) {
        height = 2;
    }
    return height;
}

LONG UiPreviewEscapement(LONG_PTR degrees) {
    // Angles far beyond a turn keep their direction without overflowing.
    return Clamp(degrees, -100000, 100000) * 10;
}

PreviewTextBox UiPreviewTextBox(LONG cx, LONG cy, POINT origin, LONG escapement, bool circle) {
    const LONG a = AngleOf(escapement);
    const LONG cosA = kCosine100[a];
    const LONG sinA = kSine100[a];
    PreviewTextBox box{};
    if (circle) {
        // The circle's square does not depend on the angle, since the text turns about its centre.
        // An extent of 40 x 20 gives a side of 52 and an unturned corner at 6, 16.
        const LONG d = std::max(cx, cy) + 12;
        const LONG half = d / 2;
        const LONG x0 = half - cx / 2;
        const LONG y0 = half - cy / 2;
        const POINT raw[5] = {{x0, y0},
                              {x0, y0 + cy},
                              {x0 + cx, y0 + cy},
                              {x0 + cx, y0},
                              {x0 + origin.x, y0 + origin.y}};
        POINT turned[5];
        for (int i = 0; i < 5; ++i) {
            const LONG x = raw[i].x - half;
            const LONG y = raw[i].y - half;
            turned[i] = {half + (x * cosA - y * sinA) / 100, half + (x * sinA + y * cosA) / 100};
        }
        std::copy(turned, turned + 4, box.corner);
        box.origin = turned[4];
        box.width = d;
        box.height = d;
        return box;
    }
    POINT p[5] = {{0, 0}, {0, cy}, {cx, cy}, {cx, 0}, origin};
    // The first corner is the pivot at 0, 0 and needs no turning.
    for (int i = 1; i < 5; ++i) {
        const LONG x = p[i].x;
        const LONG y = p[i].y;
        p[i] = {(x * cosA - y * sinA) / 100, (x * sinA + y * cosA) / 100};
    }
    LONG minX = p[0].x;
    LONG minY = p[0].y;
    for (const POINT& q : p) {
        minX = std::min(minX, q.x);
        minY = std::min(minY, q.y);
    }
    // The shift makes the smallest X and Y 0. At escapement 900 a 40 x 10 text becomes a box 10
    // wide and 40 high with its origin at 0, 40, so it runs upwards.
    for (POINT& q : p) {
        q.x -= minX;
        q.y -= minY;
        box.width = std::max(box.width, q.x);
        box.height = std::max(box.height, q.y);
    }
    std::copy(p, p + 4, box.corner);
    box.origin = p[4];
    return box;
}

LONG UiPreviewInkWidth(HDC dc, LPCWSTR text, INT count) {
    LONG ink = 0;
    for (INT i = 0; i < count; ++i) {
        ABC abc{};
        // Characters without ABC widths add nothing, as with fonts that are not TrueType; callers
        // therefore take the larger of this sum and the text extent.
        if (!GetCharABCWidthsW(dc, text[i], text[i], &abc)) {
            continue;
        }
        ink += abc.abcA + static_cast<LONG>(abc.abcB) + abc.abcC;
        // Subtracting a negative width adds the overhang back: widths -2, 10 and 1 for the first
        // character count 11 instead of 9.
        if (count >= 2 && i == 0 && abc.abcA < 0) {
            ink -= abc.abcA;
        }
        if (count >= 2 && i == count - 1 && abc.abcC < 0) {
            ink -= abc.abcC;
        }
    }
    return ink;
}

POINT UiPreviewPlace(LONG_PTR position, LONG w, LONG h, LONG boxWidth, LONG boxHeight) {
    switch (position) {
    case 0:
        // A box larger than the paper gets a negative place and is cut on both sides: 60 on 50
        // starts at -5.
        return {w / 2 - boxWidth / 2, h / 2 - boxHeight / 2};
    case 2:
        return {w / 2 - boxWidth / 2, 0};
    case 4:
        return {w - boxWidth, 0};
    case 8:
        return {0, h - boxHeight};
    case 16:
        return {w / 2 - boxWidth / 2, h - boxHeight};
    case 32:
        return {w - boxWidth, h - boxHeight};
    default:
        return {0, 0};
    }
}
