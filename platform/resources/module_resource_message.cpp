// FormatMessageW over the system's message table: the texts of the error
// codes this platform sets, as the system documents them.
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/memory.h"
#include "platform/resources/module_resource.h"

#include <cstring>

namespace {

// Looks up the text of a system error code and hands it out with a line end, either in the
// caller's buffer or in a newly allocated block. FormatMessageW checks its flags, gets the
// constant text from SystemText, builds the full message in a local string and only then copies it
// out. A failure sets the last error and returns 0 before anything is written through the buffer
// argument.
struct SystemMessage {
    DWORD code;
    const char16_t* text;
};

// Sorted by code.
constexpr SystemMessage kSystemMessages[] = {
    {0, u"The operation completed successfully."},
    {1, u"Incorrect function."},
    {2, u"The system cannot find the file specified."},
    {3, u"The system cannot find the path specified."},
    {4, u"The system cannot open the file."},
    {5, u"Access is denied."},
    {6, u"The handle is invalid."},
    {8, u"Not enough memory resources are available to process this command."},
    {11, u"An attempt was made to load a program with an incorrect format."},
    {13, u"The data is invalid."},
    {14, u"Not enough memory resources are available to complete this operation."},
    {18, u"There are no more files."},
    {19, u"The media is write protected."},
    {29, u"The system cannot write to the specified device."},
    {30, u"The system cannot read from the specified device."},
    {31, u"A device attached to the system is not functioning."},
    {32, u"The process cannot access the file because it is being used by another process."},
    {33, u"The process cannot access the file because another process has locked a portion of "
         u"the file."},
    {50, u"The request is not supported."},
    {53, u"The network path was not found."},
    {80, u"The file exists."},
    {87, u"The parameter is incorrect."},
    {112, u"There is not enough space on the disk."},
    {122, u"The data area passed to a system call is too small."},
    {123, u"The filename, directory name, or volume label syntax is incorrect."},
    {126, u"The specified module could not be found."},
    {127, u"The specified procedure could not be found."},
    {183, u"Cannot create a file when that file already exists."},
    {193, u"%1 is not a valid Win32 application."},
    {206, u"The filename or extension is too long."},
    {259, u"No more data is available."},
    {1004, u"Invalid flags."},
    {1460, u"This operation returned because the timeout period expired."},
    {1797, u"The printer driver is unknown."},
    {1801, u"The printer name is invalid."},
    {1802, u"The printer already exists."},
    {1812, u"The specified image file did not contain a resource section."},
    {1813, u"The specified resource type cannot be found in the image file."},
    {1814, u"The specified resource name cannot be found in the image file."},
    {1815, u"The specified resource language ID cannot be found in the image file."},
};

// A linear scan that returns the first match, so a code must stand in the table only once. The
// result points to a constant literal and is never freed; null means the code has no entry. Code 0
// has a text of its own and is not a failure.
const char16_t* SystemText(DWORD code) {
    for (const SystemMessage& m : kSystemMessages) {
        if (m.code == code) {
            return m.text;
        }
    }
    return nullptr;
}

} // namespace

extern "C" {

// Success returns the number of characters without the terminator. Code 5 gives "Access is
// denied." with 17 characters, so the answer is 19 with the line end, and a caller's buffer needs
// a size of at least 20.
DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPWSTR buffer,
                     DWORD size, void* arguments) {
    (void)source;
    (void)languageId;
    (void)arguments;
    // Only the system's table is kept, and its texts are shown as they
    // stand: inserts are never expanded.
    if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || (flags & FORMAT_MESSAGE_FROM_STRING) != 0 ||
        buffer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const char16_t* text = SystemText(messageId);
    if (text == nullptr) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    std::u16string message(text);
    message += u"\r\n";
    const DWORD length = static_cast<DWORD>(message.size());
    if ((flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) != 0) {
        // Here size is a minimum for the block, not a limit: a message of 19 characters with size
        // 64 gets 64 characters, with size 0 it gets 20.
        const DWORD chars = length + 1 > size ? length + 1 : size;
        auto* block = static_cast<LPWSTR>(LocalAlloc(LPTR, chars * sizeof(WCHAR)));
        if (block == nullptr) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        // The buffer argument is really the address of the caller's pointer in this mode, so the
        // block's address is stored through it. The copy includes the terminator.
        std::memcpy(block, message.c_str(), (length + 1) * sizeof(WCHAR));
        *reinterpret_cast<LPWSTR*>(buffer) = block;
        return length;
    }
    // The text is never cut to fit: a buffer without room for the terminator too is left
    // untouched.
    if (size < length + 1) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, message.c_str(), (length + 1) * sizeof(WCHAR));
    return length;
}
}
