// Processes: creation of a program of the machine, waiting on it and its
// exit code.  A program is named by its Windows path inside the machine root
// and must be a host executable there (an ELF program or a script with a
// "#!" line); it runs with the environment of the caller, so it sees the same
// machine.  No command interpreter is involved: the command line is split
// into arguments by the usual quoting rules and passed as a vector.
//
// The process handle and the thread handle are kernel objects: both can be
// waited on (they are signalled when the program ends) and are closed with
// CloseHandle.  The exit code of a program that a signal ended is 0x100 plus
// the signal number.
#pragma once

#include "platform/kernel/types.h"

#define STARTF_USESHOWWINDOW 0x00000001u
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define STILL_ACTIVE 259u
#define CREATE_NO_WINDOW 0x08000000u

struct STARTUPINFOW {
    DWORD cb;
    LPWSTR lpReserved;
    LPWSTR lpDesktop;
    LPWSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    BYTE* lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
using LPSTARTUPINFOW = STARTUPINFOW*;
static_assert(sizeof(STARTUPINFOW) == 104);
static_assert(offsetof(STARTUPINFOW, dwFlags) == 60);
static_assert(offsetof(STARTUPINFOW, wShowWindow) == 64);
static_assert(offsetof(STARTUPINFOW, hStdInput) == 80);

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;
static_assert(sizeof(PROCESS_INFORMATION) == 24);

extern "C" {

// The application name is required (no search along the path); the command
// line may be null.  The current directory, when given, must be a folder of
// the machine.  Handles are never inherited; the environment block must be
// null (the caller's environment).  Failures: ERROR_INVALID_PARAMETER,
// ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_DIRECTORY (bad current
// directory), ERROR_ACCESS_DENIED (not executable), ERROR_BAD_EXE_FORMAT.
ZELP_PLATFORM_API BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine,
                                      LPSECURITY_ATTRIBUTES processAttributes,
                                      LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles,
                                      DWORD creationFlags, void* environment,
                                      LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                                      LPPROCESS_INFORMATION processInformation);
// STILL_ACTIVE while the program runs.
ZELP_PLATFORM_API BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
ZELP_PLATFORM_API DWORD GetProcessId(HANDLE process);
}
