// Tray predicates of the built-in conditions.
#include "description/cond_tray_predicates.h"

#include "description/cond_orientation.h"
#include "description/cond_tray.h"
#include "description/node_queries.h"
#include "settings/item_access.h"
#include "settings/paper_rules.h"
#include "settings/predicate_queries.h"
#include "settings/predicates_paper.h"
#include "settings/vocab_tables.h"

namespace {

constexpr INT kNotLoaded = -1;

// Calls the visitor with the paper and tray orientation loaded in every bin
// of the model's tray list until it answers true.
template <typename Visit> bool AnyLoadedTray(SettingContext* ctx, Visit visit) {
    const DWORD model = static_cast<DWORD>(StgGetItem(ctx, kMachineIdItem));
    const WORD* bin = StgGetModelTrayList(model);
    for (; bin != nullptr && *bin != 0; ++bin) {
        INT paper = kNotLoaded;
        INT orientation = kNotLoaded;
        DscGetTrayLoadedPaper(ctx, *bin, &paper, &orientation);
        if (paper != kNotLoaded && visit(static_cast<DWORD>(paper) & 0xFFFFu, orientation)) {
            return true;
        }
    }
    return false;
}

// Where a manual bin counts: the tray item and the item that switches its
// use on (0 = always in use).
struct TrayPlace {
    SettingItem tray;
    std::optional<SettingItem> inUse;
};
constexpr TrayPlace kTrayPlaces[] = {
    {SettingItem::dmDefaultSource, std::nullopt},
    {SettingItem::zdmCoverInputTray, SettingItem::zdmFuncSelectCover},
    {SettingItem::zdmMPInputTray, SettingItem::zdmFuncSelectMark},
    {SettingItem::zdmBackCoverInputTray, SettingItem::zdmFuncSelectBack},
    {SettingItem::zdmReverseCoverInputTray, SettingItem::zdmFuncSelectReverseCover},
    {SettingItem::wdmChapterTray, SettingItem::zdmFuncSelectChapter},
    {SettingItem::wdmChapterUseTray1, SettingItem::zdmFuncSelectChapter},
    {SettingItem::wdmChapterUseTray2, SettingItem::zdmFuncSelectChapter},
    {SettingItem::wdmChapterUseTray3, SettingItem::zdmFuncSelectChapter},
    {SettingItem::wdmChapterUseTray4, SettingItem::zdmFuncSelectChapter},
    {SettingItem::wdmChapterUseTray5, SettingItem::zdmFuncSelectChapter},
    {SettingItem::wdmChapterUseTray6, SettingItem::zdmFuncSelectChapter},
    {SettingItem::wdmChapterUseTray7, SettingItem::zdmFuncSelectChapter},
};

} // namespace

BOOL DscIsPaperInAnyTray(SettingContext* ctx, DWORD paper, INT orientation) {
    return AnyLoadedTray(ctx, [&](DWORD loaded, INT loadedOrientation) {
        return loaded == (paper & 0xFFFFu) && loadedOrientation == orientation;
    });
}

BOOL DscIsGroupInAnyTray(SettingContext* ctx, DWORD group, INT orientation) {
    return AnyLoadedTray(ctx, [&](DWORD loaded, INT loadedOrientation) {
        return loadedOrientation == orientation && StgGetPaperGroup(ctx, loaded) == (group & 0xFFu);
    });
}

BOOL DscNoManualTraySelected(SettingContext* ctx) {
    for (const TrayPlace& place : kTrayPlaces) {
        if (StgGetItem(ctx, place.tray) == kManualBin &&
            (!place.inUse || StgGetItem(ctx, *place.inUse) == 1)) {
            return FALSE;
        }
    }
    return TRUE;
}

BOOL DscEvalPaperGroupTrayCondition(SettingContext* ctx, INT orientation) {
    if (!DscNoManualTraySelected(ctx)) {
        return FALSE;
    }
    const DWORD paper = StgGetEffectivePaper(ctx);
    const INT sheet = DscCondPrintPaperOrient(ctx);
    switch (StgGetPaperGroup(ctx, paper)) {
    case 1:
        return orientation == sheet ? DscIsPaperInAnyTray(ctx, paper, 0) : FALSE;
    case 2:
        return orientation == sheet ? DscIsPaperInAnyTray(ctx, paper, 0)
                                    : DscIsGroupInAnyTray(ctx, 1, 0);
    case 3:
        return DscIsGroupInAnyTray(ctx, 1, 0) || DscIsGroupInAnyTray(ctx, 2, 0) ? TRUE : FALSE;
    default:
        return FALSE;
    }
}
