// Profile (ini file) functions: the Windows private-profile calls on files of
// the machine root.
//
// Files are text in the machine's ANSI code page with CR LF lines (a file
// that starts with a UTF-16LE or UTF-8 byte-order mark is read and written
// in that encoding).  Section and key names are compared without regard to
// case, blanks around names and values are ignored, and a value enclosed in
// one pair of matching quotes is read without them.  A file name without a
// folder names a file in the Windows directory.
//
// Every write is in the file when the call returns (written through, as
// the Windows functions write, though not forced to the device) and
// replaces the file atomically, so a failed write or a process that ends
// mid-write leaves the old file whole; writers in any number of processes
// are serialised, so none loses another's keys.
#pragma once

#include "platform/kernel/types.h"

#include <functional>

extern "C" {

// The value of key in section, or the default (null: empty) without its
// trailing blanks when the key is absent.  A null section lists the file's
// section names, a null key the key names of the section, each followed by
// a zero and the list by a second zero.  Returns the characters copied
// without the final zero: size - 1 when a value was cut, size - 2 when a
// list was cut (its last name then ends with two zeros).
ZELP_PLATFORM_API DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue,
                                                 LPWSTR buffer, DWORD size, LPCWSTR fileName);
ZELP_PLATFORM_API DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue,
                                                 LPSTR buffer, DWORD size, LPCSTR fileName);

// The leading decimal number of the value (optional sign, digits up to the
// first other character; none gives 0), or the default when the key is
// absent or its value empty.
ZELP_PLATFORM_API UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue,
                                             LPCWSTR fileName);
ZELP_PLATFORM_API UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue,
                                             LPCSTR fileName);

// Sets key=value in section (both created when missing, the file too, but
// not its folder).  A null value deletes the key, a null key the whole
// section; all three null only flushes, which has nothing to do since every
// write is already in the file (TRUE).  FALSE with the last error on failure:
// ERROR_PATH_NOT_FOUND for a missing folder, ERROR_ACCESS_DENIED,
// ERROR_DISK_FULL or ERROR_WRITE_FAULT for a failed write,
// ERROR_INVALID_PARAMETER for a name the file cannot hold (a key with '=' or
// a line break, a section with ']').  A value is written up to its first
// line break.
ZELP_PLATFORM_API BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value,
                                                  LPCWSTR fileName);
ZELP_PLATFORM_API BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value,
                                                  LPCSTR fileName);

// The section's lines as "key=value" strings (entries without '=' as they
// stand), each followed by a zero and the list by a second zero; size - 2
// when cut.
ZELP_PLATFORM_API DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR buffer, DWORD size,
                                                  LPCWSTR fileName);

// Replaces the section's lines by the zero-separated, double-zero-ended
// list of "key=value" strings (null deletes the section).
ZELP_PLATFORM_API BOOL WritePrivateProfileSectionW(LPCWSTR section, LPCWSTR entries,
                                                   LPCWSTR fileName);

// The section names, as GetPrivateProfileStringW with a null section.
ZELP_PLATFORM_API DWORD GetPrivateProfileSectionNamesW(LPWSTR buffer, DWORD size, LPCWSTR fileName);
}

namespace zelp::platform {

// Holds this thread's WritePrivateProfileStringW writes (and
// ProfileWriteFileText's) in memory until the
// outermost ProfileEndDeferredWrites, which writes each file they touched
// once, in the order first touched, replaying the writes on the file as it
// then is.  The thread's own reads see the held writes; other threads and
// processes see them after the end, so a caller holds its own lock around
// the scope when others may write the same files.  The end writes every
// file's new text beside it before any takes its file's place: a file that
// cannot be written (the disk full) leaves every file as it was, and the
// end answers FALSE with that file's last error.
ZELP_PLATFORM_API void ProfileBeginDeferredWrites();
ZELP_PLATFORM_API BOOL ProfileEndDeferredWrites();
// The outermost end writes every file's new text beside it, then asks keep
// (the other half of a change, such as a registry change's commit) and
// puts the new texts in their files' places only when it answers TRUE;
// otherwise every file stays as it was and keep's last error is kept.  An
// end that is not the outermost only asks keep.
ZELP_PLATFORM_API BOOL ProfileEndDeferredWritesAfter(const std::function<BOOL()>& keep);

// Removes the temporary files that writers of the file which ended
// mid-write (a process killed) left beside it, as the next write of the
// file does.  FALSE with the last error when the folder cannot be locked.
ZELP_PLATFORM_API BOOL ProfileClearLeftovers(LPCWSTR fileName);

} // namespace zelp::platform
