// zelphost printer setup NAME --type T: runs the printer set-up as the
// spooler's callers do and lists every value, ini key, registry value and
// file it wrote.  zelphost printer first-use NAME: runs the first-use check
// of an entry point and prints the install records and what it copied.
// zelphost batch show [NAME]: each key of the batch sections of the system
// install ini with its check.
#include "host/host.h"

#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_data.h"
#include "config/cfg_setup_values.h"
#include "install/inst_batch.h"
#include "install/inst_driver_files.h"
#include "install/inst_first_use.h"
#include "install/inst_setup.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/profile.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "settings/neighbour_services.h"
#include "settings/settings_block.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace zelp::host {
namespace {

// Runs printer set-up code against the emulated machine and shows its effects by comparison: one
// picture of the stored values is taken before the run, one after, and the differences are
// printed. PathsOf fixes which ini files belong to the printer, Take reads them with the printer
// data and two registry keys into sorted maps, and PrintDiff walks each pair of maps. Copied files
// are reported by an observer while the set-up runs, so they print ahead of the differences. The
// first-use and batch verbs take no snapshots: they print the report, the records or the checks
// that the install code gives them.
constexpr DWORD kPathChars = MAX_PATH;

// Values that are never shown: the secrets of the job-control component and
// their sealed forms.
bool IsSecretName(const std::u16string& name) {
    // Matched as prefixes, case-sensitively, so a name with a suffix such as zdmStoredPassword2 is
    // hidden too. Both diffs depend on this list: a new secret value has to be added here or its
    // content is printed.
    static const char16_t* const kSecrets[] = {u"zdmJOBPassword", u"zdmStoredPassword",
                                               u"wdmAuthenticationPassword",
                                               u"wdmAuthenticationNetworkKey"};
    for (const char16_t* s : kSecrets) {
        if (name.rfind(s, 0) == 0) {
            return true;
        }
    }
    return false;
}

// Turns a stored value into text for the diff. A string of odd byte length cannot be UTF-16, so it
// falls through to the plain byte count, as does binary data of any size other than 1, 2 or 4.
std::string Bytes(DWORD type, const BYTE* data, DWORD size) {
    if ((type == REG_SZ || type == REG_EXPAND_SZ) && size % 2 == 0) {
        std::u16string text(reinterpret_cast<const char16_t*>(data), size / 2);
        // Stored strings may carry one or more terminating zeros; they are dropped so that they do
        // not end up inside the quotes.
        while (!text.empty() && text.back() == 0) {
            text.pop_back();
        }
        return "\"" + U(text) + "\"";
    }
    if ((type == REG_DWORD && size == 4) ||
        (type == REG_BINARY && (size == 1 || size == 2 || size == 4))) {
        DWORD v = 0;
        for (DWORD i = 0; i < size; ++i) {
            // The lowest byte comes first: the two bytes 01 02 give 1 + 2 * 256 = 513.
            v |= static_cast<DWORD>(data[i]) << (8 * i);
        }
        return std::to_string(v);
    }
    return std::to_string(size) + " bytes";
}

using ValueMap = std::map<std::u16string, std::pair<DWORD, std::vector<BYTE>>>;
using IniMap = std::map<std::pair<std::u16string, std::u16string>, std::u16string>;

// Reads the values under PrinterDriverData in two calls, the first with no buffer to learn the
// size. With no values the first call succeeds with a count of 0 and the loop does not run; a
// failed call also gives an empty map.
ValueMap PrinterData(HANDLE printer) {
    ValueMap out;
    DWORD count = 0, needed = 0;
    const std::u16string key = u"PrinterDriverData";
    std::vector<BYTE> values;
    DWORD rc = EnumPrinterDataExW(printer, key.c_str(), nullptr, 0, &needed, &count);
    if (rc == ERROR_MORE_DATA) {
        values.resize(needed);
        rc = EnumPrinterDataExW(printer, key.c_str(), values.data(), needed, &needed, &count);
    }
    for (DWORD i = 0; rc == ERROR_SUCCESS && i < count; ++i) {
        const auto* v = reinterpret_cast<const PRINTER_ENUM_VALUESW*>(values.data()) + i;
        // The name and data pointers lead into the values buffer, which is gone when the function
        // returns, so both are copied into the map.
        out[v->pValueName] = {v->dwType, std::vector<BYTE>(v->pData, v->pData + v->cbData)};
    }
    return out;
}

// Reads the values of one machine-wide key, without its subkeys. A key that does not exist gives
// an empty map, so a key the set-up creates shows up in the diff as new values.
ValueMap RegistryValues(const char16_t* subKey) {
    ValueMap out;
    HKEY key = nullptr;
    if (RegOpenKeyW(HKEY_LOCAL_MACHINE, subKey, &key) != ERROR_SUCCESS) {
        return out;
    }
    for (DWORD i = 0;; ++i) {
        WCHAR name[256] = {};
        // RegEnumValueW overwrites both sizes with the lengths it found, so they are set back to
        // the full buffer sizes on each turn; otherwise a short value would shrink the room for
        // the next one.
        DWORD nameChars = 256;
        BYTE data[2048] = {};
        DWORD size = sizeof data;
        DWORD type = 0;
        if (RegEnumValueW(key, i, name, &nameChars, nullptr, &type, data, &size) != ERROR_SUCCESS) {
            break;
        }
        out[name] = {type, std::vector<BYTE>(data, data + size)};
    }
    RegCloseKey(key);
    return out;
}

// Flattens an ini file into one map keyed by section and key. The profile calls return lists of
// zero-terminated strings closed by an empty string, hence the two loops that step over each
// string and its terminator.
IniMap IniKeys(const std::u16string& path) {
    IniMap out;
    std::vector<WCHAR> names(65536);
    const DWORD n = GetPrivateProfileSectionNamesW(names.data(), 65536, path.c_str());
    for (DWORD i = 0; i < n && names[i] != 0;) {
        const std::u16string section(&names[i]);
        i += static_cast<DWORD>(section.size()) + 1;
        std::vector<WCHAR> body(65536);
        const DWORD m =
            GetPrivateProfileSectionW(section.c_str(), body.data(), 65536, path.c_str());
        for (DWORD j = 0; j < m && body[j] != 0;) {
            const std::u16string line(&body[j]);
            j += static_cast<DWORD>(line.size()) + 1;
            const std::size_t eq = line.find(u'=');
            // The split is at the first equals sign, so a=b=c gives key a with value b=c. A line
            // without one becomes a key with an empty value, and a key repeated in a section keeps
            // its last value.
            out[{section, line.substr(0, eq)}] =
                eq == std::u16string::npos ? u"" : line.substr(eq + 1);
        }
    }
    return out;
}

// Prints new and changed values first, then those that are gone. Type and bytes are compared
// together, so a value that keeps its bytes but changes its type is listed, while one rewritten
// with the same content is not.
void DiffValues(const char* where, const ValueMap& before, const ValueMap& after) {
    for (const auto& [name, value] : after) {
        auto old = before.find(name);
        if (old != before.end() && old->second == value) {
            continue;
        }
        const std::string shown =
            IsSecretName(name)
                ? "(sealed, " + std::to_string(value.second.size()) + " bytes)"
                : Bytes(value.first, value.second.data(), static_cast<DWORD>(value.second.size()));
        std::printf("%-13s %s = %s\n", where, U(name).c_str(), shown.c_str());
    }
    for (const auto& [name, value] : before) {
        if (after.find(name) == after.end()) {
            std::printf("%-13s %s deleted\n", where, U(name).c_str());
        }
    }
}

// Works as DiffValues does, but on section and key pairs: a key that moves to another section is
// listed once as written and once as deleted. The secret test looks at the key name, not the
// section.
void DiffIni(const char* where, const IniMap& before, const IniMap& after) {
    for (const auto& [key, value] : after) {
        auto old = before.find(key);
        if (old != before.end() && old->second == value) {
            continue;
        }
        const std::string shown = IsSecretName(key.second) ? kSecretShown : U(value);
        std::printf("%-13s [%s] %s = %s\n", where, U(key.first).c_str(), U(key.second).c_str(),
                    shown.c_str());
    }
    for (const auto& [key, value] : before) {
        if (after.find(key) == after.end()) {
            std::printf("%-13s [%s] %s deleted\n", where, U(key.first).c_str(),
                        U(key.second).c_str());
        }
    }
}

struct Snapshot {
    ValueMap data, driverKey, printLog;
    IniMap driverIni, installIni, userIni;
};

struct Paths {
    std::u16string driverIni, installIni, userIni;
};

// Finds the ini files to watch. An empty userIni means that there is no user file to read, and
// Take and PrintDiff both test for that; it is filled only in terminal-server mode.
Paths PathsOf(HANDLE printer) {
    Paths p;
    WCHAR buffer[kPathChars + 1] = {};
    if (CfgGetDriverIniPathByHandle(buffer, kPathChars + 1, 0, printer)) {
        p.driverIni = buffer;
    }
    // The buffer is shared by the three lookups. Emptying it in between keeps an earlier path from
    // being taken for the next one if a call writes nothing.
    buffer[0] = 0;
    CfgMakeInstallStateIniPath(buffer, kPathChars + 1);
    p.installIni = buffer;
    buffer[0] = 0;
    if (CfgIsTerminalServerCached(printer) &&
        CfgGetDriverIniPathByHandle(buffer, kPathChars + 1, 1, printer)) {
        p.userIni = buffer;
    }
    return p;
}

// Both snapshots of a run must be taken with the same Paths, or the diff would compare different
// files. The printer handle has to be open still, since the printer data is read through it.
Snapshot Take(HANDLE printer, const Paths& p) {
    Snapshot s;
    s.data = PrinterData(printer);
    s.driverKey = RegistryValues(kCfgDriverRegistryKey);
    s.printLog = RegistryValues(kCfgPrintLogKey);
    s.driverIni = IniKeys(p.driverIni);
    s.installIni = IniKeys(p.installIni);
    if (!p.userIni.empty()) {
        s.userIni = IniKeys(p.userIni);
    }
    return s;
}

void ReportCopiedFile(void*, const WCHAR* path, INT outcome) {
    if (outcome == kInstFileCopied) {
        std::printf("%-13s %s\n", "file copied", U(path).c_str());
    }
}

void PrintDiff(const Snapshot& before, const Snapshot& after, const Paths& p) {
    DiffValues("printer data", before.data, after.data);
    DiffValues("registry", before.driverKey, after.driverKey);
    DiffValues("print log", before.printLog, after.printLog);
    DiffIni("driver ini", before.driverIni, after.driverIni);
    DiffIni("install ini", before.installIni, after.installIni);
    if (!p.userIni.empty()) {
        DiffIni("user ini", before.userIni, after.userIni);
    }
}

int SetupRun(const HostArgs& args) {
    int exitCode = kExitOk;
    if (!NeedMachineRoot(&exitCode)) {
        return exitCode;
    }
    const std::string typeText = args.Value("--type", "0");
    static const char* const kTypes[] = {"0", "1", "2", "5", "6", "7"};
    bool known = false;
    // The text is compared whole before std::stoi sees it, so 3, 07 or 1x ends as a usage error
    // and the conversion cannot throw.
    for (const char* t : kTypes) {
        known = known || typeText == t;
    }
    if (!known) {
        return UsageError(*args.verb, "--type must be 0, 1, 2, 5, 6 or 7");
    }
    const INT type = std::stoi(typeText);
    // The spooler runs the set-up on a handle of its own with every right:
    // the printer-wide set-ups need one, which the spooler gives only to an
    // administrator.  The first-use runs (6 and 7) run for the user, on a
    // plain handle, and write what that user may.
    const bool printerWide = type != kSetupUserFirstRun && type != kSetupConnectionNoPull;
    HANDLE printer = nullptr;
    std::u16string wide = W(args.operands[0]);
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    // Full access is asked for whatever the type. A refusal ends the run only for the printer-wide
    // types; types 6 and 7, and any other error, go on to OpenNamedPrinter, which gives a plain
    // handle or sets the exit code.
    if (!OpenPrinterW(wide.data(), &printer, &all)) {
        const DWORD error = GetLastError();
        if (printerWide && error == ERROR_ACCESS_DENIED) {
            return Fail("cannot set up printer \"" + args.operands[0] + "\": " + ErrorText(error) +
                        "; set-up type " + typeText +
                        " changes the printer for every user; nothing was set up");
        }
        if (!OpenNamedPrinter(args.operands[0], &printer, &exitCode)) {
            return exitCode;
        }
    }
    const Paths paths = PathsOf(printer);
    const Snapshot before = Take(printer, paths);
    std::printf("set-up type %d of \"%s\"\n", type, args.operands[0].c_str());
    // Installed after the first snapshot and removed before the second, so that it reports copies
    // made by the set-up itself.
    InstSetFileObserver(ReportCopiedFile, nullptr);
    std::vector<BYTE> devmode(StgDevmodeSize);
    BOOL ok = FALSE;
    switch (type) {
    case kSetupUserFirstRun:
        ok = InstSetupPrinter(printer, nullptr, type);
        break;
    case kSetupConnectionNoPull:
        // The flag is global, so it is raised just for this call and lowered before the result is
        // looked at; a failed set-up must not leave it on.
        setupInProgress = 1;
        ok = InstSetupPrinter(printer, nullptr, type);
        setupInProgress = 0;
        // InstSetupPrinter is called directly here, without InstRunSpoolerSetup around it, so the
        // machine install record is written as a separate step, and only after a success.
        if (ok) {
            InstWriteInstallRecord(printer, kInstTypeSetup, kInstRecordMachine);
        }
        break;
    default:
        ok = InstRunSpoolerSetup(printer, devmode.data(), type);
        break;
    }
    InstSetFileObserver(nullptr, nullptr);
    // Taken before ClosePrinter because it reads through the handle. After a failed set-up it is
    // dropped without being printed.
    const Snapshot after = Take(printer, paths);
    ClosePrinter(printer);
    if (!ok) {
        return Fail("the settings of printer \"" + args.operands[0] +
                    "\" cannot be opened: nothing was set up");
    }
    PrintDiff(before, after, paths);
    if (type == kSetupDriverDefault || type == kSetupBatch) {
        std::printf("device mode   %u bytes handed back\n", StgDevmodeSize);
    }
    return kExitOk;
}

void PrintRecord(const char* which, const std::u16string& ini, const std::string& name) {
    // Zeroed first, so that fields the read leaves untouched print as empty text and type 0.
    InstallRecord r{};
    InstReadInstallRecord(ini.c_str(), W(name).c_str(), &r);
    std::printf("%-8s record: time \"%s\" first \"%s\" type %u version \"%s\"\n", which,
                U(r.time).c_str(), U(r.firstTime).c_str(), r.type, U(r.version).c_str());
}

// Runs the check first and then prints from the report it left behind, so InstGetFirstUseReport
// has to come after InstSyncInstallState. A failed check still prints its report; the failure
// shows in the first line and in the exit code.
int FirstUseRun(const HostArgs& args) {
    int exitCode = kExitOk;
    if (!NeedMachineRoot(&exitCode)) {
        return exitCode;
    }
    HANDLE printer = nullptr;
    if (!OpenNamedPrinter(args.operands[0], &printer, &exitCode)) {
        return exitCode;
    }
    const Paths paths = PathsOf(printer);
    InstSetFileObserver(ReportCopiedFile, nullptr);
    const BOOL ok = InstSyncInstallState(printer);
    InstSetFileObserver(nullptr, nullptr);
    const InstFirstUseReport* r = InstGetFirstUseReport();
    // Indexed by recordState, so the order matters: 0 prints current, 2 prints upgrade, and
    // anything above 4 prints a question mark.
    static const char* const kStates[] = {"current", "no user ini (copied from the machine)",
                                          "upgrade", "set up again", "no user record"};
    std::printf("first use of \"%s\": %s\n", args.operands[0].c_str(), ok ? "go on" : "failed");
    std::printf("terminal server: %s\n", CfgIsTerminalServerCached(printer) ? "yes" : "no");
    if (r->connectionSetup) {
        std::printf("connection: set up (type 7)\n");
    } else if (r->connectionFiles) {
        std::printf("connection: driver files installed again for a new version\n");
    }
    if (r->compared) {
        std::printf("record state: %u (%s)\n", r->recordState,
                    r->recordState <= 4 ? kStates[r->recordState] : "?");
        std::printf("files copied to the user: %d\n", r->copiedFiles);
        // A negative value means there is no upgrade result to show; 0 is a result of its own and
        // prints none.
        if (r->upgrade >= 0) {
            static const char* const kKinds[] = {"none", "minor", "major"};
            std::printf("user upgrade: %s\n", r->upgrade <= 2 ? kKinds[r->upgrade] : "?");
        }
        PrintRecord("machine", paths.driverIni, args.operands[0]);
        PrintRecord("user", paths.userIni, args.operands[0]);
    } else {
        std::printf("install records: not kept outside terminal-server mode\n");
    }
    if (r->clientFolderSynced) {
        std::printf("client data folder: refreshed\n");
    }
    ClosePrinter(printer);
    return ok ? kExitOk : kExitFailure;
}

const char* CheckWord(INT check) {
    switch (check) {
    case kBatchKeyAccepted:
        return "applied";
    case kBatchKeyRefused:
        return "refused (consumed, not applied)";
    case kBatchKeyClears:
        return "given empty: clears";
    default:
        return "absent";
    }
}

// Reads the whole section once, then prints the keys that are present with the verdict of the same
// check functions the install code offers. Nothing is written to the ini.
void ShowSection(const std::u16string& ini, const std::u16string& section) {
    BatchInstallSection s{};
    InstReadBatchSection(ini.c_str(), section.c_str(), &s);
    std::printf("[%s] install keys: %s\n", ShownText(section).c_str(),
                InstHasInstallKeys(&s) ? "yes" : "no");
    // The checks are worked out for absent keys too, but such a key returns here before its
    // verdict is used. Secrecy is a flag given by the caller, not taken from IsSecretName, so a
    // new secret key must pass true.
    auto line = [](const char16_t* key, const BatchKeyValue& v, INT check, bool secret) {
        if (!v.present) {
            return;
        }
        const std::string shown = secret ? kSecretShown : "\"" + ShownText(v.value) + "\"";
        std::printf("  %-28s %s  %s\n", ShownText(key).c_str(), shown.c_str(), CheckWord(check));
    };
    // Keys that have no check function use this verdict, so they read as applied whenever they are
    // present.
    const INT present = kBatchKeyAccepted;
    line(kBatchDefaultZst, s.defaultZst, present, false);
    line(kBatchUserCode, s.userCode, InstCheckBatchUserCode(s.userCode), false);
    line(kBatchUserId, s.userId, InstCheckBatchUserId(s.userId), false);
    line(kBatchOwnerId, s.ownerId, InstCheckBatchOwnerId(s.ownerId), false);
    line(kBatchNetworkKey, s.networkKey, InstCheckBatchAuthText(s.networkKey, 32), true);
    line(kBatchSecureMode, s.secureMode, InstCheckBatchMode(s.secureMode), false);
    line(kBatchAuthUserName, s.authUserName, InstCheckBatchAuthText(s.authUserName, 128), false);
    line(kBatchAuthMode, s.authMode, InstCheckBatchMode(s.authMode), false);
    line(kBatchDataDirectory, s.dataDirectory, present, false);
    line(kBatchClientDirectory, s.clientDirectory, present, false);
    line(kBatchSpoolDirectory, s.spoolDirectory, present, false);
    line(kBatchSpoolDirectoryAll, s.spoolDirectoryAll, present, false);
}

int BatchShowRun(const HostArgs& args) {
    int exitCode = kExitOk;
    if (!NeedMachineRoot(&exitCode)) {
        return exitCode;
    }
    WCHAR path[kPathChars + 1] = {};
    CfgMakeInstallStateIniPath(path, kPathChars + 1);
    const std::u16string ini = path;
    // A machine without the ini is a normal state, so this reports it and ends with success.
    if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) {
        std::printf("%s: no install ini\n", U(ini).c_str());
        return kExitOk;
    }
    std::printf("%s\n", U(ini).c_str());
    if (!args.operands.empty()) {
        ShowSection(ini, W(args.operands[0]));
        return kExitOk;
    }
    std::vector<WCHAR> names(65536);
    const DWORD n = GetPrivateProfileSectionNamesW(names.data(), 65536, path);
    // Steps over each name and its terminating zero; the list ends at an empty name.
    for (DWORD i = 0; i < n && names[i] != 0;) {
        const std::u16string section(&names[i]);
        i += static_cast<DWORD>(section.size()) + 1;
        ShowSection(ini, section);
    }
    return kExitOk;
}

// The types named here are for the help text; the ones accepted are in kTypes in SetupRun, and the
// two lists must be kept in step.
const HostOption kSetupOptions[] = {
    {"--type", "T",
     "the set-up type: 0 driver default, 1 initialise, 2 connection, 5 batch, "
     "6 a user's first run, 7 a connection's first use (default 0)"},
};

} // namespace

// The two numbers bound the operand count. SetupRun reads operands[0] without a test and so relies
// on the lower bound of 1.
const HostVerb kPrinterSetupVerb = {
    "printer setup",
    "NAME",
    1,
    1,
    kSetupOptions,
    "run the printer set-up and list what it wrote",
    "Runs the set-up of printer NAME as the spooler's device-mode conversion\n"
    "(types 0 and 5), printer initialisation (1) or added connection (2) does it,\n"
    "under the global mutex and followed by the machine install record, or as\n"
    "the first-use check does it (6: a user's first run, 7: a connection).\n"
    "Types 0 and 5 keep the installed options the printer data holds (memory,\n"
    "hard disk, trays and output options); type 1 rebuilds them from the\n"
    "description's defaults, as a printer initialisation does.\n"
    "Lists every printer-data value, registry value, driver-ini and install-ini\n"
    "key written or deleted and every file copied.  Passwords and keys are\n"
    "never shown.  Terminal-server mode and the user come from the machine facts.\n"
    "Types 0, 1, 2 and 5 change the printer for every user: they need an\n"
    "administrator and are refused to anybody else, with nothing written.",
    SetupRun};

const HostVerb kPrinterFirstUseVerb = {
    "printer first-use",
    "NAME",
    1,
    1,
    {},
    "run the first-use check of an entry point",
    "Runs the check every printer entry point runs first on printer NAME: a\n"
    "connection's set-up or driver-file refresh, on a terminal server the\n"
    "comparison of the machine's and the user's install records with the copy\n"
    "or upgrade of the user's data, else the refresh of a client data folder.\n"
    "Prints the record state, the records and what was copied.",
    FirstUseRun};

// The name is optional here, hence the lower bound of 0 and the test for empty operands in
// BatchShowRun.
const HostVerb kBatchShowVerb = {
    "batch show",
    "[NAME]",
    0,
    1,
    {},
    "show the batch sections of the system install ini",
    "Prints each key of the batch section of printer NAME (or of every\n"
    "section) of %SystemDir%\\ZELP.ini with what the set-up would do with it:\n"
    "applied, refused (the key is consumed all the same) or cleared.  The\n"
    "network key is never shown.",
    BatchShowRun};

} // namespace zelp::host
