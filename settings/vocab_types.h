// Records of the static vocabulary tables: symbolic names, option constants,
// messages and the small code tables shared by all three driver libraries.
#pragma once

#include <cstdint>

#include "platform/kernel/types.h"
#include "settings/item_record.h"
#include "settings/item_table.h"
#include "settings/symbol_ids.h"

// One symbolic name, numbered 1 to kSymbolCount; the item id is 0 when the
// name belongs to no setting item.
struct SymbolRecord {
    std::uint16_t itemId;
    Symbol number;
    std::uint32_t reserved;
    const char* name; // ANSI
};

// One option constant. `value` is the option value of the item (or the
// string, bitmap or control id for the resource families); `second` is the
// public or stored value the option stands for, meaningful when
// `hasSecond` is 1.
struct ConstantRecord {
    std::uint16_t itemId;
    std::uint16_t symbol;
    std::int32_t value;
    std::uint32_t hasSecond;
    std::uint32_t reserved;
    const char* name; // ANSI
    std::uint16_t second;
};

// The constant table is kept in two halves; lookups scan the first, then the
// second.
struct ConstantTable {
    TableHeader<const ConstantRecord> halves[2];
};

struct MessageRecord {
    Message message;        // its symbol (419 to 483 built in, later ones after the table)
    std::uint16_t stringId; // text of the message in the resource library
    std::uint32_t reserved;
    const char* name; // ANSI, "ZPD_<word>Message"
    std::uint64_t reserved2;
};

struct ResolutionRecord {
    std::uint16_t code;
    std::uint16_t xDpi;
    std::uint16_t yDpi;
};

struct PaperGroupRecord {
    std::uint16_t paper; // 0 ends the table
    std::uint16_t group; // only the low byte is significant
};

struct FinisherCodeRecord {
    std::int16_t item; // -1 ends the table
    std::int16_t firstCode;
    std::int16_t secondCode;
};

struct CharsetCodeRecord {
    std::uint16_t charset;
    std::uint16_t code;
};

struct OptionTextRecord {
    std::uint16_t option; // 0 ends the table
    std::uint16_t stringId;
};

struct LockItemPair {
    std::uint16_t code; // built-in function code; 0 ends the table
    std::uint16_t item;
};

// Numbered item-id list; `marker` is -1 in every list and 0 in the end record.
struct ItemGroup {
    std::int16_t marker;
    std::uint32_t count;
    const std::int32_t* ids;
};

struct SupportedDriverRow {
    const char16_t* name;
    std::uint16_t reserved[2];
    std::uint32_t flags;
};

// One 64-bit slot of the model record: a number, or a pointer to a UTF-16
// text or to a table.
union ModelSlot {
    std::uint64_t number;
    const char16_t* text;
    const void* table;
};

inline constexpr int kModelSlotCount = 65;
// The model variant (number): part of a device mode's identity; 0 makes A4
// the default paper.
inline constexpr DWORD kModelSlotModelVariant = 37;
