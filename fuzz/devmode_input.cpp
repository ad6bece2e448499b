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
// with the first half as the device mode).
#include "settings/private_devmode.h"
#include "settings/private_fields.h"
#include "settings/settings_block.h"
#include "tests/settings/item_fixture.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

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
    return 0;
}
