// The text watermark a job tells the printer: the "@PJL SET WATERMARK=TEXT"
// line and the "@PJL SET WMK..." lines of its job header, read as the
// printer reads them, and where on a page the printer puts it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zelp::jobdecode {

struct JobStamp {
    std::string text, face; // as the job holds them, in its code page
    std::uint32_t points = 72, angle = 0, density = 100;
    std::uint8_t red = 0, green = 0, blue = 0;
    std::string position = "CENTER"; // CENTER, TOPLEFT, TOP, ... BOTTOMRIGHT
    bool tiled = false, firstPageOnly = false;
};

// Reads the text stamp of the job's header packets; false when the job
// carries none (no WATERMARK=TEXT line, or no text).  Later lines override
// earlier ones; numbers out of range keep their defaults.
bool JobReadTextStamp(const std::uint8_t* data, std::size_t size, JobStamp* stamp);

// The top-left corner of a box of boxWidth x boxHeight placed on a page of
// width x height by the stamp's position (a centre for an unknown one).
void JobPlaceStamp(const JobStamp& stamp, std::uint32_t width, std::uint32_t height,
                   std::uint32_t boxWidth, std::uint32_t boxHeight, std::int64_t* x,
                   std::int64_t* y);

} // namespace zelp::jobdecode
