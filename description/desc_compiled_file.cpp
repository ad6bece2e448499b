// Reading, writing and deleting the compiled description file.
#include "description/desc_compiled_file.h"

#include "description/desc_compile.h"
#include "description/desc_image.h"
#include "platform/kernel/file.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/text.h"
#include "settings/library_memory.h"

namespace {

// Ties a description file to its compiled image on disk: works out the image's path and reads,
// replaces or deletes the file there. Reading, writing and deleting start with DscGetBcsFileName
// and give up when it yields no name. A read accepts the image only if its time, its size and the
// size in its header all fit, and a write becomes visible only through the final rename. No state
// is kept between calls.
bool IsSeparator(WCHAR c) {
    return c == u'\\' || c == u'/' || c == u':';
}

bool LastWriteTime(HANDLE file, FILETIME* time) {
    return GetFileTime(file, nullptr, nullptr, time) != FALSE;
}

} // namespace

// Finds where the file name starts, then the last dot within it, and copies up to and including
// that dot. "D:\x.y\abc.txt" has length 14, leaf 7, dot 10 and stem 11, giving "D:\x.y\abc.BCS";
// the dot at 4 lies before leaf and is never reached.
BOOL DscGetBcsFileName(WCHAR* name, LPCWSTR dataPath) {
    if (name == nullptr)
        return FALSE;
    name[0] = 0;
    if (dataPath == nullptr || dataPath[0] == 0)
        return FALSE;
    std::size_t length = lstrlenW(dataPath);
    std::size_t leaf = length;
    while (leaf > 0 && !IsSeparator(dataPath[leaf - 1]))
        --leaf;
    std::size_t dot = length;
    for (std::size_t i = length; i > leaf; --i) {
        if (dataPath[i - 1] == u'.') {
            dot = i - 1;
            break;
        }
    }
    // The stem keeps its "." when there is one; otherwise one is added.
    std::size_t stem = dot < length ? dot + 1 : length;
    std::size_t total = stem + (dot < length ? 0 : 1) + 3;
    // A path ending in a separator has no file name and is refused. The added 1 is the NUL, so the
    // longest name accepted has 263 characters.
    if (leaf == length || total + 1 > kDscBcsNameChars)
        return FALSE;
    for (std::size_t i = 0; i < stem; ++i)
        name[i] = dataPath[i];
    std::size_t at = stem;
    if (dot == length)
        name[at++] = u'.';
    name[at++] = u'B';
    name[at++] = u'C';
    name[at++] = u'S';
    name[at] = 0;
    // Without this test, a description already ending in "bcs", in any case, would be overwritten
    // by DscWriteBcsFile or removed by DscDeleteBcsFile.
    if (lstrcmpiW(name, dataPath) == 0) {
        name[0] = 0;
        return FALSE;
    }
    return TRUE;
}

void* DscReadBcsFile(LPCWSTR dataPath, DWORD* sizeOut, WCHAR* probedVersion) {
    if (sizeOut != nullptr)
        *sizeOut = 0;
    WCHAR bcsName[kDscBcsNameChars];
    if (!DscGetBcsFileName(bcsName, dataPath))
        return nullptr;
    HANDLE bcs = CreateFileW(bcsName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (bcs == INVALID_HANDLE_VALUE)
        return nullptr;
    void* block = nullptr;
    HANDLE data = CreateFileW(dataPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    FILETIME dataTime{}, bcsTime{};
    LONGLONG size = 0;
    // Equal times count as up to date. The upper size limit also keeps the later casts to DWORD
    // lossless.
    if (data != INVALID_HANDLE_VALUE && LastWriteTime(data, &dataTime) &&
        LastWriteTime(bcs, &bcsTime) && CompareFileTime(&bcsTime, &dataTime) >= 0 &&
        GetFileSizeEx(bcs, &size) && size > kDscImageHeaderSize && size <= kDscImageMaxSize) {
        // Every byte is read from the file before any is looked at.
        block = DscAllocUnfilled(static_cast<std::size_t>(size));
        // The header is looked at only after a full read, since || stops at a failed one.
        if (block != nullptr &&
            (!DscReadAll(bcs, static_cast<BYTE*>(block), static_cast<DWORD>(size)) ||
             DscLoad<DWORD>(block, kDscHeaderImageSize) != size)) {
            DscFreeMemory(block);
            block = nullptr;
        }
    }
    // Only the time of this handle has been read, so it still stands at the file's start, as the
    // probe requires. A block also implies that the handle is valid.
    if (block != nullptr && probedVersion != nullptr)
        DscProbeFileVersionFile(data, probedVersion);
    if (data != INVALID_HANDLE_VALUE)
        CloseHandle(data);
    CloseHandle(bcs);
    if (block != nullptr && sizeOut != nullptr)
        *sizeOut = static_cast<DWORD>(size);
    return block;
}

BOOL DscWriteBcsFile(const void* image, LPCWSTR dataPath) {
    if (image == nullptr)
        return FALSE;
    DWORD size = DscLoad<DWORD>(image, kDscHeaderImageSize);
    WCHAR bcsName[kDscBcsNameChars];
    if (size <= kDscImageHeaderSize || !DscGetBcsFileName(bcsName, dataPath))
        return FALSE;
    // The temporary name: the compiled file's name, then "~" and the
    // process and thread ids, so that concurrent writers never share one.
    WCHAR tempName[kDscBcsNameChars + 24];
    std::size_t length = lstrlenW(bcsName);
    for (std::size_t i = 0; i < length; ++i)
        tempName[i] = bcsName[i];
    std::size_t at = length;
    tempName[at++] = u'~';
    // Each id becomes eight hex digits, highest first: 0x1A2C gives "00001a2c". With "~" that adds
    // 17 characters, within the 24 spare ones.
    for (DWORD id : {GetCurrentProcessId(), GetCurrentThreadId()}) {
        for (int shift = 28; shift >= 0; shift -= 4)
            tempName[at++] = u"0123456789abcdef"[(id >> shift) & 0xF];
    }
    tempName[at] = 0;
    HANDLE file = CreateFileW(tempName, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD written = 0;
    BOOL ok = WriteFile(file, image, size, &written, nullptr) && written == size;
    // The close comes first in the expression so that it happens even after a failed write. The
    // file was opened without sharing, so it must be closed before the rename.
    ok = CloseHandle(file) && ok;
    if (ok)
        ok = MoveFileExW(tempName, bcsName, MOVEFILE_REPLACE_EXISTING);
    // Covers a failed rename as well as a failed write, so no temporary file is left behind.
    if (!ok)
        DeleteFileW(tempName);
    return ok;
}

BOOL DscDeleteBcsFile(LPCWSTR dataPath) {
    WCHAR bcsName[kDscBcsNameChars];
    if (!DscGetBcsFileName(bcsName, dataPath))
        return FALSE;
    return DeleteFileW(bcsName);
}
