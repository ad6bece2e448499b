// Feature-module services the graphics library calls (window-free ones).
#pragma once

#include "settings/fm_services.h"
#include "settings/setting_context.h"

// One entry of the chapter list: 38 bytes.
#pragma pack(push, 1)
struct ChapterEntry {
    WORD page;
    WORD tray;
    BYTE kind;
    BYTE print;
    WCHAR pageRange[16];
};
#pragma pack(pop)
static_assert(sizeof(ChapterEntry) == 38);

// Entry index of the chapter list, or null when index >= wdmChapterNum.
const ChapterEntry* FmGetChapterEntry(SettingContext* ctx, INT index);
// Keeps the file-name offset of the last chosen path and returns it.
INT FmSetChosenFileNameOffset(INT offset);
