// What a keystroke in the watermark text costs: the text changed by one
// character and the watermark preview painted again onto a 50 x 69 page
// picture, against one plain blit of the picture.
// BM_WatermarkKeystroke_OverPlainBlit runs both in turn and reports the
// ratio of their times as keystroke_over_blit.
#include "ui/ui_preview.h"
#include "fuzz/support/fuzz_item_context.h"
#include "platform/gdi/gdi_user.h"
#include "settings/ui_control_state.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_picture.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

// Canvas and plain picture are both this size, and the baseline blit copies the whole of it, not
// just the 50 x 69 page.
constexpr LONG kWidth = 80;
constexpr LONG kHeight = 80;
// The control's kindData points at this array instead of holding a copy, so it has to live as long
// as the bench; the kind comes first, then fourteen numbers.
const std::uint16_t kRecord[15] = {
    kKindDataWatermark, 929, 945, 951, 938, 947, 937, 944, 946, 930, 952, 939, 940, 935, 941};

struct PreviewBench {
    // Members are initialised in the order they are declared: ctx needs item, and the DCs and
    // bitmaps need screen. Moving one of them up would use a value not yet set.
    std::unique_ptr<zelp::fuzz::ItemContext> item =
        std::make_unique<zelp::fuzz::ItemContext>(nullptr);
    SettingContext* ctx = &item->ctx;
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    HDC canvas = CreateCompatibleDC(screen);
    HBITMAP canvasBitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    HDC plain = CreateCompatibleDC(screen);
    HBITMAP plainBitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    ControlRecord control{};
    bool longer = false;

    PreviewBench() {
        SelectObject(canvas, canvasBitmap);
        SelectObject(plain, plainBitmap);
        // A4 at 600 dpi, a red 48-point text at density 40, turned 45 degrees.
        StgSetItem(ctx, SettingItem::zdmDstPaperWidthDot, 4961);
        StgSetItem(ctx, SettingItem::zdmDstPaperLengthDot, 7016);
        StgSetItem(ctx, SettingItem::zdmDstResolutionW, 600);
        StgSetItem(ctx, SettingItem::zdmFuncSelectWaterMark, 1);
        StgSetItem(ctx, SettingItem::zdmWmKind, 1);
        StgSetItem(ctx, SettingItem::wdmWmFontPoint, 48);
        StgSetItem(ctx, SettingItem::wdmWmColor, 1);
        StgSetItem(ctx, SettingItem::wdmWmDensity, 40);
        StgSetItem(ctx, SettingItem::wdmWmAngle, 45);
        control.controlId = 2039;
        control.kindData = kRecord;
    }
    ~PreviewBench() {
        // DCs first, since a selected bitmap cannot be deleted. The context is not closed here:
        // item owns it and is destroyed after this body.
        DeleteDC(canvas);
        DeleteObject(canvasBitmap);
        DeleteDC(plain);
        DeleteObject(plainBitmap);
        DeleteDC(screen);
    }
    // One character typed or taken back, and the preview painted again.
    void Keystroke() {
        // Flipped before use, so the first call paints the 12-letter text, the second the
        // 11-letter one, and so on. No two calls in a row set the same text, which keeps each one
        // a real change.
        longer = !longer;
        StgSetItemText(ctx, StgFindItem(ctx, SettingItem::wdmWmChar),
                       longer ? u"CONFIDENTIAL" : u"CONFIDENTIA");
        WorkArea* w = UiPictureWork(ctx);
        // These two fields direct the painting to the canvas. Both are reset after the call, so
        // the shared work area keeps no pending composition and no handle of this bench.
        w->composePending = 1;
        w->composeDc = canvas;
        const RECT r{0, 0, kWidth, kHeight};
        UiPaintWatermarkPreview(ctx, &control, kPortraitPaperWidth, kPortraitPaperHeight, nullptr,
                                &r);
        w->composePending = 0;
        w->composeDc = nullptr;
    }
    void Blit() { BitBlt(canvas, 0, 0, kWidth, kHeight, plain, 0, 0, SRCCOPY); }
};

PreviewBench& Bench() {
    // Shared by the three benchmarks and built outside their timed loops; the text simply goes on
    // alternating from one benchmark to the next.
    static PreviewBench bench;
    return bench;
}

void BM_WatermarkKeystroke(benchmark::State& state) {
    PreviewBench& b = Bench();
    for (auto _ : state)
        b.Keystroke();
}

void BM_PlainBlit(benchmark::State& state) {
    PreviewBench& b = Bench();
    for (auto _ : state)
        b.Blit();
}

void BM_WatermarkKeystroke_OverPlainBlit(benchmark::State& state) {
    PreviewBench& b = Bench();
    using Clock = std::chrono::steady_clock;
    double keystroke = 0;
    double blit = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        b.Keystroke();
        auto t1 = Clock::now();
        // Ten blits are timed together and averaged to even out the clock's grain.
        for (int i = 0; i < 10; ++i)
            b.Blit();
        auto t2 = Clock::now();
        keystroke += std::chrono::duration<double>(t1 - t0).count();
        blit += std::chrono::duration<double>(t2 - t1).count() / 10;
    }
    // The guard avoids a division by zero when no blit time was summed; 300 us of keystrokes over
    // 20 us of blits would report 15.
    state.counters["keystroke_over_blit"] = blit > 0 ? keystroke / blit : 0;
}

} // namespace

BENCHMARK(BM_WatermarkKeystroke)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainBlit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WatermarkKeystroke_OverPlainBlit)->Unit(benchmark::kMicrosecond);
