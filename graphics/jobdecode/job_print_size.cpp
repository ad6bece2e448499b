// The printer's part of a print size: the paper named in the page header,
// its printable page, and the drawn page fitted onto it.
#include "graphics/jobdecode/job_print_size.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace zelp::jobdecode {
namespace {

// The papers the printer knows by name, width and length in 0.1 mm.
struct NamedPaper {
    std::string_view name;
    std::uint32_t width, length;
};
constexpr NamedPaper kPapers[] = {
    {"A3", 2970, 4200},     {"A4", 2100, 2970},    {"A5", 1480, 2100},
    {"A6", 1050, 1480},     {"B4", 2570, 3640},    {"B5", 1820, 2570},
    {"LETTER", 2159, 2794}, {"LEGAL", 2159, 3556}, {"EXECUTIVE", 1841, 2667},
    {"LEDGER", 2794, 4318},
};
constexpr std::uint32_t kTenthsMmPerInch = 254;
constexpr std::uint32_t kCustomUnitsPerInch = 720;
// The margin the printer cannot print on, each side, in 1/1000 inch.
constexpr std::uint32_t kMarginMilliInch = 165;
constexpr std::uint32_t kMilliInch = 1000;

constexpr std::string_view kPaperKey = "@PJL SET PAPER=";
constexpr std::string_view kWidthKey = "@PJL SET PAPERWIDTH=";
constexpr std::string_view kLengthKey = "@PJL SET PAPERLENGTH=";
constexpr std::string_view kScaleKey = "@PJL SET SCALETYPE=";
constexpr std::string_view kFitScale = "PAPERDEFSCALE";

// A length in units of unitsPerInch as pixels at dpi, rounded.
std::uint64_t Pixels(std::uint64_t length, std::uint64_t unitsPerInch, unsigned dpi) {
    return (length * dpi + unitsPerInch / 2) / unitsPerInch;
}

} // namespace

std::uint32_t JobDecimalNumber(std::string_view text) {
    if (text.empty() || text.size() > 9) {
        return 0;
    }
    std::uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return 0;
        }
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return value;
}

void JobReadPageSetup(const std::uint8_t* text, std::size_t size, JobPageSetup* setup) {
    const std::string_view all(reinterpret_cast<const char*>(text), size);
    std::size_t at = 0;
    while (at < all.size()) {
        std::size_t end = all.find('\n', at);
        if (end == std::string_view::npos) {
            end = all.size();
        }
        std::string_view line = all.substr(at, end - at);
        at = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
            line.remove_suffix(1);
        }
        if (line.starts_with(kPaperKey)) {
            setup->paper = std::string(line.substr(kPaperKey.size()));
        } else if (line.starts_with(kWidthKey)) {
            setup->customWidth = JobDecimalNumber(line.substr(kWidthKey.size()));
        } else if (line.starts_with(kLengthKey)) {
            setup->customLength = JobDecimalNumber(line.substr(kLengthKey.size()));
        } else if (line.starts_with(kScaleKey)) {
            setup->fit = line.substr(kScaleKey.size()) == kFitScale;
        }
    }
}

bool JobPrintablePage(const JobPageSetup& setup, unsigned dpiX, unsigned dpiY, std::uint32_t* width,
                      std::uint32_t* height) {
    std::uint64_t w = 0, h = 0;
    if (setup.paper == "CUSTOM") {
        w = Pixels(setup.customWidth, kCustomUnitsPerInch, dpiX);
        h = Pixels(setup.customLength, kCustomUnitsPerInch, dpiY);
    } else {
        const auto* paper =
            std::find_if(std::begin(kPapers), std::end(kPapers),
                         [&](const NamedPaper& p) { return p.name == setup.paper; });
        if (paper == std::end(kPapers)) {
            return false;
        }
        w = Pixels(paper->width, kTenthsMmPerInch, dpiX);
        h = Pixels(paper->length, kTenthsMmPerInch, dpiY);
    }
    const std::uint64_t marginX = Pixels(kMarginMilliInch, kMilliInch, dpiX);
    const std::uint64_t marginY = Pixels(kMarginMilliInch, kMilliInch, dpiY);
    if (w <= 2 * marginX || h <= 2 * marginY || w > UINT32_MAX || h > UINT32_MAX) {
        return false;
    }
    *width = static_cast<std::uint32_t>(w - 2 * marginX);
    *height = static_cast<std::uint32_t>(h - 2 * marginY);
    return true;
}

bool JobFitToPrintSize(const JobPageSetup& setup, unsigned dpiX, unsigned dpiY, JobRaster* raster,
                       std::uint64_t maxPixels) {
    std::uint32_t pageW = 0, pageH = 0;
    if (!setup.fit || dpiX == 0 || dpiY == 0 || raster->width == 0 || raster->height == 0) {
        return false;
    }
    const bool turned = raster->width > raster->height;
    if (!JobPrintablePage(setup, turned ? dpiY : dpiX, turned ? dpiX : dpiY, &pageW, &pageH)) {
        return false;
    }
    if (turned) {
        std::swap(pageW, pageH);
    }
    // A pixel apart is the same page: a custom size in 1/720 inch rounds.
    const auto near = [](std::uint32_t a, std::uint32_t b) { return (a > b ? a - b : b - a) <= 1; };
    if ((near(pageW, raster->width) && near(pageH, raster->height)) ||
        static_cast<std::uint64_t>(pageW) * pageH > maxPixels) {
        return false;
    }
    // One factor for both axes, the smaller of the two: the drawn page's
    // w x h becomes fitW x fitH, centred on the paper's page.
    const std::uint64_t w = raster->width, h = raster->height;
    std::uint64_t fitW = pageW, fitH = (h * pageW + w / 2) / w;
    if (fitH > pageH) {
        fitH = pageH;
        fitW = (w * pageH + h / 2) / h;
    }
    fitW = std::clamp<std::uint64_t>(fitW, 1, pageW);
    fitH = std::clamp<std::uint64_t>(fitH, 1, pageH);
    const std::uint64_t left = (pageW - fitW) / 2, top = (pageH - fitH) / 2;
    // The drawn pixels each fitted column and row covers: [from, to).
    auto spans = [](std::uint64_t drawn, std::uint64_t fitted) {
        std::vector<std::uint32_t> from(fitted + 1);
        for (std::uint64_t i = 0; i <= fitted; ++i) {
            from[i] = static_cast<std::uint32_t>(i * drawn / fitted);
        }
        return from;
    };
    const std::vector<std::uint32_t> xs = spans(w, fitW), ys = spans(h, fitH);
    JobRaster out;
    out.width = pageW;
    out.height = pageH;
    out.rgb.assign(static_cast<std::size_t>(pageW) * pageH * 3, 0xFF);
    for (std::uint64_t fy = 0; fy < fitH; ++fy) {
        const std::uint32_t y0 = ys[fy], y1 = std::max(ys[fy + 1], y0 + 1);
        std::uint8_t* row = out.rgb.data() + ((top + fy) * pageW + left) * 3;
        for (std::uint64_t fx = 0; fx < fitW; ++fx) {
            const std::uint32_t x0 = xs[fx], x1 = std::max(xs[fx + 1], x0 + 1);
            std::uint64_t sum[3] = {0, 0, 0};
            for (std::uint32_t y = y0; y < y1; ++y) {
                const std::uint8_t* p = raster->rgb.data() + (y * w + x0) * 3;
                for (std::uint32_t x = x0; x < x1; ++x, p += 3) {
                    sum[0] += p[0];
                    sum[1] += p[1];
                    sum[2] += p[2];
                }
            }
            const std::uint64_t n = static_cast<std::uint64_t>(y1 - y0) * (x1 - x0);
            for (int c = 0; c < 3; ++c) {
                row[fx * 3 + c] = static_cast<std::uint8_t>((sum[c] + n / 2) / n);
            }
        }
    }
    *raster = std::move(out);
    return true;
}

} // namespace zelp::jobdecode
