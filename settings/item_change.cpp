// The change word of a context: change classes raised by item writes and
// the page-level refresh code of the interface.
#include "settings/item_access.h"

DWORD StgRaiseChangeFlags(SettingContext* ctx, DWORD classes) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return 0;
    }
    DWORD& word = ctx->work->pendingChanges;
    if (classes == 0) {
        word = 0;
        return 0;
    }
    if ((classes & 0xFFFFu) != 0) {
        word &= ~0xFFFFu;
    }
    word |= classes;
    return word;
}

DWORD StgGetChangeFlags(SettingContext* ctx) {
    return ctx != nullptr && ctx->work != nullptr ? ctx->work->pendingChanges : 0;
}

void StgClearChangeFlags(SettingContext* ctx, DWORD classes) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return;
    }
    ctx->work->pendingChanges &= ~classes;
    if (classes >= 0x10000000u) {
        for (DWORD& saved : ctx->work->historyChanges) {
            saved &= ~classes;
        }
    }
}
