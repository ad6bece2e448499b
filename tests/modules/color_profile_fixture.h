// The smallest colour profile the colour management reads: a 128-byte ICC
// header and an empty tag table, by default an RGB printer profile of the
// maker.  Tests change single header fields to make the profiles that must
// be refused.
#pragma once

#include <cstddef>
#include <string>

namespace zelp::test {

inline void PutSignature(std::string& bytes, std::size_t offset, const char (&text)[5]) {
    bytes.replace(offset, 4, text, 4);
}

inline std::string MakerProfileBytes() {
    std::string bytes(132, '\0');
    bytes[3] = static_cast<char>(132); // size
    PutSignature(bytes, 4, "ZCMS");    // preferred CMM
    bytes[8] = 2;                      // version 2.1
    bytes[9] = 0x10;
    PutSignature(bytes, 12, "prtr"); // device class
    PutSignature(bytes, 16, "RGB "); // data colour space
    PutSignature(bytes, 20, "Lab "); // connection space
    PutSignature(bytes, 36, "acsp");
    PutSignature(bytes, 48, "KAVO"); // manufacturer
    return bytes;
}

} // namespace zelp::test
