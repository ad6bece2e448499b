// The handlers of each status item, joined into the status item table the
// first time the table is read.
#pragma once

#include "api/api_item_tables.h"

#include <span>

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
INT ApiVerifyJobType(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
INT ApiGetJobType(SettingContext* ctx, DWORD item, void* record, DWORD revision);
INT ApiSetUserId(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
INT ApiGetUserId(SettingContext* ctx, DWORD item, void* record, DWORD revision);
INT ApiSetJobAction(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
INT ApiVerifyJobAction(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
INT ApiGetJobAction(SettingContext* ctx, DWORD item, void* record, DWORD revision);

// --- Settings file -------------------------------------------------------------------
INT ApiSetSettingsFile(SettingContext* ctx, DWORD item, void* record, BYTE* changed, DWORD mode);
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
