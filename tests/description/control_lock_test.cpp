// The administrator lock of a control by its lock item.
#include "description/control_lock.h"

#include "settings/item_access.h"
#include "tests/settings/predicates_fixture.h"

namespace control_lock_test {

namespace {

using LockPredicates = PredicateTest;

TEST_F(LockPredicates, ControlLockedByItsLockItem) {
    ControlRecord control{};
    control.controlId = 2200;
    control.lockItem = 10419;
    Set(SettingItem::zdmLock000InfoBitTray, 1);
    // Only a control with a lock message can be locked.
    EXPECT_FALSE(StgIsControlLocked(ctx, &control));
    control.lockMessageId = 12032;
    EXPECT_TRUE(StgIsControlLocked(ctx, &control));
    Set(SettingItem::zdmLock000InfoBitTray, 0);
    EXPECT_FALSE(StgIsControlLocked(ctx, &control));
    control.lockItem = 0;
    EXPECT_FALSE(StgIsControlLocked(ctx, &control));
    EXPECT_FALSE(StgIsControlLocked(ctx, nullptr));
}

} // namespace

} // namespace control_lock_test
