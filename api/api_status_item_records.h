// The records programs hand the status items of finishing and covers,
// header and footer print, chapters, presets, driver functions, the
// anti-copy pattern, user authentication and tray information.  Offsets
// are byte offsets from the record start; integers are little-endian, texts
// ANSI and NUL-terminated within their width.
#pragma once

#include "api/api_status_records.h"

#include <cstddef>

// --- Finishing and covers ---------------------------------------------------------
// Fold and edge-and-corner items: a value and the on/off switch.
struct SwitchValueStatusRecord {
    DWORD revision;
    DWORD value;
    BYTE unused[20];
    DWORD enabled;
};
static_assert(sizeof(SwitchValueStatusRecord) == 32);
static_assert(offsetof(SwitchValueStatusRecord, enabled) == 28);

// Manual-tray orientation, crop marks and creep margins.
struct PairStatusRecord {
    DWORD revision;
    DWORD value;
    DWORD second;
    BYTE unused[20];
};
static_assert(sizeof(PairStatusRecord) == 32);
static_assert(offsetof(PairStatusRecord, second) == 8);

// Back and reverse covers.
struct CoverStatusRecord {
    DWORD revision;
    DWORD mode;
    DWORD tray;
    DWORD outside;
    BYTE unused[16];
};
static_assert(sizeof(CoverStatusRecord) == 32);
static_assert(offsetof(CoverStatusRecord, outside) == 12);

struct FoldingStatusRecord {
    DWORD revision;
    DWORD foldType; // 255: folding off
    DWORD subType;
    DWORD flags; // bit 0 punch, bit 1 corner
    BYTE unused[16];
};
static_assert(sizeof(FoldingStatusRecord) == 32);
static_assert(offsetof(FoldingStatusRecord, flags) == 12);

// --- Header and footer print, chapters -----------------------------------------------
constexpr DWORD kHeaderFooterFontChars = 32;
constexpr DWORD kHeaderFooterTextChars = 33;
struct HeaderFooterStatusRecord {
    DWORD revision;
    DWORD flags; // bit 0 date, bit 1 page number, bit 2 text
    char fontName[kHeaderFooterFontChars];
    DWORD fontPoint;
    DWORD datePosition;
    DWORD dateForm;
    DWORD pagePosition;
    DWORD pageForm;
    DWORD textPosition;
    DWORD textForm; // 2: the record's own text
    char text[kHeaderFooterTextChars];
    BYTE unused[3];
    DWORD order; // revision 2
};
static_assert(sizeof(HeaderFooterStatusRecord) == 108);
static_assert(offsetof(HeaderFooterStatusRecord, fontName) == 8);
static_assert(offsetof(HeaderFooterStatusRecord, fontPoint) == 40);
static_assert(offsetof(HeaderFooterStatusRecord, datePosition) == 44);
static_assert(offsetof(HeaderFooterStatusRecord, textForm) == 64);
static_assert(offsetof(HeaderFooterStatusRecord, text) == 68);
static_assert(offsetof(HeaderFooterStatusRecord, order) == 104);

struct ChapterStatusRecord {
    DWORD revision;
    DWORD enabled;
    DWORD operation; // 0 switch only, 1 add, 2 delete one, 3 delete all
    DWORD count;
    DWORD index; // from 1
    DWORD page;
    DWORD kind; // 0 sheet from a tray, 1 break, 3 page range
    DWORD tray;
    DWORD print;    // 0 off, 1 on, 2 duplex
    DWORD lastPage; // revision 2
};
static_assert(sizeof(ChapterStatusRecord) == 40);
static_assert(offsetof(ChapterStatusRecord, index) == 16);
static_assert(offsetof(ChapterStatusRecord, print) == 32);
static_assert(offsetof(ChapterStatusRecord, lastPage) == 36);

// --- Presets and driver functions ------------------------------------------------------
constexpr DWORD kPresetNameChars = 37;
constexpr DWORD kPresetCommentChars = 513;
struct PresetStatusRecord {
    DWORD revision;
    BYTE unused1[260];
    char presetName[kPresetNameChars];
    char presetComment[kPresetCommentChars];
    BYTE unused2[2];
    INT presetNumber; // from 1; 0 the selected preset
    BYTE unused3[4];
};
static_assert(sizeof(PresetStatusRecord) == 824);
static_assert(offsetof(PresetStatusRecord, presetName) == 264);
static_assert(offsetof(PresetStatusRecord, presetComment) == 301);
static_assert(offsetof(PresetStatusRecord, presetNumber) == 816);

// The version texts of code 0 share their bytes with number and second.
constexpr DWORD kDriverVersionChars = 32;
constexpr DWORD kDriverFunctionTextChars = 260;
struct DriverFunctionStatusRecord {
    DWORD revision;
    DWORD function;
    BYTE head[16]; // with the next 16 bytes: driverVersion of code 0
    DWORD number;
    DWORD second;
    BYTE unused[8];
    char text[kDriverFunctionTextChars]; // coreVersion of code 0
};
static_assert(sizeof(DriverFunctionStatusRecord) == 300);
static_assert(offsetof(DriverFunctionStatusRecord, head) == 8);
static_assert(offsetof(DriverFunctionStatusRecord, number) == 24);
static_assert(offsetof(DriverFunctionStatusRecord, second) == 28);
static_assert(offsetof(DriverFunctionStatusRecord, text) == 40);
constexpr std::size_t kDriverVersionOffset = 8;

// --- Anti-copy pattern --------------------------------------------------------------------
constexpr DWORD kCopyProtectTextChars = 65;
constexpr DWORD kCopyProtectFontChars = 32;
struct CopyProtectStatusRecord {
    DWORD revision;
    DWORD mode; // 0 off, 1 copy guard, 2 printed pattern, 3 copy guard with text
    DWORD color;
    DWORD density;
    DWORD maskPattern;
    DWORD switchPattern;
    char patternText[kCopyProtectTextChars];
    char fontName[kCopyProtectFontChars];
    BYTE unused1[3];
    DWORD fontPoint;
    DWORD fontStyle;
    DWORD angle;
    DWORD position; // 64: repeated over the page
    DWORD linePitch;
    DWORD reverse;
    DWORD decoration; // 0 none, 3 outline, 255 white background
    BYTE unused2[20];
};
static_assert(sizeof(CopyProtectStatusRecord) == 172);
static_assert(offsetof(CopyProtectStatusRecord, patternText) == 24);
static_assert(offsetof(CopyProtectStatusRecord, fontName) == 89);
static_assert(offsetof(CopyProtectStatusRecord, fontPoint) == 124);
static_assert(offsetof(CopyProtectStatusRecord, position) == 136);
static_assert(offsetof(CopyProtectStatusRecord, decoration) == 148);

// --- User authentication ------------------------------------------------------------------
constexpr DWORD kAuthTextChars = 257;
struct UserAuthStatusRecord {
    DWORD revision;
    DWORD mode; // getter only
    char userName[kAuthTextChars];
    char password[kAuthTextChars];
    BYTE unused[2];
};
static_assert(sizeof(UserAuthStatusRecord) == 524);
static_assert(offsetof(UserAuthStatusRecord, userName) == 8);
static_assert(offsetof(UserAuthStatusRecord, password) == 265);

constexpr DWORD kNetworkKeyChars = 33;
struct NetworkKeyStatusRecord {
    DWORD revision;
    DWORD mode;
    char networkKey[kNetworkKeyChars];
    BYTE unused[3];
};
static_assert(sizeof(NetworkKeyStatusRecord) == 44);
static_assert(offsetof(NetworkKeyStatusRecord, networkKey) == 8);

// --- Tray information --------------------------------------------------------------------
struct TrayInfoStatusRecord {
    DWORD revision;
    DWORD tray; // input: the paper-source code
    DWORD paper;
    DWORD orientation;
    DWORD media;
    DWORD locked;
    DWORD limits1[4]; // longest, shortest length, largest, smallest width
    DWORD limits2[4];
};
static_assert(sizeof(TrayInfoStatusRecord) == 56);
static_assert(offsetof(TrayInfoStatusRecord, paper) == 8);
static_assert(offsetof(TrayInfoStatusRecord, limits1) == 24);
static_assert(offsetof(TrayInfoStatusRecord, limits2) == 40);
