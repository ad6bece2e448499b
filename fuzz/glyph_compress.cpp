// Fuzz target: glyph bitmaps of any length from zero packed into a buffer of
// the bitmap's own length rounded up to 4 (as the downloaded-glyph road
// hands them over), then read back by the job-stream reader's unpacker: the
// packer must stay inside its buffer and the rows must come back unchanged.
// The input is also unpacked as it stands, as a reader meets foreign data.
#include "graphics/gr_glyph.h"
#include "graphics/jobdecode/job_glyph.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0xFFFFFF) {
        return 0;
    }
    std::unique_ptr<BYTE[]> bits(size != 0 ? new BYTE[size] : nullptr);
    if (size != 0) {
        std::memcpy(bits.get(), data, size);
    }
    const std::size_t capacity = (size + 3) & ~std::size_t{3};
    std::unique_ptr<BYTE[]> packed(capacity != 0 ? new BYTE[capacity] : nullptr);
    const LONG n = GrPackGlyph(bits.get(), static_cast<ULONG>(size), packed.get(),
                               static_cast<ULONG>(capacity));
    if (n > static_cast<LONG>(capacity)) {
        std::abort();
    }
    if (n >= 0) {
        std::unique_ptr<std::uint8_t[]> raw(size != 0 ? new std::uint8_t[size] : nullptr);
        std::string why;
        if (!zelp::jobdecode::JobUnpackGlyph(packed.get(), static_cast<std::size_t>(n), raw.get(),
                                             size, &why) ||
            (size != 0 && std::memcmp(raw.get(), data, size) != 0)) {
            std::abort();
        }
    }
    // The input as packed data of a bitmap of its own length.
    std::unique_ptr<std::uint8_t[]> out(size != 0 ? new std::uint8_t[size] : nullptr);
    std::string why;
    zelp::jobdecode::JobUnpackGlyph(bits.get(), size, out.get(), size, &why);
    return 0;
}
