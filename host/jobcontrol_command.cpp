// zelphost jobcontrol NAME: fetches the job data of a printer from its
// job-control component the way the driver does after a merge, and shows
// what the setting items then hold.  Passwords and keys are never shown:
// only whether one is set.
#include "config/cfg_job_control.h"
#include "context/context_open.h"
#include "host/host.h"
#include "platform/kernel/errors.h"
#include "platform/spooler/spooler.h"
#include "settings/item_access.h"

#include <cstdio>
#include <string>

namespace zelp::host {
namespace {

// Why the job-control component could not be used, in words.
std::string JobControlTrouble(DWORD result) {
    // These two codes get wording of their own because they tell a missing library from one
    // without the expected export; other codes take the system's text.
    switch (result) {
    case ERROR_MOD_NOT_FOUND:
        return "its library USACC64.DLL is not installed on the machine";
    case ERROR_PROC_NOT_FOUND:
        return "its library USACC64.DLL lacks JCGetInterface";
    default:
        return ErrorText(result);
    }
}

int JobControlRun(const HostArgs& args) {
    const std::string& name = args.operands[0];
    HANDLE h = nullptr;
    int exitCode = kExitOk;
    // On failure exitCode already holds the status to return and no context exists, so the early
    // return closes nothing. On success this function must release both ctx and h.
    SettingContext* ctx = OpenPrinterSettings(name, &h, &exitCode);
    if (ctx == nullptr)
        return exitCode;
    // The mask asks only for the values marked readable. The listing below skips the same rows, so
    // what is fetched and what is shown stay in step.
    DWORD readable = 0;
    for (const JobControlRequest& row : kJobControlRequests) {
        readable |= row.readable ? row.maskBit : 0;
    }
    const DWORD result = CfgFetchJobControlValues(ctx, readable);
    // The component is asked about authentication only after a fetch that returned 0. After a
    // failure the answer is FALSE, which prints as "managed by the driver".
    const BOOL authManaged = result == 0 ? CfgIsAuthManagedByJobControl(ctx) : FALSE;
    std::string component = "USACC64.DLL, interface 0x205";
    // A failed fetch does not fail the command: the reason goes into the "job control" line, the
    // items are still listed and the exit status stays kExitOk.
    if (result != 0) {
        component = "none usable (error " + std::to_string(result) + ": " +
                    JobControlTrouble(result) + "): the items keep the driver's values";
    }
    std::printf("printer:        %s\n", name.c_str());
    std::printf("job control:    %s\n", component.c_str());
    std::printf("authentication: %s\n",
                authManaged ? "managed by the component" : "managed by the driver");
    for (const JobControlRequest& row : kJobControlRequests) {
        if (!row.readable) {
            continue;
        }
        // A row may have no setting item, and an item may have no record in this printer's
        // settings. Both are left out of the listing.
        const ItemRecord* record = row.item ? StgFindItem(ctx, *row.item) : nullptr;
        if (record == nullptr) {
            continue;
        }
        const std::string name = U(StgGetItemName(ctx, *row.item));
        std::printf("%3u  %-30s %s\n", row.valueId, name.c_str(),
                    ItemValueText(ctx, record).c_str());
    }
    // The context was opened on the printer handle, so it is closed before the handle.
    StgCloseContext(ctx);
    ClosePrinter(h);
    return kExitOk;
}

} // namespace

const HostVerb kJobControlVerb = {
    "jobcontrol",
    "NAME",
    1,
    1,
    {},
    "fetch a printer's job data from its job-control component",
    "Opens the settings of printer NAME, fetches the job data (user code,\n"
    "owner, account, authentication) from the printer's job-control component\n"
    "USACC64.DLL as the driver does after a merge (printer add --job-control\n"
    "installs it), and lists what the setting items then hold.  Without a\n"
    "usable component the items keep the driver's values.  Passwords and keys\n"
    "are never shown, only whether one is set.",
    JobControlRun};

} // namespace zelp::host
