// Item commands whose text the driver computes itself: the job's date and
// time, margins in device dots, the printer and driver names, paths on the
// printing machine, the chapter plan of a document and the localised
// page-number styles.  The static item table gives each such item its
// special job-command kind (1 to 13).
#pragma once

#include "graphics/gr_job_text.h"
#include "graphics/gr_module_services.h"
#include "settings/item_ids.h"

// Special job-command kinds.
enum : DWORD {
    kGrSpecialDateTime = 1,
    kGrSpecialScaledMargin = 2,
    kGrSpecialNames = 3,
    kGrSpecialIniPath = 5,
    kGrSpecialLogFileName = 6,
    kGrSpecialDriverFileName = 7,
    kGrSpecialShiftX = 9,
    kGrSpecialShiftY = 10,
    kGrSpecialChapters = 11,
    kGrSpecialDriverDirectory = 12,
    kGrSpecialPageForm = 13,
};

// One entry of the escape-string table: the option value of zdmHFPageForm
// it stands for, the id of its localised string, and its text (526 bytes).
struct GrEscapeStringRecord {
    WORD key;
    WORD stringId;
    WCHAR text[261];
};
static_assert(sizeof(GrEscapeStringRecord) == 526);

// The table's keys and string ids, ended by a zero key.
extern const GrEscapeStringRecord kGrEscapeStrings[4];

// 1 when the item's kind is a special one (its text, possibly none, is
// written); 0 otherwise.
LONG GrFormatSpecialItem(SettingContext* ctx, const ItemRecord* record, LONG_PTR option,
                         DscNodeView node, GrTextCursor& cursor);

void GrFormatDateLine(SettingContext* ctx, DscNodeView node, GrTextCursor& cursor);
// "YYYY/MM/DD" (date) or "hh:mm:ss" in double quotes into out (24 bytes).
void GrFormatDateTime(const ENG_TIME_FIELDS& time, BOOL date, char* out);
void GrFormatDriverNameLine(SettingContext* ctx, DscNodeView node, GrTextCursor& cursor);
void GrFormatResolutionScaledValue(SettingContext* ctx, DWORD kind, LONG_PTR option,
                                   DscNodeView node, GrTextCursor& cursor);
// 1 when the item's stored value is one of count values.
BOOL GrIsItemValueInSet(SettingContext* ctx, SettingItem item, const LONG* values, DWORD count);
void GrFormatDriverIniPath(SettingContext* ctx, DscNodeView node, GrTextCursor& cursor);
void GrFormatLogFileName(SettingContext* ctx, DscNodeView node, GrTextCursor& cursor);
void GrFormatDriverFileName(SettingContext* ctx, DscNodeView node, GrTextCursor& cursor);
void GrFormatDriverDirectory(SettingContext* ctx, DscNodeView node, GrTextCursor& cursor);
void GrFormatEscapeStringValue(SettingContext* ctx, LONG_PTR option, DscNodeView node,
                               GrTextCursor& cursor);
void GrFormatChapterLines(SettingContext* ctx, LONG_PTR option, DscNodeView node,
                          GrTextCursor& cursor);
// The command text of a chapter tray (wdmChapterTray's node), or null.
const char* GrGetChapterTrayCommand(SettingContext* ctx, LONG tray);
// base followed by the decimal number into out (32 bytes).
char* GrFormatNumberedKey(char* out, const char* base, LONG number);
// UTF-16 text in the system code page into size bytes, made safe; an empty
// source gives an empty text.
char* GrCopyWideText(char* out, std::size_t size, const WCHAR* text);
// The same between double quotes (size must leave room for them); an empty
// source gives an empty text without quotes.
char* GrCopyQuotedWideText(char* out, std::size_t size, const WCHAR* text);

// Where the chapter lines read the chapter plan (tests replace it; null:
// the covers-and-chapters module).
using GrChapterEntryReader = const ChapterEntry* (*)(SettingContext* ctx, INT index);
void GrSetChapterEntryReader(GrChapterEntryReader reader);
