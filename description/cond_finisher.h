// Finisher capability conditions: whether the installed finisher can staple
// or punch the paper that is printed, in the chosen position, given how the
// paper lies in the selected tray.  Four finisher groups (FinMF, Fin50,
// Fin100, Fin100Ex) answer the same seven questions.
#pragma once

#include "settings/setting_context.h"

// Staple positions (zdmStapleType): the character codes of !, ", 1, 2, A, B,
// C and D.
constexpr DWORD kDscStapleSlantRight = 33;
constexpr DWORD kDscStapleSlantLeft = 34;
constexpr DWORD kDscStapleOneRight = 49;
constexpr DWORD kDscStapleOneLeft = 50;
constexpr DWORD kDscStapleTwoTop = 65;
constexpr DWORD kDscStapleTwoRight = 66;
constexpr DWORD kDscStapleTwoLeft = 67;
constexpr DWORD kDscStapleTwoMiddle = 68;

// Punch positions (zdmPunchType): 1 top, 2 right, 3 left; 17 to 19, 33 to
// 35 and 49 to 51 the same three positions of three further punch units.
constexpr DWORD kDscPunchTop = 1;
constexpr DWORD kDscPunchRight = 2;
constexpr DWORD kDscPunchLeft = 3;

enum DscFinisherGroup : DWORD {
    kDscFinMF = 0,
    kDscFin50 = 1,
    kDscFin100 = 2,
    kDscFin100Ex = 3,
    kDscFinisherGroups = 4,
};

// The seven questions, in the order of the condition ids of a group.
enum DscFinisherQuestion : DWORD {
    kDscFinPortSet = 0,
    kDscFinLandSet = 1,
    kDscFinStapleSupportSize = 2,
    kDscFinPunchTypeSupport = 3,
    kDscFinStapleTypeSupport = 4,
    kDscFinPunchSupportSize = 5,
    kDscFinNAEUPunchSupportSize = 6,
    kDscFinisherQuestions = 7,
};

// The first condition id of each group (730, 759, 795, 811).
extern const DWORD kDscFinisherFirstCondition[kDscFinisherGroups];

// The answer (0 or 1) of one question for one group.
BOOL DscEvalFinisherCondition(SettingContext* ctx, DWORD group, DWORD question);
// 1 when the group's finisher unit is installed.
BOOL DscHasFinisherGroupUnit(SettingContext* ctx, DWORD group);

// Size lists: membership of the group's list, and with the extras (A5, and
// HLT for FinMF always, for the other groups while their unit is installed).
BOOL DscIsFinMFSize(SettingContext* ctx, DWORD paper, BOOL withExtras);
BOOL DscIsFin50Size(SettingContext* ctx, DWORD paper, BOOL withExtras);
BOOL DscIsFin100Size(SettingContext* ctx, DWORD paper, BOOL withExtras);
BOOL DscIsFin100ExSize(SettingContext* ctx, DWORD paper, BOOL withExtras);
// The NA/EU punch lists (one list for all four groups).
BOOL DscIsFinMFNAEUPunchSize(DWORD paper);
BOOL DscIsFin50NAEUPunchSize(DWORD paper);
BOOL DscIsFin100NAEUPunchSize(DWORD paper);
BOOL DscIsFin100ExNAEUPunchSize(DWORD paper);

// One predicate per named condition.
BOOL DscCondFinMFPortSet(SettingContext* ctx);
BOOL DscCondFinMFLandSet(SettingContext* ctx);
BOOL DscCondFinMFStapleSupportSize(SettingContext* ctx);
BOOL DscCondFinMFPunchTypeSupport(SettingContext* ctx);
BOOL DscCondFinMFStapleTypeSupport(SettingContext* ctx);
BOOL DscCondFinMFPunchSupportSize(SettingContext* ctx);
BOOL DscCondFinMFNAEUPunchSupportSize(SettingContext* ctx);
BOOL DscCondFin50PortSet(SettingContext* ctx);
BOOL DscCondFin50LandSet(SettingContext* ctx);
BOOL DscCondFin50StapleSupportSize(SettingContext* ctx);
BOOL DscCondFin50PunchTypeSupport(SettingContext* ctx);
BOOL DscCondFin50StapleTypeSupport(SettingContext* ctx);
BOOL DscCondFin50PunchSupportSize(SettingContext* ctx);
BOOL DscCondFin50NAEUPunchSupportSize(SettingContext* ctx);
BOOL DscCondFin100PortSet(SettingContext* ctx);
BOOL DscCondFin100LandSet(SettingContext* ctx);
BOOL DscCondFin100StapleSupportSize(SettingContext* ctx);
BOOL DscCondFin100PunchTypeSupport(SettingContext* ctx);
BOOL DscCondFin100StapleTypeSupport(SettingContext* ctx);
BOOL DscCondFin100PunchSupportSize(SettingContext* ctx);
BOOL DscCondFin100NAEUPunchSupportSize(SettingContext* ctx);
BOOL DscCondFin100ExPortSet(SettingContext* ctx);
BOOL DscCondFin100ExLandSet(SettingContext* ctx);
BOOL DscCondFin100ExStapleSupportSize(SettingContext* ctx);
BOOL DscCondFin100ExPunchTypeSupport(SettingContext* ctx);
BOOL DscCondFin100ExStapleTypeSupport(SettingContext* ctx);
BOOL DscCondFin100ExPunchSupportSize(SettingContext* ctx);
BOOL DscCondFin100ExNAEUPunchSupportSize(SettingContext* ctx);
