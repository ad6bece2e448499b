// Whether the page is too large to print above 600 dpi, and the resolution
// to fall back to (condition 835, and the settings core after changes).
#pragma once

#include "settings/item_ids.h"
#include "settings/setting_context.h"

constexpr DWORD kDscHighResThreshold = 600;   // dpi; above it the page limits apply
constexpr DWORD kDscHighResPageLimit = 30708; // 1200-dpi dots
constexpr DWORD kDscHighResPageLimitAlt = 32124;

// Modes of the check: which item carries the resolution asked for.
constexpr DWORD kDscResolutionFromQuality = 0;                            // dmPrintQuality
constexpr SettingItem kDscResolutionFromItem = SettingItem::dmDeviceName; // zdmDstResolutionW

// The resolution to fall back to (600, or the locked resolution), 0 when
// the page fits.  It re-derives resolution, quality and the source and
// output geometry, and under a resolution lock sets the mode's resolution
// item to the locked resolution; ruleFlag 1 is the rule's reading of the
// lock (no fall-back when the resolution asked for is at most the limit),
// 0 the settings core's (none when it equals the limit).
DWORD DscCheckResolutionOver(SettingContext* ctx, DWORD mode, DWORD ruleFlag);
// DscCheckResolutionOver with rule flag 0 (settings core).
DWORD DscGetResolutionOverLimit(SettingContext* ctx, DWORD mode);
// DscCheckResolutionOver with rule flag 1 (condition 835).
DWORD DscCondResolutionOverCheck(SettingContext* ctx, DWORD mode);
// Condition 835 (ZPD_ResolutionOverCheck): 1 when the page fits at the
// resolution of zdmDstResolutionW.
BOOL DscCondResolutionFits(SettingContext* ctx);

// Page tests in 1200-dpi dots.
BOOL DscFitsHighResDstPage(SettingContext* ctx);    // output page within 30708
BOOL DscFitsHighResDstPageAlt(SettingContext* ctx); // output page within 32124
BOOL DscFitsHighResSrcPageAlt(SettingContext* ctx); // source page within 32124
BOOL DscFitsHighResScaledPage(SettingContext* ctx); // zoomed or poster source within 30708
