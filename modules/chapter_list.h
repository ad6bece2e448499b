// The chapter work list: pages before which the printer inserts a sheet
// from another tray, pages that start a new sheet, and page ranges printed
// from a tray of their own.  The list lives in the context's work area and
// is kept under numbered keys in the printer's section of the driver ini
// and of settings files, so that every library that opens the printer loads
// the same list.  The page-list text the user types is parsed, sorted and
// merged into it; a refused request leaves the list as it was.
#pragma once

#include "settings/item_ids.h"
#include "settings/setting_context.h"
#include "settings/text_ids.h"

#include <cstddef>

// One chapter; the list ends at the first entry whose page is 0.
struct ChapterEntry {
    SHORT page;          // 1 to 30000; 0 = empty entry
    SHORT tray;          // stored value of wdmChapterTray; 0 for kinds 1 and 2
    BYTE kind;           // 0 inserted sheet, 1 and 2 new sheet, 3 page range
    BYTE print;          // 0 blank, 1 printed, 2 printed on both sides
    WCHAR pageRange[16]; // kind 3: "%d" or "%d-%d"; else empty
};
static_assert(sizeof(ChapterEntry) == 38);
static_assert(offsetof(ChapterEntry, tray) == 2);
static_assert(offsetof(ChapterEntry, kind) == 4);
static_assert(offsetof(ChapterEntry, print) == 5);
static_assert(offsetof(ChapterEntry, pageRange) == 6);

// wdmChapterUseTray1 to 8.
constexpr SettingItem kFmChapterUseTrayItems[8] = {
    SettingItem::wdmChapterUseTray1, SettingItem::wdmChapterUseTray2,
    SettingItem::wdmChapterUseTray3, SettingItem::wdmChapterUseTray4,
    SettingItem::wdmChapterUseTray5, SettingItem::wdmChapterUseTray6,
    SettingItem::wdmChapterUseTray7, SettingItem::wdmChapterUseTray8};
constexpr INT kFmChapterUseTrayCount = 8;

// Page-list requests.
constexpr INT kPageListValues = 512; // zero-terminated: at most 511 pages
constexpr INT kPageTextChars = 16;   // one page-text slot
constexpr INT kPageListTextChars = 513;
constexpr LONG kLastPage = 30000;

// Key kinds of the persisted entries.
constexpr INT kChapterKeyPage = 1;
constexpr INT kChapterKeyTray = 2;
constexpr INT kChapterKeyKind = 3;
constexpr INT kChapterKeyPrint = 4;
constexpr INT kChapterKeyRange = 5;
constexpr INT kChapterKeyChars = 32;

// What a request shows in the chapter dialog; the libraries without windows
// pass none and only get the answers.
struct ChapterDialog {
    void* user;
    // A refused request: the warning box of the message, the focus back on
    // the page-text edit and the list box repainted.
    void (*refuse)(void* user, TextId message);
    // The list changed: the list box selects the row and is repainted.
    void (*select)(void* user, INT row);
};

// --- The list --------------------------------------------------------------------
// The list with room for wdmChapterMax entries and one empty entry after
// them, made (zero-filled) or grown (entries kept) as needed; null without a
// work area or memory.
ChapterEntry* FmEnsureChapterList(SettingContext* ctx);
// The number of entries the list may use now: wdmChapterMax, bounded by the
// list's block; 0 when there is no list.
WORD FmGetChapterLimit(SettingContext* ctx);
// Entry n when 0 <= n < wdmChapterNum (making the list first); else null.
ChapterEntry* FmGetChapterEntry(SettingContext* ctx, INT n);
WORD FmGetChapterCount(SettingContext* ctx);
// Frees the list (the module list does, with the context).
void FmFreeChapterList(SettingContext* ctx);

// --- Persisted form --------------------------------------------------------------
// "wdmChapterPage%d" and its sisters, numbered from 1 for entry n from 0.
WCHAR* FmFormatChapterKey(WCHAR* buffer, INT n, INT keyKind);
// Integer and text keys of the printer's section of the file (the driver ini
// when file is null); texts at most 15 characters.
INT FmReadChapterKeyInt(SettingContext* ctx, INT n, INT keyKind, const WCHAR* file);
void FmReadChapterKeyText(SettingContext* ctx, INT n, INT keyKind, const WCHAR* file, WCHAR* text);
BOOL FmWriteChapterKeyInt(SettingContext* ctx, INT n, INT keyKind, LONG value, const WCHAR* file);
BOOL FmWriteChapterKeyText(SettingContext* ctx, INT n, INT keyKind, const WCHAR* text,
                           const WCHAR* file);
// Fills the list from the keys (wdmChapterNum entries, the count cut to the
// limit); answers the count.
WORD FmLoadChapterList(SettingContext* ctx, const WCHAR* file);
// Writes the used entries' keys; an empty entry below the count is written
// and ends the list (wdmChapterNum := its index).
void FmSaveChapterList(SettingContext* ctx, const WCHAR* file);

// --- Trays -----------------------------------------------------------------------
// The tray index of a stored wdmChapterTray value; 0 when unknown.
LONG FmGetChapterTrayIndex(SettingContext* ctx, LONG trayValue);
// wdmChapterUseTray1-8 and wdmChapterTrayNum from the kind-0 entries.
void FmCollectChapterTrays(SettingContext* ctx);

// --- Page-list requests ---------------------------------------------------------
// 0 when the text holds only digits, commas and hyphens, else 1 (refused
// with 12049).
INT FmCheckPageListChars(SettingContext* ctx, const ChapterDialog* dialog, const WCHAR* text);
// Appends the pages of the text to the zero-terminated list (512 values)
// with their page-text slots (512 x 16 characters): ranges first, then the
// single pages.  The text is changed in place.  Answers the number of
// values appended, or -1 after a refusal (list and slots as they were).
INT FmParsePageList(SettingContext* ctx, const ChapterDialog* dialog, LONG* list, WCHAR* text,
                    WCHAR (*slots)[kPageTextChars]);
// 1 when the value is not among the values before the list's first 0.
INT FmIsPageNotListed(const LONG* list, LONG value);
// Sorts the first count values (slots moving with them for kind 3) and
// zeroes the rest of the list.
void FmSortPageList(SettingContext* ctx, LONG* list, INT count, WCHAR (*slots)[kPageTextChars]);
// Merges the sorted new values into the chapter list with the current kind,
// tray and print; 0 when the list changed, 1 when refused (list restored).
INT FmMergePageList(SettingContext* ctx, const ChapterDialog* dialog, const LONG* list,
                    WCHAR (*slots)[kPageTextChars]);
// A whole request of the chapter dialog on the typed text: check, parse,
// sort and merge.  0 done (or nothing to add), 1 refused.
INT FmAddChapterPages(SettingContext* ctx, const ChapterDialog* dialog, const WCHAR* text);
// The window-free merge of one value: a page (range null) or a range with
// its "%d-%d" text; 0 merged, 1 refused.
INT FmMergeChapterValue(SettingContext* ctx, LONG page, const WCHAR* range);

// --- Deletes ---------------------------------------------------------------------
// Removes entry sel (selecting the row that follows in the dialog); 1 when
// sel names no entry or memory runs out.
INT FmDeleteChapterEntry(SettingContext* ctx, const ChapterDialog* dialog, INT sel);
INT FmDeleteAllChapterEntries(SettingContext* ctx, const ChapterDialog* dialog);
// 1 when the two lists differ over wdmChapterNum entries by page, kind, tray
// or print, or a list is missing.
INT FmCompareChapterLists(SettingContext* ctx, const ChapterEntry* a, const ChapterEntry* b);

// 1 for the chapter items 996 to 1009, the only ones the stored-item
// transfer under own names moves.
BOOL FmIsChapterWorkItem(DWORD itemId);

// --- Settings ---------------------------------------------------------------------
// Every used entry's tray and print passed through the rules of
// wdmChapterTray and wdmChapterPrint.
void FmValidateChapterEntries(SettingContext* ctx);
// Once per context: the chapter items and the list from the driver ini and
// the limits; answers the stored-item read's result (1 when done before).
BOOL FmPrepareChapterSettings(SettingContext* ctx);
// The deferred chapter settings, when chapters are on.
void FmPrepareChapterIfOn(SettingContext* ctx);
