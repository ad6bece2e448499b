// The records programs hand the status items of the custom watermark, the
// job type and job actions, the settings file, the print-quality items and
// the colour adjustments.
// Texts are ANSI (system code page) and end within their width; integers
// are little-endian.
#pragma once

#include "api/api_status_records.h"

#include <cstddef>

// --- Custom watermark (item 16) --------------------------------------------------------
#pragma pack(push, 1)
struct CustomWatermarkStatusRecord {
    DWORD revision;
    DWORD kind;      // 0 none, 1 text, 2 image, 3 overlay, 128 pattern
    DWORD position;  // wdmWmPosi
    DWORD opaque;    // 0 or 1
    DWORD pages;     // 0 or 1
    DWORD fontStyle; // 0 to 3
    DWORD effect;    // 0 to 4
    DWORD color;     // 0 to 7
    DWORD density;   // 0 to 100
    DWORD size;      // points (text, pattern) or percent (image)
    DWORD angle;     // 0 to 359
    char text[33];
    char fontName[32];
    char image[263];
    // From revision 2.
    DWORD linePitch;
    DWORD textPattern;
    DWORD tilePattern;
    DWORD tileColor;
    DWORD tileDensity;
    DWORD tileMask;
    DWORD tileFlags; // bit 0: the tile pattern is rotated
    DWORD secretPattern;
    BYTE reserved[8];
    // From revision 3.
    DWORD twoPlane;
    DWORD printOrder;
};
#pragma pack(pop)
static_assert(sizeof(CustomWatermarkStatusRecord) == 420);
static_assert(offsetof(CustomWatermarkStatusRecord, angle) == 40);
static_assert(offsetof(CustomWatermarkStatusRecord, text) == 44);
static_assert(offsetof(CustomWatermarkStatusRecord, fontName) == 77);
static_assert(offsetof(CustomWatermarkStatusRecord, image) == 109);
static_assert(offsetof(CustomWatermarkStatusRecord, linePitch) == 372);
static_assert(offsetof(CustomWatermarkStatusRecord, tileFlags) == 396);
static_assert(offsetof(CustomWatermarkStatusRecord, secretPattern) == 400);
static_assert(offsetof(CustomWatermarkStatusRecord, twoPlane) == 412);
static_assert(offsetof(CustomWatermarkStatusRecord, printOrder) == 416);

// --- Job type (item 10) and user id (item 26) --------------------------------------------
#pragma pack(push, 1)
struct JobTypeStatusRecord {
    DWORD revision;
    DWORD jobType; // zdmPrnMethod
    DWORD fields;  // which fields the record carries
    char userId[9];
    char jobPassword[5];
    char storedPassword[5];
    char ownerName[17];
    char documentName[17];
    char mergeFileName[65];
    char overlayPath[260];
    // From revision 2.
    char jobPasswordLong[9];
    char storedPasswordLong[9];
    // From revision 3 (written by the getter only).
    char holdDocumentName[17];
    char saveDocumentName[17];
    char savePassword[9];
    char printSaveDocumentName[17];
    char printSavePassword[9];
    BYTE reserved[3];
    DWORD sharedPrinterData;
};
#pragma pack(pop)
static_assert(sizeof(JobTypeStatusRecord) == 484);
static_assert(offsetof(JobTypeStatusRecord, userId) == 12);
static_assert(offsetof(JobTypeStatusRecord, jobPassword) == 21);
static_assert(offsetof(JobTypeStatusRecord, storedPassword) == 26);
static_assert(offsetof(JobTypeStatusRecord, ownerName) == 31);
static_assert(offsetof(JobTypeStatusRecord, documentName) == 48);
static_assert(offsetof(JobTypeStatusRecord, mergeFileName) == 65);
static_assert(offsetof(JobTypeStatusRecord, overlayPath) == 130);
static_assert(offsetof(JobTypeStatusRecord, jobPasswordLong) == 390);
static_assert(offsetof(JobTypeStatusRecord, storedPasswordLong) == 399);
static_assert(offsetof(JobTypeStatusRecord, holdDocumentName) == 408);
static_assert(offsetof(JobTypeStatusRecord, saveDocumentName) == 425);
static_assert(offsetof(JobTypeStatusRecord, savePassword) == 442);
static_assert(offsetof(JobTypeStatusRecord, printSaveDocumentName) == 451);
static_assert(offsetof(JobTypeStatusRecord, printSavePassword) == 468);
static_assert(offsetof(JobTypeStatusRecord, sharedPrinterData) == 480);

// Bits of JobTypeStatusRecord::fields.
constexpr DWORD kJobFieldUserId = 0x1;
constexpr DWORD kJobFieldJobPassword = 0x2;
constexpr DWORD kJobFieldStoredPassword = 0x4;
constexpr DWORD kJobFieldOwnerName = 0x8;
constexpr DWORD kJobFieldDocumentName = 0x10;
constexpr DWORD kJobFieldMergeFile = 0x20;
constexpr DWORD kJobFieldOverlayPath = 0x40;
constexpr DWORD kJobFieldJobPasswordLong = 0x80;
constexpr DWORD kJobFieldStoredPasswordLong = 0x100;
constexpr DWORD kJobFieldHoldDocument = 0x200;
constexpr DWORD kJobFieldSaveDocument = 0x400;
constexpr DWORD kJobFieldSavePassword = 0x800;
constexpr DWORD kJobFieldPrintSaveDocument = 0x1000;
constexpr DWORD kJobFieldPrintSavePassword = 0x2000;
constexpr DWORD kJobFieldSharedData = 0x4000;

#pragma pack(push, 1)
struct UserIdStatusRecord {
    DWORD revision;
    DWORD unused;
    DWORD fields; // bit 0: userId holds the user id
    char userId[9];
    BYTE rest[371];
};
#pragma pack(pop)
static_assert(sizeof(UserIdStatusRecord) == 392);
static_assert(offsetof(UserIdStatusRecord, userId) == 12);

// --- Settings file (item 1) ------------------------------------------------------------
#pragma pack(push, 1)
struct SettingsFileStatusRecord {
    DWORD revision;
    char fileName[260];
    char presetName[37];
    char presetComment[513];
    BYTE reserved[10];
};
#pragma pack(pop)
static_assert(sizeof(SettingsFileStatusRecord) == 824);
static_assert(offsetof(SettingsFileStatusRecord, fileName) == 4);
static_assert(offsetof(SettingsFileStatusRecord, presetName) == 264);
static_assert(offsetof(SettingsFileStatusRecord, presetComment) == 301);
static_assert(offsetof(SettingsFileStatusRecord, reserved) == 814);

// --- Print quality (items 35, 39, 40) and colour adjustments ---------------------------------
struct ColorPlanesStatusRecord {
    DWORD revision;
    DWORD cyan;
    DWORD magenta;
    DWORD yellow;
    DWORD black;
    BYTE unused[12];
};
static_assert(sizeof(ColorPlanesStatusRecord) == 32);
static_assert(offsetof(ColorPlanesStatusRecord, black) == 16);

// Items 39, 40, 41, 42, 46, 267 and 269: the value to set (or the whole
// page's), then the text, line and image variants.
struct AdjustStatusRecord {
    DWORD revision;
    DWORD unused;
    SHORT value;
    SHORT textValue;
    SHORT lineValue;
    SHORT imageValue;
    BYTE rest[16];
};
static_assert(sizeof(AdjustStatusRecord) == 32);
static_assert(offsetof(AdjustStatusRecord, value) == 8);
static_assert(offsetof(AdjustStatusRecord, imageValue) == 14);

// Item 43: red, green and blue of the page, then of text, line art and
// images.
struct ColorBalanceStatusRecord {
    DWORD revision;
    DWORD unused;
    SHORT values[4][3];
};
static_assert(sizeof(ColorBalanceStatusRecord) == 32);
static_assert(offsetof(ColorBalanceStatusRecord, values) == 8);

struct QualityMacroStatusRecord {
    DWORD revision;
    DWORD printMacro;   // zdmPrintMacro
    DWORD balanceMacro; // zdmBalanceMacro
    DWORD userMacro;    // zdmUserPrintMacro
    BYTE unused[12];
    DWORD enabled; // zdmUseUserMacro
};
static_assert(sizeof(QualityMacroStatusRecord) == 32);
static_assert(offsetof(QualityMacroStatusRecord, userMacro) == 12);
static_assert(offsetof(QualityMacroStatusRecord, enabled) == 28);

struct TonerSaveStatusRecord {
    DWORD revision;
    DWORD value; // zdmTonerSave
    BYTE unused[20];
    DWORD enabled; // zdmFuncSelectTonerSave
};
static_assert(sizeof(TonerSaveStatusRecord) == 32);
static_assert(offsetof(TonerSaveStatusRecord, enabled) == 28);
