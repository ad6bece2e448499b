// The settings context: the per-printer settings record that the settings
// functions take first.  A context owns copies of the item records, of the
// page and control tables and of the model record, a work area, the
// settings block with its two reference copies, and a reference to the
// compiled description of its printer.
#pragma once

#include "platform/kernel/types.h"
#include "settings/item_record.h"
#include "settings/settings_block.h"
#include "settings/ui_records.h"
#include "settings/vocab_types.h"

#include <cstddef>
#include <span>

struct DescImage;

// ---------------------------------------------------------------------------
// Mode word of an open (u16).
constexpr WORD kLoadModeMask = 0x00FF;      // bits 0-7: the load mode
constexpr WORD kModeNoMutex = 0x0100;       // the context does not take the global mutex
constexpr WORD kModeNoAdminCheck = 0x0200;  // the administrator test answers true
constexpr WORD kModeDeviceConfig = 0x0400;  // load the device configuration in any load mode
constexpr WORD kModeReuseAnyMode = 0x0800;  // a parked context may serve a non-zero mode word
constexpr WORD kModeReuseSameName = 0x1000; // ... and another handle of the same printer name

// Load modes (the low byte of the mode word).
constexpr WORD kLoadFull = 0;         // description, settings, device configuration, install state
constexpr WORD kLoadSettings = 1;     // description and settings block
constexpr WORD kLoadNoDriverName = 2; // the same without resolving the driver name
constexpr WORD kLoadSettingsAlt = 3;
constexpr WORD kLoadBare = 4; // 4 and above: neither description nor settings block

// Kinds of context.
constexpr DWORD kKindGeneral = 0x80000000;
constexpr DWORD kKindLegacyStored = 0x20000000; // what a kind of exactly 0x10000 becomes
constexpr DWORD kKindDocProps = 0x2000000;      // document properties without an interface
constexpr DWORD kKindDeviceCaps = 0x1000000;
constexpr DWORD kKindApiSession = 0x200000;
constexpr DWORD kKindCommandSession = 0x100000;
constexpr DWORD kKindSetup = 0x40000; // added while a set-up is in progress
constexpr DWORD kKindLegacy = 0x10000;

// Close types of a release.
constexpr DWORD kCloseRelease = 0;       // may park in the general cache
constexpr DWORD kCloseKeepFontLists = 1; // free now, leave the font lists
constexpr DWORD kCloseDeviceCaps = 4;    // may park in the device-capabilities cache
constexpr DWORD kCloseFreeNow = 5;       // free now

// ---------------------------------------------------------------------------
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

// Levels of the settings history: room for the deepest nesting the pages
// allow (the sheet's own level, a preset-editing sheet, a sub-sheet, a
// modal page opened by a rule, a settings-file dialog and the check-load
// inside it, and the pushes of the stored lists' loads), so that no push
// of that nesting drops the sheet's base level.
constexpr DWORD kHistoryLevels = 8;

// One custom paper size of the work area's slot table: slots 0 to 9 are the
// ten custom sizes (paper codes 384 to 393), slot 10 the user-defined paper
// 256 and slot 11 the user-defined paper 448 (dimensions only).
struct FreeSizeSlot {
    char listName[64];  // ANSI name shown in paper lists
    char labelName[64]; // ANSI name with the dimensions
    char userName[64];  // ANSI name given by the user
    INT width;          // 1/1200 inch
    INT length;         // 1/1200 inch
    SHORT tray;
    SHORT orientation;
};
constexpr DWORD kFreeSizeSlotCount = 12;
constexpr DWORD kPresetSlotCount = 16;
constexpr DWORD kPrinterNameChars = 261;
constexpr DWORD kDriverNameChars = 32;
constexpr DWORD kLanguageSectionChars = 32;
constexpr DWORD kTextBufferChars = 1025;
constexpr DWORD kWorkAreaSize = 18520;
constexpr SHORT kEvalStackSize = 256;

// The context's binding of the job-control component: the library, its two
// exports, the interface it handed out with the version agreed, and the
// open session.  Zero when unbound.
struct JobControlInterface;
struct JobControlBinding {
    HMODULE module;
    void* getInterface;
    void* disposeInterface;
    JobControlInterface* iface;
    void* session;
    WORD version;
};

// What the interface keeps of an open property sheet for the commit: the
// sheet kind, the committed flag, the caller's mode (bit 1 update the
// printer's default, bit 2 copy to the output device mode), the caller's
// device modes with the bytes held of each, and the property-sheet host's
// callback with its handle (null without a host).
constexpr WORD kSheetDocument = 1;
constexpr WORD kSheetDevice = 2;
struct PropertySheetState {
    WORD kind;
    DWORD committed;
    DWORD callerMode;
    const void* input;
    std::size_t inputHeld;
    void* output;
    std::size_t outputHeld;
    LONG_PTR (*hostCallback)(HANDLE handle, UINT function, LPARAM first, LPARAM second);
    HANDLE hostHandle;
    // A document sheet that fetched the device's options when it opened:
    // the whole settings block as it stood then (StgSettingsBlockSize
    // bytes), put back when the sheet is cancelled; null otherwise.
    void* deviceOptionCopy;
    // A device sheet whose caller may change the printer's settings.
    INT deviceSettingsAllowed;
    // The error of a save the sheet's OK could not make (0: none).
    DWORD saveError;
    // A device sheet that owes the preset list its refresh when it closes.
    DWORD presetRefreshHeld;
};

// A paper set the graphics driver saves at a document's start and puts back
// for the device-mode snapshot of a page: the output paper, the scaling
// switch and the scale type.  Saved while mark is 1.
struct DocPaperSet {
    DWORD mark;
    LONG outPaperSize;
    LONG scale;
    LONG scaleType;
};

// The fields of the work area in use.  Later fields are carved out of the
// reserved tail of WorkArea, which keeps the area at its fixed size.
constexpr DWORD kEscapeTextChars = 256;

struct WorkAreaFields {
    // Settings history: level 0 is the most recent.
    SettingsBlock* historyBlocks[kHistoryLevels];
    DWORD historyChanges[kHistoryLevels]; // pending change word saved with each level
    DWORD historyDepth;                   // levels that hold a pushed block
    void* keptFontSubstTable; // font table replaced since the last pop, kept for a rollback

    // How the context was opened.
    INT docPropsMode;         // mode of a document-properties call; compared by the cache
    WORD loadMode;            // low byte of the mode word
    WORD openModeWord;        // the whole mode word of the open; compared by the cache
    DWORD contextKind;        // kind, as stored by the open
    INT useMutex;             // 1 unless mode bit 0x100
    INT checkAdmin;           // 1 unless mode bit 0x200
    DWORD driverVariantFlags; // flag word of the matching supported-driver row
    // The account the context was opened for (the SID of the caller's
    // token); a parked context serves only the same account.
    DWORD openerSidLength;
    BYTE openerSid[68];

    // Printer information cached at open.
    INT connectionKind; // 0 not known, 1 reached through a print server, 2 local
    INT printerAttributesValid;
    DWORD printerAttributes;

    // Change tracking.
    INT settingsDirty;
    DWORD pendingChanges;

    // Reference copies of the settings block.
    SettingsBlock* baselineBlock;
    SettingsBlock* lockDefaultBlock;

    ItemSideBlock* itemSides; // the side blocks of the context's item records, one array
    void* moduleList;         // FeatureModuleList, null when the context has none
    void* fontSubstitutionTable;
    HANDLE controlFonts[2]; // GDI objects of the interface's controls
    ItemBlockHandleTable itemBlocks;

    // The rule evaluator's stack (kEvalStackSize values) and its depth.
    INT* evalStack;
    SHORT evalDepth;

    WCHAR printerName[kPrinterNameChars]; // doubles as the current ini section name
    WCHAR textBuffer[kTextBufferChars];

    // ---- Configuration store: printer information, paths and locks -------
    WCHAR driverName[kDriverNameChars];           // pDriverName, or the model's fallback name
    WCHAR languageSection[kLanguageSectionChars]; // two-letter code of the ini sections
    WCHAR driverIniPath[MAX_PATH + 1];
    WCHAR modelIniPath[MAX_PATH + 1];
    WCHAR driverDirectory[MAX_PATH + 1];
    WCHAR installStateIniPath[MAX_PATH + 1];
    WCHAR installerIniPath[MAX_PATH + 1];
    // Batch install: 1 when "SetUserCode" set or cleared the user code, and
    // which authentication keys the section gave (install/inst_batch.h).
    INT batchUserCodeSet;
    BYTE batchAuthFlags;

    // Item predicates: the result of the last settings-file load (0 applied,
    // 1 not applied, 2 unreadable, 3 refused by locks) and the byte in which
    // the colour-matching module marks which of the items 133, 961, 962 and
    // 963 hold saved values.
    INT fileLoadStatus;
    BYTE savedItemMask;
    // The colour-matching module: the remembered values of items 133, 961,
    // 962 and 963 (by savedItemMask), and its working copy of one user
    // colour-matching entry (display name and profile path, 260 characters
    // each), which the name and file edits of its dialogs show.
    BYTE savedColorMatching[4];
    WCHAR cmmEntryName[261];
    WCHAR cmmEntryPath[261];

    // User defaults of the user ini, or derived from the locale.
    BYTE userCodeUse;
    BYTE userCodeFix;
    WCHAR userCodeText[9];
    WORD dispLang;
    WORD defPaper;
    WORD defUnit;
    WORD localeCountry; // 1, 2, 5 or 0
    // The model key of the installed driver ([Models] of the model ini).
    WCHAR modelKey[33];
    // Programs of the model ini's "Expand File" section in the last run:
    // started, refused (not inside the driver directory, not a plain file),
    // and the entry last refused.
    DWORD expandStarted;
    DWORD expandRefused;
    WCHAR expandLastRefused[MAX_PATH + 1];
    DWORD expandTimedOut; // programs still running when their wait ended

    // Custom paper sizes (configuration store).
    FreeSizeSlot freeSizeSlots[kFreeSizeSlotCount];
    // The flag word of the last device-mode merge, read by the steps it
    // runs and by later validation; the resolution notice pending from the
    // print-quality merge.
    DWORD mergeFlags;
    WORD resolutionNotice;
    // The job-control component, bound while the context works with it.
    JobControlBinding jobControl;
    // Stored preset lists: the cached values of each preset slot (null or a
    // block of the preset- and stamp-marked items) and the file path of the
    // preset being saved.
    void* presetCache[kPresetSlotCount];
    WCHAR presetPathBuffer[MAX_PATH];
    // The property sheet whose settings a commit stores.
    PropertySheetState sheet;
    // The graphics driver's two saved paper sets of the open document.
    DocPaperSet docPaperSets[2];
    // The text an application hands the graphics driver with its private
    // escape 121 (cut to the slot, always terminated).
    WCHAR escapeText[kEscapeTextChars];
    // Interface engine: the chapter work list ((wdmChapterMax + 1) x 38
    // bytes, allocated at the first binding), the cursors 8000 and 8001 of
    // the language module, the drawing handle lent while a control paints,
    // and the request to repaint list controls at the next refresh.
    BYTE* chapterList;
    // The chapter work list's bookkeeping: the usable entries its block was
    // made for (the block holds one more, always empty), the chapter count
    // before the last delete (Cancel of the chapter dialog takes it back)
    // and 1 once the context's chapter settings were prepared.
    WORD chapterCapacity;
    WORD savedChapterCount;
    INT chapterPrepared;
    HANDLE pageCursors[2];
    HANDLE keptDrawHandle;
    INT listRepaintRequest;
    // Page engine: how the current dialog or sheet ends (1 accepted), the
    // tooltip pending or shown, the first page initialised (the one that
    // commits at Apply), scratch text, the refresh and initialisation
    // guards, Apply in progress, the rule-opened sub-dialog in progress,
    // changed locks, the last command and the batch option dialog.
    INT acceptFlag;
    HWND tooltipWindow;
    WORD tooltipControlId;
    UINT_PTR tooltipTimer;
    INT tooltipKey;
    HWND tooltipTarget;
    // The page whose timer runs the pending tooltip.
    HWND tooltipPage;
    WORD firstPageId;
    WCHAR workText[kTextBufferChars];
    INT refreshGuard;
    INT pageInitialising;
    INT applyInProgress;
    INT resolutionPending;
    const void* resolutionNode;
    INT lockChanged;
    WORD lastCommandId;
    BYTE batchOptionDialog;
    // 1 once the interface's start (after the first binding) has run.
    INT interfaceStarted;
    // Interface pictures: set up on first use (pictureStateSet): the colour
    // assumed under transparent areas, the off-screen composition of a
    // picture (its context, the bitmap its own replaced, the source size a
    // stretched layer fixed), the colour balance of adjusted palettes
    // (brightness, contrast, saturation, red, green, blue; 50 neutral) and
    // the request to draw the next preview part keyed.
    INT pictureStateSet;
    DWORD imageBackColour; // COLORREF
    INT composePending;
    INT composeStretched;
    HANDLE composeDc;
    HANDLE composeOldBitmap;
    INT composeWidth;
    INT composeHeight;
    INT colourBalance[6];
    INT keyNextPreviewPart;
    // The caption string id of the owner-drawn button being painted (0
    // "...", 0xFFFF none), chosen by the feature modules' button labels.
    WORD buttonLabelId;
    // Sub-dialogs and settings-file dialogs: the outcome of the dialog that
    // ran (1 accepted), the button that ended a settings-file dialog (5001
    // save, 5002 load, 5003 delete), the first page initialised, and the
    // file the last file dialog chose with the offset of its name.
    INT fileDialogButton;
    WORD chosenFileNameOffset;
    WCHAR chosenFilePath[kTextBufferChars];
    // The cursor the hot-spot cursor of a control replaced; null when none.
    HANDLE savedCursor;
    // The custom size of the list page (1017) being edited, 0 to 9.
    INT freeSizeCurrentSlot;
    // The real driver version (ANSI, wdmDriverVersion) while a version
    // dialog shows the model's substitute; empty when none is kept.
    char savedDriverVersion[9];
    // The device items' options the preset maintenance dialog's Refresh
    // kept ({item index, option} pairs ended by {0, 0}, global memory),
    // restored and freed by the button that opened the dialog; null when
    // none.
    void* presetRestoreList;
    // A hash of the path whose load failed, for the language and the
    // common-bitmap resource modules (0: none), so a missing module is not
    // looked for again until its path changes.
    ULONGLONG resourceDllMissing;
    ULONGLONG bitmapDllMissing;
    // The finishing positions a person picked in their lists since the
    // finishing page last opened: bit 0 the staple's, bit 1 the punch's.
    DWORD finishingPicked;
};

// The working state of a context: 18,520 bytes, zero when a context opens.
struct WorkArea : WorkAreaFields {
    BYTE reserved[kWorkAreaSize - sizeof(WorkAreaFields)];
};
static_assert(sizeof(WorkArea) == kWorkAreaSize);

// The model record: 65 slots of 64 bits (520 bytes).
constexpr DWORD kModelRecordSize = kModelSlotCount * sizeof(ModelSlot);
static_assert(kModelRecordSize == 520);
// Slot of the supported-driver table (the fallback driver name is slot 49,
// kModelSlotFallbackDriver of the configuration store).
constexpr DWORD kModelSlotSupportedDrivers = 64;

struct SettingContext {
    HANDLE printer;       // the handle the context was opened with
    HANDLE driverPrinter; // the handle used for driver queries
    WORD pageId;          // property page being shown
    TableHeader<ItemRecord> items;
    TableHeader<PageRecord> pages;
    TableHeader<const SymbolRecord> symbols;
    TableHeader<const ConstantRecord> constants;      // first half of the constant table
    TableHeader<const ConstantRecord> mediaConstants; // second half
    TableHeader<const MessageRecord> messages;
    void* model;             // the context's copy of the model record (ModelSlot[65])
    SettingsBlock* settings; // null for load modes 4 and above
    const DescImage* description;
    WorkArea* work;
    HMODULE resourceDll;
    HMODULE bitmapDll;
};

// The interface pages of the context's description; none without a context
// or a description.
inline std::span<PageRecord> StgPagesOf(const SettingContext* ctx) {
    if (ctx == nullptr || ctx->pages.first == nullptr) {
        return {};
    }
    return {ctx->pages.first, ctx->pages.count};
}

// The controls of a page; none without a page or controls.
inline std::span<ControlRecord> StgControlsOf(const PageRecord* page) {
    if (page == nullptr || page->controls == nullptr || page->controlCount <= 0) {
        return {};
    }
    return {page->controls, static_cast<std::size_t>(page->controlCount)};
}

// The slots of the context's model record.
inline ModelSlot* StgModelSlots(const SettingContext* ctx) {
    return ctx != nullptr ? static_cast<ModelSlot*>(ctx->model) : nullptr;
}
