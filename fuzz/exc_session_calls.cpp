// Fuzz target: what a program hands the command interface's session calls:
// a printer name (ANSI text of any length), buffer sizes and flags, and
// session handles that may be stale or foreign.
//
// Input: byte 0 bit 0 opens a session on the named printer, bit 1 passes a
// foreign handle; bytes 1-4 a buffer size, bytes 5-8 the device-mode flags;
// the rest the printer name.
#include "api/exc_session_calls.h"
#include "api/exc_session.h"
#include "fuzz/support/fuzz_machine.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

INT Read32(const std::uint8_t* p) {
    return static_cast<INT>(static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 |
                            static_cast<DWORD>(p[2]) << 16 | static_cast<DWORD>(p[3]) << 24);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (zelp::fuzz::SampleDescriptionPrinter() == nullptr || size < 9) {
        return 0;
    }
    const std::uint8_t flags = data[0];
    const INT asked = Read32(data + 1);
    const INT devmodeFlags = Read32(data + 5);
    const std::size_t n = size - 9;
    std::unique_ptr<char[]> name(new char[n + 1]);
    std::memcpy(name.get(), data + 9, n);
    name[n] = 0;
    // A buffer exactly as large as the size the program claims, within reason.
    const INT room = asked > 0 && asked < 4096 ? asked : 0;
    std::vector<char> buffer(static_cast<std::size_t>(room));
    char* at = room > 0 ? buffer.data() : nullptr;
    INT needed = 0;
    const INT r1 = ExcReadIniFileName(name.get(), room, at, &needed);
    const INT r2 = ExcReadDriverDevmode(name.get(), devmodeFlags, room, at, &needed);
    if (r1 < -1 || r1 > 1 || r2 < -1 || r2 > 1) {
        __builtin_trap();
    }
    ExcSession* session = (flags & 1) != 0 ? ExcOpenExclusive(name.get()) : nullptr;
    ExcSession foreign{};
    ExcSession* used = (flags & 2) != 0 ? &foreign : session;
    ExcReadCommandBase(used, room, at, &needed);
    ExcTakeCommandChange(used, room, at, &needed);
    ExcCloseExclusive(used);
    ExcCloseExclusive(session);
    return 0;
}
