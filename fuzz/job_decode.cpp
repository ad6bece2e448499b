// Fuzz target: the job stream reader over a file a user hands it, any length
// from zero, read from a block of exactly its size.  Every listed item and
// the summary are formatted, as the host prints them; the first page is
// drawn as the printer prints it (its page header's print size and fit
// read), on pages of few pixels, and its text watermark read and placed.
#include "graphics/jobdecode/job_decode.h"
#include "graphics/jobdecode/job_render.h"
#include "graphics/jobdecode/job_stamp.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<std::uint8_t[]> bytes(size != 0 ? new std::uint8_t[size] : nullptr);
    if (size != 0)
        std::memcpy(bytes.get(), data, size);
    const zelp::jobdecode::JobListing listing = zelp::jobdecode::JobDecodeStream(bytes.get(), size);
    std::size_t total = 0;
    for (const zelp::jobdecode::JobItem& item : listing.items)
        total += zelp::jobdecode::JobFormatItem(item).size();
    total += zelp::jobdecode::JobFormatSummary(listing).size();
    volatile std::size_t printed = total; // as the host would print it
    (void)printed;
    constexpr std::uint64_t kFewPixels = 1 << 16;
    zelp::jobdecode::JobRaster raster;
    std::string why;
    zelp::jobdecode::JobRenderPage(bytes.get(), size, 1, &raster, &why, kFewPixels);
    zelp::jobdecode::JobStamp stamp;
    if (zelp::jobdecode::JobReadTextStamp(bytes.get(), size, &stamp)) {
        std::int64_t x = 0, y = 0;
        zelp::jobdecode::JobPlaceStamp(stamp, raster.width, raster.height, 7, 3, &x, &y);
    }
    return 0;
}
