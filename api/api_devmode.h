// Device modes of the settings interface: the three roads that build a
// session's device mode (driver defaults, the printer's stored settings,
// the session's settings revalidated), the merge of a program's device
// mode, the two merge routines the status propagation shares, and the
// quality data a session saves and restores.
#pragma once

#include "settings/setting_context.h"

#include <cstddef>

// Flags of ZELPDrvGetDevmode; the first of 1, 2, 4 that is set wins.
constexpr DWORD kApiDevmodeDefaults = 0x1;
constexpr DWORD kApiDevmodeFresh = 0x2;
constexpr DWORD kApiDevmodeRevalidate = 0x4;
constexpr DWORD kApiDevmodeMergeInput = 0x8; // ZELPDrvGetDevmodeEx only, alone
constexpr DWORD kApiDevmodeQueryDevice = 0x10;
constexpr DWORD kApiDevmodeNotifyCaps = 0x20;   // from version 10
constexpr DWORD kApiDevmodeBatchPresets = 0x40; // from version 11

// The job-control values every device-mode road fetches: user code, owner
// name, job password, user id, document name, stored password and the
// three authentication values.
constexpr DWORD kApiDevmodeJobControlMask = 0x389F;

// Merge words of the settings interface: the session's own device mode
// merged again, or a device mode a program brings.
constexpr DWORD kApiMergeOwnDevmode = 0x2260000A;
constexpr DWORD kApiMergeGivenDevmode = 0x2220000A;

// The session's current quality scratch slot (also in the driver ini).
constexpr INT kApiSessionQualitySlot = 128;

// --- The exported calls ------------------------------------------------------------
// 1236 (out may be null to ask the size and still runs the road), -1.
INT ApiGetDevmode(DWORD handle, DWORD flags, void* out);
// As ApiGetDevmode for flags with 1, 2 or 4; flags exactly 8 merge the
// device mode in (read within its own dmSize + dmDriverExtra).
INT ApiGetDevmodeEx(DWORD handle, DWORD flags, void* out, const void* in);
// 1, or 0 for an unknown handle or a session without a saved block.
BOOL ApiSaveQualityData(DWORD handle);
BOOL ApiRestoreQualityData(DWORD handle);

// --- The roads on a context whose printer is open -------------------------------------
// The device-mode road of ApiGetDevmode on a context (a session's, or one
// opened for the command interface, which keeps no last error): 1236 or -1.
INT ApiBuildDevmode(SettingContext* ctx, DWORD flags, void* out);
// The merge road of flags 8 with a device mode held in inputHeld bytes
// (and its own header words): 1236 or -1.
INT ApiBuildMergedDevmode(SettingContext* ctx, const void* in, std::size_t inputHeld, void* out);

// --- Shared steps ----------------------------------------------------------------------
// The merge of ApiMergeDevmode keeping the finishing types of hidden
// switches, the adjust mode and dmCollate in line with zdmFuncSelectSort.
void ApiRemergeDevmode(SettingContext* ctx, const void* devmode, std::size_t inputHeld);
// The context's own device mode (devmode null) or a given one merged; a
// given custom paper width and length within the model's custom range
// stand afterwards; the media type's transacts run once.
void ApiMergeDevmode(SettingContext* ctx, const void* devmode, std::size_t inputHeld);
void ApiDefaultDevmode(SettingContext* ctx);
void ApiResetDevmodeState(SettingContext* ctx, DWORD flags);
void ApiTakeQualityPlanes(SettingContext* ctx);
