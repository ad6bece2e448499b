#include "platform/kernel/text.h"
#include "settings/item_access.h"
#include "settings/predicates_model.h"
#include "tests/settings/predicates_fixture.h"
#include "tests/support/setting_items.h"

#include <string>
#include <vector>

namespace predicates_model_test {

namespace {

class ModelPredicates : public PredicateTest {
  protected:
    void Model(DWORD code, DWORD variant) {
        fixture->model[kModelCodeSlot].number = code;
        fixture->model[kModelVariantSlot].number = variant;
    }
};

TEST_F(ModelPredicates, AutomaticTraySelection) {
    struct Case {
        DWORD model;
        DWORD variant;
        BOOL automatic;
    } cases[] = {
        {186, 0, 1}, {186, 1, 1}, {142, 0, 1}, {149, 3, 1}, {151, 0, 1}, {179, 0, 1}, {145, 0, 0},
        {145, 1, 1}, {145, 2, 0}, {148, 1, 1}, {148, 0, 0}, {143, 0, 0}, {152, 1, 0}, {0, 0, 0},
    };
    for (const Case& c : cases) {
        Model(c.model, c.variant);
        EXPECT_EQ(StgIsAutoTrayModel(ctx), c.automatic) << c.model << "/" << c.variant;
    }
    ctx->model = nullptr;
    EXPECT_FALSE(StgIsAutoTrayModel(ctx));
}

TEST(ModelCodes, AutoConfigurationAndFinisherCodes) {
    for (DWORD code = 0; code < 300; ++code) {
        const bool listed = code == 132 || code == 133 || code == 134 || code == 142 ||
                            code == 137 || code == 138 || code == 12 || code == 145;
        EXPECT_EQ(StgIsAutoConfigCode(code), listed ? 1 : 0) << code;
    }
    EXPECT_TRUE(StgIsFinisherCode(5, ' '));   // second code of 10049
    EXPECT_TRUE(StgIsFinisherCode(32, ' '));  // second code of 10058
    EXPECT_FALSE(StgIsFinisherCode(31, ' ')); // only a first code
    EXPECT_TRUE(StgIsFinisherCode(31, 'x'));
    EXPECT_TRUE(StgIsFinisherCode(6, 0));
    EXPECT_FALSE(StgIsFinisherCode(33, 'x'));
    EXPECT_FALSE(StgIsFinisherCode(999, ' '));
    EXPECT_TRUE(StgReturnTrue());
    EXPECT_FALSE(StgReturnFalse());
}

TEST_F(ModelPredicates, InstalledFinisher) {
    EXPECT_EQ(StgFindInstalledFinisher(ctx)->item, -1);
    Set(SettingItem::zdmOutputOption2TypeFin3000NA2, 1);
    const FinisherCodeRecord* found = StgFindInstalledFinisher(ctx);
    EXPECT_EQ(found->item, 10078);
    EXPECT_EQ(found->firstCode, 6);
    EXPECT_EQ(found->secondCode, 7);
    Set(SettingItem::zdmOutputOptionTypeFin2000, 1); // earlier in the table
    EXPECT_EQ(StgFindInstalledFinisher(ctx)->item, 10058);
}

TEST_F(ModelPredicates, PunchRegionCode) {
    // The Japanese interface (language 0) keeps the device's own units.
    Set(SettingItem::zdmOutputOption2TypeFin1Dom, 1);
    StgApplyPunchRegionCode(133, ctx);
    EXPECT_EQ(Get(SettingItem::zdmOutputOption2TypeFIN4EU), 0);
    EXPECT_EQ(Get(SettingItem::zdmOutputOption2TypeFin1Dom), 1);

    Set(SettingItem::zdmLanguageID, 1);
    struct Case {
        SettingItem marker;
        DWORD code;
        std::vector<SettingItem> set;
        std::vector<SettingItem> cleared;
    } cases[] = {
        {SettingItem::zdmOutputOption2TypeFin1Dom,
         0,
         {SettingItem::zdmOutputOption2TypeFIN4NoPunch},
         {SettingItem::zdmOutputOption2TypeFIN2NoPunch,
          SettingItem::zdmOutputOption2TypeFIN3NoPunch}},
        {SettingItem::zdmOutputOption2TypeFin1Dom,
         133,
         {SettingItem::zdmOutputOption2TypeFIN4EU},
         {SettingItem::zdmOutputOption2TypeFIN2EU, SettingItem::zdmOutputOption2TypeFIN3EU,
          SettingItem::zdmOutputOption2TypeFIN4NoPunch}},
        {SettingItem::zdmOutputOption2TypeFin50,
         0,
         {SettingItem::zdmOutputOption2TypeFIN2NoPunch},
         {SettingItem::zdmOutputOption2TypeFIN3NoPunch,
          SettingItem::zdmOutputOption2TypeFIN4NoPunch}},
        {SettingItem::zdmOutputOption2TypeFin50,
         134,
         {SettingItem::zdmOutputOption2TypeFIN2NE},
         {SettingItem::zdmOutputOption2TypeFIN3NE, SettingItem::zdmOutputOption2TypeFIN4NE,
          SettingItem::zdmOutputOption2TypeFIN2NoPunch}},
        {SettingItem::zdmOutputOption2TypeFin100,
         0,
         {SettingItem::zdmOutputOption2TypeFIN3NoPunch},
         {SettingItem::zdmOutputOption2TypeFIN2NoPunch,
          SettingItem::zdmOutputOption2TypeFIN4NoPunch}},
        {SettingItem::zdmOutputOption2TypeFin100,
         132,
         {SettingItem::zdmOutputOption2TypeFIN3NA},
         {SettingItem::zdmOutputOption2TypeFIN2NA, SettingItem::zdmOutputOption2TypeFIN4NA2,
          SettingItem::zdmOutputOption2TypeFIN3NoPunch}},
        {SettingItem::zdmOutputOption2TypeFin100,
         138,
         {SettingItem::zdmOutputOption2TypeFin3000EU2},
         {SettingItem::zdmOutputOption2TypeFIN3NoPunch}},
        {SettingItem::zdmOutputOption2TypeFin100,
         142,
         {SettingItem::zdmOutputOption2TypeFin3000NA3},
         {SettingItem::zdmOutputOption2TypeFIN3NoPunch}},
        {SettingItem::zdmOutputOption2TypeFin50, 138, {}, {}}, // no such code for this unit
    };
    for (const Case& c : cases) {
        for (SettingItem item :
             zelp::test::ItemsOfRun({SettingItem::zdmOutputOption2TypeFin3000NA2,
                                     SettingItem::zdmOutputOption2TypeFin1Dom})) {
            Set(item, 1);
        }
        for (SettingItem item : c.set) {
            Set(item, 0);
        }
        for (SettingItem marker :
             {SettingItem::zdmOutputOption2TypeFin1Dom, SettingItem::zdmOutputOption2TypeFin50,
              SettingItem::zdmOutputOption2TypeFin100}) {
            Set(marker, marker == c.marker ? 1 : 0);
        }
        StgApplyPunchRegionCode(c.code, ctx);
        for (SettingItem item : c.set) {
            EXPECT_EQ(Get(item), 1) << c.marker << "/" << c.code << " sets " << item;
        }
        for (SettingItem item : c.cleared) {
            EXPECT_EQ(Get(item), 0) << c.marker << "/" << c.code << " clears " << item;
        }
        EXPECT_EQ(Get(c.marker), 0) << "marker " << c.marker << " used";
    }
}

TEST_F(ModelPredicates, OneStepOptionCount) {
    DWORD count = 0;
    StgCountOneStepOptions(10022, 105, &count, ctx);
    EXPECT_EQ(count, 0u);
    StgCountOneStepOptions(10023, 105, &count, ctx);
    EXPECT_EQ(Get(SettingItem::zdm1StepOptionNum), 1);
    StgCountOneStepOptions(10023, 30, &count, ctx); // already counted
    EXPECT_EQ(count, 1u);
    StgCountOneStepOptions(10023, 106, &count, ctx);
    EXPECT_EQ(Get(SettingItem::zdm1StepOptionNum), 2);
    EXPECT_EQ(count, 2u);
    StgCountOneStepOptions(10023, 105, nullptr, ctx);
}

TEST_F(ModelPredicates, BalanceMacroFollowsTheResolution) {
    for (DWORD dpi : {200u, 300u, 400u, 600u}) {
        Set(SettingItem::zdmBalanceMacro, 0);
        StgSetBalanceMacroForResolution(dpi, ctx);
        EXPECT_EQ(Get(SettingItem::zdmBalanceMacro), 17) << dpi;
    }
    StgSetBalanceMacroForResolution(1200, ctx);
    EXPECT_EQ(Get(SettingItem::zdmBalanceMacro), 18);
    Set(SettingItem::zdmLock000InfoBitResolution, 1);
    StgSetBalanceMacroForResolution(600, ctx);
    EXPECT_EQ(Get(SettingItem::zdmBalanceMacro), 18);
    Set(SettingItem::zdmLock000InfoBitResolution, 0);
    Set(SettingItem::zdmUseUserMacro, 1);
    StgSetBalanceMacroForResolution(600, ctx);
    EXPECT_EQ(Get(SettingItem::zdmBalanceMacro), 18);
}

TEST_F(ModelPredicates, OtherTextFollowsTheDriverType) {
    const auto text = [&] {
        return std::string(reinterpret_cast<const char*>(Get(SettingItem::zdmOther)));
    };
    StgSetOtherText(ctx);
    EXPECT_EQ(text(), "ZELP-STD-DRV01");
    Set(SettingItem::zdmDriverType, 1);
    StgSetOtherText(ctx);
    EXPECT_EQ(text(), "ZELP-ALT-DRV01");
    EXPECT_EQ(std::u16string(StgGetOtherText(ctx)).size(), 14u);
}

} // namespace

} // namespace predicates_model_test
