// The rename handling: a local printer whose stored name differs gets its
// device-cache section under the new name and its names written again; a
// connection or a printer with a client name never goes through it.
#include "config/cfg_paths.h"
#include "config/cfg_printer_data.h"
#include "install/inst_setup.h"
#include "platform/kernel/file.h"
#include "tests/install/install_fixture.h"

#include <gtest/gtest.h>

namespace zelp::test {
namespace {

constexpr const char16_t* kCacheIni = u"C:\\_zelp\\KVBIDIFL.ini";

class SetupRenameTest : public InstallTest {
  protected:
    void StoredName(const char16_t* name) {
        std::u16string n = name;
        PutData(u"ZELPPrinterName",
                std::vector<BYTE>(reinterpret_cast<const BYTE*>(n.c_str()),
                                  reinterpret_cast<const BYTE*>(n.c_str() + n.size() + 1)),
                REG_SZ);
    }
    std::u16string StoredNameNow() {
        std::vector<BYTE> bytes;
        if (!Data(u"ZELPPrinterName", &bytes)) {
            return u"<none>";
        }
        return reinterpret_cast<const char16_t*>(bytes.data());
    }
};

TEST_F(SetupRenameTest, MovesTheDeviceCacheSectionToTheNewName) {
    StoredName(u"Old Office");
    Plant(kCacheIni, "[Old Office]\r\nBidiFlag=1\r\nzdmHDD=1\r\n");
    EXPECT_TRUE(InstHandlePrinterRename(ctx));
    EXPECT_EQ(Ini(u"Office", u"zdmHDD", kCacheIni), u"1");
    EXPECT_EQ(Ini(u"Office", u"BidiFlag", kCacheIni), u"1");
    EXPECT_EQ(StoredNameNow(), u"Office");
    // Done once: the names agree now.
    EXPECT_FALSE(InstHandlePrinterRename(ctx));
}

TEST_F(SetupRenameTest, SameNameInAnyCaseIsNoRename) {
    StoredName(u"OFFICE");
    EXPECT_FALSE(InstHandlePrinterRename(ctx));
    EXPECT_EQ(StoredNameNow(), u"OFFICE");
}

TEST_F(SetupRenameTest, ClientCopiesAndConnectionsAreSkipped) {
    StoredName(u"Old Office");
    std::u16string client = u"PC7";
    PutData(u"ClientName",
            std::vector<BYTE>(reinterpret_cast<const BYTE*>(client.c_str()),
                              reinterpret_cast<const BYTE*>(client.c_str() + client.size() + 1)),
            REG_SZ);
    EXPECT_FALSE(InstHandlePrinterRename(ctx));
    EXPECT_EQ(StoredNameNow(), u"Old Office");
    SettingContext* connection = Context(remote);
    EXPECT_FALSE(InstHandlePrinterRename(connection));
}

} // namespace
} // namespace zelp::test

namespace zelp::test {
namespace {

TEST_F(SetupRenameTest, TheDefaultDataFolderStaysWhileAPrinterUsesIt) {
    EXPECT_TRUE(InstIsDefaultWorkFolderInUse(local));
    // Moved machine-wide, no printer keeps its data there any more.
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Data", nullptr));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Data\\_zelp", nullptr));
    const std::u16string moved = u"C:\\Data\\_zelp";
    ASSERT_TRUE(CfgWriteDriverRegistry(kCfgFolderRegistryValue, moved.c_str(),
                                       static_cast<DWORD>((moved.size() + 1) * 2)));
    EXPECT_FALSE(InstIsDefaultWorkFolderInUse(local));
}

} // namespace
} // namespace zelp::test
