// What a font costs each time a page or band asks for it again: the text
// lines of zelphost print's test page (their faces, sizes, weights and
// directions at 600 dpi), each font created, its string laid out and both
// deleted again as GDI does for every page and band; next to the same
// strings laid out on fonts created once, in the same run, so that the
// ratio of the rates is what creating an already met font adds to its text.
// A third measure creates and deletes the fonts alone.
#include "platform/gdi/gdi_engine.h"
#include "platform/gdi/gdi_host.h"
#include "platform/kernel/machine.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr LONG kDpi = 600;
constexpr BYTE kShiftJisCharset = 128;

struct Line {
    const char16_t* face;
    LONG points, weight;
    BYTE charSet;
    LONG escapement;
    const char16_t* text;
};

const Line kLines[] = {
    {u"DejaVu Sans", 12, 700, 0, 0, u"ZELP test document - page 1 of 100"},
    {u"DejaVu Sans", 9, 400, 0, 0,
     u"DejaVu Sans 9 pt: the quick brown fox jumps over the lazy dog"},
    {u"DejaVu Sans Mono", 10, 400, 0, 0, u"Fixed pitch: 0123456789 ABCDEF"},
    {u"IPAMincho", 16, 400, kShiftJisCharset, 0, u"\u660E\u671D\u4F53\u306E\u6587\u5B57"},
    {u"DejaVu Sans", 10, 400, 0, 900, u"Turned a quarter"},
};

LOGFONTW Logical(const Line& line) {
    LOGFONTW lf{};
    lf.lfHeight = -line.points * kDpi / 72;
    lf.lfWeight = line.weight;
    lf.lfCharSet = line.charSet;
    lf.lfEscapement = lf.lfOrientation = line.escapement;
    std::memcpy(lf.lfFaceName, line.face, (std::char_traits<char16_t>::length(line.face) + 1) * 2);
    return lf;
}

// A machine root of the benchmark's own, removed at the end.
struct BenchMachine {
    std::string root;
    BenchMachine() {
        root = std::filesystem::temp_directory_path().string() + "/zelp-bench-XXXXXX";
        if (mkdtemp(root.data()) == nullptr) {
            root.clear();
            return;
        }
        zelp::platform::MachineInit(root, {});
        setenv(zelp::platform::kMachineEnv, root.c_str(), 1);
        zelp::platform::MachineReset();
    }
    ~BenchMachine() {
        unsetenv(zelp::platform::kMachineEnv);
        zelp::platform::MachineReset();
        std::error_code ec;
        if (!root.empty())
            std::filesystem::remove_all(root, ec);
    }
};

// One page's text: every line's font created, its string laid out, both
// deleted.
// One line's string laid out on the font and thrown away; false without one.
bool LayOutLine(FONTOBJ* font, const Line& line) {
    STROBJ* str = font != nullptr
                      ? zelp::platform::GdiCreateString(font, line.text, POINTL{100, 400})
                      : nullptr;
    if (str == nullptr)
        return false;
    benchmark::DoNotOptimize(str->rclBkGround);
    zelp::platform::GdiDeleteString(str);
    return true;
}

void BM_PageTextFontsEachTime(benchmark::State& state) {
    BenchMachine machine;
    for (auto _ : state) {
        for (const Line& line : kLines) {
            FONTOBJ* font = zelp::platform::GdiCreateFont(Logical(line));
            const bool laidOut = LayOutLine(font, line);
            if (font != nullptr)
                zelp::platform::GdiDeleteFont(font);
            if (!laidOut) {
                state.SkipWithError("no font");
                break;
            }
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PageTextFontsEachTime)->Unit(benchmark::kMicrosecond);

// The same strings on fonts created once.
void BM_PageTextFontsOnce(benchmark::State& state) {
    BenchMachine machine;
    std::vector<FONTOBJ*> fonts;
    for (const Line& line : kLines)
        fonts.push_back(zelp::platform::GdiCreateFont(Logical(line)));
    for (auto _ : state) {
        for (size_t i = 0; i < fonts.size(); ++i) {
            if (!LayOutLine(fonts[i], kLines[i])) {
                state.SkipWithError("no font");
                break;
            }
        }
    }
    for (FONTOBJ* font : fonts)
        zelp::platform::GdiDeleteFont(font);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PageTextFontsOnce)->Unit(benchmark::kMicrosecond);

// The page's fonts created and deleted, without text.
void BM_PageFontsAlone(benchmark::State& state) {
    BenchMachine machine;
    for (auto _ : state) {
        for (const Line& line : kLines) {
            FONTOBJ* font = zelp::platform::GdiCreateFont(Logical(line));
            if (font == nullptr) {
                state.SkipWithError("no font");
                break;
            }
            zelp::platform::GdiDeleteFont(font);
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PageFontsAlone)->Unit(benchmark::kMicrosecond);

} // namespace
