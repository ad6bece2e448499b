// Input trays of the built-in conditions: which paper each bin's tray holds
// and in which tray orientation, automatic selection, the feed flags of a
// paper, and the same-size and same-paper conditions.
//
// Every tray is a row of three items of area 2: the paper loaded, the tray
// orientation (0 or 1) and the tray lock (a locked tray is skipped by
// automatic selection).
#pragma once

#include "settings/predicate_queries.h"
#include "settings/setting_context.h"

// Input bins (values of dmDefaultSource and of the insert-sheet tray items).
constexpr DWORD kDscBinTray1 = 1;
constexpr DWORD kDscBinTray3 = 2;
constexpr DWORD kDscBinTray2 = 3;
constexpr DWORD kDscBinManual = 4; // manual feed, else the multi bypass
constexpr DWORD kDscBinAuto = 7;   // automatic selection
constexpr DWORD kDscBinLCT = 11;
constexpr DWORD kDscBinTray4 = 256;
constexpr DWORD kDscBinTray5 = 261;
constexpr DWORD kDscBinTray6 = 262;
constexpr DWORD kDscBinTray7 = 263;
constexpr DWORD kDscBinExternal1 = 286;

// Feed flags: the paper is held with tray orientation 0, with 1.
constexpr DWORD kDscFeedFlagPortrait = 1;
constexpr DWORD kDscFeedFlagLandscape = 2;

// What DscGetTrayLoadedPaper answers for a bin without a tray.
constexpr INT kDscNoTray = -1;

// 1 when the bin's tray holds the paper with the tray orientation (0 or 1);
// bin 7 asks every tray of automatic selection.  Unknown bins: 0.
BOOL DscTrayHoldsPaperInOrient(SettingContext* ctx, DWORD bin, DWORD paper, INT orientation);
// The same in either orientation.
BOOL DscTrayHoldsPaper(SettingContext* ctx, DWORD bin, DWORD paper);
// DscTrayHoldsPaperInOrient for the bin of dmDefaultSource.
BOOL DscSelectedTrayHoldsPaper(SettingContext* ctx, DWORD paper, INT orientation);
// The same, except that a model without automatic selection takes bin 7 as
// bin 1.
BOOL DscMainTrayHoldsPaper(SettingContext* ctx, DWORD paper, INT orientation);
// The feed flags of the paper for the bin of dmDefaultSource (automatic
// selection: all its trays together).
DWORD DscGetPaperFeedFlags(SettingContext* ctx, DWORD paper);

// Writes the paper of the bin's tray to *paper and its tray orientation to
// *orientation, and returns the orientation.  A bin without a tray (a bin
// outside the table, bin 7, or bin 4 without the manual or multi bypass
// option) writes paper 0 and orientation 0 and answers kDscNoTray.  Null
// outputs are skipped.  The trayLoadedPaper hook stands in for the trays.
INT DscGetTrayLoadedPaper(SettingContext* ctx, DWORD bin, INT* paper, INT* orientation);

// Conditions 820 to 826 (ZPD_SameSizeAuto ... ZPD_SameSizeManual) and the
// unnamed 829, 830, 832, 833: the bin's tray holds the effective paper.
BOOL DscCondSameSize(SettingContext* ctx, DWORD bin);
BOOL DscCondSameSizeAuto(SettingContext* ctx);
BOOL DscCondSameSizeTray1(SettingContext* ctx);
BOOL DscCondSameSizeTray2(SettingContext* ctx);
BOOL DscCondSameSizeTray3(SettingContext* ctx);
BOOL DscCondSameSizeTray4(SettingContext* ctx);
BOOL DscCondSameSizeLCT(SettingContext* ctx);
BOOL DscCondSameSizeManual(SettingContext* ctx);

// Conditions 836 to 840: the main tray holds the paper, in the orientation,
// that is loaded in the bin of a insert-sheet tray item; 0 when that bin has no
// tray.
BOOL DscCondSamePaperAsTrayOf(SettingContext* ctx, DWORD bin);
BOOL DscCondSamePaperCoverSrcTray(SettingContext* ctx);
BOOL DscCondSamePaperMarkSrcTray(SettingContext* ctx);
BOOL DscCondSamePaperBackCoverSrcTray(SettingContext* ctx);
BOOL DscCondSamePaperChapterSrcTray(SettingContext* ctx);
BOOL DscCondSamePaperReverseCoverSrcTray(SettingContext* ctx);
