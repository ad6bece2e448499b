// Fuzz target: the device modes a program hands the settings interface's
// extended device-mode call to merge into its session, read as a program
// reads a device-mode file (zelphost api devmode --merge): a file whose
// sizes the device-mode size check refuses is not handed in; any other is
// cut to what it claims and handed in by its pointer alone, as the call
// takes it.  Then the session's device mode is built again by the road of
// the first byte's flags.
//
// Input: byte 0 the flags of the second call (low 7 bits) and, in its top
// bit, how the rest makes the file:
//   - top bit clear: the rest is the file as it is;
//   - top bit set: the file is the session's own whole device mode with its
//     four header words (dmSpecVersion, dmDriverVersion, dmSize,
//     dmDriverExtra) taken from bytes 1 to 8, cut or padded with zeros to
//     the length in bytes 9 and 10, then changed by the triples that follow
//     (an offset within the file, two bytes, and the byte put there).
#include "api/api_devmode.h"
#include "api/api_session.h"
#include "api/api_support.h"
#include "fuzz/support/fuzz_machine.h"
#include "settings/private_devmode.h"
#include "settings/settings_block.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr std::uint8_t kBuiltFile = 0x80;
constexpr std::size_t kHeaderWordsAt = 1;
constexpr std::size_t kLengthAt = kHeaderWordsAt + 8;
constexpr std::size_t kPatchesAt = kLengthAt + 2;
constexpr std::size_t kPatchBytes = 3;

std::uint16_t Word(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

// The session's own device mode with the header words, length and changes
// the input gives.
std::vector<std::uint8_t> BuiltFile(const std::vector<std::uint8_t>& own, const std::uint8_t* data,
                                    std::size_t size) {
    std::vector<std::uint8_t> file(own);
    if (size < kPatchesAt) {
        return file;
    }
    std::memcpy(file.data() + kDevmodeSpecVersionOffset, data + kHeaderWordsAt, 8);
    file.resize(Word(data + kLengthAt));
    for (std::size_t at = kPatchesAt; at + kPatchBytes <= size && !file.empty();
         at += kPatchBytes) {
        file[Word(data + at) % file.size()] = data[at + 2];
    }
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (zelp::fuzz::SampleDescriptionPrinter() == nullptr || size < 1) {
        return 0;
    }
    static DWORD handle = ApiEnable("Office");
    if (ApiGetSessionContext(handle) == nullptr) {
        return 0;
    }
    static const std::vector<std::uint8_t> own = [] {
        std::vector<std::uint8_t> bytes(StgDevmodeSize);
        ApiGetDevmode(handle, kApiDevmodeDefaults, bytes.data());
        return bytes;
    }();
    const std::vector<std::uint8_t> file = (data[0] & kBuiltFile) != 0
                                               ? BuiltFile(own, data, size)
                                               : std::vector<std::uint8_t>(data + 1, data + size);
    std::vector<std::uint8_t> out(StgDevmodeSize);
    const DWORD claimed = StgDevmodeBytes(file.data(), file.size());
    if (claimed != 0) {
        // Exactly the bytes the device mode claims, on the heap of their own.
        std::unique_ptr<std::uint8_t[]> in(new std::uint8_t[claimed]);
        std::memcpy(in.get(), file.data(), claimed);
        if (ApiGetDevmodeEx(handle, kApiDevmodeMergeInput, out.data(), in.get()) != 1236) {
            __builtin_trap();
        }
    }
    const INT r = ApiGetDevmode(handle, data[0] & 0x7F, out.data());
    if (r != 1236 && r != -1) {
        __builtin_trap();
    }
    return 0;
}
