/*
 * Offers single steps and questions on a settings context: loading presets, checking values,
 * evaluating rules, reading numeric ranges and finding out about the device. Most routines test
 * their arguments and then pass the work to the configuration, description or installation
 * routines, turning the result into a plain number or BOOL. The range queries share one reader,
 * NumericRange, which accepts only items whose effective node is numeric. Nothing is kept here
 * between calls; what lasts is written to the context, its work area or the stores behind them.
 */
#include "api/api_library_routines.h"

#include "config/cfg_device_config.h"
#include "config/cfg_devmode_merge.h"
#include "config/cfg_files.h"
#include "config/cfg_language.h"
#include "config/cfg_paths.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_settings_file.h"
#include "config/cfg_stored_items.h"
#include "config/cfg_stored_lists.h"
#include "description/command_table.h"
#include "description/item_validate.h"
#include "description/node_queries.h"
#include "description/rule_evaluator.h"
#include "install/inst_device_query.h"
#include "platform/kernel/text.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "settings/private_fields.h"
#include "settings/public_devmode.h"
#include "uicommon/ui_device_caps.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr SettingItem kScaleH = SettingItem::zdmScaleH, kScaleV = SettingItem::zdmScaleV;
constexpr SettingItem kMarginOdd = SettingItem::zdmMarginOdd,
                      kMarginEven = SettingItem::zdmMarginEven;
constexpr SettingItem kShiftX = SettingItem::zdmShiftMarginX,
                      kShiftY = SettingItem::zdmShiftMarginY;
constexpr SettingItem kCreepInside = SettingItem::zdmCreepMarginInside,
                      kCreepOutside = SettingItem::zdmCreepMarginOutside;
constexpr INT kPresetPathChars = 259;
constexpr ULONGLONG kValueListFlags = 3;

// The range of the item's effective node when it is Numeric.
bool NumericRange(SettingContext* ctx, DWORD item, INT* minimum, INT* maximum) {
    // The flag bits share a word with the node type, so they are masked off before the comparison.
    // When the item has no node or another type, the outputs stay as they were.
    const ItemNode* node = DscFindEffectiveItemNode(ctx, item);
    if (node == nullptr || (DscGetNodeTypeWord(node) & ~kDscTypeFlagBits) != kDscTypeNumeric) {
        return false;
    }
    return DscGetNodeNumericRecord(node, nullptr, minimum, maximum) != FALSE;
}

// Two settings, each read only when one of its outputs is asked for.
BOOL PairRanges(SettingContext* ctx, DWORD first, DWORD second, INT* min1, INT* max1, INT* min2,
                INT* max2) {
    // A call that asks for nothing is refused, so TRUE means that at least one value was written.
    if (ctx == nullptr ||
        (min1 == nullptr && max1 == nullptr && min2 == nullptr && max2 == nullptr)) {
        return FALSE;
    }
    const struct {
        DWORD item;
        INT* minimum;
        INT* maximum;
    } sides[] = {{first, min1, max1}, {second, min2, max2}};
    for (const auto& side : sides) {
        // A side with no outputs is skipped entirely, so a missing node for that setting does not
        // make the call fail.
        if (side.minimum == nullptr && side.maximum == nullptr) {
            continue;
        }
        INT lo = 0, hi = 0;
        if (!NumericRange(ctx, side.item, &lo, &hi)) {
            // When the second setting fails, the outputs of the first are already written. Callers
            // must not use any output after FALSE.
            return FALSE;
        }
        if (side.minimum != nullptr) {
            *side.minimum = lo;
        }
        if (side.maximum != nullptr) {
            *side.maximum = hi;
        }
    }
    return TRUE;
}

} // namespace

// Accepts a drive path such as "C:\x" and a path that starts with two backslashes. "C:x" and "\x"
// count as relative. The third character is read only after a colon in second place, so a text of
// one character is not read past its end.
BOOL ApiIsAbsolutePath(const WCHAR* path) {
    if (path == nullptr || path[0] == 0) {
        return FALSE;
    }
    if (path[1] == u':' && path[2] == u'\\') {
        return TRUE;
    }
    return path[0] == u'\\' && path[1] == u'\\' ? TRUE : FALSE;
}

// TRUE means that the load was attempted, not that the file was applied; a refused or unreadable
// file shows only in the file load status. FALSE comes back just for missing arguments.
BOOL ApiLoadPresetByKey(SettingContext* ctx, const WCHAR* key) {
    if (ctx == nullptr || ctx->work == nullptr || key == nullptr) {
        return FALSE;
    }
    // The extra element holds the terminator after 259 characters.
    WCHAR path[kPresetPathChars + 1] = {};
    const WCHAR* section = CfgGetPrinterName(ctx);
    const WCHAR* ini = CfgGetDriverIniPath(ctx);
    CfgReadIniString(section, key, u"", path, kPresetPathChars, ini);
    // A key with no stored path falls back to the path of preset slot 0.
    if (path[0] == 0) {
        WCHAR first[kCfgListNameChars];
        CfgReadIniString(section, CfgFormatPresetKey(first, 0, kCfgPresetKeyPath), u"", path,
                         kPresetPathChars, ini);
    }
    // The list names files in the lists' folders only; any other path is
    // refused as unreadable, as the other libraries' preset loads do.
    if (CfgIsListFilePathAllowed(ctx, path, kCfgListPathRead)) {
        // A file refused or read in part leaves its status for the caller;
        // the preset's watermark and cache follow whatever was applied.
        static_cast<void>(CfgLoadSettingsFile(ctx->printer, path, kCfgSfPresetFileQuiet, ctx));
    } else {
        StgSetFileLoadStatus(ctx, kCfgSfUnreadable);
    }
    // These three steps run after a refused load too. They must follow the load because they work
    // on the settings now in force, and the cache is stored under the key asked for, even when the
    // path came from slot 0.
    CfgCheckPresetWatermark(ctx);
    CfgManagePresetCache(ctx, key, kCfgPresetCacheStore);
    StgNotifySettingsLoaded(ctx);
    return TRUE;
}

void ApiLoadPresetSlot(SettingContext* ctx, INT slot) {
    // Slots count from 0, so kCfgPresetSlots itself is already out of range and the call does
    // nothing.
    if (slot < 0 || slot >= kCfgPresetSlots) {
        return;
    }
    WCHAR key[kCfgListNameChars];
    ApiLoadPresetByKey(ctx, CfgFormatPresetKey(key, slot, kCfgPresetKeyPath));
}

BOOL ApiWriteArea3Items(SettingContext* ctx) {
    if (ctx == nullptr) {
        return FALSE;
    }
    return CfgWriteStoredItems(ctx->printer, ctx, 3, 2);
}

// The result points into the work area of the context, so it is not the caller's to free and is
// overwritten by the next call.
WCHAR* ApiInitLanguageSection(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return nullptr;
    }
    WCHAR* section = ctx->work->languageSection;
    const WCHAR* code = StgGetPrinterHelpLanguageCode(ctx);
    // A code whose length equals kLanguageSectionChars is refused as well, because the terminator
    // needs a place. Without this test the unbounded copy below could run over the field.
    if (code == nullptr || static_cast<DWORD>(lstrlenW(code)) >= kLanguageSectionChars) {
        code = u"us";
    }
    lstrcpyW(section, code);
    return section;
}

INT ApiCheckItemValue(ItemRecord* record, SettingItem item, LONG_PTR value, SettingContext* ctx) {
    if (ctx == nullptr) {
        return kCheckRefused;
    }
    // The node is looked up here so that the caller need not have one. It may be null, and it is
    // passed on as it is.
    return StgCheckItemValue(record, item, value, ctx, DscFindEffectiveItemNode(ctx, ItemId(item)));
}

BOOL ApiHasItemNode(SettingContext* ctx, void*, DWORD item) {
    return ctx != nullptr && DscFindEffectiveItemNode(ctx, item) != nullptr ? TRUE : FALSE;
}

// The answer has three values: 1 hidden, 0 not hidden, -1 when the item has no node. Compare it
// with 1, since -1 would also pass as true. Unlike ApiHasItemNode, this takes the item's node and
// not the effective one.
INT ApiEvalHiddenCondition(DWORD item, WORD option, SettingContext* ctx) {
    const ItemNode* node = ctx != nullptr ? DscFindItemNode(ctx, item) : nullptr;
    if (node == nullptr) {
        return -1;
    }
    return DscIsOptionHidden(node, option, ctx) != 0 ? 1 : 0;
}

// Works from the exclusive record of a symbol instead of an item's node, with -1 when the symbol
// has none. ApiEvalHiddenBySymbol reads the same record but evaluates its hidden condition.
INT ApiEvalConstraintBySymbol(WORD symbol, WORD option, SettingContext* ctx) {
    const ExclusiveRecord* record = ctx != nullptr ? DscFindExclusiveRecord(symbol, ctx) : nullptr;
    if (record == nullptr) {
        return -1;
    }
    return DscEvalConstraint(record, option, ctx) != 0 ? 1 : 0;
}

INT ApiEvalHiddenBySymbol(WORD symbol, WORD option, SettingContext* ctx) {
    const ExclusiveRecord* record = ctx != nullptr ? DscFindExclusiveRecord(symbol, ctx) : nullptr;
    if (record == nullptr) {
        return -1;
    }
    return DscEvalHiddenCondition(record, option, ctx) != 0 ? 1 : 0;
}

// The maximum of the numeric copies item comes first; the number from the model data is used only
// when there is no such item or no context.
INT ApiGetMaxCopies(SettingContext* ctx) {
    INT minimum = 0, maximum = 0;
    if (ctx != nullptr && NumericRange(ctx, ItemId(SettingItem::dmCopies), &minimum, &maximum)) {
        return maximum;
    }
    return static_cast<INT>(StgCapsModelNumber(ctx, kModelSlotCopiesMax));
}

INT ApiListResolutionCodes(SettingContext* ctx, INT* out) {
    return StgEnumResolutions(ctx, out, 1);
}

// Writes the allowed keywords one after another, each with its terminator, and one more zero at
// the end. "A4" and "Letter" take 3 + 7 + 1 = 11 bytes. The answer is 1 when the buffer is null or
// too small, with the needed size in outSize, and -1 when memory runs out. It is 0 both for a
// filled buffer and for an empty list, which leaves outSize at 0.
INT ApiListAllowedValueNames(SettingContext* ctx, DWORD item, DWORD bufferSize, char* buffer,
                             DWORD* outSize) {
    if (outSize != nullptr) {
        *outSize = 0;
    }
    const CommandRecord* entry =
        ctx != nullptr ? DscFindConditionalEntry(ctx, item, kValueListFlags) : nullptr;
    if (entry == nullptr || entry->values == nullptr || entry->values->values == nullptr) {
        return 0;
    }
    const CommandValueTable& table = *entry->values;
    // The lengths are kept so that the copy uses the same choice of values as the count. Testing
    // again in the second loop could select others and exceed the size already checked.
    std::unique_ptr<DWORD[]> lengths(new (std::nothrow) DWORD[table.count + 1]);
    if (lengths == nullptr) {
        return -1;
    }
    DWORD total = 0;
    for (ULONGLONG i = 0; i < table.count; ++i) {
        const CommandValueRecord& value = table.values[i];
        // A length of 0 marks a value to leave out; a value that is kept has at least 1, for its
        // terminator.
        lengths[i] = 0;
        if (value.keyword != nullptr && DscIsValueEntryAllowed(ctx, entry, &value)) {
            lengths[i] = static_cast<DWORD>(std::strlen(value.keyword)) + 1;
            total += lengths[i];
        }
    }
    if (total == 0) {
        return 0;
    }
    if (outSize != nullptr) {
        *outSize = total + 1;
    }
    // Nothing is written unless the whole list fits, so a short buffer is never left partly
    // filled.
    if (buffer == nullptr || bufferSize < total + 1) {
        return 1;
    }
    char* at = buffer;
    for (ULONGLONG i = 0; i < table.count; ++i) {
        if (lengths[i] != 0) {
            std::memcpy(at, table.values[i].keyword, lengths[i]);
            at += lengths[i];
        }
    }
    *at = 0;
    return 0;
}

// Each array takes two elements, the horizontal scale first and the vertical second. Both ranges
// are read before anything is written, so after FALSE the arrays are unchanged, unlike the outputs
// of PairRanges.
BOOL ApiGetScaleRanges(SettingContext* ctx, SHORT* minimums, SHORT* maximums) {
    if (ctx == nullptr || (minimums == nullptr && maximums == nullptr)) {
        return FALSE;
    }
    INT lo[2] = {}, hi[2] = {};
    if (!NumericRange(ctx, ItemId(SettingItem::zdmScaleH), &lo[0], &hi[0]) ||
        !NumericRange(ctx, ItemId(SettingItem::zdmScaleV), &lo[1], &hi[1])) {
        return FALSE;
    }
    for (int i = 0; i < 2; ++i) {
        if (minimums != nullptr) {
            minimums[i] = static_cast<SHORT>(lo[i]);
        }
        if (maximums != nullptr) {
            maximums[i] = static_cast<SHORT>(hi[i]);
        }
    }
    return TRUE;
}

// The first pair of outputs is for odd pages and the second for even ones; a null output is left
// out.
BOOL ApiGetMarginRanges(SettingContext* ctx, INT* min1, INT* max1, INT* min2, INT* max2) {
    return PairRanges(ctx, ItemId(SettingItem::zdmMarginOdd), ItemId(SettingItem::zdmMarginEven),
                      min1, max1, min2, max2);
}

BOOL ApiGetShiftRanges(SettingContext* ctx, INT* min1, INT* max1, INT* min2, INT* max2) {
    return PairRanges(ctx, ItemId(SettingItem::zdmShiftMarginX),
                      ItemId(SettingItem::zdmShiftMarginY), min1, max1, min2, max2);
}

BOOL ApiGetCreepRanges(SettingContext* ctx, INT* min1, INT* max1, INT* min2, INT* max2) {
    return PairRanges(ctx, ItemId(SettingItem::zdmCreepMarginInside),
                      ItemId(SettingItem::zdmCreepMarginOutside), min1, max1, min2, max2);
}

// Uses what is already known about the device before asking the device itself. FALSE can mean a
// missing context, a failed step or a query that was needed but not allowed.
BOOL ApiQueryDeviceForSession(SettingContext* ctx, BOOL queryAllowed) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    // In server-client mode 1, or with no cache entry, the flag of the printer decides whether the
    // device is known; otherwise the validity of the cache entry does. Mode 1 settles the test
    // without looking for an entry.
    const bool fromPrinterData =
        StgGetEnv(ctx, EnvField::ServerClientMode) == 1 || !InstHasDeviceCacheEntry(ctx);
    const bool known = fromPrinterData ? InstIsBidiFlagSet(ctx->printer, ctx) != FALSE
                                       : InstIsDeviceCacheValid(ctx) != FALSE;
    if (known) {
        return InstSetDeviceInfoState(ctx);
    }
    if (queryAllowed) {
        return InstQueryDeviceSilent(ctx);
    }
    // With nothing known and no query allowed, the context is marked as having no two-way
    // connection before the call gives up.
    StgPutEnv(ctx, EnvField::BiDirect, 0);
    return FALSE;
}
