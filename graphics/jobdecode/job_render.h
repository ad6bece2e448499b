// A picture of one page of a job stream: the records of the page drawn into
// an RGB raster (filled rectangles, images, rectangular and span clips, the
// raster operation and the brush colour; paths filled, stroked with the pen
// or clipped to; downloaded glyph bitmaps; strings of device-font codes
// through a caller's text drawer), and the raster written as a PNG.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zelp::jobdecode {

struct JobRaster {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgb; // rows of red, green, blue, top row first
    std::uint32_t dpi = 0;         // across, as the page start record gives it
    // The paper the page header fits the page onto (its print size), when
    // the picture is that paper's page; empty when it is the drawn page.
    std::string fittedTo;
};

// A string of device-font codes as its records give it: the face to draw
// it with (the font select's face, or the face the job's font-substitution
// table pairs with that device font), the font's size and the codes with
// the x offset of each from the first, in pixels.  The text is drawn with
// its cell's top-left corner at (x, y) of a box of width x height pixels.
struct JobTextRun {
    std::u16string face;
    std::uint8_t charset = 0;
    std::uint16_t weight = 0;
    std::uint16_t emWidth = 0, emHeight = 0;
    std::uint16_t escapement = 0; // tenths of a degree
    std::vector<std::uint16_t> codes;
    std::vector<std::int32_t> offsets;
    std::uint32_t width = 0, height = 0;
    std::int32_t x = 0, y = 0;
};
// Draws a run into mask (width x height bytes, row by row; non-zero is
// ink); false when it cannot, and the string is left out.
using JobTextDrawer = std::function<bool(const JobTextRun&, std::vector<std::uint8_t>* mask)>;

// The device fonts the job's "@PJL SET SUBFONTTABLE" line pairs with a
// TrueType face (device font -> face), read from the job-header packets.
std::map<std::u16string, std::u16string> JobFontSubstitutes(const std::uint8_t* data,
                                                            std::size_t size);

// Pages larger than this (in pixels) are refused rather than allocated.
constexpr std::uint64_t kJobRenderMaxPixels = 200ull * 1000 * 1000;

// Draws page (counted from 1: the page-th page-start record) of the stream
// into out, white first; strings of device-font codes are drawn by text
// when it is given, else left out.  A page whose header names another paper
// with the printer's fit is then fitted onto that paper's page, as the
// printer prints it (job_print_size.h).  False with why when the stream is
// malformed before the page ends, the page does not exist or has more than
// maxPixels.
bool JobRenderPage(const std::uint8_t* data, std::size_t size, unsigned page, JobRaster* out,
                   std::string* why, std::uint64_t maxPixels = kJobRenderMaxPixels,
                   const JobTextDrawer& text = {});
// Writes the raster as an 8-bit RGB PNG; false with why.
bool JobWritePng(const JobRaster& raster, const std::string& path, std::string* why);

} // namespace zelp::jobdecode
