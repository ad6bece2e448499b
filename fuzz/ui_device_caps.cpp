// Fuzz target: DrvDeviceCapabilities as applications call it, with every
// index (any 16-bit number), a caller's device mode of exactly the bytes
// its header claims (or none), and outputs that are null or exactly as
// large as the count the same call answered without an output.
//
// Input: bytes 0-1 the index (little-endian), byte 2 bit 0 a device mode
// given, bit 1 a printer whose lock bytes are taken from byte 3 (N-up and
// duplex locks); the rest is the device mode.
#include "context/context_cache.h"
#include "fuzz/support/fuzz_machine.h"
#include "platform/spooler/spooler_driver.h"
#include "ui/ui_entry.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

HANDLE Printer() {
    return zelp::fuzz::SampleDescriptionPrinter();
}

constexpr std::size_t kHeader = offsetof(DEVMODEW, dmFields);

// Bytes of one output entry of a list index (0: the index writes nothing
// or a fixed record).
std::size_t EntryBytes(WORD index) {
    switch (index) {
    case DC_PAPERS:
    case DC_BINS:
        return 2;
    case DC_PAPERSIZE:
    case DC_ENUMRESOLUTIONS:
        return 8;
    case DC_BINNAMES:
        return 24 * 2;
    case DC_PAPERNAMES:
    case DC_MEDIAREADY:
        return 64 * 2;
    case DC_PERSONALITY:
        return 32 * 2;
    case DC_NUP:
        return 4;
    default:
        return 0;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    HANDLE printer = Printer();
    if (printer == nullptr || size < 4) {
        return 0;
    }
    const WORD index = static_cast<WORD>(data[0] | data[1] << 8);
    const std::uint8_t flags = data[2];
    std::u16string locks = u"zdmLock000InfoBit";
    BYTE lock = (flags & 2) != 0 ? data[3] : 0;
    SetPrinterDataW(printer, locks.data(), 3, &lock, 1);
    data += 4;
    size -= 4;
    std::vector<BYTE> devmode;
    if ((flags & 1) != 0) {
        DEVMODEW head{};
        std::memcpy(&head, data, std::min(size, kHeader));
        devmode.resize(std::max(kHeader, std::size_t{head.dmSize} + head.dmDriverExtra));
        std::memcpy(devmode.data(), data, std::min(size, devmode.size()));
    }
    const DEVMODEW* input = devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devmode.data());
    std::u16string name = zelp::fuzz::kPrinterName;
    const INT count =
        static_cast<INT>(UiDeviceCapabilities(printer, name.data(), index, nullptr, input));
    std::size_t bytes = 0;
    if (index == DC_MINEXTENT || index == DC_MAXEXTENT) {
        bytes = 4;
    } else if (count > 0) {
        bytes = static_cast<std::size_t>(count) * EntryBytes(index);
    }
    std::vector<BYTE> output(bytes);
    UiDeviceCapabilities(printer, name.data(), index, bytes != 0 ? output.data() : nullptr, input);
    StgFlushContextCaches(TRUE);
    return 0;
}
