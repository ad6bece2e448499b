// zelphost commit NAME [--device]: stores the printer's settings as an
// applied property sheet does (the document sheets, or the device sheets
// with --device): the job values go to the job-control component, the
// stored items to printer data and the driver ini, the output device mode
// is filled; for the document sheets the host, as the spooler, keeps that
// device mode as the printer's default.  Prints what was stored.
#include "host/host.h"
#include "host/host_shell.h"

#include "config/cfg_locks.h"

#include "config/cfg_settings_commit.h"
#include "context/context_open.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/profile.h"
#include "platform/registry/registry_change.h"
#include "platform/spooler/spooler.h"
#include "settings/item_access.h"
#include "settings/private_devmode.h"

#include <cstdio>
#include <string>
#include <vector>

namespace zelp::host {
namespace {

int CommitRun(const HostArgs& args) {
    const std::string& printer = args.operands[0];
    const bool device = args.Has("--device");
    // Read, changed and written back under the settings mutex every process
    // of the machine shares, so that a change made meanwhile is not lost.
    StgGlobalMutexScope changing(nullptr);
    HANDLE h = nullptr;
    int exitCode = kExitOk;
    SettingContext* ctx = device ? OpenPrinterToChange(printer, &h, &exitCode)
                                 : OpenPrinterSettings(printer, &h, &exitCode);
    if (ctx == nullptr) {
        return exitCode;
    }
    // The sheet as the interface leaves it when the user presses OK: the
    // caller asks for the printer's default and a copy.
    std::vector<BYTE> output(StgDevmodeSize, 0);
    std::copy(ctx->settings->bytes, ctx->settings->bytes + StgDevmodeSize, output.begin());
    PropertySheetState& sheet = ctx->work->sheet;
    sheet.kind = device ? kSheetDevice : kSheetDocument;
    sheet.callerMode = device ? 0 : kCallerUpdate | kCallerCopy;
    sheet.output = device ? nullptr : output.data();
    sheet.outputHeld = device ? 0 : output.size();
    // The driver's files and the printer's records are kept together,
    // whole, or none of them.
    platform::ProfileBeginDeferredWrites();
    platform::RegistryChange change;
    int rc = kExitOk;
    if (!CfgCommitDeviceSettingsPage(ctx)) {
        rc = Fail("the settings of printer \"" + printer +
                  "\" were not stored: the printer's store refused them");
    } else if (!device) {
        rc = StoreDefaultDevmode(ctx, output.data());
    }
    const bool kept = platform::ProfileEndDeferredWritesAfter(
                          [&] { return rc == kExitOk && change.Commit() ? TRUE : FALSE; }) != FALSE;
    if (rc == kExitOk && !kept) {
        rc = Fail("the settings of printer \"" + printer +
                  "\" were not stored: " + ErrorText(GetLastError()));
    }
    // What was stored is told once it is kept: a refused part keeps none.
    if (rc == kExitOk) {
        std::printf("committed as the %s property sheets of %s\n", device ? "device" : "document",
                    printer.c_str());
        if (!device) {
            std::printf("output device mode: %u bytes, stored as the printer's default "
                        "(job values and passwords left out)\n",
                        StgDevmodeSize);
        }
        std::printf("stored items:\n");
        PrintStoredItems(h);
    }
    StgFreeContext(ctx, kCloseFreeNow);
    ClosePrinter(h);
    return rc;
}

const HostOption kCommitOptions[] = {
    {"--device", nullptr, "commit as the device property sheets (device items, font lists)"},
};

} // namespace

SettingContext* OpenPrinterToChange(const std::string& printer, HANDLE* h, int* exitCode) {
    // The device sheets run on a handle that may change the printer.
    if (!NeedMachineRoot(exitCode)) {
        return nullptr;
    }
    std::u16string name = W(printer);
    PRINTER_DEFAULTSW access{};
    access.DesiredAccess = PRINTER_ALL_ACCESS;
    if (!OpenPrinterW(name.data(), h, &access)) {
        const DWORD error = GetLastError();
        const bool missing = error == ERROR_INVALID_PRINTER_NAME;
        *exitCode =
            Fail("cannot open printer \"" + printer + "\" to change it: " +
                 (missing ? PrinterNotFoundText(printer) : ErrorText(error)) + "; nothing stored");
        if (missing && !UnquotedPrinterName(printer).empty())
            *exitCode = kExitUsage;
        return nullptr;
    }
    SettingContext* ctx = StgOpenContextLoadMode(*h, *h, nullptr, kLoadFull, kKindGeneral);
    if (ctx == nullptr) {
        ClosePrinter(*h);
        *exitCode = Fail("cannot open the settings of printer \"" + printer + "\"");
    }
    return ctx;
}

bool CommitDeviceSheet(SettingContext* ctx) {
    PropertySheetState& sheet = ctx->work->sheet;
    sheet.kind = kSheetDevice;
    sheet.callerMode = 0;
    sheet.output = nullptr;
    sheet.outputHeld = 0;
    return CfgCommitDeviceSettingsPage(ctx) != FALSE;
}

const HostVerb kCommitVerb = {
    "commit",
    "NAME",
    1,
    1,
    kCommitOptions,
    "store a printer's settings as an applied property sheet does",
    "Opens the settings of printer NAME as a property sheet does and commits\n"
    "them as pressing OK does: the job values go to the job-control\n"
    "component, the stored items to printer data and the driver ini, and the\n"
    "output device mode is filled (without job values or passwords) and kept\n"
    "as the printer's default device mode.  With --device, commits as the\n"
    "device property sheets: the device items and font lists are stored.\n"
    "Prints what was stored.  When the printer's store refuses the settings\n"
    "the command fails (exit status 1).",
    CommitRun};

} // namespace zelp::host
