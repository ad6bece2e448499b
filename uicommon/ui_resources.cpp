// The two resource modules of a context: loaded on first use, kept in the
// context (a cached context keeps them) and freed with it.
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "platform/kernel/module.h"
#include "uicommon/ui_strings.h"

namespace {

WCHAR Lower(WCHAR c) {
    return c >= u'A' && c <= u'Z' ? static_cast<WCHAR>(c - u'A' + u'a') : c;
}

bool SamePath(const WCHAR* a, const WCHAR* b) {
    if (a == nullptr || b == nullptr) {
        return false;
    }
    for (; *a != 0 && Lower(*a) == Lower(*b); ++a, ++b) {
    }
    return Lower(*a) == Lower(*b);
}

// FNV-1a over the path's characters; never 0.
ULONGLONG PathHash(const WCHAR* path) {
    ULONGLONG hash = 0xCBF29CE484222325ULL;
    for (; *path != 0; ++path) {
        hash = (hash ^ Lower(*path)) * 0x100000001B3ULL;
    }
    return hash != 0 ? hash : 1;
}

// Loads the module of the context's path on first use; a failed load is
// remembered with its path and not tried again for the same path.
HMODULE LoadOnce(SettingContext* ctx, HMODULE& slot, ULONGLONG WorkAreaFields::*missingField,
                 WCHAR* (*pathOf)(SettingContext*)) {
    if (ctx == nullptr) {
        return nullptr;
    }
    ULONGLONG scratch = 0;
    ULONGLONG& missing = ctx->work != nullptr ? ctx->work->*missingField : scratch;
    if (slot == nullptr) {
        const WCHAR* path = pathOf(ctx);
        if (path != nullptr && path[0] != 0) {
            const ULONGLONG hash = PathHash(path);
            if (hash != missing) {
                slot = LoadLibraryW(path);
                missing = slot == nullptr ? hash : 0;
            }
        }
    }
    return slot;
}

} // namespace

HMODULE UiGetLanguageResources(SettingContext* ctx) {
    if (ctx == nullptr) {
        return nullptr;
    }
    // A module loaded before the settings named the language (a string
    // loaded while the context was being built), or for a language since
    // changed, gives way to the module of the context's language.
    if (ctx->resourceDll != nullptr && ctx->settings != nullptr) {
        WCHAR path[MAX_PATH + 1];
        const DWORD n = GetModuleFileNameW(ctx->resourceDll, path, MAX_PATH + 1);
        const WCHAR* code = CfgGetLanguageCode(ctx);
        DWORD dot = n;
        while (dot > 0 && path[dot - 1] != u'.' && path[dot - 1] != u'\\') {
            --dot;
        }
        if (code != nullptr && code[0] != 0 && code[1] != 0 && dot >= 3 && path[dot - 1] == u'.' &&
            !(Lower(path[dot - 3]) == Lower(code[0]) && Lower(path[dot - 2]) == Lower(code[1])) &&
            !SamePath(path, CfgGetResourceDllPath(ctx))) {
            FreeLibrary(ctx->resourceDll);
            ctx->resourceDll = nullptr;
        }
    }
    return LoadOnce(ctx, ctx->resourceDll, &WorkAreaFields::resourceDllMissing,
                    CfgGetResourceDllPath);
}

HMODULE UiGetCommonResources(SettingContext* ctx) {
    return ctx != nullptr ? LoadOnce(ctx, ctx->bitmapDll, &WorkAreaFields::bitmapDllMissing,
                                     CfgGetNeutralResourceDllPath)
                          : nullptr;
}

void UiFreeResourceDlls(SettingContext* ctx) {
    if (ctx == nullptr) {
        return;
    }
    for (HMODULE* slot : {&ctx->resourceDll, &ctx->bitmapDll}) {
        if (*slot != nullptr) {
            FreeLibrary(*slot);
            *slot = nullptr;
        }
    }
}
