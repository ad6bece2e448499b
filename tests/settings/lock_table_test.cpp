// The administrator lock table's generator: the rows it refuses, each with
// the file, the line and the reason.
#include "build_paths.h"
#include "tests/support/generator_run.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace lock_table_test {

namespace {

TEST(LockTableGenerator, RefusesBadRowsWithFileAndLine) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zelp-locks-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // The setting records, with the names their symbols and controls columns
    // may give.
    for (const char* file : {"items.tsv", "symbols.tsv"}) {
        std::filesystem::copy_file(std::string(ZELP_SOURCE_DIR) + "/settings/data/" + file,
                                   dir / file, std::filesystem::copy_options::overwrite_existing);
    }
    const std::string header = "lock\tlabel\tqueried\tkept_in\tkept_from\tdata\tapplied\t"
                               "saved_from\tswitch\tswitch_data\tholds\tfile_check\tpresets\n";
    // The tray lock, with its places in the settings-file check and the
    // preset walk.
    auto trayAt = [](const std::string& fileCheck, const std::string& presets) {
        return "zdmLock000InfoBitTray\ttray\tdmDefaultSource\twdmLock001Info\tdmDefaultSource\t"
               "LockTrayData\tdmDefaultSource\tdmDefaultSource\t-\t-\tdmDefaultSource\t" +
               fileCheck + "\t" + presets + "\n";
    };
    const std::string tray = trayAt("1:dmDefaultSource", "-");
    const std::string mediaFirst = "zdmLock000InfoBitMedia\tmedia\tzdmMediaType\twdmLock002Info\t"
                                   "zdmMediaType\tLockMediaData\tzdmMediaType\tzdmMediaType\t-\t-\t"
                                   "zdmMediaType\t1:zdmMediaType\t1:zdmMediaType\n";
    struct Case {
        std::string rows;
        std::string message;
    } cases[] = {
        {tray, ""},
        {"zdmLock000InfoBitTray\ttray\tdmDefaultSource\twdmLock001Info\tdmDefaultSourse\t"
         "LockTrayData\tdmDefaultSource\tdmDefaultSource\t-\t-\tdmDefaultSource\t-\t-\n",
         "locks.tsv:2: kept_from 'dmDefaultSourse' is no setting item"},
        {tray + tray, "locks.tsv:3: lock bit zdmLock000InfoBitTray is also the row's at line 2"},
        {tray + "zdmLock000InfoBitMedia\tmedia\t-\twdmLock001Info\t-\t-\t-\t-\t-\t-\t-\t-\t-\n",
         "locks.tsv:3: kept_in wdmLock001Info is also the row's at line 2"},
        {tray + "zdmLock000InfoBitMedia\tmedia\t-\twdmLock002Info\t-\tLockMediaData\t"
                "dmDefaultSource\tdmDefaultSource\t-\t-\tdmDefaultSource\t-\t-\n",
         "locks.tsv:3: dmDefaultSource is also held by the lock at line 2"},
        {"zdmLock000InfoBitTray\ttray\t-\twdmLock001Info\t-\tLockTrayData\tdmDefaultSource\t"
         "dmDefaultSource\t-\t-\tzdmMediaType\t-\t-\n",
         "locks.tsv:2: dmDefaultSource is applied but not among the settings held"},
        {"zdmLock000InfoBitTray\ttray\t-\twdmLock001Info\t-\tLockTrayData\tdmDefaultSource\t-\t-"
         "\t-\tdmDefaultSource\t-\t-\n",
         "locks.tsv:2: 1 data values but 0 saved_from items"},
        {"zdmLock000InfoBitTray\ttray\t-\twdmLock001Info\t-\tA,B,C\tdmColor,dmColor,dmColor\t"
         "dmColor,dmColor,dmColor\t-\t-\tdmColor\t-\t-\n",
         "locks.tsv:2: 3 data values, at most 2"},
        {"zdmLock000InfoBitDuplex\tduplex\t-\twdmLock005Info\t-\tLockDuplexTypeData\t"
         "zdmDuplexType\tzdmDuplexType\tzdmFuncSelectDuplex\t-\tzdmDuplexType,"
         "zdmFuncSelectDuplex\t-\t-\n",
         "locks.tsv:2: a switch and its switch_data go together"},
        {"zdmLock000InfoBitResolution\tresolution\t-\twdmLock007Info\t-\t-\t"
         "zdmDstResolutionBoth\t-\t-\t-\tzdmDstResolutionBoth\t-\t-\n",
         "locks.tsv:2: applied items without data values take kept_from's value"},
        {"zdmLock000InfoBitNupKindAll\tN-up all\t-\twdmLock004Info\t-\t-\t-\t-\t-\t-\t-\t-\t-\n",
         "locks.tsv:2: a lock that holds settings has a label, one that holds none has -"},
        {trayAt("1:zdmMediaType", "-"),
         "locks.tsv:2: file_check zdmMediaType is not among the settings held"},
        {trayAt("-", "dmDefaultSource"),
         "locks.tsv:2: presets 'dmDefaultSource' is not place:settings"},
        {trayAt("-", "0:dmDefaultSource"),
         "locks.tsv:2: presets '0:dmDefaultSource' is not place:settings"},
        {trayAt("1:dmDefaultSource,dmDefaultSource", "-"),
         "locks.tsv:2: file_check names a setting twice"},
        {tray + mediaFirst, "locks.tsv:3: file_check place 1 is also the row's at line 2"},
        {trayAt("-", "1:dmDefaultSource") + mediaFirst,
         "locks.tsv:3: presets place 1 is also the row's at line 2"},
        {trayAt("2:dmDefaultSource", "-"), "locks.tsv:2: file_check places skip 1"},
    };
    for (const Case& c : cases) {
        std::ofstream(dir / "locks.tsv") << header << c.rows;
        zelp::test::ExpectGeneratorAnswer(
            zelp::test::RunGenerator("settings/gen/locks.py",
                                     {"--data", dir.string(), "--out", (dir / "out.cpp").string()}),
            c.message, c.rows);
    }
    std::filesystem::remove_all(dir);
}

} // namespace

} // namespace lock_table_test
