// zelphost settings-file save NAME FILE: saves the printer's settings as a
// settings file, as the settings-file dialog of the driver does.
// zelphost settings-file load NAME FILE: loads a settings file into the
// printer's settings, prints what changed and what was refused with the
// reason, and stores the result as the printer's default device mode.
// zelphost settings-file show FILE: the sections of a settings file with
// their header and the settings they hold.
#include "host/host.h"

#include "config/cfg_locks.h"
#include "settings/language.h"

#include "config/cfg_files.h"
#include "config/cfg_job_control.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_settings_file.h"
#include "config/cfg_settings_file_check.h"
#include "context/context_open.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/profile.h"
#include "platform/registry/registry_change.h"
#include "platform/spooler/spooler.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/item_table.h"
#include "settings/predicates_input.h"
#include "settings/private_devmode.h"
#include "settings/vocab_tables.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

namespace zelp::host {
namespace {

// Counted in characters, not bytes. ProfileList allocates a buffer of this size for each call and
// hands the same number to the profile functions as their limit.
constexpr DWORD kListChars = 65536;
// An index into the model slots, not a version itself. The load looks up the number in this slot
// to tell the user which ZstVersion range is accepted.
constexpr DWORD kModelSlotSettingsFileVersion = 58;

// FILE as a Windows path of the machine: "C:\..." as it stands, a host
// path inside the machine root translated.
bool MachinePath(const std::string& file, std::u16string* path) {
    // Only the second character is tested, so "C:\a.ini" passes through without any check that the
    // file or drive exists. A relative host file with a colon in that place has to be given with a
    // directory in front, as in "./a:b".
    if (file.size() >= 2 && file[1] == ':') {
        *path = W(file);
        return true;
    }
    std::error_code ec;
    // A relative host path is resolved against the current directory, and "." and ".." are folded
    // textually, without following links, before the path is mapped. If the resolving fails, ec
    // keeps UnmapPath from being called and *path stays as the caller set it.
    const std::string absolute = std::filesystem::absolute(file, ec).lexically_normal().string();
    return !ec && platform::UnmapPath(absolute, *path);
}

// The "key=value" lines of a section, or of the section names (section
// null), as a list.
std::vector<std::u16string> ProfileList(const WCHAR* section, const std::u16string& path) {
    // The profile functions fill the buffer with entries that each end in a null, with one more
    // null after the last. The vector starts zeroed, so a section that yields nothing gives an
    // empty list.
    std::vector<WCHAR> buffer(kListChars);
    const DWORD n =
        section == nullptr
            ? GetPrivateProfileSectionNamesW(buffer.data(), kListChars, path.c_str())
            : GetPrivateProfileSectionW(section, buffer.data(), kListChars, path.c_str());
    std::vector<std::u16string> out;
    // Walks entry by entry. For "a=1", null, "b=2", null, null the index goes 0, 4, 8 and stops
    // there, either at the returned length or at the empty entry. The + 1 steps over the entry's
    // own null, and the size has to be taken before the entry is moved into the list.
    for (DWORD i = 0; i < n && buffer[i] != 0;) {
        std::u16string entry = buffer.data() + i;
        i += static_cast<DWORD>(entry.size()) + 1;
        out.push_back(std::move(entry));
    }
    return out;
}

// Header keys name no setting item, so both PrintSkippedKeys and ShowRun ask this before looking a
// key up; otherwise the keys would be reported as unknown settings. Letter case does not matter.
bool IsHeaderKey(const std::u16string& key) {
    for (const WCHAR* k : {kCfgZstVersionKey, kCfgZstMachineKey, kCfgZstLanguageKey,
                           kCfgZstOsKindKey, kCfgZstCheckKey}) {
        if (platform::EqualNoCase(key, k)) {
            return true;
        }
    }
    return false;
}

// Searches the built-in item table, which needs no printer or context, so that a file can be shown
// on its own. Entries without a name are passed over, the first match wins, and null means that
// the table has no such name.
const ItemRecordStatic* StaticItemNamed(const std::u16string& key) {
    for (DWORD i = 0; i < kItemCount; ++i) {
        if (kItemTable[i].name != nullptr && platform::EqualNoCase(key, kItemTable[i].name)) {
            return &kItemTable[i];
        }
    }
    return nullptr;
}

// Takes the context's own model slots when it has them, else the template's. The slot is used as
// an index without a range check, so callers must pass one of the slot constants.
DWORD ModelNumber(SettingContext* ctx, DWORD slot) {
    const ModelSlot* model =
        StgModelSlots(ctx) != nullptr ? StgModelSlots(ctx) : StgGetModelTemplate();
    return static_cast<DWORD>(model[slot].number);
}

// What the transfer reported, item by item.
struct LoadLog {
    // The first section name the transfer reports; later ones do not replace it. It stays empty
    // when none was reported, which PrintSkippedKeys and the header refusal both test for.
    std::u16string section;
    // The three lists hold pointers to the context's item records, not copies, so they may be used
    // only while the context is open. PrintSkippedKeys finds items in them by comparing these
    // addresses.
    std::vector<const ItemRecord*> read;
    std::vector<const ItemRecord*> failed;
    std::vector<const ItemRecord*> outOfRange;
    // The value's text at the moment the item was read, before the rest of the load can change it.
    // Comparing it with the text after the load shows which values the printer's rules replaced.
    std::map<const ItemRecord*, std::string> readValue;
    // Must be set before the observer is installed, because Observe formats values through it
    // while the load is running.
    SettingContext* ctx = nullptr;

    // Static, so that it can be passed as a plain callback; the log itself comes back through
    // user. A call may carry a section without a record, in which case only the section name is
    // noted.
    static void Observe(void* user, const WCHAR* section, const ItemRecord* record, INT outcome) {
        auto* log = static_cast<LoadLog*>(user);
        if (section != nullptr && log->section.empty()) {
            log->section = section;
        }
        if (record == nullptr) {
            return;
        }
        if (outcome == kCfgItemRead) {
            log->read.push_back(record);
            log->readValue[record] = ItemValueText(log->ctx, record);
        } else if (outcome == kCfgItemOutOfRange) {
            log->outOfRange.push_back(record);
        } else {
            // Every outcome other than read or out of range ends up here. The message for a lock
            // refusal names the last item in this list, so the order of arrival matters.
            log->failed.push_back(record);
        }
    }
};

// What a file refused by its header holds where this driver looks: the
// header of the driver's section, or, when the file has no such section,
// the sections it has with their headers (a file of another model's driver).
std::string HeaderMismatchWords(const std::u16string& path, const std::u16string& section) {
    // Set by the call below: true when the stamps describe the section of this driver, false when
    // they describe whatever other sections the file has. The two cases need different wording.
    bool own = false;
    const std::vector<CfgSectionStamp> stamps =
        CfgSettingsFileStamps(path.c_str(), section.c_str(), &own);
    if (own)
        return stamps.empty() ? std::string() : ShownText(stamps.front().header);
    std::string out = "it has no section [" + U(section) + "] of this driver, but ";
    for (std::size_t n = 0; n < stamps.size(); ++n) {
        // Joins the sections as a sentence would: three of them read "[A] (...), [B] (...) and [C]
        // (...)". The test for the first comes before the test for the last, so a single section
        // gets no separator.
        out += (n == 0 ? "" : n + 1 == stamps.size() ? " and " : ", ");
        out += "[" + U(stamps[n].section) + "] (" + ShownText(stamps[n].header) + ")";
    }
    return out + ", written by " + (stamps.size() == 1 ? "another driver" : "other drivers");
}

// Keys of the section that no loaded item took, with the reason.
// The keys the printer or the driver keeps are counted in one line, listed
// one a line when verbose.
void PrintSkippedKeys(SettingContext* ctx, const std::u16string& path, const LoadLog& log,
                      bool verbose) {
    if (log.section.empty()) {
        return;
    }
    std::vector<std::string> keptKeys;
    // The file is read again here because the log records items only, and a key that matches no
    // item cannot appear in it. A line without "=" counts as a key as a whole.
    for (const std::u16string& line : ProfileList(log.section.c_str(), path)) {
        const std::u16string key = line.substr(0, line.find(u'='));
        if (key.empty() || IsHeaderKey(key)) {
            continue;
        }
        const ItemRecord* record = nullptr;
        // Searches the context's items rather than the built-in table, since the log holds
        // pointers to these records and the tests below compare addresses. The loop ends at the
        // first name that matches.
        for (WORD i = 0; i < ctx->items.count && record == nullptr; ++i) {
            const ItemRecord* r = &ctx->items.first[i];
            if (r->side != nullptr && r->side->name != nullptr &&
                platform::EqualNoCase(key, r->side->name)) {
                record = r;
            }
        }
        if (record == nullptr) {
            std::printf("skipped  %-28s no such setting\n", ShownText(key).c_str());
            continue;
        }
        bool seen = false;
        for (const ItemRecord* r : log.read) {
            seen = seen || r == record;
        }
        // A value out of range counts as seen, because the load has already printed a refusal line
        // for it.
        for (const ItemRecord* r : log.outOfRange) {
            seen = seen || r == record;
        }
        bool failed = false;
        for (const ItemRecord* r : log.failed) {
            failed = failed || r == record;
        }
        // An empty value of a setting that holds something leaves it as it is.
        const std::string kept = ItemValueText(ctx, record);
        // A failed key gets a line only when the setting still holds something. If the current
        // value shows as "" or 0, the key is neither printed nor counted among the kept ones,
        // since the branch below requires that it did not fail.
        if (failed && kept != "\"\"" && kept != "0") {
            std::printf("skipped  %-28s no value in the file; kept %s\n", ShownText(key).c_str(),
                        kept.c_str());
        } else if (!seen && !failed) {
            keptKeys.push_back(ShownText(key));
        }
    }
    if (keptKeys.empty()) {
        return;
    }
    if (!verbose) {
        std::printf("skipped  %zu setting%s the printer or the driver keeps (not taken from "
                    "settings files; --verbose lists them)\n",
                    keptKeys.size(), keptKeys.size() == 1 ? "" : "s");
        return;
    }
    for (const std::string& key : keptKeys) {
        std::printf("skipped  %-28s not taken from settings files (the printer or the driver "
                    "keeps it)\n",
                    key.c_str());
    }
}

// NAME and FILE of a save or load: the file's machine path and the
// printer's settings context, or null with the exit code set.
SettingContext* OpenForFile(const HostArgs& args, std::u16string* path, HANDLE* printer,
                            int* exitCode) {
    // The path is settled before the printer is opened, so a bad path leaves no handle or context
    // to release and the caller can return at once.
    if (!MachinePath(args.operands[1], path)) {
        *exitCode = Fail("\"" + args.operands[1] + "\" is not a path of the machine (C:\\...)");
        return nullptr;
    }
    return OpenPrinterSettings(args.operands[0], printer, exitCode);
}

// Checks the file, opens the printer, loads into the context's settings block, then compares three
// texts per item (before, as read, after) to report the outcome. Only after that is the result
// stored and the registry change committed. Each early return after the opening has to free the
// context before closing the printer.
int SettingsFileLoadRun(const HostArgs& args) {
    std::u16string path;
    // A missing file is reported before the shared mutex is taken. A path that cannot be mapped
    // falls through on purpose, because OpenForFile makes the same test and words that error.
    if (MachinePath(args.operands[1], &path) && !CfgFileExists(path.c_str())) {
        return Fail(MissingFileText(path));
    }
    // Read, changed and written back under the settings mutex every process
    // of the machine shares, so that a change made meanwhile is not lost.
    StgGlobalMutexScope changing(nullptr);
    HANDLE h = nullptr;
    int exitCode = kExitOk;
    SettingContext* ctx = OpenForFile(args, &path, &h, &exitCode);
    if (ctx == nullptr) {
        return exitCode;
    }
    if (const std::string refused = DriverStoreRefusal(ctx, path); !refused.empty()) {
        StgFreeContext(ctx, kCloseFreeNow);
        ClosePrinter(h);
        return Fail("refused: " + U(path) + ": " + refused + "; nothing applied");
    }
    // What the load stores in the printer's records is kept whole, or none of it.
    platform::RegistryChange change;
    // The load writes into the context's block in place, so the old values have to be copied
    // first. This copy is what the "changed" lines are worked out from.
    const auto before = std::make_unique<SettingsBlock>(*ctx->settings);
    LoadLog log;
    log.ctx = ctx;
    CfgSetTransferObserver(&LoadLog::Observe, &log);
    const CfgLoadResult loaded = CfgLoadSettingsFile(h, path.c_str(), 0, ctx);
    // The observer holds the address of a local log, so it has to be removed before this function
    // returns, and before anything else could start a transfer.
    CfgSetTransferObserver(nullptr, nullptr);
    int rc = kExitOk;
    switch (loaded) {
    case CfgLoadResult::kApplied:
    case CfgLoadResult::kPartlyApplied:
        // Keys without a value are listed below; the rest of the file applies.
        break;
    case CfgLoadResult::kHeaderRefused: {
        // Integer division drops the last two digits to find the accepted hundred: a slot number
        // of 1234 gives 1200, and the message then reads "1200 to 1299".
        const DWORD series = ModelNumber(ctx, kModelSlotSettingsFileVersion) / 100 * 100;
        rc = Fail(
            "refused: \"" + U(path) +
            "\" was not written by this driver for this model and language (" +
            HeaderMismatchWords(path, log.section.empty() ? CfgGetDriverName(ctx) : log.section) +
            "; this driver reads ZstVersion " + std::to_string(series) + " to " +
            std::to_string(series + 99) + ", ZstMachine " +
            std::to_string(ModelNumber(ctx, kModelSlotModelCode)) + ", ZstLanguage " +
            std::to_string(StgGetItem(ctx, kLanguageItem)) + "); nothing applied");
        break;
    }
    case CfgLoadResult::kUnreadable:
        // One load result covers two causes. The section check tells a file whose contents are
        // damaged from one that could not be read at all.
        rc = CfgSectionDamaged(CfgLastSectionCheck())
                 ? Fail("refused: \"" + U(path) + "\" is damaged: its settings section " +
                        CfgSectionCheckText(CfgLastSectionCheck()) + "; nothing applied")
                 : Fail("cannot read \"" + U(path) + "\"; nothing applied");
        break;
    case CfgLoadResult::kLockRefused: {
        const std::string item =
            log.failed.empty() ? "a setting" : ItemTableName(log.failed.back());
        rc = Fail("refused: " + item +
                  " is locked by the administrator and the file holds another value or none; "
                  "nothing applied");
        break;
    }
    case CfgLoadResult::kNotRun:
        rc = Fail("cannot load \"" + U(path) + "\": " + ErrorText(ERROR_INVALID_PARAMETER));
        break;
    }
    // Leaving here skips the Commit further down, so whatever the load did to the printer's
    // records is not kept, and the default device mode is not stored.
    if (rc != kExitOk) {
        StgFreeContext(ctx, kCloseFreeNow);
        ClosePrinter(h);
        return rc;
    }
    if (CfgSectionReadWithNote(CfgLastSectionCheck())) {
        std::printf("note: \"%s\" %s; read as it is\n", U(path).c_str(),
                    CfgSectionCheckText(CfgLastSectionCheck()));
    }
    std::printf("loaded from section [%s]\n", ShownText(log.section).c_str());
    int changed = 0;
    for (const ItemRecord* record : log.read) {
        const std::string after = ItemValueText(ctx, record);
        const std::string read = log.readValue[record];
        // ItemValueText reads through ctx->settings, so pointing it at the copy for one call gives
        // the old value in the same format. The loaded block must be put back at once: the next
        // item's reading and the final store depend on it.
        SettingsBlock* current = ctx->settings;
        ctx->settings = before.get();
        const std::string was = ItemValueText(ctx, record);
        ctx->settings = current;
        const auto id = static_cast<DWORD>(record->id);
        // The load itself sets the fields and the preset whatever the file holds.
        if (read != after && id != ItemId(SettingItem::dmFields) &&
            id != ItemId(SettingItem::zdmPresetNo)) {
            std::printf("refused  %-28s %s: not allowed by the printer's rules; now %s\n",
                        ItemTableName(record).c_str(), read.c_str(), after.c_str());
        } else if (was != after) {
            std::printf("changed  %-28s %s -> %s\n", ItemTableName(record).c_str(), was.c_str(),
                        after.c_str());
            ++changed;
        }
    }
    for (const ItemRecord* record : log.outOfRange) {
        // An out of range value was not recorded in the log, so its text is fetched from the file
        // again, into a buffer of 64 characters.
        WCHAR value[64] = {};
        CfgReadIniString(log.section.c_str(), record->side->name, u"", value, 64, path.c_str());
        std::printf("refused  %-28s %s: does not fit the setting; kept %s\n",
                    ItemTableName(record).c_str(), ShownText(value).c_str(),
                    ItemValueText(ctx, record).c_str());
    }
    PrintSkippedKeys(ctx, path, log, args.Has("--verbose"));
    std::printf("%d setting%s changed\n", changed, changed == 1 ? "" : "s");
    rc = StoreDefaultDevmode(ctx, ctx->settings->bytes);
    // Commit runs only when the device mode was stored; after a failed store the registry change
    // is left uncommitted. The lines about changed settings are already printed by then, so the
    // exit code and the "stored" line below tell whether they were kept.
    if (rc == kExitOk && !change.Commit()) {
        rc = Fail("cannot store the settings read from \"" + U(path) +
                  "\": " + ErrorText(GetLastError()) + "; nothing stored");
    }
    if (rc == kExitOk) {
        std::printf("stored as the printer's default device mode\n");
    }
    StgFreeContext(ctx, kCloseFreeNow);
    ClosePrinter(h);
    return rc;
}

int SettingsFileSaveRun(const HostArgs& args) {
    std::u16string path;
    HANDLE h = nullptr;
    int exitCode = kExitOk;
    SettingContext* ctx = OpenForFile(args, &path, &h, &exitCode);
    if (ctx == nullptr) {
        return exitCode;
    }
    if (const std::string refused = DriverStoreRefusal(ctx, path); !refused.empty()) {
        StgFreeContext(ctx, kCloseFreeNow);
        ClosePrinter(h);
        return Fail("cannot save to " + U(path) + ": " + refused + "; nothing written");
    }
    if (const std::string fault = FileNameEndFault(path); !fault.empty()) {
        StgFreeContext(ctx, kCloseFreeNow);
        ClosePrinter(h);
        return Fail("cannot save to \"" + U(path) + "\": " + fault + "; nothing written");
    }
    // A file the path names already, as the machine spells it: the save
    // replaces its settings.
    std::u16string existing;
    // The lookup has to come before the save, because afterwards a file of that name would exist
    // in any case. It returns the name as the folder holds it, which may differ from the typed
    // one.
    WIN32_FIND_DATAW found{};
    if (HANDLE find = FindFirstFileW(path.c_str(), &found); find != INVALID_HANDLE_VALUE) {
        existing = found.cFileName;
        FindClose(find);
    }
    const BOOL saved = CfgSaveSettingsFile(h, path.c_str(), 0, ctx);
    // The status and the driver name are read from the context, so both are taken before it is
    // freed; the messages below use only these copies.
    const INT status = StgGetFileLoadStatus(ctx);
    const std::string section = U(CfgGetDriverName(ctx));
    StgFreeContext(ctx, kCloseFreeNow);
    ClosePrinter(h);
    if (!saved) {
        // A save sets no header or lock status: any status is a system error.
        return Fail("cannot save \"" + U(path) + "\"" +
                    (status != kCfgSfApplied ? ": " + ErrorText(static_cast<DWORD>(status))
                                             : std::string()) +
                    "; the file is as it was");
    }
    std::printf("saved to %s, section [%s]\n", U(path).c_str(), section.c_str());
    if (!existing.empty()) {
        const std::u16string typed(CfgFindFileName(path.c_str()));
        // The names are compared exactly: typing "Draft.ini" over an existing "draft.ini" adds the
        // explanation, while the same spelling adds nothing. The text built for the explanation
        // lives until the printf call ends, so its c_str() must not be kept in a variable.
        std::printf("replaced the settings file %s held%s\n", U(existing).c_str(),
                    existing == typed
                        ? ""
                        : (" (\"" + U(typed) +
                           "\" names it: file names are matched in any letter case, and a blank "
                           "or point at their end is dropped)")
                              .c_str());
    }
    return kExitOk;
}

// Works from the file alone and opens no printer, so items are named from the built-in table and
// values appear as the file spells them, unchecked against any printer's rules.
int ShowRun(const HostArgs& args) {
    std::u16string path;
    if (!MachinePath(args.operands[0], &path)) {
        return Fail("\"" + args.operands[0] + "\" is not a path of the machine (C:\\...)");
    }
    if (!CfgFileExists(path.c_str())) {
        return Fail(MissingFileText(path));
    }
    const std::vector<std::u16string> sections = ProfileList(nullptr, path);
    for (const std::u16string& section : sections) {
        std::printf("[%s]\n", ShownText(section).c_str());
        for (const std::u16string& line : ProfileList(section.c_str(), path)) {
            // A line without "=" is shown as a key with an empty value. Only the first "=" splits,
            // so "a=b=c" gives key "a" and value "b=c".
            const std::size_t eq = line.find(u'=');
            const std::u16string key = line.substr(0, eq);
            const std::u16string value = eq == std::u16string::npos ? u"" : line.substr(eq + 1);
            if (IsHeaderKey(key)) {
                std::printf("  %-30s %s  (header)\n", ShownText(key).c_str(),
                            ShownText(value).c_str());
                continue;
            }
            const ItemRecordStatic* item = StaticItemNamed(key);
            if (item == nullptr) {
                std::printf("  %-30s %s  (no such setting)\n", ShownText(key).c_str(),
                            ShownText(value).c_str());
                continue;
            }
            const auto id = static_cast<DWORD>(item->id);
            // For a secret item only the fact that the value is empty or not is passed on, so the
            // text itself does not reach the output. Any new way of printing values here has to
            // keep this test.
            std::printf("  %-30s %s  (item %u)\n", ShownText(key).c_str(),
                        IsSecretItem(id) ? ShownSecret(value.empty()).c_str()
                                         : ShownText(value).c_str(),
                        id);
        }
    }
    if (sections.empty()) {
        std::printf("no sections\n");
    }
    return kExitOk;
}

} // namespace

// Both operand counts are 2, which is what lets the run function use operands[0] and operands[1]
// without checking the size.
const HostVerb kSettingsFileSaveVerb = {
    "settings-file save",
    "NAME FILE",
    2,
    2,
    {},
    "save a printer's settings as a settings file",
    "Saves the settings of printer NAME (its validated device mode and the\n"
    "settings the driver keeps beside it) into the settings file FILE, a\n"
    "path of the machine (C:\\...) or a host path inside the machine root, in\n"
    "the section named by the printer's driver, after the header keys that\n"
    "name the build, model and language.  Passwords are never written.  A\n"
    "FILE the machine knows by another spelling (another letter case) is\n"
    "the one saved into, and the answer says it replaced its settings; a\n"
    "FILE whose name ends in a point or blank is refused.  A\n"
    "save that fails leaves the file as it was (exit status 1).  A FILE in a\n"
    "folder where the driver keeps its own settings (the printer's work\n"
    "folder, the user's own work folder) is refused, for every user.",
    SettingsFileSaveRun};

// The spelling must match the one SettingsFileLoadRun asks for with args.Has, or the long list
// could not be turned on.
const HostOption kLoadOptions[] = {
    {"--verbose", nullptr, "list every setting the printer or the driver keeps, one a line"},
};

const HostVerb kSettingsFileLoadVerb = {
    "settings-file load",
    "NAME FILE",
    2,
    2,
    kLoadOptions,
    "load a settings file into a printer's settings",
    "Loads the settings file FILE into the settings of printer NAME as the\n"
    "driver's settings-file dialog does, then validates them.  Prints every\n"
    "setting that changed, every value the printer's rules refused (with the\n"
    "value it has now) and every key that was skipped (no value or no such\n"
    "setting; the settings the printer or the driver keeps, which a file may\n"
    "not change, in one line, listed with --verbose), and stores the result\n"
    "as the printer's default device mode.  A file of another build, model or\n"
    "language, or one that differs from a setting an administrator locked,\n"
    "is refused whole (exit status 1, nothing applied); so is a FILE in a\n"
    "folder where the driver keeps its own settings.",
    SettingsFileLoadRun};

// FILE is the only operand here, so ShowRun finds it in operands[0], where save and load have the
// printer's name.
const HostVerb kSettingsFileShowVerb = {
    "settings-file show",
    "FILE",
    1,
    1,
    {},
    "show the sections and settings of a settings file",
    "Lists each section of the settings file FILE with its header keys and\n"
    "the settings it holds, each with its item number; keys that name no\n"
    "setting are marked.  Passwords are not shown, only whether one is set.",
    ShowRun};

} // namespace zelp::host
