// Lookups over the vocabulary tables. Every lookup scans its table in order
// and returns the first match, or null.
#pragma once

#include <string_view>

#include <cstdint>
#include <optional>
#include <span>

#include "settings/ui_records.h"
#include "settings/vocab_tables.h"

// A symbol held as a number (a record's field, a description's node) becomes
// one through SymbolFromNumber; an empty one finds nothing.
const SymbolRecord* StgFindSymbolById(std::optional<Symbol> symbol);
const SymbolRecord* StgFindSymbolByName(const char* name);
// The same for a name that need not end in a NUL.
const SymbolRecord* StgFindSymbolByNameView(std::string_view name);

// The first constant of the first half, then of the second, whose item id and
// the low 16 bits of whose value equal the arguments (16-bit comparisons).
const ConstantRecord* StgFindConstantByValue(std::uint32_t item, std::int32_t value);
const ConstantRecord* StgFindConstantByName(const char* name);
const ConstantRecord* StgFindConstantByNameView(std::string_view name);

// A message held as a number becomes one through MessageFromNumber; an empty
// one finds nothing.
const MessageRecord* StgFindMessage(std::optional<Message> message);
const MessageRecord* StgFindMessageByName(const char* name);
std::uint32_t StgMessageCount();
const MessageRecord* StgGetMessage(std::uint32_t n);

// Pages and controls, over the static table or a context's copy.  A page or
// a control held as a number (the context's current page, a record's
// companion id) becomes one through UiPageFromNumber or UiControlFromNumber;
// an empty one finds nothing.
const PageRecord* StgFindPage(std::span<const PageRecord> pages, std::optional<UiPage> page);
PageRecord* StgFindPage(std::span<PageRecord> pages, std::optional<UiPage> page);
const PageRecord* StgFindPageByWindow(std::span<const PageRecord> pages, HWND hwnd);
PageRecord* StgFindPageByWindow(std::span<PageRecord> pages, HWND hwnd);
const PageRecord* StgFindPageByName(std::span<const PageRecord> pages, const char* name);
PageRecord* StgFindPageByName(std::span<PageRecord> pages, const char* name);

// The n-th control of a page; null for a null page or n not below its count.
ControlRecord* StgGetPageControl(const PageRecord* page, std::uint32_t n);

// In the given page, or with a null page in every page in page order.
ControlRecord* StgFindControl(std::span<const PageRecord> pages, const PageRecord* page,
                              std::optional<UiControl> control);
ControlRecord* StgFindControlByWindow(std::span<const PageRecord> pages, const PageRecord* page,
                                      HWND hwnd);
ControlRecord* StgFindControlBySymbol(std::span<const PageRecord> pages, const PageRecord* page,
                                      std::optional<Symbol> symbol);
ControlRecord* StgFindControlByName(std::span<const PageRecord> pages, const PageRecord* page,
                                    const char* name);

// The static page table as a span.
std::span<const PageRecord> StgStaticPages();

// Allowed-value lists: 1 when the item's list contains the value; 0 when the
// item has no list. The list table ends with item id 0.
BOOL StgFindValueInLists(const ItemValueList* lists, std::uint32_t item, std::int32_t value);
BOOL StgIsExtraAllowedValue(std::uint32_t item, std::int32_t value);
// The same for a value as the settings hold it.
inline bool StgIsExtraValue(DWORD item, LONG_PTR value) {
    return StgIsExtraAllowedValue(item, static_cast<std::int32_t>(value)) != 0;
}

// Numbered item lists: null for n outside 0..12.
const ItemGroup* StgGetItemList(std::int32_t n);
BOOL StgIsItemInList(std::int32_t n, std::int32_t id);

// Resolution codes.
const ResolutionRecord* StgFindResolution(std::uint32_t code);
std::uint16_t StgFindResolutionCode(std::uint32_t x, std::uint32_t y);
std::uint16_t StgFindResolutionByDpi(std::uint32_t x);
std::uint16_t StgFindNextResolutionByDpi(std::uint32_t x, std::uint32_t code);
