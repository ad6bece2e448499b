// The kernel's handles: the process's table of kernel objects behind
// handles, CloseHandle, and the platform's error codes of host errors.
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/machine.h"

#include <cerrno>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace zelp::platform {

namespace {

std::mutex gHandleLock;
std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> gHandles;
std::uintptr_t gNextHandle = 0x100;

constexpr std::uintptr_t kCurrentProcess = static_cast<std::uintptr_t>(-1);
constexpr std::uintptr_t kCurrentThread = static_cast<std::uintptr_t>(-2);

} // namespace

KernelObject::~KernelObject() = default;

DWORD KernelObject::Wait(DWORD) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
}

HANDLE HandleInsert(std::shared_ptr<KernelObject> object) {
    std::lock_guard<std::mutex> lock(gHandleLock);
    std::uintptr_t value = gNextHandle;
    gNextHandle += 4;
    gHandles.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> HandleLookup(HANDLE handle) {
    {
        std::lock_guard<std::mutex> lock(gHandleLock);
        auto it = gHandles.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it != gHandles.end()) {
            return it->second;
        }
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

void SetLastErrorForHandle() {
    SetLastError(ERROR_INVALID_HANDLE);
}

bool HandleRemove(HANDLE handle) {
    std::shared_ptr<KernelObject> object; // released outside the lock
    {
        std::lock_guard<std::mutex> lock(gHandleLock);
        auto it = gHandles.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == gHandles.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        object = std::move(it->second);
        gHandles.erase(it);
    }
    return true;
}

DWORD WinErrorFromErrno(int error) {
    switch (error) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EBUSY:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case EWOULDBLOCK:
        return ERROR_SHARING_VIOLATION;
    case ENOTSUP:
        return ERROR_NOT_SUPPORTED;
    default:
        return ERROR_GEN_FAILURE;
    }
}

} // namespace zelp::platform

using namespace zelp::platform;

extern "C" {

BOOL CloseHandle(HANDLE handle) {
    auto value = reinterpret_cast<std::uintptr_t>(handle);
    if (value == kCurrentProcess || value == kCurrentThread) {
        return TRUE; // pseudo handles close as a no-op
    }
    return HandleRemove(handle) ? TRUE : FALSE;
}

} // extern "C"
