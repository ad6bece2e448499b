// What the profile facets share: the host path of an ini file, reading a
// file's document, rewriting a file (and the writes, lock and temporary
// files beneath it), and this thread's held writes.
// Internal to the platform library.
#pragma once

#include "platform/kernel/profile_document.h"
#include "platform/kernel/types.h"

#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zelp::platform::profile_detail {

// The host path of an ini file name: a name without a folder lives in the
// Windows directory; a null name is win.ini.
bool ResolveIniPath(LPCWSTR fileName, std::string& host);

// One held key write: a null key (hasKey false) deletes the section, a null
// value the key; or, with wholeText, the file's new text.
struct HeldWrite {
    bool wholeText = false;
    std::string text;
    std::u16string section;
    bool hasKey = false;
    std::u16string key;
    bool hasValue = false;
    std::u16string value;
};

struct HeldFile {
    std::string path;
    std::u16string fileName;
    std::vector<HeldWrite> writes;
};

// How deeply this thread defers its writes (0: every write goes to the file).
extern thread_local int tDeferDepth;

// The document of a file for reading, with this thread's held writes.
std::shared_ptr<const IniDocument> LoadForRead(const std::string& path, bool& exists);

// Reads the file under the folder lock, lets edit change the document and,
// when the text changed, replaces the file by a new one written beside it.
bool ModifyFile(LPCWSTR fileName, const std::function<bool(IniDocument&)>& edit);

// The held writes of a file, added when missing.
HeldFile& HoldFile(const std::string& path, LPCWSTR fileName);

// Writes all bytes to fd (a test may make the disk fail part way: errno
// ENOSPC).
bool WriteAll(int fd, const std::string& bytes);

// Holds an exclusive lock on a folder for the read-modify-write of a file in
// it; every writer of the profile functions takes it, in any process.
class FolderLock {
  public:
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_ = -1;
};

// The name of a writer's temporary file beside leaf: ".<leaf>.<pid>-<n>.tmp".
std::string TempName(const std::string& leaf, pid_t pid, unsigned n);

// The writer's process of a temporary file of leaf; 0 when name is none.
pid_t TempWriter(const std::string& name, const std::string& leaf);

// Removes what interrupted writes of leaf left behind, under the folder lock.
void RemoveStaleTemps(int folderFd, const std::string& leaf);

} // namespace zelp::platform::profile_detail
