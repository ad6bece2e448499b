// The settings of a document: their preparation when a document starts
// (stored settings reloaded, the job's device mode merged again, collation
// and the regional paper rules, the bidirectional state, the job identity)
// and what a device reset in the middle of a document carries over to the
// new device record.
#pragma once

#include "graphics/gr_pdev.h"

// 1, or 0 when the document must not print: the job's device mode could not
// be merged, or the job-control component manages authentication and gave
// values that were refused.
BOOL GrPrepareDocSettings(SettingContext* ctx, const DEVMODEW* devmode, DWORD mergeFlags,
                          HANDLE printer, DWORD jobId);
void GrApplyDocPaperSettings(SettingContext* ctx);
void GrApplyPaperFitRule(SettingContext* ctx);
void GrApplyPaperZoomRule(SettingContext* ctx);

// The two saved paper sets (nothing without a context or work area).
void GrSavePaperSet1(SettingContext* ctx, BOOL on);
void GrSavePaperSet2(SettingContext* ctx, BOOL on);
void GrRestorePaperSet1(SettingContext* ctx);
void GrRestorePaperSet2(SettingContext* ctx);
DWORD GrIsPaperSet1Saved(SettingContext* ctx);
DWORD GrIsPaperSet2Saved(SettingContext* ctx);
void GrMarkPaperSet1(SettingContext* ctx, DWORD value);
void GrMarkPaperSet2(SettingContext* ctx, DWORD value);

// zdmBiDirect from printer data or from the device cache.
void GrSetBidiState(SettingContext* ctx);

// Reset carry-over.
void GrCarryJobIdentity(SettingContext* newCtx, SettingContext* oldCtx);
// 1 when the new copy took the old one's settings (both full device modes
// of this driver, of the same colour, quality and duplex class).
BOOL GrCarryResetDevmode(const DEVMODEW* oldCopy, DEVMODEW* newCopy);
BOOL GrSameDevmodeClass(const DEVMODEW* a, const DEVMODEW* b);
// The page-level fields of source into target (both full device modes).
void GrCarryResetPdev(DEVMODEW* target, const DEVMODEW* source);
