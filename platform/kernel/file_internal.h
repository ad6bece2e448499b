// What the file facets and the searches share: open files and their sharing,
// host paths of folders, the stored attributes and creation times of files,
// and names copied out to callers.  Internal to the platform library.
#pragma once

#include "platform/kernel/file.h"
#include "platform/kernel/types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <utility>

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

// Sharing: what an open handle does with its file and lets others do.
constexpr unsigned kRead = 1, kWrite = 2, kDelete = 4;

struct ShareEntry {
    unsigned access; // kRead | kWrite | kDelete
    DWORD share;     // FILE_SHARE_*
};

using FileId = std::pair<std::uint64_t, std::uint64_t>;
// True when an access with the given share mode may join the open handles of
// the file.
bool ShareAllowed(const struct stat& st, unsigned access, DWORD share);

// An open file or folder.
class FileObject : public KernelObject {
  public:
    ~FileObject() override;

    int fd = -1;
    std::string host;
    bool canRead = false;
    bool canWrite = false;
    bool canWriteAttributes = false;
    bool directory = false;
    bool deleteOnClose = false;
    bool registered = false;
    FileId id{};
    ShareEntry entry{};
};

std::shared_ptr<FileObject> GetFile(HANDLE h);
// The open file of a handle with its host status in st; null for a handle
// that is no file, or with the error set when its status cannot be read.
std::shared_ptr<FileObject> GetFileStatus(HANDLE h, struct stat& st);

// The extended attribute that stores a file's creation time.
inline constexpr const char* kCreatedName = "user.zelp.created";

// Sets the last error of a host error and answers it.
DWORD FailErrno(int error);
// The drive folder ("<root>/c") of a host path inside the root.
std::string DriveOf(const std::string& host);
// The attributes a file stores (fd, when open, is read instead of the path).
bool ReadStoredAttributes(const std::string& host, int fd, DWORD& stored);
// Writes attributes of a host file or folder; false with the last error set.
bool StoreAttributes(const std::string& host, const struct stat& st, DWORD attributes);
// Maps an existing file or folder.  With follow set a link in the last
// component is resolved (the call acts on what it leads to); without, the
// host path names the link itself and st describes what it leads to.
bool MapExisting(LPCWSTR path, std::string& host, struct stat& st, bool follow = true);

} // namespace zelp::platform::file_detail
