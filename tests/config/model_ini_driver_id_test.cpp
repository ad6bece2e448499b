// zdmDriverID from the "DriverID" of the driver's section in the model ini
// the model record names.
#include "config/cfg_model_ini.h"

#include "platform/kernel/text.h"
#include "settings/item_access.h"
#include "tests/settings/predicates_fixture.h"
#include "tests/support/test_machine.h"

#include <filesystem>
#include <string>

namespace model_ini_driver_id_test {

namespace {

using ModelPredicates = PredicateTest;

TEST_F(ModelPredicates, DriverIdComesFromTheModelIniOfTheDriver) {
    zelp::test::TempMachine machine;
    lstrcpyW(ctx->work->driverName, u"ZELP Sample 186");
    std::filesystem::create_directories(machine.root() + "/c/drivers");
    zelp::test::WriteHostFile(machine.root() + "/c/drivers/ZLMODEL1.ini",
                              "[ZELP Sample 186]\r\nDriverID=7\r\n");
    // Names that do not reach that file (relative names land in the driver
    // directory, where there is none; bad drive forms are refused).
    for (const WCHAR* path :
         {u"ZLMODEL1.ini", u"C:ZLMODEL1.ini", u"\\\\srv\\ZLMODEL1.ini", u"1:\\ZLMODEL1.ini"}) {
        Set(SettingItem::zdmDriverID, 3);
        fixture->model[51].text = path;
        StgSetDriverIdFromModelIni(ctx);
        EXPECT_EQ(Get(SettingItem::zdmDriverID), 0)
            << std::string(path, path + std::u16string(path).size());
    }
    fixture->model[51].text = u"C:\\Drivers\\ZLMODEL1.ini";
    StgSetDriverIdFromModelIni(ctx);
    EXPECT_EQ(Get(SettingItem::zdmDriverID), 7);
}

} // namespace

} // namespace model_ini_driver_id_test
