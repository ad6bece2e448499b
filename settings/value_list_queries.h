// What an item's option value asks of the description to choose between
// the item's two value lists: the layout items keep a second list for a
// turned page (items 92 and 94 in landscape) or a turned printed sheet
// (items 120 and 121), taken only when the item's node offers an option of
// it that the first list lacks.  The description (description/option_lists.h)
// installs its answers when it is linked, and again at the library's set-up
// and each opening of a context (context/context_open.h, StgConnectUnits).
// Until then the sheet is not turned and a second list is taken whole.
#pragma once

#include "platform/kernel/types.h"

struct SettingContext;
struct ItemRecord;
struct ValueMapEntry;

// 1 when the item's node offers an option of the second list that the first
// does not hold, or when the item has no node.
using StgSecondListOffered = BOOL (*)(SettingContext* ctx, const ItemRecord* record,
                                      const ValueMapEntry* first, const ValueMapEntry* second);

struct StgValueListQueries {
    // 1 when the printed sheet is turned against the paper.
    BOOL (*printedSheetTurned)(SettingContext* ctx);
    StgSecondListOffered offersSecondList;
};
void StgInstallValueListQueries(const StgValueListQueries& queries);

BOOL StgPrintedSheetTurned(SettingContext* ctx);
BOOL StgOffersSecondList(SettingContext* ctx, const ItemRecord* record, const ValueMapEntry* first,
                         const ValueMapEntry* second);
