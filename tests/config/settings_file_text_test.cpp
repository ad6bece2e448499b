// The device-settings text: the range transfer of the device items, the
// export file "KVSETEXP.txt" and the default settings file.
#include "tests/config/settings_file_fixture.h"

#include <gtest/gtest.h>

namespace zelp::test {
namespace settings_file_text_test {
namespace {

using SettingsFileTextTest = SettingsFileTest;

constexpr const char16_t* kExport = u"C:\\_zelp\\KVSETEXP.txt";

// The font table count is written as 0 whatever the context holds, and the 9 in the file is
// ignored on reading. The printer memory lies in the same range and does travel both ways, which
// shows that the transfer itself ran.
TEST_F(SettingsFileTextTest, RangeTransferNeverChangesTheFontTables) {
    Set(SettingItem::zdmFontTableNum, 3);
    Set(SettingItem::zdmDeviceFontNum, 2);
    Set(SettingItem::zdmPrinterMemory, 512);
    WCHAR key[261];
    CfgTransferItemRange(kFile, kCfgSfWrite, ctx, u"S", key, 10004, 10012);
    EXPECT_EQ(IniValue(u"S", u"zdmFontTableNum", kFile), u"0");
    EXPECT_EQ(IniValue(u"S", u"zdmPrinterMemory", kFile), u"512");
    EXPECT_EQ(Get(SettingItem::zdmFontTableNum), 3);
    EXPECT_EQ(Get(SettingItem::zdmDeviceFontNum), 2);

    Plant(kFile, "[S]\r\nzdmFontTableNum=9\r\nzdmPrinterMemory=1024\r\n");
    CfgTransferItemRange(kFile, kCfgSfRead, ctx, u"S", key, 10004, 10012);
    EXPECT_EQ(Get(SettingItem::zdmFontTableNum), 3);
    EXPECT_EQ(Get(SettingItem::zdmPrinterMemory), 1024);
}

// With the defaults flag the range 10001 to 10003 writes nothing at all, and the 0 planted in the
// file does not replace the 1 in the context. The same write without the flag stores the item.
TEST_F(SettingsFileTextTest, LogCodesStayOutWithTheDefaultsMode) {
    Set(SettingItem::zdmLogCodeUse, 1);
    WCHAR key[261];
    CfgTransferItemRange(kFile, kCfgSfWrite | kCfgSfDefaults, ctx, u"S", key, 10001, 10003);
    EXPECT_EQ(Bytes(kFile), "");
    CfgTransferItemRange(kFile, kCfgSfWrite, ctx, u"S", key, 10001, 10003);
    EXPECT_EQ(IniValue(u"S", u"zdmLogCodeUse", kFile), u"1");
    Plant(kFile, "[S]\r\nzdmLogCodeUse=0\r\n");
    CfgTransferItemRange(kFile, kCfgSfRead | kCfgSfDefaults, ctx, u"S", key, 10001, 10003);
    EXPECT_EQ(Get(SettingItem::zdmLogCodeUse), 1);
}

TEST_F(SettingsFileTextTest, ExportCarriesTheLockSummary) {
    // One lock is on while the stored summary says 0, so the exported 1 must be worked out from
    // the locks. The context still holds 0 afterwards.
    Set(SettingItem::zdmLock001InfoBitColor, 1); // the colour lock
    Set(SettingItem::zdmLockInfoLockInfo, 0);
    // A null path selects the fixed export file.
    ASSERT_TRUE(CfgExportDeviceSettingsText(nullptr, kCfgSfDefaults, ctx));
    EXPECT_EQ(IniValue(u"ZELPPrnSection", u"zdmLockInfoLockInfo", kExport), u"1");
    EXPECT_EQ(IniValue(u"ZELPPrnSection", u"zdmServerLogCode", kExport), u"<missing>");
    EXPECT_NE(IniValue(u"ZELPPrnSection", u"wdmPrintPostTray1Name", kExport), u"<missing>");
    EXPECT_EQ(Get(SettingItem::zdmLockInfoLockInfo), 0);
}

// The same key stands in both sections with different values. The defaults flag picks the language
// section (128), and mode 0 picks ZELPPrnSection (64), overwriting what the first import left.
TEST_F(SettingsFileTextTest, DefaultFileIsReadFromTheLanguageSection) {
    Plant(kFile, "[ZELPPrnSection]\r\nzdmPrinterMemory=64\r\n[" + Language() +
                     "]\r\nzdmPrinterMemory=128\r\n");
    ASSERT_TRUE(CfgImportDeviceSettingsText(kFile, kCfgSfDefaults, ctx));
    EXPECT_EQ(Get(SettingItem::zdmPrinterMemory), 128);
    ASSERT_TRUE(CfgImportDeviceSettingsText(kFile, 0, ctx));
    EXPECT_EQ(Get(SettingItem::zdmPrinterMemory), 64);
}

TEST_F(SettingsFileTextTest, TextSectionAfterAPlainSave) {
    Set(SettingItem::zdmWmID, 6);
    ASSERT_TRUE(CfgSaveSettingsFile(local, kFile, 0, ctx));
    ASSERT_TRUE(CfgSaveSettingsTextFile(local, nullptr, 0, ctx));
    const std::string text = Bytes(kExport);
    // rfind with position 0 matches only at the start of the text, so the settings section has to
    // come first in the file.
    EXPECT_EQ(text.rfind("[ZELPZsdSection]\r\nZstVersion=322\r\n", 0), 0u);
    EXPECT_NE(text.find("[ZELPPrnSection]"), std::string::npos);
    EXPECT_EQ(IniValue(u"ZELPZsdSection", u"zdmWmID", kExport), u"6");
    EXPECT_EQ(IniValue(u"ZELPZsdSection", u"dmOrientation", kExport), u"<missing>");
    // The settings were written under ZELPZsdSection, yet the context's printer name must read
    // "Office" once the save is done.
    EXPECT_EQ(std::u16string(ctx->work->printerName), u"Office");
}

} // namespace
} // namespace settings_file_text_test
} // namespace zelp::test
