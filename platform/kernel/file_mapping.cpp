#include "platform/kernel/file_mapping.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/machine.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelp::platform {
namespace {

constexpr std::uint64_t kGranularity = 65536;

class MappingObject : public KernelObject {
  public:
    ~MappingObject() override {
        if (fd >= 0) {
            close(fd);
        }
    }
    int fd = -1;
    std::uint64_t size = 0;
    bool writable = false;
    bool fileBacked = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

struct View {
    size_t length;
    std::shared_ptr<MappingObject> section;
};

std::mutex gViewLock;
std::map<std::uintptr_t, View> gViews;

} // namespace
} // namespace zelp::platform

using namespace zelp::platform;

extern "C" {

HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD maxSizeHigh,
                          DWORD maxSizeLow, LPCWSTR name) {
    DWORD page = protect & 0xFF;
    if (page != PAGE_READONLY && page != PAGE_READWRITE && page != PAGE_WRITECOPY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (name && *name) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    std::uint64_t size = (static_cast<std::uint64_t>(maxSizeHigh) << 32) | maxSizeLow;
    auto section = std::make_shared<MappingObject>();
    section->writable = page == PAGE_READWRITE;
    if (file == INVALID_HANDLE_VALUE) {
        if (size == 0 || size > static_cast<std::uint64_t>(INT64_MAX)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        section->fd = memfd_create("zelp-section", MFD_CLOEXEC);
        if (section->fd < 0 || ftruncate(section->fd, static_cast<off_t>(size)) != 0) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        section->size = size;
    } else {
        int fd = -1;
        bool readable = false, writable = false;
        if (!FileHandleInfo(file, fd, readable, writable)) {
            return nullptr;
        }
        if (!readable || (page == PAGE_READWRITE && !writable)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        struct stat st {};
        if (fstat(fd, &st) != 0) {
            SetLastError(WinErrorFromErrno(errno));
            return nullptr;
        }
        auto fileSize = static_cast<std::uint64_t>(st.st_size);
        if (size == 0) {
            if (fileSize == 0) {
                SetLastError(ERROR_FILE_INVALID);
                return nullptr;
            }
            size = fileSize;
        } else if (size > fileSize) {
            if (page != PAGE_READWRITE) {
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                return nullptr;
            }
            if (size > static_cast<std::uint64_t>(INT64_MAX) ||
                ftruncate(fd, static_cast<off_t>(size)) != 0) {
                SetLastError(ERROR_DISK_FULL);
                return nullptr;
            }
        }
        section->fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (section->fd < 0) {
            SetLastError(WinErrorFromErrno(errno));
            return nullptr;
        }
        section->size = size;
        section->fileBacked = true;
        section->device = st.st_dev;
        section->inode = st.st_ino;
    }
    HANDLE h = HandleInsert(std::move(section));
    SetLastError(ERROR_SUCCESS);
    return h;
}

LPVOID MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow,
                     SIZE_T bytes) {
    auto section = HandleGet<MappingObject>(mapping);
    if (!section) {
        return nullptr;
    }
    bool copy = (desiredAccess & FILE_MAP_COPY) && !(desiredAccess & FILE_MAP_WRITE);
    bool write = (desiredAccess & FILE_MAP_WRITE) != 0;
    if (!(desiredAccess & (FILE_MAP_READ | FILE_MAP_WRITE | FILE_MAP_COPY))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (write && !section->writable) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    std::uint64_t offset = (static_cast<std::uint64_t>(offsetHigh) << 32) | offsetLow;
    if (offset % kGranularity != 0) {
        SetLastError(ERROR_MAPPED_ALIGNMENT);
        return nullptr;
    }
    if (offset >= section->size || bytes > section->size - offset) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    size_t length = bytes ? bytes : static_cast<size_t>(section->size - offset);
    int prot = PROT_READ | ((write || copy) ? PROT_WRITE : 0);
    void* base = mmap(nullptr, length, prot, copy ? MAP_PRIVATE : MAP_SHARED, section->fd,
                      static_cast<off_t>(offset));
    if (base == MAP_FAILED) {
        SetLastError(errno == ENOMEM ? ERROR_NOT_ENOUGH_MEMORY : WinErrorFromErrno(errno));
        return nullptr;
    }
    if (section->fileBacked) {
        MappedFileAdjust(section->device, section->inode, +1);
    }
    std::lock_guard<std::mutex> lock(gViewLock);
    gViews[reinterpret_cast<std::uintptr_t>(base)] = View{length, section};
    return base;
}

BOOL UnmapViewOfFile(LPCVOID base) {
    View view;
    {
        std::lock_guard<std::mutex> lock(gViewLock);
        auto it = gViews.find(reinterpret_cast<std::uintptr_t>(base));
        if (it == gViews.end()) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        view = std::move(it->second);
        gViews.erase(it);
    }
    munmap(const_cast<void*>(base), view.length);
    if (view.section->fileBacked) {
        MappedFileAdjust(view.section->device, view.section->inode, -1);
    }
    return TRUE;
}

BOOL FlushViewOfFile(LPCVOID base, SIZE_T bytes) {
    auto address = reinterpret_cast<std::uintptr_t>(base);
    std::uintptr_t start = 0;
    size_t length = 0;
    {
        std::lock_guard<std::mutex> lock(gViewLock);
        auto it = gViews.upper_bound(address);
        if (it == gViews.begin()) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        --it;
        if (address >= it->first + it->second.length) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        start = it->first;
        length = it->second.length;
    }
    std::uintptr_t page = address & ~static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE) - 1);
    std::uintptr_t end = start + length;
    if (bytes && address + bytes < end) {
        end = address + bytes;
    }
    if (msync(reinterpret_cast<void*>(page), end - page, MS_SYNC) != 0) {
        SetLastError(WinErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}
}
