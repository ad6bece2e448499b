// The status transactions: the SetStatus and GetStatus cores, their
// revision tests and guards, the rollback snapshot, the item states
// recorded before a set, the propagation rules and the changed-item bitmap.
#include "api/api_status.h"

#include "api/api_devmode.h"
#include "api/api_feature_operations.h"
#include "api/api_library_routines.h"
#include "api/api_session.h"
#include "api/api_status_items.h"
#include "api/api_status_records.h"
#include "api/api_support.h"
#include "config/cfg_device_config.h"
#include "config/cfg_devmode_merge.h"
#include "config/cfg_paths.h"
#include "config/cfg_settings_build.h"
#include "config/cfg_stored_items.h"
#include "description/node_queries.h"
#include "description/rule_evaluator.h"
#include "modules/chapter_list.h"
#include "settings/context_snapshot.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/library_memory.h"
#include "settings/predicates_lock.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// --- Settings ------------------------------------------------------------------------
constexpr DWORD kNoPreset = 255;
constexpr DWORD kStatusStaple = 20;     // the staple status item
constexpr DWORD kStatusPunch = 21;      // the punch status item
constexpr DWORD kRecordEnabledWord = 7; // a switched record's enabled word, at offset 28

// --- Caps items the frame asks ---------------------------------------------------------
constexpr DWORD kCapsShiftMarginY = 34; // a numeric zdmShiftMarginY range
constexpr DWORD kCapsUserMacro = 270;   // the description defines zdmUseUserMacro

// --- Status items with frame rules -------------------------------------------------------
constexpr WORD kFeatureGuardItems[] = {5, 35, 39, 42, 43, 46, 48, 51, 79};
constexpr WORD kUserMacroItems[] = {34, 35, 38,  39,  40,  41,  42,  43,
                                    46, 49, 257, 265, 266, 267, 268, 269};
constexpr WORD kObjectVariantItems[] = {39, 40, 41, 42, 43, 46, 267, 269};
constexpr SettingItem kReportedTexts[] = {
    SettingItem::zdmUserID,    SettingItem::zdmJOBPassword,  SettingItem::zdmStoredPassword,
    SettingItem::zdmOwnerName, SettingItem::zdmDocumentName, SettingItem::zdmMergeFileName,
    SettingItem::wdmOvlPath};
constexpr WORD kFoldingSettings[] = {544, 545, 693, 694, 695, 696};
constexpr DWORD kLateVersionItems = 15; // items 70 and 71 from this version

template <typename T, std::size_t N, typename U> bool IsListed(const T (&list)[N], U id) {
    return std::find(std::begin(list), std::end(list), id) != std::end(list);
}

DWORD RecordWord(const void* record, DWORD index) {
    DWORD value = 0;
    std::memcpy(&value, static_cast<const BYTE*>(record) + 4 * index, sizeof value);
    return value;
}

LONG_PTR Item(SettingContext* ctx, SettingItem item) {
    return StgGetItem(ctx, item);
}

bool ChangedFromBaseline(SettingContext* ctx, SettingItem item) {
    return StgGetBaselineItem(ctx, item) != StgGetItem(ctx, item);
}

void SetError(DWORD handle, DWORD code) {
    ApiSetLastError(handle, code);
}

DWORD LastError(const ApiSession* session) {
    return session->state != nullptr ? session->state->lastError : 0;
}

// Puts back a saved code (the same version rule as any stored code).
void PutBackError(const ApiSession* session, DWORD saved) {
    if (session->state != nullptr && ApiGetVersion() >= kApiLastErrorVersion) {
        session->state->lastError = saved;
    }
}

// --- The chapter list ---------------------------------------------------------------------
// A copy of the first entries of the context's chapter list, with the number
// of entries it holds.
struct ChapterCopy {
    ChapterEntry* entries = nullptr;
    DWORD count = 0;
};

// Entries the context's chapter list holds (its limit and one more).
DWORD ChapterEntries(SettingContext* ctx, ChapterEntry** list) {
    *list = FmEnsureChapterList(ctx);
    return *list != nullptr ? static_cast<DWORD>(ctx->work->chapterCapacity) + 1 : 0;
}

// Copies wanted entries (at most as many as the list holds); FALSE when the
// copy cannot be allocated.
bool TakeChapterCopy(SettingContext* ctx, DWORD wanted, ChapterCopy* copy) {
    ChapterEntry* list = nullptr;
    const DWORD held = ChapterEntries(ctx, &list);
    const DWORD count = std::max<DWORD>(1, std::min(wanted, held));
    copy->entries = static_cast<ChapterEntry*>(DscAllocZeroed(count * sizeof(ChapterEntry)));
    if (copy->entries == nullptr) {
        return false;
    }
    copy->count = count;
    if (list != nullptr) {
        std::memcpy(copy->entries, list, std::min(count, held) * sizeof(ChapterEntry));
    }
    return true;
}

void RestoreChapterCopy(SettingContext* ctx, const ChapterCopy& copy) {
    ChapterEntry* list = nullptr;
    const DWORD held = ChapterEntries(ctx, &list);
    if (list != nullptr && copy.entries != nullptr) {
        std::memcpy(list, copy.entries, std::min(copy.count, held) * sizeof(ChapterEntry));
    }
}

void FreeChapterCopy(ChapterCopy* copy) {
    DscFreeMemory(copy->entries);
    copy->entries = nullptr;
    copy->count = 0;
}

// Whether the chapter list differs from the copy (feature operation 6); a
// copy shorter than the list's count is compared within a list of its own
// size, the missing entries empty.
bool ChaptersDiffer(SettingContext* ctx, const ChapterCopy& copy) {
    ChapterEntry* list = nullptr;
    const DWORD held = ChapterEntries(ctx, &list);
    if (list == nullptr || copy.entries == nullptr) {
        return false;
    }
    // Both lists as long as the longer one, so the comparison stays inside.
    const DWORD count = std::max(held, copy.count);
    auto* a = static_cast<ChapterEntry*>(DscAllocZeroed(count * sizeof(ChapterEntry)));
    auto* b = static_cast<ChapterEntry*>(DscAllocZeroed(count * sizeof(ChapterEntry)));
    bool differ = false;
    if (a != nullptr && b != nullptr) {
        std::memcpy(a, copy.entries, copy.count * sizeof(ChapterEntry));
        std::memcpy(b, list, held * sizeof(ChapterEntry));
        ApiFeatureArgs args{};
        args.a = a;
        args.b = b;
        differ = ApiRunFeatureOperation(ctx, kApiOpCompareChapters, &args) == 1 && args.answer != 0;
    }
    DscFreeMemory(a);
    DscFreeMemory(b);
    return differ;
}

// --- The walk over the status items ---------------------------------------------------------
// Calls visit for every status record that exists and is enabled: base ids
// from 1, then the extended ids; the highest extended id visited.
template <typename Visit> DWORD ForEachStatusItem(Visit visit) {
    DWORD last = 0;
    for (DWORD id = 1; id <= ApiGetStatusItemLimit(0); ++id) {
        const StatusItemRecord* r = ApiFindStatusItem(id);
        if (r != nullptr && r->enabled != 0) {
            visit(*r);
        }
    }
    for (DWORD id = kApiFirstExtendedId; id <= ApiGetStatusItemLimit(1); ++id) {
        const StatusItemRecord* r = ApiFindStatusItem(id);
        if (r != nullptr && r->enabled != 0) {
            visit(*r);
            last = id;
        }
    }
    return last;
}

// The item-state entry of related setting n of an item; null outside the
// session's array.
ItemStateFlags* StateEntry(ApiState* state, DWORD id, DWORD n) {
    if (state == nullptr || state->itemStates == nullptr || id == 0) {
        return nullptr;
    }
    const DWORD index = (id - 1) * 8 + n;
    return index < state->itemStateCount ? &state->itemStates[index] : nullptr;
}

// --- Guards ---------------------------------------------------------------------------------
bool NodeBlocked(SettingContext* ctx, const ItemNode* node, bool* hidden) {
    const bool excluded = DscIsOptionExcluded(node, 0, ctx) != 0;
    *hidden = DscIsOptionHidden(node, 0, ctx) != 0;
    return excluded || *hidden;
}

// Steps 8 to 12 of a set: 0 when the set may go on, else the last error.
DWORD GuardCode(SettingContext* ctx, const StatusItemRecord& item, const void* record) {
    const DWORD id = item.id;
    if (IsListed(kFeatureGuardItems, id) && !ApiIsItemSelectable(ctx, item.guardSetting)) {
        return kStatusErrUnavailable;
    }
    if (((id >= 29 && id <= 33) || (id >= 76 && id <= 78)) && ApiIsTerminalServerSession(ctx)) {
        return kStatusErrTerminalServer;
    }
    if (IsListed(kUserMacroItems, id) && ApiIsSessionCapsOffered(ctx, kCapsUserMacro) &&
        !ApiIsCustomQualityMacro(ctx)) {
        return kStatusErrUserMacro;
    }
    if ((id == 70 || id == 71) && ApiGetVersion() < static_cast<INT>(kLateVersionItems)) {
        return kStatusErrUnavailable;
    }
    if (item.guardSetting == 0) {
        return 0;
    }
    const ItemNode* node = ApiFindItemNode(item.guardSetting, ctx);
    bool hidden = false;
    if (node == nullptr || !NodeBlocked(ctx, node, &hidden)) {
        return 0;
    }
    if (id >= 265 && id <= 269) {
        return 0;
    }
    if (id == 15 && StgIsDuplexLocked(ctx)) {
        return 0;
    }
    if (id == 14 && StgIsNupKindLocked(ctx)) {
        return 0;
    }
    if (id == 28 && hidden) {
        return 0;
    }
    // Stapling or punching switched off is what the finishing lists' 0
    // names; a printer without the unit is already there, so the switch-off
    // is taken.
    if ((id == kStatusStaple || id == kStatusPunch) &&
        RecordWord(record, kRecordEnabledWord) == 0) {
        return 0;
    }
    if (id == 19 && hidden && RecordWord(record, 7) != 0) {
        const ItemNode* sort = ApiFindItemNode(ItemId(SettingItem::zdmSortType), ctx);
        bool sortHidden = false;
        if (sort == nullptr || !NodeBlocked(ctx, sort, &sortHidden)) {
            return 0;
        }
    }
    return kStatusErrRefused;
}

// --- Propagation rules ------------------------------------------------------------------------
void RunJobTypeRules(SettingContext* ctx, DWORD value, DWORD flags) {
    struct Rule {
        DWORD value;
        DWORD mask;
        DWORD setting;
    };
    static constexpr Rule kRules[] = {
        {0, 0x1, ItemId(SettingItem::zdmUserID)},
        {2, 0x1, ItemId(SettingItem::zdmUserID)},
        {1, 0x1, ItemId(SettingItem::zdmUserID)},
        {1, 0x82, ItemId(SettingItem::zdmJOBPassword)},
        {3, 0x1, ItemId(SettingItem::zdmUserID)},
        {3, 0x104, ItemId(SettingItem::zdmStoredPassword)},
        {3, 0x8, ItemId(SettingItem::zdmOwnerName)},
        {3, 0x10, ItemId(SettingItem::zdmDocumentName)},
        {5, 0x20, ItemId(SettingItem::zdmMergeFileName)},
        {7, 0x40, ItemId(SettingItem::wdmOvlPath)},
        {8, 0x1, ItemId(SettingItem::zdmUserID)},
        {8, 0x200, ItemId(SettingItem::zdmDocumentName)},
        {9, 0x1, ItemId(SettingItem::zdmUserID)},
        {9, 0x400, ItemId(SettingItem::zdmDocumentName)},
        {9, 0x800, ItemId(SettingItem::zdmStoredPassword)},
        {9, 0x4000, ItemId(SettingItem::zdmSharedPrnData)},
        {10, 0x1, ItemId(SettingItem::zdmUserID)},
        {10, 0x1000, ItemId(SettingItem::zdmDocumentName)},
        {10, 0x2000, ItemId(SettingItem::zdmStoredPassword)},
        {10, 0x4000, ItemId(SettingItem::zdmSharedPrnData)},
    };
    for (const Rule& rule : kRules) {
        if (rule.value == value && (flags & rule.mask) != 0) {
            ApiRunSettingTransacts(ctx, rule.setting);
        }
    }
}

// The settings whose transacts a record of an item runs, in order, where that
// is all the record does.
struct ItemTransacts {
    DWORD id;
    DWORD settings[3]; // ends at the first 0
};
constexpr ItemTransacts kItemTransacts[] = {
    {14, {ItemId(SettingItem::zdmNUPPOSTKind), ItemId(SettingItem::zdmNUPType)}},
    {15, {ItemId(SettingItem::zdmDuplexType)}},
    {19, {ItemId(SettingItem::zdmSortType)}},
    {20, {ItemId(SettingItem::zdmStapleType)}},
    {21, {ItemId(SettingItem::zdmPunchType)}},
    {35, {145u, 146u, 147u}},
    {51, {ItemId(SettingItem::zdmFoldType)}},
};

void RunItemRules(SettingContext* ctx, DWORD id, const void* record) {
    for (const ItemTransacts& rule : kItemTransacts) {
        if (rule.id != id) {
            continue;
        }
        for (DWORD setting : rule.settings) {
            if (setting == 0) {
                break;
            }
            ApiRunSettingTransacts(ctx, setting);
        }
        return;
    }
    switch (id) {
    case 3:
        StgSetItem(ctx, SettingItem::wdmUIStart, 1);
        ApiRunSettingTransacts(ctx, ItemId(SettingItem::zdmMediaType));
        StgSetItem(ctx, SettingItem::wdmUIStart, 0);
        break;
    case 10:
        RunJobTypeRules(ctx, RecordWord(record, 1), RecordWord(record, 2));
        break;
    case 11: {
        ApiRunSettingTransacts(ctx, ItemId(SettingItem::zdmScaleType));
        const LONG_PTR type = Item(ctx, SettingItem::zdmScaleType);
        if (type == 1 || type == 3) {
            if (type == 3) {
                ApiRunSettingTransacts(ctx, ItemId(SettingItem::zdmScaleV));
            }
            ApiRunSettingTransacts(ctx, ItemId(SettingItem::zdmScaleH));
        }
        break;
    }
    case 79:
        if (const DescImage* image = DscContextImage(ctx)) {
            for (DscNodeView n = DscImageFirstNode(image); n; n = n.next()) {
                if (IsListed(kFoldingSettings, n.itemId())) {
                    DscRunNodeTransacts(reinterpret_cast<const ItemNode*>(n.at), ctx);
                }
            }
        }
        break;
    case 262:
        StgSetItem(ctx, SettingItem::wdmCtrlWorkPrompt, 1);
        for (DWORD s : {176u, 177u, 178u, 179u}) {
            ApiRunSettingTransacts(ctx, s);
        }
        StgSetItem(ctx, SettingItem::wdmCtrlWorkPrompt, 0);
        break;
    default:
        break;
    }
}

// The custom paper of an item-7 record made public, with its width and
// length (in the session's display unit) in tenths of a millimetre as the
// device mode keeps them.  An oversize custom paper keeps the public size
// its setter left (none).
void SetCustomPaperOfRecord(SettingContext* ctx, const void* record) {
    if (Item(ctx, SettingItem::zdmFuncSelectFreeShortOver) != 0) {
        return;
    }
    DWORD words[4] = {};
    std::memcpy(words, record, sizeof words);
    for (int i = 2; i <= 3; ++i) {
        words[i] = static_cast<DWORD>(ApiDisplayToTenthMm(ctx, words[i]));
    }
    ApiSetCustomPaper(ctx, words);
}

// --- Changed-item bitmap ----------------------------------------------------------------------
bool IsTextType(DWORD type) {
    return type == 7 || type == 10 || type == 11 || type == 13 || type == 14 || type == 15;
}

// Both texts exist and differ (within the value's size).
bool TextChanged(SettingContext* ctx, SettingItem item, const ItemRecord* record) {
    const auto* before = reinterpret_cast<const BYTE*>(StgGetBaselineItem(ctx, item));
    const auto* now = reinterpret_cast<const BYTE*>(StgGetItem(ctx, item));
    if (before == nullptr || now == nullptr) {
        return false;
    }
    const ValueDescriptor d = StgItemDescriptor(record);
    const DWORD size = StgDescriptorSize(d);
    const DWORD unit = StgIsWideType(StgDescriptorType(d)) ? 2 : 1;
    for (DWORD at = 0; at + unit <= size; at += unit) {
        if (std::memcmp(before + at, now + at, unit) != 0) {
            return true;
        }
        if (before[at] == 0 && (unit == 1 || before[at + 1] == 0)) {
            return false;
        }
    }
    return false;
}

// Whether a changed setting s of the item (at position n) is reported.
bool ReportChange(SettingContext* ctx, const StatusItemRecord& item, SettingItem s, DWORD n,
                  ApiState* state) {
    const SwitchSettingRecord* row = nullptr;
    const std::optional<SettingItem> sw =
        SettingItemFromNumber(ApiFindItemSwitchSetting(item.id, &row));
    if (sw && *sw != s && row != nullptr) {
        if ((row->flags & kSwitchReportsOnlyWhenUsable) != 0) {
            const ItemNode* node = ApiFindItemNode(ItemId(*sw), ctx);
            bool hidden = false;
            if (node != nullptr && NodeBlocked(ctx, node, &hidden)) {
                return false;
            }
        }
        if ((row->flags & kSwitchHidesPaperTypes) != 0 && Item(ctx, *sw) == 0 &&
            (s == SettingItem::zdmCoverType || s == SettingItem::zdmMarkPaperType)) {
            return false;
        }
    }
    const ItemNode* node = ApiFindItemNode(ItemId(s), ctx);
    if (node != nullptr && state != nullptr && state->itemStates != nullptr) {
        if (DscIsOptionExcluded(node, 0, ctx) != 0) {
            return false;
        }
        const ItemStateFlags* before = StateEntry(state, item.id, n);
        if (DscIsOptionHidden(node, 0, ctx) != 0 && before != nullptr && before->hidden != 0) {
            return false;
        }
    }
    return true;
}

enum class Step { kNext, kDone, kBit };

// One related setting (at position n) of another item than the set one, as
// the status item's row numbers it; 0 ends the list.
Step ExamineSetting(SettingContext* ctx, const StatusItemRecord& item, DWORD number, DWORD n,
                    ApiState* state) {
    const DWORD id = item.id;
    if (number == 0) {
        return Step::kDone;
    }
    const std::optional<SettingItem> related = SettingItemFromNumber(number);
    if (!related) {
        return Step::kNext; // no such setting: nothing of it changed
    }
    const SettingItem s = *related;
    if ((s == SettingItem::zdmExtOutput2SeparationSheet ||
         s == SettingItem::zdmSeparationSheetCycle) &&
        ApiGetVersion() < 10) {
        return Step::kNext;
    }
    if (id == 7 && (s == SettingItem::dmPaperLength || s == SettingItem::dmPaperWidth)) {
        const DEVMODEW* dm = ApiPublicDevmode(ctx);
        const bool custom =
            dm != nullptr && dm->dmPaperLength != 0 && dm->dmPaperWidth != 0 &&
            (dm->dmFields & (DM_PAPERLENGTH | DM_PAPERWIDTH)) == (DM_PAPERLENGTH | DM_PAPERWIDTH);
        return custom && ChangedFromBaseline(ctx, s) ? Step::kBit : Step::kNext;
    }
    if (id == 11) {
        const LONG_PTR type = Item(ctx, SettingItem::zdmScaleType);
        if (type >= 0 && type <= 2) {
            if (s == SettingItem::zdmScaleV) {
                return Step::kNext;
            }
            if (s == SettingItem::zdmScaleH && type == 2) {
                return ChangedFromBaseline(ctx, s) ? Step::kBit : Step::kNext;
            }
        }
    }
    if (id == 34) {
        const INT numeric = ApiResolutionIsNumeric(ctx);
        if (numeric == -1 || (numeric == 1 && s == SettingItem::zdmDstResolutionW) ||
            (numeric == 0 && s == SettingItem::zdmDstResolutionBoth)) {
            return Step::kNext;
        }
    }
    if (id == 18) {
        if (s == SettingItem::zdmFuncSelectMargin) {
            return Step::kNext;
        }
        if (!ChangedFromBaseline(ctx, SettingItem::zdmFuncSelectMargin)) {
            return Step::kDone;
        }
    }
    if (id == 265 || id == 268) {
        return ChangedFromBaseline(ctx, s) ? Step::kBit : Step::kNext;
    }
    ItemRecord* record = StgFindItem(ctx, s);
    if (record == nullptr) {
        return Step::kNext;
    }
    bool changed = false;
    if (IsTextType(StgDescriptorType(StgItemDescriptor(record)))) {
        changed = TextChanged(ctx, s, record);
        if (changed && IsListed(kReportedTexts, s)) {
            return Step::kBit;
        }
    } else {
        changed = ChangedFromBaseline(ctx, s);
    }
    if (!changed) {
        return Step::kNext;
    }
    return ReportChange(ctx, item, s, n, state) ? Step::kBit : Step::kNext;
}

// Whether the driver adjusted the value asked of the set item.
bool SetItemAdjusted(SettingContext* ctx, DWORD id, const void* record, BYTE* changed) {
    const DWORD asked = RecordWord(record, 1);
    switch (id) {
    case 14: {
        const LONG_PTR now = Item(ctx, SettingItem::zdmNUPType);
        return (now == 1 && asked == 3) || (now == 3 && (asked == 1 || asked == 2)) ||
               (now == 0x81 && asked == 0x82) || (now == 0x82 && asked == 0x81) ||
               (now == 0xA1 && asked == 0xA3) || (now == 0xA3 && (asked == 0xA1 || asked == 0xA2));
    }
    case 15: {
        const LONG_PTR now = Item(ctx, SettingItem::zdmDuplexType);
        return (now == 18 && asked == 17) || (now == 17 && (asked == 18 || asked == 19)) ||
               (now == 21 && asked == 20) || (now == 20 && (asked == 21 || asked == 22));
    }
    case 19:
        return ApiIsSessionCapsOffered(ctx, kApiCapsSeparationCycle) &&
               Item(ctx, SettingItem::zdmExtOutput2SeparationSheet) != 0 &&
               static_cast<LONG_PTR>(RecordWord(record, 3)) !=
                   Item(ctx, SettingItem::zdmSeparationSheetCycle);
    case 66:
        if (ChangedFromBaseline(ctx, SettingItem::zdmExtOutput2ReverseCoverOutside)) {
            if (ApiIsItemOptionUsable(ctx, 66, 0, 3)) {
                ApiSetItemBit(changed, 64);
            } else if (ApiIsItemOptionUsable(ctx, 70, 0, 3)) {
                ApiSetItemBit(changed, 65);
            }
        }
        return false;
    case 67:
        return Item(ctx, SettingItem::zdmFuncSelectChapter) != static_cast<LONG_PTR>(asked);
    case 28:
        return ApiGetVersion() >= 14 && ChangedFromBaseline(ctx, SettingItem::zdmRotationMode) &&
               (ChangedFromBaseline(ctx, SettingItem::zdmNupLayout) ||
                ChangedFromBaseline(ctx, SettingItem::zdmBookLayout));
    default:
        return false;
    }
}

void ComputeChangedBitmap(SettingContext* ctx, const StatusItemRecord& set, const void* record,
                          BYTE* changed, bool chaptersChanged) {
    std::memset(changed, 0, ApiChangedBitmapSize());
    ApiState* state = ApiGetSessionState(ctx);
    ForEachStatusItem([&](const StatusItemRecord& item) {
        if (item.id == set.id) {
            if (SetItemAdjusted(ctx, item.id, record, changed)) {
                ApiSetItemBit(changed, item.id);
            }
            if (chaptersChanged) {
                ApiSetItemBit(changed, 67);
            }
            return;
        }
        const bool variants = IsListed(kObjectVariantItems, item.id);
        for (DWORD n = 0; n < 8; ++n) {
            const DWORD base = item.relatedSettings[n];
            Step step = Step::kNext;
            for (DWORD v = 0; v < (variants ? 4u : 1u) && step == Step::kNext; ++v) {
                const DWORD s = v == 0 || base == 0 ? base : ApiObjectVariantItem(ctx, base, v - 1);
                step = ExamineSetting(ctx, item, s, n, state);
            }
            if (step == Step::kBit) {
                ApiSetItemBit(changed, item.id);
                return;
            }
            if (step == Step::kDone) {
                return;
            }
        }
    });
}

} // namespace

// --- Revision tests ----------------------------------------------------------------------

INT ApiCheckSetRevision(const StatusItemRecord*, const void* record, DWORD level, DWORD mode) {
    if (record == nullptr) {
        return 2;
    }
    if (RecordWord(record, 0) > level) {
        return mode == kApiStatusLevelOnly ? 2 : 1;
    }
    return 0;
}

INT ApiCompareRevision(const StatusItemRecord*, DWORD level, DWORD revision) {
    if (revision == 0 || revision == level) {
        return 0;
    }
    return revision < level ? 1 : 2;
}

DWORD ApiChangedBitmapSize() {
    return ApiGetVersion() < kApiSmallBitmapVersion ? kApiItemBitmapBytes / 2 : kApiItemBitmapBytes;
}

// --- Item states -------------------------------------------------------------------------

DWORD ApiRecordItemStates(SettingContext* ctx) {
    ApiState* state = ApiGetSessionState(ctx);
    if (ctx == nullptr || ctx->work == nullptr || state == nullptr ||
        state->itemStates == nullptr) {
        return 0;
    }
    const DWORD entries = std::min(ApiGetStatusItemLimit(1) * 8, state->itemStateCount);
    std::memset(state->itemStates, 0, entries * sizeof(ItemStateFlags));
    return ForEachStatusItem([&](const StatusItemRecord& item) {
        for (DWORD n = 0; n < 8 && item.relatedSettings[n] != 0; ++n) {
            ItemStateFlags* entry = StateEntry(state, item.id, n);
            const ItemNode* node = ApiFindItemNode(item.relatedSettings[n], ctx);
            if (entry == nullptr || node == nullptr) {
                continue;
            }
            if (DscIsOptionExcluded(node, 0, ctx) != 0) {
                entry->excluded = 1;
            }
            if (DscIsOptionHidden(node, 0, ctx) != 0) {
                entry->hidden = 1;
            }
        }
    });
}

DWORD ApiRefreshItemStates(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr || ctx->work->baselineBlock == nullptr) {
        return 0;
    }
    StgFreeSnapshotBlocks(ctx);
    StgSnapshotSettings(ctx);
    return ApiRecordItemStates(ctx);
}

DWORD ApiRunSettingTransacts(SettingContext* ctx, DWORD setting) {
    const DescImage* image = DscContextImage(ctx);
    if (image == nullptr || setting == 0) {
        return 0;
    }
    DWORD count = 0;
    for (DscNodeView n = DscImageFirstNode(image); n; n = n.next()) {
        if (n.itemId() == setting) {
            DscRunNodeTransacts(reinterpret_cast<const ItemNode*>(n.at), ctx);
            ++count;
        }
    }
    return count;
}

// --- Propagation -------------------------------------------------------------------------

void ApiPropagateStatusChange(SettingContext* ctx, const StatusItemRecord* item, const void* record,
                              BYTE* changed) {
    if (ctx == nullptr || ctx->work == nullptr || ctx->work->baselineBlock == nullptr ||
        item == nullptr || record == nullptr) {
        return;
    }
    const bool uiMode = Item(ctx, SettingItem::zdmUIModeChange) == 1;
    if (uiMode) {
        StgSetItem(ctx, SettingItem::zdmUIModeChange, 0);
    }
    ChapterCopy chapters;
    const LONG_PTR num = std::max<LONG_PTR>(0, Item(ctx, SettingItem::wdmChapterNum));
    if (TakeChapterCopy(ctx, static_cast<DWORD>(std::min<LONG_PTR>(num, 0xFFFF)) + 1, &chapters)) {
        if (item->guardSetting != 0) {
            ApiRunSettingTransacts(ctx, item->guardSetting);
        }
        RunItemRules(ctx, item->id, record);
        CfgWriteItem(ctx->printer, ctx, StgFindItem(ctx, SettingItem::zdmPrnMethod),
                     CfgGetDriverIniPath(ctx));

        const bool customBefore = Item(ctx, SettingItem::dmPaperSize) == kApiCustomPaper;
        const LONG_PTR width = customBefore ? Item(ctx, SettingItem::dmPaperWidth) : 0;
        const LONG_PTR length = customBefore ? Item(ctx, SettingItem::dmPaperLength) : 0;
        StgRefreshDerivedSettings(StgGetSettingsBlock(ctx), ctx, 3);
        if (item->id == 7 && RecordWord(record, 1) == kApiCustomPaper) {
            SetCustomPaperOfRecord(ctx, record);
        } else if (customBefore && Item(ctx, SettingItem::dmPaperSize) == kApiCustomPaper) {
            StgSetItem(ctx, SettingItem::dmPaperWidth, width);
            StgSetItem(ctx, SettingItem::dmPaperLength, length);
            if (DEVMODEW* dm = ApiPublicDevmode(ctx)) {
                dm->dmFields = (dm->dmFields | DM_PAPERLENGTH | DM_PAPERWIDTH) & ~DM_PAPERSIZE;
            }
        }
        if (ApiGetVersion() < kApiSmallBitmapVersion && item->id == 35) {
            StgSetItem(ctx, SettingItem::zdmUseUserMacro, 1);
        }
        ApiRemergeDevmode(ctx, nullptr, 0);
        StgNotifySettingsLoaded(ctx);
        const bool chaptersChanged = ChaptersDiffer(ctx, chapters);
        if (changed != nullptr) {
            ComputeChangedBitmap(ctx, *item, record, changed, chaptersChanged);
        }
        // The chapter list is stored whether or not the caller asked for
        // the bitmap.
        if (item->id == 67 || chaptersChanged) {
            ApiWriteArea3Items(ctx);
        }
        FreeChapterCopy(&chapters);
    }
    if (uiMode) {
        StgSetItem(ctx, SettingItem::zdmUIModeChange, 1);
    }
}

// --- The cores ---------------------------------------------------------------------------

namespace {

// The enabled status item a core call names; null, with the session's
// error set, for an item the table lacks or has switched off.
const StatusItemRecord* EnabledStatusItem(DWORD handle, DWORD id) {
    const StatusItemRecord* item = ApiFindStatusItem(id);
    if (item == nullptr) {
        SetError(handle, kStatusErrInternal);
        return nullptr;
    }
    if (item->enabled == 0) {
        SetError(handle, kStatusErrUnavailable);
        return nullptr;
    }
    return item;
}

} // namespace

INT ApiSetStatusCore(DWORD handle, DWORD id, void* record, BYTE* changed, DWORD mode) {
    ApiSession* session = ApiFindSession(handle);
    if (session == nullptr) {
        return -1;
    }
    SettingContext* ctx = session->ctx;
    const StatusItemRecord* item = EnabledStatusItem(handle, id);
    if (item == nullptr) {
        return -1;
    }
    if (record == nullptr) {
        SetError(handle, kStatusErrNullRecord);
        return -1;
    }
    if (item->setter == nullptr) {
        SetError(handle, kStatusErrInternal);
        return -1;
    }
    PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
    std::optional<ApiSessionPrinter> printer;
    printer.emplace(ctx, &full);
    if (!printer->open()) {
        printer.reset();
        printer.emplace(ctx);
    }
    if (!printer->open()) {
        SetError(handle, kStatusErrInternal);
        return -1;
    }
    const INT revision = ApiCheckSetRevision(item, record, item->level, mode);
    if (revision == 2) {
        return static_cast<INT>(item->level);
    }

    // The rollback snapshot.
    void* devmodeCopy = ApiSnapshotDevmode(ctx);
    void* area3Copy = ApiSnapshotArea3(ctx);
    ChapterCopy chapterCopy;
    INT answer = -1;
    if (TakeChapterCopy(ctx, 0xFFFFFFFFu, &chapterCopy)) {
        const BOOL marginRisk = ApiMarginShiftAtRisk(ctx, id);
        CfgLoadStoredItemClasses(ctx->printer, 1, ctx);
        ApiRefreshItemStates(ctx);
        if (const DWORD code = GuardCode(ctx, *item, record); code != 0) {
            SetError(handle, code);
        } else {
            const DWORD saved = LastError(session);
            SetError(handle, kStatusErrRefused);
            if (item->setter(ctx, id, record, changed, mode) == 1) {
                PutBackError(session, saved);
                ApiPropagateStatusChange(ctx, item, record, changed);
                if (changed != nullptr && ApiAskSessionCaps(ctx, kCapsShiftMarginY, nullptr) == 0) {
                    changed[(18 - 1) / 8] &= static_cast<BYTE>(~(0x80u >> ((18 - 1) % 8)));
                }
                if (item->verifier == nullptr ||
                    item->verifier(ctx, id, record, changed, mode) == 1) {
                    if (marginRisk) {
                        ApiClearMarginShiftIfOff(ctx);
                    }
                    answer = revision == 1 ? static_cast<INT>(item->level) : 0;
                    if (id != 50 && id != 56) {
                        StgSetItemOption(ctx, SettingItem::zdmPresetNo, kNoPreset);
                    }
                } else {
                    SetError(handle, kStatusErrRefused);
                }
            }
        }
    }
    const BOOL failed = answer == -1 ? TRUE : FALSE;
    ApiRestoreDevmode(ctx, devmodeCopy, failed);
    ApiRestoreArea3(ctx, area3Copy, failed);
    if (failed) {
        if (changed != nullptr) {
            std::memset(changed, 0, ApiChangedBitmapSize());
        }
        RestoreChapterCopy(ctx, chapterCopy);
        ApiWriteArea3Items(ctx);
    }
    FreeChapterCopy(&chapterCopy);
    return answer;
}

INT ApiSetStatus(DWORD handle, DWORD item, void* record, BYTE* changed, DWORD mode) {
    if (handle == 0 || ApiFindSession(handle) == nullptr) {
        return -1;
    }
    if (!ApiIsItemAvailable(kApiStatusItems, item)) {
        SetError(handle, kStatusErrUnavailable);
        return -1;
    }
    return ApiSetStatusCore(handle, item, record, changed, mode);
}

INT ApiGetStatusCore(DWORD handle, DWORD id, void* record, DWORD revision) {
    ApiSession* session = ApiFindSession(handle);
    if (session == nullptr) {
        return -1;
    }
    const StatusItemRecord* item = EnabledStatusItem(handle, id);
    if (item == nullptr) {
        return -1;
    }
    if (item->getter == nullptr) {
        return -1;
    }
    const ApiSessionPrinter printer(session->ctx);
    if (!printer.open()) {
        SetError(handle, kStatusErrInternal);
        return -1;
    }
    const DWORD saved = LastError(session);
    SetError(handle, kStatusErrInternal);
    const INT compare = ApiCompareRevision(item, item->level, revision);
    if (compare == 2) {
        SetError(handle, kStatusErrRevision);
        return -1;
    }
    const INT answer = item->getter(session->ctx, id, record, revision);
    if (record != nullptr) {
        const DWORD written = compare == 1 ? revision : item->level;
        std::memcpy(record, &written, sizeof written);
    }
    if (answer != -1) {
        PutBackError(session, saved);
    }
    return answer;
}

INT ApiGetStatus(DWORD handle, DWORD item, void* record, DWORD revision) {
    if (handle == 0 || ApiFindSession(handle) == nullptr) {
        return -1;
    }
    if (!ApiIsItemAvailable(kApiStatusItems, item)) {
        SetError(handle, kStatusErrUnavailable);
        return -1;
    }
    return ApiGetStatusCore(handle, item, record, revision);
}
