// The first test of a user's bitmap file, which the application interface
// makes too: the file opens and its info header is the 40-byte kind.
#include "uicommon/ui_bitmap_file.h"
#include "platform/kernel/file.h"

namespace {

constexpr LONG kInfoHeaderOffset = 14;
constexpr DWORD kInfoHeaderSize = 40;

} // namespace

INT UiOpenBitmapFile(LPCWSTR path, HANDLE* file) {
    if (file != nullptr) {
        *file = nullptr;
    }
    if (path == nullptr || file == nullptr) {
        return 0;
    }
    HANDLE f = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE || f == nullptr) {
        return 0;
    }
    BYTE size[4] = {};
    DWORD got = 0;
    const bool read =
        SetFilePointer(f, kInfoHeaderOffset, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
        ReadFile(f, size, 4, &got, nullptr) && got == 4;
    const DWORD value = static_cast<DWORD>(size[0]) | static_cast<DWORD>(size[1]) << 8 |
                        static_cast<DWORD>(size[2]) << 16 | static_cast<DWORD>(size[3]) << 24;
    if (!read || value != kInfoHeaderSize) {
        CloseHandle(f);
        return 0;
    }
    *file = f;
    return 1;
}
