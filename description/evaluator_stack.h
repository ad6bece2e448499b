// The evaluation stack of a context: kEvalStackSize signed 32-bit values in
// the work area, shared by every rule evaluation on the context, nested
// ones included.  Every push and pop is checked against the array's bounds.
#pragma once

#include "settings/setting_context.h"

// Allocates the zeroed stack and sets the depth to 0: 0, or -1 when the
// allocation fails (or the context has no work area).
INT DscAllocEvalStack(SettingContext* ctx);
// Frees the stack when there is one and sets the depth to 0.
void DscFreeEvalStack(SettingContext* ctx);

// Pushes a value: the new depth, or -1 (nothing written) when the stack is
// full or missing.
INT DscEvalPush(SettingContext* ctx, LONG value);
// Pops the value on top; 0 when the stack is empty or missing.
LONG DscEvalPop(SettingContext* ctx);
// The same pop that tells an empty stack apart: FALSE when nothing was
// popped (*value untouched).
BOOL DscEvalTryPop(SettingContext* ctx, LONG* value);

// The current depth; 0 without a stack.
SHORT DscEvalDepth(SettingContext* ctx);
