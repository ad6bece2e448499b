// The small routines the settings interface's cores and item handlers share:
// the driver's model ini and the interface functions it enables, the
// session's printer, description-node queries, value lists, environment
// tests, snapshots of the settings, shared set-up steps, the job-control
// bridge, file-name checks and the interface's constant tables.
#pragma once

#include "platform/spooler/spooler.h"
#include "settings/setting_context.h"

#include <cstdint>

// --- Codes and slots the interface's sources share ---------------------------------
// The error a call reports when it fails (no printer, no memory).
inline constexpr DWORD kApiErrorFailed = 100;
// The session's error when the change needs an administrator.
inline constexpr DWORD kApiErrorNotAdministrator = 14;
// The paper code of a custom size.
inline constexpr DWORD kApiCustomPaper = 256;
// CapsSeparationCycleMaximum.
inline constexpr DWORD kApiCapsSeparationCycle = 76;
// A colour-profile value v names profile v - 200.
inline constexpr INT kApiFirstProfileValue = 200;
// The stamp slot of the session's own stamp.
inline constexpr INT kApiSessionStampSlot = 256;
// The job-control component's slot of the user code.
inline constexpr DWORD kApiUserCodeSlot = 1;

// The public device mode at the head of the context's settings block, or
// null without one.
DEVMODEW* ApiPublicDevmode(SettingContext* ctx);

// --- Constant tables ---------------------------------------------------------------
struct StampColorRecord {
    BYTE code;
    BYTE red;
    BYTE green;
    BYTE blue;
};
static_assert(sizeof(StampColorRecord) == 4);

struct LoadShareValueRow {
    INT publicValue;
    INT storedValue; // of zdmLoadShare (227)
    INT usable;      // 1 once the session saw an option of the row not hidden
};
static_assert(sizeof(LoadShareValueRow) == 12);

struct ObjectAdjustRow {
    WORD pageId;
    WORD controlId;
    WORD item;
    WORD textTwin;
    WORD lineTwin;
    WORD imageTwin;
};
static_assert(sizeof(ObjectAdjustRow) == 12);

const INT* ApiGetWatermarkKindTable(DWORD* count);
const StampColorRecord* ApiGetStampColorTable(DWORD* count);
// The rows of the load-share table.
constexpr DWORD kApiLoadShareRows = 6;
// Copies the rows into out (kApiLoadShareRows of them) with the usable flags
// of the context's session (none for a context without one); the row count.
DWORD ApiGetLoadShareTable(SettingContext* ctx, LoadShareValueRow* out);
const INT* ApiGetTrayCodeTable(DWORD* count);
const ObjectAdjustRow* ApiGetObjectAdjustTable(DWORD* count);
// The record whose code is the low byte of the argument, or null.
const StampColorRecord* ApiFindStampColor(DWORD code);

// --- Model ini and interface functions ----------------------------------------------
// The ModelIni path into buffer (size characters): the model record's name
// when it is a path ("X:..."), else the printer's driver directory and the
// name.  Returns buffer.
WCHAR* ApiGetModelIniPath(HANDLE printer, WCHAR* buffer, DWORD size);
// The folder of the driver's path, ending in '\'; buffer unchanged when
// the driver information cannot be read.
WCHAR* ApiGetDriverDirectory(HANDLE printer, WCHAR* buffer, DWORD size);
// The integer of the key in the section of the printer's ModelIni: by name
// (default -1, -1 for an empty path) or by an open handle (default 0).
INT ApiReadModelIniIntByName(const char* printerName, const WCHAR* section, const WCHAR* key);
INT ApiReadModelIniInt(HANDLE printer, const WCHAR* section, const WCHAR* key);
INT ApiReadOfferedVersion(const char* printerName);
// Bits of "ZUDAVAZFunc1" in section "ZUDAVAZ" of the ModelIni.
BOOL ApiIsApiFunctionEnabled(SettingContext* ctx, DWORD mask);
BOOL ApiIsApiFunction1Enabled(SettingContext* ctx);
BOOL ApiIsApiFunction2Enabled(SettingContext* ctx);
BOOL ApiIsApiFunction4Enabled(HANDLE* printer);

// --- The session's printer --------------------------------------------------------
// Opens the printer by the session's device name (defaults may be null)
// and makes the new handle both printer handles of the context.  FALSE
// without a context, work area or name, or when the printer does not open.
BOOL ApiOpenSessionPrinter(SettingContext* ctx, HANDLE* printer, PRINTER_DEFAULTSW* defaults);
BOOL ApiClosePrinter(HANDLE printer);
// Every item call opens and closes the printer.
BOOL ApiItemNeedsPrinter(DWORD item);
// An item call's hold on the printer: opens the session's printer and, at
// its end, closes it and gives the context back the handles an outer call
// had set, so calls nest.
class ApiSessionPrinter {
  public:
    explicit ApiSessionPrinter(SettingContext* ctx, PRINTER_DEFAULTSW* defaults = nullptr);
    ~ApiSessionPrinter();
    ApiSessionPrinter(const ApiSessionPrinter&) = delete;
    ApiSessionPrinter& operator=(const ApiSessionPrinter&) = delete;
    bool open() const { return handle_ != nullptr; }

  private:
    SettingContext* ctx_;
    HANDLE handle_ = nullptr;
    HANDLE outerPrinter_ = nullptr;
    HANDLE outerDriverPrinter_ = nullptr;
};

// --- Description-node queries ---------------------------------------------------------
// The node of the item's bound control (item-to-control map) when its page
// is a document or sheet page (flags 0x1 or 0x20) not constrained as a
// whole; else the item's effective node.
const ItemNode* ApiFindItemNode(DWORD item, SettingContext* ctx);
BOOL ApiIsItemSelectable(SettingContext* ctx, DWORD item);
BOOL ApiIsItemSelectableOnPage(SettingContext* ctx, DWORD item, DWORD pageId);
// Flags: 1 the option must not be constrained, 2 not hidden.
constexpr DWORD kApiUsableNotConstrained = 1;
constexpr DWORD kApiUsableNotHidden = 2;
BOOL ApiIsFeatureOptionUsable(SettingContext* ctx, DWORD pageId, DWORD controlId, DWORD flags);
BOOL ApiIsItemOptionUsable(SettingContext* ctx, DWORD item, WORD option, DWORD flags);
// 1 when the item can be chosen and is not constrained.
inline BOOL ApiIsItemUsable(SettingContext* ctx, DWORD item) {
    return ApiIsItemOptionUsable(ctx, item, 0, kApiUsableNotConstrained);
}
// The option whose public constant carries the public value; 0 (0xFFFF0000
// for a type word with bit 0x8000) when none.
LONG ApiOptionForPublicValue(SettingContext* ctx, DWORD item, INT publicValue);
// 1 when the item's alert in force has the string id (try: the value is
// set first; the old value is put back only when the answer is 1).
BOOL ApiRaisesAlert(SettingContext* ctx, SettingItem item, DWORD stringId, LONG_PTR value,
                    BOOL tryValue);
// The text (0), line (1) or image (2) twin of an item, or the item.
DWORD ApiObjectVariantItem(SettingContext* ctx, DWORD item, DWORD object);
DWORD ApiAdjustedItem(SettingContext* ctx, DWORD item);
// -1 unusable description, 1 zdmDstResolutionW is a number, 0 a list.
INT ApiResolutionIsNumeric(SettingContext* ctx);

// --- Value lists ---------------------------------------------------------------------
// Flag 1: leave out constrained or hidden options.
constexpr DWORD kApiListAllowedOnly = 1;
INT ApiListAllowedValues(SettingContext* ctx, WORD* out, DWORD item, DWORD flags);
INT ApiListValues(SettingContext* ctx, WORD* out, DWORD item);
INT ApiListValueTexts(SettingContext* ctx, WCHAR* out, INT slotChars, DWORD item, DWORD flags);
INT ApiListAllValueTexts(SettingContext* ctx, WCHAR* out, INT slotChars, DWORD item);

// --- Environment -------------------------------------------------------------------
BOOL ApiIsTerminalServerSession(SettingContext* ctx);
BOOL ApiIsRestrictedTerminalUser(SettingContext* ctx);
BOOL ApiIsCustomQualityMacro(SettingContext* ctx);
void ApiStampOsKind(SettingContext* ctx);

// --- Snapshots and saved settings ----------------------------------------------------
// Copies of storage area 1 (the device mode) and area 3; restore copies
// back when asked and always frees the copy (null is ignored).
void* ApiSnapshotDevmode(SettingContext* ctx);
void ApiRestoreDevmode(SettingContext* ctx, void* block, BOOL restore);
void* ApiSnapshotArea3(SettingContext* ctx);
void ApiRestoreArea3(SettingContext* ctx, void* block, BOOL restore);
// The address of the item's value in a saved settings block (the area
// offsets of its own private header), null for an item without an area or
// an address outside the block.
BYTE* ApiSavedItemStorage(const ItemRecord* record, SettingsBlock* saved);
LONG_PTR ApiReadSavedItem(SettingContext* ctx, const ItemRecord* record, SettingsBlock* saved);

// --- Shared set-up steps -------------------------------------------------------------
void ApiSyncShiftDefaults(SettingContext* ctx);
void ApiClearMarginShift(SettingContext* ctx);
BOOL ApiMarginShiftAtRisk(SettingContext* ctx, DWORD item);
void ApiClearMarginShiftIfOff(SettingContext* ctx);
void ApiRunResolutionTransacts(SettingContext* ctx);
BOOL ApiFitsHighResolution(SettingContext* ctx);
BOOL ApiMustFallBackTo600(SettingContext* ctx);
BOOL ApiLoadShareConflicts(SettingContext* ctx);
// From a paper-size status record: {u32 revision, u32 paper, u32 width,
// u32 length, ...}.
void ApiSetCustomPaper(SettingContext* ctx, const DWORD* record);
void ApiUpdatePaperDependents(SettingContext* ctx);
BOOL ApiHasSessionWatermark(SettingContext* ctx);
const ItemNode* ApiBindItemControlNode(DWORD item, SettingContext* ctx);
// Marks in the context's session the rows that have an option not hidden.
void ApiMarkLoadShareValues(SettingContext* ctx);
BOOL ApiWriteActionWord(HANDLE printer, SettingContext* ctx, ItemRecord* record, const WCHAR* ini);

// --- Job-control bridge ----------------------------------------------------------------
DWORD ApiFetchJobControlValues(SettingContext* ctx, DWORD mask);
DWORD ApiPushJobControlValues(SettingContext* ctx, DWORD mask);

// --- Files, names and fonts (ANSI texts) -------------------------------------------------
BOOL ApiIsValidFileName(const char* text, BOOL backslashAllowed);
BOOL ApiIsValidLeafName(const char* text);
BOOL ApiIsValidPath(const char* text);
const char* ApiFindLeafName(const char* text);
const char* ApiFindExtension(const char* text, INT* length);
BOOL ApiIsOptionFilePath(const char* text);
// Kind 2: an absolute path of a bitmap file; kind 3: an absolute path of an
// existing ".zpo" file.  The path is UTF-16.
BOOL ApiIsUsableFile(SettingContext* ctx, INT kind, const WCHAR* path);
BOOL ApiShortPathName(const char* path, char* out);
// Whether the file could be written (created and removed again when it
// does not exist); the full path into out (260 bytes, ANSI) when given.
BOOL ApiFullPathName(const char* path, char* out);
BOOL ApiHasChar(const char* text, BYTE byte);
BOOL ApiIsDuplexMarginType(INT value);
BOOL ApiIsFontInstalled(SettingContext* ctx, const char* faceName);
