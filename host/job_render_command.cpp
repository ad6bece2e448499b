// zelphost job render FILE --page N --out PNG: draws one page of a job
// stream as the device would lay it down and writes it as a PNG picture.
#include "host/host.h"
#include "host/ui_sheet.h"

#include "graphics/jobdecode/job_decode.h"
#include "graphics/jobdecode/job_render.h"
#include "platform/gdi/gdi_user.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace zelp::host {
namespace {

constexpr int kFaceChars = LF_FACESIZE;
constexpr int kInkThreshold = 384; // red + green + blue below this is ink

// Draws a string of device-font codes as the device lays it down: the
// machine's face of the run's name (its stand-in when the machine has no
// such face), black on white in a bitmap of the run's box, each code at its
// offset; the dark pixels are the mask's ink.
bool DrawTextRun(const jobdecode::JobTextRun& run, std::vector<std::uint8_t>* mask) {
    if (run.codes.empty()) {
        return false;
    }
    LOGFONTW lf{};
    lf.lfHeight = -static_cast<LONG>(run.emHeight);
    lf.lfEscapement = run.escapement;
    lf.lfOrientation = run.escapement;
    lf.lfWeight = run.weight;
    lf.lfCharSet = run.charset;
    const std::size_t chars = std::min<std::size_t>(run.face.size(), kFaceChars - 1);
    std::copy_n(run.face.begin(), chars, lf.lfFaceName);
    const auto width = static_cast<INT>(run.width);
    const auto height = static_cast<INT>(run.height);
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HFONT font = CreateFontIndirectW(&lf);
    bool drawn = false;
    if (dc != nullptr && bitmap != nullptr && font != nullptr) {
        HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
        HGDIOBJ oldFont = SelectObject(dc, font);
        PatBlt(dc, 0, 0, width, height, WHITENESS);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        std::vector<INT> dx(run.codes.size(), 0);
        for (std::size_t i = 0; i + 1 < run.codes.size(); ++i) {
            dx[i] = run.offsets[i + 1] - run.offsets[i];
        }
        const std::u16string codes(run.codes.begin(), run.codes.end());
        drawn = ExtTextOutW(dc, run.x, run.y, 0, nullptr, codes.c_str(),
                            static_cast<UINT>(codes.size()), dx.data()) != FALSE;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
        SelectObject(dc, oldFont);
        SelectObject(dc, oldBitmap);
        drawn = drawn && GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info,
                                   DIB_RGB_COLORS) == height;
        if (drawn) {
            mask->assign(static_cast<std::size_t>(width) * height, 0);
            for (std::size_t i = 0; i < mask->size(); ++i) {
                const std::uint8_t* p = pixels.data() + 4 * i;
                (*mask)[i] = p[0] + p[1] + p[2] < kInkThreshold ? 1 : 0;
            }
        }
    }
    if (font != nullptr) {
        DeleteObject(font);
    }
    if (bitmap != nullptr) {
        DeleteObject(bitmap);
    }
    if (dc != nullptr) {
        DeleteDC(dc);
    }
    if (screen != nullptr) {
        DeleteDC(screen);
    }
    return drawn;
}

int JobRenderRun(const HostArgs& args) {
    const std::string& file = args.operands[0];
    const std::string pageText = args.Value("--page", "1");
    char* end = nullptr;
    errno = 0;
    const unsigned long page = std::strtoul(pageText.c_str(), &end, 10);
    if (pageText.empty() || *end != '\0' || errno != 0 || page == 0 || page > 0xFFFFFFFFul ||
        pageText[0] == '-' || pageText[0] == '+') {
        return UsageError(*args.verb, "--page needs a page number from 1, not '" + pageText + "'");
    }
    std::vector<std::uint8_t> bytes;
    int exitCode = kExitOk;
    if (!ReadJobFile(file, &bytes, &exitCode)) {
        return exitCode;
    }
    // A stream job decode calls malformed is not drawn.
    const jobdecode::JobListing listing =
        jobdecode::JobDecodeStream(bytes.data(), bytes.size(), [](const jobdecode::JobItem&) {});
    if (!listing.ok) {
        return Fail(file + ": " + jobdecode::JobFormatSummary(listing) + "; nothing written");
    }
    jobdecode::JobRaster raster;
    std::string why;
    if (!jobdecode::JobRenderPage(bytes.data(), bytes.size(), static_cast<unsigned>(page), &raster,
                                  &why, jobdecode::kJobRenderMaxPixels, DrawTextRun)) {
        return Fail(file + ": " + why);
    }
    const std::string out = args.Value("--out");
    platform::WindowPicture picture;
    picture.width = static_cast<LONG>(raster.width);
    picture.height = static_cast<LONG>(raster.height);
    picture.pixels.reserve(raster.rgb.size() / 3);
    for (std::size_t i = 0; i + 2 < raster.rgb.size(); i += 3) {
        picture.pixels.push_back(static_cast<DWORD>(raster.rgb[i]) << 16 |
                                 static_cast<DWORD>(raster.rgb[i + 1]) << 8 | raster.rgb[i + 2]);
    }
    if (!WritePicturePng(picture, out, why)) {
        return Fail(why);
    }
    const std::string fitted =
        raster.fittedTo.empty() ? "" : ", the page fitted to " + raster.fittedTo;
    std::printf("%s: page %lu, %u x %u pixels%s, written to %s\n", file.c_str(), page, raster.width,
                raster.height, fitted.c_str(), out.c_str());
    return kExitOk;
}

const HostOption kJobRenderOptions[] = {
    {"--page", "N", "the page to draw, counted from 1 (default 1)"},
    {"--out", "PNG", "the picture file to write", true},
};

} // namespace

const HostVerb kJobRenderVerb = {
    "job render",
    "FILE|JOB",
    1,
    1,
    kJobRenderOptions,
    "draw a page of a job stream as a PNG picture",
    "Reads the job stream in FILE (or of job number JOB, as job list shows\n"
    "it), finds the page's start record and draws its records on a white page\n"
    "of the size the record gives: filled rectangles in the brush colour,\n"
    "images scaled to their destination,\n"
    "rectangle, span and path clips, filled and stroked paths (pen width and\n"
    "dashes), downloaded glyph bitmaps, strings of device-font codes in the\n"
    "machine's face of the font (the TrueType face the job's font\n"
    "substitution table pairs with a device font), and the raster operation\n"
    "of each.  A page whose header names another paper with the printer's fit\n"
    "(a print size: SCALETYPE=PAPERDEFSCALE) is then drawn as the printer\n"
    "prints it: on that paper's page, less the printer's margins, the\n"
    "drawing scaled by one factor to fit and centred.  A malformed stream,\n"
    "or a page that is not there, is an error; nothing is written then.",
    JobRenderRun};

} // namespace zelp::host
