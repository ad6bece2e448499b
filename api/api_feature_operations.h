// The window-free operations of the colour-matching profiles and the chapter
// list that the settings interface's status and caps handlers run, by
// operation number.
#pragma once

#include "modules/chapter_list.h"
#include "settings/setting_context.h"

enum ApiFeatureOperation : INT {
    kApiOpProfileCount = 0,
    kApiOpSelectProfile = 1,
    kApiOpAddChapter = 2,
    kApiOpDeleteChapter = 3,
    kApiOpDeleteAllChapters = 4,
    kApiOpReadChapter = 5,
    kApiOpCompareChapters = 6,
};

// Inputs and outputs of one operation (which fields each uses is the
// operation's own).
struct ApiFeatureArgs {
    LONG index;            // 1, 3, 5: the profile or chapter index
    LONG firstPage;        // 2: the pages of the chapter to add
    LONG lastPage;         // 2: 0 or equal to firstPage for a single page
    WCHAR* text;           // 1: the profile name, textChars characters
    INT textChars;         //
    const ChapterEntry* a; // 6: the two lists compared
    const ChapterEntry* b; //
    LONG answer;           // 0: the count; 2, 3, 4: the list routine's answer; 6: 1 differ
    LONG page;             // 5: the chapter's stored keys
    LONG kind;             //
    LONG tray;             //
    LONG print;            //
    LONG last;             // 5: its last page
};

// 1 when the operation ran (results in args), 0 for any other number.
INT ApiRunFeatureOperation(SettingContext* ctx, INT operation, ApiFeatureArgs* args);
