#include "settings/item_access.h"
#include "settings/predicates_lock.h"
#include "tests/settings/predicates_fixture.h"
#include "tests/support/setting_items.h"

namespace predicates_lock_test {

namespace {

class LockPredicates : public PredicateTest {};

TEST_F(LockPredicates, AnyLockBit) {
    EXPECT_FALSE(StgHasAnyLock(ctx));
    for (SettingItem item : zelp::test::ItemsOfRun({kLockBitFirst, kLockBitLast})) {
        Set(item, 1);
        EXPECT_TRUE(StgHasAnyLock(ctx)) << item;
        Set(item, 0);
    }
    // Neighbouring bits of the same fields are not lock bits.
    Set(kLockInfoItem, 1);
    Set(kLockSmallPaperTrayItem, 1);
    EXPECT_FALSE(StgHasAnyLock(ctx));
    EXPECT_TRUE(StgIsLockInfoOn(ctx));
    Set(kLockInfoItem, 0);
    EXPECT_FALSE(StgIsLockInfoOn(ctx));
}

TEST_F(LockPredicates, OneItemTests) {
    struct Case {
        BOOL (*test)(SettingContext*);
        SettingItem item;
    } cases[] = {
        {StgIsDefaultLocked, SettingItem::zdmLock000InfoBitDefault},
        {StgIsTrayLocked, SettingItem::zdmLock000InfoBitTray},
        {StgIsMediaLocked, SettingItem::zdmLock000InfoBitMedia},
        {StgIsNupKindLocked, SettingItem::zdmLock000InfoBitNupKind},
        {StgIsNupKindAllLocked, SettingItem::zdmLock000InfoBitNupKindAll},
        {StgIsDuplexLocked, SettingItem::zdmLock000InfoBitDuplex},
        {StgIsPrintTypeLocked, SettingItem::zdmLock000InfoBitPrintType},
        {StgIsResolutionLocked, SettingItem::zdmLock000InfoBitResolution},
        {StgIsColorLocked, SettingItem::zdmLock001InfoBitColor},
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

} // namespace

} // namespace predicates_lock_test
