// Stand-in of the bitmap-file check: the file opens and carries a 40-byte
// info header after the file header.
#include "ui/ui_bitmap_file_pending.h"

#include "platform/file.h"

BOOL UiOpenBitmapFile(const WCHAR* path, HANDLE* file) {
    if (file != nullptr) {
        *file = nullptr;
    }
    if (path == nullptr || file == nullptr || path[0] == 0) {
        return FALSE;
    }
    HANDLE opened =
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (opened == nullptr || opened == INVALID_HANDLE_VALUE) {
        return FALSE;
    }
    BYTE header[18] = {};
    DWORD read = 0;
    if (ReadFile(opened, header, sizeof header, &read, nullptr) && read == sizeof header &&
        header[14] == 40 && header[15] == 0 && header[16] == 0 && header[17] == 0) {
        *file = opened;
        return TRUE;
    }
    CloseHandle(opened);
    return FALSE;
}
