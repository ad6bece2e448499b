// Fuzz target: the command bases and update lines a program hands the
// command interface, as NUL-terminated ANSI texts of any length, and the
// base and change texts read back at the sizes the calls answered.
//
// Input: the base text, then after the first NUL (when there is one) the
// update lines, each up to the next NUL.
#include "api/exc_engine.h"
#include "api/exc_session_calls.h"
#include "fuzz/support/fuzz_machine.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

void ReadBack(ExcSession* session) {
    INT needed = 0;
    if (ExcReadCommandBase(session, 0, nullptr, &needed) == 1) {
        std::vector<char> text(static_cast<std::size_t>(needed));
        if (ExcReadCommandBase(session, needed, text.data(), &needed) != 0 || text.back() != '\0') {
            __builtin_trap();
        }
    }
    if (ExcTakeCommandChange(session, 0, nullptr, &needed) == 1) {
        std::vector<char> text(static_cast<std::size_t>(needed));
        if (ExcTakeCommandChange(session, needed, text.data(), &needed) != 0 ||
            text.back() != '\0') {
            __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (zelp::fuzz::SampleDescriptionPrinter() == nullptr) {
        return 0;
    }
    static ExcSession* session = ExcOpenExclusive("Office");
    if (session == nullptr) {
        return 0;
    }
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t at = input.find('\0');
    const std::string base = input.substr(0, at);
    INT length = 0;
    const INT r = ExcApplyCommandBase(session, base.c_str(), &length);
    if (r < -2 || r > 1 || length < 0) {
        __builtin_trap();
    }
    ReadBack(session);
    while (at != std::string::npos && at < input.size()) {
        const std::size_t next = input.find('\0', at + 1);
        const std::string line =
            input.substr(at + 1, next == std::string::npos ? next : next - at - 1);
        const INT u = ExcApplyUpdateLine(session, line.c_str(), &length);
        if (u < -1 || u > 1) {
            __builtin_trap();
        }
        ReadBack(session);
        at = next;
    }
    return 0;
}
