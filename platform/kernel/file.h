// Kernel handles and the file services of the platform layer: files, folders,
// attributes, times and searches, on host files inside the machine root.
//
// Handles: every kernel object (file, search, mutex, file mapping, ...) lives
// in one process-wide table.  A HANDLE value is checked on every use; a bad
// or closed handle gives ERROR_INVALID_HANDLE, never a crash.  Other parts of
// the platform register their own kinds by deriving from KernelObject.
//
// Attributes: READONLY is kept in the host permission bits (the write bits
// are cleared) and enforced by this layer also for a superuser; HIDDEN,
// SYSTEM, ARCHIVE, TEMPORARY, OFFLINE and NOT_CONTENT_INDEXED are kept in the
// extended attribute "user.zelp.attributes" (a little-endian DWORD) of the
// host file, which travels with renames and is copied by CopyFileW.  A file
// without that record reports ARCHIVE (as a freshly written file does); on a
// host file system without extended attributes, setting HIDDEN or SYSTEM
// fails with ERROR_NOT_SUPPORTED.
//
// Sharing: share modes are enforced exactly between the handles of one
// process; across processes a handle that shares neither reading nor writing
// holds an exclusive flock and every other handle with data access a shared
// one, so an exclusive writer and any other user exclude each other.
#pragma once

#include "platform/kernel/types.h"

#include <memory>
#include <string>

// Access rights
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u
#define FILE_READ_DATA 0x0001u
#define FILE_WRITE_DATA 0x0002u
#define FILE_APPEND_DATA 0x0004u
#define FILE_READ_ATTRIBUTES 0x0080u
#define FILE_WRITE_ATTRIBUTES 0x0100u
#define DELETE 0x00010000u
#define SYNCHRONIZE 0x00100000u

// Share modes
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u

// Creation dispositions
#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u

// Attributes
#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
#define FILE_ATTRIBUTE_OFFLINE 0x00001000u
#define FILE_ATTRIBUTE_NOT_CONTENT_INDEXED 0x00002000u

// Flags of CreateFileW
#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_OVERLAPPED 0x40000000u
#define FILE_FLAG_NO_BUFFERING 0x20000000u
#define FILE_FLAG_RANDOM_ACCESS 0x10000000u
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000u
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000u

// SetFilePointer methods
#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u
#define INVALID_SET_FILE_POINTER (static_cast<DWORD>(0xFFFFFFFF))

// MoveFileExW flags
#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_COPY_ALLOWED 0x00000002u
#define MOVEFILE_DELAY_UNTIL_REBOOT 0x00000004u
#define MOVEFILE_WRITE_THROUGH 0x00000008u

struct OVERLAPPED {
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    DWORD Offset; // position of a synchronous transfer at an offset
    DWORD OffsetHigh;
    HANDLE hEvent;
};
using LPOVERLAPPED = OVERLAPPED*;
static_assert(sizeof(OVERLAPPED) == 32);

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;
static_assert(sizeof(WIN32_FIND_DATAW) == 592);
static_assert(offsetof(WIN32_FIND_DATAW, ftLastWriteTime) == 20);
static_assert(offsetof(WIN32_FIND_DATAW, nFileSizeLow) == 32);
static_assert(offsetof(WIN32_FIND_DATAW, cFileName) == 44);
static_assert(offsetof(WIN32_FIND_DATAW, cAlternateFileName) == 564);

struct WIN32_FILE_ATTRIBUTE_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
};
static_assert(sizeof(WIN32_FILE_ATTRIBUTE_DATA) == 36);
enum GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard = 0 };

namespace zelp::platform {

// A kernel object behind a HANDLE.  Objects are reference counted: an
// operation in progress keeps its object alive while another thread closes
// the handle.
class ZELP_PLATFORM_API KernelObject {
  public:
    virtual ~KernelObject();
    // WaitForSingleObject on this object; objects that cannot be waited on
    // fail with ERROR_INVALID_HANDLE.
    virtual DWORD Wait(DWORD timeoutMs);
};

// Enters an object into the handle table and returns its new handle (never
// null, never INVALID_HANDLE_VALUE; values are not reused in a process).
ZELP_PLATFORM_API HANDLE HandleInsert(std::shared_ptr<KernelObject> object);

// The object of a handle, or null with ERROR_INVALID_HANDLE.
ZELP_PLATFORM_API std::shared_ptr<KernelObject> HandleLookup(HANDLE handle);

ZELP_PLATFORM_API void SetLastErrorForHandle();

// The object of a handle when it is of kind T, or null with ERROR_INVALID_HANDLE.
template <class T> std::shared_ptr<T> HandleGet(HANDLE handle) {
    auto object = std::dynamic_pointer_cast<T>(HandleLookup(handle));
    if (!object) {
        SetLastErrorForHandle();
    }
    return object;
}

// Removes a handle; its object goes when nothing else holds it.
ZELP_PLATFORM_API bool HandleRemove(HANDLE handle);

// The Windows error code for a host errno value.
ZELP_PLATFORM_API DWORD WinErrorFromErrno(int error);

// 100 ns ticks since 1601-01-01 UTC and host times.
ZELP_PLATFORM_API FILETIME FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds);
ZELP_PLATFORM_API void UnixFromFileTime(const FILETIME& ft, std::int64_t& seconds,
                                        std::int64_t& nanoseconds);

// The host path and descriptor of an open file handle (for the file mapping);
// false with ERROR_INVALID_HANDLE for anything else.  readable and writable
// tell the handle's data access.
ZELP_PLATFORM_API bool FileHandleInfo(HANDLE file, int& fd, bool& readable, bool& writable);

// Counts of live views on a host file (device, inode), kept by the file
// mapping so that a mapped file cannot be cut short under its views.
ZELP_PLATFORM_API void MappedFileAdjust(std::uint64_t device, std::uint64_t inode, int delta);

} // namespace zelp::platform

extern "C" {

ZELP_PLATFORM_API BOOL CloseHandle(HANDLE handle);

ZELP_PLATFORM_API HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode,
                                     LPSECURITY_ATTRIBUTES security, DWORD creationDisposition,
                                     DWORD flagsAndAttributes, HANDLE templateFile);
ZELP_PLATFORM_API BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read,
                                LPOVERLAPPED overlapped);
ZELP_PLATFORM_API BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written,
                                 LPOVERLAPPED overlapped);
ZELP_PLATFORM_API DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh,
                                       DWORD method);
ZELP_PLATFORM_API BOOL SetFilePointerEx(HANDLE file, LONGLONG distance, LONGLONG* newPosition,
                                        DWORD method);
ZELP_PLATFORM_API BOOL SetEndOfFile(HANDLE file);
ZELP_PLATFORM_API DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
ZELP_PLATFORM_API BOOL GetFileSizeEx(HANDLE file, LONGLONG* size);
ZELP_PLATFORM_API BOOL FlushFileBuffers(HANDLE file);
ZELP_PLATFORM_API BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess,
                                   FILETIME* lastWrite);
ZELP_PLATFORM_API BOOL SetFileTime(HANDLE file, const FILETIME* creation,
                                   const FILETIME* lastAccess, const FILETIME* lastWrite);
ZELP_PLATFORM_API LONG CompareFileTime(const FILETIME* a, const FILETIME* b);
ZELP_PLATFORM_API void GetSystemTimeAsFileTime(FILETIME* now);

ZELP_PLATFORM_API DWORD GetFileAttributesW(LPCWSTR fileName);
ZELP_PLATFORM_API BOOL GetFileAttributesExW(LPCWSTR fileName, GET_FILEEX_INFO_LEVELS level,
                                            LPVOID info);
ZELP_PLATFORM_API BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes);

ZELP_PLATFORM_API BOOL CopyFileW(LPCWSTR existing, LPCWSTR target, BOOL failIfExists);
ZELP_PLATFORM_API BOOL DeleteFileW(LPCWSTR fileName);
ZELP_PLATFORM_API BOOL MoveFileExW(LPCWSTR existing, LPCWSTR target, DWORD flags);
ZELP_PLATFORM_API BOOL MoveFileW(LPCWSTR existing, LPCWSTR target);
ZELP_PLATFORM_API BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security);
ZELP_PLATFORM_API BOOL RemoveDirectoryW(LPCWSTR path);

ZELP_PLATFORM_API HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data);
ZELP_PLATFORM_API BOOL FindNextFileW(HANDLE search, LPWIN32_FIND_DATAW data);
ZELP_PLATFORM_API BOOL FindClose(HANDLE search);

// Folders of the machine: "C:\Windows\System32", "C:\Windows" and
// "C:\Windows\Temp\".  The length without the terminator, or the size needed
// (with the terminator) when the buffer is too small.
ZELP_PLATFORM_API UINT GetSystemDirectoryW(LPWSTR buffer, UINT size);
ZELP_PLATFORM_API UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size);
ZELP_PLATFORM_API UINT GetSystemWindowsDirectoryW(LPWSTR buffer, UINT size);
ZELP_PLATFORM_API DWORD GetTempPathW(DWORD size, LPWSTR buffer);
// Makes a path absolute (relative paths are taken from C:\), resolving "."
// and ".." and turning '/' into '\'; filePart points at the leaf.
ZELP_PLATFORM_API DWORD GetFullPathNameW(LPCWSTR fileName, DWORD size, LPWSTR buffer,
                                         LPWSTR* filePart);
}
