// Fuzz target: the file-name checks of the settings interface with the ANSI
// texts programs hand in (a NUL-terminated string of any length from 0), in
// a single-byte and a double-byte code page.
//
// Input: byte 0 bit 0 selects code page 932 (else 1252), byte 1 the byte
// ApiHasChar looks for; the rest is the text.
#include "api/api_support.h"
#include "fuzz/support/fuzz_machine.h"
#include "platform/kernel/machine.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// The run's machine in each code page, switched only when it changes.
void UseCodePage(std::uint32_t codePage) {
    static std::uint32_t current = 0;
    if (current == codePage) {
        return;
    }
    zelp::platform::MachineFacts facts;
    facts.codePage = codePage;
    zelp::platform::WriteFacts(zelp::fuzz::MachineRoot(), facts);
    zelp::platform::MachineReset();
    current = codePage;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    UseCodePage((data[0] & 1) != 0 ? 932 : 1252);
    const BYTE wanted = data[1];
    const std::size_t n = size - 2;
    std::unique_ptr<char[]> text(new char[n + 1]);
    std::memcpy(text.get(), data + 2, n);
    text[n] = 0;
    const char* t = text.get();
    ApiIsValidFileName(t, FALSE);
    ApiIsValidFileName(t, TRUE);
    ApiIsValidLeafName(t);
    ApiIsValidPath(t);
    ApiIsOptionFilePath(t);
    ApiHasChar(t, wanted);
    const char* leaf = ApiFindLeafName(t);
    if (leaf < t || leaf > t + n) {
        __builtin_trap();
    }
    INT length = 0;
    const char* extension = ApiFindExtension(t, &length);
    if (extension < t || extension + length > t + n) {
        __builtin_trap();
    }
    char out[MAX_PATH];
    ApiShortPathName(t, out);
    if (std::strlen(out) >= MAX_PATH) {
        __builtin_trap();
    }
    return 0;
}
