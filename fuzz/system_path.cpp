// Fuzz target: the expansion of "%SYSTEMDRIVE%" and "%SYSTEMROOT%" paths as
// the configuration store hands them in.  Input: one byte picking the
// buffer's length in characters (1 to 260), then the path as UTF-16 (any
// length from 0; cut to fit the buffer with its terminator).  The result
// is always terminated inside the buffer, and an expanded path is absolute.
#include "config/cfg_paths.h"
#include "fuzz/support/fuzz_machine.h"
#include "settings/neighbour_services.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zelp::fuzz::MachineRoot();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const INT capacity = 1 + data[0] % MAX_PATH;
    std::u16string text = zelp::fuzz::Utf16Of(data + 1, size - 1);
    text = text.substr(0, text.find(u'\0'));
    text.resize(std::min<std::size_t>(text.size(), static_cast<std::size_t>(capacity) - 1));
    // The buffer is exactly as long as the caller says, with a guard after it.
    std::u16string buffer(static_cast<std::size_t>(capacity) + 1, u'#');
    text.copy(buffer.data(), text.size());
    buffer[text.size()] = 0;
    const BOOL result = CfgExpandSystemPath(buffer.data(), capacity, nullptr);
    const std::size_t end = buffer.find(u'\0');
    if (end == std::u16string::npos || end >= static_cast<std::size_t>(capacity) ||
        buffer[static_cast<std::size_t>(capacity)] != u'#') {
        std::fprintf(stderr, "system_path: the path left its buffer\n");
        std::abort();
    }
    if (result && (end < 2 || buffer[1] != u':')) {
        std::fprintf(stderr, "system_path: an expanded path is not absolute\n");
        std::abort();
    }
    return 0;
}
