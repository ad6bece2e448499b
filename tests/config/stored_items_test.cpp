// Stored items: the encoding of every type code through printer data and
// through the ini, refused and short values, the packed groups rebuilt from
// their single keys, and the reads and writes of whole storage areas.
#include "config/cfg_ini_image.h"
#include "config/cfg_stored_items.h"
#include "modules/fm_table.h"
#include "platform/kernel/profile.h"
#include "settings/item_access.h"
#include "tests/config/stored_fixture.h"
#include "tests/support/setting_items.h"

#include <string>
#include <vector>

namespace stored_items_test {

namespace {

using zelp::test::StoredItemsTest;
using Bytes = std::vector<BYTE>;

// Tests how setting items travel between the settings block and their two stores, printer data and
// the driver ini. Most tests follow one path: put a value into an item, write it out, check the
// raw stored form, overwrite the item, read it back. Single items come first, then groups of bits
// packed into one value, then whole areas, where load mode, baseline and module hook decide which
// items take part. Text items are compared through this helper, whose zero-filled buffer has one
// unit more than the item's size.
std::u16string Text(SettingContext* ctx, const ItemRecord* r) {
    std::vector<WCHAR> buffer(StgDescriptorSize(StgItemDescriptor(r)) + 1, 0);
    StgGetItemText(ctx, r, buffer.data());
    return buffer.data();
}

// One row per type code. A number row leaves text null and a text row ignores number. A storedSize
// of 0 stands for the item's full declared size, and stored may be just the first bytes of the
// value.
struct TypeCase {
    const char* what;
    SettingItem id;
    DWORD typeOverride; // 0: the item's own code
    LONG_PTR number;
    const char16_t* text; // text items: the value
    Bytes stored;         // the printer-data bytes (a text's first bytes)
    DWORD storedSize;
    DWORD regType;
    const char16_t* iniText; // null: the code has no ini form to test
};

// Numbers are stored low byte first: -300 is 0xFED4 and becomes D4 FE. The same four FF bytes read
// as -1 in the ini for code 3 but as 4294967295 for code 6, so the sign belongs to the type. A
// single bit is stored as a 4-byte 0 or 1, not as its mask, even for bit 31. The row number
// becomes a letter in the key, so the table should stay within 26 rows.
const TypeCase kTypeCases[] = {
    {"code 1 signed byte", SettingItem::zdmPresetNo, 0, -5, nullptr, {0xFB}, 1, REG_BINARY, u"-5"},
    {"code 2 signed 16-bit",
     SettingItem::zdmDstResolutionW,
     0,
     -300,
     nullptr,
     {0xD4, 0xFE},
     2,
     REG_BINARY,
     u"-300"},
    {"code 3 32-bit",
     SettingItem::zdmTotalCounter,
     0,
     0xFFFFFFFF,
     nullptr,
     {0xFF, 0xFF, 0xFF, 0xFF},
     4,
     REG_BINARY,
     u"-1"},
    {"code 4 unsigned byte",
     SettingItem::zdmMachineID,
     0,
     200,
     nullptr,
     {200},
     1,
     REG_BINARY,
     u"200"},
    {"code 5 unsigned 16-bit",
     SettingItem::zdmOutputTrayID,
     0,
     65535,
     nullptr,
     {0xFF, 0xFF},
     2,
     REG_BINARY,
     u"65535"},
    {"code 6 unsigned 32-bit, top value",
     SettingItem::zdmSrcPaperLengthDot,
     0,
     0xFFFFFFFF,
     nullptr,
     {0xFF, 0xFF, 0xFF, 0xFF},
     4,
     REG_BINARY,
     u"4294967295"},
    {"code 6 unsigned 32-bit, sign bit",
     SettingItem::zdmSrcPaperWidthDot,
     0,
     0x80000000,
     nullptr,
     {0, 0, 0, 0x80},
     4,
     REG_BINARY,
     u"2147483648"},
    {"code 6 logging is a DWORD",
     SettingItem::zdmLogging,
     0,
     7,
     nullptr,
     {7, 0, 0, 0},
     4,
     REG_DWORD,
     u"7"},
    {"bit 31 on",
     SettingItem::zdmFuncSelectReserve1,
     0,
     1,
     nullptr,
     {1, 0, 0, 0},
     4,
     REG_BINARY,
     u"1"},
    {"bit 0 off",
     SettingItem::zdmFuncSelectScale,
     0,
     0,
     nullptr,
     {0, 0, 0, 0},
     4,
     REG_BINARY,
     u"0"},
    {"code 10 ANSI text",
     SettingItem::zdmHFString,
     0,
     0,
     u"Draft copy",
     {'D', 'r', 'a', 'f', 't'},
     0,
     REG_BINARY,
     u"Draft copy"},
    {"code 11 UTF-16 text",
     SettingItem::dmDeviceName,
     0,
     0,
     u"B\u00fcro",
     {'B', 0, 0xFC, 0, 'r', 0},
     0,
     REG_BINARY,
     u"B\u00fcro"},
    {"code 13 string value", SettingItem::zdmHFString, 13, 0, nullptr, {}, 0, REG_SZ, nullptr},
};

TEST_F(StoredItemsTest, EveryTypeCodeRoundTripsThroughPrinterDataAndTheIni) {
    for (const TypeCase& c : kTypeCases) {
        SCOPED_TRACE(c.what);
        ItemRecord* r = Item(c.id);
        ASSERT_NE(r, nullptr);
        // Each row gets a key of its own, ProbeA, ProbeB and so on, so it can't find the value of
        // an earlier row. The record keeps a bare pointer into this string, which is good until
        // the end of the loop body; the next row that uses the item sets a new one.
        const std::u16string key =
            u"Probe" + std::u16string(1, static_cast<char16_t>(u'A' + (&c - kTypeCases)));
        r->iniKey = key.c_str();
        // With no section of its own, the item goes to the section named after the printer, which
        // is where the ini check below looks.
        r->iniSection = nullptr;
        // Taken before the override, so the forced type keeps the item's own area and size.
        const ValueDescriptor d = StgItemDescriptor(r);
        if (c.typeOverride != 0) {
            r->descriptor =
                StgMakeDescriptor(StgDescriptorArea(d), c.typeOverride, StgDescriptorSize(d));
        }
        // The row with a forced type counts as text but has none to compare. It checks the
        // registry type and the size, and that the read succeeds.
        const bool isText = c.text != nullptr || c.typeOverride != 0;
        const DWORD size = StgDescriptorSize(d);
        if (c.text != nullptr) {
            StgSetItemText(ctx, r, c.text);
        } else if (!isText) {
            StgWriteRaw(ctx, r, c.number);
        }
        // The expected value is read back from the item and not taken from the row, because an
        // item may return a number in its own width and sign.
        const LONG_PTR expected = isText ? 0 : StgReadRaw(ctx, r);

        ASSERT_TRUE(CfgWriteItemToPrinterData(local, ctx, r));
        Bytes stored;
        DWORD type = 0;
        ASSERT_TRUE(Data(key.c_str(), &stored, &type));
        EXPECT_EQ(type, c.regType);
        // A text is stored in its full declared size, not in the length of its characters.
        EXPECT_EQ(stored.size(), c.storedSize != 0 ? c.storedSize : size);
        EXPECT_EQ(Bytes(stored.begin(), stored.begin() + static_cast<long>(c.stored.size())),
                  c.stored);

        // Cleared, then read back from printer data.
        if (isText) {
            StgSetItemText(ctx, r, u"");
        } else {
            // Picks a value that surely differs from the expected one: 1 for an expected 0,
            // otherwise 0. A read that does nothing then fails the comparison.
            StgWriteRaw(ctx, r, expected == 0 ? 1 : 0);
        }
        ASSERT_TRUE(CfgReadItemFromPrinterData(local, ctx, r, kStoredReadNormal, nullptr));
        if (c.text != nullptr) {
            EXPECT_EQ(Text(ctx, r), c.text);
        } else if (!isText) {
            EXPECT_EQ(StgReadRaw(ctx, r), expected);
        }
        if (c.iniText == nullptr) {
            continue;
        }
        // The same through the driver ini, in the printer's section.
        ASSERT_TRUE(CfgWriteItemToIni(local, ctx, r, kDriverIni, nullptr, nullptr));
        EXPECT_EQ(IniValue(u"Office", key.c_str(), kDriverIni), c.iniText);
        // Cleared a second time, because the item still holds the right value from the
        // printer-data read and would hide an ini read that changes nothing.
        if (isText) {
            StgSetItemText(ctx, r, u"");
        } else {
            StgWriteRaw(ctx, r, expected == 0 ? 1 : 0);
        }
        ASSERT_TRUE(CfgReadItemFromIni(ctx, r, kDriverIni, nullptr, nullptr));
        if (isText) {
            EXPECT_EQ(Text(ctx, r), c.text);
        } else {
            EXPECT_EQ(StgReadRaw(ctx, r), expected);
        }
    }
}

TEST_F(StoredItemsTest, PrinterDataValuesOfAnotherSizeOrWithoutTerminator) {
    // A number stored with more bytes than the item has is refused and the item stays as it was.
    // With fewer bytes it is accepted and the rest becomes zero: {7} over 0x1234 gives 7, not
    // 0x1207. A text that fills its whole size loses its last character to the terminator, so 17
    // bytes of A read as 16.
    struct Case {
        const char* what;
        SettingItem id;
        const char16_t* key; // the item's own key unless given
        Bytes stored;        // empty: no value
        BOOL result;
        LONG_PTR before;
        LONG_PTR after;       // numbers
        const char16_t* text; // texts read back
    } cases[] = {
        {"u16 stored as 4 bytes is refused",
         SettingItem::zdmTray1Paper,
         nullptr,
         {1, 0, 0, 0},
         FALSE,
         0x1234,
         0x1234,
         nullptr},
        {"u16 stored as 1 byte: the rest is zero",
         SettingItem::zdmTray1Paper,
         nullptr,
         {7},
         TRUE,
         0x1234,
         7,
         nullptr},
        {"missing value leaves the item",
         SettingItem::zdmTray2Paper,
         nullptr,
         {},
         FALSE,
         9,
         9,
         nullptr},
        {"bit stored as 4-byte 0 clears it",
         SettingItem::zdmPrnFuncTakeOver,
         nullptr,
         {0, 0, 0, 0},
         TRUE,
         1,
         0,
         nullptr},
        {"ANSI text without terminator is cut", SettingItem::wdmPrintPostTray1Name, nullptr,
         Bytes(17, 'A'), TRUE, 0, 0, u"AAAAAAAAAAAAAAAA"},
        {"UTF-16 text without terminator is cut", SettingItem::dmDeviceName, u"ProbeName",
         Bytes(64, 'x'), TRUE, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ItemRecord* r = Item(c.id);
        // The key is not put back, which is fine here because the records are built anew for each
        // test.
        if (c.key != nullptr) {
            r->iniKey = c.key;
        }
        if (c.text == nullptr && c.id != SettingItem::dmDeviceName) {
            StgWriteRaw(ctx, r, c.before);
        }
        // An empty vector means that no value is stored at all. The second row writes over the 4
        // bytes the first one left under the same name.
        if (!c.stored.empty()) {
            PutData(r->iniKey, c.stored);
        }
        EXPECT_EQ(CfgReadItemFromPrinterData(local, ctx, r, kStoredReadNormal, nullptr), c.result);
        if (c.text != nullptr) {
            EXPECT_EQ(Text(ctx, r), c.text);
        } else if (c.id == SettingItem::dmDeviceName) {
            // Checked byte by byte, as pairs of x make no readable text. The item has 64 bytes, so
            // 62 and 63 are its last UTF-16 unit. Byte 61 still holds x, so no more than that one
            // unit is cut.
            const BYTE* p = StgItemStorage(ctx, r);
            EXPECT_EQ(p[62], 0);
            EXPECT_EQ(p[63], 0);
            EXPECT_EQ(p[61], 'x');
        } else {
            EXPECT_EQ(Get(c.id), c.after);
        }
    }
}

TEST_F(StoredItemsTest, IniTextsNumbersAndPaths) {
    Plant(u"C:\\_zelp\\ZLSETTNG.ini",
          "[Office]\r\nwdmChapterPage=\r\nzdmCopyProtectChar=\r\nOther=XYZ\r\n"
          "ChapterMax=  42abc\r\nChapterTrayMax=\r\nNeg=-7\r\n");
    // The record is given the key that the planted text uses, so that the empty line there can be
    // found.
    Item(SettingItem::zdmCopyProtectChar)->iniKey = u"zdmCopyProtectChar";
    // An empty value and a missing key are different things for a blankable text: the first clears
    // it, the second leaves it. For an ordinary text or a number an empty value counts as none. A
    // TRUE result does not prove that something was read, since a path without a drive letter also
    // returns TRUE and leaves the 11 in place.
    struct Case {
        const char* what;
        SettingItem id;
        const char16_t* key;
        const WCHAR* path;
        BOOL result;
        const char16_t* text; // texts afterwards
        LONG_PTR number;      // numbers afterwards
    } cases[] = {
        {"empty value leaves an ordinary text", SettingItem::wdmChapterPage, nullptr, kDriverIni,
         FALSE, u"keep", 0},
        {"empty value clears a blankable text", SettingItem::zdmCopyProtectChar, nullptr,
         kDriverIni, TRUE, u"", 0},
        {"a missing key leaves a blankable text", SettingItem::zdmCopyProtectChar, u"Absent",
         kDriverIni, FALSE, u"keep", 0},
        {"a blankable text is read", SettingItem::zdmCopyProtectChar, u"Other", kDriverIni, TRUE,
         u"XYZ", 0},
        {"digits up to the first other character", SettingItem::wdmChapterMax, nullptr, kDriverIni,
         TRUE, nullptr, 42},
        {"an empty number is no value", SettingItem::wdmChapterTrayMax, nullptr, kDriverIni, FALSE,
         nullptr, 11},
        {"a signed 16-bit number", SettingItem::wdmChapterUseTray1, u"Neg", kDriverIni, TRUE,
         nullptr, -7},
        {"a path without a drive letter does nothing", SettingItem::wdmChapterMax, nullptr,
         u"\\\\srv\\x\\a.ini", TRUE, nullptr, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ItemRecord* r = Item(c.id);
        // Some items appear in several rows with different keys, so the record's own key is kept
        // and put back at the end of each row. Without that, the last row would depend on what
        // earlier rows left behind.
        const WCHAR* key = r->iniKey;
        if (c.key != nullptr) {
            r->iniKey = c.key;
        }
        // The word keep and the number 11 are markers: finding them after the call means that the
        // read left the item alone.
        if (c.text != nullptr) {
            StgSetItemText(ctx, r, u"keep");
        } else {
            StgWriteRaw(ctx, r, 11);
        }
        EXPECT_EQ(CfgReadItemFromIni(ctx, r, c.path, nullptr, nullptr), c.result);
        if (c.text != nullptr) {
            EXPECT_EQ(Text(ctx, r), c.text);
        } else {
            EXPECT_EQ(Get(c.id), c.number);
        }
        r->iniKey = key;
    }
    // Writing through a path without a drive letter creates nothing.
    EXPECT_TRUE(CfgWriteItemToIni(local, ctx, Item(SettingItem::wdmChapterMax),
                                  u"\\\\srv\\x\\a.ini", nullptr, nullptr));
}

TEST_F(StoredItemsTest, WriteBufferAndIniImageSection) {
    Set(SettingItem::wdmChapterNum, 12);
    StgSetItemText(ctx, Item(SettingItem::wdmChapterPage), u"1,5,9");
    std::vector<char> buffer(kCfgIniWriteBufferSize, 0);
    // The length runs along from call to call. The first line takes 18 characters with its line
    // break, and the second one is added behind it.
    DWORD length = 0;
    ASSERT_TRUE(CfgWriteItemToIni(local, ctx, Item(SettingItem::wdmChapterNum), kDriverIni,
                                  buffer.data(), &length));
    ASSERT_TRUE(CfgWriteItemToIni(local, ctx, Item(SettingItem::wdmChapterPage), kDriverIni,
                                  buffer.data(), &length));
    // The text is built with the length, so the comparison also proves that the length covers both
    // lines and nothing after them.
    EXPECT_EQ(std::string(buffer.data(), length), "wdmChapterNum=12\r\nwdmChapterPage=1,5,9\r\n");
    // Read back from the same text as an image section body.
    Set(SettingItem::wdmChapterNum, 0);
    StgSetItemText(ctx, Item(SettingItem::wdmChapterPage), u"");
    // Both reads share this position and ask for the items in the order in which they stand in the
    // text. The buffer is passed on as a section body, without a header line.
    DWORD position = 0;
    EXPECT_TRUE(CfgReadItemFromIni(ctx, Item(SettingItem::wdmChapterNum), kDriverIni, buffer.data(),
                                   &position));
    EXPECT_TRUE(CfgReadItemFromIni(ctx, Item(SettingItem::wdmChapterPage), kDriverIni,
                                   buffer.data(), &position));
    EXPECT_EQ(Get(SettingItem::wdmChapterNum), 12);
    EXPECT_EQ(Text(ctx, Item(SettingItem::wdmChapterPage)), u"1,5,9");
}

TEST_F(StoredItemsTest, PackedGroupsAreRebuiltFromSingleKeysOnce) {
    // Lock bits: "LockDefault" and "LockDuplex" make the group value 0x21.
    PutU32(u"LockDefault", 1);
    // The first item is bit 0 and the duplex lock is bit 5, so the two keys give 0x01 + 0x20 =
    // 0x21.
    PutU32(u"LockDuplex", 1);
    constexpr SettingItemRun kLockBits0{SettingItem::zdmLock000InfoBitDefault,
                                        SettingItem::zdmLock000InfoBitResolution};
    // The group has no value of its own yet, so this call collects the single keys, sets the items
    // of the run and stores the packed byte. A bit with no key, such as the tray's, stays 0.
    EXPECT_TRUE(CfgReadPackedItemGroup(local, ctx, Item(SettingItem::zdmLock000InfoBitDefault), 0,
                                       kValueUInt8, u"zdmLock000InfoBit", kLockBits0));
    EXPECT_EQ(Get(SettingItem::zdmLock000InfoBitDefault), 1);
    EXPECT_EQ(Get(SettingItem::zdmLock000InfoBitDuplex), 1);
    EXPECT_EQ(Get(SettingItem::zdmLock000InfoBitTray), 0);
    Bytes group;
    ASSERT_TRUE(Data(u"zdmLock000InfoBit", &group));
    EXPECT_EQ(group, Bytes{0x21});
    // The record is itself again.
    EXPECT_EQ(std::u16string(Item(SettingItem::zdmLock000InfoBitDefault)->iniKey), u"LockDefault");
    EXPECT_EQ(StgDescriptorType(StgItemDescriptor(Item(SettingItem::zdmLock000InfoBitDefault))),
              kValueBitFirst);

    // Once the group exists, the single keys no longer count.
    PutU32(u"LockDefault", 0);
    // The item and its single key are both 0 now, so the 1 found below can come from nowhere but
    // the stored 0x21.
    Set(SettingItem::zdmLock000InfoBitDefault, 0);
    CfgReadPackedItemGroup(local, ctx, Item(SettingItem::zdmLock000InfoBitDefault), 0, kValueUInt8,
                           u"zdmLock000InfoBit", kLockBits0);
    EXPECT_EQ(Get(SettingItem::zdmLock000InfoBitDefault), 1);

    // Actions: "ACT_SECUREPRINT" and "ACT_PAUSEPRINT" give "zdmAction" 129.
    Plant(u"C:\\_zelp\\ZLSETTNG.ini", "[Office]\r\nACT_SECUREPRINT=1\r\nACT_PAUSEPRINT=1\r\n");
    // The 1 after the record selects the driver ini, where the calls above pass 0 for printer
    // data. The value is a 16-bit number here: bit 0 for security and bit 7 for pause give 1 + 128
    // = 129.
    EXPECT_TRUE(CfgReadPackedItemGroup(local, ctx, Item(SettingItem::zdmActionSecurity), 1,
                                       kValueUInt16, u"zdmAction",
                                       {SettingItem::zdmActionSecurity, SettingItem::zdmAction15}));
    EXPECT_EQ(Get(SettingItem::zdmActionSecurity), 1);
    EXPECT_EQ(Get(SettingItem::zdmActionPause), 1);
    EXPECT_EQ(Get(SettingItem::zdmActionProof), 0);
    EXPECT_EQ(IniValue(u"Office", u"zdmAction", kDriverIni), u"129");

    // Neither group nor single keys: the items keep their values and the
    // group is written with them.
    Set(SettingItem::zdmLock001InfoBitColor, 1);
    CfgReadPackedItemGroup(local, ctx, Item(SettingItem::zdmLock001InfoBitColor), 0, kValueUInt8,
                           u"zdmLock001InfoBit",
                           {SettingItem::zdmLock001InfoBitColor, SettingItem::zdmLock001InfoBit7});
    EXPECT_EQ(Get(SettingItem::zdmLock001InfoBitColor), 1);
    ASSERT_TRUE(Data(u"zdmLock001InfoBit", &group));
    EXPECT_EQ(group, Bytes{0x01});
    // Without a record there is nothing to read into, and the call has to return FALSE and not
    // touch the null pointer.
    EXPECT_FALSE(CfgReadPackedItemGroup(local, ctx, nullptr, 0, kValueUInt8, u"x",
                                        {SettingItem::dmDeviceName, SettingItem::dmSpecVersion}));
}

TEST_F(StoredItemsTest, AreaReadTakesEveryStoreAndTheSwitches) {
    PutData(u"Tray1Paper", {5, 0});
    // The packed values are chosen so that each checked item has its own bit: 0x3 sets bits 0 and
    // 1 of the lock info, 0x02 sets the tray lock, and the action value 5 = 1 + 4 sets actions 0
    // and 2.
    PutU32(u"zdmLockInfo", 0x3);
    PutData(u"zdmLock000InfoBit", {0x02});
    PutData(u"zdmLock001InfoBit", {0x00});
    Plant(u"C:\\_zelp\\ZLSETTNG.ini",
          "[Office]\r\nFrontFunc=4294967295\r\nwdmChapterNum=3\r\nzdmAction=5\r\n");
    struct Case {
        WORD loadMode;
        LONG_PTR frontFunc, chapterNum, action0, action2;
    } cases[] = {{0, 0xFFFFFFFF, 3, 1, 1}, {1, 0, 0, 0, 0}};
    // Mode 0 reads both stores. Mode 1 still takes the printer-data items and the locks, but
    // leaves the items kept in the driver ini at 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loadMode);
        Stamp(&blocks->block);
        // Clears what the previous case read, or the values from mode 0 would still be there in
        // mode 1, where 0 is expected. The first 400 bytes are kept.
        std::memset(blocks->block.bytes + 400, 0, sizeof blocks->block.bytes - 400);
        ctx->work->loadMode = c.loadMode;
        EXPECT_TRUE(CfgReadStoredItems(local, ctx, kStoredAllAreas, kStoredReadNormal, nullptr));
        EXPECT_EQ(Get(SettingItem::zdmTray1Paper), 5);
        EXPECT_EQ(Get(SettingItem::zdmLockInfoLockInfo), 1);
        EXPECT_EQ(Get(SettingItem::zdmLockInfo1), 1);
        EXPECT_EQ(Get(SettingItem::zdmLock000InfoBitTray), 1);
        EXPECT_EQ(Get(SettingItem::zdmFrontFunc), c.frontFunc);
        EXPECT_EQ(Get(SettingItem::wdmChapterNum), c.chapterNum);
        EXPECT_EQ(Get(SettingItem::zdmActionSecurity), c.action0);
        EXPECT_EQ(Get(SettingItem::zdmActionStored), c.action2);
        // Switches 2, 6, 7 and 11 are on in this build.
        for (SettingItem id : zelp::test::ItemsOfRun(
                 {SettingItem::wdmSpecial1Func0, SettingItem::wdmSpecial2Func7})) {
            const bool on =
                id == SettingItem::wdmSpecial1Func2 || id == SettingItem::wdmSpecial1Func6 ||
                id == SettingItem::wdmSpecial1Func7 || id == SettingItem::wdmSpecial2Func3;
            EXPECT_EQ(Get(id), on ? 1 : 0) << id;
        }
    }
}

TEST_F(StoredItemsTest, AreaWriteSkipsUnchangedItemsUnlessForced) {
    // The fixture turns the comparison off with load mode 1, so a test of unchanged items needs
    // both mode 0 and a baseline block.
    ctx->work->loadMode = 0;
    ctx->work->baselineBlock = &blocks->baseline;
    // The baseline is all zeros apart from its stamps. The 9 is thus a change and gets written,
    // while the 0 is not and leaves no value behind.
    Set(SettingItem::zdmTray1Paper, 9); // differs from the baseline
    Set(SettingItem::zdmTray2Paper, 0); // equal to it
    EXPECT_TRUE(CfgWriteStoredItems(local, ctx, 2, 0));
    Bytes v;
    EXPECT_TRUE(Data(u"Tray1Paper", &v));
    EXPECT_EQ(v, (Bytes{9, 0}));
    EXPECT_FALSE(Data(u"Tray2Paper", &v));
    // The lock groups are written on every call.
    EXPECT_TRUE(Data(u"zdmLockInfo", &v));
    EXPECT_EQ(v.size(), 4u);
    EXPECT_TRUE(Data(u"zdmLock000InfoBit", &v));
    EXPECT_EQ(v.size(), 1u);
    // The force flag skips the comparison, so the unchanged tray 2 item now gets a value as well.
    EXPECT_TRUE(CfgWriteStoredItems(local, ctx, 2, kStoredWriteForce));
    EXPECT_TRUE(Data(u"Tray2Paper", &v));
    // Areas 1 and 3 go to the driver ini; the actions as one value.
    Set(SettingItem::zdmPrnMethod, 3);
    Set(SettingItem::zdmActionProof, 1);
    // Proof is bit 1 and save is bit 8, which gives 2 + 256 = 258 in the one action value. The
    // single keys, which a read still accepts when the group is absent, are not written.
    Set(SettingItem::zdmActionSave, 1);
    EXPECT_TRUE(CfgSaveWorkAndDevmodeItems(local, ctx));
    EXPECT_EQ(IniValue(u"Office", u"PrnMethod", kDriverIni), u"3");
    EXPECT_EQ(IniValue(u"Office", u"zdmAction", kDriverIni), u"258");
    EXPECT_EQ(IniValue(u"Office", u"ACT_PROOFPRINT", kDriverIni), u"<missing>");
}

// The cover and chapter module keeps only the chapter items under their own
// names.
BOOL ChapterModule(SettingContext*, DWORD event, void* argument) {
    // The argument is cast for these two events alone, because other events may carry something
    // else. An answer of 0 lets the item through under its own name, as the chapter items in the
    // next test show; 1 holds it back.
    if (event == kFmEventBeforeItemRead || event == kFmEventBeforeItemWrite) {
        auto* e = static_cast<FmItemTransferEvent*>(argument);
        const auto id = static_cast<DWORD>(e->record->id);
        e->answer = id >= 996 && id <= 1009 ? 0 : 1;
    }
    return TRUE;
}

TEST_F(StoredItemsTest, OwnNameWriteFollowsEveryPlainWriteOfArea3) {
    // The hook has to be in place before the write, as it is asked about the items while the write
    // runs. The fixture takes it off again after the test.
    FmSetModuleEventHook(ChapterModule);
    Set(SettingItem::wdmChapterKind, 4);
    // The two items are checked in the ini under their own names, which is the form the chapter
    // module claims for its items. wdmSpecial1 lies outside that range and must not show up.
    Set(SettingItem::wdmChapterUseTray4, 2);
    EXPECT_TRUE(CfgWriteStoredItems(local, ctx, 3, 0));
    EXPECT_EQ(IniValue(u"Office", u"wdmChapterKind", kDriverIni), u"4");
    EXPECT_EQ(IniValue(u"Office", u"wdmChapterUseTray4", kDriverIni), u"2");
    // Other area-3 items stay where they were.
    EXPECT_EQ(IniValue(u"Office", u"wdmSpecial1", kDriverIni), u"<missing>");
    // The conversion lasts: a plain read now finds the chapter items.
    Set(SettingItem::wdmChapterUseTray4, 0);
    // The item was set to 0, so the 2 checked after both reads has to come from the ini. The reads
    // run in both load modes, first with the fixture's 1 and then with 0.
    EXPECT_TRUE(CfgReadStoredItems(local, ctx, 3, kStoredReadNormal, nullptr));
    ctx->work->loadMode = 0;
    EXPECT_TRUE(CfgReadStoredItems(local, ctx, 3, kStoredReadNormal, nullptr));
    EXPECT_EQ(Get(SettingItem::wdmChapterUseTray4), 2);
    // An own-name read of item 203 through printer data.
    PutData(u"zdmUserCode", {'4', '2', 0, 0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(CfgReadItemByOwnName(local, ctx, Item(SettingItem::zdmUserCode)));
    EXPECT_EQ(Text(ctx, Item(SettingItem::zdmUserCode)), u"42");
    EXPECT_FALSE(CfgReadItemByOwnName(local, ctx, nullptr));
}

TEST_F(StoredItemsTest, ChapterLimitsAndDeferredSettings) {
    Plant(u"C:\\_zelp\\ZLSETTNG.ini", "[Office]\r\nChapterMax=8\r\nChapterTrayMax=3\r\n");
    // The fixture leaves load mode at 1, in which an area read passes over the chapter number in
    // the ini. This call fetches the two limits from the ini in that mode too.
    EXPECT_TRUE(CfgLoadChapterLimits(ctx));
    EXPECT_EQ(Get(SettingItem::wdmChapterMax), 8);
    EXPECT_EQ(Get(SettingItem::wdmChapterTrayMax), 3);
    // Must succeed on a context that has had nothing but the chapter limits loaded into it.
    EXPECT_EQ(CfgEnsureDeferredSettingsLoaded(ctx), TRUE);
}

} // namespace

} // namespace stored_items_test
