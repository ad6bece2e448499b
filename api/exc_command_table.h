// The command interface's view of the command table: the lookups by key and
// by option id, and the small constant tables the command engine works
// with.  The 48 command records themselves are the settings library's
// (description/command_table.h), the same in every driver library.
#pragma once

#include "description/command_table.h"
#include "settings/item_ids.h"

#include <optional>

struct ExcSession;

// Access bits of a command record, as the command interface reads them.
inline constexpr ULONGLONG kExcAccessCommand = 0x1;       // base, update, value lists
inline constexpr ULONGLONG kExcAccessPrinterOption = 0x2; // ExcGetPrinterOption
inline constexpr ULONGLONG kExcAccessPrinterValue = 0x4;  // ExcGetPrinterValue

// Record flags of the commands with handling of their own.
inline constexpr ULONGLONG kExcCommandTableValues = 0x1;
inline constexpr ULONGLONG kExcCommandNodeValues = 0x2;
inline constexpr ULONGLONG kExcCommandSpecial = 0x10000;
inline constexpr ULONGLONG kExcCommandForceFeed = 0x100;
inline constexpr ULONGLONG kExcCommandPunch = 0x200;
inline constexpr ULONGLONG kExcCommandPunchHole = 0x400;
inline constexpr ULONGLONG kExcCommandBinding = 0x800;
inline constexpr ULONGLONG kExcCommandBooklet = 0x1000;

// The option ids every command base must set.
struct RequiredCommandList {
    DWORD count;
    const DWORD* optionIds;
};

// An option slot that no command owns and the command that reports it.
struct CommandIdPair {
    DWORD optionId;
    DWORD commandId;
};
struct CommandIdMap {
    DWORD count;
    const CommandIdPair* pairs;
};

// The base code of a punch hole kind (punch type = base + side) and of a
// booklet kind (duplex type = base + side).
struct KindBasePair {
    DWORD kind;
    DWORD base;
};
struct KindBaseTable {
    DWORD count;
    const KindBasePair* pairs;
};

// One line of a stored watermark in ExcGetWaterMarkList: the watermark kind
// it applies to (bits 0xF0: both), how many following lines a page setting
// of 0 passes over, the value type and the setting.
struct WatermarkLineRecord {
    DWORD kind;
    INT skip;
    DWORD valueType;                    // 1, 4, 8, 16; kExcWatermarkFixedLine: the fixed line
    std::optional<SettingItem> setting; // empty for the fixed line
};
struct WatermarkLineTable {
    DWORD count;
    const WatermarkLineRecord* records;
};
inline constexpr DWORD kExcWatermarkFixedLine = 256;
inline constexpr const char* kExcWatermarkOrderKey = "WMKORDER";
inline constexpr const char* kExcWatermarkOrderValue = "PAPER";

// FORCEFEED: its key and its built-in values by index.
inline constexpr const char* kExcForceFeedKey = "FORCEFEED";
inline constexpr DWORD kExcForceFeedValueCount = 3;
extern const char* const kExcForceFeedValues[kExcForceFeedValueCount]; // SEF, LEF, ALL

// The constant tables.
const CommandTable* ExcGetCommandTable();
const RequiredCommandList* ExcGetRequiredCommandList();
const CommandIdMap* ExcGetCommandIdMap();
const WatermarkLineTable* ExcGetWatermarkLineTable();
const KindBaseTable* ExcGetPunchHoleBaseTable();
const KindBaseTable* ExcGetBookletBaseTable();

// The command of key: the first record whose key equals key (byte-wise,
// case-sensitive), or that has no key and a value record with key as its
// dependent key.  That record is the only candidate: it is returned when
// its access shares a bit with mask and, for printer options, its condition
// on the installed options holds on the session's context; otherwise null.
const CommandRecord* ExcFindCommand(ExcSession* session, const char* key, ULONGLONG mask);
// The first record whose option id is id, when its access shares a bit
// with mask; otherwise null.  The context is not read.
const CommandRecord* ExcFindCommandById(DWORD id, ULONGLONG mask, SettingContext* context);
// The command id that reports an option slot no command owns, or 0.
DWORD ExcMapCommandId(DWORD id);
