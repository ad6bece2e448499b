// The print-sheet orientation (condition 819) and the feed direction that
// the finishing choices force (conditions 827 and 828).
#include "description/cond_orientation.h"
#include "description/condition_dispatch.h"
#include "tests/description/cond_test_fixture.h"

#include <gtest/gtest.h>

namespace cond_orientation_test {

namespace {

class OrientationConditions : public ConditionTest {};

TEST_F(OrientationConditions, PrintSheetOrientation) {
    struct Case {
        LONG_PTR orientation;
        LONG_PTR nupOn, nupType, duplexOn, duplexType;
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
        SetAll({{kDscItemOrientation, c.orientation},
                {kDscItemFuncSelectNup, c.nupOn},
                {kDscItemNUPType, c.nupType},
                {kDscItemFuncSelectDuplex, c.duplexOn},
                {kDscItemDuplexType, c.duplexType}});
        SCOPED_TRACE(testing::Message()
                     << "orientation " << c.orientation << " nup " << c.nupOn << "/" << c.nupType
                     << " duplex " << c.duplexOn << "/" << c.duplexType);
        EXPECT_EQ(static_cast<DWORD>(DscCondPrintPaperOrient(ctx)), c.turned);
        EXPECT_EQ(DscGetConditionValue(ctx, ItemId(kCondPrintPaperOrient)), c.turned);
    }
}

// One row per unit of the chain and per choice.  Orientation 1 prints
// upright (o = 0), 2 turned (o = 1).
struct FeedCase {
    const char* what;
    DWORD unitItem;
    DWORD paper;
    LONG_PTR orientation;
    LONG_PTR punchOn, punch, stapleOn, staple;
    DWORD direction;
};

const FeedCase kFeedCases[] = {
    // No finisher.
    {"none", 0, 9, 1, 0, 0, 1, 65, kDscFeedNone},
    // Step 1: Fin2000 / Fin3000 units.
    {"fin2000 top punch", 10058, 9, 1, 1, 1, 0, 0, kDscFeedPort},
    {"fin2000 top punch turned", 10058, 9, 2, 1, 49, 0, 0, kDscFeedLand},
    {"fin2000 side punch", 10058, 9, 1, 1, 35, 0, 0, kDscFeedLand},
    {"fin2000 other punch, staple off", 10058, 9, 1, 1, 66, 0, 0, kDscFeedEither},
    {"fin2000 HLT", 10058, 6, 1, 0, 0, 0, 0, kDscFeedEither},
    {"fin3000 HLT", 10050, 6, 1, 0, 0, 0, 0, kDscFeedNone},
    {"fin3000 A5", 10050, 11, 1, 0, 0, 0, 0, kDscFeedEither},
    {"fin3000 A3 wide", 10050, 512, 1, 0, 0, 0, 0, kDscFeedNone},
    {"fin3000 staple 68", 10050, 9, 1, 0, 0, 1, 68, kDscFeedNone},
    // Step 2: Fin1000.
    {"fin1000 staple 33", 10049, 9, 1, 0, 0, 1, 33, kDscFeedPort},
    {"fin1000 staple 33 turned", 10049, 9, 2, 0, 0, 1, 33, kDscFeedLand},
    {"fin1000 staple 34", 10049, 9, 1, 0, 0, 1, 34, kDscFeedLand},
    {"fin1000 staple 65", 10049, 9, 1, 0, 0, 1, 65, kDscFeedNone},
    {"fin1000 punch ignored", 10049, 9, 1, 1, 1, 0, 0, kDscFeedEither},
    {"fin1000 A5", 10049, 11, 1, 0, 0, 0, 0, kDscFeedNone},
    // Step 3: FinBF.
    {"finBF staple 33", 10059, 9, 1, 0, 0, 1, 33, kDscFeedEither},
    {"finBF staple 65 turned", 10059, 9, 2, 0, 0, 1, 65, kDscFeedLand},
    {"finBF staple 67", 10059, 9, 1, 0, 0, 1, 67, kDscFeedLand},
    {"finBF staple 68", 10059, 9, 2, 0, 0, 1, 68, kDscFeedPort},
    {"finBF B5", 10059, 13, 1, 0, 0, 0, 0, kDscFeedNone},
    // Step 4: type 14.
    {"type14 staple 49", 10060, 9, 1, 0, 0, 1, 49, kDscFeedPort},
    {"type14 staple 50 turned", 10060, 9, 2, 0, 0, 1, 50, kDscFeedPort},
    {"type14 staple 65", 10060, 9, 1, 0, 0, 1, 65, kDscFeedNone},
    {"type14 F", 10060, 514, 1, 0, 0, 0, 0, kDscFeedNone},
    // Step 5: type 15.
    {"type15 staple 50", 10061, 9, 1, 0, 0, 1, 50, kDscFeedEither},
    {"type15 staple 66 turned", 10061, 9, 2, 0, 0, 1, 66, kDscFeedPort},
    {"type15 A3 wide", 10061, 512, 1, 0, 0, 0, 0, kDscFeedEither},
    // Step 6: FIN1 units (staple 68 allowed).
    {"fin1 staple 68", 10082, 9, 1, 0, 0, 1, 68, kDscFeedPort},
    {"fin1 punch 51", 10086, 9, 1, 1, 51, 0, 0, kDscFeedLand},
    {"fin1 no punch", 10089, 9, 1, 1, 51, 0, 0, kDscFeedEither},
    {"fin1 HLT", 10082, 6, 1, 0, 0, 0, 0, kDscFeedEither},
    // Step 7: Fin100Ex, reached through FIN2NE (its other items are Fin3000
    // items of step 1): no punching at 49 to 51.
    {"fin100ex punch 17", 10092, 9, 1, 1, 17, 0, 0, kDscFeedPort},
    {"fin100ex punch 49", 10092, 9, 1, 1, 49, 1, 34, kDscFeedLand},
    {"fin3000 punch 49", 10079, 9, 1, 1, 49, 1, 34, kDscFeedPort},
    {"fin100ex staple 68", 10092, 9, 1, 0, 0, 1, 68, kDscFeedPort},
    // Step 8: Fin50.
    {"fin50 staple 65", 10083, 9, 1, 0, 0, 1, 65, kDscFeedPort},
    {"fin50 staple 65 turned", 10083, 9, 2, 0, 0, 1, 65, kDscFeedLand},
    {"fin50 staple off", 10083, 9, 1, 0, 0, 0, 65, kDscFeedEither},
    {"fin50 staple 68", 10083, 9, 1, 0, 0, 1, 68, kDscFeedNone},
    {"fin50 staple 49", 10083, 9, 1, 0, 0, 1, 49, kDscFeedEither},
    {"fin50 punch 2", 10090, 9, 1, 1, 2, 1, 65, kDscFeedLand},
    {"fin50 punch off", 10090, 9, 1, 0, 2, 1, 65, kDscFeedPort},
    {"fin50 no punch", 10093, 9, 1, 1, 2, 1, 65, kDscFeedPort},
    {"fin50 HLT", 10083, 6, 1, 0, 0, 0, 0, kDscFeedEither},
    {"fin50 custom", 10083, 384, 1, 0, 0, 0, 0, kDscFeedNone},
    // Step 9: Fin100 (punch 66 feeds upright).
    {"fin100 punch 66", 10084, 9, 2, 1, 66, 0, 0, kDscFeedPort},
    {"fin100 staple 68", 10084, 9, 1, 0, 0, 1, 68, kDscFeedPort},
    // Step 10: Fin1Dom, FIN4 and Fin2Dom.
    {"dom staple 66", 10103, 9, 1, 0, 0, 1, 66, kDscFeedLand},
    {"dom HLT", 10102, 6, 1, 0, 0, 0, 0, kDscFeedEither},
    {"dom Folio", 10102, 14, 1, 0, 0, 0, 0, kDscFeedNone},
    {"dom no punch", 10101, 9, 1, 1, 1, 1, 34, kDscFeedLand},
};

TEST_F(OrientationConditions, FeedDirection) {
    for (const FeedCase& c : kFeedCases) {
        SCOPED_TRACE(c.what);
        if (c.unitItem != 0) {
            Set(c.unitItem, 1);
        }
        Paper(c.paper);
        SetAll({{kDscItemOrientation, c.orientation},
                {kDscItemFuncSelectPunch, c.punchOn},
                {kDscItemPunchType, c.punch},
                {kDscItemFuncSelectStaple, c.stapleOn},
                {kDscItemStapleType, c.staple}});
        EXPECT_EQ(DscDecideFeedDirection(ctx), c.direction);
        EXPECT_EQ(DscGetConditionValue(ctx, 827), c.direction == kDscFeedPort ? 1u : 0u);
        EXPECT_EQ(DscGetConditionValue(ctx, 828), c.direction == kDscFeedLand ? 1u : 0u);
        if (c.unitItem != 0) {
            Set(c.unitItem, 0);
        }
    }
}

// The first installed unit of the chain decides, even when a later one
// would take the paper.
TEST_F(OrientationConditions, FirstUnitOfTheChainDecides) {
    Paper(11); // A5: Fin50 takes it, Fin1000 does not
    SetAll({{kDscItemFuncSelectStaple, 1}, {kDscItemStapleType, 65}});
    Set(10083, 1);
    EXPECT_EQ(DscDecideFeedDirection(ctx), kDscFeedPort);
    Set(10049, 1);
    EXPECT_EQ(DscDecideFeedDirection(ctx), kDscFeedNone);
}

} // namespace

} // namespace cond_orientation_test
