// zelphost: plays the platform's callers (spooler, GDI, applications) on a
// machine root.
#include "host/host.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Usage() {
    std::fputs("usage: zelphost machine init DIR [--codepage N] [--user NAME] [--no-admin]\n"
               "       zelphost machine show\n"
               "       zelphost printer add NAME --driver-dir DIR [--driver DRIVERNAME]\n"
               "                [--server \\\\SERVER] [--libs BUILDLIBDIR] [--port PORT] [--bidi]\n"
               "                [--job-control]\n"
               "       zelphost printer list\n"
               "       zelphost printer show NAME\n"
               "       zelphost description check FILE\n"
               "       zelphost description dump NAME\n"
               "       zelphost settings NAME\n"
               "       zelphost devmode NAME [--set ITEM=VALUE ...]\n"
               "       zelphost lock NAME ITEM on|off\n"
               "       zelphost jobcontrol NAME\n"
               "The machine root is named by ZELP_MACHINE (init takes DIR instead).\n",
               stderr);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "machine") {
        if (args[1] == "init") {
            return zelp::host::MachineInitCommand({args.begin() + 2, args.end()});
        }
        if (args[1] == "show") {
            return zelp::host::MachineShowCommand();
        }
    }
    if (args.size() >= 2 && args[0] == "description" && args[1] == "dump") {
        return zelp::host::DescriptionDumpCommand({args.begin() + 2, args.end()});
    }
    if (!args.empty() && args[0] == "description") {
        return zelp::host::DescriptionCommand({args.begin() + 1, args.end()});
    }
    if (!args.empty() && args[0] == "printer") {
        return zelp::host::PrinterCommand({args.begin() + 1, args.end()});
    }
    if (!args.empty() && args[0] == "devmode") {
        return zelp::host::DevmodeCommand({args.begin() + 1, args.end()});
    }
    if (!args.empty() && args[0] == "lock") {
        return zelp::host::LockCommand({args.begin() + 1, args.end()});
    }
    if (!args.empty() && args[0] == "jobcontrol") {
        return zelp::host::JobControlCommand({args.begin() + 1, args.end()});
    }
    if (!args.empty() && args[0] == "settings") {
        return zelp::host::SettingsCommand({args.begin() + 1, args.end()});
    }
    Usage();
    return 2;
}
