// The settings context: the per-printer settings record that the settings
// functions take first.  This holds what the item accessors, the private
// field accessors and the settings history use; the context builder grows
// it with the rest of its fields.
#pragma once

#include "platform/types.h"
#include "settings/item_record.h"
#include "settings/settings_block.h"
#include "settings/ui_records.h"

// Items 10005, 10007 and 10009 keep a 32-bit slot in the settings block but
// refer to heap blocks of the context.  The slot holds a handle of this
// table; a handle that is not in the table resolves to nothing, so a stale
// or foreign slot value never becomes a pointer.
struct ItemBlockHandleTable {
    static constexpr DWORD kCapacity = 64;
    struct Entry {
        DWORD handle; // 0 = free
        void* block;
    };
    Entry entries[kCapacity];
    DWORD generation;
};

constexpr DWORD kHistoryLevels = 3;
constexpr SHORT kEvalStackSize = 256;

// The working state of a context (the fields used so far).
struct WorkArea {
    // Settings history: level 0 is the most recent.
    SettingsBlock* historyBlocks[kHistoryLevels];
    DWORD historyChanges[kHistoryLevels]; // pending change word saved with each level
    DWORD historyDepth;                   // levels that hold a pushed block
    void* keptFontSubstTable; // font table replaced since the last pop, kept for a rollback
    DWORD driverVariantFlags;
    DWORD contextKind;
    WORD loadMode;
    SettingsBlock* baselineBlock;
    SettingsBlock* lockDefaultBlock;
    INT settingsDirty;
    DWORD pendingChanges;
    void* moduleList; // FeatureModuleList, null when the context has none
    void* fontSubstitutionTable;
    ItemBlockHandleTable itemBlocks;
    WCHAR printerName[MAX_PATH];
    WCHAR textBuffer[1025];

    // Item predicates: the result of the last settings-file load (0 applied,
    // 1 not applied, 2 unreadable, 3 refused by locks) and the byte in which
    // the colour-matching module marks which of the items 133, 961, 962 and
    // 963 hold saved values.
    INT fileLoadStatus;
    BYTE savedItemMask;

    // Rule evaluation: a stack of kEvalStackSize values shared by every
    // evaluation on the context, and its depth.
    LONG* evalStack;
    SHORT evalDepth;

    // ---- Configuration store: printer information, paths and locks -------
    // Added for the configuration store until the context builder takes
    // them over; all start as zeros.
    WCHAR driverName[32];      // pDriverName, or the model's fallback name
    WCHAR languageSection[32]; // two-letter language code of the ini sections
    INT connectionKind;        // 0 not known, 1 print-server connection, 2 local
    INT printerAttributesValid;
    DWORD printerAttributes;
    INT useMutex;   // 1 unless the context was opened with mode bit 0x100
    INT checkAdmin; // 1 unless the context was opened with mode bit 0x200
    WCHAR driverIniPath[MAX_PATH + 1];
    WCHAR modelIniPath[MAX_PATH + 1];
    WCHAR driverDirectory[MAX_PATH + 1];
    WCHAR installStateIniPath[MAX_PATH + 1];
    WCHAR installerIniPath[MAX_PATH + 1];
};

struct SettingContext {
    HANDLE printer;
    HANDLE driverPrinter;
    WORD pageId;
    TableHeader<ItemRecord> items;
    TableHeader<PageRecord> pages;
    TableHeader<const void> symbols;
    TableHeader<const void> constants;
    TableHeader<const void> mediaConstants;
    TableHeader<const void> messages;
    void* model;
    SettingsBlock* settings;
    const void* description;
    WorkArea* work;
    HMODULE resourceDll;
    HMODULE bitmapDll;
};
