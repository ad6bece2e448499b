// The limitations and locks module, window-free part: its actions, and the
// lock keys of the preset, quality, stamp and scenario files.  The
// interface library answers every action and event; the graphics and
// application libraries only action 312, the lock resets and events 59
// and 60.
#include "modules/limitation.h"

#include "config/cfg_device_config.h"
#include "config/cfg_devmode_merge.h"
#include "config/cfg_files.h"
#include "config/cfg_paths.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_quality_list.h"
#include "config/cfg_setup_values.h"
#include "config/cfg_stamp_list.h"
#include "config/cfg_stored_items.h"
#include "config/cfg_stored_lists.h"
#include "description/host_library.h"
#include "install/inst_scenario.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/lock_table.h"
#include "settings/predicates_lock.h"
#include "settings/private_fields.h"
#include "settings/settings_history.h"
#include "settings/vocab_lookup.h"
#include "settings/vocab_tables.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

namespace {

// Values read from the files: at most 259 characters.
constexpr DWORD kValueChars = 260;
constexpr INT kFixedLockedStamps = 5;

bool Usable(SettingContext* ctx) {
    return ctx != nullptr && ctx->work != nullptr && ctx->settings != nullptr;
}

// The value of a key, empty when absent (an empty value counts as absent).
std::u16string Read(const WCHAR* file, const WCHAR* section, const std::u16string& key) {
    WCHAR value[kValueChars] = {};
    CfgReadIniString(section, key.c_str(), u"", value, kValueChars, file);
    value[kValueChars - 1] = 0;
    return value;
}

void Write(const WCHAR* file, const WCHAR* section, const std::u16string& key,
           const std::u16string& value) {
    CfgWriteIniString(section, key.c_str(), value.c_str(), file);
}

void Delete(const WCHAR* file, const WCHAR* section, const std::u16string& key) {
    CfgWriteIniString(section, key.c_str(), nullptr, file);
}

// The item's ini key (its name); empty for an unknown item.
std::u16string KeyOf(SettingContext* ctx, SettingItem item) {
    const WCHAR* name = StgGetItemName(ctx, item);
    return name != nullptr ? name : u"";
}

// The current stored value as the settings files write it.
std::u16string CurrentText(SettingContext* ctx, SettingItem item) {
    ItemRecord* record = nullptr;
    const LONG_PTR raw = StgGetItem(ctx, item, &record);
    if (record == nullptr) {
        return u"";
    }
    WCHAR text[32] = {};
    CfgFormatItemNumber(StgDescriptorType(StgItemDescriptor(record)), raw, text, 32);
    return text;
}

std::u16string Number(DWORD value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// The settings file of list entry i ("PresetList<i>" or "QualityList<i>"),
// empty when the entry names no file the lists may write.
std::u16string ListedFile(SettingContext* ctx, const WCHAR* key) {
    const std::u16string path = Read(CfgGetDriverIniPath(ctx), CfgGetPrinterName(ctx), key);
    if (path.empty() || !CfgIsListFilePathAllowed(ctx, path.c_str(), kCfgListPathWrite)) {
        return u"";
    }
    return path;
}

std::u16string PresetFile(SettingContext* ctx, INT i) {
    WCHAR key[kCfgListNameChars] = {};
    return ListedFile(ctx, CfgFormatPresetKey(key, i, kCfgPresetKeyPath));
}

std::u16string QualityFile(SettingContext* ctx, INT i) {
    WCHAR key[kCfgListNameChars] = {};
    return ListedFile(ctx, CfgFormatQualityKey(key, i));
}

// One file of the lock-key rule; answers whether the item's key was
// written with the current value (and, for the caller, whether the lock
// key was present before).
struct LockStep {
    bool wroteCurrent = false;
    bool hadLockKey = false;
    bool restored = false;
    bool skipped = false;
};

LockStep ApplyLockKey(const WCHAR* file, const WCHAR* section, const std::u16string& key,
                      const std::u16string& current, BOOL locked) {
    LockStep step;
    const std::u16string lockKey = key + kFmLockSuffix;
    const std::u16string value = Read(file, section, key);
    const std::u16string kept = Read(file, section, lockKey);
    step.hadLockKey = !kept.empty();
    if (locked) {
        if (value.empty()) {
            step.skipped = true;
            return step;
        }
        if (kept.empty()) {
            Write(file, section, lockKey, value); // the value before the lock
        }
        if (value != current) {
            Write(file, section, key, current);
            step.wroteCurrent = true;
        }
        return step;
    }
    if (!kept.empty()) {
        if (kept != current) {
            Write(file, section, key, kept); // the value before the lock comes back
            step.restored = true;
        }
        Delete(file, section, lockKey);
    }
    return step;
}

// The width and height keys (items 38 and 39) that follow the combined
// resolution key of a quality file.
void FollowResolution(SettingContext* ctx, const WCHAR* file, const WCHAR* section, BOOL locked,
                      const LockStep& step) {
    const SettingItem parts[] = {SettingItem::zdmDstResolutionW, SettingItem::zdmDstResolutionH};
    if (locked) {
        if (!step.wroteCurrent) {
            return;
        }
        const auto code =
            static_cast<std::uint32_t>(StgGetItem(ctx, SettingItem::zdmDstResolutionBoth));
        const ResolutionRecord* row = StgFindResolution(code);
        if (row == nullptr) {
            return;
        }
        const DWORD dots[] = {row->xDpi, row->yDpi};
        for (int i = 0; i < 2; ++i) {
            const std::u16string key = KeyOf(ctx, parts[i]);
            if (key.empty()) {
                continue;
            }
            if (!step.hadLockKey) {
                // First lock: only the keys the file has, each kept first.
                const std::u16string old = Read(file, section, key);
                if (old.empty()) {
                    continue;
                }
                Write(file, section, key + kFmLockSuffix, old);
            }
            Write(file, section, key, Number(dots[i]));
        }
        return;
    }
    if (!step.hadLockKey) {
        return;
    }
    // Unlocked: the separate keys come back with the combined one, and
    // their lock keys go with the combined one's in any case, so that no
    // stale value is taken for a later lock's "before".
    for (SettingItem part : parts) {
        const std::u16string key = KeyOf(ctx, part);
        if (key.empty()) {
            continue;
        }
        const std::u16string kept = Read(file, section, key + kFmLockSuffix);
        if (kept.empty()) {
            continue;
        }
        if (step.restored) {
            Write(file, section, key, kept);
        }
        Delete(file, section, key + kFmLockSuffix);
    }
}

bool LockOn(SettingContext* ctx, SettingItem lockItem) {
    return StgGetItem(ctx, lockItem) != 0;
}

constexpr SettingItem kQualityLockItems[] = {SettingItem::zdmDstResolutionBoth,
                                             SettingItem::zdmDstResolutionW,
                                             SettingItem::zdmDstResolutionH};

// The stamp's lock section: "Stamp<n><language>Lock".
std::u16string StampLockSection(SettingContext* ctx, INT n) {
    WCHAR section[kCfgListNameChars] = {};
    CfgFormatStampSection(section, n, 0, ctx);
    return std::u16string(section) + kFmLockSuffix;
}

// The exported file at index i: the main file's name with the character
// before the point replaced by the index's base-36 digit and the extension
// replaced; empty when the main path is not a scenario main file's.
std::u16string ExportedFile(const std::u16string& main, INT i, const char16_t* extension) {
    std::u16string path = main;
    WCHAR digits[8] = {};
    InstFormatBase36(static_cast<DWORD>(i), digits);
    path[path.size() - 5] = digits[5];
    path.replace(path.size() - 3, 3, extension);
    return path;
}

// "Z" + six base-36 characters + a digit + ".zsb": 12 characters of leaf.
bool IsScenarioMainName(const std::u16string& main) {
    const std::size_t at = main.rfind(u'\\');
    const std::size_t leaf = at == std::u16string::npos ? 0 : at + 1;
    return main.size() - leaf == 12 && main[main.size() - 4] == u'.';
}

void StripLockKeys(SettingContext* ctx, const std::u16string& main, INT count,
                   const char16_t* extension, const SettingItem* items, std::size_t itemCount) {
    const WCHAR* section = CfgGetLanguageSection(ctx);
    if (section == nullptr || section[0] == 0) {
        return;
    }
    for (INT i = 0; i < count; ++i) {
        const std::u16string file = ExportedFile(main, i, extension);
        // An export leaves out the entries its user may not read: no file.
        if (!CfgFileExists(file.c_str())) {
            continue;
        }
        for (std::size_t k = 0; k < itemCount; ++k) {
            const std::u16string key = KeyOf(ctx, items[k]);
            if (!key.empty()) {
                FmDeleteLockKey(file.c_str(), section, key.c_str());
            }
        }
    }
}

} // namespace

// --- Actions ---------------------------------------------------------------------

void FmSaveLockedValues(SettingContext* ctx) {
    if (!Usable(ctx)) {
        return;
    }
    for (const LockRow& lock : StgLockRows()) {
        if (lock.keptFrom) {
            StgSetItem(ctx, lock.keptIn, StgGetItem(ctx, *lock.keptFrom));
        }
    }
}

void FmSaveLockedPrnMethod(SettingContext* ctx) {
    if (!Usable(ctx)) {
        return;
    }
    const LONG_PTR method = StgGetItem(ctx, SettingItem::zdmPrnMethod);
    if (method != 2 && method != 5 && method != 7) {
        StgSetItem(ctx, SettingItem::zdmLockPrnMethod, method);
    }
}

BOOL FmResetLockedItemToDefault(SettingContext* ctx, WORD code) {
    if (!Usable(ctx) || ctx->work->lockDefaultBlock == nullptr) {
        return FALSE;
    }
    for (const LockItemPair* pair = StgGetLockItemMap(); pair != nullptr && pair->code != 0;
         ++pair) {
        if (pair->code == code) {
            const std::optional<SettingItem> item = SettingItemFromNumber(pair->item);
            if (!item) {
                return FALSE;
            }
            StgSetItem(ctx, *item, StgGetLockDefaultItem(ctx, *item));
            return TRUE;
        }
    }
    return FALSE;
}

BOOL FmRestoreLockedStamp(SettingContext* ctx, INT n) {
    if (!Usable(ctx)) {
        return FALSE;
    }
    const std::u16string section = StampLockSection(ctx, n);
    const BOOL ok = CfgLoadStampSection(ctx, section.c_str());
    StgSetItemOption(ctx, kCfgStampIdItem, n);
    return ok;
}

void FmReloadLockedDefaults(SettingContext* ctx) {
    if (!Usable(ctx)) {
        return;
    }
    const LONG_PTR biDirect = StgGetItem(ctx, SettingItem::ZPD_zdmBiDirect);
    const LONG_PTR bidiFunc = StgGetItem(ctx, SettingItem::ZPD_zdmBidiFunc);
    CfgAdoptStoredDefaultDevmode(ctx);
    StgSetItem(ctx, SettingItem::ZPD_zdmBiDirect, biDirect);
    StgSetItem(ctx, SettingItem::ZPD_zdmBidiFunc, bidiFunc);
    CfgLoadStoredItemClasses(ctx->printer, 1, ctx);
    StgPutEnv(ctx, EnvField::PropertyType, 1);
    StgMergeDevmode(ctx, nullptr, 0, kRoadModuleRemerge);
}

// --- Lock keys of the stored lists ------------------------------------------------------

void FmApplyLockToPresetFiles(SettingContext* ctx, SettingItem item, BOOL locked, INT n) {
    if (!Usable(ctx)) {
        return;
    }
    const std::u16string key = KeyOf(ctx, item);
    const WCHAR* section = CfgGetPrinterName(ctx);
    if (key.empty() || section == nullptr || section[0] == 0) {
        return;
    }
    const std::u16string current = CurrentText(ctx, item);
    // The list has sixteen slots, whatever count the driver ini claims.
    for (INT i = 0; i < n && i < kCfgPresetSlots; ++i) {
        const std::u16string file = PresetFile(ctx, i);
        if (!file.empty()) {
            ApplyLockKey(file.c_str(), section, key, current, locked);
        }
    }
}

void FmApplyLocksToPresets(SettingContext* ctx) {
    if (!Usable(ctx)) {
        return;
    }
    const INT n = CfgGetPresetCount(ctx);
    for (const LockedSetting& locked : StgPresetLocks()) {
        FmApplyLockToPresetFiles(ctx, locked.item, LockOn(ctx, locked.lockItem) ? TRUE : FALSE, n);
    }
}

BOOL FmApplyLockToQualityFiles(SettingContext* ctx, SettingItem item, BOOL locked, INT n) {
    if (!Usable(ctx)) {
        return FALSE;
    }
    const std::u16string key = KeyOf(ctx, item);
    const WCHAR* section = CfgGetPrinterName(ctx);
    if (key.empty() || section == nullptr || section[0] == 0) {
        return FALSE;
    }
    const bool combined = item == SettingItem::zdmDstResolutionBoth;
    const std::u16string current = CurrentText(ctx, item);
    for (INT i = 0; i < n; ++i) {
        const std::u16string file = QualityFile(ctx, i);
        if (file.empty()) {
            continue;
        }
        if (combined && Read(file.c_str(), section, key).empty()) {
            return FALSE; // the separate width and height keys are locked instead
        }
        const LockStep step = ApplyLockKey(file.c_str(), section, key, current, locked);
        if (combined && !step.skipped) {
            FollowResolution(ctx, file.c_str(), section, locked, step);
        }
    }
    return TRUE;
}

void FmApplyLocksToQualities(SettingContext* ctx) {
    if (!Usable(ctx)) {
        return;
    }
    const INT n = CfgGetQualityCount(ctx);
    const BOOL locked = LockOn(ctx, SettingItem::zdmLock000InfoBitResolution) ? TRUE : FALSE;
    if (!FmApplyLockToQualityFiles(ctx, SettingItem::zdmDstResolutionBoth, locked, n)) {
        FmApplyLockToQualityFiles(ctx, SettingItem::zdmDstResolutionW, locked, n);
        FmApplyLockToQualityFiles(ctx, SettingItem::zdmDstResolutionH, locked, n);
    }
}

void FmWriteStampLocks(SettingContext* ctx) {
    if (!Usable(ctx)) {
        return;
    }
    const INT n = CfgGetStampCount(ctx);
    FmPushSettingsHistory(ctx);
    for (INT i = 0; i < n; ++i) {
        CfgLoadStamp(ctx, i);
        StgSetItemOption(ctx, kCfgStampIdItem, i);
        CfgSaveStampSection(ctx, StampLockSection(ctx, i).c_str());
    }
    FmPopSettingsHistory(ctx, 1);
}

void FmClearStampLocks(SettingContext* ctx) {
    if (!Usable(ctx)) {
        return;
    }
    const INT n = CfgGetStampCount(ctx);
    const WCHAR* file = CfgGetDriverIniPath(ctx);
    for (INT i = 0; i < n; ++i) {
        CfgWriteIniString(StampLockSection(ctx, i).c_str(), nullptr, nullptr, file);
    }
}

BOOL FmDeleteLockKey(const WCHAR* file, const WCHAR* section, const WCHAR* key) {
    if (file == nullptr || section == nullptr || key == nullptr || key[0] == 0) {
        return FALSE;
    }
    const std::u16string lockKey = std::u16string(key) + kFmLockSuffix;
    return CfgWriteIniString(section, lockKey.c_str(), nullptr, file);
}

void FmStripPresetExportLockKeys(SettingContext* ctx, const WCHAR* mainPath) {
    if (!Usable(ctx) || mainPath == nullptr || !IsScenarioMainName(mainPath)) {
        return;
    }
    std::vector<SettingItem> items;
    for (const LockedSetting& locked : StgPresetLocks()) {
        if (LockOn(ctx, locked.lockItem)) {
            items.push_back(locked.item);
        }
    }
    StripLockKeys(ctx, mainPath, std::min(CfgGetPresetCount(ctx), kCfgPresetSlots), u"zsd",
                  items.data(), items.size());
}

void FmStripQualityExportLockKeys(SettingContext* ctx, const WCHAR* mainPath) {
    if (!Usable(ctx) || mainPath == nullptr || !IsScenarioMainName(mainPath)) {
        return;
    }
    // The quality files carry the next scenario code.
    std::u16string main = mainPath;
    InstIncrementBase36Name(main.data() + (main.size() - 12) + 1);
    if (!LockOn(ctx, SettingItem::zdmLock000InfoBitResolution)) {
        return;
    }
    StripLockKeys(ctx, main, CfgGetQualityCount(ctx), u"zsq", kQualityLockItems,
                  std::size(kQualityLockItems));
}

// --- Module callbacks -------------------------------------------------------------------

INT FmLimitationOnAction(SettingContext* ctx, WORD action, void*) {
    if (!Usable(ctx)) {
        return 0;
    }
    if (action == kFmActionInitLockInfo) {
        FmSaveLockedValues(ctx);
        return 1;
    }
    if (action >= kFmActionLockResetFirst && action <= kFmActionLockResetLast) {
        return StgIsDefaultLocked(ctx) != 0 && FmResetLockedItemToDefault(ctx, action) ? 1 : 0;
    }
    if (!DscIsInterfaceHost()) {
        return 0;
    }
    if (action >= kFmActionStampLockFirst &&
        action < kFmActionStampLockFirst + kFixedLockedStamps) {
        if (StgIsDefaultLocked(ctx) == 0) {
            return 0;
        }
        FmRestoreLockedStamp(ctx, action - kFmActionStampLockFirst);
        return 1;
    }
    switch (action) {
    case kFmActionLockUpdateDevmode:
        FmReloadLockedDefaults(ctx);
        return 1;
    case kFmActionLockUpdatePrnMethod:
        FmSaveLockedPrnMethod(ctx);
        return 1;
    default:
        return 0;
    }
}

INT FmLimitationOnEvent(SettingContext* ctx, DWORD event, void* argument, void*) {
    if (!Usable(ctx)) {
        return 0;
    }
    switch (event) {
    case kFmEventLocksToPresets:
        FmApplyLocksToPresets(ctx);
        return 1;
    case kFmEventLocksToQualities:
        FmApplyLocksToQualities(ctx);
        return 1;
    default:
        break;
    }
    if (!DscIsInterfaceHost()) {
        return 0;
    }
    const WCHAR* mainPath =
        argument != nullptr ? static_cast<FmScenarioArgs*>(argument)->mainPath : nullptr;
    switch (event) {
    case kFmEventDefaultLocked:
        FmWriteStampLocks(ctx);
        return 1;
    case kFmEventDefaultNotLocked:
        FmClearStampLocks(ctx);
        return 1;
    case kFmEventScenarioPresets:
        FmStripPresetExportLockKeys(ctx, mainPath);
        return 1;
    case kFmEventScenarioQualities:
        FmStripQualityExportLockKeys(ctx, mainPath);
        return 1;
    default:
        return 0;
    }
}
