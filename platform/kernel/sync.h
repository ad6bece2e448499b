// Threads, time and locks: critical sections, named mutexes shared by all
// processes of the machine, waits, tick counts and thread and process ids.
//
// A named mutex is one object per name in the machine: inside a process all
// handles of a name share one owner record (owning thread and recursion
// count, guarded by a pthread mutex and condition variable); between
// processes the owner holds an flock on the lock file
// "<root>/objects/mutex/<namespace>/<name>", in which it records its process
// id while it owns the mutex.  Finding that record left by a holder that died
// gives WAIT_ABANDONED, as does taking over from a thread of this process that
// ended without releasing.  "Global\" names live in the namespace "global",
// all others (with or without "Local\") in "local".  Names are compared with
// regard to case, as the system's object names are.
#pragma once

#include "platform/kernel/types.h"

#define MUTEX_MODIFY_STATE 0x0001u
#define MUTEX_ALL_ACCESS 0x001F0001u

// A critical section: 40 bytes as on 64-bit Windows.  LockInfo points to the
// recursive host mutex; OwningThread and RecursionCount describe the holder.
struct CRITICAL_SECTION {
    PVOID LockInfo;
    LONG LockCount;
    LONG RecursionCount;
    HANDLE OwningThread;
    HANDLE LockSemaphore;
    ULONG_PTR SpinCount;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;
static_assert(sizeof(CRITICAL_SECTION) == 40);
static_assert(offsetof(CRITICAL_SECTION, OwningThread) == 16);
static_assert(offsetof(CRITICAL_SECTION, SpinCount) == 32);

extern "C" {

// Initialise: FALSE with ERROR_NOT_ENOUGH_MEMORY when no lock could be made.
// InitializeCriticalSection never fails: without memory its section falls
// back to one process-wide lock.
ZELP_PLATFORM_API BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section,
                                                             DWORD spinCount);
ZELP_PLATFORM_API void InitializeCriticalSection(LPCRITICAL_SECTION section);
ZELP_PLATFORM_API void EnterCriticalSection(LPCRITICAL_SECTION section);
ZELP_PLATFORM_API BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
// Leaving a section the calling thread does not hold does nothing.
ZELP_PLATFORM_API void LeaveCriticalSection(LPCRITICAL_SECTION section);
ZELP_PLATFORM_API void DeleteCriticalSection(LPCRITICAL_SECTION section);

// Creates or opens a mutex (null or empty name: a new unnamed one).  Opening
// an existing one sets ERROR_ALREADY_EXISTS and ignores initialOwner;
// creating sets ERROR_SUCCESS.  The security attributes are not modelled:
// every process of the machine may open and wait on a named mutex.
ZELP_PLATFORM_API HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES security, BOOL initialOwner,
                                      LPCWSTR name);
// Opens an existing named mutex; null with ERROR_FILE_NOT_FOUND when no
// process has it open.
ZELP_PLATFORM_API HANDLE OpenMutexW(DWORD desiredAccess, BOOL inheritHandle, LPCWSTR name);
// FALSE with ERROR_NOT_OWNER when the calling thread does not own the mutex.
ZELP_PLATFORM_API BOOL ReleaseMutex(HANDLE mutex);
// WAIT_OBJECT_0, WAIT_ABANDONED, WAIT_TIMEOUT or WAIT_FAILED (last error set).
ZELP_PLATFORM_API DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);

// Milliseconds since the machine started (32 bits wrap after 49.7 days).
ZELP_PLATFORM_API DWORD GetTickCount();
ZELP_PLATFORM_API ULONGLONG GetTickCount64();
ZELP_PLATFORM_API void Sleep(DWORD milliseconds);
ZELP_PLATFORM_API DWORD GetCurrentThreadId();
ZELP_PLATFORM_API DWORD GetCurrentProcessId();
// Pseudo handles of the calling process (-1) and thread (-2).
ZELP_PLATFORM_API HANDLE GetCurrentProcess();
ZELP_PLATFORM_API HANDLE GetCurrentThread();
}
