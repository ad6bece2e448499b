// The feature-module table and the per-context module list.
#include "modules/fm_table.h"

#include "modules/chapter_list.h"

#include "config/cfg_preset_list.h"
#include "modules/fm_callbacks.h"
#include "settings/fm_events.h"
#include "settings/library_memory.h"

#include <cstring>

namespace {

// The rows in walk order.  The message column holds FmIgnoreMessage until
// the interface library installs its callbacks; so does the event column of
// a module whose events only concern windows (the watermark previews and
// buttons).
FeatureModuleRecord moduleTable[kFmModuleCount] = {
    {0, nullptr, FmIgnoreAction, FmIgnoreMessage, FmPresetOnEvent},
    {0, nullptr, FmWatermarkOnAction, FmIgnoreMessage, FmIgnoreEvent},
    {0, nullptr, FmColorProfileOnAction, FmIgnoreMessage, FmColorProfileOnEvent},
    {0, nullptr, FmCustomSizeOnAction, FmIgnoreMessage, FmCustomSizeOnEvent},
    {kFmCoverChapterDataSize, nullptr, FmCoverChapterOnAction, FmIgnoreMessage,
     FmCoverChapterOnEvent},
    {0, nullptr, FmIgnoreAction, FmIgnoreMessage, FmIgnoreEvent},
    {0, nullptr, FmIgnoreAction, FmIgnoreMessage, FmFontSubstOnEvent},
    {0, nullptr, FmIgnoreAction, FmIgnoreMessage, FmIgnoreEvent},
    {0, nullptr, FmLimitationOnAction, FmIgnoreMessage, FmLimitationOnEvent},
    {0, nullptr, FmPrintTypeOnAction, FmIgnoreMessage, FmPrintTypeOnEvent},
};

// Frees from the inside out, since the data pointers live in the records and the records pointer
// lives in the list. A block's own contents are not followed; whatever it points to must be
// released beforehand.
void FreeList(FeatureModuleList* list) {
    if (list->records != nullptr) {
        for (INT i = 0; i < list->count; ++i) {
            DscFreeMemory(list->records[i].data);
        }
        DscFreeMemory(list->records);
    }
    DscFreeMemory(list);
}

} // namespace

INT FmIgnoreAction(SettingContext*, WORD, void*) {
    return 0;
}

INT FmIgnoreEvent(SettingContext*, DWORD, void*, void*) {
    return 0;
}

INT FmIgnoreMessage(SettingContext*, PageRecord*, ControlRecord*, UINT, WPARAM, LPARAM, void*) {
    return 0;
}

const FeatureModuleRecord* FmGetModuleTable(INT* count) {
    if (count != nullptr) {
        *count = kFmModuleCount;
    }
    return moduleTable;
}

// A null entry becomes FmIgnoreMessage, so this column never holds null. The array reference makes
// the compiler insist on exactly one entry per row.
void FmInstallMessageCallbacks(const FmMessageCallback (&callbacks)[kFmModuleCount]) {
    for (INT row = 0; row < kFmModuleCount; ++row) {
        moduleTable[row].onMessage = callbacks[row] != nullptr ? callbacks[row] : FmIgnoreMessage;
    }
}

// Changes the static table only: lists already created keep the callback they copied. A row
// outside 0 to 9 is ignored.
void FmInstallEventCallback(INT row, FmEventCallback callback) {
    if (row >= 0 && row < kFmModuleCount) {
        moduleTable[row].onEvent = callback != nullptr ? callback : FmIgnoreEvent;
    }
}

FeatureModuleList* FmGetModuleList(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return nullptr;
    }
    return static_cast<FeatureModuleList*>(ctx->work->moduleList);
}

// Builds the context's private copy of the table, gives each module its data block, attaches the
// list and then announces it. When memory for the list or its records runs out, the context stays
// without modules and no event is raised.
void FmCreateModuleList(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return;
    }
    FmInstallModuleWalks();
    WorkArea* work = ctx->work;
    // These fields are overwritten without freeing what they held, so a context that already has a
    // list must pass through FmFreeModuleList first.
    work->chapterList = nullptr;
    work->chapterCapacity = 0;
    work->chapterPrepared = 0;
    work->moduleList = nullptr;
    CfgManagePresetCache(ctx, nullptr, kCfgPresetCacheForget);
    auto* list = static_cast<FeatureModuleList*>(StgAllocZeroed(sizeof(FeatureModuleList)));
    if (list == nullptr) {
        return;
    }
    INT count = 0;
    const FeatureModuleRecord* table = FmGetModuleTable(&count);
    if (count > 0) {
        list->records = static_cast<FeatureModuleRecord*>(
            StgAllocZeroed(sizeof(FeatureModuleRecord) * static_cast<SIZE_T>(count)));
        // A list without its records is never walked: the context goes
        // without modules.
        if (list->records == nullptr) {
            DscFreeMemory(list);
            return;
        }
        // The copy fixes the callbacks as they stand now, which is why the interface library has
        // to install its own before the context is created.
        std::memcpy(list->records, table, sizeof(FeatureModuleRecord) * static_cast<SIZE_T>(count));
        list->count = count;
        for (INT i = 0; i < count; ++i) {
            FeatureModuleRecord& record = list->records[i];
            // Only the covers and chapters row asks for memory, 8 zeroed bytes; the others get
            // null. A failed allocation also leaves null and the list is still used, so a callback
            // must be ready for a null block.
            record.data = record.dataSize > 0 ? StgAllocZeroed(record.dataSize) : nullptr;
        }
    }
    // The list has to be attached before the event is raised, because FmRaiseModuleEvent finds the
    // modules through work->moduleList.
    work->moduleList = list;
    FmRaiseModuleEvent(ctx, kFmEventListCreated, nullptr);
}

void FmFreeModuleList(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return;
    }
    WorkArea* work = ctx->work;
    // The chapter list and the preset cache are released before the test for a module list, so
    // they go even when creating that list had failed.
    FmFreeChapterList(ctx);
    CfgManagePresetCache(ctx, nullptr, kCfgPresetCacheFree);
    auto* list = static_cast<FeatureModuleList*>(work->moduleList);
    if (list == nullptr) {
        return;
    }
    // Raised while the list is still attached and the data blocks are alive, the last moment at
    // which a module can release what its block refers to.
    FmRaiseModuleEvent(ctx, kFmEventListFreed, nullptr);
    // Cleared before the memory goes, so FmGetModuleList answers null from here on and a second
    // call finds no list to free.
    work->moduleList = nullptr;
    FreeList(list);
}
