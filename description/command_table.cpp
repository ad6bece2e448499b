// The allowed values of the command table's items: condition chains, the
// administrator locks (settings/lock_table.h), the N-up kind lock and the
// trial setting.
#include "description/command_table.h"

#include "description/cond_paper_resolution.h"
#include "description/paper_geometry.h"
#include "description/rule_evaluator.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/library_memory.h"
#include "settings/lock_table.h"
#include "settings/option_gates.h"
#include "settings/predicates_lock.h"
#include "settings/public_devmode.h"
#include "settings/settings_block.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr DWORD kFieldPrintQuality = 0x400;
constexpr std::size_t kTrialNotes = 20;

using enum SettingItem;

// A term's item (from the description: a number no item has reads 0)
// holds the value.
bool Holds(SettingContext* ctx, std::optional<SettingItem> item, INT value) {
    const auto stored = static_cast<ULONGLONG>(item ? StgGetItem(ctx, *item) : 0);
    return stored == static_cast<ULONGLONG>(static_cast<DWORD>(value));
}

BOOL TestChain(SettingContext* ctx, const ConditionRecord* chain, bool mapped) {
    BOOL result = TRUE;
    const ConditionRecord* r = chain;
    while (r != nullptr) {
        std::optional<SettingItem> item = SettingItemFromNumber(r->item);
        if (mapped) {
            item = item ? DscMapGateItem(*item) : std::nullopt;
            if (!item) {
                r = r->next;
                continue;
            }
        }
        if (Holds(ctx, item, r->value)) {
            result = TRUE;
            if ((r->flags & kConditionAndNext) != 0) {
                r = r->next;
                continue;
            }
            // The group holds: on to the record after the one that ends it.
            const ConditionRecord* p = r;
            while (p != nullptr && (p->flags == 0 || (p->flags & kConditionAndNext) != 0)) {
                p = p->next;
            }
            if (p == nullptr) {
                return TRUE;
            }
            r = p->next;
        } else {
            result = FALSE;
            // This alternative fails: the next alternative of the group, if any.
            const ConditionRecord* p = r;
            while (p != nullptr && (p->flags & kConditionAndNext) != 0) {
                p = p->next;
            }
            if (p == nullptr || p->flags != 0) {
                return FALSE;
            }
            r = p->next;
        }
    }
    return result;
}

// The trial setting: sets the value and what goes with it, brings the
// derived settings in line and tells whether every noted item kept its
// value.  The device mode is restored afterwards.
BOOL TrialSetting(SettingContext* ctx, const CommandRecord* record,
                  const CommandValueRecord* value) {
    if (ctx->settings == nullptr) {
        return FALSE;
    }
    std::array<BYTE, StgDevmodeSize> saved{};
    std::memcpy(saved.data(), ctx->settings->bytes, StgDevmodeSize);
    struct Note {
        SettingItem item;
        LONG_PTR value;
    };
    std::array<Note, kTrialNotes> notes{};
    std::size_t noted = 0;
    // The description's item numbers: one that no item has sets nothing.
    auto set = [&](DWORD id, LONG_PTR v) {
        const std::optional<SettingItem> item = SettingItemFromNumber(id);
        if (!item) {
            return;
        }
        StgSetItem(ctx, *item, v);
        if (noted < notes.size()) {
            notes[noted++] = {*item, StgGetItem(ctx, *item)};
        }
    };
    const auto item = static_cast<DWORD>(record->item);
    if ((value->flags & kCommandValueOff) == 0 && item != 0 &&
        item <= ItemId(SettingItem::ZPD_zdmBidiFunc)) {
        set(item, static_cast<LONG_PTR>(static_cast<DWORD>(value->value)));
    }
    for (const ConditionRecord* d = record->dependents; d != nullptr; d = d->next) {
        set(d->item, d->value);
    }
    for (const ConditionRecord* d = value->dependents; d != nullptr; d = d->next) {
        set(d->item, d->value);
    }
    DscResyncAfterChange(ctx);
    BOOL kept = TRUE;
    for (std::size_t n = noted; n-- > 0;) {
        if (StgGetItem(ctx, notes[n].item) != notes[n].value) {
            kept = FALSE;
            break;
        }
    }
    std::memcpy(ctx->settings->bytes, saved.data(), StgDevmodeSize);
    return kept;
}

// The N-up kind lock: while it is on (and any lock is), the N-up type
// allows no 0 and, unless every kind is locked, only layouts of the locked
// kind.
BOOL PassesNupLock(SettingContext* ctx, const CommandRecord* record,
                   const CommandValueRecord* value) {
    if (!StgHasAnyLock(ctx) || record->item != ItemId(SettingItem::zdmNUPType) ||
        !StgIsNupKindLocked(ctx)) {
        return TRUE;
    }
    if (static_cast<DWORD>(value->value) == 0) {
        return FALSE;
    }
    if (StgIsNupKindAllLocked(ctx) || value->dependents == nullptr) {
        return TRUE;
    }
    return StgGetItem(ctx, SettingItem::wdmLock003Info) == value->dependents->value ? TRUE : FALSE;
}

} // namespace

void DscSyncInstalledOptionCopies(SettingContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr) {
        return;
    }
    for (const GateRange& range : kGateRanges) {
        for (int step = 0; step < ItemRunLength(range.installed); ++step) {
            const std::optional<SettingItem> item = SettingItemAt(range.installed, step);
            ItemRecord* installed = item ? StgFindItem(ctx, *item) : nullptr;
            if (installed != nullptr) {
                StgWriteInstalledOptionCopy(ctx, StgRecordItem(installed),
                                            StgReadRaw(ctx, installed));
            }
        }
    }
}

BOOL DscTestConditionChain(SettingContext* ctx, const ConditionRecord* chain) {
    return TestChain(ctx, chain, false);
}

BOOL DscTestMappedConditionChain(SettingContext* ctx, const ConditionRecord* chain) {
    return TestChain(ctx, chain, true);
}

const CommandRecord* DscFindConditionalEntry(SettingContext* ctx, DWORD item, ULONGLONG mask) {
    const CommandTable* table = StgGetAvailabilityTable();
    for (DWORD n = 0; n < table->count; ++n) {
        const CommandRecord& record = table->records[n];
        if (record.item == 0 || record.item != item) {
            continue;
        }
        if ((record.accessMask & mask) == 0) {
            return nullptr;
        }
        if ((mask & kCommandAccessGate) != 0 && record.gate != nullptr &&
            !DscTestMappedConditionChain(ctx, record.gate)) {
            return nullptr;
        }
        return &record;
    }
    return nullptr;
}

BOOL DscIsValueEntryAllowed(SettingContext* ctx, const CommandRecord* record,
                            const CommandValueRecord* value) {
    if (ctx == nullptr || record == nullptr || value == nullptr) {
        return FALSE;
    }
    const BOOL allowed = (record->flags & kCommandTrialSetting) != 0
                             ? TrialSetting(ctx, record, value)
                             : DscTestConditionChain(ctx, value->condition);
    return allowed && PassesNupLock(ctx, record, value) ? TRUE : FALSE;
}

INT DscQueryAllowedValues(SettingContext* ctx, DWORD item, DWORD capacity, INT* values,
                          DWORD* count, BOOL skipOff) {
    if (count != nullptr) {
        *count = 0;
    }
    const CommandRecord* record =
        ctx != nullptr ? DscFindConditionalEntry(ctx, item, kCommandAccessQuery) : nullptr;
    if (record == nullptr || record->values == nullptr || record->values->count == 0) {
        return 0;
    }
    const CommandValueTable& table = *record->values;
    auto* scratch = static_cast<INT*>(DscAllocZeroed(table.count * sizeof(INT)));
    if (scratch == nullptr) {
        return -1;
    }
    DWORD found = 0;
    bool locked = false;
    for (const LockRow& lock : StgLockRows()) {
        if (!lock.queried || ItemId(*lock.queried) != item || StgGetItem(ctx, lock.lockItem) == 0) {
            continue;
        }
        const auto saved = static_cast<DWORD>(StgGetItem(ctx, lock.keptIn));
        for (ULONGLONG n = 0; n < table.count; ++n) {
            if (static_cast<DWORD>(table.values[n].value) == saved) {
                scratch[found++] = static_cast<INT>(saved);
                locked = true;
                break;
            }
        }
        if (locked) {
            break;
        }
    }
    if (!locked) {
        for (ULONGLONG n = 0; n < table.count; ++n) {
            const CommandValueRecord& v = table.values[n];
            if (skipOff && (v.flags & kCommandValueOff) != 0) {
                continue;
            }
            if (!DscIsValueEntryAllowed(ctx, record, &v)) {
                continue;
            }
            // A value two keywords name (OUTBIN's AUTO and MANUAL) is listed once.
            const auto value = static_cast<INT>(static_cast<DWORD>(v.value));
            if (std::find(scratch, scratch + found, value) == scratch + found) {
                scratch[found++] = value;
            }
        }
    }
    INT result = 0;
    if (found != 0) {
        if (count != nullptr) {
            *count = found;
        }
        if (values != nullptr && capacity >= found) {
            std::memcpy(values, scratch, found * sizeof(INT));
        } else {
            result = 1;
        }
    }
    DscFreeMemory(scratch);
    return result;
}

INT DscListAllowedValues(SettingContext* ctx, DWORD item, DWORD capacity, INT* values,
                         DWORD* count) {
    return DscQueryAllowedValues(ctx, item, capacity, values, count, FALSE);
}

BOOL DscHasAllowedValues(SettingContext* ctx, DWORD item) {
    DWORD count = 0;
    return DscQueryAllowedValues(ctx, item, 0, nullptr, &count, TRUE) == 1 ? TRUE : FALSE;
}

INT DscResyncAfterChange(SettingContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr) {
        return 0;
    }
    const DWORD forced = DscGetResolutionOverLimit(ctx, kDscResolutionFromQuality);
    if (forced != 0) {
        StgSetItem(ctx, SettingItem::dmPrintQuality, static_cast<LONG_PTR>(forced));
    }
    StgChangePublicFields(ctx, kFieldPrintQuality, 0);
    StgSyncResolutionFromQuality(ctx->settings, ctx);
    StgComputeSourceGeometry(static_cast<DWORD>(StgGetItem(ctx, SettingItem::dmPaperSize)),
                             SettingItem::dmPaperSize, ctx, ctx->settings);
    StgComputeOutputGeometry(static_cast<DWORD>(StgGetItem(ctx, SettingItem::zdmOutPaperSize)),
                             SettingItem::zdmOutPaperSize, ctx, ctx->settings);
    DscRunAllItemTransacts(ctx);
    return 0;
}
