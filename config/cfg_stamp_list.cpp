/*
 * Keeps a numbered list of stamps in ini files, one section per stamp and a count under the
 * language's section. Loading brings a section into the context's settings and saving writes those
 * settings back, so the list operations work through the context itself. Operations that change
 * several entries hold the global mutex and wrap their loads in a push and pop of the settings
 * history. The driver's ini is read and written, while the model's ini and files named by the
 * caller are only read.
 */
#include "config/cfg_stamp_list.h"

#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_settings_file.h"
#include "config/cfg_stored_lists.h"
#include "settings/item_access.h"
#include "settings/settings_history.h"
#include "settings/vocab_lookup.h"

const WORD kCfgStampListItems[kCfgStampListItemCount] = {
    117, 935, 936, 937, 938, 939, 940, 941, 942, 943, 944, 118,  945,  946,
    947, 948, 949, 950, 951, 952, 929, 930, 931, 932, 933, 1081, 1098,
};

namespace {

constexpr const WCHAR* kStampCountKey = u"StampCount";

BOOL LoadSection(SettingContext* ctx, const WCHAR* file, const WCHAR* section) {
    return CfgLoadListEntry(ctx, file, section, kCfgSfStampEntry);
}

// Writes the entry's section without looking at the count.
BOOL SaveSection(SettingContext* ctx, const WCHAR* section) {
    BOOL ok = FALSE;
    {
        // The inner block ends the slot scope right after the save, before the preset cache is
        // freed. The cache is dropped whether or not the save worked.
        CfgSectionSlotScope slot(ctx, section);
        ok = CfgSaveSettingsFile(ctx->printer, CfgGetDriverIniPath(ctx), kCfgSfStampEntry, ctx);
    }
    CfgManagePresetCache(ctx, nullptr, kCfgPresetCacheFree);
    return ok;
}

} // namespace

INT CfgGetStampCount(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return 0;
    }
    // Entry numbers from kCfgStampUncounted on are not counted.
    const WCHAR* language = CfgGetLanguageSection(ctx);
    const INT count = CfgReadListCount(language, kStampCountKey, CfgGetDriverIniPath(ctx));
    // Caps the count, so that loops over the list stop before the entry number kCfgStampUncounted.
    return count < kCfgStampUncounted ? count : kCfgStampUncounted;
}

BOOL CfgSetStampCount(SettingContext* ctx, INT count) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    const WCHAR* language = CfgGetLanguageSection(ctx);
    return CfgWriteListCount(ctx, language, kStampCountKey, count, CfgGetDriverIniPath(ctx));
}

WCHAR* CfgFormatStampSection(WCHAR* buffer, INT n, INT, SettingContext* ctx) {
    // Without a context or a language section the name is built with "us". The unnamed third
    // argument has no effect, and the buffer must hold kCfgListNameChars characters.
    const WCHAR* language = ctx != nullptr ? CfgGetLanguageSection(ctx) : nullptr;
    return CfgFormatIndexedName(buffer, kCfgListNameChars, u"Stamp", n,
                                language != nullptr ? language : u"us");
}

BOOL CfgLoadStamp(SettingContext* ctx, INT n) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    WCHAR section[kCfgListNameChars];
    CfgFormatStampSection(section, n, 0, ctx);
    const BOOL ok = LoadSection(ctx, CfgGetDriverIniPath(ctx), section);
    // Set after the load, so that the id is n whatever the section brought in, and also when the
    // load failed.
    StgSetItemOption(ctx, kCfgStampIdItem, n);
    return ok;
}

BOOL CfgLoadStampSection(SettingContext* ctx, const WCHAR* section) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    return LoadSection(ctx, CfgGetDriverIniPath(ctx), section);
}

BOOL CfgSaveStamp(SettingContext* ctx, INT n) {
    if (ctx == nullptr || ctx->work == nullptr || n < 0) {
        return FALSE;
    }
    // The count and the entry change together for other processes.
    StgGlobalMutexScope lock(ctx);
    // With a count of 3, saving entry 5 raises it to 6, while saving entry 1 leaves it alone.
    // Entry kCfgStampUncounted is written without touching the count.
    if (n != kCfgStampUncounted && n >= CfgGetStampCount(ctx)) {
        CfgSetStampCount(ctx, n + 1);
    }
    // The id has to be in the settings before they are written, since SaveSection saves what the
    // context holds at that moment.
    StgSetItemOption(ctx, kCfgStampIdItem, n);
    WCHAR section[kCfgListNameChars];
    CfgFormatStampSection(section, n, 0, ctx);
    return SaveSection(ctx, section);
}

BOOL CfgSaveStampSection(SettingContext* ctx, const WCHAR* section) {
    if (ctx == nullptr || ctx->work == nullptr || section == nullptr) {
        return FALSE;
    }
    return SaveSection(ctx, section);
}

BOOL CfgDeleteStamp(SettingContext* ctx, INT n) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    // The count stays whole while the later entries move down, so that no
    // reader (another process's list check) sees a shorter or empty list.
    StgGlobalMutexScope lock(ctx);
    const INT count = CfgGetStampCount(ctx);
    if (n < 0 || n >= count) {
        return FALSE;
    }
    // The loop loads each later entry over the context's settings, so the current ones are pushed
    // first and popped after the last move.
    FmPushSettingsHistory(ctx);
    BOOL ok = TRUE;
    // Moves each later entry down by one: with 4 entries and n = 1, entry 2 is saved as 1 and
    // entry 3 as 2, then the count becomes 3. Going upwards matters, as each target has already
    // been moved or is the deleted one. Deleting the last entry skips the loop.
    for (INT m = n + 1; m < count; ++m) {
        ok = CfgLoadStamp(ctx, m) && ok;
        // CfgLoadStamp has just set the id to m, so it must be changed to the new number before
        // the save.
        StgSetItemOption(ctx, kCfgStampIdItem, m - 1);
        WCHAR section[kCfgListNameChars];
        CfgFormatStampSection(section, m - 1, 0, ctx);
        ok = SaveSection(ctx, section) && ok;
    }
    FmPopSettingsHistory(ctx, 1);
    CfgSetStampCount(ctx, count - 1);
    CfgManagePresetCache(ctx, nullptr, kCfgPresetCacheFree);
    return ok;
}

BOOL CfgRebuildStamps(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    // CfgSaveStamp takes the same mutex again inside this scope, so the lock must allow its owner
    // to enter twice.
    StgGlobalMutexScope lock(ctx);
    FmPushSettingsHistory(ctx);
    const INT count = CfgGetStampCount(ctx);
    for (INT i = 0; i < count; ++i) {
        CfgLoadStamp(ctx, i);
        // Writes the entry back under its own number; i is below the count, so the save does not
        // raise it.
        CfgSaveStamp(ctx, i);
    }
    FmPopSettingsHistory(ctx, 1);
    return TRUE;
}

BOOL CfgApplySelectedStamp(SettingContext* ctx) {
    // Three steps decide: the watermark must be on, the stamp kind must be an allowed value, and
    // only then does the id item's option choose the entry to load.
    if (StgGetItem(ctx, kCfgWatermarkOnItem) == 0) {
        return FALSE;
    }
    const auto kind = static_cast<std::int32_t>(StgGetItem(ctx, kCfgStampKindItem));
    if (!StgIsExtraAllowedValue(ItemId(kCfgStampKindItem), kind)) {
        return FALSE;
    }
    return CfgLoadStamp(ctx, static_cast<INT>(StgGetItemOption(ctx, kCfgStampIdItem)));
}

INT CfgGetModelStampCount(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return 0;
    }
    // Unlike CfgGetStampCount, this count is not capped at kCfgStampUncounted.
    return CfgReadListCount(CfgGetLanguageSection(ctx), kStampCountKey, CfgGetModelIniPath(ctx));
}

BOOL CfgLoadModelStamp(SettingContext* ctx, INT n) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    WCHAR section[kCfgListNameChars];
    CfgFormatStampSection(section, n, 0, ctx);
    // Does not set the id item to n as CfgLoadStamp does; a caller that needs that number there
    // must set it.
    return LoadSection(ctx, CfgGetModelIniPath(ctx), section);
}

BOOL CfgLoadModelStampSection(SettingContext* ctx, const WCHAR* section) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    return LoadSection(ctx, CfgGetModelIniPath(ctx), section);
}

INT CfgReadFileStampCount(const WCHAR* file, const WCHAR* section) {
    if (file == nullptr || section == nullptr) {
        return 0;
    }
    // The caller names the section that holds the count, so no context or language lookup is
    // involved.
    return CfgReadListCount(section, kStampCountKey, file);
}

BOOL CfgLoadStampFromFile(const WCHAR* file, INT, INT n, SettingContext* ctx) {
    WCHAR section[kCfgListNameChars];
    // The section name follows the context's language, not anything in the file, so the file must
    // have entries for that language. The unnamed argument is ignored.
    CfgFormatStampSection(section, n, 0, ctx);
    return LoadSection(ctx, file, section);
}

BOOL CfgLoadStampSectionFromFile(const WCHAR* file, INT, const WCHAR* section,
                                 SettingContext* ctx) {
    return LoadSection(ctx, file, section);
}
