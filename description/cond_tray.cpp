// Tray rows, automatic selection, feed flags and the tray conditions.
#include "description/cond_tray.h"

#include "description/cond_paper.h"
#include "description/cond_readers.h"
#include "settings/paper_rules.h"
#include "settings/predicates_model.h"

#include <optional>

namespace {

// When a row takes part in automatic selection (besides being unlocked).
enum class RowUse { Always, WithLCT1, WithMulti, WithManual, Never };

struct TrayRow {
    DWORD bin;
    SettingItem paper;
    SettingItem orientation;
    std::optional<SettingItem> lock; // empty: the row has no lock
    RowUse use;
};

// In the order automatic selection considers them; the external tray is
// known only to the loaded-paper lookup.
constexpr TrayRow kRows[] = {
    {kDscBinTray1, kDscItemTray1Paper, kDscItemTrayOrient0, kDscItemTrayLock0, RowUse::Always},
    {kDscBinTray2, kDscItemTray2Paper, kDscItemTrayOrient1, kDscItemTrayLock1, RowUse::Always},
    {kDscBinTray3, kDscItemTray3Paper, kDscItemTrayOrient2, kDscItemTrayLock2, RowUse::Always},
    {kDscBinTray4, kDscItemTray4Paper, kDscItemTrayOrient3, kDscItemTrayLock3, RowUse::Always},
    {kDscBinTray5, kDscItemTray26PaperLCT1, kDscItemTrayOrient25, kDscItemTrayLock25,
     RowUse::Always},
    {kDscBinTray6, kDscItemTray6Paper, kDscItemTrayOrient5, kDscItemTrayLock5, RowUse::Always},
    {kDscBinTray7, kDscItemTray7Paper, kDscItemTrayOrient6, kDscItemTrayLock6, RowUse::Always},
    {kDscBinLCT, kDscItemTray26PaperLCT1, kDscItemTrayOrient25, kDscItemTrayLock25,
     RowUse::WithLCT1},
    {kDscBinManual, kDscItemTray29PaperMulti, kDscItemTrayOrient28, kDscItemTrayLock28,
     RowUse::WithMulti},
    {kDscBinManual, kDscItemTray28PaperManual, kDscItemTrayOrient27, kDscItemTrayLock27,
     RowUse::WithManual},
    {kDscBinExternal1, kDscItemTray30PaperExt1, kDscItemTrayOrient29, std::nullopt, RowUse::Never},
};
constexpr const TrayRow& kMultiRow = kRows[8];
constexpr const TrayRow& kManualRow = kRows[9];

// The row of a bin that has one tray: bin 4 is the manual row when that
// option is installed, else the multi bypass row when that one is; null
// for bin 7 and for bins without a tray.
const TrayRow* RowOfBin(SettingContext* ctx, DWORD bin, bool withExternal) {
    if (bin == kDscBinManual) {
        if (DscGetSourceOptionTypeManual(ctx) != 0) {
            return &kManualRow;
        }
        return DscGetSourceOptionTypeMulti(ctx) != 0 ? &kMultiRow : nullptr;
    }
    for (const TrayRow& row : kRows) {
        if (row.bin == bin && (row.use != RowUse::Never || withExternal)) {
            return &row;
        }
    }
    return nullptr;
}

bool TakesPartInAutoSelection(SettingContext* ctx, const TrayRow& row) {
    if (row.lock && DscReadConditionItem(ctx, *row.lock) != 0) {
        return false;
    }
    switch (row.use) {
    case RowUse::Always:
        return true;
    case RowUse::WithLCT1:
        return DscGetSourceOptionTypeLCT1(ctx) != 0;
    case RowUse::WithMulti:
        return DscGetSourceOptionTypeMulti(ctx) != 0;
    case RowUse::WithManual:
        return DscGetSourceOptionTypeManual(ctx) != 0;
    case RowUse::Never:
        break;
    }
    return false;
}

bool RowHolds(SettingContext* ctx, const TrayRow& row, DWORD paper) {
    return DscPaperCode(DscReadConditionItem(ctx, row.paper)) == DscPaperCode(paper);
}

DWORD RowFeedFlags(SettingContext* ctx, const TrayRow& row, DWORD paper) {
    if (!RowHolds(ctx, row, paper)) {
        return 0;
    }
    return DscReadConditionItem(ctx, row.orientation) != 0 ? kDscFeedFlagLandscape
                                                           : kDscFeedFlagPortrait;
}

// The feed flags of a bin: the row's, or for bin 7 those of every row of
// automatic selection together.
DWORD BinFeedFlags(SettingContext* ctx, DWORD bin, DWORD paper) {
    if (bin == kDscBinAuto) {
        DWORD flags = 0;
        for (const TrayRow& row : kRows) {
            if (TakesPartInAutoSelection(ctx, row)) {
                flags |= RowFeedFlags(ctx, row, paper);
            }
        }
        return flags;
    }
    const TrayRow* row = RowOfBin(ctx, bin, false);
    return row != nullptr ? RowFeedFlags(ctx, *row, paper) : 0;
}

DWORD FeedFlagOf(INT orientation) {
    switch (orientation) {
    case 0:
        return kDscFeedFlagPortrait;
    case 1:
        return kDscFeedFlagLandscape;
    default:
        return 0;
    }
}

} // namespace

BOOL DscTrayHoldsPaperInOrient(SettingContext* ctx, DWORD bin, DWORD paper, INT orientation) {
    return (BinFeedFlags(ctx, bin, paper) & FeedFlagOf(orientation)) != 0 ? TRUE : FALSE;
}

BOOL DscTrayHoldsPaper(SettingContext* ctx, DWORD bin, DWORD paper) {
    return BinFeedFlags(ctx, bin, paper) != 0 ? TRUE : FALSE;
}

BOOL DscSelectedTrayHoldsPaper(SettingContext* ctx, DWORD paper, INT orientation) {
    return DscTrayHoldsPaperInOrient(ctx, DscGetDefaultSource(ctx) & 0xFFFFu, paper, orientation);
}

BOOL DscMainTrayHoldsPaper(SettingContext* ctx, DWORD paper, INT orientation) {
    DWORD bin = DscGetDefaultSource(ctx) & 0xFFFFu;
    if (bin == kDscBinAuto && !StgIsAutoTrayModel(ctx)) {
        bin = kDscBinTray1;
    }
    return DscTrayHoldsPaperInOrient(ctx, bin, paper, orientation);
}

DWORD DscGetPaperFeedFlags(SettingContext* ctx, DWORD paper) {
    return BinFeedFlags(ctx, DscGetDefaultSource(ctx) & 0xFFFFu, paper);
}

INT DscGetTrayLoadedPaper(SettingContext* ctx, DWORD bin, INT* paper, INT* orientation) {
    // Tests may stand in for the trays.
    if (StgPredicateQueryHooks().trayLoadedPaper != nullptr) {
        return StgPredicateQueryHooks().trayLoadedPaper(ctx, bin, paper, orientation);
    }
    const TrayRow* row = RowOfBin(ctx, bin & 0xFFFFu, true);
    INT loadedPaper = 0;
    INT loadedOrientation = 0;
    if (row != nullptr) {
        loadedPaper = static_cast<INT>(DscPaperCode(DscReadConditionItem(ctx, row->paper)));
        loadedOrientation = DscReadConditionItem(ctx, row->orientation) != 0 ? 1 : 0;
    }
    if (paper != nullptr) {
        *paper = loadedPaper;
    }
    if (orientation != nullptr) {
        *orientation = loadedOrientation;
    }
    return row != nullptr ? loadedOrientation : kDscNoTray;
}

BOOL DscCondSameSize(SettingContext* ctx, DWORD bin) {
    return DscTrayHoldsPaper(ctx, bin, StgGetEffectivePaper(ctx));
}
BOOL DscCondSameSizeAuto(SettingContext* ctx) {
    return DscCondSameSize(ctx, kDscBinAuto);
}
BOOL DscCondSameSizeTray1(SettingContext* ctx) {
    return DscCondSameSize(ctx, kDscBinTray1);
}
BOOL DscCondSameSizeTray2(SettingContext* ctx) {
    return DscCondSameSize(ctx, kDscBinTray2);
}
BOOL DscCondSameSizeTray3(SettingContext* ctx) {
    return DscCondSameSize(ctx, kDscBinTray3);
}
BOOL DscCondSameSizeTray4(SettingContext* ctx) {
    return DscCondSameSize(ctx, kDscBinTray4);
}
BOOL DscCondSameSizeLCT(SettingContext* ctx) {
    return DscCondSameSize(ctx, kDscBinLCT);
}
BOOL DscCondSameSizeManual(SettingContext* ctx) {
    return DscCondSameSize(ctx, kDscBinManual);
}

BOOL DscCondSamePaperAsTrayOf(SettingContext* ctx, DWORD bin) {
    INT paper = 0;
    INT orientation = 0;
    if (DscGetTrayLoadedPaper(ctx, bin, &paper, &orientation) == kDscNoTray) {
        return FALSE;
    }
    return DscMainTrayHoldsPaper(ctx, static_cast<DWORD>(paper), orientation);
}
BOOL DscCondSamePaperCoverSrcTray(SettingContext* ctx) {
    return DscCondSamePaperAsTrayOf(ctx, DscGetCoverInputTray(ctx) & 0xFFFFu);
}
BOOL DscCondSamePaperMarkSrcTray(SettingContext* ctx) {
    return DscCondSamePaperAsTrayOf(ctx, DscGetMPInputTray(ctx) & 0xFFFFu);
}
BOOL DscCondSamePaperBackCoverSrcTray(SettingContext* ctx) {
    return DscCondSamePaperAsTrayOf(ctx, DscGetBackCoverInputTray(ctx) & 0xFFFFu);
}
BOOL DscCondSamePaperChapterSrcTray(SettingContext* ctx) {
    return DscCondSamePaperAsTrayOf(ctx, DscGetChapterTray(ctx) & 0xFFFFu);
}
BOOL DscCondSamePaperReverseCoverSrcTray(SettingContext* ctx) {
    return DscCondSamePaperAsTrayOf(ctx, DscGetReverseCoverInputTray(ctx) & 0xFFFFu);
}
