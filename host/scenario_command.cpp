// zelphost scenario export NAME FILE: saves the printer's settings as the
// settings-file dialog does when a scenario is chosen: FILE, the scenario's
// main, preset and quality files in a time-stamped folder of the printer's
// work folder, and the list file beside FILE.
// zelphost scenario delete NAME FILE: deletes FILE and the scenario its list
// file names, when that scenario is one of the printer's own.
// zelphost default-section NAME show|save|load: the copy of the printer's
// default settings kept in the driver ini.
#include "host/host.h"

#include "config/cfg_locks.h"

#include "config/cfg_files.h"
#include "config/cfg_paths.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_quality_list.h"
#include "config/cfg_settings_file.h"
#include "config/cfg_settings_file_check.h"
#include "config/cfg_stored_lists.h"
#include "config/cfg_work_folders.h"
#include "context/context_open.h"
#include "install/inst_default_section.h"
#include "install/inst_scenario.h"
#include "install/inst_scenario_save.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/profile.h"
#include "platform/spooler/spooler.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace zelp::host {

// Two forms are taken. An operand whose second character is a colon passes on as typed, with no
// check of the rest. Anything else is a host path: it is made absolute against the current folder,
// its "." and ".." are folded as text without following links, and UnmapPath turns it into a path
// of the machine. From /tmp, "x/../a.zsb" becomes "/tmp/a.zsb" before it is mapped. False means
// that no usable path was found.
bool MachineFilePath(const std::string& file, std::u16string* path) {
    if (file.size() >= 2 && file[1] == ':') {
        *path = W(file);
        return true;
    }
    std::error_code ec;
    const std::string absolute = std::filesystem::absolute(file, ec).lexically_normal().string();
    // The error is tested first, so a path that could not be made absolute never reaches
    // UnmapPath.
    return !ec && platform::UnmapPath(absolute, *path);
}

namespace {

// The room offered to the section read, in characters. The buffer is two longer and starts zeroed,
// so the text in it stays terminated.
constexpr DWORD kSectionChars = 32767;

// The read returns the section as strings that each end in a zero, and the loop cuts them apart.
// "a=1", zero, "b=22", zero gives n = 9: i goes from 0 to 4 to 9 and two lines result. A missing
// or empty section gives n = 0 and an empty vector.
std::vector<std::u16string> SectionLines(const std::u16string& section, const WCHAR* file) {
    std::vector<WCHAR> buffer(kSectionChars + 2);
    const DWORD n = GetPrivateProfileSectionW(section.c_str(), buffer.data(), kSectionChars, file);
    std::vector<std::u16string> lines;
    for (DWORD i = 0; i < n && buffer[i] != 0;) {
        std::u16string line = buffer.data() + i;
        // The step must be taken before the move below, which may leave the line empty; the 1
        // skips the string's closing zero.
        i += static_cast<DWORD>(line.size()) + 1;
        lines.push_back(std::move(line));
    }
    return lines;
}

bool SameFile(const std::u16string& a, const std::u16string& b) {
    return InstIsSameFile(a.c_str(), b.c_str()) != FALSE;
}

// On failure the reason has been reported through Fail and exitCode holds its result, so a caller
// only has to return it. On success exitCode is left as it was.
bool FilePath(const std::string& operand, std::u16string* path, int* exitCode) {
    if (!MachineFilePath(operand, path)) {
        *exitCode = Fail("\"" + operand + "\" is not a path of the machine (C:\\...)");
        return false;
    }
    return true;
}

// The list entries a scenario leaves out: another user's own presets only
// by their number; and the entry whose file could not be copied, by its
// name and why.
void TellLeftOut(SettingContext* ctx, const std::vector<InstScenarioLeftOut>& leftOut) {
    int another = 0;
    for (const InstScenarioLeftOut& e : leftOut) {
        // Counted before anything is read from the ini, so neither the name nor the path of such a
        // preset can get into the output.
        if (e.another) {
            ++another;
            continue;
        }
        // One key serves two reads: by itself it gives the entry's file, and with "Name" appended
        // the name shown to the user. Presets and qualities differ only in how the key is formed.
        WCHAR key[kCfgListNameChars] = {};
        if (e.preset) {
            CfgFormatPresetKey(key, e.slot, kCfgPresetKeyPath);
        } else {
            CfgFormatQualityKey(key, e.slot);
        }
        WCHAR path[MAX_PATH + 1] = {};
        WCHAR name[kTextBufferChars] = {};
        CfgReadIniString(CfgGetPrinterName(ctx), key, u"", path, MAX_PATH + 1,
                         CfgGetDriverIniPath(ctx));
        CfgReadIniString(CfgGetPrinterName(ctx), (std::u16string(key) + u"Name").c_str(), u"", name,
                         kTextBufferChars, CfgGetDriverIniPath(ctx));
        // The reason is worked out here from the ini and the disk as they are now, not taken from
        // the save. The tests run from no path, to no file, to the only case left, a file that is
        // there but was not usable. The strings built inside the call live until printf returns,
        // so their c_str() pointers stay valid.
        std::printf("could not copy %s \"%s\" (slot %d): %s\n", e.preset ? "preset" : "quality",
                    U(name).c_str(), e.slot,
                    path[0] == 0 ? "its entry names no file"
                    : !CfgFileExists(path)
                        ? ("its file " + U(path) + " is missing").c_str()
                        : ("its file " + U(path) + " holds no settings of the printer").c_str());
    }
    if (another > 0) {
        std::printf("left out %d preset%s another user keeps to themselves (theirs to export)\n",
                    another, another == 1 ? "" : "s");
    }
}

// The operand is resolved before the printer is opened, so a bad path costs nothing. After that
// come the refusals that write nothing, then the save itself, then the report on the scenario, and
// last the report on FILE. The exit code is kExitOk only if both the scenario and FILE were saved.
int ExportRun(const HostArgs& args) {
    std::u16string chosen;
    int exitCode = kExitOk;
    if (!FilePath(args.operands[1], &chosen, &exitCode)) {
        return exitCode;
    }
    Progress("opening the settings of printer " + args.operands[0]);
    return WithPrinterSettings(args.operands[0], [&](SettingContext* ctx, HANDLE h) -> int {
        // This check and the next must stay ahead of InstSaveScenario, since their messages
        // promise that nothing was written.
        if (const std::string refused = DriverStoreRefusal(ctx, chosen); !refused.empty()) {
            return Fail("cannot export to " + U(chosen) + ": " + refused + "; nothing written");
        }
        if (const std::string fault = FileNameEndFault(chosen); !fault.empty()) {
            return Fail("cannot export to \"" + U(chosen) + "\": " + fault + "; nothing written");
        }
        // Filled by InstSaveScenario and read by all of the report below. The returned chosenSaved
        // speaks for FILE and save.whole for the scenario; the two are judged apart, as one can
        // succeed without the other.
        InstScenarioSave save;
        const BOOL chosenSaved =
            InstSaveScenario(h, chosen.c_str(), &save, ctx, [&](InstScenarioStep step) {
                // The steps only drive progress lines and do not affect the result. With no
                // default case, a compiler that checks switches over enums can point out a step
                // added later.
                switch (step) {
                case InstScenarioStep::kFolder:
                    Progress("making the scenario's folder");
                    break;
                case InstScenarioStep::kMainFile:
                    Progress("saving the scenario's main file");
                    break;
                case InstScenarioStep::kCopies:
                    Progress("copying the presets, qualities, custom sizes and stamps");
                    break;
                case InstScenarioStep::kChosenFile:
                    Progress("saving " + args.operands[1]);
                    break;
                }
            });
        const std::string cannot = "cannot export to " + U(chosen) + ": ";
        // Every case but kNone returns. A new refusal without a case here would run on into the
        // report as if the save had been allowed.
        switch (save.refusal) {
        case InstScenarioRefusal::kNone:
            break;
        // For FILE "a.lst" the list file would be "a.lst" too, so one would overwrite the other.
        case InstScenarioRefusal::kListIsChosen:
            return Fail(cannot + "a scenario's list file takes the file's name with the "
                                 "extension lst: choose another extension; nothing written");
        // The list name drops the extension, so "a.one" and "a.two" share "a.lst". Saving "a.two"
        // while that list still names the scenario of "a.one" would cut the older scenario off
        // from its list.
        case InstScenarioRefusal::kListOfAnother:
            return Fail(cannot + "its list file " + U(save.list) +
                        " names the scenario saved with " + U(save.savedWith) +
                        ", and a list file is named after its file without the extension: "
                        "delete that scenario or choose another name; nothing written");
        case InstScenarioRefusal::kCodePage:
            // The scenario's files name one another in ini text of the code page.
            return Fail(
                "cannot export to \"" + U(chosen) + "\": " +
                CodePageLoss(chosen, "a scenario's files name one another in that code page") +
                "; nothing written");
        case InstScenarioRefusal::kNotAList:
            return Fail(cannot + "its list file would replace " + U(save.list) +
                        ", which is no scenario's list; nothing written");
        }
        // This is the last exit that may say "nothing written"; past it, files may have been
        // changed and the messages must not claim otherwise.
        if (!save.begun) {
            // No room for the copies that would put the replaced files back.
            return Fail("cannot export to " + args.operands[1] +
                        ": the files it replaces cannot be kept aside while they are rewritten: " +
                        ErrorText(save.error) + "; nothing written");
        }
        // None of the three branches returns, even when the scenario failed: FILE's own result
        // still has to be told below.
        if (!save.folders) {
            std::printf("no scenario: its folders could not be created in the work folder%s\n",
                        save.error != ERROR_SUCCESS ? (": " + ErrorText(save.error)).c_str() : "");
        } else if (!save.whole) {
            // The tests name the first stage that failed, main file before copies before the rest.
            // The error code is used only for the last, where no flag gives a narrower reason.
            const std::string why =
                !save.mainSaved ? "its main file could not be saved"
                : !save.exported
                    ? "a preset, quality, custom-size or stamp entry could not be copied"
                    : "its files could not be written: " + ErrorText(save.error);
            std::printf("no scenario: %s; its folder %s\n", why.c_str(),
                        save.removed ? "was removed" : "could not be removed");
            TellLeftOut(ctx, save.leftOut);
        } else {
            std::printf("scenario main file %s\n", U(save.main).c_str());
            // A whole scenario can still have entries left out, so they are told here as well as
            // after a failure.
            TellLeftOut(ctx, save.leftOut);
            const WCHAR* language = StgGetLanguageSectionName(ctx);
            // The counts are read back from the main file just written, so they show what the
            // scenario really names. A missing key counts as 0. The plural follows the number: "1
            // preset file", "0 quality files".
            const struct {
                const char16_t* key;
                const char* what;
            } counts[] = {{u"NumDeficonfiles", "preset"}, {u"NumDefqualityfiles", "quality"}};
            for (const auto& c : counts) {
                const UINT n = CfgReadIniInt(language, c.key, 0, save.main);
                std::printf("  %u %s file%s\n", n, c.what, n == 1 ? "" : "s");
            }
            if (save.list[0] != 0) {
                std::printf("list file %s\n", U(save.list).c_str());
            }
            if (save.replaced) {
                // save.listed is a file path and its folder is what precedes the last backslash:
                // "C:\w\s\m.zsb" gives "C:\w\s". It must hold a backslash whenever save.replaced
                // is set, as erase throws when rfind finds none.
                std::u16string folder = save.listed;
                folder.erase(folder.rfind(u'\\'));
                std::printf("replaced the scenario saved before with %s: its folder %s %s\n",
                            save.savedWith[0] != 0 ? U(save.savedWith).c_str() : "this name",
                            U(folder).c_str(),
                            save.replacedGone ? "deleted" : "could not be deleted");
            }
        }
        // Tested only after the scenario's report, so the user hears about both. It fails the
        // command even when the scenario itself is whole.
        if (!chosenSaved) {
            return Fail("cannot save \"" + U(chosen) + "\"" +
                        (save.error != ERROR_SUCCESS ? ": " + ErrorText(save.error) : ""));
        }
        std::printf("saved to %s\n", U(chosen).c_str());
        // FILE is saved at this point, yet a scenario that is not whole still gives a failing exit
        // code, so a script can notice it.
        return save.whole ? kExitOk : kExitFailure;
    });
}

// Follows a chain from FILE to the list file beside it, on to the main file that list names, and
// back to FILE. Each link is tested before the first deletion, so every refusal leaves FILE and
// its scenario in place.
int ScenarioDeleteRun(const HostArgs& args) {
    std::u16string chosen;
    int exitCode = kExitOk;
    if (!FilePath(args.operands[1], &chosen, &exitCode)) {
        return exitCode;
    }
    return WithPrinterSettings(args.operands[0], [&](SettingContext* ctx, HANDLE) -> int {
        // A save that ended mid-way is finished or undone first.
        InstFinishScenarioSaves(ctx);
        // Only a file saved with one of this printer's own scenarios is
        // deleted: its list file beside it names the scenario's main file,
        // and that main file names it back.
        const std::string refused = "deleted nothing: \"" + U(chosen) +
                                    "\" is not a scenario file of printer \"" + args.operands[0] +
                                    "\"";
        if (!CfgFileExists(chosen.c_str())) {
            // The error code belongs to the CfgFileExists call just above. Any call put between
            // the two could overwrite it, which is one reason the refusal text is built
            // beforehand.
            if (GetLastError() == ERROR_ACCESS_DENIED) {
                return Fail(refused + " (access denied)");
            }
            return Fail(MissingFileText(chosen));
        }
        // The array is zeroed and one longer than the MAX_PATH passed on, so the text stays
        // terminated at full length. The two path buffers below work the same way.
        WCHAR list[MAX_PATH + 1] = {};
        // The path must be built before it is looked up; when it cannot be, the second test is
        // skipped and the answer is the same refusal.
        if (!InstMakeScenarioListPath(list, chosen.c_str(), MAX_PATH) || !CfgFileExists(list)) {
            return Fail(refused + " (no list file beside it)");
        }
        WCHAR main[MAX_PATH + 1] = {};
        CfgReadIniString(kInstScenarioSection, u"DefaultZst", u"", main, MAX_PATH, list);
        if (InstIsScenarioMainPath(main, TRUE, ctx) == FALSE) {
            return Fail(refused + " (its list file " + U(list) +
                        " names no scenario folder of the printer)");
        }
        WCHAR named[MAX_PATH + 1] = {};
        CfgReadIniString(kInstScenarioSection, u"DefaultZstName", u"", named, MAX_PATH, main);
        // This back link catches a copied list file: if "b.lst" is a copy of "a.lst", the main
        // file still names "a", so a request to delete "b" is refused and the scenario of "a"
        // survives.
        if (!SameFile(named, chosen)) {
            return Fail(refused + " (its scenario " + U(main) + " was saved with " +
                        (named[0] != 0 ? U(named) : std::string("no file")) + ")");
        }
        // FILE goes first. If it cannot be deleted, the command stops with the scenario's folder
        // and list file untouched.
        if (!CfgDeleteFile(chosen.c_str())) {
            return Fail("cannot delete \"" + U(chosen) + "\": " + ErrorText(GetLastError()));
        }
        std::printf("deleted %s\n", U(chosen).c_str());
        // Nothing is taken from the call itself; the lines below look at the disk to see whether
        // the folder and the list file are gone.
        InstDeleteScenario(chosen.c_str(), ctx);
        std::u16string folder = main;
        // Cuts the main file's name off to leave its folder. The path has passed
        // InstIsScenarioMainPath by now; without a backslash in it, erase would throw.
        folder.erase(folder.rfind(u'\\'));
        const bool folderGone = GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES;
        const bool listGone = !CfgFileExists(list);
        std::printf("%s scenario folder %s\n", folderGone ? "deleted" : "could not delete",
                    U(folder).c_str());
        std::printf("%s %s\n", listGone ? "deleted" : "could not delete", U(list).c_str());
        // Anything left behind gives a failing exit code, even though FILE itself has been
        // deleted.
        return folderGone && listGone ? kExitOk : kExitFailure;
    });
}

// The action word is checked before the mutex is taken or the printer opened, so a mistyped one
// holds nobody up. Inside, save and load each return from their own branch, and what follows them
// is show.
int DefaultSectionRun(const HostArgs& args) {
    const std::string& action = args.operands[1];
    if (action != "show" && action != "save" && action != "load") {
        return UsageError(*args.verb, "the action is show, save or load, not \"" + action + "\"");
    }
    // Read, changed and written back under the settings mutex every process
    // of the machine shares, so that a change made meanwhile is not lost.
    StgGlobalMutexScope changing(nullptr);
    // The mutex object lives in the outer function, so the lock covers the whole of this call,
    // opening the settings included. The show action holds it too.
    return WithPrinterSettings(args.operands[0], [&](SettingContext* ctx, HANDLE) -> int {
        // The name comes from the opened context and not from the operand, so the section matches
        // the one the settings code uses for this printer.
        const std::u16string section =
            std::u16string(CfgGetPrinterName(ctx)) + kInstDefaultSectionSuffix;
        const WCHAR* ini = CfgGetDriverIniPath(ctx);
        if (action == "save") {
            // The driver ini is every user's of the printer: the same rule as
            // a settings file saved over it.
            const std::string refused = SharedFileRefusal(ctx, ini);
            // Tested before the work folder is created, so a refused user changes nothing on the
            // disk.
            if (!refused.empty()) {
                return Fail("cannot write [" + U(section) + "]: " + refused);
            }
            // The driver ini lives in the work folder the set-up creates.
            CfgCreateWorkFolderForContext(ctx);
            if (!InstSaveDefaultSection(ctx)) {
                // Fetched straight after the failed save, ahead of the printer listing. It ends
                // the general message when no printer's name explains the failure.
                const std::string diskFull = DiskFullText();
                for (const std::string& other : PrinterNames()) {
                    // Printers have ini sections under their own names, so a printer called
                    // "P.DefaultSection" owns the very section that printer "P" would use for its
                    // copy. Case is ignored because ini section names are matched without it.
                    if (platform::EqualNoCase(W(other), section)) {
                        return Fail("cannot write [" + U(section) + "] of " + U(ini) +
                                    ": it is the section of printer \"" + other + "\"");
                    }
                }
                return Fail("cannot write [" + U(section) + "] of " + U(ini) + diskFull);
            }
            std::printf("saved the printer's settings as [%s] of %s\n", U(section).c_str(),
                        U(ini).c_str());
            return kExitOk;
        }
        if (action == "load") {
            if (!InstLoadDefaultSection(ctx)) {
                // A failed load has two meanings that are told apart here: a section that is there
                // but damaged, and one without the value that makes it count as present. In both
                // cases the command ends before anything is stored.
                if (CfgSectionDamaged(CfgLastSectionCheck())) {
                    return Fail("refused: [" + U(section) + "] of " + U(ini) + " " +
                                CfgSectionCheckText(CfgLastSectionCheck()) + "; nothing applied");
                }
                return Fail("no default section: [" + U(section) + "] of " + U(ini) +
                            " has no value of zdmMachineID");
            }
            const CfgSectionCheck check = CfgLastSectionCheck();
            // The load succeeded but the check had a remark. It is printed as a note and does not
            // change the exit code.
            if (CfgSectionReadWithNote(check)) {
                std::printf("note: [%s] of %s %s; read as it is\n", U(section).c_str(),
                            U(ini).c_str(), CfgSectionCheckText(check));
            }
            std::printf("loaded [%s] of %s\n", U(section).c_str(), U(ini).c_str());
            // So far only the settings in memory have changed; this makes them the printer's
            // default. Its result is the exit code, so the "loaded" line alone does not mean that
            // the store worked.
            return StoreDefaultDevmode(ctx, ctx->settings->bytes);
        }
        const std::vector<std::u16string> lines = SectionLines(section, ini);
        // Presence is decided by this one value and not by the number of keys. A section with
        // three keys but no zdmMachineID is shown as absent with 3 keys, and they are still
        // listed.
        WCHAR machine[MAX_PATH + 1] = {};
        CfgReadIniString(section.c_str(), StgGetItemName(ctx, SettingItem::zdmMachineID), u"",
                         machine, MAX_PATH, ini);
        std::printf("[%s] of %s: %s, %zu keys\n", U(section).c_str(), U(ini).c_str(),
                    machine[0] != 0 ? "present" : "absent (no zdmMachineID)", lines.size());
        for (const std::u16string& line : lines) {
            std::printf("  %s\n", U(line).c_str());
        }
        return kExitOk;
    });
}

} // namespace

// ExportRun reads operands[0] and operands[1] without checking how many there are, so both must be
// given before it runs. A const at namespace scope is private to its file unless an extern
// declaration comes first, so other files can use this verb only through such a declaration.
const HostVerb kScenarioExportVerb = {
    "scenario export",
    "NAME FILE",
    2,
    2,
    {},
    "save a printer's settings as a scenario",
    "Saves the settings of printer NAME into FILE (a path of the machine,\n"
    "C:\\..., or a host path inside the machine root) and, as a scenario, into\n"
    "a folder <work folder>\\zelp\\<date and time><name of FILE>: the main file\n"
    "Z<code>1.zsb with the device settings, custom sizes and stamps, one\n"
    "file per preset (.zsd) and per quality (.zsq) this user may read, and a\n"
    "list file beside FILE (its extension replaced by \"lst\") that names\n"
    "them; each preset or quality left out is told (another user's own\n"
    "presets by their number only).  When the scenario cannot be written\n"
    "its folder is removed (exit status 1); FILE is saved in any case.  A\n"
    "FILE in a folder where the driver keeps its own settings (the printer's\n"
    "work folder, the user's own work folder) is refused, with nothing\n"
    "written.  So is a FILE\n"
    "whose list file is another's: that of a scenario saved with a file of\n"
    "the same name and another extension that is still there, a file that\n"
    "is no scenario's list, or FILE itself (extension lst); a FILE whose\n"
    "name ends in a point or blank, or holds characters the machine's code\n"
    "page cannot hold.  A scenario the list file named before (one saved\n"
    "with FILE) is replaced: its folder is deleted, and the answer says so.\n"
    "Two scenarios of one name saved in one second get folders of their\n"
    "own (the second is dated a second later).  An export cut short (the\n"
    "process killed) is finished or undone by the next export, delete or\n"
    "opening of the settings-file dialog.",
    ExportRun};

// As with export, the runner indexes both operands unchecked. FILE is resolved before NAME is
// opened, so when both are wrong the bad path is the one reported.
const HostVerb kScenarioDeleteVerb = {
    "scenario delete",
    "NAME FILE",
    2,
    2,
    {},
    "delete a settings file and its scenario",
    "Deletes the settings file FILE of a scenario, the scenario's folder with\n"
    "its files and the list file beside FILE.  FILE must be one a scenario of\n"
    "printer NAME was saved with: the list file beside it names the main file\n"
    "of one of the printer's own scenario folders, and that main file names\n"
    "FILE.  Any other FILE is refused and nothing is deleted (exit status 1).",
    ScenarioDeleteRun};

// The three action words are also spelled out in DefaultSectionRun. A new one needs the check at
// its top, a branch of its own and this text; let through without a branch, it would act as show.
const HostVerb kDefaultSectionVerb = {
    "default-section",
    "NAME show|save|load",
    2,
    2,
    {},
    "show, save or load a printer's default section",
    "The default section is the copy of printer NAME's default settings in\n"
    "the driver ini, section [<NAME>.DefaultSection].  show lists it and\n"
    "tells whether it counts as present (it has a value of zdmMachineID);\n"
    "save writes the printer's settings into it (an administrator only: the\n"
    "driver ini is shared by every user of the printer); load reads it into\n"
    "the settings and stores them as the printer's default device mode (exit\n"
    "status 1 when it is absent).",
    DefaultSectionRun};

} // namespace zelp::host
