// The copy-protection samples painted onto their page pictures: the colour
// alone (control 2931) or the embedded text pattern (control 2943) with its
// font, angle, density, outline, position or repeated rows.
#include "description/node_queries.h"
#include "platform/kernel/text.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/item_record.h"
#include "ui/ui_preview.h"
#include "ui/ui_preview_work.h"

#include <algorithm>
#include <vector>

namespace {

// Paints a copy-protection sample off-screen and copies it back over the paper area of the page
// picture. UiPaintCopyProtectPreview fetches the paper, settles colour and mask, fills the ground
// where the sample needs it and leaves the text to DrawPattern. That measures one font, or a
// second one for turned rows, through MeasurePattern and sets the text once or in rows.
// PreviewWork carries the contexts, size and scale through these steps, so the mask has to be
// settled before text is drawn.
constexpr WORD kColourSample = 2931;
constexpr WORD kPatternSample = 2943;
constexpr LONG kDensityLevels = 5;
constexpr LONG kPitchPerPixel = 70;

std::vector<WCHAR> ItemText(SettingContext* ctx, SettingItem item) {
    return UiPreviewItemText(ctx, StgFindItem(ctx, item));
}

// A font of the pattern and its text's box.
struct PatternFont {
    HFONT font = nullptr;
    PreviewTextBox box{};
    bool usable = false;
    // Runs after DrawPattern has selected the old font back; GDI does not delete a font properly
    // while a context still holds it.
    ~PatternFont() {
        if (font != nullptr) {
            DeleteObject(font);
        }
    }
};

void MeasurePattern(HDC dc, PatternFont& f, LPCWSTR text, INT count, LONG escapement) {
    HGDIOBJ old = SelectObject(dc, f.font);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text, count, &extent);
    if (extent.cx > 0 && extent.cy > 0) {
        // The wider of the two measures counts, so overhanging glyphs stay inside the box. An
        // empty text has no extent and leaves `usable` false.
        const LONG cx = std::max<LONG>(extent.cx, UiPreviewInkWidth(dc, text, count));
        f.box = UiPreviewTextBox(cx, extent.cy, POINT{0, 0}, escapement, false);
        f.usable = true;
    }
    SelectObject(dc, old);
}

void DrawPattern(SettingContext* ctx, ControlRecord* control, PreviewWork& work, COLORREF colour) {
    HDC dc = work.TextDc();
    // With a mask the text is set in black, and UiPreviewColourMask receives the real colour
    // afterwards.
    const PreviewInk ink(dc, work.mask != nullptr ? RGB(0, 0, 0) : colour);
    const LONG escapement =
        UiPreviewEscapement(StgGetItemOption(ctx, SettingItem::zdmCopyProtectAngle));
    const LONG height = UiPreviewFontHeight(
        StgGetItemOption(ctx, SettingItem::zdmCopyProtectFontPoint), work.s, work.r, escapement);
    const std::vector<WCHAR> face = ItemText(ctx, SettingItem::zdmCopyProtectFontName);
    const LONG_PTR style = StgGetItem(ctx, SettingItem::zdmCopyProtectFontStyle);
    const std::vector<WCHAR> text = ItemText(ctx, SettingItem::zdmCopyProtectChar);
    const INT count = lstrlenW(text.data());
    const bool outline = StgGetItemOption(ctx, SettingItem::zdmCopyProtectFuncSelectOutline) != 0;
    // Between BeginPath and EndPath GDI records the text's outlines instead of painting them;
    // StrokePath then draws them with the selected pen.
    if (outline) {
        BeginPath(dc);
    }
    PatternFont normal;
    normal.font = UiPreviewCreateFont(control, face.data(), height, escapement, style);
    MeasurePattern(dc, normal, text.data(), count, escapement);
    if (normal.usable) {
        const bool reverse = StgGetItem(ctx, SettingItem::zdmCopyProtectFuncSelectReverse) == 1;
        PatternFont reversed;
        if (reverse) {
            // Half a turn the other way round: 450 gives 2250 and 2700 gives 900.
            const LONG turned = escapement < 1800 ? escapement + 1800 : escapement - 1800;
            reversed.font = UiPreviewCreateFont(control, face.data(), height, turned, style);
            MeasurePattern(dc, reversed, text.data(), count, turned);
        }
        HGDIOBJ oldFont = SelectObject(dc, normal.font);
        const PreviewTextBox& box = normal.box;
        if (StgGetItem(ctx, SettingItem::zdmCopyProtectFuncSelectRepeat) == 1) {
            // A negative pitch adds no space; every row moves down by at
            // least one pixel.
            const LONG pitch = static_cast<LONG>(
                std::clamp<LONG_PTR>(StgGetItem(ctx, SettingItem::zdmCopyProtectLinePitch), 0,
                                     1 << 24) /
                kPitchPerPixel);
            // A stored pitch of 700 adds 10 pixels, so a box 20 high gives rows 30 apart. The
            // minimum of 1 lets the loop end.
            const LONG rowStep = std::max<LONG>(pitch + box.height, 1);
            int row = 1;
            for (LONG y = 0; y < work.h; y += rowStep, ++row) {
                if (reverse && reversed.usable && row % 2 == 0) {
                    SelectObject(dc, reversed.font);
                    // Turned rows fill from the right edge leftwards. The turned origin lies as
                    // far from its box's right edge as the normal one from the left, hence the
                    // subtraction: at angle 0, a box 40 wide on 50 pixels starts at x 50, then 9.
                    for (LONG x = work.w; x > 0; x -= reversed.box.width + 1) {
                        TextOutW(dc, x - box.origin.x, y + reversed.box.origin.y, text.data(),
                                 count);
                    }
                    SelectObject(dc, normal.font);
                } else {
                    for (LONG x = 0; x < work.w; x += box.width + 1) {
                        TextOutW(dc, x + box.origin.x, y + box.origin.y, text.data(), count);
                    }
                }
            }
        } else {
            const POINT at = UiPreviewPlace(StgGetItem(ctx, SettingItem::zdmCopyProtectPosi),
                                            work.w, work.h, box.width, box.height);
            TextOutW(dc, at.x + box.origin.x, at.y + box.origin.y, text.data(), count);
        }
        SelectObject(dc, oldFont);
    }
    // The path was opened before the text was measured, so it is closed even when nothing was
    // drawn.
    if (outline) {
        EndPath(dc);
        StrokePath(dc);
    }
}

} // namespace

void UiPaintCopyProtectPreview(SettingContext* ctx, ControlRecord* control, LONG paperWidth,
                               LONG paperHeight, HDC, const RECT* rect) {
    if (ctx == nullptr || control == nullptr ||
        (control->controlId != kColourSample && control->controlId != kPatternSample) ||
        StgGetItemOption(ctx, SettingItem::zdmFuncSelectCopyProtect) == 0) {
        return;
    }
    PreviewWork work;
    if (!UiPreviewBeginWork(ctx, paperWidth, paperHeight, rect, POINT{-2, -2}, POINT{-2, -1},
                            &work)) {
        return;
    }
    // Pixels that no later step paints thus go back unchanged with the final copy.
    BitBlt(work.dc, 0, 0, work.w, work.h, work.target, work.at.x, work.at.y, SRCCOPY);
    const bool pattern = control->controlId == kPatternSample;
    const bool guard = StgGetItemOption(ctx, SettingItem::zdmCopyProtectFuncSelectCopyGuard) != 0;
    // With the copy guard on, the pattern sample uses the item's default density, not the one the
    // user set.
    const LONG_PTR density =
        pattern && guard ? DscGetItemDefault(ctx, ItemId(SettingItem::zdmCopyProtectDensity))
                         : StgGetItemOption(ctx, SettingItem::zdmCopyProtectDensity);
    const COLORREF colour =
        UiPreviewColour(StgGetItem(ctx, SettingItem::zdmCopyProtectColor), density, kDensityLevels);
    UiPreviewUseMaskFor(&work, colour);
    if (!pattern || guard) {
        HBRUSH brush = CreateSolidBrush(colour);
        const RECT paper{0, 0, work.w, work.h};
        FillRect(work.dc, &paper, brush);
        DeleteObject(brush);
    }
    if (pattern) {
        DrawPattern(ctx, control, work, colour);
        UiPreviewColourMask(&work, colour, true);
    }
    BitBlt(work.target, work.at.x, work.at.y, work.w, work.h, work.dc, 0, 0, SRCCOPY);
}
