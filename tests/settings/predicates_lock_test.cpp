#include "settings/item_access.h"
#include "settings/predicates_lock.h"
#include "tests/settings/predicates_fixture.h"

namespace predicates_lock_test {

namespace {

class LockPredicates : public PredicateTest {};

TEST_F(LockPredicates, AnyLockBit) {
    EXPECT_FALSE(StgHasAnyLock(ctx));
    for (DWORD item = ItemId(kLockBitFirst); item <= ItemId(kLockBitLast); ++item) {
        Set(item, 1);
        EXPECT_TRUE(StgHasAnyLock(ctx)) << item;
        Set(item, 0);
    }
    // Neighbouring bits of the same fields are not lock bits.
    Set(ItemId(kLockInfoItem), 1);
    Set(ItemId(kLockSmallPaperTrayItem), 1);
    EXPECT_FALSE(StgHasAnyLock(ctx));
    EXPECT_TRUE(StgIsLockInfoOn(ctx));
    Set(ItemId(kLockInfoItem), 0);
    EXPECT_FALSE(StgIsLockInfoOn(ctx));
}

TEST_F(LockPredicates, OneItemTests) {
    struct Case {
        BOOL (*test)(SettingContext*);
        DWORD item;
    } cases[] = {
        {StgIsDefaultLocked, 10418},   {StgIsTrayLocked, 10419},       {StgIsMediaLocked, 10420},
        {StgIsNupKindLocked, 10421},   {StgIsNupKindAllLocked, 10422}, {StgIsDuplexLocked, 10423},
        {StgIsPrintTypeLocked, 10424}, {StgIsResolutionLocked, 10425}, {StgIsColorLocked, 10426},
    };
    for (const Case& c : cases) {
        for (const Case& other : cases) {
            Set(other.item, other.item == c.item ? 1 : 0);
        }
        for (const Case& other : cases) {
            EXPECT_EQ(other.test(ctx), other.item == c.item ? 1 : 0)
                << "with " << c.item << " set, test of " << other.item;
        }
    }
}

TEST_F(LockPredicates, ControlLockedByItsLockItem) {
    ControlRecord control{};
    control.controlId = 2200;
    control.lockItem = 10419;
    Set(10419, 1);
    // Only a control with a lock message can be locked.
    EXPECT_FALSE(StgIsControlLocked(ctx, &control));
    control.lockMessageId = 12032;
    EXPECT_TRUE(StgIsControlLocked(ctx, &control));
    Set(10419, 0);
    EXPECT_FALSE(StgIsControlLocked(ctx, &control));
    control.lockItem = 0;
    EXPECT_FALSE(StgIsControlLocked(ctx, &control));
    EXPECT_FALSE(StgIsControlLocked(ctx, nullptr));
}

} // namespace

} // namespace predicates_lock_test
