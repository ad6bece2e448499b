// The covers-and-chapters module without windows: the media-type copies,
// the trays the device designated for chapters, the chapter list's events
// (stored items under own names, settings files, validation, deferred
// loading) and its saved copy for the settings history.
#include "modules/cover_chapter.h"

#include "config/cfg_stored_items.h"
#include "description/host_library.h"
#include "install/inst_device_query.h"
#include "modules/fm_table.h"
#include "settings/fm_events.h"
#include "settings/item_access.h"
#include "settings/library_memory.h"
#include "settings/neighbour_services.h"
#include "settings/ui_records.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// Media-type copies.
constexpr WORD kActionCoverMediaCopy = 303;
constexpr WORD kActionReverseCoverMediaCopy = 307;
constexpr WORD kActionChapterLast = 302;
// The media types of the covers and sheets; in code order, the sources of
// actions 303 to 307.
constexpr SettingItem kMediaTypeItems[] = {
    SettingItem::zdmCoverMediaType, SettingItem::zdmBackCoverMediaType,
    SettingItem::zdmMPInputMediaType, SettingItem::zdmChapterMediaType,
    SettingItem::zdmReverseCoverMediaType};

// Settings files (event 24).
constexpr DWORD64 kFileRead = 0x1;
constexpr DWORD64 kFileWrite = 0x2;
constexpr DWORD64 kFilePreset = 0x4;
constexpr DWORD64 kPresetSavedBits = 0xC;

// The Delete button's state word: greyed is bit 2 set, bit 3 clear.

// Closing buttons of the chapter dialog (event 25).
constexpr FmSlot kButtonOk = 1;
constexpr FmSlot kButtonCancel = 2;

// The device tray code whose paper source the chapter trays fall back to.
constexpr DWORD kChapterFallbackTrayCode = 3;

FmChapterDialogAction gDialogAction = nullptr;
FmChapterSelectionQuery gSelectionQuery = nullptr;

// The saved copies of the chapter work list, one for each level of the
// settings history that was pushed while a list existed, tagged with the
// history depth the push made; the private block holds their address.  A
// push replaces the copies of its level and above (levels that were
// committed since), a rollback takes back the copy of its own level.
struct SavedList {
    DWORD depth;
    WORD count; // entries it holds
    ChapterEntry* entries;
};
struct Snapshot {
    DWORD used;
    SavedList levels[kHistoryLevels];
};

Snapshot*& SnapshotOf(void* data) {
    return *static_cast<Snapshot**>(data);
}

void DropLevels(Snapshot* snapshot, DWORD fromDepth) {
    while (snapshot->used > 0 && snapshot->levels[snapshot->used - 1].depth >= fromDepth) {
        SavedList& level = snapshot->levels[--snapshot->used];
        DscFreeMemory(level.entries);
        level = SavedList{};
    }
}

void FreeSnapshot(Snapshot* snapshot) {
    if (snapshot != nullptr) {
        DropLevels(snapshot, 0);
        DscFreeMemory(snapshot);
    }
}

ChapterEntry* WorkList(SettingContext* ctx) {
    return reinterpret_cast<ChapterEntry*>(ctx->work->chapterList);
}

// Event 26: the list's usable entries saved for the level just pushed.
void PushSnapshot(SettingContext* ctx, void* data) {
    if (data == nullptr || ctx->work->chapterList == nullptr) {
        return;
    }
    const WORD limit = FmGetChapterLimit(ctx);
    const ChapterEntry* list = WorkList(ctx);
    if (list == nullptr) {
        return;
    }
    Snapshot*& snapshot = SnapshotOf(data);
    if (snapshot == nullptr) {
        snapshot = static_cast<Snapshot*>(StgAllocZeroed(sizeof(Snapshot)));
        if (snapshot == nullptr) {
            return;
        }
    }
    const DWORD depth = ctx->work->historyDepth;
    DropLevels(snapshot, depth);
    if (snapshot->used == kHistoryLevels) {
        // A full history dropped its oldest level.
        DscFreeMemory(snapshot->levels[0].entries);
        std::memmove(snapshot->levels, snapshot->levels + 1,
                     (kHistoryLevels - 1) * sizeof(SavedList));
        snapshot->levels[--snapshot->used] = SavedList{};
    }
    auto* entries = static_cast<ChapterEntry*>(
        StgAllocZeroed((static_cast<SIZE_T>(limit) + 1) * sizeof(ChapterEntry)));
    if (entries == nullptr) {
        return;
    }
    std::memcpy(entries, list, static_cast<SIZE_T>(limit) * sizeof(ChapterEntry));
    snapshot->levels[snapshot->used++] = SavedList{depth, limit, entries};
}

// Event 27: the entries saved for the level rolled back come back over the
// list; entries the list has gained since were empty then and become empty
// again.
void RollBackSnapshot(SettingContext* ctx, void* data) {
    if (data == nullptr || SnapshotOf(data) == nullptr || ctx->work->chapterList == nullptr) {
        return;
    }
    Snapshot* snapshot = SnapshotOf(data);
    const DWORD depth = ctx->work->historyDepth;
    DropLevels(snapshot, depth + 1);
    if (snapshot->used == 0 || snapshot->levels[snapshot->used - 1].depth != depth) {
        return; // no list was saved at this level
    }
    const SavedList& saved = snapshot->levels[snapshot->used - 1];
    const WORD limit = FmGetChapterLimit(ctx);
    ChapterEntry* list = WorkList(ctx);
    if (list != nullptr) {
        const WORD kept = std::min(saved.count, limit);
        std::memcpy(list, saved.entries, static_cast<SIZE_T>(kept) * sizeof(ChapterEntry));
        for (WORD i = kept; i < limit; ++i) {
            list[i] = ChapterEntry{};
        }
    }
    DropLevels(snapshot, depth);
}

// Event 3 for the Delete button: greyed while no row with an entry is
// selected in the page's chapter list box.
INT DeleteButtonState(SettingContext* ctx, FmControlStateArgs* args) {
    ControlRecord* control = args->control;
    if (control == nullptr || ControlOf(*control) != kFmChapterDeleteButton) {
        return 0;
    }
    const INT sel = gSelectionQuery != nullptr ? gSelectionQuery(ctx, args->page) : -1;
    const ChapterEntry* list = FmEnsureChapterList(ctx);
    const bool entry =
        sel >= 0 && list != nullptr && sel < FmGetChapterLimit(ctx) && list[sel].page != 0;
    if (!entry) {
        control->state = static_cast<std::uint16_t>((control->state & ~kControlGreyBits) |
                                                    (1u << kControlGreyShift));
        args->answered = 1;
    }
    return 1;
}

// Event 24: the list follows a settings file that was read or written.
void FileTransferred(SettingContext* ctx, const FmFileTransferArgs* e) {
    const ItemRecord* count = StgFindItem(ctx, SettingItem::wdmChapterNum);
    if (e == nullptr || e->path == nullptr || count == nullptr) {
        return;
    }
    const bool marked = (count->flags & kPresetSavedBits) != 0;
    const bool preset = (e->mode & kFilePreset) != 0;
    if (e->mode == kFileRead || (preset && marked && (e->mode & kFileRead) != 0)) {
        FmLoadChapterList(ctx, e->path);
    } else if (e->mode == kFileWrite || (preset && marked && (e->mode & kFileWrite) != 0)) {
        FmSaveChapterList(ctx, e->path);
    }
}

// Event 25 of the chapter dialog: OK collects the chapter trays, Cancel
// takes the chapter count back from before the last delete.
void ChapterDialogClosed(SettingContext* ctx, const FmClosingButtonArgs* e) {
    if (e == nullptr || e->page == nullptr || PageOf(*e->page) != kFmChapterPage) {
        return;
    }
    if (e->button == kButtonOk) {
        FmCollectChapterTrays(ctx);
    } else if (e->button == kButtonCancel) {
        StgSetItem(ctx, SettingItem::wdmChapterNum, ctx->work->savedChapterCount);
    }
}

bool InInterface() {
    return DscGetHostLibrary() == kDscHostInterface;
}

} // namespace

// --- Helpers -------------------------------------------------------------------------

void FmSyncCoverMediaTypes(SettingContext* ctx, SettingItem sourceItem) {
    const LONG_PTR value = StgGetItem(ctx, sourceItem);
    for (SettingItem item : kMediaTypeItems) {
        if (item != sourceItem) {
            StgSetItem(ctx, item, value);
        }
    }
}

BOOL FmTestCoverTrayFlag(DWORD flags, DWORD kind) {
    if (kind == 0) {
        return (flags &
                (kFmTrayFlagChapters[0] | kFmTrayFlagChapters[1] | kFmTrayFlagChapters[2])) != 0
                   ? TRUE
                   : FALSE;
    }
    if (kind > 3) {
        return FALSE;
    }
    return (flags & kFmTrayFlagChapters[kind - 1]) != 0 ? TRUE : FALSE;
}

void FmSetChapterDefaultTray(SettingContext* ctx, DWORD flags, LONG_PTR trayValue, BYTE* flagByte) {
    for (INT n = 0; n < 3; ++n) {
        if ((flags & kFmTrayFlagChapters[n]) == 0) {
            continue;
        }
        StgSetItem(ctx, kFmChapterDefTrayItems[n], trayValue);
        if (flagByte != nullptr) {
            *flagByte = static_cast<BYTE>(*flagByte | kFmBidiChapterTrays[n]);
        }
        return;
    }
}

void FmResetChapterDefaultTrays(SettingContext* ctx) {
    const auto source = static_cast<LONG_PTR>(InstTrayCodeToPaperSource(kChapterFallbackTrayCode));
    for (SettingItem item : kFmChapterDefTrayItems) {
        StgSetItem(ctx, item, source);
    }
}

void FmClearDeferredChapterSettings(SettingContext* ctx) {
    if (ctx != nullptr && ctx->work != nullptr) {
        ctx->work->chapterPrepared = 0;
    }
}

void FmSetChapterDialogAction(FmChapterDialogAction handler) {
    gDialogAction = handler;
}

void FmSetChapterSelectionQuery(FmChapterSelectionQuery query) {
    gSelectionQuery = query;
}

// --- Callbacks --------------------------------------------------------------------------

INT FmCoverChapterOnAction(SettingContext* ctx, WORD code, void*) {
    if (code >= kActionCoverMediaCopy && code <= kActionReverseCoverMediaCopy) {
        FmSyncCoverMediaTypes(ctx, kMediaTypeItems[code - kActionCoverMediaCopy]);
        return 1;
    }
    if (code >= kFmActionChapterFirst && code <= kActionChapterLast && InInterface()) {
        if (gDialogAction != nullptr) {
            gDialogAction(ctx, code);
        }
        return 1;
    }
    return 0;
}

INT FmCoverChapterOnEvent(SettingContext* ctx, DWORD code, void* argument, void* data) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return 0;
    }
    switch (code) {
    case kFmEventListCreated:
        if (data != nullptr) {
            SnapshotOf(data) = nullptr;
        }
        return 0;
    case kFmEventListFreed:
        // Whatever copy a push made is freed with the list, in every library.
        if (data != nullptr) {
            FreeSnapshot(SnapshotOf(data));
            SnapshotOf(data) = nullptr;
        }
        return 0;
    case kFmEventControlState:
        if (!InInterface() || argument == nullptr) {
            return 0;
        }
        return DeleteButtonState(ctx, static_cast<FmControlStateArgs*>(argument));
    case kFmEventBeforeItemWrite:
    case kFmEventBeforeItemRead: {
        auto* e = static_cast<FmItemTransferArgs*>(argument);
        if (e == nullptr || e->record == nullptr || FmIsChapterWorkItem(e->record->id)) {
            return 0;
        }
        e->answer = 1;
        return 1;
    }
    case kFmEventItemSelect:
        return 0; // every item of a settings file passes
    case kFmEventCoverTrayTest:
        if (auto* e = static_cast<FmCoverTrayTestArgs*>(argument); e != nullptr) {
            e->answer =
                FmTestCoverTrayFlag(static_cast<DWORD>(e->attribute), static_cast<DWORD>(e->kind));
        }
        return 1;
    case kFmEventChapterTrayApply:
        if (auto* e = static_cast<FmChapterTrayApplyArgs*>(argument); e != nullptr) {
            FmSetChapterDefaultTray(ctx, static_cast<DWORD>(e->attribute),
                                    static_cast<LONG_PTR>(e->paperSource), e->flags);
        }
        return 1;
    case kFmEventResetChapterTrays:
        // The graphics library keeps the chapter trays it was given.
        if (DscGetHostLibrary() != kDscHostGraphics) {
            FmResetChapterDefaultTrays(ctx);
        }
        return 1;
    case kFmEventSettingsLoaded:
        FmValidateChapterEntries(ctx);
        return 1;
    case kFmEventChapterSettings: {
        const BOOL result = FmPrepareChapterSettings(ctx);
        if (auto* e = static_cast<FmResultArgs*>(argument); e != nullptr) {
            e->result = result;
        }
        return 1;
    }
    case kFmEventSettingsChanged:
        FmPrepareChapterIfOn(ctx);
        return 1;
    case kFmEventAreaRead:
    case kFmEventAreaWritten: {
        const auto* e = static_cast<const FmAreaTransferArgs*>(argument);
        if (e != nullptr && e->area == 3 && e->mode == kStoredReadOwnName) {
            if (code == kFmEventAreaRead) {
                FmLoadChapterList(ctx, nullptr);
            } else {
                FmSaveChapterList(ctx, nullptr);
            }
        }
        return 0;
    }
    case kFmEventFileTransferred:
        FileTransferred(ctx, static_cast<const FmFileTransferArgs*>(argument));
        return 0;
    case kFmEventClosingButton:
        if (InInterface()) {
            ChapterDialogClosed(ctx, static_cast<const FmClosingButtonArgs*>(argument));
        }
        return 0;
    case kFmEventHistoryPushed:
        if (InInterface()) {
            PushSnapshot(ctx, data);
        }
        return 0;
    case kFmEventHistoryRolledBack:
        if (InInterface()) {
            RollBackSnapshot(ctx, data);
        }
        return 0;
    default:
        return 0;
    }
}
