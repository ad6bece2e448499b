// Typed access to setting items: lookup by id and by symbol, raw values,
// option values through the value maps, texts, control-bound values, the
// two reference copies of the settings block and the change word.
//
// Items are named by their `SettingItem`: a number does not compile where an
// item is taken.  A number read from outside becomes an item through
// `SettingItemFromNumber`, which refuses numbers no item has.
//
// Every accessor tolerates a missing record (an item the context's table
// lacks): reads give 0 (null for addresses and texts), writes do nothing.
#pragma once

#include "settings/item_ids.h"
#include "settings/item_record.h"
#include "settings/page_ids.h"
#include "settings/setting_context.h"

// The scale type that takes one zoom for both axes.
inline constexpr LONG_PTR kScaleTypeOneZoom = 1;

// --- Block access ----------------------------------------------------------
SettingsBlock* StgGetSettingsBlock(SettingContext* ctx);
// The private part of the context's device mode: the block plus dmSize.
BYTE* StgGetPrivateDevmode(SettingContext* ctx);
BYTE* StgPrivateDevmodeOf(SettingContext* ctx);
// The private part of a given device mode (the device mode plus 220).
BYTE* StgPrivatePartOf(void* devmode);
BYTE* StgGetArea2(SettingContext* ctx);

// --- Lookup ----------------------------------------------------------------
ItemRecord* StgFindItem(SettingContext* ctx, SettingItem item);
// The item a symbol names: the item that carries it, else the item the
// symbol's table entry points to; null for none and for an empty symbol (a
// record's 0).  A symbol held as a number becomes one through
// SymbolFromNumber or a record's SymbolOf.
ItemRecord* StgFindItemBySymbol(SettingContext* ctx, std::optional<Symbol> symbol);
const WCHAR* StgGetItemName(SettingContext* ctx, SettingItem item);

// --- Value addresses (null for a null record, no storage, no such block, or
// an address that the block's area offsets would put outside the block) ----
BYTE* StgItemStorage(SettingContext* ctx, const ItemRecord* record);
BYTE* StgItemBaselineStorage(SettingContext* ctx, const ItemRecord* record);
BYTE* StgItemLockDefaultStorage(SettingContext* ctx, const ItemRecord* record);

// --- Raw values --------------------------------------------------------------
// Signed integers come back sign-extended, unsigned ones zero-extended, bit
// items as 1 or 0, texts and blocks as the value's address.  The reference
// items 10005, 10007 and 10009 give back the heap block their slot refers to.
LONG_PTR StgReadRaw(SettingContext* ctx, const ItemRecord* record);
LONG_PTR StgReadBaselineRaw(SettingContext* ctx, const ItemRecord* record);
LONG_PTR StgReadLockDefaultRaw(SettingContext* ctx, const ItemRecord* record);
LONG_PTR StgGetItem(SettingContext* ctx, SettingItem item, ItemRecord** record = nullptr);
LONG_PTR StgGetBaselineItem(SettingContext* ctx, SettingItem item, ItemRecord** record = nullptr);
LONG_PTR StgGetLockDefaultItem(SettingContext* ctx, SettingItem item,
                               ItemRecord** record = nullptr);

// Stores by type (integers and bits from the value; texts and blocks copy
// size bytes from the address in value, or zero-fill for 0), then marks the
// item changed, sets settingsDirty, pairs item 90 with item 89 while item 87
// is 1, keeps an installed option's device-mode support bit, and raises the
// item's change classes.
void StgWriteRaw(SettingContext* ctx, ItemRecord* record, LONG_PTR value);
// An installed option's device-mode support bit (the item that gate chains
// read in its place) := 1 while installed is nonzero, else 0; written only
// when it differs.  StgWriteRaw keeps the bit with every write of the option.
void StgWriteInstalledOptionCopy(SettingContext* ctx, SettingItem item, LONG_PTR installed);
// The same store into the baseline copy, without side effects.
void StgWriteBaselineRaw(SettingContext* ctx, ItemRecord* record, LONG_PTR value);
void StgSetItem(SettingContext* ctx, SettingItem item, LONG_PTR value);
void StgSetBaselineItem(SettingContext* ctx, SettingItem item, LONG_PTR value);

// --- Option values ---------------------------------------------------------
LONG_PTR StgRawToOption(SettingContext* ctx, const ItemRecord* record, LONG_PTR raw);
LONG_PTR StgOptionToRaw(SettingContext* ctx, const ItemRecord* record, LONG_PTR option);
BOOL StgHasOptionForRaw(SettingContext* ctx, const ItemRecord* record, LONG_PTR raw);
LONG_PTR StgReadOption(SettingContext* ctx, const ItemRecord* record);
LONG_PTR StgGetItemOption(SettingContext* ctx, SettingItem item, ItemRecord** record = nullptr);
LONG_PTR StgReadOptionBySymbol(SettingContext* ctx, std::optional<Symbol> symbol,
                               ItemRecord** record = nullptr);
// A text or block item refuses any option value but 0 (which empties it).
void StgWriteOption(SettingContext* ctx, ItemRecord* record, LONG_PTR option);
void StgSetItemOption(SettingContext* ctx, SettingItem item, LONG_PTR option);
// Text items take the resource string of the id in value; others the option.
BOOL StgSetItemFromResource(SettingContext* ctx, SettingItem item, LONG_PTR value);

// --- Texts -----------------------------------------------------------------
// Copies the item's text into buffer (which holds size characters), always
// terminated; non-text items give an empty text.  Returns the value's
// address, or null.
void* StgGetItemText(SettingContext* ctx, const ItemRecord* record, WCHAR* buffer);
// Zero-fills the value (with the write side effects), then stores the text
// cut so that the value's last byte or character stays a terminator.
void* StgSetItemText(SettingContext* ctx, ItemRecord* record, const WCHAR* text);

// --- Control-bound values ----------------------------------------------------
LONG_PTR StgGetControlOption(SettingContext* ctx, const ControlRecord* control);
void StgSetControlOption(SettingContext* ctx, const ControlRecord* control, LONG_PTR option);
void* StgGetControlText(SettingContext* ctx, UiControl control, WCHAR* buffer);
void* StgSetControlText(SettingContext* ctx, UiControl control, const WCHAR* text);

// --- Change word -------------------------------------------------------------
// Classes 0 clear the word; classes with any of bits 0-15 replace bits 0-15.
DWORD StgRaiseChangeFlags(SettingContext* ctx, DWORD classes);
DWORD StgGetChangeFlags(SettingContext* ctx);
// Clears the bits; classes of 0x10000000 or more also in the history words.
void StgClearChangeFlags(SettingContext* ctx, DWORD classes);

// --- Heap blocks of the reference items (10005, 10007, 10009) -----------------
constexpr SettingItem kFontTableItem = SettingItem::zdmFontTable;
constexpr SettingItem kDeviceFontItem = SettingItem::zdmDeviceFont;
constexpr SettingItem kOptionFontItem = SettingItem::zdmOptionFont;
bool StgIsReferenceItem(DWORD id);
// The handle that stands for a block in the 32-bit slots (0 for null or when
// the table is full), and the block a handle stands for (null when unknown).
DWORD StgItemBlockHandle(SettingContext* ctx, void* block);
void* StgResolveItemBlock(SettingContext* ctx, DWORD handle);
// Forgets every handle of a block; the owner calls it when it frees the block.
void StgForgetItemBlock(SettingContext* ctx, const void* block);
// Forgets the block's handles and frees it (blocks of these items are
// allocated with the library's zeroing allocator, released with free).
void StgFreeItemBlock(SettingContext* ctx, void* block);
// Frees every block the context's handle table still owns, less the kept
// ones (at the context's release, after the blocks freed by name; a release
// that hands its font lists on keeps them).
void StgFreeItemBlocks(SettingContext* ctx, void* const* kept, int keptCount);
