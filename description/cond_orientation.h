// How the printed sheet lies (condition 819) and which feed direction the
// finishing choices force (conditions 827 and 828).
#pragma once

#include "settings/setting_context.h"

// dmOrientation values.
constexpr DWORD kDscPortrait = 1;
constexpr DWORD kDscLandscape = 2;

// Condition 819 (ZPD_PrintPaperOrient): 1 when the printed sheet is turned
// against the page: a landscape page, or a portrait page that N-up or a
// booklet lays on its side.
BOOL DscCondPrintPaperOrient(SettingContext* ctx);

// Feed directions the installed finisher needs for the chosen staple and
// punch positions on the effective paper.
constexpr DWORD kDscFeedNone = 0; // no finisher, or a paper or position it cannot take
constexpr DWORD kDscFeedPort = 1;
constexpr DWORD kDscFeedLand = 2;
constexpr DWORD kDscFeedEither = 3;

// The first installed finisher of the chain decides.
DWORD DscDecideFeedDirection(SettingContext* ctx);
// Conditions 827 (ZPD_ForceFeedPort) and 828 (ZPD_ForceFeedLand).
BOOL DscCondForceFeedPort(SettingContext* ctx);
BOOL DscCondForceFeedLand(SettingContext* ctx);
