// Device modes in heap buffers of exactly their size, for the tests of the
// private device mode and its conversion.
#pragma once

#include "settings/private_devmode.h"
#include "settings/private_fields.h"
#include "settings/settings_block.h"

#include <cstring>
#include <memory>

namespace zelp::test {

// A heap buffer of exactly the size a device mode's header gives, so the
// address sanitizer catches any byte read or written past it.
struct DevmodeBuffer {
    std::unique_ptr<BYTE[]> bytes;
    std::size_t size;

    explicit DevmodeBuffer(std::size_t n) : bytes(new BYTE[n]()), size(n) {}
    BYTE* data() { return bytes.get(); }
    WORD U16(DWORD at) const { return StgReadU16(bytes.get() + at); }
    DWORD U32(DWORD at) const { return StgReadU32(bytes.get() + at); }
};

inline void SetHeader(BYTE* dm, WORD release, WORD driver, WORD size, WORD extra) {
    StgWriteU16(dm + kDevmodeSpecVersionOffset, release);
    StgWriteU16(dm + kDevmodeDriverVersionOffset, driver);
    StgWriteU16(dm + kDevmodeSizeOffset, size);
    StgWriteU16(dm + kDevmodeDriverExtraOffset, extra);
}

// A device mode of this driver: 1236 bytes, stamped, with the model code,
// variant and a pattern in the item storage.
inline DevmodeBuffer DriverDevmode() {
    DevmodeBuffer d(StgDevmodeSize);
    SettingsBlock block{};
    StgStampPrivateDevmode(&block, nullptr);
    std::memcpy(d.data(), block.bytes, StgDevmodeSize);
    SetHeader(d.data(), kSpecVersion401, 0x400, StgPublicDevmodeSize, StgPrivateDevmodeSize);
    d.data()[kMachineIdOffset] = 186;
    d.data()[kDriverTypeOffset] = 1;
    for (DWORD i = 0; i < 40; ++i) {
        d.data()[kDevmodeItemStorageOffset + 100 + i] = static_cast<BYTE>(i + 1);
    }
    return d;
}

} // namespace zelp::test
