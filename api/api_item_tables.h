// The items of the settings interface: the static status and caps item
// tables, the item counts of each interface version, the on/off settings of
// status items, the items this build supports, the process-wide
// availability bitmaps and ZELPDrvGetCaps with the core that calls a caps
// handler.
#pragma once

#include "settings/item_ids.h"
#include "settings/setting_context.h"

#include <cstddef>

// Handlers of a status item (called by the status transactions).
using ApiStatusSetter = INT (*)(SettingContext* ctx, DWORD item, void* record, BYTE* changed,
                                DWORD mode);
using ApiStatusVerifier = INT (*)(SettingContext* ctx, DWORD item, void* record, BYTE* changed,
                                  DWORD mode);
using ApiStatusGetter = INT (*)(SettingContext* ctx, DWORD item, void* record, DWORD revision);
// A caps handler: with a null buffer the count or size the caller must
// provide, else fills it; -1 on failure, 0 when nothing is offered.
using ApiCapsHandler = INT (*)(SettingContext* ctx, DWORD item, void* buffer);

struct StatusItemRecord {
    DWORD id;
    DWORD enabled;
    DWORD level;        // newest record revision the item knows (1 to 3)
    DWORD guardSetting; // 0: none
    ApiStatusSetter setter;
    ApiStatusVerifier verifier;
    ApiStatusGetter getter;
    WORD relatedSettings[8]; // the first 0 ends the list
};
static_assert(sizeof(StatusItemRecord) == 56);
static_assert(offsetof(StatusItemRecord, setter) == 16);
static_assert(offsetof(StatusItemRecord, relatedSettings) == 40);

struct CapsItemRecord {
    DWORD id;
    DWORD enabled;
    DWORD level;
    DWORD guardSetting;
    ApiCapsHandler handler;
};
static_assert(sizeof(CapsItemRecord) == 24);

// Highest base and extended ids of status and caps items of a version.
struct ItemCountRow {
    WORD statusBase;
    WORD statusExtended;
    WORD capsBase;
    WORD capsExtended;
};

struct SwitchSettingRecord {
    DWORD statusItem;
    WORD switchSetting;
    WORD reserved;
    DWORD flags;
};
static_assert(sizeof(SwitchSettingRecord) == 12);
// While the switch setting's node is constrained or hidden, changes of the
// item's other settings are not reported.
constexpr DWORD kSwitchReportsOnlyWhenUsable = 0x1;
// While the switch setting is 0, changes of zdmCoverType and
// zdmMarkPaperType are not reported.
constexpr DWORD kSwitchHidesPaperTypes = 0x2;

constexpr DWORD kApiFirstExtendedId = 257;
// The caps items that code names beside the numbered runs: a caps item is a
// number of the caps interface, neither a setting nor a status item, and
// CapsItemId() is the one conversion to the number ZELPDrvGetCaps takes.
enum class CapsItem : DWORD {
    StatusItems = 0,      // the bitmap of the available status items
    Special = 0x30000,    // whether the printer prints in colour
    All = 0x80000001,     // every capability in one block
    FreeAll = 0x80000002, // the release of that block
};
constexpr DWORD CapsItemId(CapsItem item) {
    return static_cast<DWORD>(item);
}
constexpr DWORD kApiItemBitmapBytes = 64;
// The interface version from which an item bitmap has its full size.
inline constexpr INT kApiSmallBitmapVersion = 6;

// Kinds of ApiBuildSupportedItems and ApiIsItemAvailable.
constexpr DWORD kApiCapsItems = 0;
constexpr DWORD kApiStatusItems = 1;

// --- Tables --------------------------------------------------------------------------
const StatusItemRecord* ApiGetStatusItemTable(DWORD* count);
const CapsItemRecord* ApiGetCapsItemTable(DWORD* count);
const ItemCountRow* ApiGetItemCountRow(INT version);
const SwitchSettingRecord* ApiGetSwitchSettingTable(DWORD* count);

// --- Lookups (by the current version) ------------------------------------------------
const StatusItemRecord* ApiFindStatusItem(DWORD id);
DWORD ApiGetStatusItemLimit(DWORD extended);
const CapsItemRecord* ApiFindCapsItem(DWORD id);
const CapsItemRecord* ApiFindSpecialCapsItem(DWORD id);
DWORD ApiGetCapsItemLimit(DWORD which);
// The item's on/off setting (and its row), 0 when the item has none.
WORD ApiFindItemSwitchSetting(DWORD statusItem, const SwitchSettingRecord** row);
inline WORD ApiFindItemSwitchSetting(StatusItem item, const SwitchSettingRecord** row) {
    return ApiFindItemSwitchSetting(StatusItemId(item), row);
}

// --- Bitmaps ---------------------------------------------------------------------------
// Byte (id - 1) / 8, mask 0x80 >> (id - 1) % 8; ids 1 to 512.
void ApiSetItemBit(BYTE* bitmap, DWORD id);
BOOL ApiTestItemBit(const BYTE* bitmap, DWORD id);
// The items this build supports (64 bytes).
void ApiBuildSupportedItems(DWORD kind, BYTE* bitmap);
void ApiBuildAvailableBitmaps();
BOOL ApiIsItemAvailable(DWORD kind, DWORD id);
// Caps item 0: the available status items of the current version; the
// size of the bitmap (32 bytes below version 6, else 64).
INT ApiGetStatusItemBitmap(BYTE* buffer);

// --- Caps calls ------------------------------------------------------------------------
INT ApiGetCaps(DWORD handle, DWORD item, void* buffer);
// The same for a caps item the code names: a setting or status item does not
// compile here.
inline INT ApiGetCaps(DWORD handle, CapsItem item, void* buffer) {
    return ApiGetCaps(handle, CapsItemId(item), buffer);
}
INT ApiGetCapsCore(DWORD handle, DWORD item, void* buffer);
// The aggregate of every capability and its release (built with the caps
// items; until then they answer -1).
INT ApiGetAllCaps(DWORD handle, DWORD item, void* buffer);
INT ApiFreeAllCaps(DWORD handle, DWORD item, void* buffer);
