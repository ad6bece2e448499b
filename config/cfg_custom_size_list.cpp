#include "config/cfg_custom_size_list.h"

#include "config/cfg_files.h"
#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_settings_file.h"
#include "config/cfg_stored_lists.h"
#include "platform/kernel/text.h"
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "settings/settings_history.h"
#include "settings/text_convert.h"
#include "settings/units.h"
#include "uicommon/ui_strings.h"

#include <cstring>

namespace {

constexpr SettingItem kNameItem =
    SettingItem::wdmFreeSizeName; // wdmFreeSizeName .. wdmFreeSizeOrient
constexpr SettingItem kSourceItem =
    SettingItem::wdmSrcFreeSizeName; // wdmSrcFreeSizeName .. wdmSrcFreeSizeOrient
constexpr DWORD kFirstSlotString = 109;
constexpr const WCHAR* kCountKey = u"FreeSizeCount";

constexpr CfgFreeSizeSlotItemRow kSlotItems[kCfgFreeSizeSlots + 1] = {
    {1118, 1119, 1120, 1121},
    {1122, 1123, 1124, 1125},
    {1126, 1127, 1128, 1129},
    {1130, 1131, 1132, 1133},
    {1134, 1135, 1136, 1137},
    {1138, 1139, 1140, 1141},
    {1142, 1143, 1144, 1145},
    {1146, 1147, 1148, 1149},
    {1150, 1151, 1152, 1153},
    {1154, 1155, 1156, 1157},
    {0, 0, 0, 0},
};

struct PaperCodePair {
    WORD slot;
    WORD code;
};
constexpr PaperCodePair kPaperCodes[kFreeSizeSlotCount + 1] = {
    {0, 384}, {1, 385}, {2, 386}, {3, 387},  {4, 388},  {5, 389}, {6, 390},
    {7, 391}, {8, 392}, {9, 393}, {10, 256}, {11, 448}, {0, 0},
};

// The model ini keys of a default size: the names of items 916 to 919.
struct DefaultKey {
    DWORD item;
    const WCHAR* literal;
    INT fallback;
};
constexpr DefaultKey kDefaultKeys[] = {
    {916, u"wdmFreeSizeWidth", 9921},
    {917, u"wdmFreeSizeLength", 14031},
    {918, u"wdmFreeSizeTray", 4},
    {919, u"wdmFreeSizeOrient", 1},
};

// The model's default size of a slot's section (width, length, tray,
// orientation), each key falling back to the built-in default.
void ReadModelDefaults(SettingContext* ctx, const WCHAR* section, INT (&values)[4]) {
    const WCHAR* model = CfgGetModelIniPath(ctx);
    for (size_t k = 0; k < 4; ++k) {
        const WCHAR* key = StgGetItemNameOfId(ctx, kDefaultKeys[k].item);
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

void ClearItems(SettingContext* ctx, DWORD first, DWORD count) {
    for (DWORD id = first; id < first + count; ++id) {
        StgWriteRaw(ctx, StgFindItemOfId(ctx, id), 0);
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
void StoreSlot(SettingContext* ctx, DWORD n, DWORD first) {
    FreeSizeSlot* slot = CfgGetFreeSizeSlotRecord(ctx, n);
    if (slot == nullptr) {
        return;
    }
    slot->width = static_cast<INT>(StgGetItemOptionOfId(ctx, first + 1));
    slot->length = static_cast<INT>(StgGetItemOptionOfId(ctx, first + 2));
    slot->tray = static_cast<SHORT>(StgGetItemOfId(ctx, first + 3));
    slot->orientation = static_cast<SHORT>(StgGetItemOfId(ctx, first + 4));
    WCHAR text[kTextBufferChars] = {};
    StgGetItemText(ctx, StgFindItemOfId(ctx, first), text);
    StgWideToAnsi(slot->userName, text, sizeof slot->userName);
    WCHAR label[kTextBufferChars] = {};
    UiLoadString(ctx, kFirstSlotString + n, label, static_cast<INT>(kTextBufferChars), TRUE);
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

const CfgFreeSizeSlotItemRow* CfgGetFreeSizeSlotItems() {
    return kSlotItems;
}

WCHAR* CfgFormatFreeSizeSection(WCHAR* buffer, INT n, INT, SettingContext* ctx) {
    const WCHAR* language = ctx != nullptr ? CfgGetLanguageSection(ctx) : nullptr;
    return CfgFormatIndexedName(buffer, kCfgListNameChars, u"FreeSize", n,
                                language != nullptr ? language : u"us");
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
    ClearItems(ctx, ItemId(kNameItem), 5);
    const BOOL ok = Transfer(ctx, CfgGetDriverIniPath(ctx), section, kCfgSfFreeSizeEntry, false);
    // A size never stored in this language is the model's default size, not
    // a sheet of nothing; a stored entry missing its width or length takes
    // the default of that one.
    const bool none = StgGetItemOfId(ctx, ItemId(kNameItem) + 1) == 0 &&
                      StgGetItemOfId(ctx, ItemId(kNameItem) + 2) == 0;
    INT values[4] = {};
    ReadModelDefaults(ctx, section, values);
    for (DWORD k = 0; k < 4; ++k) {
        const DWORD item = ItemId(kNameItem) + 1 + k;
        if ((k < 2 && StgGetItemOfId(ctx, item) == 0) || (k >= 2 && none)) {
            StgSetItemOfId(ctx, item, values[k]);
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
    ClearItems(ctx, ItemId(kSourceItem), 5);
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
    const WCHAR* key = StgGetItemName(ctx, kNameItem);
    if (ok && model != nullptr && key != nullptr && key[0] != 0) {
        WCHAR name[kTextBufferChars] = {};
        CfgReadIniString(section, key, u"", name, kTextBufferChars, model);
        if (!FitsCodePage(name)) {
            WCHAR english[kCfgListNameChars];
            CfgFormatIndexedName(english, kCfgListNameChars, u"FreeSize", n, kEnglishSection);
            CfgReadIniString(english, key, u"", name, kTextBufferChars, model);
            StgSetItemText(ctx, StgFindItem(ctx, kNameItem), FitsCodePage(name) ? name : u"");
        }
    }
    return ok;
}

BOOL CfgLoadModelFreeSizeSection(SettingContext* ctx, const WCHAR* section) {
    if (!CfgHasListWork(ctx) || section == nullptr) {
        return FALSE;
    }
    ClearItems(ctx, ItemId(kNameItem), 3);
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
    CfgGlobalMutexScope lock(ctx);
    FmPushSettingsHistory(ctx);
    BOOL ok = TRUE;
    for (DWORD n = 0; n < kCfgFreeSizeSlots; ++n) {
        CfgApplyFreeSizeSlot(ctx, n);
        ok = CfgSaveFreeSize(ctx, static_cast<INT>(n)) && ok;
    }
    FmPopSettingsHistory(ctx, 1);
    return ok;
}

BOOL CfgRebuildFreeSizes(SettingContext* ctx) {
    if (!CfgHasListWork(ctx) || ctx->settings == nullptr) {
        return FALSE;
    }
    CfgGlobalMutexScope lock(ctx);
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
        FreeSizeSlot* slot = CfgGetFreeSizeSlotRecord(ctx, n);
        WCHAR text[MAX_PATH] = {};
        UiLoadString(ctx, kFirstSlotString + n, text, MAX_PATH, FALSE);
        StgWideToAnsi(slot->userName, text, sizeof slot->userName);
        StgWideToAnsi(slot->listName, text, sizeof slot->listName);
        UiLoadString(ctx, kFirstSlotString + n, text, MAX_PATH, TRUE);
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
    StoreSlot(ctx, n, ItemId(kNameItem));
}

void CfgStoreSourceFreeSizeSlot(SettingContext* ctx, DWORD n) {
    StoreSlot(ctx, n, ItemId(kSourceItem));
}

void CfgSetFreeSizePaperItems(SettingContext* ctx, DWORD n) {
    const FreeSizeSlot* slot = CfgGetFreeSizeSlotRecord(ctx, n);
    if (slot == nullptr || n >= kCfgFreeSizeSlots) {
        return;
    }
    const CfgFreeSizeSlotItemRow& row = kSlotItems[n];
    StgSetItemOfId(ctx, row.width, slot->width);
    StgSetItemOfId(ctx, row.length, slot->length);
    StgSetItemOfId(ctx, row.tray, slot->tray);
    StgSetItemOfId(ctx, row.orientation, slot->orientation);
}

void CfgCopyFreeSizeToPaperItems(SettingContext* ctx, const WCHAR* section) {
    if (!CfgHasListWork(ctx) || section == nullptr) {
        return;
    }
    for (DWORD n = 0; kSlotItems[n].width != 0; ++n) {
        WCHAR name[kCfgListNameChars];
        CfgFormatFreeSizeSection(name, static_cast<INT>(n), 0, ctx);
        if (lstrcmpW(name, section) != 0) {
            continue;
        }
        const CfgFreeSizeSlotItemRow& row = kSlotItems[n];
        StgSetItemOfId(ctx, row.width, StgGetItemOfId(ctx, ItemId(kNameItem) + 1));
        StgSetItemOfId(ctx, row.length, StgGetItemOfId(ctx, ItemId(kNameItem) + 2));
        StgSetItemOfId(ctx, row.tray, StgGetItemOfId(ctx, ItemId(kNameItem) + 3));
        StgSetItemOfId(ctx, row.orientation, StgGetItemOfId(ctx, ItemId(kNameItem) + 4));
        return;
    }
}

BOOL CfgIsFreeSizePaperCode(DWORD code) {
    return code >= kCfgFirstCustomPaper && code <= kCfgLastCustomPaper ? TRUE : FALSE;
}

DWORD CfgGetFreeSizePaperCode(DWORD slot, DWORD count, SettingContext*) {
    for (DWORD i = 0; i < count && kPaperCodes[i].code != 0; ++i) {
        if (kPaperCodes[i].slot == slot) {
            return kPaperCodes[i].code;
        }
    }
    return 0;
}

DWORD CfgGetFreeSizeSlot(DWORD paperCode, SettingContext*) {
    for (DWORD i = 0; i < kFreeSizeSlotCount; ++i) {
        if (kPaperCodes[i].code == paperCode) {
            return kPaperCodes[i].slot;
        }
    }
    return 0;
}

BOOL CfgIsCustomPaperInch(SettingContext* ctx) {
    return StgGetItem(ctx, SettingItem::dmPaperSize) == kCfgUserPaper && !StgIsMetricDisplay(ctx)
               ? TRUE
               : FALSE;
}

BOOL CfgIsCustomPaperMm(SettingContext* ctx) {
    return StgGetItem(ctx, SettingItem::dmPaperSize) == kCfgUserPaper && StgIsMetricDisplay(ctx)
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
