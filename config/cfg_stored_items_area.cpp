// The stored items of a storage area read and written as a whole, the packed
// groups of bit items, and the deferred chapter settings.
#include "config/cfg_custom_media.h"
#include "config/cfg_enables.h"
#include "config/cfg_files.h"
#include "config/cfg_locks.h"
#include "config/cfg_locks_admin.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_stored_items.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/profile_document.h"
#include "settings/build_switches.h"
#include "settings/fm_events.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "settings/predicates_lock.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Walks the item table of a setting context and moves the items of a storage area between the
// context and the printer data or the driver ini. Both walks run under the global mutex, set aside
// the items that have a group or loader of their own, and pass the rest one by one to the
// single-item functions. Bit items stored together travel through the first record of their run,
// which borrows the group's name and type for the transfer. Work on the area as a whole, such as
// the action group and the module event, follows the loop.
constexpr DWORD kDevmodeTailFirst = 697; // header strings, common block, environment
constexpr DWORD kDevmodeTailLast = 722;
constexpr SettingItem kActionFirst =
    SettingItem::zdmActionSecurity; // zdmActionSecurity .. zdmAction15
constexpr DWORD kActionLast = 226;
constexpr SettingItem kSpecialFuncFirst =
    SettingItem::wdmSpecial1Func0; // wdmSpecial1Func0 .. wdmSpecial2Func7
constexpr DWORD kSpecialFuncLast = 1200;
constexpr DWORD kLimitLast = 1216;
constexpr DWORD kCustomFuncFirst = 1461;
constexpr DWORD kCustomFuncLast = 1492;
constexpr SettingItem kCustomMediaFirst =
    SettingItem::wdmCustomMediaDataNum; // wdmCustomMediaDataNum .. wdmMedia16NameCharSet
constexpr DWORD kCustomMediaLast = 1542;
constexpr DWORD kFontListFirst = 10004;
constexpr DWORD kFontListLast = 10009;

// In a context of one of these kinds the area read leaves out the items kept in the driver ini;
// items in printer data are still read.
constexpr DWORD kContextKindsWithoutIni = kKindDeviceCaps | kKindDocProps | kKindLegacy;

// A run of bit items stored together under one name.
struct PackedGroup {
    SettingItemRun items;
    DWORD type;
    const WCHAR* name;
};
// The first item of a run stands for the whole group in a transfer, so a run has to begin with the
// record whose storage the group value fills. The type sets the stored length: 4 bytes for the
// first group, 1 byte for the two after it.
constexpr PackedGroup kLockGroups[] = {
    {{SettingItem::zdmLockInfoLockInfo, SettingItem::zdmLockInfoLockSmallPaperTray},
     kValueUInt32,
     u"zdmLockInfo"},
    {{SettingItem::zdmLock000InfoBitDefault, SettingItem::zdmLock000InfoBitResolution},
     kValueUInt8,
     u"zdmLock000InfoBit"},
    {{SettingItem::zdmLock001InfoBitColor, SettingItem::zdmLock001InfoBit7},
     kValueUInt8,
     u"zdmLock001InfoBit"},
};
constexpr PackedGroup kActionGroup = {
    {kActionFirst, SettingItem::zdmAction15}, kValueUInt16, u"zdmAction"};

// The group an item heads, or belongs to (head false).
const PackedGroup* LockGroupOf(DWORD id, bool* head) {
    for (const PackedGroup& g : kLockGroups) {
        // The head flag is written on a match only, so both walks start it at false and look at it
        // only when a group came back.
        if (id >= ItemId(g.items.first) && id <= ItemId(g.items.last)) {
            *head = id == ItemId(g.items.first);
            return &g;
        }
    }
    return nullptr;
}

// The record takes the group's name and type code for one transfer.
struct GroupKey {
    ItemRecord* record;
    const WCHAR* key;
    DWORD64 descriptor;

    // Key and descriptor are saved before Set changes them, and the destructor puts them back on
    // every way out. Without that the table would go on describing the first bit item as a whole
    // integer.
    GroupKey(ItemRecord* r, const WCHAR* name, DWORD type)
        : record(r), key(r->iniKey), descriptor(r->descriptor) {
        Set(name, type);
    }
    ~GroupKey() { Restore(); }
    GroupKey(const GroupKey&) = delete;
    GroupKey& operator=(const GroupKey&) = delete;

    void Set(const WCHAR* name, DWORD type) {
        // Works from the saved descriptor and not from the record's present one, so Set can be
        // called again after Restore. Area and size stay; the integer type makes the transfer move
        // the whole stored value where a bit type would move a single bit.
        const auto d = static_cast<ValueDescriptor>(descriptor);
        record->iniKey = name;
        record->descriptor = (descriptor & ~DWORD64{0xFFFFFFFF}) |
                             StgMakeDescriptor(StgDescriptorArea(d), type, StgDescriptorSize(d));
    }
    void Restore() {
        record->iniKey = key;
        record->descriptor = descriptor;
    }
};

bool IsIniStore(INT store) {
    return store == 1 || store == 3;
}

BOOL ReadOne(HANDLE printer, SettingContext* ctx, ItemRecord* record, INT store, const WCHAR* ini) {
    return IsIniStore(store)
               ? CfgReadItemFromIni(ctx, record, ini, nullptr, nullptr)
               : CfgReadItemFromPrinterData(printer, ctx, record, kStoredReadNormal, nullptr);
}

DWORD AreaOf(const ItemRecord* record) {
    return StgDescriptorArea(StgItemDescriptor(record));
}

// The record is kept under its own name in the driver ini from now on.
void ConvertToOwnName(ItemRecord* record) {
    // Unlike GroupKey this change lasts: later transfers of the record find the new key and store.
    // A record without a name of its own keeps its key but changes its store all the same.
    if (record->side != nullptr && record->side->name != nullptr) {
        record->iniKey = record->side->name;
    }
    record->persistence = kPersistDriverIni;
}

bool OwnNameSkipped(SettingContext* ctx, ItemRecord* record, DWORD event) {
    // The answer starts at 0, so an item takes part unless a module sets it to exactly 1.
    FmItemTransferEvent e{2, record, 0};
    StgRaiseModuleEvent(ctx, event, &e);
    return e.answer == 1;
}

bool EqualsBaseline(SettingContext* ctx, const ItemRecord* record) {
    const ValueDescriptor d = StgItemDescriptor(record);
    // A bit is compared by its own value, because its storage is shared and a byte comparison
    // would also see changes of neighbouring bits.
    if (StgIsBitType(StgDescriptorType(d))) {
        return StgReadRaw(ctx, record) == StgReadBaselineRaw(ctx, record);
    }
    const BYTE* now = StgItemStorage(ctx, record);
    const BYTE* before = StgItemBaselineStorage(ctx, record);
    // Missing storage on either side counts as different, so the item is then written. The whole
    // size is compared, which means that bytes behind a text's terminator count as a change too.
    return now != nullptr && before != nullptr &&
           std::memcmp(now, before, StgDescriptorSize(d)) == 0;
}

// Copies the driver-ini path: the walk's calls may rebuild the work area's.
void DriverIni(SettingContext* ctx, WCHAR (&path)[MAX_PATH + 1]) {
    // An empty path is the result when there is no driver ini. The ini transfers take it as
    // nothing to do and report success.
    path[0] = 0;
    const WCHAR* ini = CfgGetDriverIniPath(ctx);
    if (ini != nullptr) {
        // Cuts an overlong path to what the array holds: of 300 characters 260 are copied, and the
        // terminator goes to index 260, the last element.
        std::char_traits<char16_t>::copy(
            path, ini, std::min<size_t>(std::char_traits<char16_t>::length(ini), MAX_PATH));
        path[std::min<size_t>(std::char_traits<char16_t>::length(ini), MAX_PATH)] = 0;
    }
}

} // namespace

BOOL CfgIsStoredDeviceItem(DWORD id) {
    return ItemInSet(ItemSet::DeviceStored, id) ? TRUE : FALSE;
}

BOOL CfgIsCustomMediaItemSaved(DWORD) {
    return FALSE;
}

BOOL CfgIsAdminLockItem(DWORD id) {
    return id >= ItemId(kLockInfoItem) && id <= ItemId(SettingItem::zdmLockDstResolutionBoth)
               ? TRUE
               : FALSE;
}

BOOL CfgReadPackedItemGroup(HANDLE printer, SettingContext* ctx, ItemRecord* first, INT store,
                            DWORD groupType, const WCHAR* groupName, SettingItemRun items) {
    if (first == nullptr) {
        return FALSE;
    }
    WCHAR ini[MAX_PATH + 1];
    DriverIni(ctx, ini);
    GroupKey group(first, groupName, groupType);
    // Success also covers the case of nothing to read, such as an ini path without a drive letter,
    // so no rebuild is tried then.
    if (ReadOne(printer, ctx, first, store, ini)) {
        return TRUE;
    }
    // No group value yet: take the single values once and store the group.
    group.Restore();
    // The first record is part of this run and is read here under its own key again, which is why
    // the group key had to be taken off before. An item without a stored value keeps what it
    // holds.
    for (int i = 0; i < ItemRunLength(items); ++i) {
        ItemRecord* record = StgFindItem(ctx, *SettingItemAt(items, i));
        if (record != nullptr && record->iniKey != nullptr) {
            ReadOne(printer, ctx, record, store, ini);
        }
    }
    group.Set(groupName, groupType);
    // The single bits now sit in the shared storage, so one write under the group name stores them
    // together. A user who may not write locks still gets the values in the context, but the store
    // stays as it is.
    if (!CfgIsAdminLockItem(static_cast<DWORD>(first->id)) || CfgMayWriteLocks(ctx)) {
        CfgWriteItem(printer, ctx, first, ini);
    }
    return TRUE;
}

BOOL CfgWritePackedItemGroup(HANDLE printer, SettingContext* ctx, ItemRecord* first, INT,
                             DWORD groupType, const WCHAR* groupName) {
    if (first == nullptr) {
        return FALSE;
    }
    WCHAR ini[MAX_PATH + 1];
    DriverIni(ctx, ini);
    // The key lasts to the end of the function, so the write below uses the group's name and type
    // and the record is itself again on return.
    GroupKey group(first, groupName, groupType);
    CfgWriteItem(printer, ctx, first, ini);
    return TRUE;
}

BOOL CfgReadStoredItems(HANDLE printer, SettingContext* ctx, INT area, DWORD readMode,
                        void* connection) {
    if (ctx == nullptr || ctx->work == nullptr || ctx->items.first == nullptr) {
        return TRUE;
    }
    StgLockGlobalMutex(ctx);
    // The driver ini is read once for the whole walk, under the mutex its
    // writers take.
    zelp::platform::ProfileBeginReadScope();
    WCHAR ini[MAX_PATH + 1];
    DriverIni(ctx, ini);
    const WorkArea* work = ctx->work;
    // Worked out once before the loop. It governs items in the ini only, and through them the
    // action group, whose first record is not noted when it is false.
    const bool iniAllowed =
        work->loadMode != kLoadSettings && (work->contextKind & kContextKindsWithoutIni) == 0;
    ItemRecord* action = nullptr;
    bool enablesNoted = false;
    const bool customMediaWhole = StgIsBuildFeatureOn(kCustomMediaSwitch) &&
                                  StgIsFeatureLevelOn(ctx, 5, nullptr) &&
                                  StgTestDriverVariantFlag(ctx, 1);
    for (WORD i = 0; i < ctx->items.count; ++i) {
        ItemRecord* record = &ctx->items.first[i];
        const auto id = static_cast<DWORD>(record->id);
        const std::optional<SettingItem> item = SettingItemFromNumber(id);
        // These items are passed over before the area is even looked at, so a read of all areas
        // leaves them alone too.
        if (id < ItemId(SettingItem::zdmMachineID) ||
            (id >= kDevmodeTailFirst && id <= kDevmodeTailLast)) {
            continue;
        }
        const DWORD itemArea = AreaOf(record);
        if (area != kStoredAllAreas && itemArea != static_cast<DWORD>(area)) {
            continue;
        }
        // The conversion comes before the choice of store below, so an item of area 2 that was in
        // printer data is looked for in the ini from here on.
        if (readMode == kStoredReadOwnName) {
            if (OwnNameSkipped(ctx, record, kFmEventBeforeItemRead)) {
                continue;
            }
            ConvertToOwnName(record);
        }
        if (const std::optional<int> n =
                item ? ItemRunIndex(kFunctionEnables, *item) : std::nullopt) {
            // One enable item of area 3 whose build feature is on is enough to have the whole set
            // loaded after the walk. No enable item is read singly.
            if (itemArea == 3 && StgIsBuildFeatureOn(static_cast<DWORD>(*n))) {
                enablesNoted = true;
            }
            continue;
        }
        // The first item of the range starts the module action, which runs once for the range; the
        // others are passed over without a read of their own.
        if (id >= ItemId(SettingItem::wdmLock000Info) && id <= kLimitLast) {
            if (id == ItemId(SettingItem::wdmLock000Info)) {
                StgRunModuleActions(ctx, kFmActionSaveLockables);
            }
            continue;
        }
        // These values come from the build switches and not from a store: the item three places
        // after the first one takes switch 3.
        if (id >= ItemId(kSpecialFuncFirst) && id <= kSpecialFuncLast) {
            StgWriteRaw(ctx, record, StgIsBuildFeatureOn(id - ItemId(kSpecialFuncFirst)) ? 1 : 0);
            continue;
        }
        // When custom media are handled as a whole, the first item loads the set and the rest of
        // the range is skipped. Otherwise these items fall through to the ordinary reads.
        if (customMediaWhole && id >= ItemId(kCustomMediaFirst) && id <= kCustomMediaLast) {
            if (id == ItemId(kCustomMediaFirst)) {
                CfgLoadCustomMedia(printer, ctx);
            }
            continue;
        }
        // Only the head of a lock group starts a read, because it fills the storage of the whole
        // run; reading the other members singly would look for keys the group replaces.
        if (itemArea == 2 && record->persistence == kPersistPrinterData) {
            bool head = false;
            if (const PackedGroup* g = LockGroupOf(id, &head)) {
                if (head) {
                    CfgReadPackedItemGroup(printer, ctx, record, 0, g->type, g->name, g->items);
                }
                continue;
            }
            CfgReadItemFromPrinterData(printer, ctx, record, readMode, connection);
            continue;
        }
        if (record->persistence != kPersistDriverIni || !iniAllowed) {
            continue;
        }
        // The first action record is only remembered here, and the group is read once after the
        // loop. An action item of area 2 does not come this way.
        if (itemArea != 2 && id >= ItemId(kActionFirst) && id <= kActionLast) {
            if (id == ItemId(kActionFirst)) {
                action = record;
            }
            continue;
        }
        CfgReadItemFromIni(ctx, record, ini, nullptr, nullptr);
    }
    // Stays null when the walk met no first action item, for instance because another area was
    // asked for or the ini was not allowed.
    if (action != nullptr) {
        CfgReadPackedItemGroup(printer, ctx, action, 1, kActionGroup.type, kActionGroup.name,
                               kActionGroup.items);
    }
    FmAreaTransferEvent done{area, static_cast<LONG_PTR>(readMode)};
    StgRaiseModuleEvent(ctx, kFmEventAreaRead, &done);
    if (StgIsDefaultLocked(ctx)) {
        CfgReadLockDefaultData(printer, ctx);
    }
    // Waits for the end of the walk so that the set is loaded once, however many enable items were
    // met.
    if (enablesNoted) {
        CfgLoadFunctionEnables(ctx);
        CfgApplyUserEnableValue(ctx);
    }
    // The read scope ends before the mutex is given up, so no other writer can change the ini
    // while the scope still stands.
    zelp::platform::ProfileEndReadScope();
    StgUnlockGlobalMutex(ctx);
    return TRUE;
}

BOOL CfgLoadStoredItemClass(HANDLE printer, SettingContext* ctx, INT area, DWORD readMode) {
    return CfgReadStoredItems(printer, ctx, area, readMode, nullptr);
}

BOOL CfgWriteStoredItems(HANDLE printer, SettingContext* ctx, INT area, DWORD flags) {
    // Returns before the mutex and the deferred writes are begun, so there is nothing to undo on
    // this way out.
    if (ctx == nullptr || ctx->work == nullptr || ctx->items.first == nullptr) {
        return TRUE;
    }
    StgLockGlobalMutex(ctx);
    // Each ini file the walk writes is rewritten once, at the end.
    zelp::platform::ProfileBeginDeferredWrites();
    WCHAR ini[MAX_PATH + 1];
    DriverIni(ctx, ini);
    // The force bit is taken out of the flags at once, because later tests compare the flags with
    // 2 and 0 as whole values.
    const bool force = (flags & kStoredWriteForce) != 0;
    flags &= ~kStoredWriteForce;
    const WorkArea* work = ctx->work;
    // Only area 2 of a full load with a baseline leaves out unchanged items; the other areas are
    // written whether changed or not.
    const bool skipUnchanged =
        work->loadMode == kLoadFull && area == 2 && work->baselineBlock != nullptr && !force;
    int mayWriteLocks = -1; // asked once, when the walk meets a lock item
    const bool customMediaWhole =
        (flags & kStoredWriteDeviceItems) != 0 && StgIsBuildFeatureOn(kCustomMediaSwitch);
    ItemRecord* action = nullptr;
    bool failed = false; // a write the store refused
    for (WORD i = 0; i < ctx->items.count; ++i) {
        ItemRecord* record = &ctx->items.first[i];
        const auto id = static_cast<DWORD>(record->id);
        // The filters add up: with both this flag and the device flag set, an item has to pass
        // both tests.
        if ((flags & kStoredWriteCustomFunctions) != 0 &&
            (id < kCustomFuncFirst || id > kCustomFuncLast)) {
            continue;
        }
        if ((flags & kStoredWriteDeviceItems) != 0 && !CfgIsStoredDeviceItem(id) &&
            !CfgIsCustomMediaItemSaved(id)) {
            continue;
        }
        // The items 10004 to 10009 are not written by this walk whatever the flags are, though the
        // read walk does not leave them out.
        if (AreaOf(record) != static_cast<DWORD>(area) ||
            (id >= kFontListFirst && id <= kFontListLast)) {
            continue;
        }
        // Holds only when 2 is the sole flag left; combined with another flag it does not switch
        // the names.
        if (flags == kStoredWriteOwnName) {
            if (OwnNameSkipped(ctx, record, kFmEventBeforeItemWrite)) {
                continue;
            }
            ConvertToOwnName(record);
        }
        if (CfgIsAdminLockItem(id)) {
            // Machine-wide locks: written by an administrator only.
            if (mayWriteLocks < 0) {
                mayWriteLocks = CfgMayWriteLocks(ctx) ? 1 : 0;
            }
            if (mayWriteLocks == 0) {
                continue;
            }
        }
        // Comes after the administrator test, so a group of locks is not written for a user
        // without the right. It also comes before the baseline test, so groups are written even
        // when unchanged.
        bool head = false;
        if (const PackedGroup* g = LockGroupOf(id, &head)) {
            if (head && !CfgWritePackedItemGroup(printer, ctx, record, 0, g->type, g->name)) {
                failed = true;
            }
            continue;
        }
        if (customMediaWhole && CfgIsCustomMediaItemSaved(id)) {
            continue;
        }
        // On a client connection whose server log code item is 0, the two log code items are kept
        // out of the store.
        if ((id == ItemId(SettingItem::zdmLogCodeUse) || id == ItemId(SettingItem::zdmLogCode)) &&
            CfgIsClientConnection(ctx) && StgGetItem(ctx, SettingItem::zdmServerLogCode) == 0) {
            continue;
        }
        if (skipUnchanged && EqualsBaseline(ctx, record)) {
            continue;
        }
        if (AreaOf(record) != 2 && id >= ItemId(kActionFirst) && id <= kActionLast) {
            if (id == ItemId(kActionFirst)) {
                action = record;
            }
            continue;
        }
        if (!CfgWriteItem(printer, ctx, record, ini)) {
            failed = true;
        }
    }
    if (action != nullptr &&
        !CfgWritePackedItemGroup(printer, ctx, action, 0, kActionGroup.type, kActionGroup.name)) {
        failed = true;
    }
    if (customMediaWhole) {
        CfgSaveCustomMedia(printer, ctx);
    }
    // The modules write their keys of the area (the chapter list) in the
    // same rewrite of each file.
    FmAreaTransferEvent done{area, static_cast<LONG_PTR>(flags)};
    StgRaiseModuleEvent(ctx, kFmEventAreaWritten, &done);
    // Writes made during the walk are held back, so a file that cannot be rewritten shows up only
    // here and has to count as a failure.
    if (!zelp::platform::ProfileEndDeferredWrites()) {
        failed = true;
    }
    StgUnlockGlobalMutex(ctx);
    // The second pass starts after the mutex is released and takes it anew. It runs with flags 2,
    // which fails this very test, so the recursion is one level deep.
    if (area == 3 && flags == 0 && !CfgWriteStoredItems(printer, ctx, 3, kStoredWriteOwnName)) {
        failed = true;
    }
    return failed ? FALSE : TRUE;
}

BOOL CfgSaveWorkAndDevmodeItems(HANDLE printer, SettingContext* ctx) {
    // Both areas are written before the results are joined, so a refusal in area 3 does not keep
    // area 1 from being saved.
    const BOOL work = CfgWriteStoredItems(printer, ctx, 3, 0);
    const BOOL devmode = CfgWriteStoredItems(printer, ctx, 1, 0);
    return work && devmode ? TRUE : FALSE;
}

BOOL CfgEnsureDeferredSettingsLoaded(SettingContext* ctx) {
    FmResultEvent e{1};
    StgRaiseModuleEvent(ctx, kFmEventChapterSettings, &e);
    // Only the low 32 bits of the 64-bit result reach the caller: a result of 0x100000000 would
    // come back as 0.
    return static_cast<BOOL>(static_cast<DWORD>(e.result));
}

BOOL CfgLoadChapterLimits(SettingContext* ctx) {
    const WCHAR* ini = CfgGetDriverIniPath(ctx);
    const WCHAR* section = CfgGetPrinterName(ctx);
    // Zero is passed as the default, so a limit without a key in the printer's section is set to 0
    // and does not keep its former value.
    StgSetItem(ctx, SettingItem::wdmChapterMax,
               static_cast<INT>(CfgReadIniInt(section, u"ChapterMax", 0, ini)));
    StgSetItem(ctx, SettingItem::wdmChapterTrayMax,
               static_cast<INT>(CfgReadIniInt(section, u"ChapterTrayMax", 0, ini)));
    return TRUE;
}
