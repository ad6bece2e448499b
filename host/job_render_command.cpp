// zelphost job render FILE --page N --out PNG: draws one page of a job
// stream as the device would lay it down and writes it as a PNG picture.
#include "host/host.h"

#include "graphics/jobdecode/job_render.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace zelp::host {
namespace {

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
    jobdecode::JobRaster raster;
    std::string why;
    if (!jobdecode::JobRenderPage(bytes.data(), bytes.size(), static_cast<unsigned>(page), &raster,
                                  &why)) {
        return Fail(file + ": " + why);
    }
    const std::string out = args.Value("--out");
    std::string outPath;
    if (!HostFilePath(out, &outPath, &why) || !jobdecode::JobWritePng(raster, outPath, &why)) {
        return Fail(why);
    }
    std::printf("%s: page %lu, %u x %u pixels, written to %s\n", file.c_str(), page, raster.width,
                raster.height, out.c_str());
    return kExitOk;
}

const HostOption kJobRenderOptions[] = {
    {"--page", "N", "the page to draw, counted from 1 (default 1)"},
    {"--out", "PNG", "the picture file to write", true},
};

} // namespace

const HostVerb kJobRenderVerb = {
    "job render",
    "FILE",
    1,
    1,
    kJobRenderOptions,
    "draw a page of a job stream as a PNG picture",
    "Reads the job stream in FILE, finds the page's start record and draws\n"
    "its records on a white page of the size the record gives: filled\n"
    "rectangles in the brush colour, images scaled to their destination,\n"
    "rectangle, span and path clips, filled and stroked paths (pen width and\n"
    "dashes), downloaded glyph bitmaps, and the raster operation of each.\n"
    "Strings of device-font codes are not drawn.  A malformed stream, or a\n"
    "page that is not there, is an error; nothing is written then.",
    JobRenderRun};

} // namespace zelp::host
