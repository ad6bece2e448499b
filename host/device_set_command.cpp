// zelphost device set NAME OPTION=VALUE...: the installed options of a
// printer set as its device sheet sets them (as lpadmin -o Option=True
// does for a queue): a row of the option list turned on or off with the
// settings tied to it and the options it needs, or a device setting such as
// the memory; then stored as the device sheet's OK stores them.
#include "host/host.h"
#include "host/host_shell.h"
#include "host/sheet_settings.h"

#include "config/cfg_locks.h"
#include "modules/option_list.h"
#include "platform/spooler/spooler.h"
#include "settings/context_open.h"
#include "settings/item_access.h"
#include "settings/item_table.h"
#include "settings/setting_context.h"
#include "settings/vocab_lookup.h"

#include <cstdio>
#include <string>
#include <vector>

namespace zelp::host {
namespace {

std::string OptionNames(const std::vector<InstalledOption>& options) {
    std::string names;
    for (const InstalledOption& o : options)
        names += (names.empty() ? "" : ", ") + o.name;
    return names;
}

// One OPTION=VALUE applied to the settings; "" when done, else why not.
std::string Apply(SettingContext* ctx, const std::vector<InstalledOption>& options,
                  const std::string& pair) {
    const std::size_t eq = pair.find('=');
    const std::string word = pair.substr(0, eq), text = pair.substr(eq + 1);
    const InstalledOption* option = FindInstalledOption(options, word);
    if (option == nullptr) {
        // A setting of the device sheet that is no installed option.
        if (const ItemRecord* record = FindSettingItem(ctx, word); record != nullptr) {
            if (const std::string place = DeviceSheetPlace(ctx, record); !place.empty())
                return word + " is no installed option: " + place;
        }
        std::vector<std::string> names;
        for (const InstalledOption& o : options)
            names.push_back(o.name);
        return "no installed option \"" + word + "\"" + DidYouMean(word, names) +
               "; the installed options are " + OptionNames(options);
    }
    if (option->record != nullptr) {
        LONG_PTR value = 0;
        std::string why;
        if (!ParseItemValue(ctx, option->record, word, text, &value, &why))
            return why;
        StgWriteRaw(ctx, option->record, value);
        return StgReadRaw(ctx, option->record) == value &&
                       IsOptionAllowedNow(ctx, option->record, value)
                   ? ""
                   : word + "=" + text + " is refused by the printer's rules";
    }
    bool on = false;
    if (!ParseTruthWord(text, &on))
        return option->name + " takes on or off (installed or not: " + kTruthWords + "), not \"" +
               ShownBytes(text) + "\"";
    if (IsRowInstalled(ctx, option->row) == on)
        return "";
    if (FmIsOptionRowLocked(ctx, option->row))
        return option->name + " cannot be changed while another installed option rules it out";
    FmToggleOptionRow(ctx, option->row);
    return "";
}

// The device items as they read now, to tell what changed.
std::vector<std::string> DeviceValues(SettingContext* ctx) {
    std::vector<std::string> values;
    for (DWORD id = kItemSecondRunFirstId; id <= kItemLastId; ++id) {
        const ItemRecord* record = StgFindItem(ctx, id);
        values.push_back(record != nullptr ? ItemValueText(ctx, record) : std::string());
    }
    return values;
}

int PrintChanges(SettingContext* ctx, const std::vector<std::string>& before) {
    int changed = 0;
    for (DWORD id = kItemSecondRunFirstId; id <= kItemLastId; ++id) {
        const ItemRecord* record = StgFindItem(ctx, id);
        const std::string& was = before[id - kItemSecondRunFirstId];
        if (record == nullptr || ItemValueText(ctx, record) == was)
            continue;
        const std::string words = ItemValueWords(ctx, record);
        std::printf("changed  %-34s %s -> %s%s%s\n", SettingItemName(record).c_str(), was.c_str(),
                    ItemValueText(ctx, record).c_str(), words.empty() ? "" : " = ", words.c_str());
        ++changed;
    }
    return changed;
}

int DeviceSetRun(const HostArgs& args) {
    const std::string& printer = args.operands[0];
    for (std::size_t i = 1; i < args.operands.size(); ++i) {
        const std::size_t eq = args.operands[i].find('=');
        if (eq == std::string::npos || eq == 0)
            return UsageError(*args.verb, "an installed option is set as OPTION=VALUE (Duplex=on), "
                                          "not '" +
                                              args.operands[i] + "'");
    }
    CfgGlobalMutexScope changing(nullptr);
    HANDLE h = nullptr;
    int exitCode = kExitOk;
    SettingContext* ctx = OpenPrinterToChange(printer, &h, &exitCode);
    if (ctx == nullptr)
        return exitCode;
    const std::vector<InstalledOption> options = InstalledOptions(ctx);
    const std::vector<std::string> before = DeviceValues(ctx);
    std::string why;
    for (std::size_t i = 1; i < args.operands.size() && why.empty(); ++i)
        why = Apply(ctx, options, args.operands[i]);
    int rc = kExitOk;
    if (!why.empty()) {
        rc = Fail("refused: " + why + "; nothing stored");
    } else if (PrintChanges(ctx, before) == 0) {
        std::printf("the installed options were already so; nothing to store\n");
    } else if (!CommitDeviceSheet(ctx)) {
        rc = Fail("the installed options of printer \"" + printer +
                  "\" were not stored: the printer's store refused them");
    } else {
        std::printf("stored as the printer's installed options (as the device sheet's OK does)\n");
    }
    StgFreeContext(ctx, kCloseFreeNow);
    ClosePrinter(h);
    return rc;
}

} // namespace

const HostVerb kDeviceSetVerb = {
    "device set",
    "NAME OPTION=VALUE...",
    2,
    -1,
    {},
    "set the installed options of a printer, as its device sheet does",
    "Sets the installed options of printer NAME as its device sheet sets\n"
    "them, as lpadmin -o Option=True does for a queue: an option of the\n"
    "option list (Duplex, PunchUnit, LCT, ...; 'zelphost options NAME' lists\n"
    "them under \"Installed options\") on or off, with the settings the\n"
    "device sheet ties to it and the options it cannot do without, or a\n"
    "device setting such as the memory to one of its choices.  Prints each\n"
    "device setting that changed and stores them as the device sheet's OK\n"
    "does; nothing is stored when an option is unknown, a value is refused\n"
    "or another installed option rules the change out.  Needs an\n"
    "administrator.",
    DeviceSetRun};

} // namespace zelp::host
