// File times: the platform's times and the host's, and the times of open
// files.
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/file_internal.h"
#include "platform/kernel/machine.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace zelp::platform {

namespace {
constexpr std::int64_t kEpochDelta = 11644473600LL; // seconds from 1601 to 1970
}

FILETIME FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds) {
    std::int64_t ticks = (seconds + kEpochDelta) * 10000000LL + nanoseconds / 100;
    if (ticks < 0) {
        ticks = 0;
    }
    auto t = static_cast<std::uint64_t>(ticks);
    return FILETIME{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
}

void UnixFromFileTime(const FILETIME& ft, std::int64_t& seconds, std::int64_t& nanoseconds) {
    std::uint64_t t = (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    // Beyond the host's range of seconds the time is clamped.
    if (t > static_cast<std::uint64_t>(INT64_MAX)) {
        t = static_cast<std::uint64_t>(INT64_MAX);
    }
    auto ticks = static_cast<std::int64_t>(t);
    seconds = ticks / 10000000LL - kEpochDelta;
    nanoseconds = (ticks % 10000000LL) * 100;
}

} // namespace zelp::platform

using namespace zelp::platform;
using namespace zelp::platform::file_detail;

extern "C" {

BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite) {
    struct stat st {};
    auto f = GetFileStatus(file, st);
    if (!f) {
        return FALSE;
    }
    if (creation) {
        ReadCreated(f->host, f->fd, st, *creation);
    }
    if (lastAccess) {
        *lastAccess = FileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    }
    if (lastWrite) {
        *lastWrite = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    }
    return TRUE;
}

BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* lastAccess,
                 const FILETIME* lastWrite) {
    auto f = GetFile(file);
    if (!f) {
        return FALSE;
    }
    if (!f->canWriteAttributes && !f->directory) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // A null time, a zero time and the all-ones time leave that time alone.
    auto given = [](const FILETIME* t) {
        return t && !(t->dwLowDateTime == 0 && t->dwHighDateTime == 0) &&
               !(t->dwLowDateTime == 0xFFFFFFFFu && t->dwHighDateTime == 0xFFFFFFFFu);
    };
    struct timespec times[2];
    const FILETIME* in[2] = {lastAccess, lastWrite};
    for (int i = 0; i < 2; ++i) {
        if (given(in[i])) {
            std::int64_t s = 0, ns = 0;
            UnixFromFileTime(*in[i], s, ns);
            times[i].tv_sec = static_cast<time_t>(s);
            times[i].tv_nsec = static_cast<long>(ns);
        } else {
            times[i].tv_sec = 0;
            times[i].tv_nsec = UTIME_OMIT;
        }
    }
    int rc = futimens(f->fd, times);
    if (rc != 0 && errno == EBADF) {
        rc = utimensat(AT_FDCWD, f->host.c_str(), times, 0);
    }
    if (rc != 0) {
        FailErrno(errno);
        return FALSE;
    }
    if (given(creation)) {
        unsigned char buf[8];
        for (int i = 0; i < 4; ++i) {
            buf[i] = static_cast<unsigned char>(creation->dwLowDateTime >> (8 * i));
            buf[4 + i] = static_cast<unsigned char>(creation->dwHighDateTime >> (8 * i));
        }
        if (fsetxattr(f->fd, kCreatedName, buf, sizeof buf, 0) != 0 &&
            setxattr(f->host.c_str(), kCreatedName, buf, sizeof buf, 0) != 0) {
            FailErrno(errno);
            return FALSE;
        }
    }
    return TRUE;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
    if (!a || !b) {
        return 0;
    }
    std::uint64_t x = (static_cast<std::uint64_t>(a->dwHighDateTime) << 32) | a->dwLowDateTime;
    std::uint64_t y = (static_cast<std::uint64_t>(b->dwHighDateTime) << 32) | b->dwLowDateTime;
    return x < y ? -1 : (x > y ? 1 : 0);
}

void GetSystemTimeAsFileTime(FILETIME* now) {
    if (!now) {
        return;
    }
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    *now = FileTimeFromUnix(ts.tv_sec, ts.tv_nsec);
}

} // extern "C"
