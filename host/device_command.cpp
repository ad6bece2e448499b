// zelphost device attach NAME FILE | device query NAME [--quick]: describes
// the device a printer talks to over the bidirectional channel (for the
// stand-in library), and asks it what is installed as the driver does.
#include "config/cfg_device_config.h"
#include "config/cfg_locks.h"
#include "context/context_open.h"
#include "host/host.h"
#include "host/host_shell.h"
#include "install/inst_device_query.h"
#include "platform/kernel/file.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/profile.h"
#include "platform/spooler/spooler.h"
#include "settings/item_access.h"
#include "settings/item_table.h"
#include "settings/neighbour_services.h"
#include "settings/private_fields.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zelp::host {
namespace {

// Backs two console verbs that meet in one profile section named after the printer. Attaching
// parses a text file of KEY=VALUE lines completely, then replaces the section with what it found.
// Querying opens the printer's settings, takes a snapshot of the device items as text, has the
// install code ask the device, and prints what differs from the snapshot together with the stored
// flags and the cache state. A full query that succeeded and changed something goes on to the
// storing step, which commits only for a user who may change the printer. Failures are explained
// by probing the library and then the section.
constexpr const char16_t* kBidiLibrary =
    u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\bdlib464.dll";
// Enough for a yes-or-no probe: when a section is longer than the buffer,
// GetPrivateProfileSectionW truncates it and still returns a nonzero count, so the keys need not
// fit.
constexpr DWORD kSectionProbeChars = 64;

std::string TrimLine(const std::string& s) {
    const std::size_t a = s.find_first_not_of(" \t\r\n");
    const std::size_t b = s.find_last_not_of(" \t\r\n");
    // A blank line has no first character to find, so it gives an empty string before b is used.
    // For " ab " a is 1 and b is 2, which keeps 2 characters.
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The largest memory answer a device gives in its 32-bit word, in KiB.
constexpr unsigned long long kLargestMemoryKib = 0xFFFFFFFFull;

// A memory answer: KiB, digits only, not 0, within the device's word.
bool IsMemoryAnswer(const std::string& value) {
    // The length limit comes before the conversion so that std::stoull cannot throw: ten digits
    // reach at most 9999999999, far inside 64 bits. It also refuses longer strings that are only
    // padded with leading zeros.
    if (value.empty() || value.size() > 10 ||
        value.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long long kib = std::stoull(value);
    // Ten digits can still exceed the 32-bit word: 4294967295 passes, 4294967296 does not.
    return kib != 0 && kib <= kLargestMemoryKib;
}

int DeviceAttachRun(const HostArgs& args) {
    int exitCode = kExitOk;
    if (!NeedMachineRoot(&exitCode))
        return exitCode;
    const std::string& name = args.operands[0];
    HANDLE printer = nullptr;
    if (!OpenNamedPrinter(name, &printer, &exitCode))
        return exitCode;
    // The handle served only to show that the printer opens under this name; the rest works on the
    // name alone.
    ClosePrinter(printer);
    std::string text, why;
    if (!ReadWholeFile(args.operands[1], text, why))
        return Fail(why);
    std::istringstream in(text);
    // Pairs are collected first and written after the whole file has parsed, so a bad line leaves
    // the section of an earlier attach as it was.
    std::vector<std::pair<std::string, std::string>> keys;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        line = TrimLine(line);
        // The empty test must come first, as the others read line[0]. Section headers are skipped
        // too, so every key lands in the section of NAME whatever header stands above it.
        if (line.empty() || line[0] == ';' || line[0] == '#' || line[0] == '[')
            continue;
        // Only the first '=' splits, so "Options=a=b" gives the value "a=b". As the line is
        // already trimmed, refusing '=' at position 0 also guarantees a key that is not empty; an
        // empty value is accepted, except for Memory.
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0)
            return Fail(args.operands[1] + ":" + std::to_string(number) + ": expected KEY=VALUE");
        keys.emplace_back(TrimLine(line.substr(0, eq)), TrimLine(line.substr(eq + 1)));
        const auto& [key, value] = keys.back();
        if (key == "Memory" && !IsMemoryAnswer(value))
            return Fail(args.operands[1] + ":" + std::to_string(number) +
                        ": Memory is the device's memory in KiB, a whole number from 1 to " +
                        std::to_string(kLargestMemoryKib) + " (262144 for 256 MB), not '" + value +
                        "'");
    }
    const std::u16string section = W(name);
    // A null key deletes the whole section, so keys of an earlier description that FILE no longer
    // names do not linger. A FILE without any pairs therefore detaches the device, and a later
    // failed query reports that none is attached.
    WritePrivateProfileStringW(section.c_str(), nullptr, nullptr, kDeviceIni);
    // Written in file order, so when a key is repeated the last value stands, while the count
    // printed below includes both lines.
    for (const auto& [key, value] : keys) {
        if (!WritePrivateProfileStringW(section.c_str(), W(key).c_str(), W(value).c_str(),
                                        kDeviceIni))
            return Fail("cannot describe the device of \"" + name +
                        "\": " + ErrorText(GetLastError()));
        std::printf("%s=%s\n", key.c_str(), value.c_str());
    }
    std::printf("device of %s: %zu keys in %s\n", name.c_str(), keys.size(), U(kDeviceIni).c_str());
    return kExitOk;
}

// Why a device query failed, as far as the host can tell.
std::string QueryTrouble(const std::string& name) {
    // Tested from the most basic cause onwards: without the library the section does not matter,
    // and only when both are present is the device itself blamed.
    if (GetFileAttributesW(kBidiLibrary) == INVALID_FILE_ATTRIBUTES)
        return "the machine has no bidirectional library (bdlib464.dll); add the printer with "
               "'printer add NAME --driver-dir DIR --bidi'";
    WCHAR keys[kSectionProbeChars] = {};
    if (GetPrivateProfileSectionW(W(name).c_str(), keys, kSectionProbeChars, kDeviceIni) == 0)
        return "no device is attached to printer \"" + name + "\"; describe one with " +
               "'zelphost device attach \"" + name + "\" FILE'";
    return "the device did not answer (see the Fail keys of 'zelphost device attach')";
}

// After a full query that changed the device settings: stored as the
// device sheet's OK stores them, or why not.
int StoreQueried(SettingContext* ctx, const std::string& name, bool mayChange) {
    if (!mayChange) {
        std::printf("stored:     in the printer's device cache, which every user's settings "
                    "read at once; the printer's own data takes it when an administrator next "
                    "opens the printer (or runs 'zelphost device query \"%s\"')\n",
                    name.c_str());
        return kExitOk;
    }
    if (!CommitDeviceSheet(ctx))
        return Fail("the installed options the device reported were not stored: the store of "
                    "printer \"" +
                    name + "\" refused them");
    std::printf("stored:     the changed items, as the printer's installed options\n");
    return kExitOk;
}

int DeviceQueryRun(const HostArgs& args) {
    const std::string& name = args.operands[0];
    const bool quick = args.Has("--quick");
    // A query stores what it finds when the user may change the printer, as
    // the device sheet's OK does after its query.
    HANDLE changing = nullptr;
    int exitCode = kExitOk;
    const std::u16string wide = W(name);
    PRINTER_DEFAULTSW access{};
    access.DesiredAccess = PRINTER_ALL_ACCESS;
    // Two different outcomes: a failed NeedMachineRoot sets exitCode and ends the command below,
    // whereas a refused OpenPrinterW leaves exitCode at kExitOk, and the query goes on without the
    // right to store.
    const bool mayChange = NeedMachineRoot(&exitCode) &&
                           OpenPrinterW(const_cast<WCHAR*>(wide.c_str()), &changing, &access);
    if (mayChange)
        ClosePrinter(changing);
    if (exitCode != kExitOk)
        return exitCode;
    // Taken before the settings are opened and held until the function returns, so opening,
    // querying, storing and freeing all happen under it.
    CfgGlobalMutexScope storing(nullptr);
    SettingContext* ctx = nullptr;
    HANDLE printer = nullptr;
    ctx = mayChange ? OpenPrinterToChange(name, &printer, &exitCode)
                    : OpenPrinterSettings(name, &printer, &exitCode);
    if (ctx == nullptr)
        return exitCode;
    // Run as a lambda so that each early return inside still reaches the freeing of the context
    // and the closing of the printer below.
    const int rc = [&]() -> int {
        std::vector<std::string> before;
        for (DWORD id = kItemSecondRunFirstId; id <= kItemLastId; ++id) {
            const std::optional<SettingItem> item = SettingItemFromNumber(id);
            const ItemRecord* record = item ? StgFindItem(ctx, *item) : nullptr;
            // An id without a record still adds an empty string, which keeps before[id -
            // kItemSecondRunFirstId] matched to its id; skipping it would shift every later
            // comparison.
            before.push_back(record != nullptr ? ItemValueText(ctx, record) : std::string());
        }
        const BOOL result = quick ? InstQueryDeviceQuick(ctx, nullptr)
                                  : InstQueryDevice(ctx, nullptr, kQuerySilent);
        std::printf("query:      %s %s\n", quick ? "quick" : "full",
                    result ? "answered" : "failed");
        // Goes to stderr and does not return yet: the changes, flags and cache state are still
        // printed, since they help to explain a failure.
        if (!result)
            std::fprintf(stderr, "zelphost: the %s query of printer \"%s\" failed: %s\n",
                         quick ? "quick" : "full", name.c_str(), QueryTrouble(name).c_str());
        int changed = 0;
        for (DWORD id = kItemSecondRunFirstId; id <= kItemLastId; ++id) {
            const std::optional<SettingItem> item = SettingItemFromNumber(id);
            const ItemRecord* record = item ? StgFindItem(ctx, *item) : nullptr;
            if (record == nullptr)
                continue;
            const std::string now = ItemValueText(ctx, record);
            const std::string& was = before[id - kItemSecondRunFirstId];
            if (now != was) {
                std::printf("%5u  %-34s %s -> %s\n", id, U(StgGetItemName(ctx, *item)).c_str(),
                            was.c_str(), now.c_str());
                ++changed;
            }
        }
        std::printf("changed:    %d item%s\n", changed, changed == 1 ? "" : "s");
        DWORD flag = 0, exFlag = 0;
        BYTE func = 0;
        // The results are kept apart from the values so that a missing entry prints "(none)" and a
        // stored 0 prints 0.
        const bool hasFlag = InstReadBidiFlag(printer, &flag, ctx);
        const bool hasFunc = InstReadBidiFunc(printer, &func, ctx);
        const bool hasEx = InstReadBidiExFlag(printer, &exFlag, ctx);
        std::printf("BidiFlag:   %s\n", hasFlag ? std::to_string(flag).c_str() : "(none)");
        std::printf("BidiFunc:   %s\n", hasFunc ? std::to_string(func).c_str() : "(none)");
        std::printf("BidiExFlag: %s\n", hasEx ? std::to_string(exFlag).c_str() : "(none)");
        std::printf("zdmBiDirect: %u\n", StgGetEnv(ctx, EnvField::BiDirect));
        std::printf("cache:      %s\n", !InstHasDeviceCacheEntry(ctx) ? "no entry"
                                        : InstIsDeviceCacheValid(ctx) ? "valid entry"
                                                                      : "entry not valid");
        // Must precede the storing step: items may differ after a failed query, and those must not
        // be committed.
        if (!result)
            return kExitFailure;
        // Groups as (quick || changed == 0) ? kExitOk : StoreQueried(...), so a quick query stores
        // nothing even when it lists changes.
        return quick || changed == 0 ? kExitOk : StoreQueried(ctx, name, mayChange);
    }();
    StgFreeContext(ctx, kCloseFreeNow);
    ClosePrinter(printer);
    return rc;
}

const HostOption kQueryOptions[] = {
    {"--quick", nullptr, "ask only the device information and emulation version"},
};

} // namespace

// The two counts fix the operands at exactly two; DeviceAttachRun reads operands[0] and
// operands[1] without checking, so it depends on them.
const HostVerb kDeviceAttachVerb = {
    "device attach",
    "NAME FILE",
    2,
    2,
    {},
    "describe the device a printer talks to",
    "Describes the device that printer NAME talks to over the bidirectional\n"
    "channel, for the stand-in library bdlib464.dll (printer add --bidi): FILE\n"
    "holds KEY=VALUE lines (Model, Trays, Paper, Media, Attributes, Options,\n"
    "Memory, SystemVersion, MemoryType, EmulationVersion, Other, and Fail and\n"
    "FailError to make a call of the library fail), written as the printer's\n"
    "section of C:\\Windows\\KVBIDDEV.ini in place of any earlier one.  Memory\n"
    "is in KiB, as a device answers (262144 for 256 MB); a query stores the\n"
    "memory size the printer offers nearest to it.",
    DeviceAttachRun};

// Exactly one operand, which DeviceQueryRun reads unchecked; --quick is looked up separately
// through args.Has.
const HostVerb kDeviceQueryVerb = {
    "device query",
    "NAME",
    1,
    1,
    kQueryOptions,
    "ask a printer's device what is installed",
    "Opens the settings of printer NAME and asks its device, as the driver\n"
    "does, what is installed: trays and their paper and media, options,\n"
    "memory and the device information.  Prints each device setting that\n"
    "changed (old and new value) and the stored flags of the query, and\n"
    "stores the changed items as the printer's installed options, as the\n"
    "device sheet's OK does (for an administrator; for anybody else the\n"
    "answer waits in the printer's device cache, which the settings read\n"
    "until an administrator opens the printer and stores it).  With --quick\n"
    "only the device information and\n"
    "emulation version are asked and nothing is stored.  Fails when the\n"
    "device did not answer.",
    DeviceQueryRun};

} // namespace zelp::host
