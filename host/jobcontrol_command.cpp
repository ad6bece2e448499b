// zelphost jobcontrol NAME: fetches the job data of a printer from its
// job-control component the way the driver does after a merge, and shows
// what the setting items then hold.  Passwords and keys are never shown:
// only whether one is set.
#include "config/cfg_job_control.h"
#include "host/host.h"
#include "platform/machine.h"
#include "platform/spooler.h"
#include "settings/context_open.h"
#include "settings/item_access.h"

#include <cstdio>
#include <string>

namespace zelp::host {

int JobControlCommand(const std::vector<std::string>& args) {
    HANDLE h = nullptr;
    int exitCode = 0;
    if (!OpenNamedPrinter(args, "jobcontrol", &h, &exitCode)) {
        return exitCode;
    }
    SettingContext* ctx = StgOpenContextLoadMode(h, h, nullptr, kLoadFull, kKindGeneral);
    if (ctx == nullptr) {
        ClosePrinter(h);
        return Fail("cannot open the settings of printer \"" + args[0] + "\"");
    }
    DWORD readable = 0;
    for (const JobControlRequest& row : kJobControlRequests) {
        readable |= row.readable ? row.maskBit : 0;
    }
    const DWORD result = CfgFetchJobControlValues(ctx, readable);
    const BOOL authManaged = result == 0 ? CfgIsAuthManagedByJobControl(ctx) : FALSE;
    std::string component = "USACC64.DLL, interface 0x205";
    if (result != 0) {
        component = "none usable (error " + std::to_string(result) +
                    "): the items keep the driver's values";
    }
    std::printf("printer:        %s\n", args[0].c_str());
    std::printf("job control:    %s\n", component.c_str());
    std::printf("authentication: %s\n",
                authManaged ? "managed by the component" : "managed by the driver");
    for (const JobControlRequest& row : kJobControlRequests) {
        if (!row.readable) {
            continue;
        }
        const ItemRecord* record = StgFindItem(ctx, row.item);
        if (record == nullptr) {
            continue;
        }
        const std::string name = HostText(StgGetItemName(ctx, row.item));
        std::printf("%3u  %-30s %s\n", row.valueId, name.c_str(),
                    ItemValueText(ctx, record).c_str());
    }
    StgCloseContext(ctx);
    ClosePrinter(h);
    return 0;
}

} // namespace zelp::host
