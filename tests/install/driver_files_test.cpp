// Driver files: the files the model ini lists, the rule and settings
// sections the master files hand to each listed file, and the default
// lists' files installed from the driver folder with their working copies.
#include "install/inst_driver_files.h"
#include "tests/install/install_fixture.h"

#include <gtest/gtest.h>

namespace zelp::test {
namespace driver_files_test {
namespace {

class DriverFilesTest : public InstallTest {
  protected:
    void SetUp() override {
        InstallTest::SetUp();
        Plant(kModelIni,
              "[us]\r\nDefaultZst=ZLDEF.zst\r\nNumInstallfiles=2\r\n"
              "Installfiles1=%sysdir%EXTRA.dat\r\nInstallfiles2=%windir%MISSING.dat\r\n");
        Plant(W(N(kDriverDir) + "EXTRA.dat").c_str(), "extra");
        Plant(W(N(kDriverDir) + "ZLDEF.zst").c_str(),
              "[us]\r\nDeficonfiles0=MASTER.zsd\r\nNumDeficonfiles=1\r\n"
              "Deficonfiles1=%sysdir%D1.zsd\r\nDefqualityfiles0=MASTER.zsd\r\n"
              "NumDefqualityfiles=1\r\nDefqualityfiles1=%sysdir%E1.zsq\r\n");
        Plant(W(N(kDriverDir) + "MASTER.zsd").c_str(),
              "[conditionD1.zsd]\r\nConditionOption0_0=X\r\n[usD1.zsd]\r\nsetname=Spread\r\n"
              "[usE1.zsq]\r\nqualityname=Spread quality\r\n[disableE1.zsq]\r\nUS=1\r\n");
        Plant(W(N(kDriverDir) + "D1.zsd").c_str(),
              "[us]\r\nsetname=Packaged\r\nzdmScaleType=1\r\n");
        Plant(W(N(kDriverDir) + "E1.zsq").c_str(), "[us]\r\nqualityname=Packaged\r\n");
    }
};

TEST_F(DriverFilesTest, MasterSectionsSpreadIntoTheListedFiles) {
    Plant(u"C:\\_zelp\\D1.zsd", "[us]\r\nsetname=Old\r\n");
    Plant(u"C:\\_zelp\\E1.zsq", "[us]\r\nqualityname=Old\r\n");
    ASSERT_TRUE(InstSpreadDefaultFileSections(ctx));
    EXPECT_EQ(Ini(u"condition", u"ConditionOption0_0", u"C:\\_zelp\\D1.zsd"), u"X");
    EXPECT_EQ(Ini(u"us", u"setname", u"C:\\_zelp\\D1.zsd"), u"Spread");
    EXPECT_EQ(Ini(u"us", u"qualityname", u"C:\\_zelp\\E1.zsq"), u"Spread quality");
    // Qualities take only the language section.
    EXPECT_EQ(Ini(u"disable", u"US", u"C:\\_zelp\\E1.zsq"), u"<missing>");
}

TEST_F(DriverFilesTest, InstallCopiesListedFilesAndMakesWorkingCopies) {
    ASSERT_TRUE(InstInstallDriverFiles(ctx, 0));
    EXPECT_EQ(ReadHostFile(machine.Host(u"C:\\Windows\\System32\\EXTRA.dat")), "extra");
    EXPECT_TRUE(Exists(u"C:\\_zelp\\D1.zsd"));
    EXPECT_TRUE(Exists(u"C:\\_zelp\\D1.zsr"));
    EXPECT_TRUE(Exists(u"C:\\_zelp\\E1.zsr"));
    EXPECT_EQ(Ini(u"Office", u"zdmScaleType", u"C:\\_zelp\\D1.zsr"), u"1");
    // Nothing is registered: that is the import's with its register flag.
    EXPECT_EQ(Ini(u"Office", u"Count"), u"<missing>");
}

} // namespace
} // namespace driver_files_test
} // namespace zelp::test
