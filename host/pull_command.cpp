// zelphost pull NAME [--merge]: pulls a terminal server's printer
// configuration from its print server, or merges a pulled one into the
// user's data as opening a property sheet does; zelphost machine
// server-config on|off enables the pull on the machine.
#include "config/cfg_device_config.h"
#include "config/cfg_paths.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_quality_list.h"
#include "context/context_open.h"
#include "host/host.h"
#include "install/inst_pull.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/security.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_change.h"
#include "platform/spooler/spooler.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace zelp::host {
namespace {

// Any state other than 0 and 1 reads as pending.
const char* StateText(DWORD state) {
    switch (state) {
    case 0:
        return "no pull possible (not a terminal server, or the pull is not enabled)";
    case 1:
        return "pulled";
    default:
        return "pending";
    }
}

// Called after the pull or merge, so the state and both values are those the command left behind.
// A value that cannot be read prints as "(none)", which keeps it apart from a stored 0.
void PrintFlags(SettingContext* ctx, HANDLE printer) {
    DWORD connection = 0, ini = 0;
    const bool hasConnection = InstReadHubcfgConnection(printer, &connection);
    const bool hasIni = InstReadHubcfgIni(printer, &ini);
    std::printf("pull state:       %s\n", StateText(InstGetServerPullState(ctx)));
    std::printf("HubcfgConnection: %s\n",
                hasConnection ? std::to_string(connection).c_str() : "(none)");
    std::printf("HubcfgIni:        %s\n", hasIni ? std::to_string(ini).c_str() : "(none)");
}

// Lists the files of the pull folder, as the user may see them; false
// when the folder is there and the user may not list it.
bool ListPullFolder(const std::u16string& folder) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return true; // nothing pulled
    // The entries are collected first and sorted by name, so the listing does not depend on the
    // order in which the search returns them.
    std::vector<std::pair<std::string, std::uintmax_t>> files;
    WIN32_FIND_DATAW found{};
    const std::u16string pattern = folder + u"\\*";
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    // A search that matches nothing is an empty folder and no error. Any other failure is
    // reported, and the false returned here makes PullRun end with the failure code.
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND)
            return true;
        std::fprintf(stderr, "zelphost: cannot list the pull folder %s: %s\n", U(folder).c_str(),
                     ErrorText(error).c_str());
        return false;
    }
    // FindFirstFileW has already filled in the first entry, so the body runs before FindNextFileW
    // is asked for another.
    do {
        const std::u16string name = found.cFileName;
        if (name == u"." || name == u"..")
            continue;
        const bool folderEntry = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // The size comes in two 32-bit halves: high 1 and low 5 give 4294967296 + 5 = 4294967301.
        // The high half is widened before the shift, since shifting a 32-bit value by 32 is
        // undefined. A folder is listed with size 0.
        const std::uintmax_t size =
            folderEntry ? 0 : (std::uintmax_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow;
        files.emplace_back(U(name), size);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(files.begin(), files.end());
    for (const auto& [name, size] : files)
        std::printf("  %s (%ju bytes)\n", name.c_str(), size);
    return true;
}

int PullRun(const HostArgs& args) {
    const std::string& name = args.operands[0];
    const bool merge = args.Has("--merge");
    // The pull runs as the printer's set-up does, on a handle that may
    // change the printer.
    int exitCode = kExitOk;
    // When this returns false, exitCode already holds the code to end with.
    if (!NeedMachineRoot(&exitCode))
        return exitCode;
    // OpenPrinterW takes a pointer to non-const characters, so the name needs a buffer that may be
    // written to.
    std::u16string wide = W(name);
    PRINTER_DEFAULTSW access{};
    access.DesiredAccess = PRINTER_ALL_ACCESS;
    HANDLE printer = nullptr;
    if (!OpenPrinterW(wide.data(), &printer, &access))
        return Fail("cannot open printer \"" + name +
                    "\" to change it: " + ErrorText(GetLastError()));
    SettingContext* ctx =
        StgOpenContextLoadMode(printer, printer, nullptr, kLoadFull, kKindGeneral);
    // The shared clean-up further down is not reached from here, so the printer handle is closed
    // on the spot.
    if (ctx == nullptr) {
        ClosePrinter(printer);
        return Fail("cannot open the settings of printer \"" + name + "\"");
    }
    // The work sits in a lambda so that a return inside it still passes through the two clean-up
    // calls below.
    const int rc = [&] {
        // The buffer starts zeroed and has one character more than kPullPathChars, for the
        // terminator. When there is no folder, the pull still runs and only the listing is left
        // out.
        WCHAR folder[kPullPathChars + 1] = {};
        const bool hasFolder = InstGetPrinterPullFolder(folder, kPullPathChars + 1, ctx);
        std::printf("pull folder:      %s\n", hasFolder ? U(folder).c_str() : "(none)");
        BOOL result = FALSE;
        if (!merge) {
            result = InstPullServerConfigFull(ctx);
            std::printf("pull:             %s\n", result ? "done" : "failed");
            // A folder that the user may not list turns the exit code into a failure, even when
            // the pull itself reported "done".
            if (hasFolder && !ListPullFolder(folder))
                result = FALSE;
        } else {
            std::vector<std::u16string> refused;
            result = InstMergeServerConfig(ctx, &refused);
            std::printf("merge:            %s\n", result ? "done" : "nothing merged");
            // Refused files are warned about whether or not anything was merged, and they do not
            // change the result themselves.
            for (const std::u16string& file : refused) {
                std::fprintf(stderr,
                             "zelphost: warning: the server's file %s was not taken (damaged, cut "
                             "short, or made for another model or language): the local file is "
                             "left as it is\n",
                             U(file).c_str());
            }
            // The counts are asked of the same context the merge worked on, and only when it took
            // something.
            if (result) {
                std::printf("presets:          %d\n", CfgGetPresetCount(ctx));
                std::printf("qualities:        %d\n", CfgGetQualityCount(ctx));
                std::printf("device cache:     %s\n",
                            InstHasDeviceCacheEntry(ctx) ? "taken" : "cleared");
            }
        }
        PrintFlags(ctx, printer);
        return result ? kExitOk : kExitFailure;
    }();
    // The context was opened on this printer handle, so it is freed before the handle is closed.
    StgFreeContext(ctx, kCloseFreeNow);
    ClosePrinter(printer);
    return rc;
}

// Runs in a fixed order: check the rights to the registry and the file, install the library when
// turning on, write the value, and remove the library last when turning off. Each step returns on
// failure, so a later one can rely on those before it.
int ServerConfigRun(const HostArgs& args) {
    int exitCode = kExitOk;
    if (!NeedMachineRoot(&exitCode))
        return exitCode;
    const std::string& mode = args.operands[0];
    bool on = false;
    if (!ParseTruthWord(mode, &on))
        return UsageError(*args.verb, "expected on or off (" + std::string(kTruthWords) +
                                          "), not \"" + ShownBytes(mode) + "\"");
    // The same file is known by two paths: library is the Windows path for the Win32 calls, and
    // target is what MapPath makes of it for the platform's access checks.
    std::u16string library = u"C:\\Windows\\System32\\";
    library += kServerLibraryName;
    std::string target;
    if (!platform::MapPath(library, target))
        return Fail("the machine root has no system folder");
    // The user's rights are checked through the platform before anything
    // changes: a refused command leaves the machine as it was.
    HKEY key = nullptr;
    // The key is opened only to test the right to create keys below it, and is closed again at
    // once.
    LSTATUS rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, KEY_CREATE_SUB_KEY, &key);
    if (rc == ERROR_SUCCESS)
        RegCloseKey(key);
    // A fresh machine has no software key yet: the right to create keys
    // was granted before the key was looked for, and the write below makes
    // the key.
    if (rc == ERROR_FILE_NOT_FOUND)
        rc = ERROR_SUCCESS;
    // Read before the library is written, because the clean-up after a failed registry write needs
    // to know whether the file was there beforehand.
    const bool libraryExists = GetFileAttributesW(library.c_str()) != INVALID_FILE_ATTRIBUTES;
    // Four cases: an existing file needs write access for on and delete access for off; a missing
    // file needs the right to create it for on, and nothing at all for off.
    const bool fileAllowed =
        libraryExists ? platform::FileAccessAllowed(target, on ? FILE_WRITE_DATA : DELETE)
                      : !on || platform::FileCreateAllowed(target, false);
    // A registry error found earlier is kept, so the message names that one first.
    if (rc == ERROR_SUCCESS && !fileAllowed)
        rc = ERROR_ACCESS_DENIED;
    if (rc != ERROR_SUCCESS)
        return Fail("cannot turn the server configuration pull " + mode + ": " + ErrorText(rc));
    // The library goes in before the registry is touched, so a failed copy returns with the value
    // unchanged.
    if (on) {
        // The build's library, from lib beside this host's bin, written into
        // the machine under the user's rights.
        const std::string source = OwnLibraryFolder() + "/libcfgbridg.so";
        std::string bytes, why;
        if (!ReadWholeFile(source, bytes, why) ||
            !WriteWholeFile(U(library), bytes.data(), bytes.size(), why))
            return Fail("cannot install " + U(kServerLibraryName) + ": " + why);
    }
    // The key and its value are kept together; a library this command put
    // there goes again when they cannot be.
    platform::RegistryChange change;
    rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kServerPullKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                         &key, nullptr);
    if (rc == ERROR_SUCCESS) {
        const DWORD value = on ? 1 : 0;
        rc = RegSetValueExW(key, kServerPullValue, 0, REG_DWORD,
                            reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(key);
    }
    // Commit is tried only when the key and value were both written. Its error comes from
    // GetLastError, which has to be read before another call can replace it.
    if (rc == ERROR_SUCCESS && !change.Commit())
        rc = static_cast<LSTATUS>(GetLastError());
    if (rc != ERROR_SUCCESS) {
        // Only a file that was absent at the start is deleted; one that was already there stays.
        if (on && !libraryExists)
            DeleteFileW(library.c_str());
        return Fail("cannot set " + U(kServerPullValue) + ": " + ErrorText(rc));
    }
    // Turning off removes the library only once the 0 is committed, so a registry failure above
    // leaves the file in place.
    if (!on)
        DeleteFileW(library.c_str());
    std::printf("server configuration pull: %s (%s %s, %s = %d)\n", on ? "on" : "off",
                U(library).c_str(), on ? "installed" : "removed", U(kServerPullValue).c_str(),
                on ? 1 : 0);
    return kExitOk;
}

// PullRun looks the option up by this exact spelling, so the two must change together.
const HostOption kPullOptions[] = {
    {"--merge", nullptr, "merge a pulled configuration as opening a property sheet does"},
};

} // namespace

// PullRun reads operands[0] without testing the count, so it must never be called without an
// operand.
const HostVerb kPullVerb = {
    "pull",
    "NAME",
    1,
    1,
    kPullOptions,
    "pull a printer's configuration from its print server",
    "On a terminal server with the pull enabled (machine server-config on),\n"
    "pulls the configuration of printer NAME (a connection \\\\SERVER\\PRINTER)\n"
    "from its print server through CFGBRIDG.dll, as the printer's set-up does:\n"
    "the server's device cache, driver ini and listed preset and quality files\n"
    "into the printer's pull folder, and the stored device settings from the\n"
    "server's printer data.  Prints the files fetched and the pull state.  With\n"
    "--merge, merges a pulled configuration into the user's driver ini,\n"
    "presets, qualities and device cache, as opening a property sheet does.\n"
    "A pulled preset or quality file that is damaged or made for another\n"
    "model or language is named in a warning and not taken: the local file\n"
    "stays as it was.",
    PullRun};

// ServerConfigRun also reads operands[0] untested. The help text spells out the key, value and
// library names that the code takes from constants, so a change to those constants needs a change
// here.
const HostVerb kMachineServerConfigVerb = {
    "machine server-config",
    "on|off",
    1,
    1,
    {},
    "enable or disable the print-server configuration pull",
    "on: installs the device-management library CFGBRIDG.dll (the build's\n"
    "libcfgbridg.so) into the machine's System32 and sets ZMBIDI_FLG = 1 under\n"
    "HKEY_LOCAL_MACHINE\\Software\\KAVOL\\Vaxo Printer Driver; off: sets it to 0\n"
    "and removes the library.  The library serves a print server's printers\n"
    "from the server's hive and from C:\\Servers\\SERVER (its facts in\n"
    "server.ini).",
    ServerConfigRun};

} // namespace zelp::host
