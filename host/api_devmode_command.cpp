// zelphost api devmode / exc devmode / exc ini / exc base: a program asking
// the application library for device modes and the driver ini path, and
// driving a command-interface session with a command base and updates.
#include "api/api_devmode.h"
#include "api/api_session.h"
#include "api/exc_command_line.h"
#include "api/exc_command_table.h"
#include "api/exc_command_values.h"
#include "api/exc_engine.h"
#include "api/exc_session_calls.h"
#include "host/host.h"
#include "settings/settings_block.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace zelp::host {
namespace {

bool ParseFlags(const std::string& text, long long* out) {
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 0);
    if (text.empty() || end == nullptr || *end != 0 || value < 0 || value > 0xFFFFFFFFll) {
        return false;
    }
    *out = value;
    return true;
}

bool WriteFile(const std::string& path, const void* bytes, std::size_t size) {
    std::string why;
    if (!WriteWholeFile(path, bytes, size, why)) {
        Fail(why);
        return false;
    }
    return true;
}

void ShowPublic(const DEVMODEW& d) {
    std::printf("dmFields 0x%08X\ndmPaperSize %d\ndmPaperLength %d\ndmPaperWidth %d\n"
                "dmCopies %d\ndmOrientation %d\ndmCollate %d\n",
                d.dmFields, d.dmPaperSize, d.dmPaperLength, d.dmPaperWidth, d.dmCopies,
                d.dmOrientation, d.dmCollate);
}

int ApiDevmodeRun(const HostArgs& args) {
    const std::string& name = args.operands[0];
    long long flags = kApiDevmodeDefaults;
    if (args.Has("--flags") && !ParseFlags(args.Value("--flags"), &flags)) {
        return UsageError(*args.verb, "--flags must be a number from 0 to 0xFFFFFFFF");
    }
    std::vector<BYTE> in;
    if (args.Has("--merge")) {
        // The program hands the interface a pointer alone: the device mode's
        // own sizes must lie within what it read.
        int refused = kExitOk;
        if (!ReadDevmodeFile(args.Value("--merge"), in, &refused)) {
            return refused;
        }
        flags = kApiDevmodeMergeInput;
    }
    int exitCode = kExitOk;
    if (!NeedMachineRoot(&exitCode)) {
        return exitCode;
    }
    const INT offered = ApiCheckApiVersion(name.c_str());
    const DWORD handle = ApiEnable(name.c_str());
    if (handle == 0) {
        return Fail("cannot open a session on printer \"" + name + "\"");
    }
    const ApiInitRecord record{0, offered};
    ApiInit(1, &record);
    std::vector<BYTE> out(StgDevmodeSize);
    const auto f = static_cast<DWORD>(flags);
    const INT answer = in.empty() ? ApiGetDevmode(handle, f, out.data())
                                  : ApiGetDevmodeEx(handle, f, out.data(), in.data());
    std::printf("answer %d\n", answer);
    if (answer > 0) {
        DEVMODEW d;
        std::memcpy(&d, out.data(), sizeof d);
        ShowPublic(d);
        if (args.Has("--out") && !WriteFile(args.Value("--out"), out.data(), out.size())) {
            ApiDisable(handle);
            return kExitFailure; // WriteFile said why
        }
    }
    const INT lastError = ApiGetLastError(handle);
    if (lastError >= 0) {
        std::printf("last error %d\n", lastError);
    }
    ApiDisable(handle);
    return answer < 0 ? kExitFailure : kExitOk;
}

int ExcDevmodeRun(const HostArgs& args) {
    const std::string& name = args.operands[0];
    int exitCode = kExitOk;
    if (!NeedMachineRoot(&exitCode)) {
        return exitCode;
    }
    std::vector<BYTE> out(kExcAnsiDevmodeSize);
    INT needed = 0;
    const INT answer =
        ExcReadDriverDevmode(name.c_str(), 1, static_cast<INT>(out.size()), out.data(), &needed);
    std::printf("answer %d\nneeded %d\n", answer, needed);
    if (answer != 0) {
        return Fail("no default device mode for printer \"" + name + "\"");
    }
    char device[33] = {};
    std::memcpy(device, out.data(), 32);
    char form[33] = {};
    std::memcpy(form, out.data() + 70, 32);
    std::printf("dmDeviceName %s\ndmFormName %s\n", device, form);
    if (args.Has("--out") && !WriteFile(args.Value("--out"), out.data(), out.size())) {
        return kExitFailure; // WriteFile said why
    }
    return kExitOk;
}

int ExcIniRun(const HostArgs& args) {
    const std::string& name = args.operands[0];
    int exitCode = kExitOk;
    if (!NeedMachineRoot(&exitCode)) {
        return exitCode;
    }
    INT needed = 0;
    if (ExcReadIniFileName(name.c_str(), 0, nullptr, &needed) != 1 || needed <= 0) {
        return Fail("no driver ini path for printer \"" + name + "\"");
    }
    std::vector<char> path(static_cast<std::size_t>(needed));
    if (ExcReadIniFileName(name.c_str(), needed, path.data(), &needed) != 0) {
        return Fail("no driver ini path for printer \"" + name + "\"");
    }
    std::printf("%s\n", path.data());
    return kExitOk;
}

// A text export of the session asked by size first.
std::string ReadText(ExcSession* session, INT (*reader)(ExcSession*, INT, char*, INT*)) {
    INT needed = 0;
    if (reader(session, 0, nullptr, &needed) != 1 || needed <= 0) {
        return {};
    }
    std::string text(static_cast<std::size_t>(needed), '\0');
    if (reader(session, needed, text.data(), &needed) != 0) {
        return {};
    }
    text.resize(std::strlen(text.c_str()));
    return text;
}

// Lines shown one to a row, their CR LF dropped.
void ShowLines(const char* title, const std::string& text) {
    std::printf("%s:\n", title);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::printf("  %s\n", text.substr(at, end - at).c_str());
        at = end + 2;
    }
}

// A value list or printer value of key, asked by size first, as one row of
// texts separated by blanks.
void ShowValues(const char* title, const std::string& key,
                const std::function<INT(INT, char*, INT*)>& ask) {
    INT needed = 0;
    std::string text;
    if (ask(0, nullptr, &needed) == 1 && needed > 0) {
        text.assign(static_cast<std::size_t>(needed), '\0');
        if (ask(needed, text.data(), &needed) != 0) {
            text.clear();
        }
    }
    std::string row;
    for (std::size_t at = 0; at < text.size() && text[at] != 0;) {
        const std::size_t end = text.find('\0', at);
        row += (row.empty() ? "" : " ") + text.substr(at, end - at);
        at = end + 1;
    }
    std::printf("%s %s: %s\n", title, key.c_str(), row.c_str());
}

// The values of a command as the interface lists them, joined by ", ".
std::string ValueList(ExcSession* session, const char* key) {
    INT needed = 0;
    std::string text;
    if (ExcReadCommandValue(session, key, 0, 0, nullptr, &needed) == 1 && needed > 0) {
        text.assign(static_cast<std::size_t>(needed), '\0');
        if (ExcReadCommandValue(session, key, 0, needed, text.data(), &needed) != 0) {
            text.clear();
        }
    }
    std::string list;
    for (std::size_t at = 0; at < text.size() && text[at] != 0;) {
        const std::size_t end = text.find('\0', at);
        list += (list.empty() ? "" : ", ") + text.substr(at, end - at);
        at = end + 1;
    }
    return list;
}

// Why the interface refused an update line (answer -1).
std::string UpdateRefusal(ExcSession* session, const std::string& line) {
    char key[kExcTokenSize] = {};
    char value[kExcTokenSize] = {};
    if (ExcParseCommandLine(line.c_str(), key, value) <= 0) {
        return "it is no \"@PJL SET KEY = VALUE\" line";
    }
    const CommandRecord* command = ExcFindCommand(session, key, kExcAccessCommand);
    if (command == nullptr) {
        return std::string(key) + " is no command of this printer";
    }
    if (ExcIsCommandEnabled(session, command) == 0) {
        return std::string("the base does not name ") + key +
               ": an update changes only what the base names";
    }
    const std::string values = ValueList(session, key);
    return std::string(key) + " takes no value \"" + value + "\"" +
           (values.empty() ? std::string() : "; its values are " + values);
}

int ExcBaseRun(const HostArgs& args) {
    const std::string& name = args.operands[0];
    std::string base, why;
    if (!ReadWholeFile(args.operands[1], base, why)) {
        return Fail(why);
    }
    int exitCode = kExitOk;
    if (!NeedMachineRoot(&exitCode)) {
        return exitCode;
    }
    ExcSession* session = ExcOpenExclusive(name.c_str());
    if (session == nullptr) {
        return Fail("cannot open a command session on printer \"" + name + "\"");
    }
    INT length = 0;
    bool refused = false;
    const INT r = ExcApplyCommandBase(session, base.c_str(), &length);
    std::printf("base answer %d\n", r);
    if (r >= 0) {
        ShowLines("changes", ReadText(session, ExcTakeCommandChange));
        for (const std::string& update : args.Values("--update")) {
            const std::string line = update + "\r\n";
            const INT answer = ExcApplyUpdateLine(session, line.c_str(), &length);
            std::printf("update \"%s\" answer %d\n", update.c_str(), answer);
            if (answer < 0) {
                std::printf("  refused, nothing changed: %s\n",
                            UpdateRefusal(session, line).c_str());
                refused = true;
            }
            ShowLines("changes", ReadText(session, ExcTakeCommandChange));
        }
        ShowLines("base", ReadText(session, ExcReadCommandBase));
        for (const std::string& key : args.Values("--values")) {
            for (INT onlyAllowed : {0, 1}) {
                ShowValues(onlyAllowed != 0 ? "allowed" : "values", key,
                           [&](INT size, char* buffer, INT* needed) {
                               return ExcReadCommandValue(session, key.c_str(), onlyAllowed, size,
                                                          buffer, needed);
                           });
            }
        }
        for (const std::string& key : args.Values("--printer-value")) {
            ShowValues("printer value", key, [&](INT size, char* buffer, INT* needed) {
                return ExcReadPrinterValue(session, key.c_str(), size, buffer, needed);
            });
        }
    }
    ExcCloseExclusive(session);
    return r < 0 || refused ? kExitFailure : kExitOk;
}

const HostOption kExcBaseOptions[] = {
    {"--update", "LINE", "a command line applied after the base (\"@PJL SET KEY = VALUE\")", false,
     true},
    {"--values", "KEY", "list the values of command KEY, all and those the base allows", false,
     true},
    {"--printer-value", "KEY", "show the printer value KEY (\"TRAYPAPER1\")", false, true},
};

const HostOption kApiDevmodeOptions[] = {
    {"--flags", "N",
     "the road: 1 driver defaults (default), 2 stored state, 4 revalidate; "
     "0x10 also query the device"},
    {"--merge", "FILE", "merge this device mode (flags 8)"},
    {"--out", "FILE", "write the 1236-byte device mode here"},
};
const HostOption kExcDevmodeOptions[] = {
    {"--out", "FILE", "write the 1172-byte ANSI device mode here"},
};

} // namespace

const HostVerb kApiDevmodeVerb = {
    "api devmode",
    "NAME",
    1,
    1,
    kApiDevmodeOptions,
    "get a session's device mode from the settings interface",
    "Plays a program that opens a settings-interface session on printer NAME\n"
    "and asks for its device mode by the road --flags chooses, or merges the\n"
    "device mode of --merge FILE into the session first (a file whose dmSize\n"
    "and dmDriverExtra claim more than it holds is refused before the call, as\n"
    "by every command that takes a device mode).  Prints the answer (1236 or\n"
    "-1), the main public fields and, from version 9, the last error.",
    ApiDevmodeRun};

const HostVerb kExcDevmodeVerb = {
    "exc devmode",
    "NAME",
    1,
    1,
    kExcDevmodeOptions,
    "get the driver's default device mode from the command interface",
    "Plays a program that asks the command interface for printer NAME's\n"
    "default device mode in the ANSI layout (1172 bytes) and prints its\n"
    "device and form names.",
    ExcDevmodeRun};

const HostVerb kExcIniVerb = {
    "exc ini",
    "NAME",
    1,
    1,
    {},
    "print the driver ini path the command interface names",
    "Plays a program that asks the command interface for the full path of\n"
    "printer NAME's driver ini file (asking the size first) and prints it.",
    ExcIniRun};

const HostVerb kExcBaseVerb = {
    "exc base",
    "NAME FILE",
    2,
    2,
    kExcBaseOptions,
    "drive a command-interface session with a command base",
    "Plays a program that opens a command-interface session on printer NAME,\n"
    "hands it the \"@PJL SET \" lines of FILE as its command base, then each\n"
    "--update line in turn, and prints every answer with the lines the\n"
    "constraint engine changed, and finally the base as the session keeps it,\n"
    "the values of each --values command and each --printer-value.  An update\n"
    "the interface refuses (answer -1: a key no command knows, a command the\n"
    "base does not name, a value the command does not know) is shown with its\n"
    "reason, and the run ends with exit status 1.",
    ExcBaseRun};

} // namespace zelp::host
