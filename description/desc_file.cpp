// Finding a printer's description file and mapping it.
#include "description/desc_compile.h"
#include "description/desc_memory.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/file_mapping.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"
#include "platform/spooler/spooler.h"

WCHAR* DscGetDataFileName(HANDLE printer) {
    DWORD needed = 0;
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
            copy = static_cast<WCHAR*>(DscAllocZeroed((static_cast<std::size_t>(length) + 1) * 2));
            if (copy != nullptr)
                lstrcpynW(copy, dataFile, length + 1);
        }
    }
    DscFreeMemory(info);
    return copy;
}

BOOL DscMapFile(LPCWSTR path, const void** view, DWORD* size) {
    *view = nullptr;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    if (size != nullptr) {
        DWORD high = 0;
        *size = GetFileSize(file, &high);
        if (*size == INVALID_FILE_SIZE || high != 0) {
            CloseHandle(file);
            return FALSE;
        }
    }
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    CloseHandle(file);
    if (mapping == nullptr)
        return FALSE;
    *view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    CloseHandle(mapping);
    return *view != nullptr ? TRUE : FALSE;
}

void DscUnmapFile(const void* view, DWORD /*size*/) {
    if (view != nullptr)
        UnmapViewOfFile(view);
}
