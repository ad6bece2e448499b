// Region rules and the papers derived from the paper settings: the regional
// default paper and the effective output paper (the geometry, zoom and
// custom-size slots that follow a paper change: description/rule_actions.h).
#pragma once

#include "settings/fm_events.h"
#include "settings/setting_context.h"

// Output-paper codes (item 46): 1024 the same paper as the source, 1025 to
// 1028 the regional choices.
constexpr DWORD kOutPaperSameAsSource = 1024;
constexpr DWORD kOutPaperRegionalFirst = 1025;
constexpr DWORD kOutPaperRegionalLast = 1028;

// Paper codes of the regional defaults.
constexpr DWORD kPaperLetter = 1;
constexpr DWORD kPaperTabloid = 3;
constexpr DWORD kPaperA3 = 8;
constexpr DWORD kPaperA4 = 9;

// Module event that asks for the size class of the regional default paper.
constexpr DWORD kEventRegionalSizeClass = kFmEventRegionalPaper;

// 1 in the inch region (driver type and locale set), inverted by
// zdmHiddenFunc16.
BOOL StgIsInchRegion(SettingContext* ctx);
// Letter or A4 for size class 1 (the class the print-type module answers,
// also taken when no module answers), else 11x17 or A3.
DWORD StgGetRegionalDefaultPaper(SettingContext* ctx);
// 1 when the "same as source" output needs the regional paper instead.
BOOL StgNeedsRegionalPaperSwap(SettingContext* ctx);
// The paper that is printed on: item 46 with its regional choices resolved.
DWORD StgGetEffectivePaper(SettingContext* ctx);
