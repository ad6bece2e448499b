// Item readers and finisher-unit tests of the built-in conditions.
#include "description/cond_readers.h"
#include "settings/item_access_by_id.h"
#include "tests/description/cond_test_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string_view>
#include <vector>

namespace cond_readers_test {

namespace {

class ConditionReaders : public ConditionTest {};

// Readers give stored values (not option values) and see every change at
// once; each names the item it is documented for.
TEST_F(ConditionReaders, StoredValuesSeenAtOnce) {
    EXPECT_EQ(DscGetStapleType(ctx), 0u);
    Set(kDscItemStapleType, 65);
    EXPECT_EQ(DscGetStapleType(ctx), 65u);
    Set(kDscItemStapleType, 68);
    EXPECT_EQ(DscGetStapleType(ctx), 68u);
    // A mapped item reads its stored value: tray paper 9 is A4 whatever its
    // option value is.
    Set(kDscItemTray2Paper, 9);
    EXPECT_EQ(DscGetTray2Paper(ctx), 9u);
    EXPECT_NE(StgGetItemOptionOfId(ctx, kDscItemTray2Paper), 9);
    // Bits read 0 or 1.
    Set(kDscItemTrayOrient25, 1);
    EXPECT_EQ(DscGetTrayOrient25(ctx), 1u);
    EXPECT_EQ(DscGetTrayOrient27(ctx), 0u);

    struct Case {
        DWORD (*reader)(SettingContext*);
        const WCHAR* name;
    } cases[] = {
        {DscGetOrientation, u"dmOrientation"},
        {DscGetDefaultSource, u"dmDefaultSource"},
        {DscGetCoverInputTray, u"zdmCoverInputTray"},
        {DscGetMPInputTray, u"zdmMPInputTray"},
        {DscGetBackCoverInputTray, u"zdmBackCoverInputTray"},
        {DscGetChapterTray, u"wdmChapterTray"},
        {DscGetReverseCoverInputTray, u"zdmReverseCoverInputTray"},
        {DscGetFuncSelectPunch, u"zdmFuncSelectPunch"},
        {DscGetPunchType, u"zdmPunchType"},
        {DscGetNUPType, u"zdmNUPType"},
        {DscGetDuplexType, u"zdmDuplexType"},
        {DscGetTray1Paper, u"zdmTray1Paper"},
        {DscGetTray26PaperLCT1, u"zdmTray26PaperLCT1"},
        {DscGetTray30PaperExt1, u"zdmTray30PaperExt1"},
        {DscGetTrayLock28, u"zdmTrayLock28"},
        {DscGetSourceOptionTypeMulti, u"zdmSourceOptionTypeMulti"},
        {DscGetOutputOption2TypeFIN4NoPunch, u"zdmOutputOption2TypeFIN4NoPunch"},
        {DscGetOutputOption2TypeFin2Dom, u"zdmOutputOption2TypeFin2Dom"},
    };
    for (const Case& c : cases) {
        // Find the item by its name and give it a value the reader must see.
        const ItemRecord* found = nullptr;
        for (DWORD i = 0; i < ctx->items.count; ++i) {
            const WCHAR* name = StgGetItemNameOfId(ctx, static_cast<DWORD>(ctx->items.first[i].id));
            if (name != nullptr && std::u16string_view(name) == c.name) {
                found = &ctx->items.first[i];
                break;
            }
        }
        ASSERT_NE(found, nullptr);
        const DWORD id = static_cast<DWORD>(found->id);
        const bool bit = StgIsBitType(StgDescriptorType(StgItemDescriptor(found)));
        const LONG_PTR value = bit ? 1 : 3;
        Set(id, value);
        EXPECT_EQ(c.reader(ctx), static_cast<DWORD>(value)) << id;
        Set(id, 0);
        EXPECT_EQ(c.reader(ctx), 0u) << id;
    }
}

// Each unit is installed by any one of its items and by nothing else.
TEST_F(ConditionReaders, FinisherUnits) {
    struct Case {
        BOOL (*test)(SettingContext*);
        std::vector<DWORD> items;
    } cases[] = {
        {DscHasFin2000Unit, {10058, 10074, 10075, 10076, 10077}},
        {DscHasFin3000Unit, {10050, 10078, 10079, 10080, 10081}},
        {DscHasFin2000Or3000Unit,
         {10058, 10074, 10075, 10076, 10077, 10050, 10078, 10079, 10080, 10081}},
        {DscHasFin1000Unit, {10049}},
        {DscHasFinBFUnit, {10059}},
        {DscHasType14Unit, {10060}},
        {DscHasType15Unit, {10061}},
        {DscHasFin1Unit, {10082, 10086, 10087, 10088, 10089}},
        {DscHasFin100ExUnit, {10078, 10079, 10092, 10080}},
        {DscHasFin50Unit, {10083, 10090, 10091, 10092, 10093}},
        {DscHasFin100Unit, {10084, 10094, 10095, 10096, 10097}},
        {DscHasFinDomUnit, {10102, 10098, 10099, 10100, 10101, 10103}},
        {DscHasFinMFUnit, {10102, 10098, 10099, 10100, 10101}},
        {DscHasFin3DomUnit, {10104}},
        {DscHasFin4DomUnit, {10105, 10098, 10099, 10100, 10101}},
    };
    // Every item any unit looks at, plus neighbours that belong to none.
    std::vector<DWORD> all;
    for (DWORD id = 10046; id <= 10109; ++id) {
        all.push_back(id);
    }
    for (const Case& c : cases) {
        for (DWORD id : all) {
            Set(id, 1);
            const bool member = std::find(c.items.begin(), c.items.end(), id) != c.items.end();
            EXPECT_EQ(c.test(ctx) != 0, member) << "item " << id;
            Set(id, 0);
        }
    }
}

} // namespace

} // namespace cond_readers_test
