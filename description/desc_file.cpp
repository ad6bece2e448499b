// Finding a printer's description file and reading it.
#include "description/desc_compile.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"
#include "platform/spooler/spooler.h"
#include "settings/library_memory.h"

// Gets the path of a printer driver's data file from the spooler, and loads files whole into heap
// blocks. DscReadFile takes the block's size from the file's length and has DscReadAll fill it. On
// failure the blocks allocated so far are freed, so a caller owns memory only when it gets a
// result.
WCHAR* DscGetDataFileName(HANDLE printer) {
    DWORD needed = 0;
    // This call passes no buffer and is expected to fail, reporting the size needed; any other
    // outcome gives no size to allocate.
    if (GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0)
        return nullptr;
    auto* info = static_cast<BYTE*>(DscAllocZeroed(needed));
    if (info == nullptr)
        return nullptr;
    WCHAR* copy = nullptr;
    if (GetPrinterDriverW(printer, nullptr, 2, info, needed, &needed)) {
        const WCHAR* dataFile = reinterpret_cast<DRIVER_INFO_2W*>(info)->pDataFile;
        if (dataFile != nullptr) {
            int length = lstrlenW(dataFile);
            // The path belongs to the info block freed below, hence the copy. Ten characters take
            // 22 bytes with the NUL.
            copy = static_cast<WCHAR*>(DscAllocZeroed((static_cast<std::size_t>(length) + 1) * 2));
            if (copy != nullptr)
                lstrcpynW(copy, dataFile, length + 1);
        }
    }
    DscFreeMemory(info);
    return copy;
}

bool DscReadAll(HANDLE file, BYTE* into, DWORD size) {
    DWORD done = 0;
    while (done < size) {
        DWORD got = 0;
        // At the end of the file ReadFile succeeds with zero bytes; without the second test a file
        // shorter than size would loop forever.
        if (!ReadFile(file, into + done, size - done, &got, nullptr) || got == 0)
            return false;
        done += got;
    }
    return true;
}

BOOL DscReadFile(LPCWSTR path, const void** bytes, DWORD* size) {
    *bytes = nullptr;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD high = 0;
    const DWORD length = GetFileSize(file, &high);
    void* block = nullptr;
    // A nonzero high part means 4 GB or more, which a DWORD length cannot express.
    if (length == INVALID_FILE_SIZE || high != 0 || length == 0) {
        SetLastError(length == 0 ? ERROR_FILE_INVALID : ERROR_NOT_ENOUGH_MEMORY);
    } else {
        block = DscAllocUnfilled(length);
        if (block != nullptr && !DscReadAll(file, static_cast<BYTE*>(block), length)) {
            DscFreeMemory(block);
            block = nullptr;
        }
    }
    CloseHandle(file);
    // On failure *bytes is null and *size keeps its old value.
    if (block == nullptr)
        return FALSE;
    *bytes = block;
    if (size != nullptr)
        *size = length;
    return TRUE;
}
