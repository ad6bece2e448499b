// The font lists between printer data and the context, and the device
// configuration load with the device cache ini.
#include "build_paths.h"
#include "config/cfg_device_config.h"
#include "config/cfg_font_lists.h"
#include "context/context_cache.h"
#include "context/context_open.h"
#include "settings/private_fields.h"
#include "tests/config/stored_fixture.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

namespace zelp::test {
namespace font_lists_test {
namespace {

std::u16string Face(const WCHAR* text) {
    return std::u16string(text);
}

class FontListsTest : public StoredItemsTest {
  protected:
    bool Has(const char16_t* name) {
        std::vector<BYTE> bytes;
        return Data(name, &bytes);
    }
    SHORT Count(const char16_t* name) {
        std::vector<BYTE> bytes;
        if (!Data(name, &bytes) || bytes.size() != 2) {
            return -1;
        }
        return static_cast<SHORT>(bytes[0] | (bytes[1] << 8));
    }
    void PutCount(const char16_t* name, SHORT n) {
        PutData(name, {static_cast<BYTE>(n), static_cast<BYTE>(n >> 8)});
    }
    // A table of n records "TTn"/"DEVn" held by the context.
    void HoldTable(DWORD n, const char16_t* prefix = u"") {
        auto* block = static_cast<FontSubstitutionRecord*>(
            StgAllocZeroed(n * sizeof(FontSubstitutionRecord)));
        for (DWORD i = 0; i < n; ++i) {
            std::u16string tt = std::u16string(prefix) + u"TT" + char16_t(u'0' + i + 1);
            std::u16string dev = std::u16string(prefix) + u"DEV" + char16_t(u'0' + i + 1);
            std::memcpy(block[i].trueTypeFace, tt.c_str(), (tt.size() + 1) * 2);
            std::memcpy(block[i].deviceFont, dev.c_str(), (dev.size() + 1) * 2);
        }
        CfgFreeFontLists(ctx);
        Set(kItemFontTableNum, n);
        Set(kFontTableItem, reinterpret_cast<LONG_PTR>(block));
    }
    void TearDown() override {
        CfgFreeFontLists(ctx);
        StoredItemsTest::TearDown();
    }
};

TEST_F(FontListsTest, AShrunkTableDeletesTheValuesOfTheLongerOne) {
    HoldTable(8);
    ASSERT_TRUE(CfgWriteFontTable(local, ctx, 0));
    EXPECT_TRUE(Has(u"TTFontTable8"));
    HoldTable(5, u"N");
    ASSERT_TRUE(CfgWriteFontTable(local, ctx, 0));
    EXPECT_EQ(Count(u"FontTableNum"), 5);
    EXPECT_EQ(Count(u"LastFontTableNum"), 5);
    for (int i = 1; i <= 8; ++i) {
        std::u16string tt = u"TTFontTable" + std::u16string(1, char16_t(u'0' + i));
        std::u16string dev = u"DevFontTable" + std::u16string(1, char16_t(u'0' + i));
        EXPECT_EQ(Has(tt.c_str()), i <= 5) << i;
        EXPECT_EQ(Has(dev.c_str()), i <= 5) << i;
    }
    // Read back: the new records, in order.
    CfgFreeFontLists(ctx);
    ASSERT_TRUE(CfgLoadFontTable(local, ctx));
    ASSERT_EQ(Get(kItemFontTableNum), 5);
    auto* table = reinterpret_cast<FontSubstitutionRecord*>(Get(kFontTableItem));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(Face(table[0].trueTypeFace), u"NTT1");
    EXPECT_EQ(Face(table[4].deviceFont), u"NDEV5");
}

TEST_F(FontListsTest, AnEmptyTableKeepsTheOldPairsAndLoadsEmpty) {
    HoldTable(3);
    ASSERT_TRUE(CfgWriteFontTable(local, ctx, 0));
    CfgFreeFontLists(ctx);
    Set(kItemFontTableNum, 0);
    EXPECT_FALSE(CfgWriteFontTable(local, ctx, 0));
    EXPECT_EQ(Count(u"FontTableNum"), 0);
    EXPECT_EQ(Count(u"LastFontTableNum"), 3);
    EXPECT_TRUE(Has(u"DevFontTable3"));
    EXPECT_TRUE(CfgLoadFontTable(local, ctx));
    EXPECT_EQ(Get(kItemFontTableNum), 0);
    EXPECT_EQ(Get(kFontTableItem), 0);
}

TEST_F(FontListsTest, AMissingOrBadValueLeavesTheListEmpty) {
    struct Case {
        const char* what;
        std::function<void()> plant;
        BOOL (*load)(HANDLE, SettingContext*);
        SettingItem countItem;
        SettingItem listItem;
        BOOL expected;
    };
    const Case cases[] = {
        {"a numbered device value missing",
         [this] {
             HoldTable(4);
             CfgWriteFontTable(local, ctx, 0);
             std::u16string name = u"DevFontTable3";
             DeletePrinterDataW(local, name.data());
         },
         CfgLoadFontTable, kItemFontTableNum, kFontTableItem, FALSE},
        {"a negative device-font count",
         [this] {
             PutCount(u"DeviceFontNum", -3);
             PutData(u"DeviceFont", std::vector<BYTE>(68, 'A'));
         },
         CfgLoadDeviceFontList, kItemDeviceFontNum, kDeviceFontItem, FALSE},
        {"an option-font array longer than its count",
         [this] {
             PutCount(u"OptionFontNum", 2);
             std::vector<BYTE> one(68 * 3, 'B'); // three records: refused
             PutData(u"OptionFont", one);
         },
         CfgLoadOptionFontList, kItemOptionFontNum, kOptionFontItem, FALSE},
    };
    for (const Case& c : cases) {
        c.plant();
        CfgFreeFontLists(ctx);
        EXPECT_EQ(c.load(local, ctx), c.expected) << c.what;
        EXPECT_EQ(Get(c.countItem), 0) << c.what;
        EXPECT_EQ(Get(c.listItem), 0) << c.what;
    }
}

TEST_F(FontListsTest, FontNamesFromPrinterDataAlwaysEndWithATerminator) {
    PutCount(u"DeviceFontNum", 1);
    PutData(u"DeviceFont", std::vector<BYTE>(68, 'A')); // no terminator anywhere
    ASSERT_TRUE(CfgLoadDeviceFontList(local, ctx));
    auto* fonts = reinterpret_cast<DeviceFontRecord*>(Get(kDeviceFontItem));
    ASSERT_NE(fonts, nullptr);
    EXPECT_EQ(fonts[0].name[31], 0);
    EXPECT_EQ(std::char_traits<char16_t>::length(fonts[0].name), 31u);
}

TEST_F(FontListsTest, UnchangedListsAreNotWrittenAgain) {
    // A full-load context whose baseline holds the same lists.
    struct Case {
        const char* what;
        BOOL (*write)(HANDLE, SettingContext*, DWORD);
        const char16_t* countName;
        SettingItem countItem;
        SettingItem referenceItem;
        DWORD recordSize;
    };
    const Case cases[] = {
        {"device fonts", CfgWriteDeviceFontList, u"DeviceFontNum", kItemDeviceFontNum,
         kDeviceFontItem, sizeof(DeviceFontRecord)},
        {"option fonts", CfgWriteOptionFontList, u"OptionFontNum", kItemOptionFontNum,
         kOptionFontItem, sizeof(DeviceFontRecord)},
        {"substitution table", CfgWriteFontTable, u"FontTableNum", kItemFontTableNum,
         kFontTableItem, sizeof(FontSubstitutionRecord)},
    };
    ctx->work->baselineBlock = &blocks->baseline;
    ctx->work->loadMode = kLoadFull;
    for (const Case& c : cases) {
        const DWORD bytes = 2 * c.recordSize;
        auto* live = static_cast<BYTE*>(StgAllocZeroed(bytes));
        auto* base = static_cast<BYTE*>(StgAllocZeroed(bytes));
        std::memset(live, 0x41, 8);
        std::memcpy(base, live, bytes);
        Set(c.countItem, 2);
        Set(c.referenceItem, reinterpret_cast<LONG_PTR>(live));
        StgSetBaselineItem(ctx, c.countItem, 2);
        StgSetBaselineItem(ctx, c.referenceItem, reinterpret_cast<LONG_PTR>(base));

        EXPECT_TRUE(c.write(local, ctx, kFontWriteIfChanged)) << c.what;
        EXPECT_FALSE(Has(c.countName)) << c.what << ": unchanged, not written";
        EXPECT_TRUE(c.write(local, ctx, 0)) << c.what;
        EXPECT_EQ(Count(c.countName), 2) << c.what << ": written without the change test";
        std::u16string name = c.countName;
        DeletePrinterDataW(local, name.data());

        live[0] = 0x42; // changed: written
        EXPECT_TRUE(c.write(local, ctx, kFontWriteIfChanged)) << c.what;
        EXPECT_EQ(Count(c.countName), 2) << c.what;

        Set(c.referenceItem, 0);
        StgSetBaselineItem(ctx, c.referenceItem, 0);
        StgFreeItemBlock(ctx, live);
        StgFreeItemBlock(ctx, base);
    }
    ctx->work->baselineBlock = nullptr;
}

TEST_F(FontListsTest, TheFactoryTableIsWrittenOnceAndLoadedOnRequest) {
    EXPECT_TRUE(CfgLoadDefaultFontTable(local, ctx)); // none: an empty table
    EXPECT_EQ(Get(kItemFontTableNum), 0);
    HoldTable(2, u"F");
    ASSERT_TRUE(CfgWriteFontTable(local, ctx, kFontWriteFactory));
    EXPECT_EQ(Count(u"DefFontTableNum"), 2);
    EXPECT_TRUE(Has(u"TTFontDefTable2"));
    EXPECT_FALSE(Has(u"FontTableNum"));
    EXPECT_TRUE(CfgInitDefaultFontTable(local, ctx)); // present: not rewritten
    HoldTable(1);
    ASSERT_TRUE(CfgLoadDefaultFontTable(local, ctx));
    ASSERT_EQ(Get(kItemFontTableNum), 2);
    auto* table = reinterpret_cast<FontSubstitutionRecord*>(Get(kFontTableItem));
    EXPECT_EQ(Face(table[1].trueTypeFace), u"FTT2");
}

// The device cache ini of the printer work folder.
TEST_F(FontListsTest, TheDeviceCacheCarriesDeviceItemsButNeverLocks) {
    struct Case {
        const char* what;
        bool canStore;     // "BidiFlag" in printer data: the user may write it
        BYTE serverClient; // server-client mode: the cache is never merged
        LONG_PTR memory;   // item 10012 afterwards
        bool sectionKept;
    };
    const Case cases[] = {
        {"printer data writable", true, 0, 256, false},
        {"printer data not writable", false, 0, 256, true},
        {"server-client mode", true, 1, 0, true},
    };
    const char16_t* cache = u"C:\\_zelp\\KVBIDIFL.ini";
    for (const Case& c : cases) {
        Plant(cache, "[Office]\r\nBidiFlag=1\r\nBidiFunc=197\r\nzdmPrinterMemory=256\r\n"
                     "zdmLockInfoLockInfo=1\r\nzdmLock000InfoBitDefault=1\r\n"
                     "zdmLock001InfoBitColor=1\r\n");
        std::u16string flag = u"BidiFlag", ram = u"RAM";
        DeletePrinterDataW(local, flag.data());
        DeletePrinterDataW(local, ram.data());
        if (c.canStore) {
            PutU32(u"BidiFlag", 1);
        }
        Set(SettingItem::zdmPrinterMemory, 0);
        StgPutEnv(ctx, EnvField::ServerClientMode, c.serverClient);
        ASSERT_TRUE(CfgLoadDeviceConfig(ctx)) << c.what;
        EXPECT_EQ(Get(SettingItem::zdmPrinterMemory), c.memory) << c.what;
        for (SettingItem lock :
             {SettingItem::zdmLockInfoLockInfo, SettingItem::zdmLock000InfoBitDefault,
              SettingItem::zdmLock001InfoBitColor}) {
            EXPECT_EQ(Get(lock), 0) << c.what << ": lock " << lock;
        }
        EXPECT_EQ(IniValue(u"Office", u"BidiFlag", cache), c.sectionKept ? u"1" : u"<missing>")
            << c.what;
        std::vector<BYTE> stored;
        EXPECT_EQ(Data(u"RAM", &stored), c.canStore && c.serverClient == 0) << c.what;
        if (c.serverClient == 0) {
            EXPECT_EQ(StgGetEnv(ctx, EnvField::BidiFunc), 197) << c.what;
        }
        CfgFreeFontLists(ctx);
    }
    StgPutEnv(ctx, EnvField::ServerClientMode, 0);
}

// A full open of the sample printer's context: the lists are created from
// its description.
class DescriptionFontsTest : public ConfigTest {
  protected:
    void SetUp() override {
        ConfigTest::SetUp();
        StgFlushContextCaches(TRUE);
        std::ifstream in(std::string(ZELP_SOURCE_DIR) + "/data/sample/ZLP186.ZPD",
                         std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        Plant(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZLP186.ZPD", text.str());
    }
    void TearDown() override {
        StgFlushContextCaches(TRUE);
        ConfigTest::TearDown();
    }
    SHORT Count(const char16_t* name) {
        SHORT n = -1;
        DWORD type = 0, needed = 0;
        std::u16string v = name;
        if (GetPrinterDataW(local, v.data(), &type, reinterpret_cast<LPBYTE>(&n), 2, &needed) !=
            0) {
            return -1;
        }
        return n;
    }
};

TEST_F(DescriptionFontsTest, AFirstFullOpenCreatesTheListsFromTheDescription) {
    SettingContext* ctx = StgOpenContextLoadMode(local, local, nullptr, kLoadFull, 0);
    ASSERT_NE(ctx, nullptr);
    struct Case {
        const char16_t* countName;
        SettingItem countItem;
        SettingItem referenceItem;
        SHORT count;
        const char16_t* first;
    };
    const Case cases[] = {
        {u"DeviceFontNum", kItemDeviceFontNum, kDeviceFontItem, 8, u"Courier"},
        {u"OptionFontNum", kItemOptionFontNum, kOptionFontItem, 3, u"OCR-A"},
        {u"FontTableNum", kItemFontTableNum, kFontTableItem, 5, u"Arial"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Count(c.countName), c.count) << std::string(c.countName, c.countName + 3);
        EXPECT_EQ(StgGetItem(ctx, c.countItem), c.count);
        const void* block = reinterpret_cast<const void*>(StgGetItem(ctx, c.referenceItem));
        ASSERT_NE(block, nullptr);
        const WCHAR* first = c.countItem == kItemFontTableNum
                                 ? static_cast<const FontSubstitutionRecord*>(block)->trueTypeFace
                                 : static_cast<const DeviceFontRecord*>(block)->name;
        EXPECT_EQ(std::u16string(first), c.first);
    }
    DWORD type = 0, needed = 0;
    std::u16string array = u"DeviceFont";
    GetPrinterDataW(local, array.data(), &type, nullptr, 0, &needed);
    EXPECT_EQ(needed, 8u * 68u);
    EXPECT_EQ(Count(u"LastFontTableNum"), 5);
    StgFreeContext(ctx, kCloseFreeNow);
}

} // namespace
} // namespace font_lists_test
} // namespace zelp::test
