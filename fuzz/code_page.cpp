// Fuzz target: text converted between code pages both ways as the callers
// of the platform convert it: bytes of code page 932, 1251 or UTF-8 to
// UTF-16 and UTF-16 to those code pages, each first measured, then into a
// buffer of exactly the measured size, and into one unit too short.
//
// Input: one control byte (bits 0-1 the code page, bit 2 the direction,
// bit 3 a terminated source of length -1, bit 4 invalid characters
// refused), then the text.
#include "fuzz/support/fuzz_machine.h"
#include "platform/kernel/text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr UINT kCodePages[] = {932, 1251, 65001, 932};

void ToWide(UINT codePage, DWORD flags, const std::uint8_t* data, std::size_t size,
            bool terminated) {
    std::unique_ptr<char[]> src(new char[size + (terminated ? 1 : 0)]);
    if (size != 0) {
        std::memcpy(src.get(), data, size);
    }
    int length = static_cast<int>(size);
    if (terminated) {
        src[size] = '\0';
        length = -1;
    }
    const int needed = MultiByteToWideChar(codePage, flags, src.get(), length, nullptr, 0);
    if (needed <= 0) {
        return;
    }
    std::unique_ptr<WCHAR[]> out(new WCHAR[needed]);
    if (MultiByteToWideChar(codePage, flags, src.get(), length, out.get(), needed) != needed) {
        std::abort(); // the measured size does not hold the text
    }
    if (needed > 1) {
        std::unique_ptr<WCHAR[]> shorter(new WCHAR[needed - 1]);
        (void)MultiByteToWideChar(codePage, flags, src.get(), length, shorter.get(), needed - 1);
    }
}

void ToBytes(UINT codePage, DWORD flags, const std::uint8_t* data, std::size_t size,
             bool terminated) {
    const std::u16string text = zelp::fuzz::Utf16Of(data, size);
    std::unique_ptr<WCHAR[]> src(new WCHAR[text.size() + (terminated ? 1 : 0)]);
    text.copy(src.get(), text.size());
    int length = static_cast<int>(text.size());
    if (terminated) {
        src[text.size()] = u'\0';
        length = -1;
    }
    BOOL usedDefault = FALSE;
    BOOL* usedDefaultArg = codePage == 65001 ? nullptr : &usedDefault;
    const int needed = WideCharToMultiByte(codePage, flags, src.get(), length, nullptr, 0, nullptr,
                                           usedDefaultArg);
    if (needed <= 0) {
        return;
    }
    std::unique_ptr<char[]> out(new char[needed]);
    if (WideCharToMultiByte(codePage, flags, src.get(), length, out.get(), needed, nullptr,
                            usedDefaultArg) != needed) {
        std::abort();
    }
    if (needed > 1) {
        std::unique_ptr<char[]> shorter(new char[needed - 1]);
        (void)WideCharToMultiByte(codePage, flags, src.get(), length, shorter.get(), needed - 1,
                                  nullptr, usedDefaultArg);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t control = data[0];
    ++data;
    --size;
    const UINT codePage = kCodePages[control & 3];
    const bool terminated = (control & 8) != 0;
    const bool strict = (control & 16) != 0;
    if ((control & 4) == 0) {
        ToWide(codePage, strict ? MB_ERR_INVALID_CHARS : 0, data, size, terminated);
    } else {
        ToBytes(codePage, strict && codePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : 0, data, size,
                terminated);
    }
    return 0;
}
