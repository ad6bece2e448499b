// zelphost device set NAME OPTION=VALUE...: the installed options of a
// printer set as its device sheet sets them (as lpadmin -o Option=True
// does for a queue): a row of the option list turned on or off with the
// settings tied to it and the options it needs, or a device setting such as
// the memory; then stored as the device sheet's OK stores them.
#include "host/host.h"
#include "host/host_shell.h"
#include "host/set_replacements.h"
#include "host/sheet_settings.h"
#include "host/text_table.h"

#include "config/cfg_locks.h"
#include "context/context_open.h"
#include "modules/option_list.h"
#include "platform/kernel/profile.h"
#include "platform/registry/registry_change.h"
#include "platform/spooler/spooler.h"
#include "settings/item_access.h"
#include "settings/item_table.h"
#include "settings/setting_context.h"
#include "settings/vocab_lookup.h"

#include <algorithm>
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

// The installed options and the device items as they read now, in the
// words device set takes: on or off, a choice's word.
struct DeviceState {
    std::vector<std::string> options; // one per installed option
    std::vector<std::string> items;   // one per device item id
};

std::string OptionState(SettingContext* ctx, const InstalledOption& o) {
    return o.row != nullptr ? (IsRowInstalled(ctx, o.row) ? "on" : "off")
                            : TypedValueText(ctx, o.record);
}

DeviceState StateOf(SettingContext* ctx, const std::vector<InstalledOption>& options) {
    DeviceState state;
    for (const InstalledOption& o : options)
        state.options.push_back(OptionState(ctx, o));
    for (DWORD id = kItemSecondRunFirstId; id <= kItemLastId; ++id) {
        const std::optional<SettingItem> item = SettingItemFromNumber(id);
        ItemRecord* record = item ? StgFindItem(ctx, *item) : nullptr;
        state.items.push_back(record != nullptr ? TypedValueText(ctx, record) : std::string());
    }
    return state;
}

// Whether an installed option is the item, or a row that sets it.
bool Covers(const InstalledOption& o, const ItemRecord* record) {
    return o.record == record || (o.row != nullptr && (o.row->itemA == StgRecordItem(record) ||
                                                       o.row->itemB == StgRecordItem(record)));
}

// Each installed option that changed, by the name device set takes, then
// each other device item the change brought along.
int PrintChanges(SettingContext* ctx, const std::vector<InstalledOption>& options,
                 const DeviceState& before) {
    int changed = 0;
    for (std::size_t i = 0; i < options.size(); ++i) {
        const std::string now = OptionState(ctx, options[i]);
        if (now == before.options[i])
            continue;
        std::printf("changed  %s %s -> %s  (%s)\n", PadToWidth(options[i].name, 20).c_str(),
                    before.options[i].c_str(), now.c_str(), options[i].label.c_str());
        ++changed;
    }
    for (DWORD id = kItemSecondRunFirstId; id <= kItemLastId; ++id) {
        const std::optional<SettingItem> item = SettingItemFromNumber(id);
        ItemRecord* record = item ? StgFindItem(ctx, *item) : nullptr;
        const std::string& was = before.items[id - kItemSecondRunFirstId];
        if (record == nullptr || TypedValueText(ctx, record) == was ||
            std::ranges::any_of(options,
                                [&](const InstalledOption& o) { return Covers(o, record); }))
            continue;
        std::printf("changed  %s %s -> %s\n", PadToWidth(SettingItemName(record), 20).c_str(),
                    was.c_str(), TypedValueText(ctx, record).c_str());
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
    StgGlobalMutexScope changing(nullptr);
    HANDLE h = nullptr;
    int exitCode = kExitOk;
    SettingContext* ctx = OpenPrinterToChange(printer, &h, &exitCode);
    if (ctx == nullptr)
        return exitCode;
    const std::vector<InstalledOption> options = InstalledOptions(ctx);
    const DeviceState before = StateOf(ctx, options);
    std::string why;
    for (std::size_t i = 1; i < args.operands.size() && why.empty(); ++i)
        why = Apply(ctx, options, args.operands[i]);
    int rc = kExitOk;
    bool store = false;
    if (!why.empty()) {
        rc = Fail("refused: " + why + "; nothing stored");
    } else if (PrintChanges(ctx, options, before) == 0) {
        std::printf("the installed options were already so; nothing to store\n");
    } else {
        store = true;
    }
    if (store) {
        // The driver's files and the printer's records are kept together,
        // whole, or none of them.
        platform::ProfileBeginDeferredWrites();
        platform::RegistryChange change;
        const bool committed = CommitDeviceSheet(ctx);
        if (!platform::ProfileEndDeferredWritesAfter(
                [&] { return committed && change.Commit() ? TRUE : FALSE; })) {
            const std::string full = DiskFullText();
            rc = Fail("the installed options of printer \"" + printer + "\" were not stored" +
                      (full.empty() ? ": the printer's store refused them" : full));
        } else {
            std::printf(
                "stored as the printer's installed options (as the device sheet's OK does)\n");
        }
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
    "installed option that changed, by the name it takes here and in the\n"
    "words it takes (FinMF off -> on), with the device settings the change\n"
    "brought along, and stores them as the device sheet's OK does; nothing\n"
    "is stored when an option is unknown, a value is refused or another\n"
    "installed option rules the change out.  Needs an administrator.  A\n"
    "document command given an installed option (print --set FinMF=on)\n"
    "names this command.",
    DeviceSetRun};

} // namespace zelp::host
