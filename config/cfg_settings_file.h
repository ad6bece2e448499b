// Settings files: ANSI ini files that hold setting items by name, one key
// per item in one section after four header keys (build version, machine,
// language, operating-system kind).  The same format serves the saved
// settings files (".zst"), the preset and quality files and their work
// copies ("zsd", "zsq", "zsr"), the default settings file of the model ini,
// the device cache ini, the stored-list entries of the driver ini and the
// text export "KVSETEXP.txt".
//
// A transfer moves the items its mode selects between a context's settings
// block and one section; the load and save procedures wrap it under the
// global settings mutex and keep the context consistent around it.
//
// No password or secret item is ever written to a settings file (the job
// and stored passwords, the two saved-print passwords and the
// authentication password and key items), whatever the mode.
#pragma once

#include "settings/item_ids.h"
#include "settings/setting_context.h"

#include <string>
#include <vector>

// --- Mode word of a transfer ---------------------------------------------------
constexpr DWORD kCfgSfRead = 0x1;
constexpr DWORD kCfgSfWrite = 0x2;
constexpr DWORD kCfgSfPreset = 0x4;             // preset-marked items (reads; writes with 0x20000)
constexpr DWORD kCfgSfDefaults = 0x8;           // language-code section, no header, no items 1-5
constexpr DWORD kCfgSfQuality = 0x10;           // quality-marked items
constexpr DWORD kCfgSfStamp = 0x20;             // stamp-marked items, "ZstVersion" only
constexpr DWORD kCfgSfFreeSize = 0x80;          // custom-size items 915-919, "ZstVersion" only
constexpr DWORD kCfgSfDeviceItems = 0x100;      // the stored device items of all records
constexpr DWORD kCfgSfSourceFreeSize = 0x200;   // source custom-size items 920-924, no header
constexpr DWORD kCfgSfZsdSection = 0x800;       // section "ZELPZsdSection", preset items
constexpr DWORD kCfgSfArea3 = 0x1000;           // only items of storage area 3
constexpr DWORD kCfgSfLanguageSection = 0x2000; // read: language code, no header check
constexpr DWORD kCfgSfNoWarning = 0x8000;       // refuse a foreign header silently
constexpr DWORD kCfgSfSaveToLanguage = 0x10000; // save into the language-code section
constexpr DWORD kCfgSfPresetOnly = 0x20000;     // with 0x4: writes restricted too

// The modes the stored lists load and save their files with (the load adds
// 0x1, the save 0x2).
constexpr DWORD kCfgSfPresetFile = kCfgSfPreset;                               // 0x4
constexpr DWORD kCfgSfPresetFileQuiet = kCfgSfPreset | kCfgSfNoWarning;        // 0x8004
constexpr DWORD kCfgSfPresetExport = kCfgSfPreset | kCfgSfPresetOnly;          // 0x20004
constexpr DWORD kCfgSfQualityFile = kCfgSfQuality;                             // 0x10
constexpr DWORD kCfgSfUserQuality = kCfgSfQuality | kCfgSfArea3;               // 0x1010
constexpr DWORD kCfgSfQualityWorkCopy = kCfgSfQuality | kCfgSfLanguageSection; // 0x2010
constexpr DWORD kCfgSfStampEntry = kCfgSfStamp;                                // 0x20
constexpr DWORD kCfgSfFreeSizeEntry = kCfgSfFreeSize;                          // 0x80
constexpr DWORD kCfgSfSourceFreeSizeEntry = kCfgSfSourceFreeSize;              // 0x200

// Status of the last transfer (StgGetFileLoadStatus); any other value is
// the system error code of a failed rewrite.
constexpr INT kCfgSfApplied = 0;
constexpr INT kCfgSfHeaderRefused = 1; // nothing applied
constexpr INT kCfgSfUnreadable = 2;
constexpr INT kCfgSfLockRefused = 3; // a locked item differs; nothing applied

// Header keys and fixed section names.
inline constexpr const WCHAR* kCfgZstVersionKey = u"ZstVersion";
inline constexpr const WCHAR* kCfgZstMachineKey = u"ZstMachine";
inline constexpr const WCHAR* kCfgZstLanguageKey = u"ZstLanguage";
inline constexpr const WCHAR* kCfgZstOsKindKey = u"ZstOSKind";
inline constexpr const WCHAR* kCfgZsdSection = u"ZELPZsdSection";
inline constexpr const WCHAR* kCfgPrnSection = u"ZELPPrnSection";
inline constexpr const WCHAR* kCfgSettingsExportFile = u"KVSETEXP.txt";

// --- Load and save (under the global settings mutex) ---------------------------
// What a load did.  The context's file status (StgGetFileLoadStatus) keeps
// its own numbers for outside readers: "applied" (kCfgSfApplied) for both
// kApplied and kPartlyApplied, and 1, 2, 3 for the three refusals.
enum class CfgLoadResult {
    kApplied,       // every key a file of this kind carries was there (an empty
                    // text leaves its item as it was, as always)
    kPartlyApplied, // the file lacks keys a file of its kind carries (cut short,
                    // or of an older kind): those items kept their values, the
                    // items read stay applied
    kHeaderRefused, // the header does not fit: nothing of the section applied
                    // (a quality file was rebuilt from the driver's copy)
    kUnreadable,    // the file could not be read: nothing applied
    kLockRefused,   // a locked item differs or is missing: nothing applied
    kNotRun,        // no context, settings or path: nothing touched
};

// True when the file's section reached the context, whole or in part.
constexpr bool CfgLoadApplied(CfgLoadResult r) {
    return r == CfgLoadResult::kApplied || r == CfgLoadResult::kPartlyApplied;
}

// True when the file was refused: its header, an unreadable file or a lock.
constexpr bool CfgLoadRefused(CfgLoadResult r) {
    return r == CfgLoadResult::kHeaderRefused || r == CfgLoadResult::kUnreadable ||
           r == CfgLoadResult::kLockRefused;
}

[[nodiscard]] CfgLoadResult CfgLoadSettingsFile(HANDLE printer, const WCHAR* path, DWORD mode,
                                                SettingContext* ctx);
// 1 when the section and the device items were written; a failed save
// leaves the old file as it was.
BOOL CfgSaveSettingsFile(HANDLE printer, const WCHAR* path, DWORD mode, SettingContext* ctx);
BOOL CfgSaveSettingsFileCore(HANDLE printer, const WCHAR* path, DWORD mode, SettingContext* ctx);

// --- Transfer engine --------------------------------------------------------------
// 1 transferred (or header not accepted: status 1), 0 failed; sets the status.
// A read that is given lackingKeys counts there the keys a file of this
// kind carries (a save of the same mode writes them) that the section lacks.
BOOL CfgTransferSettingsFile(HANDLE printer, const WCHAR* path, DWORD mode, SettingContext* ctx,
                             DWORD* lackingKeys = nullptr);
// The device-item pass of the load and save (ids first to last, always
// 10001 and 10434): 1, or 0 when an item failed or the path is not absolute.
BOOL CfgTransferDeviceItems(const WCHAR* path, DWORD mode, SettingContext* ctx, WORD first,
                            WORD last);
// 1 accepted (or nothing to check), 0 refused.  body: the section body of
// the file's image, or null to read the file; buffer: the write buffer of a
// write (the header keys are added to it), or null.
BOOL CfgCheckSettingsFileHeader(const WCHAR* path, const WCHAR* section, DWORD mode, BOOL warn,
                                SettingContext* ctx, const char* body, char* buffer,
                                DWORD* bufferLength, BOOL sameSeries);
// Writes "ZstVersion" (and with versionOnly 0 the other three keys) into the
// buffer, or straight into the file when the buffer is null.
BOOL CfgWriteSettingsFileHeader(const WCHAR* path, char* buffer, SettingContext* ctx,
                                const WCHAR* section, DWORD* bufferLength, BOOL versionOnly);
BOOL CfgIsSameVersionSeries(WORD first, WORD second);

// A section of a settings file and its header as the file holds it:
// "ZstVersion 322, ZstMachine 186, ZstLanguage 1" ("(none)" for a key the
// section lacks).
struct CfgSectionStamp {
    std::u16string section;
    std::u16string header;
};
// What a file holds where this driver looks for its section: that section
// when the file has it (*own true); else each section that carries a
// header key (another driver's), or every section when none does.
std::vector<CfgSectionStamp> CfgSettingsFileStamps(const WCHAR* path, const WCHAR* section,
                                                   bool* own);
// The header this driver reads: "ZstVersion 300-399, ZstMachine 186,
// ZstLanguage 1" (one version only where the series is not enough).
std::u16string CfgWantedStamp(SettingContext* ctx, BOOL sameSeries);
// 1 allowed, 0 refused (a locked item differs or is missing in the file).
BOOL CfgCheckLockedItems(SettingContext* ctx, const WCHAR* path, const WCHAR* section, DWORD mode);
BOOL CfgIsLockedItemKept(SettingContext* ctx, const WCHAR* path, const WCHAR* section,
                         const WCHAR* itemName, SettingItem item);

// Item-id predicates of the selection: 1 admitted, 0 excluded (id 0 never
// takes part).
BOOL CfgIsNotDevmodeHeaderItem(DWORD id);
BOOL CfgIsPlainLoadItem(DWORD id);
BOOL CfgIsNotAuthenticationItem(DWORD id);
BOOL CfgIsNotNotifySupportItem(DWORD id);
BOOL CfgIsNotNotifyItem(DWORD id);
BOOL CfgIsNotLockInfoItem(DWORD id);
BOOL CfgIsPlainSaveItem(DWORD id);
BOOL CfgIsLockDeviceItem(DWORD id);
// 0 for the password items that no settings file ever carries.
BOOL CfgIsNotSecretItem(DWORD id);

// What a transfer did item by item, for a caller that reports it: each
// selected item read, not read (key missing or empty), or refused because
// its number does not fit the item; and the locked item that refused a
// file.  Set per thread; null stops it.
constexpr INT kCfgItemMissing = 0;
constexpr INT kCfgItemRead = 1;
constexpr INT kCfgItemOutOfRange = 2;
constexpr INT kCfgItemLocked = 3;
using CfgTransferObserver = void (*)(void* user, const WCHAR* section, const ItemRecord* record,
                                     INT outcome);
void CfgSetTransferObserver(CfgTransferObserver observer, void* user);

// --- Paths ---------------------------------------------------------------------------
// Expands "%windir%", "%sysdir%", "..\", ".\" and bare names in place
// (mode 0: system paths; mode 1: settings files of the batch lists).  1, or
// 0 when the name is too long or the result is empty.
BOOL CfgExpandPathPrefixesByMode(WCHAR* path, DWORD capacity, INT mode, SettingContext* ctx);
BOOL CfgExpandPathPrefixes(WCHAR* path, DWORD capacity, SettingContext* ctx);
// Mode 1, then 1 only when the leaf has a base name and a 1-3 character
// extension.
BOOL CfgExpandSettingsFilePath(WCHAR* path, DWORD capacity, SettingContext* ctx);
BOOL CfgHasValidExtension(const WCHAR* path);
WCHAR* CfgMakeAbsoluteInDriverDir(WCHAR* path, DWORD capacity, SettingContext* ctx);
BOOL CfgMakeZsrPath(WCHAR* output, const WCHAR* name, DWORD capacity, SettingContext* ctx);
BOOL CfgMakeZsdPath(WCHAR* output, const WCHAR* name, DWORD capacity);
// flags: 0x4 "zsd", 0x10 "zsq", otherwise the extension is kept.
BOOL CfgMakeDriverDirCopyPath(WCHAR* output, const WCHAR* name, DWORD capacity, DWORD flags,
                              SettingContext* ctx);
BOOL CfgMakeDriverDirQualityPath(WCHAR* output, const WCHAR* name, DWORD capacity,
                                 SettingContext* ctx);
BOOL CfgIsIniFlagSet(const WCHAR* iniPath, const WCHAR* section, const WCHAR* key);

// --- Rules and list admission of listed files ---------------------------------------
BOOL CfgIsFileEnabledForDriver(const WCHAR* path, SettingContext* ctx);
BOOL CfgEvalFileConditions(const WCHAR* path, SettingContext* ctx);
// One term of a condition line: the characters consumed; name gets the
// term's name (nameCapacity bytes, cut to fit), negate and isAnd 0 or 1.
DWORD CfgNextConditionToken(const char* text, char* name, DWORD nameCapacity, INT* negate,
                            INT* isAnd);
BOOL CfgIsFileAllowedByStamp(const WCHAR* path, SettingContext* ctx);
BOOL CfgAcceptSettingsFile(const WCHAR* path, SettingContext* ctx);
// Admission flag: a file disabled for the driver is not added.
constexpr DWORD kCfgAdmitTested = 0x40;
BOOL CfgAddPresetFileIfApplicable(const WCHAR* driverIni, const WCHAR* path, const WCHAR* name,
                                  const WCHAR* comment, DWORD flags, SettingContext* ctx);
BOOL CfgAddQualityFile(const WCHAR* driverIni, const WCHAR* path, const WCHAR* name, INT position,
                       SettingContext* ctx);
BOOL CfgAppendQualityFile(SettingContext* ctx, const WCHAR* path, const WCHAR* name);
BOOL CfgReadQualityName(const WCHAR* path, const WCHAR* section, WCHAR* output);
WCHAR* CfgFormatQualityListKey(WCHAR* output, INT index, INT kind);
BOOL CfgResetQualityCount(SettingContext* ctx);
BOOL CfgHasZstVersion(const WCHAR* path, SettingContext* ctx);
// Rebuilds a work copy from a listed file (mode 0x4 preset or 0x10
// quality): rule sections, the group's items and "Readonly"; the context's
// settings are as before.
void CfgImportRuleSettingsFile(const WCHAR* target, const WCHAR* source, DWORD mode,
                               SettingContext* ctx);

// The tray and media names a device-settings text and a default section
// carry after their device items.
inline constexpr SettingItemRun kCfgTrayNameItems{SettingItem::wdmPrintPostTray1Name,
                                                  SettingItem::wdmMedia16NameCharSet};
inline constexpr WORD kCfgFirstTrayNameItem = ItemId(kCfgTrayNameItems.first);
inline constexpr WORD kCfgLastTrayNameItem = ItemId(kCfgTrayNameItems.last);

// --- Device-settings text and range transfer ----------------------------------------
// Items first to last of one section of an ini file, directly by profile
// calls (mode 0x1 read or 0x2 write, with 0x8 items 10001-10003 skipped).
// The font-table items 10004-10009 never change.
void CfgTransferItemRange(const WCHAR* path, DWORD mode, SettingContext* ctx, const WCHAR* section,
                          WCHAR* keyBuffer, WORD first, WORD last);
BOOL CfgTransferDeviceSettingsText(const WCHAR* path, DWORD mode, SettingContext* ctx);
BOOL CfgImportDeviceSettingsText(const WCHAR* path, DWORD mode, SettingContext* ctx);
// With 0x8 the path is "KVSETEXP.txt" of the printer work folder.
BOOL CfgExportDeviceSettingsText(const WCHAR* path, DWORD mode, SettingContext* ctx);
BOOL CfgExportDefaultDeviceSettings(SettingContext* ctx);
BOOL CfgSaveSettingsTextFile(HANDLE printer, const WCHAR* path, DWORD mode, SettingContext* ctx);
BOOL CfgWriteSettingsTextSection(HANDLE printer, const WCHAR* path, DWORD mode,
                                 SettingContext* ctx);
