// The settings-file transfer: the header check, the key set of each mode,
// values of every item class written and read back, passwords never
// written, the lock check of a plain read and the device-item pass.
#include "config/cfg_ini_image.h"
#include "config/cfg_settings_file_check.h"
#include "platform/kernel/file.h"
#include "tests/config/settings_file_fixture.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zelp::test {
namespace settings_file_format_test {
namespace {

using SettingsFileFormatTest = SettingsFileTest;

// The match is on the whole key name, so a key that merely begins with the wanted text does not
// count.
bool Contains(const std::vector<std::string>& keys, const std::string& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Each row plants a file whose single item is zdmWmID=9 while the context holds 3, so the value
// afterwards shows whether the body was applied, separately from the reported status. The low bit
// of the mode asks for a read. The other bits choose the kind of file, and with it how much of the
// header must match: version, machine and language for a plain read, version and machine for a
// preset or quality, none of them for the stamps as tabled here.
TEST_F(SettingsFileFormatTest, HeaderAcceptanceTable) {
    struct Case {
        std::string header;
        DWORD mode;
        INT status;
        bool applied;
    } cases[] = {
        {Header(322, 186, 1), 0x1, kCfgSfApplied, true},
        {Header(310, 186, 1), 0x1, kCfgSfApplied, true}, // converted first
        {Header(399, 186, 1), 0x1, kCfgSfApplied, true}, // same series
        {Header(299, 186, 1), 0x1, kCfgSfHeaderRefused, false},
        {Header(400, 186, 1), 0x1, kCfgSfHeaderRefused, false},
        {Header(322, 187, 1), 0x1, kCfgSfHeaderRefused, false},
        {Header(322, 186, 4), 0x1, kCfgSfHeaderRefused, false},
        {"ZstVersion=322\r\nZstMachine=186\r\n", 0x1, kCfgSfHeaderRefused, false},
        {"", 0x1, kCfgSfHeaderRefused, false},
        {Header(322, 186, 4), 0x8001, kCfgSfHeaderRefused, false}, // no warning, still refused
        // A preset is read whatever the language of the sheet that wrote it;
        // a file of another machine or series stays refused.
        {Header(322, 186, 4), 0x8005, kCfgSfApplied, true},
        {Header(322, 186, 0), 0x5, kCfgSfApplied, true},
        {Header(322, 186, 4), 0x20005, kCfgSfApplied, true},
        {Header(322, 187, 4), 0x8005, kCfgSfHeaderRefused, false},
        {Header(400, 186, 0), 0x8005, kCfgSfHeaderRefused, false},
        {"ZstVersion=322\r\nZstMachine=186\r\n", 0x8005, kCfgSfHeaderRefused, false},
        // So is a quality (which moves quality items only, not this one).
        {Header(322, 186, 4), 0x11, kCfgSfApplied, false},
        {Header(322, 186, 0), 0x8011, kCfgSfApplied, false},
        {Header(322, 187, 4), 0x11, kCfgSfHeaderRefused, false},
        {Header(400, 186, 1), 0x11, kCfgSfHeaderRefused, false},
        {Header(322, 187, 4), 0x21, kCfgSfApplied, true}, // stamps: version only
        {"", 0x21, kCfgSfApplied, true},
        {"", 0x201, kCfgSfApplied, true}, // source custom sizes: no header
    };
    // The context is shared by the rows, so the item goes back to 3 each time; otherwise the 9 of
    // an applied row would make the next refused row look applied.
    for (const Case& c : cases) {
        Set(SettingItem::zdmWmID, 3); // zdmWmID, a stamp item too
        Plant(kFile, "[Office]\r\n" + c.header + "zdmWmID=9\r\n");
        // The result is checked for refused headers alone. An applied file of one item may still
        // return 0, because items that the file lacks count against the result.
        const BOOL result = CfgTransferSettingsFile(local, kFile, c.mode, ctx);
        EXPECT_EQ(StgGetFileLoadStatus(ctx), c.status) << c.header << " mode " << c.mode;
        if (c.status == kCfgSfHeaderRefused) {
            EXPECT_TRUE(result); // not a failure: nothing was applied
        }
        // Mode 0x201 moves the source custom sizes and zdmWmID is not one of them, so its row has
        // status applied while the item stays at 3.
        if (c.mode != 0x201) {
            EXPECT_EQ(Get(SettingItem::zdmWmID), c.applied ? 9 : 3)
                << c.header << " mode " << c.mode;
        }
    }
}

// The returned value and the load status answer different questions, and a caller needs both. A
// refused header gives TRUE with nothing loaded, an incomplete file gives FALSE with its items
// loaded, and an unreadable path gives FALSE with a status of its own.
TEST_F(SettingsFileFormatTest, QualityHeaderAndUnreadableFiles) {
    Set(SettingItem::zdmBrightness, 2);
    // (a quality of another machine; another language is read, see above)
    Plant(kFile, "[Office]\r\n" + Header(322, 187, 1) + "zdmBrightness=-7\r\n");
    // The file's machine code 187 differs from the 186 that the header check wants, so the
    // brightness stays at 2 although the call returns TRUE.
    EXPECT_TRUE(CfgTransferSettingsFile(local, kFile, 0x11, ctx));
    EXPECT_EQ(StgGetFileLoadStatus(ctx), kCfgSfHeaderRefused);
    EXPECT_EQ(Get(SettingItem::zdmBrightness), 2);
    // The items the file lacks make the result 0; the others apply.
    Plant(kFile, "[Office]\r\n" + Header() + "zdmBrightness=-7\r\n");
    // Same file body, now with a matching header: FALSE here does not mean that nothing changed,
    // since the brightness has already moved from 2 to -7.
    EXPECT_FALSE(CfgTransferSettingsFile(local, kFile, 0x11, ctx));
    EXPECT_EQ(StgGetFileLoadStatus(ctx), kCfgSfApplied);
    EXPECT_EQ(Get(SettingItem::zdmBrightness), -7);
    // A path without a drive letter is refused before anything is touched.
    EXPECT_FALSE(CfgTransferSettingsFile(local, u"a.zst", 0x1, ctx));
    // The status is still the one left by the transfer before, because the refused call does not
    // set it. After a FALSE result it can therefore describe an earlier file.
    EXPECT_EQ(StgGetFileLoadStatus(ctx), kCfgSfApplied);
    // A folder in place of the file cannot be read.
    Plant(u"C:\\_zelp\\dir.zst\\x", "");
    // Planting a file named x below dir.zst is what makes dir.zst a folder, so the path has a
    // valid form and the failure comes from reading it.
    EXPECT_FALSE(CfgTransferSettingsFile(local, u"C:\\_zelp\\dir.zst", 0x1, ctx));
    EXPECT_EQ(StgGetFileLoadStatus(ctx), kCfgSfUnreadable);
}

// The exact files of the custom-size modes and the quality mode.
TEST_F(SettingsFileFormatTest, FixtureFilesOfTheSmallModes) {
    SetText(SettingItem::wdmFreeSizeName, "Wide");
    Set(SettingItem::wdmFreeSizeWidth, 30000);
    // This is the largest unsigned 32-bit number. The file must show it as 4294967295; a signed
    // conversion on the way would write -1.
    Set(SettingItem::wdmFreeSizeLength, 4294967295LL);
    Set(SettingItem::wdmFreeSizeTray, 2);
    Set(SettingItem::wdmFreeSizeOrient, 1);
    // Mode 0x82 is the write bit with the custom-size bit. Its header is the version alone, with
    // no machine, language or check line, and the byte comparison fixes the item order and the
    // CRLF line ends as well.
    ASSERT_TRUE(CfgTransferSettingsFile(local, kFile, 0x82, ctx));
    EXPECT_EQ(Bytes(kFile), "[Office]\r\nZstVersion=322\r\nwdmFreeSizeName=Wide\r\n"
                            "wdmFreeSizeWidth=30000\r\nwdmFreeSizeLength=4294967295\r\n"
                            "wdmFreeSizeTray=2\r\nwdmFreeSizeOrient=1\r\n");

    // Source sizes: no header; the section of another mode stays below.
    Set(SettingItem::wdmSrcFreeSizeWidth, 7);
    // A second path is used so that the section just written to the first file cannot mix with
    // this one.
    ASSERT_TRUE(CfgTransferSettingsFile(local, u"C:\\_zelp\\b.zst", 0x202, ctx));
    // Items with an empty text or a zero are still written as lines of their own, so the five keys
    // appear even though a value was given to the width alone.
    EXPECT_EQ(Bytes(u"C:\\_zelp\\b.zst"),
              "[Office]\r\nwdmSrcFreeSizeName=\r\nwdmSrcFreeSizeWidth=7\r\n"
              "wdmSrcFreeSizeLength=0\r\nwdmSrcFreeSizeTray=0\r\nwdmSrcFreeSizeOrient=0\r\n");

    // The quality file carries the four header keys and the check line before its items, unlike
    // the two custom-size files above.
    ASSERT_TRUE(CfgTransferSettingsFile(local, u"C:\\_zelp\\q.zsq", 0x12, ctx));
    const std::vector<std::string> quality = Keys(u"C:\\_zelp\\q.zsq", "Office");
    const std::vector<std::string> expected = {"ZstVersion",
                                               "ZstMachine",
                                               "ZstLanguage",
                                               "ZstOSKind",
                                               "ZstCheck",
                                               "zdmDstResolutionW",
                                               "zdmDstResolutionH",
                                               "zdmAdjustMode",
                                               "zdmAdjustObject",
                                               "zdmCharBlack",
                                               "zdmDitherType",
                                               "zdmBrightness",
                                               "zdmContrast",
                                               "zdmQualityFuncEnhanceBOLD",
                                               "zdmQualityFuncDstResolutionBoth",
                                               "zdmQualityFuncTextBitmap",
                                               "zdmImagePrint",
                                               "zdmColorProcess",
                                               "zdmUserPrintMacro",
                                               "zdmTTFont",
                                               "zdmResBorder",
                                               "zdmSmoothing",
                                               "zdmHiddenDstResolutionBoth",
                                               "wdmUserSetType",
                                               "wdmDitherTypeText",
                                               "wdmDitherTypeLine",
                                               "wdmDitherTypeImage",
                                               "wdmBrightnessText",
                                               "wdmBrightnessLine",
                                               "wdmBrightnessImage",
                                               "wdmContrastText",
                                               "wdmContrastLine",
                                               "wdmContrastImage"};
    // Comparing the vectors checks the order as well as the membership, so an item that joins or
    // leaves the quality set, or moves within it, needs the list above changed too.
    EXPECT_EQ(quality, expected);
}

// The check line's layout, which every reader of a saved file relies on:
// after the header keys, "ZstCheck=" with the decimal size and the CRC-32
// (eight upper-case hexadecimal digits) of the section's text from the line
// after its header line to its end, less the check line.
TEST_F(SettingsFileFormatTest, TheCheckLineGivesTheSizeAndTheCrcOfTheSection) {
    // The buffer has the full write size because sealing inserts the check line in place and moves
    // the rest of the text up.
    char buffer[kCfgIniWriteBufferSize] = "[S]\r\nZstVersion=322\r\nA=1\r\n";
    DWORD length = static_cast<DWORD>(std::strlen(buffer));
    // The two offsets are the start of the section's text, 5 after "[S]" and its line end, and the
    // place for the check line, 5 + 16 = 21 after the version line. The size in the expected check
    // line is 21 as well, but for another reason: 16 bytes of the version line plus 5 of "A=1"
    // with its line end. On return the length includes the inserted line.
    ASSERT_TRUE(CfgSealSectionText(buffer, kCfgIniWriteBufferSize, &length, 5, 21));
    EXPECT_EQ(std::string(buffer, length),
              "[S]\r\nZstVersion=322\r\nZstCheck=21,26366DDC\r\nA=1\r\n");
    // The checker takes the text from the line after the section header, so the first 5 characters
    // are dropped here.
    const std::string text(buffer + 5, length - 5);
    EXPECT_EQ(CfgCheckSectionText(text.c_str()), CfgSectionCheck::kWhole);
    // The sealed size is 21. Cutting "A=1" with its line end leaves 16 bytes and cutting one
    // character leaves 20, so both are short and reported as cut. With LF ends the text has 15 + 4
    // = 19 bytes, and one more for each of the two line ends gives 21 again, which is why it can
    // still be verified. A check line that cannot be parsed counts as changed, even when text is
    // missing too.
    const struct {
        const char* name;
        std::string text;
        CfgSectionCheck check;
    } cases[] = {
        {"other keys added after it", text + "Readonly=1\r\n", CfgSectionCheck::kWhole},
        {"another section after it", text + "[T]\r\nB=2\r\n", CfgSectionCheck::kWhole},
        {"its last line cut", text.substr(0, text.size() - 5), CfgSectionCheck::kCut},
        {"its last line end cut", text.substr(0, text.size() - 1), CfgSectionCheck::kCut},
        {"a value changed", "ZstVersion=322\r\nZstCheck=21,26366DDC\r\nA=2\r\n",
         CfgSectionCheck::kChanged},
        {"a header key changed", "ZstVersion=323\r\nZstCheck=21,26366DDC\r\nA=1\r\n",
         CfgSectionCheck::kChanged},
        {"the check's number changed", "ZstVersion=322\r\nZstCheck=2x,26366DDC\r\nA=1\r\n",
         CfgSectionCheck::kChanged},
        {"the check cut", "ZstVersion=322\r\nZstCheck=21,2636", CfgSectionCheck::kChanged},
        {"no check line (an older file)", "ZstVersion=322\r\nA=1\r\n", CfgSectionCheck::kUnsealed},
        // An editor that writes LF line ends: the text checked as written.
        {"its line ends changed to LF", "ZstVersion=322\nZstCheck=21,26366DDC\nA=1\n",
         CfgSectionCheck::kLineEnds},
        {"LF line ends and a value changed", "ZstVersion=322\nZstCheck=21,26366DDC\nA=2\n",
         CfgSectionCheck::kChangedLineEnds},
        {"LF line ends and its last line cut", "ZstVersion=322\nZstCheck=21,26366DDC\n",
         CfgSectionCheck::kCut},
        {"LF line ends and a line added inside", "ZstVersion=322\nZstCheck=21,26366DDC\nB=1\nA=1\n",
         CfgSectionCheck::kChangedLineEnds},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CfgCheckSectionText(c.text.c_str()), c.check) << c.name;
}

// A plain save's device items, written after the settings, are under the
// section's check too.  A file an earlier version wrote, whose check stops
// before them, reads with a note, and is still refused when it was cut
// short or when keys were added after them.
TEST_F(SettingsFileFormatTest, TheCheckCoversTheDeviceItemsAfterTheSettings) {
    // This goes through the full save, which adds the device items after the settings; a plain
    // transfer in mode 0x2 leaves out keys such as zdmPrinterMemory.
    ASSERT_TRUE(CfgSaveSettingsFile(local, kFile, kCfgSfWrite, ctx));
    const std::string saved = Bytes(kFile);
    // The section header is the first line of the file, so the text to check starts after the
    // first line feed. The offset is used again below to put that header line back.
    const std::size_t bodyStart = saved.find('\n') + 1;
    const std::string text = saved.substr(bodyStart);
    // This key is the first of the device items and divides the text: the settings with their
    // check line lie before it, the device items from it on. If another device item were written
    // first, the split would have to follow.
    const std::size_t tailAt = text.find("zdmPrnFuncAuthenticationMode=");
    ASSERT_NE(tailAt, std::string::npos);
    // The last line a save writes.
    const std::string lastLine = text.substr(text.rfind("zdmLockDstResolutionBoth="));
    ASSERT_EQ(lastLine.substr(lastLine.size() - 2), "\r\n");

    // The same file as an earlier version wrote it: the check sealed over
    // the settings alone, the device items appended after it.
    const std::size_t checkAt = text.find("ZstCheck=");
    // One past the line feed, so that the check line is taken out together with its line end.
    const std::size_t checkEnd = text.find('\n', checkAt) + 1;
    // The settings text without the old check line and without the device items, which is what the
    // new check has to cover.
    std::string settings = text.substr(0, checkAt) + text.substr(checkEnd, tailAt - checkEnd);
    std::vector<char> buffer(settings.begin(), settings.end());
    // The vector is filled with the settings first and then enlarged, which leaves room for the
    // line that sealing inserts; the used part is tracked in length, not by the vector's size.
    buffer.resize(kCfgIniWriteBufferSize * 2);
    DWORD length = static_cast<DWORD>(settings.size());
    // The start offset is 0 because the section header was already dropped, where the test above
    // passes 5. The check line goes back to checkAt, which is still the end of the header keys
    // because the removed line began exactly there.
    ASSERT_TRUE(CfgSealSectionText(buffer.data(), static_cast<DWORD>(buffer.size()), &length, 0,
                                   static_cast<DWORD>(checkAt)));
    // The device items are appended after sealing, so neither the size nor the CRC in the check
    // line includes them.
    const std::string older = std::string(buffer.data(), length) + text.substr(tailAt);

    // A pattern that is not found gives an empty text rather than an unchanged one. The assertion
    // in the loop below then stops the test, where an unchanged text would quietly test the wrong
    // thing.
    auto replaced = [](std::string t, const std::string& from, const std::string& to) {
        const std::size_t at = t.find(from);
        return at == std::string::npos ? std::string() : t.replace(at, from.size(), to);
    };
    // Each pass removes one carriage return that stands before a line feed, and the loop ends when
    // no such pair is left.
    auto lf = [](std::string t) {
        for (std::size_t at; (at = t.find("\r\n")) != std::string::npos;) {
            t.erase(at, 1);
        }
        return t;
    };
    // The leading line end ties the key to the start of a line, so a longer key ending in the same
    // letters cannot match. Both patterns have the same length, which leaves the section's size as
    // it was and makes the CRC the part that must notice the change.
    const std::string lock = "\r\nzdmLock001InfoBitColor=0\r\n";
    const std::string lockOn = "\r\nzdmLock001InfoBitColor=1\r\n";
    // The rows also fix which finding wins when several hold. An added key is reported before
    // changed line ends, and changed line ends before the older layout. A missing last line is
    // found even in the older layout, whose check does not reach that far, so the size alone
    // cannot be the test there. The Readonly mark and a following section are accepted after the
    // last line; a further item key is not, even one that the section already has.
    const struct {
        const char* name;
        std::string text;
        CfgSectionCheck check;
    } cases[] = {
        {"as saved", text, CfgSectionCheck::kWhole},
        {"a read-only mark added", text + "Readonly=1\r\n", CfgSectionCheck::kWhole},
        {"a lock value changed", replaced(text, lock, lockOn), CfgSectionCheck::kChanged},
        {"its last line cut", text.substr(0, text.size() - lastLine.size()), CfgSectionCheck::kCut},
        {"a key added after its last line", text + "dmCopies=5\r\n", CfgSectionCheck::kAdded},
        {"a device key added again", text + "zdmLock000InfoBitDefault=1\r\n",
         CfgSectionCheck::kAdded},
        {"LF line ends", lf(text), CfgSectionCheck::kLineEnds},
        {"LF line ends and a key added", lf(text) + "dmCopies=5\n", CfgSectionCheck::kAdded},
        {"an earlier version's", older, CfgSectionCheck::kOlderTail},
        {"an earlier version's with LF line ends", lf(older), CfgSectionCheck::kLineEnds},
        {"an earlier version's, read-only marked", older + "Readonly=1\r\n",
         CfgSectionCheck::kOlderTail},
        // Outside its check a changed value cannot be told: the note says so.
        {"an earlier version's, a lock value changed", replaced(older, lock, lockOn),
         CfgSectionCheck::kOlderTail},
        {"an earlier version's, its last line cut", older.substr(0, older.size() - lastLine.size()),
         CfgSectionCheck::kCut},
        {"an earlier version's, cut inside its last line", older.substr(0, older.size() - 3),
         CfgSectionCheck::kCut},
        {"an earlier version's, a key added", older + "dmCopies=5\r\n", CfgSectionCheck::kAdded},
        {"an earlier version's, a device key added again", older + "zdmLock000InfoBitDefault=1\r\n",
         CfgSectionCheck::kAdded},
        {"an earlier version's, another section after it", older + "[T]\r\nB=2\r\n",
         CfgSectionCheck::kOlderTail},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.text.empty()) << c.name;
        EXPECT_EQ(CfgCheckSectionText(c.text.c_str()), c.check) << c.name;
    }

    // The earlier version's file loads, and says how it was read.
    Plant(kFile, saved.substr(0, bodyStart) + older);
    EXPECT_EQ(CfgLoadSettingsFile(local, kFile, kCfgSfRead, ctx), CfgLoadResult::kApplied);
    EXPECT_EQ(CfgLastSectionCheck(), CfgSectionCheck::kOlderTail);
}

// The modes write to the same file one after another. A save replaces the whole section, so the
// keys read back belong to the latest mode and not to a mixture.
TEST_F(SettingsFileFormatTest, KeySetsOfTheWideModes) {
    ASSERT_TRUE(CfgTransferSettingsFile(local, kFile, 0x2, ctx));
    const std::vector<std::string> plain = Keys(kFile, "Office");
    // Guards the range of six keys taken below, which would run past the end of a shorter list.
    ASSERT_GE(plain.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(plain.begin(), plain.begin() + 6),
              (std::vector<std::string>{"ZstVersion", "ZstMachine", "ZstLanguage", "ZstOSKind",
                                        "ZstCheck", "dmDeviceName"}));
    // Being left out here does not mean being left out everywhere: zdmPausePrintFileName does
    // appear in the preset file below, and zdmPrinterMemory in the device file.
    for (const char* left :
         {"zdmJOBPassword", "zdmStoredPassword", "zdmPausePrintFileName", "zdmSavePrintPassword",
          "zdmDiskSpace", "zdmPrintAndSavePassword", "zdmPrintAndSaveFileName", "wdmWmLinePitch",
          "wdmWmSecretPattern", "wdmAuthenticationPassword", "wdmChkAuthenticationNetworkKey",
          "wdmLock000Info", "zdmPrinterMemory", "wdmPrintPostTray1Name"}) {
        EXPECT_FALSE(Contains(plain, left)) << left;
    }
    // The user name is kept although the authentication password beside it is left out, so the two
    // must not be filtered as a group.
    for (const char* kept : {"dmOrientation", "zdmWmID", "wdmFreeSizeName", "wdmPresetName",
                             "zdmCopyProtectChar", "wdmAuthenticationUserName"}) {
        EXPECT_TRUE(Contains(plain, kept)) << kept;
    }

    // Preset files: all items without 0x20000, the preset items with it.
    ASSERT_TRUE(CfgTransferSettingsFile(local, kFile, 0x6, ctx));
    const std::vector<std::string> preset = Keys(kFile, "Office");
    EXPECT_TRUE(Contains(preset, "dmOrientation"));
    EXPECT_TRUE(Contains(preset, "zdmPausePrintFileName"));
    ASSERT_TRUE(CfgTransferSettingsFile(local, kFile, 0x20006, ctx));
    const std::vector<std::string> presetOnly = Keys(kFile, "Office");
    // Five header keys, the check line among them, and 112 preset items make 117 lines. The count
    // has to change with the preset set.
    EXPECT_EQ(presetOnly.size(), 5u + 112u);
    EXPECT_FALSE(Contains(presetOnly, "dmOrientation"));

    ASSERT_TRUE(CfgTransferSettingsFile(local, kFile, 0x22, ctx));
    const std::vector<std::string> stamp = Keys(kFile, "Office");
    EXPECT_EQ(stamp.front(), "ZstVersion");
    // The version is the one header key of a stamp file, so 1 + 26 = 27 lines with neither machine
    // nor check line. This agrees with the header table, where a stamp read does not ask for a
    // machine.
    EXPECT_EQ(stamp.size(), 1u + 26u);

    // The device mode writes the printer's own values but not the locks, the server log code or
    // the authentication mode. The lock and authentication values are written by the separate
    // device-item pass tested further down.
    ASSERT_TRUE(CfgTransferSettingsFile(local, kFile, 0x102, ctx));
    const std::vector<std::string> device = Keys(kFile, "Office");
    EXPECT_TRUE(Contains(device, "zdmPrinterMemory"));
    EXPECT_TRUE(Contains(device, "zdmTotalCounter"));
    EXPECT_FALSE(Contains(device, "zdmLockInfoLockInfo"));
    EXPECT_FALSE(Contains(device, "zdmLock000InfoBitTray"));
    EXPECT_FALSE(Contains(device, "zdmServerLogCode"));
    EXPECT_FALSE(Contains(device, "zdmPrnFuncAuthenticationMode"));
    EXPECT_FALSE(Contains(device, "dmOrientation"));
}

// The eight items share one marker text and the whole file is searched for it, so a password would
// be found under whatever key it was written. A new password item or write mode has to be added to
// the two lists to be covered.
TEST_F(SettingsFileFormatTest, NoPasswordIsWrittenByAnyMode) {
    for (SettingItem id :
         {SettingItem::zdmJOBPassword, SettingItem::zdmStoredPassword,
          SettingItem::zdmSavePrintPassword, SettingItem::zdmPrintAndSavePassword,
          SettingItem::wdmAuthenticationPassword, SettingItem::wdmAuthenticationNetworkKey,
          SettingItem::wdmChkAuthenticationPassword, SettingItem::wdmChkAuthenticationNetworkKey}) {
        SetText(id, "secret");
    }
    for (DWORD mode : {0x2u, 0x6u, 0x20006u, 0x12u, 0x102u, 0x802u, 0x2006u}) {
        ASSERT_TRUE(CfgTransferSettingsFile(local, kFile, mode, ctx)) << mode;
        EXPECT_EQ(Bytes(kFile).find("secret"), std::string::npos) << mode;
    }
    // The plain write also refreshes this text export, which makes it a second place where a
    // password could end up.
    EXPECT_EQ(Bytes(u"C:\\_zelp\\KVSETEXP.txt").find("secret"), std::string::npos);
}

// Every item class written by a save and read back unchanged.
TEST_F(SettingsFileFormatTest, RoundTripOfEveryItemClass) {
    // The values sit where a wrong width or sign would show. Read as a signed 32-bit number,
    // 4294967290 would come back as -6, and 200 in a signed byte as -56.
    struct Value {
        SettingItem id;
        LONG_PTR value;
    } numbers[] = {
        {SettingItem::zdmBrightness, -100},            // int8
        {SettingItem::dmOrientation, -2},              // int16 (dmOrientation)
        {SettingItem::zdmUIModeChange, 200},           // uint8
        {SettingItem::zdmOutputTrayID, 65000},         // uint16
        {SettingItem::dmBitsPerPel, 4294967290LL},     // uint32 at the top of its range
        {SettingItem::dmFields, 0x80000001LL},         // uint32 with the high bit
        {SettingItem::zdmFuncSelectScale, 1},          // bit
        {SettingItem::zdmFuncSelectNup, 0},            // bit
        {SettingItem::wdmFreeSizeWidth, 4000000000LL}, // uint32 of area 3
    };
    for (const Value& v : numbers) {
        Set(v.id, v.value);
    }
    SetText(SettingItem::zdmHFString, "Header text"); // ANSI
    SetText(SettingItem::dmFormName, "Letter Form");  // UTF-16
    SetText(SettingItem::zdmCopyProtectChar, "COPY"); // blankable ANSI
    Set(SettingItem::zdmTotalCounter, 4294967295LL);  // the 32-bit item of code 3 (device items)
    Set(SettingItem::zdmPrinterMemory, 0x90000000LL);
    // Two files are needed because the plain write leaves out the device items; the counter and
    // the memory size travel in the second one.
    ASSERT_TRUE(CfgTransferSettingsFile(local, kFile, 0x2, ctx));
    ASSERT_TRUE(CfgTransferSettingsFile(local, u"C:\\_zelp\\dev.ini", 0x102, ctx));
    // 0x80000001 has to be written unsigned, as 2147483649; taken as signed it would read
    // -2147483647.
    EXPECT_NE(Bytes(kFile).find("dmFields=2147483649\r\n"), std::string::npos);

    // Clearing the block ensures that the values compared below come from the files and not from
    // what was set before. The language is set again afterwards because a plain read refuses a
    // file whose language differs.
    blocks->block = SettingsBlock{};
    StoredItemsTest::Stamp(&blocks->block);
    Set(kLanguage, 1);
    // Empty texts of the file are not read (result 0); everything else is.
    CfgTransferSettingsFile(local, kFile, 0x1, ctx);
    EXPECT_EQ(StgGetFileLoadStatus(ctx), kCfgSfApplied);
    CfgTransferSettingsFile(local, u"C:\\_zelp\\dev.ini", 0x101, ctx);
    for (const Value& v : numbers) {
        EXPECT_EQ(Get(v.id), v.value) << v.id;
    }
    EXPECT_EQ(Text(SettingItem::zdmHFString), "Header text");
    EXPECT_EQ(Text(SettingItem::dmFormName), "Letter Form");
    EXPECT_EQ(Text(SettingItem::zdmCopyProtectChar), "COPY");
    // The cast compares the low 32 bits, so it does not matter whether a value with the high bit
    // set comes back sign-extended in the wider type.
    EXPECT_EQ(static_cast<DWORD>(Get(SettingItem::zdmTotalCounter)), 4294967295u);
    EXPECT_EQ(static_cast<DWORD>(Get(SettingItem::zdmPrinterMemory)), 0x90000000u);
    // The mask lets both 255 and a sign-extended -1 pass, as they have the same low byte.
    EXPECT_EQ(Get(SettingItem::zdmPresetNo) & 0xFF,
              255); // a plain read always leaves zdmPresetNo at 255
    // Loading must leave the same traces as an edit: the change mark on the item and the dirty
    // flag on the context.
    EXPECT_EQ(Item(SettingItem::zdmHFString)->flags & kItemChangeMark, 1u);
    EXPECT_EQ(ctx->work->settingsDirty, 1);
}

// An empty value means different things by item: an ordinary text and a number keep what they had,
// while a blankable text is cleared. The planted file has no check line, so being cut short does
// not refuse it, and its last line, which has no equals sign, sets nothing.
TEST_F(SettingsFileFormatTest, EmptyValuesAndCutFiles) {
    SetText(SettingItem::zdmHFString, "kept");
    SetText(SettingItem::zdmCopyProtectChar, "COPY");
    SetText(SettingItem::wdmAuthenticationUserName, "user");
    Set(SettingItem::dmCopies, 3);
    Plant(kFile, "[Office]\r\n" + Header() +
                     "zdmHFString=\r\nzdmCopyProtectChar=\r\nwdmAuthenticationUserName=\r\n"
                     "dmCopies=\r\nzdmWmID=12\r\nzdmBrightnes");
    EXPECT_FALSE(CfgTransferSettingsFile(local, kFile, 0x1, ctx));
    EXPECT_EQ(StgGetFileLoadStatus(ctx), kCfgSfApplied);
    EXPECT_EQ(Text(SettingItem::zdmHFString), "kept");
    EXPECT_EQ(Text(SettingItem::zdmCopyProtectChar), "");
    EXPECT_EQ(Text(SettingItem::wdmAuthenticationUserName), "");
    EXPECT_EQ(Get(SettingItem::dmCopies), 3);
    EXPECT_EQ(Get(SettingItem::zdmWmID), 12); // what the file holds still applies
    // A blankable item whose key is missing keeps its text.
    SetText(SettingItem::zdmCopyProtectChar, "COPY");
    Plant(kFile, "[Office]\r\n" + Header() + "zdmWmID=1\r\n");
    // An absent key and an empty value must stay distinct for blankable items: the same item was
    // cleared above by an empty value and keeps "COPY" here.
    CfgTransferSettingsFile(local, kFile, 0x1, ctx);
    EXPECT_EQ(Text(SettingItem::zdmCopyProtectChar), "COPY");
}

// Numbers that do not fit their item are refused item by item.
TEST_F(SettingsFileFormatTest, NumbersOutsideTheItemWidthAreRefused) {
    // The item is set to 5 before each read, so an expected 5 marks a refused number. The pairs
    // lie on both sides of a limit, such as -128 and 128 for a signed byte. Without the range
    // check, 300 would be stored in a byte as 300 - 256 = 44, and 4294967296 in 32 bits as 0.
    struct Case {
        SettingItem id;
        const char* key;
        const char* text;
        LONG_PTR expected; // the value afterwards (kept 5 when refused)
    } cases[] = {
        {SettingItem::zdmBrightness, "zdmBrightness", "-128", -128},
        {SettingItem::zdmBrightness, "zdmBrightness", "128", 5},
        {SettingItem::zdmUIModeChange, "zdmUIModeChange", "255", 255},
        {SettingItem::zdmUIModeChange, "zdmUIModeChange", "300", 5},
        {SettingItem::zdmUIModeChange, "zdmUIModeChange", "-1", 5},
        {SettingItem::zdmOutputTrayID, "zdmOutputTrayID", "65535", 65535},
        {SettingItem::zdmOutputTrayID, "zdmOutputTrayID", "65536", 5},
        {SettingItem::dmOrientation, "dmOrientation", "-32769", 5},
        {SettingItem::dmFields, "dmFields", "4294967295", 4294967295LL},
        {SettingItem::dmFields, "dmFields", "4294967296", 5},
        {SettingItem::zdmFuncSelectScale, "zdmFuncSelectScale", "7", 1},
    };
    std::vector<std::pair<DWORD, INT>> seen;
    // The lambda captures nothing and reaches the vector through the user pointer, adding one pair
    // of item id and outcome at each call.
    CfgSetTransferObserver(
        [](void* user, const WCHAR*, const ItemRecord* record, INT outcome) {
            static_cast<std::vector<std::pair<DWORD, INT>>*>(user)->emplace_back(
                static_cast<DWORD>(record->id), outcome);
        },
        &seen);
    for (const Case& c : cases) {
        Set(c.id, 5);
        // Several rows use the same item, so an outcome left from the row before could pass for a
        // refusal in this one.
        seen.clear();
        Plant(kFile, "[Office]\r\n" + Header() + c.key + "=" + c.text + "\r\n");
        CfgTransferSettingsFile(local, kFile, 0x1, ctx);
        EXPECT_EQ(Get(c.id), c.expected) << c.key << "=" << c.text;
        // Checking the value alone would not show why it stayed at 5, so the observer must also
        // have reported this very item as out of range. The bit item given 7 is no refusal: it
        // ends as 1.
        const bool refused =
            std::find(seen.begin(), seen.end(), std::make_pair(ItemId(c.id), kCfgItemOutOfRange)) !=
            seen.end();
        EXPECT_EQ(refused, c.expected == 5 && c.id != SettingItem::zdmFuncSelectScale)
            << c.key << "=" << c.text;
    }
    // The observer is not tied to a context and points at a local vector, so it is removed before
    // that vector goes away; a later transfer would otherwise write through a dead pointer.
    CfgSetTransferObserver(nullptr, nullptr);
}

// With the tray locked, a file is accepted when it names the locked item with the value already
// held, here 7. Another value, an empty value and a missing key each refuse the file, and zdmWmID
// shows that the unlocked items of a refused file are not applied either.
TEST_F(SettingsFileFormatTest, LockedItemsRefuseAFileWhole) {
    Set(SettingItem::dmDefaultSource, 7);
    Set(SettingItem::zdmLock000InfoBitTray, 1); // the tray lock
    Set(SettingItem::zdmWmID, 1);
    struct Case {
        std::string keys;
        bool accepted;
    } cases[] = {
        {"dmDefaultSource=7\r\nzdmWmID=5\r\n", true},
        {"dmDefaultSource=8\r\nzdmWmID=5\r\n", false},
        {"zdmWmID=5\r\n", false},
        {"dmDefaultSource=\r\nzdmWmID=5\r\n", false},
    };
    for (const Case& c : cases) {
        // An accepted row leaves 5 here, which would hide whether the next file was refused.
        Set(SettingItem::zdmWmID, 1);
        Plant(kFile, "[Office]\r\n" + Header() + c.keys);
        const BOOL result = CfgTransferSettingsFile(local, kFile, 0x1, ctx);
        EXPECT_EQ(StgGetFileLoadStatus(ctx), c.accepted ? kCfgSfApplied : kCfgSfLockRefused)
            << c.keys;
        EXPECT_EQ(Get(SettingItem::zdmWmID), c.accepted ? 5 : 1) << c.keys;
        // A lock refusal returns FALSE, unlike a header refusal, which returns TRUE. The result of
        // the accepted row is not checked, as its file lacks most items.
        if (!c.accepted) {
            EXPECT_FALSE(result);
        }
    }
    // N-up kind while every kind is allowed: any of 1 to 4.
    Set(SettingItem::zdmLock000InfoBitTray, 0);
    Set(SettingItem::zdmLock000InfoBitNupKind, 1);
    Set(SettingItem::zdmLock000InfoBitNupKindAll, 1);
    Set(SettingItem::zdmNUPPOSTKind, 2);
    // The kind changes from 2 to 4, which the lock alone would refuse as a differing value. The
    // N-up switch in the file equals the one held, so it gives no ground for refusal.
    Plant(kFile, "[Office]\r\n" + Header() + "zdmNUPPOSTKind=4\r\nzdmFuncSelectNup=0\r\n");
    Set(SettingItem::zdmFuncSelectNup, 0);
    CfgTransferSettingsFile(local, kFile, 0x1, ctx);
    EXPECT_EQ(StgGetFileLoadStatus(ctx), kCfgSfApplied);
    EXPECT_EQ(Get(SettingItem::zdmNUPPOSTKind), 4);
}

TEST_F(SettingsFileFormatTest, SavesKeepOneSectionInItsPlaceAndFailuresKeepTheFile) {
    const std::string other = "[Other]\r\nkey=1\r\n";
    Plant(kFile, other + "[Office]\r\nold=1\r\n");
    // The target section stands second and holds a foreign key, so this one save shows that the
    // section before it survives, that the place is kept and that the old contents are replaced
    // rather than merged.
    ASSERT_TRUE(CfgTransferSettingsFile(local, kFile, 0x22, ctx));
    const std::string once = Bytes(kFile);
    ASSERT_TRUE(CfgTransferSettingsFile(local, kFile, 0x22, ctx));
    const std::string text = Bytes(kFile);
    EXPECT_EQ(text, once); // the same save again changes nothing
    // Searching backwards from position 0 can match at the very start alone, so this tests that
    // the file begins with the given text.
    EXPECT_EQ(text.rfind(other + "[Office]\r\nZstVersion=322\r\n", 0), 0u);
    // The section begins at other.size(); starting one character later skips it, and a hit would
    // be a duplicate section.
    EXPECT_EQ(text.find("[Office]", other.size() + 1), std::string::npos);
    EXPECT_EQ(text.find("old=1"), std::string::npos);

    // A file that cannot be replaced stays as it was, device items too.
    const std::string before = Bytes(kFile);
    // The attribute lets the save get as far as replacing the file and fail there, which is the
    // case where a half-written result could be left behind.
    ASSERT_TRUE(SetFileAttributesW(kFile, FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(CfgSaveSettingsFile(local, kFile, 0, ctx));
    EXPECT_NE(StgGetFileLoadStatus(ctx), kCfgSfApplied);
    ASSERT_TRUE(SetFileAttributesW(kFile, FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(Bytes(kFile), before);
}

TEST_F(SettingsFileFormatTest, DeviceItemPass) {
    Set(SettingItem::zdmLock000InfoBitNupKind, 1); // a lock bit
    Set(SettingItem::zdmLockInfoLockInfo, 0);
    Set(SettingItem::zdmPrnFuncAuthenticationMode, 1);
    // The last two arguments bound the item ids that the pass looks at.
    ASSERT_TRUE(CfgTransferDeviceItems(kFile, 0x2, ctx, 10001, 10434));
    EXPECT_EQ(IniValue(u"Office", u"zdmLockInfoLockInfo", kFile), u"1");
    EXPECT_EQ(IniValue(u"Office", u"zdmPrnFuncAuthenticationMode", kFile), u"1");
    EXPECT_EQ(IniValue(u"Office", u"zdmLock000InfoBitNupKind", kFile), u"1");
    // With a lock bit set, the file says 1 for this item while the context still holds 0: the pass
    // works out the value for the file and does not store it back.
    EXPECT_EQ(Get(SettingItem::zdmLockInfoLockInfo), 0);
    // Another mode moves nothing.
    EXPECT_TRUE(CfgTransferDeviceItems(u"C:\\_zelp\\none.zst", 0x6, ctx, 10001, 10434));
    EXPECT_EQ(Bytes(u"C:\\_zelp\\none.zst"), "");
    EXPECT_FALSE(CfgTransferDeviceItems(u"none.zst", 0x2, ctx, 10001, 10434));

    // Opening a file never changes the printer's authentication or locks.
    Set(SettingItem::zdmPrnFuncAuthenticationMode, 0);
    Set(SettingItem::zdmLock000InfoBitNupKind, 0);
    std::vector<BYTE> data;
    // The stored value may be absent to begin with, so both its presence and its bytes are
    // compared before and after the read.
    const bool hadData = Data(u"AuthenticationMode", &data);
    ASSERT_TRUE(CfgTransferDeviceItems(kFile, 0x1, ctx, 10001, 10434));
    EXPECT_EQ(Get(SettingItem::zdmPrnFuncAuthenticationMode), 0);
    EXPECT_EQ(Get(SettingItem::zdmLock000InfoBitNupKind), 0);
    std::vector<BYTE> after;
    EXPECT_EQ(Data(u"AuthenticationMode", &after), hadData);
    EXPECT_EQ(after, data);
}

// The export follows the plain write and not a preset write. The memory size is set between the
// two, and it reaches the export although the plain file itself leaves that key out.
TEST_F(SettingsFileFormatTest, PlainWriteRefreshesTheTextExport) {
    const char16_t* exportFile = u"C:\\_zelp\\KVSETEXP.txt";
    ASSERT_TRUE(CfgTransferSettingsFile(local, kFile, 0x6, ctx));
    EXPECT_EQ(Bytes(exportFile), "");
    Set(SettingItem::zdmPrinterMemory, 256);
    ASSERT_TRUE(CfgTransferSettingsFile(local, kFile, 0x2, ctx));
    EXPECT_EQ(IniValue(u"ZELPPrnSection", u"zdmPrinterMemory", exportFile), u"256");
}

// The ids are taken mostly in neighbouring pairs on the edges of the sets, such as 5 and 6 or 609
// and 610, so a limit shifted by one fails here.
TEST_F(SettingsFileFormatTest, SelectionPredicates) {
    EXPECT_FALSE(CfgIsPlainLoadItem(0));
    EXPECT_FALSE(CfgIsPlainLoadItem(5));
    EXPECT_TRUE(CfgIsPlainLoadItem(6));
    EXPECT_FALSE(CfgIsPlainLoadItem(1300));
    EXPECT_FALSE(CfgIsPlainLoadItem(10001));
    EXPECT_TRUE(CfgIsPlainLoadItem(1248));
    EXPECT_TRUE(CfgIsLockDeviceItem(10386));
    // The lock set is not one unbroken range: 10387 is outside it, while 10386 and 10434 belong to
    // it.
    EXPECT_FALSE(CfgIsLockDeviceItem(10387));
    EXPECT_TRUE(CfgIsLockDeviceItem(10434));
    EXPECT_FALSE(CfgIsPlainSaveItem(681));
    EXPECT_TRUE(CfgIsPlainSaveItem(684));
    EXPECT_FALSE(CfgIsNotSecretItem(610));
    EXPECT_TRUE(CfgIsNotSecretItem(609));
    // Versions are of one series when their hundreds agree: 300 and 399 do, while 299 and 300 do
    // not, although they are neighbours. The header table relies on this when it accepts 310 and
    // 399 and refuses 299 and 400.
    EXPECT_TRUE(CfgIsSameVersionSeries(300, 399));
    EXPECT_FALSE(CfgIsSameVersionSeries(299, 300));
}

} // namespace
} // namespace settings_file_format_test
} // namespace zelp::test
