// The installable-options module: the option check table's rules (an option
// turned on or off with the settings tied to it, the options another one
// needs), and the tray index table that maps a tray's option value to its
// tray index and the string id of its name.
#pragma once

#include "platform/user/window.h"
#include "settings/item_ids.h"
#include "settings/option_check_table.h"
#include "settings/setting_context.h"

#include <optional>

// One row of the tray index table; the table ends with option value 0.
struct TrayIndexRow {
    LONG trayIndex;
    WORD optionValue;
    WORD nameStringId;
};
static_assert(sizeof(TrayIndexRow) == 8);

// Per-tray items exist for tray indexes 0 to 31: the item at step t of a run.
constexpr SettingItemRun kTrayPresentItems{SettingItem::zdmTrayField0, SettingItem::zdmTrayField31};
constexpr SettingItemRun kTrayOrientItems{SettingItem::zdmTrayOrient0,
                                          SettingItem::zdmTrayOrient31};
constexpr SettingItemRun kTrayPaperItems{SettingItem::zdmTray1Paper,
                                         SettingItem::zdmTray32PaperExt3};
constexpr SettingItemRun kTrayMediaItems{SettingItem::zdmTray1Media,
                                         SettingItem::zdmTray32MediaExt3};
constexpr SettingItemRun kTrayLockItems{SettingItem::zdmTrayLock0, SettingItem::zdmTrayLock31};

// Flags answered by the requirement rule and by a toggle.
constexpr DWORD kOptionRefillTrays = 0x1;
constexpr DWORD kOptionRepaintList = 0x2;

// The tray index of the first row with that option value; 0 when none.
LONG FmGetTrayIndex(DWORD trayOptionValue);
// The first row with that option value, or the end row (all 0) when none.
const TrayIndexRow* FmGetTrayIndexRow(DWORD trayOptionValue);
// The per-tray item of tray index t in a run of them; empty when the tray
// has none.
std::optional<SettingItem> FmPerTrayItem(SettingItemRun items, LONG trayIndex);

// The check-table row whose key is the key, or null.
const OptionCheckRow* FmFindOptionRow(DWORD key, DWORD modelCode);
// 1 when itemA (and itemB when there is one) hold their installed values.
BOOL FmIsOptionInstalled(SettingContext* ctx, const OptionCheckRow* row);
// 1 when the row's lock item holds its lock value.
BOOL FmIsOptionRowLocked(SettingContext* ctx, const OptionCheckRow* row);
// Every installed option that needs one of a list of others gets the first
// of them (the second when the first is the row just changed or unknown)
// when none is installed; answers kOptionRefillTrays and kOptionRepaintList
// as the installed rows ask.
DWORD FmEnforceOptionRequirements(SettingContext* ctx, const OptionCheckRow* changed);
// A click on the row: the option turned on (or off) with its settings, then
// the requirement rule; answers what the list needs (the row's own flags and
// the rule's).
DWORD FmToggleOptionRow(SettingContext* ctx, const OptionCheckRow* row);
