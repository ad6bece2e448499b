// The built-in condition dispatcher and the road an evaluation runs on.
#include "description/condition_dispatch.h"

#include "description/cond_finisher.h"
#include "description/cond_orientation.h"
#include "description/cond_paper_resolution.h"
#include "description/cond_tray.h"
#include "description/cond_tray_predicates.h"
#include "settings/item_access.h"
#include "settings/library_memory.h"
#include "settings/paper_rules.h"
#include "settings/predicates_lock.h"
#include "settings/predicates_paper.h"

#include <cstring>

namespace {

// ---------------------------------------------------------------------------
// Roads

struct Road {
    SettingContext* ctx;
    BOOL changesSettings;
};
thread_local Road tRoad{nullptr, FALSE};

// ---------------------------------------------------------------------------
// What a read-only evaluation of a condition that writes must put back: the
// whole settings block, the change mark of every item, the dirty flag and
// the change word.

struct SettingsSnapshot {
    SettingsBlock block;
    INT settingsDirty;
    DWORD pendingChanges;
    WORD itemCount;
    BYTE marks[1]; // itemCount change marks follow
};

SettingsSnapshot* TakeSnapshot(SettingContext* ctx) {
    const WORD count = ctx->items.first != nullptr ? ctx->items.count : 0;
    auto* snapshot =
        static_cast<SettingsSnapshot*>(DscAllocZeroed(sizeof(SettingsSnapshot) + count));
    if (snapshot == nullptr) {
        return nullptr;
    }
    std::memcpy(&snapshot->block, ctx->settings, sizeof(SettingsBlock));
    snapshot->settingsDirty = ctx->work != nullptr ? ctx->work->settingsDirty : 0;
    snapshot->pendingChanges = ctx->work != nullptr ? ctx->work->pendingChanges : 0;
    snapshot->itemCount = count;
    for (WORD i = 0; i < count; ++i) {
        snapshot->marks[i] = static_cast<BYTE>(ctx->items.first[i].flags & kItemChangeMark);
    }
    return snapshot;
}

void RestoreSnapshot(SettingContext* ctx, SettingsSnapshot* snapshot) {
    std::memcpy(ctx->settings, &snapshot->block, sizeof(SettingsBlock));
    if (ctx->work != nullptr) {
        ctx->work->settingsDirty = snapshot->settingsDirty;
        ctx->work->pendingChanges = snapshot->pendingChanges;
    }
    const WORD count = ctx->items.first != nullptr && ctx->items.count < snapshot->itemCount
                           ? ctx->items.count
                           : snapshot->itemCount;
    for (WORD i = 0; i < count; ++i) {
        DWORD64& flags = ctx->items.first[i].flags;
        flags = (flags & ~kItemChangeMark) | snapshot->marks[i];
    }
    DscFreeMemory(snapshot);
}

// Condition 835 on the road given.
DWORD ResolutionCondition(SettingContext* ctx, BOOL changesSettings) {
    if (ctx == nullptr || ctx->settings == nullptr) {
        return 0;
    }
    if (changesSettings) {
        return DscCondResolutionFits(ctx);
    }
    SettingsSnapshot* snapshot = TakeSnapshot(ctx);
    if (snapshot == nullptr) {
        // Without memory to put the settings back, the check cannot run on a
        // road that must leave them alone: the page is taken as too large.
        return 0;
    }
    const DWORD answer = DscCondResolutionFits(ctx);
    RestoreSnapshot(ctx, snapshot);
    return answer;
}

// ---------------------------------------------------------------------------
// Dispatch table: the condition ids with a predicate of their own.

using Predicate = BOOL (*)(SettingContext* ctx);

BOOL SameSizeTray5(SettingContext* ctx) {
    return DscCondSameSize(ctx, kDscBinTray5);
}
BOOL SameSizeTray6(SettingContext* ctx) {
    return DscCondSameSize(ctx, kDscBinTray6);
}
BOOL SameSizeTray7(SettingContext* ctx) {
    return DscCondSameSize(ctx, kDscBinTray7);
}
BOOL FoldGroup1(SettingContext* ctx) {
    return StgIsEffectivePaperGroup(ctx, 1);
}
BOOL FoldGroup2(SettingContext* ctx) {
    return StgIsEffectivePaperGroup(ctx, 2);
}
BOOL FoldGroup3(SettingContext* ctx) {
    return StgIsEffectivePaperGroup(ctx, 3);
}
BOOL FoldRightLeft(SettingContext* ctx) {
    return DscEvalPaperGroupTrayCondition(ctx, 1);
}
BOOL FoldBottom(SettingContext* ctx) {
    return DscEvalPaperGroupTrayCondition(ctx, 0);
}
BOOL DefaultLockedWith(SettingContext* ctx, SettingItem item) {
    return StgIsDefaultLocked(ctx) && StgGetLockDefaultItem(ctx, item) != 0 ? TRUE : FALSE;
}
BOOL IllegalProtectDefMode(SettingContext* ctx) {
    return DefaultLockedWith(ctx, SettingItem::zdmFuncSelectCopyProtect);
}
BOOL TonerSaveDefMode(SettingContext* ctx) {
    return DefaultLockedWith(ctx, SettingItem::zdmFuncSelectTonerSave);
}

struct Entry {
    DWORD id;
    Predicate predicate;
};

// Ids in ascending order; the finisher groups and 835 are handled apart.
constexpr Entry kTable[] = {
    {819, DscCondPrintPaperOrient},
    {820, DscCondSameSizeAuto},
    {821, DscCondSameSizeTray1},
    {822, DscCondSameSizeTray2},
    {823, DscCondSameSizeTray3},
    {824, DscCondSameSizeTray4},
    {825, DscCondSameSizeLCT},
    {826, DscCondSameSizeManual},
    {827, DscCondForceFeedPort},
    {828, DscCondForceFeedLand},
    {829, DscCondSameSizeTray4}, // unnamed: the same as 824
    {830, SameSizeTray5},        // unnamed: bins 261, 262, 263
    {832, SameSizeTray6},
    {833, SameSizeTray7},
    {836, DscCondSamePaperCoverSrcTray},
    {837, DscCondSamePaperMarkSrcTray},
    {838, DscCondSamePaperBackCoverSrcTray},
    {839, DscCondSamePaperChapterSrcTray},
    {840, DscCondSamePaperReverseCoverSrcTray},
    {841, StgNeedsRegionalPaperSwap}, // unnamed
    {842, FoldGroup1},
    {843, FoldGroup2},
    {844, FoldGroup3},
    {845, FoldRightLeft},
    {846, FoldBottom},
    {870, IllegalProtectDefMode},
    {871, TonerSaveDefMode},
};

Predicate FindPredicate(DWORD id) {
    for (const Entry& entry : kTable) {
        if (entry.id == id) {
            return entry.predicate;
        }
    }
    return nullptr;
}

} // namespace

DscSettingsRoad::DscSettingsRoad(SettingContext* ctx, BOOL changesSettings)
    : previousContext_(tRoad.ctx), previousChanges_(tRoad.changesSettings) {
    tRoad = Road{ctx, changesSettings ? TRUE : FALSE};
}

DscSettingsRoad::~DscSettingsRoad() {
    tRoad = Road{previousContext_, previousChanges_};
}

BOOL DscIsSettingsChangeRoad(SettingContext* ctx) {
    return ctx != nullptr && tRoad.ctx == ctx && tRoad.changesSettings ? TRUE : FALSE;
}

DWORD DscGetConditionValueOnRoad(SettingContext* ctx, DWORD itemId, BOOL changesSettings) {
    if (ctx == nullptr || !DscIsConditionItem(itemId)) {
        return 0;
    }
    for (DWORD group = 0; group < kDscFinisherGroups; ++group) {
        const DWORD first = kDscFinisherFirstCondition[group];
        if (itemId >= first && itemId < first + kDscFinisherQuestions) {
            return DscEvalFinisherCondition(ctx, group, itemId - first) != 0 ? 1 : 0;
        }
    }
    if (itemId == ItemId(kCondResolutionOverCheck)) {
        return ResolutionCondition(ctx, changesSettings);
    }
    const Predicate predicate = FindPredicate(itemId);
    return predicate != nullptr && predicate(ctx) != 0 ? 1 : 0;
}

DWORD DscGetConditionValue(SettingContext* ctx, DWORD itemId) {
    return DscGetConditionValueOnRoad(ctx, itemId, DscIsSettingsChangeRoad(ctx));
}
