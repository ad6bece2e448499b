// Any values of the watermark and copy-protection items (text, face, size,
// angle, density, colour, pitch, position, tiling, effect, scale, image
// file) drawn as the page pictures show them: nothing may be drawn outside
// the paper's work bitmap.
#include "fuzz/support/fuzz_item_context.h"
#include "fuzz/support/fuzz_machine.h"
#include "platform/gdi/gdi_user.h"
#include "settings/item_access_by_id.h"
#include "settings/ui_control_state.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_picture.h"
#include "ui/ui_preview.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const std::uint16_t kRecord[15] = {
    kKindDataWatermark, 929, 945, 951, 938, 947, 937, 944, 946, 930, 952, 939, 940, 935, 941};
constexpr LONG kWidth = 96, kHeight = 96;
constexpr COLORREF kGuard = RGB(1, 2, 3);

// Bytes taken from the front of the input, zero once it runs out.
struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::int32_t Int() {
        std::int32_t v = 0;
        const std::size_t n = size < 4 ? size : 4;
        std::memcpy(&v, data, n);
        data += n;
        size -= n;
        return v;
    }
    std::u16string Text() {
        const std::size_t n = size == 0 ? 0 : std::min<std::size_t>(data[0], size - 1);
        std::u16string t = zelp::fuzz::Utf16Of(size == 0 ? data : data + 1, n);
        const std::size_t used = size == 0 ? 0 : n + 1;
        data += used;
        size -= used;
        return t;
    }
};

void SetText(SettingContext* ctx, SettingItem id, const std::u16string& text) {
    StgSetItemText(ctx, StgFindItem(ctx, id), text.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static zelp::fuzz::ItemContext* item = new zelp::fuzz::ItemContext(nullptr);
    static HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    SettingContext* ctx = &item->ctx;
    zelp::fuzz::MachineRoot();
    Reader in{data, size};

    const std::int32_t switches = in.Int();
    StgSetItem(ctx, SettingItem::zdmDstPaperWidthDot, in.Int()); // paper short side, dots
    StgSetItem(ctx, SettingItem::zdmDstPaperLengthDot, in.Int());
    StgSetItem(ctx, SettingItem::zdmDstResolutionW, in.Int()); // resolution
    StgSetItem(ctx, SettingItem::zdmFuncSelectWaterMark, 1);
    StgSetItem(ctx, SettingItem::zdmFuncSelectCopyProtect, 1);
    StgSetItem(ctx, SettingItem::zdmWmKind, switches & 3);
    for (SettingItem id :
         {SettingItem::wdmWmFontStyle, SettingItem::wdmWmEffect, SettingItem::wdmWmColor,
          SettingItem::wdmWmDensity, SettingItem::wdmWmAngle, SettingItem::wdmWmFontPoint,
          SettingItem::wdmWmFontScale, SettingItem::wdmWmPosi, SettingItem::wdmWmPosiTile,
          SettingItem::wdmWmOpaque})
        StgSetItem(ctx, id, in.Int());
    for (SettingItem id :
         {SettingItem::zdmCopyProtectColor, SettingItem::zdmCopyProtectDensity,
          SettingItem::zdmCopyProtectFuncSelectCopyGuard,
          SettingItem::zdmCopyProtectFuncSelectOutline, SettingItem::zdmCopyProtectFuncSelectRepeat,
          SettingItem::zdmCopyProtectFuncSelectReverse, SettingItem::zdmCopyProtectPosi,
          SettingItem::zdmCopyProtectFontStyle, SettingItem::zdmCopyProtectFontPoint,
          SettingItem::zdmCopyProtectAngle, SettingItem::zdmCopyProtectLinePitch})
        StgSetItem(ctx, id, in.Int());
    SetText(ctx, SettingItem::wdmWmChar, in.Text());
    SetText(ctx, SettingItem::wdmWmFontName, in.Text());
    SetText(ctx, SettingItem::zdmCopyProtectChar, in.Text());
    SetText(ctx, SettingItem::zdmCopyProtectFontName, in.Text());
    SetText(ctx, SettingItem::wdmWmImage, u"C:\\Windows\\Temp\\wm.bmp");
    zelp::fuzz::Plant(u"C:\\Windows\\Temp\\wm.bmp", in.data, in.size);

    const bool landscape = (switches & 4) != 0;
    const LONG paperWidth = landscape ? kLandscapePaperWidth : kPortraitPaperWidth;
    const LONG paperHeight = landscape ? kLandscapePaperHeight : kPortraitPaperHeight;
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP canvas = CreateCompatibleBitmap(screen, kWidth, kHeight);
    HGDIOBJ old = SelectObject(dc, canvas);
    const RECT all{0, 0, kWidth, kHeight};
    HBRUSH guard = CreateSolidBrush(kGuard);
    FillRect(dc, &all, guard);
    DeleteObject(guard);
    WorkArea* w = UiPictureWork(ctx);
    w->composePending = 1;
    w->composeDc = dc;
    ControlRecord control{};
    control.kindData = kRecord;
    control.controlId = 2039;
    UiPaintWatermarkPreview(ctx, &control, paperWidth, paperHeight, nullptr, &all);
    control.controlId = (switches & 8) != 0 ? 2943 : 2931;
    UiPaintCopyProtectPreview(ctx, &control, paperWidth, paperHeight, nullptr, &all);
    w->composePending = 0;
    w->composeDc = nullptr;

    // The work bitmaps of both previews lie in the paper's box: from
    // (centre - w / 2 - 2, centre - h / 2 - 3) over w + 1 by h + 2 pixels.
    const LONG pw = paperWidth - 2;
    const LONG ph = paperHeight - 2;
    const RECT paper{kWidth / 2 - pw / 2 - 2, kHeight / 2 - ph / 2 - 3, kWidth / 2 - pw / 2 + pw,
                     kHeight / 2 - ph / 2 + ph};
    for (LONG y = 0; y < kHeight; ++y)
        for (LONG x = 0; x < kWidth; ++x) {
            const bool inside =
                x >= paper.left && x < paper.right && y >= paper.top && y < paper.bottom;
            if (!inside && GetPixel(dc, x, y) != kGuard)
                std::abort();
        }
    SelectObject(dc, old);
    DeleteObject(canvas);
    DeleteDC(dc);
    // The text path keeps every face and size it drew for the process's
    // life; any font of the input would pile up there.
    zelp::platform::GdiFlushGlyphCaches();
    return 0;
}
