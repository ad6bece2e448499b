// The description's answers an item's option value asks for, as the
// description installs them.
#include "settings/value_list_queries.h"

namespace {

StgValueListQueries installedQueries{};

} // namespace

void StgInstallValueListQueries(const StgValueListQueries& queries) {
    installedQueries = queries;
}

BOOL StgPrintedSheetTurned(SettingContext* ctx) {
    return installedQueries.printedSheetTurned != nullptr ? installedQueries.printedSheetTurned(ctx)
                                                          : FALSE;
}

BOOL StgOffersSecondList(SettingContext* ctx, const ItemRecord* record, const ValueMapEntry* first,
                         const ValueMapEntry* second) {
    return installedQueries.offersSecondList != nullptr
               ? installedQueries.offersSecondList(ctx, record, first, second)
               : TRUE;
}
