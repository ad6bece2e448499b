// Compressed glyph bitmaps unpacked: per run a control byte, its extensions
// and its data; zero counts advance the output, repeat runs write one byte
// code + 2 times, literals copy code + 1 bytes.
#include "graphics/jobdecode/job_glyph.h"

#include <cstring>

namespace zelp::jobdecode {

bool JobUnpackGlyph(const std::uint8_t* data, std::size_t length, std::uint8_t* out,
                    std::uint64_t rawLength, std::string* why) {
    std::size_t at = 0;
    std::uint64_t p = 0;
    // An extension: bytes of 255 ended by one below 255, added to base.
    auto extension = [&](std::uint64_t base, std::uint64_t* value) {
        *value = base;
        for (;;) {
            if (at >= length) {
                return false;
            }
            const std::uint8_t b = data[at++];
            *value += b;
            if (b != 255) {
                return true;
            }
        }
    };
    if (out != nullptr && rawLength != 0) {
        std::memset(out, 0, static_cast<std::size_t>(rawLength));
    }
    while (at < length) {
        const std::size_t runAt = at;
        const std::uint8_t control = data[at++];
        std::uint64_t zeros = (control >> 3) & 0xF;
        std::uint64_t code = control & 7;
        if ((zeros == 15 && !extension(15, &zeros)) || (code == 7 && !extension(7, &code))) {
            *why = "an extension runs past the data (run at byte " + std::to_string(runAt) + ")";
            return false;
        }
        const bool repeat = (control & 0x80) != 0;
        const std::uint64_t count = repeat ? code + 2 : code + 1;
        const std::size_t dataBytes =
            repeat ? 1 : static_cast<std::size_t>(count < length ? count : length + 1);
        if (length - at < dataBytes) {
            *why = "the run at byte " + std::to_string(runAt) + " lacks its data";
            return false;
        }
        if (zeros > rawLength - p || count > rawLength - p - zeros) {
            *why = "the run at byte " + std::to_string(runAt) + " writes past the " +
                   std::to_string(rawLength) + " bytes of the bitmap";
            return false;
        }
        p += zeros;
        if (out != nullptr) {
            if (repeat) {
                std::memset(out + p, data[at], static_cast<std::size_t>(count));
            } else {
                std::memcpy(out + p, data + at, static_cast<std::size_t>(count));
            }
        }
        p += count;
        at += dataBytes;
    }
    return true;
}

} // namespace zelp::jobdecode
