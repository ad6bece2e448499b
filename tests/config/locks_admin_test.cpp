// Administrator locks: locked values applied and saved, the lock bytes, the
// locked default settings, function enables, and what a user who is not an
// administrator may not write.
#include "config/cfg_enables.h"
#include "config/cfg_locks_admin.h"
#include "config/cfg_printer_data.h"
#include "config/cfg_stored_items.h"
#include "platform/kernel/machine.h"
#include "tests/config/stored_fixture.h"
#include "tests/support/setting_items.h"

#include <map>
#include <string>
#include <vector>

namespace locks_admin_test {

namespace {

using zelp::test::StoredItemsTest;
using Bytes = std::vector<BYTE>;

TEST_F(StoredItemsTest, LockedValuesAreAppliedRowByRow) {
    struct Case {
        const char* what;
        std::vector<SettingItem> bits;
        std::map<std::u16string, DWORD> data;
        BOOL result;
        std::map<SettingItem, LONG_PTR> after;
    } cases[] = {
        {"no lock: nothing read",
         {},
         {{u"LockColorData", 2}},
         TRUE,
         {{SettingItem::dmColor, 1}, {SettingItem::dmDefaultSource, 7}}},
        // One missing value leaves the other locks enforced.
        {"tray value missing, colour applied",
         {SettingItem::zdmLock000InfoBitTray, SettingItem::zdmLock001InfoBitColor},
         {{u"LockColorData", 2}},
         FALSE,
         {{SettingItem::dmDefaultSource, 7}, {SettingItem::dmColor, 2}}},
        {"print type goes to both items",
         {SettingItem::zdmLock000InfoBitPrintType},
         {{u"LockPrnMethodData", 3}},
         TRUE,
         {{SettingItem::zdmPrnMethod, 3}, {SettingItem::zdmLockPrnMethod, 3}}},
        {"N-up is switched on before its values are read",
         {SettingItem::zdmLock000InfoBitNupKind},
         {},
         FALSE,
         {{SettingItem::zdmFuncSelectNup, 1}, {SettingItem::zdmNUPPOSTKind, 0}}},
        {"N-up kind and layout",
         {SettingItem::zdmLock000InfoBitNupKind},
         {{u"LockNUPPOSTKindData", 2}, {u"LockNUPTypeData", 4}},
         TRUE,
         {{SettingItem::zdmFuncSelectNup, 1},
          {SettingItem::zdmNUPPOSTKind, 2},
          {SettingItem::zdmNUPType, 4}}},
        {"duplex",
         {SettingItem::zdmLock000InfoBitDuplex},
         {{u"LockDuplexTypeData", 2}},
         TRUE,
         {{SettingItem::zdmFuncSelectDuplex, 1}, {SettingItem::zdmDuplexType, 2}}},
        // A lock taken while the function was off holds it off.
        {"duplex locked off",
         {SettingItem::zdmLock000InfoBitDuplex},
         {{u"LockDuplexTypeData", 2}, {u"LockDuplexData", 0}},
         TRUE,
         {{SettingItem::zdmFuncSelectDuplex, 0}, {SettingItem::zdmDuplexType, 2}}},
        {"duplex locked on",
         {SettingItem::zdmLock000InfoBitDuplex},
         {{u"LockDuplexTypeData", 3}, {u"LockDuplexData", 1}},
         TRUE,
         {{SettingItem::zdmFuncSelectDuplex, 1}, {SettingItem::zdmDuplexType, 3}}},
        {"N-up locked off",
         {SettingItem::zdmLock000InfoBitNupKind},
         {{u"LockNUPPOSTKindData", 2}, {u"LockNUPTypeData", 4}, {u"LockNUPData", 0}},
         TRUE,
         {{SettingItem::zdmFuncSelectNup, 0},
          {SettingItem::zdmNUPPOSTKind, 2},
          {SettingItem::zdmNUPType, 4}}},
        {"resolution from the stored item",
         {SettingItem::zdmLock000InfoBitResolution},
         {},
         TRUE,
         {{SettingItem::zdmDstResolutionBoth, 4}}},
        {"media and tray",
         {SettingItem::zdmLock000InfoBitMedia, SettingItem::zdmLock000InfoBitTray},
         {{u"LockMediaData", 260}, {u"LockTrayData", 4}},
         TRUE,
         {{SettingItem::zdmMediaType, 260}, {SettingItem::dmDefaultSource, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (SettingItem id : zelp::test::ItemsOfRun(
                 {SettingItem::zdmLock000InfoBitDefault, SettingItem::zdmLock001InfoBit7})) {
            Set(id, 0);
        }
        for (SettingItem id :
             {SettingItem::dmDefaultSource, SettingItem::dmColor, SettingItem::zdmMediaType,
              SettingItem::zdmFuncSelectNup, SettingItem::zdmFuncSelectDuplex,
              SettingItem::zdmNUPPOSTKind, SettingItem::zdmNUPType, SettingItem::zdmDuplexType,
              SettingItem::zdmDstResolutionBoth, SettingItem::zdmPrnMethod,
              SettingItem::zdmLockPrnMethod}) {
            Set(id, 0);
        }
        Set(SettingItem::dmDefaultSource, 7);
        Set(SettingItem::dmColor, 1);
        Set(SettingItem::zdmLockDstResolutionBoth, 4);
        for (const char16_t* name : {u"LockTrayData", u"LockMediaData", u"LockPrnMethodData",
                                     u"LockColorData", u"LockNUPPOSTKindData", u"LockNUPTypeData",
                                     u"LockDuplexTypeData", u"LockNUPData", u"LockDuplexData"}) {
            std::u16string n = name;
            DeletePrinterDataW(local, n.data());
        }
        for (const auto& [name, value] : c.data) {
            PutU32(name.c_str(), value);
        }
        for (SettingItem bit : c.bits) {
            Set(bit, 1);
        }
        EXPECT_EQ(CfgApplyAdminLocks(local, ctx), c.result);
        for (const auto& [id, value] : c.after) {
            EXPECT_EQ(Get(id), value) << id;
        }
    }
}

TEST_F(StoredItemsTest, LockedValuesAreSavedByAnAdministratorOnly) {
    Set(SettingItem::zdmLock000InfoBitPrintType, 1);
    Set(SettingItem::zdmLock000InfoBitTray, 1);
    Set(SettingItem::zdmLockPrnMethod, 3);
    Set(SettingItem::dmDefaultSource, 260);
    EXPECT_TRUE(CfgSaveAdminLocks(local, ctx));
    Bytes v;
    ASSERT_TRUE(Data(u"LockPrnMethodData", &v));
    EXPECT_EQ(v, (Bytes{3, 0, 0, 0}));
    ASSERT_TRUE(Data(u"LockTrayData", &v));
    EXPECT_EQ(v, (Bytes{4, 1, 0, 0}));
    EXPECT_FALSE(Data(u"LockColorData", &v));
    // Applied back: the print type reaches both items.
    Set(SettingItem::zdmPrnMethod, 0);
    Set(SettingItem::zdmLockPrnMethod, 0);
    EXPECT_TRUE(CfgApplyAdminLocks(local, ctx));
    EXPECT_EQ(Get(SettingItem::zdmPrnMethod), 3);

    // The duplex lock taken while two-sided printing is off keeps it off,
    // and after it is taken on, on.
    for (const LONG_PTR on : {0, 1}) {
        Set(SettingItem::zdmLock000InfoBitDuplex, 1);
        Set(SettingItem::zdmFuncSelectDuplex, on);
        Set(SettingItem::zdmDuplexType, 2);
        EXPECT_TRUE(CfgSaveAdminLocks(local, ctx));
        ASSERT_TRUE(Data(u"LockDuplexData", &v));
        EXPECT_EQ(v, (Bytes{static_cast<BYTE>(on), 0, 0, 0}));
        Set(SettingItem::zdmFuncSelectDuplex, 1 - on);
        EXPECT_TRUE(CfgApplyAdminLocks(local, ctx));
        EXPECT_EQ(Get(SettingItem::zdmFuncSelectDuplex), on);
    }
    Set(SettingItem::zdmLock000InfoBitDuplex, 0);

    // A user who is not an administrator writes no lock, even through a
    // handle that an administrator opened.
    zelp::platform::MachineFacts user;
    user.administrator = false;
    machine.SetFacts(user);
    Set(SettingItem::zdmLockPrnMethod, 5);
    Set(SettingItem::zdmLock000InfoBitDefault, 1);
    Set(SettingItem::zdmTray1Paper, 8);
    EXPECT_FALSE(CfgSaveAdminLocks(local, ctx));
    ASSERT_TRUE(Data(u"LockPrnMethodData", &v));
    EXPECT_EQ(v, (Bytes{3, 0, 0, 0}));
    EXPECT_FALSE(CfgWriteLockDefaultData(local, ctx));
    EXPECT_FALSE(Data(u"LockDefaultData", &v));
    EXPECT_TRUE(CfgWriteStoredItems(local, ctx, 2, kStoredWriteForce));
    EXPECT_FALSE(Data(u"zdmLock000InfoBit", &v));
    EXPECT_FALSE(Data(u"LockResolutionBoth", &v));
    EXPECT_TRUE(Data(u"Tray1Paper", &v)); // not a lock
}

TEST_F(StoredItemsTest, LockDefaultDataIsTakenOnlyWhole) {
    auto block = [](DWORD size, WORD a2, WORD a3) {
        Bytes b(size, 0x5A);
        if (size > kArea3OffsetWord + 1) {
            StgWriteU16(b.data() + kArea1OffsetWord, 0);
            StgWriteU16(b.data() + kArea2OffsetWord, a2);
            StgWriteU16(b.data() + kArea3OffsetWord, a3);
        }
        return b;
    };
    struct Case {
        const char* what;
        Bytes stored; // empty: no value
        BOOL result;
    } cases[] = {
        {"missing", {}, FALSE},
        {"short by one byte", block(StgSettingsBlockSize - 1, 1236, 6500), FALSE},
        {"a few bytes", Bytes{1, 2, 3}, FALSE},
        {"oversized by one byte", block(StgSettingsBlockSize + 1, 1236, 6500), FALSE},
        {"foreign area words", block(StgSettingsBlockSize, 1236, 9000), FALSE},
        {"area words that reach outside", block(StgSettingsBlockSize, 60000, 6500), FALSE},
        {"exact", block(StgSettingsBlockSize, 1236, 6500), TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(blocks->lockDefault.bytes, 0, StgSettingsBlockSize);
        Stamp(&blocks->lockDefault);
        std::u16string name = kCfgLockDefaultDataValue;
        DeletePrinterDataW(local, name.data());
        if (!c.stored.empty()) {
            PutData(kCfgLockDefaultDataValue, c.stored);
        }
        EXPECT_EQ(CfgReadLockDefaultData(local, ctx), c.result);
        EXPECT_EQ(blocks->lockDefault.bytes[1000], c.result ? 0x5A : 0);
        EXPECT_EQ(StgReadU16(blocks->lockDefault.bytes + kArea3OffsetWord), 6500);
    }
    // Written whole, read back whole; no copy, no transfer.
    blocks->lockDefault.bytes[5000] = 0x42;
    EXPECT_TRUE(CfgWriteLockDefaultData(local, ctx));
    Bytes v;
    ASSERT_TRUE(Data(kCfgLockDefaultDataValue, &v));
    EXPECT_EQ(v.size(), StgSettingsBlockSize);
    EXPECT_EQ(v[5000], 0x42);
    ctx->work->lockDefaultBlock = nullptr;
    EXPECT_FALSE(CfgReadLockDefaultData(local, ctx));
    EXPECT_FALSE(CfgWriteLockDefaultData(local, ctx));
}

TEST_F(StoredItemsTest, DefaultLockReadsTheLockedDefaultsWithTheArea) {
    Bytes whole(StgSettingsBlockSize, 0);
    StgWriteU16(whole.data() + kArea2OffsetWord, 1236);
    StgWriteU16(whole.data() + kArea3OffsetWord, 6500);
    whole[900] = 0x77;
    PutData(kCfgLockDefaultDataValue, whole);
    PutData(kCfgLockBits0Value, {0x01});
    EXPECT_TRUE(CfgReadStoredItems(local, ctx, 2, kStoredReadNormal, nullptr));
    EXPECT_EQ(Get(SettingItem::zdmLock000InfoBitDefault), 1);
    EXPECT_EQ(blocks->lockDefault.bytes[900], 0x77);
}

TEST_F(StoredItemsTest, LockInfoBytes) {
    PutData(kCfgLockBits0Value, {0x22});
    PutData(kCfgLockBits1Value, {0x01});
    BYTE bits = 0;
    EXPECT_TRUE(CfgReadLockInfoBits(local, &bits, SettingItem::zdmLock000InfoBitDefault));
    EXPECT_EQ(bits, 0x22);
    EXPECT_TRUE(CfgReadLockInfoBits(local, &bits, SettingItem::zdmLock001InfoBitColor));
    EXPECT_EQ(bits, 0x01);
    bits = 9;
    EXPECT_FALSE(CfgReadLockInfoBits(local, &bits, SettingItem::zdmLock000InfoBitTray));
    EXPECT_EQ(bits, 9);
    EXPECT_FALSE(CfgReadLockInfoBits(local, nullptr, SettingItem::zdmLock000InfoBitDefault));
    DWORD mode = 0;
    EXPECT_FALSE(CfgReadAuthenticationMode(local, &mode));
    PutU32(u"AuthenticationMode", 2);
    EXPECT_TRUE(CfgReadAuthenticationMode(local, &mode));
    EXPECT_EQ(mode, 2u);
}

TEST_F(StoredItemsTest, FunctionEnablesFromTheUserInformationFile) {
    const char* functions =
        "Function1=5\r\nFunction2=5\r\nFunction3=5\r\nFunction4=5\r\nFunction5=5\r\n"
        "Function6=5\r\nFunction7=5\r\nFunction8=5\r\nFunction9=5\r\nFunction10=5\r\n"
        "Function11=5\r\nFunction12=5\r\nFunction13=5\r\nFunction14=5\r\nFunction15=5\r\n"
        "Function16=5\r\n";
    struct Case {
        const char* what;
        const char* path;
        const char* sectionName;
        bool on;
    } cases[] = {
        {"the printer's section, any letter case", "C:\\info\\users.ini", "pRiNtEr", true},
        {"the user's section", "C:\\info\\users.ini", "User", true},
        {"the driver's section", "C:\\info\\users.ini", "Driver", true},
        {"another word", "C:\\info\\users.ini", "Group", false},
        {"a relative path", "info\\users.ini", "Printer", false},
        {"no file named", "", "Printer", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Plant(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZLMODEL1.ini",
              std::string("[Office]\r\nUserInfomationFile=") + c.path + "\r\n");
        Plant(u"C:\\info\\users.ini", std::string("[Common]\r\nSectionName=") + c.sectionName +
                                          "\r\n[Office]\r\n" + functions + "[User]\r\n" +
                                          functions + "[ZELP Sample 186]\r\n" + functions);
        for (SettingItem id :
             zelp::test::ItemsOfRun({SettingItem::wdmSpecial1, SettingItem::wdmSpecial16})) {
            Set(id, 9);
        }
        CfgLoadFunctionEnables(ctx);
        CfgApplyUserEnableValue(ctx); // switch 1 is off: item 1170 stays
        for (SettingItem id :
             zelp::test::ItemsOfRun({SettingItem::wdmSpecial1, SettingItem::wdmSpecial16})) {
            const bool keyed = id == SettingItem::wdmSpecial3 || id == SettingItem::wdmSpecial7 ||
                               id == SettingItem::wdmSpecial8 || id == SettingItem::wdmSpecial12;
            EXPECT_EQ(Get(id), c.on && keyed ? 5 : 0) << id;
        }
    }
}

} // namespace

} // namespace locks_admin_test
