#include "description/evaluator_stack.h"

#include "settings/library_memory.h"

namespace {

bool HasStack(SettingContext* ctx) {
    return ctx != nullptr && ctx->work != nullptr && ctx->work->evalStack != nullptr;
}

} // namespace

INT DscAllocEvalStack(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return -1;
    }
    WorkArea* work = ctx->work;
    work->evalDepth = 0;
    if (work->evalStack == nullptr) {
        work->evalStack = static_cast<LONG*>(DscAllocZeroed(sizeof(LONG) * kEvalStackSize));
    }
    return work->evalStack != nullptr ? 0 : -1;
}

void DscFreeEvalStack(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return;
    }
    DscFreeMemory(ctx->work->evalStack);
    ctx->work->evalStack = nullptr;
    ctx->work->evalDepth = 0;
}

INT DscEvalPush(SettingContext* ctx, LONG value) {
    if (!HasStack(ctx)) {
        return -1;
    }
    WorkArea* work = ctx->work;
    if (work->evalDepth < 0 || work->evalDepth >= kEvalStackSize) {
        return -1;
    }
    work->evalStack[work->evalDepth] = value;
    return ++work->evalDepth;
}

BOOL DscEvalTryPop(SettingContext* ctx, LONG* value) {
    if (!HasStack(ctx)) {
        return FALSE;
    }
    WorkArea* work = ctx->work;
    if (work->evalDepth <= 0 || work->evalDepth > kEvalStackSize) {
        return FALSE;
    }
    --work->evalDepth;
    if (value != nullptr) {
        *value = work->evalStack[work->evalDepth];
    }
    return TRUE;
}

LONG DscEvalPop(SettingContext* ctx) {
    LONG value = 0;
    return DscEvalTryPop(ctx, &value) ? value : 0;
}

SHORT DscEvalDepth(SettingContext* ctx) {
    return HasStack(ctx) ? ctx->work->evalDepth : 0;
}
