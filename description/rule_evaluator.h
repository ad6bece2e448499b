// The rule evaluator: runs the postfix RuleWord code of the description's
// Judges against the current settings of a context, and applies the rules
// built on it (constraints, hidden and third conditions, Alerts, Transacts
// and AlertActions).
//
// Records of the loaded description image are passed as the record types
// of desc_records.h; they are handles only and are read through the image
// views (records of a loaded image need not be 8-byte aligned).
#pragma once

#include "description/desc_image.h"
#include "settings/item_ids.h"
#include "settings/setting_context.h"

// --- Evaluation ----------------------------------------------------------------
// The 32-bit value of the code; 0 for no code.  Code that would not leave
// exactly one value at its end word (an operator without its operands, more
// than 127 stacked values, no end word within kDscMaxCodeWords words) is
// refused before any of its words runs, with 0.  An item word naming no
// item ends the evaluation with 0.  Every exit leaves the context's
// evaluation stack at the depth it had on entry.
DWORD DscEvalRuleCode(const RuleWord* code, SettingContext* ctx);

// The core condition hook (items 1419 to 1450): only item 1419 has a
// meaning (the preview print); 0 or 1.
DWORD DscEvalCoreHook(SettingContext* ctx, DWORD itemId);

// --- Constraint, hidden and third conditions ------------------------------------
// Option value 0 tests the item itself; any other value tests the option's
// own rule (none: 0).  Non-zero: excluded, hidden, or the third (lock)
// condition holds.
DWORD DscEvalConstraint(const ExclusiveRecord* record, WORD option, SettingContext* ctx);
DWORD DscEvalHiddenCondition(const ExclusiveRecord* record, WORD option, SettingContext* ctx);
DWORD DscEvalThirdCondition(const ExclusiveRecord* record, WORD option, SettingContext* ctx);
// The same for a node's ExclusiveRecord; 0 without node or record.
DWORD DscIsOptionExcluded(const ItemNode* node, WORD option, SettingContext* ctx);
DWORD DscIsOptionHidden(const ItemNode* node, WORD option, SettingContext* ctx);
DWORD DscIsOptionThirdCondition(const ItemNode* node, WORD option, SettingContext* ctx);

// The first ExclusiveRecord of the image with the SymbolNumber, or null.
const ExclusiveRecord* DscFindExclusiveRecord(WORD symbol, SettingContext* ctx);
// The first option rule of the record with the option value, or null.
const OptionRuleRecord* DscFindOptionRule(const ExclusiveRecord* record, WORD option);
// The ExclusiveRecord of a node, or null.
const ExclusiveRecord* DscGetNodeExclusive(const ItemNode* node);
// Whether the record or the option rule carries a third (lock) code.
BOOL DscExclusiveHasThirdCode(const ExclusiveRecord* record);
BOOL DscOptionRuleHasThirdCode(const OptionRuleRecord* rule);

// --- Alerts ------------------------------------------------------------------------
// The first entry of the list whose Judge holds, or null; its message id, or 0.
const AlertRecord* DscFindTrueAlertEntry(const AlertRecord* list, SettingContext* ctx);
DWORD DscFindAlertMessage(const AlertRecord* list, SettingContext* ctx);
// DscFindAlertMessage of the node's Alert list; 0 without ExclusiveRecord.
DWORD DscGetItemAlertMessage(const ItemNode* node, SettingContext* ctx);
// The Alert list of a node, or null.
const AlertRecord* DscGetNodeAlerts(const ItemNode* node);

// --- Transacts and AlertActions -------------------------------------------------
// Applies the Actions of every entry whose Judge holds, in list order; an
// entry that shares the Judge code of the entry before it, when that Judge
// was false, is skipped unevaluated.  A page Action ends the run and its
// page id is the result; otherwise 0.
DWORD DscRunTransactList(const TransactRecord* list, SettingContext* ctx);
// The node's (first) Transact list; 0 without ExclusiveRecord.
DWORD DscRunNodeTransacts(const ItemNode* node, SettingContext* ctx);
// The first page any entry of the node's Transact list opens, whatever its
// Judge, without running anything; 0 when none does.
WORD DscNodeTransactPage(const ItemNode* node);
// The Transact list of the ExclusiveRecord of a SymbolNumber; 0 when none.
DWORD DscRunTransactsBySeq(WORD symbol, DWORD unused, SettingContext* ctx);
// Runs the first Transact list of the node of every item of the context
// that has one, in item-table order; the number of items.
DWORD DscRunAllItemTransacts(SettingContext* ctx);
// The same for one item: 1, or 0 without record or node.
DWORD DscRunItemTransacts(SettingContext* ctx, SettingItem item);
// The AlertAction entry of the button (a SymbolNumber 1 to 9, equal to the
// message-box result): runs its Transact list, then puts the focus on its
// dialog control when the page's window is open (through the focus
// handler below).  The Transact list's result; 0 when no entry matches.
DWORD DscRunAlertActionEntry(const AlertRecord* alert, WORD button, SettingContext* ctx);
DWORD DscRunAlertAction(const ItemNode* node, const AlertRecord* alert, WORD button,
                        SettingContext* ctx);

// --- Library-wide settings --------------------------------------------------------
// (Which driver library the settings library runs in: description/host_library.h.)

// Gives the focus to the dialog control with the id inside the page
// window.  The interface installs it; the handler must check that the
// control exists before it moves the focus.  Without a handler the focus
// stays where it is.
using DscFocusHandler = BOOL (*)(HWND pageWindow, WORD controlId);
void DscSetFocusHandler(DscFocusHandler handler);

// Test hook: answers the built-in conditions (items 723 to 914) in place of
// the condition dispatcher when set.
struct DscEvalHooks {
    DWORD (*conditionValue)(SettingContext* ctx, DWORD itemId);
};
DscEvalHooks& DscRuleEvaluatorHooks();
