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

// Both tests switch one setting at a time on a shared context and put it back to 0, so that each
// result can be traced to a single item.
class ConditionReaders : public ConditionTest {};

// Readers give stored values (not option values) and see every change at
// once; each names the item it is documented for.
TEST_F(ConditionReaders, StoredValuesSeenAtOnce) {
    EXPECT_EQ(DscGetStapleType(ctx), 0u);
    Set(SettingItem::zdmStapleType, 65);
    EXPECT_EQ(DscGetStapleType(ctx), 65u);
    Set(SettingItem::zdmStapleType, 68);
    // The second change matters: a reader that kept its first result would still return 65 here.
    EXPECT_EQ(DscGetStapleType(ctx), 68u);
    // A mapped item reads its stored value: tray paper 9 is A4 whatever its
    // option value is.
    Set(SettingItem::zdmTray2Paper, 9);
    EXPECT_EQ(DscGetTray2Paper(ctx), 9u);
    // The option value must differ from 9, otherwise the check above could not tell which of the
    // two the reader returns.
    EXPECT_NE(StgGetItemOption(ctx, SettingItem::zdmTray2Paper), 9);
    // Bits read 0 or 1.
    Set(SettingItem::zdmTrayOrient25, 1);
    EXPECT_EQ(DscGetTrayOrient25(ctx), 1u);
    // A neighbouring bit stays 0, so the reader picks its own bit and not the whole group.
    EXPECT_EQ(DscGetTrayOrient27(ctx), 0u);

    // Reader and item are paired by the item's name instead of its enum constant, so the name
    // table is tested along with the reader.
    struct Case {
        DWORD (*reader)(SettingContext*);
        // The u"" literals require WCHAR to be char16_t in this build. The comparison is exact, so
        // a name must be spelled as the item table has it, like wdmChapterTray.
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
        // A linear search through the context's item table. The pointer it yields points into that
        // table and is not to be freed.
        for (DWORD i = 0; i < ctx->items.count; ++i) {
            // A record may have no name, and building a string view from null is undefined, hence
            // the null test below. The record's id must convert to a SettingItem, because the
            // result is dereferenced at once.
            const WCHAR* name = StgGetItemName(
                ctx, *SettingItemFromNumber(static_cast<DWORD>(ctx->items.first[i].id)));
            if (name != nullptr && std::u16string_view(name) == c.name) {
                found = &ctx->items.first[i];
                break;
            }
        }
        // ASSERT rather than EXPECT, because found is dereferenced right after this.
        ASSERT_NE(found, nullptr);
        const SettingItem item = *SettingItemFromNumber(static_cast<DWORD>(found->id));
        const bool bit = StgIsBitType(StgDescriptorType(StgItemDescriptor(found)));
        // A bit can hold just 0 or 1. The other items get 3, so that a reader which reduces its
        // value to 0 or 1 is caught.
        const LONG_PTR value = bit ? 1 : 3;
        Set(item, value);
        EXPECT_EQ(c.reader(ctx), static_cast<DWORD>(value)) << item;
        // Going back to 0 shows that the reader follows a change downwards too, and leaves the
        // item clear for the next case.
        Set(item, 0);
        EXPECT_EQ(c.reader(ctx), 0u) << item;
    }
}

// Each unit is installed by any one of its items and by nothing else.
TEST_F(ConditionReaders, FinisherUnits) {
    // The list must be complete, because an item that is missing from it is expected not to
    // install the unit. Lists may overlap: FIN2NE belongs to both Fin100Ex and Fin50, and the four
    // FIN4 items appear under Dom, MF and Fin4Dom.
    struct Case {
        BOOL (*test)(SettingContext*);
        std::vector<SettingItem> items;
    } cases[] = {
        {DscHasFin2000Unit,
         {SettingItem::zdmOutputOptionTypeFin2000, SettingItem::zdmOutputOptionTypeFin2000NA,
          SettingItem::zdmOutputOptionTypeFin2000EU, SettingItem::zdmOutputOptionTypeFin2000NE,
          SettingItem::zdmOutputOptionTypeFin2000NoPunch}},
        {DscHasFin3000Unit,
         {SettingItem::zdmOutputOptionTypeFin3000, SettingItem::zdmOutputOption2TypeFin3000NA2,
          SettingItem::zdmOutputOption2TypeFin3000EU2, SettingItem::zdmOutputOption2TypeFin3000NA3,
          SettingItem::zdmOutputOption2TypeFin3000NoPunch}},
        {DscHasFin2000Or3000Unit,
         {SettingItem::zdmOutputOptionTypeFin2000, SettingItem::zdmOutputOptionTypeFin2000NA,
          SettingItem::zdmOutputOptionTypeFin2000EU, SettingItem::zdmOutputOptionTypeFin2000NE,
          SettingItem::zdmOutputOptionTypeFin2000NoPunch, SettingItem::zdmOutputOptionTypeFin3000,
          SettingItem::zdmOutputOption2TypeFin3000NA2, SettingItem::zdmOutputOption2TypeFin3000EU2,
          SettingItem::zdmOutputOption2TypeFin3000NA3,
          SettingItem::zdmOutputOption2TypeFin3000NoPunch}},
        {DscHasFin1000Unit, {SettingItem::zdmOutputOptionTypeFin1000}},
        {DscHasFinBFUnit, {SettingItem::zdmOutputOptionTypeFinBF}},
        {DscHasType14Unit, {SettingItem::zdmOutputOptionType14}},
        {DscHasType15Unit, {SettingItem::zdmOutputOptionType15}},
        {DscHasFin1Unit,
         {SettingItem::zdmOutputOption2TypeFinMF, SettingItem::zdmOutputOption2TypeFIN1NA,
          SettingItem::zdmOutputOption2TypeFIN1EU, SettingItem::zdmOutputOption2TypeFIN1NE,
          SettingItem::zdmOutputOption2TypeFIN1NoPunch}},
        {DscHasFin100ExUnit,
         {SettingItem::zdmOutputOption2TypeFin3000NA2, SettingItem::zdmOutputOption2TypeFin3000EU2,
          SettingItem::zdmOutputOption2TypeFIN2NE, SettingItem::zdmOutputOption2TypeFin3000NA3}},
        {DscHasFin50Unit,
         {SettingItem::zdmOutputOption2TypeFin50, SettingItem::zdmOutputOption2TypeFIN2NA,
          SettingItem::zdmOutputOption2TypeFIN2EU, SettingItem::zdmOutputOption2TypeFIN2NE,
          SettingItem::zdmOutputOption2TypeFIN2NoPunch}},
        {DscHasFin100Unit,
         {SettingItem::zdmOutputOption2TypeFin100, SettingItem::zdmOutputOption2TypeFIN3NA,
          SettingItem::zdmOutputOption2TypeFIN3EU, SettingItem::zdmOutputOption2TypeFIN3NE,
          SettingItem::zdmOutputOption2TypeFIN3NoPunch}},
        {DscHasFinDomUnit,
         {SettingItem::zdmOutputOption2TypeFin1Dom, SettingItem::zdmOutputOption2TypeFIN4NA2,
          SettingItem::zdmOutputOption2TypeFIN4EU, SettingItem::zdmOutputOption2TypeFIN4NE,
          SettingItem::zdmOutputOption2TypeFIN4NoPunch, SettingItem::zdmOutputOption2TypeFin2Dom}},
        {DscHasFinMFUnit,
         {SettingItem::zdmOutputOption2TypeFin1Dom, SettingItem::zdmOutputOption2TypeFIN4NA2,
          SettingItem::zdmOutputOption2TypeFIN4EU, SettingItem::zdmOutputOption2TypeFIN4NE,
          SettingItem::zdmOutputOption2TypeFIN4NoPunch}},
        {DscHasFin3DomUnit, {SettingItem::zdmOutputOption2TypeFin3Dom}},
        {DscHasFin4DomUnit,
         {SettingItem::zdmOutputOption2TypeFin4Dom, SettingItem::zdmOutputOption2TypeFIN4NA2,
          SettingItem::zdmOutputOption2TypeFIN4EU, SettingItem::zdmOutputOption2TypeFIN4NE,
          SettingItem::zdmOutputOption2TypeFIN4NoPunch}},
    };
    // Every item any unit looks at, plus neighbours that belong to none.
    constexpr SettingItemRun kAll{SettingItem::zdmOutputOptionTypeSimple,
                                  SettingItem::zdmOutputOption2TypeLCOT};
    for (const Case& c : cases) {
        // The whole run is tried against each unit, so an item wrongly accepted is found as well
        // as one wrongly ignored.
        for (int i = 0; i < ItemRunLength(kAll); ++i) {
            const SettingItem item = *SettingItemAt(kAll, i);
            // Exactly one item of the run is on at a time, so a member has to be enough by itself.
            Set(item, 1);
            const bool member = std::find(c.items.begin(), c.items.end(), item) != c.items.end();
            // A BOOL may be any nonzero value, so it is reduced to true or false before the
            // comparison.
            EXPECT_EQ(c.test(ctx) != 0, member) << "item " << item;
            // Without this, a member left on would keep the unit installed and make the items
            // after it look like members too.
            Set(item, 0);
        }
    }
}

} // namespace

} // namespace cond_readers_test
