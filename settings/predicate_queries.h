// The test hooks of the description queries and paper geometry that the
// predicates and paper rules make: the tray query is the description's
// (description/cond_tray.cpp), the node readers theirs
// (description/node_queries.h) and the geometry too
// (description/paper_geometry.h); each caller includes its module's header.
//
// Tests replace an answer through StgPredicateQueryHooks(); a null hook leaves the
// module's own answer.
#pragma once

#include "settings/item_ids.h"
#include "settings/setting_context.h"
#include "settings/symbol_ids.h"

// The node readers (DscGetNodeTypeWord, DscGetNodeNumericRecord) and the
// lock conditions (DscGetNodeExclusive, DscFindOptionRule, the third-code
// tests and evaluations) are the description's own
// (description/node_queries.h, description/rule_evaluator.h); its node
// record is passed here by pointer.
struct ItemNode;

// --- Test hooks ------------------------------------------------------------------
struct PredicateQueryHooks {
    INT (*trayLoadedPaper)(SettingContext* ctx, DWORD bin, INT* paper, INT* orientation);
    // Answers StgGetItemNode (description/option_lists.h) for a symbol in
    // place of the description when set.
    const ItemNode* (*itemNode)(SettingContext* ctx, Symbol symbol);
    WORD (*nodeTypeWord)(const ItemNode* node);
    BOOL (*nodeNumericRecord)(const ItemNode* node, WORD* unitLabel, INT* minimum, INT* maximum);
    void (*sourceGeometry)(DWORD paper, SettingItem item, SettingContext* ctx,
                           SettingsBlock* block);
    void (*outputGeometry)(DWORD paper, SettingItem item, SettingContext* ctx,
                           SettingsBlock* block);
};
PredicateQueryHooks& StgPredicateQueryHooks();
