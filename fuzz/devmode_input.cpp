// Fuzz target: a device mode as an application or the spooler hands it in:
// a heap buffer of exactly the bytes the caller holds, of any length from 0,
// whatever its header claims.  It goes into every entry point as the device
// mode read, as the destination written and as the reference that limits a
// copy, with and without a reference.
//
// Input: one control byte, then the device-mode bytes.  Control bits 0-1
// pick the form of the driver's own buffers (full, public only, the 1204-byte
// older form, an odd size), bits 2-3 the reference of the limited copy (none,
// a buffer of the picked form, the input itself, or the input's second half
// with the first half as the device mode).  Bit 4 adds the settings road:
// the device mode stored as the sample printer's default device mode (bit 5:
// through SetPrinterW as an application stores it, else as the raw stored
// value another process or a damaged store may leave), a settings context
// opened on it, whose block build judges and adopts it, and then the whole
// merge of the same bytes as a caller's device mode on
// the road that bits 6-7 pick (document properties, device capabilities,
// print query, document sheets with a prompt).  The context is freed at
// once, so nothing of it outlives the input.
#include "config/cfg_devmode_merge.h"
#include "config/cfg_settings_build.h"
#include "context/context_open.h"
#include "description/devmode_convert.h"
#include "description/item_validate.h"
#include "fuzz/support/fuzz_machine.h"
#include "platform/kernel/errors.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "settings/private_devmode.h"
#include "settings/private_fields.h"
#include "settings/public_devmode.h"
#include "settings/settings_block.h"
#include "tests/settings/item_fixture.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// A heap block of exactly n bytes (also for n = 0), so the address
// sanitizer sees every byte outside it.
struct Buffer {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size;

    explicit Buffer(std::size_t n) : bytes(new std::uint8_t[n]()), size(n) {}
    Buffer(const std::uint8_t* data, std::size_t n) : Buffer(n) {
        if (n != 0) {
            std::memcpy(bytes.get(), data, n);
        }
    }
    std::uint8_t* data() { return bytes.get(); }
};

// One of the driver's own buffers, with an honest header; the full form is
// a stamped device mode of this driver.
Buffer DriverBuffer(std::uint8_t form) {
    static const WORD kSizes[][2] = {{220, 1016}, {220, 0}, {188, 1016}, {156, 1047}};
    const WORD* s = kSizes[form % 4];
    Buffer out(std::size_t{s[0]} + s[1]);
    if (out.size == StgDevmodeSize) {
        SettingsBlock block{};
        StgStampPrivateDevmode(&block, nullptr);
        std::memcpy(out.data(), block.bytes, StgDevmodeSize);
        out.data()[kMachineIdOffset] = 186;
        out.data()[kDriverTypeOffset] = 1;
    }
    StgWriteU16(out.data() + kDevmodeSpecVersionOffset, 0x0401);
    StgWriteU16(out.data() + kDevmodeDriverVersionOffset, 0x0400);
    StgWriteU16(out.data() + kDevmodeSizeOffset, s[0]);
    StgWriteU16(out.data() + kDevmodeDriverExtraOffset, s[1]);
    return out;
}

// The device mode read: every reader, then every copy and conversion from it.
void AsSource(Buffer& in, Buffer* reference, std::uint8_t form) {
    (void)StgDevmodeBytes(in.data(), in.size);
    (void)StgDevmodeSpecVersion(in.data(), in.size);
    (void)StgCompareDevmodeVersion(in.data(), in.size);
    (void)StgIsDevmodeExact(in.data(), in.size);
    (void)StgIsDevmodeSameLayout(in.data(), in.size);
    (void)StgIsDevmodeSameModel(in.data(), in.size);
    (void)StgHasAreaOffsets(in.data(), in.size);
    {
        // The conversion of a context's settings from the device mode's
        // version (a context without a description: no rule runs).
        static ItemFixture* context = new ItemFixture();
        (void)StgUpgradeDevmode(in.data(), in.size, &context->ctx);
    }
    {
        Buffer out = DriverBuffer(form);
        (void)StgCopyDevmode(in.data(), in.size, out.data(), out.size);
    }
    {
        Buffer out = DriverBuffer(form);
        (void)StgCopyInputDevmode(in.data(), in.size, out.data(), out.size);
    }
    {
        Buffer out = DriverBuffer(form);
        if (reference != nullptr) {
            (void)StgCopyDevmodeLimited(in.data(), in.size, reference->data(), reference->size,
                                        out.data(), out.size);
        }
        (void)StgCopyDevmodeLimited(in.data(), in.size, nullptr, 0, out.data(), out.size);
    }
    for (DWORD mode : {DWORD{CDM_CONVERT}, DWORD{CDM_CONVERT351}, DWORD{CDM_DRIVER_DEFAULT}}) {
        Buffer out = DriverBuffer(form);
        LONG needed = static_cast<LONG>(out.size);
        (void)StgConvertDevmode(nullptr, in.data(), in.size, out.data(), &needed, mode);
    }
}

// The same bytes as the buffer written: a device mode of this driver copied
// and converted into it, with its length as the size the caller gives.
void AsDestination(const std::uint8_t* data, std::size_t size, Buffer* reference) {
    Buffer full = DriverBuffer(0);
    {
        Buffer out(data, size);
        (void)StgCopyDevmode(full.data(), full.size, out.data(), out.size);
    }
    {
        Buffer out(data, size);
        (void)StgCopyInputDevmode(full.data(), full.size, out.data(), out.size);
    }
    {
        Buffer out(data, size);
        (void)StgCopyDevmodeLimited(full.data(), full.size, nullptr, 0, out.data(), out.size);
    }
    if (reference != nullptr) {
        Buffer out(data, size);
        (void)StgCopyDevmodeLimited(full.data(), full.size, reference->data(), reference->size,
                                    out.data(), out.size);
        // The bytes as the reference that limits a copy into a full buffer.
        Buffer into = DriverBuffer(0);
        (void)StgCopyDevmodeLimited(full.data(), full.size, out.data(), out.size, into.data(),
                                    into.size);
    }
    for (DWORD mode : {DWORD{CDM_CONVERT}, DWORD{CDM_CONVERT351}, DWORD{CDM_DRIVER_DEFAULT}}) {
        Buffer out(data, size);
        LONG needed = static_cast<LONG>(out.size);
        (void)StgConvertDevmode(nullptr, full.data(), full.size, out.data(), &needed, mode);
    }
}

HANDLE Printer() {
    return zelp::fuzz::SampleDescriptionPrinter();
}

// The printer's key of the spooler's store, opened once for the run.
HKEY PrinterKey() {
    static HKEY key = [] {
        std::u16string path = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\";
        path += zelp::fuzz::kPrinterName;
        HKEY k = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &k) !=
            ERROR_SUCCESS) {
            std::abort();
        }
        return k;
    }();
    return key;
}

// The bytes as the printer's default device mode.  An application hands
// SetPrinterW a device mode that holds every byte its header claims (the
// call takes no length); bytes that are none are not handed in, and the
// printer is left without a stored device mode.
void StoreDevmode(Buffer& in, bool raw) {
    HANDLE printer = Printer();
    std::u16string value = u"Default DevMode";
    RegDeleteValueW(PrinterKey(), value.c_str());
    if (raw) {
        RegSetValueExW(PrinterKey(), value.c_str(), 0, REG_BINARY, in.data(),
                       static_cast<DWORD>(in.size));
        return;
    }
    if (in.size < kDevmodeHeaderEnd || std::size_t{StgReadU16(in.data() + kDevmodeSizeOffset)} +
                                               StgReadU16(in.data() + kDevmodeDriverExtraOffset) >
                                           in.size) {
        return;
    }
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    if (needed == 0 || !GetPrinterW(printer, 2, info.data(), needed, &needed)) {
        std::abort();
    }
    reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode =
        reinterpret_cast<DEVMODEW*>(in.data());
    (void)SetPrinterW(printer, 2, info.data(), 0);
}

// A context of the printer built on the stored device mode, then the same
// bytes as a caller's device mode through the whole merge of a road.
void SettingsRoad(Buffer& in, bool raw, std::uint8_t road) {
    static constexpr DWORD kRoads[4] = {kRoadDocProps | 0xA, kRoadDeviceCaps, kRoadPrintQuery,
                                        kRoadDocSheets | 0xE};
    StoreDevmode(in, raw);
    HANDLE printer = Printer();
    SettingContext* ctx =
        StgOpenContextLoadMode(printer, printer, nullptr, kLoadSettings, kKindGeneral);
    if (ctx == nullptr) {
        return;
    }
    (void)StgMergeDevmode(ctx, in.data(), in.size, kRoads[road & 3]);
    StgFreeContext(ctx, kCloseFreeNow);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint8_t control = 0;
    if (size > 0) {
        control = data[0];
        ++data;
        --size;
    }
    const std::uint8_t form = control & 3;
    std::size_t inputSize = size;
    std::unique_ptr<Buffer> reference;
    switch ((control >> 2) & 3) {
    case 1:
        reference = std::make_unique<Buffer>(DriverBuffer(form));
        break;
    case 2:
        reference = std::make_unique<Buffer>(data, size);
        break;
    case 3:
        inputSize = size / 2;
        reference = std::make_unique<Buffer>(data + inputSize, size - inputSize);
        break;
    default:
        break;
    }
    Buffer input(data, inputSize);
    AsSource(input, reference.get(), form);
    AsDestination(data, inputSize, reference.get());
    if ((control & 0x10) != 0) {
        SettingsRoad(input, (control & 0x20) != 0, static_cast<std::uint8_t>(control >> 6));
    }
    return 0;
}
