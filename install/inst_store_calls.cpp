// The set-up's functions installed for the configuration store beneath it.
#include "config/cfg_setup_calls.h"
#include "install/inst_default_lists.h"
#include "install/inst_device_query.h"
#include "install/inst_pull.h"
#include "install/inst_setup.h"

namespace {

[[maybe_unused]] const bool kStoreCallsInstalled = [] {
    InstInstallStoreCalls();
    return true;
}();

} // namespace

void InstInstallStoreCalls() {
    CfgInstallSetupCalls(
        {InstQueryDeviceSilent, InstRefreshBatchPresets, InstPullServerPrinterData});
}
