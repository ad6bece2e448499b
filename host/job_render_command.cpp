// zelphost job render FILE --page N --out PNG: draws one page of a job
// stream as the device would lay it down and writes it as a PNG picture.
#include "host/host.h"
#include "host/ui_sheet.h"

#include "graphics/jobdecode/job_decode.h"
#include "graphics/jobdecode/job_render.h"
#include "graphics/jobdecode/job_stamp.h"
#include "platform/gdi/gdi_user.h"
#include "platform/kernel/text.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace zelp::host {
namespace {

// Turns one page of a job stream into a PNG, with text and stamps drawn through GDI and carried as
// byte masks. JobRenderRun checks the page number, reads and decodes the stream, then has
// JobRenderPage fill an RGB raster, handing it DrawTextRun as the callback for runs of device-font
// codes. A text stamp comes after that, on the finished raster: DrawUprightInk, TurnInk and
// TrimInk shape its mask in that order, and LayStampInk blends it in. Both text paths end in
// InkMask, where an empty mask means there is nothing to lay. The raster is packed into a
// WindowPicture and written last, so an earlier failure leaves the output untouched.
constexpr int kFaceChars = LF_FACESIZE;
// The sum runs from 0 to 765, so the cut is near mid-grey: a smoothed edge pixel of 127, 127, 127
// (381) is ink, one of 128, 128, 128 (384) is not.
constexpr int kInkThreshold = 384; // red + green + blue below this is ink

// The dark pixels of a bitmap of width x height as a mask, one byte a pixel
// (non-zero is ink); empty when the bitmap cannot be read.
std::vector<std::uint8_t> InkMask(HDC dc, HBITMAP bitmap, INT width, INT height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height asks for the rows from the top down, so pixel (x, y) is at y * width + x
    // in the mask; a positive one would give the picture upside down.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // At 32 bits a pixel the rows need no padding, which lets the loop below step through the
    // buffer four bytes at a time. The cast comes first so that the product is worked out in
    // size_t, not INT.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    std::vector<std::uint8_t> mask;
    // GetDIBits returns the number of rows it copied; fewer than all of them counts as failure and
    // leaves the mask empty. The bitmap must not be selected into a DC during this call, so both
    // callers take it out first.
    if (GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS) ==
        height) {
        mask.resize(static_cast<std::size_t>(width) * height);
        for (std::size_t i = 0; i < mask.size(); ++i) {
            const std::uint8_t* p = pixels.data() + 4 * i;
            mask[i] = p[0] + p[1] + p[2] < kInkThreshold ? 1 : 0;
        }
    }
    return mask;
}

// Draws a string of device-font codes as the device lays it down: the
// machine's face of the run's name (its stand-in when the machine has no
// such face), black on white in a bitmap of the run's box, each code at its
// offset; the dark pixels are the mask's ink.
bool DrawTextRun(const jobdecode::JobTextRun& run, std::vector<std::uint8_t>* mask) {
    if (run.codes.empty()) {
        return false;
    }
    LOGFONTW lf{};
    // A negative height asks for the em height of the characters; a positive one would be matched
    // against the whole cell, internal leading included, and give smaller letters.
    lf.lfHeight = -static_cast<LONG>(run.emHeight);
    // Escapement turns the baseline and orientation the single characters; both get the same
    // angle, so the letters stay square to their line.
    lf.lfEscapement = run.escapement;
    lf.lfOrientation = run.escapement;
    lf.lfWeight = run.weight;
    lf.lfCharSet = run.charset;
    // A longer face name is cut to leave the last element alone: lf was zeroed, so that element
    // ends the string.
    const std::size_t chars = std::min<std::size_t>(run.face.size(), kFaceChars - 1);
    std::copy_n(run.face.begin(), chars, lf.lfFaceName);
    const auto width = static_cast<INT>(run.width);
    const auto height = static_cast<INT>(run.height);
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made to match the screen, not dc: a new memory DC holds a one-pixel monochrome bitmap, and a
    // bitmap compatible with it would be monochrome too.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HFONT font = CreateFontIndirectW(&lf);
    bool drawn = false;
    if (dc != nullptr && bitmap != nullptr && font != nullptr) {
        HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
        HGDIOBJ oldFont = SelectObject(dc, font);
        // A new bitmap's contents are undefined, so it is whitened first; leftover dark pixels
        // would be read as ink.
        PatBlt(dc, 0, 0, width, height, WHITENESS);
        // With an opaque background each character's cell would be filled, and could wipe out
        // parts of a neighbour it overlaps.
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        // ExtTextOutW wants the advance from each code to the next, while the run holds positions:
        // offsets 0, 10, 25 become 10, 15, 0. The last advance stays 0 because nothing follows it.
        // The run needs an offset for each code.
        std::vector<INT> dx(run.codes.size(), 0);
        for (std::size_t i = 0; i + 1 < run.codes.size(); ++i) {
            dx[i] = run.offsets[i + 1] - run.offsets[i];
        }
        const std::u16string codes(run.codes.begin(), run.codes.end());
        drawn = ExtTextOutW(dc, run.x, run.y, 0, nullptr, codes.c_str(),
                            static_cast<UINT>(codes.size()), dx.data()) != FALSE;
        // The old objects go back before anything else: InkMask needs the bitmap out of the DC,
        // and GDI does not delete a font or bitmap that is still selected.
        SelectObject(dc, oldFont);
        SelectObject(dc, oldBitmap);
        if (drawn) {
            *mask = InkMask(dc, bitmap, width, height);
            // Text that was drawn but could not be read back is reported as not drawn.
            drawn = !mask->empty();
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

// A text of the job's code page as UTF-16.
std::u16string Wide(const std::string& text) {
    // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered here.
    if (text.empty()) {
        return {};
    }
    // The first call only measures. The length is passed explicitly, so no terminating zero is
    // counted or stored; a failed conversion gives 0 and so an empty string.
    const int n =
        MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    std::u16string out(static_cast<std::size_t>(std::max(n, 0)), u'\0');
    if (n > 0) {
        MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n);
    }
    return out;
}

// A stamp's ink: one byte a pixel (non-zero is ink), width x height.
struct StampInk {
    INT width = 0, height = 0;
    // Rows run from the top, with pixel (x, y) at y * width + x. Test the mask, not the size, for
    // emptiness: DrawUprightInk sets width and height even when it draws nothing.
    std::vector<std::uint8_t> mask;
};

constexpr int kPointsPerInch = 72;
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180;
// The largest box a stamp's text is drawn in, in pixels each way.
constexpr LONG kMaxStampSide = 8000;

// The stamp's text drawn upright in its face and size.
StampInk DrawUprightInk(const jobdecode::JobStamp& stamp, std::uint32_t dpi) {
    StampInk ink;
    const std::u16string text = Wide(stamp.text), face = Wide(stamp.face);
    LOGFONTW lf{};
    // A point is 1/72 inch, so 36 points at 600 dpi give 36 * 600 / 72 = 300 pixels of em height.
    lf.lfHeight = -static_cast<LONG>(stamp.points * dpi / kPointsPerInch);
    std::copy_n(face.begin(), std::min<std::size_t>(face.size(), kFaceChars - 1), lf.lfFaceName);
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SIZE extent{};
    // The font must already be selected here, as the text is measured in whatever font the DC
    // holds.
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<INT>(text.size()), &extent);
    // Two pixels more each way, with the text drawn at (1, 1), leave a one-pixel border for
    // strokes that reach slightly past the measured box.
    ink.width = extent.cx + 2;
    ink.height = extent.cy + 2;
    HBITMAP bitmap = nullptr;
    // Text that measures as nothing, or whose box reaches kMaxStampSide either way, gets no
    // bitmap; the mask then stays empty and DrawStamp leaves the page as it is.
    if (extent.cx > 0 && extent.cy > 0 && ink.width < kMaxStampSide && ink.height < kMaxStampSide) {
        bitmap = CreateCompatibleBitmap(screen, ink.width, ink.height);
    }
    if (bitmap != nullptr) {
        HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
        PatBlt(dc, 0, 0, ink.width, ink.height, WHITENESS);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        TextOutW(dc, 1, 1, text.c_str(), static_cast<INT>(text.size()));
        SelectObject(dc, oldBitmap);
        ink.mask = InkMask(dc, bitmap, ink.width, ink.height);
        DeleteObject(bitmap);
    }
    SelectObject(dc, oldFont);
    DeleteObject(font);
    DeleteDC(dc);
    DeleteDC(screen);
    return ink;
}

// The ink turned by angle degrees (counter-clockwise, rising to the right)
// about its middle, into a box that holds it.
StampInk TurnInk(const StampInk& upright, std::uint32_t angle) {
    const double a = angle * kRadiansPerDegree, c = std::cos(a), s = std::sin(a);
    StampInk turned;
    // The box around the turned rectangle, with 1 added to make up for the fraction the cast
    // drops: 200 x 50 at 45 degrees needs 176.8 pixels each way and gets 177.
    turned.width = static_cast<INT>(std::abs(upright.width * c) + std::abs(upright.height * s)) + 1;
    turned.height =
        static_cast<INT>(std::abs(upright.width * s) + std::abs(upright.height * c)) + 1;
    turned.mask.assign(static_cast<std::size_t>(turned.width) * turned.height, 0);
    const double fromX = upright.width / 2.0, fromY = upright.height / 2.0;
    const double toX = turned.width / 2.0, toY = turned.height / 2.0;
    for (INT v = 0; v < turned.height; ++v) {
        for (INT u = 0; u < turned.width; ++u) {
            // The loop goes over the target's pixels and looks up the source of each, so the
            // turned ink has no holes; moving source pixels forward would leave some targets
            // unhit.
            const double dx = u - toX, dy = v - toY;
            // The inverse turn, with y growing downwards. At 90 degrees it is x = fromX - dy, so
            // the right end of the text comes out at the top. floor matters at the edge: a plain
            // cast would turn -0.4 into 0 and pass the range check below.
            const auto x = static_cast<INT>(std::floor(fromX + dx * c - dy * s));
            const auto y = static_cast<INT>(std::floor(fromY + dx * s + dy * c));
            if (x >= 0 && y >= 0 && x < upright.width && y < upright.height) {
                turned.mask[static_cast<std::size_t>(v) * turned.width + u] =
                    upright.mask[static_cast<std::size_t>(y) * upright.width + x];
            }
        }
    }
    return turned;
}

// The ink cut to the box of its inked pixels.
StampInk TrimInk(const StampInk& ink) {
    // The limits start inside out, so a mask without ink ends with right < left.
    INT left = ink.width, right = -1, top = ink.height, bottom = -1;
    for (INT y = 0; y < ink.height; ++y) {
        for (INT x = 0; x < ink.width; ++x) {
            if (ink.mask[static_cast<std::size_t>(y) * ink.width + x] != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    StampInk out;
    // The empty result makes DrawStamp stop. It also keeps a zero width or height out of the
    // tiling loops, which step by them and would never end.
    if (right < left) {
        return out;
    }
    // Both limits are inked pixels themselves, hence the 1: columns 3 to 7 are 5 wide.
    out.width = right - left + 1;
    out.height = bottom - top + 1;
    for (INT y = top; y <= bottom; ++y) {
        const auto* row = ink.mask.data() + static_cast<std::size_t>(y) * ink.width;
        out.mask.insert(out.mask.end(), row + left, row + right + 1);
    }
    return out;
}

// The stamp's ink laid on the page at (x, y) as the printer blends it: each
// channel the stamp's colour does not hold fades with the density, and the
// page shows through (the darker of the two wins).
void LayStampInk(const StampInk& ink, const jobdecode::JobStamp& stamp, std::int64_t x,
                 std::int64_t y, jobdecode::JobRaster* raster) {
    // Runs from 255 at density 0, which changes nothing, to 0 at density 100. Density 30 gives 255
    // * 70 / 100 = 178.
    const auto faded = static_cast<std::uint8_t>(255 * (100 - stamp.density) / 100);
    // Pure red at density 30 becomes 255, 178, 178; over a grey of 200, 200, 200 the page ends up
    // 200, 178, 178.
    const std::uint8_t colour[3] = {stamp.red != 0 ? stamp.red : faded,
                                    stamp.green != 0 ? stamp.green : faded,
                                    stamp.blue != 0 ? stamp.blue : faded};
    for (INT row = 0; row < ink.height; ++row) {
        // Positions are signed 64-bit, so a stamp may start left of or above the page or run past
        // its far edges; the parts outside are skipped pixel by pixel.
        const std::int64_t py = y + row;
        if (py < 0 || py >= raster->height) {
            continue;
        }
        for (INT col = 0; col < ink.width; ++col) {
            const std::int64_t px = x + col;
            if (px < 0 || px >= raster->width ||
                ink.mask[static_cast<std::size_t>(row) * ink.width + col] == 0) {
                continue;
            }
            std::uint8_t* p = raster->rgb.data() + (py * raster->width + px) * 3;
            for (int k = 0; k < 3; ++k) {
                p[k] = std::min(p[k], colour[k]);
            }
        }
    }
}

// The job's text stamp on the page, as the printer prints it: at its place,
// or tiled over the page.
void DrawStamp(const jobdecode::JobStamp& stamp, jobdecode::JobRaster* raster) {
    const StampInk upright = DrawUprightInk(stamp, raster->dpi);
    if (upright.mask.empty()) {
        return;
    }
    // Trimming comes after turning because the turned box has blank corners; the placement and the
    // tile step then go by the ink alone.
    const StampInk ink = TrimInk(TurnInk(upright, stamp.angle));
    if (ink.mask.empty()) {
        return;
    }
    if (!stamp.tiled) {
        std::int64_t x = 0, y = 0;
        jobdecode::JobPlaceStamp(stamp, raster->width, raster->height,
                                 static_cast<std::uint32_t>(ink.width),
                                 static_cast<std::uint32_t>(ink.height), &x, &y);
        LayStampInk(ink, stamp, x, y, raster);
        return;
    }
    // Tiles lie edge to edge from the top left corner, and LayStampInk clips the last ones: ink
    // 300 wide on a page 1000 wide starts at 0, 300, 600 and 900, the last showing 100 columns.
    for (std::int64_t y = 0; y < raster->height; y += ink.height) {
        for (std::int64_t x = 0; x < raster->width; x += ink.width) {
            LayStampInk(ink, stamp, x, y, raster);
        }
    }
}

int JobRenderRun(const HostArgs& args) {
    const std::string& file = args.operands[0];
    const std::string pageText = args.Value("--page", "1");
    char* end = nullptr;
    // strtoul sets errno on overflow but does not clear it on success, so an old value would be
    // taken for a failure.
    errno = 0;
    const unsigned long page = std::strtoul(pageText.c_str(), &end, 10);
    // strtoul stops at the first character it cannot use, so *end catches "12x"; it also accepts a
    // sign, which the tests of the first character turn away. The upper bound keeps the cast to
    // unsigned below exact where unsigned long has 64 bits.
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
    jobdecode::JobStamp stamp;
    // The stamp goes on after JobRenderPage is done, since it blends with what is already on the
    // page. One meant for the first page only is skipped on the others.
    if (jobdecode::JobReadTextStamp(bytes.data(), bytes.size(), &stamp) &&
        (page == 1 || !stamp.firstPageOnly)) {
        DrawStamp(stamp, &raster);
    }
    const std::string out = args.Value("--out");
    platform::WindowPicture picture;
    picture.width = static_cast<LONG>(raster.width);
    picture.height = static_cast<LONG>(raster.height);
    picture.pixels.reserve(raster.rgb.size() / 3);
    for (std::size_t i = 0; i + 2 < raster.rgb.size(); i += 3) {
        // Packed as 0x00RRGGBB, red highest: 255, 178, 178 becomes 0xFFB2B2. This is not the
        // COLORREF order, which has red lowest.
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

// The two 1s ask for exactly one operand; JobRenderRun relies on that when it reads operands[0]
// without a check.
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
    "drawing scaled by one factor to fit and centred.  A text watermark the\n"
    "job header tells the printer (\"@PJL SET WMK...\") is laid over the page\n"
    "as the printer prints it: its text in its face, size, angle, colour and\n"
    "density, at its place or tiled, on the first page only when it says so.\n"
    "A malformed stream,\n"
    "or a page that is not there, is an error; nothing is written then.",
    JobRenderRun};

} // namespace zelp::host
