// Settings-file names of the lists: prefix expansion by mode, the
// extension test, the work-copy names and the ini flag test.
#include "config/cfg_paths.h"
#include "tests/config/settings_file_fixture.h"

#include <gtest/gtest.h>

namespace zelp::test {
namespace settings_file_paths_test {
namespace {

using SettingsFilePathsTest = SettingsFileTest;

// Names are appended straight to this trailing backslash, so a name that brings its own backslash
// ends up with two.
constexpr const char16_t* kDriverDir = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";

// Mode 1 swaps the bases of mode 0: %WINDIR% becomes the driver directory, %SysDir% becomes
// C:\_zelp, and bare or ".\" names land in the driver directory instead of System32. The prefixes
// match in either case. Parent steps count from System32 in both modes, so "..\a.zst" in mode 1
// gives C:\Windows\a.zst and not a folder above the driver directory.
TEST_F(SettingsFilePathsTest, PrefixExpansionTable) {
    const std::u16string driver = kDriverDir;
    struct Case {
        const char16_t* name;
        INT mode;
        std::u16string expected; // empty: refused
    } cases[] = {
        {u"%WINDIR%\\a.zst", 1, driver + u"\\a.zst"},
        {u"%windir%\\a.zst", 0, u"C:\\Windows\\\\a.zst"},
        {u"%SysDir%\\b.zst", 0, u"C:\\Windows\\System32\\\\b.zst"},
        {u"%sysdir%\\b.zst", 1, u"C:\\_zelp\\\\b.zst"},
        {u".\\presets\\a.zst", 1, driver + u"presets\\a.zst"},
        {u".\\presets\\a.zst", 0, u"C:\\Windows\\System32\\presets\\a.zst"},
        {u"a.zst", 1, driver + u"a.zst"},
        {u"a.zst", 0, u"C:\\Windows\\System32\\a.zst"},
        {u"..\\..\\a.zst", 0, u"C:\\a.zst"},
        {u"..\\..\\a.zst", 1, u"C:\\a.zst"},
        {u"..\\a.zst", 1, u"C:\\Windows\\a.zst"},
        {u"D:\\lists\\a.zst", 0, u"D:\\lists\\a.zst"},
        {u"D:\\lists\\a.zst", 1, u"D:\\lists\\a.zst"},
    };
    for (const Case& c : cases) {
        WCHAR path[MAX_PATH] = {};
        // copy() writes no terminator; the zeroed array and the limit of MAX_PATH - 1 supply it.
        std::u16string(c.name).copy(path, MAX_PATH - 1);
        const BOOL ok = CfgExpandPathPrefixesByMode(path, MAX_PATH, c.mode, ctx);
        EXPECT_EQ(ok, c.expected.empty() ? FALSE : TRUE);
        if (ok) {
            EXPECT_EQ(std::u16string(path), c.expected);
        }
    }
}

TEST_F(SettingsFilePathsTest, LongNamesAndSmallCapacitiesAreRefused) {
    WCHAR path[400] = {};
    // Expanded, this is 40 + 304 = 344 characters, which 400 could hold, so the refusal comes from
    // a limit below the stated capacity.
    std::u16string name = u".\\" + std::u16string(300, u'a') + u".zst";
    name.copy(path, 399);
    EXPECT_FALSE(CfgExpandPathPrefixesByMode(path, 400, 1, ctx));
    // The driver directory plus "a.zst" is 45 characters, too long for 20. The refusal also
    // empties the buffer, so the caller loses the name it passed in.
    WCHAR small[20] = u"a.zst";
    EXPECT_FALSE(CfgExpandPathPrefixesByMode(small, 20, 1, ctx));
    EXPECT_EQ(small[0], 0);
}

// One to three characters must follow the dot and a stem must precede it: "a.z" passes, while
// "a.zsta", "a." and ".zst" fail.
TEST_F(SettingsFilePathsTest, SettingsFileNamesNeedAShortExtension) {
    struct Case {
        const char16_t* name;
        BOOL ok;
    } cases[] = {{u"a.zst", TRUE},       {u"a.z", TRUE},   {u"a.zsta", FALSE},
                 {u"presets\\a", FALSE}, {u".zst", FALSE}, {u"a.", FALSE}};
    for (const Case& c : cases) {
        WCHAR path[MAX_PATH] = {};
        std::u16string(c.name).copy(path, MAX_PATH - 1);
        EXPECT_EQ(CfgExpandSettingsFilePath(path, MAX_PATH, ctx), c.ok) << c.ok;
    }
}

// The .zsr copy moves to C:\_zelp, the .zsd copy stays beside its source, and the .zsq copy goes
// to the driver directory.
TEST_F(SettingsFilePathsTest, WorkCopyNames) {
    WCHAR out[MAX_PATH] = {};
    ASSERT_TRUE(CfgMakeZsrPath(out, u"D:\\lists\\Fine.zst", MAX_PATH, ctx));
    EXPECT_EQ(std::u16string(out), u"C:\\_zelp\\Fine.zsr");
    ASSERT_TRUE(CfgMakeZsdPath(out, u"D:\\lists\\Fine.zst", MAX_PATH));
    EXPECT_EQ(std::u16string(out), u"D:\\lists\\Fine.zsd");
    ASSERT_TRUE(CfgMakeDriverDirQualityPath(out, u"D:\\lists\\Fine.zst", MAX_PATH, ctx));
    EXPECT_EQ(std::u16string(out), std::u16string(kDriverDir) + u"Fine.zsq");
    // Mode 0x4 changes the extension of the driver directory copy to .zsd; mode 0 keeps the
    // source's own.
    ASSERT_TRUE(CfgMakeDriverDirCopyPath(out, u"D:\\lists\\Fine.zst", MAX_PATH, 0x4, ctx));
    EXPECT_EQ(std::u16string(out), std::u16string(kDriverDir) + u"Fine.zsd");
    ASSERT_TRUE(CfgMakeDriverDirCopyPath(out, u"D:\\lists\\Fine.zst", MAX_PATH, 0, ctx));
    EXPECT_EQ(std::u16string(out), std::u16string(kDriverDir) + u"Fine.zst");
    EXPECT_FALSE(CfgMakeDriverDirCopyPath(nullptr, u"a", MAX_PATH, 0, ctx));

    WCHAR relative[MAX_PATH] = u"Default.zst";
    CfgMakeAbsoluteInDriverDir(relative, MAX_PATH, ctx);
    EXPECT_EQ(std::u16string(relative), std::u16string(kDriverDir) + u"Default.zst");
    WCHAR absolute[MAX_PATH] = u"E:\\Default.zst";
    CfgMakeAbsoluteInDriverDir(absolute, MAX_PATH, ctx);
    EXPECT_EQ(std::u16string(absolute), u"E:\\Default.zst");
}

// A non-zero number is not enough to count as set: 32767 reads as off, as do a missing key and a
// null section.
TEST_F(SettingsFilePathsTest, IniFlagTest) {
    Plant(u"C:\\_zelp\\flags.ini", "[s]\r\non=1\r\noff=0\r\nmarker=32767\r\nword=yes\r\n");
    const char16_t* ini = u"C:\\_zelp\\flags.ini";
    EXPECT_TRUE(CfgIsIniFlagSet(ini, u"s", u"on"));
    EXPECT_FALSE(CfgIsIniFlagSet(ini, u"s", u"off"));
    EXPECT_FALSE(CfgIsIniFlagSet(ini, u"s", u"marker"));
    EXPECT_FALSE(CfgIsIniFlagSet(ini, u"s", u"missing"));
    EXPECT_FALSE(CfgIsIniFlagSet(ini, nullptr, u"on"));
}

} // namespace
} // namespace settings_file_paths_test
} // namespace zelp::test
