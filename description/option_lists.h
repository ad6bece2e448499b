// Options of a description node and the hide and grey states of the
// controls that show them: walking a node's options, reading their values,
// asking the rules whether a node or an option is excluded and whether a
// control is hidden (the constraint column) or greyed (the hidden column),
// and deciding cheaply, from the change marks of the items, whether a
// control's stored state may be out of date after a write.
//
// Nothing here changes a setting: the rules are only read, and a control's
// state word is the caller's to store.
#pragma once

#include "description/desc_records.h"
#include "settings/fm_events.h"
#include "settings/setting_context.h"
#include "settings/ui_records.h"

// Node types as the low byte of a node's type word tells them.
inline constexpr WORD kOptionNodePickOne = 1;
inline constexpr WORD kOptionNodePickMany = 2;
inline constexpr WORD kOptionNodeBoolean = 4;
inline constexpr WORD kOptionNodeNumber = 8;
inline constexpr WORD kOptionNodeString = 16;

// The control that stands for a whole item: hidden whenever it has a node.
inline constexpr WORD kControlAlwaysHidden = 2478;

// The state word's bits (kControlHideBits, kControlGreyBits) are in
// settings/ui_records.h.

// Feature-module event raised before the rules decide whether a control is
// greyed.
inline constexpr DWORD kModuleEventControlState = kFmEventControlState;

// Argument of that event: 8-byte slots on the raiser's stack.  A module that
// decides the state writes bits 2-3 of the control's state word and sets
// answered to 1; result starts as the control's state word.
using ControlStateEvent = FmControlStateArgs;
// The control a control-state event asks about; null for another event or
// a missing argument or control.
inline ControlStateEvent* StgControlStateEventOf(DWORD event, void* argument) {
    auto* state = static_cast<ControlStateEvent*>(argument);
    return event == kModuleEventControlState && state != nullptr && state->control != nullptr
               ? state
               : nullptr;
}
// A module's answer: the control greyed (bit 2 set, bit 3 clear) or
// enabled (both clear).
inline void StgAnswerControlGreyed(ControlStateEvent* state, bool greyed) {
    ControlRecord* control = state->control;
    control->state = static_cast<WORD>((control->state & ~kControlGreyBits) |
                                       (greyed ? 1u << kControlGreyShift : 0u));
    state->answered = 1;
}

// --- Nodes and options ---------------------------------------------------------
// The first node of the description that carries the symbol; null for none
// and for an empty symbol (a record's 0).  A symbol held as a number (a
// record's field, a node's) becomes one through SymbolFromNumber or SymbolOf.
const ItemNode* StgGetItemNode(SettingContext* ctx, std::optional<Symbol> symbol);

// The option's value: the u16 value of a PickOne or PickMany option, the
// first field (the u16 default) of a String node's value record, else 0.
// When rules is given it receives the node's option-rule list when the
// value is non-zero and the node has one, else null.
DWORD StgGetOptionValue(const ItemNode* node, const void* option, const OptionRuleRecord** rules);

// The option after the given one of a PickOne or PickMany node (the first
// for a null option); null at the end and for other node types.
const void* StgNextOption(const ItemNode* node, const void* option);

// Installs the answers that choose an item's value list
// (settings/value_list_queries.h; description/value_list_answers.cpp): done
// when this unit is linked, and again by the library's set-up and the
// opening of a context.
void DscInstallValueListQueries();

// --- Hide: the constraint column ----------------------------------------------------
// 1 when the symbol's node is excluded as a whole, else 0 (also for an empty
// symbol).
DWORD StgIsItemConstrained(SettingContext* ctx, std::optional<Symbol> symbol);

// Whether the control is hidden (its bits 0-1): 0 without a node; 1 for
// control 2478; else 1 when the node is excluded as a whole or, for a
// PickOne or PickMany node, when the option whose value is the control id
// is excluded.
DWORD StgComputeControlHide(SettingContext* ctx, const ItemNode* node, WORD controlId);

// Whether the control record is hidden: StgComputeControlHide, and also 1
// for a radio button of a PickOne node that has no option of the button's
// value (the printer offers no such choice: clicking it would store a
// value that no command names).
DWORD StgComputeControlRecordHide(SettingContext* ctx, const ControlRecord* control);

// --- Grey: the hidden column ----------------------------------------------------------
// Whether the control is greyed (its bits 2-3: 0 usable, else greyed, at
// most 3).  The feature modules may decide it (event 3); otherwise the
// node's hidden rule and, for a PickOne or PickMany node, the hidden rule of
// the option whose value is the control id.  The control's state word is
// the same on return as on entry.
DWORD StgComputeControlGrey(SettingContext* ctx, PageRecord* page, ControlRecord* control);

// --- Change tests ----------------------------------------------------------------------
// 1 when the rule code reads an item whose change mark is 1; 0 for null code.
DWORD StgRuleUsesChangedItem(SettingContext* ctx, const RuleWord* code);

// 1 when the computed grey state differs from the control's bits 2-3, or
// when a hidden code of the node's rules reads a changed item; else 0 (and 0
// for a control without node).
DWORD StgControlGreyChanged(SettingContext* ctx, PageRecord* page, ControlRecord* control);

// The same for hiding: StgComputeControlHide, bits 0-1 and the constraint
// codes.
DWORD StgControlHideChanged(SettingContext* ctx, ControlRecord* control);
