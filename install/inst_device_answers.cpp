// The device's answers to the questions of a query turned into the device
// items of settings area 2: installed trays with their paper, media,
// orientation and locks, the default trays of covers, mark sheets and
// chapters, installed options, memory and the device information blobs.
#include "config/cfg_stored_items.h"
#include "description/item_validate.h"
#include "install/inst_device_query.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/memory.h"
#include "settings/device_code_maps.h"
#include "settings/fm_events.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "settings/predicates_model.h"
#include "settings/private_fields.h"
#include "settings/settings_block.h"
#include "settings/vocab_lookup.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr SettingItem kPrinterMemory = SettingItem::zdmPrinterMemory,
                      kMemoryType = SettingItem::zdmMemoryType,
                      kSystemVersion = SettingItem::zdmSystemVersion,
                      kEmulationVersion = SettingItem::zdmEmulationVersion,
                      kOther = SettingItem::zdmOther, kMediaType = SettingItem::zdmMediaType;
constexpr SettingItem kCoverDefTray = SettingItem::zdmCoverDefTray,
                      kMarkDefTray = SettingItem::zdmMPDefTray,
                      kReverseCoverDefTray = SettingItem::zdmReverseCoverDefTray;
// The device tells its memory in KiB; the memory item holds megabytes.
constexpr DWORD kKibPerMibShift = 10;
constexpr DWORD kNoPaper = 2048, kNoPaperToo = 2049, kNoMedia = 2048;

// A question's answer: the entries delivered (may be fewer than the bytes
// hold), or failure.
struct Answer {
    bool ok = false;
    std::vector<DWORD> entries;
};

// Asks a question of slot 6: a size probe, then the question into a zeroed
// buffer of that size.  A needed size of 0 is success with no entries.
Answer Ask(BidiApiTable* table, HANDLE query, DWORD code) {
    Answer answer;
    if (table == nullptr || table->query == nullptr) {
        return answer;
    }
    DWORD needed = 0;
    if (table->query(query, code, nullptr, 0, &needed) < 0) {
        return answer;
    }
    if (needed == 0) {
        answer.ok = true;
        return answer;
    }
    // A size beyond any real answer is the device misbehaving.
    if (needed > (1u << 24)) {
        return answer;
    }
    std::vector<DWORD> buffer((needed + 3) / 4, 0);
    DWORD again = 0;
    const INT n = table->query(query, code, buffer.data(), needed, &again);
    if (n < 0) {
        return answer;
    }
    // Never read past what the buffer holds, whatever count comes back.
    const DWORD entries = static_cast<DWORD>(n) < needed / 4 ? static_cast<DWORD>(n) : needed / 4;
    buffer.resize(entries);
    answer.entries = std::move(buffer);
    answer.ok = true;
    return answer;
}

DWORD ItemSize(SettingContext* ctx, SettingItem item) {
    const ItemRecord* record = StgFindItem(ctx, item);
    return record != nullptr ? StgDescriptorSize(static_cast<ValueDescriptor>(record->descriptor))
                             : 0;
}

// Sets a blob item from a buffer of at least its own size.
void SetBlob(SettingContext* ctx, SettingItem item, const std::vector<BYTE>& bytes) {
    ItemRecord* record = StgFindItem(ctx, item);
    if (record != nullptr && bytes.size() >= ItemSize(ctx, item)) {
        StgWriteRaw(ctx, record, reinterpret_cast<LONG_PTR>(bytes.data()));
    }
}

DWORD TrayLookup(DWORD code, const DeviceCodeRecord* override, const DeviceCodeRecord* map) {
    const DWORD value = InstLookupCode(code, override);
    return value != 0 ? value : InstLookupCode(code, map);
}

void SetIfItem(SettingContext* ctx, std::optional<SettingItem> item, LONG_PTR value) {
    if (item) {
        StgSetItem(ctx, *item, value);
    }
}

// Asks an extended question: the size probe (failure with
// ERROR_ACCESS_DENIED and a size counts), then the question into a buffer
// of at least the item's size; success sets the item.  False when the probe
// failed.
bool AskExtendedBlob(BidiApiTable* table, HANDLE query, DWORD subCode, SettingItem item,
                     SettingContext* ctx) {
    DWORD needed = 0;
    SetLastError(0);
    const BOOL probed =
        table->queryExtended(query, kBidiExtendedChannel, subCode, nullptr, 0, &needed);
    if (!(probed || GetLastError() == ERROR_ACCESS_DENIED) || needed == 0 || needed > (1u << 24)) {
        return false;
    }
    const DWORD size = needed > ItemSize(ctx, item) ? needed : ItemSize(ctx, item);
    std::vector<BYTE> buffer(size, 0);
    DWORD again = 0;
    if (table->queryExtended(query, kBidiExtendedChannel, subCode, buffer.data(), size, &again)) {
        SetBlob(ctx, item, buffer);
    }
    return true;
}

bool OpenExtendedChannel(BidiApiTable* table, HANDLE connection, HANDLE* query) {
    if (table->openChannel == nullptr || table->queryExtended == nullptr) {
        return false;
    }
    SetLastError(0);
    return table->openChannel(connection, query, kBidiExtendedChannel, 1) ||
           GetLastError() == kBidiErrorSemIsSet;
}

} // namespace

// ---------------------------------------------------------------------------
// Code maps

DWORD InstLookupCode(DWORD code, const DeviceCodeRecord* map) {
    for (; map != nullptr && map->value != 0; ++map) {
        if (map->code == code) {
            return map->value;
        }
    }
    return 0;
}

std::optional<SettingItem> InstTrayCodeToInstalledItem(DWORD trayCode) {
    return SettingItemFromNumber(
        TrayLookup(trayCode, StgGetTrayCodeOverride1(0), StgGetTrayCodeMap1(0)));
}
std::optional<SettingItem> InstTrayCodeToOrientationItem(DWORD trayCode) {
    return SettingItemFromNumber(
        TrayLookup(trayCode, StgGetTrayCodeOverride2(0), StgGetTrayCodeMap2(0)));
}
std::optional<SettingItem> InstTrayCodeToPaperItem(DWORD trayCode) {
    return SettingItemFromNumber(
        TrayLookup(trayCode, StgGetTrayCodeOverride3(0), StgGetTrayCodeMap3(0)));
}
std::optional<SettingItem> InstTrayCodeToMediaItem(DWORD trayCode) {
    return SettingItemFromNumber(
        TrayLookup(trayCode, StgGetTrayCodeOverride4(0), StgGetTrayCodeMap4(0)));
}
std::optional<SettingItem> InstTrayCodeToLockItem(DWORD trayCode) {
    return SettingItemFromNumber(
        TrayLookup(trayCode, StgGetTrayCodeOverride5(0), StgGetTrayCodeMap5(0)));
}
DWORD InstTrayCodeToPaperSource(DWORD trayCode) {
    return TrayLookup(trayCode, StgGetTrayCodeOverride6(0), StgGetTrayCodeMap6(0));
}

DWORD InstPaperCodeToValue(DWORD paperCode, DWORD* orientation) {
    DWORD turned = 0;
    DWORD value = InstLookupCode(paperCode, StgGetPaperCodeMap(0));
    if (value == 0) {
        turned = 1;
        value = InstLookupCode(paperCode, StgGetPaperCodeMapAlt(0));
    }
    if (orientation != nullptr) {
        *orientation = turned;
    }
    return value == kNoPaper || value == kNoPaperToo ? 0 : value;
}

DWORD InstMediaCodeToValue(DWORD mediaCode) {
    const DWORD value = InstLookupCode(mediaCode, StgGetMediaCodeMap(0));
    return value == kNoMedia ? 0 : value;
}

std::optional<SettingItem> InstOptionCodeToItem(DWORD optionCode, SettingContext*) {
    return SettingItemFromNumber(InstLookupCode(optionCode, StgGetDeviceQueryItemMap(0)));
}

// ---------------------------------------------------------------------------
// Tray attributes

BOOL InstIsTrayLocked(DWORD attribute) {
    return (attribute & 0x001) != 0 ? TRUE : FALSE;
}
BOOL InstIsCoverTray(DWORD attribute) {
    return (attribute & 0x004) != 0 ? TRUE : FALSE;
}
BOOL InstIsMarkTray(DWORD attribute) {
    return (attribute & 0x008) != 0 ? TRUE : FALSE;
}
BOOL InstIsReverseCoverTray(DWORD attribute) {
    return (attribute & 0x200) != 0 ? TRUE : FALSE;
}

namespace {
BOOL AskChapterKind(DWORD attribute, DWORD kind, SettingContext* ctx) {
    InstChapterTrayEvent event{attribute, kind, 0};
    StgRaiseModuleEvent(ctx, kEventChapterTrayTest, &event);
    return event.answer != 0 ? TRUE : FALSE;
}
} // namespace

BOOL InstIsChapterTray(DWORD attribute, SettingContext* ctx) {
    return AskChapterKind(attribute, 0, ctx);
}
BOOL InstIsChapterSeparationTray1(DWORD attribute, SettingContext* ctx) {
    return AskChapterKind(attribute, 1, ctx);
}
BOOL InstIsChapterSeparationTray2(DWORD attribute, SettingContext* ctx) {
    return AskChapterKind(attribute, 2, ctx);
}
BOOL InstIsChapterSeparationTray3(DWORD attribute, SettingContext* ctx) {
    return AskChapterKind(attribute, 3, ctx);
}

void InstApplyChapterTray(DWORD attribute, DWORD paperSource, BYTE* flags, SettingContext* ctx) {
    InstChapterApplyEvent event{attribute, paperSource, flags};
    StgRaiseModuleEvent(ctx, kEventChapterTrayApply, &event);
}

void InstResetChapterTrays(SettingContext* ctx) {
    StgRaiseModuleEvent(ctx, kEventResetChapterTrays, nullptr);
}

// ---------------------------------------------------------------------------
// Default trays

DWORD InstPickPriorityTray(const DWORD* codes, DWORD count) {
    DWORD best = 0;
    DWORD bestPosition = kTrayPriorityCount;
    for (DWORD i = 0; codes != nullptr && i < count; ++i) {
        if (codes[i] == 0) {
            continue;
        }
        for (DWORD p = 0; p < bestPosition; ++p) {
            if (kTrayPriorityTable[p] == codes[i]) {
                best = codes[i];
                bestPosition = p;
                break;
            }
        }
    }
    return best;
}

namespace {
void SetDefaultTray(SettingItem item, const DWORD* codes, DWORD count, SettingContext* ctx) {
    const DWORD picked = InstPickPriorityTray(codes, count);
    StgSetItem(ctx, item, InstTrayCodeToPaperSource(picked != 0 ? picked : 3));
}
} // namespace

void InstSetCoverDefaultTray(const DWORD* codes, DWORD count, SettingContext* ctx) {
    SetDefaultTray(kCoverDefTray, codes, count, ctx);
}
void InstSetMarkDefaultTray(const DWORD* codes, DWORD count, SettingContext* ctx) {
    SetDefaultTray(kMarkDefTray, codes, count, ctx);
}
void InstSetReverseCoverDefaultTray(const DWORD* codes, DWORD count, SettingContext* ctx) {
    SetDefaultTray(kReverseCoverDefTray, codes, count, ctx);
}

// ---------------------------------------------------------------------------
// The questions

BOOL InstQueryTrays(BidiApiTable* table, HANDLE query, SettingContext* ctx) {
    FmAnswerArgs asked{};
    StgRaiseModuleEvent(ctx, kEventTrayDetails, &asked);
    DWORD details = asked.result != 0 ? 1 : 0;
    const Answer trays = Ask(table, query, kBidiTrays);
    if (!trays.ok) {
        // A failed tray question is the device not answering.
        return FALSE;
    }
    if (trays.entries.empty()) {
        return TRUE;
    }
    const DWORD n = static_cast<DWORD>(trays.entries.size());
    Answer paper, media, attributes;
    if (details != 0) {
        paper = Ask(table, query, kBidiTrayPaper);
        media = Ask(table, query, kBidiTrayMedia);
        attributes = Ask(table, query, kBidiTrayAttributes);
        if (!paper.ok || !media.ok || !attributes.ok) {
            return FALSE;
        }
        // Without paper, media or attribute answers the reported trays
        // are still installed; only the details are skipped.
        if (paper.entries.empty() || media.entries.empty() || attributes.entries.empty()) {
            details = 0;
        }
    }
    std::vector<DWORD> covers, marks, reverses;
    DWORD chapterSets[3] = {};
    BYTE flags = 0;
    bool anyCover = false, anyMark = false, anyReverse = false;
    if (details != 0) {
        covers.assign(n, 0);
        marks.assign(n, 0);
        reverses.assign(n, 0);
        InstResetChapterTrays(ctx);
    }
    for (DWORD i = 0; i < n; ++i) {
        const DWORD t = trays.entries[i];
        SetIfItem(ctx, InstTrayCodeToInstalledItem(t), 1);
        if (details == 0) {
            continue;
        }
        if (i < paper.entries.size()) {
            DWORD orientation = 0;
            LONG_PTR value = InstPaperCodeToValue(paper.entries[i], &orientation);
            const std::optional<SettingItem> paperItem = InstTrayCodeToPaperItem(t);
            if (paperItem && !StgHasOptionForRaw(ctx, StgFindItem(ctx, *paperItem), value)) {
                value = 0;
            }
            SetIfItem(ctx, paperItem, value);
            SetIfItem(ctx, InstTrayCodeToOrientationItem(t), orientation);
        }
        if (i < media.entries.size()) {
            LONG_PTR value = InstMediaCodeToValue(media.entries[i]);
            if (!StgHasOptionForRaw(ctx, StgFindItem(ctx, kMediaType), value)) {
                value = 0;
            }
            SetIfItem(ctx, InstTrayCodeToMediaItem(t), value != 0 ? value : 1);
        }
        if (i >= attributes.entries.size()) {
            continue;
        }
        const DWORD attribute = attributes.entries[i];
        const std::optional<SettingItem> lockItem = InstTrayCodeToLockItem(t);
        SetIfItem(ctx, lockItem, InstIsTrayLocked(attribute));
        constexpr SettingItemRun kTrayLocks{SettingItem::zdmTrayLock0, SettingItem::zdmTrayLock31};
        if (const std::optional<int> slot =
                lockItem ? ItemRunIndex(kTrayLocks, *lockItem) : std::nullopt) {
            BOOL(*const tests[3])
            (DWORD, SettingContext*) = {InstIsChapterSeparationTray1, InstIsChapterSeparationTray2,
                                        InstIsChapterSeparationTray3};
            for (int k = 0; k < 3; ++k) {
                if (tests[k](attribute, ctx)) {
                    chapterSets[k] |= 1u << *slot;
                }
            }
        }
        if (InstIsCoverTray(attribute)) {
            covers[i] = t;
            anyCover = true;
        }
        if (InstIsMarkTray(attribute)) {
            marks[i] = t;
            anyMark = true;
        }
        if (InstIsReverseCoverTray(attribute)) {
            reverses[i] = t;
            anyReverse = true;
        }
        if (InstIsChapterTray(attribute, ctx)) {
            InstApplyChapterTray(attribute, InstTrayCodeToPaperSource(t), &flags, ctx);
        }
    }
    if (details != 0) {
        InstSetCoverDefaultTray(covers.data(), n, ctx);
        flags |= anyCover ? 0x01 : 0;
        InstSetMarkDefaultTray(marks.data(), n, ctx);
        flags |= anyMark ? 0x02 : 0;
        InstSetReverseCoverDefaultTray(reverses.data(), n, ctx);
        flags |= anyReverse ? 0x40 : 0;
        constexpr SettingItem kChapterSets[3] = {SettingItem::zdmTrayChapterSep1,
                                                 SettingItem::zdmTrayChapterSep2,
                                                 SettingItem::zdmTrayChapterSep3};
        for (int k = 0; k < 3; ++k) {
            StgSetItem(ctx, kChapterSets[k], chapterSets[k]);
            flags |= chapterSets[k] != 0 ? static_cast<BYTE>(0x04 << k) : 0;
        }
        StgPutEnv(ctx, EnvField::BidiFunc, flags);
    }
    return TRUE;
}

BOOL InstQueryOptions(BidiApiTable* table, HANDLE query, SettingContext* ctx) {
    const Answer options = Ask(table, query, kBidiOptions);
    if (!options.ok) {
        return FALSE;
    }
    if (options.entries.empty()) {
        return TRUE;
    }
    DWORD punch = 0;
    for (DWORD code : options.entries) {
        SetIfItem(ctx, InstOptionCodeToItem(code, ctx), 1);
        if (StgIsAutoConfigCode(code)) {
            punch = code;
        }
    }
    StgApplyPunchRegionCode(punch, ctx);
    return TRUE;
}

BOOL InstQueryMemory(BidiApiTable* table, HANDLE query, SettingContext* ctx) {
    if (table == nullptr || table->query == nullptr) {
        return FALSE;
    }
    DWORD needed = 0;
    table->query(query, kBidiMemory, nullptr, 0, &needed);
    if (needed < 4) {
        return TRUE;
    }
    if (needed > (1u << 24)) {
        return FALSE;
    }
    std::vector<DWORD> buffer((needed + 3) / 4, 0);
    DWORD again = 0;
    if (table->query(query, kBidiMemory, buffer.data(), needed, &again) != -1) {
        const DWORD megabytes = InstNearestMemoryOption(ctx, buffer[0] >> kKibPerMibShift);
        if (megabytes != 0) {
            StgSetItem(ctx, kPrinterMemory, megabytes);
        }
    }
    return TRUE;
}

DWORD InstNearestMemoryOption(SettingContext* ctx, DWORD megabytes) {
    const ItemRecord* record = StgFindItem(ctx, kPrinterMemory);
    if (megabytes == 0 || record == nullptr || record->side == nullptr ||
        record->side->valueMap == nullptr) {
        return 0;
    }
    DWORD best = 0;
    DWORD bestGap = 0;
    for (const ValueMapEntry* e = record->side->valueMap; e->option != 0; ++e) {
        if (e->option == kNoOption || e->stored <= 0) {
            continue;
        }
        const auto size = static_cast<DWORD>(e->stored);
        // Only the sizes the printer's description offers (no node: all).
        const INT allowed = StgIsItemValueAllowedPlain(kPrinterMemory, e->stored, ctx);
        if (allowed == 0) {
            continue;
        }
        const DWORD gap = size > megabytes ? size - megabytes : megabytes - size;
        // The smaller of two equally near sizes: the device has no more.
        if (best == 0 || gap < bestGap || (gap == bestGap && size < best)) {
            best = size;
            bestGap = gap;
        }
    }
    return best;
}

BOOL InstQuerySystemVersion(BidiApiTable* table, HANDLE query, SettingContext* ctx) {
    if (table == nullptr || table->query == nullptr) {
        return FALSE;
    }
    DWORD needed = 0;
    table->query(query, kBidiSystemVersion, nullptr, 0, &needed);
    if (needed == 0) {
        return TRUE;
    }
    if (needed > (1u << 24)) {
        return FALSE;
    }
    const DWORD itemSize = ItemSize(ctx, kSystemVersion);
    std::vector<BYTE> buffer(needed > itemSize ? needed : itemSize, 0);
    DWORD again = 0;
    if (table->query(query, kBidiSystemVersion, buffer.data(), needed, &again) > 0) {
        SetBlob(ctx, kSystemVersion, buffer);
    }
    return TRUE;
}

BOOL InstQueryExtended(BidiApiTable* table, HANDLE connection, HANDLE query, SettingContext* ctx) {
    if (table == nullptr || !OpenExtendedChannel(table, connection, &query)) {
        return TRUE;
    }
    DWORD value = 0;
    DWORD needed = 0;
    if (table->queryExtended(query, kBidiExtendedChannel, kBidiExtMemoryType, &value, sizeof value,
                             &needed)) {
        if (needed == 0) {
            StgSetItem(ctx, kMemoryType, 1);
            return TRUE;
        }
        StgSetItem(ctx, kMemoryType, value == 2 ? 0 : 1);
    }
    if (AskExtendedBlob(table, query, kBidiExtEmulationVersion, kEmulationVersion, ctx)) {
        AskExtendedBlob(table, query, kBidiExtOther, kOther, ctx);
    }
    return TRUE;
}

BOOL InstQueryEmulationVersion(BidiApiTable* table, HANDLE connection, HANDLE query,
                               SettingContext* ctx) {
    if (table == nullptr || !OpenExtendedChannel(table, connection, &query)) {
        return TRUE;
    }
    AskExtendedBlob(table, query, kBidiExtEmulationVersion, kEmulationVersion, ctx);
    return TRUE;
}

BOOL InstApplyFullQuery(BidiApiTable* table, HANDLE connection, HANDLE query, SettingContext* ctx) {
    BYTE* area = StgGetArea2(ctx);
    if (area == nullptr) {
        return FALSE;
    }
    std::unique_ptr<BYTE[]> saved(new (std::nothrow) BYTE[StgArea2Size]);
    if (!saved) {
        return FALSE;
    }
    std::memcpy(saved.get(), area, StgArea2Size);
    for (const std::int32_t list : kInstAnswerLists) {
        const ItemGroup* group = StgGetItemList(list);
        for (std::uint32_t i = 0; group != nullptr && i < group->count; ++i) {
            SetIfItem(ctx, SettingItemFromNumber(static_cast<DWORD>(group->ids[i])), 0);
        }
    }
    if (!InstQueryTrays(table, query, ctx) || !InstQueryOptions(table, query, ctx) ||
        !InstQueryMemory(table, query, ctx) || !InstQuerySystemVersion(table, query, ctx)) {
        std::memcpy(area, saved.get(), StgArea2Size);
        return FALSE;
    }
    StgRaiseModuleEvent(ctx, kEventDeviceAnswered, nullptr);
    InstQueryExtended(table, connection, query, ctx);
    CfgWriteStoredItems(ctx->printer, ctx, 2, 1);
    return TRUE;
}

BOOL InstApplyQuickQuery(BidiApiTable* table, HANDLE connection, HANDLE query,
                         SettingContext* ctx) {
    const BOOL result = InstQuerySystemVersion(table, query, ctx);
    if (result) {
        InstQueryEmulationVersion(table, connection, query, ctx);
    }
    return result;
}
