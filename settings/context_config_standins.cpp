// Printer information, the install-state ini path and the process locks as
// the context needs them, until the configuration store provides them.
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/machine.h"
#include "platform/sync.h"
#include "settings/context_cache.h"
#include "settings/context_open.h"
#include "settings/context_steps.h"
#include "settings/item_access.h"
#include "settings/language.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string_view>

namespace {

constexpr DWORD kCacheSpinCount = 4000;
constexpr DWORD kLanguageItem = 169;

CRITICAL_SECTION gCacheSections[2];
std::atomic<int> gCacheSectionState[2];
std::mutex gCacheSectionCreation;

// Copies text into a field of capacity characters, cut to fit.
void CopyCut(WCHAR* field, DWORD capacity, const WCHAR* text) {
    const std::u16string_view view = text != nullptr ? text : u"";
    const SIZE_T n = view.size() < capacity ? view.size() : capacity - 1;
    std::memcpy(field, view.data(), n * sizeof(WCHAR));
    field[n] = 0;
}

void* QueryBlock(bool driver, HANDLE printer, DWORD level) {
    DWORD needed = 0;
    const BOOL sized = driver ? GetPrinterDriverW(printer, nullptr, level, nullptr, 0, &needed)
                              : GetPrinterW(printer, level, nullptr, 0, &needed);
    if (sized || GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) {
        return nullptr;
    }
    auto* block = static_cast<BYTE*>(StgAllocZeroed(needed));
    if (block == nullptr) {
        return nullptr;
    }
    const BOOL ok = driver ? GetPrinterDriverW(printer, nullptr, level, block, needed, &needed)
                           : GetPrinterW(printer, level, block, needed, &needed);
    if (!ok) {
        StgFreeZeroed(block);
        return nullptr;
    }
    return block;
}

void CreateSection(DWORD index) {
    std::lock_guard<std::mutex> guard(gCacheSectionCreation);
    if (gCacheSectionState[index].load() == 0 &&
        InitializeCriticalSectionAndSpinCount(&gCacheSections[index], kCacheSpinCount)) {
        gCacheSectionState[index].store(1);
    }
}

} // namespace

void* CfgGetPrinterInfo(HANDLE printer, DWORD level) {
    return QueryBlock(false, printer, level);
}

void* CfgGetPrinterDriverInfo(HANDLE printer, DWORD level) {
    return QueryBlock(true, printer, level);
}

void CfgCachePrinterInfo(const PRINTER_INFO_2W* info, SettingContext* ctx) {
    if (info == nullptr || ctx == nullptr || ctx->work == nullptr) {
        return;
    }
    WorkArea* work = ctx->work;
    if (work->connectionKind == 0) {
        work->connectionKind = info->pServerName != nullptr && info->pServerName[0] != 0 ? 1 : 2;
    }
    if (work->printerName[0] == 0) {
        CopyCut(work->printerName, kPrinterNameChars, info->pPrinterName);
    }
    if (work->driverName[0] == 0) {
        CopyCut(work->driverName, kDriverNameChars, info->pDriverName);
    }
    if (work->printerAttributesValid == 0) {
        work->printerAttributes = info->Attributes;
        work->printerAttributesValid = 1;
    }
}

WCHAR* CfgGetPrinterName(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return nullptr;
    }
    if (ctx->work->printerName[0] == 0) {
        void* info = CfgGetPrinterInfo(ctx->printer, 2);
        CfgCachePrinterInfo(static_cast<PRINTER_INFO_2W*>(info), ctx);
        StgFreeZeroed(info);
    }
    return ctx->work->printerName;
}

WCHAR* CfgGetPrinterNameByHandle(HANDLE printer, WCHAR* buffer, DWORD capacity) {
    if (buffer == nullptr) {
        return nullptr;
    }
    auto* info = static_cast<PRINTER_INFO_2W*>(CfgGetPrinterInfo(printer, 2));
    if (info != nullptr && info->pPrinterName != nullptr) {
        const std::u16string_view name = info->pPrinterName;
        if (name.size() < capacity) {
            std::memcpy(buffer, name.data(), name.size() * sizeof(WCHAR));
            buffer[name.size()] = 0;
        }
    }
    StgFreeZeroed(info);
    return buffer;
}

WCHAR* CfgGetDriverName(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return nullptr;
    }
    WorkArea* work = ctx->work;
    if (work->driverName[0] == 0) {
        void* info = CfgGetPrinterInfo(ctx->printer, 2);
        CfgCachePrinterInfo(static_cast<PRINTER_INFO_2W*>(info), ctx);
        StgFreeZeroed(info);
    }
    if (work->driverName[0] == 0 && ctx->model != nullptr) {
        CopyCut(work->driverName, kDriverNameChars, ctx->model[kModelSlotFallbackDriver].text);
    }
    return work->driverName;
}

WCHAR* CfgInitLanguageSection(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return nullptr;
    }
    const char16_t* code = nullptr;
    if (ctx->work->loadMode == kLoadSettings) {
        auto* info = static_cast<DRIVER_INFO_3W*>(CfgGetPrinterDriverInfo(ctx->driverPrinter, 3));
        if (info != nullptr && info->pHelpFile != nullptr) {
            code = StgCode2FromFileName(info->pHelpFile);
        }
        CopyCut(ctx->work->languageSection, kLanguageSectionChars, code != nullptr ? code : u"us");
        StgFreeZeroed(info);
        return ctx->work->languageSection;
    }
    WCHAR helpFile[MAX_PATH] = {};
    DWORD type = 0;
    DWORD needed = 0;
    WCHAR valueName[] = u"HelpFileName";
    if (GetPrinterDataW(ctx->printer, valueName, &type, reinterpret_cast<BYTE*>(helpFile),
                        sizeof(helpFile) - sizeof(WCHAR), &needed) == ERROR_SUCCESS) {
        code = StgCode2FromFileName(helpFile);
    }
    CopyCut(ctx->work->languageSection, kLanguageSectionChars, code != nullptr ? code : u"us");
    return ctx->work->languageSection;
}

WCHAR* CfgGetLanguageSection(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return nullptr;
    }
    const char16_t* code = StgLanguageToCode2(static_cast<DWORD>(StgGetItem(ctx, kLanguageItem)));
    CopyCut(ctx->work->languageSection, kLanguageSectionChars, code != nullptr ? code : u"us");
    return ctx->work->languageSection;
}

const WCHAR* CfgGetInstallStateIniPath(SettingContext*) {
    thread_local WCHAR path[MAX_PATH];
    WCHAR system[MAX_PATH] = {};
    const UINT n = GetSystemDirectoryW(system, MAX_PATH);
    const std::u16string_view tail = u"\\ZELP.ini";
    if (n == 0 || n + tail.size() >= MAX_PATH) {
        path[0] = 0;
        return path;
    }
    std::memcpy(path, system, n * sizeof(WCHAR));
    std::memcpy(path + n, tail.data(), tail.size() * sizeof(WCHAR));
    path[n + tail.size()] = 0;
    return path;
}

BOOL CfgInitProcessLocks() {
    StgResetContextCaches();
    CreateSection(0);
    CreateSection(1);
    return gCacheSectionState[1].load() == 1 ? TRUE : FALSE;
}

void CfgFreeProcessLocks() {
    std::lock_guard<std::mutex> guard(gCacheSectionCreation);
    for (int i = 0; i < 2; ++i) {
        if (gCacheSectionState[i].exchange(0) == 1) {
            DeleteCriticalSection(&gCacheSections[i]);
        }
    }
}

void CfgEnterContextCacheLock(DWORD section) {
    if (section < 1 || section > 2) {
        return;
    }
    if (gCacheSectionState[section - 1].load() == 0) {
        CreateSection(section - 1);
    }
    if (gCacheSectionState[section - 1].load() == 1) {
        EnterCriticalSection(&gCacheSections[section - 1]);
    }
}

void CfgLeaveContextCacheLock(DWORD section) {
    if (section < 1 || section > 2) {
        return;
    }
    if (gCacheSectionState[section - 1].load() == 1) {
        LeaveCriticalSection(&gCacheSections[section - 1]);
    }
}
