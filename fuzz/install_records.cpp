// Fuzz target: the install records and the version texts of a DriverIni,
// which the first-use check reads from the machine's and the user's copy
// (the user's lies in the user's own folder).  The input, of any length
// from 0, is the whole file; it is planted as both copies and compared.
#include "config/cfg_paths.h"
#include "fuzz/support/fuzz_machine.h"
#include "install/inst_first_use.h"
#include "platform/kernel/machine.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

HANDLE gPrinter = nullptr;
std::u16string gMachineIni;
std::u16string gUserIni;

using zelp::fuzz::Check;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gPrinter = zelp::fuzz::SamplePrinter();
    if (gPrinter != nullptr) {
        WCHAR path[MAX_PATH + 1] = {};
        if (CfgGetDriverIniPathByHandle(path, MAX_PATH + 1, 0, gPrinter)) {
            gMachineIni = path;
        }
        if (CfgGetDriverIniPathByHandle(path, MAX_PATH + 1, 1, gPrinter)) {
            gUserIni = path;
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (gPrinter == nullptr || gMachineIni.empty() || gUserIni.empty()) {
        return 0;
    }
    zelp::fuzz::Plant(gMachineIni, data, size);
    zelp::fuzz::Plant(gUserIni, data, size);
    InstallRecord record{};
    InstReadInstallRecord(gMachineIni.c_str(), zelp::fuzz::kPrinterName, &record);
    Check(record.time[kInstTimeChars] == 0 && record.firstTime[kInstTimeChars] == 0 &&
              record.version[31] == 0,
          "record text without terminator");
    const BOOL older = InstIsVersionOlder(record.version, InstBuildVersionText());
    const BOOL newer = InstIsVersionOlder(InstBuildVersionText(), record.version);
    Check(!(older && newer), "a version older and newer than the build");
    Check(InstIsVersionOlder(record.version, record.version) == FALSE, "older than itself");
    WORD state = 0xFFFF;
    Check(InstCompareInstallRecordsByHandle(gPrinter, &state) != 0, "comparison failed");
    Check(state <= kInstStateNoUserRecord, "state out of range");
    // One file as both copies: never older than itself unless no time.
    Check(state == kInstStateCurrent || record.time[0] == 0, "a record newer than itself");
    return 0;
}
