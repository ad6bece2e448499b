// The handlers of each status item, joined into the status item table the
// first time the table is read.
#pragma once

#include "api/api_item_tables.h"

#include <span>

// Ties the id of a status item to up to three functions: one that stores a program's record into
// the settings, one that compares the stored settings with that record, and one that fills a
// record from them. Setters and verifiers take the same arguments, while a getter is told the
// record revision by its caller instead of a changed buffer and mode. The rows are handed out as a
// span, which does not own them, so the storage behind it must outlive its readers. The header and
// footer and chapter handlers answer 1 for done and -1 for refused; their getters answer the
// record size.
struct StatusHandlerRow {
    DWORD id;
    ApiStatusSetter setter;
    ApiStatusVerifier verifier;
    ApiStatusGetter getter;
};

// Every item's handlers, one row per item that has any.
std::span<const StatusHandlerRow> ApiGetStatusHandlerRows();

// --- Custom watermark ----------------------------------------------------------------
INT ApiSetCustomWatermark(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
INT ApiGetCustomWatermark(SettingContext* ctx, DWORD item, void* record, DWORD revision);

// --- Job type, user id and job actions (also the actions of items 76 to 78) ----------
INT ApiSetJobType(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
// Takes the same parameters as the setter above, so the compiler cannot notice when the two are
// swapped in a table row; keep each one in its own field.
INT ApiVerifyJobType(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
INT ApiGetJobType(SettingContext* ctx, DWORD item, void* record, DWORD revision);
INT ApiSetUserId(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
INT ApiGetUserId(SettingContext* ctx, DWORD item, void* record, DWORD revision);
// These three also serve the actions of items 76 to 78, so the item argument is what tells one
// call from another.
INT ApiSetJobAction(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
INT ApiVerifyJobAction(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
INT ApiGetJobAction(SettingContext* ctx, DWORD item, void* record, DWORD revision);

// --- Settings file -------------------------------------------------------------------
INT ApiSetSettingsFile(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
// Declared with a setter and a getter only. Items such as the job type and colour planes have a
// verifier as well, so code walking the rows must allow for an item without one.
INT ApiGetSettingsFile(SettingContext* ctx, DWORD item, void* record, DWORD revision);

// --- Resolution, colour planes (colour mode and brightness: the adjustments) ---------
INT ApiSetResolution(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
INT ApiGetResolution(SettingContext* ctx, DWORD item, void* record, DWORD revision);
INT ApiSetColorPlanes(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
INT ApiVerifyColorPlanes(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
INT ApiGetColorPlanes(SettingContext* ctx, DWORD item, void* record, DWORD revision);

// --- Single settings -----------------------------------------------------------------
INT ApiSetSingleSetting(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
INT ApiVerifySingleSetting(SettingContext* ctx, DWORD item, void* record, BYTE* changed,
                           DWORD mode);
INT ApiGetSingleSetting(SettingContext* ctx, DWORD item, void* record, DWORD revision);

// --- Colour adjustment and print quality ---------------------------------------------
INT ApiSetObjectAdjust(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
INT ApiVerifyObjectAdjust(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
INT ApiGetObjectAdjust(SettingContext* ctx, DWORD item, void* record, DWORD revision);
INT ApiSetColorBalance(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
INT ApiVerifyColorBalance(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
INT ApiGetColorBalance(SettingContext* ctx, DWORD item, void* record, DWORD revision);
INT ApiSetQualityMacro(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
INT ApiVerifyQualityMacro(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
INT ApiGetQualityMacro(SettingContext* ctx, DWORD item, void* record, DWORD revision);
INT ApiSetTonerSave(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
INT ApiVerifyTonerSave(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
INT ApiGetTonerSave(SettingContext* ctx, DWORD item, void* record, DWORD revision);
// --- Finishing and covers (items 51, 58, 62, 64, 65, 68 to 71, 79) -------------------------
INT ApiStatusFoldSet(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
// The fold item's record keeps its value at byte 4 and its on/off switch at byte 28, with unused
// bytes between them. The edge-and-corner item uses the same 32-byte layout, so a change to one
// record reaches both.
INT ApiStatusFoldGet(SettingContext* ctx, DWORD item, void* record, DWORD revision);
INT ApiStatusManualTraySet(SettingContext* ctx, DWORD item, void* record, BYTE* changed,
                           DWORD mode);
INT ApiStatusManualTrayVerify(SettingContext* ctx, DWORD item, void* record, BYTE* changed,
                              DWORD mode);
// Manual-tray orientation, crop marks and creep margins share one 32-byte record with two values,
// at bytes 4 and 8.
INT ApiStatusManualTrayGet(SettingContext* ctx, DWORD item, void* record, DWORD revision);
INT ApiStatusIndexRotationSet(SettingContext* ctx, DWORD item, void* record, BYTE* changed,
                              DWORD mode);
INT ApiStatusIndexRotationVerify(SettingContext* ctx, DWORD item, void* record, BYTE* changed,
                                 DWORD mode);
INT ApiStatusIndexRotationGet(SettingContext* ctx, DWORD item, void* record, DWORD revision);
// Back and reverse covers share one record layout, holding the mode, the tray and the outside
// value at bytes 4, 8 and 12.
INT ApiStatusCoverSet(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
INT ApiStatusCoverVerify(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
INT ApiStatusCoverGet(SettingContext* ctx, DWORD item, void* record, DWORD revision);
INT ApiStatusEdgeCornerSet(SettingContext* ctx, DWORD item, void* record, BYTE* changed,
                           DWORD mode);
INT ApiStatusEdgeCornerVerify(SettingContext* ctx, DWORD item, void* record, BYTE* changed,
                              DWORD mode);
INT ApiStatusEdgeCornerGet(SettingContext* ctx, DWORD item, void* record, DWORD revision);
INT ApiStatusMarginOverlapSet(SettingContext* ctx, DWORD item, void* record, BYTE* changed,
                              DWORD mode);
INT ApiStatusMarginOverlapVerify(SettingContext* ctx, DWORD item, void* record, BYTE* changed,
                                 DWORD mode);
INT ApiStatusMarginOverlapGet(SettingContext* ctx, DWORD item, void* record, DWORD revision);
INT ApiStatusCropsSet(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
INT ApiStatusCropsVerify(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
INT ApiStatusCropsGet(SettingContext* ctx, DWORD item, void* record, DWORD revision);
INT ApiStatusCreepMarginSet(SettingContext* ctx, DWORD item, void* record, BYTE* changed,
                            DWORD mode);
INT ApiStatusCreepMarginVerify(SettingContext* ctx, DWORD item, void* record, BYTE* changed,
                               DWORD mode);
INT ApiStatusCreepMarginGet(SettingContext* ctx, DWORD item, void* record, DWORD revision);
// Unlike the fold item, this record has no separate switch: a foldType of 255 means folding off.
// Punch and corner are bits of one field, so flags 3 stands for both.
INT ApiStatusFoldingSet(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
INT ApiStatusFoldingVerify(SettingContext* ctx, DWORD item, void* record, BYTE* changed,
                           DWORD mode);
INT ApiStatusFoldingGet(SettingContext* ctx, DWORD item, void* record, DWORD revision);

// --- Header and footer print, chapters (items 47, 67) --------------------------------------
INT ApiStatusHeaderFooterSet(SettingContext* ctx, DWORD item, void* record, BYTE* changed,
                             DWORD mode);
// Meant for the record the setter has just taken: it compares only what that setter would have
// written, so parts that are off are checked by their switch alone.
INT ApiStatusHeaderFooterVerify(SettingContext* ctx, DWORD item, void* record, BYTE* changed,
                                DWORD mode);
// A null record makes this answer the size alone, so a program can ask how large a buffer to
// bring: 104 bytes without the order field, 108 with it.
INT ApiStatusHeaderFooterGet(SettingContext* ctx, DWORD item, void* record, DWORD revision);
// One record carries four requests, chosen by its operation field: 0 sets only the switch, 1 adds
// a chapter, 2 deletes the one at index, 3 deletes them all.
INT ApiStatusChapterSet(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
INT ApiStatusChapterVerify(SettingContext* ctx, DWORD item, void* record, BYTE* changed,
                           DWORD mode);
// The record is input as well as output: index must be filled in before the call. Index 0 asks
// only for the switch and the count, and a number from 1 up also reads that chapter.
INT ApiStatusChapterGet(SettingContext* ctx, DWORD item, void* record, DWORD revision);

// --- Presets and driver functions (items 50, 56) -------------------------------------------
INT ApiStatusPresetSet(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
INT ApiStatusPresetVerify(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
// In the record, presetNumber counts from 1 and 0 stands for the selected preset. The name field
// is 37 bytes wide with its NUL, so a name has room for 36 bytes.
INT ApiStatusPresetGet(SettingContext* ctx, DWORD item, void* record, DWORD revision);
INT ApiStatusDriverFunctionSet(SettingContext* ctx, DWORD item, void* record, BYTE* changed,
                               DWORD mode);
INT ApiStatusDriverFunctionVerify(SettingContext* ctx, DWORD item, void* record, BYTE* changed,
                                  DWORD mode);
// For function code 0 the record holds a version text of 32 bytes from byte 8, which ends at byte
// 40 where the text field starts. It therefore covers number at 24 and second at 28, and neither
// may be read as an integer then.
INT ApiStatusDriverFunctionGet(SettingContext* ctx, DWORD item, void* record, DWORD revision);

// --- Anti-copy pattern (item 55) -------------------------------------------------------------
INT ApiStatusCopyProtectSet(SettingContext* ctx, DWORD item, void* record, BYTE* changed,
                            DWORD mode);
INT ApiStatusCopyProtectVerify(SettingContext* ctx, DWORD item, void* record, BYTE* changed,
                               DWORD mode);
// The record's texts are packed without alignment: the 65-byte pattern text starts at 24, the font
// name follows at 89, and three unused bytes bring fontPoint to 124.
INT ApiStatusCopyProtectGet(SettingContext* ctx, DWORD item, void* record, DWORD revision);

// --- User authentication (items 54, 59, 60) --------------------------------------------------
INT ApiStatusAuthModeGet(SettingContext* ctx, DWORD item, void* record, DWORD revision);
INT ApiStatusUserAuthSet(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
// The mode field of this record is filled for the getter only. User name and password are each 257
// bytes wide, which leaves 256 for the text and one for the NUL.
INT ApiStatusUserAuthGet(SettingContext* ctx, DWORD item, void* record, DWORD revision);
INT ApiStatusNetworkKeySet(SettingContext* ctx, DWORD item, void* record, BYTE* changed,
                           DWORD mode);
INT ApiStatusNetworkKeyVerify(SettingContext* ctx, DWORD item, void* record, BYTE* changed,
                              DWORD mode);
// The key field is 33 bytes wide including its NUL, so it has room for a key of 32 bytes.
INT ApiStatusNetworkKeyGet(SettingContext* ctx, DWORD item, void* record, DWORD revision);

// --- Tray information (item 63) --------------------------------------------------------------
INT ApiStatusTrayInfoGet(SettingContext* ctx, DWORD item, void* record, DWORD revision);
