#include "config/cfg_files.h"
#include "config/cfg_printer_data.h"
#include "config/cfg_printer_info.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/registry/registry.h"
#include "tests/config/config_fixture.h"

#include <cstring>
#include <string>

namespace printer_test {

namespace {

using zelp::test::ConfigTest;
using Str = std::u16string;

TEST_F(ConfigTest, TypedPrinterDataRoundTrips) {
    DWORD number = 0x12345678;
    EXPECT_TRUE(CfgSetPrinterDataTyped(local, &number, 4, REG_DWORD, u"Num"));
    const BYTE blob[5] = {1, 0, 2, 0, 3};
    EXPECT_TRUE(CfgSetPrinterDataBinary(local, blob, 5, u"Blob"));
    Str text = u"text";
    EXPECT_TRUE(CfgSetPrinterDataString(local, text.c_str(), 10, u"Text"));
    DWORD back = 0;
    EXPECT_TRUE(CfgGetPrinterData(local, &back, 4, u"Num"));
    EXPECT_EQ(back, number);
    BYTE blobBack[5] = {};
    EXPECT_TRUE(CfgGetPrinterData(local, blobBack, 5, u"Blob"));
    EXPECT_EQ(std::memcmp(blob, blobBack, 5), 0);
    BYTE shortBuf[4];
    EXPECT_FALSE(CfgGetPrinterData(local, shortBuf, 4, u"Blob")); // more data
    WCHAR textBack[8];
    EXPECT_TRUE(CfgGetPrinterDataString(local, textBack, 8, u"Text"));
    EXPECT_EQ(Str(textBack), text);
    // A string stored without terminator is terminated on reading.
    EXPECT_TRUE(CfgSetPrinterDataBinary(local, u"abcdefgh", 16, u"Raw"));
    WCHAR raw[9];
    EXPECT_TRUE(CfgGetPrinterDataString(local, raw, 9, u"Raw"));
    EXPECT_EQ(Str(raw), u"abcdefgh");
    // Guard rails: nothing reaches the spooler.
    EXPECT_FALSE(CfgSetPrinterDataBinary(local, nullptr, 4, u"X"));
    EXPECT_FALSE(CfgSetPrinterDataBinary(local, blob, 0, u"X"));
    EXPECT_FALSE(CfgSetPrinterDataBinary(local, blob, 4, nullptr));
    EXPECT_FALSE(CfgGetPrinterData(local, &back, 0, u"Num"));
    // A handle without administer rights cannot write.
    HANDLE reader = nullptr;
    std::u16string name = u"Office";
    ASSERT_TRUE(OpenPrinterW(name.data(), &reader, nullptr));
    EXPECT_FALSE(CfgSetPrinterDataTyped(reader, &number, 4, REG_DWORD, u"Num"));
    ClosePrinter(reader);

    // AdminChange: absent, 0, and set.
    DWORD admin = 7;
    EXPECT_FALSE(CfgReadAdminChange(local, &admin));
    DWORD zero = 0;
    CfgSetPrinterDataTyped(local, &zero, 4, REG_DWORD, u"AdminChange");
    EXPECT_FALSE(CfgReadAdminChange(local, &admin));
    EXPECT_EQ(admin, 0u);
    DWORD one = 1;
    CfgSetPrinterDataTyped(local, &one, 4, REG_DWORD, u"AdminChange");
    EXPECT_TRUE(CfgReadAdminChange(local, &admin));
}

TEST_F(ConfigTest, DriverRegistryAndEdFileName) {
    WCHAR buf[16];
    EXPECT_FALSE(CfgReadDriverRegistry(u"SpoolDirectory", buf, sizeof buf));
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyW(HKEY_LOCAL_MACHINE, kCfgDriverRegistryKey, &key), ERROR_SUCCESS);
    Str value = u"C:\\spool";
    EXPECT_TRUE(CfgWriteDriverRegistry(u"SpoolDirectory", value.c_str(),
                                       static_cast<DWORD>((value.size() + 1) * 2)));
    EXPECT_TRUE(CfgReadDriverRegistry(u"SpoolDirectory", buf, sizeof buf));
    EXPECT_EQ(Str(buf), value);
    // A value longer than the buffer is not read; a binary value is refused.
    WCHAR tiny[4];
    EXPECT_FALSE(CfgReadDriverRegistry(u"SpoolDirectory", tiny, sizeof tiny));
    ASSERT_EQ(RegOpenKeyW(HKEY_LOCAL_MACHINE, kCfgDriverRegistryKey, &key), ERROR_SUCCESS);
    DWORD number = 5;
    RegSetValueExW(key, u"Number", 0, REG_DWORD, reinterpret_cast<BYTE*>(&number), 4);
    RegCloseKey(key);
    EXPECT_FALSE(CfgReadDriverRegistry(u"Number", buf, sizeof buf));

    SettingContext* ctx = Context(local);
    EXPECT_TRUE(CfgStoreDriverEdFileName(ctx));
    WCHAR ed[32];
    EXPECT_TRUE(CfgGetPrinterDataString(local, ed, 32, u"DriverEDFileName"));
    EXPECT_EQ(Str(ed), u"ZLP186.ED");
}

TEST_F(ConfigTest, PrinterInformationIsCached) {
    SettingContext* ctx = Context(local);
    EXPECT_EQ(Str(CfgGetPrinterName(ctx)), u"Office");
    EXPECT_EQ(Str(CfgGetDriverName(ctx)), kDriverName);
    EXPECT_TRUE(CfgIsBidiEnabled(ctx));
    EXPECT_FALSE(CfgIsClientConnection(ctx));
    EXPECT_EQ(ctx->work->connectionKind, 2);

    SettingContext* conn = Context(remote);
    EXPECT_TRUE(CfgIsClientConnection(conn));
    EXPECT_EQ(ctx->work->connectionKind, 2);
    // The cached answer stays after the handle is gone.
    ClosePrinter(remote);
    remote = nullptr;
    EXPECT_TRUE(CfgIsClientConnection(conn));
    EXPECT_TRUE(CfgIsLocalPrinterByHandle(nullptr));
    EXPECT_FALSE(CfgHasServerNameByHandle(nullptr));

    // A context whose query fails: empty name (asked again), fallback driver
    // name, no bidirectional support, not a connection (not remembered).
    SettingContext* broken = Context(nullptr);
    EXPECT_EQ(Str(CfgGetPrinterName(broken)), u"");
    EXPECT_EQ(Str(CfgGetDriverName(broken)), u"US");
    EXPECT_FALSE(CfgIsBidiEnabled(broken));
    EXPECT_FALSE(CfgIsClientConnection(broken));
    EXPECT_EQ(broken->work->connectionKind, 0);
    EXPECT_EQ(broken->work->printerAttributesValid, 0);
    broken->printer = local; // the retry succeeds
    EXPECT_EQ(Str(CfgGetPrinterName(broken)), u"Office");

    WCHAR buf[7] = u"keep";
    CfgGetPrinterNameByHandle(local, buf, 6); // "Office" needs 7
    EXPECT_EQ(Str(buf), u"keep");
    CfgGetPrinterNameByHandle(local, buf, 7);
    EXPECT_EQ(Str(buf), u"Office");
    WCHAR driver[8];
    EXPECT_EQ(Str(CfgGetDriverNameByHandle(local, driver, 8)), u"US"); // too long: fallback
    EXPECT_EQ(Str(CfgGetLanguageSection(ctx)), u"us");
}

TEST_F(ConfigTest, FileHelpers) {
    struct Ext {
        const char16_t* path;
        Str ext;
        INT length;
        BOOL shortExt;
    };
    const Ext exts[] = {{u"C:\\d\\a.ini", u"ini", 3, TRUE},
                        {u"C:\\d\\a.html", u"html", 4, FALSE},
                        {u"C:\\d\\a.", u"", 0, FALSE},
                        {u"C:\\d.x\\plain", u"plain", 0, FALSE}};
    for (const Ext& e : exts) {
        INT n = -1;
        EXPECT_EQ(Str(CfgFindExtension(e.path, &n)), e.ext);
        EXPECT_EQ(n, e.length);
        EXPECT_EQ(CfgHasShortExtension(e.path), e.shortExt);
    }
    WCHAR out[32];
    EXPECT_TRUE(CfgReplaceExtension(out, u"C:\\d\\plain", u"zsq", 32));
    EXPECT_EQ(Str(out), u"C:\\d\\zsq");
    EXPECT_TRUE(CfgMakeZsqPath(out, u"C:\\d\\a.b", 32));
    EXPECT_EQ(Str(out), u"C:\\d\\a.zsq");
    EXPECT_FALSE(CfgMakeZsqPath(out, u"C:\\d\\a.b", 10)); // does not fit: empty
    EXPECT_EQ(Str(out), u"");

    Plant(u"C:\\f\\ro.ini", "x");
    ASSERT_TRUE(
        SetFileAttributesW(u"C:\\f\\ro.ini", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_TRUE(CfgFileExists(u"C:\\f\\ro.ini"));
    EXPECT_FALSE(CfgFileExists(u"C:\\f"));
    EXPECT_TRUE(CfgCopyFile(u"C:\\f\\ro.ini", u"C:\\f\\copy.ini", FALSE));
    EXPECT_EQ(GetFileAttributesW(u"C:\\f\\copy.ini"), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_TRUE(CfgDeleteFile(u"C:\\f\\ro.ini"));
    EXPECT_FALSE(CfgDeleteFile(u"C:\\f\\ro.ini"));
    EXPECT_EQ(CfgCopyFileIfChanged(u"f\\a.ini", u"C:\\f\\copy.ini", 2), kCfgCopyNotNeeded);

    // Ini wrappers: brackets in section names become commas.
    EXPECT_TRUE(CfgWriteIniString(u"Printer [1]", u"Key", u"v", u"C:\\f\\t.ini"));
    WCHAR value[8];
    CfgReadIniString(u"Printer [1]", u"Key", u"", value, 8, u"C:\\f\\t.ini");
    EXPECT_EQ(Str(value), u"v");
    EXPECT_NE(zelp::test::ReadHostFile(machine.Host(u"C:\\f\\t.ini")).find("[Printer ,1,]"),
              std::string::npos);
    Str longName(300, u's');
    EXPECT_EQ(CfgReadIniInt(longName.c_str(), u"Key", 42, u"C:\\f\\t.ini"), 42u);
    EXPECT_FALSE(CfgWriteIniString(longName.c_str(), u"Key", u"v", u"C:\\f\\t.ini"));
}

} // namespace

} // namespace printer_test
