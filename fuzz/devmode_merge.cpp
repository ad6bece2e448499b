// Fuzz target: a device mode handed to the driver by any of its callers,
// merged into the sample printer's settings context by the whole
// merge-and-validate pipeline of the caller's road.
//
// Input: one control byte, then the device-mode bytes, given to the merge
// as a heap buffer of exactly their length (any length from 0; none at all
// merges no device mode).  Control bits 0-3 pick the road's flag word, bits
// 4-5 the library that runs the merge (the interface library, the graphics
// library or the constraint library, which leave out different steps).
// Every input starts from the same settings.
#include "build_paths.h"
#include "config/cfg_devmode_merge.h"

#include "context/context_open.h"
#include "description/host_library.h"
#include "fuzz/support/fuzz_machine.h"
#include "settings/settings_block.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

// The roads' flag words, with the fMode bits their callers add.
constexpr DWORD kRoads[16] = {
    kRoadDeviceCaps,
    kRoadDocSheets | 0xA,
    kRoadDocSheetsNoUi | 0xE,
    kRoadDeviceSheets,
    kRoadConvertDefault,
    kRoadModuleRemerge,
    kRoadPrintQuery,
    kRoadSettingsFile,
    kRoadDocProps | 0xA,
    kRoadDocProps | 0xE,
    kMergeGraphics,
    0x20008,                    // the graphics library's re-merge before a job
    0x2220000A,                 // an application session's own device mode
    0x2260000A,                 // an application session's given device mode
    0x10,                       // nothing offered: nothing happens
    kRoadDocProps | 0x40000000, // clamp road
};
constexpr DscHostLibrary kLibraries[4] = {kDscHostInterface, kDscHostGraphics, kDscHostConstraint,
                                          kDscHostInterface};

std::string SampleDescription() {
    std::ifstream in(std::string(ZELP_SOURCE_DIR) + "/data/sample/ZLP186.ZPD", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static HANDLE printer = zelp::fuzz::SamplePrinter(SampleDescription());
    static SettingContext* ctx =
        StgOpenContextLoadMode(printer, printer, nullptr, kLoadFull, kKindGeneral);
    static std::unique_ptr<SettingsBlock> fresh =
        ctx != nullptr && ctx->settings != nullptr ? std::make_unique<SettingsBlock>(*ctx->settings)
                                                   : nullptr;
    if (fresh == nullptr || size == 0) {
        return 0;
    }
    const std::uint8_t control = data[0];
    ++data;
    --size;
    *ctx->settings = *fresh;
    ctx->work->mergeFlags = 0;
    std::unique_ptr<std::uint8_t[]> input(new std::uint8_t[size]);
    if (size != 0) {
        std::memcpy(input.get(), data, size);
    }
    DscSetHostLibrary(kLibraries[(control >> 4) & 3]);
    StgMergeDevmode(ctx, size != 0 ? input.get() : nullptr, size, kRoads[control & 15]);
    DscSetHostLibrary(kDscHostInterface);
    return 0;
}
