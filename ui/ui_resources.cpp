// The two resource modules of a context: loaded on first use, kept in the
// context (a cached context keeps them) and freed with it.
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "platform/module.h"
#include "ui/ui_strings.h"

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

HMODULE LoadOnce(SettingContext* ctx, HMODULE& slot, WCHAR* (*pathOf)(SettingContext*)) {
    if (ctx == nullptr) {
        return nullptr;
    }
    if (slot == nullptr) {
        const WCHAR* path = pathOf(ctx);
        if (path != nullptr && path[0] != 0) {
            slot = LoadLibraryW(path);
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
    return LoadOnce(ctx, ctx->resourceDll, CfgGetResourceDllPath);
}

HMODULE UiGetCommonResources(SettingContext* ctx) {
    return ctx != nullptr ? LoadOnce(ctx, ctx->bitmapDll, CfgGetNeutralResourceDllPath) : nullptr;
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
