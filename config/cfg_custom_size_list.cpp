#include "config/cfg_custom_size_list.h"

#include "config/cfg_files.h"
#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_settings_file.h"
#include "config/cfg_stored_lists.h"
#include "platform/kernel/text.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/language_texts.h"
#include "settings/neighbour_services.h"
#include "settings/settings_history.h"
#include "settings/text_convert.h"
#include "settings/units.h"

#include <cstring>
#include <iterator>

namespace {

constexpr const WCHAR* kCountKey = u"FreeSizeCount";

constexpr CfgFreeSizeSlotItemRow kSlotItems[kCfgFreeSizeSlots] = {
    {SettingItem::wdmFreeSize1Width, SettingItem::wdmFreeSize1Length, SettingItem::wdmFreeSize1Tray,
     SettingItem::wdmFreeSize1Orient},
    {SettingItem::wdmFreeSize2Width, SettingItem::wdmFreeSize2Length, SettingItem::wdmFreeSize2Tray,
     SettingItem::wdmFreeSize2Orient},
    {SettingItem::wdmFreeSize3Width, SettingItem::wdmFreeSize3Length, SettingItem::wdmFreeSize3Tray,
     SettingItem::wdmFreeSize3Orient},
    {SettingItem::wdmFreeSize4Width, SettingItem::wdmFreeSize4Length, SettingItem::wdmFreeSize4Tray,
     SettingItem::wdmFreeSize4Orient},
    {SettingItem::wdmFreeSize5Width, SettingItem::wdmFreeSize5Length, SettingItem::wdmFreeSize5Tray,
     SettingItem::wdmFreeSize5Orient},
    {SettingItem::wdmFreeSize6Width, SettingItem::wdmFreeSize6Length, SettingItem::wdmFreeSize6Tray,
     SettingItem::wdmFreeSize6Orient},
    {SettingItem::wdmFreeSize7Width, SettingItem::wdmFreeSize7Length, SettingItem::wdmFreeSize7Tray,
     SettingItem::wdmFreeSize7Orient},
    {SettingItem::wdmFreeSize8Width, SettingItem::wdmFreeSize8Length, SettingItem::wdmFreeSize8Tray,
     SettingItem::wdmFreeSize8Orient},
    {SettingItem::wdmFreeSize9Width, SettingItem::wdmFreeSize9Length, SettingItem::wdmFreeSize9Tray,
     SettingItem::wdmFreeSize9Orient},
    {SettingItem::wdmFreeSize10Width, SettingItem::wdmFreeSize10Length,
     SettingItem::wdmFreeSize10Tray, SettingItem::wdmFreeSize10Orient},
};

// The model ini keys of a default size: the names of items 916 to 919.
struct DefaultKey {
    SettingItem item;
    const WCHAR* literal;
    INT fallback;
};
constexpr DefaultKey kDefaultKeys[] = {
    {kStgFreeSizeEntry.width, u"wdmFreeSizeWidth", 9921},
    {kStgFreeSizeEntry.length, u"wdmFreeSizeLength", 14031},
    {kStgFreeSizeEntry.tray, u"wdmFreeSizeTray", 4},
    {kStgFreeSizeEntry.orientation, u"wdmFreeSizeOrient", 1},
};

// The model's default size of a slot's section (width, length, tray,
// orientation), each key falling back to the built-in default.
void ReadModelDefaults(SettingContext* ctx, const WCHAR* section, INT (&values)[4]) {
    const WCHAR* model = CfgGetModelIniPath(ctx);
    for (size_t k = 0; k < 4; ++k) {
        const WCHAR* key = StgGetItemName(ctx, kDefaultKeys[k].item);
        if (key == nullptr || key[0] == 0) {
            key = kDefaultKeys[k].literal;
        }
        values[k] = static_cast<INT>(CfgReadIniInt(section, key, kDefaultKeys[k].fallback, model));
    }
}

// The language section the driver falls back to.
constexpr const WCHAR* kEnglishSection = u"us";

// Whether every character of a text survives the machine's ANSI code page.
bool FitsCodePage(const WCHAR* text) {
    if (text[0] == 0) {
        return true;
    }
    BOOL lost = FALSE;
    return WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, -1, nullptr, 0, nullptr, &lost) >
               0 &&
           !lost;
}

// Empties the entry's name and, of its size, tray and orientation, the
// first count.
void ClearItems(SettingContext* ctx, const StgFreeSizeEntryItems& entry, int count) {
    const SettingItem items[] = {entry.name, entry.width, entry.length, entry.tray,
                                 entry.orientation};
    for (int i = 0; i < count && i < static_cast<int>(std::size(items)); ++i) {
        StgWriteRaw(ctx, StgFindItem(ctx, items[i]), 0);
    }
}

BOOL Transfer(SettingContext* ctx, const WCHAR* file, const WCHAR* section, DWORD mode, bool save) {
    if (ctx == nullptr || ctx->work == nullptr || file == nullptr || section == nullptr) {
        return FALSE;
    }
    if (!save) {
        return CfgLoadListEntry(ctx, file, section, mode);
    }
    CfgSectionSlotScope slot(ctx, section);
    return CfgSaveSettingsFile(ctx->printer, file, mode, ctx);
}

// The slot's names from the entry items: the user's name, and the label and
// list names the interface string of the slot gives with its dimensions.
void StoreSlot(SettingContext* ctx, DWORD n, const StgFreeSizeEntryItems& entry) {
    FreeSizeSlot* slot = StgGetFreeSizeSlotRecord(ctx, n);
    if (slot == nullptr) {
        return;
    }
    slot->width = static_cast<INT>(StgGetItemOption(ctx, entry.width));
    slot->length = static_cast<INT>(StgGetItemOption(ctx, entry.length));
    slot->tray = static_cast<SHORT>(StgGetItem(ctx, entry.tray));
    slot->orientation = static_cast<SHORT>(StgGetItem(ctx, entry.orientation));
    WCHAR text[kTextBufferChars] = {};
    StgGetItemText(ctx, StgFindItem(ctx, entry.name), text);
    StgWideToAnsi(slot->userName, text, sizeof slot->userName);
    WCHAR label[kTextBufferChars] = {};
    StgLoadString(ctx, StgFreeSizeSlotText(n), label, static_cast<INT>(kTextBufferChars), TRUE);
    StgWideToAnsi(slot->labelName, label, sizeof slot->labelName);
    StgWideToAnsi(slot->listName, label, sizeof slot->listName);
}

} // namespace

DWORD CfgGetFreeSizeSlotCount(SettingContext*) {
    return kCfgFreeSizeSlots;
}

DWORD CfgGetFreeSizePaperCount(SettingContext* ctx) {
    return CfgGetFreeSizeSlotCount(ctx) + 2;
}

std::span<const CfgFreeSizeSlotItemRow> CfgGetFreeSizeSlotItems() {
    return kSlotItems;
}

WCHAR* CfgFormatFreeSizeSection(WCHAR* buffer, INT n, INT, SettingContext* ctx) {
    const WCHAR* language = ctx != nullptr ? CfgGetLanguageSection(ctx) : nullptr;
    return CfgFormatIndexedName(buffer, kCfgListNameChars, u"FreeSize", n,
                                language != nullptr ? language : u"us");
}

namespace {

[[maybe_unused]] const bool kFreeSizeStoreInstalled = [] {
    CfgInstallFreeSizeStore();
    return true;
}();

} // namespace

void CfgInstallFreeSizeStore() {
    StgInstallFreeSizeStore({CfgLoadFreeSize, CfgReloadFreeSizes});
}

BOOL CfgLoadFreeSize(SettingContext* ctx, INT n) {
    if (!CfgHasListWork(ctx)) {
        return FALSE;
    }
    WCHAR section[kCfgListNameChars];
    return CfgLoadFreeSizeSection(ctx, CfgFormatFreeSizeSection(section, n, 0, ctx));
}

BOOL CfgLoadFreeSizeSection(SettingContext* ctx, const WCHAR* section) {
    if (!CfgHasListWork(ctx) || section == nullptr) {
        return FALSE;
    }
    ClearItems(ctx, kStgFreeSizeEntry, 5);
    const BOOL ok = Transfer(ctx, CfgGetDriverIniPath(ctx), section, kCfgSfFreeSizeEntry, false);
    // A size never stored in this language is the model's default size, not
    // a sheet of nothing; a stored entry missing its width or length takes
    // the default of that one.
    const bool none = StgGetItem(ctx, kStgFreeSizeEntry.width) == 0 &&
                      StgGetItem(ctx, kStgFreeSizeEntry.length) == 0;
    INT values[4] = {};
    ReadModelDefaults(ctx, section, values);
    for (DWORD k = 0; k < 4; ++k) {
        const SettingItem item = kDefaultKeys[k].item;
        if ((k < 2 && StgGetItem(ctx, item) == 0) || (k >= 2 && none)) {
            StgSetItem(ctx, item, values[k]);
        }
    }
    CfgCopyFreeSizeToPaperItems(ctx, section);
    return ok;
}

BOOL CfgLoadSourceFreeSize(SettingContext* ctx, INT n) {
    if (!CfgHasListWork(ctx)) {
        return FALSE;
    }
    WCHAR section[kCfgListNameChars];
    return CfgLoadSourceFreeSizeSection(ctx, CfgFormatFreeSizeSection(section, n, 0, ctx));
}

BOOL CfgLoadSourceFreeSizeSection(SettingContext* ctx, const WCHAR* section) {
    if (!CfgHasListWork(ctx) || section == nullptr) {
        return FALSE;
    }
    ClearItems(ctx, kStgSourceFreeSizeEntry, 5);
    return Transfer(ctx, CfgGetDriverIniPath(ctx), section, kCfgSfSourceFreeSizeEntry, false);
}

BOOL CfgSaveFreeSize(SettingContext* ctx, INT n) {
    if (!CfgHasListWork(ctx)) {
        return FALSE;
    }
    WCHAR section[kCfgListNameChars];
    return CfgSaveFreeSizeSection(ctx, CfgFormatFreeSizeSection(section, n, 0, ctx));
}

BOOL CfgSaveFreeSizeSection(SettingContext* ctx, const WCHAR* section) {
    if (!CfgHasListWork(ctx) || section == nullptr) {
        return FALSE;
    }
    const BOOL ok = Transfer(ctx, CfgGetDriverIniPath(ctx), section, kCfgSfFreeSizeEntry, true);
    CfgCopyFreeSizeToPaperItems(ctx, section);
    return ok;
}

BOOL CfgLoadModelFreeSize(SettingContext* ctx, INT n) {
    if (!CfgHasListWork(ctx)) {
        return FALSE;
    }
    WCHAR section[kCfgListNameChars];
    const BOOL ok = CfgLoadModelFreeSizeSection(ctx, CfgFormatFreeSizeSection(section, n, 0, ctx));
    // The name item is text of the machine's code page: a model name it
    // cannot hold (a Japanese name on an English machine) would be stored
    // as placeholders, so the size takes the model's English name instead.
    const WCHAR* model = CfgGetModelIniPath(ctx);
    const WCHAR* key = StgGetItemName(ctx, kStgFreeSizeEntry.name);
    if (ok && model != nullptr && key != nullptr && key[0] != 0) {
        WCHAR name[kTextBufferChars] = {};
        CfgReadIniString(section, key, u"", name, kTextBufferChars, model);
        if (!FitsCodePage(name)) {
            WCHAR english[kCfgListNameChars];
            CfgFormatIndexedName(english, kCfgListNameChars, u"FreeSize", n, kEnglishSection);
            CfgReadIniString(english, key, u"", name, kTextBufferChars, model);
            StgSetItemText(ctx, StgFindItem(ctx, kStgFreeSizeEntry.name),
                           FitsCodePage(name) ? name : u"");
        }
    }
    return ok;
}

BOOL CfgLoadModelFreeSizeSection(SettingContext* ctx, const WCHAR* section) {
    if (!CfgHasListWork(ctx) || section == nullptr) {
        return FALSE;
    }
    ClearItems(ctx, kStgFreeSizeEntry, 3);
    return Transfer(ctx, CfgGetModelIniPath(ctx), section, kCfgSfFreeSizeEntry, false);
}

INT CfgGetModelFreeSizeCount(SettingContext* ctx) {
    if (!CfgHasListWork(ctx)) {
        return 0;
    }
    const INT count =
        CfgReadListCount(CfgGetLanguageSection(ctx), kCountKey, CfgGetModelIniPath(ctx));
    return count == static_cast<INT>(kCfgFreeSizeSlots) ? count : 0;
}

BOOL CfgSetFreeSizeCount(SettingContext* ctx, INT count) {
    if (!CfgHasListWork(ctx)) {
        return FALSE;
    }
    return CfgWriteListCount(ctx, CfgGetLanguageSection(ctx), kCountKey, count,
                             CfgGetDriverIniPath(ctx));
}

void CfgReloadFreeSizes(SettingContext* ctx) {
    if (!CfgHasListWork(ctx) || ctx->settings == nullptr ||
        (StgGetChangeFlags(ctx) & kCfgFreeSizesCurrent) != 0) {
        return;
    }
    FmPushSettingsHistory(ctx);
    for (DWORD n = 0; n < kCfgFreeSizeSlots; ++n) {
        CfgLoadFreeSize(ctx, static_cast<INT>(n));
        CfgStoreFreeSizeSlot(ctx, n);
    }
    FmPopSettingsHistory(ctx, 1);
    for (DWORD n = 0; n < kCfgFreeSizeSlots; ++n) {
        CfgSetFreeSizePaperItems(ctx, n);
    }
    StgRaiseChangeFlags(ctx, kCfgFreeSizesCurrent);
}

BOOL CfgSaveAllFreeSizes(SettingContext* ctx) {
    if (!CfgHasListWork(ctx) || ctx->settings == nullptr) {
        return FALSE;
    }
    StgGlobalMutexScope lock(ctx);
    FmPushSettingsHistory(ctx);
    BOOL ok = TRUE;
    for (DWORD n = 0; n < kCfgFreeSizeSlots; ++n) {
        StgApplyFreeSizeSlot(ctx, n);
        ok = CfgSaveFreeSize(ctx, static_cast<INT>(n)) && ok;
    }
    FmPopSettingsHistory(ctx, 1);
    return ok;
}

BOOL CfgRebuildFreeSizes(SettingContext* ctx) {
    if (!CfgHasListWork(ctx) || ctx->settings == nullptr) {
        return FALSE;
    }
    StgGlobalMutexScope lock(ctx);
    FmPushSettingsHistory(ctx);
    for (DWORD n = 0; n < kCfgFreeSizeSlots; ++n) {
        CfgLoadFreeSize(ctx, static_cast<INT>(n));
        CfgSaveFreeSize(ctx, static_cast<INT>(n));
    }
    FmPopSettingsHistory(ctx, 1);
    return TRUE;
}

BOOL CfgLoadDefaultFreeSizes(SettingContext* ctx) {
    if (!CfgHasListWork(ctx)) {
        return FALSE;
    }
    for (DWORD n = 0; n < kCfgFreeSizeSlots; ++n) {
        FreeSizeSlot* slot = StgGetFreeSizeSlotRecord(ctx, n);
        WCHAR text[MAX_PATH] = {};
        StgLoadString(ctx, StgFreeSizeSlotText(n), text, MAX_PATH, FALSE);
        StgWideToAnsi(slot->userName, text, sizeof slot->userName);
        StgWideToAnsi(slot->listName, text, sizeof slot->listName);
        StgLoadString(ctx, StgFreeSizeSlotText(n), text, MAX_PATH, TRUE);
        StgWideToAnsi(slot->labelName, text, sizeof slot->labelName);
        WCHAR section[kCfgListNameChars];
        CfgFormatFreeSizeSection(section, static_cast<INT>(n), 0, ctx);
        INT values[4] = {};
        ReadModelDefaults(ctx, section, values);
        slot->width = values[0];
        slot->length = values[1];
        slot->tray = static_cast<SHORT>(values[2]);
        slot->orientation = static_cast<SHORT>(values[3]);
    }
    return TRUE;
}

void CfgStoreFreeSizeSlot(SettingContext* ctx, DWORD n) {
    StoreSlot(ctx, n, kStgFreeSizeEntry);
}

void CfgStoreSourceFreeSizeSlot(SettingContext* ctx, DWORD n) {
    StoreSlot(ctx, n, kStgSourceFreeSizeEntry);
}

void CfgSetFreeSizePaperItems(SettingContext* ctx, DWORD n) {
    const FreeSizeSlot* slot = StgGetFreeSizeSlotRecord(ctx, n);
    if (slot == nullptr || n >= kCfgFreeSizeSlots) {
        return;
    }
    const CfgFreeSizeSlotItemRow& row = kSlotItems[n];
    StgSetItem(ctx, row.width, slot->width);
    StgSetItem(ctx, row.length, slot->length);
    StgSetItem(ctx, row.tray, slot->tray);
    StgSetItem(ctx, row.orientation, slot->orientation);
}

void CfgCopyFreeSizeToPaperItems(SettingContext* ctx, const WCHAR* section) {
    if (!CfgHasListWork(ctx) || section == nullptr) {
        return;
    }
    for (DWORD n = 0; n < kCfgFreeSizeSlots; ++n) {
        WCHAR name[kCfgListNameChars];
        CfgFormatFreeSizeSection(name, static_cast<INT>(n), 0, ctx);
        if (lstrcmpW(name, section) != 0) {
            continue;
        }
        const CfgFreeSizeSlotItemRow& row = kSlotItems[n];
        StgSetItem(ctx, row.width, StgGetItem(ctx, kStgFreeSizeEntry.width));
        StgSetItem(ctx, row.length, StgGetItem(ctx, kStgFreeSizeEntry.length));
        StgSetItem(ctx, row.tray, StgGetItem(ctx, kStgFreeSizeEntry.tray));
        StgSetItem(ctx, row.orientation, StgGetItem(ctx, kStgFreeSizeEntry.orientation));
        return;
    }
}

BOOL CfgIsFreeSizePaperCode(DWORD code) {
    return code >= kStgFirstCustomPaper && code <= kStgLastCustomPaper ? TRUE : FALSE;
}

BOOL CfgIsCustomPaperInch(SettingContext* ctx) {
    return StgGetItem(ctx, SettingItem::dmPaperSize) == kStgUserPaper && !StgIsMetricDisplay(ctx)
               ? TRUE
               : FALSE;
}

BOOL CfgIsCustomPaperMm(SettingContext* ctx) {
    return StgGetItem(ctx, SettingItem::dmPaperSize) == kStgUserPaper && StgIsMetricDisplay(ctx)
               ? TRUE
               : FALSE;
}

DWORD CfgInchToMm(DWORD value) {
    std::uint64_t r = static_cast<std::uint64_t>(value) * 254 / 100;
    while (r * 100 / 254 < value) {
        ++r;
    }
    return r > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(r);
}

DWORD CfgMmToInch(DWORD value) {
    return static_cast<DWORD>(static_cast<std::uint64_t>(value) * 100 / 254);
}
