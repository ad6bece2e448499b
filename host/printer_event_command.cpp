// zelphost printer event NAME KIND and zelphost printer upgrade NAME: the
// spooler's calls into a printer's driver when a printer is initialised or
// deleted, a connection is added or deleted, or the driver's files were
// replaced.
#include "host/host.h"

#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/spooler/spooler_driver.h"

#include <cstdio>
#include <string>

namespace zelp::host {
namespace {

// Raises printer events and driver upgrades through the platform's spooler calls and prints how
// the driver answered. Both commands first make sure that the printer can be opened, then close it
// again and make their call by name. The event command finds its event code by word in a table. It
// clears the impersonation log before the call, so that the calls it shows afterwards belong to
// this event alone. A FALSE from the call ends either command as a failure, with the last error as
// the reason.
struct EventWord {
    const char* word;
    INT event;
};
constexpr EventWord kEvents[] = {
    {"initialize", PRINTER_EVENT_INITIALIZE},
    {"add-connection", PRINTER_EVENT_ADD_CONNECTION},
    {"delete-connection", PRINTER_EVENT_DELETE_CONNECTION},
    {"delete", PRINTER_EVENT_DELETE},
};

// The impersonation calls as the driver made them ("revert, impersonate").
std::string ImpersonationText() {
    std::string text = U(platform::SpoolImpersonationLog());
    std::string shown;
    std::size_t start = 0;
    // Each entry of the log ends with a semicolon, and text after the last one is not shown:
    // "revert;impersonate;" becomes "revert, impersonate".
    for (std::size_t end = text.find(';'); end != std::string::npos;
         start = end + 1, end = text.find(';', start)) {
        shown += (shown.empty() ? "" : ", ") + text.substr(start, end - start);
    }
    return shown.empty() ? "none" : shown;
}

// The printer exists on the machine; else why not is printed.
bool PrinterKnown(const std::string& name, int* exitCode) {
    HANDLE h = nullptr;
    // The root is checked before the printer is opened, and the step that fails sets the exit
    // code. The handle serves only as proof that the printer is there.
    if (!NeedMachineRoot(exitCode) || !OpenNamedPrinter(name, &h, exitCode))
        return false;
    ClosePrinter(h);
    return true;
}

int EventRun(const HostArgs& args) {
    const std::string& name = args.operands[0];
    const std::string& word = args.operands[1];
    const EventWord* chosen = nullptr;
    for (const EventWord& e : kEvents) {
        if (word == e.word)
            chosen = &e;
    }
    // An unknown word is refused before the printer or its driver is touched.
    if (chosen == nullptr)
        return UsageError(*args.verb, "unknown event \"" + word +
                                          "\" (initialize, add-connection, delete-connection "
                                          "or delete)");
    int exitCode = kExitOk;
    if (!PrinterKnown(name, &exitCode))
        return exitCode;
    platform::SpoolClearImpersonationLog();
    // Cleared so that a driver which answers FALSE without setting an error is not blamed for an
    // older one.
    SetLastError(ERROR_SUCCESS);
    const BOOL answer =
        platform::SpoolRaisePrinterEvent(W(name).c_str(), chosen->event, PRINTER_EVENT_FLAG_NO_UI);
    // Kept at once, because the printing below may change the last error.
    const DWORD error = GetLastError();
    std::printf("printer event %s (%d) on \"%s\": %s\n", chosen->word, chosen->event, name.c_str(),
                answer ? "TRUE" : "FALSE");
    std::printf("impersonation: %s\n", ImpersonationText().c_str());
    // The answer and the impersonation calls are already printed by now, so a refused event shows
    // them too.
    if (!answer)
        return Fail("the driver refused the event: " + ErrorText(error));
    return kExitOk;
}

int UpgradeRun(const HostArgs& args) {
    const std::string& name = args.operands[0];
    int exitCode = kExitOk;
    if (!PrinterKnown(name, &exitCode))
        return exitCode;
    // Cleared for the same reason as in EventRun: the text of a refusal comes from the last error.
    SetLastError(ERROR_SUCCESS);
    if (!platform::SpoolUpgradePrinter(W(name).c_str()))
        return Fail("the driver of printer \"" + name +
                    "\" refused the upgrade: " + ErrorText(GetLastError()));
    std::printf("printer \"%s\": driver upgraded\n", name.c_str());
    return kExitOk;
}

} // namespace

const HostVerb kPrinterEventVerb = {
    "printer event",
    "NAME initialize|add-connection|delete-connection|delete",
    2,
    2,
    {},
    "raise a printer event in the printer's driver",
    "Raises a printer event in the interface library of printer NAME's\n"
    "driver, as the spooler does: initialize (a printer was created),\n"
    "add-connection and delete-connection (a connection to a server's\n"
    "printer), delete (the printer goes).  Shows the driver's answer and the\n"
    "impersonation calls it made (the connection events run as the spooler\n"
    "itself and impersonate the client again afterwards).",
    EventRun};

const HostVerb kPrinterUpgradeVerb = {
    "printer upgrade",
    "NAME",
    1,
    1,
    {},
    "tell the printer's driver that its files were replaced",
    "Calls DrvUpgradePrinter (level 1) of printer NAME's driver, as the\n"
    "spooler does after a driver update: the driver records the names of its\n"
    "files in the printer's data.",
    UpgradeRun};

} // namespace zelp::host
