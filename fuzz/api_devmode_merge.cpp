// Fuzz target: the device modes a program hands the settings interface's
// extended device-mode call to merge into its session, held in exactly the
// fuzz bytes (any length from 0), then the session's device mode built
// again by the road of the first byte's flags.
//
// Input: byte 0 the flags of the second call (low 7 bits); the rest the
// program's device mode.
#include "api/api_devmode.h"
#include "api/api_session.h"
#include "api/api_support.h"
#include "fuzz/support/fuzz_machine.h"
#include "settings/settings_block.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (zelp::fuzz::SampleDescriptionPrinter() == nullptr || size < 1) {
        return 0;
    }
    static DWORD handle = ApiEnable("Office");
    SettingContext* ctx = ApiGetSessionContext(handle);
    if (ctx == nullptr) {
        return 0;
    }
    const std::size_t n = size - 1;
    std::unique_ptr<std::uint8_t[]> in(new std::uint8_t[n > 0 ? n : 1]);
    if (n > 0) {
        std::memcpy(in.get(), data + 1, n);
    }
    std::vector<std::uint8_t> out(StgDevmodeSize);
    {
        ApiSessionPrinter printer(ctx);
        if (!printer.open()) {
            return 0;
        }
        if (ApiBuildMergedDevmode(ctx, in.get(), n, out.data()) != 1236) {
            __builtin_trap();
        }
    }
    const INT r = ApiGetDevmode(handle, data[0] & 0x7F, out.data());
    if (r != 1236 && r != -1) {
        __builtin_trap();
    }
    return 0;
}
