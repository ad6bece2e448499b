// The version conversion of the private device mode: the description's
// conversion rule, run once for every version the stored device mode lags.
#include "description/devmode_convert.h"

#include "description/rule_evaluator.h"
#include "settings/item_access.h"
#include "settings/private_devmode.h"
#include "settings/settings_block.h"
#include "settings/vocab_lookup.h"

BOOL StgRunConvertSteps(DWORD stored, DWORD current, SettingContext* ctx) {
    const SymbolRecord* rule = StgFindSymbolByName("ZPD_ConvertDevmode");
    if (ctx == nullptr || rule == nullptr || rule->number == 0) {
        return FALSE;
    }
    // The loop counts with its own step: a rule that lowers item 1020 repeats
    // no step, one that raises it to the current version ends the loop.
    for (DWORD64 v = static_cast<DWORD64>(stored) + 1; v <= current; ++v) {
        StgSetItem(ctx, kItemConvertVersion, static_cast<LONG_PTR>(v));
        DscRunTransactsBySeq(static_cast<WORD>(rule->number), 0, ctx);
        if (static_cast<DWORD>(StgGetItem(ctx, kItemConvertVersion)) >= current) {
            break;
        }
    }
    return TRUE;
}

BOOL StgUpgradeDevmode(const void* input, std::size_t held, SettingContext* ctx) {
    if (ctx == nullptr || StgCompareDevmodeVersion(input, held) != 1) {
        return FALSE;
    }
    DWORD stored = 0;
    StgReadPrivateVersion(input, &stored);
    const DWORD current = StgModelDevmodeVersion(ctx);
    const BOOL result = StgRunConvertSteps(stored, current, ctx);
    if (ctx->settings != nullptr) {
        StgWriteU32(ctx->settings->bytes + kDevmodeVersionOffset, current);
    }
    return result;
}
