#include "host/host.h"
#include "platform/machine.h"
#include "platform/spooler.h"

#include <cstdio>
#include <cstdlib>

namespace zelp::host {

int Fail(const std::string& message) {
    std::fprintf(stderr, "zelphost: %s\n", message.c_str());
    return 1;
}

bool OpenNamedPrinter(const std::vector<std::string>& args, const char* verb, void** printer,
                      int* exitCode) {
    *printer = nullptr;
    if (args.size() != 1) {
        *exitCode = Fail(std::string(verb) + " needs a printer name");
        return false;
    }
    std::string why;
    if (platform::MachineRoot(&why).empty()) {
        *exitCode = Fail(why);
        return false;
    }
    std::u16string name;
    if (!platform::Utf8ToUtf16(args[0], name) || !OpenPrinterW(name.data(), printer, nullptr)) {
        *exitCode = Fail("cannot open printer \"" + args[0] + "\"");
        return false;
    }
    return true;
}

int MachineInitCommand(const std::vector<std::string>& args) {
    if (args.empty()) {
        return Fail("machine init needs a folder");
    }
    platform::MachineFacts facts;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool hasValue = i + 1 < args.size();
        if (a == "--codepage" && hasValue) {
            facts.codePage =
                static_cast<std::uint32_t>(std::strtoul(args[++i].c_str(), nullptr, 10));
        } else if (a == "--user" && hasValue) {
            if (!platform::Utf8ToUtf16(args[++i], facts.userName) || facts.userName.empty()) {
                return Fail("bad user name");
            }
        } else if (a == "--no-admin") {
            facts.administrator = false;
        } else if (a == "--terminal-server") {
            facts.terminalServer = true;
        } else {
            return Fail("unknown option " + a);
        }
    }
    std::string why;
    if (!platform::MachineInit(args[0], facts, &why)) {
        return Fail(why);
    }
    std::printf("machine root created: %s\n", args[0].c_str());
    return 0;
}

int MachineShowCommand() {
    std::string why;
    const std::string& root = platform::MachineRoot(&why);
    if (root.empty()) {
        return Fail(why);
    }
    const platform::MachineFacts& f = platform::Facts();
    std::string user, computer;
    platform::Utf16ToUtf8(f.userName, user);
    platform::Utf16ToUtf8(f.computerName, computer);
    std::printf("machine root:     %s\n", root.c_str());
    std::printf("system code page: %u\n", f.codePage);
    std::printf("user locale:      0x%04X\n", f.userLcid);
    std::printf("UI language:      0x%04X\n", f.uiLanguage);
    std::printf("Windows version:  %u.%u build %u SP%u (%s)\n", f.osMajor, f.osMinor, f.osBuild,
                f.servicePack, f.is64Bit ? "64-bit" : "32-bit");
    std::printf("user:             %s%s\n", user.c_str(),
                f.administrator ? " (administrator)" : "");
    std::printf("computer:         %s\n", computer.c_str());
    std::printf("terminal server:  %s\n", f.terminalServer ? "yes" : "no");
    return 0;
}

} // namespace zelp::host
