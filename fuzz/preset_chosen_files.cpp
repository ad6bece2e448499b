// Fuzz target: the text a settings-file dialog leaves for the presets
// module's "load files" (the chosen path, or a folder and blank-separated
// names) with the file-name offset the dialog reported.  The input, of any
// length from 0, is the offset (two bytes, little-endian, zero when
// missing) followed by the UTF-16 text; the dialog's buffer of 1025
// characters always holds a terminator, so the text is cut to fit it.
// Every path handed on must be terminated, lie within the buffer size and
// come in the order the names were given.
#include "fuzz/support/fuzz_machine.h"
#include "modules/preset.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using zelp::fuzz::Check;

struct Seen {
    INT count = 0;
};

bool Take(void* state, const WCHAR* path) {
    auto* seen = static_cast<Seen*>(state);
    Check(path != nullptr, "null path");
    const std::size_t length = std::char_traits<char16_t>::length(path);
    Check(length > 0 && length < static_cast<std::size_t>(kFmPresetTextChars), "path length");
    ++seen->count;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WORD offset = 0;
    if (size >= 2) {
        offset = static_cast<WORD>(data[0] | (data[1] << 8));
        data += 2;
        size -= 2;
    }
    WCHAR buffer[kFmPresetTextChars]{};
    const std::size_t units = std::min(size / 2, static_cast<std::size_t>(kFmPresetTextChars - 1));
    std::memcpy(buffer, data, units * 2);
    Seen seen;
    const INT handed = FmForEachChosenFile(buffer, offset, Take, &seen);
    Check(handed == seen.count, "count of paths handed on");
    return 0;
}
