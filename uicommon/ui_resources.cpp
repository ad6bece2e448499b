// The two resource modules of a context: loaded on first use, kept in the
// context (a cached context keeps them) and freed with it.  A language
// whose module is not installed reads the English module's texts, as its
// help file and stamps fall back to English.
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "platform/kernel/module.h"
#include "platform/kernel/text.h"
#include "settings/language.h"
#include "uicommon/ui_strings.h"

#include <optional>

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

// The position of the '.' of a path's file name, when two letters stand
// before it in the name.
std::optional<DWORD> LettersDot(const WCHAR* path) {
    DWORD leaf = 0;
    std::optional<DWORD> dot;
    for (DWORD i = 0; path[i] != 0; ++i) {
        if (path[i] == u'\\') {
            leaf = i + 1;
            dot.reset();
        } else if (path[i] == u'.') {
            dot = i;
        }
    }
    return dot && *dot >= leaf + 2 ? dot : std::nullopt;
}

// The path of the default language's module beside the context's own, or
// false when the own path names no language or is the default's.
bool StandInPath(SettingContext* ctx, WCHAR (&path)[MAX_PATH + 1]) {
    const WCHAR* own = CfgGetResourceDllPath(ctx);
    if (own == nullptr || lstrlenW(own) > MAX_PATH) {
        return false;
    }
    lstrcpyW(path, own);
    const std::optional<DWORD> dot = LettersDot(path);
    const char16_t* code = StgLanguageToCode2(kLanguageDefault);
    if (!dot) {
        return false;
    }
    path[*dot - 2] = code[0];
    path[*dot - 1] = code[1];
    return !SamePath(path, own);
}

// The context's own module is not installed (its path is remembered
// missing).
bool OwnModuleMissing(SettingContext* ctx) {
    const WCHAR* own = CfgGetResourceDllPath(ctx);
    return ctx->work != nullptr && own != nullptr && own[0] != 0 &&
           ctx->work->resourceDllMissing == PathHash(own);
}

// The loaded module serves the context's language: its own, or the
// default language's standing in for a missing one.
bool ServesLanguage(SettingContext* ctx, HMODULE module) {
    WCHAR path[MAX_PATH + 1];
    const DWORD n = GetModuleFileNameW(module, path, MAX_PATH + 1);
    if (n == 0 || n > MAX_PATH) {
        return true;
    }
    path[n] = 0;
    const WCHAR* code = CfgGetLanguageCode(ctx);
    const std::optional<DWORD> dot = LettersDot(path);
    if (code == nullptr || code[0] == 0 || code[1] == 0 || !dot ||
        (Lower(path[*dot - 2]) == Lower(code[0]) && Lower(path[*dot - 1]) == Lower(code[1])) ||
        SamePath(path, CfgGetResourceDllPath(ctx))) {
        return true;
    }
    WCHAR standIn[MAX_PATH + 1];
    return OwnModuleMissing(ctx) && StandInPath(ctx, standIn) && SamePath(path, standIn);
}

} // namespace

HMODULE UiGetLanguageResources(SettingContext* ctx) {
    if (ctx == nullptr) {
        return nullptr;
    }
    // A module loaded before the settings named the language (a string
    // loaded while the context was being built), or for a language since
    // changed, gives way to the module of the context's language.
    if (ctx->resourceDll != nullptr && ctx->settings != nullptr &&
        !ServesLanguage(ctx, ctx->resourceDll)) {
        FreeLibrary(ctx->resourceDll);
        ctx->resourceDll = nullptr;
    }
    const ULONGLONG missingBefore = ctx->work != nullptr ? ctx->work->resourceDllMissing : 0;
    HMODULE module =
        LoadOnce(ctx, ctx->resourceDll, &WorkAreaFields::resourceDllMissing, CfgGetResourceDllPath);
    // The language's own module was just found missing: the default
    // language's stands in (tried once, with the own module's load).
    WCHAR standIn[MAX_PATH + 1];
    if (module == nullptr && ctx->work != nullptr && ctx->work->resourceDllMissing != 0 &&
        ctx->work->resourceDllMissing != missingBefore && StandInPath(ctx, standIn)) {
        module = ctx->resourceDll = LoadLibraryW(standIn);
    }
    return module;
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
