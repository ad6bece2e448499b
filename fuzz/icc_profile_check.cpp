// Fuzz target: a colour-profile file the user chose in the profile dialog,
// as the module checks it.  The input, of any length from 0, is the whole
// file.  A file the check accepts must carry the maker's printer RGB
// signatures in its header.
#include "fuzz/support/fuzz_machine.h"
#include "modules/color_profile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char16_t* kPath = u"C:\\Windows\\Temp\\chosen.zcm";

bool Has(const uint8_t* data, size_t size, size_t offset, const char* text) {
    return offset + 4 <= size && std::memcmp(data + offset, text, 4) == 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zelp::fuzz::MachineRoot();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zelp::fuzz::Plant(kPath, data, size);
    if (FmCheckIccProfile(kPath)) {
        const bool signed_ = Has(data, size, 4, "ZCMS") && Has(data, size, 12, "prtr") &&
                             Has(data, size, 16, "RGB ") && Has(data, size, 36, "acsp") &&
                             Has(data, size, 48, "KAVO");
        if (!signed_) {
            std::fprintf(stderr, "icc_profile_check: accepted a file without the signatures\n");
            std::abort();
        }
    }
    return 0;
}
