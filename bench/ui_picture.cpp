// What composing a printer picture costs: the body and four keyed option
// layers placed by the placement table and composed off-screen into one
// blit, against one plain blit of a picture of the same size.
// BM_PictureCompose_OverPlainBlit runs both in turn and reports the ratio of
// their times as compose_over_blit.
#include "ui/ui_picture.h"
#include "build_paths.h"
#include "platform/gdi/gdi_user.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/module.h"
#include "settings/setting_context.h"
#include "ui/ui_bitmap.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// The canvas, the plain picture, the composition rectangle and the baseline blit share this size,
// so the ratio compares equal areas.
constexpr LONG kWidth = 120;
constexpr LONG kHeight = 80;
// Drawn in this order: the first id is the opaque body, and the four after it are laid over it as
// transparent layers.
constexpr DWORD kLayers[] = {7413, 6495, 6499, 7465, 7466};

// A machine with the build's common-bitmap module and a context that has it.
struct PictureBench {
    std::string root;
    // Owns the work area; ctx.work holds only a raw pointer to it.
    std::unique_ptr<WorkArea> work = std::make_unique<WorkArea>();
    SettingContext ctx{};
    HDC screen = nullptr;
    HDC canvas = nullptr;
    HBITMAP canvasBitmap = nullptr;
    HDC plain = nullptr;
    HBITMAP plainBitmap = nullptr;

    PictureBench() {
        char pattern[] = "/tmp/zelp-bench-XXXXXX";
        // mkdtemp replaces the X's in the array itself, so the pattern has to be a writable local
        // and not a literal.
        root = mkdtemp(pattern);
        zelp::platform::MachineInit(root, {});
        setenv(zelp::platform::kMachineEnv, root.c_str(), 1);
        zelp::platform::MachineReset();
        std::string temp;
        zelp::platform::MapPath(u"C:\\Windows\\Temp", temp);
        std::filesystem::create_directories(temp);
        std::error_code ec;
        // The error code overload keeps a failed copy from throwing. LoadLibraryW below then finds
        // no module, and Ready() turns that into a skipped benchmark.
        std::filesystem::copy_file(ZELP_BINARY_DIR "/lib/ZL18CRXX.DLL", temp + "/ZL18CRXX.DLL",
                                   std::filesystem::copy_options::overwrite_existing, ec);
        ctx.work = work.get();
        ctx.bitmapDll = LoadLibraryW(u"C:\\Windows\\Temp\\ZL18CRXX.DLL");
        screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
        canvas = CreateCompatibleDC(screen);
        // Made compatible with the screen, not with the memory DC: a fresh memory DC holds a 1 x 1
        // monochrome bitmap, and a bitmap compatible with it would be monochrome too.
        canvasBitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
        SelectObject(canvas, canvasBitmap);
        plain = CreateCompatibleDC(screen);
        plainBitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
        SelectObject(plain, plainBitmap);
    }
    ~PictureBench() {
        // Each DC goes before its bitmap, because a bitmap still selected into a DC cannot be
        // deleted.
        DeleteDC(canvas);
        DeleteObject(canvasBitmap);
        DeleteDC(plain);
        DeleteObject(plainBitmap);
        DeleteDC(screen);
        if (ctx.bitmapDll != nullptr)
            FreeLibrary(ctx.bitmapDll);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    bool Ready() const { return ctx.bitmapDll != nullptr && canvas != nullptr; }

    void Compose() {
        const RECT r{0, 0, kWidth, kHeight};
        // The canvas is not passed to any of the calls below; it reaches them through the work
        // area that ctx points to, and is taken out again at the end.
        work->keptDrawHandle = canvas;
        UiBeginPictureComposition(&ctx);
        DWORD flags = 0;
        for (DWORD id : kLayers) {
            UiDrawPreviewPart(&ctx, nullptr, nullptr, nullptr, &r, id, flags, TRUE);
            // Set after the first pass, so only the body is drawn with flags 0.
            flags = kLayerTransparent;
        }
        UiEndPictureComposition(&ctx, nullptr, &r);
        work->keptDrawHandle = nullptr;
    }
    void Blit() { BitBlt(canvas, 0, 0, kWidth, kHeight, plain, 0, 0, SRCCOPY); }
};

PictureBench& Bench() {
    // Built on the first call, which each benchmark makes before its timed loop, so the setup is
    // not measured.
    static PictureBench bench;
    return bench;
}

void BM_PictureCompose(benchmark::State& state) {
    PictureBench& b = Bench();
    if (!b.Ready()) {
        state.SkipWithError("no common-bitmap module");
        return;
    }
    for (auto _ : state)
        b.Compose();
}

void BM_PlainBlit(benchmark::State& state) {
    PictureBench& b = Bench();
    for (auto _ : state)
        b.Blit();
}

void BM_PictureCompose_OverPlainBlit(benchmark::State& state) {
    PictureBench& b = Bench();
    if (!b.Ready()) {
        state.SkipWithError("no common-bitmap module");
        return;
    }
    using Clock = std::chrono::steady_clock;
    // Both sums grow over the same iterations, so their ratio does not depend on how many the
    // library chooses to run.
    double compose = 0;
    double blit = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        b.Compose();
        auto t1 = Clock::now();
        // One blit is short against the clock's own cost, so ten are timed and a tenth is added:
        // 50 us for the run counts as 5 us.
        for (int i = 0; i < 10; ++i)
            b.Blit();
        auto t2 = Clock::now();
        compose += std::chrono::duration<double>(t1 - t0).count();
        blit += std::chrono::duration<double>(t2 - t1).count() / 10;
    }
    state.counters["compose_over_blit"] = blit > 0 ? compose / blit : 0;
}

} // namespace

BENCHMARK(BM_PictureCompose)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainBlit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PictureCompose_OverPlainBlit)->Unit(benchmark::kMicrosecond);
