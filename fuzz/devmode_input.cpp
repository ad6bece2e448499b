// Fuzz target: a device mode as an application or the spooler hands it in,
// in a buffer of exactly the size its header claims, identified, compared by
// version, copied into this driver's forms and converted.
#include "settings/private_devmode.h"
#include "settings/settings_block.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

WORD ReadWord(const std::vector<std::uint8_t>& b, std::size_t at) {
    WORD w = 0;
    std::memcpy(&w, b.data() + at, sizeof w);
    return w;
}

void WriteWord(std::vector<std::uint8_t>& b, std::size_t at, WORD w) {
    std::memcpy(b.data() + at, &w, sizeof w);
}

// A destination of one of the sizes this driver hands out: full, public
// part only, or the older 1203-byte form.
std::vector<std::uint8_t> Destination(std::uint8_t form) {
    static const WORD kSizes[][2] = {{220, 1016}, {220, 0}, {188, 1016}, {156, 1047}};
    const WORD* s = kSizes[form % 4];
    std::vector<std::uint8_t> out(std::size_t{s[0]} + s[1], 0);
    WriteWord(out, 64, 0x0401);
    WriteWord(out, 68, s[0]);
    WriteWord(out, 70, s[1]);
    if (out.size() >= StgDevmodeSize) {
        StgStampAreaOffsets(out.data());
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::uint8_t form = data[0];
    ++data;
    --size;
    std::vector<std::uint8_t> header(72, 0);
    std::memcpy(header.data(), data, std::min<std::size_t>(size, header.size()));
    const std::size_t claimed = std::size_t{ReadWord(header, 68)} + ReadWord(header, 70);
    std::vector<std::uint8_t> input(std::max<std::size_t>(claimed, 72), 0);
    std::memcpy(input.data(), data, std::min(size, input.size()));

    (void)StgDevmodeSpecVersion(input.data());
    (void)StgCompareDevmodeVersion(input.data());
    if (input.size() >= StgDevmodeSize) {
        (void)StgIsDevmodeExact(input.data());
        (void)StgIsDevmodeSameLayout(input.data());
        (void)StgIsDevmodeSameModel(input.data());
        (void)StgHasAreaOffsets(input.data());
    }

    std::vector<std::uint8_t> out = Destination(form);
    (void)StgCopyInputDevmode(input.data(), out.data());
    out = Destination(form);
    (void)StgCopyDevmode(input.data(), out.data());
    // The limited copy's reference gives the sizes the destination can hold.
    out = Destination(form);
    const std::vector<std::uint8_t> reference = out;
    (void)StgCopyDevmodeLimited(input.data(), reference.data(), out.data());

    for (DWORD mode : {DWORD{CDM_CONVERT}, DWORD{CDM_CONVERT351}}) {
        out = Destination(form);
        LONG needed = static_cast<LONG>(out.size());
        (void)StgConvertDevmode(nullptr, input.data(), out.data(), &needed, mode);
    }
    return 0;
}
