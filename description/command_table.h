// The command table: the settings that outside programs name by a keyword,
// each with its values, the keyword of every value and, per value, the
// installed options under which it is available; and the query on it that
// tells which values of an item are allowed now, taking administrator locks
// (the rows of settings/lock_table.h) and installed options into account.
//
// The table is static data generated from description/data/command_table.tsv
// (command_table_data.cpp in the build folder), the same in every driver
// library, and never written.
#pragma once

#include "settings/item_ids.h"
#include "settings/setting_context.h"

#include <optional>

// One term of a condition chain or of a list of settings that go with a
// value.  In a condition chain the flags say how the terms combine; in a
// dependents list only the item and the value count.
struct ConditionRecord {
    const ConditionRecord* next;
    DWORD flags;
    DWORD item;
    INT value;
};
constexpr DWORD kConditionEndsGroup = 0x1;
constexpr DWORD kConditionAndNext = 0x2;

// A further command line written after a value's own line.
struct CommandExtraLine {
    const CommandExtraLine* next;
    const char* value;
    const char* key;
};

struct CommandValueRecord {
    ULONGLONG flags;
    ULONGLONG value; // the item's stored value; the query uses its low 32 bits
    const char* keyword;
    const char* dependentKey; // the key of a record without one; null: none
    const ConditionRecord* dependents;
    const ConditionRecord* condition; // null: always available
    const CommandExtraLine* extraLines;
    ULONGLONG reserved;
};
// Value flags.
constexpr ULONGLONG kCommandValueOff = 0x1;             // the item's off value
constexpr ULONGLONG kCommandValueHidden = 0x10;         // understood, not offered
constexpr ULONGLONG kCommandValueNotSelectable = 0x100; // never allowed

struct CommandValueTable {
    ULONGLONG count;
    const CommandValueRecord* values;
};

// The number range of a numeric record: its limits, its display ratio and
// the condition under which its values are offered.
struct NumberRangeRecord {
    DWORD maximum;
    DWORD minimum;
    DWORD third;
    DWORD numerator;
    DWORD denominator;
    const ConditionRecord* condition;
};

struct CommandRecord {
    ULONGLONG item; // 0: none
    DWORD variant;  // of the item's description node
    ULONGLONG flags;
    ULONGLONG accessMask;
    ULONGLONG valueType; // 1 enumerated, 4 on/off, 8 number, 16 text
    const char* keyword; // null: the values carry dependent keys
    const ConditionRecord* dependents;
    const CommandValueTable* values; // enumerated and on/off records; null: none
    const ConditionRecord* gate;     // null: none
    const NumberRangeRecord* range;  // number records; null: none
};
// Record flags read here (the others belong to the command interface).
constexpr ULONGLONG kCommandTrialSetting = 0x8;
// Value types.
constexpr ULONGLONG kCommandTypeEnum = 1;
constexpr ULONGLONG kCommandTypeOnOff = 4;
constexpr ULONGLONG kCommandTypeNumber = 8;
constexpr ULONGLONG kCommandTypeText = 16;
// Access masks.
constexpr ULONGLONG kCommandAccessQuery = 0x1;
constexpr ULONGLONG kCommandAccessGate = 0x2;
constexpr ULONGLONG kCommandAccessInterface = 0x4;

struct CommandTable {
    DWORD count;
    const CommandRecord* records;
};

inline constexpr DWORD kCommandRecordCount = 48;

// The command table (generated).
const CommandTable* StgGetAvailabilityTable();

// --- Queries ------------------------------------------------------------------
// The allowed values of the item, in table order, into values (capacity
// entries; may be null), their number into *count.  0: copied, or nothing
// allowed (count 0); 1: more values than capacity, or no array (count
// only); -1: out of memory (count 0).  skipOff leaves out the off values.
INT DscQueryAllowedValues(SettingContext* ctx, DWORD item, DWORD capacity, INT* values,
                          DWORD* count, BOOL skipOff);
INT DscListAllowedValues(SettingContext* ctx, DWORD item, DWORD capacity, INT* values,
                         DWORD* count);
// 1 when at least one value other than the off value is allowed.
BOOL DscHasAllowedValues(SettingContext* ctx, DWORD item);

// The item's record when its access mask has a bit of mask (and, for mask
// 0x2, its gate holds), or null.
const CommandRecord* DscFindConditionalEntry(SettingContext* ctx, DWORD item, ULONGLONG mask);
// 1 when the value is allowed now (its condition, a trial setting where the
// record asks for one, and the N-up kind lock); 0 otherwise or for nulls.
BOOL DscIsValueEntryAllowed(SettingContext* ctx, const CommandRecord* record,
                            const CommandValueRecord* value);
// A chain is an AND of groups, a group an OR of alternatives, an
// alternative one term or several joined by kConditionAndNext; a term holds
// when the item's stored value equals its value.  1 for an empty chain.
BOOL DscTestConditionChain(SettingContext* ctx, const ConditionRecord* chain);
// The same for a gate chain, whose items name the device-configuration bits
// of the installed options and are tested through the device-mode support
// bits; a term outside those ranges is skipped.
BOOL DscTestMappedConditionChain(SettingContext* ctx, const ConditionRecord* chain);
// Sets every device-mode support bit of the context from its installed-option
// item (1 while the option is installed, else 0), so that what reads the
// installs through the device mode follows the printer's installed options.
void DscSyncInstalledOptionCopies(SettingContext* ctx);
// Brings the derived settings in line after a trial setting: the resolution
// over the limit, the resolution items, the paper geometry and every
// item's Transact rules.  Always 0.
INT DscResyncAfterChange(SettingContext* ctx);
