// Fuzz target: the device mode a print job hands the graphics library,
// merged into the printer's settings context: a heap buffer of exactly the
// bytes given (any length from 0), read within them and within what its own
// header claims.  The sample description governs the values it checks.
#include "settings/devmode_merge.h"
#include "fuzz/support/fuzz_machine.h"
#include "settings/context_open.h"
#include "settings/settings_block.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

constexpr char kDescription[] = R"(*FileVersion: 8.62
*OpenUI *ZPD_zdmDstResolutionW: PickOne
*ZPD_zdmDstResolutionW IDS_DSTRESOLUTIONW_300 300dpi: ""
*ZPD_zdmDstResolutionW IDS_DSTRESOLUTIONW_600 600dpi: ""
*DefaultZPD_zdmDstResolutionW: IDS_DSTRESOLUTIONW_600
*CloseUI
*OpenUI *ZPD_IDC_PRESET_EDIT_COPIES: Numeric
*NumericValue: 0 "3 1 1 999 1 10 1 1"
*CloseUI
)";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static HANDLE printer = zelp::fuzz::SamplePrinter(kDescription);
    static SettingContext* ctx =
        StgOpenContextLoadMode(printer, printer, nullptr, kLoadSettings, kKindGeneral);
    static std::unique_ptr<SettingsBlock> fresh =
        ctx != nullptr && ctx->settings != nullptr ? std::make_unique<SettingsBlock>(*ctx->settings)
                                                   : nullptr;
    if (fresh == nullptr) {
        return 0;
    }
    *ctx->settings = *fresh;
    std::unique_ptr<std::uint8_t[]> input(new std::uint8_t[size]);
    if (size != 0) {
        std::memcpy(input.get(), data, size);
    }
    StgMergeDevmode(ctx, size != 0 ? input.get() : nullptr, size, kMergeGraphics);
    return 0;
}
