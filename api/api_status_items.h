// Handlers of the status items of the records, plain, paper and switch
// families, and the routines they share.
#pragma once

#include "api/api_status_records.h"

#include <cstddef>

// --- Plain items: one value of one setting (StatusValueRecord) ------------------------
INT ApiSetPlainStatus(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
INT ApiVerifyPlainStatus(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
INT ApiGetPlainStatus(SettingContext* ctx, DWORD item, void* record, DWORD revision);
// The setting a plain item reads and writes; 0 for other items.
DWORD ApiPlainStatusSetting(DWORD item);

// --- Paper size (7), output paper size (8) and paper rotation (28) --------------------
struct PaperSizeStatusRecord {
    DWORD revision;
    DWORD paperSize;
    DWORD width;       // display unit
    DWORD length;      // display unit
    DWORD orientation; // from revision 2
    BYTE unused[12];
};
static_assert(sizeof(PaperSizeStatusRecord) == 32);
static_assert(offsetof(PaperSizeStatusRecord, width) == 8 &&
              offsetof(PaperSizeStatusRecord, length) == 12 &&
              offsetof(PaperSizeStatusRecord, orientation) == 16);

struct OutputPaperSizeStatusRecord {
    DWORD revision;
    DWORD outputSize;
    DWORD width;       // from revision 2, display unit
    DWORD length;      // from revision 2, display unit
    DWORD orientation; // from revision 3
    BYTE unused[12];
};
static_assert(sizeof(OutputPaperSizeStatusRecord) == 32);
static_assert(offsetof(OutputPaperSizeStatusRecord, width) == 8 &&
              offsetof(OutputPaperSizeStatusRecord, orientation) == 16);

struct PaperRotationStatusRecord {
    DWORD revision;
    DWORD rotation;
    DWORD rotationMode;  // from revision 2
    DWORD nupLayout;     // from revision 3
    DWORD bookletLayout; // from revision 3
    BYTE unused[12];
};
static_assert(sizeof(PaperRotationStatusRecord) == 32);
static_assert(offsetof(PaperRotationStatusRecord, rotationMode) == 8 &&
              offsetof(PaperRotationStatusRecord, nupLayout) == 12 &&
              offsetof(PaperRotationStatusRecord, bookletLayout) == 16);

// A custom length of the session's display unit in 0.1 mm, the unit of the
// public device mode (0.01 inch = 0.254 mm, rounded), and back.
LONG ApiDisplayToTenthMm(SettingContext* ctx, DWORD display);
DWORD ApiTenthMmToDisplay(SettingContext* ctx, LONG tenths);
// The revision rows of items 7, 8 and 28 (row 0 first); count includes it.
const StatusRevisionRow* ApiGetPaperRevisionRows(DWORD item, DWORD* count);
// Whether a custom width and length (display unit) lie within the model's
// custom-size limits.
BOOL ApiIsCustomSizeInRange(SettingContext* ctx, INT width, INT length);

INT ApiSetPaperSizeStatus(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
INT ApiVerifyPaperSizeStatus(SettingContext* ctx, DWORD item, void* record, BYTE* changed,
                             DWORD mode);
INT ApiGetPaperSizeStatus(SettingContext* ctx, DWORD item, void* record, DWORD revision);
INT ApiSetOutputSizeStatus(SettingContext* ctx, DWORD item, void* record, BYTE* changed,
                           DWORD mode);
INT ApiVerifyOutputSizeStatus(SettingContext* ctx, DWORD item, void* record, BYTE* changed,
                              DWORD mode);
INT ApiGetOutputSizeStatus(SettingContext* ctx, DWORD item, void* record, DWORD revision);
INT ApiSetRotationStatus(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
INT ApiVerifyRotationStatus(SettingContext* ctx, DWORD item, void* record, BYTE* changed,
                            DWORD mode);
INT ApiGetRotationStatus(SettingContext* ctx, DWORD item, void* record, DWORD revision);

// --- Layout and finishing items with an on/off switch ----------------------------------
// Field n (0 to 5) of a switch record is the u32 at offset 4 + 4n.
// The revision rows of items 11, 14 and 19; count includes row 0.
const StatusRevisionRow* ApiGetSwitchRevisionRows(DWORD item, DWORD* count);
// Whether the function can be switched on with the value of the setting
// (the trial's settings put back afterwards); 1 or 0.
BOOL ApiTrySwitchOn(SettingContext* ctx, DWORD item, SettingItem switchSetting, SettingItem setting,
                    DWORD value);
// The N-up kind of a layout at the current version; -1 when the layout
// leaves the kind as it is, 0 when the version is too old for it.
INT ApiNupKindOfLayout(DWORD layout);

INT ApiSetSwitchStatus(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
INT ApiVerifySwitchStatus(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
INT ApiGetSwitchStatus(SettingContext* ctx, DWORD item, void* record, DWORD revision);
