// Fuzz target: the whole description compile from bytes, with the system
// vocabulary, then the quick version probe over the same bytes.
#include "description/desc_compile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DscCompileListing listing{};
    DescParseState* state = DscCompileBuffer(data, size, nullptr, &listing);
    DscFreeParseState(state);
    WCHAR version[15] = {};
    DscProbeFileVersionBuffer(data, size, version);
    return 0;
}
