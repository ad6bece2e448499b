// Stand-in for the merge pipeline's run of every item's Transact rules (see
// the header).
#include "description/run_all_transacts_pending.h"

#include "description/node_queries.h"
#include "description/rule_evaluator.h"

INT StgRunAllTransacts(SettingContext* ctx) {
    if (ctx == nullptr || ctx->items.first == nullptr) {
        return 0;
    }
    for (WORD n = 0; n < ctx->items.count; ++n) {
        const ItemNode* node = DscFindItemNode(ctx, static_cast<DWORD>(ctx->items.first[n].id));
        if (node != nullptr) {
            DscRunNodeTransacts(node, ctx);
        }
    }
    return ctx->items.count;
}
