// Fuzz target: device modes handed to the interface library's entry points
// as the spooler and applications hand them in: DrvConvertDevMode in every
// mode with an output of any size, DrvDocumentProperties without a dialog,
// the document sheet opened with the device mode and OK pressed by a
// script, and DevQueryPrintEx.  A caller's device mode is a heap block of exactly
// the bytes its header claims (at least its header), whatever those claim;
// the output is a block of exactly the size the caller states.
//
// Input: byte 0 picks the conversion mode (bits 0-1: CDM_CONVERT,
// CDM_CONVERT351, CDM_DRIVER_DEFAULT, or the rest of the byte as a mode)
// and the fMode of document properties (bits 2-7, never a dialog); bytes
// 1-2 the output size of the conversion (little-endian, 0 to 65535, the
// output's bytes taken from the input's tail); the rest is the device mode.
#include "build_paths.h"
#include "context/context_cache.h"
#include "fuzz/support/fuzz_machine.h"
#include "platform/kernel/module.h"
#include "platform/spooler/spooler_driver.h"
#include "platform/user/propsheet_host.h"
#include "platform/user/window_script.h"
#include "settings/settings_block.h"
#include "ui/ui_entry.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The printer, with the common property-sheet host and the language
// module of this build installed for its sheets.
HANDLE Printer() {
    static HANDLE printer = [] {
        HANDLE h = zelp::fuzz::SampleDescriptionPrinter();
        std::string why;
        if (h == nullptr ||
            !zelp::platform::InstallPropertySheetHost(zelp::fuzz::MachineRoot(), &why))
            std::abort();
        std::ifstream in(ZELP_BINARY_DIR "/lib/ZL186RUS.DLL", std::ios::binary);
        const std::string module{std::istreambuf_iterator<char>(in),
                                 std::istreambuf_iterator<char>()};
        zelp::fuzz::Plant(std::u16string(zelp::fuzz::kDriverDir) + u"ZL186RUS.DLL", module);
        return h;
    }();
    return printer;
}

// The user presses OK as soon as the sheet is up.
void PressOkOnce() {
    zelp::platform::WindowScript script;
    if (zelp::platform::ParseWindowScript("click IDOK\n", script, nullptr))
        zelp::platform::StartWindowScript(std::move(script));
}

constexpr std::size_t kHeader = offsetof(DEVMODEW, dmFields);

// A caller's device mode: its header claims its size.
std::vector<BYTE> CallerDevmode(const std::uint8_t* data, std::size_t size) {
    DEVMODEW head{};
    std::memcpy(&head, data, std::min(size, kHeader));
    std::vector<BYTE> block(std::max(kHeader, std::size_t{head.dmSize} + head.dmDriverExtra));
    std::memcpy(block.data(), data, std::min(size, block.size()));
    return block;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    HANDLE printer = Printer();
    if (printer == nullptr || size < 3) {
        return 0;
    }
    const std::uint8_t control = data[0];
    const std::size_t outputSize = data[1] | static_cast<std::size_t>(data[2]) << 8;
    data += 3;
    size -= 3;
    std::u16string name = zelp::fuzz::kPrinterName;

    // Conversion.
    static const DWORD kModes[] = {CDM_CONVERT, CDM_CONVERT351, CDM_DRIVER_DEFAULT};
    const DWORD mode = (control & 3) < 3 ? kModes[control & 3] : control >> 2;
    std::vector<BYTE> input = CallerDevmode(data, size);
    std::vector<BYTE> output(outputSize);
    if (outputSize != 0 && size != 0) {
        const std::size_t tail = std::min(outputSize, size);
        std::memcpy(output.data(), data + size - tail, tail);
    }
    LONG stated = static_cast<LONG>(outputSize);
    UiConvertDevMode(name.data(), reinterpret_cast<DEVMODEW*>(input.data()),
                     outputSize != 0 ? reinterpret_cast<DEVMODEW*>(output.data()) : nullptr,
                     &stated, mode);

    // Document properties without a dialog: the output holds what the size
    // query answered.
    const DWORD fMode = (control >> 2) & ~DM_PROMPT & 0x7B;
    std::vector<BYTE> properties(StgDevmodeSize);
    input = CallerDevmode(data, size);
    UiDocumentProperties(nullptr, printer, name.data(),
                         reinterpret_cast<DEVMODEW*>(properties.data()),
                         reinterpret_cast<DEVMODEW*>(input.data()), fMode);

    // The document sheet with the device mode, closed with OK.
    std::vector<BYTE> sheetOutput(StgDevmodeSize);
    input = CallerDevmode(data, size);
    PressOkOnce();
    UiDocumentProperties(
        nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(sheetOutput.data()),
        reinterpret_cast<DEVMODEW*>(input.data()), DM_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER);
    zelp::platform::StopWindowScript();
    zelp::platform::ClearWindowLog();

    // The job check.
    input = CallerDevmode(data, size);
    DEVQUERYPRINT_INFO info{};
    info.cbSize = sizeof info;
    info.Level = 1;
    info.hPrinter = printer;
    info.pDevMode = reinterpret_cast<DEVMODEW*>(input.data());
    UiQueryPrintEx(&info);
    StgFlushContextCaches(TRUE);
    return 0;
}
