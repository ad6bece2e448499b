// A settings context over the built-in item table with stamped blocks, for
// the item tests.
#pragma once

#include "settings/item_access.h"
#include "settings/item_table.h"
#include "tests/support/setting_items.h"

#include <cstring>
#include <memory>
#include <vector>

struct ItemFixture {
    SettingContext ctx{};
    WorkArea work{};
    SettingsBlock block{};
    SettingsBlock baseline{};
    SettingsBlock lockDefault{};
    SettingsBlock history[kHistoryLevels]{};
    std::vector<ItemRecord> records;
    std::vector<ItemSideBlock> sides;

    ItemFixture() : records(kItemCount), sides(kItemCount) {
        for (DWORD i = 0; i < kItemCount; ++i) {
            StgInitItemRecord(kItemTable[i], &records[i], &sides[i]);
        }
        ctx.items = {kItemCount, records.data()};
        ctx.settings = &block;
        ctx.work = &work;
        work.baselineBlock = &baseline;
        work.lockDefaultBlock = &lockDefault;
        for (DWORD i = 0; i < kHistoryLevels; ++i) {
            work.historyBlocks[i] = &history[i];
        }
        for (SettingsBlock* b : {&block, &baseline, &lockDefault}) {
            Stamp(b);
        }
    }

    static void Stamp(SettingsBlock* b) {
        StgWriteU16(b->bytes + kArea1OffsetWord, kArea1Start);
        StgWriteU16(b->bytes + kArea2OffsetWord, kArea2Start);
        StgWriteU16(b->bytes + kArea3OffsetWord, kArea3Start);
    }

    ItemRecord* Item(SettingItem item) { return StgFindItem(&ctx, item); }

    // Absolute block offset of an item's value in a stamped block.
    static DWORD BlockOffset(const ItemRecord* r) {
        static constexpr DWORD kStarts[4] = {0, kArea1Start, kArea2Start, kArea3Start};
        return kStarts[StgDescriptorArea(StgItemDescriptor(r))] + static_cast<DWORD>(r->offset);
    }
};

inline std::unique_ptr<ItemFixture> MakeItemFixture() {
    return std::make_unique<ItemFixture>();
}
