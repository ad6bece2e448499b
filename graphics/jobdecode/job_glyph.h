// Glyph bitmaps of the job stream read back: the run-length form of
// compressed glyphs unpacked into the raw rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zelp::jobdecode {

// Unpacks length bytes of compressed glyph data into rawLength bytes of out
// (zeros behind the last run).  With a null out it only checks.  False, with
// why, when a run is cut short or would write past rawLength.
bool JobUnpackGlyph(const std::uint8_t* data, std::size_t length, std::uint8_t* out,
                    std::uint64_t rawLength, std::string* why);

} // namespace zelp::jobdecode
