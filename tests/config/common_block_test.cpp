// The common block: a sibling driver's instructions applied to a working
// copy without leaving anything in the context, and this driver's
// capabilities written into its own device mode.
#include "tests/settings/sample_settings_fixture.h"

#include "config/cfg_common_block.h"
#include "description/host_library.h"
#include "description/item_validate.h"
#include "settings/private_devmode.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

namespace common_block_test {

namespace {

using zelp::test::SettingsSnapshot;

constexpr SettingItem kDuplexUnit = SettingItem::zdmSourceOptionTypeDuplex;
constexpr SettingItem kPunchUnit = SettingItem::zdmOutputOptionTypePunch;
constexpr SettingItem kFoldingFinisher =
    SettingItem::zdmOutputOption2TypeFIN4EU; // staples, and punches with the punch unit
constexpr char kMark[8] = "ZCOMMON";

struct ItemValue {
    SettingItem item;
    LONG_PTR value;
};

class CommonBlockTest : public SampleSettingsTest {
  protected:
    void SetUp() override {
        SampleSettingsTest::SetUp();
        Set(kDuplexUnit, 1);
        Set(kPunchUnit, 1);
        Set(kFoldingFinisher, 1);
        StgWriteU16(f->block.bytes + kDevmodeSizeOffset, StgPublicDevmodeSize);
        StgWriteU16(f->block.bytes + kDevmodeDriverExtraOffset, StgPrivateDevmodeSize);
        std::memcpy(f->block.bytes + kDevmodeCommonMarkOffset, kMark, sizeof kMark);
        f->block.bytes[kDevmodeCommonVersionOffset] = kCommonBlockVersion;
        f->Settle();
        f->work.mergeFlags = 0;
    }

    // A working copy of the context's device mode carrying the member bytes
    // (pairs of byte index and value) in a valid block of the given mode.
    std::vector<BYTE> Working(std::initializer_list<std::pair<int, BYTE>> bytes, BYTE mode = 1) {
        std::vector<BYTE> w(f->block.bytes, f->block.bytes + StgDevmodeSize);
        BYTE* member = w.data() + kDevmodeCommonMemberOffset;
        member[0] = mode;
        member[1] = 1;
        for (const auto& [index, value] : bytes) {
            member[index] = value;
        }
        return w;
    }

    // The value of an item as the working copy holds it.
    LONG_PTR InCopy(const std::vector<BYTE>& w, SettingItem item) {
        SettingsBlock saved = f->block;
        std::memcpy(f->block.bytes, w.data(), StgDevmodeSize);
        const LONG_PTR value = Get(item);
        f->block = saved;
        return value;
    }
};

struct ApplyCase {
    const char* name;
    std::vector<std::pair<int, BYTE>> member;
    std::vector<ItemValue> expected;
};

TEST_F(CommonBlockTest, MemberFieldsSetTheirItems) {
    const ApplyCase cases[] = {
        {"duplex short edge",
         {{2, 3}},
         {{SettingItem::zdmFuncSelectDuplex, 1},
          {SettingItem::zdmDuplexType, 2},
          {SettingItem::ZPD_zdmWorkStack, 0}}},
        {"duplex off", {{2, 1}}, {{SettingItem::zdmFuncSelectDuplex, 0}}},
        {"duplex unknown",
         {{2, 9}},
         {{SettingItem::zdmFuncSelectDuplex, 1}, {SettingItem::zdmDuplexType, 255}}},
        {"sort type 4 collates",
         {{3, 3}},
         {{SettingItem::zdmFuncSelectSort, 1},
          {SettingItem::zdmSortType, 4},
          {SettingItem::dmCollate, 1}}},
        {"sort off, no collation",
         {{3, 1}},
         {{SettingItem::zdmFuncSelectSort, 0}, {SettingItem::dmCollate, 0}}},
        {"punch 3",
         {{4, 4}},
         {{SettingItem::zdmFuncSelectPunch, 1}, {SettingItem::zdmPunchType, 3}}},
        {"punch unknown",
         {{4, 200}},
         {{SettingItem::zdmFuncSelectPunch, 1}, {SettingItem::zdmPunchType, 255}}},
        {"staple 49",
         {{5, 5}},
         {{SettingItem::zdmFuncSelectStaple, 1}, {SettingItem::zdmStapleType, 49}}},
        {"staple last code",
         {{5, 12}},
         {{SettingItem::zdmFuncSelectStaple, 1}, {SettingItem::zdmStapleType, 49}}},
        {"staple unknown",
         {{5, 13}},
         {{SettingItem::zdmFuncSelectStaple, 1}, {SettingItem::zdmStapleType, 0xFFFF}}},
        {"tray 1 gives 0", {{6, 1}}, {{SettingItem::zdmOutputTrayID, 0}}},
        {"tray 7 gives 17", {{6, 7}}, {{SettingItem::zdmOutputTrayID, 17}}},
        {"tray 16 gives 14", {{6, 16}}, {{SettingItem::zdmOutputTrayID, 14}}},
        {"tray 17 gives 1", {{6, 17}}, {{SettingItem::zdmOutputTrayID, 1}}},
        {"tray unknown", {{6, 99}}, {{SettingItem::zdmOutputTrayID, 0xFFFF}}},
        {"resolution 600", {{7, 2}}, {{SettingItem::zdmDstResolutionW, 600}}},
        {"print area extended", {{8, 2}}, {{SettingItem::zdmExtPrintArea, 1}}},
        {"scale 80 percent",
         {{10, 0x04}, {11, 0x40}},
         {{SettingItem::zdmFuncSelectScale, 1},
          {SettingItem::zdmScaleType, 1},
          {SettingItem::zdmScaleH, 80}}},
        {"scale as a number",
         {{10, 150}},
         {{SettingItem::zdmFuncSelectScale, 1},
          {SettingItem::zdmScaleType, 1},
          {SettingItem::zdmScaleH, 150}}},
        {"2-up portrait",
         {{12, 2}},
         {{SettingItem::zdmFuncSelectNup, 1},
          {SettingItem::zdmNUPPOSTKind, 1},
          {SettingItem::zdmNUPType, 1}}},
        {"4-up",
         {{12, 5}},
         {{SettingItem::zdmFuncSelectNup, 1},
          {SettingItem::zdmNUPPOSTKind, 2},
          {SettingItem::zdmNUPType, 34}}},
        {"n-up unknown",
         {{12, 8}},
         {{SettingItem::zdmFuncSelectNup, 1},
          {SettingItem::zdmNUPPOSTKind, 255},
          {SettingItem::zdmNUPType, 0xFFFF}}},
        {"n-up off", {{12, 1}}, {{SettingItem::zdmFuncSelectNup, 0}}},
        {"output paper 18", {{13, 18}}, {{SettingItem::zdmOutPaperSize, 269}}},
        {"output paper 16 is unknown", {{13, 16}}, {{SettingItem::zdmOutPaperSize, -1}}},
        {"output paper 1", {{13, 1}}, {{SettingItem::zdmOutPaperSize, 8}}},
    };
    for (const ApplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> w = Working({});
        for (const auto& [index, value] : c.member) {
            w[kDevmodeCommonMemberOffset + index] = value;
        }
        ASSERT_EQ(StgApplyCommonBlock(ctx, w.data(), w.size()), 1);
        for (const ItemValue& e : c.expected) {
            EXPECT_EQ(InCopy(w, e.item), e.value) << "item " << e.item;
        }
        EXPECT_NE(f->work.mergeFlags & kMergeClampScale, 0u);
        f->work.mergeFlags = 0;
    }
}

TEST_F(CommonBlockTest, DuplexFollowsIntoThePublicFieldAndTheContextKeepsItsOwn) {
    ASSERT_EQ(Get(SettingItem::zdmFuncSelectDuplex), 0);
    const SettingsSnapshot before(*f);
    std::vector<BYTE> w = Working({{2, 3}});
    ASSERT_EQ(StgApplyCommonBlock(ctx, w.data(), w.size()), 1);
    EXPECT_EQ(InCopy(w, SettingItem::zdmFuncSelectDuplex), 1);
    EXPECT_GT(InCopy(w, SettingItem::dmDuplex), 1); // dmDuplex: two-sided
    EXPECT_TRUE(before.SameAs(*f));
}

// The Transacts of the duplex and punch switches turn them off again when
// their unit is not there.
TEST_F(CommonBlockTest, TransactRulesOfChangedItemsRun) {
    const struct {
        SettingItem unit;
        int memberByte;
        SettingItem item;
    } cases[] = {{kDuplexUnit, 2, SettingItem::zdmFuncSelectDuplex},
                 {kPunchUnit, 4, SettingItem::zdmFuncSelectPunch}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        Set(c.unit, 0);
        f->Settle();
        std::vector<BYTE> w = Working({{c.memberByte, 3}});
        ASSERT_EQ(StgApplyCommonBlock(ctx, w.data(), w.size()), 1);
        EXPECT_EQ(InCopy(w, c.item), 0);
        Set(c.unit, 1);
        w = Working({{c.memberByte, 3}});
        ASSERT_EQ(StgApplyCommonBlock(ctx, w.data(), w.size()), 1);
        EXPECT_EQ(InCopy(w, c.item), 1);
    }
}

// Blocks that are not to be read leave the copy, the context and the merge
// flags as they were; each is held in a buffer of exactly its size.
TEST_F(CommonBlockTest, ShortForeignOrInvalidBlocksAreLeftAlone) {
    struct Case {
        const char* name;
        std::size_t held;
        void (*garble)(std::vector<BYTE>&);
    };
    const Case cases[] = {
        {"valid byte 0", StgDevmodeSize,
         [](std::vector<BYTE>& w) { w[kDevmodeCommonMemberOffset + 1] = 0; }},
        {"mode 2 without the valid byte", StgDevmodeSize,
         [](std::vector<BYTE>& w) {
             w[kDevmodeCommonMemberOffset] = 2;
             w[kDevmodeCommonMemberOffset + 1] = 2;
         }},
        {"no mark", StgDevmodeSize,
         [](std::vector<BYTE>& w) { std::memset(w.data() + kDevmodeCommonMarkOffset, 0, 8); }},
        {"mark without its terminator", StgDevmodeSize,
         [](std::vector<BYTE>& w) { w[kDevmodeCommonMarkOffset + 7] = 'X'; }},
        {"one byte short", StgDevmodeSize - 1, [](std::vector<BYTE>&) {}},
        {"only the member field", kDevmodeCommonCapsOffset, [](std::vector<BYTE>&) {}},
        {"public part of another size", StgDevmodeSize,
         [](std::vector<BYTE>& w) { StgWriteU16(w.data() + kDevmodeSizeOffset, kPublicSize400); }},
        {"private part too small", StgDevmodeSize,
         [](std::vector<BYTE>& w) { StgWriteU16(w.data() + kDevmodeDriverExtraOffset, 100); }},
        {"sizes beyond the buffer", StgDevmodeSize,
         [](std::vector<BYTE>& w) { StgWriteU16(w.data() + kDevmodeDriverExtraOffset, 4000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> w = Working({{2, 3}, {7, 3}});
        c.garble(w);
        w.resize(c.held);
        w.shrink_to_fit();
        const std::vector<BYTE> copy = w;
        const SettingsSnapshot before(*f);
        EXPECT_EQ(StgApplyCommonBlock(ctx, w.data(), w.size()), 1);
        EXPECT_EQ(w, copy);
        EXPECT_TRUE(before.SameAs(*f));
        EXPECT_EQ(f->work.mergeFlags, 0u);
    }
    EXPECT_EQ(StgApplyCommonBlock(ctx, nullptr, 0), 1);
}

TEST_F(CommonBlockTest, ProtectedBytesNeverComeFromTheForeignBlock) {
    constexpr DWORD kProtected[] = {1178, 852, 1224, 1233, 1234, 1218, 1235};
    std::vector<BYTE> w = Working({{2, 3}});
    for (DWORD offset : kProtected) {
        w[offset] = static_cast<BYTE>(f->block.bytes[offset] ^ 0x5A);
    }
    ASSERT_EQ(StgApplyCommonBlock(ctx, w.data(), w.size()), 1);
    for (DWORD offset : kProtected) {
        EXPECT_EQ(w[offset], f->block.bytes[offset]) << "offset " << offset;
    }
    EXPECT_EQ(InCopy(w, SettingItem::zdmFuncSelectDuplex), 1);
}

TEST_F(CommonBlockTest, RebuildFromDefaultsHandsTheDefaultsBack) {
    Set(SettingItem::zdmFuncSelectDuplex, 1);
    std::vector<BYTE> w = Working({{2, 1}}, kCommonModeDefaults);
    ASSERT_EQ(StgApplyCommonBlock(ctx, w.data(), w.size()), 1);
    EXPECT_EQ(Get(SettingItem::zdmFuncSelectDuplex), 0);
    EXPECT_EQ(std::memcmp(w.data(), f->block.bytes, StgDevmodeSize), 0);
}

TEST_F(CommonBlockTest, OtherLibrariesApplyAndBuildNothing) {
    DscSetHostLibrary(kDscHostGraphics);
    std::vector<BYTE> w = Working({{2, 3}});
    const std::vector<BYTE> copy = w;
    const SettingsSnapshot before(*f);
    EXPECT_EQ(StgApplyCommonBlock(ctx, w.data(), w.size()), 1);
    EXPECT_EQ(StgBuildCommonCaps(ctx), 1);
    EXPECT_EQ(w, copy);
    EXPECT_TRUE(before.SameAs(*f));
}

TEST_F(CommonBlockTest, CapabilitiesOfTheSamplePrinter) {
    // Sort 1 and 6; output trays 0 and 4 (39 and 43 have no bit and are no
    // finisher's); resolutions 600 and 1200 (300 has no bit); output sizes
    // Letter, A3, A4, A5, A6, B4, B5, Ledger, Legal and Half Letter (1024
    // and Executive have no bit).  Sort, punch, staple and output paper come
    // from the conditional value lists: without a finisher there is no punch
    // and no staple.  Every byte not listed is 0.
    const std::pair<int, BYTE> kSampleCaps[] = {{2, 0x05},  {3, 3},     {7, 0x0B},
                                                {10, 0x06}, {11, 1},    {12, 63},
                                                {13, 0xBF}, {14, 0x0D}, {17, 1}};
    constexpr SettingItem kFinisherFin3 = SettingItem::zdmOutputOption2TypeFIN3NA;
    struct Case {
        const char* name;
        LONG_PTR duplexUnit;
        LONG_PTR punchUnit;
        LONG_PTR finisher;
        std::vector<std::pair<int, BYTE>> differ; // bytes that differ from the sample's
    };
    const Case cases[] = {
        {"all units", 1, 1, 0, {{1, 7}}},
        {"no units", 0, 0, 0, {}},
        // Sort 4 as well; punch 1, 2, 3 (17 to 19 have no bit); staple 33,
        // 34, 49, 50, 65, 66 and 67.
        {"a finisher", 0, 0, 1, {{2, 0x07}, {4, 0x07}, {5, 0xC3}, {6, 0x07}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set(kDuplexUnit, c.duplexUnit);
        Set(kPunchUnit, c.punchUnit);
        Set(kFinisherFin3, c.finisher);
        Set(kFoldingFinisher, 0);
        std::memset(f->block.bytes + kDevmodeCommonMemberOffset, 0x11, kCommonMemberSize);
        std::memset(f->block.bytes + kDevmodeCommonCapsOffset, 0xEE, kCommonCapsSize);
        ASSERT_EQ(StgBuildCommonCaps(ctx), 1);
        std::array<BYTE, kCommonCapsSize> expected{};
        for (const auto& [index, value] : kSampleCaps) {
            expected[index] = value;
        }
        for (const auto& [index, value] : c.differ) {
            expected[index] = value;
        }
        const BYTE* caps = f->block.bytes + kDevmodeCommonCapsOffset;
        for (DWORD i = 0; i < kCommonCapsSize; ++i) {
            EXPECT_EQ(caps[i], expected[i]) << "caps byte " << i;
            EXPECT_EQ(f->block.bytes[kDevmodeCommonMemberOffset + i], 0) << "member byte " << i;
        }
    }
}

// The block's place in the device mode, which the family's drivers share.
TEST(CommonBlockLayout, OffsetsAndSizes) {
    EXPECT_EQ(offsetof(PrivateDevmode, commonMark) + StgPublicDevmodeSize, 276u);
    EXPECT_EQ(offsetof(PrivateDevmode, commonVersion) + StgPublicDevmodeSize, 284u);
    EXPECT_EQ(offsetof(PrivateDevmode, commonMember) + StgPublicDevmodeSize, 285u);
    EXPECT_EQ(offsetof(PrivateDevmode, commonCaps) + StgPublicDevmodeSize, 317u);
    EXPECT_EQ(sizeof(PrivateDevmode::commonMember), kCommonMemberSize);
    EXPECT_EQ(sizeof(PrivateDevmode::commonCaps), kCommonCapsSize);
    EXPECT_EQ(kCommonItemList[kCommonItemCount], 0xFFFF);
}

// A device mode this driver wrote carries an empty member field: applying
// it again changes nothing.
TEST_F(CommonBlockTest, OwnDeviceModeAppliesNothing) {
    ASSERT_EQ(StgBuildCommonCaps(ctx), 1);
    f->Settle();
    std::vector<BYTE> w(f->block.bytes, f->block.bytes + StgDevmodeSize);
    const std::vector<BYTE> copy = w;
    EXPECT_EQ(StgApplyCommonBlock(ctx, w.data(), w.size()), 1);
    EXPECT_EQ(w, copy);
    EXPECT_EQ(f->work.mergeFlags, 0u);
}

TEST_F(CommonBlockTest, CommonItemBits) {
    EXPECT_EQ(StgSetCommonItem(ctx, SettingItem::ZPD_zdmWorkStack, 0), 1u);
    EXPECT_EQ(StgSetCommonItem(ctx, SettingItem::zdmFuncSelectDuplex, 1), 1u << 6);
    EXPECT_EQ(StgSetCommonItem(ctx, SettingItem::zdmExtPrintArea, 0), 1u << 18);
    const LONG_PTR collate = Get(SettingItem::dmCollate);
    EXPECT_EQ(StgSetCommonItem(ctx, SettingItem::dmCollate, !collate), 0u);
    EXPECT_EQ(Get(SettingItem::dmCollate), collate);
}

// Rules fed by the foreign block may write settings outside the device
// mode; none of it stays in the context.
constexpr char kAreaDescription[] = R"(*FileVersion: 1
*OpenUI *ZPD_OptionDuplex: Boolean
*ZPD_OptionDuplex True: ""
*ZPD_OptionDuplex False: ""
*DefaultZPD_OptionDuplex: False
*CloseUI
*OpenUI *ZPD_zdmFuncSelectDuplex: Boolean
*ZPD_zdmFuncSelectDuplex True: ""
*ZPD_zdmFuncSelectDuplex False: ""
*DefaultZPD_zdmFuncSelectDuplex: False
*CloseUI
*Judge 1=DuplexOn: (ZPD_zdmFuncSelectDuplex == 1)
*Action 1=UnitOn: { {ZPD_OptionDuplex 1} }
*Transact 1=MarkUnit: { {DuplexOn UnitOn} }
*Exclusive: {
    {ZPD_zdmFuncSelectDuplex NULL NULL NULL NULL MarkUnit NULL NULL}
}
)";

TEST_F(CommonBlockTest, RulesLeaveNothingInTheOtherAreas) {
    ASSERT_TRUE(f->Load(kAreaDescription));
    Set(kDuplexUnit, 0);
    f->Settle();
    const SettingsSnapshot before(*f);
    std::vector<BYTE> w = Working({{2, 3}});
    ASSERT_EQ(StgApplyCommonBlock(ctx, w.data(), w.size()), 1);
    EXPECT_EQ(InCopy(w, SettingItem::zdmFuncSelectDuplex), 1);
    EXPECT_TRUE(before.SameAs(*f));
    EXPECT_EQ(Get(kDuplexUnit), 0);

    // The same rule run on the context itself does reach area 2.
    Set(SettingItem::zdmFuncSelectDuplex, 1);
    StgRunCommonItemTransacts(ctx, 1u << 6);
    EXPECT_EQ(Get(kDuplexUnit), 1);
}

} // namespace

} // namespace common_block_test
