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

#include "settings/setting_context.h"

// X(name, id): every item the conditions read, named as the item without its
// dm, zdm or wdm prefix.  DscGet<name>(ctx) reads it; kDscItem<name> is its id.
#define DSC_CONDITION_JOB_ITEMS(X)                                                                 \
    X(Orientation, 7)                                                                              \
    X(PaperSize, 8)                                                                                \
    X(DefaultSource, 13)                                                                           \
    X(PrintQuality, 14)                                                                            \
    X(DstResolutionW, 38)                                                                          \
    X(SrcPaperLengthDot, 40)                                                                       \
    X(SrcPaperWidthDot, 41)                                                                        \
    X(OutPaperSize, 46)                                                                            \
    X(DstPaperLengthDot, 47)                                                                       \
    X(DstPaperWidthDot, 48)                                                                        \
    X(FuncSelectScale, 55)                                                                         \
    X(FuncSelectNup, 56)                                                                           \
    X(FuncSelectDuplex, 58)                                                                        \
    X(FuncSelectPunch, 62)                                                                         \
    X(FuncSelectStaple, 63)                                                                        \
    X(ScaleType, 87)                                                                               \
    X(ScaleH, 89)                                                                                  \
    X(ScaleV, 90)                                                                                  \
    X(NUPPOSTKind, 91)                                                                             \
    X(NUPType, 92)                                                                                 \
    X(DuplexType, 94)                                                                              \
    X(PunchType, 120)                                                                              \
    X(StapleType, 121)                                                                             \
    X(MPInputTray, 123)                                                                            \
    X(CoverInputTray, 125)                                                                         \
    X(BackCoverInputTray, 127)                                                                     \
    X(LoadShare, 227)                                                                              \
    X(ReverseCoverInputTray, 408)                                                                  \
    X(ChapterTray, 1003)                                                                           \
    X(LockDstResolutionBoth, 10434)

#define DSC_CONDITION_TRAY_ITEMS(X)                                                                \
    X(SourceOptionTypeLCT1, 10018)                                                                 \
    X(SourceOptionTypeManual, 10021)                                                               \
    X(SourceOptionTypeMulti, 10022)                                                                \
    X(TrayOrient0, 10143)                                                                          \
    X(TrayOrient1, 10144)                                                                          \
    X(TrayOrient2, 10145)                                                                          \
    X(TrayOrient3, 10146)                                                                          \
    X(TrayOrient5, 10148)                                                                          \
    X(TrayOrient6, 10149)                                                                          \
    X(TrayOrient25, 10168)                                                                         \
    X(TrayOrient27, 10170)                                                                         \
    X(TrayOrient28, 10171)                                                                         \
    X(TrayOrient29, 10172)                                                                         \
    X(Tray1Paper, 10175)                                                                           \
    X(Tray2Paper, 10176)                                                                           \
    X(Tray3Paper, 10177)                                                                           \
    X(Tray4Paper, 10178)                                                                           \
    X(Tray6Paper, 10180)                                                                           \
    X(Tray7Paper, 10181)                                                                           \
    X(Tray26PaperLCT1, 10200)                                                                      \
    X(Tray28PaperManual, 10202)                                                                    \
    X(Tray29PaperMulti, 10203)                                                                     \
    X(Tray30PaperExt1, 10204)                                                                      \
    X(TrayLock0, 10239)                                                                            \
    X(TrayLock1, 10240)                                                                            \
    X(TrayLock2, 10241)                                                                            \
    X(TrayLock3, 10242)                                                                            \
    X(TrayLock5, 10244)                                                                            \
    X(TrayLock6, 10245)                                                                            \
    X(TrayLock25, 10264)                                                                           \
    X(TrayLock27, 10266)                                                                           \
    X(TrayLock28, 10267)

#define DSC_CONDITION_OUTPUT_ITEMS(X)                                                              \
    X(OutputOptionTypeFin1000, 10049)                                                              \
    X(OutputOptionTypeFin3000, 10050)                                                              \
    X(OutputOptionTypeFin2000, 10058)                                                              \
    X(OutputOptionTypeFinBF, 10059)                                                                \
    X(OutputOptionType14, 10060)                                                                   \
    X(OutputOptionType15, 10061)                                                                   \
    X(OutputOptionTypeFin2000NA, 10074)                                                            \
    X(OutputOptionTypeFin2000EU, 10075)                                                            \
    X(OutputOptionTypeFin2000NE, 10076)                                                            \
    X(OutputOptionTypeFin2000NoPunch, 10077)                                                       \
    X(OutputOption2TypeFin3000NA2, 10078)                                                          \
    X(OutputOption2TypeFin3000EU2, 10079)                                                          \
    X(OutputOption2TypeFin3000NA3, 10080)                                                          \
    X(OutputOption2TypeFin3000NoPunch, 10081)                                                      \
    X(OutputOption2TypeFinMF, 10082)                                                               \
    X(OutputOption2TypeFin50, 10083)                                                               \
    X(OutputOption2TypeFin100, 10084)                                                              \
    X(OutputOption2TypeFIN1NA, 10086)                                                              \
    X(OutputOption2TypeFIN1EU, 10087)                                                              \
    X(OutputOption2TypeFIN1NE, 10088)                                                              \
    X(OutputOption2TypeFIN1NoPunch, 10089)                                                         \
    X(OutputOption2TypeFIN2NA, 10090)                                                              \
    X(OutputOption2TypeFIN2EU, 10091)                                                              \
    X(OutputOption2TypeFIN2NE, 10092)                                                              \
    X(OutputOption2TypeFIN2NoPunch, 10093)                                                         \
    X(OutputOption2TypeFIN3NA, 10094)                                                              \
    X(OutputOption2TypeFIN3EU, 10095)                                                              \
    X(OutputOption2TypeFIN3NE, 10096)                                                              \
    X(OutputOption2TypeFIN3NoPunch, 10097)                                                         \
    X(OutputOption2TypeFIN4NA2, 10098)                                                             \
    X(OutputOption2TypeFIN4EU, 10099)                                                              \
    X(OutputOption2TypeFIN4NE, 10100)                                                              \
    X(OutputOption2TypeFIN4NoPunch, 10101)                                                         \
    X(OutputOption2TypeFin1Dom, 10102)                                                             \
    X(OutputOption2TypeFin2Dom, 10103)                                                             \
    X(OutputOption2TypeFin3Dom, 10104)                                                             \
    X(OutputOption2TypeFin4Dom, 10105)

#define DSC_CONDITION_ITEMS(X)                                                                     \
    DSC_CONDITION_JOB_ITEMS(X) DSC_CONDITION_TRAY_ITEMS(X) DSC_CONDITION_OUTPUT_ITEMS(X)

#define DSC_DECLARE_CONDITION_ITEM(name, id)                                                       \
    constexpr DWORD kDscItem##name = id;                                                           \
    DWORD DscGet##name(SettingContext* ctx);
DSC_CONDITION_ITEMS(DSC_DECLARE_CONDITION_ITEM)
#undef DSC_DECLARE_CONDITION_ITEM

// The stored value of any item, as the readers give it (0 without a record).
DWORD DscReadConditionItem(SettingContext* ctx, DWORD id);
// 1 when any item of the list (ended by 0) reads non-zero.
BOOL DscIsAnyItemSet(SettingContext* ctx, const DWORD* items);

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
