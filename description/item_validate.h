// Validation of setting values: the test of one value of one item against
// the item's node in the printer description (with a few item-specific
// rules), the repair of a refused value (description default, clamp, or
// keep by merge flag), the public-value tests of the public device-mode
// fields, and the validation pass over the private items, which falls back
// to the built-in validator table for items without a description link.
//
// A refused value never fails an operation: it is repaired and the work
// goes on.
#pragma once

#include "description/desc_records.h"
#include "settings/item_ids.h"
#include "settings/setting_context.h"

// --- Results ------------------------------------------------------------------
// StgCheckItemValue.
constexpr INT kCheckRefused = 0;
constexpr INT kCheckAllowed = 1;
constexpr INT kCheckExcluded = 4; // a constraint of the description excludes the option
constexpr INT kCheckHidden = 5;   // allowed, but the description hides the option

// StgValidateItem and its relatives.
constexpr INT kValidateRefused = 0; // refused and not repaired (plain variants only)
constexpr INT kValidateDone = 1;    // allowed, or refused and repaired
constexpr INT kValidateNoLink = 2;  // no record, or a record without a SymbolNumber
constexpr INT kValidateNoNode = 3;  // the description has no node for the item

// Merge flags (WorkArea::mergeFlags) that validation reads.
constexpr DWORD kMergeKeepConstrained = 0x80000; // keep a value a constraint excludes
constexpr DWORD kMergeClampScale = 0x40000000;   // clamp a refused scale instead of resetting

// Pass modes of the validation pass and of every fallback validator.
constexpr INT kPassReset = 1; // every covered item takes its default
constexpr INT kPassKeep = 2;  // an acceptable value stays

// --- Item validation --------------------------------------------------------------
// Checks the value (the one stored in the block) and repairs it when it is
// refused; kValidateDone, kValidateNoLink or kValidateNoNode.  The value
// given is never stored: only a refused value is replaced.
INT StgValidateItem(SettingItem item, LONG_PTR value, SettingContext* ctx);
// The same check without any change: 1 allowed (or allowed but hidden),
// 0 refused or excluded, 2 no link, 3 no node.
INT StgIsItemValueAllowed(SettingItem item, LONG_PTR value, SettingContext* ctx);
// The pair built on the plain check (no item-specific rules, an excluded
// option refused, hidden not looked at); a node whose whole type word is
// TypeUnknown counts as no node.  StgValidateItemPlain leaves a refused
// value of a mapped list item unchanged and answers whether the map knows
// it (1) or not (0).
INT StgValidateItemPlain(SettingItem item, LONG_PTR value, SettingContext* ctx);
INT StgIsItemValueAllowedPlain(SettingItem item, LONG_PTR value, SettingContext* ctx);

// The checks: kCheckRefused, kCheckAllowed, kCheckExcluded or kCheckHidden
// (the plain check only 0 or 1).
INT StgCheckItemValue(ItemRecord* record, SettingItem item, LONG_PTR value, SettingContext* ctx,
                      const ItemNode* node);
INT StgCheckItemValuePlain(ItemRecord* record, SettingItem item, LONG_PTR value,
                           SettingContext* ctx);

// The repairs: the scale items clamped into their Numeric node's range, any
// other item reset; the reset writes the description default as the item's
// option value.
void StgClampOrResetItem(SettingContext* ctx, ItemRecord* record, SettingItem item, LONG_PTR value);
void StgResetItemToDefault(SettingContext* ctx, ItemRecord* record);

// Every item 35 to 696 in ascending order: the stored value validated, and
// for an item without a description link its fallback validator run.
void StgValidateAllItems(SettingsBlock* block, SettingContext* ctx, INT passMode);

// --- Elementary tests -----------------------------------------------------------------
// 1 when an option of the list (a node's options field) has the low 16 bits
// of the value.
BOOL StgOptionListHasValue(const void* options, LONG_PTR value);
BOOL StgIsBooleanValue(LONG_PTR value);
// 1 when the Numeric node's record holds min <= value <= max (signed).
BOOL StgIsInNumericRange(const ItemNode* node, LONG_PTR value);
// The N-up kind of an N-up type value (1, 2, 3, 4, 9, 10, 11, or 0).
INT StgNupKindOfType(LONG_PTR value);

// --- Public-value tests (1 accepted, 0 refused) -------------------------------------------
// The description decides where it governs the field; elsewhere the
// built-in rule of the field does.
BOOL StgIsDefaultSourceValue(LONG_PTR value, SettingContext* ctx);
BOOL StgIsOrientationValue(LONG_PTR value, SettingContext* ctx);
BOOL StgIsPaperSizeValue(LONG_PTR value, SettingContext* ctx);
BOOL StgIsPrintQualityValue(LONG_PTR value, SettingContext* ctx);
BOOL StgIsDuplexValue(LONG_PTR value, SettingContext* ctx);
BOOL StgIsColorValue(LONG_PTR value, SettingContext* ctx);
BOOL StgIsTTOptionValue(LONG_PTR value, SettingContext* ctx);
BOOL StgIsICMMethodValue(LONG_PTR value, SettingContext* ctx);
BOOL StgIsICMIntentValue(LONG_PTR value, SettingContext* ctx);
BOOL StgIsMediaTypeValue(LONG_PTR value, SettingContext* ctx);
BOOL StgIsDitherTypeValue(LONG_PTR value, SettingContext* ctx);
// Small tests: a paper code (1 to 118 or a listed paper of item 8), a
// negative print quality (-4 to -1), anything, the output paper that
// follows the source (1024), a custom paper id (384 to 393, 448, 256), a
// custom paper of the custom-size slot table.
BOOL StgIsPaperCodeValue(LONG_PTR value, SettingContext* ctx);
BOOL StgIsNegativeQuality(LONG_PTR value, SettingContext* ctx);
BOOL StgAcceptAnything(LONG_PTR value, SettingContext* ctx);
BOOL StgIsSameAsSourcePaper(LONG_PTR value, SettingContext* ctx = nullptr);
BOOL StgIsCustomPaperId(LONG_PTR value, SettingContext* ctx = nullptr);
BOOL StgIsListedCustomPaper(LONG_PTR value, SettingContext* ctx);
// 1 when the value is the driver's own model code (slot 36 of the static
// model record).
BOOL StgIsOwnModelCode(LONG_PTR value);

// --- Small getters ----------------------------------------------------------------------
// zdmWmID when the watermark is on, else -1.
LONG_PTR StgGetWatermarkIdIfOn(SettingContext* ctx);
// The stored values of zdmUserPrintMacro: the user quality places, and a
// program's own quality (the current settings kept as one), whose settings
// are kept in a slot of their own past the places.
inline constexpr LONG_PTR kStgFirstUserPlace = 32;
inline constexpr LONG_PTR kStgUserPlaces = 8;
inline constexpr LONG_PTR kStgOwnQuality = 160;
inline constexpr LONG_PTR kStgOwnQualitySlot = 128;
// The user macro slot when a user macro is in use: the place (option of
// zdmUserPrintMacro minus 135, 0 to 7), or kStgOwnQualitySlot for a
// program's own quality; else -1.
LONG_PTR StgGetUserMacroSlot(SettingContext* ctx);
// The custom-size slot of the source (dmPaperSize) or output
// (zdmOutPaperSize) paper when it is 384 to 393, else -1.
LONG_PTR StgGetSourceCustomSlot(SettingContext* ctx);
LONG_PTR StgGetOutputCustomSlot(SettingContext* ctx);

// --- Fallback validators ---------------------------------------------------------------
// Each takes (item, value, record, default, passMode, context), writes with
// StgWriteRaw and answers 1 when it kept the value, else 0.  In the keep
// mode an acceptable value stays; otherwise the default is written.  The
// ...ModelDefault members, the model-code, resolution and language
// validators take their default from the model-record slot their record's
// default names.
using StgFallbackValidator = INT (*)(DWORD item, LONG_PTR value, ItemRecord* record,
                                     INT defaultValue, INT passMode, SettingContext* ctx);

INT StgFallbackExtraList(DWORD, LONG_PTR, ItemRecord*, INT, INT, SettingContext*);
INT StgFallbackExtraListModelDefault(DWORD, LONG_PTR, ItemRecord*, INT, INT, SettingContext*);
INT StgFallbackAlways(DWORD, LONG_PTR, ItemRecord*, INT, INT, SettingContext*);
INT StgFallbackAlwaysModelDefault(DWORD, LONG_PTR, ItemRecord*, INT, INT, SettingContext*);
INT StgFallbackModelCode(DWORD, LONG_PTR, ItemRecord*, INT, INT, SettingContext*);
INT StgFallbackPresetNumber(DWORD, LONG_PTR, ItemRecord*, INT, INT, SettingContext*);
INT StgFallbackResolution(DWORD, LONG_PTR, ItemRecord*, INT, INT, SettingContext*);
INT StgFallbackOutputPaper(DWORD, LONG_PTR, ItemRecord*, INT, INT, SettingContext*);
INT StgFallbackMargin(DWORD, LONG_PTR, ItemRecord*, INT, INT, SettingContext*);
INT StgFallbackTray(DWORD, LONG_PTR, ItemRecord*, INT, INT, SettingContext*);
INT StgFallbackLanguage(DWORD, LONG_PTR, ItemRecord*, INT, INT, SettingContext*);
INT StgFallbackKeep(DWORD, LONG_PTR, ItemRecord*, INT, INT, SettingContext*);
INT StgFallbackNoAction(DWORD, LONG_PTR, ItemRecord*, INT, INT, SettingContext*);

// The general form: kept in the keep mode when accepted, else the default
// written.
INT StgFallbackKeepOrWrite(BOOL accepted, LONG_PTR defaultValue, ItemRecord* record, INT passMode,
                           SettingContext* ctx);

// Signed range low <= value <= high.
template <INT Low, INT High>
INT StgFallbackRange(DWORD, LONG_PTR value, ItemRecord* record, INT defaultValue, INT passMode,
                     SettingContext* ctx) {
    return StgFallbackKeepOrWrite(value >= Low && value <= High, defaultValue, record, passMode,
                                  ctx);
}

// --- Validator table -------------------------------------------------------------------
// One record per item 35 to 615, 647 and 679 to 696, ascending, then a zero
// record; 16 bytes packed to 4.
#pragma pack(push, 4)
struct ValidatorRecord {
    DWORD item;
    StgFallbackValidator validator; // null: no validator
    INT defaultValue;
};
#pragma pack(pop)
static_assert(sizeof(ValidatorRecord) == 16);

constexpr DWORD kValidatorRecordCount = 600;
extern const ValidatorRecord kValidatorTable[kValidatorRecordCount + 1];
// Records that carry a validator.
extern const WORD kValidatorCount;

// The record of an item, or null.
const ValidatorRecord* StgFindValidatorRecord(DWORD item);
