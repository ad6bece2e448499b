// The print size of a page as the printer takes it from the page header: the
// paper the header names ("@PJL SET PAPER=", with "PAPERWIDTH=" and
// "PAPERLENGTH=" for a custom size) and whether the printer fits the page
// onto it ("@PJL SET SCALETYPE=PAPERDEFSCALE").  The driver draws a page on
// the application's paper and leaves the fitting to the printer; the page
// picture does the printer's part.
#pragma once

#include "graphics/jobdecode/job_render.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zelp::jobdecode {

struct JobPageSetup {
    std::string paper; // the PAPER value, empty when the header has none
    bool fit = false;  // SCALETYPE=PAPERDEFSCALE
    std::uint32_t customWidth = 0, customLength = 0; // 1/720 inch, PAPER=CUSTOM
};

// A decimal number of at most nine digits; 0 for anything else.
std::uint32_t JobDecimalNumber(std::string_view text);

// Reads the lines of page-header text (any bytes; lines end in CR LF or LF).
// Later lines override earlier ones, as they do for the printer.
void JobReadPageSetup(const std::uint8_t* text, std::size_t size, JobPageSetup* setup);

// The printer's page of a paper at a resolution: the sheet less the margin
// the printer cannot print on, each side; false for a paper it does not know.
bool JobPrintablePage(const JobPageSetup& setup, unsigned dpiX, unsigned dpiY, std::uint32_t* width,
                      std::uint32_t* height);

// The page drawn as the printer prints it with setup: with the fit on and a
// known paper whose page (turned as the drawn page is) differs from the
// drawn page's size, the raster becomes that paper's page with the drawing
// scaled by one factor to fit it, centred, each pixel the mean of those it
// covers.  Otherwise, or when the paper's page would have more than
// maxPixels, the raster is left as it is.  True when it was fitted.
bool JobFitToPrintSize(const JobPageSetup& setup, unsigned dpiX, unsigned dpiY, JobRaster* raster,
                       std::uint64_t maxPixels);

} // namespace zelp::jobdecode
