/*
 * Carries the custom-size and watermark lists from one ini file to another and completes stored
 * entries that lack keys. Copying works on text: a count in the language section, then one section
 * per entry, whose keys are the names from the item table. The repair goes through the settings
 * instead: it loads the model's entries into them and saves these to the driver's list, between a
 * push and a pop of the settings history. The functions that write check their arguments and paths
 * first, then hold the global mutex until they return.
 */
#include "config/cfg_list_migration.h"

#include "config/cfg_custom_size_list.h"
#include "config/cfg_files.h"
#include "config/cfg_locks.h"
#include "config/cfg_model_ini.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_settings_file.h"
#include "config/cfg_stamp_list.h"
#include "config/cfg_stored_lists.h"
#include "settings/fm_events.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/item_table.h"
#include "settings/neighbour_services.h"
#include "settings/settings_history.h"

namespace {

// Sizes the key array below and also bounds the run of ids, counted from wdmFreeSizeName, that
// FreeSizesBroken walks, so both change with it.
constexpr DWORD kFreeSizeItems = 5;
// At most this many watermark entries are carried or repaired (the entry
// numbers the watermark id can name).
constexpr INT kMaxStampEntries = kCfgStampUncounted;
constexpr const WCHAR* kVersionKey = u"ZstVersion";
constexpr const WCHAR* kLanguageKeys[] = {
    u"ZstVersion",
    u"bIsBIDISupportForZELPModel",
    u"bIsBIDISupportForZELPFont",
    u"bIsBIDISupportForZELP",
};
// Stamp-list text items that may be empty unless the entry's kind uses them:
// kind 1, a text watermark, and kind 2, an image watermark.
constexpr SettingItem kCharTextItems[] = {SettingItem::wdmWmChar, SettingItem::wdmWmCharName};
constexpr SettingItem kImageTextItems[] = {SettingItem::wdmWmImage, SettingItem::wdmWmImageName};

// The key of an item: its name in the item table.
const WCHAR* ItemKey(DWORD id) {
    // An id without a row gives null, which CopyKey takes as nothing to copy and Empty as not
    // empty.
    const ItemRecordStatic* row = StgFindItemRow(id);
    return row != nullptr ? row->name : nullptr;
}

// A key the source lacks reads as empty text. With evenEmpty that empty text is written over
// whatever the target holds; without it the target keeps its own value.
void CopyKey(const WCHAR* section, const WCHAR* key, const WCHAR* source, const WCHAR* target,
             bool evenEmpty) {
    if (key == nullptr) {
        return;
    }
    WCHAR text[kCfgPathCapacity] = {};
    CfgReadIniString(section, key, u"", text, MAX_PATH, source);
    if (evenEmpty || text[0] != 0) {
        CfgWriteIniString(section, key, text, target);
    }
}

// Counts are read from ini files and may be out of range: with a most of 20, -3 becomes 0 and 40
// becomes 20.
INT Clamp(INT count, INT most) {
    return count < 0 ? 0 : (count > most ? most : count);
}

// Copies a count and its entries' "ZstVersion" and item keys.
void CopyList(SettingContext* ctx, const WCHAR* countKey, const WCHAR* prefix, const WORD* items,
              DWORD itemCount, INT most, const WCHAR* source, const WCHAR* target) {
    const WCHAR* language = CfgGetLanguageSection(ctx);
    const INT count = CfgReadListCount(language, countKey, source);
    CfgWriteListCount(ctx, language, countKey, count, target);
    for (INT i = 0; i < Clamp(count, most); ++i) {
        WCHAR section[kCfgListNameChars];
        // The same section name serves both files, so an entry keeps its number.
        CfgFormatIndexedName(section, kCfgListNameChars, prefix, i, language);
        // The entry's version goes over only when the source has one. The item keys below go over
        // even when empty, so no old text of the target stays behind in a copied entry.
        CopyKey(section, kVersionKey, source, target, false);
        for (DWORD k = 0; k < itemCount; ++k) {
            CopyKey(section, ItemKey(items[k]), source, target, true);
        }
    }
}

constexpr WORD kFreeSizeKeyItems[kFreeSizeItems] = {915, 916, 917, 918, 919};

// A missing key and a key without text count alike.
bool Empty(const WCHAR* section, DWORD id, const WCHAR* ini) {
    const WCHAR* key = ItemKey(id);
    if (key == nullptr) {
        return false;
    }
    WCHAR text[kCfgPathCapacity] = {};
    CfgReadIniString(section, key, u"", text, MAX_PATH, ini);
    return text[0] == 0;
}

// True for items whose table row carries the stamp group flag.
bool StampWritten(DWORD id) {
    const ItemRecordStatic* row = StgFindItemRow(id);
    return row != nullptr && (row->flags & kItemGroupStamp) != 0;
}

bool Contains(const SettingItem (&ids)[2], DWORD id) {
    return ItemId(ids[0]) == id || ItemId(ids[1]) == id;
}

// Looks at every slot the context allows, not at the stored count, and stops at the first empty
// key. The walk starts one id after wdmFreeSizeName, so a size without a name is not broken.
bool FreeSizesBroken(SettingContext* ctx, const WCHAR* ini) {
    for (DWORD n = 0; n < CfgGetFreeSizeSlotCount(ctx); ++n) {
        WCHAR section[kCfgListNameChars];
        CfgFormatFreeSizeSection(section, static_cast<INT>(n), 0, ctx);
        for (DWORD id = ItemId(SettingItem::wdmFreeSizeName) + 1;
             id < ItemId(SettingItem::wdmFreeSizeName) + kFreeSizeItems; ++id) {
            if (Empty(section, id, ini)) {
                return true;
            }
        }
    }
    return false;
}

bool StampsBroken(SettingContext* ctx, INT count, const WCHAR* ini) {
    // No entries at all also counts as broken, which lets the repair fill the list from the model.
    if (count <= 0) {
        return true;
    }
    for (INT i = 0; i < Clamp(count, kMaxStampEntries); ++i) {
        WCHAR section[kCfgListNameChars];
        CfgFormatStampSection(section, i, 0, ctx);
        // The kind decides which texts must be there: an empty wdmWmImage is accepted in an entry
        // of kind 1 but can make one of kind 2 incomplete. A missing kind reads as 0, which
        // requires neither pair.
        const INT kind =
            static_cast<INT>(CfgReadIniInt(section, ItemKey(ItemId(kCfgStampKindItem)), 0, ini));
        for (DWORD id : kCfgStampListItems) {
            // Keys the stamp save never writes (item 1081) do not make an
            // entry the driver wrote itself incomplete.
            if (!StampWritten(id) || (Contains(kCharTextItems, id) && kind != 1) ||
                (Contains(kImageTextItems, id) && kind != 2)) {
                continue;
            }
            if (Empty(section, id, ini)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

BOOL CfgMigrateStoredLists(const WCHAR* target, const WCHAR* source, SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr || target == nullptr || source == nullptr) {
        return FALSE;
    }
    const WCHAR* printer = CfgGetPrinterName(ctx);
    const WCHAR* language = CfgGetLanguageSection(ctx);
    if (printer == nullptr || printer[0] == 0 || language == nullptr || language[0] == 0) {
        return FALSE;
    }
    // Held over the check and the copy, so that no other holder of the mutex changes the target
    // between them.
    StgGlobalMutexScope lock(ctx);
    INT missing = 0;
    // A compatible target is kept only if the check also leaves missing at 0; otherwise the lists
    // are copied over it.
    if (CfgFileExists(target) && CfgIsZstVersionCompatible(target, nullptr, &missing, ctx) &&
        missing == 0) {
        FmListsCopiedEvent kept{source, target, 1};
        StgRaiseModuleEvent(ctx, kFmEventListsCopied, &kept);
        return TRUE;
    }
    CopyList(ctx, u"FreeSizeCount", u"FreeSize", kFreeSizeKeyItems, kFreeSizeItems,
             static_cast<INT>(CfgGetFreeSizeSlotCount(ctx)), source, target);
    CopyList(ctx, u"StampCount", u"Stamp", kCfgStampListItems, kCfgStampListItemCount,
             kMaxStampEntries, source, target);
    // Raised after both lists but before the language keys below, so a handler does not yet see
    // those keys copied.
    FmListsCopiedEvent copied{source, target, 0};
    StgRaiseModuleEvent(ctx, kFmEventListsCopied, &copied);
    for (const WCHAR* key : kLanguageKeys) {
        CopyKey(CfgGetLanguageSection(ctx), key, source, target, true);
    }
    return TRUE;
}

BOOL CfgCopyZstVersion(const WCHAR* target, const WCHAR* source, SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr || target == nullptr || source == nullptr) {
        return FALSE;
    }
    const WCHAR* language = CfgGetLanguageSection(ctx);
    if (language == nullptr || language[0] == 0) {
        return FALSE;
    }
    StgGlobalMutexScope lock(ctx);
    // A source without a version leaves the target with an empty one.
    CopyKey(language, kVersionKey, source, target, true);
    return TRUE;
}

// Three files take part: the model ini gives the number of sizes, the default settings file their
// texts, and the target receives them.
BOOL CfgCopyDefaultFreeSizes(const WCHAR* target, const WCHAR* modelIni, SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr || target == nullptr || modelIni == nullptr) {
        return FALSE;
    }
    WCHAR defaults[kCfgPathCapacity] = {};
    if (!CfgGetModelIniDefaultZst(defaults, ctx) || defaults[0] == 0) {
        return FALSE;
    }
    CfgMakeAbsoluteInDriverDir(defaults, MAX_PATH, ctx);
    StgGlobalMutexScope lock(ctx);
    const WCHAR* language = CfgGetLanguageSection(ctx);
    const INT count = CfgReadListCount(language, u"FreeSizeCount", modelIni);
    for (INT i = 0; i < Clamp(count, static_cast<INT>(CfgGetFreeSizeSlotCount(ctx))); ++i) {
        WCHAR section[kCfgListNameChars];
        CfgFormatFreeSizeSection(section, i, 0, ctx);
        for (WORD id : kFreeSizeKeyItems) {
            // A key the default file leaves empty does not disturb the target's value.
            CopyKey(section, ItemKey(id), defaults, target, false);
        }
    }
    // The marker is written after the loop, even when the count was 0 and no size was copied.
    CfgWriteIniStringKeepTime(CfgGetBatchInstallDoneName(), u"BatchInstallDone", u"1", modelIni);
    return TRUE;
}

BOOL CfgRepairStoredLists(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr || ctx->settings == nullptr) {
        return FALSE;
    }
    const WCHAR* ini = CfgGetDriverIniPath(ctx);
    const WCHAR* model = CfgGetModelIniPath(ctx);
    if (ini == nullptr || ini[0] == 0 || model == nullptr || model[0] == 0) {
        return FALSE;
    }
    StgGlobalMutexScope lock(ctx);
    if (FreeSizesBroken(ctx, ini)) {
        const INT defaults = CfgGetModelFreeSizeCount(ctx);
        // Loading model entries overwrites the current settings, so they are pushed first and the
        // pop below must stay paired with this.
        FmPushSettingsHistory(ctx);
        CfgSetFreeSizeCount(ctx, defaults);
        for (INT n = 0; n < defaults; ++n) {
            CfgLoadModelFreeSize(ctx, n);
            CfgSaveFreeSize(ctx, n);
        }
        FmPopSettingsHistory(ctx, 1);
    }
    const INT count = CfgGetStampCount(ctx);
    // The watermark list is completed rather than replaced, and it never shrinks: with 2 stored
    // and 5 model entries it grows to 5, with 8 stored it stays at 8.
    if (StampsBroken(ctx, count, ini)) {
        const INT defaults = CfgGetModelStampCount(ctx);
        FmPushSettingsHistory(ctx);
        INT entries = count;
        if (count < defaults) {
            CfgSetStampCount(ctx, defaults);
            entries = defaults;
        }
        for (INT i = 0; i < Clamp(entries, kMaxStampEntries); ++i) {
            // The order matters: the model's entry goes in first and the stored section is loaded
            // over it, so the user's values win and the model's fill the gaps. Entries past the
            // model's count start from model entry 0, as 5 to 7 do in a list of 8 with 5 model
            // entries.
            CfgLoadModelStamp(ctx, i < defaults ? i : 0);
            WCHAR section[kCfgListNameChars];
            CfgLoadStampSection(ctx, CfgFormatStampSection(section, i, 0, ctx));
            CfgSaveStamp(ctx, i);
        }
        FmPopSettingsHistory(ctx, 1);
    }
    return TRUE;
}

BOOL CfgMergeColorMatchingList(const WCHAR*, const WCHAR*, SettingContext*) {
    return TRUE;
}
