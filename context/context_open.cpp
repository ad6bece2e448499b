// Opening and releasing a settings context.
#include "context/context_open.h"

#include "config/cfg_custom_size_list.h"
#include "config/cfg_device_config.h"
#include "config/cfg_font_lists.h"
#include "config/cfg_job_control.h"
#include "config/cfg_job_secrets.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_settings_build.h"
#include "config/cfg_setup_values.h"
#include "config/cfg_stored_items.h"
#include "context/context_cache.h"
#include "description/command_table.h"
#include "description/desc_cache.h"
#include "description/evaluator_stack.h"
#include "description/option_lists.h"
#include "install/inst_context.h"
#include "install/inst_setup.h"
#include "modules/fm_table.h"
#include "platform/kernel/file.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/security.h"
#include "settings/context_snapshot.h"
#include "settings/context_template.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "settings/vocab_tables.h"
#include "uicommon/ui_strings.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

constexpr DWORD kInstallJobItemsMask = 0x389E;
constexpr DWORD kUserCodeJobMask = 1;

bool CopyItems(SettingContext* ctx, const SettingContext* from) {
    const WORD count = from->items.count;
    auto* records = static_cast<ItemRecord*>(StgAllocZeroed(sizeof(ItemRecord) * count));
    auto* sides = static_cast<ItemSideBlock*>(StgAllocZeroed(sizeof(ItemSideBlock) * count));
    if (records == nullptr || sides == nullptr) {
        DscFreeMemory(records);
        DscFreeMemory(sides);
        return false;
    }
    std::memcpy(records, from->items.first, sizeof(ItemRecord) * count);
    for (WORD i = 0; i < count; ++i) {
        sides[i] = *from->items.first[i].side;
        records[i].side = &sides[i];
        records[i].flags &= ~kItemChangeMark;
        records[i].notifyMask = 0;
    }
    ctx->items = {count, records};
    ctx->work->itemSides = sides;
    return true;
}

bool CopyPages(SettingContext* ctx) {
    const TableHeader<const PageRecord>& source = StgGetPageTable();
    auto* pages = static_cast<PageRecord*>(StgAllocZeroed(sizeof(PageRecord) * source.count));
    if (pages == nullptr) {
        return false;
    }
    ctx->pages = {source.count, pages};
    for (WORD p = 0; p < source.count; ++p) {
        pages[p] = source.first[p];
        pages[p].controls = nullptr;
        const SHORT n = source.first[p].controlCount;
        if (n <= 0 || source.first[p].controls == nullptr) {
            pages[p].controlCount = 0;
            continue;
        }
        auto* controls = static_cast<ControlRecord*>(StgAllocZeroed(sizeof(ControlRecord) * n));
        if (controls == nullptr) {
            return false;
        }
        std::memcpy(controls, source.first[p].controls, sizeof(ControlRecord) * n);
        pages[p].controls = controls;
    }
    return true;
}

// The one-time install-state step of a full load: the job-control values of
// a freshly installed printer are pushed once.
void RunInstallStateStep(SettingContext* ctx) {
    const WCHAR* ini = CfgGetInstallStateIniPath(ctx);
    if (ini == nullptr || !CfgIsDrvInstSet(ini, ctx->work->printerName)) {
        return;
    }
    CfgLoadJobItemsFromPrinterData(ctx, kInstallJobItemsMask);
    CfgPushJobControlValues(ctx, kInstallJobItemsMask);
    if (CfgReadItemByOwnName(ctx->printer, ctx, StgFindItem(ctx, SettingItem::zdmUserCode))) {
        CfgPushJobControlValues(ctx, kUserCodeJobMask);
    }
    // The sealed secrets were for this one hand-over.
    CfgDropSealedJobItems(ctx, kInstallJobItemsMask);
    CfgWriteDrvInstSet(ini, ctx->work->printerName, 0);
}

// Builds a new context; null (with everything freed) when a part it needs
// cannot be had.
SettingContext* BuildContext(HANDLE printer, HANDLE driverPrinter, WORD modeWord, DWORD kind,
                             INT docPropsMode, const PRINTER_INFO_2W* info) {
    // The units beneath call the units above while the context is built.
    StgConnectUnits();
    const SettingContext* tmpl = StgGetContextTemplate();
    auto* ctx = static_cast<SettingContext*>(StgAllocZeroed(sizeof(SettingContext)));
    if (ctx == nullptr) {
        return nullptr;
    }
    *ctx = *tmpl;
    ctx->printer = printer;
    ctx->driverPrinter = driverPrinter;
    // The template's own parts are never the context's.
    ctx->items = {};
    ctx->pages = {};
    ctx->model = nullptr;
    ctx->settings = nullptr;
    ctx->description = nullptr;
    ctx->work = static_cast<WorkArea*>(StgAllocZeroed(sizeof(WorkArea)));
    ctx->resourceDll = nullptr;
    ctx->bitmapDll = nullptr;
    auto fail = [ctx]() -> SettingContext* {
        StgDestroyContext(ctx, kCloseFreeNow);
        return nullptr;
    };
    if (ctx->work == nullptr || !CopyItems(ctx, tmpl) || !CopyPages(ctx)) {
        return fail();
    }
    ctx->model = StgAllocZeroed(kModelRecordSize);
    if (ctx->model == nullptr) {
        return fail();
    }
    std::memcpy(ctx->model, tmpl->model, kModelRecordSize);

    WorkArea* work = ctx->work;
    CfgCachePrinterInfo(info, ctx);
    // The history is optional: a level that cannot be had stays null.
    for (auto& level : work->historyBlocks) {
        level = static_cast<SettingsBlock*>(StgAllocZeroed(sizeof(SettingsBlock)));
    }
    work->useMutex = (modeWord & kModeNoMutex) != 0 ? 0 : 1;
    work->checkAdmin = (modeWord & kModeNoAdminCheck) != 0 ? 0 : 1;
    work->loadMode = modeWord & kLoadModeMask;
    work->openModeWord = modeWord;
    work->contextKind = kind;
    work->docPropsMode = docPropsMode;
    StgCallerSid(work->openerSid, &work->openerSidLength);

    const WORD loadMode = work->loadMode;
    if (loadMode == kLoadFull || loadMode == kLoadSettings || loadMode == kLoadSettingsAlt) {
        CfgGetDriverName(ctx);
    }
    const SupportedDriverRow* row = StgFindSupportedDriverName(ctx, work->driverName);
    work->driverVariantFlags = row != nullptr ? row->flags : 0;
    CfgInitLanguageSection(ctx);
    work->baselineBlock = static_cast<SettingsBlock*>(StgAllocZeroed(sizeof(SettingsBlock)));
    if (work->baselineBlock == nullptr) {
        return fail();
    }
    if (StgIsFeatureLevelOn(ctx, 2, nullptr)) {
        work->lockDefaultBlock = static_cast<SettingsBlock*>(StgAllocZeroed(sizeof(SettingsBlock)));
        if (work->lockDefaultBlock == nullptr) {
            return fail();
        }
    }
    FmCreateModuleList(ctx);

    if (loadMode >= kLoadBare) {
        return ctx;
    }
    ctx->description = DscLoadDescription(ctx);
    if (ctx->description == nullptr || DscAllocEvalStack(ctx) == -1) {
        return fail();
    }
    ctx->settings = StgBuildSettingsBlock(ctx, loadMode);
    if (ctx->settings == nullptr) {
        return fail();
    }
    if (loadMode == kLoadFull || (modeWord & kModeDeviceConfig) != 0) {
        CfgLoadDeviceConfig(ctx);
    }
    DscSyncInstalledOptionCopies(ctx);
    if (loadMode == kLoadFull) {
        RunInstallStateStep(ctx);
    }
    StgSnapshotSettings(ctx);
    return ctx;
}

void FreeBlockOnce(SettingContext* ctx, void* block, void* const* alreadyFreed, int n) {
    if (block == nullptr) {
        return;
    }
    for (int i = 0; i < n; ++i) {
        if (alreadyFreed[i] == block) {
            return;
        }
    }
    StgFreeItemBlock(ctx, block);
}

} // namespace

void StgCallerSid(BYTE* sid, DWORD* length) {
    *length = 0;
    HANDLE token = nullptr;
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token) &&
        !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return;
    }
    alignas(8) BYTE buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    DWORD needed = 0;
    if (GetTokenInformation(token, TokenUser, buffer, sizeof(buffer), &needed)) {
        PSID user = reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid;
        const DWORD n = GetLengthSid(user);
        if (n <= SECURITY_MAX_SID_SIZE) {
            std::memcpy(sid, user, n);
            *length = n;
        }
    }
    CloseHandle(token);
}

SettingContext* StgCreateContext(HANDLE printer, HANDLE driverPrinter, void*, WORD modeWord,
                                 DWORD kind, INT docPropsMode, const PRINTER_INFO_2W* printerInfo) {
    if (setupInProgress == 1) {
        kind += kKindSetup;
    }
    void* fetched = nullptr;
    const PRINTER_INFO_2W* info = printerInfo;
    if (info == nullptr) {
        fetched = CfgGetPrinterInfo(printer, 2);
        info = static_cast<const PRINTER_INFO_2W*>(fetched);
    }
    if (kind == kKindLegacy) {
        kind = kKindLegacyStored;
    }

    WCHAR* queriedName = nullptr;
    const WCHAR* name = info != nullptr ? info->pPrinterName : nullptr;
    if (name == nullptr) {
        queriedName = StgQueryPrinterName(printer);
        name = queriedName;
    }
    SettingContext* ctx = StgFindCachedContext({printer, modeWord, kind, docPropsMode, name});
    DscFreeMemory(queriedName);
    if (ctx != nullptr) {
        // The new owner's handles: the first owner may have closed its own.
        ctx->printer = printer;
        ctx->driverPrinter = driverPrinter;
    } else {
        ctx = BuildContext(printer, driverPrinter, modeWord, kind, docPropsMode, info);
    }
    GlobalFree(fetched); // the configuration store's query block
    return ctx;
}

SettingContext* StgOpenContext(HANDLE printer, HANDLE driverPrinter, void* unused, DWORD kind) {
    return StgCreateContext(printer, driverPrinter, unused, 0, kind, 0, nullptr);
}

SettingContext* StgOpenContextLoadMode(HANDLE printer, HANDLE driverPrinter, void* unused,
                                       WORD modeWord, DWORD kind) {
    return StgCreateContext(printer, driverPrinter, unused, modeWord, kind, 0, nullptr);
}

SettingContext* StgOpenDocPropsContext(HANDLE printer, HANDLE driverPrinter, void* unused,
                                       DWORD kind, INT docPropsMode) {
    return StgCreateContext(printer, driverPrinter, unused, 0, kind, docPropsMode, nullptr);
}

SettingContext* StgOpenContextWithPrinterInfo(HANDLE printer, HANDLE driverPrinter, void* unused,
                                              DWORD kind, const PRINTER_INFO_2W* printerInfo) {
    return StgCreateContext(printer, driverPrinter, unused, 0, kind, 0, printerInfo);
}

namespace {

SettingContext* OpenForSetup(HANDLE printer, WORD modeWord) {
    return StgOpenContextLoadMode(printer, printer, nullptr, modeWord, kKindGeneral);
}

[[maybe_unused]] const bool kUnitsConnected = [] {
    StgConnectUnits();
    return true;
}();

} // namespace

void StgConnectUnits() {
    UiInstallLanguageTexts();
    DscInstallValueListQueries();
    CfgInstallFreeSizeStore();
    InstInstallStoreCalls();
    InstInstallContextCalls({OpenForSetup, StgCloseContextKind});
}

void StgCloseContext(SettingContext* ctx) {
    StgFreeContext(ctx, kCloseRelease);
}

void StgCloseContextKind(SettingContext* ctx, DWORD type) {
    StgFreeContext(ctx, type);
}

void StgFreeContext(SettingContext* ctx, DWORD type) {
    if (ctx == nullptr) {
        return;
    }
    if (type == kCloseRelease || type == kCloseDeviceCaps) {
        SettingContext* toFree = StgParkContext(ctx, type);
        if (toFree != nullptr) {
            StgDestroyContext(toFree, kCloseFreeNow);
        }
        return;
    }
    StgDestroyContext(ctx, type);
}

void StgDestroyContext(SettingContext* ctx, DWORD type) {
    if (ctx == nullptr) {
        return;
    }
    WorkArea* work = ctx->work;
    // The modules hear of the release while the settings are still whole.
    if (work != nullptr) {
        FmFreeModuleList(ctx);
    }
    void* liveBlocks[3] = {};
    if (work != nullptr && ctx->settings != nullptr) {
        liveBlocks[0] = reinterpret_cast<void*>(StgGetItem(ctx, kFontTableItem));
        liveBlocks[1] = reinterpret_cast<void*>(StgGetItem(ctx, kDeviceFontItem));
        liveBlocks[2] = reinterpret_cast<void*>(StgGetItem(ctx, kOptionFontItem));
    }
    if (work != nullptr) {
        StgFreeSnapshotBlocks(ctx);
        DscFreeMemory(work->baselineBlock);
        work->baselineBlock = nullptr;
        DscFreeMemory(work->lockDefaultBlock);
        work->lockDefaultBlock = nullptr;
        if (type != kCloseKeepFontLists && ctx->settings != nullptr) {
            CfgFreeFontLists(ctx);
        }
    }
    UiFreeResourceDlls(ctx);
    if (ctx->description != nullptr) {
        DscFreeEvalStack(ctx);
    }
    if (work != nullptr) {
        DscFreeMemory(work->itemSides);
        work->itemSides = nullptr;
    }
    DscFreeMemory(ctx->items.first);
    ctx->items = {};
    for (WORD p = 0; ctx->pages.first != nullptr && p < ctx->pages.count; ++p) {
        DscFreeMemory(ctx->pages.first[p].controls);
    }
    DscFreeMemory(ctx->pages.first);
    ctx->pages = {};
    DscFreeMemory(ctx->model);
    ctx->model = nullptr;
    DscFreeMemory(ctx->settings);
    ctx->settings = nullptr;
    if (work != nullptr) {
        for (auto& level : work->historyBlocks) {
            DscFreeMemory(level);
            level = nullptr;
        }
        FreeBlockOnce(ctx, work->keptFontSubstTable, liveBlocks, 3);
        if (work->fontSubstitutionTable != work->keptFontSubstTable) {
            FreeBlockOnce(ctx, work->fontSubstitutionTable, liveBlocks, 3);
        }
        work->keptFontSubstTable = nullptr;
        work->fontSubstitutionTable = nullptr;
        // The interface's control fonts belong to the interface's GDI
        // objects; the interface deletes them before it releases a context.
        work->controlFonts[0] = work->controlFonts[1] = nullptr;
        DscFreeMemory(work->chapterList);
        work->chapterList = nullptr;
        DscFreeMemory(work->presetRestoreList);
        work->presetRestoreList = nullptr;
        StgFreeItemBlocks(ctx, liveBlocks, type == kCloseKeepFontLists ? 3 : 0);
    }
    DscFreeMemory(work);
    DscFreeMemory(ctx);
}

WCHAR* StgGetPrinterName(SettingContext* ctx) {
    return CfgGetPrinterName(ctx);
}

WCHAR* StgGetPrinterNameAlt(void*, SettingContext* ctx) {
    return CfgGetPrinterName(ctx);
}

WCHAR* StgCopyPrinterName(HANDLE printer, WCHAR* buffer, DWORD size) {
    return CfgGetPrinterNameByHandle(printer, buffer, size);
}

WCHAR* StgQueryPrinterName(HANDLE printer) {
    auto* info = static_cast<PRINTER_INFO_2W*>(CfgGetPrinterInfo(printer, 2));
    if (info == nullptr || info->pPrinterName == nullptr) {
        GlobalFree(info);
        return nullptr;
    }
    const SIZE_T length = std::char_traits<char16_t>::length(info->pPrinterName);
    auto* name = static_cast<WCHAR*>(StgAllocZeroed((length + 1) * sizeof(WCHAR)));
    if (name != nullptr) {
        std::memcpy(name, info->pPrinterName, length * sizeof(WCHAR));
    }
    GlobalFree(info);
    return name;
}

WCHAR* StgGetLanguageSection(SettingContext* ctx) {
    return CfgGetLanguageSection(ctx);
}

WCHAR* StgGetLanguageSectionName(SettingContext* ctx) {
    return CfgGetLanguageSection(ctx);
}
