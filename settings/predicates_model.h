// Model predicates and the item rules that follow the model, the installed
// finishers and device answers.
#pragma once

#include "settings/setting_context.h"
#include "settings/vocab_types.h"

// Model record slots read here.
constexpr DWORD kModelCodeSlot = 36;
constexpr DWORD kModelVariantSlot = 37;

// Model code and variant of the context's model record (0 without one).
DWORD StgGetModelCode(SettingContext* ctx);
DWORD StgGetModelVariant(SettingContext* ctx);
// 1 when the model selects the input tray automatically.
BOOL StgIsAutoTrayModel(SettingContext* ctx);
// 1 for the eight device auto-configuration codes.
BOOL StgIsAutoConfigCode(DWORD code);

// Punch-unit region code of a device answer: sets the punch variant items
// of each finisher group whose marker item is set and clears the marker.
// Nothing while the interface language (item 169) is 0.
void StgApplyPunchRegionCode(DWORD code, SettingContext* ctx);
// One-step option count of a device answer (item 10023, codes 105, 30, 106).
void StgCountOneStepOptions(DWORD item, DWORD code, DWORD* count, SettingContext* ctx);
// zdmBalanceMacro := 17 for 200, 300, 400 and 600 dpi, else 18, unless the
// resolution is locked or a user macro is in use.
void StgSetBalanceMacroForResolution(DWORD resolution, SettingContext* ctx);
// The 14-character identification text of the driver type (item 242), and
// its store into zdmOther (item 10274).
const WCHAR* StgGetOtherText(SettingContext* ctx);
void StgSetOtherText(SettingContext* ctx);

// The first finisher record whose item is set, else the end record.
const FinisherCodeRecord* StgFindInstalledFinisher(SettingContext* ctx);
// 1 when a finisher record carries the code as its second code (selector
// ' ') or as its first code (any other selector).
BOOL StgIsFinisherCode(INT code, INT selector);

// Stand-ins of features that are compiled out (false) or always on (true).
BOOL StgReturnFalse();
BOOL StgReturnTrue();
