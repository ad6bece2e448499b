// Finding item records by id and by symbol number.
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"
#include "settings/item_table.h"

#include <algorithm>
#include <atomic>

namespace {

// Number of records in the leading dense run of an item array (the index of
// the first record that does not follow its predecessor); process state,
// found at the first lookup of an id above 10000.
std::atomic<DWORD> gLeadingRun{0};

DWORD LeadingRun(const TableHeader<ItemRecord>& items) {
    DWORD run = gLeadingRun.load(std::memory_order_relaxed);
    if (run != 0) {
        return run;
    }
    run = items.count;
    for (DWORD i = 1; i < items.count; ++i) {
        if (items.first[i].id != items.first[i - 1].id + 1) {
            run = i;
            break;
        }
    }
    gLeadingRun.store(run, std::memory_order_relaxed);
    return run;
}

ItemRecord* SearchSorted(const TableHeader<ItemRecord>& items, DWORD id) {
    DWORD low = 0;
    DWORD high = items.count;
    while (low < high) {
        const DWORD mid = low + (high - low) / 2;
        if (items.first[mid].id < id) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    if (low < items.count && items.first[low].id == id) {
        return &items.first[low];
    }
    return nullptr;
}

} // namespace

ItemRecord* StgFindItem(SettingContext* ctx, SettingItem item) {
    return StgFindItemOfId(ctx, ItemId(item));
}

ItemRecord* StgFindItemOfId(SettingContext* ctx, DWORD id) {
    if (ctx == nullptr || ctx->items.first == nullptr || ctx->items.count == 0 || id == 0) {
        return nullptr;
    }
    const TableHeader<ItemRecord>& items = ctx->items;
    // The table is two dense runs: ids up to 10000 are their own position,
    // ids above follow the first run.  The record found there must carry the
    // id asked for, so ids in the gap (1555 to 10000) never alias an item of
    // the second run.
    const DWORD position = id <= 10000 ? id : id - 10000 + LeadingRun(items);
    if (position >= 1 && position <= items.count && items.first[position - 1].id == id) {
        return &items.first[position - 1];
    }
    return SearchSorted(items, id);
}

ItemRecord* StgFindItemBySymbol(SettingContext* ctx, std::optional<Symbol> symbol) {
    if (ctx == nullptr || ctx->items.first == nullptr || !symbol) {
        return nullptr;
    }
    for (DWORD i = 0; i < ctx->items.count; ++i) {
        if (SymbolOf(ctx->items.first[i]) == symbol) {
            return &ctx->items.first[i];
        }
    }
    // A symbol that is not an item's own may still name one (for example
    // several tray media names name the same item).
    const WORD id = StgItemIdOfSymbol(SymbolNumber(*symbol));
    return id != 0 ? StgFindItemOfId(ctx, id) : nullptr;
}

const WCHAR* StgGetItemName(SettingContext* ctx, SettingItem item) {
    return StgGetItemNameOfId(ctx, ItemId(item));
}

const WCHAR* StgGetItemNameOfId(SettingContext* ctx, DWORD id) {
    const ItemRecord* record = StgFindItemOfId(ctx, id);
    if (record == nullptr || record->side == nullptr) {
        return nullptr;
    }
    return record->side->name;
}

WORD StgItemIdOfSymbol(WORD symbol) {
    DWORD low = 0;
    DWORD high = kItemSymbolBindingCount;
    while (low < high) {
        const DWORD mid = low + (high - low) / 2;
        if (kItemSymbolBindings[mid].symbol < symbol) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    if (low < kItemSymbolBindingCount && kItemSymbolBindings[low].symbol == symbol) {
        return kItemSymbolBindings[low].item;
    }
    return 0;
}

const ItemRecordStatic* StgFindItemRow(DWORD id) {
    const ItemRecordStatic* end = kItemTable + kItemCount;
    const ItemRecordStatic* row = std::lower_bound(
        kItemTable, end, id, [](const ItemRecordStatic& r, DWORD v) { return r.id < v; });
    return row != end && row->id == id ? row : nullptr;
}

void StgInitItemRecord(const ItemRecordStatic& source, ItemRecord* record, ItemSideBlock* side) {
    record->id = source.id;
    record->symbolId = source.symbolId;
    record->descriptor = source.descriptor;
    record->offset = source.offset;
    record->persistence = source.persistence;
    record->iniSection = source.iniSection;
    record->iniKey = source.iniKey;
    record->jobCommandKind = source.jobCommandKind;
    record->flags = source.flags & 0x3FC;
    record->side = side;
    record->notifyMask = 0;
    if (side != nullptr) {
        side->valueMap = source.valueMap;
        side->name = source.name;
    }
}
