/* Crash points for kill tests, loaded into a program with LD_PRELOAD.
 *
 * Counts the calls that change files (write, pwrite, writev, fsync,
 * fdatasync, rename, renameat, renameat2, unlink, unlinkat, ftruncate) and
 * kills the process with SIGKILL just before the call numbered
 * ZELP_CRASH_AT (from 1), or just after it with ZELP_CRASH_AFTER=1, as a
 * power cut or kill -9 would stop it there.
 * Calls on descriptors that are not regular files (terminals, pipes) are
 * not counted.  With ZELP_CRASH_COUNT_FILE set, the number of calls counted
 * is written to that file when the process ends normally.
 *
 * With ZELP_DISK_FULL_IN naming a folder, the disk of the files below it
 * has ZELP_DISK_FREE bytes free (none when unset): a write that does not fit
 * writes what does, and the next one fails with ENOSPC, as a full disk
 * answers.
 *
 * With ZELP_FIXED_TIME set to a number of seconds since 1970, the machine's
 * real-time clock stands still at that second: every run of a command names
 * what it dates (a scenario's folder) alike.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <string.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

static long gCrashAt = -1;
static int gCrashAfter = 0;
static long gCalls = 0;
static int gTrace = 0;

static void CrashPointReport(void) {
    const char* path = getenv("ZELP_CRASH_COUNT_FILE");
    if (path == NULL || path[0] == '\0') {
        return;
    }
    /* Written with the real calls: the count itself is not a crash point. */
    FILE* f = fopen(path, "w");
    if (f != NULL) {
        fprintf(f, "%ld\n", gCalls);
        fclose(f);
    }
}

__attribute__((constructor)) static void CrashPointInit(void) {
    const char* at = getenv("ZELP_CRASH_AT");
    if (at != NULL && at[0] != '\0') {
        gCrashAt = strtol(at, NULL, 10);
    }
    const char* after = getenv("ZELP_CRASH_AFTER");
    gCrashAfter = after != NULL && after[0] == '1';
    gTrace = getenv("ZELP_CRASH_TRACE") != NULL;
    atexit(CrashPointReport);
}

static int IsRegularFile(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

/* Counts one call; 1 when the process is to end right after it. */
static int Count(void) {
    ++gCalls;
    if (gTrace) {
        dprintf(2, "crash point %ld\n", gCalls);
    }
    if (gCalls == gCrashAt) {
        if (!gCrashAfter) {
            raise(SIGKILL);
        }
        return 1;
    }
    return 0;
}

static int CountFd(int fd) {
    return IsRegularFile(fd) ? Count() : 0;
}

/* Ends the process after the call when it was the chosen one. */
#define AFTER(killNow, result)                                                                     \
    do {                                                                                           \
        if (killNow) {                                                                             \
            raise(SIGKILL);                                                                        \
        }                                                                                          \
        return result;                                                                             \
    } while (0)

#define REAL(name, type) ((type)dlsym(RTLD_NEXT, name))

/* Bytes still free on the disk of ZELP_DISK_FULL_IN: ZELP_DISK_FREE (0 when
 * unset), less what this process has written there.  Space that removals
 * and replacements give back is not counted again, as a disk that others
 * fill at the same time would not give it. */
static long long gDiskFree = -1;

/* 1 with errno ENOSPC when fd is a file below the folder of
 * ZELP_DISK_FULL_IN and no byte of *n is left free; otherwise 0, *n cut to
 * what is left of the free space and taken from it. */
static int NoRoom(int fd, size_t* n) {
    const char* folder = getenv("ZELP_DISK_FULL_IN");
    if (*n == 0 || folder == NULL || folder[0] == '\0' || !IsRegularFile(fd)) {
        return 0;
    }
    char link[64];
    char path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t len = readlink(link, path, sizeof path - 1);
    if (len <= 0) {
        return 0;
    }
    path[len] = '\0';
    const size_t flen = strlen(folder);
    if (strncmp(path, folder, flen) != 0 || path[flen] != '/') {
        return 0;
    }
    if (gDiskFree < 0) {
        const char* free = getenv("ZELP_DISK_FREE");
        gDiskFree = free != NULL && free[0] != '\0' ? strtoll(free, NULL, 10) : 0;
    }
    if (gDiskFree <= 0) {
        errno = ENOSPC;
        return 1;
    }
    if ((long long)*n > gDiskFree) {
        *n = (size_t)gDiskFree;
    }
    gDiskFree -= (long long)*n;
    return 0;
}

ssize_t write(int fd, const void* buf, size_t n) {
    if (NoRoom(fd, &n)) {
        return -1;
    }
    const int k = CountFd(fd);
    const ssize_t r = REAL("write", ssize_t(*)(int, const void*, size_t))(fd, buf, n);
    AFTER(k, r);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t off) {
    if (NoRoom(fd, &n)) {
        return -1;
    }
    const int k = CountFd(fd);
    const ssize_t r = REAL("pwrite", ssize_t(*)(int, const void*, size_t, off_t))(fd, buf, n, off);
    AFTER(k, r);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off_t off) {
    if (NoRoom(fd, &n)) {
        return -1;
    }
    const int k = CountFd(fd);
    const ssize_t r =
        REAL("pwrite64", ssize_t(*)(int, const void*, size_t, off_t))(fd, buf, n, off);
    AFTER(k, r);
}

ssize_t writev(int fd, const struct iovec* iov, int count) {
    const int k = CountFd(fd);
    const ssize_t r = REAL("writev", ssize_t(*)(int, const struct iovec*, int))(fd, iov, count);
    AFTER(k, r);
}

int fsync(int fd) {
    const int k = CountFd(fd);
    const int r = REAL("fsync", int (*)(int))(fd);
    AFTER(k, r);
}

int fdatasync(int fd) {
    const int k = CountFd(fd);
    const int r = REAL("fdatasync", int (*)(int))(fd);
    AFTER(k, r);
}

int ftruncate(int fd, off_t length) {
    const int k = CountFd(fd);
    const int r = REAL("ftruncate", int (*)(int, off_t))(fd, length);
    AFTER(k, r);
}

int rename(const char* from, const char* to) {
    const int k = Count();
    const int r = REAL("rename", int (*)(const char*, const char*))(from, to);
    AFTER(k, r);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    const int k = Count();
    const int r =
        REAL("renameat", int (*)(int, const char*, int, const char*))(fromDir, from, toDir, to);
    AFTER(k, r);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    const int k = Count();
    const int r = REAL("renameat2", int (*)(int, const char*, int, const char*, unsigned))(
        fromDir, from, toDir, to, flags);
    AFTER(k, r);
}

int unlink(const char* path) {
    const int k = Count();
    const int r = REAL("unlink", int (*)(const char*))(path);
    AFTER(k, r);
}

int unlinkat(int dir, const char* path, int flags) {
    const int k = Count();
    const int r = REAL("unlinkat", int (*)(int, const char*, int))(dir, path, flags);
    AFTER(k, r);
}

int clock_gettime(clockid_t clock, struct timespec* now) {
    const char* fixed = getenv("ZELP_FIXED_TIME");
    if (clock == CLOCK_REALTIME && now != NULL && fixed != NULL && fixed[0] != '\0') {
        now->tv_sec = (time_t)strtoll(fixed, NULL, 10);
        now->tv_nsec = 0;
        return 0;
    }
    return REAL("clock_gettime", int (*)(clockid_t, struct timespec*))(clock, now);
}
