// The module events and actions: the numbers the settings library, the
// installation and the page engine raise, and the argument record of each
// event.  An argument is a record of 8-byte slots owned by the raiser; the
// raiser pre-sets every answer slot (0 unless noted), so an event no module
// answers leaves the pre-set values.
#pragma once

#include "platform/kernel/types.h"
#include "settings/item_record.h"
#include "settings/settings_block.h"
#include "settings/ui_records.h"

#include <cstdint>

struct ItemNode;

// ---- Event codes ------------------------------------------------------------
// Codes 19, 20, 29, 31, 50 and 66 are never raised.
inline constexpr DWORD kFmEventListCreated = 1;          // none
inline constexpr DWORD kFmEventListFreed = 2;            // none
inline constexpr DWORD kFmEventControlState = 3;         // FmControlStateArgs
inline constexpr DWORD kFmEventBeforeItemWrite = 4;      // FmItemTransferArgs
inline constexpr DWORD kFmEventBeforeItemRead = 5;       // FmItemTransferArgs
inline constexpr DWORD kFmEventItemSelect = 6;           // FmItemSelectArgs
inline constexpr DWORD kFmEventPagePicture = 7;          // FmPagePictureArgs
inline constexpr DWORD kFmEventCoverTrayTest = 8;        // FmCoverTrayTestArgs
inline constexpr DWORD kFmEventChapterTrayApply = 9;     // FmChapterTrayApplyArgs
inline constexpr DWORD kFmEventResetChapterTrays = 10;   // none
inline constexpr DWORD kFmEventSettingsLoaded = 11;      // none
inline constexpr DWORD kFmEventChapterSettings = 12;     // FmResultArgs (in 1)
inline constexpr DWORD kFmEventSettingsChanged = 13;     // none
inline constexpr DWORD kFmEventHiddenFunctions = 14;     // FmPageControlArgs
inline constexpr DWORD kFmEventListsCopied = 15;         // FmListsCopiedArgs
inline constexpr DWORD kFmEventDecorateString = 16;      // FmDecorateStringArgs
inline constexpr DWORD kFmEventRequestQuery = 17;        // FmQueryRequestArgs
inline constexpr DWORD kFmEventAreaRead = 18;            // FmAreaTransferArgs
inline constexpr DWORD kFmEventTrayDetails = 21;         // FmAnswerArgs
inline constexpr DWORD kFmEventDeviceAnswered = 22;      // none
inline constexpr DWORD kFmEventAreaWritten = 23;         // FmAreaTransferArgs
inline constexpr DWORD kFmEventFileTransferred = 24;     // FmFileTransferArgs
inline constexpr DWORD kFmEventClosingButton = 25;       // FmClosingButtonArgs
inline constexpr DWORD kFmEventHistoryPushed = 26;       // none
inline constexpr DWORD kFmEventHistoryRolledBack = 27;   // none
inline constexpr DWORD kFmEventDocumentApplied = 28;     // none
inline constexpr DWORD kFmEventListAllResolutions = 30;  // FmAnswerArgs
inline constexpr DWORD kFmEventPrintQualityUnknown = 32; // FmPrintQualityArgs
inline constexpr DWORD kFmEventListAllBins = 33;         // FmAnswerArgs
inline constexpr DWORD kFmEventSubDialogCancelled = 34;  // FmPageArgs
inline constexpr DWORD kFmEventSubDialogAccepted = 35;   // FmPageArgs
inline constexpr DWORD kFmEventColourAdjusted = 36;      // none
inline constexpr DWORD kFmEventCollationTaken = 37;      // none (graphics library only)
inline constexpr DWORD kFmEventNumericShow = 38;         // FmControlValueArgs (out)
inline constexpr DWORD kFmEventNumericTyped = 39;        // FmControlValueArgs
inline constexpr DWORD kFmEventNumericLeaving = 40;      // FmControlValueArgs (out)
inline constexpr DWORD kFmEventNumericForced = 41;       // FmControlValueArgs
inline constexpr DWORD kFmEventChangeApplied = 42;       // FmPageControlArgs
inline constexpr DWORD kFmEventSpinLength = 43;          // FmControlValueArgs
inline constexpr DWORD kFmEventCustomSizeTaken = 44;     // FmCustomSizeArgs
inline constexpr DWORD kFmEventCustomSizeSwap = 45;      // FmCustomSizeArgs
inline constexpr DWORD kFmEventSpinRange = 46;           // FmSpinRangeArgs
inline constexpr DWORD kFmEventTransactsRun = 47;        // FmPageNodeArgs
inline constexpr DWORD kFmEventSetupDone = 48;           // none
inline constexpr DWORD kFmEventSetupModelDlls = 49;      // FmSetupTypeArgs
inline constexpr DWORD kFmEventInchCompare = 51;         // FmInchCompareArgs (answer in value)
inline constexpr DWORD kFmEventMergeDone = 52;           // FmMergeFlagsArgs
inline constexpr DWORD kFmEventDefaultsBuilt = 53;       // none
inline constexpr DWORD kFmEventRegionalPaper = 54;       // FmAnswerArgs
inline constexpr DWORD kFmEventNumericStep = 55;         // FmControlValueArgs
inline constexpr DWORD kFmEventPreviewBitmap = 56;       // FmPreviewBitmapArgs
inline constexpr DWORD kFmEventJobDriverVersion = 57;    // FmTextBufferArgs
inline constexpr DWORD kFmEventSliderReversed = 58;      // FmControlValueArgs (answer in value)
inline constexpr DWORD kFmEventLocksToPresets = 59;      // none
inline constexpr DWORD kFmEventLocksToQualities = 60;    // none
inline constexpr DWORD kFmEventDefaultLocked = 61;       // none
inline constexpr DWORD kFmEventDefaultNotLocked = 62;    // none
inline constexpr DWORD kFmEventScenarioPresets = 63;     // FmScenarioArgs
inline constexpr DWORD kFmEventScenarioQualities = 64;   // FmScenarioArgs
inline constexpr DWORD kFmEventQueryForced = 65;         // FmAnswerArgs
inline constexpr DWORD kFmEventComboChanged = 67;        // FmControlValueArgs

// ---- Action codes (the options of item 1018 wdmBuiltInFunc) ----------------
// Codes 1 to 4 are handled by the interface and never reach the modules.
inline constexpr WORD kFmActionRate = 1;
inline constexpr WORD kFmActionClearDialog = 2;
inline constexpr WORD kFmActionPaperFreeSize = 3;
inline constexpr WORD kFmActionPrintFreeSize = 4;
inline constexpr WORD kFmActionColourFirst = 100; // colour profiles: 100 to 124
inline constexpr WORD kFmActionCmmGetData = 124;
inline constexpr WORD kFmActionCustomSizeFirst = 200; // custom sizes: 200 to 205
inline constexpr WORD kFmActionCustomSizeLast = 205;
inline constexpr WORD kFmActionVersion = 250;
inline constexpr WORD kFmActionChapterFirst = 300; // covers and chapters: 300 to 307
inline constexpr WORD kFmActionChapterLast = 307;
inline constexpr WORD kFmActionInitLockInfo = 312;
inline constexpr WORD kFmActionStampLockFirst = 318; // 318 to 322
inline constexpr WORD kFmActionLockUpdateDevmode = 323;
inline constexpr WORD kFmActionCallAlert = 324;
inline constexpr WORD kFmActionQualityWriteFile = 325;
inline constexpr WORD kFmActionLockUpdatePrnMethod = 326;
inline constexpr WORD kFmActionStampWriteFile = 327;
inline constexpr WORD kFmActionCopiesToCycle = 901;
inline constexpr WORD kFmActionLockResetFirst = 10000; // one per item or item bit
inline constexpr WORD kFmActionLockResetLast = 11976;

// ---- Argument records ---------------------------------------------------------
using FmSlot = std::int64_t;

// Event 3: answered := 1 when a module decided the control's state and left
// it in bits 2-3 of the control's state word; result holds the raiser's
// state before the event.
struct FmControlStateArgs {
    ControlRecord* control;
    PageRecord* page;
    std::uint64_t answered;
    std::uint64_t result;
    std::uint64_t controlId;
};

// Events 4 and 5: answer := 1 to have the item skipped.
struct FmItemTransferArgs {
    FmSlot mode;
    ItemRecord* record;
    FmSlot answer;
};

// Event 6: drop := 1 to have the item left out of the settings file.
struct FmItemSelectArgs {
    ItemRecord* record;
    FmSlot drop;
};

// Event 7: the page picture's paper area, the drawing context (or none),
// the target rectangle and the option's row in the placement table.
struct FmPagePictureArgs {
    ControlRecord* control;
    FmSlot paperWidth;
    FmSlot paperHeight;
    HDC dc;
    RECT* rect;
    FmSlot placementRow;
};

// Event 8: the cover-tray test of a tray's flag word (kind 0 to 3).
struct FmCoverTrayTestArgs {
    std::uint64_t attribute;
    std::uint64_t kind;
    std::uint64_t answer;
};

// Event 9: the chapter default trays from a tray's flag word; the module
// ORs 4, 8 or 16 into the byte at flags.
struct FmChapterTrayApplyArgs {
    std::uint64_t attribute;
    std::uint64_t paperSource;
    BYTE* flags;
};

// Events 12, 21, 30, 33, 54, 65: one answer slot.
struct FmResultArgs {
    FmSlot result;
};
using FmAnswerArgs = FmResultArgs;

// Events 14, 25 and 42: a page and one of its controls; 25 adds the button.
struct FmPageControlArgs {
    PageRecord* page;
    ControlRecord* control;
};
struct FmClosingButtonArgs {
    PageRecord* page;
    ControlRecord* control;
    FmSlot button;
};

// Event 15: lists copied from one ini file to another.
struct FmListsCopiedArgs {
    const WCHAR* source;
    const WCHAR* target;
    FmSlot kept;
};

// Event 16: the text of a module's string id into a buffer of 1025.
struct FmDecorateStringArgs {
    std::uint64_t stringId;
    WCHAR* buffer;
};

// Event 17: the device query asked by the interface; result := outcome.
struct FmQueryRequestArgs {
    HWND owner;
    FmSlot result;
};

// Events 18 and 23: the area and the mode of a stored-item transfer.
struct FmAreaTransferArgs {
    FmSlot area;
    FmSlot mode;
};

// Event 24: flags 1 read, 2 write (4 also: count item preset-saved).
struct FmFileTransferArgs {
    std::uint64_t mode;
    const WCHAR* path;
};

// Event 32: the default print quality of an unknown resolution.
struct FmPrintQualityArgs {
    SettingsBlock* block;
    ItemRecord* record;
    FmSlot value;
};

// Events 34 and 35: the sub-dialog's page.
struct FmPageArgs {
    PageRecord* page;
};

// Events 38-41, 43, 55, 58, 67: a control and a value (in or out).
struct FmControlValueArgs {
    ControlRecord* control;
    FmSlot value;
};
// Event 51: the same with two further slots.
struct FmInchCompareArgs {
    ControlRecord* control;
    FmSlot value;
    FmSlot extra[2];
};

// Events 44 and 45: the settings block whose custom size is concerned.
struct FmCustomSizeArgs {
    SettingsBlock* block;
    FmSlot handled;
};

// Event 46: the range a module gives a spin.
struct FmSpinRangeArgs {
    ControlRecord* control;
    FmSlot maximum;
    FmSlot minimum;
    FmSlot answered;
};

// Event 47: before a node's transactions run.
struct FmPageNodeArgs {
    PageRecord* page;
    const ItemNode* node;
};

// Event 49: a set-up type; answer 1 registers the model files.
struct FmSetupTypeArgs {
    FmSlot type;
    FmSlot answer;
};

// Event 52: the merge's flag word.
struct FmMergeFlagsArgs {
    std::uint64_t flags;
};

// Event 56: answer pre-set to 0xFFFF (none).
inline constexpr std::uint64_t kFmPreviewAnswerUnset = 0xFFFF;
struct FmPreviewBitmapArgs {
    ControlRecord* control;
    std::uint64_t option;
    std::uint64_t brightness;
};

// Event 57: a text buffer and its capacity in characters (16).
struct FmTextBufferArgs {
    WCHAR* buffer;
    FmSlot characters;
};

// Events 63 and 64: the main scenario file.
struct FmScenarioArgs {
    const WCHAR* mainPath;
};

static_assert(sizeof(FmControlStateArgs) == 40 && sizeof(FmItemTransferArgs) == 24 &&
              sizeof(FmItemSelectArgs) == 16 && sizeof(FmPagePictureArgs) == 48 &&
              sizeof(FmCoverTrayTestArgs) == 24 && sizeof(FmChapterTrayApplyArgs) == 24 &&
              sizeof(FmResultArgs) == 8 && sizeof(FmPageControlArgs) == 16 &&
              sizeof(FmClosingButtonArgs) == 24 && sizeof(FmListsCopiedArgs) == 24 &&
              sizeof(FmDecorateStringArgs) == 16 && sizeof(FmQueryRequestArgs) == 16 &&
              sizeof(FmAreaTransferArgs) == 16 && sizeof(FmFileTransferArgs) == 16 &&
              sizeof(FmPrintQualityArgs) == 24 && sizeof(FmPageArgs) == 8 &&
              sizeof(FmControlValueArgs) == 16 && sizeof(FmInchCompareArgs) == 32 &&
              sizeof(FmCustomSizeArgs) == 16 && sizeof(FmSpinRangeArgs) == 32 &&
              sizeof(FmPageNodeArgs) == 16 && sizeof(FmSetupTypeArgs) == 16 &&
              sizeof(FmMergeFlagsArgs) == 8 && sizeof(FmPreviewBitmapArgs) == 24 &&
              sizeof(FmTextBufferArgs) == 16 && sizeof(FmScenarioArgs) == 8);

// --- The modules' walks ------------------------------------------------------------
// The units beneath the feature modules (settings, description, config,
// install) raise the modules' events, run their actions and ask their rule
// conditions through these; the modules install their walks
// (modules/fm_dispatch.cpp) whenever a context's module list is created.
// Until then there is no list to walk: events and actions reach no module
// and a module condition answers 0.
struct SettingContext;
struct StgModuleWalks {
    void (*runActions)(SettingContext* ctx, WORD actionCode);
    void (*raiseEvent)(SettingContext* ctx, DWORD event, void* argument);
    DWORD (*evalCondition)(SettingContext* ctx, DWORD conditionId);
};
void StgInstallModuleWalks(const StgModuleWalks& walks);

void StgRunModuleActions(SettingContext* ctx, WORD actionCode);
void StgRaiseModuleEvent(SettingContext* ctx, DWORD event, void* argument);
// Rule conditions the modules define (1291-1306 colour profiles, 1403-1418
// print type); 0 for any other id.
DWORD StgEvalModuleCondition(SettingContext* ctx, DWORD conditionId);
// True for feature levels 0 to 5.
BOOL StgIsFeatureLevelOn(SettingContext* ctx, INT level, void* unused);
