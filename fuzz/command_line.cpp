// Fuzz target: the command line a caller hands to CreateProcessW (a
// writable, zero-terminated UTF-16 buffer of exactly its characters), split
// into the program's arguments.  The program named is a plain file of the
// machine that cannot run, so every input is split and none is started.
#include "fuzz/support/fuzz_machine.h"
#include "platform/kernel/file.h"
#include "platform/kernel/process.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool planted = [] {
        zelp::fuzz::Plant(u"C:\\FuzzPrograms\\notes.txt", std::string("not a program\n"));
        return true;
    }();
    (void)planted;
    const std::u16string text = zelp::fuzz::Utf16Of(data, size);
    std::unique_ptr<char16_t[]> line(new char16_t[text.size() + 1]);
    text.copy(line.get(), text.size());
    line[text.size()] = u'\0';
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (CreateProcessW(u"C:\\FuzzPrograms\\notes.txt", line.get(), nullptr, nullptr, FALSE, 0,
                       nullptr, nullptr, &startup, &info)) {
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
    return 0;
}
