// What a printer takes from its model's data at set-up beside the printer
// information: the chapter limits of its model and the default stamps of
// every language the model ini carries.
#pragma once

#include "settings/setting_context.h"

// Largest chapter list a model may ask for (the page list of one request
// holds 511 pages) and largest number of chapter trays (the use-tray items).
constexpr UINT kInstChapterMaxLimit = 511;
constexpr UINT kInstChapterTrayMaxLimit = 8;

// "ChapterMax" and "ChapterTrayMax" of the model's section of the model ini
// (the section named by the model key of the driver), bounded by the limits
// above, become items 994 and 995 of the context and the keys of the same
// names in the printer's section of the driver ini.  A key the model does
// not give leaves the printer's value as it is.  1 when the model gives
// either key, else 0.
BOOL InstApplyChapterLimits(SettingContext* ctx);

// The stored lists of every language whose section of the model ini lists
// stamps ("StampCount" above 0), other than the context's own language, are
// repaired as a set-up in that language repairs them: a missing or broken
// list is filled from the model's defaults, a complete one is kept.  A
// language whose stamp texts the machine's ANSI code page cannot hold (the
// stored lists and the stamp items are kept in it) gets the model's English
// stamps in an empty list instead.  The context's language is the same
// afterwards.  The number of languages repaired.
INT InstRepairListsOfOtherLanguages(SettingContext* ctx);
