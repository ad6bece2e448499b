// The watermark painted onto a page picture: a text with its font, angle,
// colour, density, effect and position or tiling, or a .bmp image with its
// scale and position or tiling, opaque or blended with the paper.
#include "platform/kernel/text.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/item_record.h"
#include "settings/ui_control_state.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_preview.h"
#include "ui/ui_preview_work.h"

#include <algorithm>
#include <vector>

namespace {

// Paints the set watermark onto the paper area of a page picture. UiPaintWatermarkPreview prepares
// an off-screen ground, lets DrawText or DrawImage work on it by the watermark's kind, and
// combines the result with the picture. The control's record does not hold the settings themselves
// but the numbers of their items, which Watermark looks up when a value is asked for. The opaque
// setting decides both the ground at the start and the raster operation at the end, and these two
// have to match.
constexpr LONG_PTR kKindText = 1;
constexpr LONG_PTR kKindImage = 2;
constexpr LONG_PTR kEffectFrame = 1;
constexpr LONG_PTR kEffectCircle = 2;
constexpr LONG_PTR kEffectOutline = 3;
// Image sizes beyond this many pixels are drawn at this size.
constexpr long long kMaxImageSide = 8192;

// Words of the watermark-picture record.
enum WatermarkWord {
    // The values index the control's `kindData`, whose word 0 is the kind mark, so their order
    // must follow the record's layout.
    kWordText = 1,
    kWordFont,
    kWordStyle,
    kWordEffect,
    kWordColour,
    kWordDensity,
    kWordAngle,
    kWordPoints,
    kWordImage,
    kWordScale,
    kWordPosition,
    kWordTiling,
    kWordOpaque,
};

struct Watermark {
    SettingContext* ctx;
    const std::uint16_t* record;
    // Null when the number names no item; Option and Stored then answer 0 instead of failing.
    ItemRecord* Item(int word) const {
        const std::optional<SettingItem> item = SettingItemFromNumber(record[word]);
        return item ? StgFindItem(ctx, *item) : nullptr;
    }
    LONG_PTR Option(int word) const {
        ItemRecord* r = Item(word);
        return r != nullptr ? StgReadOption(ctx, r) : 0;
    }
    LONG_PTR Stored(int word) const {
        ItemRecord* r = Item(word);
        return r != nullptr ? StgReadRaw(ctx, r) : 0;
    }
    std::vector<WCHAR> Text(int word) const { return UiPreviewItemText(ctx, Item(word)); }
};

void DrawText(const Watermark& wm, ControlRecord* control, PreviewWork& work, bool opaque) {
    // Density has 100 levels here: a black text at density 40 gets RGB(153, 153, 153).
    const COLORREF colour = UiPreviewColour(wm.Stored(kWordColour), wm.Option(kWordDensity), 100);
    // Settles whether a mask is used, so it comes before TextDc and the choice of ink, which
    // depend on it.
    UiPreviewUseMaskFor(&work, colour);
    HDC dc = work.TextDc();
    const COLORREF ink = work.mask != nullptr ? RGB(0, 0, 0) : colour;
    {
        const PreviewInk pen(dc, ink);
        const LONG escapement = UiPreviewEscapement(wm.Option(kWordAngle));
        const std::vector<WCHAR> face = wm.Text(kWordFont);
        HFONT font = UiPreviewCreateFont(
            control, face.data(),
            UiPreviewFontHeight(wm.Option(kWordPoints), work.s, work.r, escapement), escapement,
            wm.Stored(kWordStyle));
        HGDIOBJ oldFont = SelectObject(dc, font);
        const LONG_PTR effect = wm.Stored(kWordEffect);
        // The outline effect records the glyphs as a path, which is stroked after the text is
        // placed. It is closed even when the text is empty, since it was opened before measuring.
        if (effect == kEffectOutline) {
            BeginPath(dc);
        }
        const std::vector<WCHAR> text = wm.Text(kWordText);
        const INT count = lstrlenW(text.data());
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.data(), count, &extent);
        if (extent.cx > 0 && extent.cy > 0) {
            // The additions leave a margin of 1 pixel at each side and 5 above and below, matching
            // the text origin of 1, 5. A text of 40 x 12 thus gets a box of 42 x 22, with room for
            // the frame.
            const LONG cx =
                std::max<LONG>(extent.cx, UiPreviewInkWidth(dc, text.data(), count)) + 2;
            const LONG cy = extent.cy + 10;
            const PreviewTextBox box =
                UiPreviewTextBox(cx, cy, POINT{1, 5}, escapement, effect == kEffectCircle);
            auto drawAt = [&](LONG px, LONG py) {
                TextOutW(dc, px + box.origin.x, py + box.origin.y, text.data(), count);
                if (effect == kEffectFrame) {
                    POINT line[5];
                    for (int i = 0; i < 4; ++i) {
                        line[i] = {box.corner[i].x + px, box.corner[i].y + py};
                    }
                    // Polyline does not close a figure by itself, so the first corner is repeated.
                    line[4] = line[0];
                    Polyline(dc, line, 5);
                } else if (effect == kEffectCircle) {
                    // Equal start and end points make GDI draw the whole ellipse, a circle in this
                    // square box. An arc is not filled, so the text inside stays visible.
                    Arc(dc, px, py, px + box.width, py + box.height, px + box.width,
                        py + box.height / 2, px + box.width, py + box.height / 2);
                }
            };
            if (wm.Stored(kWordTiling) == 1) {
                // The gap of 1 between boxes also keeps the step above 0, so both loops end.
                for (LONG px = 0; px < work.w; px += box.width + 1) {
                    for (LONG py = 0; py < work.h; py += box.height + 1) {
                        drawAt(px, py);
                    }
                }
            } else {
                const POINT at =
                    UiPreviewPlace(wm.Stored(kWordPosition), work.w, work.h, box.width, box.height);
                drawAt(at.x, at.y);
            }
        }
        if (effect == kEffectOutline) {
            EndPath(dc);
            StrokePath(dc);
        }
        // The font leaves the context before it is deleted, as GDI requires.
        SelectObject(dc, oldFont);
        DeleteObject(font);
    }
    UiPreviewColourMask(&work, colour, opaque);
}

// One image side at the preview's scale: at least 1 for a positive side.
LONG ScaledSide(LONG side, LONG_PTR scale, LONG s, LONG r) {
    // An image pixel counts as a hundredth of an inch, and the paper's short side as 50 pixels. A
    // side of 1000 at scale 100, with 600 dpi and 4960 dots, gives 1000 * 6 * 50 / 4960 = 60. `s`
    // is a divisor and must be above 0.
    long long v = (static_cast<long long>(side) * std::clamp<LONG_PTR>(scale, 0, 1000000)) / 100;
    v *= r / 100;
    // The limit applied before multiplying by 50 keeps that product within 64 bits.
    v = std::min(v, kMaxImageSide * s) * 50 / s;
    if (side > 0 && v < 1) {
        v = 1;
    }
    return static_cast<LONG>(std::min(v, kMaxImageSide));
}

void DrawImage(const Watermark& wm, PreviewWork& work) {
    const std::vector<WCHAR> path = wm.Text(kWordImage);
    LONG bw = 0;
    LONG bh = 0;
    // An empty path loads nothing. The caller still copies its ground back, which leaves the
    // picture as it was.
    HBITMAP image = path[0] != 0 ? UiLoadBitmapFile(path.data(), &bw, &bh) : nullptr;
    if (image == nullptr) {
        return;
    }
    const LONG_PTR scale = wm.Option(kWordScale);
    const LONG width = ScaledSide(bw, scale, work.s, work.r);
    const LONG height = ScaledSide(bh, scale, work.s, work.r);
    HDC source = CreateCompatibleDC(work.dc);
    HGDIOBJ oldSource = source != nullptr ? SelectObject(source, image) : nullptr;
    if (source != nullptr && width > 0 && height > 0) {
        // Dropped lines are simply left out, so shrinking does not mix colours.
        SetStretchBltMode(work.dc, COLORONCOLOR);
        if (wm.Stored(kWordTiling) == 1) {
            // One stretched tile, copied edge to edge; a tile larger than
            // the paper is only ever seen once, stretched in place.
            HDC tile = nullptr;
            HBITMAP tileBitmap = nullptr;
            HGDIOBJ oldTile = nullptr;
            // If the tile cannot be created, `tileBitmap` stays null and the loop stretches the
            // image at each place instead. Both sides are above 0 here, which the loop steps need.
            if (width <= work.w && height <= work.h) {
                tile = CreateCompatibleDC(work.dc);
                tileBitmap =
                    tile != nullptr ? CreateCompatibleBitmap(work.dc, width, height) : nullptr;
                if (tileBitmap != nullptr) {
                    oldTile = SelectObject(tile, tileBitmap);
                    SetStretchBltMode(tile, COLORONCOLOR);
                    StretchBlt(tile, 0, 0, width, height, source, 0, 0, bw, bh, SRCCOPY);
                }
            }
            for (LONG py = 0; py < work.h; py += height) {
                for (LONG px = 0; px < work.w; px += width) {
                    if (tileBitmap != nullptr) {
                        BitBlt(work.dc, px, py, width, height, tile, 0, 0, SRCCOPY);
                    } else {
                        StretchBlt(work.dc, px, py, width, height, source, 0, 0, bw, bh, SRCCOPY);
                    }
                }
            }
            if (tile != nullptr) {
                // The tile bitmap is taken out of its context before it is deleted.
                if (tileBitmap != nullptr) {
                    SelectObject(tile, oldTile);
                    DeleteObject(tileBitmap);
                }
                DeleteDC(tile);
            }
        } else {
            const POINT at =
                UiPreviewPlace(wm.Stored(kWordPosition), work.w, work.h, width, height);
            StretchBlt(work.dc, at.x, at.y, width, height, source, 0, 0, bw, bh, SRCCOPY);
        }
    }
    if (source != nullptr) {
        SelectObject(source, oldSource);
        DeleteDC(source);
    }
    DeleteObject(image);
}

} // namespace

void UiPaintWatermarkPreview(SettingContext* ctx, ControlRecord* control, LONG paperWidth,
                             LONG paperHeight, HDC, const RECT* rect) {
    if (ctx == nullptr || control == nullptr || control->kindData == nullptr ||
        control->kindData[0] != kKindDataWatermark ||
        StgGetItemOption(ctx, SettingItem::zdmFuncSelectWaterMark) == 0) {
        return;
    }
    PreviewWork work;
    if (!UiPreviewBeginWork(ctx, paperWidth, paperHeight, rect, POINT{-1, -2}, POINT{-1, -3},
                            &work)) {
        return;
    }
    const Watermark wm{ctx, control->kindData};
    const bool opaque = wm.Option(kWordOpaque) != 0;
    // An opaque watermark is painted over a copy of the paper. Otherwise the ground is white:
    // combined with SRCAND at the end, white leaves the paper as it is and darker pixels tint it.
    if (opaque) {
        BitBlt(work.dc, 0, 0, work.w, work.h, work.target, work.at.x, work.at.y, SRCCOPY);
    } else {
        PatBlt(work.dc, 0, 0, work.w, work.h, WHITENESS);
    }
    // A kind that is neither text nor image, or an image without an item number, paints nothing,
    // and the final blit then changes nothing.
    const LONG_PTR kind = StgGetItemOption(ctx, SettingItem::zdmWmKind);
    if (kind == kKindText) {
        DrawText(wm, control, work, opaque);
    } else if (kind == kKindImage && control->kindData[kWordImage] != 0) {
        DrawImage(wm, work);
    }
    BitBlt(work.target, work.at.x, work.at.y, work.w, work.h, work.dc, 0, 0,
           opaque ? SRCCOPY : SRCAND);
}
