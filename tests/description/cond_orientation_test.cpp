// The print-sheet orientation (condition 819) and the feed direction that
// the finishing choices force (conditions 827 and 828).
#include "description/cond_orientation.h"
#include "description/condition_dispatch.h"
#include "tests/description/cond_test_fixture.h"

#include <gtest/gtest.h>

namespace cond_orientation_test {

namespace {

// Within a test the rows share one context, unlike the finisher table with its new fixture per
// row. Each row must therefore write every setting it depends on, or undo what it switched on.
class OrientationConditions : public ConditionTest {};

// The expected rule starts from the page orientation and turns it at most once: by N-up if it is
// on with a type that turns, otherwise by a booklet. With orientation 2, N-up type 1 and duplex
// type 17 the sheet goes from turned to upright (0); turning twice would give 1.
TEST_F(OrientationConditions, PrintSheetOrientation) {
    struct Case {
        // Just 1 counts as upright; the row with 0 expects the same answer as 2.
        LONG_PTR orientation;
        // Switch and type are kept apart so that a type left over from a switched-off function can
        // be tested: N-up type 1 with the switch at 0 must change nothing.
        LONG_PTR nupOn, nupType, duplexOn, duplexType;
        // 1 when the sheet prints turned, 0 when it prints upright.
        DWORD turned;
    } cases[] = {
        {1, 0, 0, 0, 0, 0},
        {2, 0, 0, 0, 0, 1},
        {0, 0, 0, 0, 0, 1},
        // 2-in-1 turns the sheet: a portrait page prints on a turned sheet.
        {1, 1, 1, 0, 0, 1},
        {2, 1, 1, 0, 0, 0},
        {1, 1, 18, 0, 0, 1},
        {1, 1, 129, 0, 0, 1},
        {1, 1, 130, 0, 0, 1},
        {1, 1, 161, 0, 0, 1},
        {1, 1, 164, 0, 0, 1},
        // 4-in-1 and the other types keep it.
        {1, 1, 33, 0, 0, 0},
        {2, 1, 33, 0, 0, 1},
        {1, 1, 19, 0, 0, 0},
        {1, 1, 131, 0, 0, 0},
        {1, 1, 165, 0, 0, 0},
        // N-up off: its type does not count.
        {1, 0, 1, 0, 0, 0},
        // Booklets (duplex types above 16) turn the sheet.
        {1, 0, 0, 1, 17, 1},
        {2, 0, 0, 1, 17, 0},
        {1, 0, 0, 1, 16, 0},
        {1, 0, 0, 0, 17, 0},
        // N-up wins over the booklet when its type applies.
        {2, 1, 1, 1, 17, 0},
        {2, 1, 33, 1, 17, 0},
    };
    for (const Case& c : cases) {
        // All five settings are written on each pass, zeros included, so nothing of the previous
        // row survives.
        SetAll({{SettingItem::dmOrientation, c.orientation},
                {SettingItem::zdmFuncSelectNup, c.nupOn},
                {SettingItem::zdmNUPType, c.nupType},
                {SettingItem::zdmFuncSelectDuplex, c.duplexOn},
                {SettingItem::zdmDuplexType, c.duplexType}});
        // These rows carry no name, so the trace spells out their values.
        SCOPED_TRACE(testing::Message()
                     << "orientation " << c.orientation << " nup " << c.nupOn << "/" << c.nupType
                     << " duplex " << c.duplexOn << "/" << c.duplexType);
        // The predicate is called directly first and then through its id, so a wrong entry in the
        // dispatcher shows up apart from a wrong rule.
        EXPECT_EQ(static_cast<DWORD>(DscCondPrintPaperOrient(ctx)), c.turned);
        EXPECT_EQ(DscGetConditionValue(ctx, ItemId(kCondPrintPaperOrient)), c.turned);
    }
}

// One row per unit of the chain and per choice.  Orientation 1 prints
// upright (o = 0), 2 turned (o = 1).
struct FeedCase {
    const char* what;
    // Empty means that no finisher is installed. Otherwise it is the single item the test switches
    // on for this row and off again after it.
    std::optional<SettingItem> unitItem;
    DWORD paper;
    LONG_PTR orientation;
    // The switches are separate from the types. Fin50 with staple type 65 but stapling off expects
    // kDscFeedEither, where the same type with stapling on expects kDscFeedPort.
    LONG_PTR punchOn, punch, stapleOn, staple;
    // kDscFeedEither means the unit takes the job and no choice forces a direction. kDscFeedNone
    // stands for no unit, or for a paper or staple type the unit does not take.
    DWORD direction;
};

// Punching is looked at before stapling: on a FIN2NA unit punch 2 with staple 65 gives Land,
// though staple 65 alone gives Port. A punch that the unit cannot make leaves the decision to the
// staple, so Fin100Ex with punch 49 and staple 34 gives Land, while a Fin3000 unit honours the
// same punch and gives Port. A turned sheet swaps the result for edge-bound types: Fin50 with
// staple 65 goes from Port to Land.
const FeedCase kFeedCases[] = {
    // No finisher.
    {"none", std::nullopt, 9, 1, 0, 0, 1, 65, kDscFeedNone},
    // Step 1: Fin2000 / Fin3000 units.
    {"fin2000 top punch", SettingItem::zdmOutputOptionTypeFin2000, 9, 1, 1, 1, 0, 0, kDscFeedPort},
    {"fin2000 top punch turned", SettingItem::zdmOutputOptionTypeFin2000, 9, 2, 1, 49, 0, 0,
     kDscFeedLand},
    {"fin2000 side punch", SettingItem::zdmOutputOptionTypeFin2000, 9, 1, 1, 35, 0, 0,
     kDscFeedLand},
    {"fin2000 other punch, staple off", SettingItem::zdmOutputOptionTypeFin2000, 9, 1, 1, 66, 0, 0,
     kDscFeedEither},
    {"fin2000 HLT", SettingItem::zdmOutputOptionTypeFin2000, 6, 1, 0, 0, 0, 0, kDscFeedEither},
    {"fin3000 HLT", SettingItem::zdmOutputOptionTypeFin3000, 6, 1, 0, 0, 0, 0, kDscFeedNone},
    {"fin3000 A5", SettingItem::zdmOutputOptionTypeFin3000, 11, 1, 0, 0, 0, 0, kDscFeedEither},
    {"fin3000 A3 wide", SettingItem::zdmOutputOptionTypeFin3000, 512, 1, 0, 0, 0, 0, kDscFeedNone},
    {"fin3000 staple 68", SettingItem::zdmOutputOptionTypeFin3000, 9, 1, 0, 0, 1, 68, kDscFeedNone},
    // Step 2: Fin1000.
    {"fin1000 staple 33", SettingItem::zdmOutputOptionTypeFin1000, 9, 1, 0, 0, 1, 33, kDscFeedPort},
    {"fin1000 staple 33 turned", SettingItem::zdmOutputOptionTypeFin1000, 9, 2, 0, 0, 1, 33,
     kDscFeedLand},
    {"fin1000 staple 34", SettingItem::zdmOutputOptionTypeFin1000, 9, 1, 0, 0, 1, 34, kDscFeedLand},
    {"fin1000 staple 65", SettingItem::zdmOutputOptionTypeFin1000, 9, 1, 0, 0, 1, 65, kDscFeedNone},
    {"fin1000 punch ignored", SettingItem::zdmOutputOptionTypeFin1000, 9, 1, 1, 1, 0, 0,
     kDscFeedEither},
    {"fin1000 A5", SettingItem::zdmOutputOptionTypeFin1000, 11, 1, 0, 0, 0, 0, kDscFeedNone},
    // Step 3: FinBF.
    {"finBF staple 33", SettingItem::zdmOutputOptionTypeFinBF, 9, 1, 0, 0, 1, 33, kDscFeedEither},
    {"finBF staple 65 turned", SettingItem::zdmOutputOptionTypeFinBF, 9, 2, 0, 0, 1, 65,
     kDscFeedLand},
    {"finBF staple 67", SettingItem::zdmOutputOptionTypeFinBF, 9, 1, 0, 0, 1, 67, kDscFeedLand},
    {"finBF staple 68", SettingItem::zdmOutputOptionTypeFinBF, 9, 2, 0, 0, 1, 68, kDscFeedPort},
    {"finBF B5", SettingItem::zdmOutputOptionTypeFinBF, 13, 1, 0, 0, 0, 0, kDscFeedNone},
    // Step 4: type 14.
    {"type14 staple 49", SettingItem::zdmOutputOptionType14, 9, 1, 0, 0, 1, 49, kDscFeedPort},
    {"type14 staple 50 turned", SettingItem::zdmOutputOptionType14, 9, 2, 0, 0, 1, 50,
     kDscFeedPort},
    {"type14 staple 65", SettingItem::zdmOutputOptionType14, 9, 1, 0, 0, 1, 65, kDscFeedNone},
    {"type14 F", SettingItem::zdmOutputOptionType14, 514, 1, 0, 0, 0, 0, kDscFeedNone},
    // Step 5: type 15.
    {"type15 staple 50", SettingItem::zdmOutputOptionType15, 9, 1, 0, 0, 1, 50, kDscFeedEither},
    {"type15 staple 66 turned", SettingItem::zdmOutputOptionType15, 9, 2, 0, 0, 1, 66,
     kDscFeedPort},
    {"type15 A3 wide", SettingItem::zdmOutputOptionType15, 512, 1, 0, 0, 0, 0, kDscFeedEither},
    // Step 6: FIN1 units (staple 68 allowed).
    {"fin1 staple 68", SettingItem::zdmOutputOption2TypeFinMF, 9, 1, 0, 0, 1, 68, kDscFeedPort},
    {"fin1 punch 51", SettingItem::zdmOutputOption2TypeFIN1NA, 9, 1, 1, 51, 0, 0, kDscFeedLand},
    {"fin1 no punch", SettingItem::zdmOutputOption2TypeFIN1NoPunch, 9, 1, 1, 51, 0, 0,
     kDscFeedEither},
    {"fin1 HLT", SettingItem::zdmOutputOption2TypeFinMF, 6, 1, 0, 0, 0, 0, kDscFeedEither},
    // Step 7: Fin100Ex, reached through FIN2NE (its other items are Fin3000
    // items of step 1): no punching at 49 to 51.
    {"fin100ex punch 17", SettingItem::zdmOutputOption2TypeFIN2NE, 9, 1, 1, 17, 0, 0, kDscFeedPort},
    {"fin100ex punch 49", SettingItem::zdmOutputOption2TypeFIN2NE, 9, 1, 1, 49, 1, 34,
     kDscFeedLand},
    {"fin3000 punch 49", SettingItem::zdmOutputOption2TypeFin3000EU2, 9, 1, 1, 49, 1, 34,
     kDscFeedPort},
    {"fin100ex staple 68", SettingItem::zdmOutputOption2TypeFIN2NE, 9, 1, 0, 0, 1, 68,
     kDscFeedPort},
    // Step 8: Fin50.
    {"fin50 staple 65", SettingItem::zdmOutputOption2TypeFin50, 9, 1, 0, 0, 1, 65, kDscFeedPort},
    {"fin50 staple 65 turned", SettingItem::zdmOutputOption2TypeFin50, 9, 2, 0, 0, 1, 65,
     kDscFeedLand},
    {"fin50 staple off", SettingItem::zdmOutputOption2TypeFin50, 9, 1, 0, 0, 0, 65, kDscFeedEither},
    {"fin50 staple 68", SettingItem::zdmOutputOption2TypeFin50, 9, 1, 0, 0, 1, 68, kDscFeedNone},
    {"fin50 staple 49", SettingItem::zdmOutputOption2TypeFin50, 9, 1, 0, 0, 1, 49, kDscFeedEither},
    {"fin50 punch 2", SettingItem::zdmOutputOption2TypeFIN2NA, 9, 1, 1, 2, 1, 65, kDscFeedLand},
    {"fin50 punch off", SettingItem::zdmOutputOption2TypeFIN2NA, 9, 1, 0, 2, 1, 65, kDscFeedPort},
    {"fin50 no punch", SettingItem::zdmOutputOption2TypeFIN2NoPunch, 9, 1, 1, 2, 1, 65,
     kDscFeedPort},
    {"fin50 HLT", SettingItem::zdmOutputOption2TypeFin50, 6, 1, 0, 0, 0, 0, kDscFeedEither},
    {"fin50 custom", SettingItem::zdmOutputOption2TypeFin50, 384, 1, 0, 0, 0, 0, kDscFeedNone},
    // Step 9: Fin100 (punch 66 feeds upright).
    {"fin100 punch 66", SettingItem::zdmOutputOption2TypeFin100, 9, 2, 1, 66, 0, 0, kDscFeedPort},
    {"fin100 staple 68", SettingItem::zdmOutputOption2TypeFin100, 9, 1, 0, 0, 1, 68, kDscFeedPort},
    // Step 10: Fin1Dom, FIN4 and Fin2Dom.
    {"dom staple 66", SettingItem::zdmOutputOption2TypeFin2Dom, 9, 1, 0, 0, 1, 66, kDscFeedLand},
    {"dom HLT", SettingItem::zdmOutputOption2TypeFin1Dom, 6, 1, 0, 0, 0, 0, kDscFeedEither},
    {"dom Folio", SettingItem::zdmOutputOption2TypeFin1Dom, 14, 1, 0, 0, 0, 0, kDscFeedNone},
    {"dom no punch", SettingItem::zdmOutputOption2TypeFIN4NoPunch, 9, 1, 1, 1, 1, 34, kDscFeedLand},
};

// Each row is checked three ways: the decision itself and the two conditions derived from it.
TEST_F(OrientationConditions, FeedDirection) {
    for (const FeedCase& c : kFeedCases) {
        SCOPED_TRACE(c.what);
        if (c.unitItem) {
            Set(*c.unitItem, 1);
        }
        Paper(c.paper);
        // Paper, orientation and both finishing choices are overwritten in each row, so the unit
        // is the one setting that needs undoing at the end.
        SetAll({{SettingItem::dmOrientation, c.orientation},
                {SettingItem::zdmFuncSelectPunch, c.punchOn},
                {SettingItem::zdmPunchType, c.punch},
                {SettingItem::zdmFuncSelectStaple, c.stapleOn},
                {SettingItem::zdmStapleType, c.staple}});
        // The decision is compared as well because conditions 827 and 828 are both 0 for Either
        // and for None and cannot tell those two apart.
        EXPECT_EQ(DscDecideFeedDirection(ctx), c.direction);
        // 827 is 1 for Port and 828 is 1 for Land, so the two are never 1 together.
        EXPECT_EQ(DscGetConditionValue(ctx, 827), c.direction == kDscFeedPort ? 1u : 0u);
        EXPECT_EQ(DscGetConditionValue(ctx, 828), c.direction == kDscFeedLand ? 1u : 0u);
        if (c.unitItem) {
            // The unit has to go before the next row, because the first unit of the chain decides:
            // a Fin2000 item left installed in step 1 would answer for all the later steps. The
            // checks above are EXPECT, so this line is reached even when they fail.
            Set(*c.unitItem, 0);
        }
    }
}

// The first installed unit of the chain decides, even when a later one
// would take the paper.
TEST_F(OrientationConditions, FirstUnitOfTheChainDecides) {
    Paper(11); // A5: Fin50 takes it, Fin1000 does not
    // Staple 65 gives Fin50 a definite answer, Port, so the change to None below is easy to see.
    SetAll({{SettingItem::zdmFuncSelectStaple, 1}, {SettingItem::zdmStapleType, 65}});
    Set(SettingItem::zdmOutputOption2TypeFin50, 1);
    EXPECT_EQ(DscDecideFeedDirection(ctx), kDscFeedPort);
    // Fin1000 is installed second but stands at step 2 of the chain, ahead of Fin50 at step 8. The
    // result shows that the place in the chain counts, not the order of installing, and that a
    // refusal does not pass the job on to the next unit.
    Set(SettingItem::zdmOutputOptionTypeFin1000, 1);
    EXPECT_EQ(DscDecideFeedDirection(ctx), kDscFeedNone);
}

} // namespace

} // namespace cond_orientation_test
