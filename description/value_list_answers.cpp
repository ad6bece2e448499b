// The description's answers that choose an item's value list
// (settings/value_list_queries.h): whether the printed sheet is turned, and
// whether the item's node offers the second list.  Installed when this unit
// is linked, and again whenever the library is set up or a context opens.
#include "description/cond_orientation.h"
#include "description/desc_image.h"
#include "description/node_queries.h"
#include "description/option_lists.h"
#include "settings/item_record.h"
#include "settings/value_list_queries.h"

namespace {

bool Holds(const ValueMapEntry* list, WORD option) {
    for (; list->option != 0; ++list) {
        if (list->option == option) {
            return true;
        }
    }
    return false;
}

// A description that gives the layouts only their first options (a sample
// that draws no turned pictures) offers them in both orientations: its
// values are read through the first list then, so that a turned sheet
// neither refuses them nor resets them.
BOOL OffersSecondList(SettingContext* ctx, const ItemRecord* record, const ValueMapEntry* first,
                      const ValueMapEntry* second) {
    const ItemNode* node = DscFindEffectiveItemNode(ctx, static_cast<DWORD>(record->id));
    if (node == nullptr) {
        return TRUE;
    }
    for (DscOptionView o = DscNodeView{reinterpret_cast<const BYTE*>(node)}.options(); o;
         o = o.next()) {
        const auto value = static_cast<WORD>(o.value());
        if (Holds(second, value) && !Holds(first, value)) {
            return TRUE;
        }
    }
    return FALSE;
}

BOOL PrintedSheetTurned(SettingContext* ctx) {
    return DscCondPrintPaperOrient(ctx) == 1 ? TRUE : FALSE;
}

[[maybe_unused]] const bool kAnswersInstalled = [] {
    DscInstallValueListQueries();
    return true;
}();

} // namespace

void DscInstallValueListQueries() {
    StgInstallValueListQueries({PrintedSheetTurned, OffersSecondList});
}
