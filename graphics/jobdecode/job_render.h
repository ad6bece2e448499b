// A picture of one page of a job stream: the records of the page drawn into
// an RGB raster (filled rectangles, images, rectangular and span clips, the
// raster operation and the brush colour; paths filled, stroked with the pen
// or clipped to; downloaded glyph bitmaps), and the raster written as a PNG.
// Strings of device-font codes are not drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zelp::jobdecode {

struct JobRaster {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgb; // rows of red, green, blue, top row first
};

// Pages larger than this (in pixels) are refused rather than allocated.
constexpr std::uint64_t kJobRenderMaxPixels = 200ull * 1000 * 1000;

// Draws page (counted from 1: the page-th page-start record) of the stream
// into out, white first.  False with why when the stream is malformed before
// the page ends, the page does not exist or has more than maxPixels.
bool JobRenderPage(const std::uint8_t* data, std::size_t size, unsigned page, JobRaster* out,
                   std::string* why, std::uint64_t maxPixels = kJobRenderMaxPixels);
// Writes the raster as an 8-bit RGB PNG; false with why.
bool JobWritePng(const JobRaster& raster, const std::string& path, std::string* why);

} // namespace zelp::jobdecode
