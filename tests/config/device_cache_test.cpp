// The flags of the device query in printer data and in the device cache
// ini, what the cache's keys are taken to mean, and the one-time takeover of
// the device's default trays.
#include "config/cfg_device_config.h"
#include "settings/private_fields.h"
#include "tests/config/stored_fixture.h"

#include <gtest/gtest.h>

namespace zelp::test {
namespace device_cache_test {
namespace {

constexpr const char16_t* kCache = u"C:\\_zelp\\KVBIDIFL.ini";

class DeviceCacheTest : public StoredItemsTest {
  protected:
    void TearDown() override {
        StgPutEnv(ctx, EnvField::ServerClientMode, 0);
        StoredItemsTest::TearDown();
    }
    void ClearPrinterData() {
        for (const char16_t* name : {u"BidiFlag", u"BidiFunc", u"BidiExFlag"}) {
            std::u16string n = name;
            DeletePrinterDataW(local, n.data());
        }
    }
};

TEST_F(DeviceCacheTest, WhatTheCacheKeysAreTakenToMean) {
    struct Case {
        const char* section; // the printer's section body
        bool entry, valid, exEntry, exSet;
        BYTE func;
    } cases[] = {
        {"", false, false, false, false, 0},
        {"BidiFlag=1\r\nBidiExFlag=1\r\nBidiFunc=197\r\n", true, true, true, true, 197},
        {"BidiFlag=0\r\nBidiExFlag=0\r\nBidiFunc=0\r\n", true, false, true, false, 0},
        {"BidiFlag=7\r\nBidiFunc=255\r\n", true, true, false, false, 255},
        {"BidiFlag=abc\r\nBidiExFlag=-1\r\nBidiFunc=256\r\n", true, false, true, false, 0},
        {"BidiFlag=1\r\nBidiFunc=-3\r\n", true, true, false, false, 0},
        {"BidiFlag=\r\nBidiFunc=12x\r\n", true, false, false, false, 0},
        {"BidiFlag=1x\r\nBidiExFlag=2\r\n", true, false, true, true, 0},
    };
    for (const Case& c : cases) {
        Plant(kCache,
              std::string("[Other]\r\nBidiFlag=1\r\nBidiExFlag=1\r\n[Office]\r\n") + c.section);
        StgPutEnv(ctx, EnvField::BidiFunc, 99);
        EXPECT_EQ(InstHasDeviceCacheEntry(ctx), c.entry) << c.section;
        EXPECT_EQ(InstIsDeviceCacheValid(ctx), c.valid) << c.section;
        EXPECT_EQ(InstHasCacheBidiExFlag(ctx), c.exEntry) << c.section;
        EXPECT_EQ(InstIsCacheBidiExFlagSet(ctx), c.exSet) << c.section;
        InstLoadCacheBidiFunc(ctx);
        EXPECT_EQ(StgGetEnv(ctx, EnvField::BidiFunc), c.func) << c.section;
    }
}

TEST_F(DeviceCacheTest, SaveWritesTheDeviceItemsAndTheFlagsAndClearRemovesThem) {
    Set(SettingItem::zdmPrinterMemory, 256); // zdmPrinterMemory, a device item
    StgPutEnv(ctx, EnvField::BidiFunc, 0x1C5);
    ASSERT_TRUE(InstSaveDeviceCache(ctx));
    EXPECT_EQ(IniValue(u"Office", u"BidiFlag", kCache), u"1");
    EXPECT_EQ(IniValue(u"Office", u"BidiExFlag", kCache), u"1");
    EXPECT_EQ(IniValue(u"Office", u"BidiFunc", kCache), u"197");
    EXPECT_EQ(IniValue(u"Office", u"zdmPrinterMemory", kCache), u"256");
    ASSERT_TRUE(InstWriteCacheBidiFunc(ctx, 0x1C5));
    EXPECT_EQ(IniValue(u"Office", u"BidiFunc", kCache), u"197");
    Set(SettingItem::zdmPrinterMemory, 0);
    InstLoadDeviceCache(ctx);
    EXPECT_EQ(Get(SettingItem::zdmPrinterMemory), 256);
    EXPECT_TRUE(InstClearDeviceCache(ctx));
    EXPECT_EQ(IniValue(u"Office", u"BidiFlag", kCache), u"<missing>");
    EXPECT_FALSE(InstHasDeviceCacheEntry(ctx));
    EXPECT_TRUE(InstClearDeviceCache(ctx)); // no section: nothing changes
}

TEST_F(DeviceCacheTest, PrinterDataFlags) {
    ClearPrinterData();
    DWORD flag = 5;
    BYTE func = 5;
    EXPECT_FALSE(InstReadBidiFlag(local, &flag, ctx));
    EXPECT_FALSE(InstIsBidiFlagSet(local, ctx));
    EXPECT_FALSE(InstReadBidiFlag(local, nullptr, ctx));
    ASSERT_TRUE(InstWriteBidiFlag(local, 3, ctx));
    ASSERT_TRUE(InstWriteBidiFunc(local, 0xC5, ctx));
    ASSERT_TRUE(InstWriteBidiExFlag(local, 2, ctx));
    EXPECT_TRUE(InstReadBidiFlag(local, &flag, ctx));
    EXPECT_EQ(flag, 3u);
    EXPECT_TRUE(InstIsBidiFlagSet(local, ctx));
    EXPECT_TRUE(InstReadBidiFunc(local, &func, ctx));
    EXPECT_EQ(func, 0xC5);
    EXPECT_FALSE(InstIsBidiExFlagSetInPrinterData(local, ctx)); // bit 0 only
    std::vector<BYTE> bytes;
    DWORD type = 0;
    ASSERT_TRUE(Data(u"BidiFunc", &bytes, &type));
    EXPECT_EQ(bytes.size(), 1u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
}

TEST_F(DeviceCacheTest, WhereTheTakeoverFlagLives) {
    struct Case {
        const char* what;
        bool printerData; // BidiFlag in printer data: the user may store it
        const char* cache;
        BYTE serverClient;
        bool set;
    } cases[] = {
        {"nothing anywhere, may store", true, "", 0, false},
        {"nothing anywhere, may not store", false, "", 0, true},
        {"cache says 0", true, "BidiExFlag=0\r\n", 0, false},
        {"cache says 1", true, "BidiExFlag=1\r\n", 0, true},
        {"server-client ignores the cache", true, "BidiExFlag=1\r\n", 1, false},
    };
    for (const Case& c : cases) {
        ClearPrinterData();
        if (c.printerData) {
            PutU32(u"BidiFlag", 1);
        }
        Plant(kCache, std::string("[Office]\r\n") + c.cache);
        StgPutEnv(ctx, EnvField::ServerClientMode, c.serverClient);
        EXPECT_EQ(InstIsBidiExFlagSet(ctx), c.set) << c.what;
    }
    // Setting it goes where it is read.
    ClearPrinterData();
    PutU32(u"BidiFlag", 1);
    Plant(kCache, "[Office]\r\nBidiExFlag=0\r\n");
    StgPutEnv(ctx, EnvField::ServerClientMode, 0);
    ASSERT_TRUE(InstSetBidiExFlag(ctx));
    EXPECT_EQ(IniValue(u"Office", u"BidiExFlag", kCache), u"1");
    Plant(kCache, "");
    ASSERT_TRUE(InstSetBidiExFlag(ctx));
    EXPECT_TRUE(InstIsBidiExFlagSetInPrinterData(local, ctx));
}

TEST_F(DeviceCacheTest, DefaultTraysAreTakenOverOnce) {
    ClearPrinterData();
    PutU32(u"BidiFlag", 1);
    Plant(kCache, "");
    Set(SettingItem::zdmCoverDefTray, 3);
    Set(SettingItem::zdmMPDefTray, 4);
    Set(SettingItem::zdmReverseCoverDefTray, 5);
    Set(SettingItem::zdmChapterDefTray1, 2);
    InstApplyBidiDefaultTrays(ctx);
    EXPECT_EQ(Get(SettingItem::zdmCoverInputTray), 3);
    EXPECT_EQ(Get(SettingItem::zdmBackCoverInputTray), 3);
    EXPECT_EQ(Get(SettingItem::zdmMPInputTray), 4);
    EXPECT_EQ(Get(SettingItem::zdmReverseCoverInputTray), 5);
    EXPECT_EQ(Get(SettingItem::wdmChapterTray), 2);
    ASSERT_TRUE(InstSetBidiExFlag(ctx));
    Set(SettingItem::zdmCoverDefTray, 6);
    InstApplyBidiDefaultTrays(ctx);
    EXPECT_EQ(Get(SettingItem::zdmCoverInputTray), 3);
}

} // namespace
} // namespace device_cache_test
} // namespace zelp::test
