// Getters of the static vocabulary tables (generated from settings/data/).
#pragma once

#include <cstdint>

#include "settings/language.h"
#include "settings/ui_records.h"
#include "settings/vocab_types.h"
// kSymbolCount, kMessageCount, kPageCount and kControlCount, generated from the data.
#include "settings/table_bounds.h"

inline constexpr int kItemGroupCount = 13; // lists; the table reports one more for its end

const TableHeader<const SymbolRecord>& StgGetSymbolTable();
const ConstantTable& StgGetConstantTable();
const TableHeader<const MessageRecord>& StgGetMessageTable();
// The static page table; its control arrays are never written (contexts copy
// them before use).
const TableHeader<const PageRecord>& StgGetPageTable();

// The model record of this build (kModelSlotCount slots).
const ModelSlot* StgGetModelTemplate();
const TableHeader<const SupportedDriverRow>& StgGetSupportedDriverTable();

const ResolutionRecord* StgGetResolutionTable();     // ends with code 0
const FinisherCodeRecord* StgGetFinisherCodeTable(); // ends with item -1
const TableHeader<const CharsetCodeRecord>& StgGetCharsetCodeTable();
const OptionTextRecord* StgGetOptionTextTable(); // ends with option 0
const LockItemPair* StgGetLockItemMap();         // ends with code 0
const ItemGroup* StgGetItemGroupTable();         // kItemGroupCount lists and an end record

struct ItemControlMapRecord {
    std::uint16_t item;
    std::uint16_t pageId;
    std::uint16_t controlId;
};
const ItemControlMapRecord* StgGetItemControlMap();
std::uint32_t StgItemControlMapCount();

// Paper groups and input bins by model code; null for a model without a table.
const PaperGroupRecord* StgGetPaperGroupTable(std::uint32_t model); // ends with paper 0
const std::uint16_t* StgGetModelTrayList(std::uint32_t model);      // ends with 0
// Automatic tray selection by model code and variant.
BOOL StgIsAutoTrayModelCode(std::uint32_t model, std::uint32_t variant);
