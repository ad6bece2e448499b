// Raw values by type code, the write side effects, the reference copies,
// the reference-item handles and the area-offset checks.
#include "item_fixture.h"
#include "settings/library_memory.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace item_access_test {

namespace {

// One item of each type code the table uses, read and written on one block.
TEST(ItemAccess, ReadWriteByTypeCode) {
    auto f = MakeItemFixture();
    struct Case {
        SettingItem id;
        LONG_PTR write;
        std::vector<BYTE> stored; // bytes at the item's offset after the write
        LONG_PTR read;
    } cases[] = {
        {SettingItem::zdmPresetNo, -1, {0xFF}, -1},             // int8 zdmPresetNo
        {SettingItem::zdmPresetNo, 0x17F, {0x7F}, 0x7F},        // only the low 8 bits
        {SettingItem::dmOrientation, 0xFFFF, {0xFF, 0xFF}, -1}, // int16 sign-extended
        {SettingItem::dmOrientation, -32768, {0x00, 0x80}, -32768},
        {SettingItem::dmSpecVersion, 0xFFFF, {0xFF, 0xFF}, 65535}, // uint16 zero-extended
        {SettingItem::dmSpecVersion, 0x12345, {0x45, 0x23}, 0x2345},
        {SettingItem::zdmMachineID, 0x1FE, {0xFE}, 0xFE},                        // uint8
        {SettingItem::dmFields, -1, {0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFF},       // uint32 (code 6)
        {SettingItem::zdmTotalCounter, 0x80000001, {1, 0, 0, 0x80}, 0x80000001}, // code 3
        {SettingItem::zdmScaleCentering, 5, {0x01}, 1},              // bit 0 of a 1-byte field
        {SettingItem::zdmFuncSelectScale, 1, {0x01, 0, 0, 0}, 1},    // code 16
        {SettingItem::zdmFuncSelectReserve1, 1, {0, 0, 0, 0x80}, 1}, // code 47: bit 7 of offset + 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ItemRecord* r = f->Item(c.id);
        ASSERT_NE(r, nullptr);
        BYTE* p = f->block.bytes + ItemFixture::BlockOffset(r);
        std::memset(p, 0, c.stored.size());
        StgWriteRaw(&f->ctx, r, c.write);
        EXPECT_EQ(std::vector<BYTE>(p, p + c.stored.size()), c.stored);
        EXPECT_EQ(StgReadRaw(&f->ctx, r), c.read);
        EXPECT_EQ(StgItemStorage(&f->ctx, r), p);
    }
}

// A single-bit write touches only its bit, for every bit position of a
// 32-bit field (items 55 to 86 at device-mode offset 436).
TEST(ItemAccess, BitWritesTouchOnlyTheirBit) {
    auto f = MakeItemFixture();
    BYTE* field = f->block.bytes + 436;
    constexpr SettingItemRun kBits{SettingItem::zdmFuncSelectScale,
                                   SettingItem::zdmFuncSelectReserve1};
    for (DWORD bit = 0; bit < 32; ++bit) {
        for (DWORD start : {0x00000000u, 0xFFFFFFFFu, 0xA5A5A5A5u}) {
            StgWriteU32(field, start);
            ItemRecord* r = f->Item(*SettingItemAt(kBits, static_cast<int>(bit)));
            StgWriteRaw(&f->ctx, r, 1);
            EXPECT_EQ(StgReadU32(field), start | (1u << bit)) << bit;
            EXPECT_EQ(StgReadRaw(&f->ctx, r), 1);
            StgWriteRaw(&f->ctx, r, 0);
            EXPECT_EQ(StgReadU32(field), start & ~(1u << bit)) << bit;
            EXPECT_EQ(StgReadRaw(&f->ctx, r), 0);
        }
    }
    // Code 42 (item 10392 of the lock field at area-2 offset 336 is bit 6;
    // item 10412 is bit 26 = code 42: bit 2 of offset + 3).
    BYTE* locks = f->block.bytes + kArea2Start + 336;
    StgWriteU32(locks, 0);
    StgSetItem(&f->ctx, SettingItem::zdmLockInfo26, 1);
    EXPECT_EQ(StgReadU32(locks), 1u << 26);
    EXPECT_EQ(locks[3], 0x04);
}

TEST(ItemAccess, TextAndBlockWrites) {
    auto f = MakeItemFixture();
    ItemRecord* ansi = f->Item(SettingItem::zdmUserID); // zdmUserID, 9 bytes
    BYTE* p = f->block.bytes + ItemFixture::BlockOffset(ansi);
    std::memset(p, 'x', 9);
    StgWriteRaw(&f->ctx, ansi, 0);
    EXPECT_EQ(std::vector<BYTE>(p, p + 9), std::vector<BYTE>(9, 0));
    EXPECT_EQ(p[9], 0); // the next item untouched (zero here as well)
    const char source[9] = "ABCDEFGH";
    StgWriteRaw(&f->ctx, ansi, reinterpret_cast<LONG_PTR>(source));
    EXPECT_EQ(std::memcmp(p, source, 9), 0);
    EXPECT_EQ(StgReadRaw(&f->ctx, ansi), reinterpret_cast<LONG_PTR>(p));
}

TEST(ItemAccess, WriteSideEffects) {
    auto f = MakeItemFixture();
    ItemRecord* scaleH = f->Item(SettingItem::zdmScaleH);
    ItemRecord* scaleV = f->Item(SettingItem::zdmScaleV);
    struct Case {
        LONG_PTR scaleType;
        LONG_PTR expectedV;
        DWORD64 markV;
    } cases[] = {{1, 150, 1}, {2, 0, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scaleType);
        StgWriteBaselineRaw(&f->ctx, scaleV, 0);
        StgSetItem(&f->ctx, SettingItem::zdmScaleType, c.scaleType);
        StgWriteRaw(&f->ctx, scaleV, 0);
        for (auto& r : f->records) {
            r.flags &= ~kItemChangeMark;
        }
        f->work.settingsDirty = 0;
        StgWriteRaw(&f->ctx, scaleH, 150);
        EXPECT_EQ(StgReadRaw(&f->ctx, scaleH), 150);
        EXPECT_EQ(scaleH->flags & kItemChangeMark, 1u);
        EXPECT_EQ(StgReadRaw(&f->ctx, scaleV), c.expectedV);
        EXPECT_EQ(scaleV->flags & kItemChangeMark, c.markV);
        EXPECT_EQ(f->work.settingsDirty, 1);
    }
    // The group marks stay beside the change mark.
    EXPECT_EQ(scaleH->flags, kItemGroupPreset | 1);
    // Change classes of the item's notify mask (bits 0x11F0000 only).
    ItemRecord* copies = f->Item(SettingItem::dmCopies);
    copies->notifyMask = 0x80030000 | 0x1000000 | 0x4;
    f->work.pendingChanges = 0x5;
    StgWriteRaw(&f->ctx, copies, 3);
    EXPECT_EQ(f->work.pendingChanges, 0x1030005u);
    // The baseline write has no side effect.
    f->work.settingsDirty = 0;
    copies->flags = 0;
    f->work.pendingChanges = 0;
    StgWriteBaselineRaw(&f->ctx, copies, 9);
    EXPECT_EQ(StgReadBaselineRaw(&f->ctx, copies), 9);
    EXPECT_EQ(StgReadRaw(&f->ctx, copies), 3);
    EXPECT_EQ(f->work.settingsDirty, 0);
    EXPECT_EQ(copies->flags, 0u);
    EXPECT_EQ(f->work.pendingChanges, 0u);
}

TEST(ItemAccess, ReferenceCopies) {
    auto f = MakeItemFixture();
    StgSetItem(&f->ctx, SettingItem::dmCopies, 2);
    StgSetBaselineItem(&f->ctx, SettingItem::dmCopies, 4);
    StgWriteU16(f->lockDefault.bytes + 86, 6);
    ItemRecord* r = nullptr;
    EXPECT_EQ(StgGetItem(&f->ctx, SettingItem::dmCopies), 2);
    EXPECT_EQ(StgGetBaselineItem(&f->ctx, SettingItem::dmCopies, &r), 4);
    EXPECT_EQ(r, f->Item(SettingItem::dmCopies));
    EXPECT_EQ(StgGetLockDefaultItem(&f->ctx, SettingItem::dmCopies), 6);
    EXPECT_EQ(StgItemLockDefaultStorage(&f->ctx, r), f->lockDefault.bytes + 86);
    f->work.lockDefaultBlock = nullptr;
    EXPECT_EQ(StgGetLockDefaultItem(&f->ctx, SettingItem::dmCopies), 0);
    EXPECT_EQ(StgItemLockDefaultStorage(&f->ctx, r), nullptr);
}

// Area offsets come from the block itself; offsets that would put a value
// outside the 10,076 bytes give no address.
TEST(ItemAccess, AreaOffsetsAreChecked) {
    auto f = MakeItemFixture();
    ItemRecord* last = f->Item(SettingItem::ZPD_IDC_HIDDEN_FUNC); // area 3, offset 3574, 2 bytes
    ItemRecord* media =
        f->Item(SettingItem::wdmCustomMedia16Name); // area 2, offset 4943, 257 bytes
    struct Case {
        WORD area2, area3;
        bool lastOk, mediaOk;
    } cases[] = {
        {1236, 6500, true, true},  {1236, 6501, false, true},      {4876, 6500, true, true},
        {4877, 6500, true, false}, {0xFFFF, 0xFFFF, false, false}, {0, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area3);
        StgWriteU16(f->block.bytes + kArea2OffsetWord, c.area2);
        StgWriteU16(f->block.bytes + kArea3OffsetWord, c.area3);
        EXPECT_EQ(StgItemStorage(&f->ctx, last) != nullptr, c.lastOk);
        EXPECT_EQ(StgItemStorage(&f->ctx, media) != nullptr, c.mediaOk);
        f->work.settingsDirty = 0;
        StgWriteRaw(&f->ctx, last, 1);
        EXPECT_EQ(f->work.settingsDirty, c.lastOk ? 1 : 0);
        EXPECT_EQ(StgReadRaw(&f->ctx, last), c.lastOk ? 1 : 0);
        EXPECT_EQ(StgGetItemText(&f->ctx, media, f->work.textBuffer) != nullptr, c.mediaOk);
    }
    // No storage area, no block.
    ItemRecord none = *f->Item(SettingItem::dmCopies);
    none.descriptor = StgMakeDescriptor(0, 2, 2);
    EXPECT_EQ(StgItemStorage(&f->ctx, &none), nullptr);
    EXPECT_EQ(StgReadRaw(&f->ctx, &none), 0);
    f->ctx.settings = nullptr;
    EXPECT_EQ(StgGetItem(&f->ctx, SettingItem::dmCopies), 0);
    StgSetItem(&f->ctx, SettingItem::dmCopies, 1);
    EXPECT_EQ(StgGetSettingsBlock(&f->ctx), nullptr);
}

// The three reference items keep 32-bit slots but give back the full
// reference of their heap block.
TEST(ItemAccess, ReferenceItemsUseHandles) {
    auto f = MakeItemFixture();
    for (SettingItem item : {kFontTableItem, kDeviceFontItem, kOptionFontItem}) {
        const DWORD id = ItemId(item);
        SCOPED_TRACE(id);
        void* block = StgAllocZeroed(4 * 68);
        StgSetItem(&f->ctx, item, reinterpret_cast<LONG_PTR>(block));
        EXPECT_EQ(StgGetItem(&f->ctx, item), reinterpret_cast<LONG_PTR>(block));
        ItemRecord* r = f->Item(item);
        const DWORD slot = StgReadU32(StgItemStorage(&f->ctx, r));
        EXPECT_NE(slot, 0u);
        EXPECT_EQ(StgResolveItemBlock(&f->ctx, slot), block);
        // The same block keeps its handle; the baseline copy resolves too.
        StgSetBaselineItem(&f->ctx, item, reinterpret_cast<LONG_PTR>(block));
        EXPECT_EQ(StgReadU32(StgItemBaselineStorage(&f->ctx, r)), slot);
        EXPECT_EQ(StgGetBaselineItem(&f->ctx, item), reinterpret_cast<LONG_PTR>(block));
        StgFreeItemBlock(&f->ctx, block);
        EXPECT_EQ(StgGetItem(&f->ctx, item), 0); // a freed block is never handed out
        StgSetItem(&f->ctx, item, 0);
        EXPECT_EQ(StgReadU32(StgItemStorage(&f->ctx, r)), 0u);
    }
    // A slot value that is no handle of this context resolves to nothing.
    StgWriteU32(f->block.bytes + kArea2Start + 16, 0xDEADBEEF);
    EXPECT_EQ(StgGetItem(&f->ctx, kFontTableItem), 0);
    // Other 32-bit items keep their numbers.
    StgSetItem(&f->ctx, SettingItem::zdmInstOptionFont, 0xDEADBEEF);
    EXPECT_EQ(StgGetItem(&f->ctx, SettingItem::zdmInstOptionFont), 0xDEADBEEF);
}

// A list reloaded over an older one leaves the older block to the handle
// table, which frees it when it reclaims the entry (ASan sees a leak or a
// double free otherwise); the release frees what the table still holds.
TEST(ItemAccess, HandleTableReclaimsUnusedEntriesAndTheirBlocks) {
    auto f = MakeItemFixture();
    void* kept = nullptr;
    for (int i = 0; i < 200; ++i) {
        void* block = StgAllocZeroed(8);
        StgSetItem(&f->ctx, kFontTableItem, reinterpret_cast<LONG_PTR>(block));
        ASSERT_EQ(StgGetItem(&f->ctx, kFontTableItem), reinterpret_cast<LONG_PTR>(block)) << i;
        if (i == 0) {
            kept = block;
            f->work.keptFontSubstTable = kept; // the history's kept table survives
        }
    }
    f->work.keptFontSubstTable = nullptr;
    void* const handedOn[] = {kept};
    StgFreeItemBlocks(&f->ctx, handedOn, 1);
    EXPECT_EQ(StgGetItem(&f->ctx, kFontTableItem), 0);
    DscFreeMemory(kept);
}

TEST(ItemAccess, BlockAccess) {
    auto f = MakeItemFixture();
    StgWriteU16(f->block.bytes + kDevmodeSizeOffset, 220);
    EXPECT_EQ(StgGetSettingsBlock(&f->ctx), &f->block);
    EXPECT_EQ(StgGetPrivateDevmode(&f->ctx), f->block.bytes + 220);
    EXPECT_EQ(StgPrivateDevmodeOf(&f->ctx), f->block.bytes + 220);
    EXPECT_EQ(StgPrivatePartOf(f->block.bytes), f->block.bytes + 220);
    EXPECT_EQ(StgGetArea2(&f->ctx), f->block.bytes + 1236);
    StgWriteU16(f->block.bytes + kArea2OffsetWord, 9000);
    EXPECT_EQ(StgGetArea2(&f->ctx), nullptr);
}

} // namespace

} // namespace item_access_test
