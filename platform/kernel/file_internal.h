// What the file functions share with the searches: host paths of folders,
// the stored attributes and creation times of files, and names copied out
// to callers.  Internal to the platform library.
#pragma once

#include "platform/kernel/file.h"
#include "platform/kernel/types.h"

#include <string>
#include <string_view>
#include <sys/stat.h>

namespace zelp::platform::file_detail {

// The folder of a host path ("." for a bare name).
std::string ParentOf(const std::string& host);
bool IsDirectory(const std::string& host);
// True for the drive folder ("<root>/c") itself.
bool IsDriveRoot(const std::string& host);
// The Windows attributes of a host file: its kind and mode and the ones the
// file stores (fd, when open, is read instead of the path).
DWORD AttributesOf(const std::string& host, const struct stat& st, int fd = -1);
// The creation time a file stores, else its birth time, else its last write.
bool ReadCreated(const std::string& host, int fd, const struct stat& st, FILETIME& created);
// Copies text and a terminator when the buffer holds them (result: the
// characters copied), else asks for the size with the terminator.
BOOL CopyName(std::u16string_view text, LPWSTR buffer, UINT size, UINT& result);
// What a search tells of a host file under the name given.
void FillFindData(const std::string& host, const std::u16string& name, const struct stat& st,
                  WIN32_FIND_DATAW& d);

} // namespace zelp::platform::file_detail
