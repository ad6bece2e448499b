// The table of entry points that the bidirectional communication library of
// the printer family ("bdlib464.dll" in the driver directory) fills through
// its export KavolInitializeBidiApiV2W.  One table per process.
#pragma once

#include "platform/kernel/types.h"

// 0: open the printer's device (printer name, out connection, out ok flag).
using BidiOpenFn = BOOL (*)(const WCHAR* printer, HANDLE* connection, BOOL* ok);
// 1: close a connection.
using BidiCloseFn = void (*)(HANDLE connection);
// 2: begin a query (connection, out query, query flags, out auxiliary value).
using BidiBeginFn = BOOL (*)(HANDLE connection, HANDLE* query, DWORD flags, DWORD* auxiliary);
// 3: open the extended channel (connection, query in place, channel, 1).
using BidiOpenChannelFn = BOOL (*)(HANDLE connection, HANDLE* query, DWORD channel, DWORD mode);
// 4: the device's model name (connection, 0, buffer, its size in characters).
using BidiGetModelFn = BOOL (*)(HANDLE connection, DWORD reserved, WCHAR* buffer, DWORD size);
// 6: a question; the number of 32-bit entries written, -1 on failure.  A
// null buffer learns the needed size in bytes.
using BidiQueryFn = INT (*)(HANDLE query, DWORD code, void* buffer, DWORD size, DWORD* needed);
// 7: a question of the extended channel.
using BidiQueryExtendedFn = BOOL (*)(HANDLE query, DWORD channel, DWORD subCode, void* buffer,
                                     DWORD size, DWORD* needed);

struct BidiApiTable {
    BYTE header[8]; // the library's own
    BidiOpenFn open;
    BidiCloseFn close;
    BidiBeginFn begin;
    BidiOpenChannelFn openChannel;
    BidiGetModelFn getModel;
    void* unused;
    BidiQueryFn query;
    BidiQueryExtendedFn queryExtended;
};
static_assert(sizeof(BidiApiTable) == 72);

// The export of the library: fills the table, non-zero on success.
using BidiInitializeFn = BOOL (*)(BidiApiTable* table);
inline constexpr const char* kBidiInitializeExport = "KavolInitializeBidiApiV2W";
inline constexpr const WCHAR* kBidiLibraryName = u"bdlib464.dll";

// The last error of a begin or channel call that counts as success.
inline constexpr DWORD kBidiErrorSemIsSet = 102; // ERROR_SEM_IS_SET

// Query flags of slot 2 and the extended channel.
inline constexpr DWORD kBidiQuickFlags = 260;
inline constexpr DWORD kBidiFullFlags = 131356;
inline constexpr DWORD kBidiExtendedChannel = 0xF;

// Question codes (slot 6) and extended sub-codes (slot 7).
inline constexpr DWORD kBidiTrays = 1, kBidiOptions = 2, kBidiSystemVersion = 8, kBidiMemory = 11,
                       kBidiTrayPaper = 20, kBidiTrayMedia = 21, kBidiTrayAttributes = 23;
inline constexpr DWORD kBidiExtEmulationVersion = 2, kBidiExtMemoryType = 258, kBidiExtOther = 259;
