// Readers of the setting items that the built-in conditions consult over and
// over (the job's finishing, N-up and duplex choices, the trays' loaded
// paper, tray orientation and lock, the installed source and output
// options), and the finisher-unit presence tests built on them.
//
// Every reader returns the item's stored value (not its option value) as it
// is now: 16-bit for tray and paper items, 0 or 1 for orientation, lock and
// option bits.  The item table is indexed by id, so a read finds its record
// without a search and nothing is cached between reads.
#pragma once

#include "settings/item_ids.h"
#include "settings/setting_context.h"

#include <span>

// X(name, item): every item the conditions read, named as the item without
// its dm, zdm or wdm prefix.  DscGet<name>(ctx) reads it; kDscItem<name> is
// the item.
#define DSC_CONDITION_JOB_ITEMS(X)                                                                 \
    X(Orientation, dmOrientation)                                                                  \
    X(PaperSize, dmPaperSize)                                                                      \
    X(DefaultSource, dmDefaultSource)                                                              \
    X(PrintQuality, dmPrintQuality)                                                                \
    X(DstResolutionW, zdmDstResolutionW)                                                           \
    X(SrcPaperLengthDot, zdmSrcPaperLengthDot)                                                     \
    X(SrcPaperWidthDot, zdmSrcPaperWidthDot)                                                       \
    X(OutPaperSize, zdmOutPaperSize)                                                               \
    X(DstPaperLengthDot, zdmDstPaperLengthDot)                                                     \
    X(DstPaperWidthDot, zdmDstPaperWidthDot)                                                       \
    X(FuncSelectScale, zdmFuncSelectScale)                                                         \
    X(FuncSelectNup, zdmFuncSelectNup)                                                             \
    X(FuncSelectDuplex, zdmFuncSelectDuplex)                                                       \
    X(FuncSelectPunch, zdmFuncSelectPunch)                                                         \
    X(FuncSelectStaple, zdmFuncSelectStaple)                                                       \
    X(ScaleType, zdmScaleType)                                                                     \
    X(ScaleH, zdmScaleH)                                                                           \
    X(ScaleV, zdmScaleV)                                                                           \
    X(NUPPOSTKind, zdmNUPPOSTKind)                                                                 \
    X(NUPType, zdmNUPType)                                                                         \
    X(DuplexType, zdmDuplexType)                                                                   \
    X(PunchType, zdmPunchType)                                                                     \
    X(StapleType, zdmStapleType)                                                                   \
    X(MPInputTray, zdmMPInputTray)                                                                 \
    X(CoverInputTray, zdmCoverInputTray)                                                           \
    X(BackCoverInputTray, zdmBackCoverInputTray)                                                   \
    X(LoadShare, zdmLoadShare)                                                                     \
    X(ReverseCoverInputTray, zdmReverseCoverInputTray)                                             \
    X(ChapterTray, wdmChapterTray)                                                                 \
    X(LockDstResolutionBoth, zdmLockDstResolutionBoth)

#define DSC_CONDITION_TRAY_ITEMS(X)                                                                \
    X(SourceOptionTypeLCT1, zdmSourceOptionTypeLCT1)                                               \
    X(SourceOptionTypeManual, zdmSourceOptionTypeManual)                                           \
    X(SourceOptionTypeMulti, zdmSourceOptionTypeMulti)                                             \
    X(TrayOrient0, zdmTrayOrient0)                                                                 \
    X(TrayOrient1, zdmTrayOrient1)                                                                 \
    X(TrayOrient2, zdmTrayOrient2)                                                                 \
    X(TrayOrient3, zdmTrayOrient3)                                                                 \
    X(TrayOrient5, zdmTrayOrient5)                                                                 \
    X(TrayOrient6, zdmTrayOrient6)                                                                 \
    X(TrayOrient25, zdmTrayOrient25)                                                               \
    X(TrayOrient27, zdmTrayOrient27)                                                               \
    X(TrayOrient28, zdmTrayOrient28)                                                               \
    X(TrayOrient29, zdmTrayOrient29)                                                               \
    X(Tray1Paper, zdmTray1Paper)                                                                   \
    X(Tray2Paper, zdmTray2Paper)                                                                   \
    X(Tray3Paper, zdmTray3Paper)                                                                   \
    X(Tray4Paper, zdmTray4Paper)                                                                   \
    X(Tray6Paper, zdmTray6Paper)                                                                   \
    X(Tray7Paper, zdmTray7Paper)                                                                   \
    X(Tray26PaperLCT1, zdmTray26PaperLCT1)                                                         \
    X(Tray28PaperManual, zdmTray28PaperManual)                                                     \
    X(Tray29PaperMulti, zdmTray29PaperMulti)                                                       \
    X(Tray30PaperExt1, zdmTray30PaperExt1)                                                         \
    X(TrayLock0, zdmTrayLock0)                                                                     \
    X(TrayLock1, zdmTrayLock1)                                                                     \
    X(TrayLock2, zdmTrayLock2)                                                                     \
    X(TrayLock3, zdmTrayLock3)                                                                     \
    X(TrayLock5, zdmTrayLock5)                                                                     \
    X(TrayLock6, zdmTrayLock6)                                                                     \
    X(TrayLock25, zdmTrayLock25)                                                                   \
    X(TrayLock27, zdmTrayLock27)                                                                   \
    X(TrayLock28, zdmTrayLock28)

#define DSC_CONDITION_OUTPUT_ITEMS(X)                                                              \
    X(OutputOptionTypeFin1000, zdmOutputOptionTypeFin1000)                                         \
    X(OutputOptionTypeFin3000, zdmOutputOptionTypeFin3000)                                         \
    X(OutputOptionTypeFin2000, zdmOutputOptionTypeFin2000)                                         \
    X(OutputOptionTypeFinBF, zdmOutputOptionTypeFinBF)                                             \
    X(OutputOptionType14, zdmOutputOptionType14)                                                   \
    X(OutputOptionType15, zdmOutputOptionType15)                                                   \
    X(OutputOptionTypeFin2000NA, zdmOutputOptionTypeFin2000NA)                                     \
    X(OutputOptionTypeFin2000EU, zdmOutputOptionTypeFin2000EU)                                     \
    X(OutputOptionTypeFin2000NE, zdmOutputOptionTypeFin2000NE)                                     \
    X(OutputOptionTypeFin2000NoPunch, zdmOutputOptionTypeFin2000NoPunch)                           \
    X(OutputOption2TypeFin3000NA2, zdmOutputOption2TypeFin3000NA2)                                 \
    X(OutputOption2TypeFin3000EU2, zdmOutputOption2TypeFin3000EU2)                                 \
    X(OutputOption2TypeFin3000NA3, zdmOutputOption2TypeFin3000NA3)                                 \
    X(OutputOption2TypeFin3000NoPunch, zdmOutputOption2TypeFin3000NoPunch)                         \
    X(OutputOption2TypeFinMF, zdmOutputOption2TypeFinMF)                                           \
    X(OutputOption2TypeFin50, zdmOutputOption2TypeFin50)                                           \
    X(OutputOption2TypeFin100, zdmOutputOption2TypeFin100)                                         \
    X(OutputOption2TypeFIN1NA, zdmOutputOption2TypeFIN1NA)                                         \
    X(OutputOption2TypeFIN1EU, zdmOutputOption2TypeFIN1EU)                                         \
    X(OutputOption2TypeFIN1NE, zdmOutputOption2TypeFIN1NE)                                         \
    X(OutputOption2TypeFIN1NoPunch, zdmOutputOption2TypeFIN1NoPunch)                               \
    X(OutputOption2TypeFIN2NA, zdmOutputOption2TypeFIN2NA)                                         \
    X(OutputOption2TypeFIN2EU, zdmOutputOption2TypeFIN2EU)                                         \
    X(OutputOption2TypeFIN2NE, zdmOutputOption2TypeFIN2NE)                                         \
    X(OutputOption2TypeFIN2NoPunch, zdmOutputOption2TypeFIN2NoPunch)                               \
    X(OutputOption2TypeFIN3NA, zdmOutputOption2TypeFIN3NA)                                         \
    X(OutputOption2TypeFIN3EU, zdmOutputOption2TypeFIN3EU)                                         \
    X(OutputOption2TypeFIN3NE, zdmOutputOption2TypeFIN3NE)                                         \
    X(OutputOption2TypeFIN3NoPunch, zdmOutputOption2TypeFIN3NoPunch)                               \
    X(OutputOption2TypeFIN4NA2, zdmOutputOption2TypeFIN4NA2)                                       \
    X(OutputOption2TypeFIN4EU, zdmOutputOption2TypeFIN4EU)                                         \
    X(OutputOption2TypeFIN4NE, zdmOutputOption2TypeFIN4NE)                                         \
    X(OutputOption2TypeFIN4NoPunch, zdmOutputOption2TypeFIN4NoPunch)                               \
    X(OutputOption2TypeFin1Dom, zdmOutputOption2TypeFin1Dom)                                       \
    X(OutputOption2TypeFin2Dom, zdmOutputOption2TypeFin2Dom)                                       \
    X(OutputOption2TypeFin3Dom, zdmOutputOption2TypeFin3Dom)                                       \
    X(OutputOption2TypeFin4Dom, zdmOutputOption2TypeFin4Dom)

#define DSC_CONDITION_ITEMS(X)                                                                     \
    DSC_CONDITION_JOB_ITEMS(X) DSC_CONDITION_TRAY_ITEMS(X) DSC_CONDITION_OUTPUT_ITEMS(X)

#define DSC_DECLARE_CONDITION_ITEM(name, item)                                                     \
    constexpr SettingItem kDscItem##name = SettingItem::item;                                      \
    DWORD DscGet##name(SettingContext* ctx);
DSC_CONDITION_ITEMS(DSC_DECLARE_CONDITION_ITEM)
#undef DSC_DECLARE_CONDITION_ITEM

// The stored value of any item, as the readers give it (0 without a record).
DWORD DscReadConditionItem(SettingContext* ctx, SettingItem item);
// 1 when any item of the list reads non-zero.
BOOL DscIsAnyItemSet(SettingContext* ctx, std::span<const SettingItem> items);

// Finisher units: 1 when any item that describes one of the unit's variants
// is set.
BOOL DscHasFin2000Unit(SettingContext* ctx);
BOOL DscHasFin3000Unit(SettingContext* ctx);
BOOL DscHasFin2000Or3000Unit(SettingContext* ctx);
BOOL DscHasFin1000Unit(SettingContext* ctx);
BOOL DscHasFinBFUnit(SettingContext* ctx);
BOOL DscHasType14Unit(SettingContext* ctx);
BOOL DscHasType15Unit(SettingContext* ctx);
BOOL DscHasFin1Unit(SettingContext* ctx);
BOOL DscHasFin100ExUnit(SettingContext* ctx);
BOOL DscHasFin50Unit(SettingContext* ctx);
BOOL DscHasFin100Unit(SettingContext* ctx);
BOOL DscHasFinDomUnit(SettingContext* ctx);
BOOL DscHasFinMFUnit(SettingContext* ctx);
BOOL DscHasFin3DomUnit(SettingContext* ctx);
BOOL DscHasFin4DomUnit(SettingContext* ctx);
