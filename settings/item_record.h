// Setting items: the value descriptor, the item records in their static and
// run-time forms, value maps and the table header that reaches a table.
#pragma once

#include "platform/kernel/types.h"
#include "settings/item_ids.h"
#include "settings/symbol_ids.h"

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// ValueDescriptor: bits 0-15 size in bytes, 16-23 zero, 24-29 type code,
// 30-31 storage area (1 to 3; 0 = no storage).
using ValueDescriptor = DWORD;

// Type codes.
constexpr DWORD kValueInt8 = 1;      // signed 8-bit, read sign-extended
constexpr DWORD kValueInt16 = 2;     // signed 16-bit, read sign-extended
constexpr DWORD kValueUInt32Alt = 3; // 32-bit, read zero-extended
constexpr DWORD kValueUInt8 = 4;
constexpr DWORD kValueUInt16 = 5;
constexpr DWORD kValueUInt32 = 6;
constexpr DWORD kValueAnsi = 7;      // ANSI text of size bytes, terminator included
constexpr DWORD kValueWide = 8;      // UTF-16 text of size bytes, terminator included
constexpr DWORD kValueAnsiText = 10; // the ANSI code the item table uses
constexpr DWORD kValueWideText = 11; // the UTF-16 code the item table uses
constexpr DWORD kValueBlock13 = 13;  // blocks of size bytes no item of the table uses;
constexpr DWORD kValueBlock14 = 14;  // a rule and a resource string take them as text
constexpr DWORD kValueBlock15 = 15;
constexpr DWORD kValueBitFirst = 16; // 16 + n: bit n of the field at the offset
constexpr DWORD kValueBitLast = 47;

constexpr DWORD kStorageNone = 0;
// The storage area of the printer's own items (its installed units, what
// it answered); the device mode is area 1.
constexpr DWORD kStoragePrinter = 2;
// The storage area of the interface's work items.
constexpr DWORD kStorageWork = 3;

constexpr DWORD StgDescriptorSize(ValueDescriptor d) {
    return d & 0xFFFFu;
}
constexpr DWORD StgDescriptorType(ValueDescriptor d) {
    return (d >> 24) & 0x3Fu;
}
constexpr DWORD StgDescriptorArea(ValueDescriptor d) {
    return (d >> 30) & 0x3u;
}
constexpr ValueDescriptor StgMakeDescriptor(DWORD area, DWORD type, DWORD size) {
    return (area << 30) | ((type & 0x3Fu) << 24) | (size & 0xFFFFu);
}
constexpr bool StgIsBitType(DWORD type) {
    return type >= kValueBitFirst && type <= kValueBitLast;
}
constexpr bool StgIsAnsiType(DWORD type) {
    return type == kValueAnsi || type == kValueAnsiText;
}
constexpr bool StgIsWideType(DWORD type) {
    return type == kValueWide || type == kValueWideText;
}
// Codes whose value a rule reads as a length and a resource string fills as text.
constexpr bool StgIsTextLikeType(DWORD type) {
    return StgIsAnsiType(type) || StgIsWideType(type) ||
           (type >= kValueBlock13 && type <= kValueBlock15);
}
constexpr bool StgIsIntegerType(DWORD type) {
    return type >= kValueInt8 && type <= kValueUInt32;
}
// Byte of the field that holds a bit item's bit (0 to 3), and the bit in it.
constexpr DWORD StgBitByte(DWORD type) {
    return (type - kValueBitFirst) / 8;
}
constexpr DWORD StgBitInByte(DWORD type) {
    return (type - kValueBitFirst) % 8;
}

// ---------------------------------------------------------------------------
// One entry of a value map: a stored value and the option value it stands
// for.  A list ends at the first entry whose option is 0; option 0xFFFF
// marks a stored value without an option.  Items 92, 94, 120 and 121 have
// a second list right after the end entry of the first.
struct ValueMapEntry {
    INT stored;
    WORD option;
};
constexpr WORD kNoOption = 0xFFFF;

// Group marks and the change mark in an item's flags.
constexpr DWORD64 kItemChangeMark = 0x3;    // bits 0-1 (run-time records only)
constexpr DWORD64 kItemGroupPreset = 0x4;   // bits 2-3
constexpr DWORD64 kItemGroupQuality = 0x10; // bits 4-5
constexpr DWORD64 kItemGroupStamp = 0x40;   // bits 6-7
constexpr DWORD64 kItemSecret = 0x100;      // bits 8-9: never in a settings file

// notifyMask: change classes raised on every write, and the display-unit mark.
constexpr DWORD kNotifyChangeClasses = 0x11F0000;
constexpr DWORD kNotifyDisplayLength = 0x80000000;

// Persistence of an item.
constexpr DWORD64 kPersistNone = 0;
constexpr DWORD64 kPersistPrinterData = 1;
constexpr DWORD64 kPersistDriverIni = 2;

// Static form: eleven 64-bit fields.
struct ItemRecordStatic {
    DWORD64 id;
    DWORD64 symbolId;   // SymbolNumber of the item's symbolic name, 0 = none
    DWORD64 descriptor; // ValueDescriptor in the low 32 bits
    DWORD64 offset;     // byte offset inside the storage area
    DWORD64 persistence;
    const WCHAR* iniSection;
    const WCHAR* iniKey;
    const ValueMapEntry* valueMap;
    DWORD64 jobCommandKind; // 0, or 1 to 13
    DWORD64 flags;          // group marks
    const WCHAR* name;
};
static_assert(sizeof(ItemRecordStatic) == 88);

// Per-record side block of a context's records.
struct ItemSideBlock {
    const ValueMapEntry* valueMap;
    const WCHAR* name;
};

// Run-time form, one array per context: eleven 64-bit fields.
struct ItemRecord {
    DWORD64 id;
    DWORD64 symbolId;
    DWORD64 descriptor;
    DWORD64 offset;
    DWORD64 persistence;
    const WCHAR* iniSection;
    const WCHAR* iniKey;
    DWORD64 jobCommandKind;
    DWORD64 flags; // bits 0-1 change mark, bits 2-9 the static flags
    ItemSideBlock* side;
    DWORD64 notifyMask;
};
static_assert(sizeof(ItemRecord) == 88);
static_assert(offsetof(ItemRecord, side) == 72);

// The symbol that names an item; empty for an item without one (0).
constexpr std::optional<Symbol> SymbolOf(const ItemRecord& record) {
    return record.symbolId <= 0xFFFF ? SymbolFromNumber(static_cast<DWORD>(record.symbolId))
                                     : std::nullopt;
}

// {u16 count, pointer to the first record}: how every table is reached.
template <typename Record> struct TableHeader {
    WORD count;
    Record* first;
};
static_assert(sizeof(TableHeader<ItemRecord>) == 16);

inline ValueDescriptor StgItemDescriptor(const ItemRecord* record) {
    return static_cast<ValueDescriptor>(record->descriptor);
}

// The setting item a record of the item table holds (every record the table
// builder makes carries an item's id).
inline SettingItem StgRecordItem(const ItemRecord* record) {
    return static_cast<SettingItem>(record->id);
}
inline SettingItem StgRecordItem(const ItemRecordStatic* row) {
    return static_cast<SettingItem>(row->id);
}

// Fills a context's run-time record and its side block from a static record.
void StgInitItemRecord(const ItemRecordStatic& source, ItemRecord* record, ItemSideBlock* side);
