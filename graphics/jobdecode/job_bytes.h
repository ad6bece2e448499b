// Little-endian numbers of a job record, read from its bytes.
#pragma once

#include <cstdint>

namespace zelp::jobdecode {

// Reading byte by byte needs no alignment; the caller must have checked the length.
inline std::uint16_t U16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}
// The 16-bit cast extends the sign: FF FF gives -1.
inline std::int32_t I16(const std::uint8_t* at) {
    return static_cast<std::int16_t>(U16(at));
}
// Widened before shifting, since a top byte of 0x80 or more would overflow an int.
inline std::uint32_t U32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}
inline std::int32_t I32(const std::uint8_t* at) {
    return static_cast<std::int32_t>(U32(at));
}

} // namespace zelp::jobdecode
