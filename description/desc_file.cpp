// Finding a printer's description file and mapping it.
#include "description/desc_compile.h"

WCHAR* DscGetDataFileName(HANDLE /*printer*/) {
    // Answered through the spooler's driver information (pDataFile) once the
    // platform offers GetPrinterDriverW.
    return nullptr;
}

BOOL DscMapFile(LPCWSTR /*path*/, const void** view, DWORD* size) {
    *view = nullptr;
    if (size != nullptr)
        *size = 0;
    return FALSE;
}

void DscUnmapFile(const void* /*view*/, DWORD /*size*/) {}
