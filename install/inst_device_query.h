// The device query: what the physical device has installed (trays and their
// paper, options, memory, device information), asked over the
// bidirectional library of the printer family and turned into the device
// items of settings area 2.
#pragma once

#include "install/inst_bidi_api.h"
#include "settings/fm_events.h"
#include "settings/item_ids.h"
#include "settings/setting_context.h"

#include <cstdint>
#include <optional>

// Query kinds of InstQueryDevice (bits).
inline constexpr DWORD kQueryWithProgress = 1;
inline constexpr DWORD kQueryQuick = 2;
inline constexpr DWORD kQuerySilent = 4;

// Module events of the query and their records.
inline constexpr DWORD kEventChapterTrayTest = kFmEventCoverTrayTest;
inline constexpr DWORD kEventChapterTrayApply = kFmEventChapterTrayApply;
inline constexpr DWORD kEventResetChapterTrays = kFmEventResetChapterTrays;
inline constexpr DWORD kEventRequestQuery = kFmEventRequestQuery;
inline constexpr DWORD kEventTrayDetails = kFmEventTrayDetails; // FmAnswerArgs
inline constexpr DWORD kEventDeviceAnswered = kFmEventDeviceAnswered;
inline constexpr DWORD kEventQueryForced = kFmEventQueryForced; // FmAnswerArgs

// The item lists a full answer of the device sets anew (StgGetItemList):
// the trays, the installed options and the memory.
inline constexpr std::int32_t kInstAnswerLists[] = {6, 7, 8};

using InstChapterTrayEvent = FmCoverTrayTestArgs;
using InstChapterApplyEvent = FmChapterTrayApplyArgs;
using InstQueryRequestEvent = FmQueryRequestArgs;

// --- Support switches (language section of an absolute DriverIni) ----------
BOOL InstReadBidiIniSwitch(SettingContext* ctx, const WCHAR* key);
BOOL InstIsBidiSupported(SettingContext* ctx);
BOOL InstIsBidiModelCheckOn(SettingContext* ctx);

// --- Queries -------------------------------------------------------------------
BOOL InstQueryDevice(SettingContext* ctx, HWND owner, DWORD kind);
BOOL InstQueryDeviceWithProgress(SettingContext* ctx, HWND owner);
BOOL InstQueryDeviceQuick(SettingContext* ctx, HWND owner);
BOOL InstConnectAndQueryDevice(DWORD kind, SettingContext* ctx);
BOOL InstCanOpenDevice(SettingContext* ctx, DWORD kind);
HWND InstShowQueryProgress(SettingContext* ctx, HWND owner);
void InstCloseQueryProgress(HWND owner, HWND window);
void InstShowQueryFailedMessage(SettingContext* ctx, HWND owner);
BOOL InstAutoQueryDevice(SettingContext* ctx, HWND owner);
BOOL InstSetDeviceInfoState(SettingContext* ctx);
BOOL InstRequestDeviceQuery(SettingContext* ctx, HWND owner);
BOOL InstIsQueryForced(SettingContext* ctx);
// The process's table (zero until a library filled it).
BidiApiTable* InstGetBidiApiTable();

// --- Answers to settings -----------------------------------------------------------
BOOL InstApplyFullQuery(BidiApiTable* table, HANDLE connection, HANDLE query, SettingContext* ctx);
BOOL InstApplyQuickQuery(BidiApiTable* table, HANDLE connection, HANDLE query, SettingContext* ctx);
BOOL InstQueryTrays(BidiApiTable* table, HANDLE query, SettingContext* ctx);
BOOL InstQueryOptions(BidiApiTable* table, HANDLE query, SettingContext* ctx);
BOOL InstQueryMemory(BidiApiTable* table, HANDLE query, SettingContext* ctx);
// The memory size (megabytes) the printer offers nearest to the device's
// answer, the smaller of two equally near; 0 for an answer of 0 or when the
// memory item has no sizes (the stored memory then stays as it was).
DWORD InstNearestMemoryOption(SettingContext* ctx, DWORD megabytes);
BOOL InstQuerySystemVersion(BidiApiTable* table, HANDLE query, SettingContext* ctx);
BOOL InstQueryExtended(BidiApiTable* table, HANDLE connection, HANDLE query, SettingContext* ctx);
BOOL InstQueryEmulationVersion(BidiApiTable* table, HANDLE connection, HANDLE query,
                               SettingContext* ctx);

DWORD InstPickPriorityTray(const DWORD* codes, DWORD count);
void InstSetCoverDefaultTray(const DWORD* codes, DWORD count, SettingContext* ctx);
void InstSetMarkDefaultTray(const DWORD* codes, DWORD count, SettingContext* ctx);
void InstSetReverseCoverDefaultTray(const DWORD* codes, DWORD count, SettingContext* ctx);

// The tray's items by the device's tray code; empty for a code the maps do
// not hold or that maps to no item.
std::optional<SettingItem> InstTrayCodeToInstalledItem(DWORD trayCode);
std::optional<SettingItem> InstTrayCodeToOrientationItem(DWORD trayCode);
std::optional<SettingItem> InstTrayCodeToPaperItem(DWORD trayCode);
std::optional<SettingItem> InstTrayCodeToMediaItem(DWORD trayCode);
std::optional<SettingItem> InstTrayCodeToLockItem(DWORD trayCode);
DWORD InstTrayCodeToPaperSource(DWORD trayCode);
// Paper value (0 for none or unknown) and the orientation of the map that
// held it (0 first map, 1 rotated map, 1 also when neither holds the code).
DWORD InstPaperCodeToValue(DWORD paperCode, DWORD* orientation);
DWORD InstMediaCodeToValue(DWORD mediaCode);
// The installed-option item of the device's option code; empty when none.
std::optional<SettingItem> InstOptionCodeToItem(DWORD optionCode, SettingContext* ctx);
struct DeviceCodeRecord;
DWORD InstLookupCode(DWORD code, const DeviceCodeRecord* map);

BOOL InstIsTrayLocked(DWORD attribute);
BOOL InstIsCoverTray(DWORD attribute);
BOOL InstIsMarkTray(DWORD attribute);
BOOL InstIsReverseCoverTray(DWORD attribute);
BOOL InstIsChapterTray(DWORD attribute, SettingContext* ctx);
BOOL InstIsChapterSeparationTray1(DWORD attribute, SettingContext* ctx);
BOOL InstIsChapterSeparationTray2(DWORD attribute, SettingContext* ctx);
BOOL InstIsChapterSeparationTray3(DWORD attribute, SettingContext* ctx);
void InstApplyChapterTray(DWORD attribute, DWORD paperSource, BYTE* flags, SettingContext* ctx);
void InstResetChapterTrays(SettingContext* ctx);
// Silent device query: 1 refreshed or no query possible (zdmBiDirect := 0),
// 0 failed (the device-answer texts 10271 and 10272 are cleared).
BOOL InstQueryDeviceSilent(SettingContext* ctx);
