// Fuzz target: the command bases and update lines a program hands the
// command interface, as NUL-terminated ANSI texts of any length, and the
// base and change texts read back at the sizes the calls answered; each
// update text is also asked as a key for the command's values (all, and
// only the allowed ones), its printer value and its printer option.
//
// Input: the base text, then after the first NUL (when there is one) the
// update lines, each up to the next NUL.
#include "api/exc_command_values.h"
#include "api/exc_engine.h"
#include "api/exc_session.h"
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

// A list answer asked by size first: with the size it answered, the text
// fits and ends in a NUL (a list in two).
template <typename Ask> void AskList(Ask ask, bool list) {
    INT needed = 0;
    const INT first = ask(0, nullptr, &needed);
    if (first < 0 || first > 1 || needed < 0 || (needed == 0) != (first == 0)) {
        __builtin_trap();
    }
    if (needed == 0) {
        return;
    }
    std::vector<char> text(static_cast<std::size_t>(needed));
    if (ask(needed, text.data(), &needed) != 0 || text.back() != '\0' ||
        (list && (text.size() < 2 || text[text.size() - 2] != '\0'))) {
        __builtin_trap();
    }
}

void AskValues(ExcSession* session, const char* key) {
    for (INT onlyAllowed : {0, 1}) {
        AskList(
            [&](INT size, char* buffer, INT* needed) {
                return ExcReadCommandValue(session, key, onlyAllowed, size, buffer, needed);
            },
            true);
    }
    AskList([&](INT size, char* buffer,
                INT* needed) { return ExcReadPrinterValue(session, key, size, buffer, needed); },
            false);
    AskList([&](INT size, char* buffer,
                INT* needed) { return ExcReadPrinterOption(session, key, size, buffer, needed); },
            true);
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
        AskValues(session, line.c_str());
        at = next;
    }
    return 0;
}
